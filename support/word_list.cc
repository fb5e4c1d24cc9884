#include "support/word_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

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

namespace {

// ToLower as a table: one look-up a character where the key is made.
constexpr std::array<std::uint8_t, 256> kFolded = [] {
  std::array<std::uint8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) t[b] = Byte(ToLower(static_cast<char>(b)));
  return t;
}();

}  // namespace

FoldedIndex::Key FoldedIndex::KeyOf(std::string_view word) {
  // The folded characters eight at a time, each chunk mixed into the hash.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ word.size();
  std::uint64_t first = 0;
  for (std::size_t i = 0; i < word.size(); i += 8) {
    std::uint64_t chunk = 0;
    const std::size_t n = word.size() - i < 8 ? word.size() - i : 8;
    for (std::size_t k = 0; k < n; ++k) chunk |= std::uint64_t{kFolded[Byte(word[i + k])]} << (8 * k);
    if (i == 0) first = chunk;
    h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  h *= 0x94D049BB133111EBull;
  h ^= h >> 32;
  const std::uint64_t length = word.size() < 255 ? word.size() : 255;
  return {static_cast<std::uint32_t>(h), (first & 0x00FFFFFFFFFFFFFFull) | (length << 56)};
}

bool FoldedIndex::SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (kFolded[Byte(a[i])] != kFolded[Byte(b[i])]) return false;
  return true;
}

std::size_t FoldedIndex::SlotOf(std::string_view word, std::uint32_t place) const {
  // The slot is known to be there: the first with this place on the probe run.
  for (std::size_t i = KeyOf(word).hash & mask_;; i = (i + 1) & mask_)
    if (slots_[i].entry != kAbsent && (slots_[i].entry & kPlaceBits) == place) return i;
}

void FoldedIndex::Insert(const Key& key, std::uint32_t place) {
  if ((used_ + 1) * 10 > slots_.size() * 6) Grow();  // at most 60% full
  std::size_t i = key.hash & mask_;
  while (slots_[i].entry != kAbsent) i = (i + 1) & mask_;
  slots_[i] = {key.head, key.hash, place | (1u << 30)};
  ++used_;
}

void FoldedIndex::Erase(std::string_view word, std::uint32_t place) {
  // Backward-shift deletion: later slots of the same probe run move up, so
  // no look-up ever stops early at the hole.
  std::size_t hole = SlotOf(word, place);
  for (std::size_t j = (hole + 1) & mask_; slots_[j].entry != kAbsent; j = (j + 1) & mask_) {
    const std::size_t home = slots_[j].hash & mask_;
    const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
    if (movable) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = Slot();
  --used_;
}

void FoldedIndex::Move(std::string_view word, std::uint32_t from, std::uint32_t to) {
  std::uint32_t& entry = slots_[SlotOf(word, from)].entry;
  entry = (entry & ~kPlaceBits) | to;
}

void FoldedIndex::Clear() {
  slots_.clear();
  mask_ = 0;
  used_ = 0;
}

void FoldedIndex::Grow() {
  TableVector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, Slot());
  mask_ = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == kAbsent) continue;
    std::size_t i = slot.hash & mask_;
    while (slots_[i].entry != kAbsent) i = (i + 1) & mask_;
    slots_[i] = slot;
  }
}

SortedWordList::SortedWordList(const SortedWordList& other)
    : entries_(other.entries_), index_(other.index_), sorted_valid_(false) {}

SortedWordList& SortedWordList::operator=(const SortedWordList& other) {
  if (this != &other) *this = SortedWordList(other);
  return *this;
}


std::uint32_t SortedWordList::AddCounting(std::string_view word, const Key& key) {
  std::uint32_t additions = 0;
  const std::uint32_t place = index_.FindAdding(
      word, key, [this](std::uint32_t at) -> std::string_view { return entries_[at]; }, &additions);
  if (place != FoldedIndex::kAbsent) return additions;
  if (entries_.size() >= FoldedIndex::kMaxPlaces) throw std::length_error("word list too long");
  entries_.emplace_back(word);
  index_.Insert(key, static_cast<std::uint32_t>(entries_.size() - 1));
  sorted_valid_ = false;
  return 1;
}

bool SortedWordList::Remove(std::string_view word, const Key& key) {
  const std::uint32_t place = Find(word, key);
  if (place == FoldedIndex::kAbsent) return false;
  index_.Erase(entries_[place], place);
  const auto last = static_cast<std::uint32_t>(entries_.size() - 1);
  if (place != last) {
    // The last entry fills the gap.
    index_.Move(entries_[last], last, place);
    entries_[place] = std::move(entries_[last]);
  }
  entries_.pop_back();
  sorted_valid_ = false;
  return true;
}

void SortedWordList::Clear() {
  index_.Clear();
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
