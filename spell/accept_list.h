// The accept list: words the reader has declared correct (names, terms).
// The deep mode never reports them, and no dictionary hit inside them is
// reported, at any level. A word counts with its inflections where the
// lexicon derives them from the listed form.
#ifndef LUMEK_SPELL_ACCEPT_LIST_H_
#define LUMEK_SPELL_ACCEPT_LIST_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "support/status.h"

namespace lumek {

class Lexicon;

// The default file's name in the data folder.
inline constexpr std::string_view kAcceptFileName = "accept.txt";

// The largest accept list read (bytes); a longer file is refused.
inline constexpr std::uint64_t kMaxAcceptListBytes = 16 << 20;

class AcceptList {
 public:
  // Replaces the words by those of a file, read like a text to check
  // (support/text_encoding.h: a BOM, UTF-8, UTF-16, Windows-1251, KOI8-R or
  // CP866; lines end at LF, or at CR in a text without LF): one word a
  // line, blank lines and lines starting with '#' skipped. A failure (the
  // file cannot be opened or read, is no regular file, is longer than
  // kMaxAcceptListBytes, holds a NUL byte outside UTF-16, or is not UTF-8
  // after a UTF-8 BOM) names the file and leaves the words as they were.
  Status Load(const std::string& path);
  // Adds one word (Windows-1251).
  void Add(std::string_view word);
  // No word is accepted any more.
  void Clear();
  bool empty() const { return words_.empty(); }

  // Whether the word (Windows-1251, any case, ё as е) is listed or, with a
  // lexicon, one of its stems is. Answers are kept per word.
  bool Accepts(std::string_view word, Lexicon* lexicon);

  // Appends `word` (Windows-1251) and a line end to the file at `path`
  // (made when missing), in the file's own encoding, after a line end when
  // its last line has none. A file that cannot be written gives the Russian
  // error naming it (Windows-1251).
  static Status AppendToFile(const std::string& path, std::string_view word);

 private:
  std::unordered_set<std::string> words_;  // small letters, ё as е
  std::unordered_map<std::string, bool> answers_;
};

// A word's key on the list: small letters, ё as е.
std::string AcceptKey(std::string_view word);

}  // namespace lumek

#endif  // LUMEK_SPELL_ACCEPT_LIST_H_
