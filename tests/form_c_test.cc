// Form C: ToFormC against utf8proc_map, the reference whose reordering
// costs the square of a run of marks, and the long runs that made it hang.
#include "support/form_c.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/text_encoding.h"

namespace lumek {
namespace {

// Form C as utf8proc_map gives it; nothing for invalid UTF-8.
bool ReferenceFormC(std::string_view utf8, std::string* out) {
  utf8proc_uint8_t* composed = nullptr;
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()), static_cast<utf8proc_ssize_t>(utf8.size()),
                   &composed, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (n >= 0) out->assign(reinterpret_cast<const char*>(composed), static_cast<std::size_t>(n));
  std::free(composed);
  return n >= 0;
}

std::string Utf8(char32_t u) {
  std::string s;
  utf8proc_uint8_t bytes[4];
  const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(u), bytes);
  s.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
  return s;
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

TEST(FormC, KnownForms) {
  struct Row {
    const char* name;
    std::string in;
    std::string out;
  } rows[] = {
      {"ascii", "plain text", "plain text"},
      {"e with diaeresis is yo", "\xD0\xB5\xCC\x88", "\xD1\x91"},
      {"i with breve is short i", "\xD0\xB8\xCC\x86", "\xD0\xB9"},
      // The acute (class 230) goes after the grave below (220) and still
      // joins the a: marks of other classes do not block each other.
      {"marks of two classes reordered", "a\xCC\x81\xCC\x96", "\xC3\xA1\xCC\x96"},
      {"marks of one class keep their order", "a\xCC\x81\xCC\x80", "\xC3\xA1\xCC\x80"},
      {"precomposed letter with a mark of a lower class", "\xC3\xA1\xCC\x96", "\xC3\xA1\xCC\x96"},
      {"hangul jamo join", "\xE1\x84\x80\xE1\x85\xA1", "\xEA\xB0\x80"},
      {"singleton angstrom sign", "\xE2\x84\xAB", "\xC3\x85"},
      {"composition exclusion stays apart", "\xE0\xA5\x98", "\xE0\xA4\x95\xE0\xA4\xBC"},
      {"mark at the start", "\xCC\x81" "a", "\xCC\x81" "a"},
      {"NUL byte kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string out = "old";
    ASSERT_TRUE(ToFormC(r.in, &out));
    EXPECT_EQ(out, r.out);
  }
  std::string out = "kept";
  EXPECT_FALSE(ToFormC("ab\xCF\xF0", &out));
  EXPECT_EQ(out, "kept");
  EXPECT_FALSE(ToFormC("\xED\xA0\x80", &out)) << "a surrogate";
}

TEST(FormC, SameAsTheReferenceOnGeneratedText) {
  // Starters that compose, marks of many classes (some composing with the
  // letters, some not), Hangul, exclusions and singletons.
  const std::vector<char32_t> pool = {
      'a', 'e', 'o', 'A', ' ', 0x0430, 0x0435, 0x0438, 0x0415, 0x0418, 0x00E1, 0x00C5, 0x212B, 0x0958, 0x0344,
      0x0300, 0x0301, 0x0302, 0x0306, 0x0308, 0x030A, 0x0316, 0x0323, 0x0327, 0x0328, 0x0334, 0x0345, 0x05B0,
      0x0483, 0x0487, 0x093C, 0x1100, 0x1161, 0x11A8, 0xAC00, 0x1E0B, 0x1EA0, 0x0F73, 0x1D15E, 0xFB2C};
  std::mt19937 random(11);
  for (int n = 0; n < 20000; ++n) {
    // Now and then a run longer than the in-place sort takes.
    const std::size_t length = random() % 8 == 0 ? 20 + random() % 40 : random() % 12;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += Utf8(pool[random() % pool.size()]);
    std::string expected, got;
    ASSERT_TRUE(ReferenceFormC(text, &expected));
    ASSERT_TRUE(ToFormC(text, &got));
    ASSERT_EQ(got, expected) << "text " << n;
  }
}

// CharacterStarts follows Utf8LineToCp1251: one start per byte of the
// Windows-1251 line, then the code point count, also where form C changes
// the number of characters (a letter excluded from composition becomes
// two) or is not applied at all (a broken sequence anywhere in the line).
TEST(FormC, CharacterStartsFollowTheWindows1251Line) {
  struct Row {
    const char* name;
    std::string utf8;
    std::size_t characters;
    std::size_t code_points;
  } rows[] = {
      {"plain", "ab", 2, 2},
      {"a mark joins its letter", "e\xCC\x81x", 2, 3},
      {"an excluded letter becomes two", "a\xEF\xAC\xBB", 3, 2},
      // Found by fuzzing: with a broken byte the line is left as it is,
      // and the excluded letter stays one character.
      {"broken line keeps its code points", "\xFF" "a\xEF\xAC\xBB", 3, 3},
      // Found by fuzzing: a mark that form C splits in two, alone at the
      // start of the line or after a letter.
      {"a line that starts with a splitting mark", "\xCD\x84", 2, 1},
      {"a splitting mark then a letter", "\xCD\x84w", 3, 2},
      {"a letter then a splitting mark", "w\xCD\x84", 2, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string cp1251, normalized;
    Utf8LineToCp1251(r.utf8, &cp1251, &normalized);
    EXPECT_EQ(cp1251.size(), r.characters);
    const std::vector<std::size_t> starts = CharacterStarts(r.utf8);
    ASSERT_EQ(starts.size(), r.characters + 1);
    EXPECT_EQ(starts.back(), r.code_points);
    EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
  }
}

// A run of a million marks, the later ones of a lower class, so that each
// must pass all the others: utf8proc_map swapped neighbours for half a
// trillion steps. The line's two readings, as a text source and as the
// places of an annotated copy, end all the same.
TEST(FormC, LongRunsOfMarksEnd) {
  const std::size_t n = 500000;
  const std::string acute = Utf8(0x0301), grave_below = Utf8(0x0316);
  const std::string line = "\xD0\xB0" + Repeat(acute, n) + Repeat(grave_below, n) + " \xD0\xB1";
  std::string cp1251, normalized;
  Utf8LineToCp1251(line, &cp1251, &normalized);
  EXPECT_EQ(normalized, "\xD0\xB0" + Repeat(grave_below, n) + Repeat(acute, n) + " \xD0\xB1");
  EXPECT_EQ(cp1251.size(), 2 * n + 3);
  const std::vector<std::size_t> starts = CharacterStarts(line);
  ASSERT_EQ(starts.size(), 2 * n + 4);
  EXPECT_EQ(starts.back(), 2 * n + 3);
}

}  // namespace
}  // namespace lumek
