#include "app/terminal_host.h"

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/cli.h"
#include "app/terminal_question.h"
#include "support/cp1251.h"
#include "support/messages.h"

extern char** environ;

namespace lumek::cli {
namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

TerminalHost::TerminalHost(const volatile std::sig_atomic_t* interrupted, bool progress, bool open_report)
    : interrupted_(interrupted),
      progress_(progress),
      open_report_(open_report),
      interactive_(isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1) {}

void TerminalHost::SetCaption(std::string_view text) {
  // The progress caption ("20 / 153 Проблем: 4", the only one that begins
  // with a digit) is drawn by Progress, at a pace a terminal can follow.
  if (!progress_ || text.empty() || IsDigit(text.front())) return;
  caption_ = Cp1251ToUtf8(text);
  Draw();
}

void TerminalHost::ProcessEvents() {
  if (*interrupted_ != 0) stop_requested_ = true;
}

void TerminalHost::SetRunning(bool running) {
  if (!running) ClearStatus();
}

bool TerminalHost::AskOkCancel(std::string_view caption, std::string_view text) {
  if (interactive_ && caption == msg::kPauseCaption.view()) {
    ClearStatus();
    return AskOnTerminal(std::cin, std::cerr, caption, text);
  }
  ShowError(text.substr(0, text.find('\r')));
  return false;
}

void TerminalHost::ShowError(std::string_view text) {
  ClearStatus();
  PrintError(Cp1251ToUtf8(text));
}

void TerminalHost::ShowMessage(std::string_view text) {
  ClearStatus();
  PrintError(Cp1251ToUtf8(text));
}

void TerminalHost::ShowDictionaryFailure(std::string_view text) {
  if (dictionary_failure_shown_) return;
  dictionary_failure_shown_ = true;
  ShowMessage(text);
}

void TerminalHost::OpenDocument(const std::string& path) {
  if (!open_report_) return;
  // An absolute path, so that a report named like an option ("-x.doc")
  // reaches xdg-open as a file; no shell is involved.
  char resolved[PATH_MAX];
  const std::string absolute = realpath(path.c_str(), resolved) != nullptr ? resolved : path;
  char program[] = "xdg-open";
  std::string argument = absolute;
  char* argv[] = {program, argument.data(), nullptr};
  pid_t pid;
  const int error = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (error != 0) PrintError(std::string("cannot run xdg-open: ") + std::strerror(error));
}

void TerminalHost::Progress(std::int64_t line_no, std::int64_t line_count, std::int64_t problem_count,
                            int percent) {
  if (!progress_) return;
  const auto now = std::chrono::steady_clock::now();
  if (line_no != line_count && status_shown_ && now - last_draw_ < kRedrawInterval) return;
  percent_ = percent < 0 ? 0 : percent;
  std::string numbers = std::to_string(line_no) + " / " + std::to_string(line_count);
  numbers += msg::kProblems.view();
  numbers += std::to_string(problem_count);
  caption_ = Cp1251ToUtf8(numbers);
  Draw();
}

void TerminalHost::Draw() {
  const int filled = std::min(percent_, 100) * kBarWidth / 100;
  std::string line = "\r[";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  line += "] ";
  line += std::to_string(percent_);
  line += "%  ";
  line += caption_;
  line += "\033[K";
  std::cerr << line << std::flush;
  status_shown_ = true;
  last_draw_ = std::chrono::steady_clock::now();
}

void TerminalHost::ClearStatus() {
  if (!status_shown_) return;
  std::cerr << "\r\033[K" << std::flush;
  status_shown_ = false;
}

}  // namespace lumek::cli
