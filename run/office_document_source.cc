#include "run/office_document_source.h"

#include "support/cp1251.h"

namespace lumek {

Status OfficeDocumentSource::Open(std::int64_t* line_count) {
  status_ = Status::Ok();
  line_count_ = 0;
  next_ = 1;
  Status s = office_.Connect();
  if (s.ok()) s = office_.BindActiveDocument();
  if (s.ok()) s = office_.ParagraphCount(&line_count_);
  ended_ = !s.ok();
  if (!s.ok()) {
    line_count_ = 0;
    return s;
  }
  *line_count = line_count_;
  return s;
}

bool OfficeDocumentSource::Next(std::string* line) {
  if (ended_ || next_ > line_count_) return false;
  std::u16string text;
  while (!office_.ParagraphText(next_, &text).ok()) {
    if (!retry_ || !retry_()) {
      ended_ = true;
      return false;
    }
  }
  *line = Utf16ToCp1251(text);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  ++next_;
  return true;
}

}  // namespace lumek
