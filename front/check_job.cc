#include "front/check_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <queue>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_set>

#include "front/output_file.h"
#include "front/output_paths.h"
#include "front/source_digest.h"
#include "run/document_file.h"
#include "run/file_piece.h"
#include "run/file_formats.h"
#include "run/ocr_file.h"
#include "run/text_in_memory.h"
#include "support/cores.h"
#include "support/cp1251.h"
#include "support/errors.h"
#include "support/messages.h"

namespace lumek::front {
namespace {

namespace fs = std::filesystem;

bool Streams(const CheckRequest& r) { return r.format != nullptr && r.format->make != nullptr; }
bool OnWord(const CheckRequest& r) { return r.source == SourceChoice::kOpenDocument; }
bool OnText(const CheckRequest& r) { return r.source == SourceChoice::kText; }
bool Many(const CheckRequest& r) { return ChecksMany(r); }

// The findings' file --output names (through a temporary file), made when
// the request streams findings there; *stream then writes to it.
Status OpenOutput(const CheckRequest& request, bool streams, std::optional<OutputFile>* file,
                  std::ostream** stream) {
  if (!streams || request.output == "-") return Status::Ok();
  file->emplace(request.output, request.temporaries);
  if (Status s = (*file)->Create(); !s.ok()) return s;
  *stream = &(*file)->stream();
  return Status::Ok();
}

// Removes what a run killed earlier left beside the files this one writes.
void RemoveStaleTemporariesBeside(const std::vector<RunPath>& writes) {
  std::vector<std::string> targets;
  for (const RunPath& w : writes)
    if (w.path != "-") targets.push_back(w.path);
  RemoveStaleTemporaries(targets);
}

// A conflicting or inapplicable choice of a request, and what the user is told.
struct Rule {
  bool (*holds)(const CheckRequest&);
  std::string_view message;
  // The message goes on with the (first) input's name in quotes.
  bool names_input = false;
};

// The request's rules in the order they are looked at: the first that
// holds is the answer.
constexpr Rule kRules[] = {
    {[](const CheckRequest& r) { return !Streams(r) && r.output != "-"; }, msg::kOutputIsForGnuJson.view()},
    {[](const CheckRequest& r) { return Streams(r) && r.output == "-" && r.report == "-"; },
     msg::kReportAndFindingsWouldMix.view()},
    {[](const CheckRequest& r) { return Streams(r) && r.open && r.report.empty(); }, msg::kOpenNeedsReportPath.view()},
    {[](const CheckRequest& r) { return OnText(r) && (!r.report.empty() || !r.report_dir.empty() || r.open ||
                                                      !r.annotate_to.empty()); },
     msg::kTextHasNoReport.view()},
    {[](const CheckRequest& r) { return OnWord(r) && r.file_named; }, msg::kFileAndWordExclude.view()},
    {[](const CheckRequest& r) { return r.source == SourceChoice::kFiles && !r.file_named; },
     msg::kFileOrWordRequired.view()},
    {[](const CheckRequest& r) { return r.open && r.report == "-"; }, msg::kOpenNeedsReportFile.view()},
    {[](const CheckRequest& r) { return r.annotate && !OnWord(r); }, msg::kAnnotateIsForWord.view()},
    {[](const CheckRequest& r) { return r.clear_annotations && !OnWord(r); }, msg::kClearAnnotationsIsForWord.view()},
    {[](const CheckRequest& r) { return r.annotate && r.clear_annotations; }, msg::kAnnotateAndClearExclude.view()},
    {[](const CheckRequest& r) {
       return !r.annotate_to.empty() && (OnWord(r) || r.inputs.size() != 1 || !r.report_dir.empty());
     },
     msg::kAnnotateToNeedsDocument.view()},
    // A text or a book is refused before the run, not after it.
    {[](const CheckRequest& r) { return !r.annotate_to.empty() && !CanAnnotate(DocumentFormatOf(r.inputs.front())); },
     msg::kAnnotateNotDocument.view(), true},
    {[](const CheckRequest& r) {
       return !r.annotate_to.empty() && DocumentFormatOf(r.annotate_to) != DocumentFormatOf(r.inputs.front());
     },
     msg::kAnnotateToEnding.view()},
    {[](const CheckRequest& r) { return Many(r) && r.report_dir.empty(); }, msg::kManyNeedReportDir.view()},
    {[](const CheckRequest& r) { return Many(r) && !r.report.empty(); }, msg::kReportAndReportDirExclude.view()},
    {[](const CheckRequest& r) { return !r.book_pages.empty() && !r.report_dir.empty(); },
     msg::kBookAndReportDirExclude.view()},
    {[](const CheckRequest& r) { return Many(r) && std::count(r.inputs.begin(), r.inputs.end(), "-") > 0; },
     msg::kStandardInputAlone.view()},
    {[](const CheckRequest& r) { return Many(r) && r.open; }, msg::kOpenIsForOneFile.view()},
};

// Whether a folder's walk checks the file: one of the formats LUMEK reads
// by its ending (kFileFormats: a text, a document, a book, a ".doc" or
// ".rtf" read by its content: a Word 97-2003 or RTF document through the
// office, a plain text, such as a report, as a text). Any letter case. An
// ending other files have too is checked only when the content is the
// format's (FileFormat::holds).
bool CheckedByEnding(const std::string& path) { return FileFormatOfFile(path) != nullptr; }

// The files of a folder to check, sorted: hidden files and folders are
// skipped, symbolic links to folders are not followed (so no loop), and so
// is the folder of the reports (`skip`), whose .doc files are earlier
// reports.
std::vector<std::string> WalkFolder(const std::string& folder, const std::string& skip) {
  std::vector<std::string> files;
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && name.front() == '.') {
      if (it->is_directory(error) && !it->is_symlink(error)) it.disable_recursion_pending();
      continue;
    }
    if (std::error_code kind_error; it->is_directory(kind_error) && !it->is_symlink(kind_error)) {
      if (fs::equivalent(it->path(), skip, kind_error)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(error) && CheckedByEnding(it->path().string())) files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The engine's host: the job's host, and Stop when a sink's writes failed
// (nothing after it would arrive).
class HostOfRun : public RunHost {
 public:
  HostOfRun(JobHost& host, const std::vector<FindingSink*>& sinks) : host_(host), sinks_(sinks) {}
  void PhaseChanged(RunPhase phase) override { host_.PhaseChanged(phase); }
  void Progress(const RunProgress& progress) override { host_.Progress(progress); }
  bool StopRequested() override {
    for (FindingSink* s : sinks_)
      if (s->write_error() != 0) return true;
    return host_.StopRequested();
  }
  bool RetryUnreadableParagraph() override { return host_.RetryUnreadableParagraph(); }
  void DictionariesFailed(const Status& status) override { host_.DictionariesFailed(status); }

 private:
  JobHost& host_;
  const std::vector<FindingSink*>& sinks_;
};

// The engine's sink: every finding sink of the job side by side.
class SinksOfRun : public LineSink {
 public:
  explicit SinksOfRun(const std::vector<FindingSink*>& sinks) : sinks_(sinks) {}
  void SourceNamed(std::string_view name) override {
    for (FindingSink* s : sinks_) s->SourceNamed(name);
  }
  bool WantsFindings() const override { return !sinks_.empty(); }
  bool WantsEveryLine() const override {
    return std::any_of(sinks_.begin(), sinks_.end(), [](const FindingSink* s) { return s->WantsEveryLine(); });
  }
  // A line without findings goes only to the sinks that asked for it.
  void LineFindingsOn(const SourceLine& line, std::span<const Finding> findings) override {
    for (FindingSink* s : sinks_)
      if (!findings.empty() || s->WantsEveryLine()) s->LineFindings(line, findings);
  }

 private:
  const std::vector<FindingSink*>& sinks_;
};

// The comments of a run's findings: in a copy of the document checked
// (`copy`), or in the office's open document. They are written when a
// finished run's sink is finished: one comment per finding.
class CommentsSink : public FindingSink {
 public:
  CommentsSink(std::string document, std::string copy, OfficeApp* office, TemporaryFileRegistry* temporaries)
      : document_(std::move(document)), copy_(std::move(copy)), office_(office), temporaries_(temporaries) {}
  void LineFindings(const SourceLine& line, std::span<const Finding> findings) override {
    for (const Finding& f : findings) findings_.push_back({line.origin.line_no, f});
  }
  void Finish(const RunResult& result, double) override {
    if (result.outcome != RunOutcome::kFinished) return;
    status_ = !copy_.empty() ? AnnotateDocumentFile(document_, copy_, findings_, &added_, temporaries_)
                             : AnnotateOpenDocument(*office_, findings_, &added_);
  }
  const Status& status() const { return status_; }
  int added() const { return added_; }

 private:
  std::string document_;
  std::string copy_;
  OfficeApp* office_;
  TemporaryFileRegistry* temporaries_;
  std::vector<LineFinding> findings_;
  Status status_;
  int added_ = 0;
};

// The missing text file's message when the host gave up: a folder says
// so, anything else gives the question's first line.
Status MissingFileStatus(const std::string& file) {
  if (struct stat st; stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return Status::Error(FileErrorText(msg::kCannotOpenFile, file, EISDIR));
  }
  const std::string question = MissingFileQuestion(file);
  return Status::Error(question.substr(0, question.find('\r')));
}

// The report sink of a path ("-": standard output) in the chosen encoding.
class ReportTarget {
 public:
  ReportTarget(const std::string& path, ReportEncoding encoding, TemporaryFileRegistry* temporaries)
      : file_(path == "-" ? FileReportSink::ForDescriptor(STDOUT_FILENO) : FileReportSink(path)),
        utf8_(file_),
        encoding_(encoding) {
    file_.SetTemporaryRegistry(temporaries);
  }
  ReportSink& sink() { return encoding_ == ReportEncoding::kUtf8 ? static_cast<ReportSink&>(utf8_) : file_; }

 private:
  FileReportSink file_;
  Utf8ReportSink utf8_;
  ReportEncoding encoding_;
};

// A report kept in memory: the lines of a piece of a file until the
// file's report is written.
class MemoryReportSink : public ReportSink {
 public:
  Status Create() override {
    bytes_.clear();
    return Status::Ok();
  }
  Status Write(std::string_view bytes) override {
    bytes_ += bytes;
    return Status::Ok();
  }
  Status Close() override { return Status::Ok(); }
  void Discard() override {}
  std::string path() const override { return {}; }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// A file of a many-file check, checked whole or in pieces.
struct FilePlan {
  unsigned pieces = 1;  // its tasks, as the sizes suggest
  std::once_flag planned;
  // Where its pieces begin, then its size (PieceBounds); fewer than three:
  // the file is checked whole.
  std::vector<std::uint64_t> bounds;
  // Per piece: its run's result, report lines, word lists, whether it ran,
  // and whether the text ended inside it.
  std::vector<RunResult> results;
  std::vector<std::string> bodies;
  std::vector<RunWordLists> lists;
  std::vector<char> ran;  // not vector<bool>: pieces run side by side
  std::unique_ptr<bool[]> ended_text;
  std::atomic<unsigned> left{0};  // its tasks not yet done

  // The report as it is written: each piece's lines as soon as those of
  // the pieces before it are out, its word lists merged then.
  std::mutex writing;
  std::size_t written = 0;       // pieces handled, in order
  bool text_over = false;        // a piece ended the text (or the run): the rest is no part of it
  std::unique_ptr<ReportTarget> target;
  Status created;                // the report could not be made
  Status write;                  // the first failed write
  RunWordLists merged;
  RunResult result;              // the counts added up, the outcome so far
};
// When the tasks of a split, each of `cost` bytes, end if they go largest
// first to the worker free first.
std::uint64_t Makespan(std::vector<std::uint64_t> costs, unsigned workers) {
  std::sort(costs.begin(), costs.end(), std::greater<>());
  std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> loads;
  for (unsigned w = 0; w < workers; ++w) loads.push(0);
  std::uint64_t last = 0;
  for (std::uint64_t cost : costs) {
    const std::uint64_t load = loads.top() + cost;
    loads.pop();
    loads.push(load);
    last = std::max(last, load);
  }
  return last;
}

// The tasks of a many-file check: (file, piece), the costlier first (in
// input order, the first pieces of every file first, among tasks alike).
// A file is split when the request's outputs allow it (the classic report
// only, no deep mode, paragraphs of single lines) as PiecesOfFiles plans.
std::vector<std::pair<std::size_t, unsigned>> PlanTasks(const CheckRequest& request,
                                                        const std::vector<std::string>& inputs,
                                                        std::uint64_t least_piece, unsigned workers,
                                                        std::vector<FilePlan>* plans) {
  const std::size_t n = inputs.size();
  std::vector<std::uint64_t> sizes(n, 0);
  // A piece begins at a line's start: with paragraphs of several lines it
  // could begin inside one.
  const bool splits = least_piece > 0 && workers > 1 && !Streams(request) && !request.run.deep &&
                      request.run.paragraphs == ParagraphMode::kLines;
  if (splits) {
    for (std::size_t i = 0; i < n; ++i) {
      struct stat st;
      if (stat(inputs[i].c_str(), &st) == 0 && S_ISREG(st.st_mode)) sizes[i] = static_cast<std::uint64_t>(st.st_size);
    }
    const std::vector<unsigned> pieces = PiecesOfFiles(sizes, workers, least_piece);
    for (std::size_t i = 0; i < n; ++i) (*plans)[i].pieces = pieces[i];
  }
  for (FilePlan& plan : *plans) plan.left.store(plan.pieces);
  std::vector<std::pair<std::size_t, unsigned>> tasks;
  for (std::size_t i = 0; i < n; ++i)
    for (unsigned k = 0; k < (*plans)[i].pieces; ++k) tasks.emplace_back(i, k);
  const auto cost = [&](const std::pair<std::size_t, unsigned>& t) { return sizes[t.first] / (*plans)[t.first].pieces; };
  std::stable_sort(tasks.begin(), tasks.end(), [&](const auto& a, const auto& b) {
    const std::uint64_t ca = cost(a), cb = cost(b);
    if (ca != cb) return ca > cb;
    return a.second < b.second;
  });
  return tasks;
}

// Decides how a file planned for pieces is checked: in pieces when its
// text is read as Windows-1251 with LF line ends (the pieces' source reads
// no other), else whole (bounds left empty).
void PlanPieces(const std::string& path, TextEncoding encoding, FilePlan* plan) {
  if (TextFileMissing(path)) return;
  const std::unique_ptr<LineSource> source = MakeFileSource(path, encoding);
  auto* text = dynamic_cast<TextFileSource*>(source.get());
  if (text == nullptr) return;
  std::int64_t lines = 0;
  const bool cp1251 = text->Open(&lines).ok() && text->encoding() == TextEncoding::kCp1251;
  text->Close();
  if (!cp1251) return;
  plan->bounds = PieceBounds(path, plan->pieces);
  const std::size_t pieces = plan->bounds.size() < 2 ? 0 : plan->bounds.size() - 1;
  plan->results.resize(pieces);
  plan->bodies.resize(pieces);
  plan->lists.resize(pieces);
  plan->ran.assign(pieces, false);
  plan->ended_text = std::make_unique<bool[]>(pieces);
}

// The report of a split file made (empty), when it is not yet.
void MakeSplitReport(FilePlan& plan, const std::string& path, ReportEncoding encoding,
                     TemporaryFileRegistry* temporaries) {
  if (plan.target) return;
  plan.target = std::make_unique<ReportTarget>(path, encoding, temporaries);
  plan.result.report_path = plan.target->sink().path();
  plan.created = plan.target->sink().Create();
}

// Writes the pieces of a split file whose turn has come (those after the
// pieces already written that have run), as one run over the file writes
// them: their report lines in order, their word lists merged in order, the
// counts added up. A piece that did not finish (a Stop, a failed read) or
// that a Ctrl-Z ended ends the text there. Called with plan.writing held.
void WriteReadyPieces(FilePlan& plan, const std::string& path, ReportEncoding encoding,
                      TemporaryFileRegistry* temporaries) {
  for (; plan.written < plan.results.size() && plan.ran[plan.written]; ++plan.written) {
    const std::size_t k = plan.written;
    RunWordLists lists = std::move(plan.lists[k]);
    std::string body = std::move(plan.bodies[k]);
    if (plan.text_over) continue;
    MakeSplitReport(plan, path, encoding, temporaries);
    if (!plan.created.ok()) {
      plan.text_over = true;
      continue;
    }
    const RunResult& piece = plan.results[k];
    RunResult& result = plan.result;
    result.lines_checked += piece.lines_checked;
    result.problem_count += piece.problem_count;
    result.finding_count += piece.finding_count;
    result.dictionaries_failed = result.dictionaries_failed || piece.dictionaries_failed;
    for (const auto& [kind, count] : piece.counts_by_kind) result.counts_by_kind[kind] += count;
    if (plan.write.ok()) plan.write = plan.target->sink().Write(body);
    if (piece.outcome != RunOutcome::kFinished) {
      result.outcome = piece.outcome;
      result.status = piece.status;
      plan.text_over = true;
      continue;
    }
    MergeWordLists(std::move(lists), &plan.merged);
    if (plan.ended_text[k]) plan.text_over = true;  // a Ctrl-Z ended the text in this piece
  }
}

// The end of a split file once every piece has been written, or once the
// job stopped with pieces that never ran (which end the text there, as a
// run stops): the appendix of the merged lists after a whole text, the
// report closed (or discarded, as a run's is), and the run's result.
RunResult FinishSplitReport(FilePlan& plan, const RunOptions& options, const std::string& path,
                            ReportEncoding encoding, TemporaryFileRegistry* temporaries) {
  MakeSplitReport(plan, path, encoding, temporaries);
  if (!plan.text_over && plan.written < plan.results.size() && plan.result.outcome == RunOutcome::kFinished) {
    plan.result.outcome = RunOutcome::kStopped;
  }
  RunResult result = std::move(plan.result);
  if (!plan.created.ok()) {
    result.outcome = RunOutcome::kNoReport;
    result.status = Status::Error(msg::kCloseReport.str(), plan.created.message());
    return result;
  }
  ReportSink& sink = plan.target->sink();
  RunOutcome outcome = result.outcome;
  Status status = std::move(result.status);
  Status write = plan.write;
  if (outcome == RunOutcome::kFinished && write.ok()) {
    ReportWriter report(sink);
    WriteAppendix(plan.merged, options, &report, [] {});
    write = report.status();
  }
  Status closed;
  if (outcome == RunOutcome::kSourceFailed || !write.ok()) {
    sink.Discard();
  } else {
    closed = sink.Close();
  }
  if (status.ok() && !write.ok()) status = write;
  if (status.ok() && !closed.ok()) status = std::move(closed);
  if (!status.ok() && outcome != RunOutcome::kSourceFailed) outcome = RunOutcome::kWriteFailed;
  result.outcome = outcome;
  result.status = std::move(status);
  plan.target.reset();
  return result;
}

}  // namespace

std::vector<unsigned> PiecesOfFiles(const std::vector<std::uint64_t>& sizes, unsigned workers,
                                    std::uint64_t least_piece) {
  const std::size_t n = sizes.size();
  std::vector<unsigned> best(n, 1);
  // Many files keep the workers busy whole; a search over them all would
  // cost more than it saves.
  if (least_piece == 0 || workers < 2 || n == 0 || n > 64 * std::size_t{workers}) return best;
  const auto most_pieces = [&](std::size_t i) {
    return static_cast<unsigned>(std::clamp<std::uint64_t>(sizes[i] / least_piece, 1, workers));
  };
  const auto reckon = [&](const std::vector<unsigned>& pieces, std::uint64_t* count) {
    std::vector<std::uint64_t> costs;
    for (std::size_t i = 0; i < n; ++i)
      for (unsigned k = 0; k < pieces[i]; ++k) costs.push_back(sizes[i] / pieces[i] + least_piece);
    *count = costs.size();
    return Makespan(std::move(costs), workers);
  };
  std::uint64_t best_count = 0;
  std::uint64_t best_end = reckon(best, &best_count);
  // Each candidate: the pieces of about one file's q-th, then files made
  // whole again (the first ones first) while that ends no later.
  std::set<std::uint64_t> tried;
  for (std::size_t f = 0; f < n; ++f) {
    for (unsigned q = 2; q <= most_pieces(f); ++q) {
      const std::uint64_t target = sizes[f] / q;
      if (target == 0 || !tried.insert(target).second) continue;
      std::vector<unsigned> pieces(n, 1);
      for (std::size_t i = 0; i < n; ++i)
        pieces[i] = std::min<unsigned>(most_pieces(i), static_cast<unsigned>(std::clamp<std::uint64_t>(sizes[i] / target, 1, workers)));
      std::uint64_t count = 0;
      std::uint64_t end = reckon(pieces, &count);
      for (std::size_t i = 0; i < n; ++i) {
        if (pieces[i] == 1) continue;
        const unsigned had = pieces[i];
        pieces[i] = 1;
        std::uint64_t fewer = 0;
        const std::uint64_t whole_end = reckon(pieces, &fewer);
        if (whole_end <= end) {
          end = whole_end;
          count = fewer;
        } else {
          pieces[i] = had;
        }
      }
      if (end < best_end || (end == best_end && count < best_count)) {
        best = pieces;
        best_end = end;
        best_count = count;
      }
    }
  }
  return best;
}

Status ValidateRequest(const CheckRequest& request) {
  for (const Rule& rule : kRules) {
    if (!rule.holds(request)) continue;
    std::string message(rule.message);
    if (rule.names_input) message += "\"" + Utf8ToCp1251(request.inputs.front()) + "\"";
    return Status::Error(std::move(message));
  }
  return Status::Ok();
}

bool ChecksMany(const CheckRequest& request) {
  return request.source == SourceChoice::kFiles && (request.inputs.size() > 1 || !request.report_dir.empty());
}

JobResult RunJob(const CheckRequest& request, const JobContext& context, JobHost& host) {
  JobResult out;
  const bool streams = Streams(request);
  const bool on_text = OnText(request);
  const bool on_word = OnWord(request);
  const std::string file = request.source == SourceChoice::kFiles ? request.inputs.front() : std::string();
  // With a findings stream the classic report is written only where asked.
  const bool classic_report = !on_text && (!streams || !request.report.empty());
  std::string report_path = request.report;
  if (report_path.empty() && classic_report) report_path = context.data_folder + "Report.doc";
  // No output replaces a file the run reads, nor another output.
  std::vector<RunPath> writes;
  if (!report_path.empty()) writes.push_back({report_path, msg::kRoleReport.view()});
  if (streams && request.output != "-") writes.push_back({request.output, msg::kRoleOutput.view()});
  if (!request.annotate_to.empty()) writes.push_back({request.annotate_to, msg::kRoleAnnotated.view()});
  if (request.guard_outputs) {
    const std::vector<std::string> inputs = file.empty() ? std::vector<std::string>{} : std::vector<std::string>{file};
    const std::vector<RunPath> reads =
        FilesTheRunReads(request.settings_file, request.dictionary_folder, request.run.accept_file, inputs);
    if (Status s = CheckOutputPaths(reads, writes); !s.ok()) {
      out.stage = JobStage::kRefused;
      out.status = s;
      return out;
    }
  }
  RemoveStaleTemporariesBeside(writes);
  ReportTarget report(report_path, request.report_encoding, request.temporaries);
  DiscardReportSink no_report;
  ReportSink& sink = classic_report ? report.sink() : no_report;
  std::optional<OutputFile> output_file;
  std::ostream* stream = context.standard_output;
  if (Status s = OpenOutput(request, streams, &output_file, &stream); !s.ok()) {
    out.stage = JobStage::kNotStarted;
    out.status = s;
    return out;
  }
  std::unique_ptr<FindingSink> format_sink;
  if (streams && stream != nullptr) format_sink = request.format->make(*stream, on_word || on_text ? "-" : file);
  std::optional<CommentsSink> comments;
  if (!request.annotate_to.empty() || (request.annotate && context.office != nullptr)) {
    comments.emplace(file, request.annotate_to, context.office, request.temporaries);
  }
  std::vector<FindingSink*> sinks;
  if (format_sink) sinks.push_back(format_sink.get());
  if (context.extra_sink != nullptr) sinks.push_back(context.extra_sink);
  if (comments) sinks.push_back(&*comments);
  HostOfRun run_host(host, sinks);
  SinksOfRun run_sinks(sinks);

  // The program's earlier comments go before a run that annotates, so
  // that a second run leaves one comment per finding.
  if ((request.clear_annotations || request.annotate) && context.office != nullptr) {
    const OwnFiles own{report_path == "-" ? std::string() : report_path, request.run.data_folder};
    if (Status s = ClearOpenDocumentAnnotations(*context.office, &out.comments_removed, own); !s.ok()) {
      out.stage = JobStage::kNotStarted;
      out.status = s;
      return out;
    }
    if (request.clear_annotations) {
      out.stage = JobStage::kCleared;
      return out;
    }
  }
  CheckRun run(*context.checker, sink);
  run.SetOfficeApp(context.office);
  run.SetWordThread(context.word_thread);
  if (on_text) {
    const std::string text = request.text;
    run.SetSourceFactory(SourceKind::kTextFile, [text](const RunOptions&, RetryQuestion) {
      return std::make_unique<TextInMemorySource>(text);
    });
  } else if (!request.book_pages.empty()) {
    const std::vector<std::string> pages = request.book_pages;
    run.SetSourceFactory(SourceKind::kTextFile,
                         [pages](const RunOptions&, RetryQuestion) { return MakeOcrBookSource(pages); });
  } else if (context.text_source) {
    run.SetSourceFactory(SourceKind::kTextFile, context.text_source);
  }
  if (Status s = run.CreateReport(); !s.ok()) {
    out.stage = JobStage::kReportBusy;
    out.status = s;
    return out;
  }
  RunOptions options = request.run;
  options.source_kind = on_word ? SourceKind::kOpenDocument : SourceKind::kTextFile;
  options.file_name = file;
  // Asked once the report could be made: giving up leaves the previous one.
  if (request.source == SourceChoice::kFiles && request.book_pages.empty() && file != "-" && TextFileMissing(file) &&
      !host.MissingFile(MissingFileQuestion(file), &options.file_name)) {
    out.stage = JobStage::kMissingFile;
    out.status = MissingFileStatus(file);
    return out;
  }

  for (FindingSink* s : sinks) s->RunOptionsKnown(options);
  const auto started = std::chrono::steady_clock::now();
  host.RunStarts();
  out.run = run.Run(options, run_host, &run_sinks);
  host.RunEnds();
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (format_sink || context.extra_sink != nullptr) {
    // What the findings were found in, for the summary (a stream's, and a
    // sink's that keeps the findings for one).
    std::string digest;
    if (on_text) {
      digest = Sha256Hex(request.text);
    } else if (!on_word && options.file_name != "-" && !Sha256OfFile(options.file_name, &digest).ok()) {
      digest.clear();
    }
    if (!digest.empty())
      for (FindingSink* s : {format_sink.get(), context.extra_sink})
        if (s != nullptr) s->SourceDigest(digest);
    if (!request.book_pages.empty()) {
      // Each page file's digest: a fix saved into a page's copy checks it.
      std::vector<std::pair<std::string, std::string>> book;
      for (const std::string& page : request.book_pages) {
        std::string page_digest;
        if (!Sha256OfFile(page, &page_digest).ok()) page_digest.clear();
        book.emplace_back(page, std::move(page_digest));
      }
      for (FindingSink* s : {format_sink.get(), context.extra_sink})
        if (s != nullptr) s->SourceBook(book);
    }
  }
  // The comments come last: after the findings' stream is in place.
  for (FindingSink* s : sinks)
    if (!comments || s != &*comments) s->Finish(out.run, out.seconds);
  // A failed write of the findings ended the run: it fails, whatever else
  // it found, and leaves the previous output.
  if (format_sink && format_sink->write_error() != 0) {
    const int error = format_sink->write_error();
    if (output_file) {
      const Status s = output_file->write_status();  // the failed write, naming the file
      output_file->Discard();
      out.output_status = s.ok() ? Status::Error(FileErrorText(msg::kCannotWriteFile, request.output, error)) : s;
    } else {
      out.output_status = Status::Error(msg::kCannotWriteStandardOutput.str() + ": " + SystemErrorText(error));
    }
    return out;
  }
  const bool finished = out.run.outcome == RunOutcome::kFinished;
  // The findings replace the previous output as the report does: when the
  // run ended or was stopped, not when it failed.
  if (output_file) {
    if (finished || out.run.outcome == RunOutcome::kStopped) {
      out.output_status = output_file->Commit();
      if (!out.output_status.ok()) return out;
    } else {
      output_file->Discard();
    }
  }
  if (comments) {
    comments->Finish(out.run, out.seconds);
    out.annotate_status = comments->status();
    out.comments_added = comments->added();
  }
  if (finished) {
    host.PhaseChanged(RunPhase::kOpeningReport);
    if (request.open && request.open_findings && output_file) {
      out.handed_path = request.output;  // a page the desktop's browser reads as it is
    } else if (request.open) {
      out.handed_status = DesktopCopy(out.run.report_path.empty() ? report_path : out.run.report_path,
                                      request.report_encoding, DesktopCopiesFolder(context.data_folder),
                                      &out.handed_path);
    }
  }
  return out;
}

JobResult RunCheckJob(const CheckRequest& request, const JobContext& context, JobHost& host) {
  if (!ChecksMany(request)) return RunJob(request, context, host);
  const std::vector<std::string> inputs = ExpandInputs(request);
  host.FilesKnown(inputs.size());
  // As many workers as the files, or as their pieces (PlanTasks).
  const unsigned slots = WorkerCount(request.jobs, std::numeric_limits<std::size_t>::max(), AllowedCores());
  return RunManyJob(request, inputs, context, host, slots);
}

std::vector<std::string> ExpandInputs(const CheckRequest& request) {
  std::vector<std::string> inputs;
  for (const std::string& arg : request.inputs) {
    std::error_code error;
    if (fs::is_directory(arg, error)) {
      std::vector<std::string> walked = WalkFolder(arg, request.report_dir);
      inputs.insert(inputs.end(), walked.begin(), walked.end());
    } else {
      inputs.push_back(arg);  // a missing one fails in its turn
    }
  }
  return inputs;
}

std::string IndexField(std::string_view path) {
  std::string field;
  for (char c : path) {
    switch (c) {
      case '\t':
        field += "\\t";
        break;
      case '\n':
        field += "\\n";
        break;
      case '\r':
        field += "\\r";
        break;
      case '\\':
        field += "\\\\";
        break;
      default:
        field += c;
    }
  }
  return field;
}

JobResult RunManyJob(const CheckRequest& request, const std::vector<std::string>& inputs, const JobContext& context,
                     JobHost& host, unsigned workers) {
  JobResult out;
  std::error_code error;
  fs::create_directories(request.report_dir, error);
  if (!fs::is_directory(request.report_dir, error)) {
    out.stage = JobStage::kNoReportDir;
    return out;
  }
  const std::vector<RunPath> reads =
      FilesTheRunReads(request.settings_file, request.dictionary_folder, request.run.accept_file, inputs);
  std::vector<std::string> also_read;
  for (std::size_t k = inputs.size(); k < reads.size(); ++k) also_read.push_back(reads[k].path);
  out.reports = ReportNames(inputs, request.report_dir, also_read);
  const std::string index_path = (fs::path(request.report_dir) / "index.tsv").string();
  const bool streams = Streams(request);
  // A format of a page per file: each beside its report, and their index.
  const bool paged = streams && request.format->index != nullptr;
  std::vector<std::string> pages;
  std::string pages_index;
  if (paged) {
    for (const std::string& report : out.reports)
      pages.push_back(report.substr(0, report.size() - 4) + std::string(request.format->ending));
    pages_index = (fs::path(request.report_dir) / ("index" + std::string(request.format->ending))).string();
  }
  // The names avoid what the run reads; left to refuse are two names that
  // are one file (a link in the folder to another report), and the index
  // or the stream naming an input.
  std::vector<RunPath> writes;
  for (const std::string& report : out.reports) writes.push_back({report, msg::kRoleFolderReport.view()});
  writes.push_back({index_path, msg::kRoleIndex.view()});
  for (const std::string& page : pages) writes.push_back({page, msg::kRolePage.view()});
  if (paged) writes.push_back({pages_index, msg::kRolePage.view()});
  if (streams && request.output != "-") writes.push_back({request.output, msg::kRoleOutput.view()});
  if (Status s = CheckOutputPaths(reads, writes); !s.ok()) {
    out.stage = JobStage::kRefused;
    out.status = s;
    return out;
  }
  RemoveStaleTemporariesBeside(writes);
  std::optional<OutputFile> output_file;
  std::ostream* stream = context.standard_output;
  if (Status s = OpenOutput(request, streams, &output_file, &stream); !s.ok()) {
    out.stage = JobStage::kNotStarted;
    out.status = s;
    return out;
  }

  const unsigned cores = AllowedCores();
  const std::size_t n = inputs.size();
  out.files.assign(n, RunResult());
  // Each file's part of the stream waits until the parts before it are out.
  std::vector<std::string> parts(n);
  std::vector<bool> done(n, false);
  std::size_t written = 0;
  std::mutex parts_mutex;
  // The tasks: a file, or a piece of a large one. Without a piece, the
  // files in input order.
  std::vector<FilePlan> plans(n);
  const std::vector<std::pair<std::size_t, unsigned>> tasks =
      PlanTasks(request, inputs, context.text_source == nullptr ? context.least_piece_bytes : 0, workers, &plans);
  workers = static_cast<unsigned>(std::clamp<std::size_t>(tasks.size(), 1, workers));
  std::atomic<std::size_t> next{0};
  // Each worker keeps a core busy. A core left over (fewer workers than
  // cores, or a worker out of files) files the words of a run beside its
  // checks; workers that keep every core busy file them in line, as a
  // filing thread each would only take turns with them.
  CoreBudget spare(cores > workers ? cores - workers : 0);
  const bool shared_loaded = context.shared != nullptr;
  const auto options_of = [&](std::size_t i) {
    RunOptions options = request.run;
    options.source_kind = SourceKind::kTextFile;
    options.file_name = inputs[i];
    return options;
  };
  // A file's result in place, its part of the stream out when the parts
  // before it are.
  const auto record = [&](std::size_t i, RunResult result, std::string part) {
    if (!result.status.ok()) host.FileFailed(result.status.ToString());
    {
      std::lock_guard<std::mutex> lock(parts_mutex);
      out.files[i] = std::move(result);
      parts[i] = std::move(part);
      done[i] = true;
      for (; written < n && done[written]; ++written) {
        if (stream != nullptr) *stream << parts[written];
        std::string().swap(parts[written]);
      }
    }
    host.FileDone(i);
  };
  const auto run_whole = [&](LineChecker& checker, std::size_t i) {
    const RunOptions options = options_of(i);
    ReportTarget report(out.reports[i], request.report_encoding, request.temporaries);
    std::ostringstream part;
    std::optional<OutputFile> page;
    std::ostream* part_stream = &part;
    if (paged) {
      page.emplace(pages[i], request.temporaries);
      if (Status s = page->Create(); s.ok()) {
        part_stream = &page->stream();
      } else {
        host.FileFailed(s.ToString());
        page.reset();
      }
    }
    std::unique_ptr<FindingSink> format_sink;
    if (streams) format_sink = request.format->make(*part_stream, inputs[i]);
    std::vector<FindingSink*> sinks;
    if (format_sink) sinks.push_back(format_sink.get());
    HostOfRun run_host(host, sinks);
    SinksOfRun run_sinks(sinks);
    CheckRun run(checker, report.sink());
    run.SetWordBudget(&spare);
    RunResult result;
    double seconds = 0;
    if (TextFileMissing(inputs[i])) {
      result.outcome = RunOutcome::kSourceFailed;
      const std::string question = MissingFileQuestion(inputs[i]);
      result.status = Status::Error(question.substr(0, question.find('\r')));
    } else {
      for (FindingSink* s : sinks) s->RunOptionsKnown(options);
      const auto started = std::chrono::steady_clock::now();
      result = run.Run(options, run_host, &run_sinks);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    if (format_sink && result.outcome != RunOutcome::kSourceFailed) {
      if (std::string digest; Sha256OfFile(inputs[i], &digest).ok()) format_sink->SourceDigest(digest);
    }
    for (FindingSink* s : sinks) s->Finish(result, seconds);
    if (page) {
      if (Status s = page->Commit(); !s.ok()) host.FileFailed(s.ToString());
    }
    record(i, std::move(result), std::move(part).str());
  };
  // One piece of a split file into memory; the last of its pieces to end
  // writes the file's report.
  const auto run_piece = [&](LineChecker& checker, std::size_t i, unsigned k) {
    FilePlan& plan = plans[i];
    if (k + 1 < plan.bounds.size()) {
      MemoryReportSink body;
      CheckRun run(checker, body);
      run.SetWordBudget(&spare);
      run.HandOverWordLists(&plan.lists[k]);
      const std::uint64_t begin = plan.bounds[k], end = plan.bounds[k + 1];
      bool* const ended = &plan.ended_text[k];
      run.SetSourceFactory(SourceKind::kTextFile, [&, begin, end, ended](const RunOptions&, RetryQuestion) {
        return std::make_unique<FilePieceSource>(inputs[i], begin, end, ended);
      });
      const std::vector<FindingSink*> no_sinks;
      HostOfRun run_host(host, no_sinks);
      RunResult result = run.Run(options_of(i), run_host, nullptr);
      std::lock_guard<std::mutex> lock(plan.writing);
      plan.results[k] = std::move(result);
      plan.bodies[k] = std::move(body.bytes());
      plan.ran[k] = true;
      WriteReadyPieces(plan, out.reports[i], request.report_encoding, request.temporaries);
    }
    if (plan.left.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    RunResult result;
    {
      std::lock_guard<std::mutex> lock(plan.writing);
      result = FinishSplitReport(plan, options_of(i), out.reports[i], request.report_encoding, request.temporaries);
    }
    record(i, std::move(result), std::string());
  };
  const auto work = [&] {
    std::optional<LineChecker> checker;
    if (shared_loaded) {
      checker.emplace(*context.shared);
    } else {
      checker.emplace(request.dictionary_folder);
    }
    for (std::size_t t = next++; t < tasks.size() && !host.StopRequested(); t = next++) {
      const auto [i, k] = tasks[t];
      FilePlan& plan = plans[i];
      if (plan.pieces == 1) {
        run_whole(*checker, i);
        continue;
      }
      std::call_once(plan.planned, [&] { PlanPieces(inputs[i], request.run.encoding, &plan); });
      if (plan.bounds.size() < 3) {  // one piece after all: the file's own run
        if (k == 0) run_whole(*checker, i);
        continue;
      }
      run_piece(*checker, i, k);
    }
    spare.Give();  // no more files for this worker: its core is free
  };
  std::vector<std::thread> threads;
  for (unsigned j = 1; j < workers; ++j) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  // A Stop left pieces of a split file that never ran: the file ends with
  // the pieces that did, as a run that stops there.
  for (std::size_t i = 0; i < n; ++i) {
    FilePlan& plan = plans[i];
    if (plan.results.empty() || plan.left.load() == 0 || std::none_of(plan.ran.begin(), plan.ran.end(), [](char r) { return r != 0; }))
      continue;
    record(i, FinishSplitReport(plan, options_of(i), out.reports[i], request.report_encoding, request.temporaries),
           std::string());
  }
  // The total over the files whose parts went out (all but after a Stop).
  if (streams && request.format->total != nullptr && stream != nullptr) {
    request.format->total(*stream, std::span<const std::string>(inputs.data(), written),
                          std::span<const RunResult>(out.files.data(), written));
  }
  if (paged) {
    const std::span<const std::string> files(inputs.data(), written);
    const std::span<const RunResult> results(out.files.data(), written);
    // The folder's index links the pages by their names; the stream's, from
    // where it lies (the current folder for standard output).
    const auto links_from = [&](const fs::path& from) {
      std::vector<std::string> links;
      for (std::size_t i = 0; i < written; ++i) {
        std::error_code link_error;
        const fs::path page_path = fs::absolute(pages[i], link_error);
        fs::path link = fs::relative(page_path, fs::absolute(from, link_error), link_error);
        links.push_back(link.empty() ? page_path.string() : link.string());
      }
      return links;
    };
    OutputFile index_page(pages_index, request.temporaries);
    Status s = index_page.Create();
    if (s.ok()) {
      request.format->index(index_page.stream(), files, links_from(request.report_dir), results);
      s = index_page.Commit();
    }
    if (!s.ok()) host.FileFailed(s.ToString());
    if (stream != nullptr) {
      const fs::path stream_folder =
          request.output == "-" ? fs::current_path(error) : fs::path(request.output).parent_path();
      request.format->index(*stream, files, links_from(stream_folder.empty() ? fs::path(".") : stream_folder),
                            results);
    }
  }
  if (stream != nullptr) stream->flush();
  if (output_file) {
    out.output_status = output_file->Commit();
  } else if (stream != nullptr && !*stream) {
    out.output_status = Status::Error(msg::kCannotWriteStandardOutput.str() + ": " + SystemErrorText(EIO));
  }
  // Which input became which report, in input order.
  OutputFile index(index_path, request.temporaries);
  out.index_status = index.Create();
  if (out.index_status.ok()) {
    index.stream() << "input\treport\tlines\tfindings\texit\n";
    for (std::size_t i = 0; i < written; ++i) {
      std::int64_t findings = 0;
      for (const auto& [kind, count] : out.files[i].counts_by_kind) findings += count;
      const int exit = context.exit_status ? context.exit_status(out.files[i]) : 0;
      index.stream() << IndexField(inputs[i]) << '\t' << IndexField(out.reports[i]) << '\t'
                     << out.files[i].lines_checked << '\t' << findings << '\t' << exit << '\n';
    }
    out.index_status = index.Commit();
  }
  out.checked = written;
  return out;
}

unsigned AllowedCores() { return lumek::AllowedCores(); }

unsigned WorkerCount(int requested, std::size_t inputs, unsigned cores) {
  std::size_t jobs = std::max(1u, cores);
  if (requested > 0) jobs = std::min<std::size_t>(jobs, static_cast<std::size_t>(requested));
  jobs = std::min(jobs, std::max<std::size_t>(inputs, 1));
  return static_cast<unsigned>(jobs);
}

std::vector<std::string> ReportNames(const std::vector<std::string>& inputs, const std::string& report_dir,
                                     const std::vector<std::string>& also_read) {
  std::unordered_set<std::string> read;
  for (const auto* paths : {&inputs, &also_read}) {
    for (const std::string& path : *paths) {
      if (std::string id = FileIdentity(path); !id.empty()) read.insert(std::move(id));
    }
  }
  std::vector<std::string> names;
  std::set<std::string> used;
  for (const std::string& input : inputs) {
    const std::string base = fs::path(input).filename().string();
    std::string name = base + ".doc";
    std::string path = (fs::path(report_dir) / name).string();
    for (int k = 2; used.count(name) > 0 || read.count(FileIdentity(path)) > 0; ++k) {
      name = base + "-" + std::to_string(k) + ".doc";
      path = (fs::path(report_dir) / name).string();
    }
    used.insert(name);
    names.push_back(std::move(path));
  }
  return names;
}

}  // namespace lumek::front
