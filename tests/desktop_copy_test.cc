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
    const char* handed;  // the name handed over
  } rows[] = {
      {"classic report", "Report.doc", ReportEncoding::kCp1251, "Report.txt"},
      {"utf-8 under .doc", "Report.doc", ReportEncoding::kUtf8, "Report.txt"},
      {"utf-8 under .txt goes as it is", "r.txt", ReportEncoding::kUtf8, "r.txt"},
      {"classic under .txt keeps its bytes", "r.txt", ReportEncoding::kCp1251, "r.utf-8.txt"},
      {"no ending", "report", ReportEncoding::kCp1251, "report.txt"},
      {"dot in a folder name", "a.b/report", ReportEncoding::kCp1251, "a.b/report.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = MakeTempFolder();
    std::string ignored;
    RunCommand("mkdir -p '" + folder + "a.b'", &ignored);
    const std::string report = folder + row.report;
    WriteFile(report, row.encoding == ReportEncoding::kUtf8 ? kBom + kReportText : W(kReportText));
    std::string handed;
    ASSERT_TRUE(DesktopCopy(report, row.encoding, &handed).ok());
    EXPECT_EQ(handed, folder + row.handed);
    EXPECT_EQ(ReadFile(handed), kBom + kReportText);
    if (row.encoding == ReportEncoding::kCp1251) {
      EXPECT_EQ(ReadFile(report), W(kReportText));
    }
  }
}

// What LibreOffice makes of the copy: the report's text, not mojibake.
TEST(DesktopCopy, LibreOfficeReadsTheCopy) {
  std::string found;
  if (RunCommand("command -v soffice", &found) != 0) GTEST_SKIP() << "soffice is not installed";
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "Report.doc", W(kReportText));
  std::string handed;
  ASSERT_TRUE(DesktopCopy(folder + "Report.doc", ReportEncoding::kCp1251, &handed).ok());
  std::string out;
  ASSERT_EQ(RunCommand("cd '" + folder + "' && timeout 300 soffice --headless -env:UserInstallation=file://" +
                           folder + "profile --convert-to 'txt:Text (encoded):UTF8' --outdir converted '" +
                           handed + "' >/dev/null 2>&1",
                       &out),
            0);
  std::string converted = ReadFile(folder + "converted/Report.txt");
  if (converted.rfind(kBom, 0) == 0) converted.erase(0, kBom.size());
  std::string expected = kReportText;
  for (std::size_t at = expected.find("\r\n"); at != std::string::npos; at = expected.find("\r\n", at))
    expected.erase(at, 1);
  if (!converted.empty() && converted.back() != '\n') converted += '\n';
  EXPECT_EQ(converted, expected);
}

}  // namespace
}  // namespace lumek
