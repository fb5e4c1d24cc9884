// The paragraphs of a word-processor document read as a file, with no
// office: .docx (Office Open XML) and .odt / .fodt (OpenDocument text).
// Paragraphs come in document order, the paragraphs of a table cell by cell,
// row by row, nested tables in place. Inside a paragraph a manual line break
// is 11, a page break 12, a column break 14, a tab 9; deleted text, field
// codes, drawings, text boxes, notes and comments are skipped. Text is
// Windows-1251, '?' for characters it lacks, with no paragraph mark at the end.
//
// Books are read the same way: .fb2 (FictionBook, in the encoding its XML
// declaration names), .fb2.zip (an archive holding one) and .epub. A book's
// lines are its paragraphs, poem lines, titles, subtitles, epigraphs,
// citations and table cells in reading order; an FB2 book's notes come after
// its main text, an EPUB's spine documents one after another.
#ifndef LUMEK_RUN_DOCUMENT_FILE_H_
#define LUMEK_RUN_DOCUMENT_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/file_formats.h"
#include "run/office_conversion.h"
#include "run/source.h"
#include "support/status.h"

namespace lumek {

// The document or book reader a file name calls for by its ending, in any
// letter case (kFileFormats, run/file_formats.h): ".docx" (and the same
// package as ".docm", ".dotx", ".dotm"), ".odt", ".fodt", ".fb2",
// ".fb2.zip", ".epub"; kNone for every other name.
DocumentFormat DocumentFormatOf(std::string_view file_name);

// Where an element begins in its XML: line and column from 1 (the column
// in characters); 0 when unknown.
struct XmlPlace {
  std::int64_t line = 0;
  std::int64_t column = 0;
};

// The references to notes in a document's paragraphs (a book's links to
// its notes), by paragraph: each a span of code points of its paragraph as
// read, which are the bytes of its Windows-1251 text.
struct NoteReferences {
  std::vector<std::size_t> paragraph;  // ascending, one for one with `spans`
  std::vector<ByteSpan> spans;
  // Adds those of paragraph `index`, given in bytes of its UTF-8 text
  // `utf8` (before form C), as code points.
  void Add(std::size_t index, std::string_view utf8, const std::vector<ByteSpan>* utf8_spans);
  std::span<const ByteSpan> Of(std::size_t index) const;
};

// A run of a document's paragraphs in one division of it: a document's
// body (its tables apart), a footnote or an endnote; a book's main text
// or notes, an EPUB's spine document.
struct Division {
  std::size_t first = 0;     // its first paragraph, an index of `paragraphs`
  std::string name;          // "body", "table", "footnote 3", "endnote 1"; a book's "body", "notes", an EPUB's part
  std::int64_t number = 1;   // the number of its first paragraph in the division, from 1
  std::string part;          // the archive's part that holds it (its XML); empty: as DocumentParagraphs::part
  bool notes_only = false;   // a .docx or .odt document's note: for the modern outputs only
};

struct DocumentParagraphs {
  std::vector<std::string> paragraphs;
  // A .docx or .odt document or a .fb2.zip book: the package's part the
  // paragraphs are in; where each paragraph's element begins in its part
  // (or the file itself), one for one with `paragraphs` ({0, 0} unknown;
  // empty for a book in UTF-16).
  std::string part;
  std::vector<XmlPlace> places;
  // Each paragraph as read: UTF-8 in form C, code point i of it byte i of
  // the paragraph (one for one with `paragraphs`).
  std::vector<std::string> as_read;
  // An .epub: from which paragraph on the lines are each spine document's.
  struct PartStart {
    std::size_t first = 0;
    std::string part;
  };
  std::vector<PartStart> part_starts;
  NoteReferences note_references;
  // By first paragraph; none for a reader that keeps none.
  std::vector<Division> divisions;
  // Where each code point of each paragraph stands in its part's XML, one
  // for one with `paragraphs` (empty: unknown).
  std::vector<std::vector<XmlStep>> xml_steps;
  // Failed when the document could not be read (message in Windows-1251).
  Status status;
  bool ok() const { return status.ok(); }
};

// Reads the document in the file `path` (the operating system's bytes). An
// unreadable file, a damaged archive or damaged XML gives an error naming
// the file and no paragraphs.
DocumentParagraphs ReadDocumentFile(const std::string& path, DocumentFormat format);

// The same for a document already in memory; `name` only goes into errors.
DocumentParagraphs ReadDocumentBytes(std::string_view bytes, DocumentFormat format,
                                     std::string_view name);

// The file source for a document: its paragraphs are the lines. Open reads
// the whole document (documents are small next to the memory they need
// once unpacked); a damaged one fails Open with the error above.
class DocumentFileSource : public LineSource {
 public:
  DocumentFileSource(std::string path, DocumentFormat format) : path_(std::move(path)), format_(format) {}

  Status Open(std::int64_t* line_count) override;
  bool Next(std::string* line) override;
  void Close() override {
    paragraphs_.clear();
    as_read_.clear();
  }
  bool HoldsStandIns() const override { return true; }
  // The paragraph as the document holds it (UTF-8), characters Windows-1251
  // lacks included.
  const std::string* LineAsReadUtf8() const override;
  // The package's part that holds the paragraphs (word/document.xml,
  // content.xml) and the line and column of the paragraph's element there
  // (of the file itself for a flat document); a book's part and its
  // paragraph's place there the same way.
  LineOrigin Origin() const override;
  std::span<const ByteSpan> NoteReferences() const override;
  // A .docx or .odt document's notes come after its body, for the modern
  // outputs only: the line count of Open is the body's.
  bool ForModernOutputsOnly() const override;

 private:
  const Division* DivisionOfLast() const;

  std::string path_;
  DocumentFormat format_;
  std::vector<std::string> paragraphs_;
  std::vector<std::string> as_read_;
  std::string part_;
  std::vector<XmlPlace> places_;
  std::vector<DocumentParagraphs::PartStart> part_starts_;
  lumek::NoteReferences note_references_;
  std::vector<Division> divisions_;
  std::vector<std::vector<XmlStep>> xml_steps_;
  std::size_t next_ = 0;
};

// The source for the file to check: a Word 97-2003 (OLE2) or RTF document
// by its content, whatever its name, read through the office `conversion`
// finds (run/office_conversion.h); else a document when DocumentFormatOf its
// name is one; else a text file in `encoding`, which refuses a file that is
// no text unless an encoding is given (run/file_content.h).
std::unique_ptr<LineSource> MakeFileSource(const std::string& path,
                                           TextEncoding encoding = TextEncoding::kAuto,
                                           const OfficeConversion& conversion = {});

}  // namespace lumek

#endif  // LUMEK_RUN_DOCUMENT_FILE_H_
