// lumek-cli check: one check run on a text file or the open document,
// observed from the terminal.
#include <CLI/CLI.hpp>

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/cli_signals.h"
#include "app/output_file.h"
#include "app/output_formats.h"
#include "app/output_paths.h"
#include "app/terminal_observer.h"
#include "run/check.h"
#include "run/document_annotate.h"
#include "run/office/office_loader.h"
#include "run/options.h"
#include "run/report.h"
#include "spell/accept_list.h"
#include "spell/dictionaries.h"
#include "spell/spell.h"
#include "support/cp1251.h"
#include "support/errors.h"
#include "support/folders.h"
#include "support/ini.h"
#include "support/messages.h"
#include "support/text_encoding.h"

extern char** environ;

namespace lumek::cli {
namespace {

// Set by the SIGINT handler, read by the terminal observer. A signal handler can
// reach nothing but a global of this type; it is the only one besides the
// temporary files' registry (app/cli_signals.h).
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int signal) {
  if (interrupted != 0) RemoveTemporariesAndDie(signal);
  interrupted = 1;
}

// Ctrl+C is Stop while the guard lives; a second Ctrl+C (say, during the
// appendix, where Stop is not looked at) ends the program at once, its
// temporary files removed.
class InterruptGuard {
 public:
  InterruptGuard() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
  }
  ~InterruptGuard() { sigaction(SIGINT, &previous_, nullptr); }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  struct sigaction previous_ {};
};

// Builds the options: defaults, then --settings, then each --set in order.
// Returns an empty text or the usage error.
std::string BuildOptions(const CheckOptions& given, Options* options) {
  if (!given.settings.empty()) {
    IniFile file(given.settings);
    if (Status s = file.Load(); !s.ok()) return "--settings: " + Cp1251ToUtf8(s.message());
    ReadSettings(file, options);
  }
  for (const std::string& assignment : given.sets) {
    const std::size_t eq = assignment.find('=');
    if (eq == std::string::npos) return "--set \"" + assignment + "\"" + Utf8Of(msg::kKeyValueExpected);
    const std::string key = assignment.substr(0, eq);
    const std::string utf8_value = assignment.substr(eq + 1);
    const std::string value = Utf8ToCp1251(utf8_value);
    if (Cp1251ToUtf8(value) != utf8_value) {
      return "--set " + key + Utf8Of(msg::kValueNotWindows1251);
    }
    if (Status s = options->Set(key, value); !s.ok()) return "--set: " + Cp1251ToUtf8(s.message());
  }
  return {};
}

// Hands the finished report to xdg-open, without a shell, as a new UTF-8
// ".txt" copy in the data folder that any desktop handler reads, and that
// no window already shows (DesktopCopy); the outcome is
// not examined beyond xdg-open being there at all. The terminal learns
// which file was handed over, or where the report is when none was.
void OpenReport(const std::string& report_path, ReportEncoding encoding, const std::string& data_folder) {
  std::string path;
  if (Status s = DesktopCopy(report_path, encoding, DesktopCopiesFolder(data_folder), &path); !s.ok()) {
    PrintError(Cp1251ToUtf8(s.message()) + Utf8Of(msg::kTheReportIs) + report_path);
    return;
  }
  // An absolute path, so that a report named like an option ("-x.doc")
  // reaches xdg-open as a file.
  char resolved[PATH_MAX];
  const std::string absolute = realpath(path.c_str(), resolved) != nullptr ? resolved : path;
  char program[] = "xdg-open";
  std::string argument = absolute;
  char* argv[] = {program, argument.data(), nullptr};
  pid_t pid;
  const int error = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (error != 0) {
    PrintError(Utf8Of(msg::kCannotRunXdgOpen) + Cp1251ToUtf8(SystemErrorText(error)) + Utf8Of(msg::kTheReportIs) +
               absolute);
  } else {
    std::cerr << "lumek-cli: " << Utf8Of(msg::kOpeningReportFile) << absolute << std::endl;
  }
}

