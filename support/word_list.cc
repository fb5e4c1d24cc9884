#include "support/word_list.h"

#include <algorithm>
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

// Rank equality is folded equality, so the ranks serve the hash too.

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

std::size_t FoldedHash::operator()(std::string_view s) const {
  // FNV-1a over the ranks of the bytes.
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (char c : s) {
    h ^= kRank[Byte(c)];
    h *= 0x100000001b3ull;
  }
  return static_cast<std::size_t>(h);
}

bool FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (kRank[Byte(a[i])] != kRank[Byte(b[i])]) return false;
  return true;
}

SortedWordList::SortedWordList(const SortedWordList& other) : entries_(other.entries_), sorted_valid_(false) {
  index_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i], i);
}

SortedWordList& SortedWordList::operator=(const SortedWordList& other) {
  if (this != &other) *this = SortedWordList(other);
  return *this;
}

bool SortedWordList::Add(std::string_view word) {
  if (index_.find(word) != index_.end()) return false;
  entries_.emplace_back(word);
  index_.emplace(entries_.back(), entries_.size() - 1);
  sorted_valid_ = false;
  return true;
}

bool SortedWordList::Remove(std::string_view word) {
  const auto held = index_.find(word);
  if (held == index_.end()) return false;
  const std::size_t place = held->second;
  index_.erase(held);
  const std::size_t last = entries_.size() - 1;
  if (place != last) {
    // The last entry fills the gap; its key is re-made from its new place.
    index_.erase(entries_[last]);
    entries_[place] = std::move(entries_[last]);
    index_.emplace(entries_[place], place);
  }
  entries_.pop_back();
  sorted_valid_ = false;
  return true;
}

void SortedWordList::Clear() {
  index_.clear();
  entries_.clear();
  sorted_.clear();
  sorted_valid_ = true;
}

const std::vector<const std::string*>& SortedWordList::Sorted() const {
  if (!sorted_valid_) {
    sorted_.clear();
    sorted_.reserve(entries_.size());
    for (const std::string& e : entries_) sorted_.push_back(&e);
    std::sort(sorted_.begin(), sorted_.end(),
              [](const std::string* a, const std::string* b) { return CompareFolded(*a, *b) < 0; });
    sorted_valid_ = true;
  }
  return sorted_;
}

std::vector<std::string> SortedWordList::ToVector() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const std::string* e : Sorted()) out.push_back(*e);
  return out;
}

}  // namespace lumek
