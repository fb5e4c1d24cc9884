// lumek-cli check as a user runs it: reports compared byte for byte with
// the expected ones under tests/data/check, messages and exit codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/document_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::ReadFile;
using test::RunCommand;
using test::W;
using test::WriteFile;

const std::string kData = std::string(LUMEK_TESTDATA) + "/check/";
const std::string kDict = "--dict-dir '" + kData + "dict'";

using test::CliResult;
using test::Quote;

// Runs lumek-cli with `args` (shell words); stderr is a file, not a terminal.
CliResult Cli(const std::string& args, const std::string& prefix = "") {
  return test::RunProgram(LUMEK_CLI, args, prefix);
}

TEST(CliCheck, ReportsMatchTheExpectedOnes) {
  struct Row {
    const char* name;
    const char* file;
    std::string args;
    const char* expected;
  };
  // A settings file with the [Extra] section the window adds for a file
  // name that Windows-1251 cannot hold.
  const std::string extra_ini = MakeTempFolder() + "lumek.ini";
  WriteFile(extra_ini, ReadFile(kData + "forms.ini") + "[Extra]\r\nFileName=/a/书.txt\r\n");
  const Row rows[] = {
      {"forms by --settings with [Extra]", "forms.txt", "--settings " + Quote(extra_ini), "forms.report"},
      {"forms by --set", "forms.txt", "--set cbSymbBeginEnd=1 --set cbSymbNum0=1 --set rbRepWord2=1", "forms.report"},
      {"forms by --settings", "forms.txt", "--settings " + Quote(kData + "forms.ini"), "forms.report"},
      // other.ini selects the word context and clears both boxes; every
      // --set applies after it, wherever it stands.
      {"--set after --settings", "forms.txt",
       "--set cbSymbBeginEnd=1 --set rbRepWord2=1 --settings " + Quote(kData + "other.ini") + " --set cbSymbNum0=1",
       "forms.report"},
      {"appendix with defaults", "appendix.txt", "", "appendix.report"},
      {"empty text", "empty.txt", "--set cbRepDicTire=0 --set cbRepDicOne=0", "empty.report"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string report = MakeTempFolder() + "Report.doc";
    WriteFile(report, "an older report, to be replaced");
    const CliResult result =
        Cli("check " + kDict + " --report " + Quote(report) + " " + r.args + " " + Quote(kData + r.file));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");  // stderr is no terminal: nothing but errors
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadFile(report), ReadFile(kData + r.expected));
  }
}

TEST(CliCheck, ReportToStandardOutput) {
  const CliResult result = Cli("check " + kDict + " --report - " + Quote(kData + "appendix.txt"));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, ReadFile(kData + "appendix.report"));
}

