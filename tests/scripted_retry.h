// The open document's retry question for the sources' tests: answered from
// a script (Cancel once it runs out) and recorded. Pass it as std::ref.
#ifndef LUMEK_TESTS_SCRIPTED_RETRY_H_
#define LUMEK_TESTS_SCRIPTED_RETRY_H_

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "support/messages.h"

namespace lumek::test {

class ScriptedRetry {
 public:
  std::deque<bool> answers;
  std::vector<std::string> questions;  // caption + "|" + text, Windows-1251
  std::function<void()> on_ask;        // runs before each answer

  bool operator()() {
    questions.push_back(msg::kPauseCaption.str() + "|" + msg::kPauseText.str());
    if (on_ask) on_ask();
    if (answers.empty()) return false;
    const bool ok = answers.front();
    answers.pop_front();
    return ok;
  }
};

}  // namespace lumek::test

#endif  // LUMEK_TESTS_SCRIPTED_RETRY_H_
