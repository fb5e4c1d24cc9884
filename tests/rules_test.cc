// The literal checks, the character, number and punctuation rules and the
// bracket summary, run through CheckLine at level 1 (no dictionary search),
// and RomanValue.
#include <gtest/gtest.h>

#include <string>

#include "spell/rules.h"
#include "spell/spell.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::U;
using test::W;

struct RuleCase {
  const char* line;      // UTF-8
  const char* problems;  // UTF-8; empty: the line has no problem
};

// Runs every row through one checker, so that each row also shows that the
// previous line's texts and counters are gone.
void ExpectRules(const RuleCase* rows, std::size_t count, const char* abbreviations = "") {
  test::DictionaryFixture fixture({.abbr = abbreviations});
  for (std::size_t i = 0; i < count; ++i) {
    const RuleCase& c = rows[i];
    SCOPED_TRACE(std::string("line: [") + c.line + "]");
    const int result = fixture.checker().CheckLine(W(c.line), 1, 1);
    EXPECT_EQ(U(fixture.checker().GetProblemText()), c.problems);
    EXPECT_EQ(result, std::string(c.problems).empty() ? 0 : kProblemsFound);
    EXPECT_EQ(fixture.checker().ContextText(), "");
    EXPECT_EQ(fixture.message(), "");
  }
}

template <std::size_t N>
void ExpectRules(const RuleCase (&rows)[N], const char* abbreviations = "") {
  ExpectRules(rows, N, abbreviations);
}

TEST(LiteralChecksTest, NearVariantsOfKpB) {
  const RuleCase rows[] = {
      {"", ""},
      {"КП(о) и снова КП(о)", "КП(о);"},
      {"ВКП(б)", ""},
      {"КП(б)", ""},
      {"КП (о)", "КП (о);"},
      {"КП (б) КП(Б) КП (Б)", "КП (б);КП(Б);КП (Б);"},
      // The order is that of the checks, not of the line.
      {"КП(Б) и КП(о)", "КП(о);КП(Б);"},
      {"кп(о)", ""},
      // The rules come after the literal checks.
      {"б КП(о)", "КП(о); \"б\" ;"},
  };
  ExpectRules(rows);
}

TEST(LoneCharacterRuleTest, LettersAndZeroStandingAlone) {
  const RuleCase rows[] = {
      {"в с я и к о у а т", ""},
      {"В С Я И К О У А Т Ё ё Ч", ""},
      {"б", " \"б\" ;"},  // the working line pads both ends
      {"слово б", " \"б\" ;"},
      {"(б )", " \"б\" ;"},
      {"\"б \" к", " \"б\" ; одна кавычка;"},
      {"а б, в", ""},
      {"(б)", ""},
      {"аб в", ""},
      {"ч Ч", " \"ч\" ;"},
      {"Ю ъ", " \"Ю\" ; \"ъ\" ;"},
      {"0", " \"0 (ноль);"},
      {"от 0 до 5", " \"0 (ноль);"},
      {"10 0.5", ""},
  };
  ExpectRules(rows);
}

TEST(YearRangeRulesTest, DashTurnedIntoZero) {
  const RuleCase rows[] = {
      {"191301914", "191301914"},
      {"191301914 б", "191301914 \"б\" ;"},  // no ";" after the fragment
      {"1913 01914", "1913 01914"},
      {"19130 1914", "19130 1914"},
      {"1913 0 1914", "1913 0 1914 \"0 (ноль);"},
      {"в 3191301914", ""},  // a digit before the nine-character pattern
      {"21913 01914", ""},  // and before the ten-character one
      // A digit before the eleven-character pattern does not stop it ...
      {"21913 0 1914", "1913 0 1914 \"0 (ноль);"},
      {"а1913 0 1914", "1913 0 1914 \"0 (ноль);"},
      // ... a member of the lone-character set does.
      {"б1913 0 1914", " \"0 (ноль);"},
      {"01913 0 1914", " \"0 (ноль);"},
      {"391301914", ""},
      {"191303914", ""},
      {"1913 00 1914", ""},
      {"19130191", ""},
  };
  ExpectRules(rows);
}

