// lumek-cli check on several inputs: files and folders, one report each in
// --report-dir, checked by --jobs workers.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "app/cli.h"
#include "app/output_paths.h"
#include "run/check.h"
#include "run/report.h"
#include "spell/dictionaries.h"
#include "spell/spell.h"
#include "support/cp1251.h"
#include "support/messages.h"
#include "support/replace_file.h"

namespace lumek::cli {
namespace {

namespace fs = std::filesystem;

// The endings of the files a folder's walk checks (any letter case). A
// ".doc" or ".rtf" is then read by its content: a Word 97-2003 or RTF
// document through the office, a plain text (a report) as a text.
constexpr const char* kCheckedEndings[] = {".txt",  ".docx", ".docm", ".dotx",    ".dotm", ".odt",
                                           ".fodt", ".fb2",  ".epub", ".fb2.zip", ".doc",  ".rtf"};

bool CheckedByEnding(const std::string& name) {
  for (const char* ending : kCheckedEndings) {
    const std::string_view e(ending);
    if (name.size() > e.size() && EqualIgnoringAsciiCase(std::string_view(name).substr(name.size() - e.size()), e))
      return true;
  }
  return false;
}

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
    if (it->is_regular_file(error) && CheckedByEnding(name)) files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The rank of an exit status in "the worst wins".
int Severity(int status) {
  switch (status) {
    case kExitInterrupted:
      return 5;
    case kExitFailure:
      return 4;
    case kExitNoDictionaries:
      return 3;
    case kExitFindings:
      return 2;
    default:
      return status == kExitOk ? 0 : 1;
  }
}

// The progress of all workers on one status line: files done, lines read.
class ManyProgress {
 public:
  ManyProgress(std::size_t files, bool shown) : files_(files), shown_(shown) {}
  void AddLine() {
    lines_.fetch_add(1, std::memory_order_relaxed);
    Draw(false);
  }
  void FileDone() {
    ++done_;
    Draw(true);
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }
  std::mutex& mutex() { return mutex_; }
  // Called with mutex() held, before a message.
  void ClearLocked() {
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }

 private:
  void Draw(bool now) {
    if (!shown_) return;
    const auto t = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!now && t - last_ < std::chrono::milliseconds(100)) return;
    last_ = t;
    std::fprintf(stderr, "\r%zu / %zu файлов, строк: %lld\033[K", done_.load(), files_,
                 static_cast<long long>(lines_.load()));
    drawn_ = true;
  }

  std::size_t files_;
  bool shown_;
  std::atomic<std::size_t> done_{0};
  std::atomic<long long> lines_{0};
  std::mutex mutex_;
  std::chrono::steady_clock::time_point last_{};
  bool drawn_ = false;
};

class WorkerObserver : public RunObserver {
 public:
  WorkerObserver(const volatile std::sig_atomic_t* interrupted, ManyProgress& progress)
      : interrupted_(interrupted), progress_(progress) {}
  void PhaseChanged(RunPhase) override {}
  void Progress(const RunProgress&) override { progress_.AddLine(); }
  bool StopRequested() override { return *interrupted_ != 0; }
  bool RetryUnreadableParagraph() override { return false; }

 private:
  const volatile std::sig_atomic_t* interrupted_;
  ManyProgress& progress_;
};

}  // namespace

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

bool ChecksMany(const CheckOptions& given) { return given.files.size() > 1 || !given.report_dir.empty(); }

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
    for (int n = 2; used.count(name) > 0 || read.count(FileIdentity(path)) > 0; ++n) {
      name = base + "-" + std::to_string(n) + ".doc";
      path = (fs::path(report_dir) / name).string();
    }
    used.insert(name);
    names.push_back(std::move(path));
  }
  return names;
}

