#include "support/form_c.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace lumek {
namespace {

constexpr auto kOptions = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE);

int CombiningClass(utf8proc_int32_t u) { return utf8proc_get_property(u)->combining_class; }

// Puts the marks of [first, last) in the canonical order: by combining
// class, marks of one class in their order. Runs of a few marks are the
// rule, so they are sorted in place; only a long run pays for a merge sort.
void OrderMarks(utf8proc_int32_t* first, utf8proc_int32_t* last) {
  const auto by_class = [](utf8proc_int32_t a, utf8proc_int32_t b) { return CombiningClass(a) < CombiningClass(b); };
  if (last - first > 16) {
    std::stable_sort(first, last, by_class);
    return;
  }
  for (utf8proc_int32_t* i = first + 1; i < last; ++i)
    for (utf8proc_int32_t* j = i; j > first && by_class(*j, *(j - 1)); --j) std::swap(*j, *(j - 1));
}

}  // namespace

bool ToFormC(std::string_view utf8, std::string* out) {
  // The code points decomposed, then one more entry: utf8proc_reencode
  // writes the UTF-8 and its terminating NUL over them, which needs one
  // byte beyond them.
  std::vector<utf8proc_int32_t> points;
  points.reserve(utf8.size() + 1);
  std::array<utf8proc_int32_t, 32> parts;
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  for (std::size_t i = 0; i < utf8.size();) {
    utf8proc_int32_t u = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(utf8.size() - i), &u);
    if (n <= 0) return false;
    i += static_cast<std::size_t>(n);
    const utf8proc_ssize_t k = utf8proc_decompose_char(u, parts.data(), parts.size(), kOptions, nullptr);
    // No canonical decomposition is longer than four code points.
    if (k < 0 || static_cast<std::size_t>(k) > parts.size()) return false;
    points.insert(points.end(), parts.begin(), parts.begin() + k);
  }
  for (std::size_t i = 0; i < points.size();) {
    if (CombiningClass(points[i]) == 0) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < points.size() && CombiningClass(points[end]) != 0) ++end;
    if (end - i > 1) OrderMarks(points.data() + i, points.data() + end);
    i = end;
  }
  const auto length = static_cast<utf8proc_ssize_t>(points.size());
  points.push_back(0);
  const utf8proc_ssize_t n = utf8proc_reencode(points.data(), length, kOptions);
  if (n < 0) return false;
  out->assign(reinterpret_cast<const char*>(points.data()), static_cast<std::size_t>(n));
  return true;
}

}  // namespace lumek
