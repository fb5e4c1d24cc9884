#include "front/captions.h"

#include "support/messages.h"

namespace lumek {

CaptionTexts CaptionFor(RunPhase phase) {
  switch (phase) {
    case RunPhase::kConnecting:
      return {msg::kConnecting.str(), {}, false};
    case RunPhase::kOpening:
      return {msg::kOpening.str(), {}, false};
    case RunPhase::kConverting:
      return {msg::kConverting.str(), {}, false};
    case RunPhase::kRunning:
      return {msg::kWorking.str(), {}, false};
    case RunPhase::kAppendix:
      return {msg::kAppendixCaption.str(), {}, false};
    case RunPhase::kOpeningReport:
      return {msg::kOpeningReport.str(), {}, false};
    case RunPhase::kDone:
      return {msg::kDone.str(), {}, true};
    case RunPhase::kReportBusy:
      return {msg::kCloseReport.str(), {}, true};
  }
  return {};
}

std::string ProgressCaption(const RunProgress& p) {
  std::string out = std::to_string(p.line_no);
  out += " / ";
  out += std::to_string(p.line_count);
  out += msg::kProblems.view();
  out += std::to_string(p.problems);
  return out;
}

int ProgressPercent(std::int64_t line_no, std::int64_t line_count) {
  const std::int64_t scaled = line_no * 100;
  std::int64_t p = scaled / line_count;
  const std::int64_t twice_rest = 2 * (scaled % line_count);
  if (twice_rest > line_count || (twice_rest == line_count && p % 2 != 0)) ++p;
  return static_cast<int>(p);
}

CaptionTexts ProgressCaptions::For(const RunProgress& progress) {
  CaptionTexts texts;
  if (progress.line_no % 10 == 0) texts.caption = ProgressCaption(progress);
  // A file that grew after it was counted must not divide by zero.
  if (progress.line_count > 0) {
    const int percent = ProgressPercent(progress.line_no, progress.line_count);
    if (percent > percent_) {
      percent_ = percent;
      texts.title = std::to_string(percent) + msg::kCheckingTitle.str();
    }
  }
  return texts;
}

}  // namespace lumek
