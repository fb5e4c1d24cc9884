// The program's own small ini-file module, in the settings-file format:
// "[Section]" lines, then "key=value" lines; 8-bit text (Windows-1251 values)
// taken without decoding. Section and key names match ignoring ASCII case;
// the first of several equal sections or keys is the one read and written.
// Written files have CR LF line ends.
#ifndef LUMEK_SUPPORT_INI_H_
#define LUMEK_SUPPORT_INI_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/status.h"

namespace lumek {

// The longest value read back; a longer one is cut to this length.
inline constexpr std::size_t kIniMaxValue = 2047;
// The largest file Load reads (16 MiB; the settings take a few kilobytes).
inline constexpr std::size_t kIniMaxFileSize = std::size_t{16} << 20;

// The integer of an ini value: decimal digits with an optional sign, or,
// when the text is longer than two characters and starts with "0x" or
// "0X", hexadecimal digits (at most eight, taken as a 32-bit pattern).
// Nothing for anything else, an out-of-range number included.
std::optional<int> ParseIniInteger(std::string_view text);

class IniFile {
 public:
  // Binds the object to `path` (the operating system's bytes); reads nothing.
  explicit IniFile(std::string path) : path_(std::move(path)) {}

  // Reads the file. A failure says why the file could not be read; then the
  // object holds no key, so every read gives its default. Only a regular
  // file of at most kIniMaxFileSize bytes is read: a FIFO, a device or a
  // folder fails at once, without waiting for a writer or an end.
  Status Load();

  // A value with the blanks around it and one pair of enclosing quotes
  // (both ' or both ") dropped, cut to kIniMaxValue; `def` when the key is
  // missing.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // ParseIniInteger of the value; `def` when missing or not a number.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  // ReadInteger's result is true when it is not 0.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  bool HasKey(std::string_view section, std::string_view key) const;

  // Each write replaces the key's line in place, or adds the key at the end
  // of its section, or adds the section at the end of the file, and then
  // writes the whole file at once; lines that are not this key's stay as
  // they were. A failure is "Unable to write to " and the path, with why the
  // value or the file could not be written as its cause (the file is then
  // left as it was on disk, or cut short when the disk failed during the
  // write). A value holding CR or LF is refused.
  Status WriteString(std::string_view section, std::string_view key, std::string_view value);
  Status WriteInteger(std::string_view section, std::string_view key, int value);
  Status WriteBool(std::string_view section, std::string_view key, bool value);

  const std::string& path() const { return path_; }

 private:
  // Index of the section's header line, or npos.
  std::size_t FindSection(std::string_view section) const;
  // Index of the key's line within the section starting at `header`, or npos.
  std::size_t FindKey(std::size_t header, std::string_view key) const;
  // Writes the lines; empty, or the system's reason.
  std::string Save() const;
  Status WriteError(std::string cause) const;

  std::string path_;
  std::vector<std::string> lines_;  // without their line ends
};

}  // namespace lumek

#endif  // LUMEK_SUPPORT_INI_H_
