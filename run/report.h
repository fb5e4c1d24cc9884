// Where a check run writes its report: a file made anew for each run (or
// an already open descriptor, such as standard output), written through a
// buffer. Every operation returns a Status; a failure's message names the
// file and the system's reason (Windows-1251).
#ifndef LUMEK_RUN_REPORT_H_
#define LUMEK_RUN_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/status.h"

namespace lumek {

class TemporaryFileRegistry;

// The report's bytes go to a sink; a test may keep them in memory.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // Creates the report anew (empty).
  virtual Status Create() = 0;
  // Writes bytes.
  virtual Status Write(std::string_view bytes) = 0;
  // Flushes and closes: the report is in place.
  virtual Status Close() = 0;
  // Closes without putting the report in place: what the path held before
  // the run stays as it was (a run that could not read its source, or
  // could not write its report whole).
  virtual void Discard() { Close(); }
  // The file to hand to the desktop's handler; empty when there is none.
  virtual std::string path() const = 0;
};

// A file by its path, or a descriptor the caller owns (ForDescriptor: never
// closed, only flushed). A path that names a regular file, or nothing yet,
// is written to a temporary file beside it (beside the final target of a
// symbolic link) and renamed over it by Close, so the previous report stays
// whole until the new one is, and two runs at once each leave a whole
// report; any other file (a device, a FIFO) is written directly. Buffered:
// bytes reach the descriptor in large writes; a short or failed write is an
// error.
class FileReportSink : public ReportSink {
 public:
  explicit FileReportSink(std::string path) : path_(std::move(path)) {}
  static FileReportSink ForDescriptor(int fd);
  ~FileReportSink() override;

  FileReportSink(FileReportSink&& other) noexcept;
  FileReportSink(const FileReportSink&) = delete;  // owns a descriptor
  FileReportSink& operator=(const FileReportSink&) = delete;

  // Remembers the temporary file in `registry` while it exists, so that a
  // signal removes it; the registry must outlive the sink.
  void SetTemporaryRegistry(TemporaryFileRegistry* registry) { registry_ = registry; }

  Status Create() override;
  Status Write(std::string_view bytes) override;
  Status Close() override;
  void Discard() override;
  std::string path() const override { return path_; }

 private:
  FileReportSink() = default;
  void ForgetTemporary();
  Status Flush();

  std::string path_;  // empty for a descriptor
  std::string target_;     // the file the temporary one replaces
  std::string temporary_;  // empty when writing directly
  TemporaryFileRegistry* registry_ = nullptr;
  int slot_ = -1;  // of temporary_ in registry_
  int fd_ = -1;
  bool owns_fd_ = true;
  std::string buffer_;
  std::uint64_t written_ = 0;       // bytes written to fd_
  std::uint64_t written_back_ = 0;  // of them, those whose writing to the disk was started
};

// How the report's text is encoded on disk: the classic Windows-1251, or
// UTF-8 after a byte-order mark (so that editors and word processors that
// guess take it for UTF-8).
enum class ReportEncoding { kCp1251, kUtf8 };

// Parses "cp1251" or "utf-8" (also "utf8", any letter case); false for
// anything else.
bool ParseReportEncoding(std::string_view name, ReportEncoding* encoding);
// "cp1251" or "utf-8".
std::string_view ReportEncodingName(ReportEncoding encoding);

// Passes the run's Windows-1251 bytes to another sink as UTF-8, after a
// byte-order mark written on Create. The other sink must outlive this one.
class Utf8ReportSink : public ReportSink {
 public:
  explicit Utf8ReportSink(ReportSink& inner) : inner_(inner) {}
  Status Create() override;
  Status Write(std::string_view bytes) override;
  Status Close() override { return inner_.Close(); }
  std::string path() const override { return inner_.path(); }

 private:
  ReportSink& inner_;
  std::string scratch_;
};

// A report nobody reads (the run's findings go elsewhere): every write
// succeeds and no file is made.
class DiscardReportSink : public ReportSink {
 public:
  Status Create() override { return Status::Ok(); }
  Status Write(std::string_view) override { return Status::Ok(); }
  Status Close() override { return Status::Ok(); }
  std::string path() const override { return {}; }
};

// The folder of the report copies handed to the desktop: "shown/" in the
// program's data folder `data_folder` (ending in '/').
std::string DesktopCopiesFolder(const std::string& data_folder);

// How many copies of one report DesktopCopy keeps (the newest); older ones
// go unless the office holds them open.
inline constexpr int kKeptDesktopCopies = 5;

// The file to hand to the desktop for a finished report: a new UTF-8 copy
// (with a byte-order mark) in `copies_folder` (made when missing), named
// after the report with a number above those there, "Report-7.txt", so
// that a word processor still showing an earlier run's copy opens this
// run's anew rather than showing the one it holds. Of this report's copies
// the newest kKeptDesktopCopies stay; older ones are removed unless
// LibreOffice's lock file (".~lock.NAME#") shows them open. The report
// itself is not touched. Fills *handed; the failure names the copy.
Status DesktopCopy(const std::string& report_path, ReportEncoding encoding, const std::string& copies_folder,
                   std::string* handed);

// The program's own files, which the open-document source passes over:
// the report a run writes, the copies of reports handed to the desktop,
// whatever lies in the program's data folder.
struct OwnFiles {
  std::string report_path;  // the run's report; empty when it has none
  std::string data_folder;  // the program's data folder, ending in '/'; empty when unknown
  // Whether `path` (a file's path, the system's bytes) is one of them: the
  // report (by any name of the same file), a copy of it beside it as
  // earlier versions named them (NAME.txt, NAME.utf-8.txt), or a file under
  // the data folder (where the desktop's copies go). Symbolic links are
  // followed where the files exist.
  bool Holds(const std::string& path) const;
};

// The report as the run writes it: lines ending in CR LF, the first failure
// kept (later writes do nothing), so the run may test after each line.
class ReportWriter {
 public:
  explicit ReportWriter(ReportSink& sink) : sink_(sink) {}

  // Writes kStandIn as '?' from now on (a text in another encoding:
  // Windows-1251 leaves that code unassigned).
  void WriteStandInsAsQuestionMarks() { stand_ins_ = true; }
  // False (with status() failed) once any write has failed.
  bool Line(std::string_view text);
  // One line made of three parts (one write, as Line's).
  bool Line(std::string_view first, std::string_view second, std::string_view third);
  bool Text(std::string_view text);
  const Status& status() const { return status_; }

 private:
  ReportSink& sink_;
  Status status_;
  std::string scratch_;
  std::string replaced_;
  bool stand_ins_ = false;
};

}  // namespace lumek

#endif  // LUMEK_RUN_REPORT_H_
