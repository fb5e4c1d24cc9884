// Where each byte of a text made from another came from, when the made
// text is the other with a few stretches changed (collapsed, expanded or
// dropped): breakpoints only where the one-to-one run is broken, so a line
// with few changes costs little memory however long it is.
#ifndef LUMEK_SUPPORT_OFFSET_MAP_H_
#define LUMEK_SUPPORT_OFFSET_MAP_H_

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace lumek {

class OffsetMap {
 public:
  void Clear() { points_.clear(); }

  // Made byte `made` came from source byte `source`. Called for the made
  // bytes in ascending order (any may be left out while the bytes run one
  // to one).
  void Note(std::size_t made, std::size_t source) {
    if (Source(made) != source) points_.emplace_back(made, source);
  }

  // Forgets where the made bytes from `made_end` on came from: the made
  // text was cut there, and Note goes on from its new end.
  void Truncate(std::size_t made_end) {
    while (!points_.empty() && points_.back().first >= made_end) points_.pop_back();
  }

  // The source byte of made byte `made` (0-based).
  std::size_t Source(std::size_t made) const {
    if (points_.empty() || made < points_.front().first) return made;
    if (made >= points_.back().first) return points_.back().second + (made - points_.back().first);
    const auto after = std::upper_bound(points_.begin(), points_.end(), made,
                                        [](std::size_t m, const auto& p) { return m < p.first; });
    const auto& [from_made, from_source] = *(after - 1);
    return from_source + (made - from_made);
  }

 private:
  std::vector<std::pair<std::size_t, std::size_t>> points_;  // ascending by made byte
};

}  // namespace lumek

#endif  // LUMEK_SUPPORT_OFFSET_MAP_H_
