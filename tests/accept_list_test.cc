// The accept list read from its file like a text to check: its encodings
// and line ends, the files it refuses with a message naming them, and the
// words added by the window in the list's own encoding.
#include "spell/accept_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cp1251.h"
#include "support/text_encoding.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::U;
using test::W;

// The list's words in UTF-8, written in `encoding` (iconv's name).
std::string ListIn(const std::string& utf8, const char* encoding) {
  std::string out;
  EXPECT_TRUE(test::Iconv("UTF-8", encoding, utf8, &out)) << encoding;
  return out;
}

// Long enough for its letters to tell KOI8-R and CP866 from Windows-1251.
const std::string kWords =
    "# имена\nЁжиков\n\n  кэш \nпараграф\nфилология\nтранскрипция\nмежду\nсловарь\nпроверка\nнаписание\n";

TEST(AcceptListFile, IsReadLikeAText) {
  struct Row {
    const char* name;
    std::string bytes;
  };
  const Row rows[] = {
      {"Windows-1251, CR LF", ListIn(ReplaceAll(kWords, "\n", "\r\n"), "CP1251")},
      {"UTF-8", kWords},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + kWords},
      {"UTF-16 LE with BOM", "\xFF\xFE" + ListIn(kWords, "UTF-16LE")},
      {"UTF-16 BE with BOM", "\xFE\xFF" + ListIn(kWords, "UTF-16BE")},
      {"KOI8-R", ListIn(kWords, "KOI8-R")},
      {"CP866", ListIn(kWords, "CP866")},
      {"CR line ends", ListIn(ReplaceAll(kWords, "\n", "\r"), "CP1251")},
      {"UTF-8, CR line ends", ReplaceAll(kWords, "\n", "\r")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = test::MakeTempFolder() + "accept.txt";
    test::WriteFile(path, r.bytes);
    AcceptList list;
    const Status loaded = list.Load(path);
    ASSERT_TRUE(loaded.ok()) << U(loaded.message());
    for (const char* word : {"ежиков", "КЭШ", "Параграф", "транскрипция", "между"}) {
      EXPECT_TRUE(list.Accepts(W(word), nullptr)) << word;
    }
    EXPECT_FALSE(list.Accepts(W("# имена"), nullptr));
    EXPECT_FALSE(list.Accepts(W("кэша"), nullptr));  // no lexicon, no forms
  }
}

// A list that cannot be read is never an empty list: the failure names the
// file and why, and the words read before stay. A FIFO or a device is
// refused without being read (a FIFO would wait for its writer).
TEST(AcceptListFile, AListThatCannotBeReadIsAFailureNamingIt) {
  const std::string folder = test::MakeTempFolder();
  ASSERT_EQ(mkfifo((folder + "fifo").c_str(), 0600), 0);
  test::WriteFile(folder + "large", "");
  ASSERT_EQ(truncate((folder + "large").c_str(), static_cast<off_t>(kMaxAcceptListBytes) + 1), 0);
  test::WriteFile(folder + "bom", "\xEF\xBB\xBF" "ok\n\xFF\n");
  test::WriteFile(folder + "nul", std::string("ab\n\0\n", 5));
  struct Row {
    const char* name;
    std::string path;
    const char* reason;  // UTF-8
  };
  const Row rows[] = {
      {"missing", folder + "missing", "Не удается открыть список допустимых слов"},
      {"a folder", folder, "Не удается открыть список допустимых слов"},
      {"a FIFO", folder + "fifo", "Это не обычный файл"},
      {"a device", "/dev/zero", "Это не обычный файл"},
      {"too large", folder + "large", "файл больше 16 МБ"},
      {"not UTF-8 after a UTF-8 BOM", folder + "bom", "неверная последовательность UTF-8 в байте 6"},
      {"a NUL byte", folder + "nul", "это не текст: байт NUL в позиции 3"},
  };
  test::WriteFile(folder + "good", "кэш\n");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AcceptList list;
    ASSERT_TRUE(list.Load(folder + "good").ok());
    const Status s = list.Load(r.path);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(U(s.message()).find("\"" + r.path + "\""), std::string::npos) << U(s.message());
    EXPECT_NE(U(s.message()).find(r.reason), std::string::npos) << U(s.message());
    EXPECT_TRUE(list.Accepts(W("кэш"), nullptr));
  }
  std::filesystem::remove_all(folder);
}

