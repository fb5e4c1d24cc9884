// The file --output names, written as the report is: through a temporary
// file beside it that replaces it only when the run has ended (or was
// stopped), so a run that fails leaves the previous output whole. A
// device or a FIFO is written directly.
#ifndef LUMEK_APP_OUTPUT_FILE_H_
#define LUMEK_APP_OUTPUT_FILE_H_

#include <ostream>
#include <streambuf>
#include <string>

#include "run/report.h"
#include "support/status.h"

namespace lumek::cli {

class OutputFile {
 public:
  // `registry` (may be null) remembers the temporary file for the signal
  // handlers.
  OutputFile(std::string path, TemporaryFileRegistry* registry);
  ~OutputFile();  // discards what was not committed

  OutputFile(const OutputFile&) = delete;  // the stream points into it
  OutputFile& operator=(const OutputFile&) = delete;

  // Makes the temporary file; the failure names the path (Windows-1251).
  Status Create();
  // Where the findings go; a failed write sets its badbit and is kept for
  // Commit.
  std::ostream& stream() { return stream_; }
  // Puts the output in place; the first failure of a write or of the
  // replacing, naming the path.
  Status Commit();
  // Leaves what the path held before.
  void Discard();
  // The first failed write, naming the path; Ok while none failed.
  const Status& write_status() const { return buffer_.status(); }

 private:
  // Passes the stream's bytes to the sink, which buffers them itself.
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(ReportSink& sink) : sink_(sink) {}
    const Status& status() const { return status_; }

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

   private:
    ReportSink& sink_;
    Status status_;
  };

  FileReportSink sink_;
  Buffer buffer_;
  std::ostream stream_;
  bool open_ = false;
};

}  // namespace lumek::cli

#endif  // LUMEK_APP_OUTPUT_FILE_H_
