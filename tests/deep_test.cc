// The deep mode and the accept list through the line checker: which kinds
// a line gives with and without them, the first-hit result with accepted
// words, and the words-seen-once rule. The lexicon is Debian's hunspell-ru.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/line_step.h"
#include "run/options.h"
#include "spell/accept_list.h"
#include "spell/deep.h"
#include "spell/lexicon.h"
#include "spell/spell.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::DictionaryFixture;
using test::U;
using test::W;

std::vector<std::string> Kinds(const LineChecker& checker) {
  std::vector<std::string> kinds;
  for (const Finding& f : checker.LastFindings()) kinds.emplace_back(KindId(f.kind));
  return kinds;
}

bool HaveLexicon() {
  static const bool have = Lexicon().ok();
  return have;
}

class DeepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveLexicon()) GTEST_SKIP() << "hunspell-ru is not installed";
  }
};

// Each line as the first of a text (every word met for the first time), at
// level 3 with every hit, without and with the deep mode.
TEST_F(DeepTest, KindsWithoutAndWithTheDeepMode) {
  struct Row {
    const char* name;
    const char* line;  // UTF-8
    std::vector<std::string> plain;
    std::vector<std::string> deep;
  } rows[] = {
      {"near_miss", "Он будает дома", {}, {"unknown-word"}},
      {"two_letters_no_word", "ключ еп задаёт", {}, {"unknown-word"}},
      {"two_letter_unit_or_abbreviation", "весит 5 кг и др. вещи", {}, {}},
      {"known_word", "Он будет дома", {}, {}},
      {"capitalised_near_miss_at_the_line_start", "Будает дома", {}, {"unknown-word"}},
      {"capitalised_word_inside_is_left", "тут Будает дома", {}, {}},
      {"yo_and_e_are_one", "Он еще тут и ещё там", {}, {}},
      {"no_known_word_near", "окна и абсолютиню", {}, {}},
      {"word_in_a_path", "файл /usr/bin/будает", {}, {}},
      {"latin_lookalike", "Книга лежит Ha столе", {}, {"latin-lookalike-word"}},
      {"single_latin_letter", "Переменная y равна", {}, {}},
      {"latin_capitals", "Пакет APT ставит", {}, {}},
      {"latin_among_latin", "use no cache", {}, {}},
      {"unknown_capitals", "Ошибка ЕВОЗУ возникает", {}, {"latin-read-as-cyrillic"}},
      {"unknown_capitals_before_a_version", "описаны в РОЗХ.1 тут", {}, {"latin-read-as-cyrillic"}},
      {"unknown_capitals_before_a_backslash", "ЕМООЕ\\ возвращается", {}, {"latin-read-as-cyrillic"}},
      {"capitals_in_a_path", "файл C:\\ЕВОЗУ\\x", {}, {}},
      {"short_abbreviation", "термин ОС тут", {}, {}},
      {"key_name_read_as_cyrillic", "удерживайте клавишу СШ и", {}, {"latin-read-as-cyrillic"}},
      {"key_with_a_russian_name", "нажмите клавишу Ввод и", {}, {}},
      {"capitals_among_small", "Функция ВЫЗОВ делает", {}, {"capitals-inside-line"}},
      {"capitals_at_the_end", "окно адресной КНИГИ.", {}, {"capitals-inside-line"}},
      {"a_section_named_at_the_end", "смотрите ЗАМЕЧАНИЯ.", {}, {}},
      {"a_section_named_at_a_sentence_start", "Это так. Смотрите ЗАМЕЧАНИЯ.", {}, {}},
      {"short_capitals", "НЕ делайте так", {}, {}},
      {"period_before_small", "Это длинное предложение. продолжение", {}, {"period-before-small"}},
      {"abbreviation_period", "см. рис. тут", {}, {}},
      {"lone_speck", "одно , другое", {}, {"lone-speck"}},
      {"key_named_by_its_mark", "нажимая клавишу . или", {}, {}},
      {"key_pressed_by_its_mark", "нажатие . на снимке", {}, {}},
      {"reference_without_its_link", "Смотрите , чтобы узнать", {}, {}},
      {"repeat_across_sentences", "до окна. Окна", {"repeat"}, {}},
      {"deliberate_triple", "ждать, ждать и ждать", {"repeat"}, {}},
      {"real_repeat", "это это ошибка", {"repeat"}, {"repeat"}},
      {"repeat_glossed_in_brackets", "или \"Добавить\" (добавить ниже)", {"repeat"}, {}},
      {"repeat_listing_kinds", "для сообщений, сообщений об ошибке", {"repeat"}, {}},
      {"repeat_of_a_short_word_after_a_comma", "это, это ошибка", {"repeat"}, {"repeat"}},
      {"repeat_after_a_period_read_as_a_comma", "раздел подкачки, Раздел подкачки нужен", {"repeat"}, {"repeat"}},
      {"zero_in_range", "от 0 до 100", {"lone-character"}, {}},
      {"lone_zero", "буква 0 тут", {"lone-character"}, {"lone-character"}},
      {"ten_for_to_after_a_comma", "если нет, 10 мы ждём", {}, {"digits-among-letters"}},
      {"ten_before_a_noun", "не более 10 символов", {}, {}},
      {"ten_after_a_number_and_a_comma", "числа 5, 10 или 20", {}, {}},
      {"ten_in_a_range", "на 5-10 метров", {}, {}},
      {"format_directive", "формат %s строки", {"percent-without-digit"}, {}},
      {"percent_alone", "без % тут", {"percent-without-digit"}, {"percent-without-digit"}},
      {"digits_among_letters", "вызов 9ИБс тут", {}, {"digits-among-letters"}},
      {"digits_among_capitals_before_a_version", "в РО51Х.1 тут", {}, {"digits-among-letters"}},
      {"digits_and_latin", "формат MP3 тут", {}, {}},
      {"digits_apart", "в 90-х годах", {}, {}},
      {"digits_a_rule_placed", "груз 5кг тут", {"digit-at-word-start"}, {"digit-at-word-start"}},
      {"lone_x", "значение х.", {}, {"latin-fragment-read-as-cyrillic"}},
      {"x_between_numbers", "размер 3 х 4", {"lone-character"}, {"lone-character"}},
      {"lone_capital_inside", "раз В день", {}, {"capitals-inside-line"}},
      {"lone_capital_after_punctuation", "раз. В день", {}, {}},
      {"short_unknown_capitalised", "клавиша Еп нажата", {}, {"latin-fragment-read-as-cyrillic"}},
      {"short_known_capitalised", "город Омск тут", {}, {}},
      {"name_with_its_latin_original", "автор Франс Хог (Frances Haugh) тут", {}, {}},
      {"abbreviation_known_in_capitals", "одной из этих САПР, выберите", {}, {}},
      {"short_capitalised_at_sentence_start", "Тут. Еп нажата", {}, {"unknown-word"}},
      {"short_capitalised_known_at_sentence_start", "Тут. Он нажат", {}, {}},
      {"one_letter_read_as_two", "они позволякл это", {}, {"unknown-word"}},
      {"leading_capitals_of_three", "библиотека НБс тут", {}, {"latin-read-as-cyrillic"}},
      {"latin_name_read_as_a_short_word", "тип пзуре задаёт", {}, {"unknown-word"}},
      {"capitalised_latin_reading", "Озаде: команда", {}, {"unknown-word"}},
      {"long_derived_term", "для многонитевого процесса", {}, {}},
      {"a_letter_no_latin_one_is_read_as", "тип пзулре задаёт", {}, {}},
      {"manual_reference", "описан в гам/(8).", {}, {"latin-read-as-cyrillic"}},
      {"manual_reference_in_latin", "описан в raw(8).", {}, {}},
      {"footnote_after_a_blank", "описан в книге (8).", {}, {}},
      {"bar_touching_a_letter", "Если уа| не равно", {}, {"latin-fragment-read-as-cyrillic"}},
      {"dollar_touching_a_letter", "нажмите $ПИ тут", {}, {"latin-fragment-read-as-cyrillic"}},
      {"bar_between_blanks", "ls | grep тут", {}, {}},
      {"preposition_in_capitals", "обеспечивается ДЛЯ удобства", {}, {"capitals-inside-line"}},
      {"logical_or_in_capitals", "логическое ИЛИ нуля", {}, {}},
      {"manual_heading_inside_a_line", "показанных в ОБЗОРЕ подсказки", {}, {}},
      {"program_name_reads_as_a_word", "значение name задаёт", {}, {}},
      {"short_latin_reads_as_a_word", "лежит no столу", {}, {"latin-lookalike-word"}},
  };
  DictionaryFixture f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const bool deep : {false, true}) {
      f.checker().SetDeep(deep);
      f.checker().ResetText();
      const int result = f.checker().CheckLine(W(row.line), 3, 2);
      const std::vector<std::string>& expected = deep ? row.deep : row.plain;
      EXPECT_EQ(Kinds(f.checker()), expected) << (deep ? "deep" : "plain");
      EXPECT_EQ(result, expected.empty() ? 0 : kProblemsFound);
    }
  }
}

