#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run/source.h"
#include "support/typography.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::U;
using test::W;
using test::WriteFile;

TEST(NormalizeTypography, Table) {
  struct Row {
    const char* name;
    std::string in;
    std::string out;
  };
  const Row rows[] = {
      {"guillemets, em dash, ellipsis", std::string("\xAB") + W("Ёлка") + "\xBB \x97 " + W("это") + "\x85",
       std::string("\"") + W("Ёлка") + "\" - " + W("это") + "..."},
      {"single quotes become double", "\x91x\x92", "\"x\""},
      {"double quotes", "\x93y\x94", "\"y\""},
      {"no-break space, en dash, Word hyphen", "a\xA0" "b\x96" "c\x1E" "d", "a b-c-d"},
      {"grave accent", "it`s", "it's"},
      {"optional hyphens only", "\x1F\x1F\x1F", ""},
      {"optional hyphen inside a word", W("пере") + "\x1F" + W("нос"), W("перенос")},
      {"untouched", W("Обычная строка, \"кавычки\" - дефис..."), W("Обычная строка, \"кавычки\" - дефис...")},
      {"two ellipses", "\x85\x85", "......"},
      {"empty", "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string line = r.in;
    NormalizeTypography(&line);
    EXPECT_EQ(line, r.out) << U(line);
  }
}

std::vector<std::string> ReadAll(const std::string& bytes, std::int64_t* count) {
  const std::string path = MakeTempFolder() + "text.txt";
  WriteFile(path, bytes);
  TextFileSource source(path);
  const Status opened = source.Open(count);
  EXPECT_TRUE(opened.ok()) << U(opened.message());
  std::vector<std::string> lines;
  std::string line;
  while (source.Next(&line)) lines.push_back(line);
  EXPECT_TRUE(source.status().ok());
  source.Close();
  return lines;
}

TEST(TextFileSource, LinesAndCount) {
  using Lines = std::vector<std::string>;
  struct Row {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const Row rows[] = {
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR dropped", "a\rb\rc\n", {"abc"}},
      {"CR LF with a stray CR", "a\rb\r\nc\r\n", {"ab", "c"}},
      {"CRs and no LF: CR ends a line", "a\rb\r\rc", {"a", "b", "", "c"}},
      {"CRs and no LF, Ctrl-Z after a CR ends", "a\r\x1A" "b\r", {"a"}},
      {"no final line end", "a\nb", {"a", "b"}},
      {"empty file", "", {}},
      {"one line end", "\n", {""}},
      {"empty lines kept", "\n\nx\n\n", {"", "", "x", ""}},
      {"Ctrl-Z at a line start ends the text", "a\n\x1A" "b\nc\n", {"a"}},
      {"Ctrl-Z inside a line stays", "a\x1A" "b\nc", {"a\x1A" "b", "c"}},
      {"Ctrl-Z first", "\x1A" "a\n", {}},
      // The source hands lines over as they are; the run normalizes them.
      {"typography untouched", "\xAB" "a\xBB\n", {"\xAB" "a\xBB"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::int64_t count = -1;
    EXPECT_EQ(ReadAll(r.bytes, &count), r.lines);
    EXPECT_EQ(count, static_cast<std::int64_t>(r.lines.size()));
  }
}

TEST(TextFileSource, LongFileIsCountedAndReadWhole) {
  std::string bytes;
  for (int i = 0; i < 50000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  std::int64_t count = 0;
  const auto lines = ReadAll(bytes, &count);
  EXPECT_EQ(count, 50000);
  ASSERT_EQ(lines.size(), 50000u);
  EXPECT_EQ(lines.back(), "line 49999");
}

TEST(TextFileSource, FilesThatCannotBeOpened) {
  const std::string folder = MakeTempFolder();
  struct Row {
    const char* name;
    std::string path;
    std::string reason;
  };
  const Row rows[] = {
      {"missing", folder + "none.txt", W("Нет такого файла или каталога")},
      {"folder", folder, W("Это каталог")},
      // Refused at once: a FIFO would block and could not be read twice.
      {"fifo", folder + "fifo", W("Это не обычный файл")},
      {"device", "/dev/null", W("Это не обычный файл")},
  };
  ASSERT_EQ(mkfifo((folder + "fifo").c_str(), 0600), 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TextFileSource source(r.path);
    std::int64_t count = 0;
    const Status opened = source.Open(&count);
    EXPECT_EQ(opened.message(), W("Не удается открыть файл \"") + r.path + "\": " + r.reason) << U(opened.message());
    std::string line;
    EXPECT_FALSE(source.Next(&line));
  }
}

// Each Open decides the line ends anew: a file that has LFs since the last
// Open is read by them.
TEST(TextFileSource, EachOpenFindsTheLineEndsAnew) {
  const std::string path = MakeTempFolder() + "text.txt";
  TextFileSource source(path);
  std::int64_t count = 0;
  std::string line;
  WriteFile(path, "a\rb\r");
  ASSERT_TRUE(source.Open(&count).ok());
  EXPECT_EQ(count, 2);
  source.Close();
  WriteFile(path, "a\rb\nc\n");
  ASSERT_TRUE(source.Open(&count).ok());
  EXPECT_EQ(count, 2);
  ASSERT_TRUE(source.Next(&line));
  EXPECT_EQ(line, "ab");
  source.Close();
}

// Standard input decides its line ends on its first megabyte: CRs and no
// LF there, and its lines end at CR.
TEST(StandardInputText, CrOnlyStartEndsLinesAtCr) {
  struct Row {
    const char* name;
    std::string bytes;
    LineEnds expected;
  };
  const Row rows[] = {
      {"CR only", "a\rb\r", LineEnds::kCr},
      {"CR LF", "a\r\nb\r\n", LineEnds::kLf},
      {"LF with a stray CR", "a\rb\n", LineEnds::kLf},
      {"no line end", "ab", LineEnds::kLf},
      {"UTF-16 LE, CR only", std::string("\xFF\xFE" "a\0\r\0b\0\r\0", 10), LineEnds::kCr},
      {"UTF-16 BE, CR LF", std::string("\xFE\xFF\0a\0\r\0\n", 8), LineEnds::kLf},
      {"UTF-16 LE, U+0A0D is no line end", std::string("\xFF\xFE\r\x0A" "a\0\r\0", 8), LineEnds::kCr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = MakeTempFolder() + "in.txt";
    WriteFile(path, r.bytes);
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    {
      StandardInputText input(TextEncoding::kAuto, fd);
      ASSERT_TRUE(input.Open().ok());
      EXPECT_EQ(input.line_ends(), r.expected);
    }
    close(fd);
  }
}

}  // namespace
}  // namespace lumek