int RunCheckMany(const CheckOptions& given, const RunOptions& options, const volatile std::sig_atomic_t* interrupted) {
  if (given.report_dir.empty()) {
    PrintError(Utf8Of(msg::kManyNeedReportDir));
    return kExitUsage;
  }
  if (!given.report.empty()) {
    PrintError(Utf8Of(msg::kReportAndReportDirExclude));
    return kExitUsage;
  }
  std::vector<std::string> inputs;
  for (const std::string& arg : given.files) {
    if (arg == "-") {
      PrintError(Utf8Of(msg::kStandardInputAlone));
      return kExitUsage;
    }
    std::error_code error;
    if (fs::is_directory(arg, error)) {
      std::vector<std::string> walked = WalkFolder(arg, given.report_dir);
      inputs.insert(inputs.end(), walked.begin(), walked.end());
    } else {
      inputs.push_back(arg);  // a missing one fails in its turn
    }
  }
  std::error_code error;
  fs::create_directories(given.report_dir, error);
  if (!fs::is_directory(given.report_dir, error)) {
    PrintError("--report-dir " + given.report_dir + Utf8Of(msg::kCannotMakeReportDir));
    return kExitFailure;
  }
  const std::vector<RunPath> reads = FilesTheRunReads(given, options.accept_file, inputs);
  std::vector<std::string> also_read;
  for (std::size_t k = inputs.size(); k < reads.size(); ++k) also_read.push_back(reads[k].path);
  const std::vector<std::string> reports = ReportNames(inputs, given.report_dir, also_read);
  // The names avoid what the run reads; left to refuse are two names that
  // are one file (a link in the folder to another report).
  std::vector<RunPath> writes;
  for (const std::string& report : reports) writes.push_back({report, msg::kRoleFolderReport.view()});
  if (Status s = CheckOutputPaths(reads, writes); !s.ok()) {
    PrintError(Cp1251ToUtf8(s.message()));
    return kExitUsage;
  }

  const unsigned cores = AllowedCores();
  const unsigned jobs = WorkerCount(given.jobs, inputs.size(), cores);
  RemoveStaleTemporaries(reports);  // what a run killed earlier left
  ManyProgress progress(inputs.size(), !given.quiet && isatty(STDERR_FILENO) == 1);
  std::atomic<std::size_t> next{0};
  std::atomic<int> worst{kExitOk};
  bool dictionary_failure_shown = false;  // once per process, under progress.mutex()
  const auto note = [&](int status) {
    int seen = worst.load();
    while (Severity(status) > Severity(seen) && !worst.compare_exchange_weak(seen, status)) {
    }
  };
  const MessageSink show_dictionary_failure = [&](std::string_view message) {
    std::lock_guard<std::mutex> lock(progress.mutex());
    if (dictionary_failure_shown) return;
    dictionary_failure_shown = true;
    progress.ClearLocked();
    std::fprintf(stderr, "lumek-cli: %s\n", Cp1251ToUtf8(message).c_str());
  };
  // The dictionaries are loaded once for every worker and file. When they
  // cannot be, each worker's own checker tries, fails and says so per file
  // as a single run would.
  Dictionaries shared(DictionaryFolder(given.dict_dir), nullptr);
  const bool shared_loaded = shared.Load().ok();
  // Workers that already keep every core busy file their words in line:
  // a filing thread each would only take turns with them.
  const bool word_thread = jobs == 1 || 2 * jobs <= cores;
  const auto work = [&] {
    std::optional<LineChecker> checker;
    if (shared_loaded) {
      checker.emplace(shared);
    } else {
      checker.emplace(DictionaryFolder(given.dict_dir), show_dictionary_failure);
    }
    WorkerObserver observer(interrupted, progress);
    for (std::size_t i = next++; i < inputs.size() && *interrupted == 0; i = next++) {
      RunOptions file_options = options;
      file_options.file_name = inputs[i];
      FileReportSink sink(reports[i]);
      sink.SetTemporaryRegistry(given.temporaries);
      CheckRun run(*checker, sink);
      run.SetWordThread(word_thread);
      RunResult result;
      if (TextFileMissing(inputs[i])) {
        result.outcome = RunOutcome::kSourceFailed;
        const std::string question = MissingFileQuestion(inputs[i]);
        result.status = Status::Error(question.substr(0, question.find('\r')));
      } else {
        result = run.Run(file_options, observer);
      }
      note(StatusOfRun(result, given.fail_on_findings));
      if (!result.status.ok()) {
        std::lock_guard<std::mutex> lock(progress.mutex());
        progress.ClearLocked();
        std::fprintf(stderr, "lumek-cli: %s\n", Cp1251ToUtf8(result.status.ToString()).c_str());
      }
      progress.FileDone();
    }
  };
  std::vector<std::thread> workers;
  for (unsigned j = 1; j < jobs; ++j) workers.emplace_back(work);
  work();
  for (std::thread& t : workers) t.join();
  progress.Clear();
  if (*interrupted != 0) note(kExitInterrupted);
  return worst.load();
}

}  // namespace lumek::cli
