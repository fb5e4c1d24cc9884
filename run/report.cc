#include "run/report.h"

#include "support/text_encoding.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "support/errors.h"
#include "support/messages.h"

namespace lumek {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

FileReportSink FileReportSink::ForDescriptor(int fd) {
  FileReportSink sink;
  sink.fd_ = fd;
  sink.owns_fd_ = false;
  return sink;
}

FileReportSink::FileReportSink(FileReportSink&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), owns_fd_(other.owns_fd_), buffer_(std::move(other.buffer_)) {
  other.fd_ = -1;
}

FileReportSink::~FileReportSink() {
  // A run closes its report on every way out; this only guards against a
  // leaked descriptor when it did not.
  if (fd_ >= 0 && owns_fd_) close(fd_);
}

Status FileReportSink::Create() {
  buffer_.clear();
  if (!owns_fd_) return Status::Ok();
  if (fd_ >= 0) close(fd_);
  fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return Status::Error(FileErrorText(msg::kCannotCreateFile, path_, errno));
  return Status::Ok();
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
    if (close(fd_) != 0 && status.ok()) {
      status = Status::Error(FileErrorText(msg::kCannotWriteFile, path_, errno));
    }
  }
  fd_ = -1;
  return status;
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
