// Files the words of every checked line into the run's word lists. Only the
// appendix reads those lists, at the end of the run, so on a machine with a
// second processor core the filing runs on a thread of its own, a batch of
// lines at a time, while the driver goes on checking; the lines are filed
// in their order either way, so the lists come out the same.
#ifndef LUMEK_RUN_WORD_COLLECTOR_H_
#define LUMEK_RUN_WORD_COLLECTOR_H_

#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "run/line_checks.h"
#include "run/options.h"
#include "support/cores.h"

namespace lumek {

class WordCollector {
 public:
  // `background` asks for the thread; it is used only where the process
  // may run on more than one core (AllowedCores). With a `budget`, only
  // once a spare core is taken from it: until then the lines are filed in
  // line, and a batch's worth later the collector looks again; the core
  // is given back when the collector ends. The budget outlives it.
  WordCollector(const RunOptions& options, bool background, CoreBudget* budget = nullptr);
  // Stops the thread without filing what is still queued.
  ~WordCollector();
  WordCollector(const WordCollector&) = delete;
  WordCollector& operator=(const WordCollector&) = delete;

  // Files the words of a trimmed line (a copy is taken). `line_no`, when
  // above 0, is the source's line it begins on (a paragraph of several
  // lines); 0: the lines are counted as they come.
  void Add(std::string_view line, std::int64_t line_no = 0);
  // Waits until every line added is filed and returns the lists (their
  // document_chars untouched). Rethrows what the filing threw, such as
  // std::bad_alloc. Add must not be called afterwards.
  RunWordLists& Finish();

  bool background() const { return worker_.joinable(); }
  // Keeps each word's first line and count (RunWordLists::seen); before the
  // first Add.
  void TrackWords() { lists_.track_words = true; }

 private:
  struct Batch {
    std::string text;                // the lines, one after another
    std::vector<std::size_t> ends;  // where each line ends in text
    std::vector<std::int64_t> line_nos;  // each line's Add line_no, when one was above 0
    void Clear() {
      text.clear();
      ends.clear();
      line_nos.clear();
    }
  };

  void Start();     // starts the thread
  void HandOver();  // queues current_ for the thread
  void Work();      // the thread's loop
  void File(const Batch& batch);

  const RunOptions options_;
  RunWordLists lists_;
  Batch current_;

  std::mutex mutex_;
  std::condition_variable queued_;  // a batch was queued, or the end
  std::condition_variable filed_;   // a batch was filed, or the thread ended
  std::deque<Batch> queue_;
  std::vector<Batch> spare_;        // filed batches, kept for their memory
  bool closing_ = false;            // no more batches will come
  bool abandon_ = false;            // stop without filing the rest
  std::exception_ptr failure_;
  CoreBudget* budget_ = nullptr;  // where the thread's core comes from, if anywhere
  bool waiting_ = false;          // for a spare core of the budget
  bool took_ = false;             // a core of the budget is this collector's
  std::size_t inline_lines_ = 0;  // filed in line since the budget was last asked
  std::thread worker_;
};

}  // namespace lumek

#endif  // LUMEK_RUN_WORD_COLLECTOR_H_
