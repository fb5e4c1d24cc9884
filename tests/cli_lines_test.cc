// End-to-end runs of `lumek-cli lines`: standard output byte for byte,
// standard error and the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/dictionary_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::DictionaryFixture;
using test::W;

struct CliRun {
  int status = -1;
  std::string out;  // Windows-1251 bytes
  std::string err;  // UTF-8
};

// Runs lumek-cli with `args` (shell words of our own making) and the given
// standard input.
CliRun RunCli(const std::string& args, const std::string& input) {
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "in", input);
  CliRun run;
  run.status = test::RunCommand(std::string("'") + LUMEK_CLI + "' " + args + " < '" + folder +
                                    "in' 2> '" + folder + "err'",
                                &run.out);
  run.err = test::ReadFile(folder + "err");
  std::filesystem::remove_all(folder);
  return run;
}

std::string LinesArgs(const DictionaryFixture& f, const std::string& options = "") {
  return "lines --dict-dir '" + f.folder() + "' " + options;
}

TEST(CliLinesTest, DefaultOptionsByteForByte) {
  DictionaryFixture f({.fast = "масв\n"});
  const CliRun run = RunCli(LinesArgs(f), W("Мы пришли в Масву вечером.\r\n"
                                         "и и\n"
                                         "\n"
                                         "б КП(о)"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, W("14\tмасв;\t; в масву вечером\n"
                       "555\t; Повтор \"и\" \t\n"
                       "0\t\t\n"
                       "555\tКП(о); \"б\" ;\t\n"));
}

TEST(CliLinesTest, OptionsReachTheChecker) {
  DictionaryFixture f({.fast = "масв\n", .main = "вечер\n"});
  const std::string input = W("Мы пришли в Масву вечером.\nи и\n");
  const struct {
    const char* options;
    const char* out;  // UTF-8
  } rows[] = {
      {"--level 2 --typos 2 --context 3 --no-repeats",
       "555\tмасв;\tМы пришли в Масву вечером.\n0\t\t\n"},
      {"--typos 2 --context 1", "555\tмасв;вечер;\t; масву; вечером\n555\t; Повтор \"и\" \t\n"},
      {"--level 1", "0\t\t\n0\t\t\n"},
      {"--typos 0 --context 9", "14\tмасв;\t\n555\t; Повтор \"и\" \t\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.options);
    const CliRun run = RunCli(LinesArgs(f, r.options), input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, W(r.out));
  }
}

// The deep mode and the accept list from the command line: a line with only
// deep findings gives 555, an accepted word hides its hit, an accept list
// that cannot be read ends the run.
TEST(CliLinesTest, DeepAndAccept) {
  DictionaryFixture f({.main = "ует\n"});
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "accept.txt", W("дует\r\n"));
  test::WriteFile(folder + "utf8.txt", "дует\n");
  const std::string input = W("Он будает дома\nветер дует\n");
  const struct {
    const char* options;
    int status;
    const char* out;  // UTF-8
  } rows[] = {
      {"", 0, "0\t\t\n9\tует;\t; ветер дует \n"},
      {"--deep", 0, "555\tНет в словаре \"будает\";\t\n9\tует;\t; ветер дует \n"},
      {"--accept accept.txt", 0, "0\t\t\n0\t\t\n"},
      {"--accept utf8.txt", 0, "0\t\t\n0\t\t\n"},
      {"--accept missing.txt", 1, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.options);
    std::string options = r.options;
    if (const std::size_t at = options.find(".txt"); at != std::string::npos) {
      options.insert(options.rfind(' ', at) + 1, folder);
    }
    const CliRun run = RunCli(LinesArgs(f, options), input);
    EXPECT_EQ(run.status, r.status) << run.err;
    EXPECT_EQ(run.out, W(r.out));
  }
  std::filesystem::remove_all(folder);
}

TEST(CliLinesTest, OnlyOneCrBeforeLfIsRemoved) {
  DictionaryFixture f({.fast = "масв\n"});
  const CliRun run = RunCli(LinesArgs(f, "--context 3"),
                         W("масву\r\r\nмасву\r") + "\n" + W("а\rмасву\n\x1A\n") + W("масву\r"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, W("2\tмасв;\tмасву\r\n"
                       "2\tмасв;\tмасву\n"
                       "4\tмасв;\tа\rмасву\n"
                       "0\t\t\n"
                       "2\tмасв;\tмасву\r\n"));
}

// Old Mac text: with CRs and no LF in the first megabyte, CR ends a line
// (and a CR LF later is one line end).
TEST(CliLinesTest, CrOnlyInputEndsLinesAtCr) {
  DictionaryFixture f({.fast = "масв\n"});
  const CliRun run = RunCli(LinesArgs(f, "--context 3"), W("масву\rа масву\r\rмасву"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, W("2\tмасв;\tмасву\n"
                       "4\tмасв;\tа масву\n"
                       "0\t\t\n"
                       "2\tмасв;\tмасву\n"));
}

TEST(CliLinesTest, EmptyInputPrintsNothing) {
  DictionaryFixture f({.fast = "масв\n"});
  const CliRun run = RunCli(LinesArgs(f), "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST(CliLinesTest, MissingDictionariesGiveMessagesAndFailureLines) {
  const std::string empty_folder = test::MakeTempFolder();
  // Without its final '/', which the command adds.
  const std::string dir = empty_folder.substr(0, empty_folder.size() - 1);
  const CliRun run = RunCli("lines --dict-dir '" + dir + "'", W("сло3во\nи и\n"));
  EXPECT_EQ(run.out, "-32768\t\t\n-32768\t\t\n");
  const std::string message =
      "lumek-cli: Не могу загрузить файл орфографии " + empty_folder + "\"LumekMain.dic\"\n";
  EXPECT_EQ(run.err, message);  // once, however many lines
  EXPECT_EQ(run.status, 4);
  std::filesystem::remove_all(empty_folder);
}

TEST(CliLinesTest, FullStandardOutputIsAFailureWithAMessage) {
  DictionaryFixture f({.fast = "масв\n"});
  const CliRun run = RunCli(LinesArgs(f) + " > /dev/full", W("Мы пришли в Масву вечером.\n"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "lumek-cli: Ошибка записи в стандартный вывод: На устройстве не осталось свободного места\n");
}

// Standard input is named as Russian has it, not as a file called
// "стандартный ввод".
TEST(CliLinesTest, UnreadableStandardInputIsNamedInRussian) {
  DictionaryFixture f({.fast = "масв\n"});
  const CliRun run = RunCli(LinesArgs(f) + " --encoding utf-8", "\xFF\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "lumek-cli: Ошибка чтения стандартного ввода: неверная последовательность UTF-8 в байте 0 "
            "(другая кодировка: --encoding)\n");
}

TEST(CliLinesTest, DictionariesBesideTheProgramByDefault) {
  const CliRun run = RunCli("lines", W("Мы пришли в Масву вечером.\n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find('\t'), std::string::npos);
}

TEST(CliLinesTest, HelpOnStandardOutput) {
  for (const char* args : {"--help", "lines --help"}) {
    SCOPED_TRACE(args);
    const CliRun run = RunCli(args, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("lines"), std::string::npos);
  }
  const CliRun run = RunCli("lines --help", "");
  for (const char* option : {"--level INT=3", "--typos INT=1", "--context INT=2", "--no-repeats",
                             "--dict-dir"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

TEST(CliLinesTest, BadUsageExitsWithTwo) {
  const struct {
    const char* args;
    const char* message;  // after "lumek-cli: "
  } rows[] = {
      {"lines --bogus", "лишний аргумент: --bogus"},
      {"lines --level x", "--level: неверное значение \"x\""},
      {"lines --typos", "--typos: нет значения"},
      {"lines extra", "лишний аргумент: extra"},
      {"", "нужна команда: lines или check"},
      {"words", "нужна команда: lines или check"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args);
    const CliRun run = RunCli(r.args, W("и и\n"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("lumek-cli: ") + r.message + "\nСправка: lumek-cli --help\n");
  }
}

}  // namespace
}  // namespace lumek
