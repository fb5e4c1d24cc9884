#include "run/word_source.h"

#include "support/cp1251.h"
#include "support/messages.h"

namespace lumek {

WordStatus WordSource::Open(int* line_count) {
  line_count_ = 0;
  next_ = 1;
  ended_ = false;
  WordStatus s = word_.Connect();
  if (s.ok()) s = word_.BindActiveDocument();
  if (s.ok()) s = word_.ParagraphCount(&line_count_);
  if (!s.ok()) {
    line_count_ = 0;
    ended_ = true;
  }
  *line_count = line_count_;
  return s;
}

bool WordSource::ReadNextLine(std::string* line) {
  if (ended_ || next_ > line_count_) return false;
  std::u16string text;
  while (!word_.ParagraphText(next_, &text).ok()) {
    if (!host_.AskOkCancel(msg::kPauseCaption, msg::kPauseText)) {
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
