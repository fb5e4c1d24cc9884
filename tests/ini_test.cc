#include "support/ini.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::ReadFile;
using test::W;
using test::WriteFile;

TEST(ParseIniInteger, Rows) {
  struct Row {
    const char* text;
    std::optional<int> expected;
  };
  const Row rows[] = {
      {"0", 0},          {"42", 42},        {"-7", -7},        {"+5", 5},
      {"0x64", 100},     {"0X1f", 31},      {"0xFFFFFFFF", -1}, {"2147483647", 2147483647},
      {"-2147483648", -2147483648LL},       {"2147483648", std::nullopt},
      {"0x", std::nullopt},                 {"0x123456789", std::nullopt},
      {"", std::nullopt}, {"-", std::nullopt}, {"yes", std::nullopt}, {"1 2", std::nullopt},
      {"12a", std::nullopt}, {"0xg1", std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(ParseIniInteger(r.text), r.expected);
  }
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = MakeTempFolder() + "lumek.ini"; }
  IniFile Loaded(std::string_view bytes) {
    WriteFile(path_, bytes);
    IniFile ini(path_);
    EXPECT_TRUE(ini.Load().ok());
    return ini;
  }
  std::string path_;
};

TEST_F(IniFileTest, ReadsValuesByTheFormatsRules) {
  const std::string long_value(3000, 'x');
  const IniFile ini = Loaded(
      "[Other]\r\nedFileName=wrong\r\n"
      "[main]\r\n"
      "  edFileName =  \"C:\\texts\\book.txt\"  \r\n"
      "Single='a b'\n"
      "Unbalanced=\"abc\r\n"
      "Inner=a \"b\" c\r\n"
      "TOP=0x64\r\n"
      "Left=-20\r\n"
      "cbSymbNum=yes\r\n"
      "rbFast=5\r\n"
      "rbAdv=0\r\n"
      "Empty=\r\n"
      "Long=" + long_value + "\r\n"
      "edSymbOver=" + W("§№") + "\r\n"
      "edFileName=second\r\n"
      "; comment=1\r\n"
      "[Main]\r\nLate=1\r\n");
  EXPECT_EQ(ini.ReadString("Main", "edFileName", "d"), "C:\\texts\\book.txt");
  EXPECT_EQ(ini.ReadString("Main", "Single", "d"), "a b");
  EXPECT_EQ(ini.ReadString("Main", "Unbalanced", "d"), "\"abc");
  EXPECT_EQ(ini.ReadString("Main", "Inner", "d"), "a \"b\" c");
  EXPECT_EQ(ini.ReadString("Main", "Empty", "d"), "");
  EXPECT_EQ(ini.ReadString("Main", "Long", "d"), std::string(kIniMaxValue, 'x'));
  EXPECT_EQ(ini.ReadString("Main", "edSymbOver", "d"), W("§№"));
  EXPECT_EQ(ini.ReadString("Main", "Missing", "d"), "d");
  EXPECT_EQ(ini.ReadString("Main", "comment", "d"), "d");
  // Only the first of two sections of one name is read.
  EXPECT_EQ(ini.ReadString("Main", "Late", "d"), "d");
  EXPECT_EQ(ini.ReadInteger("Main", "Top", 1), 100);
  EXPECT_EQ(ini.ReadInteger("Main", "Left", 1), -20);
  EXPECT_EQ(ini.ReadInteger("Main", "Empty", 7), 7);
  EXPECT_FALSE(ini.ReadBool("Main", "cbSymbNum", false));
  EXPECT_TRUE(ini.ReadBool("Main", "cbSymbNum", true));
  EXPECT_TRUE(ini.ReadBool("Main", "rbFast", false));
  EXPECT_FALSE(ini.ReadBool("Main", "rbAdv", true));
  EXPECT_TRUE(ini.ReadBool("Main", "Missing", true));
}

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndSaysWhy) {
  IniFile ini(path_);
  EXPECT_FALSE(ini.Load().ok());
  EXPECT_EQ(ini.ReadInteger("Main", "Top", 5), 5);
  EXPECT_FALSE(ini.HasKey("Main", "Top"));
}