TEST_F(DeepTest, DeepFindingsAreFurtherItemsOfTheProblemText) {
  DictionaryFixture f;
  f.checker().SetDeep(true);
  f.checker().CheckLine(W("Он будает, Ha столе"), 3, 2);
  EXPECT_EQ(U(f.checker().ProblemText()),
            "Нет в словаре \"будает\";Латиница вместо кириллицы \"Ha\";");
}

TEST_F(DeepTest, AWordIsReportedAtItsFirstAppearanceOnly) {
  DictionaryFixture f;
  f.checker().SetDeep(true);
  const std::string line = W("Он будает дома");
  EXPECT_EQ(f.checker().CheckLine(line, 3, 2), kProblemsFound);
  EXPECT_EQ(f.checker().CheckLine(W("Будает опять"), 3, 2), 0);  // counted, not checked
  EXPECT_EQ(f.checker().CheckLine(line, 3, 2), 0);
  f.checker().ResetText();
  EXPECT_EQ(f.checker().CheckLine(line, 3, 2), kProblemsFound);
  // A word in capitals counts apart from its small-letter form.
  EXPECT_EQ(f.checker().CheckLine(W("его вызов тут"), 3, 2), 0);
  EXPECT_EQ(f.checker().CheckLine(W("Функция ВЫЗОВ делает"), 3, 2), kProblemsFound);
}

