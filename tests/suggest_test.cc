// Replacements: what each kind of finding gets first (its own pattern, the
// corrections, the OCR and typing slips checked against a word list), the
// corrections file's reader and its Russian errors, and the files' loading.
// The word list here is a small frequency model, so no row depends on
// hunspell.
#include "spell/suggest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spell/lexicon.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::U;
using test::W;

SuggestData SmallModel() {
  SuggestData data;
  std::unordered_map<std::string, std::int64_t> counts;
  for (const char* w : {"привет", "солнце", "здесь", "быть", "таких", "поможет", "приблизительно", "на", "диске",
                        "применение", "вызов", "дом", "домой", "сообщение", "щука", "много", "мир", "число",
                        "почти", "шаг", "ключ", "стол", "слон", "стон", "о", "том", "debian", "mac", "skr", "делать",
                        "linux", "udp", "flags", "latin", "лайн", "usa", "настройки", "поиск", "иванов", "коммерческой", "с", "кэш", "кэша",
                        "хэшей", "mem", "тем", "родителю", "что", "mlockall", "arg", "tcsaflush", "usleep"})
    counts[W(w)] = 10;
  counts[W("замок")] = 2;   // rare: a far slip from it is no likely guess
  counts[W("затрат")] = 3;  // rare as one of two words a blank lost would make
  counts[W("нее")] = 55;
  counts[W("в")] = 5000;
  counts[W("слова")] = 1000;  // more frequent than its neighbour слава
  counts[W("слава")] = 5;
  counts[W("сделать")] = 50;
  data.SetCounts(std::move(counts));
  data.SetCorrections({{W(" тахих "), W(" таких ")}});
  return data;
}

struct Row {
  const char* name;
  FindingKind kind;
  const char* line;      // UTF-8; the finding's place is `fragment` in it
  const char* fragment;  // where the finding stands (the first occurrence); its text for a dictionary hit
  const char* text;      // the first replacement; "" for none
  const char* replaced;  // what the first replacement covers in the line
};

// What `suggester` gives for the finding `row` places at its fragment (the
// first occurrence in its line): no replacement when `row.text` is empty,
// else that first replacement over `row.replaced`.
void ExpectFirstReplacement(Suggester& suggester, const Row& row) {
  SCOPED_TRACE(row.name);
  const std::string line = W(row.line);
  Finding f;
  f.kind = row.kind;
  f.fragment = W(row.fragment);
  const std::size_t at = line.find(f.fragment);
  ASSERT_NE(at, std::string::npos);
  f.column = static_cast<int>(at) + 1;
  f.length = static_cast<int>(f.fragment.size());
  std::vector<Replacement> out;
  suggester.Suggest(line, f, &out);
  if (std::string(row.text).empty()) {
    EXPECT_TRUE(out.empty()) << U(out.front().text);
    return;
  }
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(U(out.front().text), row.text);
  EXPECT_EQ(U(line.substr(static_cast<std::size_t>(out.front().column - 1),
                          static_cast<std::size_t>(out.front().length))),
            row.replaced);
}

