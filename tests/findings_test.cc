// Findings as values: their kinds and their places in the line as read,
// through the same per-line step the check run takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/line_step.h"
#include "run/options.h"
#include "spell/finding.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::DictionaryFixture;
using test::U;
using test::W;

DictionaryFixture& Dictionaries() {
  static DictionaryFixture* fixture = new DictionaryFixture(
      {.case_list = "ЕРЕВМ\r\n", .fast = " бщ\r\n", .main = "ует\r\n", .adv = "приве\r\n"});
  return *fixture;
}

struct PlaceRow {
  const char* name;
  const char* line;    // UTF-8, as a source would deliver it (in Windows-1251)
  const char* kind;
  const char* placed;  // the line's text at the finding's place; empty: no place
  int level = 3;
  bool report_zero = false;
  bool check_sentence_edges = false;
  bool deep = false;
};

// Typographic characters (« » — … and the optional hyphen \x1F, which the
// checks never see) stand before the findings, so that every place has to
// be carried back through the typography step and the trimming.
const PlaceRow kPlaceRows[] = {
    {"kp", "«Дело» … КП(о) и", "kp-variant", "КП(о)"},
    {"lone", "\t «Он» б дом", "lone-character", "б"},
    {"year_range", "— годы 191301914 …", "year-range", "191301914"},
    {"percent", "рост … % мал", "percent-without-digit", "%"},
    {"digit_start", "… «1ого» дня", "digit-at-word-start", "1ог"},
    {"digit_inside", "  — сл0во", "digit-inside-word", "л0в"},
    {"digit_end", "… слов0 и", "digit-at-word-end", "ов0"},
    {"year_blank_dot", "«в» 1990г и", "year-without-blank-and-dot", "1990г и"},
    {"year_dot", "«в» 1990 г и", "year-without-dot", "1990 г"},
    {"capital", "… сл\x1FОво", "capital-inside-word", "сл\x1FОво"},
    {"lone_quote", "текст « текст", "lone-quote", "«"},
    {"latin", "— слoво", "latin-inside-cyrillic", "лoв"},
    {"roman", "— XX-го века", "roman-numeral-suffix", "XX-го"},
    {"brackets", "… (скобка", "brackets", ""},
    {"odd_quotes", "… \"кавычка", "odd-quotes", ""},
    {"repeat", "— и дом, дом стоит", "repeat", "дом, дом"},
    {"repeat_across_a_run", "Ну?! дом... дом", "repeat", "дом... дом"},
    {"case_list", "… код ЕРЕВМ.", "dictionary-case", "ЕРЕВМ"},
    {"after_runs_and_number_sign", "(а),, № п/п ?! дует", "dictionary-main", "ует"},
    {"fast_list", "… «бщий»", "dictionary-fast", "бщ"},
    {"main_list", "«Ветер» дует", "dictionary-main", "ует"},
    {"adv_list", "— привет", "dictionary-advanced", "приве", 4},
    {"line_start", "…начало строки.", "line-start", "…начало", 3, false, true},
    {"line_end", "Конец строки —", "line-end", "ц строки —", 3, false, true},
    {"extra", "«Слово» @# и", "extra-characters", "@#"},
    {"extra_tab", "  \tдом\tи", "extra-characters", "\t"},
    {"number", "… 12 дней", "number", "12"},
    {"zero", "… 0 и", "zero", "0", 3, true},
    {"unknown_word", "Он … будает дома", "unknown-word", "будает", 3, false, false, true},
    {"latin_lookalike", "Книга … Ha столе", "latin-lookalike-word", "Ha", 3, false, false, true},
    {"latin_read_as_cyrillic", "Ошибка … ЕВОЗУ возникает", "latin-read-as-cyrillic", "ЕВОЗУ", 3, false, false, true},
    {"period_before_small", "«Длинное» предложение. продолжение", "period-before-small", ".", 3, false, false, true},
    {"lone_speck", "… одно , другое", "lone-speck", ",", 3, false, false, true},
    {"capitals_inside_line", "Функция … ВЫЗОВ делает", "capitals-inside-line", "ВЫЗОВ", 3, false, false, true},
    {"digits_among_letters", "«Вызов» па44г тут", "digits-among-letters", "па44г", 3, false, false, true},
    {"latin_fragment", "… значение х.", "latin-fragment-read-as-cyrillic", "х", 3, false, false, true},
    {"stray_quote", "«Имена» … 'опций", "stray-quote", "'", 3, false, false, true},
    {"paragraph_end", "«Драйвер» … установлен,", "paragraph-end", ",", 3, false, false, true},
    {"comma_before_capital", "«Раскладки» … даны, Здесь", "comma-before-capital", ",", 3, false, false, true},
    {"paragraph_start", ") «короткого» … целого.", "paragraph-start", ")", 3, false, false, true},
    {"sentence_end_lost", "«Интерфейс» … широко Они", "sentence-end-lost", "Они", 3, false, false, true},
    {"slip_of_frequent_word", "«Файл» … файл или фал", "slip-of-frequent-word", "фал", 3, false, false, true},
};

