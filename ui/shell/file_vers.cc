#include "ui/shell/file_vers.h"

#include <array>
#include <cstdio>
#include <fstream>

#include "support/cp1251.h"

namespace lumek {
namespace {

constexpr std::string_view kBlockMagic = "LUMEKVI1";
constexpr std::size_t kFixedInfoSize = 13 * 4;
constexpr std::size_t kMaxTypeNameLength = 80;

std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | Byte(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

FixedFileInfo DecodeFixed(std::string_view bytes) {
  std::array<std::uint32_t, 13> w{};
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = LittleEndian(bytes, i * 4, 4);
  FixedFileInfo f;
  f.signature = w[0];
  f.struc_version = w[1];
  f.file_version_ms = w[2];
  f.file_version_ls = w[3];
  f.product_version_ms = w[4];
  f.product_version_ls = w[5];
  f.file_flags_mask = w[6];
  f.file_flags = w[7];
  f.file_os = w[8];
  f.file_type = w[9];
  f.file_subtype = w[10];
  f.file_date_ms = w[11];
  f.file_date_ls = w[12];
  return f;
}

// Reads integers of either byte order and width from an ELF file, refusing
// anything beyond the file's end (the file may be anything a user points at).
class ElfReader {
 public:
  explicit ElfReader(const std::string& path) : in_(path, std::ios::binary) {
    if (in_) {
      in_.seekg(0, std::ios::end);
      const std::streamoff end = in_.tellg();
      size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
  }

  bool Bytes(std::uint64_t at, std::uint64_t count, std::string* out) {
    if (!in_ || at > size_ || count > size_ - at) return false;
    out->assign(static_cast<std::size_t>(count), '\0');
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(at));
    in_.read(out->data(), static_cast<std::streamsize>(count));
    return static_cast<std::uint64_t>(in_.gcount()) == count;
  }

  bool Unsigned(std::uint64_t at, int width, bool big_endian, std::uint64_t* value) {
    std::string b;
    if (!Bytes(at, static_cast<std::uint64_t>(width), &b)) return false;
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) {
      const int k = big_endian ? i : width - 1 - i;
      v = (v << 8) | Byte(b[static_cast<std::size_t>(k)]);
    }
    *value = v;
    return true;
  }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

}  // namespace

std::optional<std::string_view> QueryVersionValue(std::string_view block, std::string_view path) {
  if (block.substr(0, kBlockMagic.size()) != kBlockMagic) return std::nullopt;
  std::size_t at = kBlockMagic.size();
  while (at < block.size()) {
    if (block.size() - at < 2) return std::nullopt;
    const std::size_t path_size = LittleEndian(block, at, 2);
    at += 2;
    if (block.size() - at < path_size + 4) return std::nullopt;
    const std::string_view record_path = block.substr(at, path_size);
    at += path_size;
    const std::size_t value_size = LittleEndian(block, at, 4);
    at += 4;
    if (block.size() - at < value_size) return std::nullopt;
    if (EqualIgnoringAsciiCase(record_path, path)) return block.substr(at, value_size);
    at += value_size;
  }
  return std::nullopt;
}

std::string ReadVersionString(std::string_view block, std::string_view key) {
  const auto translation = QueryVersionValue(block, "\\VarFileInfo\\Translation");
  if (!translation || translation->size() < 4) return {};
  char path[64];
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%.4X%.4X\\", LittleEndian(*translation, 0, 2),
                LittleEndian(*translation, 2, 2));
  const auto value = QueryVersionValue(block, std::string(path) + std::string(key));
  if (!value) return {};
  return std::string(value->substr(0, value->find('\0')));
}

std::string GetFileTypeText(const FixedFileInfo& fixed) {
  static constexpr std::string_view kDrivers[] = {
      "Unknown Driver",  "Printer Driver", "Keyboard Driver",   "Language Driver",
      "Display Driver",  "Mouse Driver",   "Network Driver",    "System Driver",
      "InstallableDriver", "Sound Driver", "Communications Driver"};
  static constexpr std::string_view kFonts[] = {"Unknown Font", "Raster Font", "Vector Font",
                                                "Truetype Font"};
  const std::uint32_t subtype = fixed.file_subtype;
  switch (fixed.file_type) {
    case 0: return "Unknown";
    case 1: return "Application";
    case 2: return "DLL";
    case 3: return subtype < std::size(kDrivers) ? std::string(kDrivers[subtype]) : std::string();
    case 4: return subtype < std::size(kFonts) ? std::string(kFonts[subtype]) : std::string();
    case 5: {
      char hex[9];
      std::snprintf(hex, sizeof hex, "%.8X", subtype);
      return std::string("Virtual Defice Identifier = ") + hex;
    }
    case 7: return "Static-link Library";
    default: return {};
  }
}

TFileVersionInfo VersionInfoFromBlock(std::string_view block) {
  TFileVersionInfo info;
  std::string* const fields[12] = {
      &info.CompanyName,     &info.FileDescription, &info.FileVersion,  &info.InternalName,
      &info.LegalCopyRight,  &info.LegalTradeMarks, &info.OriginalFileName, &info.ProductName,
      &info.ProductVersion,  &info.Comments,        &info.SpecialBuild, &info.PrivateBuild};
  for (std::size_t i = 0; i < 12; ++i) *fields[i] = ReadVersionString(block, kVersionKeys[i]);

  const auto root = QueryVersionValue(block, "");
  if (!root || root->size() < kFixedInfoSize) return info;
  const FixedFileInfo fixed = DecodeFixed(*root);
  // A flag counts only when the mask says it is valid.
  const std::uint32_t flags = fixed.file_flags & fixed.file_flags_mask;
  info.IsDebug = (flags & kVsFfDebug) != 0;
  info.IsPreRelease = (flags & kVsFfPreRelease) != 0;
  info.IsSpecialBuild = (flags & kVsFfSpecialBuild) != 0;
  info.IsPrivateBuild = (flags & kVsFfPrivateBuild) != 0;
  info.IsPatched = (flags & kVsFfPatched) != 0;
  info.IsInfoInferred = (flags & kVsFfInfoInferred) != 0;
  info.FileType = GetFileTypeText(fixed);
  return info;
}

ExecutableBlock ReadExecutableBlock(const std::string& path) {
  ExecutableBlock result;
  ElfReader elf(path);
  std::string ident;
  if (!elf.Bytes(0, 16, &ident) || ident.substr(0, 4) != "\x7F" "ELF") return result;
  const bool wide = ident[4] == 2;
  const bool big = ident[5] == 2;
  if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2)) return result;
  const int word = wide ? 8 : 4;

  // Header fields after e_ident: type, machine, version, entry, phoff,
  // shoff, flags, ehsize, phentsize, phnum, shentsize, shnum, shstrndx.
  const std::uint64_t shoff_at = 24 + 2 * static_cast<std::uint64_t>(word);
  const std::uint64_t shentsize_at = shoff_at + static_cast<std::uint64_t>(word) + 10;
  std::uint64_t type = 0, shoff = 0, shentsize = 0, shnum = 0, shstrndx = 0;
  if (!elf.Unsigned(16, 2, big, &type) || !elf.Unsigned(shoff_at, word, big, &shoff) ||
      !elf.Unsigned(shentsize_at, 2, big, &shentsize) ||
      !elf.Unsigned(shentsize_at + 2, 2, big, &shnum) ||
      !elf.Unsigned(shentsize_at + 4, 2, big, &shstrndx))
    return result;
  constexpr std::uint64_t kExec = 2, kDyn = 3;
  if (type != kExec && type != kDyn) return result;
  result.is_executable = true;

  // Section header fields: name, type, flags, addr, offset, size.
  const std::uint64_t min_entry = wide ? 64 : 40;
  if (shoff == 0 || shentsize < min_entry) return result;
  auto field = [&](std::uint64_t index, int which, std::uint64_t* v) {
    const std::uint64_t base = shoff + index * shentsize;
    static constexpr std::uint64_t kOff32[] = {0, 4, 8, 12, 16, 20};
    static constexpr std::uint64_t kOff64[] = {0, 4, 8, 16, 24, 32};
    const int size = which < 2 ? 4 : word;
    return elf.Unsigned(base + (wide ? kOff64 : kOff32)[which], size, big, v);
  };
  // Extended numbering: counts too large for the header live in section 0.
  if (shnum == 0 && !field(0, 5, &shnum)) return result;
  if (shstrndx == 0xFFFF) {
    std::uint64_t link = 0;
    const std::uint64_t base = shoff + (wide ? 40 : 24);
    if (!elf.Unsigned(base, 4, big, &link)) return result;
    shstrndx = link;
  }
  if (shnum > 65536 || shstrndx >= shnum) return result;
  std::uint64_t names_offset = 0, names_size = 0;
  if (!field(shstrndx, 4, &names_offset) || !field(shstrndx, 5, &names_size)) return result;
  std::string names;
  if (!elf.Bytes(names_offset, names_size, &names)) return result;

  constexpr std::uint64_t kNoBits = 8;
  for (std::uint64_t i = 1; i < shnum; ++i) {
    std::uint64_t name = 0, section_type = 0, offset = 0, size = 0;
    if (!field(i, 0, &name) || !field(i, 1, &section_type) || !field(i, 4, &offset) ||
        !field(i, 5, &size))
      return result;
    if (name >= names.size()) continue;
    const std::string_view section_name(names.c_str() + name);
    if (section_name != kVersionSectionName || section_type == kNoBits) continue;
    if (!elf.Bytes(offset, size, &result.block)) result.block.clear();
    return result;
  }
  return result;
}

TFileVersionInfo ReadFileVersionInfo(const std::string& path, const ShellTypeNameFn& shell_type_name) {
  TFileVersionInfo info;
  const ExecutableBlock executable = ReadExecutableBlock(path);
  if (executable.is_executable && !executable.block.empty()) info = VersionInfoFromBlock(executable.block);
  if (shell_type_name) info.ShellTypeName = shell_type_name(path).substr(0, kMaxTypeNameLength);
  return info;
}

std::string GetShortVersion(std::string_view file_version) {
  const std::size_t first = file_version.find('.');
  if (first == std::string_view::npos) return std::string(file_version);
  std::string minor_part(file_version.substr(first + 1));
  if (const std::size_t second = minor_part.find('.'); second != std::string::npos) {
    minor_part.erase(second, 1);
    if (const std::size_t third = minor_part.find('.', second); third != std::string::npos)
      minor_part.erase(third);
  }
  return std::string(file_version.substr(0, first + 1)) + minor_part;
}

}  // namespace lumek
