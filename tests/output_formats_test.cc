// lumek-cli check --format gnu and json: every finding's place holds its
// fragment in the line as read, the findings cover the classic report's
// body, the JSON parses, and Vim's quickfix lands on the fragment.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "front/output_formats.h"
#include "support/cp1251.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::ReadFile;
using test::RunCommand;
using test::U;
using test::W;
using test::WriteFile;

const std::string kData = std::string(LUMEK_TESTDATA) + "/check/";
const std::string kDict = "--dict-dir '" + kData + "dict'";

using test::CliResult;
using test::Quote;

// Runs lumek-cli with `args` (shell words); stderr is a file, not a terminal.
CliResult Cli(const std::string& args) { return test::RunProgram(LUMEK_CLI, args); }

std::vector<std::string> Lines(const std::string& text, const std::string& end = "\n") {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + end.size();
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The reference slicing: code points [column, column + length) of a UTF-8
// text, by decoding it whole.
std::string Slice(const std::string& utf8, int column, int length) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < utf8.size(); ++i)
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(utf8.size());
  const std::size_t from = static_cast<std::size_t>(column - 1), to = from + static_cast<std::size_t>(length);
  if (to >= starts.size()) return "<outside the line>";
  return utf8.substr(starts[from], starts[to] - starts[from]);
}

// Lines whose places have to survive the typography step, the trimming,
// tabs and the settings' checks; UTF-8 here, Windows-1251 in the file.
const char* const kPlaceLines[] = {
    "\t «Он» б дом жыл",
    "  — сл0во и вобщем",
    "…начало строки 12 дней @ и 0 раз",
    "\t\tдом дом… «ТАк» ццц",
    "(скобка «кавычка» \"одна",
    "Конец строки —   ",
    "Глава 1",
    "Вобщем, «всё» — было 1985г хорошо",
    "Это «слoво».",
};

std::string PlaceText() {
  std::string text;
  for (const char* line : kPlaceLines) text += W(line) + "\r\n";
  return text;
}

const std::string kPlaceSettings =
    "--set cbSymbBeginEnd=1 --set cbSymbNum0=1 --set rbAdv=1 --set rbKol2=1 --set rbRepWord2=1";

// Parses JSON Lines; fails the test on a line that is not an object.
std::vector<nlohmann::json> ParseJsonLines(const std::string& out) {
  std::vector<nlohmann::json> objects;
  for (const std::string& line : Lines(out)) {
    objects.push_back(nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false));
    EXPECT_TRUE(objects.back().is_object()) << line;
  }
  return objects;
}

