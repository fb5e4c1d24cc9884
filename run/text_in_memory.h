// A text held in memory as a source: UTF-8, one paragraph or more (LF or
// CR LF between them), checked as a text file in UTF-8 is, with no file.
#ifndef LUMEK_RUN_TEXT_IN_MEMORY_H_
#define LUMEK_RUN_TEXT_IN_MEMORY_H_

#include <cstdint>
#include <string>

#include "run/source.h"

namespace lumek {

class TextInMemorySource : public LineSource {
 public:
  explicit TextInMemorySource(std::string utf8) : text_(std::move(utf8)) {}

  // Counts the lines (a last line without its end counts; an empty text
  // has none). Never fails.
  Status Open(std::int64_t* line_count) override;
  // Each line put in form C and made Windows-1251 with stand-ins.
  bool Next(std::string* line) override;
  void Close() override {}
  const std::string* LineAsReadUtf8() const override { return &as_read_; }
  bool HoldsStandIns() const override { return true; }

 private:
  std::string text_;
  std::size_t at_ = 0;
  std::string as_read_;
};

}  // namespace lumek

#endif  // LUMEK_RUN_TEXT_IN_MEMORY_H_
