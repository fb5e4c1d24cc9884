// The accept list: words the reader has declared correct (names, terms).
// The deep mode never reports them, and no dictionary hit inside them is
// reported, at any level. A word counts with its inflections where the
// lexicon derives them from the listed form.
#ifndef LUMEK_SPELL_ACCEPT_LIST_H_
#define LUMEK_SPELL_ACCEPT_LIST_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace lumek {

class Lexicon;

// The default file's name in the data folder.
inline constexpr std::string_view kAcceptFileName = "accept.txt";

class AcceptList {
 public:
  // Adds the words of a file: one word a line, Windows-1251, CR LF or LF;
  // blank lines and lines starting with '#' are skipped. Returns false when
  // the file cannot be read.
  bool Load(const std::string& path);
  // Adds one word (Windows-1251).
  void Add(std::string_view word);
  bool empty() const { return words_.empty(); }

  // Whether the word (Windows-1251, any case, ё as е) is listed or, with a
  // lexicon, one of its stems is. Answers are kept per word.
  bool Accepts(std::string_view word, Lexicon* lexicon);

  // Appends `word` and a line end to the file at `path` (made when
  // missing). Returns false when it cannot be written.
  static bool AppendToFile(const std::string& path, std::string_view word);

 private:
  std::unordered_set<std::string> words_;  // small letters, ё as е
  std::unordered_map<std::string, bool> answers_;
};

// A word's key on the list: small letters, ё as е.
std::string AcceptKey(std::string_view word);

}  // namespace lumek

#endif  // LUMEK_SPELL_ACCEPT_LIST_H_
