#include "run/report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_fakes.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::MemorySink;
using test::ReadFile;
using test::U;
using test::WriteFile;

TEST(FileReportSink, WritesLargeReportsWholeWithCrLf) {
  const std::string path = MakeTempFolder() + "Report.doc";
  WriteFile(path, "old contents that must go");
  FileReportSink sink(path);
  ASSERT_TRUE(sink.Create().ok());
  ReportWriter report(sink);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i);
    ASSERT_TRUE(report.Line(line));
    expected += line + "\r\n";
  }
  ASSERT_TRUE(report.Text("tail"));
  expected += "tail";
  EXPECT_TRUE(sink.Close().ok());
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_EQ(sink.path(), path);
}

// The files of a folder, but for the temporary files of reports.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileReportSink, ReplacesThePreviousReportOnlyWhenClosed) {
  const std::string folder = MakeTempFolder();
  const std::string path = folder + "Report.doc";
  WriteFile(path, "previous");
  chmod(path.c_str(), 0600);

  FileReportSink kept(path);
  ASSERT_TRUE(kept.Create().ok());
  ASSERT_TRUE(kept.Write("discarded").ok());
  kept.Discard();
  EXPECT_EQ(ReadFile(path), "previous");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"Report.doc"});

  FileReportSink replaced(path);
  ASSERT_TRUE(replaced.Create().ok());
  ASSERT_TRUE(replaced.Write("new").ok());
  EXPECT_EQ(ReadFile(path), "previous");  // until the report is whole
  ASSERT_TRUE(replaced.Close().ok());
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"Report.doc"});
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the replaced file's mode

  // Through a symbolic link the link's target is replaced; the link stays.
  const std::string target = MakeTempFolder() + "target.doc";
  WriteFile(target, "old");
  ASSERT_EQ(symlink(target.c_str(), (folder + "link.doc").c_str()), 0);
  FileReportSink linked(folder + "link.doc");
  ASSERT_TRUE(linked.Create().ok());
  ASSERT_TRUE(linked.Write("through the link").ok());
  ASSERT_TRUE(linked.Close().ok());
  EXPECT_EQ(ReadFile(target), "through the link");
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "link.doc"));
}

TEST(FileReportSink, FailuresAreReturned) {
  const std::string folder = MakeTempFolder();
  FileReportSink missing(folder + "no/Report.doc");
  const Status no_folder = missing.Create();
  EXPECT_EQ(U(no_folder.message()), "Нет папки \"" + folder + "no\"");
  EXPECT_EQ(U(no_folder.cause()), "Не удается создать файл \"" + folder + "no/Report.doc\": Нет такого файла или каталога");

  // A full disk: the buffered bytes fail when they are flushed.
  FileReportSink full("/dev/full");
  ASSERT_TRUE(full.Create().ok());
  EXPECT_TRUE(full.Write("short").ok());
  EXPECT_EQ(U(full.Close().message()),
            "Ошибка записи в файл \"/dev/full\": На устройстве не осталось свободного места");

  FileReportSink full_large("/dev/full");
  ASSERT_TRUE(full_large.Create().ok());
  EXPECT_FALSE(full_large.Write(std::string(100000, 'x')).ok());
}

TEST(ReportWriter, KeepsTheFirstFailure) {
  MemorySink sink;
  sink.fail_after = 10;
  ReportWriter report(sink);
  EXPECT_TRUE(report.Line("12345678"));
  EXPECT_FALSE(report.Line("x"));
  EXPECT_EQ(report.status().message(), "disk full");
  sink.fail_after = SIZE_MAX;
  EXPECT_FALSE(report.Line("later"));  // nothing more is written after a failure
  EXPECT_EQ(sink.bytes, "12345678\r\n");
}

}  // namespace
}  // namespace lumek
