#include "support/text_lines.h"

#include <cstring>

namespace lumek {
namespace {
constexpr std::size_t kBufferSize = 1 << 16;
constexpr char kCtrlZ = 26;
}  // namespace

TextLineReader::TextLineReader(std::istream& in, LineEnds ends) : in_(in), ends_(ends), buffer_(kBufferSize) {}

bool TextLineReader::Fill() {
  if (eof_) return false;
  if (PastLineBound()) return false;
  consumed_ += end_;
  in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  const std::streamsize got = in_.gcount();
  if (in_.bad()) failed_ = true;
  if (!in_) eof_ = true;
  pos_ = 0;
  end_ = static_cast<std::size_t>(got);
  return end_ > 0;
}

void TextLineReader::BeginLine() {
  if (too_long_) return;  // the text ended inside that line
  line_begin_ = consumed_ + pos_;
  ++line_number_;
}

bool TextLineReader::PastLineBound() {
  if (consumed_ + end_ - line_begin_ > max_line_bytes_) {
    too_long_ = true;
    failed_ = true;
    eof_ = true;
  }
  return too_long_;
}

bool TextLineReader::LineStarts() {
  BeginLine();
  if (ended_) return false;
  if (pos_ == end_ && !Fill()) return false;
  if (lf_due_) {
    lf_due_ = false;
    if (buffer_[pos_] == '\n' && ++pos_ == end_ && !Fill()) return false;
  }
  if (buffer_[pos_] == kCtrlZ) {
    ended_ = true;
    return false;
  }
  return true;
}

const char* TextLineReader::FindCrLineEnd() const {
  for (std::size_t i = pos_; i < end_; ++i)
    if (buffer_[i] == '\r' || buffer_[i] == '\n') return buffer_.data() + i;
  return nullptr;
}

void TextLineReader::TakeCrLineEnd(const char* end) {
  lf_due_ = *end == '\r';
  pos_ = static_cast<std::size_t>(end - buffer_.data()) + 1;
}

bool TextLineReader::Next(std::string* line) {
  line->clear();
  if (!LineStarts()) return false;
  if (ends_ == LineEnds::kCr) {
    while (true) {
      const char* end = FindCrLineEnd();
      const std::size_t chunk = end ? static_cast<std::size_t>(end - buffer_.data()) - pos_ : end_ - pos_;
      line->append(buffer_.data() + pos_, chunk);
      if (end) {
        TakeCrLineEnd(end);
        return true;
      }
      pos_ = end_;
      if (!Fill()) return true;  // last line without a line end
    }
  }
  // A line whose first bytes are CRs still starts there; Ctrl-Z only counts
  // as the very first byte of a line.
  while (true) {
    const char* start = buffer_.data() + pos_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
    const std::size_t chunk = lf ? static_cast<std::size_t>(lf - start) : end_ - pos_;
    if (std::memchr(start, '\r', chunk) == nullptr) {
      line->append(start, chunk);
    } else {
      saw_cr_ = true;
      for (std::size_t i = 0; i < chunk; ++i)
        if (start[i] != '\r') line->push_back(start[i]);
    }
    pos_ += chunk;
    if (lf) {
      ++pos_;  // the LF
      saw_lf_ = true;
      return true;
    }
    if (!Fill()) return true;  // last line without a line end
  }
}

bool TextLineReader::Skip() {
  if (!LineStarts()) return false;
  while (true) {
    if (ends_ == LineEnds::kCr) {
      if (const char* end = FindCrLineEnd()) {
        TakeCrLineEnd(end);
        return true;
      }
      pos_ = end_;
      if (!Fill()) return true;
      continue;
    }
    const char* start = buffer_.data() + pos_;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
    // Only a text without LF can need kCr: the search for a CR stops at
    // the first LF.
    if (!saw_lf_ && !saw_cr_) {
      const std::size_t chunk = lf ? static_cast<std::size_t>(lf - start) : end_ - pos_;
      saw_cr_ = std::memchr(start, '\r', chunk) != nullptr;
    }
    if (lf) {
      pos_ += static_cast<std::size_t>(lf - start) + 1;
      saw_lf_ = true;
      return true;
    }
    pos_ = end_;
    if (!Fill()) return true;  // last line without a line end
  }
}

}  // namespace lumek