TEST(SuggestTest, FirstReplacementOfEachSource) {
  const Row rows[] = {
      {"latin_in_cyrillic", FindingKind::kLatinInsideCyrillic, "Пpивет, мир", "Пpи", "Привет", "Пpивет"},
      // A name's small-letter form is no word of the lexicon: a slip of it
      // ("Иванов", a letter lost) must not win over the letter put back.
      {"latin_in_a_name", FindingKind::kLatinInsideCyrillic, "архитектора Ивaнова.", "вaн", "Иванова", "Ивaнова"},
      {"latin_word_read_as_cyrillic", FindingKind::kLatinReadAsCyrillic, "файл ТЕХТ готов", "ТЕХТ", "TEXT", "ТЕХТ"},
      {"digit_inside", FindingKind::kDigitInsideWord, "яркое с0лнце", "с0л", "солнце", "с0лнце"},
      {"digit_at_start", FindingKind::kDigitAtWordStart, "3десь нет", "3де", "здесь", "3десь"},
      {"digit_six", FindingKind::kDigitAtWordStart, "может 6ыть", "6ыт", "быть", "6ыть"},
      {"digit_at_end", FindingKind::kDigitAtWordEnd, "иду дом0й", "м0й", "домой", "дом0й"},
      {"number_glued_to_a_unit", FindingKind::kDigitAtWordStart, "груз 5кг", "5кг", "", ""},
      {"sound_confusion", FindingKind::kDictionaryMain, "надо зделать", "здел", "сделать", "зделать"},
      {"year_range", FindingKind::kYearRange, "в 1990 01995 годах", "1990 01995", "1990\xE2\x80\x93" "1995",
       "1990 01995"},
      {"year_range_glued", FindingKind::kYearRange, "в 191301914 годах", "191301914", "1913\xE2\x80\x93" "1914",
       "191301914"},
      {"zero_in_range", FindingKind::kLoneCharacter, "от 5 0 10 штук", "0", "\xE2\x80\x94", "0"},
      {"zero_between_words", FindingKind::kLoneCharacter, "говорить 0 том", "0", "о", "0"},
      {"zero_after_a_value", FindingKind::kLoneCharacter, "значение 0, иначе", "0", "", ""},
      {"latin_reading", FindingKind::kLatinReadAsCyrillic, "адрес МАС узла", "МАС", "MAC", "МАС"},
      {"latin_reading_with_capital_and_mixed", FindingKind::kUnknownWord, "пакет Оеbiап", "Оеbiап", "Debian",
       "Оеbiап"},
      {"latin_name_li_read_as_i", FindingKind::kUnknownWord, "ядро Ипих", "Ипих", "Linux", "Ипих"},
      {"latin_name_u_d_read_as_c_b", FindingKind::kUnknownWord, "протокол ЦБР", "ЦБР", "UDP", "ЦБР"},
      {"latin_name_fl_and_a_digit", FindingKind::kUnknownWord, "поле Яад5", "Яад5", "flags", "Яад5"},
      // How OCR reads Latin letters: a capital for a small one (Б for e,
      // Ш for i), one letter for two (Ц for ll), a digit kept after a name.
      {"latin_name_read_with_capitals", FindingKind::kUnknownWord, "пакет ОБеШап", "ОБеШап", "Debian", "ОБеШап"},
      {"latin_name_two_letters_read_as_one", FindingKind::kUnknownWord, "вызов пюскаЦ", "пюскаЦ", "mlockall",
       "пюскаЦ"},
      {"latin_name_small_first_letter", FindingKind::kUnknownWord, "вызов иЗеер", "иЗеер", "usleep", "иЗеер"},
      {"latin_name_with_digits_after", FindingKind::kUnknownWord, "аргумент аге3", "аге3", "arg3", "аге3"},
      {"latin_capitals_in_a_line", FindingKind::kCapitalsInsideLine, "флаг ТСЗАРЦОЗН", "ТСЗАРЦОЗН", "TCSAFLUSH",
       "ТСЗАРЦОЗН"},
      {"lone_letter_read_for_a_russian_one", FindingKind::kLoneCharacter, "он б доме", "б", "в", "б"},
      {"lone_letter_no_russian_word", FindingKind::kLoneCharacter, "длины п.", "п", "n", "п"},
      // A word of Cyrillic letters only that looks right in itself (a form
      // the model has met) gets no Latin reading.
      {"latin_reading_of_a_known_form", FindingKind::kUnknownWord, "он-лайн сервисы", "лайн", "", ""},
      // Nor a capitalised word after an initial: a surname (Уэа, not Usa).
      {"latin_reading_of_a_surname", FindingKind::kUnknownWord, "и Робертом К. Уэа из", "Уэа", "", ""},
      {"latin_reading_of_a_surname_before_a_bracket", FindingKind::kUnknownWord, "и Робертом К. Уэа (Robert",
       "Уэа", "", ""},
      {"unlikely_slip_of_a_rare_word", FindingKind::kUnknownWord, "это замоэк", "замоэк", "", ""},
      {"rare_parts_are_no_lost_blank", FindingKind::kUnknownWord, "это затратнее", "затратнее", "", ""},
      {"glued_name_not_split", FindingKind::kUnknownWord, "окно НастройкиПоиск", "НастройкиПоиск", "", ""},
      {"repeat", FindingKind::kRepeat, "и и всё", "и и", "и", "и и"},
      {"repeat_pair", FindingKind::kRepeat, "как бы как бы так", "как бы как бы", "как бы", "как бы как бы"},
      {"correction", FindingKind::kDictionaryMain, "много тахих слов", " тахих ", "таких", "тахих"},
      {"ocr_l_read_as_p", FindingKind::kUnknownWord, "примерно прибпизительно", "прибпизительно",
       "приблизительно", "прибпизительно"},
      {"ocr_sh_read_as_i", FindingKind::kUnknownWord, "один иаг", "иаг", "шаг", "иаг"},
      {"ocr_shch_read_as_two", FindingKind::kUnknownWord, "большая ицука", "ицука", "щука", "ицука"},
      {"typing_added_letter", FindingKind::kUnknownWord, "это поможнет", "поможнет", "поможет", "поможнет"},
      {"ocr_two_for_one", FindingKind::kUnknownWord, "это сообщеиие", "сообщеиие", "сообщение", "сообщеиие"},
      {"frequency_decides", FindingKind::kUnknownWord, "эти слова слрва", "слрва", "слова", "слрва"},
      {"lost_blank", FindingKind::kUnknownWord, "файл надиске", "надиске", "на диске", "надиске"},
      {"added_blank", FindingKind::kUnknownWord, "его примен ение", "примен", "применение", "примен ение"},
      {"capital_word_kept_capital", FindingKind::kUnknownWord, "Прибпизительно так", "Прибпизительно",
       "Приблизительно", "Прибпизительно"},
      {"capitals_inside_line", FindingKind::kCapitalsInsideLine, "его ВЫЗОВ здесь", "ВЫЗОВ", "вызов", "ВЫЗОВ"},
      // A lone period or comma may be the text's own (клавишу . или): none;
      // a lone apostrophe is a speck.
      {"lone_period_kept", FindingKind::kLoneSpeck, "слово . другое", ".", "", ""},
      {"lone_comma_kept", FindingKind::kLoneSpeck, "смотрите , чтобы", ",", "", ""},
      {"lone_apostrophe", FindingKind::kLoneSpeck, "слово ' другое", "'", "", " '"},
      {"period_glued_to_a_capital", FindingKind::kPeriodBeforeSmall, "пользователя.Процесс может", ".", ". ", "."},
      // Text that is right in itself gets none: capitals whose small letters
      // look different, a lone capital, another form of a known stem, a
      // Latin word the model knows, a 0 before a verb, a repeat across a
      // bracket or before a hyphen.
      {"capitals_of_other_shapes", FindingKind::kCapitalsInsideLine, "гарантиями КОММЕРЧЕСКОЙ ценности",
       "КОММЕРЧЕСКОЙ", "", ""},
      {"lone_capital_inside_line", FindingKind::kCapitalsInsideLine, "языка С в", "С", "", ""},
      {"form_of_a_known_stem", FindingKind::kUnknownWord, "обновления кэшей базы", "кэшей", "", ""},
      {"latin_word_the_model_knows", FindingKind::kLatinLookalikeWord, "значения mem и", "mem", "", ""},
      {"latin_lookalike_word", FindingKind::kLatinLookalikeWord, "о mom речь", "mom", "том", "mom"},
      {"zero_before_a_verb", FindingKind::kLoneCharacter, "семафора 0 станет", "0", "", ""},
      {"repeat_across_a_bracket", FindingKind::kRepeat, "родителю (родителю только", "родителю (родителю", "", ""},
      {"repeat_before_a_hyphen", FindingKind::kRepeat, "думаете, что что-то", "что что", "", ""},
      {"unknown_with_no_neighbour", FindingKind::kUnknownWord, "это ъъъъъ", "ъъъъъ", "", ""},
      {"bracket_has_none", FindingKind::kBrackets, "(а", "(", "", ""},
  };
  const SuggestData data = SmallModel();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Suggester suggester(data, nullptr);
    const std::string line = W(row.line);
    const std::string fragment = W(row.fragment);
    Finding f;
    f.kind = row.kind;
    f.fragment = fragment;
    const std::size_t at = line.find(fragment.front() == ' ' ? fragment.substr(1, fragment.size() - 2) : fragment);
    ASSERT_NE(at, std::string::npos);
    f.column = static_cast<int>(at) + 1;
    f.length = static_cast<int>(fragment.front() == ' ' ? fragment.size() - 2 : fragment.size());
    if (row.kind == FindingKind::kBrackets) f.column = 0;
    if (row.kind == FindingKind::kRepeat) f.fragment = W(row.text);  // the checker's: the words once
    std::vector<Replacement> out;
    suggester.Suggest(line, f, &out);
    if (std::string(row.text).empty() && std::string(row.replaced).empty()) {
      EXPECT_TRUE(out.empty()) << U(out.front().text);
      continue;
    }
    if (out.empty()) {
      ADD_FAILURE() << "no replacement";
      continue;
    }
    EXPECT_EQ(U(out.front().text), row.text);
    EXPECT_EQ(U(line.substr(static_cast<std::size_t>(out.front().column - 1),
                            static_cast<std::size_t>(out.front().length))),
              row.replaced);
    EXPECT_LE(out.size(), kMaxReplacements);
  }
}

