// A copy of a document file with one comment per finding: Word comments in
// a .docx, office:annotation in an .odt or .fodt. Each comment is anchored
// on the characters of its finding (the paragraph's when it has no place)
// and says the finding's message and explanation; its author is "ЛУМЕК".
// The document's text and every part the comments do not touch stay as
// they were. Word comments take ids after the document's; OpenDocument
// annotations take names ("lumek-1", or "lumek2-1" and on) that begin no
// name the document's annotations have.
#ifndef LUMEK_RUN_DOCUMENT_ANNOTATE_H_
#define LUMEK_RUN_DOCUMENT_ANNOTATE_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/check.h"
#include "run/document_file.h"
#include "run/office_app.h"
#include "run/report.h"
#include "spell/finding.h"
#include "support/replace_file.h"
#include "support/status.h"

namespace lumek {

// A finding of paragraph `line_no` (from 1, the document source's lines).
struct LineFinding {
  std::int64_t line_no = 0;
  Finding finding;
};

// An observer that keeps every line's findings for the comments and passes
// everything on to the front end's own observer.
class FindingCollector : public RunObserver {
 public:
  explicit FindingCollector(RunObserver& inner) : inner_(inner) {}

  void PhaseChanged(RunPhase phase) override { inner_.PhaseChanged(phase); }
  void Progress(const RunProgress& progress) override { inner_.Progress(progress); }
  bool StopRequested() override { return inner_.StopRequested(); }
  bool RetryUnreadableParagraph() override { return inner_.RetryUnreadableParagraph(); }
  void SourceNamed(std::string_view name) override { inner_.SourceNamed(name); }
  bool WantsFindings() const override { return true; }
  void LineFindings(std::int64_t line_no, std::string_view line_as_read,
                    std::span<const Finding> findings) override {
    for (const Finding& f : findings) findings_.push_back({line_no, f});
    if (inner_.WantsFindings()) inner_.LineFindings(line_no, line_as_read, findings);
  }

  const std::vector<LineFinding>& findings() const { return findings_; }

 private:
  RunObserver& inner_;
  std::vector<LineFinding> findings_;
};

// The author and initials of our comments (UTF-8): a second run and the
// office's own tools tell them from the user's by these.
inline constexpr std::string_view kAnnotationAuthor = "\xD0\x9B\xD0\xA3\xD0\x9C\xD0\x95\xD0\x9A";

// The paragraphs of a comment on a finding of `kind` (UTF-8): its message,
// then its explanation.
std::vector<std::string> AnnotationParagraphs(FindingKind kind);
// A comment's paragraphs on `finding` (UTF-8): those of its kind, then,
// when it has replacements, one offering the first kCommentReplacements
// of them: Исправить на: «слово», «слова».
inline constexpr std::size_t kCommentReplacements = 3;
std::vector<std::string> AnnotationParagraphs(const Finding& finding);

// A finding's place in a line, its 1-based column and length in characters
// of the line as read (Utf8LineToCp1251 of `utf8`), as a range of code
// points of `utf8`, [*begin, *end). A finding with no place, or past the line's end,
// covers the whole line; an empty place covers one character.
void FindingCodePoints(std::string_view utf8, int column, int length, std::size_t* begin,
                       std::size_t* end);

// Whether a document of `format` can take comments: .docx, .odt and .fodt;
// not a text, not a book.
bool CanAnnotate(DocumentFormat format);

// Writes the document `bytes` (in `format`, one CanAnnotate takes) with the comments to
// *out; `name` only goes into errors. *annotated (when given) counts the
// comments written: findings of lines the document lacks are left out.
Status AnnotateDocumentBytes(std::string_view bytes, DocumentFormat format, std::string_view name,
                             std::span<const LineFinding> findings, std::string* out,
                             int* annotated = nullptr);

// Reads the document file `in_path` and writes the copy to `out_path`
// (through a temporary file beside it, renamed once complete). The copy
// must be another file, in the same format by its name's ending. With a
// `registry`, the temporary file is remembered there while it exists (so
// that a signal removes it).
Status AnnotateDocumentFile(const std::string& in_path, const std::string& out_path,
                            std::span<const LineFinding> findings, int* annotated = nullptr,
                            TemporaryFileRegistry* registry = nullptr);

// One fix of a document's paragraph `line_no` (from 1): the characters
// [column, column + length) of its line as read, which hold `old_text`,
// replaced by `text` (UTF-8).
struct DocumentFix {
  std::int64_t line_no = 0;
  int column = 0;
  int length = 0;
  std::string old_text;
  std::string text;
};

// Writes the document `bytes` (a format CanAnnotate takes) with the fixes
// made to *out, everything else as it was. Refused (a Russian message
// naming the paragraph): a paragraph the document lacks or whose span no
// longer holds `old_text`, and a span that crosses the document's markup
// (two runs, a tab, a field), which the office has to take.
Status CorrectDocumentBytes(std::string_view bytes, DocumentFormat format, std::string_view name,
                            std::span<const DocumentFix> fixes, std::string* out);

// The comments of the findings in the document bound in `office` (as the
// run left it): each paragraph with findings is read again to turn places
// into code points of its text. *added counts the comments added.
Status AnnotateOpenDocument(OfficeApp& office, std::span<const LineFinding> findings, int* added);

// Before a run that annotates, or alone: connects, binds the document a
// run checks (BindDocumentToCheck: never one of `own`) and removes the
// program's own comments from it.
Status ClearOpenDocumentAnnotations(OfficeApp& office, int* removed, const OwnFiles& own = {});

}  // namespace lumek

#endif  // LUMEK_RUN_DOCUMENT_ANNOTATE_H_