// The exit status of a run that started: its failures first, then the
// missing dictionaries, then what it found.
int StatusOf(const RunResult& result, bool fail_on_findings) {
  switch (result.outcome) {
    case RunOutcome::kStopped:
      return kExitInterrupted;
    case RunOutcome::kNoReport:
    case RunOutcome::kSourceFailed:
    case RunOutcome::kWriteFailed:
      return kExitFailure;
    case RunOutcome::kFinished:
      break;
  }
  if (result.dictionaries_failed) return kExitNoDictionaries;
  // Any body line of the report is a finding, counted or not.
  if (fail_on_findings && !result.counts_by_kind.empty()) return kExitFindings;
  return kExitOk;
}

// The findings' format and the report's encoding of the options, or a
// usage error.
std::string ParseFormats(const CheckOptions& given, OutputFormat* format, ReportEncoding* encoding) {
  if (given.format == "text") {
    *format = OutputFormat::kText;
  } else if (given.format == "gnu") {
    *format = OutputFormat::kGnu;
  } else if (given.format == "json") {
    *format = OutputFormat::kJson;
  } else {
    return "--format \"" + given.format + "\"" + Utf8Of(msg::kFormatExpected);
  }
  if (!ParseReportEncoding(given.report_encoding, encoding)) {
    return "--report-encoding \"" + given.report_encoding + "\"" + Utf8Of(msg::kReportEncodingExpected);
  }
  if (*format == OutputFormat::kText && given.output != "-") return Utf8Of(msg::kOutputIsForGnuJson);
  if (*format != OutputFormat::kText && given.output == "-" && given.report == "-") {
    return Utf8Of(msg::kReportAndFindingsWouldMix);
  }
  if (*format != OutputFormat::kText && given.open && given.report.empty()) {
    return Utf8Of(msg::kOpenNeedsReportPath);
  }
  return {};
}

// The message of a failed write of the gnu or json findings to standard
// output, as a failed write of the report says it.
std::string StandardOutputWriteError(int error) {
  return Cp1251ToUtf8(
      Status::Error(msg::kCannotWriteStandardOutput.str() + ": " + SystemErrorText(error)).ToString());
}

