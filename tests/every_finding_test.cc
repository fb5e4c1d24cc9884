// Every finding: the checker asked for every finding keeps what the
// classic report hides, marked as hidden, and changes nothing the classic
// report shows; the modern outputs merge the findings of one damage and
// group them in series.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "run/layout_marks.h"
#include "run/line_checks.h"
#include "run/line_step.h"
#include "run/options.h"
#include "spell/finding.h"
#include "spell/spell.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_util.h"

namespace lumek {

// Readable failures: a finding as its kind, place, fragment and flags.
void PrintTo(const Finding& f, std::ostream* os) {
  *os << KindId(f.kind) << "@" << f.column << "+" << f.length << " \"" << test::U(f.fragment) << "\""
      << (f.classic ? "" : " hidden") << (f.also != 0 ? " merged" : "");
}

namespace {

using test::DictionaryFixture;
using test::U;
using test::W;

DictionaryFixture& Dictionaries() {
  static DictionaryFixture* fixture = new DictionaryFixture(
      {.case_list = "ЕРЕВМ\r\n", .fast = " бщ\r\nжы\r\n", .main = "ует\r\n", .adv = "приве\r\n"});
  return *fixture;
}

struct Settings {
  int level = 3;
  int typos = 1;
  bool numbers_allowed = false;  // "Числа"
  bool report_zero = false;      // "Кроме 0"
  bool digits_and_latin_allowed = true;
  bool deep = false;
};

RunOptions OptionsOf(const Settings& s) {
  RunOptions options;
  options.dictionary_level = static_cast<DictionaryLevel>(s.level);
  options.typo_count = static_cast<TypoCount>(s.typos);
  options.allow_digits_quietly = s.numbers_allowed;
  options.report_zero = s.report_zero;
  options.allow_digits = options.allow_latin = s.digits_and_latin_allowed;
  // The modern findings under the report's characters, so that they cover its findings.
  options.modern_classic_chars = true;
  return options;
}

// What the classic report takes from one line.
struct Classic {
  int result = 0;
  std::string problem_text, context_text;
  std::vector<std::string> run_lines;
  Findings findings;
};

Classic ClassicOf(LineChecker& checker, const LineStep& step, int result) {
  Classic c;
  c.result = result;
  c.problem_text = checker.ProblemText();
  c.context_text = checker.ContextText();
  step.RenderRunCheckLines(&c.run_lines);
  for (const Finding& f : step.findings())
    if (f.classic) c.findings.push_back(f);
  return c;
}

// Checks `lines` twice, for the classic report alone and with every finding,
// and expects the classic side of both to be the same; each classic finding
// is covered by a merged finding of its kind. Returns the every-finding
// findings (unmerged) of the last line and, in *merged, the merged ones.
Findings CheckBothWays(LineChecker& checker, const Settings& s, const std::vector<std::string>& lines,
                       Findings* merged = nullptr) {
  const RunOptions options = OptionsOf(s);
  const CharSet allowed = AllowedChars(options);
  LineStep classic_step(options, allowed), every_step(options, allowed);
  every_step.SetEveryFinding(true);
  std::vector<Classic> classic;
  checker.SetDeep(s.deep);
  checker.ResetText();
  for (const std::string& line : lines) {
    const int result = classic_step.Check(checker, line);
    classic.push_back(ClassicOf(checker, classic_step, result));
  }
  checker.ResetText();
  checker.SetEveryFinding(true);
  Findings last;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(U(lines[i]));
    const int result = every_step.Check(checker, lines[i]);
    const Classic c = ClassicOf(checker, every_step, result);
    EXPECT_EQ(c.result, classic[i].result);
    EXPECT_EQ(U(c.problem_text), U(classic[i].problem_text));
    EXPECT_EQ(U(c.context_text), U(classic[i].context_text));
    EXPECT_EQ(c.run_lines, classic[i].run_lines);
    // A line the checker does not report has no classic finding of its.
    EXPECT_EQ(c.findings, classic[i].findings);
    // A line with marks of its layout is checked without them for the
    // modern findings (tests/layout_marks_test.cc): what the report finds
    // in the marks has no cover.
    std::string clean;
    OffsetMap to_line;
    const bool marks = RemoveLayoutMarks(lines[i], nullptr, nullptr, {}, &clean, &to_line);
    for (const Finding& f : classic[i].findings) {
      if (marks) break;
      bool covered = false;
      for (const Finding& m : every_step.merged()) {
        const std::uint64_t kinds = m.also | (std::uint64_t{1} << static_cast<unsigned>(m.kind));
        const bool kind = (kinds >> static_cast<unsigned>(f.kind)) & 1;
        const bool place = f.column == 0 ? m.column == 0 && m.fragment == f.fragment
                                         : m.column <= f.column && f.column + f.length <= m.column + m.length;
        covered |= kind && place && m.classic;
      }
      EXPECT_TRUE(covered) << KindId(f.kind) << " at " << f.column << " not covered";
    }
    last = every_step.findings();
    if (merged != nullptr) *merged = every_step.merged();
  }
  checker.SetEveryFinding(false);
  checker.SetDeep(false);
  return last;
}

// One row per rule by which the classic report hides a finding: the
// finding is kept, hidden, at its place.
TEST(EveryFinding, KeepsWhatEachHidingRuleHides) {
  struct Row {
    const char* name;
    std::vector<const char*> lines;  // UTF-8; the last one is looked at
    Settings settings;
    const char* hidden_kind;
    const char* hidden_place;  // the text at the hidden finding's place
  } rows[] = {
      {"mixed_script_wipes_earlier", {"сл0во б слoво"}, {}, "digit-inside-word", "л0в"},
      {"mixed_script_wipes_a_literal", {"КП(о) и слoво"}, {}, "kp-variant", "КП(о)"},
      {"literal_once_per_line", {"КП(о) и КП(о)"}, {}, "kp-variant", "КП(о)"},
      {"first_dictionary_hit_ends", {"дует привет"}, {.level = 4}, "dictionary-advanced", "приве"},
      {"case_hit_ends_before_repeat", {"ЕРЕВМ и дом дом"}, {}, "repeat", "дом дом"},
      {"entry_once_per_line", {"дует и дует"}, {.typos = 2}, "dictionary-main", "ует"},
      {"entry_overlapping_itself", {"жыжыл"}, {.typos = 2}, "dictionary-fast", "жы"},
      {"first_repeat_only", {"и и в доме доме"}, {.typos = 2}, "repeat", "доме доме"},
      {"number_nearest_the_end", {"в 12 и 34"}, {}, "number", "12"},
      {"zero_nearest_the_end", {"в 2005 году 0 раз"}, {.report_zero = true}, "number", "05"},
      {"number_before_a_zero", {"в 0 и 12"}, {.report_zero = true}, "zero", "0"},
      {"misreading_at_its_later_places",
       {"Ошибка ЕВОЗУ возникает", "Снова ЕВОЗУ тут"},
       {.deep = true},
       "latin-read-as-cyrillic",
       "ЕВОЗУ"},
      {"short_latin_word_at_its_later_places",
       {"Нажмите клавишу Еп для выхода", "Снова клавишу Еп нажмите"},
       {.deep = true},
       "latin-fragment-read-as-cyrillic",
       "Еп"},
      {"deep_after_the_first_hit", {"дует, ЕВОЗУ возникает"}, {.deep = true}, "latin-read-as-cyrillic", "ЕВОЗУ"},
  };
  // What is hidden takes no room from what the report shows, however many
  // findings the line has (the checker keeps at most kMaxLineFindings).
  std::string many_places, many_wiped;
  for (std::size_t i = 0; i <= kMaxLineFindings; ++i) {
    many_places += "жы ";
    many_wiped += "б ";
  }
  const std::string long_lines[] = {many_places + "дует", many_wiped + "слoво б"};
  std::vector<Row> all(std::begin(rows), std::end(rows));
  all.push_back({"places_beyond_the_bound", {long_lines[0].c_str()}, {.typos = 2}, "dictionary-fast", "жы"});
  all.push_back({"wiped_beyond_the_bound", {long_lines[1].c_str()}, {}, "lone-character", "б"});
  for (const Row& row : all) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> lines;
    for (const char* l : row.lines) lines.push_back(W(l));
    const Findings every = CheckBothWays(Dictionaries().checker(), row.settings, lines);
    const FindingKind kind = KindFromId(row.hidden_kind);
    ASSERT_NE(kind, FindingKind::kCount);
    bool found = false;
    for (const Finding& f : every) {
      if (f.kind != kind || f.classic || f.column < 1) continue;
      found |= U(lines.back().substr(static_cast<std::size_t>(f.column - 1), static_cast<std::size_t>(f.length))) ==
               row.hidden_place;
    }
    EXPECT_TRUE(found) << "no hidden " << row.hidden_kind << " at " << row.hidden_place;
  }
}