// With hunspell-ru: a capitalised word inside a sentence may be a name, so
// a guess for it must be a word the model has met; at a sentence's start
// (an initial ends none) the lexicon's words still count. Two words the
// model knows glued at a capital are a name made on purpose.
TEST(SuggestTest, GuessesForNamesNeedTheModel) {
  Lexicon lexicon;
  if (!lexicon.ok()) GTEST_SKIP() << "hunspell-ru is not installed";
  SuggestData data;
  std::unordered_map<std::string, std::int64_t> counts;
  for (const char* w : {"приблизительно", "файл", "экспорт", "клавиш", "ввод"}) counts[W(w)] = 10;
  counts[W("файлэкспорт")] = 2;  // the glued name in small letters, met as it is
  counts[W("клавишввод")] = 2;
  data.SetCounts(std::move(counts));
  const Row rows[] = {
      {"name_inside_a_sentence", FindingKind::kUnknownWord, "написанного Тимом Томпсоном", "Тимом", "", ""},
      {"dictionary_hit_on_a_name", FindingKind::kDictionaryMain, "написанного Тимом Томпсоном", "Тимом", "", ""},
      {"after_an_initial", FindingKind::kUnknownWord, "и Робертом К. Уэа из", "Уэа", "", ""},
      // Томом (и read for о, an OCR pair) before Типом (a keyboard slip).
      {"at_a_sentence_start", FindingKind::kUnknownWord, "Так. Тимом", "Тимом", "Томом", "Тимом"},
      {"guess_the_model_has", FindingKind::kUnknownWord, "это Прибпизительно так", "Прибпизительно",
       "Приблизительно", "Прибпизительно"},
      {"glued_known_words", FindingKind::kCapitalInsideWord, "выбрав ФайлЭкспорт в", "ФайлЭкспорт", "", ""},
      {"glued_known_words_small", FindingKind::kCapitalInsideWord, "комбинации клавишВвод.", "клавишВвод", "", ""},
  };
  SuggestBudget budget;
  budget.hunspell = false;
  for (const Row& row : rows) {
    Suggester suggester(data, &lexicon, budget);
    ExpectFirstReplacement(suggester, row);
  }
}