TEST(FindingFormats, JsonFragmentsAreTheLineAtTheirPlace) {
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "places.txt", PlaceText());
  // The classic characters, so that the run's own checks reach every kind.
  const CliResult r = Cli("check --quiet " + kDict + " --format json --modern-chars classic " + kPlaceSettings +
                          " " + Quote(folder + "places.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> kinds;
  int placed = 0;
  const auto objects = ParseJsonLines(r.out);
  ASSERT_FALSE(objects.empty());
  for (const nlohmann::json& j : objects) {
    if (j["type"] != "finding") continue;
    SCOPED_TRACE(j.dump());
    kinds.insert(j["kind"].get<std::string>());
    const int line_no = j["line"].get<int>();
    ASSERT_GE(line_no, 1);
    ASSERT_LE(line_no, static_cast<int>(std::size(kPlaceLines)));
    const std::string line = kPlaceLines[line_no - 1];
    EXPECT_FALSE(j["explanation"].get<std::string>().empty());
    EXPECT_LE(j["context"].get<std::string>().size(), line.size());
    if (j["column"].is_null()) {
      EXPECT_TRUE(j["length"].is_null());
      continue;
    }
    ++placed;
    EXPECT_EQ(Slice(line, j["column"].get<int>(), j["length"].get<int>()), j["fragment"].get<std::string>());
  }
  // Rows whose expected result differs from nothing: the table must reach
  // the tab, typography, dictionary, run-check and line-wide paths.
  for (const char* kind : {"lone-character", "digit-inside-word", "latin-inside-cyrillic", "dictionary-fast",
                           "dictionary-main", "dictionary-case", "dictionary-advanced", "repeat", "brackets",
                           "line-start", "line-end", "extra-characters", "number", "year-without-blank-and-dot"})
    EXPECT_TRUE(kinds.count(kind)) << kind;
  EXPECT_GT(placed, 10);
  const nlohmann::json& summary = objects.back();
  EXPECT_EQ(summary["type"], "summary");
  EXPECT_EQ(summary["lines"], std::size(kPlaceLines));
  EXPECT_EQ(summary["dictionaries_loaded"], true);
  EXPECT_TRUE(summary["report"].is_null());  // no --report: no classic report
}

// An editor's "next error" moves forward: within a line, the findings come
// by column, those about the whole line first, and at one column by the
// kind's order in the kind table; gnu and json alike.
TEST(FindingFormats, FindingsOfALineComeInColumnOrder) {
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "places.txt", PlaceText() + ReadFile(kData + "forms.txt"));
  const std::string file = folder + "places.txt";
  const std::string args = "check --quiet " + kDict + " " + kPlaceSettings + " --set cbSymbNumb=1 ";
  // (line, column or 0, kind's place in the table) in output order.
  using Key = std::tuple<int, int, int>;
  std::map<std::string, std::vector<Key>> by_format;
  const CliResult json = Cli(args + "--format json " + Quote(file));
  ASSERT_EQ(json.status, 0) << json.err;
  for (const nlohmann::json& j : ParseJsonLines(json.out)) {
    if (j["type"] != "finding") continue;
    by_format["json"].emplace_back(j["line"].get<int>(), j["column"].is_null() ? 0 : j["column"].get<int>(),
                                   static_cast<int>(KindFromId(j["kind"].get<std::string>())));
  }
  const CliResult gnu = Cli(args + "--format gnu " + Quote(file));
  ASSERT_EQ(gnu.status, 0) << gnu.err;
  for (const std::string& line : Lines(gnu.out)) {
    ASSERT_TRUE(line.starts_with(file + ":")) << line;
    // LINE:COLUMN: KIND: or LINE: KIND: for a finding about the whole line.
    std::istringstream in(line.substr(file.size() + 1));
    int line_no = 0, column = 0;
    in >> line_no;
    in.get();
    if (in.peek() != ' ') {
      in >> column;
      in.get();
    }
    std::string kind;
    in >> kind;
    ASSERT_TRUE(kind.ends_with(":")) << line;
    kind.pop_back();
    by_format["gnu"].emplace_back(line_no, column, static_cast<int>(KindFromId(kind)));
  }
  for (const auto& [format, keys] : by_format) {
    SCOPED_TRACE(format);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // The rows that make the order matter: a line-wide finding beside placed
    // ones, and findings whose run order is not their column order.
    EXPECT_NE(std::find(keys.begin(), keys.end(), Key{5, 0, static_cast<int>(FindingKind::kBrackets)}), keys.end());
    // Line 3: the checker's lone 0 comes before the run's line start and
    // extra character in the run, after them by column.
    EXPECT_GT(std::count_if(keys.begin(), keys.end(), [](const Key& k) { return std::get<0>(k) == 3; }), 2);
  }
  EXPECT_EQ(by_format["json"].size(), by_format["gnu"].size());
}

