#include "run/line_step.h"

#include <algorithm>

#include "run/line_checks.h"
#include "spell/spell.h"
#include "spell/suggest.h"
#include "support/typography.h"

namespace lumek {

int LineStep::Check(LineChecker& checker, std::string_view line, const OffsetMap* columns) {
  normalized_.assign(line);
  NormalizeTypography(&normalized_);
  checked_ = TrimControl(normalized_);
  const int result = checker.CheckLine(checked_, static_cast<int>(options_.dictionary_level),
                                       static_cast<int>(options_.typo_count));
  findings_.clear();
  // The checker's findings count only where its texts reach the report;
  // every finding wanted, also those of a line the classic report passes
  // over (a misreading's later place).
  if (result > 0 || (every_ && result == 0)) findings_ = checker.LastFindings();
  checker_findings_ = findings_.size();
  LineCheckFindings(checked_, options_, allowed_, &findings_, every_);
  if (every_ && suggester_ != nullptr)
    for (Finding& f : findings_) suggester_->Suggest(checked_, f, &f.replacements);
  if (!findings_.empty()) PlaceInLineAsRead(line, columns);
  if (every_) {
    merged_ = findings_;
    MergeOverlapping(&merged_);
  }
  return result;
}

void LineStep::CountWords(LineChecker& checker, std::string_view line) {
  normalized_.assign(line);
  NormalizeTypography(&normalized_);
  checker.CountWordsAhead(TrimControl(normalized_));
}

void LineStep::PlaceInLineAsRead(std::string_view line, const OffsetMap* columns) {
  // Column c of the checked line is byte trim + c - 1 of the normalised
  // line, which came from byte origins_.Source(...) of the source's line,
  // which stands for character columns->Source(...) of the line as read.
  TypographyOrigins(line, &origins_);
  const std::size_t trim = static_cast<std::size_t>(checked_.data() - normalized_.data());
  const auto as_read = [&](std::size_t normalized_byte) {
    const std::size_t byte = origins_.Source(normalized_byte);
    return columns != nullptr ? columns->Source(byte) : byte;
  };
  for (Finding& f : findings_) {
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

void LineStep::RenderRunCheckLines(std::vector<std::string>* out) const {
  lumek::RenderRunCheckLines(std::span<const Finding>(findings_).subspan(checker_findings_), checked_, out);
}

int LineStep::RunCheckProblems() const {
  return CountedProblems(std::span<const Finding>(findings_).subspan(checker_findings_));
}

}  // namespace lumek