// With the words counted first, a word the text has in another form
// (будает, будаете: a term's inflections) is no unknown word.
TEST_F(DeepTest, AWordWithAnotherFormInTheTextIsNoFinding) {
  DictionaryFixture f;
  f.checker().SetDeep(true);
  for (const char* line : {"Он будает дома", "Она поможнет", "Вы будаете"}) f.checker().CountWordsAhead(W(line));
  EXPECT_EQ(f.checker().CheckLine(W("Он будает дома"), 3, 2), 0);
  EXPECT_EQ(f.checker().CheckLine(W("Она поможнет"), 3, 2), kProblemsFound);
}

// The modern outputs count a text's words ahead as they check them, without
// the marks of its layout: a word the text has twice, once with a soft
// hyphen in it, is no unknown word there, and the report counts as before.
TEST_F(DeepTest, WordsCountedAheadWithoutTheirLayoutMarks) {
  DictionaryFixture f;
  LineChecker& checker = f.checker();
  checker.SetDeep(true);
  RunOptions options;
  const CharSet allowed = AllowedChars(options);
  LineStep step(options, allowed);
  step.SetEveryFinding(true);
  checker.SetEveryFinding(true);
  const std::vector<std::string> text = {W("Он бу\u00ADдает дома"), W("Вы будает снова")};
  for (const std::string& line : text) step.CountWords(checker, line);
  step.Check(checker, text[0]);
  for (const Finding& m : step.merged()) EXPECT_NE(m.kind, FindingKind::kUnknownWord) << U(m.fragment);
  checker.SetEveryFinding(false);
}

// The terms file beside the dictionaries: its words are known, and a slip
// away from one of them is an unknown word like any other.
TEST_F(DeepTest, TermsBesideTheDictionariesAreKnownWords) {
  DictionaryFixture f;
  test::WriteFile(f.Path(kTermsFileName), W("будает\r\n"));
  f.checker().SetDeep(true);
  EXPECT_EQ(f.checker().CheckLine(W("Он будает дома"), 3, 2), 0);
  EXPECT_EQ(f.checker().CheckLine(W("Она поможнет"), 3, 2), kProblemsFound);
  EXPECT_EQ(f.checker().CheckLine(W("Они будаетт"), 3, 2), kProblemsFound);
}

