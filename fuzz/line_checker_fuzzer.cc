// The line checker on random dictionaries and lines, its compiled automata
// compared with the plain reference scan; then the check run's step on the
// same line (typography, the run's own checks, findings placed in the line
// as read), whose places must lie inside that line.
//
// Input: a byte of checker options and a byte of the run's character
// options, then the five dictionary files (case, fast, main, advanced,
// abbreviations) each ended by a NUL byte, then the text (NUL bytes
// allowed); every line of the text (LF-ended) is checked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "run/line_step.h"
#include "run/options.h"
#include "spell/dictionaries.h"
#include "spell/spell.h"
#include "tests/reference/plain_scan.h"

namespace {

// More lines add little but time.
constexpr int kMaxLines = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumek;
  if (size < 2) return 0;
  const std::uint8_t options = data[0];
  const std::uint8_t chars = data[1];
  std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);

  const std::string& folder = fuzz::ScratchFolder();
  for (const char* file : {kCaseFile, kFastFile, kMainFile, kAdvFile, kAbbrFile}) {
    const std::size_t end = rest.find('\0');
    const std::string_view text = rest.substr(0, end);
    fuzz::WriteFile(folder + file, text);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  LineChecker fast(folder);
  LineChecker plain(folder);
  plain.SetListSearch(PlainListSearch());
  const int level = options % 5;
  const int typos = (options & 0x08) != 0 ? 1 : 5;
  const int mode = (options >> 4) % 4;  // 0: no context
  const bool repeats = (options & 0x80) != 0;
  for (LineChecker* c : {&fast, &plain}) {
    c->SetReportMode(mode);
    c->SetCheckRepeats(repeats);
  }

  RunOptions run;
  run.dictionary_level = static_cast<DictionaryLevel>(level < 2 ? 1 : level);
  run.typo_count = typos == 1 ? TypoCount::kOne : TypoCount::kSeveral;
  run.report_mode = static_cast<ReportMode>(mode);
  run.check_repeats = repeats;
  run.allow_cyrillic = (chars & 0x01) == 0;
  run.allow_latin = (chars & 0x02) != 0;
  run.allow_digits = (chars & 0x04) != 0;
  run.allow_digits_quietly = (chars & 0x08) != 0;
  run.allow_punctuation = (chars & 0x10) == 0;
  run.allow_own_characters = (chars & 0x20) != 0;
  run.own_characters = " \xA7#\t";
  run.report_zero = (chars & 0x40) != 0;
  run.check_sentence_edges = (chars & 0x80) != 0;
  const CharSet allowed = AllowedChars(run);
  LineStep step(run, allowed);
  std::vector<std::string> rendered;

  for (int lines = 0; lines < kMaxLines && !rest.empty(); ++lines) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const int got = fast.CheckLine(line, level, typos);
    const int want = plain.CheckLine(line, level, typos);
    fuzz::Require(got == want, "the result equals the plain scan's");
    fuzz::Require(fast.ProblemText() == plain.ProblemText(), "the problems equal the plain scan's");
    fuzz::Require(fast.ContextText() == plain.ContextText(), "the context equals the plain scan's");

    step.Check(fast, line);
    for (const Finding& f : step.findings()) {
      if (IsLineWide(f.kind)) {
        fuzz::Require(f.column == 0, "a finding about the whole line has no place");
        continue;
      }
      fuzz::Require(f.column >= 1 && f.length >= 0 &&
                        static_cast<std::size_t>(f.column - 1 + f.length) <= line.size(),
                    "a finding's place lies in the line as read");
    }
    rendered.clear();
    step.RenderRunCheckLines(&rendered);
  }
  return 0;
}
