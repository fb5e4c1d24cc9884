// The report's appendix: the word-list analyses written after the last line
// of a run that was not stopped.
#ifndef LUMEK_RUN_APPENDIX_H_
#define LUMEK_RUN_APPENDIX_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "run/line_checks.h"
#include "run/options.h"
#include "run/report.h"
#include "support/word_list.h"

namespace lumek {

// The look-alike pairs of the long words: for each word in list order, each
// of the letters щ ш ъ ь с е in that order and each of the letter's
// occurrences from left to right, the word with that one occurrence
// exchanged (щ and ш, ъ and ь, с and е swap); each variant the list holds
// gives the pair (word, variant). Linear in the letters of the list, with
// one logarithmic look-up per occurrence.
std::vector<std::pair<std::string, std::string>> LookAlikePairs(const SortedWordList& long_words);

// One entry of the appendix as the JSON output lists it: its section
// ("hyphen-first", "two-hyphens", "hyphen-pair", "look-alike", "latin",
// "capital", "once"), the word and, for the pair sections, the other word
// (Windows-1251), with the word's first line and count in the text.
struct AppendixEntry {
  std::string section;
  std::string word;
  std::string other;
  std::int64_t first_line = 0;
  std::int64_t count = 0;
};

// The entries of the sections the options select, in the report's order.
// `lists` must have tracked its words.
std::vector<AppendixEntry> AppendixEntries(const RunWordLists& lists, const RunOptions& options);

// Writes the appendix sections the options select: words with and without
// hyphens, look-alike words, Latin words, capitalised words, words met once,
// and the document's character set (no line end after it).
// `on_dictionary` runs right after the hyphen section's header (the
// "Словарь..." caption). False when a write failed (see report->status()).
bool WriteAppendix(const RunWordLists& lists, const RunOptions& options, ReportWriter* report,
                   const std::function<void()>& on_dictionary);

}  // namespace lumek

#endif  // LUMEK_RUN_APPENDIX_H_
