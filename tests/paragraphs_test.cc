// The paragraphs of a hard-wrapped text: which lines join and how, where a
// place of a joined paragraph lies in the file's own lines, and which texts
// the automatic choice takes for hard-wrapped.
#include "run/paragraphs.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "spell/lexicon.h"
#include "tests/test_util.h"

namespace lumek {

void PrintTo(const LinePiece& p, std::ostream* os) { *os << p.line << ':' << p.column << '+' << p.length; }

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
  // Long lines: a paragraph ends before the line that would take it past
  // its bytes; a line longer than that alone is a paragraph.
  const std::string line(kMaxParagraphBytes / 4, 'x');
  const std::vector<std::string> long_lines =
      Paragraphs(ParagraphMode::kBlank, {line, line, line, line, line, std::string(kMaxParagraphBytes + 1, 'y'), "z"});
  ASSERT_EQ(long_lines.size(), 4u);
  EXPECT_EQ(long_lines[0], line + " " + line + " " + line);
  EXPECT_EQ(long_lines[1], line + " " + line);
  EXPECT_EQ(long_lines[2].size(), kMaxParagraphBytes + 1);
  EXPECT_EQ(long_lines[3], "z");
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

// On generated lines: every byte of a paragraph's text goes back, through
// its map and PiecesOf, to the same character of one of the lines it was
// made of, but the blanks put in for line ends and those at a line's ends
// (which no place covers), which go back to none.
TEST(ParagraphJoiner, EveryByteOfAParagraphGoesBackToItsCharacter) {
  std::mt19937 random(20270103);
  const std::string alphabet = W("аб-Б(1 ") + "\t";
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> lines(1 + random() % 12);
    for (std::string& line : lines) {
      const std::size_t length = random() % 4 == 0 ? 0 : random() % 10;
      for (std::size_t i = 0; i < length; ++i) line += alphabet[random() % alphabet.size()];
    }
    SCOPED_TRACE(U(lines[0]));
    ParagraphJoiner joiner(ParagraphMode::kBlank, nullptr);
    for (const std::string& line : lines) joiner.Add(line);
    joiner.End();
    Paragraph p;
    std::int64_t next_line = 1;
    while (joiner.Take(&p)) {
      ASSERT_EQ(p.lines.front().line_no, next_line);
      next_line = p.lines.back().line_no + 1;
      LineOrigin origin;
      origin.line_no = p.lines.front().line_no;
      if (p.lines.size() > 1) origin.joined = p.lines;
      for (std::size_t b = 0; b < p.text.size(); ++b) {
        const std::vector<LinePiece> pieces = PiecesOf(origin, static_cast<int>(p.columns.Source(b)) + 1, 1);
        ASSERT_EQ(pieces.size(), 1u);
        const LinePiece& at = pieces.front();
        if (at.length == 0) {
          // A line end, or a blank at a line's end, which no place covers.
          EXPECT_TRUE(p.text[b] == ' ' || p.text[b] == '\t') << b;
          continue;
        }
        ASSERT_GE(at.line, 1);
        ASSERT_LE(static_cast<std::size_t>(at.line), lines.size());
        const std::string& line = lines[static_cast<std::size_t>(at.line - 1)];
        ASSERT_LE(static_cast<std::size_t>(at.column), line.size());
        EXPECT_EQ(line[static_cast<std::size_t>(at.column - 1)], p.text[b]) << b;
      }
    }
    EXPECT_EQ(next_line, static_cast<std::int64_t>(lines.size()) + 1);
  }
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

const std::string kData = std::string(LUMEK_TESTDATA) + "/";
const std::string kDict = "--dict-dir " + test::Quote(kData + "check/dict");
const std::string kWrapped = kData + "paragraphs/wrapped.txt";
const std::string kUnwrapped = kData + "paragraphs/unwrapped.txt";

test::CliResult Cli(const std::string& args) { return test::RunProgram(LUMEK_CLI, args); }

// The lines of a UTF-8 text, each as its code points.
std::vector<std::u32string> CodePointLines(const std::string& text) {
  std::vector<std::u32string> lines(1);
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    if (c == U'\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

std::u32string WithoutBlanksAndHyphens(const std::u32string& s) {
  std::u32string out;
  for (const char32_t c : s)
    if (c != U' ' && c != U'-') out += c;
  return out;
}

std::vector<nlohmann::json> JsonOf(const std::string& out, const char* type) {
  std::vector<nlohmann::json> objects;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (j["type"] == type) objects.push_back(std::move(j));
  }
  return objects;
}

bool IsBracketOrQuote(const std::string& kind) {
  return kind == "brackets" || kind == "odd-quotes" || kind == "lone-quote";
}

// The hard-wrapped text read as paragraphs gives what the same text with a
// paragraph a line gives: the same report, the same `lines` output, the
// same findings, each placed on the file's own lines.
TEST(ParagraphsOfAText, AHardWrappedTextIsCheckedAsItsParagraphs) {
  const std::string folder = test::MakeTempFolder();
  std::vector<std::string> sets = {"", "--set rbRepWord1=1 --set cbSymbBeginEnd=1", "--set rbAdv=1 --set rbKol1=1"};
  if (Lexicon().ok()) sets.push_back("--deep");
  for (const std::string& set : sets) {
    SCOPED_TRACE(set);
    const test::CliResult wrapped = Cli("check --quiet " + kDict + " " + set + " --paragraphs auto --report " +
                                        test::Quote(folder + "wrapped.doc") + " " + test::Quote(kWrapped));
    const test::CliResult unwrapped = Cli("check --quiet " + kDict + " " + set + " --report " +
                                          test::Quote(folder + "unwrapped.doc") + " " + test::Quote(kUnwrapped));
    ASSERT_EQ(wrapped.status, 0) << wrapped.err;
    ASSERT_EQ(unwrapped.status, 0) << unwrapped.err;
    EXPECT_EQ(test::ReadFile(folder + "wrapped.doc"), test::ReadFile(folder + "unwrapped.doc"));
  }
  std::string lines_wrapped, lines_unwrapped;
  const std::string lines = test::Quote(LUMEK_CLI) + " lines " + kDict + " --context 3 ";
  ASSERT_EQ(test::RunCommand(lines + "--paragraphs auto < " + test::Quote(kWrapped), &lines_wrapped), 0);
  ASSERT_EQ(test::RunCommand(lines + "< " + test::Quote(kUnwrapped), &lines_unwrapped), 0);
  EXPECT_EQ(lines_wrapped, lines_unwrapped);
  EXPECT_NE(lines_wrapped, "");

  const std::string json_args = "check --quiet " + kDict + " --report /dev/null --format json ";
  const test::CliResult as_lines = Cli(json_args + test::Quote(kWrapped));
  const test::CliResult as_paragraphs = Cli(json_args + "--paragraphs auto " + test::Quote(kWrapped));
  const test::CliResult one_a_line = Cli(json_args + test::Quote(kUnwrapped));
  const std::vector<nlohmann::json> before = JsonOf(as_lines.out, "finding");
  const std::vector<nlohmann::json> after = JsonOf(as_paragraphs.out, "finding");
  const std::vector<nlohmann::json> reference = JsonOf(one_a_line.out, "finding");
  // Read line by line, the text has brackets and quotes that close on the
  // next line; as paragraphs, only those of the text itself.
  const auto brackets_and_quotes = [](const std::vector<nlohmann::json>& findings) {
    int n = 0;
    for (const nlohmann::json& f : findings) n += IsBracketOrQuote(f["kind"]) ? 1 : 0;
    return n;
  };
  EXPECT_GT(brackets_and_quotes(before), brackets_and_quotes(after));
  ASSERT_EQ(after.size(), reference.size());
  const std::vector<std::u32string> file_lines = CodePointLines(test::ReadFile(kWrapped));
  for (std::size_t i = 0; i < after.size(); ++i) {
    const nlohmann::json& f = after[i];
    SCOPED_TRACE(f.dump());
    EXPECT_EQ(f["kinds"], reference[i]["kinds"]);
    const std::u32string fragment = CodePointLines(f["fragment"].get<std::string>()).front();
    EXPECT_EQ(WithoutBlanksAndHyphens(fragment),
              WithoutBlanksAndHyphens(CodePointLines(reference[i]["fragment"].get<std::string>()).front()));
    if (IsBracketOrQuote(f["kind"])) EXPECT_FALSE(f.contains("pieces"));
    if (f["column"].is_null()) continue;
    // Each piece is that part of the file's line; together they are the
    // fragment but for the line ends.
    nlohmann::json pieces = f.contains("pieces") ? f["pieces"] : nlohmann::json::array({f});
    EXPECT_EQ(pieces[0]["line"], f["line"]);
    EXPECT_EQ(pieces[0]["column"], f["column"]);
    EXPECT_EQ(pieces[0]["length"], f["length"]);
    std::u32string placed;
    for (const nlohmann::json& p : pieces) {
      const std::size_t line = p["line"].get<std::size_t>();
      ASSERT_LE(line, file_lines.size());
      placed += file_lines[line - 1].substr(p["column"].get<std::size_t>() - 1, p["length"].get<std::size_t>());
    }
    EXPECT_EQ(WithoutBlanksAndHyphens(placed), WithoutBlanksAndHyphens(fragment));
    if (!f.contains("pieces")) EXPECT_EQ(placed, fragment);
  }
  // gnu gives each finding's first piece, as json does.
  const test::CliResult gnu = Cli("check --quiet " + kDict + " --report /dev/null --format gnu --paragraphs auto " +
                                  test::Quote(kWrapped));
  std::istringstream gnu_lines(gnu.out);
  std::size_t i = 0;
  for (std::string line; std::getline(gnu_lines, line); ++i) {
    ASSERT_LT(i, after.size());
    std::string place = kWrapped + ":" + std::to_string(after[i]["line"].get<int>()) + ":";
    if (!after[i]["column"].is_null()) place += std::to_string(after[i]["column"].get<int>()) + ":";
    EXPECT_EQ(line.substr(0, place.size()), place);
  }
  EXPECT_EQ(i, after.size());
  // The summary counts the file's lines; a word of the appendix is on the
  // line its paragraph begins on.
  const nlohmann::json summary = JsonOf(as_paragraphs.out, "summary").at(0);
  EXPECT_EQ(summary["lines"], file_lines.size() - 1);  // the text ends in a line end
  std::vector<std::size_t> paragraph_starts;  // of the wrapped text, by paragraph
  for (std::size_t n = 0; n + 1 < file_lines.size(); ++n)
    if (!file_lines[n].empty() && (n == 0 || file_lines[n - 1].empty())) paragraph_starts.push_back(n + 1);
  const std::vector<nlohmann::json> appendix = JsonOf(as_paragraphs.out, "appendix");
  const std::vector<nlohmann::json> appendix_reference = JsonOf(one_a_line.out, "appendix");
  ASSERT_EQ(appendix.size(), appendix_reference.size());
  for (std::size_t k = 0; k < appendix.size(); ++k) {
    SCOPED_TRACE(appendix[k].dump());
    if (appendix[k]["line"].is_null()) continue;
    // unwrapped.txt has paragraph p on line 2p - 1.
    const std::size_t p = (appendix_reference[k]["line"].get<std::size_t>() + 1) / 2;
    ASSERT_LE(p, paragraph_starts.size());
    EXPECT_EQ(appendix[k]["line"], paragraph_starts[p - 1]);
  }
}

// gnu's COLUMN of a place on a later line of a paragraph counts from that
// line's start, its tab stops too; json's column counts that line's code
// points.
TEST(ParagraphsOfAText, GnuColumnsCountFromTheFileLinesStart) {
  const std::string text = test::MakeTempFolder() + "text.txt";
  test::WriteFile(text, W("Мы шли долго\n\tи там было сло3во\n"));
  const std::string args = "check --quiet " + kDict + " --report /dev/null --paragraphs blank ";
  const test::CliResult gnu = Cli(args + "--format gnu " + test::Quote(text));
  EXPECT_EQ(gnu.out.substr(0, text.size() + 7), text + ":2:22: ") << gnu.out;
  const std::vector<nlohmann::json> json = JsonOf(Cli(args + "--format json " + test::Quote(text)).out, "finding");
  ASSERT_FALSE(json.empty());
  EXPECT_EQ(json[0]["line"], 2);
  EXPECT_EQ(json[0]["column"], 15);
}

// A word hyphenated at a line's end keeps its hyphen when the deep mode's
// lexicon knows it with the hyphen and not without.
TEST(ParagraphsOfAText, TheDeepModesLexiconKeepsTheHyphenOfAWordItKnowsSo) {
  if (!Lexicon().ok()) GTEST_SKIP() << "hunspell-ru is not installed";
  const std::string text = test::MakeTempFolder() + "text.txt";
  test::WriteFile(text, "Мы шли на северо-\nзападный берег, а по-\nтом кто-ни-\nбудь пришёл в пятилет-\nнего дом.\n");
  const auto once_words = [&](const std::string& args) {
    std::set<std::string> words;
    const test::CliResult r = Cli("check --quiet " + kDict + " --report /dev/null --format json --paragraphs blank " +
                                  args + test::Quote(text));
    for (const nlohmann::json& a : JsonOf(r.out, "appendix"))
      if (a["kind"] == "once") words.insert(a["word"].get<std::string>());
    return words;
  };
  const std::set<std::string> deep = once_words("--deep ");
  for (const char* word : {"северо-западный", "потом", "кто-нибудь", "пятилетнего"}) {
    EXPECT_EQ(deep.count(word), 1u) << word;
  }
  EXPECT_EQ(deep.count("северозападный"), 0u);
  const std::set<std::string> plain = once_words("");
  EXPECT_EQ(plain.count("северозападный"), 1u);
  EXPECT_EQ(plain.count("северо-западный"), 0u);
}

}  // namespace
}  // namespace lumek
