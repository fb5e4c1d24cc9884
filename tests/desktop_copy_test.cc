// The report as the desktop gets it: a UTF-8 ".txt" copy that text editors
// and LibreOffice Writer read as the report's text.
#include <gtest/gtest.h>

#include <string>

#include "run/report.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::ReadFile;
using test::RunCommand;
using test::W;
using test::WriteFile;

const std::string kBom = "\xEF\xBB\xBF";
const char* const kReportText = "Цифра в середине слова \"л0в\";\tсл0во «ёлка» — №5\r\nСлова с дефисом:\r\n";

TEST(DesktopCopy, Rows) {
  struct Row {
    const char* name;
    const char* report;  // the report's name in a fresh folder
    ReportEncoding encoding;
    const char* handed;  // the copy's name in the copies folder
  } rows[] = {
      {"classic report", "Report.doc", ReportEncoding::kCp1251, "Report-1.txt"},
      {"utf-8 under .doc", "Report.doc", ReportEncoding::kUtf8, "Report-1.txt"},
      {"utf-8 under .txt is copied too", "r.txt", ReportEncoding::kUtf8, "r-1.txt"},
      {"classic under .txt keeps its bytes", "r.txt", ReportEncoding::kCp1251, "r-1.txt"},
      {"no ending", "report", ReportEncoding::kCp1251, "report-1.txt"},
      {"dot in a folder name", "a.b/report", ReportEncoding::kCp1251, "report-1.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = MakeTempFolder();
    std::string ignored;
    RunCommand("mkdir -p '" + folder + "a.b'", &ignored);
    const std::string report = folder + row.report;
    const std::string report_bytes = row.encoding == ReportEncoding::kUtf8 ? kBom + kReportText : W(kReportText);
    WriteFile(report, report_bytes);
    std::string handed;
    ASSERT_TRUE(DesktopCopy(report, row.encoding, folder + "shown", &handed).ok());
    EXPECT_EQ(handed, folder + "shown/" + row.handed);
    EXPECT_EQ(ReadFile(handed), kBom + kReportText);
    EXPECT_EQ(ReadFile(report), report_bytes);
  }
}

// Each run hands over a file no window holds yet, so the desktop shows this
// run's report; the old copies go, but the newest few and those open.
TEST(DesktopCopy, EachRunGetsANewCopyAndOldOnesGo) {
  const std::string folder = MakeTempFolder();
  const std::string shown = folder + "shown/";
  const std::string report = folder + "Report.doc";
  WriteFile(report, W("первый\r\n"));
  std::string first, second;
  ASSERT_TRUE(DesktopCopy(report, ReportEncoding::kCp1251, shown, &first).ok());
  WriteFile(report, W("второй\r\n"));
  ASSERT_TRUE(DesktopCopy(report, ReportEncoding::kCp1251, shown, &second).ok());
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadFile(first), kBom + "первый\r\n");
  EXPECT_EQ(ReadFile(second), kBom + "второй\r\n");

  // The first copy open in the office; files of others beside the copies.
  WriteFile(shown + ".~lock.Report-1.txt#", "lock");
  WriteFile(shown + "Other-1.txt", "another report's copy");
  WriteFile(shown + "Report-notes.txt", "not a copy");
  for (int run = 3; run <= 10; ++run) {
    std::string handed;
    ASSERT_TRUE(DesktopCopy(report, ReportEncoding::kCp1251, shown, &handed).ok());
    EXPECT_EQ(handed, shown + "Report-" + std::to_string(run) + ".txt");
  }
  std::string listing;
  ASSERT_EQ(RunCommand("ls -A '" + shown + "' | sort | tr '\\n' ' '", &listing), 0);
  EXPECT_EQ(listing,
            ".~lock.Report-1.txt# Other-1.txt Report-1.txt Report-10.txt Report-6.txt Report-7.txt Report-8.txt "
            "Report-9.txt Report-notes.txt ");
  EXPECT_EQ(ReadFile(report), W("второй\r\n"));
}

// What LibreOffice makes of the copy: the report's text, not mojibake.
TEST(DesktopCopy, LibreOfficeReadsTheCopy) {
  std::string found;
  if (RunCommand("command -v soffice", &found) != 0) GTEST_SKIP() << "soffice is not installed";
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "Report.doc", W(kReportText));
  std::string handed;
  ASSERT_TRUE(DesktopCopy(folder + "Report.doc", ReportEncoding::kCp1251, folder + "shown/", &handed).ok());
  std::string out;
  ASSERT_EQ(RunCommand("cd '" + folder + "' && timeout 300 soffice --headless -env:UserInstallation=file://" +
                           folder + "profile --convert-to 'txt:Text (encoded):UTF8' --outdir converted '" +
                           handed + "' >/dev/null 2>&1",
                       &out),
            0);
  std::string converted = ReadFile(folder + "converted/Report-1.txt");
  if (converted.rfind(kBom, 0) == 0) converted.erase(0, kBom.size());
  std::string expected = kReportText;
  for (std::size_t at = expected.find("\r\n"); at != std::string::npos; at = expected.find("\r\n", at))
    expected.erase(at, 1);
  if (!converted.empty() && converted.back() != '\n') converted += '\n';
  EXPECT_EQ(converted, expected);
}

}  // namespace
}  // namespace lumek
