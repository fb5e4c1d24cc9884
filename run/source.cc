#include "run/source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <streambuf>
#include <vector>

#include "run/file_content.h"
#include "support/cp1251.h"
#include "support/errors.h"
#include "support/messages.h"

namespace lumek {
namespace {

// Standard input is detected on this much of its start.
constexpr std::size_t kStandardInputSample = 1 << 20;

// The failure for an invalid UTF-8 sequence at byte `offset` of `name`
// (a UTF-8 path, or "-" for standard input).
Status InvalidUtf8(std::string_view name, std::uint64_t offset) {
  std::string text;
  if (name == "-") {
    text = msg::kCannotReadStandardInput.str();
  } else {
    text = msg::kCannotReadFile.str();
    text += '"';
    text += Utf8ToCp1251(name);
    text += '"';
  }
  text += ": ";
  text += msg::kInvalidUtf8.view();
  text += std::to_string(offset);
  text += msg::kInvalidUtf8Hint.view();
  return Status::Error(text);
}

// Whether the text has a CR and no LF: its lines end at CR.
bool CrOnly(std::string_view bytes, TextEncoding e) {
  if (e == TextEncoding::kUtf16Le || e == TextEncoding::kUtf16Be) {
    bool cr = false;
    const std::size_t low = e == TextEncoding::kUtf16Le ? 0 : 1;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      if (bytes[i + 1 - low] != '\0') continue;
      if (bytes[i + low] == '\n') return false;
      cr = cr || bytes[i + low] == '\r';
    }
    return cr;
  }
  return bytes.find('\n') == std::string_view::npos && bytes.find('\r') != std::string_view::npos;
}

bool NeedsDecoder(TextEncoding e) {
  return e == TextEncoding::kUtf16Le || e == TextEncoding::kUtf16Be || e == TextEncoding::kKoi8r ||
         e == TextEncoding::kCp866;
}

// Why the reader of `name` (a UTF-8 path, or "-") failed without an error of
// the system: a line over the bound (naming it), else a failed allocation,
// which the stream took for a failed read.
Status ReaderFailure(const TextLineReader& reader, std::string_view name) {
  std::string text = msg::kCannotReadFile.str();
  text += '"';
  text += name == "-" ? msg::kStandardInput.str() : Utf8ToCp1251(name);
  text += "\": ";
  if (reader.too_long()) {
    text += msg::kLineNumber.view();
    text += std::to_string(reader.line_number());
    text += msg::kLongerThan.view();
    text += std::to_string(TextLineReader::kMaxLineBytes >> 20);
    text += msg::kMegabytes.view();
  } else {
    text += SystemErrorText(ENOMEM);
  }
  return Status::Error(text);
}

}  // namespace

// A read-only stream buffer on a file descriptor that keeps the errno of a
// failed read, so the user learns why a file could not be read (a standard
// file stream only says that it failed). It can hand out bytes already read
// (`prefix`) first, and show every byte it hands out to a UTF-8 validator.
class FdReadBuffer : public std::streambuf {
 public:
  FdReadBuffer(int fd, bool owns_fd, std::string prefix = {})
      : fd_(fd), owns_fd_(owns_fd), data_(64 * 1024), prefix_(std::move(prefix)) {}
  ~FdReadBuffer() override {
    if (owns_fd_) close(fd_);
  }
  FdReadBuffer(const FdReadBuffer&) = delete;
  FdReadBuffer& operator=(const FdReadBuffer&) = delete;

