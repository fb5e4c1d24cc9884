#include "ui/shell/file_vers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/folders.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::W;

TEST(GetShortVersionTest, JoinsMinorAndRelease) {
  struct Row {
    const char* file_version;
    const char* expected;
  } rows[] = {
      {"2.31.0.38", "2.310"}, {"10.0.12.5", "10.012"}, {"1.2.3", "1.23"},
      {"1.2", "1.2"},         {"0.1.0.0", "0.10"},     {"7", "7"},
      {"", ""},               {"1.", "1."},            {"1.2.3.4.5", "1.23"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file_version);
    EXPECT_EQ(GetShortVersion(r.file_version), r.expected);
  }
}

TEST(GetFileTypeTextTest, TypesAndSubtypes) {
  struct Row {
    std::uint32_t type;
    std::uint32_t subtype;
    const char* expected;
  } rows[] = {
      {0, 7, "Unknown"},
      {1, 3, "Application"},
      {2, 0, "DLL"},
      {3, 0, "Unknown Driver"},
      {3, 1, "Printer Driver"},
      {3, 2, "Keyboard Driver"},
      {3, 3, "Language Driver"},
      {3, 4, "Display Driver"},
      {3, 5, "Mouse Driver"},
      {3, 6, "Network Driver"},
      {3, 7, "System Driver"},
      {3, 8, "InstallableDriver"},
      {3, 9, "Sound Driver"},
      {3, 10, "Communications Driver"},
      {3, 11, ""},
      {4, 0, "Unknown Font"},
      {4, 1, "Raster Font"},
      {4, 2, "Vector Font"},
      {4, 3, "Truetype Font"},
      {4, 4, ""},
      {5, 42, "Virtual Defice Identifier = 0000002A"},
      {5, 0xDEADBEEF, "Virtual Defice Identifier = DEADBEEF"},
      {6, 0, ""},
      {7, 9, "Static-link Library"},
      {8, 0, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.type) + "/" + std::to_string(r.subtype));
    FixedFileInfo fixed;
    fixed.file_type = r.type;
    fixed.file_subtype = r.subtype;
    EXPECT_EQ(GetFileTypeText(fixed), r.expected);
  }
}

VersionBlockSource SampleSource() {
  VersionBlockSource s;
  s.fixed.file_type = 1;
  s.strings = {{"CompanyName", "ACME"},     {"FileVersion", "2.31.0.38"},
               {"ProductName", W("ЛУМЕК")}, {"Comments", "c"},
               {"SpecialBuild", "sb"},      {"PrivateBuild", "pb"}};
  return s;
}

TEST(VersionBlockTest, StringsComeThroughTheFirstTranslation) {
  const TFileVersionInfo info = VersionInfoFromBlock(EncodeVersionBlock(SampleSource()));
  EXPECT_EQ(info.CompanyName, "ACME");
  EXPECT_EQ(info.FileVersion, "2.31.0.38");
  EXPECT_EQ(info.ProductName, W("ЛУМЕК"));
  EXPECT_EQ(info.Comments, "c");
  EXPECT_EQ(info.SpecialBuild, "sb");
  EXPECT_EQ(info.PrivateBuild, "pb");
  EXPECT_EQ(info.FileDescription, "");
  EXPECT_EQ(info.FileType, "Application");
  EXPECT_EQ(info.ShellTypeName, "");

  // Keys are looked up ignoring case, as the platform's query does.
  const std::string block = EncodeVersionBlock(SampleSource());
  EXPECT_EQ(ReadVersionString(block, "fileversion"), "2.31.0.38");
  EXPECT_EQ(ReadVersionString(block, "NoSuchKey"), "");
}

TEST(VersionBlockTest, ValueEndsAtItsZero) {
  VersionBlockSource s = SampleSource();
  s.strings = {{"FileVersion", std::string("1.2\0junk", 8)}};
  EXPECT_EQ(VersionInfoFromBlock(EncodeVersionBlock(s)).FileVersion, "1.2");
}

TEST(VersionBlockTest, MissingTranslationOrOtherLanguageLeavesStringsEmpty) {
  VersionBlockSource s = SampleSource();
  s.with_translation = false;
  TFileVersionInfo info = VersionInfoFromBlock(EncodeVersionBlock(s));
  EXPECT_EQ(info.FileVersion, "");
  EXPECT_EQ(info.FileType, "Application");  // the fixed part is still there

  // Strings stored under another translation than the first one are not found.
  std::string block = EncodeVersionBlock(SampleSource());
  const std::string path = "\\StringFileInfo\\041904E3\\";
  for (std::size_t at = block.find(path); at != std::string::npos; at = block.find(path, at))
    block.replace(at, path.size(), "\\StringFileInfo\\040904B0\\");
  EXPECT_EQ(VersionInfoFromBlock(block).FileVersion, "");
}

