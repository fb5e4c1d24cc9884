// What a check run makes of one line as its source delivers it: the
// typography normalised, the control characters at its ends trimmed, the
// line checker's and the run's own checks, and every finding placed in
// columns of the line as it was read.
#ifndef LUMEK_RUN_LINE_STEP_H_
#define LUMEK_RUN_LINE_STEP_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/layout_marks.h"
#include "run/options.h"
#include "spell/finding.h"
#include "support/cp1251.h"
#include "support/offset_map.h"

namespace lumek {

class LineChecker;
class Suggester;

class LineStep {
 public:
  // `allowed` is AllowedChars(options); both outlive the step.
  LineStep(const RunOptions& options, const CharSet& allowed)
      : options_(options), allowed_(allowed), modern_allowed_(ModernAllowedChars(options)) {}

  // Checks one line as the source returned it (Windows-1251). Returns
  // CheckLine's result; the checker's texts are those of this line.
  // `columns` maps each byte of `line` to its character in the line as
  // read (null: one to one); `as_read` is that line (UTF-8; null: `line`
  // is all there is) and `note_references` the spans of `line` that are
  // references to notes: with every finding, merged() is what the checks
  // find in the line without its layout marks (run/layout_marks.h), under
  // the modern outputs' allowed characters, placed in the line as read.
  int Check(LineChecker& checker, std::string_view line, const OffsetMap* columns = nullptr,
            const std::string* as_read = nullptr, std::span<const ByteSpan> note_references = {});

  // Gives the checker's first pass the line as Check would give it (the
  // arguments as Check's): with every finding, a line with layout marks is
  // counted as it is for the classic check and without them for the
  // modern outputs' one.
  void CountWords(LineChecker& checker, std::string_view line, const OffsetMap* columns = nullptr,
                  const std::string* as_read = nullptr, std::span<const ByteSpan> note_references = {});

  // The line after NormalizeTypography, and that line trimmed: the text
  // the checks saw. Valid until the next Check.
  std::string_view normalized() const { return normalized_; }
  std::string_view checked() const { return checked_; }
  // The line checker's findings (when CheckLine found a problem), then the
  // run's own, placed in the line as read.
  const Findings& findings() const { return findings_; }
  // How many of findings() are the line checker's.
  std::size_t checker_findings() const { return checker_findings_; }
  // Whether findings() leaves out the line checker's findings (off by
  // default): on, it holds only the run's own, unplaced (columns of
  // checked()), for a run that writes only the classic report and counts
  // the findings with AddCounts.
  void SetCheckerFindingsCountedOnly(bool on) { counted_only_ = on; }
  // The number of the line's findings (the line checker's ones too), each
  // counted in *counts under its kind.
  std::int64_t AddCounts(KindCounts* counts) const;

  // Whether findings() keeps what the classic report hides (the checker
  // must be asked the same, LineChecker::SetEveryFinding); off by default.
  void SetEveryFinding(bool on) { every_ = on; }
  // With every finding: each finding gets its replacements from
  // `suggester` (null: none, the default); it outlives the step.
  void SetSuggester(Suggester* suggester) { suggester_ = suggester; }
  // With every finding: the findings of the modern outputs (findings() of
  // the line without its layout marks, the run's own checks under
  // ModernAllowedChars) with those whose places overlap merged into one
  // (MergeOverlapping), in the order of the columns. Empty otherwise.
  const Findings& merged() const { return merged_; }
  // The report lines of the run's own checks, in order.
  void RenderRunCheckLines(std::vector<std::string>* out) const;
  // How many report lines of the run's own checks count as problems.
  int RunCheckProblems() const;

 private:
  // Moves the places of `findings` from columns of `checked` (`normalized`
  // trimmed) to characters of the line as read: `normalized` is `made`
  // after NormalizeTypography, `made` is `line` itself or, with `to_line`,
  // made from it.
  void PlaceInLineAsRead(std::span<Finding> findings, std::string_view checked, std::string_view normalized,
                         std::string_view made, const OffsetMap* to_line, const OffsetMap* columns);
  // The modern findings of a line whose layout marks came out as clean_.
  void CheckWithoutMarks(LineChecker& checker, const OffsetMap* columns);
  // The modern findings' replacements, from `checked`, the line they were found in.
  void Suggest(std::string_view checked);

  const RunOptions& options_;
  const CharSet& allowed_;
  ModernAllowed modern_allowed_;
  std::string normalized_;
  std::string clean_;            // the line without its layout marks
  OffsetMap clean_to_line_;
  std::string clean_normalized_;
  Findings modern_;
  std::string_view checked_;
  Findings findings_;
  Findings merged_;
  bool every_ = false;
  bool counted_only_ = false;
  // The checker whose findings findings() leaves out, when it does.
  const LineChecker* counted_checker_ = nullptr;
  Suggester* suggester_ = nullptr;
  std::size_t checker_findings_ = 0;
  OffsetMap origins_;
};

}  // namespace lumek

#endif  // LUMEK_RUN_LINE_STEP_H_
