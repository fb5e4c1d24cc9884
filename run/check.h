// The check run behind one façade: it reads a source line by line, checks
// every line with the line checker and the run's own checks, writes the
// report and its appendix, and tells an observer what it is doing. It never
// prints, shows nothing, pumps no events and asks no questions of its own:
// the front end (window or terminal) turns phases and numbers into texts
// (front/captions.h), asks about a missing file before the run and hands
// the finished report to the desktop itself.
#ifndef LUMEK_RUN_CHECK_H_
#define LUMEK_RUN_CHECK_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "run/appendix.h"
#include "run/office_app.h"
#include "run/options.h"
#include "run/report.h"
#include "run/source.h"
#include "spell/finding.h"
#include "spell/spell.h"
#include "support/cores.h"
#include "support/status.h"

namespace lumek {

// What a run is doing, as the caption shows it. The run itself enters the
// first five; the front ends use the others for what they do around it.
enum class RunPhase {
  kConnecting,     // reaching the open document ("Подключение...")
  kOpening,        // opening the text file ("Открытие...")
  kConverting,     // the office converts the file, Stop is looked at ("Преобразование...")
  kRunning,        // the source is open, lines are checked ("Работа...", running layout)
  kAppendix,       // the appendix is written ("Словарь...")
  kOpeningReport,  // the finished report is handed over ("Открытие отчёта...")
  kDone,           // the run has finished ("Готово.", a caption message)
  kReportBusy,     // the report could not be created ("Закройте отчет.", a caption message)
};

// The numbers after one handled line; the front ends make their texts
// and their timing of them (front/captions.h).
struct RunProgress {
  std::int64_t line_no = 0;     // the line just handled, from 1
  std::int64_t line_count = 0;  // the source's lines, counted at open
  std::int64_t problems = 0;    // ProblemCount so far
};

// The run's host as the run sees it: what it is doing, Stop and the one
// question it may ask. Calls come on the run's thread.
class RunHost {
 public:
  virtual ~RunHost() = default;
  virtual void PhaseChanged(RunPhase phase) = 0;
  // After each handled line.
  virtual void Progress(const RunProgress& progress) = 0;
  // Asked once per line before it is handled (the window processes its
  // pending events here), and every few tens of milliseconds while the
  // office converts the file; true ends the run: no appendix.
  virtual bool StopRequested() = 0;
  // The open document's paragraph cannot be read: true tries it again
  // (the "Пауза" question, msg::kPauseCaption and msg::kPauseText).
  virtual bool RetryUnreadableParagraph() = 0;
  // The line checker could not load its dictionaries (`status`: why, the
  // first time in the run): told once per run, at the first line that
  // found them missing, before that line's report lines. The run goes on
  // with its own checks.
  virtual void DictionariesFailed(const Status& /*status*/) {}
};

// Where the run's findings go, apart from the host. Calls come on the
// run's thread.
class LineSink {
 public:
  virtual ~LineSink() = default;
  // The source is open and reads `name` (UTF-8): the open document's file,
  // or its title when it was never saved. Not called for a text file,
  // whose name the options hold.
  virtual void SourceNamed(std::string_view /*name*/) {}

