// Texts in other encodings than Windows-1251: detection, form C, the
// stand-in for characters Windows-1251 lacks, standard input, and the
// report of every form of a text being the report of its Windows-1251 form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "app/cli.h"
#include "run/options.h"
#include "support/cp1251.h"
#include "support/ini.h"
#include "support/text_encoding.h"
#include "tests/document_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::ReadFile;
using test::RunCommand;
using test::W;
using test::WriteFile;

const std::string kData = std::string(LUMEK_TESTDATA) + "/check/";

using test::Quote;

// UTF-16 of UTF-8 text, written here rather than with the code under test.
std::string Utf16(std::string_view utf8, bool little_endian) {
  std::string out;
  const auto unit = [&](unsigned u) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += little_endian ? std::string{lo, hi} : std::string{hi, lo};
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    unsigned u = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) u = (u << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += 1 + static_cast<std::size_t>(extra);
    if (u >= 0x10000) {
      unit(0xD800 + ((u - 0x10000) >> 10));
      unit(0xDC00 + ((u - 0x10000) & 0x3FF));
    } else {
      unit(u);
    }
  }
  return out;
}

// Runs lumek-cli check on `path` with `args`; the report, or the status.
std::string Report(const std::string& path, const std::string& args = "", int* status = nullptr,
                   const std::string& input = "") {
  std::string out;
  const int s = RunCommand(Quote(LUMEK_CLI) + " check --quiet --report - --dict-dir " + Quote(kData + "dict") +
                               " --set rbAdv=1 --set cbSymbBeginEnd=1 " +
                               args + " " + Quote(path) + " 2>/dev/null" + (input.empty() ? "" : " <" + Quote(input)),
                           &out);
  if (status != nullptr) *status = s;
  return out;
}

// Every character Windows-1251 has (all codes but 0x98) in words, lines of
// sixteen, with a few words around them.
std::string EveryCharacterText() {
  std::string text;
  for (int row = 0; row < 16; ++row) {
    text += W("Строка ");
    for (int col = 0; col < 16; ++col) {
      const int b = row * 16 + col;
      if (b == 0 || b == 0x98 || b == '\n' || b == '\r' || b == 26) continue;
      text += static_cast<char>(b);
      if (col % 4 == 3) text += W(" слово");
    }
    text += W(" конец.\r\n");
  }
  return text;
}

TEST(TextEncoding, EveryFormOfATextHasTheReportOfItsWindows1251Form) {
  struct Text {
    const char* name;
    std::string cp1251;
  };
  const Text texts[] = {
      {"forms", ReadFile(kData + "forms.txt")},
      {"appendix", ReadFile(kData + "appendix.txt")},
      {"sample", ReadFile(std::string(LUMEK_TESTDATA) + "/../../samples/sad.txt")},
      {"every character", EveryCharacterText()},
  };
  const std::string folder = MakeTempFolder();
  for (const Text& t : texts) {
    SCOPED_TRACE(t.name);
    ASSERT_FALSE(t.cp1251.empty());
    WriteFile(folder + "cp1251.txt", t.cp1251);
    const std::string expected = Report(folder + "cp1251.txt");
    ASSERT_NE(expected, "");
    const std::string utf8 = Cp1251ToUtf8(t.cp1251);
    struct Form {
      const char* name;
      std::string bytes;
      const char* args;
    };
    const Form forms[] = {
        {"utf-8", utf8, ""},
        {"utf-8 with BOM", "\xEF\xBB\xBF" + utf8, ""},
        {"utf-16 LE", "\xFF\xFE" + Utf16(utf8, true), ""},
        {"utf-16 BE", "\xFE\xFF" + Utf16(utf8, false), ""},
        {"utf-16 LE without BOM, named", Utf16(utf8, true), "--encoding utf-16"},
        {"cp1251 named", t.cp1251, "--encoding cp1251"},
    };
    for (const Form& f : forms) {
      SCOPED_TRACE(f.name);
      WriteFile(folder + "form.txt", f.bytes);
      EXPECT_EQ(Report(folder + "form.txt", f.args), expected);
      EXPECT_EQ(Report("-", f.args, nullptr, folder + "form.txt"), expected) << "standard input";
    }
  }
}

