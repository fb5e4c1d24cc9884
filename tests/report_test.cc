#include "run/report.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(FileReportSink, FailuresAreReturned) {
  const std::string folder = MakeTempFolder();
  FileReportSink missing(folder + "no/Report.doc");
  EXPECT_EQ(U(missing.Create().message()),
            "Не удается создать файл \"" + folder + "no/Report.doc\": Нет такого файла или каталога");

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
