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
#include "front/check_job.h"
#include "front/output_formats.h"
#include "front/output_registry.h"
#include "app/terminal_observer.h"
#include "run/check.h"
#include "run/document_annotate.h"
#include "run/file_formats.h"
#include "run/ocr_file.h"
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

// Hands the finished report to xdg-open, without a shell, as the job's
// new UTF-8 ".txt" copy in the data folder that any desktop handler reads,
// and that no window already shows (DesktopCopy); the outcome is not
// examined beyond xdg-open being there at all. The terminal learns which
// file was handed over, or where the report is when none was.
void OpenReport(const front::JobResult& job, const std::string& report_path) {
  if (!job.handed_status.ok()) {
    PrintError(Cp1251ToUtf8(job.handed_status.message()) + Utf8Of(msg::kTheReportIs) + report_path);
    return;
  }
  const std::string& path = job.handed_path;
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

// "text, gnu или json": the registry's formats for the usage error.
std::string FormatChoices() {
  const std::span<const front::OutputFormatInfo> formats = front::OutputFormats();
  std::string text;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    if (i > 0) text += i + 1 == formats.size() ? Utf8Of(msg::kOr) : ", ";
    text += formats[i].name;
  }
  return text;
}

// The request of the arguments' choices, or a usage error: the format's
// name, the values of the [Extra] settings' options, then the request's
// own rules.
std::string BuildRequest(const CheckOptions& given, bool file_given, front::CheckRequest* request) {
  request->format = front::FindOutputFormat(given.format);
  if (request->format == nullptr) {
    return "--format \"" + given.format + "\"" + Utf8Of(msg::kFormatNamesLead) + FormatChoices();
  }
  ExtraSettings extra;
  if (std::string error = ReadExtraOptions(given.extra, &extra); !error.empty()) return error;
  request->report_encoding = extra.report_encoding;
  request->source = given.word ? front::SourceChoice::kOpenDocument : front::SourceChoice::kFiles;
  request->inputs = given.files;
  if (given.book && !given.word) {
    // One source: the book, named by what was given first.
    if (Status s = BookFiles(given.files, &request->book_pages); !s.ok()) return Cp1251ToUtf8(s.message());
    request->inputs.resize(1);
  }
  request->file_named = file_given;
  request->report = given.report;
  request->report_dir = given.report_dir;
  request->output = given.output;
  request->annotate_to = given.annotate_to;
  request->annotate = given.annotate;
  request->clear_annotations = given.clear_annotations;
  request->open = given.open;
  request->jobs = given.jobs;
  request->temporaries = given.temporaries;
  request->dictionary_folder = DictionaryFolder(given.dict_dir);
  request->settings_file = given.settings;
  if (Status s = front::ValidateRequest(*request); !s.ok()) return Cp1251ToUtf8(s.message());
  return {};
}

// The terminal as the job's host: the progress bar, Ctrl+C as Stop during
// the run, the open document's question; a missing file is not chosen
// anew.
class TerminalHost : public front::JobHost {
 public:
  explicit TerminalHost(TerminalObserver& terminal) : terminal_(terminal) {}
  void PhaseChanged(RunPhase phase) override { terminal_.PhaseChanged(phase); }
  void Progress(const RunProgress& progress) override { terminal_.Progress(progress); }
  bool StopRequested() override { return terminal_.StopRequested(); }
  bool RetryUnreadableParagraph() override { return terminal_.RetryUnreadableParagraph(); }
  // Told once per run, not once per line.
  void DictionariesFailed(const Status& status) override {
    terminal_.ClearStatus();
    PrintError(Cp1251ToUtf8(status.message()));
  }
  void RunStarts() override { guard_.emplace(); }
  void RunEnds() override { guard_.reset(); }

 private:
  TerminalObserver& terminal_;
  std::optional<InterruptGuard> guard_;
};

