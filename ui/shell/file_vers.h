// Version information of a file: the type name the desktop shows for it and
// the version block that our build embeds into its executables (an ELF
// section named ".lumek_version"). Strings are Windows-1251 bytes.
#ifndef LUMEK_UI_SHELL_FILE_VERS_H_
#define LUMEK_UI_SHELL_FILE_VERS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumek {

// The fixed part of a version block: thirteen 32-bit words, of which only
// the type, subtype, flags and mask are read here.
struct FixedFileInfo {
  static constexpr std::uint32_t kSignature = 0xFEEF04BD;
  std::uint32_t signature = kSignature;
  std::uint32_t struc_version = 0x00010000;
  std::uint32_t file_version_ms = 0;
  std::uint32_t file_version_ls = 0;
  std::uint32_t product_version_ms = 0;
  std::uint32_t product_version_ls = 0;
  std::uint32_t file_flags_mask = 0;
  std::uint32_t file_flags = 0;
  std::uint32_t file_os = 0;
  std::uint32_t file_type = 0;
  std::uint32_t file_subtype = 0;
  std::uint32_t file_date_ms = 0;
  std::uint32_t file_date_ls = 0;
};

inline constexpr std::uint32_t kVsFfDebug = 1;
inline constexpr std::uint32_t kVsFfPreRelease = 2;
inline constexpr std::uint32_t kVsFfPatched = 4;
inline constexpr std::uint32_t kVsFfPrivateBuild = 8;
inline constexpr std::uint32_t kVsFfInfoInferred = 16;
inline constexpr std::uint32_t kVsFfSpecialBuild = 32;

// The name of the ELF section that holds a version block.
inline constexpr std::string_view kVersionSectionName = ".lumek_version";

struct TFileVersionInfo {
  std::string ShellTypeName;
  std::string CompanyName;
  std::string FileDescription;
  std::string FileVersion;
  std::string InternalName;
  std::string LegalCopyRight;
  std::string LegalTradeMarks;
  std::string OriginalFileName;
  std::string ProductName;
  std::string ProductVersion;
  std::string Comments;
  std::string SpecialBuild;
  std::string PrivateBuild;
  std::string FileType;
  bool IsDebug = false;
  bool IsPreRelease = false;
  bool IsSpecialBuild = false;
  bool IsPrivateBuild = false;
  bool IsPatched = false;
  bool IsInfoInferred = false;
};

// The twelve string keys of a version block, in the order of the record.
inline constexpr std::string_view kVersionKeys[12] = {
    "CompanyName",  "FileDescription", "FileVersion",    "InternalName",
    "LegalCopyRight", "LegalTradeMarks", "OriginalFileName", "ProductName",
    "ProductVersion", "Comments",      "SpecialBuild",   "PrivateBuild"};

// What a version block is made of: the fixed information, one translation
// (language and code page) and its strings as (key, value) pairs.
struct VersionBlockSource {
  FixedFileInfo fixed;
  std::uint16_t language = 0x0419;   // Russian
  std::uint16_t code_page = 0x04E3;  // Windows-1251
  std::vector<std::pair<std::string, std::string>> strings;
  bool with_fixed = true;
  bool with_translation = true;
};

// The bytes of a block: "LUMEKVI1", then records of a 16-bit path length,
// the path, a 32-bit value length and the value (little-endian). The root
// path "" holds the fixed information, "\VarFileInfo\Translation" the
// translation, "\StringFileInfo\LLLLCCCC\Key" each string with its zero.
// Usable at compile time, so that a build can embed a block as a constant.
constexpr std::string EncodeVersionBlock(const VersionBlockSource& source);

// The value stored under `path` (compared ignoring ASCII case), or nothing
// when the block is malformed or lacks the path.
std::optional<std::string_view> QueryVersionValue(std::string_view block, std::string_view path);

// One string of the block through its first translation; empty when the
// block has no translation or no such key.
std::string ReadVersionString(std::string_view block, std::string_view key);

// The type text of the fixed information ("Application", "Truetype Font",
// "Virtual Defice Identifier = 0000002A"); empty for unknown types.
std::string GetFileTypeText(const FixedFileInfo& fixed);

// Fills the record from a version block (all fields but ShellTypeName).
TFileVersionInfo VersionInfoFromBlock(std::string_view block);

// The result of reading a file's ELF structure.
struct ExecutableBlock {
  bool is_executable = false;  // an ELF file we can read (executable or shared object)
  std::string block;           // the version section's bytes; empty when absent
};
ExecutableBlock ReadExecutableBlock(const std::string& path);

// The version information of any file. `shell_type_name` gives the
// desktop's type name of the file (at most 80 characters are kept); without
// it ShellTypeName stays empty. A file that is not an executable, or has no
// version block, leaves the block's fields empty; nothing is reported.
using ShellTypeNameFn = std::function<std::string(const std::string& path)>;
TFileVersionInfo ReadFileVersionInfo(const std::string& path,
                                     const ShellTypeNameFn& shell_type_name = {});

// The short version shown to the user: major, a dot, then minor and release
// written together ("2.31.0.38" gives "2.310", "1.2.3" gives "1.23", "1.2"
// stays "1.2"). A text without a dot is returned unchanged.
std::string GetShortVersion(std::string_view file_version);

// Implementation of EncodeVersionBlock, kept here so that it is constexpr.
namespace internal {
constexpr void PutLe(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
constexpr void PutRecord(std::string& out, std::string_view path, std::string_view value) {
  PutLe(out, static_cast<std::uint32_t>(path.size()), 2);
  out.append(path);
  PutLe(out, static_cast<std::uint32_t>(value.size()), 4);
  out.append(value);
}
constexpr char HexDigit(unsigned v) { return "0123456789ABCDEF"[v & 0xF]; }
}  // namespace internal

constexpr std::string EncodeVersionBlock(const VersionBlockSource& source) {
  std::string out = "LUMEKVI1";
  if (source.with_fixed) {
    const FixedFileInfo& f = source.fixed;
    std::string fixed;
    for (std::uint32_t v : {f.signature, f.struc_version, f.file_version_ms, f.file_version_ls,
                            f.product_version_ms, f.product_version_ls, f.file_flags_mask,
                            f.file_flags, f.file_os, f.file_type, f.file_subtype, f.file_date_ms,
                            f.file_date_ls})
      internal::PutLe(fixed, v, 4);
    internal::PutRecord(out, "", fixed);
  }
  if (source.with_translation) {
    std::string translation;
    internal::PutLe(translation, source.language, 2);
    internal::PutLe(translation, source.code_page, 2);
    internal::PutRecord(out, "\\VarFileInfo\\Translation", translation);
  }
  std::string prefix = "\\StringFileInfo\\";
  for (int shift = 12; shift >= 0; shift -= 4) prefix.push_back(internal::HexDigit(source.language >> shift));
  for (int shift = 12; shift >= 0; shift -= 4) prefix.push_back(internal::HexDigit(source.code_page >> shift));
  prefix.push_back('\\');
  for (const auto& [key, value] : source.strings) {
    std::string zero_ended = value;
    zero_ended.push_back('\0');
    internal::PutRecord(out, prefix + key, zero_ended);
  }
  return out;
}

}  // namespace lumek

#endif  // LUMEK_UI_SHELL_FILE_VERS_H_
