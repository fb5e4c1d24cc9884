#include "run/office_document_source.h"

#include <algorithm>

#include "support/text_encoding.h"

#include "support/cp1251.h"
#include "support/messages.h"

namespace lumek {

Status BindDocumentToCheck(OfficeApp& office, const OwnFiles& own, OfficeDocument* chosen) {
  std::vector<OfficeDocument> documents;
  if (Status s = office.ListDocuments(&documents); !s.ok()) return s;
  if (documents.empty()) return Status::Error(msg::kNoOpenDocument.str());
  for (std::size_t i = 0; i < documents.size(); ++i) {
    if (own.Holds(documents[i].path)) continue;
    Status s = office.BindDocument(i);
    if (s.ok() && chosen != nullptr) *chosen = documents[i];
    return s;
  }
  return Status::Error(msg::kOnlyOwnFilesOpen.str());
}

std::string DocumentName(const OfficeDocument& document) {
  if (!document.path.empty()) return document.path;
  if (!document.title.empty()) return document.title;
  return "-";
}

Status OfficeDocumentSource::Open(std::int64_t* line_count) {
  status_ = Status::Ok();
  line_count_ = 0;
  notes_.clear();
  note_paragraphs_ = 0;
  next_ = 1;
  name_.clear();
  OfficeDocument chosen;
  Status s = office_.Connect();
  if (s.ok()) s = BindDocumentToCheck(office_, own_, &chosen);
  if (s.ok()) name_ = DocumentName(chosen);
  if (s.ok()) s = office_.ParagraphCount(&line_count_);
  // The notes are read for the modern outputs only: walking them costs the
  // office about as much as the body.
  if (s.ok() && modern_only_lines_wanted_) s = office_.Notes(&notes_);
  for (const OfficeNote& note : notes_) note_paragraphs_ += std::max(note.paragraphs, 0);
  ended_ = !s.ok();
  if (!s.ok()) {
    line_count_ = 0;
    notes_.clear();
    note_paragraphs_ = 0;
    return s;
  }
  *line_count = line_count_;
  return s;
}

bool OfficeDocumentSource::Next(std::string* line) {
  if (ended_ || next_ > line_count_ + note_paragraphs_) return false;
  std::u16string text;
  while (!office_.ParagraphText(next_, &text).ok()) {
    if (!retry_ || !retry_()) {
      ended_ = true;
      return false;
    }
  }
  if (!text.empty() && text.back() == u'\r') text.pop_back();
  Utf8LineToCp1251(Utf16ToUtf8(text), line, &as_read_);
  ++next_;
  return true;
}

LineOrigin OfficeDocumentSource::Origin() const {
  LineOrigin origin;
  origin.division = "body";
  origin.paragraph = next_ - 1;
  if (origin.paragraph <= line_count_) return origin;
  std::int64_t in_notes = origin.paragraph - line_count_;
  for (const OfficeNote& note : notes_) {
    if (in_notes <= note.paragraphs) {
      origin.division = note.division;
      origin.paragraph = in_notes;
      break;
    }
    in_notes -= std::max(note.paragraphs, 0);
  }
  return origin;
}

}  // namespace lumek
