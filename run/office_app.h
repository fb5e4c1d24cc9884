// The office application as the open-document source sees it: exactly the
// operations of the word processor's automation model the source uses,
// behind one small interface so the source can be tried with a fake. Every
// call returns a Status (the message in Windows-1251); implementations never
// throw. Paragraphs count from 1.
#ifndef LUMEK_RUN_OFFICE_APP_H_
#define LUMEK_RUN_OFFICE_APP_H_

#include <cstddef>
#include <string>
#include <vector>

#include "support/messages.h"
#include "support/status.h"

namespace lumek {

// A comment to add to the bound document: on paragraph `paragraph` over
// the code points [begin, begin + length) of its text as ParagraphText
// gives it (a length of 0 is a point); `text` in UTF-16, its paragraphs
// separated by '\n'.
struct OfficeAnnotation {
  int paragraph = 0;
  int begin = 0;
  int length = 0;
  std::u16string text;
};

// An open text document as the office lists it (UTF-8).
struct OfficeDocument {
  std::string path;   // its file; empty when it was never saved
  std::string title;  // the title the office shows for it
};

// A note of the bound document as the outputs name it ("footnote 2",
// "endnote 1") and how many paragraphs it holds.
struct OfficeNote {
  std::string division;
  int paragraphs = 0;
};

class OfficeApp {
 public:
  virtual ~OfficeApp() = default;

  // Attaches to the running office, or starts one when none runs; never
  // asks it to quit. Once made, the connection serves later calls.
  virtual Status Connect() = 0;
  // Binds the office's active document, replacing the one bound before;
  // fails with "Нет открытого документа" when none is open.
  virtual Status BindActiveDocument() = 0;
  // The office's open text documents: the active one first (when it is
  // one), then the others in the office's order. An office that cannot
  // list them gives one document of no path and no title, bound by
  // BindActiveDocument.
  virtual Status ListDocuments(std::vector<OfficeDocument>* documents) {
    documents->assign(1, OfficeDocument{});
    return Status::Ok();
  }
  // Binds document `index` (from 0) of the last ListDocuments, replacing
  // the one bound before.
  virtual Status BindDocument(std::size_t /*index*/) { return BindActiveDocument(); }
  // The paragraph count of the bound document.
  virtual Status ParagraphCount(int* count) = 0;
  // The bound document's notes: its footnotes, then its endnotes, each in
  // the order of their references. Their paragraphs follow the body's in
  // the numbering of ParagraphText, AddAnnotations, SelectText and
  // ReplaceText: the first note's first is ParagraphCount + 1. None for an
  // office that cannot reach them.
  virtual Status Notes(std::vector<OfficeNote>* notes) {
    notes->clear();
    return Status::Ok();
  }
  // The text of paragraph `index` of the bound document in UTF-16: a manual
  // line break is 11, a tab 9; a final CR (the paragraph mark) may be there
  // or not.
  virtual Status ParagraphText(int index, std::u16string* text) = 0;

  // Adds the comments to the bound document as the program's own (author
  // and initials "ЛУМЕК"), each paragraph's from its end backwards; the
  // document is left modified, not saved. *added counts those added.
  virtual Status AddAnnotations(const std::vector<OfficeAnnotation>& /*annotations*/, int* added) {
    *added = 0;
    return Status::Error(msg::kOfficeUnavailable.str());
  }
  // Selects the code points [begin, begin + length) of paragraph
  // `paragraph` of the bound document (as ParagraphText gives it) in the
  // office's view, which scrolls there.
  virtual Status SelectText(int /*paragraph*/, int /*begin*/, int /*length*/) {
    return Status::Error(msg::kOfficeUnavailable.str());
  }
  // Replaces those code points by `text` (UTF-16) as one step of the
  // document's undo; the document is left modified, not saved.
  virtual Status ReplaceText(int /*paragraph*/, int /*begin*/, int /*length*/, const std::u16string& /*text*/) {
    return Status::Error(msg::kOfficeUnavailable.str());
  }
  // Removes the bound document's comments that are the program's own; the
  // user's stay. *removed counts them.
  virtual Status RemoveOwnAnnotations(int* removed) {
    *removed = 0;
    return Status::Error(msg::kOfficeUnavailable.str());
  }
};

}  // namespace lumek

#endif  // LUMEK_RUN_OFFICE_APP_H_
