// The texts the front ends show for a run, and when: the caption of a
// phase, the progress caption every tenth line ("20 / 153 Проблем: 4") and
// the application title when the percentage rose ("13% Проверка"). The
// engine reports phases and numbers only.
#ifndef LUMEK_FRONT_CAPTIONS_H_
#define LUMEK_FRONT_CAPTIONS_H_

#include <cstdint>
#include <string>

#include "run/check.h"

namespace lumek {

// What the front end shows: empty texts leave the caption or the title as
// they are; `message` shows `caption` in both as a caption message, which
// the window restores about eleven seconds later.
struct CaptionTexts {
  std::string caption;  // Windows-1251
  std::string title;    // Windows-1251
  bool message = false;
};

// The caption of a phase.
CaptionTexts CaptionFor(RunPhase phase);

// The progress caption of the numbers ("20 / 153 Проблем: 4"), Windows-1251.
std::string ProgressCaption(const RunProgress& progress);

// The percentage of the title: line_no * 100 / line_count rounded to the
// nearest integer, halves to the even neighbour. line_count must be > 0.
int ProgressPercent(std::int64_t line_no, std::int64_t line_count);

// The progress texts of one run, line after line: the caption every tenth
// line, the title when the percentage rose above the last shown (none
// before the first, so the first line sets it). One per run.
class ProgressCaptions {
 public:
  CaptionTexts For(const RunProgress& progress);
  // The percentage last shown; -1 before any.
  int percent() const { return percent_; }

 private:
  int percent_ = -1;
};

}  // namespace lumek

#endif  // LUMEK_FRONT_CAPTIONS_H_
