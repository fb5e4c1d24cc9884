/*
 * Reads the bound document one paragraph per Next call, up to the count Open took, moving on only
 * after a successful read.
 */
#include "run/word_source.h"

#include "support/cp1251.h"
#include "support/messages.h"

namespace lumek {

bool WordSource::Open(std::int64_t* line_count) {
  error_.clear();
  line_count_ = 0;
  next_ = 1;
  WordStatus s = word_.Connect();
  if (s.ok()) s = word_.BindActiveDocument();
  if (s.ok()) s = word_.ParagraphCount(&line_count_);
  ended_ = !s.ok();
  if (!s.ok()) {
    line_count_ = 0;
    error_ = s.error();
    return false;
  }
  *line_count = line_count_;
  return true;
}

bool WordSource::Next(std::string* line) {
  // With 3 paragraphs next_ stops at 4; with none, 1 > 0 ends the source at once.
  if (ended_ || next_ > line_count_) return false;
  std::u16string text;
  while (!word_.ParagraphText(next_, &text).ok()) {
    if (!host_.AskOkCancel(msg::kPauseCaption, msg::kPauseText)) {
      ended_ = true;
      return false;
    }
  }
  *line = Utf16ToCp1251(text);
  // A paragraph holding only its mark becomes an empty line, still delivered.
  if (!line->empty() && line->back() == '\r') line->pop_back();
  ++next_;
  return true;
}

SourceFactory WordSourceFactory(WordProcessor& word, RunHost& host) {
  // Captured by reference, so successive sources share one connection.
  return [&word, &host](const RunOptions&) { return std::make_unique<WordSource>(word, host); };
}

}  // namespace lumek
