// lumek-cli lines: checks each line of standard input with one line checker.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "app/cli.h"
#include "run/paragraphs.h"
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
  ExtraSettings extra;
  if (std::string error = ReadExtraOptions(options.extra, &extra); !error.empty()) {
    PrintError(error);
    return kExitUsage;
  }
  // The checker tries the dictionaries before every line: the failure is
  // told once, and the status says the lists were missing.
  bool dictionaries_failed = false;
  LineChecker checker(DictionaryFolder(options.dict_dir));
  checker.SetReportMode(options.context);
  checker.SetCheckRepeats(!options.no_repeats);
  checker.SetDeep(extra.deep);
  const std::string accept = AcceptFile(options.accept);
  if (!accept.empty()) {
    if (Status s = checker.Accept().Load(accept); !s.ok()) {
      PrintError(Cp1251ToUtf8(s.ToString()));
      return kExitFailure;
    }
  }
  if (extra.deep && !checker.LexiconReady()) {
    PrintError(Utf8Of(msg::kNoLexicon));
  }

  StandardInputText input(extra.text_encoding);
  if (Status s = input.Open(); !s.ok()) {
    PrintError(Cp1251ToUtf8(s.ToString()));
    return kExitFailure;
  }
  // A text in another encoding than Windows-1251 comes as UTF-8: each line
  // is made Windows-1251 with stand-ins, which the output shows as '?'.
  const bool converts = input.utf8();
  std::string out, converted, normalized;
  std::int64_t lines_checked = 0;
  // With --paragraphs blank or auto, a paragraph of lines is checked as one
  // and gives one output line.
  const ParagraphMode paragraphs = extra.paragraphs;
  std::optional<ParagraphJoiner> joiner;
  if (paragraphs != ParagraphMode::kLines) {
    joiner.emplace(paragraphs, [&checker](std::string_view word) { return checker.LexiconKnows(word); });
  }
  Paragraph paragraph;
  const auto check_text = [&](std::string_view line) {
    const int result = checker.CheckLine(line, options.level, options.typos);
    if (result == kDictionaryFailure && !dictionaries_failed) {
      PrintError(Cp1251ToUtf8(checker.DictionaryStatus().message()));
      dictionaries_failed = true;
    }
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
  const auto check_ready = [&] {
    bool ok = true;
    while (ok && joiner->Take(&paragraph)) ok = check_text(paragraph.text);
    return ok;
  };
  const auto check = [&](std::string_view line) {
    ++lines_checked;
    if (converts) {
      Utf8LineToCp1251(line, &converted, &normalized);
      line = converted;
    }
    if (!joiner) return check_text(line);
    joiner->Add(line);
    return check_ready();
  };

  // Lines end at LF; only one CR directly before the LF is removed. A text
  // whose first megabyte has CRs and no LF has its lines end at CR (CR LF
  // later is one line end).
  std::streambuf& in = *input.stream().rdbuf();
  const bool cr_ends = input.line_ends() == LineEnds::kCr;
  std::string line;
  bool pending = false;
  bool after_cr = false;
  int c;
  bool written = true;
  while (written && (c = in.sbumpc()) != std::char_traits<char>::eof()) {
    const bool lf_of_cr = after_cr && c == '\n';
    after_cr = cr_ends && c == '\r';
    if (lf_of_cr) continue;
    if (c == '\n' || after_cr) {
      if (!cr_ends && !line.empty() && line.back() == '\r') line.pop_back();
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
  if (written && pending) written = check(line);
  if (written && joiner) {
    joiner->End();
    check_ready();
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    // Standard output is gone or full: say so rather than end quietly.
    std::string text(msg::kCannotWriteStandardOutput.view());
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
      "lines", "Проверить каждую строку стандартного ввода (Windows-1251, UTF-8, UTF-16, KOI8-R или CP866) и вывести "
               "РЕЗУЛЬТАТ<TAB>проблемы<TAB>контекст.");
  cmd->group("Команды");
  cmd->add_option("--level", options->level, "Уровень словаря: 1 только правила, 2 быстрая, 3 полная, 4 расширенная проверка")
      ->capture_default_str();
  cmd->add_option("--typos", options->typos, "Количество опечаток: 1 — до первого совпадения со словарём в строке")
      ->capture_default_str();
  cmd->add_option("--context", options->context, "Контекст отчёта: 1 слово, 2 слово и соседние, 3 абзац целиком")
      ->capture_default_str();
  cmd->add_flag("--no-repeats", options->no_repeats, "Не искать повторные слова");
  cmd->add_option("--dict-dir", options->dict_dir,
                  "Папка файлов словарей (по умолчанию: рядом с программой, иначе ../share/lumek/ относительно неё)")
      ->type_name("DIR");
  AddNoCacheFlag(*cmd);
  cmd->add_option("--accept", options->accept,
                  "Список допустимых слов, которые не считаются ошибкой: по слову в строке, в любой кодировке "
                  "текста; список, который не читается, — ошибка (по умолчанию: accept.txt в папке данных, если он есть)")
      ->type_name("FILE");
  AddExtraOptions(*cmd, /*lines=*/true, &options->extra);
  cmd->callback([options, status] { *status = RunLines(*options); });
}

}  // namespace lumek::cli
