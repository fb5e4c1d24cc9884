// The review's fixes of a text file: kept against the lines as read, and
// written into the file's bytes at their places only.
#include "front/text_fixes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "front/source_digest.h"
#include "test_util.h"

namespace lumek::front {
namespace {

using namespace lumek::test;

EditedText TextOf(std::map<std::int64_t, std::string> lines) {
  return EditedText([lines](std::int64_t n, std::string* text) {
    const auto it = lines.find(n);
    if (it == lines.end()) return false;
    *text = it->second;
    return true;
  });
}

std::string CurrentOf(const EditedText& text, std::int64_t line) {
  std::string now;
  EXPECT_TRUE(text.Current(line, &now));
  return now;
}

TEST(EditedTextTest, ReplacesAtThePlaceAndJoinsEditsThatMeet) {
  EditedText text = TextOf({{1, "кот и пёс и кот"}, {2, "ещё строка"}});
  // The second «кот», not the first: the place decides.
  ASSERT_TRUE(text.Replace(1, 13, 3, "кот", "кит"));
  EXPECT_EQ(CurrentOf(text, 1), "кот и пёс и кит");
  // A span in the line as it now stands, after an edit that made it longer.
  ASSERT_TRUE(text.Replace(1, 7, 3, "пёс", "пёсик"));
  ASSERT_TRUE(text.Replace(1, 15, 3, "кит", "кита"));  // moved by «ик»
  EXPECT_EQ(CurrentOf(text, 1), "кот и пёсик и кита");
  const std::vector<TextEdit> expected = {{7, 3, "пёс", "пёсик"}, {13, 3, "кот", "кита"}};
  EXPECT_EQ(text.edits().at(1), expected);
  // One that meets an earlier edit joins it: the file gets one span.
  ASSERT_TRUE(text.Replace(1, 6, 1, " ", "-"));
  EXPECT_EQ(CurrentOf(text, 1), "кот и-пёсик и кита");
  EXPECT_EQ(text.edits().at(1).front(), (TextEdit{6, 4, " пёс", "-пёсик"}));
}

TEST(EditedTextTest, RefusesASpanThatDoesNotHoldWhatTheFindingSaw) {
  EditedText text = TextOf({{1, "дом сад"}});
  struct Row {
    const char* name;
    std::int64_t line;
    int column, length;
    const char* expected;
  } rows[] = {
      {"other text at the place", 1, 5, 3, "дом"},
      {"past the line's end", 1, 6, 3, "сад"},
      {"no such line", 2, 1, 3, "дом"},
      {"column 0", 1, 0, 1, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(text.Replace(row.line, row.column, row.length, row.expected, "x"));
    EXPECT_TRUE(text.empty());
  }
}

TEST(EditedTextTest, UndoTakesBackTheLatestEditFirst) {
  EditedText text = TextOf({{1, "раз два"}});
  ASSERT_TRUE(text.Replace(1, 1, 3, "раз", "один"));
  ASSERT_TRUE(text.Replace(1, 6, 3, "два", "две"));
  ASSERT_TRUE(text.Undo());
  EXPECT_EQ(CurrentOf(text, 1), "один два");
  ASSERT_TRUE(text.Undo());
  EXPECT_EQ(CurrentOf(text, 1), "раз два");
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(text.Undo());
  // Giving back what stood there leaves no edit.
  ASSERT_TRUE(text.Replace(1, 1, 3, "раз", "раз"));
  EXPECT_TRUE(text.empty());
}

class SaveTextEditsTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = MakeTempFolder(); }
  std::string Path(const char* name) const { return folder_ + "/" + name; }
  std::string folder_;
};

std::string Encoded(const char* to, const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(Iconv("UTF-8", to, utf8, &out));
  return out;
}

TEST_F(SaveTextEditsTest, OnlyTheSpansChangeInTheFilesOwnEncodingAndLineEnds) {
  struct Row {
    const char* name;
    const char* iconv;  // the file's encoding
    std::string before, after;  // UTF-8 before encoding
    std::string bom;
    TextEncoding encoding = TextEncoding::kAuto;  // as the run was told
  } rows[] = {
      {"Windows-1251, CR LF", "WINDOWS-1251", "Первая строка\r\nДом был в 19130 году.\r\nконец\r\n",
       "Первая строка\r\nДом был в 1913 году.\r\nконец\r\n", ""},
      {"UTF-8 with a BOM, LF", "UTF-8", "один\nдва трн\n", "один\nдва три\n", "\xEF\xBB\xBF"},
      {"UTF-16 LE", "UTF-16LE", "один\r\nдва трн", "один\r\nдва три", "\xFF\xFE"},
      {"KOI8-R", "KOI8-R", "Съешь же ещё этих мягких французских булок\nдва трн\n",
       "Съешь же ещё этих мягких французских булок\nдва три\n", "", TextEncoding::kKoi8r},
      {"CR only", "UTF-8", "один\rдва трн\r", "один\rдва три\r", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = Path("t.txt");
    const std::string bytes = row.bom + Encoded(row.iconv, row.before);
    WriteFile(path, bytes);
    LineEdits edits;
    if (row.before.find("19130") != std::string::npos) {
      edits[2] = {{11, 5, "19130", "1913"}};
    } else {
      edits[2] = {{5, 3, "трн", "три"}};
    }
    SaveTextOptions options;
    options.expected_sha256 = Sha256Hex(bytes);
    options.encoding = row.encoding;
    std::string digest;
    ASSERT_TRUE(SaveTextEdits(path, edits, options, &digest).ok());
    const std::string expected = row.bom + Encoded(row.iconv, row.after);
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(digest, Sha256Hex(expected));
    EXPECT_EQ(ReadFile(path + "~"), bytes);
  }
}

TEST_F(SaveTextEditsTest, ColumnsCountTheLineAsReadNotItsBytes) {
  // A letter and its combining mark are one character as read (form C); a
  // lone CR inside a line is dropped by the reader. Neither moves the span.
  const std::string path = Path("c.txt");
  const std::string before = "и\xCC\x86од и\rкот трн\n";
  WriteFile(path, before);
  LineEdits edits;
  edits[1] = {{10, 3, "трн", "три"}};
  ASSERT_TRUE(SaveTextEdits(path, edits, {}).ok());
  EXPECT_EQ(ReadFile(path), "и\xCC\x86од и\rкот три\n");
}

TEST_F(SaveTextEditsTest, RefusesAndLeavesTheFileAsItWas) {
  const std::string path = Path("r.txt");
  const std::string bytes = Encoded("WINDOWS-1251", "дом сад\r\n");
  struct Row {
    const char* name;
    LineEdits edits;
    std::string sha256;
    const char* says;
  } rows[] = {
      {"the file changed on disk since the run", {{1, {{1, 3, "дом", "дым"}}}}, Sha256Hex("other"),
       "Файл изменился после проверки"},
      {"the span holds other text", {{1, {{1, 3, "кот", "кит"}}}}, "", "В строке 1 текст уже не тот"},
      {"no such line", {{5, {{1, 3, "дом", "дым"}}}}, "", "В строке 5"},
      {"the encoding cannot hold the new text", {{1, {{1, 3, "дом", "ǅом"}}}}, "",
       "Кодировка файла Windows-1251 не может записать"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFile(path, bytes);
    SaveTextOptions options;
    options.expected_sha256 = row.sha256;
    const Status s = SaveTextEdits(path, row.edits, options);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(U(s.message()).find(row.says), std::string::npos) << U(s.message());
    EXPECT_EQ(ReadFile(path), bytes);
    struct stat info {};
    EXPECT_NE(stat((path + "~").c_str(), &info), 0);
  }
}

TEST_F(SaveTextEditsTest, KeepsThePermissionsAndNoBackupWhenAskedNot) {
  const std::string path = Path("p.txt");
  WriteFile(path, "кот\n");
  chmod(path.c_str(), 0640);
  SaveTextOptions options;
  options.keep_backup = false;
  ASSERT_TRUE(SaveTextEdits(path, {{1, {{1, 3, "кот", "кит"}}}}, options).ok());
  EXPECT_EQ(ReadFile(path), "кит\n");
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_NE(stat((path + "~").c_str(), &info), 0);
}

}  // namespace
}  // namespace lumek::front

namespace lumek::front {
namespace {

using namespace lumek::test;

TEST(AcceptLinesTest, RewrittenInTheListsOwnEncodingAndLineEnds) {
  const std::string folder = MakeTempFolder();
  struct Row {
    const char* name;
    std::string before;  // the file; empty: none
    std::vector<std::string> lines_before;
    std::string after;
  } rows[] = {
      {"a new list: Windows-1251, CR LF", "", {}, W("Иванов\r\n# имена\r\n")},
      {"UTF-16 LE with its BOM, LF", std::string("\xFF\xFE", 2) + std::string("a\0\n\0", 4), {"a"},
       std::string("\xFF\xFE", 2) + std::string("\x18\x04\x32\x04\x30\x04\x3D\x04\x3E\x04\x32\x04\n\0", 14) +
           std::string("#\0 \0\x38\x04\x3C\x04\x35\x04\x3D\x04\x30\x04\n\0", 16)},
      {"UTF-8, LF", "кот\n", {"кот"}, "Иванов\n# имена\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = folder + "accept.txt";
    std::remove(path.c_str());
    if (!row.before.empty()) WriteFile(path, row.before);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadAcceptLines(path, &lines).ok());
    EXPECT_EQ(lines, row.lines_before);
    ASSERT_TRUE(WriteAcceptLines(path, {"Иванов", "# имена"}).ok());
    EXPECT_EQ(ReadFile(path), row.after);
    ASSERT_TRUE(ReadAcceptLines(path, &lines).ok());
    EXPECT_EQ(lines, (std::vector<std::string>{"Иванов", "# имена"}));
  }
  // A word Windows-1251 lacks: refused, the list as it was.
  const std::string path = folder + "accept.txt";
  WriteFile(path, W("кот\r\n"));
  EXPECT_FALSE(WriteAcceptLines(path, {"кот", "ǅ"}).ok());
  EXPECT_EQ(ReadFile(path), W("кот\r\n"));
}

}  // namespace
}  // namespace lumek::front