TEST(CliCheck, UsageErrors) {
  struct Row {
    const char* name;
    std::string args;
    std::string message;  // the whole of standard error
  };
  const std::string file = "--report /dev/null " + Quote(kData + "empty.txt");
  const std::string text = ReadFile(kData + "forms.txt");
  const std::string victim = MakeTempFolder() + "book.txt";
  WriteFile(victim, text);
  const Row rows[] = {
      {"misspelt key", "--set rbFsat=1 " + file,
       "lumek-cli: --set: неизвестный ключ настроек \"rbFsat\" (может быть, \"rbFast\"?)\n"},
      {"key in Cyrillic, quoted as given", "--set ключ=1 " + file,
       "lumek-cli: --set: неизвестный ключ настроек \"ключ\"\n"},
      {"bad Boolean", "--set rbFast=yes " + file,
       "lumek-cli: --set: неверное значение \"yes\" ключа rbFast: нужно 0 или 1\n"},
      {"no equals sign", "--set rbFast " + file, "lumek-cli: --set \"rbFast\": нужно КЛЮЧ=ЗНАЧЕНИЕ\n"},
      {"value outside Windows-1251", "--set edSymbOver=\xE2\x82\xAC\xF0\x9F\x98\x80 " + file,
       "lumek-cli: --set edSymbOver: значение должно быть текстом UTF-8 из символов Windows-1251\n"},
      {"unreadable settings", "--settings /nonexistent/lumek.ini " + file,
       "lumek-cli: --settings: Не удается открыть файл \"/nonexistent/lumek.ini\": Нет такого файла или каталога\n"},
      {"no FILE", "", "lumek-cli: нужен FILE или --word\n"},
      {"FILE and --word", "--word " + file, "lumek-cli: FILE и --word исключают друг друга\n"},
      {"unknown option", "--colour " + file, "lumek-cli: лишний аргумент: --colour\nСправка: lumek-cli --help\n"},
      {"unknown way to make paragraphs", "--paragraphs pages " + file,
       "lumek-cli: --paragraphs \"pages\": нужно lines, blank или auto\n"},
      {"open to stdout", "--open --report - " + Quote(kData + "empty.txt"),
       "lumek-cli: --open требует файл отчёта, а не стандартный вывод\n"},
      {"report is the text", "--report " + Quote(victim) + " " + Quote(victim),
       "lumek-cli: Запись в \"" + victim + "\" (отчёт --report) заменила бы читаемый файл \"" + victim +
           "\" (проверяемый файл).\n"},
      {"report is a dictionary", "--report " + Quote(kData + "dict/LumekMain.dic") + " " + Quote(victim),
       "lumek-cli: Запись в \"" + kData + "dict/LumekMain.dic\" (отчёт --report) заменила бы читаемый файл \"" + kData +
           "dict/LumekMain.dic\" (словарь).\n"},
      {"report is the settings file", "--settings " + Quote(kData + "forms.ini") + " --report " +
           Quote(kData + "forms.ini") + " " + Quote(victim),
       "lumek-cli: Запись в \"" + kData + "forms.ini\" (отчёт --report) заменила бы читаемый файл \"" + kData +
           "forms.ini\" (файл настроек).\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const CliResult result = Cli("check " + kDict + " " + r.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, r.message);
  }
  EXPECT_EQ(ReadFile(victim), text);
}

TEST(CliCheck, FailuresExitOneWithARussianMessage) {
  const std::string folder = MakeTempFolder();
  const std::string missing = folder + "нет такого.txt";
  struct Row {
    const char* name;
    std::string args;
    std::string message;
  };
  const Row rows[] = {
      {"missing file", "--report " + Quote(folder + "r.doc") + " " + Quote(missing),
       "lumek-cli: Файл \"" + missing + "\" не найден\n"},
      {"empty file name", "--report " + Quote(folder + "r.doc") + " ''", "lumek-cli: Файл не укзазан.\n"},
      {"folder as file", "--report " + Quote(folder + "r.doc") + " " + Quote(kData + "dict"),
       "lumek-cli: Не удается открыть файл \"" + kData + "dict\": Это каталог\n"},
      {"fifo as file", "--report " + Quote(folder + "r.doc") + " " + Quote(folder + "fifo"),
       "lumek-cli: Не удается открыть файл \"" + folder + "fifo\": Это не обычный файл\n"},
      {"report on a full disk", "--report /dev/full " + Quote(kData + "forms.txt"),
       "lumek-cli: Ошибка записи в файл \"/dev/full\": На устройстве не осталось свободного места\n"},
      {"damaged EPUB book", "--report " + Quote(folder + "r.doc") + " " + Quote(folder + "book.epub"),
       "lumek-cli: Документ \"" + folder + "book.epub\" повреждён: это не ZIP-архив.\n"},
      {"FB2 book without a body", "--report " + Quote(folder + "r.doc") + " " + Quote(folder + "Книга.FB2"),
       "lumek-cli: Документ \"" + folder + "Книга.FB2\" повреждён: нет текста документа в части Книга.FB2.\n"},
      {"findings file not creatable",
       "--report " + Quote(folder + "r.doc") + " --format gnu --output " + Quote(folder + "no/f.txt") + " " +
           Quote(kData + "forms.txt"),
       "lumek-cli: Нет папки \"" + folder + "no\" (Не удается создать файл \"" + folder +
           "no/f.txt\": Нет такого файла или каталога)\n"},
      {"report not creatable", "--report " + Quote(folder + "no/r.doc") + " " + Quote(kData + "forms.txt"),
       "lumek-cli: Нет папки \"" + folder + "no\" (Не удается создать файл \"" + folder +
           "no/r.doc\": Нет такого файла или каталога)\n"},
      {"report in a folder that takes no file", "--report /proc/r.doc " + Quote(kData + "forms.txt"),
       "lumek-cli: Не удается создать файл \"/proc/r.doc\": в папке \"/proc\" нельзя создавать файлы "
       "(Нет такого файла или каталога)\n"},
      {"read-only report", "--report " + Quote(folder + "read-only.doc") + " " + Quote(kData + "forms.txt"),
       "lumek-cli: Файл \"" + folder + "read-only.doc\" только для чтения: он не будет заменён\n"},
  };
  ASSERT_EQ(mkfifo((folder + "fifo").c_str(), 0600), 0);
  WriteFile(folder + "book.epub", "PK\x03\x04 cut short");
  WriteFile(folder + "Книга.FB2", test::Fb2Xml(""));
  WriteFile(folder + "r.doc", "the previous report");
  WriteFile(folder + "read-only.doc", "a report the user protected");
  ASSERT_EQ(chmod((folder + "read-only.doc").c_str(), 0444), 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const CliResult result = Cli("check " + kDict + " " + r.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, r.message);
  }
  // A run that could not read its text leaves the previous report whole,
  // and no temporary file beside it.
  EXPECT_EQ(ReadFile(folder + "r.doc"), "the previous report");
  EXPECT_EQ(ReadFile(folder + "read-only.doc"), "a report the user protected");
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".r.doc.")) << entry.path();
}