// The frequency model beside the dictionaries: a word it has met often
// counts as one the text has, so a misreading repeated on every page is
// reported though the text never has the word right, and so is a slip of
// a frequent word; a rare word of the model counts for nothing.
TEST_F(DeepTest, FrequentWordsOfTheFrequencyModelCountAsTheTexts) {
  struct Row {
    const char* name;
    const char* model;  // LumekFreq.txt, UTF-8; null: no file
    const char* line;   // the whole text, counted ahead
    std::vector<std::string> kinds;
  } rows[] = {
      {"repeated_confusion_of_a_frequent_word", "например\t500\n", "Это иапример и снова иапример", {"unknown-word"}},
      {"repeated_confusion_of_a_rare_word", "например\t5\n", "Это иапример и снова иапример", {}},
      {"repeated_confusion_without_a_model", nullptr, "Это иапример и снова иапример", {}},
      {"slip_of_a_frequent_word", "файл\t500\n", "Откройте фал снова", {"slip-of-frequent-word"}},
      {"slip_of_a_word_the_model_lacks", "дом\t500\n", "Откройте фал снова", {}},
      {"latin_abbreviation_read_in_capitals", "pdf\t500\n", "копию РОЕ поставщику", {"latin-read-as-cyrillic"}},
      {"latin_abbreviation_of_letters_read_otherwise", "rfc\t500\n", "формат ВЕС 822", {"latin-read-as-cyrillic"}},
      {"two_letters_before_a_hyphen", "cd\t500\n", "или СО-диски", {"latin-read-as-cyrillic"}},
      {"two_letters_alone", "cd\t500\n", "или СО диски", {"capitals-inside-line"}},
      {"latin_abbreviation_the_model_lacks", "дом\t500\n", "копию РОЕ поставщику", {}},
      {"latin_abbreviation_of_a_rare_word", "pdf\t5\n", "копию РОЕ поставщику", {}},
      {"russian_word_frequent_itself", "net\t500\nнет\t900\n", "ответ или НЕТ тут", {}},
      {"russian_word_rare_itself", "net\t500\nнет\t9\n", "ответ или НЕТ тут", {"latin-read-as-cyrillic"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DictionaryFixture f;
    if (row.model != nullptr) test::WriteFile(f.Path(kFrequencyFileName), W(row.model));
    f.checker().SetDeep(true);
    f.checker().CountWordsAhead(W(row.line));
    f.checker().CheckLine(W(row.line), 3, 2);
    EXPECT_EQ(Kinds(f.checker()), row.kinds);
  }
}

// A word a list has placed is reported once, by the list: the lexicon is
// not asked about it.
TEST_F(DeepTest, AWordAListPlacedIsNoUnknownWord) {
  DictionaryFixture f({.main = "удае\r\n"});
  f.checker().SetDeep(true);
  EXPECT_EQ(f.checker().CheckLine(W("Он будает, она поможнет"), 3, 2), kProblemsFound);
  EXPECT_EQ(Kinds(f.checker()), (std::vector<std::string>{"dictionary-main", "unknown-word"}));
  EXPECT_EQ(U(f.checker().LastFindings().back().fragment), "поможнет");
}

TEST_F(DeepTest, NoDeepFindingsAfterAFirstHitEndsTheCheck) {
  DictionaryFixture f({.fast = " бщ\r\n"});
  f.checker().SetDeep(true);
  EXPECT_EQ(f.checker().CheckLine(W("бщий будает"), 3, 1), 1);
  EXPECT_EQ(Kinds(f.checker()), std::vector<std::string>{"dictionary-fast"});
}

// The accept list: hits inside accepted words (or forms of them) go, at
// any level and with or without the deep mode; the first hit left gives
// the result when one hit ends the check.
TEST_F(DeepTest, AcceptedWordsHideTheirHits) {
  struct Row {
    const char* name;
    const char* line;
    int typos;
    int result;
    std::vector<std::string> kinds;
  } rows[] = {
      {"listed_word", "в юникод формате", 2, 0, {}},
      {"inflected_form", "два окна тут", 2, 0, {}},
      {"other_words_keep_hits", "юникод бщий", 2, kProblemsFound, {"dictionary-fast"}},
      // Without the list, the fast list's first entry ни would end it at 3.
      {"first_hit_left_ends_the_check", "юникод бщий", 1, 8, {"dictionary-fast"}},
      {"hit_across_words_stays", "юникод кодекс", 2, kProblemsFound, {"dictionary-main"}},
      {"not_accepted", "кодекс юникода", 2, kProblemsFound, {"dictionary-fast", "dictionary-main"}},
  };
  DictionaryFixture f({.fast = "ни\r\n бщ\r\n", .main = "икод \r\nкна\r\nд к\r\nикода\r\n"});
  f.checker().Accept().Add(W("Юникод"));
  f.checker().Accept().Add(W("окно"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(f.checker().CheckLine(W(row.line), 3, row.typos), row.result);
    EXPECT_EQ(Kinds(f.checker()), row.kinds);
  }
}

TEST_F(DeepTest, AcceptedWordsAreNeverDeepFindings) {
  DictionaryFixture f;
  f.checker().SetDeep(true);
  f.checker().Accept().Add(W("будает"));
  f.checker().Accept().Add(W("ЕВОЗУ"));
  f.checker().Accept().Add(W("пзуре"));
  f.checker().Accept().Add(W("гам"));
  f.checker().Accept().Add(W("ДЛЯ"));
  EXPECT_EQ(f.checker().CheckLine(W("Он будает, ЕВОЗУ, пзуре в гам(8) ДЛЯ всех"), 3, 2), 0);
}

// A word of 100,000 letters gets the findings any word far beyond the
// lexicon's gets: its near misses, each as long as it, used to be asked one
// by one (hours for such a word; 50 s for 16,000 letters).
TEST_F(DeepTest, AWordFarLongerThanAnyTheLexiconHoldsIsCheckedOnce) {
  const auto repeated = [](const char* utf8, std::size_t times) {
    std::string s;
    for (std::size_t i = 0; i < times; ++i) s += W(utf8);
    return s;
  };
  struct Row {
    const char* name;
    std::string line;
    std::vector<std::string> kinds;
  } rows[] = {
      {"small letters", W("Он ") + repeated("пере", 25000) + W(" дома"), {}},
      {"capitals", W("Он ") + repeated("ПЕРЕ", 25000) + W(" дома"), {"latin-read-as-cyrillic"}},
      {"a capital first", W("Он П") + repeated("ере", 33000) + W(" дома"), {}},
      {"just over the bound", W("Он ") + std::string(kLongestLexiconWord + 1, W("е")[0]) + W(" дома"), {}},
  };
  DictionaryFixture f;
  f.checker().SetDeep(true);
  f.checker().Accept().Add(W("дом"));  // every word is also looked up on the list, by its stems
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    f.checker().ResetText();
    f.checker().CheckLine(row.line, 3, 2);
    EXPECT_EQ(Kinds(f.checker()), row.kinds);
  }
}

// One row or more for each word rule of the deep mode: the rule that
// decides the row's word (the first of the rules, in their order, that
// takes it) and what it reports there.
struct RuleRow {
  const char* rule;
  const char* line;  // UTF-8, checked as the first line of a text
  const char* word;  // the word token looked at (UTF-8)
  const char* kind;  // what is reported at the word; "" for nothing
  int place = 0;     // which of the word's places in the line (0: the first)
  bool every = false;   // every place of a word wanted
  bool ahead = false;   // the line counted ahead as a whole text
  bool listed = false;  // a pattern list placed the word
  bool lexicon = true;
};

const std::vector<RuleRow>& RuleRows() {
  static const std::vector<RuleRow> rows = {
      {"digits-among-letters", "вызов 9ИБс тут", "9ИБс", "digits-among-letters"},
      {"digits-among-letters", "код 9Иs тут", "9Иs", ""},
      {"digits-among-letters", "экран 1920х1080 точек", "1920х1080", ""},
      {"lone-x", "значение х.", "х", "latin-fragment-read-as-cyrillic"},
      {"lone-capital", "размер 3 х 4", "х", ""},
      {"lone-capital", "раз В день", "В", "capitals-inside-line"},
      {"lone-capital", "раз. В день", "В", ""},
      {"lone-capital", "всё от А до Я тут", "А", ""},
      {"manual-reference", "описан в гам/(8).", "гам", "latin-read-as-cyrillic"},
      {"later-place", "Он будает и будает", "будает", "unknown-word", 1, true},
      {"met-before", "Он будает и будает", "будает", "", 1},
      {"met-before", "Он будет и ВЫЗОВ и ВЫЗОВ тут", "ВЫЗОВ", "", 1, true},
      {"no-lexicon", "Он будает дома", "будает", "", 0, false, false, false, false},
      {"no-lexicon", "Книга лежит Ha столе", "Ha", "", 0, false, false, false, false},
      {"in-code", "файл /usr/bin/будает", "будает", ""},
      {"in-code", "файл /usr/Ha/столе", "Ha", ""},
      {"key-name", "удерживайте клавишу СШ и", "СШ", "latin-read-as-cyrillic"},
      {"small-word-met-again", "Он будает и будает", "будает", "", 0, false, true},
      {"slip-of-frequent-word", "или файл или фал", "фал", "slip-of-frequent-word"},
      {"later-place", "файл и фал, фал", "фал", "slip-of-frequent-word", 1, true},
      {"small-word-met-again", "чтобы фал и фал", "фал", "", 0, false, true},
      {"repeated-confusion", "Это иапример и снова иапример, например", "иапример", "unknown-word", 0, false, true},
      {"later-place", "Это иапример и снова иапример, например", "иапример", "unknown-word", 1, true, true},
      {"small-word-met-again", "Это иапример и снова иапример", "иапример", "", 0, false, true},
      {"small-word-listed", "Он будает дома", "будает", "", 0, false, false, true},
      {"small-word-in-other-forms", "Он будает и вы будаете", "будает", "", 0, false, true},
      {"small-word-in-known-compound", "стоит юго-запад тут", "юго", ""},
      {"small-word-in-known-compound", "режимы мульти-каретки тут", "мульти", ""},
      {"small-word-in-known-compound", "для 40-значного ключа", "значного", ""},
      {"unknown-small-word", "младшая 32-бритная часть", "бритная", "unknown-word"},
      {"unknown-small-word", "Он будает дома", "будает", "unknown-word"},
      {"unknown-small-word", "Он будет дома", "будет", ""},
      {"two-small-letters", "ключ еп задаёт", "еп", "unknown-word"},
      {"unknown-capitals", "Ошибка ЕВОЗУ возникает", "ЕВОЗУ", "latin-read-as-cyrillic"},
      {"capitals-reading-latin-abbreviation", "копию РОЕ поставщику", "РОЕ", "latin-read-as-cyrillic"},
      {"function-word-in-capitals", "обеспечивается ДЛЯ удобства", "ДЛЯ", "capitals-inside-line"},
      {"capitals-among-small", "Функция ВЫЗОВ делает", "ВЫЗОВ", "capitals-inside-line"},
      {"capitals-pair-among-small", "записей, ТО ОНИ указывают", "ТО", "capitals-inside-line"},
      {"capitals-pair-among-small", "записей, ТО ОНИ указывают", "ОНИ", "capitals-inside-line"},
      {"capitals-at-line-end", "не несём НИКАКОЙ ОТВЕТСТВЕННОСТИ.", "ОТВЕТСТВЕННОСТИ", ""},
      {"capitals-at-line-end", "ядра НЕ ОПРЕДЕЛЕНО. Смотрите", "ОПРЕДЕЛЕНО", ""},
      {"capitals-at-line-end", "окно адресной КНИГИ.", "КНИГИ", "capitals-inside-line"},
      {"capitals-at-line-end", "показанных в ОБЗОРЕ подсказки", "ОБЗОРЕ", ""},
      {"capitals-at-line-end", "смотрите ЗАМЕЧАНИЯ.", "ЗАМЕЧАНИЯ", ""},
      {"capitals-at-line-end", "одной из этих САПР, выберите", "САПР", ""},
      {"short-capitalised-in-sentence", "клавиша Еп нажата", "Еп", "latin-fragment-read-as-cyrillic"},
      {"short-capitalised-in-sentence", "город Омск тут", "Омск", ""},
      {"short-capitalised-in-sentence", "автор Франс Хог (Frances Haugh) тут", "Хог", ""},
      {"capitalised-latin-reading", "Озаде: команда", "Озаде", "unknown-word"},
      {"camel-case", "библиотека НБс тут", "НБс", "latin-read-as-cyrillic"},
      {"latin-lookalike-word", "Книга лежит Ha столе", "Ha", "latin-lookalike-word"},
      {"latin-lookalike-word", "значение name задаёт", "name", ""},
      {"latin-lookalike-word", "Значения mem и memsz", "mem", ""},
      {"latin-lookalike-word", "если .cmp-файл есть", "cmp", ""},
      {"latin-lookalike-word", "лежит Ha 5 страницах", "Ha", "latin-lookalike-word"},
      {"latin-lookalike-word", "формат Ha 5", "Ha", "latin-lookalike-word"},
      {"latin-lookalike-word", "Ha 5 страницах", "Ha", ""},
      {"latin-capitals-russian-word", "шаг OT начала", "OT", "latin-lookalike-word"},
      {"latin-capitals-russian-word", "в TOM случае", "TOM", "latin-lookalike-word"},
      {"latin-lookalike-word", "кнопку OK нажать", "OK", ""},
      {"latin-lookalike-word", "Пакет APT ставит", "APT", ""},
      {"latin-lookalike-word", "OT начала", "OT", ""},
      {"digits-for-letters", "подробнее 06 этом", "06", "digits-among-letters"},
      {"digits-for-letters", "номер 05, дом", "05", ""},
      {"ten-for-to", "зачем-10 нужно", "10", "digits-among-letters"},
      {"ten-for-to", "тут, 10 есть так", "10", "digits-among-letters"},
      {"ten-for-to", "если нет, 10 мы ждём", "10", "digits-among-letters"},
      {"joined-words", "Ябы знал", "Ябы", "unknown-word"},
      {"joined-words", "Еслиты хочешь", "Еслиты", "unknown-word"},
      {"joined-words", "стоит чтоон тут", "чтоон", "unknown-word"},
      {"unknown-small-word", "файлы незашифрованного диска", "незашифрованного", ""},
      {"unknown-small-word", "как отсканировать лист", "отсканировать", ""},
      {"capitalised-latin-reading", "Зиачение флага", "Зиачение", "unknown-word"},
      {"capitalised-near-miss", "Тут. Перехощ готов", "Перехощ", "unknown-word"},
      {"capitalised-latin-reading", "тут Приложенние готово", "Приложенние", ""},
      {"capitalised-latin-reading", "Хостингам можно", "Хостингам", ""},
      {"two-small-letters-at-an-edge", "ри первом", "ри", "unknown-word"},
      {"two-small-letters-at-an-edge", "Тут ои, там", "ои", "unknown-word"},
      {"short-capitalised-at-sentence-start", "Дя этого", "Дя", "unknown-word"},
      {"short-capitalised-at-sentence-start", "Тут. Эт нужно", "Эт", "unknown-word"},
  };
  return rows;
}

TEST_F(DeepTest, EachWordRuleDecidesItsWords) {
  Lexicon lexicon;
  AcceptList accept;
  std::vector<DeepHit> hits;
  std::vector<DeepDecision> decisions;
  for (const RuleRow& row : RuleRows()) {
    SCOPED_TRACE(std::string(row.rule) + ": " + row.line);
    DeepCheck check(row.lexicon ? &lexicon : nullptr, &accept);
    check.SetFrequentWords([](std::string_view word) { return word == "pdf"; });  // of the frequency model
    check.SetEveryPlace(row.every);
    const std::string w = " " + W(row.line) + " ";
    const std::string word = W(row.word);
    if (row.ahead) check.CountAhead(w);
    std::vector<std::pair<std::size_t, std::size_t>> listed;
    if (row.listed) listed.emplace_back(w.find(word), w.find(word) + word.size());
    check.Check(w, listed, &hits, &decisions);
    const DeepDecision* decision = nullptr;
    int place = 0;
    for (const DeepDecision& d : decisions)
      if (w.substr(d.first, d.end - d.first) == word && place++ == row.place) decision = &d;
    ASSERT_NE(decision, nullptr) << "no rule took the word";
    EXPECT_EQ(decision->rule, row.rule);
    std::string kinds;
    for (const DeepHit& hit : hits)
      if (hit.first == decision->first && hit.end == decision->end) kinds += KindId(hit.kind);
    EXPECT_EQ(kinds, row.kind);
  }
}

// A new rule needs its row.
TEST(DeepRules, EveryWordRuleHasARow) {
  const std::vector<std::string_view> names = DeepWordRuleNames();
  ASSERT_FALSE(names.empty());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    bool named = false;
    for (const RuleRow& row : RuleRows()) named |= names[i] == row.rule;
    EXPECT_TRUE(named) << "no row of EachWordRuleDecidesItsWords names the rule";
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]) << "two rules of one name";
  }
}

