// One line of a source as every output takes it: the Windows-1251 text the
// checker sees, the line as read (UTF-8), the map between them, and where
// the line stands in its source. The run makes it once per line with
// findings; the outputs place findings on it and decode nothing again.
#ifndef LUMEK_RUN_SOURCE_LINE_H_
#define LUMEK_RUN_SOURCE_LINE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "support/offset_map.h"

namespace lumek {

// A rectangle on a page image, in its pixels.
struct PageBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// One line of the source in a paragraph joined from several (a hard-wrapped
// text read with --paragraphs blank): its number and the code points of the
// paragraph's line as read that are its own.
struct JoinedLine {
  std::int64_t line_no = 0;  // from 1
  std::size_t start = 0;     // its first code point in the paragraph as read, from 0
  std::size_t length = 0;    // its code points; those between two lines stand for the line end
  std::size_t lead = 0;      // of them, the blanks (and control characters) it begins with
  std::size_t trail = 0;     // and those it ends with
};

// From code point `code_point` of a line as read on, its characters stand
// on XML line `line` from column `column` on (both from 1), one column each.
struct XmlStep {
  std::int64_t code_point = 0;  // 0-based
  std::int64_t line = 0;
  std::int64_t column = 0;
  friend bool operator==(const XmlStep&, const XmlStep&) = default;
};

// One recognised word of a line read from scanned pages: the code points of
// the line as read that are its own, its box, the engine's confidence in it
// and where its element stands in the page file.
struct PageWord {
  std::size_t start = 0;  // from 0
  std::size_t length = 0;
  std::optional<PageBox> box;
  std::optional<double> confidence;  // 0..1
  std::int64_t xml_line = 0;         // from 1; 0 unknown
  std::int64_t xml_column = 0;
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
  // A document's or a book's division (run/document_file.h: "body",
  // "footnote 2", an EPUB's part ...) and the paragraph's number in it, from
  // 1; empty and 0 for a text. A line of scanned pages has no division: its
  // `paragraph` is its number in its page file (`part`) read alone.
  std::string division;
  std::int64_t paragraph = 0;
  // Where the code points stand in `part`'s XML, ascending (empty: unknown).
  std::vector<XmlStep> xml_steps;
  // The file is itself that XML (an FB2 book): gnu places a finding there.
  bool xml_is_the_file = false;
  int page = 0;               // from 1; 0 unknown
  std::string image;          // the page's image file
  std::optional<PageBox> box;
  std::optional<double> confidence;  // 0..1
  // The unit of the words' boxes when it is not the image's pixels ("mm10",
  // "inch1200": the image was not found to scale them); empty: pixels.
  std::string box_unit;
  // The source's lines the line was joined from, in order; empty when it
  // is one line of its source. `line_no` is then the first one's.
  std::vector<JoinedLine> joined;
  // The recognised words of a line read from scanned pages, in order; empty
  // for every other source.
  std::vector<PageWord> words;
};

// The XML line and column of code point `code_point` (0-based) of the
// line: {0, 0} when unknown.
inline std::pair<std::int64_t, std::int64_t> XmlPlaceOf(const LineOrigin& origin, std::int64_t code_point) {
  const XmlStep* step = nullptr;
  for (const XmlStep& s : origin.xml_steps) {
    if (s.code_point > code_point) break;
    step = &s;
  }
  if (step == nullptr) return {0, 0};
  return {step->line, step->column + (code_point - step->code_point)};
}

struct SourceLine {
  std::string_view checked;   // Windows-1251: the line as the checker got it (before typography)
  std::string_view as_read;   // UTF-8: the line as the source read it; places count its code points
  const OffsetMap* columns = nullptr;  // byte of `checked` -> code point of `as_read`; null: one to one
  LineOrigin origin;
};

// A stretch of one line of the source: 1-based line, column and length in
// code points of that line as read.
struct LinePiece {
  std::int64_t line = 0;
  int column = 0;
  int length = 0;
  friend bool operator==(const LinePiece&, const LinePiece&) = default;
};

// The place [column, column + length) of `line` (code points of its line as
// read, 1-based) in the source's own lines: one piece per line it touches,
// in order, the line ends and the blanks around them left out; one piece {line_no,
// column, length} for a line that was not joined, and for a place about the
// line as a whole (column 0): that piece on the first line.
std::vector<LinePiece> PiecesOf(const LineOrigin& origin, int column, int length);

// Where the place [column, column + length) of a line read from scanned
// pages stands on its page: the union of the boxes of exactly the words it
// touches, the lowest of their confidences, and the first one's XML place.
// A place about the whole line (column 0) covers every word; a place on no
// word (the blank between two) takes the word after it, or the last one.
struct PagePlace {
  std::optional<PageBox> box;
  std::optional<double> confidence;
  std::int64_t xml_line = 0;
  std::int64_t xml_column = 0;
};
std::optional<PagePlace> PagePlaceOf(const LineOrigin& origin, int column, int length);

}  // namespace lumek

#endif  // LUMEK_RUN_SOURCE_LINE_H_