// Lines made of damaged pieces in many orders: whatever meets on a line,
// the classic side stays as it was and every classic finding is covered.
TEST(EveryFinding, ClassicSideUnchangedOnGeneratedLines) {
  const std::vector<std::string> pieces = {
      "сл0во", "слoво", "б", "КП(о)", "КП (Б)", "191301914", "1913 0 1914", "1990г и", "1990 г и", "и и", "дом, дом",
      "жыл",   "дует",  "привет", "ЕРЕВМ", "бщий", "12", "0", "XX-го", "\"", "(", ")", "]", "5%", "%", "КамАЗ", "сЛово",
      "5кг",   "кв2",   "ЁЛКА", "ЕВОЗУ", "а", "текст", ".", ",", "—", "…", "«", "»", "@", "\t", "Глава"};
  std::uint64_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(seed >> 33);
  };
  std::vector<std::string> lines;
  for (int i = 0; i < 1500; ++i) {
    std::string line;
    const std::size_t count = 1 + next() % 9;
    for (std::size_t k = 0; k < count; ++k) {
      if (k > 0 && next() % 4 != 0) line += ' ';
      line += pieces[next() % pieces.size()];
    }
    lines.push_back(W(line));
  }
  for (const Settings& s : {Settings{}, Settings{.level = 4, .typos = 2}, Settings{.report_zero = true},
                            Settings{.numbers_allowed = true, .report_zero = true, .digits_and_latin_allowed = false},
                            Settings{.deep = true}, Settings{.level = 2, .typos = 1, .deep = true}}) {
    SCOPED_TRACE(s.level * 100 + s.typos * 10 + (s.deep ? 1 : 0));
    CheckBothWays(Dictionaries().checker(), s, lines);
  }
}

