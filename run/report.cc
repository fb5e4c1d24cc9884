#include "run/report.h"

#include "support/text_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "support/cp1251.h"
#include "support/errors.h"
#include "support/folders.h"
#include "support/messages.h"
#include "support/replace_file.h"

namespace lumek {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// A temporary report's bytes are handed to the disk as they reach this
// much, so that Close's fsync finds little left to write.
constexpr std::uint64_t kWritebackStep = 8 * 1024 * 1024;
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
      buffer_(std::move(other.buffer_)),
      written_(other.written_),
      written_back_(other.written_back_) {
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
  written_ = written_back_ = 0;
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
        std::string text(msg::kCannotWriteStandardOutput.view());
        text += ": ";
        text += SystemErrorText(error);
        return Status::Error(std::move(text));
      }
      return Status::Error(FileErrorText(msg::kCannotWriteFile, path_, error));
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += buffer_.size();
  buffer_.clear();
  if (!temporary_.empty() && written_ - written_back_ >= kWritebackStep) {
    // Starts the writing without waiting for it; a failure shows at fsync.
    sync_file_range(fd_, static_cast<off_t>(written_back_), static_cast<off_t>(written_ - written_back_),
                    SYNC_FILE_RANGE_WRITE);
    written_back_ = written_;
  }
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

namespace {

// The path with symbolic links and "." / ".." resolved as far as it exists.
std::string Canonical(const std::string& path) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path : resolved.string();
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The report's path without its ending (none when the last dot is in a
// folder's name).
std::string ReportStem(const std::string& report_path) {
  const std::size_t slash = report_path.rfind('/');
  const std::size_t dot = report_path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? report_path.substr(0, dot)
                                                                                : report_path;
}

}  // namespace

std::string DesktopCopiesFolder(const std::string& data_folder) { return data_folder + "shown/"; }

namespace {

// The number N of a copy named stem + "-N.txt"; 0 for any other name.
long CopyNumber(const std::string& name, const std::string& stem) {
  if (name.size() <= stem.size() + 5 || name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '-' ||
      !EndsWith(name, ".txt"))
    return 0;
  const std::string digits = name.substr(stem.size() + 1, name.size() - stem.size() - 5);
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return 0;
  long n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The copies of `stem` in `folder`, by number, oldest first.
std::vector<std::pair<long, std::string>> CopiesOf(const std::string& folder, const std::string& stem) {
  std::vector<std::pair<long, std::string>> copies;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (const long n = CopyNumber(name, stem); n > 0) copies.emplace_back(n, name);
  }
  std::sort(copies.begin(), copies.end());
  return copies;
}

}  // namespace

Status DesktopCopy(const std::string& report_path, ReportEncoding encoding, const std::string& copies_folder,
                   std::string* handed) {
  std::ifstream in(report_path, std::ios::binary);
  if (!in) return Status::Error(FileErrorText(msg::kCannotReadFile, report_path, errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (encoding == ReportEncoding::kUtf8) {
    if (bytes.rfind(kByteOrderMark, 0) != 0) bytes.insert(0, kByteOrderMark);
  } else {
    bytes = std::string(kByteOrderMark) + Cp1251ToUtf8(bytes);
  }
  std::string stem = ReportStem(report_path);
  stem.erase(0, stem.rfind('/') + 1);
  if (stem.empty()) stem = "Report";
  std::string folder = copies_folder.empty() || copies_folder.back() == '/' ? copies_folder : copies_folder + '/';
  if (!MakeFolders(folder)) return Status::Error(FileErrorText(msg::kCannotCreateFile, folder, errno));
  const std::vector<std::pair<long, std::string>> before = CopiesOf(folder, stem);
  long number = before.empty() ? 1 : before.back().first + 1;
  // A new name each time, taken with O_EXCL: two runs at once get two.
  std::string copy;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt, ++number) {
    copy = folder + stem + "-" + std::to_string(number) + ".txt";
    fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Status::Error(FileErrorText(msg::kCannotCreateFile, copy, errno));
  int err = 0;
  for (std::size_t done = 0; done < bytes.size() && err == 0;) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    else done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    unlink(copy.c_str());
    return Status::Error(FileErrorText(msg::kCannotWriteFile, copy, err));
  }
  *handed = copy;
  // The older copies, but the newest few: the desktop may not have opened
  // the last ones yet. An open one stays until its window is closed.
  const std::vector<std::pair<long, std::string>> now = CopiesOf(folder, stem);
  const std::size_t kept = static_cast<std::size_t>(kKeptDesktopCopies);
  for (std::size_t i = 0; i + kept < now.size(); ++i) {
    const std::string& name = now[i].second;
    if (access((folder + ".~lock." + name + "#").c_str(), F_OK) == 0) continue;
    unlink((folder + name).c_str());
  }
  return Status::Ok();
}


bool OwnFiles::Holds(const std::string& path) const {
  if (path.empty()) return false;
  const std::string file = Canonical(path);
  if (!report_path.empty()) {
    const std::string report = Canonical(report_path);
    if (file == report || SameExistingFile(path, report_path)) return true;
    const std::string stem = ReportStem(report);
    if (file == stem + ".txt" || file == stem + ".utf-8.txt") return true;
  }
  if (!data_folder.empty()) {
    std::string folder = Canonical(data_folder);
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (file.rfind(folder, 0) == 0) return true;
  }
  return false;
}

bool ReportWriter::Line(std::string_view text) {
  scratch_.assign(text);
  scratch_ += "\r\n";
  return Text(scratch_);
}

bool ReportWriter::Line(std::string_view first, std::string_view second, std::string_view third) {
  scratch_.assign(first);
  scratch_ += second;
  scratch_ += third;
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
