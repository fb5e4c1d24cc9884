// Reading text line by line, and the conversions between UTF-8 and
// Windows-1251 at the edges.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/cp1251.h"
#include "support/text_lines.h"

namespace lumek {
namespace {

std::vector<std::string> ReadAll(const std::string& text) {
  std::istringstream in(text);
  TextLineReader reader(in);
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(&line)) lines.push_back(line);
  EXPECT_FALSE(reader.failed());
  EXPECT_FALSE(reader.Next(&line)) << "the end stays the end";
  return lines;
}

TEST(TextLineReaderTest, LineEnds) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } rows[] = {
      {"empty", "", {}},
      {"lf", "a\nb\n", {"a", "b"}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"last_line_without_lf", "a\nb", {"a", "b"}},
      {"lone_cr_dropped", "a\rb\r\n\rc", {"ab", "c"}},
      {"every_cr_dropped", "a\r\r\n", {"a"}},
      {"empty_lines_kept", "\n\r\n\nx", {"", "", "", "x"}},
      {"ctrl_z_at_line_start_ends", "a\n\x1A" "b\nc\n", {"a"}},
      {"ctrl_z_first_byte", "\x1A" "a\n", {}},
      {"ctrl_z_inside_kept", "a\x1A\nb\x1A" "c", {"a\x1A", "b\x1A" "c"}},
      {"blanks_kept", "  a \t\n", {"  a \t"}},
      {"cyrillic_bytes", "\xC0\xE0\xA8\n\xFF", {"\xC0\xE0\xA8", "\xFF"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ReadAll(r.text), r.lines);
  }
}

TEST(TextLineReaderTest, LinesAcrossReadBuffers) {
  const std::string long_line(200'000, 'x');
  const std::string a(65'535, 'a');
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } rows[] = {
      {"long_line", long_line + "\r\ny", {long_line, "y"}},
      {"long_last_line", "y\n" + long_line, {"y", long_line}},
      // With a 64 KiB buffer: CR and LF fall into two reads ...
      {"crlf_split", a + "\r\nb", {a, "b"}},
      // ... and a Ctrl-Z opens the second read.
      {"ctrl_z_after_split", a + "\n\x1A" + "b\n", {a}},
      {"ctrl_z_inside_after_split", a + "b\x1A" + "c", {a + "b\x1A" + "c"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ReadAll(r.text), r.lines);
  }
}

// A text with CRs and no LF (an old Mac file) is read with LineEnds::kCr;
// reading with kLf tells whether a text is such a text.
TEST(TextLineReaderTest, CrLineEnds) {
  const std::string a(65'535, 'a');
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> cr_lines;  // read with kCr
    bool cr_only;                       // after reading with kLf
  } rows[] = {
      {"cr_ends_lines", "a\rb\rc", {"a", "b", "c"}, true},
      {"empty_lines_kept", "a\r\rb\r", {"a", "", "b"}, true},
      {"cr_lf_one_end", "a\r\nb\r\n", {"a", "b"}, false},
      {"lf_alone_ends_too", "a\nb", {"a", "b"}, false},
      {"lf_after_cr_after_a_stray_cr", "a\rb\r\nc", {"a", "b", "c"}, false},
      {"ctrl_z_after_cr_ends", "a\r\x1A" "b\r", {"a"}, true},
      {"ctrl_z_inside_kept", "a\x1A\rb", {"a\x1A", "b"}, true},
      {"cr_lf_split_between_reads", a + "\r\nb", {a, "b"}, false},
      {"cr_at_a_read_end", a + "\rb", {a, "b"}, true},
      {"no_line_end", "abc", {"abc"}, false},
      {"empty", "", {}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::istringstream cr_in(r.text);
    TextLineReader cr_reader(cr_in, LineEnds::kCr);
    std::vector<std::string> lines;
    std::string line;
    while (cr_reader.Next(&line)) lines.push_back(line);
    EXPECT_EQ(lines, r.cr_lines);
    std::istringstream skip_in(r.text);
    TextLineReader skipper(skip_in, LineEnds::kCr);
    std::size_t skipped = 0;
    while (skipper.Skip()) ++skipped;
    EXPECT_EQ(skipped, r.cr_lines.size());
    for (const bool by_skip : {false, true}) {
      std::istringstream lf_in(r.text);
      TextLineReader lf_reader(lf_in);
      while (by_skip ? lf_reader.Skip() : lf_reader.Next(&line)) {
      }
      EXPECT_EQ(lf_reader.CrOnly(), r.cr_only) << (by_skip ? "Skip" : "Next");
    }
  }
}

TEST(ConversionTest, BothWays) {
  const struct {
    const char* utf8;
    const char* cp1251;
  } rows[] = {
      {"abc 123", "abc 123"},
      {"Ёё", "\xA8\xB8"},
      {"Аа Яя", "\xC0\xE0 \xDF\xFF"},
      {"№«»—–…€", "\xB9\xAB\xBB\x97\x96\x85\x88"},
      {"\u00A0§", "\xA0\xA7"},
      {"ЂђЎў", "\x80\x90\xA1\xA2"},
      {"\t\r\n\x1A", "\t\r\n\x1A"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.utf8);
    EXPECT_EQ(Utf8ToCp1251(r.utf8), r.cp1251);
    EXPECT_EQ(Cp1251ToUtf8(r.cp1251), r.utf8);
  }
}

TEST(ConversionTest, WhatWindows1251CannotHold) {
  const struct {
    const char* name;
    std::string utf8;
    std::string cp1251;
  } rows[] = {
      {"cjk", "a日b", "a?b"},
      {"emoji", "😀!", "?!"},
      {"latin_accent", "é", "?"},
      {"stray_continuation", "\x80" "a", "?a"},
      {"cut_by_ascii", "\xD0" "a", "?a"},
      {"cut_three_byte", "\xE2" "a", "?a"},
      {"cut_three_byte_late", "\xE2\x80" "a", "?a"},
      {"cut_at_end", "a\xE2\x80", "a?"},
      {"cut_by_cyrillic", "\xD0\xD0\x90", "?\xC0"},
      {"invalid_lead", "\xF8" "a", "?a"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Utf8ToCp1251(r.utf8), r.cp1251);
  }
  EXPECT_EQ(Cp1251ToUtf8("\x98"), "\uFFFD");
}

TEST(ConversionTest, EveryAssignedByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    if (b == 0x98) continue;
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(one)), one) << "byte " << b;
  }
  // The compile-time form agrees with the run-time one.
  constexpr auto kMessage = W1251("Не могу загрузить файл «Ёж» №1");
  EXPECT_EQ(kMessage.str(), Utf8ToCp1251("Не могу загрузить файл «Ёж» №1"));
}

}  // namespace
}  // namespace lumek
