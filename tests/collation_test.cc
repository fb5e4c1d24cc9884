#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/word_list.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::U;
using test::W;

TEST(CollationTest, OrdersCasesAndCyrillicAlphabet) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"abc", "ABC", 0},        {"Дом", "дом", 0},        {"ёлка", "ЁЛКА", 0},
      {"ab", "abc", -1},        {"abc", "abd", -1},       {"z", "а", -1},
      {"е", "ё", -1},           {"ё", "ж", -1},           {"ёж", "жа", -1},
      {"я", "ж", 1},            {"1", "a", -1},           {" a", "a", -1},
      {"елка", "ёлка", -1},     {"Z", "[", 1},  // folded z (0x7A) ranks after [ (0x5B)
      {"\xC2\xAB", "a", 1},     // « (0xAB) ranks by its code, after Latin
      {"\xC2\xAB", "а", -1},    // but before every Cyrillic letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const int r = CompareFolded(W(c.a), W(c.b));
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
    const int back = CompareFolded(W(c.b), W(c.a));
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
}

TEST(SortedWordListTest, KeepsFirstSpellingAndSortsByCollation) {
  SortedWordList list;
  for (const char* w : {"дом", "Ёж", "ДОМ", "abc", "ель", "ёж", "Жук", "ABC", "яма"})
    list.Add(W(w));
  std::vector<std::string> got;
  for (const auto& e : list) got.push_back(U(e));
  EXPECT_EQ(got, (std::vector<std::string>{"abc", "дом", "ель", "Ёж", "Жук", "яма"}));
  EXPECT_TRUE(list.Contains(W("ЯМА")));
  EXPECT_TRUE(list.Remove(W("Дом")));
  EXPECT_FALSE(list.Contains(W("дом")));
  EXPECT_FALSE(list.Remove(W("дом")));
}

}  // namespace
}  // namespace lumek
