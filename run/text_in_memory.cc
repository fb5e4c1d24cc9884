#include "run/text_in_memory.h"

#include <string_view>

#include "support/text_encoding.h"

namespace lumek {

Status TextInMemorySource::Open(std::int64_t* line_count) {
  at_ = 0;
  std::int64_t lines = 0;
  for (char c : text_) lines += c == '\n' ? 1 : 0;
  if (!text_.empty() && text_.back() != '\n') ++lines;
  *line_count = lines;
  return Status::Ok();
}

bool TextInMemorySource::Next(std::string* line) {
  if (at_ >= text_.size()) return false;
  std::size_t end = text_.find('\n', at_);
  if (end == std::string::npos) end = text_.size();
  std::string_view raw(text_.data() + at_, end - at_);
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  at_ = end + 1;
  Utf8LineToCp1251(raw, line, &as_read_);
  return true;
}

}  // namespace lumek