// The same from a UTF-8 file whose lines hold characters Windows-1251 lacks
// (each stands in the checks as one character that is not a letter): the
// places count the characters of the line as it stood in the file.
TEST(FindingFormats, JsonPlacesInUtf8TextBeyondWindows1251) {
  std::vector<std::string> lines;
  for (const char* line : kPlaceLines) lines.push_back(std::string("书 ") + line + " ☃ і");
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "utf8.txt", text);
  const CliResult r = Cli("check --quiet " + kDict + " --format json " + kPlaceSettings + " " +
                          Quote(folder + "utf8.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  int placed = 0;
  bool stand_in_quoted = false;
  for (const nlohmann::json& j : ParseJsonLines(r.out)) {
    if (j["type"] != "finding" || j["column"].is_null()) continue;
    SCOPED_TRACE(j.dump());
    const std::string& line = lines.at(j["line"].get<std::size_t>() - 1);
    const std::string fragment = j["fragment"].get<std::string>();
    EXPECT_EQ(Slice(line, j["column"].get<int>(), j["length"].get<int>()), fragment);
    stand_in_quoted |= fragment.find("书") != std::string::npos;
    ++placed;
  }
  EXPECT_GT(placed, 10);
  EXPECT_TRUE(stand_in_quoted);  // the extra-characters runs quote them as they were
}

// Every body line of the classic report is one line checker line or one
// line of a run check: the findings of a source line, grouped so, give the
// same lines in the same order.
TEST(FindingFormats, FindingsCoverTheReportBody) {
  struct Row {
    const char* name;
    std::string file;
    std::string args;
  } rows[] = {
      {"forms", kData + "forms.txt", "--settings " + Quote(kData + "forms.ini")},
      {"places", "", kPlaceSettings},
      {"sample", std::string(LUMEK_TESTDATA) + "/../../samples/sad.txt", "--set cbSymbBeginEnd=1"},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = MakeTempFolder();
    if (row.file.empty()) {
      row.file = folder + "places.txt";
      WriteFile(row.file, PlaceText());
    }
    const bool sample = row.file.find("sad.txt") != std::string::npos;
    // The report's allowed characters: the findings then cover its body.
    const CliResult r = Cli("check --quiet " + (sample ? std::string() : kDict) +
                            " --format json --modern-chars classic --report " + Quote(folder + "Report.doc") + " " +
                            row.args + " " + Quote(row.file));
    ASSERT_EQ(r.status, 0) << r.err;
    // Per source line, the report lines its findings may give, in the
    // report's order: the checker's line ("" here), then one per run-check
    // kind by its message. The json holds every finding, the report what
    // the classic rules leave: the report body is a part of these in order.
    const std::vector<std::string> run_checks = {"line-start", "line-end", "extra-characters", "number", "zero"};
    std::vector<std::string> possible;
    std::int64_t last_line = 0;
    std::set<std::size_t> line_groups;  // 0 the checker's line, then 1 + the index in run_checks
    const auto close_line = [&] {
      for (const std::size_t g : line_groups)
        possible.push_back(g == 0 ? "" : U(std::string(KindMessage(KindFromId(run_checks[g - 1])))));
      line_groups.clear();
    };
    for (const nlohmann::json& j : ParseJsonLines(r.out)) {
      if (j["type"] != "finding") continue;
      const std::int64_t line_no = j["line"].get<std::int64_t>();
      if (line_no != last_line) close_line();
      last_line = line_no;
      // A finding merged from several kinds stands for each of them.
      for (const nlohmann::json& k : j["kinds"]) {
        const auto at = std::find(run_checks.begin(), run_checks.end(), k.get<std::string>());
        line_groups.insert(at == run_checks.end() ? 0 : static_cast<std::size_t>(at - run_checks.begin()) + 1);
      }
    }
    close_line();
    std::vector<std::string> body = Lines(ReadFile(folder + "Report.doc"), "\r\n");
    // The appendix begins at the first empty line or the character set.
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (body[i].empty() || U(body[i]).rfind("Набор символов документа:", 0) == 0) {
        body.resize(i);
        break;
      }
    }
    // The marks of a line's layout (a tab) are no finding of the modern
    // outputs: a report line about them alone has no cover.
    std::erase_if(body, [](const std::string& line) {
      const std::string extra = W("Лишние символы \"");
      if (line.rfind(extra, 0) != 0) return false;
      const std::string_view quoted = std::string_view(line).substr(extra.size(), line.find('"', extra.size()) - extra.size());
      return !quoted.empty() && quoted.find_first_not_of("\t\v\f\x0E\xAD\x84") == std::string_view::npos;
    });
    ASSERT_GT(body.size(), 3u);
    const auto run_check_line = [&](const std::string& line) {
      for (const std::string& kind : run_checks)
        if (line.rfind(U(std::string(KindMessage(KindFromId(kind)))), 0) == 0) return true;
      return false;
    };
    std::size_t matched = 0;
    for (const std::string& group : possible) {
      if (matched == body.size()) break;
      const std::string line = U(body[matched]);
      if (group.empty() ? !run_check_line(line) : line.rfind(group, 0) == 0) ++matched;
    }
    EXPECT_EQ(matched, body.size()) << "not covered: " << (matched < body.size() ? U(body[matched]) : "");
  }
}

