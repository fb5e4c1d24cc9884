// What one line may hold: a line without an end is not read on past the
// bound (an endless one used to fill the memory), and every reader of
// lines (files, standard input, `check`, `lines`) says so and fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "run/source.h"
#include "support/text_lines.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::Quote;
using test::RunCommand;
using test::U;
using test::W;
using test::WriteFile;

// A stream of 'x' that never ends, nor has a line end.
class EndlessBuffer : public std::streambuf {
 public:
  EndlessBuffer() : block_(1 << 16, 'x') {}

 protected:
  int_type underflow() override {
    setg(block_.data(), block_.data(), block_.data() + block_.size());
    return traits_type::to_int_type('x');
  }

 private:
  std::vector<char> block_;
};

TEST(LineBound, AReaderStopsInsideALineOverTheBound) {
  const std::size_t bound = 100'000;
  const std::string long_line(300'000, 'x');
  const std::string near(bound - 10, 'y');
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::size_t> sizes;  // of the lines Next delivers
    bool too_long;
    std::int64_t line_number;
  } rows[] = {
      {"lines within the bound", near + "\n" + near + "\r\n" + near, {near.size(), near.size(), near.size()}, false, 4},
      {"many short lines past the bound in all", std::string(50'000, 'a') + "\n" + std::string(60'000, 'b') + "\n" +
                                                      std::string(70'000, 'c'),
       {50'000, 60'000, 70'000}, false, 4},
      {"a long first line", long_line + "\nnext\n", {}, true, 1},
      {"a long third line", "a\nb\n" + long_line, {1, 1}, true, 3},
      {"a long line of CRs", std::string(300'000, '\r') + "\n", {}, true, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::istringstream in(r.text), again(r.text);
    TextLineReader next(in), skip(again);
    next.set_max_line_bytes(bound);
    skip.set_max_line_bytes(bound);
    std::vector<std::size_t> sizes;
    std::string line;
    while (next.Next(&line)) {
      if (next.too_long()) {
        // What was read of the long line (its CRs dropped), within one read
        // of the bound.
        EXPECT_LE(line.size(), bound + (1 << 16));
        break;
      }
      sizes.push_back(line.size());
    }
    EXPECT_EQ(sizes, r.sizes);
    EXPECT_EQ(next.too_long(), r.too_long);
    EXPECT_EQ(next.failed(), r.too_long);
    EXPECT_FALSE(next.Next(&line)) << "the text ends at the long line";
    std::size_t skipped = 0;
    while (skip.Skip() && !skip.too_long()) ++skipped;
    EXPECT_EQ(skip.too_long(), r.too_long);
    EXPECT_EQ(next.line_number(), r.too_long ? r.line_number : r.line_number + 1);
    if (r.too_long) {
      EXPECT_EQ(skip.line_number(), r.line_number);
      EXPECT_EQ(skipped, r.sizes.size());
    }
  }
}

TEST(LineBound, AnEndlessLineEndsAtTheBound) {
  EndlessBuffer endless;
  std::istream in(&endless);
  TextLineReader reader(in);
  std::string line;
  EXPECT_TRUE(reader.Next(&line));
  EXPECT_TRUE(reader.too_long());
  EXPECT_LE(line.size(), TextLineReader::kMaxLineBytes + (1 << 16));
  EXPECT_FALSE(reader.Next(&line));
}

// The programs: a file whose third line is 70 MB of NUL bytes (sparse, so
// it costs no disk), and standard input from /dev/zero, for `check` and
// `lines`: a Russian error naming the text and the line, exit 1, and what
// came before the long line is still checked. `check` is told the encoding,
// as it would otherwise refuse NUL bytes as no text before reading a line.
TEST(LineBound, EveryTextReaderRefusesALineOverTheBound) {
  const std::string folder = MakeTempFolder();
  const std::string file = folder + "long.txt";
  WriteFile(file, W("Пр0верка\nвторая\n"));
  std::filesystem::resize_file(file, 70 << 20);
  const std::string cli = Quote(LUMEK_CLI);
  const std::string dict = " --dict-dir " + Quote(std::string(LUMEK_TESTDATA) + "/check/dict");
  const std::string report = " --report " + Quote(folder + "Report.doc") + " --encoding cp1251";
  struct Row {
    const char* name;
    std::string command;
    const char* message;
  } rows[] = {
      {"check FILE", cli + " check --quiet" + dict + report + " long.txt",
       "Ошибка чтения файла \"long.txt\": строка 3 длиннее 64 МБ"},
      {"check - from a file", cli + " check --quiet" + dict + report + " - < long.txt",
       "Ошибка чтения файла \"стандартный ввод\": строка 3 длиннее 64 МБ"},
      {"check - from /dev/zero", cli + " check --quiet" + dict + report + " - < /dev/zero",
       "Ошибка чтения файла \"стандартный ввод\": строка 1 длиннее 64 МБ"},
      {"lines from a file", cli + " lines" + dict + " < long.txt",
       "Ошибка чтения файла \"стандартный ввод\": строка 3 длиннее 64 МБ"},
      {"lines from /dev/zero", cli + " lines" + dict + " < /dev/zero",
       "Ошибка чтения файла \"стандартный ввод\": строка 1 длиннее 64 МБ"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string out;
    // From the folder, so that the file is named as given.
    const int status = RunCommand("cd " + Quote(folder) + " && " + row.command + " 2>&1", &out);
    EXPECT_EQ(status, 1) << out.substr(0, 2000);
    EXPECT_NE(out.find(row.message), std::string::npos) << out.substr(0, 2000);
    EXPECT_LE(out.size(), 2000u);
  }
}

// A dictionary with a line over the bound is not loaded (it used to be
// taken whole, a 70 MB entry compiled into the automaton): the run says
// which file and goes on without the dictionaries (exit 4).
TEST(LineBound, ADictionaryWithALineOverTheBoundIsNotLoaded) {
  const std::string folder = MakeTempFolder();
  for (const char* file : {"LumekCase.dic", "LumekFast.dic", "LumekAdv.dic", "LumekAbbr.dic"}) WriteFile(folder + file, "");
  WriteFile(folder + "LumekMain.dic", W("тескт\r\n"));
  std::filesystem::resize_file(folder + "LumekMain.dic", 70 << 20);
  WriteFile(folder + "text.txt", W("Проверка тескт.\r\n"));
  std::string out;
  const int status = RunCommand(Quote(LUMEK_CLI) + " check --quiet --dict-dir " + Quote(folder) + " --report " +
                                    Quote(folder + "Report.doc") + " " + Quote(folder + "text.txt") + " 2>&1",
                                &out);
  EXPECT_EQ(status, 4) << out;
  EXPECT_NE(out.find("LumekMain.dic"), std::string::npos) << out;
}

}  // namespace
}  // namespace lumek