TEST(PercentRuleTest, PercentWithoutNumber) {
  const RuleCase rows[] = {
      {"5%", ""},
      {"5%%", ""},
      {"12,5%", ""},
      {"%", "Нет цифры перед знаком процента;"},
      {"рост %%", "Нет цифры перед знаком процента;"},
      {"5 %", "Нет цифры перед знаком процента;"},
  };
  ExpectRules(rows);
}

TEST(DigitRulesTest, DigitsInsideWords) {
  const RuleCase rows[] = {
      {"5кг", "Цифра в начале слова \"5кг\";"},
      {"(5кг)", "Цифра в начале слова \"5кг\";"},
      {"\"5кг\"", "Цифра в начале слова \"5кг\";"},
      {"-5кг", ""},
      {"5Кг", ""},
      {"5к", ""},
      {"кв2", "Цифра в конце слова \"кв2\";"},
      {"кв2.", "Цифра в конце слова \"кв2\";"},
      {"Кв2", ""},
      {"кв22", ""},
      {"кв2а", "Цифра в середине слова \"в2а\";"},
      {"сло3во", "Цифра в середине слова \"о3в\";"},
      {"Ё1ё", "Цифра в середине слова \"Ё1ё\";"},
      {"2Б", ""},
      {"а1b", ""},
  };
  ExpectRules(rows);
}

TEST(YearAbbreviationRuleTest, YearWithoutDot) {
  const RuleCase rows[] = {
      {"1999г п", "Нет пробела и точки после года \"1999г п\"; \"п\" ;"},
      {"в 1999г", "Нет пробела и точки после года \"1999г \";"},
      {"1999 г конец", "Нет точки после года \"1999 г \"; \"г\" ;"},
      {"1999 г.", ""},
      {"1999г.", ""},
      {"1801г а", "Нет пробела и точки после года \"1801г а\";"},
      {"2009г а", "Нет пробела и точки после года \"2009г а\";"},
      {"1800г а", ""},
      {"2010г а", ""},
      // Only the first four digits are read as the year.
      {"19999г а", "Нет точки после года \"19999г \";"},
      {"219999г а", ""},
  };
  ExpectRules(rows);
}

TEST(CaseSwitchRuleTest, CapitalInsideWord) {
  const RuleCase rows[] = {
      {"КамАЗ", " \"КамАЗ\";"},
      {"мЁд", " \"мЁд\";"},
      {"ТуПоЛеВ", " \"ТуПоЛеВ\"; \"ТуПоЛеВ\"; \"ТуПоЛеВ\";"},
      {"ПРИВЕТ Привет", ""},
      {"вУЗ", " \"вУЗ\";"},
      // Listed in the abbreviation file in another case.
      {"ГлаВК", ""},
      {"ГлАвКа", " \"ГлАвКа\"; \"ГлАвКа\";"},
  };
  ExpectRules(rows, "главк\n");
}

TEST(BracketBalanceTest, CountersAndSummary) {
  const RuleCase rows[] = {
      {"1) пункт", ""},
      {"12) пункт", ""},
      {"123) пункт", ""},
      {"1234) пункт", ")) скобки;"},
      {"1)", ""},
      {"пункт 1)", ")) скобки;"},
      {"а) пункт", ")) скобки;"},
      {"(1)", ""},
      {"(", "(( скобки;"},
      {") (", ""},
      {"((а)", "(( скобки;"},
      {"[а", "[[ скобки;"},
      {"а]", "]] скобки;"},
      {"{а", "{{ скобки;"},
      {"а}", "}} скобки;"},
      {"} ] )", ")) скобки;]] скобки;}} скобки;"},
      {"\"а\"", ""},
      {"\"а", " кавычки 1;"},
      {"\"а\" \"в", " кавычки 3;"},
      {"а \" в", " одна кавычка; кавычки 1;"},
      {"\"", " одна кавычка; кавычки 1;"},
  };
  ExpectRules(rows);
}

