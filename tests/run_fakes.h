// Test doubles of the check run's seams: a report kept in memory (which can
// be told to fail) and a host that records what the run told it.
#ifndef LUMEK_TESTS_RUN_FAKES_H_
#define LUMEK_TESTS_RUN_FAKES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "run/host.h"
#include "run/report.h"
#include "tests/test_util.h"

namespace lumek::test {

class MemorySink : public ReportSink {
 public:
  std::string Create() override {
    if (!create_error.empty()) return create_error;
    created = true;
    bytes.clear();
    return {};
  }
  std::string Write(std::string_view data) override {
    if (bytes.size() + data.size() > fail_after) return "disk full";
    bytes.append(data);
    return {};
  }
  std::string Close() override {
    closed = true;
    return close_error;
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

// Records every call as one readable UTF-8 line ("caption: Работа...").
class FakeHost : public RunHost {
 public:
  void SetCaption(std::string_view text) override { Log("caption", text); }
  void SetApplicationTitle(std::string_view text) override { Log("title", text); }
  void ShowCaptionMessage(std::string_view text) override { Log("caption message", text); }
  void ProcessEvents() override {
    ++events;
    if (events == stop_at_event) stop = true;
  }
  bool StopRequested() const override { return stop; }
  void SetRunning(bool running) override { Log("running", running ? "1" : "0"); }
  bool AskOkCancel(std::string_view caption, std::string_view text) override {
    Log("ask", std::string(caption) + "|" + std::string(text));
    return answer_ok;
  }
  void ShowError(std::string_view text) override { Log("error", text); }
  void ShowMessage(std::string_view text) override { Log("message", text); }
  std::string ChooseFile(const std::string& current) override {
    Log("choose", current);
    return chosen_file;
  }
  void OpenDocument(const std::string& path) override { Log("open", path); }
  void Progress(std::int64_t line_no, std::int64_t line_count, std::int64_t problems, int percent) override {
    last_progress = {line_no, line_count, problems, percent};
  }

  // The calls whose kind is `kind`, texts only.
  std::vector<std::string> Calls(std::string_view kind) const {
    std::vector<std::string> out;
    for (const auto& [k, text] : log)
      if (k == kind) out.push_back(text);
    return out;
  }

  std::vector<std::pair<std::string, std::string>> log;  // kind, UTF-8 text
  int events = 0;
  int stop_at_event = -1;  // ProcessEvents call that presses Stop
  bool stop = false;
  bool answer_ok = false;
  std::string chosen_file;
  std::vector<std::int64_t> last_progress;

 private:
  void Log(std::string_view kind, std::string_view cp1251) { log.emplace_back(kind, U(cp1251)); }
};

}  // namespace lumek::test

#endif  // LUMEK_TESTS_RUN_FAKES_H_
