#include "run/line_step.h"

#include <algorithm>

#include "run/line_checks.h"
#include "spell/spell.h"
#include "support/typography.h"

namespace lumek {

int LineStep::Check(LineChecker& checker, std::string_view as_read) {
  normalized_.assign(as_read);
  NormalizeTypography(&normalized_);
  checked_ = TrimControl(normalized_);
  const int result = checker.CheckLine(checked_, static_cast<int>(options_.dictionary_level),
                                       static_cast<int>(options_.typo_count));
  findings_.clear();
  // The checker's findings count only where its texts reach the report.
  if (result > 0) findings_ = checker.LastFindings();
  checker_findings_ = findings_.size();
  LineCheckFindings(checked_, options_, allowed_, &findings_);
  if (!findings_.empty()) PlaceInLineAsRead(as_read);
  return result;
}

void LineStep::PlaceInLineAsRead(std::string_view as_read) {
  // Column c of the checked line is byte trim + c - 1 of the normalised
  // line, which came from byte origins_.Source(...) of the line as read.
  TypographyOrigins(as_read, &origins_);
  const std::size_t trim = static_cast<std::size_t>(checked_.data() - normalized_.data());
  for (Finding& f : findings_) {
    if (f.column <= 0) continue;
    const std::size_t first = trim + static_cast<std::size_t>(f.column) - 1;
    const std::size_t last = first + static_cast<std::size_t>(std::max(f.length, 1)) - 1;
    f.column = static_cast<int>(origins_.Source(first)) + 1;
    f.length = f.length == 0 ? 0 : static_cast<int>(origins_.Source(last) - origins_.Source(first)) + 1;
  }
}

void LineStep::RenderRunCheckLines(std::vector<std::string>* out) const {
  lumek::RenderRunCheckLines(std::span<const Finding>(findings_).subspan(checker_findings_), checked_, out);
}

int LineStep::RunCheckProblems() const {
  return CountedProblems(std::span<const Finding>(findings_).subspan(checker_findings_));
}

}  // namespace lumek
