// The paragraphs of a hard-wrapped text: which lines join and how, where a
// place of a joined paragraph lies in the file's own lines, and which texts
// the automatic choice takes for hard-wrapped.
#include "run/paragraphs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace lumek {
namespace {

using test::U;
using test::W;

// The paragraphs (UTF-8) that `lines` (UTF-8) make in `mode`, the lexicon
// knowing `known` (UTF-8; none: no lexicon).
std::vector<std::string> Paragraphs(ParagraphMode mode, const std::vector<std::string>& lines,
                                    const std::set<std::string>* known = nullptr) {
  KnowsWord knows;
  if (known != nullptr) knows = [known](std::string_view w) { return known->count(U(w)) != 0; };
  ParagraphJoiner joiner(mode, knows);
  std::vector<std::string> out;
  Paragraph p;
  for (const std::string& line : lines) {
    joiner.Add(W(line));
    while (joiner.Take(&p)) out.push_back(U(p.text));
  }
  joiner.End();
  while (joiner.Take(&p)) out.push_back(U(p.text));
  return out;
}

TEST(ParagraphJoiner, JoinsTheLinesUpToABlankLine) {
  const std::set<std::string> lexicon = {"северо-западный", "по-том", "потом", "кто-нибудь"};
  struct Row {
    const char* name;
    std::vector<std::string> lines;
    bool lexicon;
    std::vector<std::string> paragraphs;
  };
  const Row rows[] = {
      {"lines joined by one blank, blank lines alone",
       {"Он сказал (это было  ", "\tдавно), что", "", "Второй."},
       false,
       {"Он сказал (это было давно), что", "", "Второй."}},
      {"a word hyphenated at the line end joins without its hyphen",
       {"не будет пятилет-", "него плана"},
       false,
       {"не будет пятилетнего плана"}},
      {"blanks after the hyphen and before the rest do not matter",
       {"пятилет-  ", "  него"},
       false,
       {"пятилетнего"}},
      {"the lexicon keeps the hyphen of a word it knows only with it",
       {"на северо-", "западный берег"},
       true,
       {"на северо-западный берег"}},
      {"without the lexicon that hyphen goes",
       {"на северо-", "западный берег"},
       false,
       {"на северозападный берег"}},
      {"a word the lexicon knows without the hyphen too loses it",
       {"а по-", "том ушёл"},
       true,
       {"а потом ушёл"}},
      {"a hyphen inside the word's first part is kept around the join",
       {"кто-ни-", "будь"},
       false,
       {"кто-нибудь"}},
      {"a capital after the hyphen: a dash, joined by a blank",
       {"Москва -", "Петербург", "Северо-", "Запад"},
       false,
       {"Москва - Петербург Северо- Запад"}},
      {"a hyphen after a digit is no hyphenation",
       {"в 1990-", "е годы"},
       false,
       {"в 1990- е годы"}},
      {"a soft hyphen at the line end joins and goes",
       {"пятилет\xC2\xAD", "него"},
       false,
       {"пятилетнего"}},
      {"a Latin word hyphenated", {"the fol-", "lowing"}, false, {"the following"}},
      {"a line of blanks is a blank line", {"один", "   ", "два"}, false, {"один", "   ", "два"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Paragraphs(ParagraphMode::kBlank, r.lines, r.lexicon ? &lexicon : nullptr), r.paragraphs);
  }
}

TEST(ParagraphJoiner, LinesModeKeepsEveryLineAndALongBlockIsCut) {
  EXPECT_EQ(Paragraphs(ParagraphMode::kLines, {"пятилет-", "него", "", "x"}),
            (std::vector<std::string>{"пятилет-", "него", "", "x"}));
  std::vector<std::string> block(kMaxParagraphLines + 1, "слово");
  const std::vector<std::string> paragraphs = Paragraphs(ParagraphMode::kBlank, block);
  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_EQ(paragraphs.back(), "слово");
}

// The pieces of the place of `fragment` (UTF-8, its first occurrence in the
// paragraph's text) as LineStep finds them: its first and last byte through
// the paragraph's map to code points of the line as read.
std::vector<LinePiece> PiecesOfFragment(const Paragraph& p, const std::string& fragment) {
  const std::size_t at = p.text.find(W(fragment));
  EXPECT_NE(at, std::string::npos) << fragment;
  if (at == std::string::npos) return {};
  const std::size_t first = p.columns.Source(at);
  const std::size_t last = p.columns.Source(at + W(fragment).size() - 1);
  LineOrigin origin;
  origin.line_no = p.lines.front().line_no;
  if (p.lines.size() > 1) origin.joined = p.lines;
  return PiecesOf(origin, static_cast<int>(first) + 1, static_cast<int>(last - first) + 1);
}

TEST(ParagraphJoiner, PlacesGoBackToTheFileLines) {
  struct Row {
    const char* name;
    std::vector<std::string> lines;
    std::string fragment;  // of the joined text
    std::vector<LinePiece> pieces;
  };
  const Row rows[] = {
      {"on the first line", {"раз два", "три"}, "два", {{1, 5, 3}}},
      {"on the second line after its indent", {"раз", "\t  два три"}, "три", {{2, 8, 3}}},
      {"across the line end: the blanks around it are no piece's",
       {"мы в  ", "  в лес"},
       "в в",
       {{1, 4, 1}, {2, 3, 1}}},
      {"a hyphenated word: its hyphen is in the first piece", {"не пятилет-", "него"}, "пятилетнего",
       {{1, 4, 8}, {2, 1, 4}}},
      {"over three lines", {"а (б", "в", "г) д"}, "(б в г)", {{1, 3, 2}, {2, 1, 1}, {3, 1, 2}}},
      {"the third line of a paragraph after a blank line", {"x", "", "а б", "в"}, "в", {{4, 1, 1}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ParagraphJoiner joiner(ParagraphMode::kBlank, nullptr);
    for (const std::string& line : r.lines) joiner.Add(W(line));
    joiner.End();
    Paragraph p, found;
    bool have = false;
    while (joiner.Take(&p)) {
      if (!have && p.text.find(W(r.fragment)) != std::string::npos) {
        found = p;
        have = true;
      }
    }
    ASSERT_TRUE(have);
    EXPECT_EQ(PiecesOfFragment(found, r.fragment), r.pieces);
  }
}

TEST(ParagraphJoiner, PlacesCountTheCharactersOfTheLineAsRead) {
  // The second line was read with a combining mark after its first letter
  // (two code points for one byte of the text the checks see).
  const std::string as_read = "e\xCC\x81sli bы";
  OffsetMap columns;
  columns.Note(0, 0);
  columns.Note(1, 2);
  ParagraphJoiner joiner(ParagraphMode::kBlank, nullptr);
  joiner.Add(W("раз два"));
  joiner.Add(W("esli bы"), &as_read, &columns);
  joiner.End();
  Paragraph p;
  ASSERT_TRUE(joiner.Take(&p));
  EXPECT_EQ(p.as_read, "раз два " + as_read);
  EXPECT_EQ(PiecesOfFragment(p, "bы"), (std::vector<LinePiece>{{2, 7, 2}}));
  EXPECT_EQ(PiecesOfFragment(p, "два esli"), (std::vector<LinePiece>{{1, 5, 3}, {2, 1, 5}}));
}

std::vector<std::string_view> Views(const std::vector<std::string>& lines) {
  return std::vector<std::string_view>(lines.begin(), lines.end());
}

TEST(ParagraphJoiner, AutoTakesTheTextsThatLookHardWrapped) {
  // A paragraph of prose wrapped at about 60 characters, hyphenated.
  const std::vector<std::string> wrapped = {
      "Программа читает текст строка за строкой и проверяет каждую",
      "строку на типичные ошибки набора и распознавания: одиночные",
      "буквы, цифры внутри слов, смесь латиницы и кириллицы, непар-",
      "ные скобки и кавычки. Отчёт она записывает в отдельный файл,",
      "который затем открывается в текстовом редакторе для чтения.",
      "Сама программа ничего не исправляет.",
  };
  std::vector<std::string> book;
  for (int i = 0; i < 4; ++i) {
    book.insert(book.end(), wrapped.begin(), wrapped.end());
    book.push_back("");
  }
  std::vector<std::string> no_blank_lines;
  for (int i = 0; i < 20; ++i) no_blank_lines.insert(no_blank_lines.end(), wrapped.begin(), wrapped.end());
  std::string long_line;
  for (const std::string& l : wrapped) long_line += l + " ";
  const std::vector<std::string> one_per_line(8, long_line);
  const std::vector<std::string> poem = {
      "Мороз и солнце; день чудесный!", "Ещё ты дремлешь, друг прелестный,",
      "Пора, красавица, проснись:",      "Открой сомкнуты негой взоры",
      "Навстречу северной Авроры,",      "Звездою севера явись!",
  };
  const std::vector<std::string> dialogue = {
      "- Вы придёте завтра к нам на обед? - спросила она тихо.",
      "- Непременно приду, если ничто мне не помешает, - ответил он.",
      "- Мы будем ждать вас к шести часам вечера, не опаздывайте.",
      "- Благодарю вас, я буду вовремя, можете не сомневаться.",
      "- Тогда до завтра, и передайте поклон вашей матушке.",
      "- Обязательно передам, она будет рада это услышать.",
  };
  const std::vector<std::string> word_list = {"яблоко", "груша", "слива", "вишня", "абрикос", "персик", "апельсин"};
  struct Row {
    const char* name;
    std::vector<std::string> lines;
    bool wrapped;
  };
  const Row rows[] = {
      {"wrapped paragraphs between blank lines", book, true},
      {"one wrapped paragraph", wrapped, true},
      {"wrapped lines without blank lines", no_blank_lines, false},
      {"a paragraph per line", one_per_line, false},
      {"a poem", poem, false},
      {"dialogue of short paragraphs", dialogue, false},
      {"a list of words", word_list, false},
      {"too few lines to tell", {wrapped[0], wrapped[1], wrapped[2]}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> cp1251;
    for (const std::string& l : r.lines) cp1251.push_back(W(l));
    EXPECT_EQ(LooksHardWrapped(Views(cp1251)), r.wrapped);
    ParagraphJoiner joiner(ParagraphMode::kAuto, nullptr);
    for (const std::string& l : cp1251) joiner.Add(l);
    EXPECT_EQ(joiner.mode(), ParagraphMode::kAuto);  // the sample is not full yet
    joiner.End();
    EXPECT_EQ(joiner.mode(), r.wrapped ? ParagraphMode::kBlank : ParagraphMode::kLines);
  }
}

}  // namespace
}  // namespace lumek
