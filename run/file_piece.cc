#include "run/file_piece.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <istream>
#include <streambuf>

#include "support/errors.h"
#include "support/messages.h"

namespace lumek {

// The bytes of [begin, end) of a descriptor, read with pread.
class FilePieceSource::RangeBuffer : public std::streambuf {
 public:
  RangeBuffer(int fd, std::uint64_t begin, std::uint64_t end) : fd_(fd), at_(begin), end_(end), data_(1 << 16) {}
  ~RangeBuffer() override { close(fd_); }
  int error_number() const { return error_number_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (at_ >= end_ || error_number_ != 0) return traits_type::eof();
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(data_.size(), end_ - at_));
    ssize_t got;
    do {
      got = pread(fd_, data_.data(), want, static_cast<off_t>(at_));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      error_number_ = errno;
      return traits_type::eof();
    }
    if (got == 0) {
      at_ = end_;  // the file is shorter than it was
      return traits_type::eof();
    }
    at_ += static_cast<std::uint64_t>(got);
    setg(data_.data(), data_.data(), data_.data() + got);
    return traits_type::to_int_type(*gptr());
  }

 private:
  int fd_;
  std::uint64_t at_, end_;
  std::vector<char> data_;
  int error_number_ = 0;
};

FilePieceSource::FilePieceSource(std::string path, std::uint64_t begin, std::uint64_t end, bool* ended_text)
    : path_(std::move(path)), begin_(begin), end_(end), ended_out_(ended_text) {}

FilePieceSource::~FilePieceSource() { Close(); }

Status FilePieceSource::Open(std::int64_t* line_count) {
  *line_count = 0;
  Close();
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::Error(FileErrorText(msg::kCannotOpenFile, path_, errno));
  buffer_ = std::make_unique<RangeBuffer>(fd, begin_, end_);
  stream_ = std::make_unique<std::istream>(buffer_.get());
  reader_ = std::make_unique<TextLineReader>(*stream_, LineEnds::kLf);
  return Status::Ok();
}

bool FilePieceSource::Next(std::string* line) {
  if (!reader_) return false;
  const bool got = reader_->Next(line);
  if (buffer_->error_number() != 0) {
    status_ = Status::Error(FileErrorText(msg::kCannotReadFile, path_, buffer_->error_number()));
    return false;
  }
  if (reader_->failed()) {
    status_ = Status::Error(FileErrorText(msg::kCannotReadFile, path_, EIO));
    return false;
  }
  if (!got) {
    ended_text_ = reader_->ended_at_ctrl_z();
    if (ended_out_ != nullptr) *ended_out_ = ended_text_;
  }
  return got;
}

void FilePieceSource::Close() {
  reader_.reset();
  stream_.reset();
  buffer_.reset();
}

std::vector<std::uint64_t> PieceBounds(const std::string& path, unsigned pieces) {
  std::vector<std::uint64_t> starts;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return starts;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return starts;
  }
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  starts.push_back(0);
  char window[1 << 12];
  for (unsigned k = 1; k < pieces; ++k) {
    // The first line that starts at or after the cut.
    std::uint64_t at = std::max(starts.back(), size / pieces * k);
    if (at == 0) continue;
    std::uint64_t from = at - 1;  // an LF just before the cut makes it a line start
    bool found = false;
    while (!found && from < size) {
      const ssize_t got = pread(fd, window, sizeof window, static_cast<off_t>(from));
      if (got <= 0) {
        close(fd);
        return {};
      }
      const char* lf = static_cast<const char*>(std::memchr(window, '\n', static_cast<std::size_t>(got)));
      if (lf != nullptr) {
        at = from + static_cast<std::uint64_t>(lf - window) + 1;
        found = true;
      }
      from += static_cast<std::uint64_t>(got);
    }
    if (!found) break;  // no line starts after this cut
    if (at < size && at > starts.back()) starts.push_back(at);
  }
  close(fd);
  starts.push_back(size);
  return starts;
}

void MergeWordLists(RunWordLists&& next, RunWordLists* into) {
  // The words met once in `next` that the pieces before it never met.
  // Each list holds no two equal words, so the order the words of `next`
  // are added in changes nothing: they are taken as they lie, unsorted.
  next.all_words.ForEachUnordered([&](const std::string& word) {
    const SortedWordList::Key key = SortedWordList::KeyOf(word);
    if (!into->all_words.Add(word, key)) {
      into->once_words.Remove(word, key);
    } else if (next.once_words.Contains(word)) {
      into->once_words.Add(word, key);
    }
  });
  next.long_words.ForEachUnordered([&](const std::string& word) { into->long_words.Add(word); });
  next.latin_words.ForEachUnordered([&](const std::string& word) { into->latin_words.Add(word); });
  next.capital_words.ForEachUnordered([&](const std::string& word) { into->capital_words.Add(word); });
  into->document_chars.AddSet(next.document_chars);
  for (auto& [word, seen] : next.seen) {
    auto [at, added] = into->seen.try_emplace(word, WordSeen{seen.first_line + into->lines_filed, 0});
    at->second.count += seen.count;
  }
  into->lines_filed += next.lines_filed;
}

}  // namespace lumek