int RunCheck(const CheckOptions& given, bool file_given) {
  OutputFormat format = OutputFormat::kText;
  ReportEncoding encoding = ReportEncoding::kCp1251;
  if (std::string error = ParseFormats(given, &format, &encoding); !error.empty()) {
    PrintError(error);
    return kExitUsage;
  }
  if (given.word == file_given) {
    PrintError(Utf8Of(given.word ? msg::kFileAndWordExclude.view() : msg::kFileOrWordRequired.view()));
    return kExitUsage;
  }
  if (given.open && given.report == "-") {
    PrintError(Utf8Of(msg::kOpenNeedsReportFile));
    return kExitUsage;
  }
  if ((given.annotate || given.clear_annotations) && !given.word) {
    PrintError(Utf8Of(given.annotate ? msg::kAnnotateIsForWord.view() : msg::kClearAnnotationsIsForWord.view()));
    return kExitUsage;
  }
  if (given.annotate && given.clear_annotations) {
    PrintError(Utf8Of(msg::kAnnotateAndClearExclude));
    return kExitUsage;
  }
  if (!given.annotate_to.empty()) {
    if (given.word || given.files.size() != 1 || !given.report_dir.empty()) {
      PrintError(Utf8Of(msg::kAnnotateToNeedsDocument));
      return kExitUsage;
    }
    // A text or a book is refused before the run, not after it.
    if (!CanAnnotate(DocumentFormatOf(given.file))) {
      PrintError(Cp1251ToUtf8(msg::kAnnotateNotDocument.str() + "\"" + Utf8ToCp1251(given.file) + "\""));
      return kExitUsage;
    }
    if (DocumentFormatOf(given.annotate_to) != DocumentFormatOf(given.file)) {
      PrintError(Utf8Of(msg::kAnnotateToEnding));
      return kExitUsage;
    }
  }
  Options options;
  if (std::string error = BuildOptions(given, &options); !error.empty()) {
    PrintError(error);
    return kExitUsage;
  }
  RunOptions run_options = options.Snapshot();
  // FILE or --word is the source whatever the source keys say.
  run_options.source_kind = given.word ? SourceKind::kOpenDocument : SourceKind::kTextFile;
  run_options.file_name = given.file;
  run_options.deep = given.deep;
  run_options.data_folder = DataFolder(ProgramFolder());
  run_options.accept_file = AcceptFile(given.accept);
  // Read once here, so that a list that cannot be read is told once, not
  // by each file's run (each run reads it again).
  if (!run_options.accept_file.empty()) {
    AcceptList probe;
    if (Status s = probe.Load(run_options.accept_file); !s.ok()) {
      PrintError(Cp1251ToUtf8(s.ToString()));
      return kExitFailure;
    }
  }
  ParseTextEncoding(given.encoding, &run_options.encoding);  // AddEncodingOption checked it
  if (!given.word && ChecksMany(given)) {
    InterruptGuard guard;
    return RunCheckMany(given, run_options, &interrupted);
  }

  // With gnu or json the classic report is written only where --report says.
  const bool classic_report = format == OutputFormat::kText || !given.report.empty();
  std::string report_path = given.report;
  if (report_path.empty() && classic_report) report_path = DataFolder(ProgramFolder()) + "Report.doc";
  // No output replaces a file the run reads, nor another output.
  std::vector<RunPath> writes;
  if (!report_path.empty()) writes.push_back({report_path, msg::kRoleReport.view()});
  if (format != OutputFormat::kText && given.output != "-") writes.push_back({given.output, msg::kRoleOutput.view()});
  if (!given.annotate_to.empty()) writes.push_back({given.annotate_to, msg::kRoleAnnotated.view()});
  const std::vector<std::string> inputs = given.word ? std::vector<std::string>{} : std::vector<std::string>{given.file};
  if (Status s = CheckOutputPaths(FilesTheRunReads(given, run_options.accept_file, inputs), writes); !s.ok()) {
    PrintError(Cp1251ToUtf8(s.message()));
    return kExitUsage;
  }
  // What a run killed earlier left beside the files this one writes.
  std::vector<std::string> targets;
  for (const RunPath& w : writes)
    if (w.path != "-") targets.push_back(w.path);
  RemoveStaleTemporaries(targets);
  FileReportSink file_sink = report_path == "-" ? FileReportSink::ForDescriptor(STDOUT_FILENO)
                                                : FileReportSink(report_path);
  file_sink.SetTemporaryRegistry(given.temporaries);
  Utf8ReportSink utf8_sink(file_sink);
  DiscardReportSink no_report;
  ReportSink& sink = !classic_report                        ? static_cast<ReportSink&>(no_report)
                     : encoding == ReportEncoding::kUtf8 ? static_cast<ReportSink&>(utf8_sink)
                                                         : static_cast<ReportSink&>(file_sink);
  // Where gnu or json findings go; none for text.
  std::optional<OutputFile> output_file;
  std::ostream* output = &std::cout;
  if (format != OutputFormat::kText && given.output != "-") {
    output_file.emplace(given.output, given.temporaries);
    if (Status s = output_file->Create(); !s.ok()) {
      PrintError(Cp1251ToUtf8(s.ToString()));
      return kExitFailure;
    }
    output = &output_file->stream();
  }

  const bool progress = !given.quiet && isatty(STDERR_FILENO) == 1;
  TerminalObserver terminal(&interrupted, progress);
  std::optional<FindingPrinter> printer;
  if (format != OutputFormat::kText) {
    printer.emplace(terminal, format, given.word ? std::string("-") : given.file, *output);
  }
  RunObserver& shown = printer ? static_cast<RunObserver&>(*printer) : terminal;
  FindingCollector collector(shown);
  const bool annotates = !given.annotate_to.empty() || given.annotate;
  RunObserver& observer = annotates ? collector : shown;
  bool dictionary_failure_shown = false;  // one message per run, not one per line
  LineChecker checker(DictionaryFolder(given.dict_dir), [&](std::string_view message) {
    if (dictionary_failure_shown) return;
    dictionary_failure_shown = true;
    terminal.ClearStatus();
    PrintError(Cp1251ToUtf8(message));
  });
  LibreOfficeOptions office_options;
  office_options.pipe_name = given.office_pipe;
  LoadableOffice office(office_options);
  // The program's earlier comments go before a run that annotates, so
  // that a second run leaves one comment per finding.
  if (given.clear_annotations || given.annotate) {
    int removed = 0;
    const OwnFiles own{report_path == "-" ? std::string() : report_path, run_options.data_folder};
    if (Status s = ClearOpenDocumentAnnotations(office, &removed, own); !s.ok()) {
      PrintError(Cp1251ToUtf8(s.ToString()));
      return kExitFailure;
    }
    if (given.clear_annotations) {
      if (!given.quiet) std::cerr << "lumek-cli: " << Utf8Of(msg::kCommentsRemoved) << removed << std::endl;
      return kExitOk;
    }
  }
  CheckRun run(checker, sink);
  run.SetOfficeApp(&office);

  if (Status s = run.CreateReport(); !s.ok()) {
    PrintError(Cp1251ToUtf8(s.ToString()));  // the cause itself: nothing here holds a report open
    return kExitFailure;
  }
  // The terminal offers no file dialog: a missing file ends the run with the
  // first line of the window's question.
  if (run_options.source_kind == SourceKind::kTextFile && run_options.file_name != "-" &&
      TextFileMissing(run_options.file_name)) {
    if (struct stat st; stat(run_options.file_name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      PrintError(Cp1251ToUtf8(FileErrorText(msg::kCannotOpenFile, run_options.file_name, EISDIR)));
      return kExitFailure;
    }
    const std::string question = MissingFileQuestion(run_options.file_name);
    PrintError(Cp1251ToUtf8(question.substr(0, question.find('\r'))));
    return kExitFailure;
  }

  RunResult result;
  const auto started = std::chrono::steady_clock::now();
  {
    InterruptGuard guard;
    result = run.Run(run_options, observer);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (printer) printer->Finish(result, seconds);
  // A failed write of the findings ended the run (the printer asked it to
  // stop): it fails, whatever else it found, and leaves the previous output.
  if (printer && printer->write_failed()) {
    terminal.ClearStatus();
    if (output_file) {
      const Status s = output_file->write_status();  // the failed write, naming the file
      output_file->Discard();
      PrintError(Cp1251ToUtf8(s.ok() ? Status::Error(FileErrorText(msg::kCannotWriteFile, given.output,
                                                                   printer->write_error())).ToString()
                                     : s.ToString()));
    } else {
      PrintError(StandardOutputWriteError(printer->write_error()));
    }
    return kExitFailure;
  }
  // The findings replace the previous output as the report does: when the
  // run ended or was stopped, not when it failed.
  if (output_file) {
    if (result.outcome == RunOutcome::kFinished || result.outcome == RunOutcome::kStopped) {
      if (Status s = output_file->Commit(); !s.ok()) {
        terminal.ClearStatus();
        PrintError(Cp1251ToUtf8(s.ToString()));
        return kExitFailure;
      }
    } else {
      output_file->Discard();
    }
  }
  int annotate_status = kExitOk;
  if (result.outcome == RunOutcome::kFinished && !given.annotate_to.empty()) {
    int comments = 0;
    if (Status s = AnnotateDocumentFile(given.file, given.annotate_to, collector.findings(), &comments,
                                        given.temporaries); !s.ok()) {
      terminal.ClearStatus();
      PrintError(Cp1251ToUtf8(s.ToString()));
      annotate_status = kExitFailure;
    } else if (!given.quiet) {
      terminal.ClearStatus();
      std::cerr << "lumek-cli: " << Utf8Of(msg::kCommentsIn) << "\"" << given.annotate_to << "\": " << comments
                << std::endl;
    }
  }
  if (result.outcome == RunOutcome::kFinished && given.annotate) {
    int comments = 0;
    if (Status s = AnnotateOpenDocument(office, collector.findings(), &comments); !s.ok()) {
      terminal.ClearStatus();
      PrintError(Cp1251ToUtf8(s.ToString()));
      annotate_status = kExitFailure;
    } else if (!given.quiet) {
      terminal.ClearStatus();
      std::cerr << "lumek-cli: " << Utf8Of(msg::kCommentsInOpenDocument) << comments << std::endl;
    }
  }
  if (result.outcome == RunOutcome::kFinished) {
    observer.PhaseChanged(RunPhase::kOpeningReport);
    if (given.open) OpenReport(report_path, encoding, run_options.data_folder);
  }
  terminal.ClearStatus();
  if (!result.status.ok()) PrintError(Cp1251ToUtf8(result.status.ToString()));
  // The summary is for a person at a terminal, after the run's messages.
  if (progress && result.outcome != RunOutcome::kNoReport && result.outcome != RunOutcome::kSourceFailed) {
    std::cerr << SummaryText(result, seconds) << std::flush;
  }
  if (annotate_status != kExitOk) return annotate_status;
  return StatusOf(result, given.fail_on_findings);
}

}  // namespace

void AddCheckCommand(CLI::App& app, CheckOptions* options, int* status) {
  CLI::App* cmd = app.add_subcommand(
      "check",
      "Проверить текстовый файл, документ .docx/.odt/.fodt, документ Word 97-2003 или RTF (через LibreOffice), "
      "книгу .fb2/.fb2.zip/.epub или (--word) документ, открытый в LibreOffice, и записать отчёт (простой текст "
      "Windows-1251, строки CR LF).");
  cmd->group("Команды");
  CLI::Option* file = cmd->add_option(
      "FILE", options->files,
      "Что проверить: текст (Windows-1251, UTF-8, UTF-16, KOI8-R, CP866) или документ по окончанию имени .docx (.docm, "
      ".dotx, .dotm), .odt, .fodt, .fb2, .fb2.zip, .epub, или по содержимому документ Word 97-2003 (.doc) или RTF, "
      "который читается через LibreOffice, если он установлен; файл, не похожий на текст (нулевой байт или больше "
      "5 % управляющих символов в первых 64 КБ), не проверяется, если --encoding не называет его кодировку; - "
      "читает стандартный ввод. Для нескольких файлов или папок (в них ищутся .txt, .doc, .rtf и документы) нужен "
      "--report-dir")
      ->type_name("FILE|DIR");
  cmd->add_option("--report-dir", options->report_dir,
                  "По отчёту на каждый файл в этой папке (она создаётся, если её нет), по имени файла: ИМЯ.doc")
      ->type_name("DIR");
  // The value is checked as text, before CLI11 converts it, so that a
  // number of any length gets the short message, not itself echoed.
  const CLI::Validator jobs_range(
      [](std::string& value) -> std::string {
        const bool digits = !value.empty() && value.size() <= 4 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        if (digits && std::stoi(value) <= kMaxJobs) return {};
        return Cp1251ToUtf8(msg::kJobsOutOfRange.str()) + std::to_string(kMaxJobs);
      },
      "0.." + std::to_string(kMaxJobs));
  cmd->add_option("--jobs", options->jobs,
                  "Сколько файлов проверять одновременно (по умолчанию: по одному на каждое ядро, доступное программе; "
                  "никогда не больше этих ядер)")
      ->type_name("N")
      ->check(jobs_range);
  AddEncodingOption(*cmd, &options->encoding);
  cmd->add_flag("--word", options->word,
                "Проверить вместо FILE документ, открытый в LibreOffice Writer (запускается, если не запущен)");
  cmd->add_option("--office-pipe", options->office_pipe,
                  "Канал, через который связываться с LibreOffice (по умолчанию: lumek; его просят слушать этот канал)")
      ->type_name("NAME");
  cmd->add_option("--report", options->report,
                  "Куда записать отчёт (по умолчанию: ~/.local/share/LUMEK/Report.doc); '-' пишет его в стандартный "
                  "вывод")
      ->type_name("PATH");
  cmd->add_option("--dict-dir", options->dict_dir,
                  "Папка файлов словарей (по умолчанию: рядом с программой, иначе ../share/lumek/ относительно неё)")
      ->type_name("DIR");
  cmd->add_option("--settings", options->settings, "Взять настройки из этого файла настроек (раздел [Main])")
      ->type_name("FILE");
  cmd->add_option("--set", options->sets,
                  "Задать одну настройку по её ключу, например rbFast=1, cbSymbLat=1, edSymbOver=§ (можно несколько "
                  "раз; после --settings, по порядку)")
      ->allow_extra_args(false)
      ->type_name("KEY=VALUE");
  cmd->add_flag("--open", options->open, "Открыть готовый отчёт программой рабочего стола по умолчанию (xdg-open)");
  cmd->add_flag("--quiet", options->quiet, "Без полосы хода проверки и без итога");
  AddNoCacheFlag(*cmd);
  cmd->add_flag("--deep", options->deep,
                "Глубокая проверка: по словарю hunspell и правилам распознавания сверх уровня");
  cmd->add_option("--accept", options->accept,
                  "Список допустимых слов, которые не считаются ошибкой: по слову в строке, в любой кодировке "
                  "текста; список, который не читается, — ошибка (по умолчанию: accept.txt в папке данных, если он есть)")
      ->type_name("FILE");
  cmd->add_flag("--fail-on-findings", options->fail_on_findings,
                "Выйти с кодом 3, если проверка что-нибудь нашла (любую строку в теле отчёта)");
  cmd->add_option("--format", options->format,
                  "text: отчёт (по умолчанию); gnu: FILE:СТРОКА:СТОЛБЕЦ: ВИД: СООБЩЕНИЕ «ФРАГМЕНТ» на каждую находку; "
                  "json: JSON Lines, объект на каждую находку, затем итог. gnu и json пишутся в --output, а отчёт "
                  "записывается, только если дан --report")
      ->type_name("FORMAT");
  cmd->add_option("--output", options->output,
                  "Куда писать находки gnu или json (по умолчанию: '-', стандартный вывод)")
      ->type_name("PATH");
  cmd->add_option("--report-encoding", options->report_encoding,
                  "Кодировка отчёта: cp1251 (по умолчанию) или utf-8 (с меткой порядка байтов)")
      ->type_name("ENC");
  cmd->add_option("--annotate-to", options->annotate_to,
                  "Записать ещё копию документа FILE (.docx, .odt, .fodt; с тем же окончанием), где у каждой "
                  "находки примечание автора «ЛУМЕК» на её символах")
      ->type_name("OUT");
  cmd->add_flag("--annotate", options->annotate,
                "С --word: после проверки по примечанию на каждую находку в открытом документе (автор «ЛУМЕК»; "
                "прежние примечания программы удаляются, примечания пользователя остаются); документ не "
                "сохраняется");
  cmd->add_flag("--clear-annotations", options->clear_annotations,
                "С --word: только удалить примечания программы из открытого документа, без проверки");
  cmd->footer(kExitStatusHelp);
  cmd->callback([options, status, file] {
    if (options->files.size() == 1) options->file = options->files.front();
    *status = RunCheck(*options, file->count() > 0);
  });
}

int StatusOfRun(const RunResult& result, bool fail_on_findings) { return StatusOf(result, fail_on_findings); }

}  // namespace lumek::cli