// A character Windows-1251 lacks is one character that is no letter: the
// report is that of the same text with '§' (which no rule knows either) in
// its place, the '§' written as '?'. A decomposed letter is its composed form.
TEST(TextEncoding, CharactersWindows1251LacksCountOnceAsNonLetters) {
  struct Row {
    const char* name;
    std::string utf8;     // the text as read
    std::string stand_in; // the same in UTF-8 with '§' for each character lacked
  };
  const Row rows[] = {
      {"emoji inside a word", "Прив😀ет мир.\n", "Прив§ет мир.\n"},
      {"CJK between words", "Слово 中文 слово слово.\n", "Слово §§ слово слово.\n"},
      {"Greek letter after a capital", "Аβбв и Ωмега.\n", "А§бв и §мега.\n"},
      {"combining accent no letter takes", "вопро\xCC\x81с и ответ\n", "вопро§с и ответ\n"},
      {"decomposed й is й", "И\xCC\x86ошкар-Ола и\xCC\x86\n", "Йошкар-Ола й\n"},
      {"replacement character", "ab \xEF\xBF\xBD cd\n", "ab § cd\n"},
  };
  const std::string folder = MakeTempFolder();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteFile(folder + "utf8.txt", r.utf8);
    WriteFile(folder + "cp1251.txt", W(r.stand_in));
    const std::string expected = ReplaceAll(Report(folder + "cp1251.txt"), W("§"), "?");
    ASSERT_NE(expected, "");
    EXPECT_EQ(Report(folder + "utf8.txt"), expected);
    std::string cp1251, normalized;
    Utf8LineToCp1251(r.utf8, &cp1251, &normalized);
    EXPECT_EQ(ReplaceAll(cp1251, std::string(1, kStandIn), W("§")), W(r.stand_in));
  }
}

