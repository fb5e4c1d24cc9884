// The sources a check run reads its lines from: the interface every source
// (text file, document file, the open document) offers the run, and the
// text-file source.
#ifndef LUMEK_RUN_SOURCE_H_
#define LUMEK_RUN_SOURCE_H_

#include <cstdint>
#include <functional>
#include <fstream>
#include <memory>
#include <string>

#include "support/offset_map.h"
#include "support/status.h"
#include "support/text_lines.h"

namespace lumek {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // Opens the source and puts its line count in *line_count; the failure
  // names the reason in the user's words.
  virtual Status Open(std::int64_t* line_count) = 0;
  // The next line, as the source holds it (before NormalizeTypography);
  // false at the end, or on a failure, which then leaves status() failed.
  virtual bool Next(std::string* line) = 0;
  // Releases the source; called on every way out of the run.
  virtual void Close() = 0;
  // The failure that ended Next; ok otherwise.
  const Status& status() const { return status_; }

  // The line last returned by Next as it was read, in UTF-8, for a source
  // whose lines are not simply Windows-1251 bytes as read (another
  // encoding, characters Windows-1251 cannot hold); null when converting
  // Next's line to UTF-8 gives it.
  virtual const std::string* LineAsReadUtf8() const { return nullptr; }
  // For each byte of the line last returned by Next, the 0-based character
  // (code point) of the line as read it came from; null when one to one.
  virtual const OffsetMap* ColumnsAsRead() const { return nullptr; }

 protected:
  Status status_;
};

// Asked when a line cannot be read for a while (the open document's
// paragraph): true tries the same line again, false ends the source.
using RetryQuestion = std::function<bool()>;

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

  Status Open(std::int64_t* line_count) override;
  bool Next(std::string* line) override;
  void Close() override;

 private:
  class FdBuffer;
  // Opens the file and a line reader on it.
  Status OpenReader();
  void CloseReader();

  std::string path_;
  std::unique_ptr<FdBuffer> buffer_;
  std::unique_ptr<std::istream> stream_;
  std::unique_ptr<TextLineReader> reader_;
};

}  // namespace lumek

#endif  // LUMEK_RUN_SOURCE_H_
