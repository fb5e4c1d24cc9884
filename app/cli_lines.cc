// lumek-cli lines: checks each line of standard input with one line checker.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <string>

#include "app/cli.h"
#include "spell/spell.h"
#include "run/source.h"
#include "support/cp1251.h"
#include "support/text_encoding.h"

namespace lumek::cli {
namespace {

int RunLines(const LinesOptions& options) {
  LineChecker checker(DictionaryFolder(options.dict_dir),
                      [](std::string_view message) { PrintError(Cp1251ToUtf8(message)); });
  checker.SetReportMode(options.context);
  checker.SetCheckRepeats(!options.no_repeats);

  TextEncoding encoding = TextEncoding::kAuto;
  ParseTextEncoding(options.encoding, &encoding);  // AddEncodingOption checked it
  StandardInputText input(encoding);
  if (Status s = input.Open(); !s.ok()) {
    PrintError(Cp1251ToUtf8(s.ToString()));
    return kExitFailure;
  }
  // A text in another encoding than Windows-1251 comes as UTF-8: each line
  // is made Windows-1251 with stand-ins, which the output shows as '?'.
  const bool converts = input.utf8();
  std::string out, converted, normalized;
  const auto check = [&](std::string_view line) {
    if (converts) {
      Utf8LineToCp1251(line, &converted, &normalized);
      line = converted;
    }
    const int result = checker.CheckLine(line, options.level, options.typos);
    out = std::to_string(result);
    out += '\t';
    out += checker.GetProblemText();
    out += '\t';
    out += checker.ContextText();
    out += '\n';
    if (converts) out = StandInsAsQuestionMarks(out);
    std::fwrite(out.data(), 1, out.size(), stdout);
  };

  // Lines end at LF; only one CR directly before the LF is removed.
  std::streambuf& in = *input.stream().rdbuf();
  std::string line;
  bool pending = false;
  for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      check(line);
      line.clear();
      pending = false;
    } else {
      line.push_back(static_cast<char>(c));
      pending = true;
    }
  }
  if (!input.status().ok()) {
    std::fflush(stdout);
    PrintError(Cp1251ToUtf8(input.status().ToString()));
    return kExitFailure;
  }
  if (pending) check(line);
  std::fflush(stdout);
  return std::ferror(stdout) ? kExitFailure : kExitOk;
}

}  // namespace

void AddLinesCommand(CLI::App& app, LinesOptions* options, int* status) {
  CLI::App* cmd = app.add_subcommand(
      "lines", "Check each line of standard input (Windows-1251, UTF-8, UTF-16 or KOI8-R) and print RESULT<TAB>problems<TAB>context.");
  cmd->add_option("--level", options->level, "DictionaryLevel: 1 rules only, 2 fast, 3 full, 4 extended")
      ->capture_default_str();
  cmd->add_option("--typos", options->typos, "TypoCount: 1 stops at the first dictionary hit")
      ->capture_default_str();
  cmd->add_option("--context", options->context, "ReportMode: 1 word, 2 word and neighbours, 3 paragraph")
      ->capture_default_str();
  AddEncodingOption(*cmd, &options->encoding);
  cmd->add_flag("--no-repeats", options->no_repeats, "Do not look for repeated words");
  cmd->add_option("--dict-dir", options->dict_dir, "Folder of the dictionary files (default: beside the program)");
  cmd->callback([options, status] { *status = RunLines(*options); });
}

}  // namespace lumek::cli
