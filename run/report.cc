#include "run/report.h"

#include "support/text_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/cp1251.h"
#include "support/errors.h"
#include "support/messages.h"
#include "support/replace_file.h"

namespace lumek {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A UTF-8 path in double quotes, Windows-1251.
std::string Quoted(const std::string& path) { return '"' + Utf8ToCp1251(path) + '"'; }

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

FileReportSink FileReportSink::ForDescriptor(int fd) {
  FileReportSink sink;
  sink.fd_ = fd;
  sink.owns_fd_ = false;
  return sink;
}

FileReportSink::FileReportSink(FileReportSink&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      registry_(other.registry_),
      slot_(other.slot_),
      fd_(other.fd_),
      owns_fd_(other.owns_fd_),
      buffer_(std::move(other.buffer_)) {
  other.fd_ = -1;
  other.temporary_.clear();
  other.slot_ = -1;
}

FileReportSink::~FileReportSink() {
  // A run closes its report on every way out; this only guards against a
  // leaked descriptor or temporary file when it did not.
  if (fd_ >= 0 && owns_fd_) Discard();
}

Status FileReportSink::Create() {
  buffer_.clear();
  if (!owns_fd_) return Status::Ok();
  if (fd_ >= 0) Discard();
  target_ = FinalTarget(path_);
  struct stat st;
  const bool exists = stat(target_.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return Status::Error(FileErrorText(msg::kCannotCreateFile, path_, EISDIR));
    // A device or a FIFO: written as it is, never replaced.
    fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) return Status::Error(FileErrorText(msg::kCannotCreateFile, path_, errno));
    return Status::Ok();
  }
  // Renaming over a read-only file would succeed in a writable folder; a
  // file the user protected is not replaced behind their back (write bits
  // are looked at too, as root may write anything).
  if (exists && (access(target_.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0)) {
    return Status::Error(msg::kFilePrefix.str() + Quoted(path_) + msg::kReadOnlySuffix.str());
  }
  fd_ = CreateTemporaryBeside(target_, &temporary_, registry_, &slot_);
  if (fd_ < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      const std::filesystem::path parent = std::filesystem::path(target_).parent_path();
      const std::string folder = parent.empty() ? std::string(".") : parent.string();
      if (struct stat folder_st; stat(folder.c_str(), &folder_st) == 0 && S_ISDIR(folder_st.st_mode)) {
        // The folder is there but makes no file (a system folder such as /proc).
        return Status::Error(msg::kCannotCreateFile.str() + Quoted(path_) + ": " + msg::kInFolder.str() +
                             Quoted(folder) + msg::kFolderTakesNoFiles.str() + " (" + SystemErrorText(error) + ")");
      }
      std::string text(msg::kNoSuchFolder.view());
      text += Quoted(parent.string());
      return Status::Error(std::move(text), FileErrorText(msg::kCannotCreateFile, path_, error));
    }
    return Status::Error(FileErrorText(msg::kCannotCreateFile, path_, error));
  }
  return Status::Ok();
}

void FileReportSink::Discard() {
  if (fd_ >= 0 && owns_fd_) close(fd_);
  fd_ = -1;
  buffer_.clear();
  if (!temporary_.empty()) unlink(temporary_.c_str());
  ForgetTemporary();
}

void FileReportSink::ForgetTemporary() {
  if (registry_ != nullptr) registry_->Remove(slot_);
  slot_ = -1;
  temporary_.clear();
}

Status FileReportSink::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      buffer_.clear();
      if (path_.empty()) {
        std::string text(msg::kCannotWriteFile.view());
        text += msg::kStandardOutput.view();
        text += ": ";
        text += SystemErrorText(error);
        return Status::Error(std::move(text));
      }
      return Status::Error(FileErrorText(msg::kCannotWriteFile, path_, error));
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return Status::Ok();
}

Status FileReportSink::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() < kBufferSize) return Status::Ok();
  return Flush();
}

