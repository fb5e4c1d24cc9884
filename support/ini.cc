#include "support/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "support/cp1251.h"
#include "support/errors.h"
#include "support/messages.h"
#include "support/replace_file.h"

namespace lumek {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The section name of a header line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return TrimBlanks(line.substr(1));
  return TrimBlanks(line.substr(1, close - 1));
}

// The key of a "key=value" line, or nothing (comments, blank and other lines).
std::optional<std::string_view> KeyName(std::string_view line) {
  const std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(0, eq));
}

std::string ErrnoText(int error) { return std::strerror(error); }

Status TooLarge(const std::string& path) {
  return Status::Error(msg::kCannotReadFile.str() + "\"" + Utf8ToCp1251(path) + "\": " + msg::kFileLargerThan.str() +
                       std::to_string(kIniMaxFileSize >> 20) + msg::kMegabytes.str());
}

// Ok for a regular file within kIniMaxFileSize; otherwise why not.
Status CheckSettingsFile(int fd, const std::string& path) {
  struct stat st;
  if (fstat(fd, &st) != 0) return Status::Error(FileErrorText(msg::kCannotReadFile, path, errno));
  if (S_ISDIR(st.st_mode)) return Status::Error(FileErrorText(msg::kCannotOpenFile, path, EISDIR));
  if (!S_ISREG(st.st_mode)) {
    return Status::Error(msg::kCannotOpenFile.str() + "\"" + Utf8ToCp1251(path) + "\": " + msg::kNotRegularFile.str());
  }
  if (static_cast<std::uint64_t>(st.st_size) > kIniMaxFileSize) return TooLarge(path);
  return Status::Ok();
}

}  // namespace

std::optional<int> ParseIniInteger(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const std::string_view digits = text.substr(2);
    if (digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return std::nullopt;
      value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return static_cast<int>(static_cast<std::int32_t>(value));
  }
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

Status IniFile::Load() {
  lines_.clear();
  // Not blocking, so that a FIFO without a writer cannot hold the program
  // before it is refused.
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Status::Error(FileErrorText(msg::kCannotOpenFile, path_, errno));
  if (Status s = CheckSettingsFile(fd, path_); !s.ok()) {
    close(fd);
    return s;
  }
  std::string bytes;
  char buffer[8192];
  for (;;) {
    if (bytes.size() > kIniMaxFileSize) {  // it grew while being read
      close(fd);
      return TooLarge(path_);
    }
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      return Status::Error(FileErrorText(msg::kCannotReadFile, path_, error));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    start = end + 1;
  }
  return Status::Ok();
}

std::size_t IniFile::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionName(lines_[i]);
    if (name && EqualIgnoringAsciiCase(*name, section)) return i;
  }
  return std::string::npos;
}

std::size_t IniFile::FindKey(std::size_t header, std::string_view key) const {
  for (std::size_t i = header + 1; i < lines_.size(); ++i) {
    if (SectionName(lines_[i])) break;
    const auto name = KeyName(lines_[i]);
    if (name && EqualIgnoringAsciiCase(*name, key)) return i;
  }
  return std::string::npos;
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  const std::size_t header = FindSection(section);
  return header != std::string::npos && FindKey(header, key) != std::string::npos;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  const std::size_t header = FindSection(section);
  if (header == std::string::npos) return std::string(def);
  const std::size_t at = FindKey(header, key);
  if (at == std::string::npos) return std::string(def);
  const std::string& line = lines_[at];
  std::string_view value = TrimBlanks(std::string_view(line).substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  if (value.size() > kIniMaxValue) value = value.substr(0, kIniMaxValue);
  return std::string(value);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  if (!HasKey(section, key)) return def;
  return ParseIniInteger(ReadString(section, key, "")).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

Status IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (value.find_first_of("\r\n") != std::string_view::npos) return WriteError(msg::kValueHoldsLineEnd.str());
  std::string line(key);
  line += '=';
  line += value;

  std::vector<std::string> before = lines_;
  const std::size_t header = FindSection(section);
  if (header == std::string::npos) {
    std::string header_line = "[";
    header_line += section;
    header_line += ']';
    lines_.push_back(std::move(header_line));
    lines_.push_back(std::move(line));
  } else if (const std::size_t at = FindKey(header, key); at != std::string::npos) {
    lines_[at] = std::move(line);
  } else {
    // After the section's last line that is not blank, so that a blank line
    // separating it from the next section stays where it is.
    std::size_t end = header + 1;
    while (end < lines_.size() && !SectionName(lines_[end])) ++end;
    std::size_t insert = end;
    while (insert > header + 1 && TrimBlanks(lines_[insert - 1]).empty()) --insert;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert), std::move(line));
  }
  std::string error = Save();
  if (error.empty()) return Status::Ok();
  lines_ = std::move(before);
  return WriteError(std::move(error));
}

Status IniFile::WriteError(std::string cause) const {
  std::string message(msg::kUnableToWriteTo.view());
  message += Utf8ToCp1251(path_);
  return Status::Error(std::move(message), std::move(cause));
}

Status IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

Status IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::Save() const {
  std::string bytes;
  for (const std::string& line : lines_) {
    bytes += line;
    bytes += "\r\n";
  }
  // Written beside the file and renamed over it, so that a crash or a full
  // disk in the middle leaves the settings as they were.
  const std::string target = FinalTarget(path_);
  std::string temporary;
  const int fd = CreateTemporaryBeside(target, &temporary);
  if (fd < 0) return ErrnoText(errno);
  const auto fail = [&](int error) {
    close(fd);
    unlink(temporary.c_str());
    return ErrnoText(error);
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (fsync(fd) != 0) return fail(errno);
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return ErrnoText(error);
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    return ErrnoText(error);
  }
  return {};
}

}  // namespace lumek
