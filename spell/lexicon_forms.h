// A quick "no" before hunspell is asked about a word of small Cyrillic
// letters: hunspell knows such a word only as one of its dictionary's roots
// or as a root with one suffix rule applied (the word is the root with the
// rule's strip taken off and its ending put on). FormIndex keeps the roots
// (and the words added) and the rules' endings and strips, without the
// flags and conditions that further limit them: when no root and no rule
// can make the word, hunspell does not know it; otherwise it must be asked.
//
// It answers only for a dictionary it can read that way (UTF-8, suffix
// rules only, no compounds, no conversions, no characters ignored, no
// break points); for any other it says "maybe" to every word.
#ifndef LUMEK_SPELL_LEXICON_FORMS_H_
#define LUMEK_SPELL_LEXICON_FORMS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lumek {

class FormIndex {
 public:
  // Reads `base`.aff and `base`.dic; a dictionary that cannot be read, or
  // read that way, leaves it saying "maybe" to every word.
  void Load(const std::string& base);
  // A word (Windows-1251) hunspell knows as written, added as a root.
  void AddRoot(std::string_view word);
  // Whether the dictionary's rules are understood (answers are not all "maybe").
  bool active() const { return active_; }

  // False only when hunspell cannot know `word`, a word of small Cyrillic
  // letters (Windows-1251); true for any other word.
  bool MayKnow(std::string_view word);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  bool HasRoot(std::string_view word) const;
  void Insert(std::string_view word);
  void Grow();
  // Puts root `number` (from 1) of hash `hash` in the table.
  void Place(std::uint64_t hash, std::size_t number);
  // Bloom filters of hashes in blocks of 512 bits, small enough to stay in
  // the processor's cache: most words asked about are no root, and most
  // endings cut off leave what no root begins with before a strip.
  struct Filter {
    std::vector<std::uint64_t> bits;  // empty: everything passes
    int shift = 64;
    void Make(std::size_t entries);
    void Mark(std::uint64_t hash);
    bool Marked(std::uint64_t hash) const;
  };
  void MakeFilters();
  // Marks the root and what is left of it without each strip it ends with.
  void MarkRoot(std::string_view root);

  bool active_ = false;
  // The roots, one after another in text_, each its (start, length); an
  // open table by hash of the high half of each root's hash and its number
  // + 1 (0: free), so that a word not there is mostly told by the table.
  std::string text_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans_;
  std::vector<std::uint64_t> table_;
  Filter roots_filter_;
  Filter bases_filter_;  // each root without a strip it ends with
  std::vector<std::string> all_strips_;
  // The strips of the rules by their ending (Windows-1251; "" for none).
  std::unordered_map<std::string, std::vector<std::string>, Hash, std::equal_to<>> strips_;
  std::size_t longest_ending_ = 0;
  std::string scratch_;
};

}  // namespace lumek

#endif  // LUMEK_SPELL_LEXICON_FORMS_H_
