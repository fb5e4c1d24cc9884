// The shipped dictionary files: their format, and that the pattern lists
// leave correct words alone and still catch typical damage.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "spell/spell.h"
#include "support/cp1251.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::ReadFile;
using test::U;
using test::W;

const std::string kDictFolder = std::string(LUMEK_TESTDATA) + "/../../dict/";

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

bool IsSmall(unsigned char c) { return c == 0xB8 || c >= 0xE0; }
bool IsCapital(unsigned char c) { return c == 0xA8 || (c >= 0xC0 && c <= 0xDF); }
bool IsCyrillic(unsigned char c) { return IsSmall(c) || IsCapital(c); }

// Every line ends in CR LF, no entry is one the loader would skip or drop
// as a duplicate, and each list holds the kind of entry its search can find:
// the folded-line lists only small letters (a capital before a small letter
// would never match there), inner blanks nowhere.
TEST(DictionaryContentTest, FilesHaveTheShippedFormat) {
  struct Row {
    const char* name;
    bool small_only;  // letters must be small
    bool blanks_at_ends;
    size_t min_entries;
  };
  const Row rows[] = {
      {"LumekFast.dic", true, true, 50},    {"LumekMain.dic", true, true, 5000},
      {"LumekAdv.dic", true, true, 100},    {"LumekCase.dic", false, true, 3},
      {"LumekAbbr.dic", false, false, 20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string bytes = ReadFile(kDictFolder + row.name);
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(bytes.back(), '\n');
    std::set<std::string> folded;
    const std::vector<std::string> lines = Lines(bytes);
    EXPECT_GE(lines.size(), row.min_entries);
    for (const std::string& raw : lines) {
      ASSERT_FALSE(raw.empty());
      ASSERT_EQ(raw.back(), '\r') << U(raw);
      const std::string entry = raw.substr(0, raw.size() - 1);
      SCOPED_TRACE(U(entry));
      ASSERT_FALSE(entry.empty());
      std::string core = entry;
      if (row.blanks_at_ends) {
        if (!core.empty() && core.front() == ' ') core.erase(0, 1);
        if (!core.empty() && core.back() == ' ') core.pop_back();
      }
      ASSERT_FALSE(core.empty());
      for (unsigned char c : core) {
        ASSERT_TRUE(IsCyrillic(c)) << "byte " << static_cast<int>(c);
        if (row.small_only) {
          ASSERT_TRUE(IsSmall(c));
        }
      }
      std::string lower;
      for (char c : entry) lower.push_back(ToLower(c));
      EXPECT_TRUE(folded.insert(lower).second) << "duplicate ignoring case";
      if (std::string(row.name) == "LumekAbbr.dic") {
        bool switch_found = false;
        for (size_t i = 1; i < entry.size(); ++i) {
          switch_found |= IsSmall(entry[i - 1]) && IsCapital(entry[i]);
        }
        EXPECT_TRUE(switch_found) << "no capital after a small letter";
      }
    }
  }
}

// A committed sample of correct word forms (frequent words of the corpus
// and forms of the word lists, with е and with ё, capitalised and not, in
// lines with punctuation) must pass the full check without a dictionary hit.
// The generator writes this sample from the words it filters every entry
// against, so it guards the committed files, not the generator;
// independent_text_test.cc checks text the generator never reads.
TEST(DictionaryContentTest, CorrectFormsAreNotHit) {
  LineChecker checker(kDictFolder);
  const std::vector<std::string> lines = Lines(ReadFile(std::string(LUMEK_TESTDATA) + "/dict/correct_forms.txt"));
  ASSERT_GT(lines.size(), 100u);
  int hits = 0;
  for (std::string line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const int result = checker.CheckLine(line, 3, 2);
    if (result != 0) {
      ADD_FAILURE() << U(line) << " -> " << U(checker.GetProblemText());
      if (++hits > 20) break;
    }
  }
}

// Damaged lines are caught by the entries named (each an entry of the list
// its level adds), the blanks of an entry keep it off correct words, the
// known mixed-case words are accepted by the case-switch rule, and terms
// that only the system's message catalogues or a prefix join show are left
// alone.
TEST(DictionaryContentTest, TypicalDamageIsCaughtByTheNamedEntries) {
  struct Row {
    const char* line;
    int level;
    const char* entry;  // nullptr: no finding at all
  };
  const Row rows[] = {
      {"Следующая групиа параметров", 3, "пиа "},          // п read as и: a word ending of the main list
      {"используется для нмпортирования", 3, "нмп"},       // и read as н
      {"по умопчанию не предусмотрен", 3, "мопч"},         // л read as п
      {"нажмите правой кнопкой мыщи", 3, "мыщ"},           // ш read as щ
      {"выберите нужный вам метдо", 3, "метд"},            // two letters swapped
      {"в тахих случаях", 3, " тахих "},                   // a whole wrong word of the main list
      {"последукяцих шагов", 2, "кя"},                     // ю read as кя: the fast list
      {"бщий доступ", 2, " бщ"},                           // a word start of the fast list ...
      {"общий доступ", 4, nullptr},                        // ... which leaves общий alone
      {"вставьте ККарты памяти", 2, " ККа"},               // a capital typed twice: the case list
      {"код ошибки ЕРЕВМ", 2, " ЕРЕВМ "},                  // EPERM read as Cyrillic: the case list
      {"нужный выбо", 3, nullptr},                         // a wrong word of the extended list ...
      {"нужный выбо", 4, " выбо "},                        // ... found at level 4 only
      {"Грузовики КамАЗ и СНиП", 4, nullptr},              // the abbreviation list
      {"объём в мебибайтах", 4, nullptr},                  // terms of the system's message catalogues ...
      {"скорость трекбола и данные семпла после релокации", 4, nullptr},
      {"незакоммиченные изменения", 4, nullptr},           // ... whose runs no list keeps
      {"неаутентифицированные пакеты", 4, nullptr},        // a join of не
  };
  LineChecker checker(kDictFolder);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.line) + " level " + std::to_string(row.level));
    const int result = checker.CheckLine(W(row.line), row.level, 2);
    if (row.entry == nullptr) {
      EXPECT_EQ(result, 0) << U(checker.ProblemText());
    } else {
      EXPECT_NE(checker.ProblemText().find(W(row.entry) + ";"), std::string::npos) << U(checker.ProblemText());
    }
  }
}

}  // namespace
}  // namespace lumek
