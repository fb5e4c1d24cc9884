// The check run's observer in a terminal: an optional progress bar on
// standard error, Ctrl+C as Stop, and the open document's retry question
// asked on the terminal.
#ifndef LUMEK_APP_TERMINAL_OBSERVER_H_
#define LUMEK_APP_TERMINAL_OBSERVER_H_

#include <chrono>
#include <csignal>
#include <string>
#include <string_view>

#include "run/check.h"

namespace lumek::cli {

class TerminalObserver : public RunObserver {
 public:
  // `interrupted` is set (to non-zero) by the SIGINT handler; it is read
  // once per line. `progress`: draw the bar (stderr is a terminal and not
  // --quiet).
  TerminalObserver(const volatile std::sig_atomic_t* interrupted, bool progress);

  void PhaseChanged(RunPhase phase) override;
  void Progress(const RunProgress& progress) override;
  bool StopRequested() override { return *interrupted_ != 0; }
  // Asked on the terminal when standard input and error are one (OK
  // retries); without a terminal its first line is printed as an error and
  // the answer is Cancel.
  bool RetryUnreadableParagraph() override;

  // Clears the bar, so that a message can follow on a line of its own.
  void ClearStatus();

 private:
  void Draw();

  const volatile std::sig_atomic_t* interrupted_;
  bool progress_;
  bool interactive_;
  bool status_shown_ = false;
  int percent_ = 0;
  std::string caption_;  // UTF-8
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace lumek::cli

#endif  // LUMEK_APP_TERMINAL_OBSERVER_H_
