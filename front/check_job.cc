#include "front/check_job.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_set>

#include "front/output_file.h"
#include "front/output_paths.h"
#include "front/source_digest.h"
#include "run/document_file.h"
#include "run/file_formats.h"
#include "run/ocr_file.h"
#include "run/text_in_memory.h"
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
  void LineFindingsOn(const SourceLine& line, std::span<const Finding> findings) override {
    for (FindingSink* s : sinks_) s->LineFindings(line, findings);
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

}  // namespace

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
    if (request.open) {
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
  return RunManyJob(request, inputs, context, host, WorkerCount(request.jobs, inputs.size(), AllowedCores()));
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
  // The names avoid what the run reads; left to refuse are two names that
  // are one file (a link in the folder to another report), and the index
  // or the stream naming an input.
  std::vector<RunPath> writes;
  for (const std::string& report : out.reports) writes.push_back({report, msg::kRoleFolderReport.view()});
  writes.push_back({index_path, msg::kRoleIndex.view()});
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
  std::atomic<std::size_t> next{0};
  // Workers that already keep every core busy file their words in line:
  // a filing thread each would only take turns with them.
  const bool word_thread = workers == 1 || 2 * workers <= cores;
  const bool shared_loaded = context.shared != nullptr;
  const auto work = [&] {
    std::optional<LineChecker> checker;
    if (shared_loaded) {
      checker.emplace(*context.shared);
    } else {
      checker.emplace(request.dictionary_folder);
    }
    for (std::size_t i = next++; i < n && !host.StopRequested(); i = next++) {
      RunOptions options = request.run;
      options.source_kind = SourceKind::kTextFile;
      options.file_name = inputs[i];
      ReportTarget report(out.reports[i], request.report_encoding, request.temporaries);
      std::ostringstream part;
      std::unique_ptr<FindingSink> format_sink;
      if (streams) format_sink = request.format->make(part, inputs[i]);
      std::vector<FindingSink*> sinks;
      if (format_sink) sinks.push_back(format_sink.get());
      HostOfRun run_host(host, sinks);
      SinksOfRun run_sinks(sinks);
      CheckRun run(*checker, report.sink());
      run.SetWordThread(word_thread);
      RunResult result;
      double seconds = 0;
      if (TextFileMissing(inputs[i])) {
        result.outcome = RunOutcome::kSourceFailed;
        const std::string question = MissingFileQuestion(inputs[i]);
        result.status = Status::Error(question.substr(0, question.find('\r')));
      } else {
        const auto started = std::chrono::steady_clock::now();
        result = run.Run(options, run_host, &run_sinks);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      }
      if (format_sink && result.outcome != RunOutcome::kSourceFailed) {
        if (std::string digest; Sha256OfFile(inputs[i], &digest).ok()) format_sink->SourceDigest(digest);
      }
      for (FindingSink* s : sinks) s->Finish(result, seconds);
      if (!result.status.ok()) host.FileFailed(result.status.ToString());
      {
        std::lock_guard<std::mutex> lock(parts_mutex);
        out.files[i] = std::move(result);
        parts[i] = std::move(part).str();
        done[i] = true;
        for (; written < n && done[written]; ++written) {
          if (stream != nullptr) *stream << parts[written];
          std::string().swap(parts[written]);
        }
      }
      host.FileDone(i);
    }
  };
  std::vector<std::thread> threads;
  for (unsigned j = 1; j < workers; ++j) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  // The total over the files whose parts went out (all but after a Stop).
  if (streams && request.format->total != nullptr && stream != nullptr) {
    request.format->total(*stream, std::span<const std::string>(inputs.data(), written),
                          std::span<const RunResult>(out.files.data(), written));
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

unsigned AllowedCores() {
  // A set sized for any machine: CPU_SETSIZE (1024) is too small for some.
  const unsigned configured = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t count = std::max<std::size_t>(configured, CPU_SETSIZE);
  cpu_set_t* set = CPU_ALLOC(count);
  if (set == nullptr) return configured;
  const std::size_t size = CPU_ALLOC_SIZE(count);
  unsigned allowed = configured;
  if (sched_getaffinity(0, size, set) == 0) allowed = static_cast<unsigned>(CPU_COUNT_S(size, set));
  CPU_FREE(set);
  return std::max(1u, allowed);
}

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
