#include "support/word_list.h"

#include <array>
#include <cstdint>

#include "support/cp1251.h"

namespace lumek {
namespace {

// Rank of every byte after case folding. Cyrillic letters (only small ones
// remain after folding) come after all 256 codes, ё right after е.
constexpr std::array<std::uint16_t, 256> MakeRanks() {
  std::array<std::uint16_t, 256> rank{};
  for (unsigned c = 0; c < 256; ++c) {
    const unsigned char folded = Byte(ToLower(static_cast<char>(c)));
    if (folded == kSmallYo) {
      rank[c] = 256 + 6;  // а б в г д е ё
    } else if (folded >= 0xE0) {
      const unsigned index = folded - 0xE0;  // а = 0 ... я = 31
      rank[c] = static_cast<std::uint16_t>(256 + index + (index >= 6 ? 1 : 0));
    } else {
      rank[c] = static_cast<std::uint16_t>(folded);
    }
  }
  return rank;
}

constexpr std::array<std::uint16_t, 256> kRank = MakeRanks();

}  // namespace

int CompareFolded(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int d = kRank[Byte(a[i])] - kRank[Byte(b[i])];
    if (d != 0) return d;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace lumek