// One row or more for each rule about the marks around a word: the mark it
// finds in the line, or none (the row's mark empty).
struct MarkRow {
  const char* rule;
  const char* line;  // UTF-8, checked as the first line of a text
  const char* mark;  // the text of its finding (UTF-8); "" for none
  const char* kind = "";
};

const std::vector<MarkRow>& MarkRows() {
  static const std::vector<MarkRow> rows = {
      {"paragraph-starts-with-closing-mark", ") короткого целого", ")", "paragraph-start"},
      {"paragraph-starts-with-closing-mark", "> встроенный", ">", "paragraph-start"},
      {"paragraph-starts-with-closing-mark", "(см. выше) текст", ""},
      {"paragraph-starts-with-closing-mark", "- пункт списка", ""},
      {"glued-quote", "символические ‘имена опций", "‘", "stray-quote"},
      {"glued-quote", "'Можно подключить", "'", "stray-quote"},
      {"glued-quote", "тут ‚слово и", "‚", "stray-quote"},
      {"glued-quote", "пункт 'Сеть' меню", ""},
      {"glued-quote", "пункт ‘два слова’ меню", ""},
      {"glued-quote", "пункт 'Сеть", "'", "stray-quote"},
      {"glued-quote", "O'Reilly издал", ""},
      {"glued-closing-quote", "доступ у’: тут", "’", "stray-quote"},
      {"glued-closing-quote", "пункт 'Сеть' меню", ""},
      {"glued-closing-quote", "пункт ‘два слова’ меню", ""},
      {"mark-touching-letters", "символа г\\и тут", "\\", "latin-fragment-read-as-cyrillic"},
      {"mark-touching-letters", "полем еп@ тут", "@", "latin-fragment-read-as-cyrillic"},
      {"mark-touching-letters", "Аргумент уа№е тут", "№", "latin-fragment-read-as-cyrillic"},
      {"mark-touching-letters", "данных ЕБ!Ю тут", "!", "latin-fragment-read-as-cyrillic"},
      {"mark-touching-letters", "перед е{еж тут", "{", "latin-fragment-read-as-cyrillic"},
      {"mark-touching-letters", "функции #з тут", "#", "latin-fragment-read-as-cyrillic"},
      {"mark-touching-letters", "Стой! Не надо", ""},
      {"mark-touching-letters", "дом № 5 тут", ""},
      {"mark-touching-letters", "путь C:\\temp тут", ""},
      {"paragraph-ends-in-comma", "Драйвер будет установлен,", ",", "paragraph-end"},
      {"paragraph-ends-in-comma", "Драйвер будет установлен, если", ""},
      {"paragraph-ends-in-comma", "Драйвер будет установлен.", ""},
      {"period-after-short-word", "Видно то. что нужно", ".", "period-before-small"},
      {"period-after-short-word", "лежит на. столе", ".", "period-before-small"},
      {"period-after-short-word", "то есть, т. е. нужно", ""},
      {"period-after-short-word", "см. рис. ниже", ""},
      {"period-after-short-word", "и др. вещи", ""},
      {"period-after-short-word", "весит 5 г. всего", ""},
      {"period-after-short-word", "Это так. Затем", ""},
      {"period-after-capitalised-word", "Группа. которой принадлежит", ".", "period-before-small"},
      {"period-after-capitalised-word", "См. также ниже", ""},
      {"period-after-capitalised-word", "Макс. размер файла", ""},
      {"period-after-bracket", "(в процентах). размер", ".", "period-before-small"},
      {"period-after-bracket", "(в процентах). Размер", ""},
      {"period-glued-to-capital", "пользователя.Процесс может", ".", "period-before-small"},
      {"period-glued-to-capital", "Глава 3.7.Как сделать", ".", "period-before-small"},
      {"period-glued-to-capital", "сайт example.Com тут", ""},
      {"period-glued-to-capital", "и т.д. Как", ""},
      {"sentence-word-after-small", "в интерфейсе Они широко", "Они", "sentence-end-lost"},
      {"sentence-word-after-small", "значение Все файлы", ""},
      {"sentence-word-after-small", "в интерфейсе. Они широко", ""},
      {"comma-before-sentence-word", "раскладок, Здесь даны", ",", "comma-before-capital"},
      {"comma-before-sentence-word", "возвращают 0, При ошибке", ""},
      {"comma-before-sentence-word", "ошибки, При этом", ",", "comma-before-capital"},
      {"comma-before-sentence-word", "нажмите Файлы, Загрузить", ""},
      {"comma-before-sentence-word", "по ГОСТ, Если", ""},
      {"comma-before-sentence-word", "нажмете кнопку, Смотрите также", ",", "comma-before-capital"},
  };
  return rows;
}

