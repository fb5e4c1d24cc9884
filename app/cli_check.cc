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
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/output_formats.h"
#include "app/terminal_observer.h"
#include "run/check.h"
#include "run/document_annotate.h"
#include "run/office/office_loader.h"
#include "run/options.h"
#include "run/report.h"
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
// reach nothing but a global of this type; it is the only one.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) { interrupted = 1; }

// Ctrl+C is Stop while the guard lives; the handler resets itself, so a
// second Ctrl+C (say, during the appendix, where Stop is not looked at)
// ends the program at once.
class InterruptGuard {
 public:
  InterruptGuard() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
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
    if (Status s = file.Load(); !s.ok()) return "--settings: cannot read: " + Cp1251ToUtf8(s.message());
    ReadSettings(file, options);
  }
  for (const std::string& assignment : given.sets) {
    const std::size_t eq = assignment.find('=');
    if (eq == std::string::npos) return "--set \"" + assignment + "\": KEY=VALUE expected";
    const std::string key = assignment.substr(0, eq);
    const std::string utf8_value = assignment.substr(eq + 1);
    const std::string value = Utf8ToCp1251(utf8_value);
    if (Cp1251ToUtf8(value) != utf8_value) {
      return "--set " + key + ": the value is not UTF-8 text of Windows-1251 characters";
    }
    if (Status s = options->Set(key, value); !s.ok()) return "--set: " + s.message();
  }
  return {};
}

// Hands the finished report to xdg-open, without a shell, as a UTF-8
// ".txt" copy that any desktop handler reads (DesktopCopy); the outcome is
// not examined beyond xdg-open being there at all. The terminal learns
// which file was handed over, or where the report is when none was.
void OpenReport(const std::string& report_path, ReportEncoding encoding) {
  std::string path;
  if (Status s = DesktopCopy(report_path, encoding, &path); !s.ok()) {
    PrintError(Cp1251ToUtf8(s.message()) + "; the report is " + report_path);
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
    PrintError(std::string("cannot run xdg-open: ") + std::strerror(error) + "; the report is " + absolute);
  } else {
    std::cerr << "lumek-cli: opening " << absolute << std::endl;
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
    return "--format \"" + given.format + "\": text, gnu or json expected";
  }
  if (!ParseReportEncoding(given.report_encoding, encoding)) {
    return "--report-encoding \"" + given.report_encoding + "\": cp1251 or utf-8 expected";
  }
  if (*format == OutputFormat::kText && given.output != "-") return "--output is for --format gnu or json";
  if (*format != OutputFormat::kText && given.output == "-" && given.report == "-") {
    return "--report - and the findings on standard output would mix: give --output PATH";
  }
  if (*format != OutputFormat::kText && given.open && given.report.empty()) {
    return "--open with --format gnu or json needs --report PATH";
  }
  return {};
}

// Whether two paths name one existing file (after symbolic links).
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The message of a failed write of the gnu or json findings to `output`
// ("-" is standard output), as a failed write of the report says it.
std::string OutputWriteError(const std::string& output, int error) {
  std::string text;
  if (output == "-") {
    text = msg::kCannotWriteFile.str() + msg::kStandardOutput.str() + ": " + SystemErrorText(error);
  } else {
    text = FileErrorText(msg::kCannotWriteFile, output, error);
  }
  return Cp1251ToUtf8(Status::Error(std::move(text)).ToString());
}

