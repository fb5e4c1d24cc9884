#include "run/word_collector.h"

#include <utility>

namespace lumek {
namespace {

// A batch is handed over when it holds this much text or this many lines:
// large enough that the hand-over costs nothing next to the filing, small
// enough that the queue stays a few hundred kilobytes.
constexpr std::size_t kBatchBytes = 128 * 1024;
constexpr std::size_t kBatchLines = 2048;
// Batches waiting for the thread at most; the driver waits beyond that, so
// memory stays flat however long the text.
constexpr std::size_t kMaxQueued = 4;

}  // namespace

WordCollector::WordCollector(const RunOptions& options, bool background, CoreBudget* budget)
    : options_(options), budget_(budget) {
  if (!background || AllowedCores() < 2) return;
  if (budget_ == nullptr) {
    Start();
  } else if (budget_->TryTake()) {
    took_ = true;
    Start();
  } else {
    waiting_ = true;
  }
}

WordCollector::~WordCollector() {
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
      abandon_ = true;
    }
    queued_.notify_one();
    worker_.join();
  }
  if (took_) budget_->Give();
}

void WordCollector::Start() {
  worker_ = std::thread([this] { Work(); });
}

void WordCollector::Add(std::string_view line, std::int64_t line_no) {
  if (!worker_.joinable()) {
    if (line_no > 0) lists_.lines_filed = line_no - 1;
    CollectLineWords(line, options_, &lists_);
    // Every line so far is filed: the thread, started now, goes on from here.
    if (waiting_ && ++inline_lines_ >= kBatchLines) {
      inline_lines_ = 0;
      if (budget_->Any() && budget_->TryTake()) {
        took_ = true;
        waiting_ = false;
        Start();
      }
    }
    return;
  }
  current_.text += line;
  current_.ends.push_back(current_.text.size());
  if (line_no > 0) {
    current_.line_nos.resize(current_.ends.size());
    current_.line_nos.back() = line_no;
  }
  if (current_.text.size() >= kBatchBytes || current_.ends.size() >= kBatchLines) HandOver();
}

void WordCollector::HandOver() {
  std::unique_lock<std::mutex> lock(mutex_);
  filed_.wait(lock, [this] { return queue_.size() < kMaxQueued || failure_; });
  if (failure_) {
    current_.Clear();  // the run will fail at Finish; nothing more is filed
    return;
  }
  queue_.push_back(std::move(current_));
  if (spare_.empty()) {
    current_ = Batch();
  } else {
    current_ = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  queued_.notify_one();
}

RunWordLists& WordCollector::Finish() {
  if (worker_.joinable()) {
    if (!current_.ends.empty()) HandOver();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    queued_.notify_one();
    worker_.join();
    if (took_) {
      took_ = false;
      budget_->Give();
    }
    if (failure_) std::rethrow_exception(failure_);
  }
  waiting_ = false;
  return lists_;
}

void WordCollector::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return !queue_.empty() || closing_; });
    if (abandon_ || queue_.empty()) return;
    Batch batch = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      File(batch);
    } catch (...) {
      lock.lock();
      failure_ = std::current_exception();
      filed_.notify_all();
      return;
    }
    batch.Clear();
    lock.lock();
    spare_.push_back(std::move(batch));
    filed_.notify_all();
  }
}

void WordCollector::File(const Batch& batch) {
  const std::string_view text = batch.text;
  std::size_t start = 0;
  for (std::size_t i = 0; i < batch.ends.size(); ++i) {
    if (i < batch.line_nos.size() && batch.line_nos[i] > 0) lists_.lines_filed = batch.line_nos[i] - 1;
    CollectLineWords(text.substr(start, batch.ends[i] - start), options_, &lists_);
    start = batch.ends[i];
  }
}

}  // namespace lumek