TEST(DeepMarkRules, EachRuleFindsItsMarks) {
  Lexicon lexicon;
  AcceptList accept;
  std::vector<DeepHit> hits;
  for (const MarkRow& row : MarkRows()) {
    SCOPED_TRACE(std::string(row.rule) + ": " + row.line);
    DeepCheck check(&lexicon, &accept);
    const std::string w = " " + W(row.line) + " ";
    check.Check(w, {}, &hits);
    std::string found, kinds;
    for (const DeepHit& hit : hits)
      if (hit.rule == row.rule) {
        found += U(w.substr(hit.first, hit.end - hit.first));
        kinds += KindId(hit.kind);
      }
    EXPECT_EQ(found, row.mark);
    EXPECT_EQ(kinds, row.kind);
  }
}

// A new rule needs its row.
TEST(DeepMarkRules, EveryRuleHasARow) {
  const std::vector<std::string_view> names = DeepMarkRuleNames();
  ASSERT_FALSE(names.empty());
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    bool named = false;
    for (const MarkRow& row : MarkRows()) named |= names[i] == row.rule;
    EXPECT_TRUE(named) << "no row of EachRuleFindsItsMarks names the rule";
    for (const std::string_view word_rule : DeepWordRuleNames()) EXPECT_NE(names[i], word_rule);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]) << "two rules of one name";
  }
}