Status FileReportSink::Close() {
  if (fd_ < 0) return Status::Ok();
  Status status = Flush();
  if (owns_fd_) {
    if (!temporary_.empty() && status.ok() && fsync(fd_) != 0) {
      status = Status::Error(FileErrorText(msg::kCannotWriteFile, path_, errno));
    }
    if (close(fd_) != 0 && status.ok()) {
      status = Status::Error(FileErrorText(msg::kCannotWriteFile, path_, errno));
    }
  }
  fd_ = -1;
  if (!temporary_.empty()) {
    if (status.ok() && rename(temporary_.c_str(), target_.c_str()) != 0) {
      status = Status::Error(FileErrorText(msg::kCannotWriteFile, path_, errno));
    }
    if (!status.ok()) unlink(temporary_.c_str());  // the previous report stays
    ForgetTemporary();
  }
  return status;
}

bool ParseReportEncoding(std::string_view name, ReportEncoding* encoding) {
  std::string lower;
  for (const char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "cp1251" || lower == "windows-1251") {
    *encoding = ReportEncoding::kCp1251;
    return true;
  }
  if (lower == "utf-8" || lower == "utf8") {
    *encoding = ReportEncoding::kUtf8;
    return true;
  }
  return false;
}

std::string_view ReportEncodingName(ReportEncoding encoding) {
  return encoding == ReportEncoding::kUtf8 ? "utf-8" : "cp1251";
}

Status Utf8ReportSink::Create() {
  if (Status s = inner_.Create(); !s.ok()) return s;
  return inner_.Write(kByteOrderMark);
}

Status Utf8ReportSink::Write(std::string_view bytes) {
  // One byte is one character in Windows-1251, so pieces convert alone.
  scratch_ = Cp1251ToUtf8(bytes);
  return inner_.Write(scratch_);
}

std::string DesktopCopyPath(const std::string& report_path, ReportEncoding encoding) {
  if (encoding == ReportEncoding::kUtf8 && EndsWith(report_path, ".txt")) return report_path;
  const std::size_t slash = report_path.rfind('/');
  const std::size_t dot = report_path.rfind('.');
  const std::string copy_stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                   ? report_path.substr(0, dot)
                                   : report_path;
  // A Windows-1251 report already named ".txt" keeps its bytes.
  return copy_stem + (copy_stem + ".txt" == report_path ? ".utf-8.txt" : ".txt");
}

Status DesktopCopy(const std::string& report_path, ReportEncoding encoding, std::string* handed) {
  const std::string copy = DesktopCopyPath(report_path, encoding);
  if (copy == report_path) {
    *handed = report_path;
    return Status::Ok();
  }
  std::ifstream in(report_path, std::ios::binary);
  if (!in) return Status::Error(FileErrorText(msg::kCannotReadFile, report_path, errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (encoding == ReportEncoding::kUtf8) {
    if (bytes.rfind(kByteOrderMark, 0) != 0) bytes.insert(0, kByteOrderMark);
  } else {
    bytes = std::string(kByteOrderMark) + Cp1251ToUtf8(bytes);
  }
  FileReportSink out(copy);
  Status s = out.Create();
  if (s.ok()) s = out.Write(bytes);
  Status closed = out.Close();
  if (s.ok()) s = std::move(closed);
  if (s.ok()) *handed = copy;
  return s;
}

bool ReportWriter::Line(std::string_view text) {
  scratch_.assign(text);
  scratch_ += "\r\n";
  return Text(scratch_);
}

bool ReportWriter::Text(std::string_view text) {
  if (!status_.ok()) return false;
  if (stand_ins_ && text.find(kStandIn) != std::string_view::npos) {
    replaced_ = StandInsAsQuestionMarks(text);
    text = replaced_;
  }
  status_ = sink_.Write(text);
  return status_.ok();
}

}  // namespace lumek
