// lumek-cli lines: checks each line of standard input with one line checker.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/cli.h"
#include "run/source.h"
#include "spell/spell.h"
#include "support/cp1251.h"
#include "support/errors.h"
#include "support/messages.h"
#include "support/text_encoding.h"
#include "support/text_lines.h"

namespace lumek::cli {
namespace {

// A line of standard input over the bound: said, and exit 1 (what was
// printed before stays).
int LineTooLong(std::int64_t number) {
  std::fflush(stdout);
  std::string text = msg::kCannotReadFile.str();
  text += '"';
  text += msg::kStandardInput.view();
  text += "\": ";
  text += msg::kLineNumber.view();
  text += std::to_string(number);
  text += msg::kLongerThan.view();
  text += std::to_string(TextLineReader::kMaxLineBytes >> 20);
  text += msg::kMegabytes.view();
  PrintError(Cp1251ToUtf8(text));
  return kExitFailure;
}

int RunLines(const LinesOptions& options) {
  // The checker tries the dictionaries before every line: the failure is
  // told once, and the status says the lists were missing.
  bool dictionaries_failed = false;
  LineChecker checker(DictionaryFolder(options.dict_dir), [&](std::string_view message) {
    if (!dictionaries_failed) PrintError(Cp1251ToUtf8(message));
    dictionaries_failed = true;
  });
  checker.SetReportMode(options.context);
  checker.SetCheckRepeats(!options.no_repeats);
  checker.SetDeep(options.deep);
  std::string error;
  const std::string accept = AcceptFile(options.accept, &error);
  if (!error.empty()) {
    PrintError(error);
    return kExitFailure;
  }
  if (!accept.empty()) checker.Accept().Load(accept);
  if (options.deep && !checker.LexiconReady()) {
    PrintError("the lexicon (hunspell-ru) cannot be loaded; the deep mode goes on without it");
  }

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
  std::int64_t lines_checked = 0;
  const auto check = [&](std::string_view line) {
    ++lines_checked;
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
    return std::ferror(stdout) == 0;
  };

  // Lines end at LF; only one CR directly before the LF is removed.
  std::streambuf& in = *input.stream().rdbuf();
  std::string line;
  bool pending = false;
  int c;
  bool written = true;
  while (written && (c = in.sbumpc()) != std::char_traits<char>::eof()) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      written = check(line);
      line.clear();
      pending = false;
    } else {
      line.push_back(static_cast<char>(c));
      pending = true;
      if (line.size() > TextLineReader::kMaxLineBytes) return LineTooLong(lines_checked + 1);
    }
  }
  if (!input.status().ok()) {
    std::fflush(stdout);
    PrintError(Cp1251ToUtf8(input.status().ToString()));
    return kExitFailure;
  }
  if (written && pending) check(line);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    // Standard output is gone or full: say so rather than end quietly.
    std::string text(msg::kCannotWriteFile.view());
    text += msg::kStandardOutput.view();
    text += ": ";
    text += SystemErrorText(errno);
    PrintError(Cp1251ToUtf8(text));
    return kExitFailure;
  }
  return dictionaries_failed ? kExitNoDictionaries : kExitOk;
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
  cmd->add_option("--dict-dir", options->dict_dir, "Folder of the dictionary files (default: beside the program, else ../share/lumek/ relative to it)")
      ->type_name("DIR");
  cmd->add_flag("--deep", options->deep, "Deep mode: a lexicon check and OCR rules beyond the level");
  cmd->add_option("--accept", options->accept,
                  "Accept list: words never reported (default: accept.txt in the data folder, when there is one)")
      ->type_name("FILE");
  cmd->callback([options, status] { *status = RunLines(*options); });
}

}  // namespace lumek::cli