// One damage is one finding, with all its kinds; findings alike form a
// series, listed after the findings; the total counts a merged finding once.
TEST(FindingFormats, OneFindingPerDamageAndSeries) {
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "t.txt", W("Дом построен в 191301914 годах.\r\nОн жыл, и Жыли они.\r\n"));
  const CliResult json =
      Cli("check --quiet " + kDict + " --format json --modern-chars classic " + Quote(folder + "t.txt"));
  ASSERT_EQ(json.status, 0) << json.err;
  std::vector<nlohmann::json> findings, series;
  nlohmann::json summary;
  for (const nlohmann::json& j : ParseJsonLines(json.out)) {
    if (j["type"] == "finding") findings.push_back(j);
    if (j["type"] == "series") {
      EXPECT_EQ(findings.size(), 3u) << "a series before the last finding: " << j.dump();
      series.push_back(j);
    }
    if (j["type"] == "summary") summary = j;
  }
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0]["kind"], "year-range");
  EXPECT_EQ(findings[0]["kinds"], nlohmann::json::array({"year-range", "extra-characters", "number"}));
  EXPECT_EQ(findings[0]["fragment"], "191301914");
  EXPECT_EQ(findings[0]["column"], 16);
  EXPECT_EQ(findings[0]["length"], 9);
  // Жы and жы: one series of two.
  EXPECT_EQ(findings[1]["kind"], "dictionary-fast");
  EXPECT_EQ(findings[2]["kind"], "dictionary-fast");
  EXPECT_EQ(findings[1]["series"], findings[2]["series"]);
  EXPECT_NE(findings[0]["series"], findings[1]["series"]);
  ASSERT_EQ(series.size(), 2u);
  const nlohmann::json& s = series[1];
  EXPECT_EQ(s["id"], findings[1]["series"]);
  EXPECT_EQ(s["kind"], "dictionary-fast");
  EXPECT_EQ(s["count"], 2);
  EXPECT_EQ(s["line"], 2);
  EXPECT_EQ(s["column"], 4);
  EXPECT_EQ(s["fragment"], "жы");
  EXPECT_EQ(summary["findings"], nlohmann::json({{"year-range", 1}, {"extra-characters", 1}, {"number", 1},
                                                 {"dictionary-fast", 2}}));

  const CliResult gnu = Cli("check --quiet " + kDict + " --format gnu --modern-chars classic " + Quote(folder + "t.txt"));
  ASSERT_EQ(gnu.status, 0) << gnu.err;
  EXPECT_EQ(Lines(gnu.out)[0],
            folder + "t.txt:1:16: year-range: Диапазон лет без тире (также: Лишние символы; Число) «191301914» → 1913–1914");

  RunResult result;
  result.counts_by_kind = {{"year-range", 1}, {"number", 1}};
  result.finding_count = 1;
  EXPECT_NE(front::SummaryText(result, 0).find("находок: 1\n"), std::string::npos);
}

