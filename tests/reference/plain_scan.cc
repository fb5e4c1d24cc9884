#include "tests/reference/plain_scan.h"

#include <algorithm>

namespace lumek {

void PlainScan(std::span<const std::string> entries, std::string_view line, bool first_only,
               std::vector<PatternHit>* hits) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t pos = line.find(entries[i]);
    if (pos == std::string_view::npos) continue;
    hits->push_back({i, pos + 1});
    if (first_only) return;
  }
}

ListSearch PlainListSearch() {
  return [](const PatternSet& list, std::size_t entry_end, std::string_view line, bool first_only,
            std::vector<PatternHit>* hits) {
    const std::span<const std::string> entries(list.entries());
    PlainScan(entries.first(std::min(entry_end, entries.size())), line, first_only, hits);
  };
}

}  // namespace lumek