// Only a regular file within the bound is read; anything else fails at
// once (a FIFO without a writer used to hold the program for ever, and
// /dev/zero to fill its memory), leaving the defaults.
TEST_F(IniFileTest, OnlyARegularFileWithinTheBoundIsRead) {
  const std::string folder = MakeTempFolder();
  const std::string fifo = folder + "fifo.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string at_bound = folder + "at_bound.ini";
  const std::string over = folder + "over.ini";
  WriteFile(at_bound, "[Main]\r\nTop=7\r\n");
  WriteFile(over, "[Main]\r\nTop=7\r\n");
  ASSERT_EQ(truncate(at_bound.c_str(), static_cast<off_t>(kIniMaxFileSize)), 0);
  ASSERT_EQ(truncate(over.c_str(), static_cast<off_t>(kIniMaxFileSize + 1)), 0);
  struct Row {
    const char* name;
    std::string path;
    bool ok;
    std::string message;  // part of it, UTF-8
  } rows[] = {
      {"fifo without a writer", fifo, false, "\": Это не обычный файл"},
      {"endless device", "/dev/zero", false, "\"/dev/zero\": Это не обычный файл"},
      {"folder", folder, false, "Не удается открыть файл"},
      {"over the bound", over, false, "over.ini\": файл больше 16 МБ"},
      {"at the bound", at_bound, true, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    IniFile ini(r.path);
    const Status s = ini.Load();
    EXPECT_EQ(s.ok(), r.ok);
    EXPECT_NE(test::U(s.ToString()).find(r.message), std::string::npos) << test::U(s.ToString());
    EXPECT_EQ(ini.ReadInteger("Main", "Top", 5), r.ok ? 7 : 5);
  }
}

TEST_F(IniFileTest, WritesInPlaceAndKeepsForeignLines) {
  IniFile ini = Loaded(
      "; kept comment\n"
      "[Main]\n"
      "Foreign=1\n"
      "rbFast=0\n"
      "\n"
      "[Other]\n"
      "rbFast=9\n");
  ASSERT_TRUE(ini.WriteBool("Main", "rbFast", true).ok());
  ASSERT_TRUE(ini.WriteString("main", "edSymbOver", W("§")).ok());
  ASSERT_TRUE(ini.WriteInteger("New", "Top", -3).ok());
  EXPECT_EQ(ReadFile(path_),
            "; kept comment\r\n"
            "[Main]\r\n"
            "Foreign=1\r\n"
            "rbFast=1\r\n"
            "edSymbOver=" + W("§") + "\r\n"
            "\r\n"
            "[Other]\r\n"
            "rbFast=9\r\n"
            "[New]\r\n"
            "Top=-3\r\n");
  IniFile again(path_);
  ASSERT_TRUE(again.Load().ok());
  EXPECT_EQ(again.ReadInteger("New", "Top", 0), -3);
  EXPECT_EQ(again.ReadInteger("Other", "rbFast", 0), 9);
}

TEST_F(IniFileTest, CreatesAMissingFile) {
  IniFile ini(path_);
  ini.Load();
  ASSERT_TRUE(ini.WriteBool("Main", "rbWord", true).ok());
  ASSERT_TRUE(ini.WriteString("Main", "edFileName", "").ok());
  EXPECT_EQ(ReadFile(path_), "[Main]\r\nrbWord=1\r\nedFileName=\r\n");
}

TEST_F(IniFileTest, AFailedWriteIsReturnedAndChangesNothing) {
  // A folder that does not exist cannot receive the file.
  IniFile ini(MakeTempFolder() + "missing/lumek.ini");
  ini.Load();
  EXPECT_FALSE(ini.WriteBool("Main", "rbWord", true).ok());
  EXPECT_FALSE(ini.HasKey("Main", "rbWord"));

  IniFile good = Loaded("[Main]\r\nedSymbOver=x\r\n");
  EXPECT_FALSE(good.WriteString("Main", "edSymbOver", "a\r\nrbFast=1").ok());
  EXPECT_EQ(ReadFile(path_), "[Main]\r\nedSymbOver=x\r\n");
}

}  // namespace
}  // namespace lumek