TEST(FindingFormats, JsonParsesWithPython) {
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "places.txt", PlaceText());
  const CliResult r = Cli("check --quiet " + kDict + " --format json --output " + Quote(folder + "out.json") + " " +
                          kPlaceSettings + " " + Quote(folder + "places.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::string checked;
  const std::string script =
      "import json,sys\n"
      "n=0\n"
      "for line in open(sys.argv[1], encoding='utf-8'):\n"
      "    o=json.loads(line)\n"
      "    assert isinstance(o, dict) and list(o) == sorted(o), line\n"
      "    n+=1\n"
      "print(n)\n";
  WriteFile(folder + "check.py", script);
  ASSERT_EQ(RunCommand("python3 " + Quote(folder + "check.py") + " " + Quote(folder + "out.json"), &checked), 0);
  EXPECT_EQ(checked, std::to_string(Lines(ReadFile(folder + "out.json")).size()) + "\n");
}

// The errorformat the README gives, used by Vim on the gnu output: the
// cursor lands on each finding's fragment.
TEST(FindingFormats, VimQuickfixLandsOnTheFragment) {
  std::string found;
  if (RunCommand("command -v vim", &found) != 0) GTEST_SKIP() << "vim is not installed";
  const std::string errorformat = "%f:%l:%v:\\ %m,%f:%l:\\ %m";
  const std::string readme = ReadFile(std::string(LUMEK_TESTDATA) + "/../../README.md");
  ASSERT_NE(readme.find("errorformat=" + errorformat), std::string::npos);

  const std::string folder = MakeTempFolder();
  WriteFile(folder + "places.txt", PlaceText());
  const std::string run = "check --quiet " + kDict + " " + kPlaceSettings + " --output ";
  ASSERT_EQ(Cli(run + Quote(folder + "out.gnu") + " --format gnu " + Quote(folder + "places.txt")).status, 0);
  // The json run gives the same findings in the same order, with their fragments.
  ASSERT_EQ(Cli(run + Quote(folder + "out.json") + " --format json " + Quote(folder + "places.txt")).status, 0);
  const std::string script =
      "set nocompatible encoding=utf-8 fileencodings=cp1251\n"
      "set errorformat=" + errorformat + "\n"
      "cfile " + folder + "out.gnu\n"
      "let out = []\n"
      "for i in range(1, len(getqflist()))\n"
      "  silent exe 'cc' i\n"
      "  call add(out, strpart(getline('.'), col('.') - 1))\n"
      "endfor\n"
      "call writefile(out, '" + folder + "landed')\n"
      "qa!\n";
  WriteFile(folder + "script.vim", script);
  std::string ignored;
  RunCommand("cd " + Quote(folder) + " && vim -es -N -u NONE -i NONE -S script.vim </dev/null >/dev/null 2>&1", &ignored);
  const std::vector<std::string> gnu = Lines(ReadFile(folder + "out.gnu"));
  std::vector<nlohmann::json> json;
  for (const nlohmann::json& j : ParseJsonLines(ReadFile(folder + "out.json")))
    if (j["type"] == "finding") json.push_back(j);
  const std::vector<std::string> landed = Lines(ReadFile(folder + "landed"));
  ASSERT_EQ(landed.size(), gnu.size());
  ASSERT_EQ(json.size(), gnu.size());
  int placed = 0;
  for (std::size_t i = 0; i < gnu.size(); ++i) {
    SCOPED_TRACE(gnu[i]);
    // Line-wide findings ("FILE:LINE: ...") land on the line's start.
    if (json[i]["column"].is_null()) continue;
    ++placed;
    const std::string fragment = json[i]["fragment"].get<std::string>();
    EXPECT_EQ(landed[i].substr(0, fragment.size()), fragment);
  }
  EXPECT_GT(placed, 10);
}

// The appendix as JSON entries: each word with the line where it first
// occurs and its count, against a plain count over the text's words.
TEST(FindingFormats, AppendixEntriesGiveFirstLineAndCount) {
  const CliResult r = Cli("check --quiet " + kDict + " --format json " + Quote(kData + "appendix.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::pair<int, int>> reference;  // small letters -> first line, count
  int line_no = 0;
  for (const std::string& line : Lines(ReadFile(kData + "appendix.txt"), "\r\n")) {
    ++line_no;
    const auto word_char = [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return c == '-' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || b >= 0xC0 || b == 0xA8 || b == 0xB8;
    };
    for (std::size_t i = 0; i < line.size();) {
      while (i < line.size() && !word_char(line[i])) ++i;
      const std::size_t start = i;
      while (i < line.size() && word_char(line[i])) ++i;
      if (i == start) break;
      auto [it, added] = reference.try_emplace(U(LowerCase(line.substr(start, i - start))), line_no, 0);
      ++it->second.second;
    }
  }
  std::set<std::string> sections;
  for (const nlohmann::json& j : ParseJsonLines(r.out)) {
    if (j["type"] != "appendix") continue;
    SCOPED_TRACE(j.dump());
    sections.insert(j["kind"].get<std::string>());
    const auto it = reference.find(U(LowerCase(W(j["word"].get<std::string>()))));
    ASSERT_NE(it, reference.end());
    EXPECT_EQ(j["line"], it->second.first);
    EXPECT_EQ(j["count"], it->second.second);
  }
  EXPECT_EQ(sections, (std::set<std::string>{"hyphen-pair", "look-alike", "latin", "capital", "once", "hyphen-first",
                                             "two-hyphens"}));
}

// The classic report in UTF-8, and the report beside gnu/json output.
TEST(FindingFormats, ReportEncodingAndWhereTheReportGoes) {
  const std::string forms = kDict + " --settings " + Quote(kData + "forms.ini") + " " + Quote(kData + "forms.txt");
  const std::string folder = MakeTempFolder();
  CliResult r = Cli("check --report-encoding utf-8 --report " + Quote(folder + "u.doc") + " " + forms);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(folder + "u.doc"), "\xEF\xBB\xBF" + U(ReadFile(kData + "forms.report")));
  // gnu with --report: the classic report unchanged, the findings on stdout.
  r = Cli("check --format gnu --modern-chars classic --report " + Quote(folder + "c.doc") + " " + forms);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(folder + "c.doc"), ReadFile(kData + "forms.report"));
  EXPECT_NE(r.out.find("\n" + kData + "forms.txt:2:4: dictionary-fast: "), std::string::npos) << r.out;
}

TEST(FindingFormats, UsageAndExitStatus) {
  struct Row {
    const char* name;
    std::string args;
    int status;
    const char* stderr_part;
  } rows[] = {
      {"unknown format", "--format xml", 2, "--format \"xml\": нужно text, gnu, json или html"},
      {"unknown encoding", "--report-encoding koi8-r", 2, "--report-encoding \"koi8-r\": нужно cp1251 или utf-8"},
      {"--output with text", "--output /dev/null", 2, "--output только для --format gnu, json или html"},
      {"two streams on stdout", "--format json --report -", 2, "--report - и находки в стандартном выводе смешались бы: укажите --output ПУТЬ"},
      {"findings, gnu, --fail-on-findings", "--format gnu --fail-on-findings", 3, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CliResult r = Cli("check --quiet " + kDict + " " + row.args + " " + Quote(kData + "forms.txt"));
    EXPECT_EQ(r.status, row.status);
    EXPECT_NE(r.err.find(row.stderr_part), std::string::npos) << r.err;
  }
}

// A write of the findings that fails (a full disk) ends the run with the
// message a failed write of the report gives, and exit status 1.
TEST(FindingFormats, AFailedWriteEndsTheRun) {
  const std::string folder = MakeTempFolder();
  std::string many;
  for (int i = 0; i < 500; ++i) many += PlaceText();
  WriteFile(folder + "many.txt", many);
  const std::string full = "lumek-cli: Ошибка записи в файл \"/dev/full\": На устройстве не осталось свободного места\n";
  const std::string stdout_full =
      "lumek-cli: Ошибка записи в стандартный вывод: На устройстве не осталось свободного места\n";
  struct Row {
    const char* name;
    std::string args;
    std::string message;
  } rows[] = {
      {"gnu to standard output", "--format gnu > /dev/full", stdout_full},
      {"json to standard output", "--format json > /dev/full", stdout_full},
      {"gnu to --output", "--format gnu --output /dev/full", full},
      {"json to --output", "--format json --output /dev/full", full},
  };
  for (const Row& row : rows) {
    for (const char* text : {"forms.txt", "many.txt"}) {
      SCOPED_TRACE(std::string(row.name) + ", " + text);
      const std::string input = std::string(text) == "forms.txt" ? kData + text : folder + text;
      const std::string report = folder + "Report.doc";
      const CliResult r =
          Cli("check --quiet " + kDict + " --report " + Quote(report) + " " + Quote(input) + " " + row.args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, row.message);
      // A long text stops where the write failed: its report has no appendix.
      if (std::string(text) == "many.txt") {
        EXPECT_EQ(ReadFile(report).find(W("Набор символов документа:")), std::string::npos);
      }
    }
  }
}

TEST(FindingFormats, GnuColumnsCountTabsAndWidths) {
  struct Row {
    const char* name;
    const char* line;  // UTF-8
    int column;        // code points, 1-based
    int expected;
  } rows[] = {
      {"first", "дом", 1, 1},
      {"cyrillic is one wide", "дом и", 5, 5},
      {"tab to 9", "\tа", 2, 9},
      {"text then tab", "абв\tг", 5, 9},
      {"tab on a stop", "абвгдежз\tи", 10, 17},
      {"wide character", "书а", 2, 3},
      {"combining mark", "е\xCC\x81а", 3, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(front::GnuColumn(row.line, row.column), row.expected);
  }
}

// The word a dictionary hit is explained by: letters, digits and hyphens
// around the place, at most 64 characters to either side ("..." marks a cut).
TEST(FindingFormats, WordAroundThePlace) {
  std::string long_word;
  for (int i = 0; i < 100; ++i) long_word += "а";
  long_word += "жы";
  for (int i = 0; i < 100; ++i) long_word += "б";
  std::string cut = "...";
  for (int i = 0; i < 64; ++i) cut += "а";
  cut += "жы";
  for (int i = 0; i < 64; ++i) cut += "б";
  cut += "...";
  struct Row {
    const char* name;
    std::string line;
    int column, length;
    std::string expected;
  } rows[] = {
      {"inside a word", "Он жыл тут", 4, 2, "жыл"},
      {"hyphens and digits", "(кто-то2жы)", 8, 2, "кто-то2жы"},
      {"at the line's start", "жыл", 1, 2, "жыл"},
      {"cut on both sides", "x " + long_word + " y", 103, 2, cut},
      {"64 to either side, no cut", std::string(cut.substr(3, cut.size() - 6)), 65, 2, cut.substr(3, cut.size() - 6)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(front::WordAround(row.line, row.column, row.length), row.expected);
  }
}

// Lines as read that Windows-1251 cannot hold (UTF-8 sources), as the run
// hands them over: fragment, context and the word of a dictionary hit are
// taken in code points.
TEST(FindingFormats, LinesBeyondWindows1251) {
  std::ostringstream out;
  struct NoHost : RunObserver {
    void PhaseChanged(RunPhase) override {}
    void Progress(const RunProgress&) override {}
    bool StopRequested() override { return false; }
    bool RetryUnreadableParagraph() override { return false; }
  } host;
  front::FindingPrinter printer(host, front::OutputFormat::kJson, "t.txt", out);
  const std::string line = "书 «Ветер» дует ☃";
  Finding hit{FindingKind::kDictionaryMain, W(" ует"), "", 12, 3};
  printer.LineFindings(7, line, std::span<const Finding>(&hit, 1));
  const auto j = nlohmann::json::parse(out.str());
  EXPECT_EQ(j["fragment"], "ует");
  EXPECT_EQ(j["context"], line);
  EXPECT_EQ(j["line"], 7);
  EXPECT_NE(j["explanation"].get<std::string>().find("«дует»"), std::string::npos) << j.dump();
}

// JSON strings as the JSON library prints them, byte for byte: quotes,
// backslashes and control characters escaped, characters beyond ASCII
// as they are, bytes that are no UTF-8 as U+FFFD.
TEST(FindingFormats, JsonStringsAsTheLibraryPrintsThem) {
  struct NoHost : RunObserver {
    void PhaseChanged(RunPhase) override {}
    void Progress(const RunProgress&) override {}
    bool StopRequested() override { return false; }
    bool RetryUnreadableParagraph() override { return false; }
  } host;
  const struct {
    const char* name;
    std::string line;
  } rows[] = {
      {"plain", "дом \"и\" сад\\"},
      {"control characters", std::string("a\tb\x01\x1F\x7F\b\f\r\n", 11)},
      {"beyond the BMP", "😀 書 ☃"},
      {"cut sequence", "д\xD0"},
      {"overlong", "\xC0\xAF x"},
      {"surrogate", "\xED\xA0\x80 x"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80 x"},
      {"stray continuation", "a\x80b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::ostringstream out;
    front::FindingPrinter printer(host, front::OutputFormat::kJson, row.line, out);
    Finding f{FindingKind::kBrackets, "((", "", 0, 0};
    printer.LineFindings(1, row.line, std::span<const Finding>(&f, 1));
    nlohmann::json expected;
    expected["column"] = nullptr;
    expected["context"] = row.line;
    expected["explanation"] = U(std::string(KindExplanation(f.kind)));
    expected["file"] = row.line;
    expected["fragment"] = "((";
    expected["kind"] = "brackets";
    expected["kinds"] = nlohmann::json::array({"brackets"});
    expected["length"] = nullptr;
    expected["line"] = 1;
    expected["message"] = U(std::string(KindMessage(f.kind)));
    expected["replacements"] = nlohmann::json::array();
    expected["series"] = 1;
    expected["type"] = "finding";
    EXPECT_EQ(out.str(), expected.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  }
}

// The replacements of a finding: every one in json, in order, with its own
// place and its text quoted as the library quotes it; the first after the
// fragment in gnu; none gives an empty list and no arrow.
TEST(FindingFormats, ReplacementsInJsonAndGnu) {
  struct NoHost : RunObserver {
    void PhaseChanged(RunPhase) override {}
    void Progress(const RunProgress&) override {}
    bool StopRequested() override { return false; }
    bool RetryUnreadableParagraph() override { return false; }
  } host;
  const std::string line = "вот слво и \"так\"";
  Finding f;
  f.kind = FindingKind::kUnknownWord;
  f.fragment = W("слво");
  f.column = 5;
  f.length = 4;
  f.replacements = {{5, 4, W("слово")}, {5, 4, W("слов")}, {1, 9, W("вот \"с\\\"")}};
  Finding none = f;
  none.column = 12;
  none.length = 1;
  none.replacements.clear();
  const std::vector<Finding> findings = {f, none};

  std::ostringstream json;
  front::FindingPrinter(host, front::OutputFormat::kJson, "t.txt", json).LineFindings(3, line, findings);
  const std::vector<std::string> rows = Lines(json.str());
  ASSERT_EQ(rows.size(), 2u);
  const nlohmann::json first = nlohmann::json::parse(rows[0]);
  EXPECT_EQ(first["replacements"], nlohmann::json::parse(R"([{"column":5,"length":4,"text":"слово"},)"
                                                         R"({"column":5,"length":4,"text":"слов"},)"
                                                         R"({"column":1,"length":9,"text":"вот \"с\\\""}])"));
  EXPECT_EQ(rows[0], first.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  EXPECT_EQ(nlohmann::json::parse(rows[1])["replacements"], nlohmann::json::array());

  std::ostringstream gnu;
  front::FindingPrinter(host, front::OutputFormat::kGnu, "t.txt", gnu).LineFindings(3, line, findings);
  const std::vector<std::string> gnu_rows = Lines(gnu.str());
  ASSERT_EQ(gnu_rows.size(), 2u);
  EXPECT_EQ(gnu_rows[0], "t.txt:3:5: unknown-word: Нет в словаре «слво» → слово");
  EXPECT_EQ(gnu_rows[1].find("→"), std::string::npos) << gnu_rows[1];
}

// The README's script that applies the first replacements, run on the
// json of a text with a repeat and a year range: the copy has the text mended.
TEST(FindingFormats, ReadmeScriptAppliesTheFirstReplacements) {
  const std::string readme = ReadFile(std::string(LUMEK_TESTDATA) + "/../../README.md");
  const std::size_t at = readme.find("    # apply_first.py:");
  ASSERT_NE(at, std::string::npos);
  std::string script;
  for (std::size_t i = at; i < readme.size();) {
    const std::size_t lf = readme.find('\n', i);
    const std::string line = readme.substr(i, lf - i);
    if (line.rfind("    ", 0) != 0 && !line.empty()) break;
    script += (line.empty() ? "" : line.substr(4)) + "\n";
    i = lf + 1;
  }
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "apply_first.py", script);
  WriteFile(folder + "t.txt", "Дом построен в 191301914 годах.\nОн пришёл и и ушёл, (скобка\n");
  const CliResult r = Cli("check --quiet --report /dev/null --format json --output " + Quote(folder + "out.json") +
                          " " + Quote(folder + "t.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string fixed;
  ASSERT_EQ(RunCommand("python3 " + Quote(folder + "apply_first.py") + " " + Quote(folder + "t.txt") + " " +
                           Quote(folder + "out.json"),
                       &fixed),
            0);
  EXPECT_EQ(fixed, "Дом построен в 1913–1914 годах.\nОн пришёл и ушёл, (скобка\n");
}

}  // namespace
}  // namespace lumek
