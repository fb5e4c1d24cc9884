// The dictionary files: their format, the load, the reload when a file
// changes, and the failure of a load.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "spell/dictionaries.h"
#include "spell/spell.h"
#include "support/messages.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::DictionaryFixture;
using test::U;
using test::W;

constexpr const char* kAllFiles[] = {kCaseFile, kFastFile, kMainFile, kAdvFile, kAbbrFile};
constexpr std::int64_t kSomeTime = 1'600'000'000;

std::vector<std::string> Utf8Entries(const SortedWordList& list) {
  std::vector<std::string> out;
  for (const std::string& e : list) out.push_back(U(e));
  return out;
}

std::string FailureMessage(const std::string& folder, const char* file) {
  return std::string(msg::kCannotLoadDictionary.view()) + folder + "\"" + file + "\"";
}

void SetAllFileTimes(const DictionaryFixture& f, std::int64_t seconds) {
  for (const char* file : kAllFiles) test::SetFileTime(f.Path(file), seconds, 0);
}

TEST(DictionaryFileTest, LinesBecomeEntries) {
  const struct {
    const char* name;
    const char* content;  // UTF-8
    bool pattern_file;    // false: the abbreviation file
    std::vector<std::string> entries;
  } rows[] = {
      {"blanks_kept", "  кот  \n", true, {"  кот  "}},
      {"blank_lines_skipped", "   \n\t\n\nкот\n", true, {"кот"}},
      {"abbr_keeps_blank_lines", "   \n\nкот\n", false, {"   ", "кот"}},
      {"control_only_line", "\x01\x1F\n", true, {}},
      {"control_only_abbr", "\x01\x1F\n", false, {"\x01\x1F"}},
      {"empty_file", "", true, {}},
      {"empty_abbr", "", false, {}},
      {"crlf", "а\r\nб\r\n", true, {"а", "б"}},
      {"crlf_empty_abbr_line", "\r\n\r\nа\r\n", false, {"а"}},
      {"crlf_blank_abbr_line", " \r\n", false, {" "}},
      {"lone_cr_dropped", "а\rб\nв", true, {"аб", "в"}},
      {"last_line_without_lf", "б\nа", true, {"а", "б"}},
      {"ctrl_z_at_line_start_ends", "а\n\x1A" "б\nв\n", true, {"а"}},
      {"ctrl_z_first", "\x1A" "а\n", false, {}},
      {"ctrl_z_inside_kept", "а\x1A" "б\n", true, {"а\x1A" "б"}},
      {"case_duplicates_first_kept", "Дом\nдом\nДОМ\n", true, {"Дом"}},
      {"yo_is_another_letter", "ёж\nЁЖ\nеж\n", true, {"еж", "ёж"}},
      {"sorted", "я\nб\nЖ\nа\n", true, {"а", "б", "Ж", "я"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string folder = test::MakeTempFolder();
    test::WriteFile(folder + "x.dic", W(r.content));
    SortedWordList list;
    EXPECT_TRUE(ReadDictionaryFile(folder + "x.dic", r.pattern_file, &list));
    EXPECT_EQ(Utf8Entries(list), r.entries);
    std::filesystem::remove_all(folder);
  }
}

TEST(DictionaryFileTest, MissingFileOrFolderCannotBeRead) {
  const std::string folder = test::MakeTempFolder();
  std::filesystem::create_directory(folder + "dir.dic");
  SortedWordList list;
  EXPECT_FALSE(ReadDictionaryFile(folder + "none.dic", true, &list));
  EXPECT_FALSE(ReadDictionaryFile(folder + "dir.dic", true, &list));
  // A FIFO would block the reader forever: only regular files are read.
  ASSERT_EQ(mkfifo((folder + "fifo.dic").c_str(), 0600), 0);
  EXPECT_FALSE(ReadDictionaryFile(folder + "fifo.dic", true, &list));
  EXPECT_EQ(FileAge(folder + "none.dic"), -1);
  EXPECT_EQ(FileAge(folder + "dir.dic"), -1);
  test::WriteFile(folder + "a.dic", "x");
  test::SetFileTime(folder + "a.dic", kSomeTime, 5);
  EXPECT_EQ(FileAge(folder + "a.dic"), kSomeTime * 1'000'000'000 + 5);
  std::filesystem::remove_all(folder);
}

TEST(DictionariesTest, EntryBlanksDecideWholeWords) {
  DictionaryFixture f({.main = "  кот  \n", .adv = " пёс \nлис\n"});
  LineChecker& c = f.checker();
  // The punctuation around a word turns into blanks in the searched line.
  EXPECT_EQ(c.CheckLine(W("а, кот, в"), 3, 1), 3);
  EXPECT_EQ(U(c.GetProblemText()), "  кот  ;");
  EXPECT_EQ(c.CheckLine(W("а кот в"), 3, 1), 0);
  EXPECT_EQ(c.CheckLine(W("Пёс"), 4, 1), 1);
  EXPECT_EQ(c.CheckLine(W("пёсик"), 4, 1), 0);
  EXPECT_EQ(c.CheckLine(W("лисица"), 4, 1), 2);
}

TEST(DictionariesTest, CaseDuplicatesKeepTheFirstLine) {
  const struct {
    const char* file;
    const char* hit;
    const char* miss;
  } rows[] = {{"Масв\nмасв\n", "Масву", "масву"}, {"масв\nМасв\n", "масву", "Масву"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    DictionaryFixture f({.case_list = r.file});
    EXPECT_GT(f.checker().CheckLine(W(r.hit), 2, 1), 0);
    EXPECT_EQ(f.checker().CheckLine(W(r.miss), 2, 1), 0);
  }
}

TEST(DictionariesTest, UnchangedFilesAreNotReadAgain) {
  DictionaryFixture f({.fast = "масв\n"});
  SetAllFileTimes(f, kSomeTime);
  LineChecker& c = f.checker();
  ASSERT_EQ(c.CheckLine(W("Масву"), 2, 1), 2);
  // New content under the same time stamp stays unseen ...
  f.Write(kFastFile, "вечер\n");
  test::SetFileTime(f.Path(kFastFile), kSomeTime, 0);
  f.Settle();
  EXPECT_EQ(c.CheckLine(W("Масву вечером"), 2, 1), 2);
  EXPECT_EQ(U(c.GetProblemText()), "масв;");
  // ... until the stamp moves, by as little as a nanosecond.
  test::SetFileTime(f.Path(kFastFile), kSomeTime, 1);
  f.Settle();
  EXPECT_EQ(c.CheckLine(W("Масву вечером"), 2, 1), 8);
  EXPECT_EQ(U(c.GetProblemText()), "вечер;");
  EXPECT_EQ(f.message(), "");
}

TEST(DictionariesTest, ChangeOfAnyOneFileReloadsAllFive) {
  for (const char* changed : kAllFiles) {
    SCOPED_TRACE(changed);
    DictionaryFixture f({.fast = "масв\n"});
    SetAllFileTimes(f, kSomeTime);
    LineChecker& c = f.checker();
    ASSERT_EQ(c.CheckLine(W("Масву вечером"), 2, 1), 2);
    // The fast list gets new content under its old stamp; another file,
    // even one level 2 never searches, is saved.
    f.Write(kFastFile, "вечер\n");
    test::SetFileTime(f.Path(kFastFile), kSomeTime, 0);
    test::SetFileTime(f.Path(changed), kSomeTime + 1, 0);
    f.Settle();
    EXPECT_EQ(c.CheckLine(W("Масву вечером"), 2, 1), 8);
    EXPECT_EQ(U(c.GetProblemText()), "вечер;");
  }
}

TEST(DictionariesTest, FailureNamesTheFirstUnreadableFileInReadOrder) {
  const struct {
    std::vector<const char*> missing;
    const char* named;
  } rows[] = {
      {{kFastFile, kCaseFile}, kFastFile},  // the main file is read first
      {{kAbbrFile, kMainFile}, kMainFile},
      {{kAdvFile, kCaseFile}, kAdvFile},
      {{kAbbrFile, kCaseFile}, kCaseFile},
      {{kAbbrFile}, kAbbrFile},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.named);
    DictionaryFixture f;
    for (const char* file : r.missing) f.Remove(file);
    LineChecker& c = f.checker();
    EXPECT_EQ(c.CheckLine(W("сло3во"), 2, 1), kDictionaryFailure);
    EXPECT_EQ(f.message(), FailureMessage(f.folder(), r.named));
    // Every later call tries again and tells again.
    EXPECT_EQ(c.CheckLine(W("сло3во"), 1, 1), kDictionaryFailure);
    EXPECT_EQ(f.message(), FailureMessage(f.folder(), r.named));
    // Once the files are back the next line is checked.
    for (const char* file : r.missing) f.Write(file, "");
    EXPECT_EQ(c.CheckLine(W("сло3во"), 2, 1), kProblemsFound);
    EXPECT_EQ(f.message(), "");
  }
}

TEST(DictionariesTest, FailedLoadKeepsThePreviousTexts) {
  DictionaryFixture f({.fast = "масв\n"});
  LineChecker& c = f.checker();
  c.SetReportMode(1);
  ASSERT_EQ(c.CheckLine(W("б Масву"), 2, 1), 4);
  const std::string problems = c.GetProblemText();
  const std::string context = c.ContextText();
  EXPECT_EQ(U(problems), " \"б\" ;масв;");
  EXPECT_EQ(U(context), "; масву");

  f.Remove(kAdvFile);  // a file level 2 does not search still fails the load
  f.Settle();
  EXPECT_EQ(c.CheckLine(W("КП(о) сло3во"), 2, 1), kDictionaryFailure);
  EXPECT_EQ(c.GetProblemText(), problems);
  EXPECT_EQ(c.ContextText(), context);
  EXPECT_EQ(f.message(), FailureMessage(f.folder(), kAdvFile));
}

TEST(DictionariesTest, FolderInPlaceOfAFileFailsTheLoad) {
  DictionaryFixture f;
  f.Remove(kCaseFile);
  std::filesystem::create_directory(f.Path(kCaseFile));
  EXPECT_EQ(f.checker().CheckLine(W("слово"), 1, 1), kDictionaryFailure);
  EXPECT_EQ(f.message(), FailureMessage(f.folder(), kCaseFile));
}

TEST(DictionariesTest, EmptyFilesLoadWithoutMessage) {
  DictionaryFixture f;
  EXPECT_EQ(f.checker().CheckLine(W("и и"), 4, 2), kProblemsFound);
  EXPECT_EQ(f.checker().CheckLine(W("просто строка"), 4, 2), 0);
  EXPECT_EQ(f.checker().CheckLine(W("КамАЗ"), 4, 2), kProblemsFound);
  EXPECT_EQ(f.message(), "");
}

}  // namespace
}  // namespace lumek
