#include "spell/accept_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "spell/lexicon.h"
#include "support/cp1251.h"
#include "support/errors.h"
#include "support/messages.h"
#include "support/text_encoding.h"
#include "support/text_lines.h"

namespace lumek {
namespace {

Status ReadFailure(const std::string& path, std::string_view reason) {
  std::string text = msg::kCannotReadAcceptList.str();
  text += '"';
  text += Utf8ToCp1251(path);
  text += "\": ";
  text += reason;
  return Status::Error(std::move(text));
}

// The whole file at `path`, a regular file of at most kMaxAcceptListBytes.
Status ReadBounded(const std::string& path, std::string* bytes) {
  // Not blocking, so that a FIFO cannot hold the run before it is refused.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Status::Error(FileErrorText(msg::kCannotOpenAcceptList, path, errno));
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    close(fd);
    return folder ? Status::Error(FileErrorText(msg::kCannotOpenAcceptList, path, EISDIR))
                  : ReadFailure(path, msg::kNotRegularFile.view());
  }
  bytes->clear();
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error_number = errno;
      close(fd);
      return Status::Error(FileErrorText(msg::kCannotReadAcceptList, path, error_number));
    }
    if (n == 0) break;
    // Bounded by what was read, not by the size stat gave: the file may grow.
    if (bytes->size() + static_cast<std::size_t>(n) > kMaxAcceptListBytes) {
      close(fd);
      return ReadFailure(path, msg::kAcceptListTooLarge.view());
    }
    bytes->append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return Status::Ok();
}

// The list's text in Windows-1251 (stand-ins for what it lacks) and its
// encoding as found.
Status DecodeList(const std::string& path, std::string_view bytes, std::string* cp1251, TextEncoding* encoding) {
  std::string text;
  std::uint64_t invalid_at = 0;
  if (!DecodeWholeText(bytes, encoding, &text, &invalid_at)) {
    return ReadFailure(path, msg::kInvalidUtf8.str() + std::to_string(invalid_at));
  }
  if (*encoding != TextEncoding::kUtf16Le && *encoding != TextEncoding::kUtf16Be) {
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
      return ReadFailure(path, msg::kAcceptListNul.str() + std::to_string(nul));
    }
  }
  if (*encoding == TextEncoding::kCp1251) {
    *cp1251 = std::move(text);
  } else {
    std::string normalized;
    Utf8LineToCp1251(text, cp1251, &normalized);
  }
  return Status::Ok();
}

}  // namespace

std::string AcceptKey(std::string_view word) {
  std::string key = LowerCase(word);
  for (char& c : key)
    if (Byte(c) == kSmallYo) c = static_cast<char>(0xE5);  // е
  return key;
}

Status AcceptList::Load(const std::string& path) {
  std::string bytes;
  if (Status s = ReadBounded(path, &bytes); !s.ok()) return s;
  std::string cp1251;
  TextEncoding encoding = TextEncoding::kCp1251;
  if (Status s = DecodeList(path, bytes, &cp1251, &encoding); !s.ok()) return s;
  bytes.clear();
  // Lines as a text to check has them: a text with CRs and no LF ends its
  // lines at CR.
  std::istringstream probe(cp1251);
  TextLineReader lf_reader(probe);
  while (lf_reader.Skip()) {
  }
  std::istringstream in(std::move(cp1251));
  TextLineReader reader(in, lf_reader.CrOnly() ? LineEnds::kCr : LineEnds::kLf);
  std::unordered_set<std::string> words;
  std::string line;
  while (reader.Next(&line)) {
    const std::string_view word = TrimControl(line);
    if (word.empty() || word.front() == '#') continue;
    words.insert(AcceptKey(word));
  }
  words_ = std::move(words);
  answers_.clear();
  return Status::Ok();
}

void AcceptList::Add(std::string_view word) {
  words_.insert(AcceptKey(word));
  answers_.clear();
}

void AcceptList::Clear() {
  words_.clear();
  answers_.clear();
}

bool AcceptList::Accepts(std::string_view word, Lexicon* lexicon) {
  if (words_.empty()) return false;
  std::string key = AcceptKey(word);
  if (const auto it = answers_.find(key); it != answers_.end()) return it->second;
  bool accepted = words_.contains(key);
  if (!accepted && lexicon != nullptr) {
    for (const std::string& stem : lexicon->Stems(word))
      if (words_.contains(AcceptKey(stem))) accepted = true;
  }
  answers_.emplace(std::move(key), accepted);
  return accepted;
}

Status AcceptList::AppendToFile(const std::string& path, std::string_view word) {
  // The word goes in the list's own encoding, so that the list stays one
  // text; a list that cannot be read takes Windows-1251, as a new one does.
  std::string bytes;
  TextEncoding encoding = TextEncoding::kCp1251;
  std::string text;
  std::uint64_t invalid_at = 0;
  if (ReadBounded(path, &bytes).ok() && !DecodeWholeText(bytes, &encoding, &text, &invalid_at)) {
    encoding = TextEncoding::kUtf8;  // not UTF-8 after a UTF-8 BOM: kept UTF-8
  }
  const bool utf16 = encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be;
  const bool le = encoding == TextEncoding::kUtf16Le;
  // The list's line end (CR alone in a list without LF), and one before the
  // word when the last line has none.
  const bool cr_only = text.find('\n') == std::string::npos && text.find('\r') != std::string::npos;
  const std::string line_end = cr_only ? "\r" : "\r\n";
  const bool unended = !text.empty() && text.back() != '\n' && text.back() != '\r';
  std::string line = unended ? line_end : "";
  line += word;
  line += line_end;
  std::string out;
  if (utf16) {
    for (const char c : line) {
      const char16_t u = static_cast<char16_t>(Cp1251ToUnicode(Byte(c)));
      const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      out += le ? std::string{lo, hi} : std::string{hi, lo};
    }
  } else if (encoding == TextEncoding::kUtf8) {
    out = Cp1251ToUtf8(line);
  } else if (encoding == TextEncoding::kKoi8r || encoding == TextEncoding::kCp866) {
    out = Utf8ToEightBit(Cp1251ToUtf8(line), encoding);
  } else {
    out = line;
  }
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Status::Error(FileErrorText(msg::kCannotWriteFile, path, errno));
  for (std::size_t done = 0; done < out.size();) {
    const ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      close(fd);
      return Status::Error(FileErrorText(msg::kCannotWriteFile, path, error));
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) return Status::Error(FileErrorText(msg::kCannotWriteFile, path, errno));
  return Status::Ok();
}

}  // namespace lumek
