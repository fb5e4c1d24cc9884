#include "run/office_document_source.h"

#include "support/text_encoding.h"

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
  if (!text.empty() && text.back() == u'\r') text.pop_back();
  Utf8LineToCp1251(Utf16ToUtf8(text), line, &as_read_);
  ++next_;
  return true;
}

}  // namespace lumek