  int error_number() const { return error_number_; }
  bool at_end() const { return at_end_; }
  // Shows every byte handed out from now on to `validator` (null: none);
  // with `end_at_invalid`, the buffer ends after an invalid sequence, so no
  // line is read past it.
  void Validate(Utf8Validator* validator, bool end_at_invalid = false) {
    validator_ = validator;
    end_at_invalid_ = end_at_invalid;
  }
  // Counts every byte handed out from now on in `counts` (null: none).
  void Count(ByteCounts* counts) { counts_ = counts; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (end_at_invalid_ && !validator_->valid()) return traits_type::eof();
    if (!prefix_.empty()) {
      data_.assign(prefix_.begin(), prefix_.end());
      prefix_.clear();
      prefix_.shrink_to_fit();
      return Hand(data_.size());
    }
    if (data_.size() < 64 * 1024) data_.resize(64 * 1024);
    for (;;) {
      const ssize_t n = read(fd_, data_.data(), data_.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error_number_ = errno;
      if (n == 0) {
        at_end_ = true;
        if (validator_ != nullptr) validator_->Finish();
      }
      if (n <= 0) return traits_type::eof();
      return Hand(static_cast<std::size_t>(n));
    }
  }

 private:
  int_type Hand(std::size_t n) {
    if (validator_ != nullptr) validator_->Feed(std::string_view(data_.data(), n));
    if (counts_ != nullptr) counts_->Feed(std::string_view(data_.data(), n));
    setg(data_.data(), data_.data(), data_.data() + n);
    return traits_type::to_int_type(*gptr());
  }

  int fd_;
  bool owns_fd_;
  std::vector<char> data_;
  std::string prefix_;
  Utf8Validator* validator_ = nullptr;
  ByteCounts* counts_ = nullptr;
  int error_number_ = 0;
  bool at_end_ = false;
  bool end_at_invalid_ = false;
};

StandardInputText::StandardInputText(TextEncoding encoding, int fd) : encoding_(encoding), fd_(fd) {}

StandardInputText::~StandardInputText() = default;

Status StandardInputText::Open() {
  std::string sample(kStandardInputSample, '\0');
  std::size_t have = 0;
  bool ended = false;
  while (have < sample.size()) {
    const ssize_t n = read(fd_, sample.data() + have, sample.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      return Status::Error(msg::kCannotReadStandardInput.str() + ": " + SystemErrorText(errno));
    }
    if (n == 0) {
      ended = true;
      break;
    }
    have += static_cast<std::size_t>(n);
  }
  sample.resize(have);
  head_ = sample.substr(0, kContentSample);
  const TextEncoding by_bom = EncodingOfBom(sample, &bom_);
  const bool bom_fits = encoding_ == TextEncoding::kAuto || encoding_ == by_bom ||
                        (encoding_ == TextEncoding::kUtf16 && by_bom != TextEncoding::kUtf8);
  if (!bom_fits) bom_ = 0;
  if (bom_ > 0) encoding_ = by_bom;
  if (encoding_ == TextEncoding::kUtf16) encoding_ = TextEncoding::kUtf16Le;
  sample.erase(0, bom_);

  if (encoding_ == TextEncoding::kAuto || encoding_ == TextEncoding::kUtf8) {
    Utf8Validator sample_check;
    sample_check.Feed(sample);
    if (ended) sample_check.Finish();
    if (encoding_ == TextEncoding::kAuto) {
      ByteCounts counts;
      if (!sample_check.valid()) counts.Feed(sample);
      encoding_ = sample_check.valid() ? TextEncoding::kUtf8 : DetectCyrillicEncoding(counts);
    } else if (!sample_check.valid()) {
      return InvalidUtf8("-", sample_check.first_invalid() + bom_);
    }
    if (encoding_ == TextEncoding::kUtf8) validator_ = std::make_unique<Utf8Validator>();
  }
  line_ends_ = CrOnly(sample, encoding_) ? LineEnds::kCr : LineEnds::kLf;
  buffer_ = std::make_unique<FdReadBuffer>(fd_, /*owns_fd=*/false, std::move(sample));
  if (validator_) buffer_->Validate(validator_.get(), /*end_at_invalid=*/true);
  std::streambuf* bytes = buffer_.get();
  if (NeedsDecoder(encoding_)) {
    decoder_ = std::make_unique<DecodingBuffer>(*buffer_, encoding_);
    bytes = decoder_.get();
  }
  stream_ = std::make_unique<std::istream>(bytes);
  return Status::Ok();
}

Status StandardInputText::status() const {
  if (buffer_ && buffer_->error_number() != 0) {
    return Status::Error(msg::kCannotReadStandardInput.str() + ": " + SystemErrorText(buffer_->error_number()));
  }
  if (validator_ && !validator_->valid()) return InvalidUtf8("-", validator_->first_invalid() + bom_);
  return Status::Ok();
}

TextFileSource::TextFileSource(std::string path, TextEncoding encoding)
    : path_(std::move(path)), encoding_(encoding) {}

TextFileSource::~TextFileSource() { CloseReader(); }

Status TextFileSource::OpenReader(std::size_t skip) {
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
  if (skip > 0) lseek(fd, static_cast<off_t>(skip), SEEK_SET);
  buffer_ = std::make_unique<FdReadBuffer>(fd, /*owns_fd=*/true);
  MakeReader();
  return Status::Ok();
}

void TextFileSource::MakeReader() {
  std::streambuf* bytes = buffer_.get();
  if (NeedsDecoder(encoding_)) {
    decoder_ = std::make_unique<DecodingBuffer>(*buffer_, encoding_);
    bytes = decoder_.get();
  }
  stream_ = std::make_unique<std::istream>(bytes);
  reader_ = std::make_unique<TextLineReader>(*stream_, line_ends_);
}

void TextFileSource::CloseReader() {
  reader_.reset();
  standard_input_.reset();
  stream_.reset();
  decoder_.reset();
  buffer_.reset();
}

Status TextFileSource::Open(std::int64_t* line_count) {
  status_ = Status::Ok();
  line_ends_ = LineEnds::kLf;  // until the count finds a text without LF
  if (path_ == "-") return OpenStandardInput(line_count);
  // A file that is no text is refused before it is read, by its content.
  if (const ContentVerdict verdict = JudgeContent(ReadFileHead(path_), encoding_);
      verdict.content == FileContent::kNotText) {
    return NotTextError(path_, verdict);
  }
  // The BOM first: it decides the encoding unless one was given, and is
  // never part of the first line.
  std::size_t bom = 0;
  {
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    char head[3];
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      const ssize_t n = pread(fd, head, sizeof head, 0);
      const TextEncoding by_bom = EncodingOfBom(std::string_view(head, n > 0 ? static_cast<std::size_t>(n) : 0), &bom);
      const bool bom_fits = encoding_ == TextEncoding::kAuto || encoding_ == by_bom ||
                            (encoding_ == TextEncoding::kUtf16 && by_bom != TextEncoding::kUtf8);
      if (!bom_fits) bom = 0;
      if (bom > 0) encoding_ = by_bom;
    }
    if (fd >= 0) close(fd);
  }
  if (encoding_ == TextEncoding::kUtf16) encoding_ = TextEncoding::kUtf16Le;
  const bool detect = encoding_ == TextEncoding::kAuto;

