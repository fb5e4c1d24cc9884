// The html page's text on lines no source should give but a sink must
// survive: broken UTF-8, characters HTML cannot hold, places past the
// line's end or overlapping. The browser test covers the page on real runs.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "front/output_registry.h"
#include "run/check.h"
#include "run/source_line.h"
#include "spell/finding.h"

namespace lumek {
namespace {

// The text of the page's one line, each mark shown as [ ].
std::string MarkedLine(std::string_view as_read, const std::vector<Finding>& findings) {
  std::ostringstream out;
  std::unique_ptr<front::FindingSink> sink = front::FindOutputFormat("html")->make(out, "a.txt");
  SourceLine line;
  line.as_read = as_read;
  line.origin.line_no = 1;
  sink->LineFindings(line, findings);
  RunResult result;
  result.lines_checked = 1;
  sink->Finish(result, 0);
  const std::string page = out.str();
  const std::string open = "<span class=\"t\">";
  const std::size_t from = page.find(open) + open.size();
  const std::string text = page.substr(from, page.find("</span>", from) - from);
  return std::regex_replace(std::regex_replace(text, std::regex("<mark [^>]*>"), "["), std::regex("</mark>"), "]");
}

Finding At(int column, int length) {
  Finding f;
  f.kind = FindingKind::kExtraCharacters;
  f.column = column;
  f.length = length;
  return f;
}

TEST(HtmlPage, TheLineIsEscapedAndEveryPlaceMarkedWithinIt) {
  struct Row {
    const char* name;
    std::string line;
    std::vector<Finding> findings;
    std::string shown;
  };
  const Row rows[] = {
      {"markup is text", "a<b>&\"c\"", {At(2, 3)}, "a[&lt;b&gt;]&amp;&quot;c&quot;"},
      {"a byte that is no UTF-8 is one character", "a\xFF" "b", {At(2, 1)}, "a[\xEF\xBF\xBD]b"},
      {"a control character is U+FFFD, a tab stays", "a\x01\tb", {At(3, 1)}, "a\xEF\xBF\xBD[\t]b"},
      {"a C1 control and a surrogate are U+FFFD", "\xC2\x85\xED\xA0\x80я", {At(3, 1)},
       "\xEF\xBF\xBD\xEF\xBF\xBD[я]"},
      {"a place past the end is marked empty there", "абв", {At(2, 1), At(9, 2)}, "а[б]в[]"},
      {"an overlapping place starts after the one before", "абвгд", {At(1, 3), At(2, 3)}, "[абв][г]д"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(MarkedLine(row.line, row.findings), row.shown);
  }
}

// The first three replacements of a finding, on hover and in the list;
// skipped while findings carry none.
TEST(HtmlPage, AFindingShowsItsFirstReplacements) {
  Finding f = At(1, 5);
  const auto give = [](auto& finding) {
    if constexpr (requires { finding.replacements; }) {
      for (const char* text : {"\xF1\xEB\xEE\xE2\xEE", "b", "c", "d"})  // "слово" in Windows-1251
        finding.replacements.push_back(Replacement{1, 5, text});
      return true;
    } else {
      return false;
    }
  };
  if (!give(f)) GTEST_SKIP() << "findings carry no replacements";
  std::ostringstream out;
  std::unique_ptr<front::FindingSink> sink = front::FindOutputFormat("html")->make(out, "a.txt");
  SourceLine line;
  line.as_read = "сл0во";
  line.origin.line_no = 1;
  sink->LineFindings(line, std::vector<Finding>{f});
  sink->Finish(RunResult(), 0);
  const std::string page = out.str();
  EXPECT_NE(page.find("&#10;Замена: слово; b; c\">"), std::string::npos) << page;
  EXPECT_NE(page.find("«сл0во» → слово; b; c</a>"), std::string::npos) << page;
}

// A summary row (by kind, by series) links its first places and sends to
// the list for the rest, which a book's page would otherwise repeat by the
// hundred thousand; the list keeps an entry for every finding.
TEST(HtmlPage, ASummaryRowLinksItsFirstPlacesAndTheList) {
  std::ostringstream out;
  std::unique_ptr<front::FindingSink> sink = front::FindOutputFormat("html")->make(out, "a.txt");
  const std::string text(30, 'a');  // the line as read outlives its view
  SourceLine line;
  line.as_read = text;
  line.origin.line_no = 1;
  std::vector<Finding> findings;
  for (int column = 1; column <= 30; ++column) findings.push_back(At(column, 1));
  sink->LineFindings(line, findings);
  sink->Finish(RunResult(), 0);
  const std::string page = out.str();
  const std::size_t row = page.find("<tr id=\"kind-");
  ASSERT_NE(row, std::string::npos) << page;
  const std::string summary = page.substr(row, page.find("</tr>", row) - row);
  EXPECT_NE(summary.find("<a href=\"#f24\">24</a></span> и ещё 6 — в <a href=\"#list\">"), std::string::npos)
      << summary;
  EXPECT_EQ(summary.find("#f25"), std::string::npos) << summary;
  // A book has tens of thousands of series: a series row links fewer.
  const std::size_t series_row = page.find("<tr data-series=\"1\">");
  ASSERT_NE(series_row, std::string::npos) << page;
  const std::string series = page.substr(series_row, page.find("</tr>", series_row) - series_row);
  EXPECT_NE(series.find("<a href=\"#f5\">5</a></span> и ещё 25 — в <a href=\"#list\">"), std::string::npos)
      << series;
  EXPECT_NE(page.find("<a id=\"n30\" class=\"k"), std::string::npos);
}

// A source that numbers a part's lines anew (notes after the body) gives a
// line number twice: the page shows both lines, the link goes to the first.
TEST(HtmlPage, ALineNumberGivenAgainKeepsItsIdOnce) {
  std::ostringstream out;
  std::unique_ptr<front::FindingSink> sink = front::FindOutputFormat("html")->make(out, "a.txt");
  for (const char* text : {"первая", "вторая"}) {
    SourceLine line;
    line.as_read = text;
    line.origin.line_no = 1;
    sink->LineFindings(line, {});
  }
  sink->Finish(RunResult(), 0);
  const std::string page = out.str();
  EXPECT_NE(page.find("<div class=\"l\" id=\"l1\" data-n=\"1\"><span class=\"t\">первая"), std::string::npos);
  EXPECT_NE(page.find("<div class=\"l\" data-n=\"1\"><span class=\"t\">вторая"), std::string::npos);
}

}  // namespace
}  // namespace lumek
