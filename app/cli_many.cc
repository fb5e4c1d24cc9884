// lumek-cli check on several inputs: files and folders, one report each in
// --report-dir, checked by --jobs workers (front/check_job.h), with a
// progress bar over the files on a terminal.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "app/cli.h"
#include "front/check_job.h"
#include "run/check.h"
#include "spell/dictionaries.h"
#include "support/cp1251.h"
#include "support/messages.h"
#include "support/plural.h"

namespace lumek::cli {
namespace {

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
  explicit ManyProgress(bool shown) : shown_(shown) {}
  void SetFiles(std::size_t files) { files_ = files; }
  void AddLine() {
    // Every worker's every line: a bar nobody sees counts nothing, so that
    // the workers do not take the counter's cache line from each other.
    if (!shown_) return;
    lines_.fetch_add(1, std::memory_order_relaxed);
    Draw(false);
  }
  void FileDone() {
    ++done_;
    Draw(true);
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLocked();
  }
  // A message on a line of its own, the bar cleared first.
  void Message(std::string_view utf8) {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLocked();
    std::fprintf(stderr, "lumek-cli: %.*s\n", static_cast<int>(utf8.size()), utf8.data());
  }

 private:
  void ClearLocked() {
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }
  void Draw(bool now) {
    if (!shown_) return;
    const auto t = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!now && t - last_ < std::chrono::milliseconds(100)) return;
    last_ = t;
    // "3 / 21 файла": of 21 files, in the genitive of the total.
    const std::string_view files = PluralForm(static_cast<std::int64_t>(files_), "файла", "файлов", "файлов");
    std::fprintf(stderr, "\r%zu / %zu %.*s, строк: %lld\033[K", done_.load(), files_, static_cast<int>(files.size()),
                 files.data(), static_cast<long long>(lines_.load()));
    drawn_ = true;
  }

  std::size_t files_ = 0;
  bool shown_;
  std::atomic<std::size_t> done_{0};
  std::atomic<long long> lines_{0};
  std::mutex mutex_;
  std::chrono::steady_clock::time_point last_{};
  bool drawn_ = false;
};

// The terminal as the host of every worker's runs.
class ManyHost : public front::JobHost {
 public:
  ManyHost(const volatile std::sig_atomic_t* interrupted, ManyProgress& progress)
      : interrupted_(interrupted), progress_(progress) {}
  void PhaseChanged(RunPhase) override {}
  void Progress(const RunProgress&) override { progress_.AddLine(); }
  bool StopRequested() override { return *interrupted_ != 0; }
  bool RetryUnreadableParagraph() override { return false; }
  void FilesKnown(std::size_t count) override { progress_.SetFiles(count); }
  void FileDone(std::size_t) override { progress_.FileDone(); }
  void FileFailed(std::string_view message) override { progress_.Message(Cp1251ToUtf8(message)); }
  // Every file's run tells it; the user is told once per process.
  void DictionariesFailed(const Status& status) override {
    if (!dictionary_failure_shown_.exchange(true)) progress_.Message(Cp1251ToUtf8(status.message()));
  }

 private:
  const volatile std::sig_atomic_t* interrupted_;
  ManyProgress& progress_;
  std::atomic<bool> dictionary_failure_shown_{false};
};

}  // namespace

int RunCheckMany(const front::CheckRequest& request, const CheckOptions& given,
                 const volatile std::sig_atomic_t* interrupted) {
  ManyProgress progress(!given.quiet && isatty(STDERR_FILENO) == 1);
  ManyHost host(interrupted, progress);
  front::JobContext context;
  context.standard_output = &std::cout;
  context.data_folder = request.run.data_folder;
  context.exit_status = [&](const RunResult& result) { return StatusOfRun(result, given.fail_on_findings); };
  // The dictionaries are loaded once for every worker and file. When they
  // cannot be, each worker's own checker tries, fails and says so per file
  // as a single run would.
  Dictionaries shared(request.dictionary_folder);
  if (shared.Load().ok()) context.shared = &shared;
  const front::JobResult job = front::RunCheckJob(request, context, host);
  progress.Clear();
  switch (job.stage) {
    case front::JobStage::kRefused:
      PrintError(Cp1251ToUtf8(job.status.message()));
      return kExitUsage;
    case front::JobStage::kNoReportDir:
      PrintError("--report-dir " + given.report_dir + Utf8Of(msg::kCannotMakeReportDir));
      return kExitFailure;
    case front::JobStage::kRan:
      break;
    default:
      PrintError(Cp1251ToUtf8(job.status.ToString()));
      return kExitFailure;
  }
  int worst = kExitOk;
  const auto note = [&](int status) {
    if (Severity(status) > Severity(worst)) worst = status;
  };
  for (std::size_t i = 0; i < job.checked; ++i) note(StatusOfRun(job.files[i], given.fail_on_findings));
  for (const Status* s : {&job.output_status, &job.index_status}) {
    if (!s->ok()) {
      PrintError(Cp1251ToUtf8(s->ToString()));
      note(kExitFailure);
    }
  }
  if (*interrupted != 0) note(kExitInterrupted);
  return worst;
}

}  // namespace lumek::cli