// A word the window adds goes in the list's own encoding, after a line end
// when the last line has none, so the list stays one readable text.
TEST(AcceptListFile, AnAddedWordKeepsTheListsEncoding) {
  struct Row {
    const char* name;
    std::string bytes;  // the list before
  };
  const Row rows[] = {
      {"no file", ""},
      {"Windows-1251", ListIn("кэш\r\n", "CP1251")},
      {"UTF-8 without a last line end", "кэш"},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" "кэш\n"},
      {"UTF-16 LE", "\xFF\xFE" + ListIn("кэш", "UTF-16LE")},
      {"UTF-16 BE", "\xFE\xFF" + ListIn("кэш\n", "UTF-16BE")},
      {"KOI8-R", ListIn(kWords + "кэш\n", "KOI8-R")},
      {"CR line ends", ListIn("кэш\r", "CP1251")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = test::MakeTempFolder() + "accept.txt";
    if (!r.bytes.empty()) test::WriteFile(path, r.bytes);
    ASSERT_TRUE(AcceptList::AppendToFile(path, W("виджет")).ok());
    AcceptList list;
    ASSERT_TRUE(list.Load(path).ok());
    EXPECT_TRUE(list.Accepts(W("Виджет"), nullptr));
    EXPECT_EQ(list.Accepts(W("кэш"), nullptr), !r.bytes.empty());
    EXPECT_FALSE(list.Accepts(W("кэшвиджет"), nullptr));
    TextEncoding before = TextEncoding::kCp1251, after = TextEncoding::kCp1251;
    std::string text;
    std::uint64_t invalid_at = 0;
    ASSERT_TRUE(DecodeWholeText(r.bytes, &before, &text, &invalid_at));
    ASSERT_TRUE(DecodeWholeText(test::ReadFile(path), &after, &text, &invalid_at));
    EXPECT_EQ(after, before);
  }
}

// A list that cannot be written is a failure naming it and saying why.
TEST(AcceptListFile, AWordThatCannotBeAddedIsAFailureNamingTheList) {
  const std::string folder = test::MakeTempFolder();
  const struct Row {
    const char* name;
    std::string path;
    const char* reason;  // UTF-8
  } rows[] = {
      {"in a missing folder", folder + "missing/accept.txt", "Нет такого файла или каталога"},
      {"a folder", folder, "Это каталог"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Status s = AcceptList::AppendToFile(r.path, W("виджет"));
    ASSERT_FALSE(s.ok());
    EXPECT_NE(U(s.message()).find("Ошибка записи в файл \"" + r.path + "\""), std::string::npos) << U(s.message());
    EXPECT_NE(U(s.message()).find(r.reason), std::string::npos) << U(s.message());
  }
  std::filesystem::remove_all(folder);
}

// From the command line: a list that cannot be read ends lumek-cli with
// exit 1 and the message naming it, never a run without the list.
TEST(AcceptListFile, LumekCliRefusesAListItCannotRead) {
  const std::string folder = test::MakeTempFolder();
  ASSERT_EQ(mkfifo((folder + "fifo").c_str(), 0600), 0);
  test::WriteFile(folder + "text.txt", W("Он жыл.\r\n"));
  const std::string dict = std::string(LUMEK_TESTDATA) + "/check/dict";
  const std::string fifo = " --accept " + test::Quote(folder + "fifo");
  for (const std::string& args : {"check --quiet --report - --dict-dir " + test::Quote(dict) + fifo + " " +
                                      test::Quote(folder + "text.txt"),
                                  "lines --dict-dir " + test::Quote(dict) + fifo}) {
    SCOPED_TRACE(args);
    const test::CliResult r = test::RunProgram(LUMEK_CLI, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("lumek-cli: Ошибка чтения списка допустимых слов \"" + folder + "fifo\": Это не обычный файл"),
              std::string::npos)
        << r.err;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lumek
