// The deep mode with an accept list, on random lines: the lexicon
// (hunspell-ru where it is installed), the deep rules and the list read
// from a file. A line's findings lie in the line as read; a word the list
// holds is never an unknown word nor a Latin word read as Cyrillic; the
// same text checked again after ResetText gives the same findings.
//
// Input: an options byte (typo count, context mode, repeats, the words
// counted ahead as a file run counts them), then the accept list file
// ended by a NUL byte, then the text; every LF-ended line is checked (up
// to 32).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "run/line_step.h"
#include "run/options.h"
#include "spell/accept_list.h"
#include "spell/dictionaries.h"
#include "spell/spell.h"

namespace {

using namespace lumek;

constexpr int kMaxLines = 32;
// The checker (and its lexicon, tens of MB, a second to load) serves this
// many inputs, then is made anew: the lexicon keeps every word's answer.
constexpr int kInputsPerChecker = 4096;

// The dictionaries: a few entries of each list, so that the deep mode
// meets words a list has placed.
const std::string& DictionaryFolder() {
  static const std::string folder = [] {
    const std::string& f = fuzz::ScratchFolder();
    fuzz::WriteFile(f + kCaseFile, "");
    fuzz::WriteFile(f + kFastFile, " \xE1\xF9\r\n");                   // " бщ"
    fuzz::WriteFile(f + kMainFile, "\xF3\xE4\xE0\xE5\r\n\xF2\xE5\xF1\xEA\xF2\r\n");  // удае, тескт
    fuzz::WriteFile(f + kAdvFile, "\xEE\xF8\xE8\xE1\xEA\xEA\r\n");     // ошибкк
    fuzz::WriteFile(f + kAbbrFile, "");
    return f;
  }();
  return folder;
}

LineChecker& Checker() {
  static std::unique_ptr<LineChecker> checker;
  static int inputs = 0;
  if (!checker || ++inputs == kInputsPerChecker) {
    inputs = 0;
    checker.reset();  // first, so that two lexicons are never held at once
    checker = std::make_unique<LineChecker>(DictionaryFolder());
  }
  return *checker;
}

bool ChecksAcceptance(FindingKind kind) {
  return kind == FindingKind::kUnknownWord || kind == FindingKind::kLatinReadAsCyrillic;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t options = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t nul = rest.find('\0');
  const std::string accept_path = fuzz::ScratchFolder() + "accept.txt";
  fuzz::WriteFile(accept_path, rest.substr(0, nul));
  rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  std::vector<std::string_view> lines;
  while (!rest.empty() && lines.size() < kMaxLines) {
    const std::size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  LineChecker& checker = Checker();
  checker.Accept() = AcceptList();
  static_cast<void>(checker.Accept().Load(accept_path));
  AcceptList listed;  // the same list, asked apart so as not to touch the checker's answers
  static_cast<void>(listed.Load(accept_path));

  RunOptions run;
  run.deep = true;
  run.typo_count = (options & 0x01) != 0 ? TypoCount::kOne : TypoCount::kSeveral;
  run.report_mode = static_cast<ReportMode>((options >> 1) % 4);
  run.check_repeats = (options & 0x08) == 0;
  run.allow_latin = (options & 0x10) != 0;
  run.allow_digits = (options & 0x20) != 0;
  const bool count_ahead = (options & 0x40) != 0;
  checker.SetDeep(true);
  checker.SetReportMode(static_cast<int>(run.report_mode) == 0 ? 3 : static_cast<int>(run.report_mode));
  checker.SetCheckRepeats(run.check_repeats);
  const CharSet allowed = AllowedChars(run);
  LineStep step(run, allowed);

  std::vector<Findings> first;
  for (int pass = 0; pass < 2; ++pass) {
    checker.ResetText();
    if (count_ahead)
      for (const std::string_view line : lines) step.CountWords(checker, line);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      step.Check(checker, line);
      if (pass == 1) {
        fuzz::Require(step.findings() == first[i], "the same text gives the same findings again");
        continue;
      }
      first.push_back(step.findings());
      for (const Finding& f : step.findings()) {
        if (IsLineWide(f.kind)) continue;
        fuzz::Require(f.column >= 1 && f.length >= 0 &&
                          static_cast<std::size_t>(f.column - 1 + f.length) <= line.size(),
                      "a finding's place lies in the line as read");
        if (ChecksAcceptance(f.kind))
          fuzz::Require(!listed.Accepts(f.fragment, nullptr), "a listed word is no deep finding");
      }
    }
  }
  return 0;
}
