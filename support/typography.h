// NormalizeTypography: turns the typographic characters that word
// processors insert into the plain ones the checks expect.
#ifndef LUMEK_SUPPORT_TYPOGRAPHY_H_
#define LUMEK_SUPPORT_TYPOGRAPHY_H_

#include <string>
#include <string_view>

#include "support/offset_map.h"

namespace lumek {

// In place, Windows-1251: no-break space (0xA0) to a space; en and em dash
// (0x96, 0x97) and Word's non-breaking hyphen (0x1E) to "-"; the ellipsis
// (0x85) to "..."; the grave accent (0x60) to an apostrophe; the single and
// double curly quotes (0x91..0x94) and guillemets (0xAB, 0xBB) to a double
// quote; Word's optional hyphen (0x1F) removed. Nothing else changes.
void NormalizeTypography(std::string* line);

// Notes in *map, for the bytes of NormalizeTypography's result of `line`,
// the byte of `line` each came from (the three full stops of an ellipsis
// all come from the ellipsis).
void TypographyOrigins(std::string_view line, OffsetMap* map);

}  // namespace lumek

#endif  // LUMEK_SUPPORT_TYPOGRAPHY_H_