// The fixtures, the sample and 300 sentences of real technical Russian
// (manual pages) with the shipped dictionaries, and the text
// LUMEK_EVERY_TEXT names (a larger generated one, when it is set).
TEST(EveryFinding, ClassicSideUnchangedOnTexts) {
  LineChecker checker(std::string(LUMEK_TESTDATA) + "/../../dict/");
  std::vector<std::string> files = {std::string(LUMEK_TESTDATA) + "/check/forms.txt",
                                    std::string(LUMEK_TESTDATA) + "/check/appendix.txt",
                                    std::string(LUMEK_TESTDATA) + "/../../samples/sad.txt",
                                    std::string(LUMEK_TESTDATA) + "/independent/sentences.txt"};
  if (const char* more = std::getenv("LUMEK_EVERY_TEXT"); more != nullptr && *more != '\0') files.push_back(more);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in.good());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
    }
    for (const Settings& s : {Settings{}, Settings{.level = 4, .typos = 2, .report_zero = true}, Settings{.deep = true}}) {
      CheckBothWays(checker, s, lines);
    }
  }
}

// One finding per damage: "191301914" is a year range, extra characters
// (digits not allowed) and a number, at one place.
TEST(EveryFinding, OneFindingPerDamage) {
  struct Row {
    const char* name;
    const char* line;
    Settings settings;
    const char* kind;
    std::vector<std::string> kinds;
    const char* placed;
  } rows[] = {
      {"year_range", "В годы войны, в 191301914 …", {.digits_and_latin_allowed = false}, "year-range",
       {"year-range", "extra-characters", "number"}, "191301914"},
      {"latin_letter", "в Мoскве", {.digits_and_latin_allowed = false}, "latin-inside-cyrillic",
       {"latin-inside-cyrillic", "extra-characters"}, "Мoс"},
      // The kinds lie at different places: the place is their union.
      {"union", "жыл жыл", {.typos = 2}, "dictionary-fast", {"dictionary-fast", "repeat"}, "жыл жыл"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Findings merged;
    CheckBothWays(Dictionaries().checker(), row.settings, {W(row.line)}, &merged);
    const std::string line = W(row.line);
    const Finding* main = nullptr;
    for (const Finding& f : merged)
      if (f.kind == KindFromId(row.kind)) main = &f;
    ASSERT_NE(main, nullptr);
    std::vector<std::string> kinds;
    for (const FindingKind k : KindsOf(*main)) kinds.emplace_back(KindId(k));
    std::sort(kinds.begin(), kinds.end());
    std::vector<std::string> expected = row.kinds;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kinds, expected);
    ASSERT_GE(main->column, 1);
    EXPECT_EQ(U(line.substr(static_cast<std::size_t>(main->column - 1), static_cast<std::size_t>(main->length))),
              row.placed);
  }
}

