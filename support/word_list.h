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
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
struct FoldedHash {
  std::size_t operator()(std::string_view s) const;
};
struct FoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const;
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
  // Copies rebuild the index, which points into the entries' own storage;
  // moves keep it (a deque's elements stay where they are).
  SortedWordList(const SortedWordList& other);
  SortedWordList& operator=(const SortedWordList& other);
  SortedWordList(SortedWordList&&) noexcept = default;
  SortedWordList& operator=(SortedWordList&&) noexcept = default;

  // Returns false (and changes nothing) when an equal entry is present.
  bool Add(std::string_view word);
  bool Contains(std::string_view word) const { return index_.find(word) != index_.end(); }
  // Returns whether an entry equal to `word` was removed.
  bool Remove(std::string_view word);
  void Clear();

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return const_iterator(Sorted().begin()); }
  const_iterator end() const { return const_iterator(Sorted().end()); }

  // The entries in list order, for scans by index.
  std::vector<std::string> ToVector() const;

 private:
  const std::vector<const std::string*>& Sorted() const;

  std::deque<std::string> entries_;  // in no order; removal moves the last entry into the gap
  std::unordered_map<std::string_view, std::size_t, FoldedHash, FoldedEqual> index_;  // entry -> place
  mutable std::vector<const std::string*> sorted_;
  mutable bool sorted_valid_ = true;
};

}  // namespace lumek

#endif  // LUMEK_SUPPORT_WORD_LIST_H_
