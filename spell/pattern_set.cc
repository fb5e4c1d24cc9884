#include "spell/pattern_set.h"

namespace lumek {

void PlainScan(const std::vector<std::string>& entries, std::string_view line, bool first_only,
               std::vector<PatternHit>* hits) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t pos = line.find(entries[i]);
    if (pos == std::string_view::npos) continue;
    hits->push_back({i, pos + 1});
    if (first_only) return;
  }
}

void PatternSet::Build(std::vector<std::string> entries) { entries_ = std::move(entries); }

void PatternSet::FindHits(std::string_view line, bool first_only, std::vector<PatternHit>* hits) const {
  PlainScan(entries_, line, first_only, hits);
}

}  // namespace lumek