TEST(EveryFinding, MergeOverlapping) {
  const auto at = [](FindingKind kind, int column, int length, bool classic = true) {
    Finding f;
    f.kind = kind;
    f.fragment = KindId(kind);
    f.column = column;
    f.length = length;
    f.classic = classic;
    return f;
  };
  Findings findings = {
      at(FindingKind::kNumber, 7, 2),
      at(FindingKind::kBrackets, 0, 0),
      at(FindingKind::kExtraCharacters, 5, 3, false),
      at(FindingKind::kDigitAtWordEnd, 3, 3, false),  // 3..5 meets 5..7, which meets 7..8
      at(FindingKind::kLineStart, 1, 10),            // about the line: apart
      at(FindingKind::kRepeat, 12, 5),                // after a gap: apart
      at(FindingKind::kLoneCharacter, 16, 1),         // inside the repeat
  };
  MergeOverlapping(&findings);
  ASSERT_EQ(findings.size(), 4u);
  EXPECT_EQ(findings[0].kind, FindingKind::kLineStart);
  EXPECT_EQ(findings[0].also, 0u);
  EXPECT_EQ(findings[1].kind, FindingKind::kDigitAtWordEnd);
  EXPECT_EQ(findings[1].fragment, "digit-at-word-end");
  EXPECT_EQ(findings[1].column, 3);
  EXPECT_EQ(findings[1].length, 6);
  EXPECT_TRUE(findings[1].classic);  // one of its kinds is shown
  EXPECT_EQ(KindsOf(findings[1]), (std::vector<FindingKind>{FindingKind::kDigitAtWordEnd,
                                                            FindingKind::kExtraCharacters, FindingKind::kNumber}));
  EXPECT_EQ(findings[2].kind, FindingKind::kRepeat);
  EXPECT_EQ(KindsOf(findings[2]), (std::vector<FindingKind>{FindingKind::kLoneCharacter, FindingKind::kRepeat}));
  EXPECT_EQ(findings[2].length, 5);
  EXPECT_EQ(findings[3].kind, FindingKind::kBrackets);
}

