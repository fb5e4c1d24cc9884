// One line of a source as every output takes it: the Windows-1251 text the
// checker sees, the line as read (UTF-8), the map between them, and where
// the line stands in its source. The run makes it once per line with
// findings; the outputs place findings on it and decode nothing again.
#ifndef LUMEK_RUN_SOURCE_LINE_H_
#define LUMEK_RUN_SOURCE_LINE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/offset_map.h"

namespace lumek {

// A rectangle on a page image, in its pixels.
struct PageBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Where a line stands in its source. Only `line_no` is always known; the
// rest is filled by the sources that know it (a document's part, the XML
// position of its paragraph; a page, its image, a box and the recogniser's
// confidence for a recognised text).
struct LineOrigin {
  std::int64_t line_no = 0;   // the line (paragraph) of the source, from 1
  std::string part;           // the archive member or XML file it is in; empty for a text
  std::int64_t xml_line = 0;  // where its element begins in `part`, from 1; 0 unknown
  std::int64_t xml_column = 0;
  int page = 0;               // from 1; 0 unknown
  std::string image;          // the page's image file
  std::optional<PageBox> box;
  std::optional<double> confidence;  // 0..1
};

struct SourceLine {
  std::string_view checked;   // Windows-1251: the line as the checker got it (before typography)
  std::string_view as_read;   // UTF-8: the line as the source read it; places count its code points
  const OffsetMap* columns = nullptr;  // byte of `checked` -> code point of `as_read`; null: one to one
  LineOrigin origin;
};

}  // namespace lumek

#endif  // LUMEK_RUN_SOURCE_LINE_H_