  // Whether LineFindings is wanted: the run then converts each line with
  // findings to UTF-8 for it.
  virtual bool WantsFindings() const { return false; }
  // Whether the lines without findings are wanted too (a sink that shows
  // the whole text): each then reaches LineFindingsOn with no findings.
  // Asked only of a sink that WantsFindings.
  virtual bool WantsEveryLine() const { return false; }
  // The findings of source line `line_no` (from 1), with places in
  // characters of `line_as_read` (UTF-8, the line as the source read it).
  virtual void LineFindings(std::int64_t /*line_no*/, std::string_view /*line_as_read*/,
                            std::span<const Finding> /*findings*/) {}
  // The same findings on the line's whole value (its origin too); by
  // default passed on to LineFindings.
  virtual void LineFindingsOn(const SourceLine& line, std::span<const Finding> findings) {
    LineFindings(line.origin.line_no, line.as_read, findings);
  }
};

// A host that is its own sink (the window, the tests' fakes, decorators
// that add a sink to a host).
class RunObserver : public RunHost, public LineSink {};

enum class RunOutcome {
  kFinished,      // the source ended: report with appendix
  kStopped,       // StopRequested: report with the lines so far, no appendix
  kNoReport,      // the report could not be created
  kSourceFailed,  // the source could not be opened or read
  kWriteFailed,   // a report write failed
};

struct RunResult {
  RunOutcome outcome = RunOutcome::kFinished;
  // Failed for kNoReport ("Закройте отчет." with the cause), kSourceFailed
  // and kWriteFailed (the message to show).
  Status status;
  std::int64_t lines_checked = 0;
  std::int64_t problem_count = 0;
  // The findings of the lines checked, by kind identifier (KindId): every
  // body line of the report is one or more findings.
  std::map<std::string, std::int64_t> counts_by_kind;
  // The findings of the lines checked: for an observer that WantsFindings,
  // a finding merged from several kinds counts once here (and once for
  // each of its kinds in counts_by_kind).
  std::int64_t finding_count = 0;
  // The report's file; empty when it went to a descriptor.
  std::string report_path;
  // The line checker could not load its dictionaries: the run went on with
  // its own checks (and told its host why).
  bool dictionaries_failed = false;
  // The appendix entries with their first lines and counts, for an observer
  // that WantsFindings and a run that finished; empty otherwise.
  std::vector<AppendixEntry> appendix;
};

// Makes the source of a run; the options name the file. `retry` is for a
// source that can fail to read a line for a while (the open document).
using SourceFactory =
    std::function<std::unique_ptr<LineSource>(const RunOptions& options, RetryQuestion retry)>;

// The context written after a line checker finding: the context text
// without its leading "; " (two characters removed when it begins with
// ";"), or the line itself when the context text is empty.
std::string_view FindingContext(std::string_view context_text, std::string_view line);

// True when `path` names something other than a file that exists: the run
// on a text file asks first (MissingFileQuestion).
bool TextFileMissing(const std::string& path);
// The text of the "Выбрать файл?" question for a missing file (UTF-8 path):
// its first line says what is missing, a CR, then "Выбрать файл сейчас?".
std::string MissingFileQuestion(const std::string& file_name);

class CheckRun {
 public:
  // Both must outlive the run. The line checker is the program's one
  // checker: it keeps its dictionaries between runs; the run sets its
  // ReportMode and CheckRepeats.
  CheckRun(LineChecker& checker, ReportSink& report);
  // Closes a report that CreateReport made and Run never took.
  ~CheckRun();

  CheckRun(const CheckRun&) = delete;  // holds the report open between its steps
  CheckRun& operator=(const CheckRun&) = delete;

  // The office whose open document a run on it reads; none by default, and
  // such a run then fails with "Открытый документ Word недоступен.".
  void SetOfficeApp(OfficeApp* office) { office_ = office; }
  // Replaces how the source of a kind is made (tests). By default the text
  // file is a TextFileSource, or a DocumentFileSource for a document's name.
  void SetSourceFactory(SourceKind kind, SourceFactory factory);
  // Whether the words are filed on a thread of their own while the lines
  // are checked (the default, on a machine with more than one core). Runs
  // side by side that already keep every core busy file them in line.
  void SetWordThread(bool on) { word_thread_ = on; }
  // Where that thread's core comes from, when runs side by side share the
  // cores (WordCollector); none by default. Outlives the run.
  void SetWordBudget(CoreBudget* budget) { word_budget_ = budget; }
  // A run over a piece of a text (run/file_piece.h): no appendix is
  // written, and the word lists (with the characters met) go to *lists
  // when the source ends. Outlives the run.
  void HandOverWordLists(RunWordLists* lists) { lists_out_ = lists; }

  // The run's first step: the report made anew (empty). A front end that
  // asks about a missing file does so after this step; Run makes the
  // report itself when this was not called.
  Status CreateReport();

  // The report's file (the sink's path); empty when it goes to a descriptor.
  std::string report_path() const { return sink_.path(); }

  // The run from the options taken at its start, watched and steered by
  // `host`, its findings to `sink` (none: no findings are made into
  // values for anyone). Once only.
  RunResult Run(const RunOptions& options, RunHost& host, LineSink* sink);
  RunResult Run(const RunOptions& options, RunObserver& observer) { return Run(options, observer, &observer); }

 private:
  LineChecker& checker_;
  ReportSink& sink_;
  OfficeApp* office_ = nullptr;
  SourceFactory text_factory_;
  SourceFactory document_factory_;
  bool report_created_ = false;
  bool report_closed_ = false;
  bool word_thread_ = true;
  CoreBudget* word_budget_ = nullptr;
  RunWordLists* lists_out_ = nullptr;
};

}  // namespace lumek

#endif  // LUMEK_RUN_CHECK_H_
