// One check as a front end asks for it: a request (what to check, with
// which options, where the report, the findings and the comments go), one
// validation of it, and one way to run it on one source or on many. The
// command line and the window only turn their arguments or controls into
// a request and show what comes back; nothing here prints or shows.
#ifndef LUMEK_FRONT_CHECK_JOB_H_
#define LUMEK_FRONT_CHECK_JOB_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "front/output_registry.h"
#include "run/check.h"
#include "run/document_annotate.h"
#include "run/office_app.h"
#include "run/options.h"
#include "run/report.h"
#include "spell/dictionaries.h"
#include "spell/spell.h"
#include "support/replace_file.h"
#include "support/status.h"

namespace lumek::front {

// What a check reads its lines from.
enum class SourceChoice {
  kFiles,         // `inputs`: files and folders ("-": standard input)
  kOpenDocument,  // the document open in the office
  kText,          // `text`: a text in memory, UTF-8; no file, no report
};

struct CheckRequest {
  SourceChoice source = SourceChoice::kFiles;
  // The files and folders to check (SourceChoice::kFiles); several inputs
  // or a report folder check each input on its own into the folder.
  std::vector<std::string> inputs;
  // A book of recognised pages (run/ocr_file.h): its page files in order,
  // checked as one source named by the one input; empty for any other.
  std::vector<std::string> book_pages;
  // The text to check (SourceChoice::kText): one paragraph or more, LF or
  // CR LF between them.
  std::string text;
  // The run's options; the job sets the source's kind and file per input.
  RunOptions run;
  // The folder of the dictionary files.
  std::string dictionary_folder;
  // The settings file the options were read from, if any: no output may
  // replace it.
  std::string settings_file;
  // The classic report: empty for the data folder's Report.doc (written
  // for the text format, or when a report is asked for), "-" for standard
  // output, else its path.
  std::string report;
  // One report per input in this folder (several inputs).
  std::string report_dir;
  ReportEncoding report_encoding = ReportEncoding::kCp1251;
  // The findings' format (OutputFormats(); null or "text": the classic
  // report only) and where its stream goes ("-": `standard_output`).
  const OutputFormatInfo* format = nullptr;
  std::string output = "-";
  // A copy of the document checked with a comment per finding.
  std::string annotate_to;
  // The open document: a comment per finding, after the program's earlier
  // comments were removed; or only remove them.
  bool annotate = false;
  bool clear_annotations = false;
  // Hand the finished report to the desktop (a new UTF-8 copy of it).
  bool open = false;
  // With `open`: hand the findings' file (`output`, a file) instead.
  bool open_findings = false;
  // Many files: how many are checked at once (0: one per core).
  int jobs = 0;
  // The temporary files a signal removes (may be null).
  TemporaryFileRegistry* temporaries = nullptr;
  // Whether the command line named a FILE (the usage checks tell a FILE
  // and --word apart even when FILE was an empty word).
  bool file_named = false;
  // Whether the outputs are checked against the files the run reads (the
  // command line's paths; the window writes its own Report.doc only).
  bool guard_outputs = true;
};

// Ok, or the first conflicting or inapplicable choice of the request, in
// the user's words (Windows-1251); one table of rules, in their order.
Status ValidateRequest(const CheckRequest& request);

// Whether the request checks several inputs, each into the report folder.
bool ChecksMany(const CheckRequest& request);

// The run's host: the front end's side of the run (phases and numbers,
// Stop, the questions). Calls come on the thread of the run; for many files
// on the workers' threads, one file's calls on one thread.
class JobHost {
 public:
  virtual ~JobHost() = default;
  virtual void PhaseChanged(RunPhase phase) = 0;
  virtual void Progress(const RunProgress& progress) = 0;
  virtual bool StopRequested() = 0;
  virtual bool RetryUnreadableParagraph() = 0;
  // The dictionaries could not be loaded (RunHost::DictionariesFailed):
  // once per run, at its first line; many files: once per file's run, on
  // its worker's thread. The host decides how often the user is told.
  virtual void DictionariesFailed(const Status& status) = 0;
  // The text file to check is missing (`question`: the "Выбрать файл?"
  // text), once the report could be made. True goes on with *file_name
  // (the front end may choose another); false ends the job before the run,
  // the previous report left as it was.
  virtual bool MissingFile(const std::string& question, std::string* file_name) {
    (void)question;
    (void)file_name;
    return false;
  }
  // Around the run itself (not the preparations, the comments or the
  // hand-off): the command line's Ctrl+C is Stop only there.
  virtual void RunStarts() {}
  virtual void RunEnds() {}
  // Many files: how many files the folders' walk gave, before any is checked.
  virtual void FilesKnown(std::size_t /*count*/) {}
  // Many files: one more file was checked (any thread).
  virtual void FileDone(std::size_t /*index*/) {}
  // Many files: a file failed (`message` in Windows-1251); the others go on.
  virtual void FileFailed(std::string_view /*message*/) {}
};

// How far the job came.
enum class JobStage {
  kRefused,      // a usage error: the request, or an output naming an input (status)
  kNotStarted,   // an output could not be made, the comments not cleared (status)
  kReportBusy,   // the report could not be created (status: the cause)
  kMissingFile,  // the text file is missing and the host gave up (status: what is missing)
  kCleared,      // only the program's comments were removed (comments_removed)
  kNoReportDir,  // many files: the report folder could not be made
  kRan,          // the run ran (run: its result)
};

struct JobResult {
  JobStage stage = JobStage::kRan;
  Status status;
  RunResult run;
  double seconds = 0;
  int comments_removed = 0;
  // The comments added (annotate_to, annotate) and the first failure.
  int comments_added = 0;
  Status annotate_status;
  // The findings stream could not be committed.
  Status output_status;
  // request.open: the copy handed to the desktop, or why there is none.
  std::string handed_path;
  Status handed_status;
  // Many files: the worst exit of the files comes from the results.
  std::vector<RunResult> files;
  // Many files: the reports, in input order; how many files were checked
  // (all but after a Stop); the index's failure.
  std::vector<std::string> reports;
  std::size_t checked = 0;
  Status index_status;
};

// What a job needs beside its request: the program's checker (kept between
// runs by the window; the job sets its modes) or, for many files, the
// dictionaries shared by the workers; the office for the open document;
// the stream of "-".
// The least piece of a file that a many-file check splits among its
// workers, so that every worker has its share of the text; also what a
// piece is reckoned to cost beside its bytes (its run's set-up, its word
// lists merged).
inline constexpr std::uint64_t kLeastPieceBytes = std::uint64_t{1} << 20;

// How many pieces each file of a many-file check is split into (1: whole)
// among `workers`, its files' `sizes` in bytes: the split that ends
// soonest when the tasks (a file, or a piece) go largest first to the
// worker free first, each reckoned at its bytes and `least_piece` more;
// no piece under `least_piece` bytes (0: every file whole), no file in
// more than `workers`; of splits that end alike, the one of fewer pieces,
// the files split being the last ones.
std::vector<unsigned> PiecesOfFiles(const std::vector<std::uint64_t>& sizes, unsigned workers,
                                    std::uint64_t least_piece);

struct JobContext {
  LineChecker* checker = nullptr;  // one source
  // Many files: the dictionaries loaded once (null when they could not be:
  // each worker's checker loads its own, and each file's run tells the
  // host why it cannot).
  const Dictionaries* shared = nullptr;
  OfficeApp* office = nullptr;
  std::ostream* standard_output = nullptr;
  // The data folder (the default report, the desktop copies, own files).
  std::string data_folder;
  // Makes a source for the text file kind (tests); none: the run's own.
  SourceFactory text_source;
  // A sink of every finding besides the format's (the server's, tests').
  FindingSink* extra_sink = nullptr;
  // One source: whether the run may file the words of its text (for the
  // appendix) on a thread of its own; a server's paragraph costs less
  // than the thread.
  bool word_thread = true;
  // Many files: the exit status index.tsv gives a file's result.
  std::function<int(const RunResult&)> exit_status;
  // Many files: the least piece of a large file checked in pieces by
  // several workers (0: every file whole).
  std::uint64_t least_piece_bytes = kLeastPieceBytes;
};

// Runs a valid request: RunManyJob on its inputs expanded, with
// WorkerCount(request.jobs, ...) workers, when it ChecksMany; else RunJob.
// A large text file among few is checked in pieces by several workers
// when only the classic reports are written and not in the deep mode; its
// report is the same as the file's own run writes.
JobResult RunCheckJob(const CheckRequest& request, const JobContext& context, JobHost& host);

// Runs a valid request on one source (a file, standard input, the open
// document or a text in memory): the outputs made, the earlier comments
// cleared, the report created, the missing-file question, the run, the
// findings' outputs finished, the comments added, the desktop copy.
JobResult RunJob(const CheckRequest& request, const JobContext& context, JobHost& host);

// The files a many-file request checks: its files, and its folders walked
// (sorted; hidden ones and the report folder skipped) for the endings the
// checker reads.
std::vector<std::string> ExpandInputs(const CheckRequest& request);

// Runs a valid many-file request on `inputs` (ExpandInputs): every input
// into its report in the folder, the `context.shared` dictionaries shared
// by at most `workers` workers (WorkerCount; no more than the files or
// their pieces); the findings' stream in input order,
// each file's part closed by its summary, then the format's total;
// index.tsv in the folder.
JobResult RunManyJob(const CheckRequest& request, const std::vector<std::string>& inputs, const JobContext& context,
                     JobHost& host, unsigned workers);

// The largest number of workers accepted.
inline constexpr int kMaxJobs = 1024;
// The cores this process may run on (its CPU affinity), at least 1.
unsigned AllowedCores();
// The workers of a many-file check: `requested` (0 for one per core),
// never more than `cores` (each worker holds its own checker, and the deep
// mode's lexicon is tens of MB a worker) nor than the inputs; at least 1.
unsigned WorkerCount(int requested, std::size_t inputs, unsigned cores);

// The reports' paths in `report_dir` for `inputs`: each input's file name
// and ".doc"; when that name is an earlier input's report, or names an
// input or a file of `also_read` (by FileIdentity), a "-2", "-3" ...
// before ".doc", the first that is free. A name that collides with
// nothing is kept.
std::vector<std::string> ReportNames(const std::vector<std::string>& inputs, const std::string& report_dir,
                                     const std::vector<std::string>& also_read = {});

// One row of the report folder's index.tsv: a path with tab, newline, CR
// and backslash written as \t, \n, \r and \\.
std::string IndexField(std::string_view path);

}  // namespace lumek::front

#endif  // LUMEK_FRONT_CHECK_JOB_H_
