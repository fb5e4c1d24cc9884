// lumek-cli office-setup on a LibreOffice profile: the server's settings
// in, and everything as it was after --undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/office_setup.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

constexpr const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
constexpr const char* kOther =
    "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" oor:op=\"fuse\">"
    "<value>false</value></prop></item>";
constexpr const char* kEarlierUrl =
    "<item oor:path=\"/org.openoffice.Office.Linguistic/GrammarChecking/LanguageTool\"><prop oor:name=\"BaseURL\" "
    "oor:op=\"fuse\"><value>https://example.org/v2</value></prop></item>";
constexpr const char* kEarlierChecker =
    "<item oor:path=\"/org.openoffice.Office.Linguistic/ServiceManager/GrammarCheckerList\"><prop oor:name=\"ru-RU\" "
    "oor:op=\"fuse\" oor:type=\"oor:string-list\"><value><it>org.openoffice.comp.pyuno.Lightproof.ru_RU</it></value>"
    "</prop></item>";

// The file's <item> elements, sorted (the set-up may reorder and re-space them).
std::vector<std::string> Items(const std::string& xcu) {
  std::vector<std::string> items;
  for (std::size_t at = xcu.find("<item "); at != std::string::npos; at = xcu.find("<item ", at + 1)) {
    const std::size_t end = xcu.find("</item>", at);
    items.push_back(xcu.substr(at, end + 7 - at));
  }
  std::sort(items.begin(), items.end());
  return items;
}

TEST(OfficeSetUp, PointsTheProfileAtTheServerAndUndoesItself) {
  struct Row {
    const char* name;
    std::string before;  // the profile's file; empty: none
    int set_ups;         // how many times in a row
  };
  const std::vector<Row> rows = {
      {"a fresh profile", "", 1},
      {"a profile with other settings", std::string(kHead) + kOther + "\n</oor:items>\n", 1},
      {"a profile with an earlier server and checker",
       std::string(kHead) + kOther + kEarlierUrl + kEarlierChecker + "\n</oor:items>\n", 1},
      {"set up twice", std::string(kHead) + kEarlierUrl + "\n</oor:items>\n", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string profile = test::MakeTempFolder();
    const std::string xcu = profile + "user/registrymodifications.xcu";
    if (!row.before.empty()) {
      std::filesystem::create_directories(profile + "user");
      test::WriteFile(xcu, row.before);
    }
    for (int i = 1; i <= row.set_ups; ++i) {
      const std::string url = "http://127.0.0.1:" + std::to_string(8080 + i) + "/v2";
      ASSERT_TRUE(cli::SetUpOffice(profile, url).ok());
      const std::string after = test::ReadFile(xcu);
      EXPECT_NE(after.find("<value>" + url + "</value>"), std::string::npos) << after;
      EXPECT_NE(after.find("<prop oor:name=\"IsEnabled\" oor:op=\"fuse\"><value>true</value>"), std::string::npos);
      EXPECT_NE(after.find("<it>org.openoffice.lingu.LanguageToolGrammarChecker</it>"), std::string::npos);
      EXPECT_EQ(after.find("example.org"), std::string::npos);
      EXPECT_EQ(after.find("Lightproof"), std::string::npos);
      if (row.before.find(kOther) != std::string::npos) EXPECT_NE(after.find(kOther), std::string::npos);
    }
    ASSERT_TRUE(cli::UndoOfficeSetUp(profile).ok());
    EXPECT_EQ(Items(test::ReadFile(xcu)), Items(row.before));
    EXPECT_FALSE(std::filesystem::exists(profile + "user/lumek-office-setup.xcu"));
    EXPECT_FALSE(cli::UndoOfficeSetUp(profile).ok());  // nothing left to undo
  }
}

TEST(OfficeSetUp, LeavesARunningOfficesProfileAlone) {
  const std::string profile = test::MakeTempFolder();
  std::filesystem::create_directories(profile + "user");
  const std::string xcu = profile + "user/registrymodifications.xcu";
  const std::string before = std::string(kHead) + kEarlierUrl + "\n</oor:items>\n";
  test::WriteFile(xcu, before);
  test::WriteFile(profile + ".lock", "[Lockdata]\n");
  EXPECT_FALSE(cli::SetUpOffice(profile, "http://127.0.0.1:8081/v2").ok());
  EXPECT_EQ(test::ReadFile(xcu), before);
  std::filesystem::remove(profile + ".lock");
  ASSERT_TRUE(cli::SetUpOffice(profile, "http://127.0.0.1:8081/v2").ok());
  test::WriteFile(profile + ".lock", "[Lockdata]\n");
  EXPECT_FALSE(cli::UndoOfficeSetUp(profile).ok());
  EXPECT_TRUE(std::filesystem::exists(profile + "user/lumek-office-setup.xcu"));
}

}  // namespace
}  // namespace lumek
