#include "run/source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <streambuf>
#include <vector>

#include "support/cp1251.h"
#include "support/errors.h"
#include "support/messages.h"

namespace lumek {

// A read-only stream buffer on a file descriptor that keeps the errno of a
// failed read, so the user learns why a file could not be read (a standard
// file stream only says that it failed).
class TextFileSource::FdBuffer : public std::streambuf {
 public:
  explicit FdBuffer(int fd) : fd_(fd), data_(64 * 1024) {}
  ~FdBuffer() override { close(fd_); }
  FdBuffer(const FdBuffer&) = delete;
  FdBuffer& operator=(const FdBuffer&) = delete;

  int error_number() const { return error_number_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
      const ssize_t n = read(fd_, data_.data(), data_.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error_number_ = errno;
      if (n <= 0) return traits_type::eof();
      setg(data_.data(), data_.data(), data_.data() + n);
      return traits_type::to_int_type(*gptr());
    }
  }

 private:
  int fd_;
  std::vector<char> data_;
  int error_number_ = 0;
};

TextFileSource::TextFileSource(std::string path) : path_(std::move(path)) {}

TextFileSource::~TextFileSource() { CloseReader(); }

Status TextFileSource::OpenReader() {
  CloseReader();
  // Not blocking, so that a FIFO cannot hold the run before it is refused;
  // only a regular file can be read twice (counted, then checked).
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return Status::Error(FileErrorText(msg::kCannotOpenFile, path_, errno));
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    close(fd);
    return Status::Error(folder ? FileErrorText(msg::kCannotOpenFile, path_, EISDIR)
                                : msg::kCannotOpenFile.str() + "\"" + Utf8ToCp1251(path_) +
                                      "\": " + msg::kNotRegularFile.str());
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  buffer_ = std::make_unique<FdBuffer>(fd);
  stream_ = std::make_unique<std::istream>(buffer_.get());
  reader_ = std::make_unique<TextLineReader>(*stream_);
  return Status::Ok();
}

void TextFileSource::CloseReader() {
  reader_.reset();
  stream_.reset();
  buffer_.reset();
}

Status TextFileSource::Open(std::int64_t* line_count) {
  status_ = Status::Ok();
  if (Status s = OpenReader(); !s.ok()) return s;
  std::int64_t count = 0;
  while (reader_->Skip()) ++count;
  if (buffer_->error_number() != 0) {
    // As Next: a line that a failed read cut short is not a line.
    const int error_number = buffer_->error_number();
    CloseReader();
    return Status::Error(FileErrorText(msg::kCannotReadFile, path_, error_number));
  }
  *line_count = count;
  return OpenReader();
}

bool TextFileSource::Next(std::string* line) {
  if (!reader_) return false;
  // A read that fails mid-line ends the line early; such a line is not
  // delivered.
  if (reader_->Next(line) && buffer_->error_number() == 0) return true;
  if (buffer_->error_number() != 0) {
    status_ = Status::Error(FileErrorText(msg::kCannotReadFile, path_, buffer_->error_number()));
  }
  return false;
}

void TextFileSource::Close() { CloseReader(); }

}  // namespace lumek
