// The check run's host in a terminal: errors on standard error in UTF-8,
// an optional progress bar on standard error, Ctrl+C as Stop, and the
// finished report handed to xdg-open on request.
#ifndef LUMEK_APP_TERMINAL_HOST_H_
#define LUMEK_APP_TERMINAL_HOST_H_

#include <csignal>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "run/host.h"

namespace lumek::cli {

class TerminalHost : public RunHost {
 public:
  // `interrupted` is set (to non-zero) by the SIGINT handler; it is read at
  // each ProcessEvents. `progress`: draw the bar (stderr is a terminal and
  // not --quiet). `open_report`: hand the finished report to xdg-open.
  TerminalHost(const volatile std::sig_atomic_t* interrupted, bool progress, bool open_report);

  void SetCaption(std::string_view text) override;
  void SetApplicationTitle(std::string_view) override {}
  void ShowCaptionMessage(std::string_view) override {}
  void ProcessEvents() override;
  bool StopRequested() const override { return stop_requested_; }
  void SetRunning(bool running) override;
  // The word processor's retry question ("Пауза") is asked on the terminal
  // when standard input and error are one (OK retries); any other question,
  // or any question without a terminal, prints its first line as an error
  // and is answered Cancel: the terminal cannot offer a file dialog.
  bool AskOkCancel(std::string_view caption, std::string_view text) override;
  void ShowError(std::string_view text) override;
  void ShowMessage(std::string_view text) override;
  std::string ChooseFile(const std::string&) override { return {}; }
  void OpenDocument(const std::string& path) override;
  void Progress(std::int64_t line_no, std::int64_t line_count, std::int64_t problem_count,
                int percent) override;

  // The dictionary failure message, printed once per host (one run).
  void ShowDictionaryFailure(std::string_view text);

 private:
  void Draw();
  void ClearStatus();

  const volatile std::sig_atomic_t* interrupted_;
  bool progress_;
  bool open_report_;
  bool interactive_;
  bool stop_requested_ = false;
  bool dictionary_failure_shown_ = false;
  bool status_shown_ = false;
  int percent_ = 0;
  std::string caption_;  // UTF-8
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace lumek::cli

#endif  // LUMEK_APP_TERMINAL_HOST_H_