TEST(CliCheck, TwoRunsAtOnceEachLeaveAWholeReport) {
  const std::string folder = MakeTempFolder();
  const std::string report = folder + "Report.doc";
  // Two texts whose reports differ; each run alone gives its own.
  std::string first, second;
  for (int i = 0; i < 20000; ++i) {
    first += W("Строка с ошибкой #\r\n");
    second += W("Другая строка @\r\n");
  }
  WriteFile(folder + "first.txt", first);
  WriteFile(folder + "second.txt", second);
  std::string alone[2];
  for (int k = 0; k < 2; ++k) {
    const std::string text = folder + (k == 0 ? "first.txt" : "second.txt");
    ASSERT_EQ(Cli("check " + kDict + " --quiet --report " + Quote(report) + " " + Quote(text)).status, 0);
    alone[k] = ReadFile(report);
  }
  ASSERT_NE(alone[0], alone[1]);
  const std::string both = Quote(LUMEK_CLI) + " check " + kDict + " --quiet --report " + Quote(report) + " ";
  std::string out;
  ASSERT_EQ(RunCommand("(" + both + Quote(folder + "first.txt") + " & " + both + Quote(folder + "second.txt") +
                           " & wait) 2>&1",
                       &out),
            0)
      << out;
  const std::string written = ReadFile(report);
  EXPECT_TRUE(written == alone[0] || written == alone[1]) << written.size();
}

TEST(CliCheck, UnreadableFile) {
  // The program's own memory file exists but fails at its first read, even
  // for root, who can read any file that only lacks permissions.
  const std::string folder = MakeTempFolder();
  const CliResult result = Cli("check " + kDict + " --report " + Quote(folder + "r.doc") + " /proc/self/mem");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "lumek-cli: Ошибка чтения файла \"/proc/self/mem\": Ошибка ввода-вывода\n");
  EXPECT_EQ(ReadFile(folder + "r.doc"), "");
}

TEST(CliCheck, DictionaryFailureIsToldOncePerRun) {
  const std::string folder = MakeTempFolder();
  const CliResult result = Cli("check --dict-dir " + Quote(folder) + " --report - " + Quote(kData + "forms.txt"));
  EXPECT_EQ(result.status, 4);  // the run ended without its dictionaries
  EXPECT_EQ(result.err, "lumek-cli: Не могу загрузить файл орфографии " + folder + "\"LumekMain.dic\"\n");
  // The driver's own checks still ran.
  EXPECT_NE(result.out.find(W("Лишние символы \"100\"")), std::string::npos);
}

