// The marks of a line's layout (tabs, manual line breaks, zero-width
// characters, soft hyphens, stress marks, low quotes, note references)
// are no finding of the modern outputs, the damage beside them is found
// and placed in the line as read, and the classic report sees the line as
// it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/layout_marks.h"
#include "run/line_step.h"
#include "run/options.h"
#include "spell/finding.h"
#include "spell/spell.h"
#include "support/text_encoding.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::DictionaryFixture;
using test::U;

DictionaryFixture& Dictionaries() {
  static DictionaryFixture* fixture = new DictionaryFixture({.fast = " бщ\r\n"});
  return *fixture;
}

// A finding of the modern outputs: its kind and place in code points of
// the line as read.
struct Placed {
  std::string kind;
  int column = 0;
  int length = 0;
  friend bool operator==(const Placed&, const Placed&) = default;
};

void PrintTo(const Placed& p, std::ostream* os) { *os << p.kind << "@" << p.column << "+" << p.length; }

// What the classic report takes from one line.
std::vector<std::string> ClassicTexts(LineChecker& checker, const LineStep& step, int result) {
  std::vector<std::string> out = {std::to_string(result), U(checker.ProblemText()), U(checker.ContextText())};
  step.RenderRunCheckLines(&out);
  return out;
}

TEST(LayoutMarks, AreNoFindingTheDamageBesideThemIsPlaced) {
  struct Row {
    const char* name;
    std::string as_read;  // UTF-8
    std::vector<ByteSpan> note_references;  // code points of as_read, here bytes of the line
    std::vector<Placed> expected;
  };
  const std::vector<Row> rows = {
      {"tab", "Глава\tпервая и сл0во", {}, {{"digit-inside-word", 17, 3}}},
      {"manual_line_break", "Белеет парус\vодинокий сл0во", {}, {{"digit-inside-word", 24, 3}}},
      {"page_break", "конец\fначало", {}, {}},
      {"zero_width_space", "длинное\u200Bслово и сл0во", {}, {{"digit-inside-word", 18, 3}}},
      {"soft_hyphen", "пяти\u00ADлетнего сл0во", {}, {{"digit-inside-word", 15, 3}}},
      {"stress_mark", "мя\u0301гкий и сло\u0301во сл0во", {}, {{"digit-inside-word", 19, 3}}},
      {"joiners", "сло\u200Dво и сло\u200Cво", {}, {}},
      {"low_quotes", "Он сказал: „лапки“ и сл0во", {}, {{"digit-inside-word", 23, 3}}},
      {"low_quotes_unbalanced", "Он сказал: „лапки и", {}, {{"odd-quotes", 0, 0}}},
      {"note_reference", "Проснись1, сказал он сл0во", {{8, 9}}, {{"digit-inside-word", 23, 3}}},
      {"note_reference_in_brackets", "слово[12] и дальше", {{5, 9}}, {}},
      // Not over a letter: a stray mark stays an extra character.
      {"mark_after_a_blank", "слово \u0301 слово", {}, {{"extra-characters", 7, 1}}},
      // A mark of the layout inside the damage: the damage is found across it.
      {"stress_inside_damage", "сло\u03010во и", {}, {{"digit-inside-word", 3, 4}}},
      {"no_marks", "Глава 1 про GNU и сл0во", {}, {{"digit-inside-word", 20, 3}}},
  };
  LineChecker& checker = Dictionaries().checker();
  RunOptions options;
  options.dictionary_level = DictionaryLevel::kFast;
  const CharSet allowed = AllowedChars(options);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string line, normalized;
    Utf8LineToCp1251(row.as_read, &line, &normalized);
    LineStep classic(options, allowed);
    checker.SetEveryFinding(false);
    const std::vector<std::string> expected_classic = ClassicTexts(checker, classic, classic.Check(checker, line));

    LineStep every(options, allowed);
    every.SetEveryFinding(true);
    checker.SetEveryFinding(true);
    const int result = every.Check(checker, line, nullptr, &normalized, row.note_references);
    // The classic report's texts are those of the line as it is.
    EXPECT_EQ(ClassicTexts(checker, every, result), expected_classic);
    checker.SetEveryFinding(false);
    std::vector<Placed> got;
    for (const Finding& f : every.merged()) got.push_back({std::string(KindId(f.kind)), f.column, f.length});
    EXPECT_EQ(got, row.expected);
  }
}

}  // namespace
}  // namespace lumek
