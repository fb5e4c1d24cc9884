#include "app/terminal_observer.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "app/cli.h"
#include "app/terminal_question.h"
#include "front/captions.h"
#include "support/cp1251.h"
#include "support/messages.h"

namespace lumek::cli {
namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

TerminalObserver::TerminalObserver(const volatile std::sig_atomic_t* interrupted, bool progress)
    : interrupted_(interrupted),
      progress_(progress),
      interactive_(isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1) {}

void TerminalObserver::PhaseChanged(RunPhase phase) {
  if (!progress_) return;
  caption_ = Cp1251ToUtf8(CaptionFor(phase).caption);
  Draw();
}

void TerminalObserver::Progress(const RunProgress& progress) {
  if (!progress_) return;
  // Redrawn at a pace a terminal can follow, and at the last line.
  const auto now = std::chrono::steady_clock::now();
  if (progress.line_no != progress.line_count && status_shown_ && now - last_draw_ < kRedrawInterval) return;
  // The bar shows the numbers of every line it draws.
  percent_ = progress.line_count > 0 ? ProgressPercent(progress.line_no, progress.line_count) : 0;
  caption_ = Cp1251ToUtf8(ProgressCaption(progress));
  Draw();
}

bool TerminalObserver::RetryUnreadableParagraph() {
  ClearStatus();
  if (interactive_) return AskOnTerminal(std::cin, std::cerr, msg::kPauseCaption, msg::kPauseText);
  const std::string_view text = msg::kPauseText.view();
  PrintError(Cp1251ToUtf8(text.substr(0, text.find('\r'))));
  return false;
}

void TerminalObserver::Draw() {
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

void TerminalObserver::ClearStatus() {
  if (!status_shown_) return;
  std::cerr << "\r\033[K" << std::flush;
  status_shown_ = false;
}

}  // namespace lumek::cli
