// Test doubles of the check run's seams: a report kept in memory (which can
// be told to fail) and an observer that records what a front end would show.
#ifndef LUMEK_TESTS_RUN_FAKES_H_
#define LUMEK_TESTS_RUN_FAKES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "front/captions.h"
#include "run/check.h"
#include "run/report.h"
#include "support/messages.h"
#include "tests/test_util.h"

namespace lumek::test {

class MemorySink : public ReportSink {
 public:
  Status Create() override {
    if (!create_error.empty()) return Status::Error(create_error);
    created = true;
    bytes.clear();
    return Status::Ok();
  }
  Status Write(std::string_view data) override {
    if (bytes.size() + data.size() > fail_after) return Status::Error("disk full");
    bytes.append(data);
    return Status::Ok();
  }
  Status Close() override {
    closed = true;
    return close_error.empty() ? Status::Ok() : Status::Error(close_error);
  }
  std::string path() const override { return name; }

  std::string bytes;
  std::string name = "/reports/Report.doc";
  std::string create_error;            // non-empty: Create fails
  std::string close_error;             // non-empty: Close fails
  std::size_t fail_after = SIZE_MAX;   // writes past this many bytes fail
  bool created = false;
  bool closed = false;
};

// Records, as readable UTF-8 lines, the caption and title texts a front end
// would show (through CaptionFor and ProgressCaptions) and when the running layout begins.
class FakeObserver : public RunObserver {
 public:
  void PhaseChanged(RunPhase phase) override {
    Show(CaptionFor(phase));
    if (phase == RunPhase::kRunning) log.emplace_back("running", "1");
  }
  void Progress(const RunProgress& progress) override {
    Show(captions_.For(progress));
    last_progress = {progress.line_no, progress.line_count, progress.problems, captions_.percent()};
  }
  bool StopRequested() override {
    ++polls;
    if (polls == stop_at_poll) stop = true;
    return stop;
  }
  bool RetryUnreadableParagraph() override {
    log.emplace_back("ask", U(msg::kPauseCaption.str()));
    return retry;
  }
  void DictionariesFailed(const Status& status) override { log.emplace_back("dictionaries", U(status.message())); }

  // The calls whose kind is `kind`, texts only.
  std::vector<std::string> Calls(std::string_view kind) const {
    std::vector<std::string> out;
    for (const auto& [k, text] : log)
      if (k == kind) out.push_back(text);
    return out;
  }

  std::vector<std::pair<std::string, std::string>> log;  // kind, UTF-8 text
  int polls = 0;
  int stop_at_poll = -1;  // the StopRequested call that presses Stop
  bool stop = false;
  bool retry = false;
  std::vector<std::int64_t> last_progress;

 private:
  ProgressCaptions captions_;
  void Show(const CaptionTexts& texts) {
    if (!texts.caption.empty()) log.emplace_back(texts.message ? "caption message" : "caption", U(texts.caption));
    if (!texts.title.empty()) log.emplace_back("title", U(texts.title));
  }
};

}  // namespace lumek::test

#endif  // LUMEK_TESTS_RUN_FAKES_H_