// A merged finding keeps the replacements of its main kind, or, when that
// finding has none, those of the other.
TEST(EveryFinding, MergeOverlappingKeepsReplacements) {
  const auto at = [](FindingKind kind, int column, std::vector<Replacement> replacements) {
    Finding f;
    f.kind = kind;
    f.column = column;
    f.length = 3;
    f.replacements = std::move(replacements);
    return f;
  };
  const std::vector<Replacement> main = {{1, 4, "main"}};
  const std::vector<Replacement> other = {{2, 3, "other"}};
  const struct {
    const char* name;
    Findings findings;
    std::vector<Replacement> expected;
  } rows[] = {
      {"main_first_with", {at(FindingKind::kDigitInsideWord, 1, main), at(FindingKind::kExtraCharacters, 2, other)},
       main},
      {"main_second_with", {at(FindingKind::kExtraCharacters, 1, other), at(FindingKind::kDigitInsideWord, 2, main)},
       main},
      {"main_first_without", {at(FindingKind::kDigitInsideWord, 1, {}), at(FindingKind::kExtraCharacters, 2, other)},
       other},
      {"main_second_without", {at(FindingKind::kExtraCharacters, 1, other), at(FindingKind::kDigitInsideWord, 2, {})},
       other},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Findings findings = row.findings;
    MergeOverlapping(&findings);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].kind, FindingKind::kDigitInsideWord);
    EXPECT_EQ(findings[0].replacements, row.expected);
  }
}

// Replacements are placed in the line as read, like the findings: after
// characters the typography step widens (… is three bytes) or changes.
TEST(EveryFinding, ReplacementsArePlacedInTheLineAsRead) {
  const std::string folder = test::MakeTempFolder();
  const std::string line = "«Он» пришёл… и и ушёл в 191301914 году";
  test::WriteFile(folder + "t.txt", line + "\n");
  const test::CliResult r = test::RunProgram(
      LUMEK_CLI, "check --quiet --report /dev/null --format json " + test::Quote(folder + "t.txt"));
  ASSERT_EQ(r.status, 0) << r.err;
  std::u32string chars;
  for (std::size_t i = 0; i < line.size();) {  // code points of the UTF-8 line
    const unsigned char b = static_cast<unsigned char>(line[i]);
    const int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    chars.push_back(static_cast<char32_t>(i));
    i += static_cast<std::size_t>(n);
  }
  chars.push_back(static_cast<char32_t>(line.size()));
  std::map<std::string, std::string> replaced;  // text -> what it replaces
  for (std::size_t i = 0; i < r.out.size();) {
    const std::size_t lf = r.out.find('\n', i);
    const nlohmann::json j = nlohmann::json::parse(r.out.substr(i, lf - i));
    i = lf + 1;
    if (j["type"] != "finding") continue;
    for (const nlohmann::json& rep : j["replacements"]) {
      const std::size_t from = chars[rep["column"].get<std::size_t>() - 1];
      const std::size_t to = chars[rep["column"].get<std::size_t>() - 1 + rep["length"].get<std::size_t>()];
      replaced[rep["text"].get<std::string>()] = line.substr(from, to - from);
    }
  }
  EXPECT_EQ(replaced["и"], "и и");
  EXPECT_EQ(replaced["1913–1914"], "191301914");
}

TEST(EveryFinding, SeriesFoldCaseAndYo) {
  const auto finding = [](FindingKind kind, const char* fragment, int column) {
    Finding f;
    f.kind = kind;
    f.fragment = W(fragment);
    f.column = column;
    f.length = 4;
    return f;
  };
  SeriesIndex index;
  EXPECT_EQ(index.Assign(finding(FindingKind::kLatinReadAsCyrillic, "ЁЛКА", 3), 2), 1);
  EXPECT_EQ(index.Assign(finding(FindingKind::kUnknownWord, "елка", 1), 2), 2);       // another kind
  EXPECT_EQ(index.Assign(finding(FindingKind::kLatinReadAsCyrillic, "елка", 9), 5), 1);  // ё as е, any case
  EXPECT_EQ(index.Assign(finding(FindingKind::kLatinReadAsCyrillic, "ёлки", 9), 6), 3);
  ASSERT_EQ(index.series().size(), 3u);
  const SeriesIndex::Series& first = index.series()[0];
  EXPECT_EQ(first.count, 2);
  EXPECT_EQ(first.line, 2);
  EXPECT_EQ(first.column, 3);
  EXPECT_EQ(U(first.fragment), "ЁЛКА");
}

}  // namespace
}  // namespace lumek