TEST(AcceptList, FileLinesAndKeys) {
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "accept.txt", W("# names\r\nЁжиков\r\n\r\n  кэш \n"));
  AcceptList list;
  EXPECT_FALSE(list.Load(folder + "missing.txt"));
  ASSERT_TRUE(list.Load(folder + "accept.txt"));
  EXPECT_TRUE(list.Accepts(W("ежиков"), nullptr));
  EXPECT_TRUE(list.Accepts(W("КЭШ"), nullptr));
  EXPECT_FALSE(list.Accepts(W("# names"), nullptr));
  EXPECT_FALSE(list.Accepts(W("кэша"), nullptr));  // no lexicon, no forms
  ASSERT_TRUE(AcceptList::AppendToFile(folder + "accept.txt", W("виджет")).ok());
  AcceptList again;
  ASSERT_TRUE(again.Load(folder + "accept.txt"));
  EXPECT_TRUE(again.Accepts(W("Виджет"), nullptr));
  std::filesystem::remove_all(folder);
}

TEST(DeepRules, ZeroInNumberRange) {
  const struct {
    const char* line;  // the 0 is the first one
    bool range;
  } rows[] = {
      {" от 0 до 9 ", true}, {" 0 или 1 ", true}, {" 0, 1, 2 ", true}, {" [0 ", true},
      {" буква 0 тут ", false}, {" слово 0 ", false},
      // A value, not the preposition о: after a preposition, before a verb
      // or a bracket, numbering an item at a paragraph's start.
      {" на 0 (или наоборот) ", true}, {" nstype в 0 имеет ", true}, {" семафора 0 станет ", true},
      {" ожидания 0 очищается ", true}, {" вернёт 0 («не ждать») ", true}, {" 0 Игнорировать ", true},
      {" 0 v1 равен ", true}, {" 0 программе ", false}, {" думать 0 доме ", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    const std::string w = W(r.line);
    EXPECT_EQ(IsZeroInNumberRange(w, w.find('0')), r.range);
  }
}

TEST(DeepRules, FormatDirective) {
  const struct {
    const char* text;
    bool directive;
  } rows[] = {{" %s ", true}, {" %-10lu ", true}, {" %.2f ", true}, {" % ", false}, {" %, ", false}, {" 5% ", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    const std::string w = r.text;
    EXPECT_EQ(IsFormatDirective(w, w.find('%')), r.directive);
  }
}

}  // namespace
}  // namespace lumek