TEST(CliCheck, ExitStatusOfARunThatEnded) {
  const std::string empty_dict = MakeTempFolder();
  struct Row {
    const char* name;
    std::string args;
    int status;
  };
  const Row rows[] = {
      {"findings", kDict + " " + Quote(kData + "forms.txt"), 0},
      {"findings, --fail-on-findings", kDict + " --fail-on-findings " + Quote(kData + "forms.txt"), 3},
      // The report of the empty text holds its appendix alone: no problem.
      {"no findings, --fail-on-findings", kDict + " --fail-on-findings " + Quote(kData + "empty.txt"), 0},
      // Without dictionaries the run's own checks still find problems; the
      // missing dictionaries win.
      {"no dictionaries", "--dict-dir " + Quote(empty_dict) + " " + Quote(kData + "forms.txt"), 4},
      {"no dictionaries, --fail-on-findings",
       "--dict-dir " + Quote(empty_dict) + " --fail-on-findings " + Quote(kData + "forms.txt"), 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string report = MakeTempFolder() + "r.doc";
    const CliResult result = Cli("check --report " + Quote(report) + " " + r.args);
    EXPECT_EQ(result.status, r.status) << result.err;
    EXPECT_NE(ReadFile(report), "");  // the run ended: its report is written
  }
}

TEST(CliCheck, HelpListsTheExitStatuses) {
  for (const char* args : {"--help", "check --help"}) {
    SCOPED_TRACE(args);
    const CliResult result = Cli(args);
    EXPECT_EQ(result.status, 0);
    for (const char* part : {"Код возврата: 0", "3 найдены проблемы (--fail-on-findings)",
                             "4 проверка закончена,\nно словари не загрузились", "130 прервано"}) {
      EXPECT_NE(result.out.find(part), std::string::npos) << part;
    }
  }
}

// The usage text is Russian, CLI11's own headings and help flags too: no
// English word of a sentence is left (option names, FILE, DIR and the
// like are names, not words).
TEST(CliCheck, HelpIsRussian) {
  for (const char* args : {"--help", "--help-all", "check --help", "lines --help"}) {
    SCOPED_TRACE(args);
    const CliResult result = Cli(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Использование: lumek-cli"), std::string::npos);
    for (const char* english : {"Usage", "Options", "OPTIONS", "Subcommands", "SUBCOMMAND", "Positionals",
                                "NONNEGATIVE", "Print ", " the ", " and ", " or ", " of ", " to ", " is "}) {
      EXPECT_EQ(result.out.find(english), std::string::npos) << english << " in\n" << result.out;
    }
  }
  EXPECT_NE(Cli("check --help").out.find("--fail-on-findings"), std::string::npos);
}

TEST(CliCheck, ProgressBarOnlyOnATerminal) {
  const std::string report = MakeTempFolder() + "r.doc";
  const std::string run = Quote(LUMEK_CLI) + " check " + kDict + " --report " + Quote(report) + " " +
                          Quote(kData + "forms.txt");
  std::string out;
  // script gives the program a terminal; its output is what the terminal shows.
  ASSERT_EQ(RunCommand("script -qec " + Quote(run) + " /dev/null </dev/null", &out), 0);
  EXPECT_NE(out.find("] 100%  12 / 12 Проблем: 11"), std::string::npos) << out;
  // The bar is cleared at the end, and the summary follows on lines of its own.
  const std::size_t summary = out.find("Проверено строк: 12, находок: ");
  ASSERT_NE(summary, std::string::npos) << out;
  EXPECT_EQ(out.substr(summary - 4, 4), "\r\x1B[K") << out;
  EXPECT_NE(out.find("Отчёт: " + report), std::string::npos) << out;
  ASSERT_EQ(RunCommand("script -qec " + Quote(run + " --quiet") + " /dev/null </dev/null", &out), 0);
  EXPECT_EQ(out, "");
}

TEST(CliCheck, OpenHandsTheReportToXdgOpen) {
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$(dirname \"$0\")/opened.tmp\"\n"
                                 "mv \"$(dirname \"$0\")/opened.tmp\" \"$(dirname \"$0\")/opened\"\n");
  chmod((folder + "xdg-open").c_str(), 0755);
  // A report name that looks like an option reaches xdg-open as a path;
  // each run hands over a new copy, which no window shows yet.
  const std::string shown = folder + "data/LUMEK/shown/";
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    unlink((folder + "opened").c_str());
    const CliResult result =
        Cli("check " + kDict + " --open --report=-r.doc " + Quote(kData + (run == 1 ? "empty.txt" : "forms.txt")),
            "cd " + Quote(folder) + " && XDG_DATA_HOME=" + Quote(folder + "data") + " PATH=" + Quote(folder) +
                ":\"$PATH\" ");
    EXPECT_EQ(result.status, 0) << result.err;
    // xdg-open runs on its own; wait for it to have written its arguments.
    for (int i = 0; i < 200 && access((folder + "opened").c_str(), F_OK) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // What the desktop gets is the report's UTF-8 copy in the data folder.
    const std::string copy = shown + "-r-" + std::to_string(run) + ".txt";
    EXPECT_EQ(ReadFile(folder + "opened"), "1|" + copy + "|");
    EXPECT_EQ(ReadFile(copy), "\xEF\xBB\xBF" + test::U(ReadFile(folder + "-r.doc")));
  }

  // Without --open nothing is opened.
  const std::string quiet_folder = MakeTempFolder();
  WriteFile(quiet_folder + "xdg-open", "#!/bin/sh\ntouch \"$(dirname \"$0\")/opened\"\n");
  chmod((quiet_folder + "xdg-open").c_str(), 0755);
  const CliResult plain = Cli("check " + kDict + " --report r.doc " + Quote(kData + "empty.txt"),
                              "cd " + Quote(quiet_folder) + " && PATH=" + Quote(quiet_folder) + ":\"$PATH\" ");
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(access((quiet_folder + "opened").c_str(), F_OK), 0);
}

TEST(CliCheck, CtrlCStopsTheRunAndKeepsTheReportWithoutAppendix) {
  const std::string folder = MakeTempFolder();
  const std::string line = W("Строка с ошибкой #\r\n");
  std::string text;
  for (int i = 0; i < 300000; ++i) text += line;
  WriteFile(folder + "big.txt", text);
  const std::string report = folder + "Report.doc";
  const std::string dict = kData + "dict";

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    execl(LUMEK_CLI, LUMEK_CLI, "check", "--dict-dir", dict.c_str(), "--report", report.c_str(),
          (folder + "big.txt").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The report grows (in its temporary file beside it, renamed into place
  // when the run ends) once the run is past its first lines.
  struct stat st {};
  for (int i = 0; i < 600 && st.st_size == 0; ++i) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename().string().starts_with(".Report.doc.") &&
          stat(entry.path().c_str(), &st) == 0 && st.st_size > 0)
        break;
    }
    if (st.st_size == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (st.st_size == 0) {
    int early = 0;
    const pid_t done = waitpid(pid, &early, WNOHANG);
    kill(pid, SIGKILL);
    FAIL() << "no report; child " << (done == pid ? "ended with status " + std::to_string(early) : "still running");
  }
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);

  // Whole report lines of the lines handled so far, and nothing after them.
  const std::string report_line = W("Лишние символы \"#\"\tСтрока с ошибкой #\r\n");
  const std::string written = ReadFile(report);
  ASSERT_EQ(written.size() % report_line.size(), 0u) << written.size();
  const std::size_t lines = written.size() / report_line.size();
  EXPECT_GT(lines, 0u);
  EXPECT_LT(lines, 300000u);
  std::string expected;
  for (std::size_t i = 0; i < lines; ++i) expected += report_line;
  EXPECT_TRUE(written == expected);
  unlink((folder + "big.txt").c_str());
  unlink(report.c_str());
}

}  // namespace
}  // namespace lumek
