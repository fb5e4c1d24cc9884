// The line checker on random dictionaries and lines, its compiled automata
// compared with the plain reference scan.
//
// Input: one byte of options, then the five dictionary files (case, fast,
// main, advanced, abbreviations) each ended by a NUL byte, then the text
// (NUL bytes allowed); every line of the text (LF-ended) is checked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_util.h"
#include "spell/dictionaries.h"
#include "spell/spell.h"
#include "tests/reference/plain_scan.h"

namespace {

// More lines add little but time.
constexpr int kMaxLines = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumek;
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::string& folder = fuzz::ScratchFolder();
  for (const char* file : {kCaseFile, kFastFile, kMainFile, kAdvFile, kAbbrFile}) {
    const std::size_t end = rest.find('\0');
    const std::string_view text = rest.substr(0, end);
    fuzz::WriteFile(folder + file, text);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  LineChecker fast(folder, [](std::string_view) {});
  LineChecker plain(folder, [](std::string_view) {});
  plain.SetListSearch(PlainListSearch());
  const int level = options % 5;
  const int typos = (options & 0x08) != 0 ? 1 : 5;
  const int mode = (options >> 4) % 4;  // 0: no context
  const bool repeats = (options & 0x80) != 0;
  for (LineChecker* c : {&fast, &plain}) {
    c->SetReportMode(mode);
    c->SetCheckRepeats(repeats);
  }

  for (int lines = 0; lines < kMaxLines && !rest.empty(); ++lines) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const int got = fast.CheckLine(line, level, typos);
    const int want = plain.CheckLine(line, level, typos);
    fuzz::Require(got == want, "the result equals the plain scan's");
    fuzz::Require(fast.ProblemText() == plain.ProblemText(), "the problems equal the plain scan's");
    fuzz::Require(fast.ContextText() == plain.ContextText(), "the context equals the plain scan's");
  }
  return 0;
}