TEST(TextEncoding, Utf8ValidatorFindsTheFirstInvalidSequence) {
  struct Row {
    const char* name;
    std::vector<std::string> pieces;
    bool valid;
    std::uint64_t first_invalid;
    bool non_ascii;
  };
  const Row rows[] = {
      {"ascii", {"plain text\n"}, true, 0, false},
      {"cyrillic split between pieces", {"аб\xD0", "\xB2 где"}, true, 0, true},
      {"four-byte split three ways", {"x\xF0\x9F", "\x98", "\x80y"}, true, 0, true},
      {"windows-1251 bytes", {"abc\xCF\xF0\xE8"}, false, 3, true},
      {"overlong slash", {"ab\xC0\xAF"}, false, 2, true},
      {"overlong three-byte", {"\xE0\x80\xAF"}, false, 0, true},
      {"surrogate", {"ok \xED\xA0\x80"}, false, 3, true},
      {"above U+10FFFF", {"\xF4\x90\x80\x80"}, false, 0, true},
      {"stray continuation", {"12345678901\x80"}, false, 11, true},
      {"cut at the end", {"abc\xD0"}, false, 3, true},
      {"cut by ascii", {"ab\xE2\x80z"}, false, 2, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Utf8Validator v;
    for (const std::string& p : r.pieces) v.Feed(p);
    v.Finish();
    EXPECT_EQ(v.valid(), r.valid);
    if (!r.valid) {
      EXPECT_EQ(v.first_invalid(), r.first_invalid);
    }
    EXPECT_EQ(v.saw_non_ascii(), r.non_ascii);
  }
}

TEST(TextEncoding, InvalidUtf8IsAFailureNamingItsByte) {
  const std::string folder = MakeTempFolder();
  // Standard input is detected on its first megabyte: ASCII there, so
  // UTF-8, and the Windows-1251 byte after it is an error.
  std::string late(1 << 20, 'a');
  late += "\n\xCF\n";
  WriteFile(folder + "late.txt", late);
  WriteFile(folder + "early.txt", "\xEF\xBB\xBFok\n\xCF\xF0\n");
  struct Row {
    const char* name;
    std::string args;
    std::string input;
    const char* offset;
  };
  const Row rows[] = {
      {"named utf-8 file", "--encoding utf-8 " + Quote(folder + "early.txt"), "", "в байте 6 "},
      {"standard input after its sample", "-", folder + "late.txt", "в байте 1048577 "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string out;
    const std::string err = folder + "err";
    const int status = RunCommand(Quote(LUMEK_CLI) + " check --quiet --report " + Quote(folder + "r.doc") + " " +
                                      r.args + " 2>" + Quote(err) + (r.input.empty() ? "" : " <" + Quote(r.input)),
                                  &out);
    EXPECT_EQ(status, 1);
    EXPECT_NE(ReadFile(err).find(r.offset), std::string::npos) << ReadFile(err);
  }
  // Detected, the same bytes are Windows-1251.
  int status = -1;
  Report(folder + "early.txt", "--encoding cp1251", &status);
  EXPECT_EQ(status, 0);
}

TEST(TextEncoding, Koi8rIsReadByName) {
  const std::string folder = MakeTempFolder();
  // "Привет, мир: ёЁ" in KOI8-R, bytes written out by hand.
  WriteFile(folder + "koi8.txt", "\xF0\xD2\xC9\xD7\xC5\xD4, \xCD\xC9\xD2: \xA3\xB3\n");
  WriteFile(folder + "cp1251.txt", W("Привет, мир: ёЁ\n"));
  EXPECT_EQ(Report(folder + "koi8.txt", "--encoding koi8-r"), Report(folder + "cp1251.txt"));
}

TEST(TextEncoding, TheWindowTakesItsEncodingFromExtra) {
  struct Row {
    const char* name;
    const char* ini;
    TextEncoding expected;
  };
  const Row rows[] = {
      {"absent", "[Main]\r\nrbTXT=1\r\n", TextEncoding::kAuto},
      {"utf-16", "[Extra]\r\nEncoding=utf-16\r\n", TextEncoding::kUtf16},
      {"koi8-r in capitals", "[Extra]\r\nEncoding=KOI8-R\r\n", TextEncoding::kKoi8r},
      {"cp1251", "[Extra]\r\nEncoding=cp1251\r\n", TextEncoding::kCp1251},
      {"cp866", "[Extra]\r\nEncoding=cp866\r\n", TextEncoding::kCp866},
      {"unknown", "[Extra]\r\nEncoding=ebcdic\r\n", TextEncoding::kAuto},
      {"in another section", "[Main]\r\nEncoding=utf-8\r\n", TextEncoding::kAuto},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = MakeTempFolder() + "lumek.ini";
    WriteFile(path, r.ini);
    IniFile file(path);
    ASSERT_TRUE(file.Load().ok());
    ExtraSettings extra;
    ReadExtraSettings(file, &extra);
    EXPECT_EQ(extra.text_encoding, r.expected);
    // It feeds the run's encoding.
    RunOptions run;
    ApplyExtraSettings(extra, &run);
    EXPECT_EQ(run.encoding, r.expected);
  }
}

TEST(ManyInputs, ReportNamesFollowTheInputsAndNeverCollide) {
  EXPECT_EQ(cli::ReportNames({"a/book.txt", "b/book.txt", "c/book.txt", "book.txt-2", "x/Роман.docx"}, "out"),
            (std::vector<std::string>{"out/book.txt.doc", "out/book.txt-2.doc", "out/book.txt-3.doc",
                                      "out/book.txt-2-2.doc" /* book.txt-2.doc taken */, "out/Роман.docx.doc"}));
}

// A folder and files: each report equals the single run's, hidden files and
// other endings are skipped, a missing file fails alone, the worst status wins.
TEST(ManyInputs, AFolderGivesTheReportsOfSingleRuns) {
  const std::string in = MakeTempFolder();
  const std::string out = MakeTempFolder() + "reports";
  ASSERT_EQ(mkdir((in + "sub").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((in + ".hidden").c_str(), 0755), 0);
  WriteFile(in + "forms.txt", ReadFile(kData + "forms.txt"));
  WriteFile(in + "sub/forms.txt", Cp1251ToUtf8(ReadFile(kData + "forms.txt")));
  WriteFile(in + "sub/appendix.TXT", ReadFile(kData + "appendix.txt"));
  WriteFile(in + ".hidden/skipped.txt", "x");
  WriteFile(in + "skipped.bin", "x");
  WriteFile(in + "sub/Книга.FB2", test::Fb2Xml("<body><p>Гл0ва</p></body>"));
  WriteFile(in + "sub/novel.epub", test::MakeEpub({"<p>Гл0ва</p>"}));
  WriteFile(in + "skipped.zip", test::MakeZip({{"a.fb2", test::Fb2Xml("<body><p>x</p></body>")}}));
  ASSERT_EQ(symlink("..", (in + "sub/loop").c_str()), 0);
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    std::string stdout_text;
    const int status =
        RunCommand(Quote(LUMEK_CLI) + " check --quiet --dict-dir " + Quote(kData + "dict") +
                       " --set rbAdv=1 --set cbSymbBeginEnd=1 --jobs " + jobs + " --report-dir " + Quote(out) + " " +
                       Quote(in) + " " + Quote(in + "missing.txt") + " 2>/dev/null",
                   &stdout_text);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadFile(out + "/forms.txt.doc"), Report(kData + "forms.txt"));
    EXPECT_EQ(ReadFile(out + "/forms.txt-2.doc"), Report(kData + "forms.txt"));
    EXPECT_EQ(ReadFile(out + "/appendix.TXT.doc"), Report(kData + "appendix.txt"));
    EXPECT_EQ(ReadFile(out + "/Книга.FB2.doc"), Report(in + "sub/Книга.FB2"));
    EXPECT_EQ(ReadFile(out + "/novel.epub.doc"), Report(in + "sub/novel.epub"));
    for (const char* book : {"/Книга.FB2.doc", "/novel.epub.doc"})
      EXPECT_NE(ReadFile(out + book).find(W("Гл0ва")), std::string::npos) << book;
    struct stat st;
    EXPECT_NE(stat((out + "/skipped.txt.doc").c_str(), &st), 0);
    EXPECT_NE(stat((out + "/skipped.bin.doc").c_str(), &st), 0);
    EXPECT_NE(stat((out + "/skipped.zip.doc").c_str(), &st), 0);
  }
}

}  // namespace
}  // namespace lumek
