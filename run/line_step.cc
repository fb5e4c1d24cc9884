#include "run/line_step.h"

#include <algorithm>

#include "run/line_checks.h"
#include "spell/spell.h"
#include "spell/suggest.h"
#include "support/typography.h"

namespace lumek {

int LineStep::Check(LineChecker& checker, std::string_view line, const OffsetMap* columns,
                    const std::string* as_read, std::span<const ByteSpan> note_references) {
  // A line with layout marks is checked twice: without them for the
  // modern outputs, then as it is for the classic report, whose texts the
  // checker keeps. Every other line serves both with one check.
  const bool marks = every_ && RemoveLayoutMarks(line, as_read, columns, note_references, &clean_, &clean_to_line_);
  if (marks) CheckWithoutMarks(checker, columns);
  const bool every = every_ && !marks;
  if (marks) checker.SetEveryFinding(false);
  normalized_.assign(line);
  NormalizeTypography(&normalized_);
  checked_ = TrimControl(normalized_);
  const int result = checker.CheckLine(checked_, static_cast<int>(options_.dictionary_level),
                                       static_cast<int>(options_.typo_count));
  if (marks) checker.SetEveryFinding(true);
  findings_.clear();
  // The checker's findings count only where its texts reach the report;
  // every finding wanted, also those of a line the classic report passes
  // over (a misreading's later place).
  const bool checker_counts = result > 0 || (every && result == 0);
  const bool counted_only = counted_only_ && !every_;
  counted_checker_ = counted_only && checker_counts ? &checker : nullptr;
  if (checker_counts && !counted_only) findings_ = checker.LastFindings();
  checker_findings_ = findings_.size();
  LineCheckFindings(checked_, options_, allowed_, &findings_, every);
  if (counted_only) return result;
  if (every) {
    // The run's own checks again under the modern outputs' characters.
    modern_.assign(findings_.begin(), findings_.begin() + static_cast<std::ptrdiff_t>(checker_findings_));
    LineCheckFindings(checked_, options_, modern_allowed_.chars, &modern_, true, modern_allowed_.numbers_quiet);
    Suggest(checked_);
    if (!modern_.empty()) PlaceInLineAsRead(modern_, checked_, normalized_, line, nullptr, columns);
  }
  if (!findings_.empty()) PlaceInLineAsRead(findings_, checked_, normalized_, line, nullptr, columns);
  if (every_) {
    merged_ = modern_;
    MergeOverlapping(&merged_);
  }
  return result;
}

void LineStep::CheckWithoutMarks(LineChecker& checker, const OffsetMap* columns) {
  clean_normalized_.assign(clean_);
  NormalizeTypography(&clean_normalized_);
  const std::string_view checked = TrimControl(clean_normalized_);
  const int result = checker.CheckLineUncounted(checked, static_cast<int>(options_.dictionary_level),
                                                static_cast<int>(options_.typo_count));
  modern_.clear();
  if (result >= 0) modern_ = checker.LastFindings();
  LineCheckFindings(checked, options_, modern_allowed_.chars, &modern_, true, modern_allowed_.numbers_quiet);
  Suggest(checked);
  if (!modern_.empty()) PlaceInLineAsRead(modern_, checked, clean_normalized_, clean_, &clean_to_line_, columns);
}

void LineStep::Suggest(std::string_view checked) {
  if (suggester_ == nullptr) return;
  for (Finding& f : modern_) suggester_->Suggest(checked, f, &f.replacements);
}

void LineStep::CountWords(LineChecker& checker, std::string_view line, const OffsetMap* columns,
                          const std::string* as_read, std::span<const ByteSpan> note_references) {
  const bool marks = every_ && RemoveLayoutMarks(line, as_read, columns, note_references, &clean_, &clean_to_line_);
  normalized_.assign(line);
  NormalizeTypography(&normalized_);
  checker.CountWordsAhead(TrimControl(normalized_), marks ? AheadCount::kClassic : AheadCount::kBoth);
  if (!marks) return;
  clean_normalized_.assign(clean_);
  NormalizeTypography(&clean_normalized_);
  checker.CountWordsAhead(TrimControl(clean_normalized_), AheadCount::kModern);
}

void LineStep::PlaceInLineAsRead(std::span<Finding> findings, std::string_view checked,
                                 std::string_view normalized, std::string_view made, const OffsetMap* to_line,
                                 const OffsetMap* columns) {
  // Column c of the checked line is byte trim + c - 1 of the normalised
  // line, which came from byte origins_.Source(...) of the made line, which
  // came from byte to_line->Source(...) of the source's line, which stands
  // for character columns->Source(...) of the line as read.
  TypographyOrigins(made, &origins_);
  const std::size_t trim = static_cast<std::size_t>(checked.data() - normalized.data());
  const auto as_read = [&](std::size_t normalized_byte) {
    std::size_t byte = origins_.Source(normalized_byte);
    if (to_line != nullptr) byte = to_line->Source(byte);
    return columns != nullptr ? columns->Source(byte) : byte;
  };
  for (Finding& f : findings) {
    if (f.column <= 0) continue;
    const std::size_t first = trim + static_cast<std::size_t>(f.column) - 1;
    const std::size_t last = first + static_cast<std::size_t>(std::max(f.length, 1)) - 1;
    const std::size_t from = as_read(first);
    f.column = static_cast<int>(from) + 1;
    f.length = f.length == 0 ? 0 : static_cast<int>(as_read(last) - from) + 1;
    for (Replacement& r : f.replacements) {
      const std::size_t r_first = trim + static_cast<std::size_t>(r.column) - 1;
      const std::size_t r_from = as_read(r_first);
      const std::size_t r_last = as_read(r_first + static_cast<std::size_t>(std::max(r.length, 1)) - 1);
      r.column = static_cast<int>(r_from) + 1;
      r.length = r.length == 0 ? 0 : static_cast<int>(r_last - r_from) + 1;
    }
  }
}

std::int64_t LineStep::AddCounts(KindCounts* counts) const {
  for (const Finding& f : findings_) ++(*counts)[static_cast<std::size_t>(f.kind)];
  std::int64_t count = static_cast<std::int64_t>(findings_.size());
  if (counted_checker_ != nullptr) count += static_cast<std::int64_t>(counted_checker_->AddLastCounts(counts));
  return count;
}

void LineStep::RenderRunCheckLines(std::vector<std::string>* out) const {
  lumek::RenderRunCheckLines(std::span<const Finding>(findings_).subspan(checker_findings_), checked_, out);
}

int LineStep::RunCheckProblems() const {
  return CountedProblems(std::span<const Finding>(findings_).subspan(checker_findings_));
}

}  // namespace lumek