TEST(FindingPlaces, TextAtThePlaceIsTheFragment) {
  for (const PlaceRow& row : kPlaceRows) {
    SCOPED_TRACE(row.name);
    RunOptions options;
    options.dictionary_level = static_cast<DictionaryLevel>(row.level);
    options.report_zero = row.report_zero;
    options.check_sentence_edges = row.check_sentence_edges;
    const CharSet allowed = AllowedChars(options);
    LineStep step(options, allowed);
    const std::string line = W(row.line);
    Dictionaries().checker().SetDeep(row.deep);
    step.Check(Dictionaries().checker(), line);
    Dictionaries().checker().SetDeep(false);

    const FindingKind kind = KindFromId(row.kind);
    ASSERT_NE(kind, FindingKind::kCount);
    const Finding* found = nullptr;
    for (const Finding& f : step.findings())
      if (f.kind == kind && found == nullptr) found = &f;
    ASSERT_NE(found, nullptr) << "no finding of kind " << row.kind;
    if (*row.placed == '\0') {
      EXPECT_EQ(found->column, 0);
      EXPECT_TRUE(IsLineWide(kind));
      continue;
    }
    ASSERT_GE(found->column, 1);
    ASSERT_LE(static_cast<std::size_t>(found->column - 1 + found->length), line.size());
    EXPECT_EQ(U(line.substr(found->column - 1, found->length)), row.placed);
  }
}

TEST(FindingPlaces, EveryKindHasARow) {
  std::vector<bool> seen(kFindingKindCount);
  for (const PlaceRow& row : kPlaceRows) seen[static_cast<std::size_t>(KindFromId(row.kind))] = true;
  // A page file's word of low confidence comes from its source, not from a
  // line: its places are tests/ocr_file_test.cc's.
  seen[static_cast<std::size_t>(FindingKind::kLowConfidence)] = true;
  for (std::size_t i = 0; i < kFindingKindCount; ++i)
    EXPECT_TRUE(seen[i]) << KindId(static_cast<FindingKind>(i));
}

// Which findings a line gives: exactly what its report lines show, split
// per problem, and nothing that the classic report hides.
TEST(FindingGranularity, Rows) {
  struct Row {
    const char* name;
    const char* line;
    int typos;
    std::vector<std::string> kinds;
    bool digits_and_latin_allowed = true;
  } rows[] = {
      // The mixed-script rule wipes what came before it on the line.
      {"mixed_script_wipes", "сл0во б слoво", 2, {"latin-inside-cyrillic"}},
      {"after_the_wipe", "слoво б", 2, {"latin-inside-cyrillic", "lone-character"}},
      // With one typo the first dictionary hit ends the check.
      {"first_hit_only", "дует привет", 1, {"dictionary-main"}},
      {"every_hit", "бщ дует, «бщий»", 2, {"dictionary-fast", "dictionary-main"}},
      // One finding per run of extra characters, one "Число" for the line.
      {"extra_runs", "а @@ б # в 12 и 34", 2,
       {"lone-character", "extra-characters", "extra-characters", "extra-characters", "extra-characters",
        "number"},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RunOptions options;
    options.typo_count = static_cast<TypoCount>(row.typos);
    options.allow_digits = options.allow_latin = row.digits_and_latin_allowed;
    const CharSet allowed = AllowedChars(options);
    LineStep step(options, allowed);
    step.Check(Dictionaries().checker(), W(row.line));
    std::vector<std::string> kinds;
    for (const Finding& f : step.findings()) kinds.emplace_back(KindId(f.kind));
    EXPECT_EQ(kinds, row.kinds);
  }
}

TEST(FindingKinds, IdsRoundTrip) {
  for (std::size_t i = 0; i < kFindingKindCount; ++i) {
    const auto kind = static_cast<FindingKind>(i);
    EXPECT_EQ(KindFromId(KindId(kind)), kind);
    EXPECT_FALSE(KindMessage(kind).empty());
  }
  EXPECT_EQ(KindFromId("no-such-kind"), FindingKind::kCount);
}

}  // namespace
}  // namespace lumek
