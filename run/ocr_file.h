// A book of recognised pages: page files (hOCR, ALTO, PAGE) checked as one
// source, one report, their pages numbered through the book.
#ifndef LUMEK_RUN_OCR_FILE_H_
#define LUMEK_RUN_OCR_FILE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/source.h"
#include "support/status.h"

namespace lumek {

// One paragraph of a page file as the run checks it: its text
// (Windows-1251), its line as read (UTF-8), the map between them and its
// origin (page, image, the words' places).
struct OcrParagraph {
  std::string text;
  std::string as_read;
  OffsetMap columns;
  LineOrigin origin;
};

// The paragraphs of one page file in memory (hOCR, ALTO or PAGE; `name`
// names it in errors and is each origin's `part`), pages numbered from 1.
// Damaged XML fails and gives none; a file of none of the three gives none.
Status ReadOcrBytes(std::string_view bytes, std::string_view name, std::vector<OcrParagraph>* paragraphs);

// Whether `a` comes before `b` in the natural order of names: runs of
// digits compared as numbers ("page2" before "page10"), the rest byte by
// byte.
bool NaturalLess(std::string_view a, std::string_view b);

// The page files of a book, in its order, from what was given: page files
// (in the natural order of their names), a folder (its page files, not its
// subfolders', in that order), a METS file (its physical structure's pages
// in their order, each page's OCR file), or a list (a text file, a page
// file's path a line, relative to the list's folder; blank lines and lines
// beginning with '#' skipped), in the order given. Fails on a missing
// input and on a book of no pages.
Status BookFiles(const std::vector<std::string>& given, std::vector<std::string>* files);

// The source of a book's page files, in order: one paragraph a line, pages
// numbered from 1 through the book, each line's origin naming its page file
// (`part`).
std::unique_ptr<LineSource> MakeOcrBookSource(std::vector<std::string> files);

}  // namespace lumek

#endif  // LUMEK_RUN_OCR_FILE_H_