// A word of Cyrillic letters only whose letter triples are Russian's, away
// from code, could be a name as well (Ватсон, РуВим): it gets a Latin
// reading only with no slip beyond the look-alikes; a word no Russian has
// (Ипих, ехес) still gets its reading. The model here has enough forms to
// tell which triples Russian has, those of the names among them.
TEST(SuggestTest, LatinReadingsOfWordsThatCouldBeRussian) {
  std::unordered_map<std::string, std::int64_t> counts;
  for (int n = 0; n < 1024; ++n) {
    std::string w;
    for (int bit = 0; bit < 10; ++bit) w += (n >> bit & 1) ? "б" : "а";
    counts[W(w.c_str())] = 2;
  }
  for (const char* w : {"вата", "братство", "отсохнуть", "сон", "рука", "струве", "увидеть", "вим", "batch", "forum",
                        "linux", "exec"})
    counts[W(w)] = 10;
  SuggestData data;
  data.SetCounts(std::move(counts));
  ASSERT_TRUE(data.TellsRussianTriples());
  const Row rows[] = {
      {"name_read_with_a_slip", FindingKind::kUnknownWord, "доктор Ватсон сказал", "Ватсон", "", ""},
      {"glued_name_read_with_a_slip", FindingKind::kCapitalInsideWord, "в редакторе РуВим", "РуВим", "", ""},
      {"capitalised_word_no_russian_has", FindingKind::kUnknownWord, "ядро Ипих", "Ипих", "Linux", "Ипих"},
      {"small_word_no_russian_has", FindingKind::kUnknownWord, "вызов ехес", "ехес", "exec", "ехес"},
  };
  for (const Row& row : rows) {
    Suggester suggester(data, nullptr);
    ExpectFirstReplacement(suggester, row);
  }
}