int RunCheck(const CheckOptions& given, bool file_given) {
  OutputFormat format = OutputFormat::kText;
  ReportEncoding encoding = ReportEncoding::kCp1251;
  if (std::string error = ParseFormats(given, &format, &encoding); !error.empty()) {
    PrintError(error);
    return kExitUsage;
  }
  if (given.word == file_given) {
    PrintError(given.word ? "FILE and --word exclude each other" : "FILE or --word is required");
    return kExitUsage;
  }
  if (given.open && given.report == "-") {
    PrintError("--open needs a report file, not standard output");
    return kExitUsage;
  }
  if ((given.annotate || given.clear_annotations) && !given.word) {
    PrintError(given.annotate ? "--annotate is for --word (a document file: --annotate-to OUT)"
                              : "--clear-annotations is for --word");
    return kExitUsage;
  }
  if (given.annotate && given.clear_annotations) {
    PrintError("--annotate and --clear-annotations exclude each other");
    return kExitUsage;
  }
  if (!given.annotate_to.empty()) {
    if (given.word || given.files.size() != 1 || !given.report_dir.empty()) {
      PrintError("--annotate-to needs one document FILE (.docx, .odt or .fodt)");
      return kExitUsage;
    }
    // A text or a book is refused before the run, not after it.
    if (!CanAnnotate(DocumentFormatOf(given.file))) {
      PrintError(Cp1251ToUtf8(msg::kAnnotateNotDocument.str() + "\"" + Utf8ToCp1251(given.file) + "\""));
      return kExitUsage;
    }
    if (DocumentFormatOf(given.annotate_to) != DocumentFormatOf(given.file)) {
      PrintError("--annotate-to: the copy must have the document's own ending");
      return kExitUsage;
    }
    if (given.annotate_to == given.file || SameFile(given.annotate_to, given.file)) {
      PrintError("--annotate-to names FILE itself; the copy must be another file");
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
  std::string accept_error;
  run_options.accept_file = AcceptFile(given.accept, &accept_error);
  if (!accept_error.empty()) {
    PrintError(accept_error);
    return kExitFailure;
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
  // The report replaces what its path names: never the text, a dictionary
  // or a settings file.
  if (format != OutputFormat::kText && given.output != "-" && SameFile(given.output, given.file)) {
    PrintError("--output names FILE itself; the findings would overwrite the text");
    return kExitUsage;
  }
  if (!report_path.empty() && report_path != "-") {
    if (SameFile(report_path, given.file)) {
      PrintError("--report names FILE itself; the report would overwrite the text");
      return kExitUsage;
    }
    const std::string dictionaries = DictionaryFolder(given.dict_dir);
    for (const char* name : {kCaseFile, kFastFile, kMainFile, kAdvFile, kAbbrFile}) {
      if (SameFile(report_path, dictionaries + name)) {
        PrintError("--report names the dictionary " + dictionaries + name + "; the report would overwrite it");
        return kExitUsage;
      }
    }
    for (const std::string& settings : {given.settings, DataFolder(ProgramFolder()) + "lumek.ini"}) {
      if (!settings.empty() && SameFile(report_path, settings)) {
        PrintError("--report names the settings file " + settings + "; the report would overwrite it");
        return kExitUsage;
      }
    }
  }
  FileReportSink file_sink = report_path == "-" ? FileReportSink::ForDescriptor(STDOUT_FILENO)
                                                : FileReportSink(report_path);
  Utf8ReportSink utf8_sink(file_sink);
  DiscardReportSink no_report;
  ReportSink& sink = !classic_report                        ? static_cast<ReportSink&>(no_report)
                     : encoding == ReportEncoding::kUtf8 ? static_cast<ReportSink&>(utf8_sink)
                                                         : static_cast<ReportSink&>(file_sink);
  // Where gnu or json findings go; none for text.
  std::ofstream output_file;
  std::ostream* output = &std::cout;
  if (format != OutputFormat::kText && given.output != "-") {
    output_file.open(given.output, std::ios::binary | std::ios::trunc);
    if (!output_file) {
      PrintError("--output: cannot create " + given.output + ": " + std::strerror(errno));
      return kExitFailure;
    }
    output = &output_file;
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
    if (Status s = ClearOpenDocumentAnnotations(office, &removed); !s.ok()) {
      PrintError(Cp1251ToUtf8(s.ToString()));
      return kExitFailure;
    }
    if (given.clear_annotations) {
      if (!given.quiet) std::cerr << "lumek-cli: " << removed << " comment(s) removed" << std::endl;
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
  if (output_file.is_open()) {
    errno = 0;
    output_file.close();
    if (!output_file && printer && !printer->write_failed()) {
      PrintError(OutputWriteError(given.output, errno != 0 ? errno : EIO));
      return kExitFailure;
    }
  }
  // A failed write of the findings ended the run (the printer asked it to
  // stop): it fails, whatever else it found.
  if (printer && printer->write_failed()) {
    terminal.ClearStatus();
    PrintError(OutputWriteError(given.output, printer->write_error()));
    return kExitFailure;
  }
  int annotate_status = kExitOk;
  if (result.outcome == RunOutcome::kFinished && !given.annotate_to.empty()) {
    int comments = 0;
    if (Status s = AnnotateDocumentFile(given.file, given.annotate_to, collector.findings(), &comments); !s.ok()) {
      terminal.ClearStatus();
      PrintError(Cp1251ToUtf8(s.ToString()));
      annotate_status = kExitFailure;
    } else if (!given.quiet) {
      terminal.ClearStatus();
      std::cerr << "lumek-cli: " << comments << " comment(s) in " << given.annotate_to << std::endl;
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
      std::cerr << "lumek-cli: " << comments << " comment(s) in the open document (not saved)" << std::endl;
    }
  }
  if (result.outcome == RunOutcome::kFinished) {
    observer.PhaseChanged(RunPhase::kOpeningReport);
    if (given.open) OpenReport(report_path, encoding);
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
      "Check a text file, a .docx/.odt/.fodt document, a .fb2/.fb2.zip/.epub book, or (--word) the document open in "
      "LibreOffice, and write the report (plain Windows-1251 text, CR LF).");
  CLI::Option* file = cmd->add_option(
      "FILE", options->files,
      "The file to check: a text (Windows-1251, UTF-8, UTF-16, KOI8-R), or a document by its ending .docx, .odt, "
      ".fodt, .fb2, .fb2.zip, .epub; - reads standard input. Several files or folders (walked for .txt and documents) need --report-dir")
      ->type_name("FILE|DIR");
  cmd->add_option("--report-dir", options->report_dir,
                  "One report per input in this folder (made when missing), named after the input: NAME.doc")
      ->type_name("DIR");
  cmd->add_option("--jobs", options->jobs, "Files checked at once (default: the number of cores)")
      ->type_name("N")
      ->check(CLI::NonNegativeNumber);
  AddEncodingOption(*cmd, &options->encoding);
  cmd->add_flag("--word", options->word,
                "Check the document open in LibreOffice Writer (started when none runs) instead of FILE");
  cmd->add_option("--office-pipe", options->office_pipe,
                  "The pipe LibreOffice is reached on (default: lumek; it is asked to listen there)")
      ->type_name("NAME");
  cmd->add_option("--report", options->report,
                  "Where the report goes (default: ~/.local/share/LUMEK/Report.doc); '-' writes it to standard output")
      ->type_name("PATH");
  cmd->add_option("--dict-dir", options->dict_dir, "Folder of the dictionary files (default: beside the program, else ../share/lumek/ relative to it)")
      ->type_name("DIR");
  cmd->add_option("--settings", options->settings, "Read the options from this settings file (section [Main])")
      ->type_name("FILE");
  cmd->add_option("--set", options->sets,
                  "Set one option by its settings key, e.g. rbFast=1, cbSymbLat=1, edSymbOver=§ (repeatable, "
                  "applied after --settings, in order)")
      ->allow_extra_args(false)
      ->type_name("KEY=VALUE");
  cmd->add_flag("--open", options->open, "Hand the finished report to the desktop's default handler (xdg-open)");
  cmd->add_flag("--quiet", options->quiet, "No progress bar and no summary");
  cmd->add_flag("--deep", options->deep, "Deep mode: a lexicon check and OCR rules beyond the level");
  cmd->add_option("--accept", options->accept,
                  "Accept list: words never reported (default: accept.txt in the data folder, when there is one)")
      ->type_name("FILE");
  cmd->add_flag("--fail-on-findings", options->fail_on_findings,
                "Exit with status 3 when the run found anything (any body line of the report)");
  cmd->add_option("--format", options->format,
                  "text: the report (default); gnu: FILE:LINE:COLUMN: KIND: MESSAGE «FRAGMENT» per finding; "
                  "json: JSON Lines, one object per finding, then a summary. gnu and json go to --output and "
                  "write the report only when --report is given")
      ->type_name("FORMAT");
  cmd->add_option("--output", options->output, "Where gnu or json findings go (default: '-', standard output)")
      ->type_name("PATH");
  cmd->add_option("--report-encoding", options->report_encoding,
                  "The report's encoding: cp1251 (default) or utf-8 (with a byte-order mark)")
      ->type_name("ENC");
  cmd->add_option("--annotate-to", options->annotate_to,
                  "Also write a copy of the document FILE (.docx, .odt, .fodt; the same ending) with one "
                  "comment per finding, by \"ЛУМЕК\", on the finding's characters")
      ->type_name("OUT");
  cmd->add_flag("--annotate", options->annotate,
                "With --word: after the run, one comment per finding in the open document (by \"ЛУМЕК\"; "
                "the program's earlier comments are removed first, the user's stay); the document is not saved");
  cmd->add_flag("--clear-annotations", options->clear_annotations,
                "With --word: only remove the program's comments from the open document, no check");
  cmd->footer(kExitStatusHelp);
  cmd->callback([options, status, file] {
    if (options->files.size() == 1) options->file = options->files.front();
    *status = RunCheck(*options, file->count() > 0);
  });
}

int StatusOfRun(const RunResult& result, bool fail_on_findings) { return StatusOf(result, fail_on_findings); }

}  // namespace lumek::cli