TEST(MixedScriptRuleTest, ReplacesEarlierFindings) {
  const RuleCase rows[] = {
      {"аXб", "Смесь РусLatРус \"аXб\";"},
      {"аbcd", "Смесь РусLatРус \"аbc\";"},
      {"abа", "Смесь РусLatРус \"abа\";"},
      {"abc", ""},
      // Everything before is dropped, the literal checks included ...
      {"КП(о) б Xа", "Смесь РусLatРус \" Xа\";"},
      {"аb cа", "Смесь РусLatРус \" cа\";"},
      // ... while what comes later, and the summary, is kept.
      {"Xа б", "Смесь РусLatРус \" Xа\"; \"б\" ;"},
      {"(aа", "Смесь РусLatРус \"(aа\";(( скобки;"},
  };
  ExpectRules(rows);
}

TEST(RomanSuffixRuleTest, EndingAfterRomanNumeral) {
  const RuleCase rows[] = {
      {"XX-го века", "Лишняя буква после римской \"XX-го\";"},
      {"в XIX-м", "Лишняя буква после римской \"XIX-м\";"},
      {"I-я", "Лишняя буква после римской \"I-я\";"},
      {"V-образный", ""},
      {"CD-диски", ""},
      {"DVD-привод", ""},
      {"DV-преобразователь", ""},
      {"XCD-диск", ""},
      {"AXX-го", ""},  // glued to another Latin letter
      {"1X-го", ""},   // or to a digit
      {"XL-размер", ""},
      {"MX-го", ""},
      {"X-Го", ""},
      {"X-", ""},
      // The mixed-script finding at the first X is followed by the suffix one.
      {"аXX-го", "Смесь РусLatРус \"аXX\";Лишняя буква после римской \"XX-го\";"},
  };
  ExpectRules(rows);
}

// The characters a rule can start at are picked out sixteen at a time and
// in blocks of 64: each rule fires the same at every place around those
// edges (the line's leading blank counts too).
TEST(RulesTest, EachRuleAtEveryPlaceAroundTheBlockEdges) {
  const RuleCase pieces[] = {
      {"б", " \"б\" ;"},
      {"слово %", "Нет цифры перед знаком процента;"},
      {"сл0во", "Цифра в середине слова \"л0в\";"},
      {"слoво", "Смесь РусLatРус \"лoв\";"},
      {"1990г и", "Нет пробела и точки после года \"1990г и\";"},
      {"[ааа", "[[ скобки;"},
      {"ааа}", "}} скобки;"},
      {"а \" б", " одна кавычка; \"б\" ; кавычки 1;"},
  };
  for (const RuleCase& piece : pieces) {
    for (std::size_t offset = 0; offset <= 70; ++offset) {
      std::string line;  // small letters that start no rule and stand alone nowhere
      for (std::size_t k = 0; k < offset; ++k) line += k % 2 == 0 ? "а" : "в";
      if (offset > 0) line += " ";
      line += piece.line;
      line += " ава";
      const RuleCase row{line.c_str(), piece.problems};
      ExpectRules(&row, 1);
    }
  }
}

TEST(RulesTest, WorkingLineIsNotTheCallersString) {
  test::DictionaryFixture fixture;
  const std::string line = W("сло3во (");
  const std::string copy = line;
  EXPECT_EQ(fixture.checker().CheckLine(line, 1, 1), kProblemsFound);
  EXPECT_EQ(line, copy);
}

TEST(RomanValueTest, Values) {
  const struct {
    const char* text;
    int value;
  } rows[] = {
      {"XIV", 14}, {"MCMXCIX", 1999}, {"IIII", 4},  {"VV", 10},  {"VX", 5},
      {"DVD", 505}, {"A", 0},         {"iv", 0},    {"", 0},     {"MMXXIV", 2024},
      {"XLII", 42}, {"IXI", 10},      {"IL", 1},    {"XA", 10},  {"CM", 900},
      {"L", 50},    {"MMM", 3000},    {"XIx", 11},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(RomanValue(r.text), r.value);
  }
}

}  // namespace
}  // namespace lumek
