// The reference scan of a pattern list: one substring search per entry, in
// list order. Slow and plainly right; the tests and benchmarks compare the
// compiled automata with it.
#ifndef LUMEK_TESTS_REFERENCE_PLAIN_SCAN_H_
#define LUMEK_TESTS_REFERENCE_PLAIN_SCAN_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spell/pattern_set.h"
#include "spell/spell.h"

namespace lumek {

// Appends the hits of `entries` in `line` to *hits, in list order; with
// `first_only` only the first entry that occurs.
void PlainScan(std::span<const std::string> entries, std::string_view line, bool first_only,
               std::vector<PatternHit>* hits);

// A line checker's list search that uses PlainScan.
ListSearch PlainListSearch();

}  // namespace lumek

#endif  // LUMEK_TESTS_REFERENCE_PLAIN_SCAN_H_
