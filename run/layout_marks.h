// The marks of a line's layout that are no damage of its text, as the
// modern outputs take them: a tab, a manual line break (11), a page or
// column break (12, 14) and a zero-width space stand for a blank; a soft
// hyphen, a zero-width joiner or non-joiner, a word joiner, a stray byte
// order mark and a combining mark over a letter (the stress mark above all)
// are dropped; the low double quote „ is a double quote; the characters of
// a footnote's or an endnote's reference are dropped, so that its number is
// no part of the word before it. The classic report sees the line as it is.
#ifndef LUMEK_RUN_LAYOUT_MARKS_H_
#define LUMEK_RUN_LAYOUT_MARKS_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "support/offset_map.h"

namespace lumek {

// Bytes [first, end) of a line as its source gives it.
struct ByteSpan {
  std::size_t first = 0;
  std::size_t end = 0;
  friend bool operator==(const ByteSpan&, const ByteSpan&) = default;
};

// Makes *clean from `line` (Windows-1251, as the source gave it, kStandIn
// for what Windows-1251 lacks) and notes in *to_line the byte of `line`
// each byte of *clean came from. `as_read` is the line as read (UTF-8;
// null: `line` itself is all there is), `columns` maps each byte of `line`
// to its code point there (null: one to one); a kStandIn byte is judged by
// the character it stands for. `note_references` are the spans of `line`
// that are note references, in ascending order. Returns false, leaving
// *clean and *to_line as they were, for a line without such marks: most
// lines cost one scan of their bytes.
bool RemoveLayoutMarks(std::string_view line, const std::string* as_read, const OffsetMap* columns,
                       std::span<const ByteSpan> note_references, std::string* clean, OffsetMap* to_line);

}  // namespace lumek

#endif  // LUMEK_RUN_LAYOUT_MARKS_H_
