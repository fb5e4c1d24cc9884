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

  bool active_ = false;
  // The roots, one after another in text_, each its (start, length); an
  // open table of their numbers + 1 (0: free) by hash.
  std::string text_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans_;
  std::vector<std::uint32_t> table_;
  // The strips of the rules by their ending (Windows-1251; "" for none).
  std::unordered_map<std::string, std::vector<std::string>, Hash, std::equal_to<>> strips_;
  std::size_t longest_ending_ = 0;
  std::string scratch_;
};

}  // namespace lumek

#endif  // LUMEK_SPELL_LEXICON_FORMS_H_
