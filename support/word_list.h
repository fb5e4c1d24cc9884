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
#include <set>
#include <string>
#include <string_view>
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

// A sorted list that ignores an addition equal (ignoring case) to an entry
// it holds, so of such a group the spelling first added stays. Additions
// and look-ups are logarithmic.
class SortedWordList {
 public:
  using const_iterator = std::set<std::string, FoldedLess>::const_iterator;

  // Returns false (and changes nothing) when an equal entry is present.
  bool Add(std::string_view word) { return entries_.emplace(word).second; }
  bool Contains(std::string_view word) const { return entries_.find(word) != entries_.end(); }
  // Returns whether an entry equal to `word` was removed.
  bool Remove(std::string_view word) {
    auto it = entries_.find(word);
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
  }
  void Clear() { entries_.clear(); }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  // The entries in list order, for scans by index.
  std::vector<std::string> ToVector() const { return {entries_.begin(), entries_.end()}; }

 private:
  std::set<std::string, FoldedLess> entries_;
};

}  // namespace lumek

#endif  // LUMEK_SUPPORT_WORD_LIST_H_
