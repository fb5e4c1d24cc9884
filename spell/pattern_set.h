// One dictionary's pattern list, ready to be searched in a line.
// A hit is an entry that occurs in the line, with the 1-based position of
// its first occurrence. Hits come in list order, each entry at most once;
// overlapping and nested entries are all found.
#ifndef LUMEK_SPELL_PATTERN_SET_H_
#define LUMEK_SPELL_PATTERN_SET_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumek {

struct PatternHit {
  std::size_t entry;     // index in list order
  std::size_t position;  // 1-based position of the first occurrence
  friend bool operator==(const PatternHit&, const PatternHit&) = default;
};

class PatternSet {
 public:
  PatternSet() = default;
  PatternSet(const PatternSet&) = delete;
  PatternSet& operator=(const PatternSet&) = delete;

  // Replaces the entries (in list order; none of them empty).
  void Build(std::vector<std::string> entries);

  const std::vector<std::string>& entries() const { return entries_; }

  // Appends the hits in `line` to *hits, in list order. With `first_only`
  // it stops after the first hit in list order.
  void FindHits(std::string_view line, bool first_only, std::vector<PatternHit>* hits) const;

 private:
  std::vector<std::string> entries_;
};

// The reference scan: one substring search per entry, in list order.
void PlainScan(const std::vector<std::string>& entries, std::string_view line, bool first_only,
               std::vector<PatternHit>* hits);

}  // namespace lumek

#endif  // LUMEK_SPELL_PATTERN_SET_H_