int RunCheck(const CheckOptions& given, bool file_given) {
  front::CheckRequest request;
  if (std::string error = BuildRequest(given, file_given, &request); !error.empty()) {
    PrintError(error);
    return kExitUsage;
  }
  Options options;
  if (std::string error = ReadMainOptions(given.settings, given.sets, &options); !error.empty()) {
    PrintError(error);
    return kExitUsage;
  }
  request.run = options.Snapshot();
  // The options that stand for [Extra] settings feed the run as those do.
  ExtraSettings extra;
  ReadExtraOptions(given.extra, &extra);  // BuildRequest took them
  ApplyExtraSettings(extra, &request.run);
  request.run.data_folder = DataFolder(ProgramFolder());
  request.run.accept_file = AcceptFile(given.accept);
  request.run.replacements = !given.no_replacements;
  // Read once here, so that a list that cannot be read is told once, not
  // by each file's run (each run reads it again).
  if (!request.run.accept_file.empty()) {
    AcceptList probe;
    if (Status s = probe.Load(request.run.accept_file); !s.ok()) {
      PrintError(Cp1251ToUtf8(s.ToString()));
      return kExitFailure;
    }
  }
  if (front::ChecksMany(request)) {
    InterruptGuard guard;
    return RunCheckMany(request, given, &interrupted);
  }

  const bool progress = !given.quiet && isatty(STDERR_FILENO) == 1;
  TerminalObserver terminal(&interrupted, progress);
  TerminalHost host(terminal);
  LineChecker checker(request.dictionary_folder);
  LibreOfficeOptions office_options;
  office_options.pipe_name = given.office_pipe;
  LoadableOffice office(office_options);
  front::JobContext context;
  context.checker = &checker;
  context.office = &office;
  context.standard_output = &std::cout;
  context.data_folder = request.run.data_folder;
  const front::JobResult job = front::RunCheckJob(request, context, host);
  switch (job.stage) {
    case front::JobStage::kRefused:
      PrintError(Cp1251ToUtf8(job.status.message()));
      return kExitUsage;
    case front::JobStage::kNotStarted:
    case front::JobStage::kReportBusy:  // the cause itself: nothing here holds a report open
    case front::JobStage::kNoReportDir:
      PrintError(Cp1251ToUtf8(job.status.ToString()));
      return kExitFailure;
    case front::JobStage::kMissingFile:
      // The terminal offers no file dialog: a missing file ends the run
      // with the first line of the window's question.
      PrintError(Cp1251ToUtf8(job.status.message()));
      return kExitFailure;
    case front::JobStage::kCleared:
      if (!given.quiet) std::cerr << "lumek-cli: " << Utf8Of(msg::kCommentsRemoved) << job.comments_removed << std::endl;
      return kExitOk;
    case front::JobStage::kRan:
      break;
  }
  const RunResult& result = job.run;
  if (!job.output_status.ok()) {
    terminal.ClearStatus();
    PrintError(Cp1251ToUtf8(job.output_status.ToString()));
    return kExitFailure;
  }
  int annotate_status = kExitOk;
  const bool finished = result.outcome == RunOutcome::kFinished;
  if (finished && (!given.annotate_to.empty() || given.annotate)) {
    terminal.ClearStatus();
    if (!job.annotate_status.ok()) {
      PrintError(Cp1251ToUtf8(job.annotate_status.ToString()));
      annotate_status = kExitFailure;
    } else if (!given.quiet && given.annotate) {
      std::cerr << "lumek-cli: " << Utf8Of(msg::kCommentsInOpenDocument) << job.comments_added << std::endl;
    } else if (!given.quiet) {
      std::cerr << "lumek-cli: " << Utf8Of(msg::kCommentsIn) << "\"" << given.annotate_to << "\": "
                << job.comments_added << std::endl;
    }
  }
  if (finished && given.open) OpenReport(job, result.report_path);
  terminal.ClearStatus();
  if (!result.status.ok()) PrintError(Cp1251ToUtf8(result.status.ToString()));
  // The summary is for a person at a terminal, after the run's messages.
  if (progress && result.outcome != RunOutcome::kNoReport && result.outcome != RunOutcome::kSourceFailed) {
    std::cerr << front::SummaryText(result, job.seconds) << std::flush;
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
      "Что проверить: текст (Windows-1251, UTF-8, UTF-16, KOI8-R, CP866) или документ по окончанию имени " +
          DocumentEndingsText() +
          ", страницы распознанного текста hOCR (.hocr, .html), ALTO (.alto, .xml) и PAGE (.xml), "
          "или по содержимому документ Word 97-2003 (.doc) или RTF, "
      "который читается через LibreOffice, если он установлен; файл, не похожий на текст (нулевой байт или больше "
      "5 % управляющих символов в первых 64 КБ), не проверяется, если --encoding не называет его кодировку; - "
      "читает стандартный ввод. Для нескольких файлов или папок (в них ищутся .txt, .doc, .rtf, документы и "
      "страницы; .xml и .html — только hOCR, ALTO и PAGE) нужен "
      "--report-dir")
      ->type_name("FILE|DIR");
  cmd->add_flag("--book", options->book,
               "FILE — книга распознанных страниц (hOCR, ALTO, PAGE): файлы страниц в естественном порядке имён, "
               "папка с ними, файл METS (его порядок страниц) или список (путь к файлу страницы в строке); один "
               "отчёт, страницы нумеруются по всей книге");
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
  cmd->add_flag("--no-replacements", options->no_replacements,
                "Без вариантов исправления у находок gnu, json и примечаний");
  cmd->add_option("--accept", options->accept,
                  "Список допустимых слов, которые не считаются ошибкой: по слову в строке, в любой кодировке "
                  "текста; список, который не читается, — ошибка (по умолчанию: accept.txt в папке данных, если он есть)")
      ->type_name("FILE");
  cmd->add_flag("--fail-on-findings", options->fail_on_findings,
                "Выйти с кодом 3, если проверка что-нибудь нашла (любую строку в теле отчёта)");
  cmd->add_option("--format", options->format, front::OutputFormatHelp())
      ->type_name("FORMAT");
  cmd->add_option("--output", options->output,
                  "Куда писать находки gnu, json или html (по умолчанию: '-', стандартный вывод)")
      ->type_name("PATH");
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
  AddExtraOptions(*cmd, /*lines=*/false, &options->extra);
  cmd->footer(kExitStatusHelp);
  cmd->callback([options, status, file] {
    if (options->files.size() == 1) options->file = options->files.front();
    *status = RunCheck(*options, file->count() > 0);
  });
}

int StatusOfRun(const RunResult& result, bool fail_on_findings) { return StatusOf(result, fail_on_findings); }

}  // namespace lumek::cli
