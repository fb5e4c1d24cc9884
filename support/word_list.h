// The case-insensitive collation and the sorted word list built on it.
// One order serves every sorted list of the program (dictionaries and the
// run's word lists): characters are compared after case folding; a folded
// character that is not a Cyrillic letter ranks by its code, Cyrillic
// letters rank after every code in alphabet order (ё between е and ж);
// a proper prefix sorts first. Two strings are equal exactly when their
// folded forms are equal.
#ifndef LUMEK_SUPPORT_WORD_LIST_H_
#define LUMEK_SUPPORT_WORD_LIST_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "support/huge_pages.h"

namespace lumek {

// <0, 0 or >0 as a sorts before, equal to or after b.
int CompareFolded(std::string_view a, std::string_view b);

struct FoldedLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    return CompareFolded(a, b) < 0;
  }
};

// A hash of the folded form: strings that CompareFolded finds equal hash
// alike.
// An open-addressing hash index from words, compared as CompareFolded
// compares them (ignoring case), to their places (0, 1, ...) in a list kept
// by the caller, with a count of additions per word. A slot holds the hash
// and, for a word of up to seven characters, the whole folded word, so most
// look-ups read one slot and never the list.
class FoldedIndex {
 public:
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;
  static constexpr std::uint32_t kMaxPlaces = (1u << 30) - 1;  // places are below this

  // What the index keeps of a word: equal words (ignoring case) have equal
  // keys, so a key made once serves every list a word is looked up in.
  struct Key {
    std::uint32_t hash;
    std::uint64_t head;  // the first seven folded characters and the length (up to 255)
  };
  static Key KeyOf(std::string_view word);

  // The place of the word equal to `word`; kAbsent when there is none.
  // `word_at(place)` gives the word at a place of the caller's list.
  template <typename WordAt>
  std::uint32_t Find(std::string_view word, const Key& key, const WordAt& word_at) const {
    const Slot* slot = Lookup(word, key, word_at);
    return slot == nullptr ? kAbsent : slot->entry & kPlaceBits;
  }
  // As Find, and counts one more addition of the word: *additions gets the
  // count, 2 or 3 for three or more (the word's Insert was the first).
  template <typename WordAt>
  std::uint32_t FindAdding(std::string_view word, const Key& key, const WordAt& word_at,
                           std::uint32_t* additions) {
    Slot* slot = const_cast<Slot*>(Lookup(word, key, word_at));
    if (slot == nullptr) return kAbsent;
    if (slot->entry >> 30 < 3) slot->entry += 1u << 30;
    *additions = slot->entry >> 30;
    return slot->entry & kPlaceBits;
  }
  // Asks the processor to fetch the slot where a look-up of the key starts.
  void Prefetch(const Key& key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[key.hash & mask_]);
  }
  // Adds a word that is not present, as added once; place < kMaxPlaces.
  void Insert(const Key& key, std::uint32_t place);
  // Removes the word, which must be present at `place`.
  void Erase(std::string_view word, std::uint32_t place);
  // The word at place `from`, which must be present, now stands at `to`.
  void Move(std::string_view word, std::uint32_t from, std::uint32_t to);
  void Clear();

 private:
  static constexpr std::size_t kInline = 8;  // words shorter than this live in the slot
  static constexpr std::uint32_t kPlaceBits = (1u << 30) - 1;
  struct Slot {
    std::uint64_t head = 0;
    std::uint32_t hash = 0;
    std::uint32_t entry = kAbsent;  // the place, and the additions (1 to 3) in the top two bits
  };
  template <typename WordAt>
  const Slot* Lookup(std::string_view word, const Key& key, const WordAt& word_at) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = key.hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.entry == kAbsent) return nullptr;
      if (slot.hash == key.hash && slot.head == key.head &&
          (word.size() < kInline || SameFolded(word_at(slot.entry & kPlaceBits), word)))
        return &slot;
    }
  }
  static bool SameFolded(std::string_view a, std::string_view b);
  std::size_t SlotOf(std::string_view word, std::uint32_t place) const;
  void Grow();

  TableVector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
};

// A sorted list that ignores an addition equal (ignoring case) to an entry
// it holds, so of such a group the spelling first added stays. Additions,
// removals and look-ups take constant time (a hash index of the folded
// forms); the order is made when the list is next read in order, so a list
// that grows by many words and is read once sorts once. Reading in order
// updates that cached order: one list must not be used from two threads.
class SortedWordList {
 public:
  // Iterates over the entries in collation order.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;

    const_iterator() = default;
    reference operator*() const { return **at_; }
    pointer operator->() const { return *at_; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++at_;
      return before;
    }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

   private:
    friend class SortedWordList;
    explicit const_iterator(std::vector<const std::string*>::const_iterator at) : at_(at) {}
    std::vector<const std::string*>::const_iterator at_;
  };

  SortedWordList() = default;
  // Moves keep the cached order, which points at the entries (a deque's
  // elements stay where they are); copies make their own. The index holds
  // places, not addresses, so both keep it.
  SortedWordList(const SortedWordList& other);
  SortedWordList& operator=(const SortedWordList& other);
  SortedWordList(SortedWordList&&) noexcept = default;
  SortedWordList& operator=(SortedWordList&&) noexcept = default;

  // A word's key, for a word looked up in several lists: the calls below
  // that take one must get KeyOf(word) (or of a word equal to it).
  using Key = FoldedIndex::Key;
  static Key KeyOf(std::string_view word) { return FoldedIndex::KeyOf(word); }

  // Returns false (and changes nothing) when an equal entry is present.
  bool Add(std::string_view word) { return Add(word, KeyOf(word)); }
  bool Add(std::string_view word, const Key& key) { return AddCounting(word, key) == 1; }
  // Adds like Add and tells how many times a word equal to `word` has been
  // added, this time included: 1 when the entry is new, 2, or 3 for three
  // times or more. Add counts as well.
  std::uint32_t AddCounting(std::string_view word) { return AddCounting(word, KeyOf(word)); }
  std::uint32_t AddCounting(std::string_view word, const Key& key);
  bool Contains(std::string_view word) const { return Find(word, KeyOf(word)) != FoldedIndex::kAbsent; }
  // Returns whether an entry equal to `word` was removed.
  bool Remove(std::string_view word) { return Remove(word, KeyOf(word)); }
  bool Remove(std::string_view word, const Key& key);
  // A hint before a look-up of the key soon: hints for several words let
  // their memory accesses overlap.
  void Prefetch(const Key& key) const { index_.Prefetch(key); }
  void Clear();

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return const_iterator(Sorted().begin()); }
  const_iterator end() const { return const_iterator(Sorted().end()); }

  // The entries in list order, for scans by index.
  std::vector<std::string> ToVector() const;
  // Calls f(entry) for each entry in no order, without sorting them.
  template <class F>
  void ForEachUnordered(F&& f) const {
    for (const std::string& e : entries_) f(e);
  }

 private:
  const std::vector<const std::string*>& Sorted() const;
  std::uint32_t Find(std::string_view word, const Key& key) const {
    return index_.Find(word, key, [this](std::uint32_t at) -> std::string_view { return entries_[at]; });
  }

  std::deque<std::string> entries_;  // in no order; removal moves the last entry into the gap
  FoldedIndex index_;                 // entry -> its place in entries_
  mutable std::vector<const std::string*> sorted_;
  mutable bool sorted_valid_ = true;
};

}  // namespace lumek

#endif  // LUMEK_SUPPORT_WORD_LIST_H_
