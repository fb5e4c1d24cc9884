// A run host for the sources' tests: answers the OK/Cancel questions from a
// script and records them; everything else does nothing.
#ifndef LUMEK_TESTS_SCRIPTED_HOST_H_
#define LUMEK_TESTS_SCRIPTED_HOST_H_

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "run/host.h"

namespace lumek::test {

// Answers from `answers` (Cancel once they run out); `on_ask` runs before each answer.
class ScriptedHost : public RunHost {
 public:
  std::deque<bool> answers;
  std::vector<std::string> questions;  // caption + "|" + text
  std::function<void()> on_ask;

  void SetCaption(std::string_view) override {}
  void SetApplicationTitle(std::string_view) override {}
  void ShowCaptionMessage(std::string_view) override {}
  void ProcessEvents() override {}
  bool StopRequested() const override { return false; }
  void SetRunning(bool) override {}
  bool AskOkCancel(std::string_view caption, std::string_view text) override {
    questions.push_back(std::string(caption) + "|" + std::string(text));
    if (on_ask) on_ask();
    if (answers.empty()) return false;
    const bool ok = answers.front();
    answers.pop_front();
    return ok;
  }
  void ShowError(std::string_view) override {}
  void ShowMessage(std::string_view) override {}
  std::string ChooseFile(const std::string&) override { return ""; }
  void OpenDocument(const std::string&) override {}
};

}  // namespace lumek::test

#endif  // LUMEK_TESTS_SCRIPTED_HOST_H_
