// The shipped lists against correct text that the dictionary generator
// never reads: word forms of aspell-ru and paragraphs of manpages-ru
// (drawn by dict/eval/independent.py, committed under data/independent).
// Only dictionary hits count here; the rules' findings are left out.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "spell/spell.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::ReadFile;
using test::U;

const std::string kDictFolder = std::string(LUMEK_TESTDATA) + "/../../dict/";
const std::string kFolder = std::string(LUMEK_TESTDATA) + "/independent/";

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) out.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// The entries of the lists that hit `line`, each as "[entry]" in UTF-8.
std::vector<std::string> DictionaryHits(LineChecker& checker, const std::string& line, int level) {
  checker.CheckLine(line, 1, 2);
  const std::string rules = checker.ProblemText();
  checker.CheckLine(line, level, 2);
  const std::string& all = checker.ProblemText();
  // The rules' findings come first; the list hits follow, each entry
  // ending in ';'.
  EXPECT_EQ(all.compare(0, rules.size(), rules), 0) << U(all);
  std::vector<std::string> out;
  std::string entry;
  for (char c : all.substr(rules.size())) {
    if (c == ';') {
      out.emplace_back(1, '[');
      out.back().append(U(entry)).push_back(']');
      entry.clear();
    } else {
      entry.push_back(c);
    }
  }
  return out;
}

// The entries known to hit correct text today: those of known_hits.txt
// ("[entry]", a tab, an example and the reason), and the correct forms that
// the extended list holds on purpose (rare_forms.txt) as whole words.
std::set<std::string> KnownHits() {
  std::set<std::string> out;
  for (const std::string& line : Lines(ReadFile(kFolder + "known_hits.txt"))) {
    if (line[0] == '#') continue;
    out.insert(line.substr(0, line.find('\t')));
  }
  for (const std::string& form : Lines(ReadFile(kFolder + "rare_forms.txt"))) {
    out.insert("[ " + U(form) + " ]");
  }
  return out;
}

// The number of hits may not rise above what today's lists give (level 2:
// case and fast lists; 3 adds the main list; 4 the extended one). Every hit
// of today is listed in known_hits.txt or rare_forms.txt; a new one is
// named in the failure.
TEST(IndependentTextTest, CorrectTextGivesNoMoreHitsThanKnown) {
  struct Row {
    const char* file;
    int level;
    std::size_t allowed;
  };
  const Row rows[] = {
      // The extended list's whole-word entries that are correct forms, at
      // level 4 only (rare_forms.txt: 218; all of them are in forms.txt).
      {"forms.txt", 2, 0},
      {"forms.txt", 3, 0},
      {"forms.txt", 4, 218},
      // Compounds (known_hits.txt): the main list leaves the runs across
      // their joins out, the extended list keeps them (подшрифтов,
      // метаинформацию).
      {"sentences.txt", 2, 0},
      {"sentences.txt", 3, 0},
      {"sentences.txt", 4, 2},
  };
  const std::set<std::string> known = KnownHits();
  LineChecker checker(kDictFolder);
  checker.SetCheckRepeats(false);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " level " + std::to_string(row.level));
    const std::vector<std::string> lines = Lines(ReadFile(kFolder + row.file));
    ASSERT_GE(lines.size(), 300u);
    std::size_t hits = 0;
    std::string unknown;
    for (const std::string& line : lines) {
      for (const std::string& hit : DictionaryHits(checker, line, row.level)) {
        ++hits;
        if (!known.contains(hit)) unknown += "\n" + hit + "\t" + U(line);
      }
    }
    EXPECT_LE(hits, row.allowed) << "hits not in known_hits.txt:" << unknown;
  }
}

}  // namespace
}  // namespace lumek