TEST(SuggestTest, NoReplacementRepeatsTheTextItReplaces) {
  const SuggestData data = SmallModel();
  Suggester suggester(data, nullptr);
  // стол is known and one slip from слон and стон: they may come, стол itself not.
  const std::string line = W("на стол");
  Finding f;
  f.kind = FindingKind::kUnknownWord;
  f.column = 4;
  f.length = 4;
  std::vector<Replacement> out;
  suggester.Suggest(line, f, &out);
  for (const Replacement& r : out) EXPECT_NE(U(r.text), "стол");
}

// With hunspell-ru: a variant the frequency model lacks is taken when the
// lexicon knows it, until the run's questions to the lexicon are spent.
TEST(SuggestTest, LexiconKnowsWhatTheModelLacksWithinTheBudget) {
  Lexicon lexicon;
  if (!lexicon.ok()) GTEST_SKIP() << "hunspell-ru is not installed";
  SuggestData empty;
  const std::string line = W("примерно прибпизительно");
  Finding f;
  f.kind = FindingKind::kUnknownWord;
  f.column = 10;
  f.length = 14;
  std::vector<Replacement> out;
  SuggestBudget budget;
  budget.hunspell = false;
  Suggester asked(empty, &lexicon, budget);
  asked.Suggest(line, f, &out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(U(out.front().text), "приблизительно");
  budget.lexicon_questions = 0;
  Suggester spent(empty, &lexicon, budget);
  spent.Suggest(line, f, &out);
  EXPECT_TRUE(out.empty()) << U(out.front().text);
}

// A Latin name read in Cyrillic gets its reading until the run's steps of
// the search for Latin readings are spent.
TEST(SuggestTest, LatinReadingsWithinTheRunsSteps) {
  const SuggestData data = SmallModel();
  const std::string line = W("пакет ОБеШап");
  Finding f;
  f.kind = FindingKind::kLatinReadAsCyrillic;
  f.column = 7;
  f.length = 6;
  std::vector<Replacement> out;
  Suggester asked(data, nullptr);
  asked.Suggest(line, f, &out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(U(out.front().text), "Debian");
  SuggestBudget budget;
  budget.latin_steps = 0;
  Suggester spent(data, nullptr, budget);
  spent.Suggest(line, f, &out);
  for (const Replacement& r : out) EXPECT_NE(U(r.text), "Debian");
}

struct CorrectionsRow {
  const char* name;
  const char* text;  // UTF-8
  std::vector<Correction> expected;
  const char* error;  // "" for none
};

TEST(SuggestTest, CorrectionsFileReader) {
  const CorrectionsRow rows[] = {
      {"two_rows_crlf", " тахих \t таких \r\nмопч\tмолч\r\n", {{W(" тахих "), W(" таких ")}, {W("мопч"), W("молч")}},
       ""},
      {"empty_lines_skipped", "\nабв\tабг\n\n", {{W("абв"), W("абг")}}, ""},
      {"empty_correction_deletes", "аа\t\n", {{W("аа"), ""}}, ""},
      {"no_tab", "абв\tабг\nабв абг\n", {}, "Ошибка в файле \"LumekCorrections.txt\", строка 2: нет табуляции между фрагментом и исправлением"},
      {"empty_fragment", "\tабг\n", {}, "Ошибка в файле \"LumekCorrections.txt\", строка 1: пустой фрагмент перед табуляцией"},
      {"two_tabs", "а\tб\tв\n", {}, "Ошибка в файле \"LumekCorrections.txt\", строка 1: вторая табуляция в строке"},
  };
  for (const CorrectionsRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Correction> out = {{"x", "y"}};
    const Status s = ParseCorrections(W(row.text), "LumekCorrections.txt", &out);
    if (std::string(row.error).empty()) {
      ASSERT_TRUE(s.ok()) << U(s.message());
      EXPECT_EQ(out, row.expected);
    } else {
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(U(s.message()), row.error);
      EXPECT_TRUE(out.empty());
    }
  }
}

// The Latin readings walk only along prefixes of the model's Latin words.
TEST(SuggestTest, LatinPrefixesOfTheModel) {
  SuggestData data;
  std::unordered_map<std::string, std::int64_t> counts = {{"linux", 10}, {"lib", 5}, {"flags", 3}, {W("дом"), 4}};
  // Enough words that the table's slots fill and collide.
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b) counts[std::string{'q', a, b}] = 2;
  data.SetCounts(std::move(counts));
  const struct {
    const char* prefix;  // UTF-8
    bool expected;
  } rows[] = {
      {"l", true},       {"li", true},      {"linux", true}, {"lib", true},  {"fl", true},  {"qzz", true},
      {"linuxx", false}, {"lix", false},    {"x", false},    {"qzzz", false}, {"д", false}, {"", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.prefix);
    EXPECT_EQ(data.LatinPrefix(W(row.prefix)), row.expected);
  }
  // A model that fails to load leaves no prefixes behind.
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "LumekFreq.txt", "linux\n");
  ASSERT_FALSE(data.Load(folder).ok());
  EXPECT_FALSE(data.LatinPrefix("li"));
}

