// What the tables of slips (the lexicon's near misses, the replacements'
// candidates) are made of: the small letters а..я as 0..31 and ё as 32,
// pairs of letters marked both ways, the neighbouring keys of the ЙЦУКЕН
// layout, and the readings of one letter as two. Each table keeps its own
// lists; this is how they are read.
#ifndef LUMEK_SPELL_SLIP_TABLES_H_
#define LUMEK_SPELL_SLIP_TABLES_H_

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/cp1251.h"

namespace lumek {

using LetterPairs = std::array<std::array<bool, 33>, 33>;

// A small Cyrillic letter (Windows-1251) as 0..32.
inline int SlipIndex(char c) { return Byte(c) == kSmallYo ? 32 : Byte(c) - 0xE0; }

// Marks each pair of `pairs` ("ab cd …", Windows-1251) both ways.
inline void MarkPairs(std::string_view pairs, LetterPairs* table) {
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 3)
    (*table)[SlipIndex(pairs[i])][SlipIndex(pairs[i + 1])] = (*table)[SlipIndex(pairs[i + 1])][SlipIndex(pairs[i])] =
        true;
}

// Marks the keys next to each key of the ЙЦУКЕН layout (its rows shifted
// by half a key, as dict/build/generate.py has them).
inline void MarkNeighbourKeys(LetterPairs* table) {
  constexpr auto kRow0 = W1251("йцукенгшщзхъ");
  constexpr auto kRow1 = W1251("фывапролджэ");
  constexpr auto kRow2 = W1251("ячсмитьбю");
  const std::array<std::string_view, 3> rows = {kRow0.view(), kRow1.view(), kRow2.view()};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
      for (int r2 = 0; r2 < 3; ++r2)
        for (int c2 = 0; c2 < static_cast<int>(rows[r2].size()); ++c2) {
          if (r == r2 && c == c2) continue;
          const double d = (c2 - c) + 0.5 * (r2 - r);
          if (std::abs(r - r2) <= 1 && d >= -1 && d <= 1) (*table)[SlipIndex(rows[r][c])][SlipIndex(rows[r2][c2])] = true;
        }
}

// "read right read right …" (Windows-1251, blank-separated) as pairs.
inline std::vector<std::pair<std::string, std::string>> ReadSplits(std::string_view splits) {
  std::vector<std::string> parts;
  while (!splits.empty()) {
    const std::size_t blank = splits.find(' ');
    parts.emplace_back(splits.substr(0, blank));
    splits = blank == std::string_view::npos ? std::string_view() : splits.substr(blank + 1);
  }
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) out.emplace_back(parts[i], parts[i + 1]);
  return out;
}

}  // namespace lumek

#endif  // LUMEK_SPELL_SLIP_TABLES_H_
