// The deep mode's word tokens, found 64 bytes at a time, against the plain
// scan: runs of letters and digits, each marked all Cyrillic or all Latin.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "spell/deep.h"
#include "support/cp1251.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::W;

std::vector<DeepToken> PlainTokens(std::string_view w) {
  std::vector<DeepToken> out;
  const auto word_char = [](char c) { return IsCyrillic(c) || IsLatin(c) || IsDigit(c); };
  for (std::size_t i = 0; i < w.size();) {
    if (!word_char(w[i])) {
      ++i;
      continue;
    }
    DeepToken t{.first = i, .end = i, .cyrillic = true, .latin = true};
    for (; i < w.size() && word_char(w[i]); ++i) {
      t.cyrillic &= IsCyrillic(w[i]);
      t.latin &= IsLatin(w[i]);
    }
    t.end = i;
    out.push_back(t);
  }
  return out;
}

std::string Describe(std::string_view w, const std::vector<DeepToken>& tokens) {
  std::string out;
  for (const DeepToken& t : tokens) {
    out += "[" + std::to_string(t.first) + "," + std::to_string(t.end) + ")";
    out += t.cyrillic ? "c" : t.latin ? "l" : "m";
    out += " ";
  }
  return out + " of " + std::to_string(w.size()) + " bytes";
}

TEST(DeepTokens, AsThePlainScanFindsThem) {
  const std::string long_word(130, static_cast<char>(0xE0));
  struct Row {
    const char* name;
    std::string line;
  } rows[] = {
      {"empty", ""},
      {"blanks_only", "  "},
      {"words_of_both_scripts_and_digits", W(" Ёж и ёлка, file2 42 ab12 вдва ")},
      {"a_token_ending_at_the_first_block_end", std::string(60, ' ') + W("слов") + " x"},
      {"a_token_across_the_first_block_end", std::string(62, ' ') + W("словоформа") + " x"},
      {"a_token_from_a_block_start", std::string(64, ' ') + W("слово")},
      {"a_line_of_exactly_one_block_ending_in_a_token", std::string(59, ' ') + W("слово")},
      {"a_token_over_three_blocks", " " + long_word + "z "},
      {"a_mixed_token_across_a_block_end", std::string(63, ' ') + "a" + W("б") + "1"},
      {"bytes_next_to_the_classes", std::string("\x40\x41\x5a\x5b\x60\x61\x7a\x7b\x2f\x30\x39\x3a\xa7\xa8\xa9\xb7\xb8\xb9\xbf\xc0\xff\x80 ")},
  };
  std::vector<DeepToken> tokens;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DeepTokens(row.line, &tokens);
    EXPECT_EQ(Describe(row.line, tokens), Describe(row.line, PlainTokens(row.line)));
  }
  // Lines of every length up to a few blocks, of bytes of every class.
  std::mt19937 random(7);
  const std::string alphabet = std::string(" ,.-_\x01\x7f") + "aZ09" + W("аЯёЁ") + "\xa7\xb9\xbf\x98";
  for (int round = 0; round < 2000; ++round) {
    std::string line(random() % 200, ' ');
    for (char& c : line) c = alphabet[random() % alphabet.size()];
    SCOPED_TRACE(round);
    DeepTokens(line, &tokens);
    ASSERT_EQ(Describe(line, tokens), Describe(line, PlainTokens(line)));
  }
}

}  // namespace
}  // namespace lumek
