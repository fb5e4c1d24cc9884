// The check run's own checks of each line, made after the line checker:
// the begin and end characters, capitalised words inside sentences, the
// characters the options do not allow, numbers and zeros, and the
// collection of the words that the report's appendix analyses. All work on
// the trimmed line (no character of code 32 or less at either end).
#ifndef LUMEK_RUN_LINE_CHECKS_H_
#define LUMEK_RUN_LINE_CHECKS_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "run/options.h"
#include "spell/finding.h"
#include "support/cp1251.h"
#include "support/word_list.h"

namespace lumek {

// Where a word first occurs (the line, from 1) and how often.
struct WordSeen {
  std::int64_t first_line = 0;
  std::int64_t count = 0;
};

// The run's word lists and character set, filled line by line.
struct RunWordLists {
  SortedWordList all_words;      // every word, as first met
  SortedWordList once_words;     // the words met exactly once so far
  SortedWordList long_words;     // words of three or more characters, small letters
  SortedWordList latin_words;    // words with a Latin letter, small letters
  SortedWordList capital_words;  // capitalised words that do not begin a sentence
  CharSet document_chars;        // every character of every line, untrimmed
  // Lines filed so far; with track_words, each word in small letters with
  // its first line and count (off by default: only the JSON output asks).
  std::int64_t lines_filed = 0;
  bool track_words = false;
  std::unordered_map<std::string, WordSeen> seen;
};

// The findings of the report lines "Символ в начале" and "Символ в конце"
// for a line longer than three characters whose first or last character
// cannot begin or end a sentence; lines beginning "глава" or "часть" in any
// case are exempt. Not counted as problems.
void CheckBeginEnd(std::string_view line, Findings* out);

// Adds to *capital the words (a Cyrillic letter, then Cyrillic letters and
// hyphens) that begin with a Cyrillic capital and follow no sentence-end
// mark (! . ? or the ellipsis character) since the previous word; the
// line's first word begins a sentence.
void CollectCapitalWords(std::string_view line, SortedWordList* capital);

// The characters of the line outside `allowed`, in line order, repeats
// kept: one finding per contiguous run of them.
void ExtraCharRuns(std::string_view line, const CharSet& allowed, Findings* out);

// The finding of the "Число" or "Ноль" report line for the hit nearest the
// line's end, if any: two adjacent digits (unless `numbers_allowed`), or a 0
// after a non-digit or at the start (when `report_zero`). With `every`, one
// more for each other run of digits (its hit nearest the end), hidden from
// the classic report.
void NumberCheck(std::string_view line, bool numbers_allowed, bool report_zero, Findings* out,
                 bool every = false);

// Splits the line into words (runs of hyphens and Latin and Cyrillic
// letters) and files each into the lists.
void CollectWords(std::string_view line, const RunOptions& options, RunWordLists* lists);

// The findings of the checks that write report lines, in their order, with
// places in columns of `line`; `every` as for NumberCheck; `numbers_quiet`
// leaves out "Число" as the option for digits without it does.
void LineCheckFindings(std::string_view line, const RunOptions& options, const CharSet& allowed,
                       Findings* out, bool every = false, bool numbers_quiet = false);
// How many report lines of such findings count as problems: the
// "Лишние символы" line and the "Число" or "Ноль" line (the begin and end
// lines do not count).
int CountedProblems(std::span<const Finding> findings);

// Files the line's capitalised words and its words into the word lists
// (not document_chars).
void CollectLineWords(std::string_view line, const RunOptions& options, RunWordLists* lists);

}  // namespace lumek

#endif  // LUMEK_RUN_LINE_CHECKS_H_