TEST(VersionBlockTest, FlagsCountOnlyWhereTheMaskAllowsThem) {
  struct Row {
    const char* name;
    std::uint32_t mask;
    std::uint32_t flags;
    bool debug, pre_release, patched, private_build, inferred, special;
  } rows[] = {
      {"none", 0x3F, 0, false, false, false, false, false, false},
      {"all", 0x3F, 0x3F, true, true, true, true, true, true},
      {"pre-release not in mask", 0x3D, 0x02, false, false, false, false, false, false},
      {"mask without flags", 0x3F, 0x00, false, false, false, false, false, false},
      {"debug and special", 0x21, 0x3F, true, false, false, false, false, true},
      {"private and patched", 0x0C, 0x0C, false, false, true, true, false, false},
      {"inferred", 0x10, 0x10, false, false, false, false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    VersionBlockSource s = SampleSource();
    s.fixed.file_flags_mask = r.mask;
    s.fixed.file_flags = r.flags;
    const TFileVersionInfo info = VersionInfoFromBlock(EncodeVersionBlock(s));
    EXPECT_EQ(info.IsDebug, r.debug);
    EXPECT_EQ(info.IsPreRelease, r.pre_release);
    EXPECT_EQ(info.IsPatched, r.patched);
    EXPECT_EQ(info.IsPrivateBuild, r.private_build);
    EXPECT_EQ(info.IsInfoInferred, r.inferred);
    EXPECT_EQ(info.IsSpecialBuild, r.special);
  }
}

TEST(VersionBlockTest, MissingRootLeavesFlagsAndTypeEmpty) {
  VersionBlockSource s = SampleSource();
  s.fixed.file_flags_mask = 0x3F;
  s.fixed.file_flags = 0x3F;
  s.with_fixed = false;
  const TFileVersionInfo info = VersionInfoFromBlock(EncodeVersionBlock(s));
  EXPECT_EQ(info.FileVersion, "2.31.0.38");
  EXPECT_EQ(info.FileType, "");
  EXPECT_FALSE(info.IsDebug);
  EXPECT_FALSE(info.IsSpecialBuild);
}

TEST(VersionBlockTest, DamagedBlocksGiveEmptyFields) {
  const std::string block = EncodeVersionBlock(SampleSource());
  // Every cut of the block is read without reading past its end; the
  // strings whose records are whole may still be found.
  for (std::size_t n = 0; n < block.size(); ++n) {
    SCOPED_TRACE(n);
    const TFileVersionInfo info = VersionInfoFromBlock(block.substr(0, n));
    EXPECT_TRUE(info.PrivateBuild.empty());  // the last record is never whole
  }
  EXPECT_EQ(VersionInfoFromBlock("NOTABLOCK").FileType, "");
  std::string huge_length = "LUMEKVI1";
  huge_length += std::string("\xFF\xFF", 2);
  EXPECT_EQ(VersionInfoFromBlock(huge_length).FileVersion, "");
}

// A minimal ELF file of either width and byte order holding one section of
// the given name and bytes; the reader must handle them all alike.
std::string MakeElf(bool wide, bool big, std::uint16_t type, const std::string& section_name,
                    const std::string& payload) {
  auto put = [big](std::string& out, std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (big ? size - 1 - i : i);
      out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
  };
  const int word = wide ? 8 : 4;
  const std::uint64_t ehsize = wide ? 64 : 52, shentsize = wide ? 64 : 40;
  const std::string names = std::string("\0.shstrtab\0", 11) + section_name + '\0';
  const std::uint64_t names_at = ehsize, payload_at = names_at + names.size();
  const std::uint64_t shoff = payload_at + payload.size();

  std::string f = "\x7F" "ELF";
  f.push_back(wide ? 2 : 1);
  f.push_back(big ? 2 : 1);
  f.push_back(1);
  f.append(9, '\0');
  put(f, type, 2);
  put(f, 62, 2);  // machine
  put(f, 1, 4);   // version
  put(f, 0, word);
  put(f, 0, word);      // phoff
  put(f, shoff, word);  // shoff
  put(f, 0, 4);         // flags
  put(f, ehsize, 2);
  put(f, 0, 2);
  put(f, 0, 2);
  put(f, shentsize, 2);
  put(f, 3, 2);  // shnum
  put(f, 1, 2);  // shstrndx
  f += names;
  f += payload;
  auto section = [&](std::uint64_t name, std::uint64_t sh_type, std::uint64_t offset,
                     std::uint64_t size) {
    put(f, name, 4);
    put(f, sh_type, 4);
    put(f, 0, word);  // flags
    put(f, 0, word);  // addr
    put(f, offset, word);
    put(f, size, word);
    put(f, 0, 4);  // link
    put(f, 0, 4);  // info
    put(f, 1, word);
    put(f, 0, word);
  };
  section(0, 0, 0, 0);
  section(1, 3, names_at, names.size());
  section(11, 1, payload_at, payload.size());
  return f;
}

TEST(ReadFileVersionInfoTest, FindsTheBlockInElfFilesOfEveryWidthAndByteOrder) {
  const std::string dir = test::MakeTempFolder();
  const std::string block = EncodeVersionBlock(SampleSource());
  for (bool wide : {false, true}) {
    for (bool big : {false, true}) {
      SCOPED_TRACE(std::string(wide ? "64" : "32") + (big ? " big" : " little"));
      const std::string path = dir + "elf";
      test::WriteFile(path, MakeElf(wide, big, 3, ".lumek_version", block));
      const TFileVersionInfo info = ReadFileVersionInfo(path);
      EXPECT_EQ(info.FileVersion, "2.31.0.38");
      EXPECT_EQ(info.FileType, "Application");
    }
  }
}

TEST(ReadFileVersionInfoTest, FilesWithoutABlockGiveEmptyFields) {
  const std::string dir = test::MakeTempFolder();
  const std::string block = EncodeVersionBlock(SampleSource());
  struct Row {
    const char* name;
    std::string bytes;
    bool executable;
  } rows[] = {
      {"text file", "just text\n", false},
      {"empty file", "", false},
      {"relocatable object", MakeElf(true, false, 1, ".lumek_version", block), false},
      {"executable without the section", MakeElf(true, false, 2, ".comment", block), true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = dir + "f";
    test::WriteFile(path, r.bytes);
    EXPECT_EQ(ReadExecutableBlock(path).is_executable, r.executable);
    const TFileVersionInfo info = ReadFileVersionInfo(path);
    EXPECT_EQ(info.FileVersion, "");
    EXPECT_EQ(info.FileType, "");
  }
  EXPECT_EQ(ReadFileVersionInfo(dir + "missing").FileVersion, "");
}

TEST(ReadFileVersionInfoTest, TruncatedElfFilesAreReadSafely) {
  const std::string dir = test::MakeTempFolder();
  const std::string elf = MakeElf(false, false, 2, ".lumek_version", EncodeVersionBlock(SampleSource()));
  // The last section header ends with 16 bytes that the reader does not need.
  const std::size_t needed = elf.size() - 16;
  for (std::size_t n = 0; n < elf.size(); ++n) {
    SCOPED_TRACE(n);
    test::WriteFile(dir + "cut", elf.substr(0, n));
    EXPECT_EQ(ReadFileVersionInfo(dir + "cut").FileVersion, n < needed ? "" : "2.31.0.38");
  }
}

TEST(ReadFileVersionInfoTest, ShellTypeNameComesFromTheDesktopAndIsCut) {
  const std::string dir = test::MakeTempFolder();
  test::WriteFile(dir + "a.txt", "x");
  const TFileVersionInfo info = ReadFileVersionInfo(
      dir + "a.txt", [](const std::string& path) { return "type of " + path + std::string(100, 'x'); });
  EXPECT_EQ(info.ShellTypeName.size(), 80u);
  EXPECT_EQ(info.ShellTypeName.substr(0, 8), "type of ");
}

TEST(ReadFileVersionInfoTest, OurExecutablesCarryTheProjectVersion) {
  const TFileVersionInfo info = ReadFileVersionInfo(LUMEK_CLI);
  EXPECT_EQ(info.FileVersion, LUMEK_FILE_VERSION);
  EXPECT_EQ(info.ProductVersion, LUMEK_FILE_VERSION);
  EXPECT_EQ(info.OriginalFileName, "lumek-cli");
  EXPECT_EQ(info.ProductName, W("ЛУМЕК"));
  EXPECT_EQ(info.FileType, "Application");
  // The test binary itself has no block.
  EXPECT_EQ(ReadFileVersionInfo(ProgramFolder() + "lumek_tests").FileVersion, "");
}

}  // namespace
}  // namespace lumek
