// Fixes of a text file's lines, kept in memory and written back: the lines
// as they were read (UTF-8, form C) with the spans replaced in each, undone
// one at a time; and the writing of those spans into the file's own bytes,
// everything else of the file left as it was (its encoding, its line ends,
// its other characters byte for byte).
#ifndef LUMEK_FRONT_TEXT_FIXES_H_
#define LUMEK_FRONT_TEXT_FIXES_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/status.h"
#include "support/text_encoding.h"

namespace lumek::front {

// One replaced span of a line, in code points of the line as read (column
// from 1): what stood there (`old_text`) and what stands there now, UTF-8.
struct TextEdit {
  int column = 0;
  int length = 0;
  std::string old_text;
  std::string new_text;
  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

// The edits of each line (from 1), in the order of their columns, none
// overlapping another or touching it.
using LineEdits = std::map<std::int64_t, std::vector<TextEdit>>;

// The text of a source as the window edits it: its lines as read, each
// edit kept against the line as read, so that the file can take exactly
// the spans that changed.
class EditedText {
 public:
  // `line_as_read` gives a line (from 1) as the source read it (UTF-8,
  // form C); false for a line the source does not have.
  explicit EditedText(std::function<bool(std::int64_t, std::string*)> line_as_read)
      : line_as_read_(std::move(line_as_read)) {}

  // The line as it stands now, with its edits; false when there is none.
  bool Current(std::int64_t line, std::string* text) const;
  // Replaces [column, column + length) of the line as it stands now by
  // `text`. False, and nothing changes, when the span is not inside the
  // line or the line does not hold `expected` there (the text the finding
  // saw). An edit that touches or overlaps an earlier one of the line is
  // joined with it.
  bool Replace(std::int64_t line, int column, int length, std::string_view expected, std::string_view text);
  // Takes back the latest Replace that has not been taken back; false when
  // there is none.
  bool Undo();
  const LineEdits& edits() const { return edits_; }
  bool empty() const { return edits_.empty(); }
  // The edits were written: what stands now becomes the text as read.
  void Rebase();

 private:
  bool Original(std::int64_t line, std::u32string* text) const;
  std::function<bool(std::int64_t, std::string*)> line_as_read_;
  LineEdits edits_;
  std::map<std::int64_t, std::string> rebased_;  // lines as written by the last save
  struct UndoStep {
    std::int64_t line;
    std::vector<TextEdit> before;
    bool had_line;
  };
  std::vector<UndoStep> undo_;
};

struct SaveTextOptions {
  // The file's encoding as the run read it; kAuto: detected as a text file
  // is (support/text_encoding.h).
  TextEncoding encoding = TextEncoding::kAuto;
  // The SHA-256 (lowercase hex) of the file as the run read it; the file
  // is not written when its bytes now have another. Empty: not compared.
  std::string expected_sha256;
  // Keep the file as it was in FILE~.
  bool keep_backup = true;
};

// Writes `edits` into the text file `path`: each span's bytes replaced by
// its new text in the file's encoding, the rest of the file as it was,
// through a temporary file beside it that replaces it (its permissions
// kept). Refused, with the file untouched and a Russian message
// (Windows-1251): a file that changed since the run, a line whose span no
// longer holds the edit's old text, a new text the file's encoding cannot
// hold, a file that cannot be read or written. On success *sha256 (when
// not null) is the digest of what was written.
Status SaveTextEdits(const std::string& path, const LineEdits& edits, const SaveTextOptions& options,
                     std::string* sha256 = nullptr);

// A corrected copy of the document `path` (.docx, .odt, .fodt) with the
// edits of its paragraphs as read, written to `copy_path` through a
// temporary file; never to `path` itself. Refused as SaveTextEdits is, and
// for a span that crosses the document's markup.
Status SaveDocumentCopy(const std::string& path, const std::string& copy_path, const LineEdits& edits,
                        const std::string& expected_sha256);
// The copy's name: NAME-исправлено.EXT beside the document.
std::string CorrectedCopyPath(const std::string& path);

// A corrected copy of the page file `path` (hOCR, ALTO, PAGE) with the
// edits of its paragraphs as read, written beside it (NAME.corrected.EXT)
// through a temporary file, boxes untouched; never to `path` itself.
// Refused for a file whose digest is not `expected_sha256` (when given).
// *copy names the copy written.
Status SavePageCopy(const std::string& path, const LineEdits& edits, const std::string& expected_sha256,
                    std::string* copy);

// Where a line of a book of page files stands: its page file (an index
// into the book's files) and its line (paragraph) there, from 1.
struct BookLine {
  std::size_t file = 0;
  std::int64_t line = 0;
};

// The corrected copies of a book of page files `files`: the edits of the
// book's lines (`where`: where line i + 1 stands, as ReadBookLines gives
// it) split by page file, one copy beside each page file that has any
// (NAME.corrected.EXT, as SavePageCopy writes it), none for the others.
// Every copy is made before any is written: a page file whose digest is
// not its `sha256s` entry (when not empty), a line outside the book or a
// fix the file refuses writes none. *copies names the copies written, in
// the book's order.
Status SaveBookCopies(const std::vector<std::string>& files, const std::vector<std::string>& sha256s,
                      const std::vector<BookLine>& where, const LineEdits& edits, std::vector<std::string>* copies);

// The accept list's lines (UTF-8), read as a text file is: an absent file
// has none.
Status ReadAcceptLines(const std::string& path, std::vector<std::string>* lines);
// Writes `lines` as the whole accept list in the file's own encoding, BOM
// and line ends (Windows-1251 and CR LF for a new file), through a
// temporary file; a line the encoding cannot hold is refused and the file
// stays as it was.
Status WriteAcceptLines(const std::string& path, const std::vector<std::string>& lines);

// The code points of valid UTF-8, and back.
std::u32string Utf8ToCodePoints(std::string_view utf8);
std::string CodePointsToUtf8(std::u32string_view text);

}  // namespace lumek::front

#endif  // LUMEK_FRONT_TEXT_FIXES_H_
