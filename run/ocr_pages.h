// The pages of recognised text as the readers hold them (run/ocr_file.cc),
// for the readers and the corrected copy (run/ocr_fix.cc). Internal to the
// engine.
#ifndef LUMEK_RUN_OCR_PAGES_H_
#define LUMEK_RUN_OCR_PAGES_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "run/source_line.h"
#include "support/offset_map.h"
#include "support/status.h"

namespace lumek {
namespace ocr {

// One recognised word: its text (UTF-8), its box on the page image, the
// engine's confidence (0..1) and its element in the file.
struct Word {
  std::string text;
  std::optional<PageBox> box;
  std::optional<double> confidence;
  pugi::xml_node element;
  std::int64_t xml_line = 0;  // from 1; 0 unknown
  std::int64_t xml_column = 0;
};

struct Line {
  std::vector<Word> words;
};

struct Paragraph {
  std::vector<Line> lines;
};

enum class Engine { kNone, kHocr, kAlto, kPage };

struct Page {
  Engine engine = Engine::kNone;
  std::string file;   // the page file, as named
  std::string image;  // the page image, as the file names it
  std::optional<PageBox> box;
  // The unit of the boxes when they are not the image's pixels (ALTO's
  // `mm10` or `inch1200` without the image to scale them by); empty: pixels.
  std::string box_unit;
  std::vector<Paragraph> paragraphs;
  // ALTO's whole words of the words hyphenated at a line's end
  // (SUBS_CONTENT), Windows-1251, sorted: whether such a word keeps its
  // hyphen when its halves are joined.
  std::vector<std::string> whole_words;
};

// The pages of one or more page files, in order, and the parsed files
// their words' elements are in.
struct Book {
  std::vector<Page> pages;
  std::vector<std::unique_ptr<pugi::xml_document>> documents;
};

// A word's place in a checked paragraph's line as read.
struct PlacedWord {
  const Word* word = nullptr;
  std::size_t start = 0;  // code points, from 0
  std::size_t length = 0;
};

// One paragraph as the run checks it.
struct CheckedParagraph {
  std::string text;     // Windows-1251
  std::string as_read;  // UTF-8
  OffsetMap columns;
  std::vector<PlacedWord> words;
};

}  // namespace ocr

namespace ocr {

// Reads the pages of one page file (`name` names it in errors and pages)
// after those of *book; `for_copy` keeps what a copy written back needs
// (declaration, doctype, comments, processing instructions).
Status ReadPages(std::string_view bytes, std::string_view name, Book* book, bool for_copy);

// The paragraphs of a page as the run checks them.
std::vector<CheckedParagraph> ParagraphsOf(const Page& page);

}  // namespace ocr
}  // namespace lumek

#endif  // LUMEK_RUN_OCR_PAGES_H_
