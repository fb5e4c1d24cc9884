// A corrected copy of a page file of recognised text (hOCR, ALTO, PAGE):
// the words a fix covers get its text, everything else of the file stays
// as it was, boxes included; the original is never written.
#ifndef LUMEK_RUN_OCR_FIX_H_
#define LUMEK_RUN_OCR_FIX_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/status.h"

namespace lumek {

// One fix: the place [column, column + length) of paragraph `paragraph`
// (the run's line of the page file, from 1; code points of its line as
// read, from 1, as a finding's) replaced by `text` (UTF-8).
//
// The words the place touches become one: the first of them takes the
// text of the words up to the place, `text`, and the rest of the last one;
// the others leave the file (ALTO: with the SP before each). A fix inside
// one word changes that word alone. A `text` with a blank in it splits no
// word: the word keeps its one element (and box) and the blank in its text,
// as no box is invented. A place on no word (between two) fixes nothing.
// Fixes of one paragraph must not overlap; they apply from the last.
struct OcrFix {
  std::int64_t paragraph = 0;
  int column = 0;
  int length = 0;
  std::string text;
};

// The copy of `bytes` (the page file `name`) with `fixes` applied: ALTO's
// String gets its CONTENT and CS="true", hOCR's word its text (its
// formatting inside dropped), PAGE's Word its TextEquiv's Unicode (and its
// line's own TextEquiv, when it has one, the line's words again; a line
// with no Word elements its Unicode). *applied counts the fixes made.
Status CorrectedPageBytes(std::string_view bytes, std::string_view name, const std::vector<OcrFix>& fixes,
                          std::string* out, std::size_t* applied = nullptr);

// The same from the file `page_file` into the file `copy`, written whole
// or not at all; a `copy` that is the page file itself (by name or as the
// same file) is refused.
Status WriteCorrectedPageFile(const std::string& page_file, const std::vector<OcrFix>& fixes, const std::string& copy);

// Where the window puts a page file's corrected copy by default:
// "dir/name.corrected.ext" beside it ("стр.xml" -> "стр.corrected.xml").
std::string CorrectedCopyPath(const std::string& page_file);

}  // namespace lumek

#endif  // LUMEK_RUN_OCR_FIX_H_