  if (Status s = OpenReader(bom); !s.ok()) return s;
  Utf8Validator validator;
  ByteCounts counts;
  if (detect || encoding_ == TextEncoding::kUtf8) buffer_->Validate(&validator);
  if (detect) buffer_->Count(&counts);
  std::int64_t count = 0;
  while (reader_->Skip()) ++count;
  if (buffer_->error_number() == 0 && reader_->CrOnly()) {
    // No LF anywhere but CRs: an old Mac text, whose lines end at CR.
    line_ends_ = LineEnds::kCr;
    if (Status s = OpenReader(bom); !s.ok()) return s;
    count = 0;
    while (reader_->Skip()) ++count;
  }
  if (buffer_->error_number() != 0) {
    // As Next: a line that a failed read cut short is not a line.
    const int error_number = buffer_->error_number();
    CloseReader();
    return Status::Error(FileErrorText(msg::kCannotReadFile, path_, error_number));
  }
  // A text that Ctrl-Z ended early may stop the validator inside a sequence.
  buffer_->Validate(nullptr);
  buffer_->Count(nullptr);
  if (detect) {
    encoding_ = !validator.saw_non_ascii() ? TextEncoding::kCp1251
                : validator.valid()         ? TextEncoding::kUtf8
                                            : DetectCyrillicEncoding(counts);
  } else if (encoding_ == TextEncoding::kUtf8 && !validator.valid()) {
    CloseReader();
    return InvalidUtf8(path_, validator.first_invalid() + bom);
  }
  if (reader_->failed()) {
    const Status failure = ReaderFailure(*reader_, path_);
    CloseReader();
    return failure;
  }
  converts_ = encoding_ != TextEncoding::kCp1251;
  *line_count = count;
  return OpenReader(bom);
}

Status TextFileSource::OpenStandardInput(std::int64_t* line_count) {
  CloseReader();
  standard_input_ = std::make_unique<StandardInputText>(encoding_);
  if (Status s = standard_input_->Open(); !s.ok()) return s;
  // As a file, no text is refused; a document is converted only from a file.
  const ContentVerdict verdict = JudgeContent(standard_input_->head(), encoding_);
  if (verdict.content == FileContent::kNotText) {
    CloseReader();
    return NotTextError("-", verdict);
  }
  if (encoding_ == TextEncoding::kAuto &&
      (verdict.content == FileContent::kOle2 || verdict.content == FileContent::kRtf)) {
    CloseReader();
    return Status::Error(msg::kDocumentOnStandardInput.str() + std::string(OfficeFormatName(verdict.content)) +
                         msg::kGiveAsFile.str());
  }
  encoding_ = standard_input_->encoding();
  converts_ = standard_input_->utf8();
  reader_ = std::make_unique<TextLineReader>(standard_input_->stream(), standard_input_->line_ends());
  *line_count = 0;
  return Status::Ok();
}

bool TextFileSource::Next(std::string* line) {
  if (!reader_) return false;
  std::string* into = converts_ ? &raw_line_ : line;
  // A read that fails mid-line ends the line early; such a line is not
  // delivered, nor one that an invalid sequence cut short.
  const bool got = reader_->Next(into);
  if (standard_input_) {
    status_ = standard_input_->status();
  } else if (buffer_->error_number() != 0) {
    status_ = Status::Error(FileErrorText(msg::kCannotReadFile, path_, buffer_->error_number()));
  }
  if (status_.ok() && reader_->failed()) status_ = ReaderFailure(*reader_, path_);
  if (!got || !status_.ok()) return false;
  if (converts_) Utf8LineToCp1251(raw_line_, line, &as_read_);
  return true;
}

void TextFileSource::Close() { CloseReader(); }

}  // namespace lumek
