// The dictionary loader: one input becomes each of the five dictionary
// files in turn (the others empty), is loaded and compiled, and the
// compiled lists are searched in the input's first line, compared with the
// plain reference scan.
//
// Input: one byte choosing the file and the search, then the file's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "spell/dictionaries.h"
#include "spell/pattern_set.h"
#include "support/word_list.h"
#include "tests/reference/plain_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumek;
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string& folder = fuzz::ScratchFolder();

  // The file alone, as both kinds of list read it.
  SortedWordList list;
  fuzz::WriteFile(folder + "alone.dic", bytes);
  fuzz::Require(ReadDictionaryFile(folder + "alone.dic", (options & 1) != 0, &list), "a file is read");

  const char* files[] = {kCaseFile, kFastFile, kMainFile, kAdvFile, kAbbrFile};
  const char* chosen = files[(options >> 1) % 5];
  for (const char* file : files) fuzz::WriteFile(folder + file, file == chosen ? bytes : std::string_view());
  Dictionaries dictionaries(folder);
  fuzz::Require(dictionaries.Load().ok(), "five readable files load");

  const std::string_view line = bytes.substr(0, bytes.find('\n'));
  const bool first_only = (options & 0x80) != 0;
  for (int level = 2; level <= 4; ++level) {
    const PatternSet& set = dictionaries.Folded(level);
    const std::size_t end = dictionaries.FoldedEnd(level);
    std::vector<PatternHit> got, want;
    set.FindHits(line, first_only, &got, end);
    const std::size_t n = std::min(end, set.entries().size());
    PlainScan(std::span<const std::string>(set.entries().data(), n), line, first_only, &want);
    fuzz::Require(got == want, "the folded lists' hits equal the plain scan's");
  }
  std::vector<PatternHit> got, want;
  dictionaries.Case().FindHits(line, first_only, &got);
  PlainScan(dictionaries.Case().entries(), line, first_only, &want);
  fuzz::Require(got == want, "the case list's hits equal the plain scan's");
  dictionaries.AbbrContains(line);
  return 0;
}
