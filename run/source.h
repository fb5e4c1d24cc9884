// The sources a check run reads its lines from: the interface every source
// (the text file here, the Word document later) offers the run, and the
// text-file source.
#ifndef LUMEK_RUN_SOURCE_H_
#define LUMEK_RUN_SOURCE_H_

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "support/text_lines.h"

namespace lumek {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // Opens the source and puts its line count in *line_count; false with
  // error() (Windows-1251, the reason in the user's words) when it cannot.
  virtual bool Open(std::int64_t* line_count) = 0;
  // The next line, as the source holds it (before NormalizeTypography);
  // false at the end, or on a failure, which then leaves error() set.
  virtual bool Next(std::string* line) = 0;
  // Releases the source; called on every way out of the run.
  virtual void Close() = 0;
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// A Windows-1251 text file read line by line (support/text_lines.h: LF or
// CR LF ends a line, a lone CR is dropped, Ctrl-Z at a line start ends the
// text). Open reads the file once to count its lines, then reads it again
// from its start; only the current line and a read buffer are held.
class TextFileSource : public LineSource {
 public:
  // `path` is used unchanged (the operating system's bytes).
  explicit TextFileSource(std::string path);
  ~TextFileSource() override;

  TextFileSource(const TextFileSource&) = delete;  // owns an open file
  TextFileSource& operator=(const TextFileSource&) = delete;

  bool Open(std::int64_t* line_count) override;
  bool Next(std::string* line) override;
  void Close() override;

 private:
  class FdBuffer;
  // Opens the file and a line reader on it; false with error_ set.
  bool OpenReader();
  void CloseReader();

  std::string path_;
  std::unique_ptr<FdBuffer> buffer_;
  std::unique_ptr<std::istream> stream_;
  std::unique_ptr<TextLineReader> reader_;
};

}  // namespace lumek

#endif  // LUMEK_RUN_SOURCE_H_
