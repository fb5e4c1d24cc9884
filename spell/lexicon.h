// The lexicon of the deep mode and of the accept list: hunspell's Russian
// dictionary (Debian's hunspell-ru), loaded once at the first word asked
// about, asked in Windows-1251
// whatever the dictionary's own encoding, with each distinct word's answer
// kept. ё and е count as one letter. One thread at a time asks it (the
// calls take turns): the deep mode's counting thread asks it ahead.
#ifndef LUMEK_SPELL_LEXICON_H_
#define LUMEK_SPELL_LEXICON_H_

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "spell/answer_cache.h"
#include "spell/lexicon_forms.h"

class Hunspell;

namespace lumek {

// Where Debian puts hunspell-ru, without the .aff/.dic ending.
inline constexpr std::string_view kDefaultLexicon = "/usr/share/hunspell/ru_RU";
// Beside the pattern dictionaries: words the lexicon lacks that are correct
// (borrowed terms in their forms), one a line, Windows-1251.
inline constexpr std::string_view kTermsFileName = "LumekTerms.txt";

// The longest word (in letters) the lexicon is asked about. None of its
// words comes near: the longest Russian words have about 35 letters, and
// hunspell itself answers no to a word of 300 bytes or more. A longer word
// is unknown, no near miss and without stems, at once; asked, each of its
// variants would cost the word's length, and a word the square of it.
inline constexpr std::size_t kLongestLexiconWord = 100;

class Lexicon {
 public:
  // The lexicon of `base`.aff and `base`.dic, read when the first word is
  // asked about; ok() is false when either file is missing.
  explicit Lexicon(std::string base = std::string(kDefaultLexicon));
  ~Lexicon();

  Lexicon(const Lexicon&) = delete;  // owns the loaded dictionary (tens of MB)
  Lexicon& operator=(const Lexicon&) = delete;

  bool ok() const { return present_; }
  // Makes the words of the file (one a line, Windows-1251) known as they
  // are written; returns how many. A missing file adds none.
  std::size_t AddWords(const std::string& path);
  const std::string& base() const { return base_; }
  // How many answers of each kind (Knows, KnowsAsWritten, IsNearMiss) are
  // kept, the oldest giving way: AnswerCache::kUnbounded (the default) keeps
  // every one, 0 none. The answers kept so far are forgotten.
  void SetAnswerCapacity(std::size_t answers);

  // Whether the lexicon knows the word (Windows-1251) as written, or with
  // one е read as ё, or with ё as е. False when !ok() and for a word longer
  // than kLongestLexiconWord; so are IsNearMiss and Stems.
  bool Knows(std::string_view word);
  // Whether the lexicon knows the word exactly as written (one question,
  // kept): for the many variants of a replacement's search, where trying
  // each е as ё would cost a question more per е.
  bool KnowsAsWritten(std::string_view word);
  // Starts reading the dictionary on a thread of its own, so that the first
  // question waits for less of it; nothing when !ok() or it is read or
  // being read. The lexicon's end waits for the reading.
  void LoadInBackground();
  // Whether a question now waits for no reading on another thread.
  bool AnswersAtOnce();
  // Whether the dictionary has been read (by a question about a word).
  bool loaded() const { return hunspell_ != nullptr; }
  // Whether a word of small Cyrillic letters is one slip away from a word
  // the lexicon knows: one letter changed, left out, added, two
  // neighbours swapped, or one of OCR's two-for-one readings (пл for м,
  // ии for ш ...) undone.
  bool IsNearMiss(std::string_view word);
  // The stems of the word (Windows-1251, small letters), as the lexicon
  // derives them; empty when it knows none.
  std::vector<std::string> Stems(std::string_view word);
  // hunspell's own suggestions for the word (Windows-1251), best first;
  // empty when !ok(). Slow (tens of milliseconds) and not interruptible.
  std::vector<std::string> Suggest(std::string_view word);

 private:
  bool Ask(const std::string& cp1251);
  // IsNearMiss's search itself, unkept.
  bool AskNearMiss(const std::string& word);
  // The dictionary, read at the first call.
  Hunspell& Loaded();

  std::string base_;
  bool present_ = false;
  std::unique_ptr<Hunspell> hunspell_;
  std::future<std::unique_ptr<Hunspell>> loading_;  // LoadInBackground's reading
  std::vector<std::string> added_words_;  // AddWords' words until the dictionary is read
  bool utf8_ = false;
  AnswerCache known_;
  AnswerCache near_misses_;  // IsNearMiss's answers
  AnswerCache known_as_written_;
  // What IsNearMiss's search asks of its variants first: most are no word
  // the dictionary can make. Read at the first search.
  FormIndex forms_;
  bool forms_read_ = false;
  std::string scratch_;
  std::mutex mutex_;  // held by each public call that reads or fills the dictionary or the answers
};

}  // namespace lumek

#endif  // LUMEK_SPELL_LEXICON_H_
