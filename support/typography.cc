#include "support/typography.h"

#include <array>

namespace lumek {
namespace {

// What each byte becomes: itself, one other byte, nothing (kDrop) or the
// three full stops (kEllipsis). No replacement is itself replaced, so the
// table's pairs can be applied in one pass.
constexpr int kKeep = -1;
constexpr int kDrop = -2;
constexpr int kEllipsis = -3;

constexpr std::array<int, 256> MakeTable() {
  std::array<int, 256> t{};
  for (int& v : t) v = kKeep;
  t[0xA0] = ' ';
  t[0x96] = '-';
  t[0x97] = '-';
  t[0x1E] = '-';
  t[0x85] = kEllipsis;
  t[0x60] = '\'';
  for (int c : {0x91, 0x92, 0xAB, 0xBB, 0x93, 0x94}) t[c] = '"';
  t[0x1F] = kDrop;
  return t;
}
constexpr std::array<int, 256> kTable = MakeTable();

}  // namespace

void NormalizeTypography(std::string* line) {
  std::string& s = *line;
  std::size_t i = 0;
  while (i < s.size() && kTable[static_cast<unsigned char>(s[i])] == kKeep) ++i;
  if (i == s.size()) return;  // the common case: nothing to change, no copy
  std::string out(s, 0, i);
  out.reserve(s.size() + 8);
  for (; i < s.size(); ++i) {
    const int to = kTable[static_cast<unsigned char>(s[i])];
    if (to == kKeep) {
      out.push_back(s[i]);
    } else if (to == kEllipsis) {
      out += "...";
    } else if (to != kDrop) {
      out.push_back(static_cast<char>(to));
    }
  }
  s = std::move(out);
}

void TypographyOrigins(std::string_view line, OffsetMap* map) {
  map->Clear();
  std::size_t grown = 0, dropped = 0;  // made byte = source byte + grown - dropped
  for (std::size_t i = 0; i < line.size(); ++i) {
    const int to = kTable[static_cast<unsigned char>(line[i])];
    if (to == kKeep || to >= 0) continue;  // one byte for one
    const std::size_t made = i + grown - dropped;
    if (to == kEllipsis) {
      for (std::size_t k = 0; k < 3; ++k) map->Note(made + k, i);
      grown += 2;
    } else {
      ++dropped;
    }
    map->Note(i + 1 + grown - dropped, i + 1);
  }
}

}  // namespace lumek