// The lexicon is asked only about variants whose letter triples the model's
// Russian forms have; a model too small to tell lets every variant through.
TEST(SuggestTest, PlausiblyRussianByTheModelsLetterTriples) {
  // Every word of ten letters а and б: 1,024 forms.
  std::unordered_map<std::string, std::int64_t> counts;
  for (int n = 0; n < 1024; ++n) {
    std::string w;
    for (int bit = 0; bit < 10; ++bit) w += (n >> bit & 1) ? "б" : "а";
    counts[W(w.c_str())] = 2;
  }
  std::unordered_map<std::string, std::int64_t> fewer;
  for (int n = 0; fewer.size() + 1 < SuggestData::kFormsForTriples; ++n) fewer.insert(*std::next(counts.begin(), n));
  SuggestData data, small;
  data.SetCounts(std::move(counts));
  small.SetCounts(std::move(fewer));
  const struct {
    const char* word;  // UTF-8
    bool expected;
  } rows[] = {
      {"абба", true}, {"ааааааааааааа", true}, {"ббаааааааа", true},
      {"абв", false}, {"вб", false},  {"ёа", false},  // a letter no form has
      {"б", false},  // no form of one letter: a word's edges count
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(data.PlausiblyRussian(W(row.word)), row.expected);
    EXPECT_TRUE(small.PlausiblyRussian(W(row.word)));
  }
}

TEST(SuggestTest, LoadsBothFilesBesideTheDictionaries) {
  const std::string folder = test::MakeTempFolder();
  SuggestData data;
  ASSERT_TRUE(data.Load(folder).ok());  // neither file: no error, empty tables
  EXPECT_EQ(data.forms(), 0u);
  test::WriteFile(folder + "LumekFreq.txt", W("дом\t7\r\nслово\t12\n"));
  test::WriteFile(folder + "LumekCorrections.txt", W(" тахих \t таких \n"));
  ASSERT_TRUE(data.Load(folder).ok());
  EXPECT_EQ(data.Count(W("слово")), 12);
  EXPECT_EQ(data.Count(W("дом")), 7);
  ASSERT_NE(data.CorrectionOf(W(" тахих ")), nullptr);
  EXPECT_EQ(U(*data.CorrectionOf(W(" тахих "))), " таких ");

  test::WriteFile(folder + "LumekFreq.txt", W("дом\t7\nслово\n"));
  const Status s = data.Load(folder);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(U(s.message()), "Ошибка в файле \"LumekFreq.txt\", строка 2: нужны слово, табуляция и число");
  EXPECT_EQ(data.forms(), 0u);

  test::WriteFile(folder + "LumekFreq.txt", "");
  test::WriteFile(folder + "LumekCorrections.txt", W("без табуляции\n"));
  EXPECT_FALSE(data.Load(folder).ok());
}

}  // namespace
}  // namespace lumek
