// The 8-bit code pages against an independent source: every upper code
// (0x80..0xFF) of each, decoded by our tables and by the C library's iconv
// at test time, and back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <utility>
#include <sstream>
#include <string>

#include "run/source.h"
#include "support/cp1251.h"
#include "support/text_encoding.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::Iconv;

// The bytes in `encoding` as the text source's decoder gives them, in UTF-8.
std::string Decoded(const std::string& bytes, TextEncoding encoding) {
  std::stringbuf raw(bytes);
  DecodingBuffer decoder(raw, encoding);
  std::istream in(&decoder);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string Hex(int b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

TEST(CodePages, EveryUpperCodeIsTheCharacterIconvGivesAndBack) {
  struct Page {
    const char* name;
    const char* iconv_name;
    std::function<std::string(const std::string&)> to_utf8;
    // Null where the program never writes the code page.
    std::function<std::string(const std::string&)> from_utf8;
  };
  const auto line_to_cp1251 = [](const std::string& utf8) {
    std::string cp1251, normalized;
    Utf8LineToCp1251(utf8, &cp1251, &normalized);
    return cp1251;
  };
  const Page pages[] = {
      {"Windows-1251, edge conversion", "CP1251", [](const std::string& b) { return Cp1251ToUtf8(b); },
       [](const std::string& u) { return Utf8ToCp1251(u); }},
      {"Windows-1251, text lines", "CP1251", [](const std::string& b) { return Cp1251ToUtf8(b); }, line_to_cp1251},
      {"KOI8-R", "KOI8-R", [](const std::string& b) { return Decoded(b, TextEncoding::kKoi8r); }, nullptr},
      {"KOI8-R, whole texts", "KOI8-R", [](const std::string& b) { return EightBitToUtf8(b, TextEncoding::kKoi8r); },
       nullptr},
      {"CP866", "CP866", [](const std::string& b) { return Decoded(b, TextEncoding::kCp866); }, nullptr},
      {"CP866, whole texts", "CP866", [](const std::string& b) { return EightBitToUtf8(b, TextEncoding::kCp866); },
       nullptr},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.name);
    int assigned = 0;
    for (int b = 0x80; b <= 0xFF; ++b) {
      SCOPED_TRACE(Hex(b));
      const std::string byte(1, static_cast<char>(b));
      std::string utf8;
      if (!Iconv(page.iconv_name, "UTF-8", byte, &utf8)) {
        // Unassigned (Windows-1251's 0x98): the replacement character in,
        // and nothing of Unicode comes back as this code.
        EXPECT_EQ(page.to_utf8(byte), "\xEF\xBF\xBD");
        EXPECT_EQ(Cp1251ToUnicode(static_cast<unsigned char>(b)), U'\0');
        continue;
      }
      ++assigned;
      EXPECT_EQ(page.to_utf8(byte), utf8);
      if (page.from_utf8) {
        EXPECT_EQ(page.from_utf8(utf8), byte);
      }
      // The reverse of iconv gives the code back, so the page has each
      // character once.
      std::string again;
      EXPECT_TRUE(Iconv("UTF-8", page.iconv_name, utf8, &again) && again == byte);
    }
    EXPECT_GE(assigned, 127);
  }
}

// A text in `encoding` (an iconv name) made from UTF-8 by iconv.
std::string Encoded(const std::string& utf8, const char* encoding) {
  std::string out;
  EXPECT_TRUE(Iconv("UTF-8", encoding, utf8, &out)) << encoding;
  return out;
}

// The encoding a text file and standard input find for `bytes`.
TextEncoding DetectedInFile(const std::string& bytes) {
  const std::string path = test::MakeTempFolder() + "text.txt";
  test::WriteFile(path, bytes);
  TextFileSource source(path);
  std::int64_t lines = 0;
  EXPECT_TRUE(source.Open(&lines).ok());
  return source.encoding();
}

TextEncoding DetectedOnStandardInput(const std::string& bytes) {
  const std::string path = test::MakeTempFolder() + "in.txt";
  test::WriteFile(path, bytes);
  const int fd = open(path.c_str(), O_RDONLY);
  StandardInputText input(TextEncoding::kAuto, fd);
  EXPECT_TRUE(input.Open().ok());
  const TextEncoding found = input.encoding();
  close(fd);
  return found;
}

std::string Upper(const std::string& utf8) {
  std::string cp1251 = Utf8ToCp1251(utf8);
  for (char& c : cp1251) c = ToUpper(c);
  return Cp1251ToUtf8(cp1251);
}

const std::string kProse =
    "Утром мы вышли в сад и долго смотрели на яблони. Дом был построен давно, по проекту "
    "известного архитектора; теперь нужно было всё сделать заново, и работы хватало.\n"
    "Письмо пришло из Москвы, а не из Петербурга, как мы ждали.\n";

TEST(CodePages, Koi8rAndCp866AreFoundByTheirLetters) {
  struct Row {
    const char* name;
    std::string utf8;
    const char* written_in;  // iconv's name
    TextEncoding expected;
  };
  const Row rows[] = {
      {"prose, Windows-1251", kProse, "CP1251", TextEncoding::kCp1251},
      {"prose, KOI8-R", kProse, "KOI8-R", TextEncoding::kKoi8r},
      {"prose, CP866", kProse, "CP866", TextEncoding::kCp866},
      {"prose in capitals, Windows-1251", Upper(kProse), "CP1251", TextEncoding::kCp1251},
      {"prose in capitals, KOI8-R", Upper(kProse), "KOI8-R", TextEncoding::kKoi8r},
      {"prose in capitals, CP866", Upper(kProse), "CP866", TextEncoding::kCp866},
      {"one line, KOI8-R", "Письмо пришло из Москвы, а не из Петербурга.\n", "KOI8-R", TextEncoding::kKoi8r},
      // Too few letters to decide: Windows-1251.
      {"a greeting, KOI8-R", "Привет, мир!\n", "KOI8-R", TextEncoding::kCp1251},
      {"28 letters, KOI8-R", "Письмо пришло из Москвы, а не из Пет.\n", "KOI8-R", TextEncoding::kCp1251},
      {"a greeting, CP866", "Привет, мир!\n", "CP866", TextEncoding::kCp1251},
      // Windows-1251 that a reading in another code page could take for its own.
      {"a heading in capitals", "ГЛАВА ПЕРВАЯ. САД И ОГОРОД\n", "CP1251", TextEncoding::kCp1251},
      {"abbreviations", "ВВС СССР КПСС ГОСТ ВУЗ ЦК ТАСС МВД ФСБ ООН НАТО ЕС ЖКХ\n", "CP1251",
       TextEncoding::kCp1251},
      {"runs of few letters", " ЁЁа\n ЁЁб\n ЁЁв\n ЁЁг\n ЁЁд\n ЁЁе\n ББи\n ББй\n ББк\n ББл\n ББм\n ББн\n ББо\n", "CP1251",
       TextEncoding::kCp1251},
      {"Ukrainian", "Київ є столицею України; її історія налічує понад півтори тисячі років.\n", "CP1251",
       TextEncoding::kCp1251},
      {"typography", "«Сад» — это… №1\n", "CP1251", TextEncoding::kCp1251},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string bytes = Encoded(r.utf8, r.written_in);
    EXPECT_EQ(DetectedInFile(bytes), r.expected) << "file";
    EXPECT_EQ(DetectedOnStandardInput(bytes), r.expected) << "standard input";
  }
}

// A KOI8-R or CP866 text, found or named, has the report of its
// Windows-1251 form; so has each on standard input and through `lines`.
TEST(CodePages, Koi8rAndCp866TextsHaveTheReportsOfTheirWindows1251Form) {
  const std::string dict = std::string(LUMEK_TESTDATA) + "/check/dict";
  const std::string text = kProse + "Сдесь нужно было всё зделать заново, вообщем работы хватало.\n"
                           "Се3стра ответила, что приедет в 2005 г к осени, и и мы ждали её.\n";
  const std::string folder = test::MakeTempFolder();
  const auto run = [&](const std::string& args) {
    std::string out;
    EXPECT_EQ(test::RunCommand(test::Quote(LUMEK_CLI) + " " + args + " 2>/dev/null", &out), 0) << args;
    return out;
  };
  test::WriteFile(folder + "cp1251.txt", Encoded(text, "CP1251"));
  const std::string check = " check --quiet --report - --set rbAdv=1 --dict-dir " + test::Quote(dict) + " ";
  const std::string lines = " lines --dict-dir " + test::Quote(dict) + " ";
  const std::string expected = run(check + test::Quote(folder + "cp1251.txt"));
  const std::string expected_lines = run(lines + "< " + test::Quote(folder + "cp1251.txt"));
  ASSERT_NE(expected.find('\t'), std::string::npos) << "the text has findings";
  for (const auto& [iconv_name, name] : {std::pair{"KOI8-R", "koi8-r"}, std::pair{"CP866", "cp866"}}) {
    SCOPED_TRACE(name);
    const std::string path = test::Quote(folder + name + ".txt");
    test::WriteFile(folder + name + ".txt", Encoded(text, iconv_name));
    EXPECT_EQ(run(check + path), expected) << "found";
    EXPECT_EQ(run(check + "--encoding " + name + " " + path), expected) << "named";
    EXPECT_EQ(run(check + "- < " + path), expected) << "standard input";
    EXPECT_EQ(run(lines + "< " + path), expected_lines) << "lines";
  }
}

// The Windows-1251 texts of the project stay Windows-1251, so their
// reports are those they always were.
TEST(CodePages, TheWindows1251FixturesStayWindows1251) {
  const std::string root = std::string(LUMEK_TESTDATA) + "/../../";
  for (const char* name : {"samples/sad.txt", "tests/data/check/appendix.txt", "tests/data/check/forms.txt",
                           "tests/data/independent/forms.txt", "tests/data/independent/rare_forms.txt",
                           "tests/data/independent/sentences.txt", "dict/LumekAbbr.dic", "dict/LumekCase.dic",
                           "dict/LumekFast.dic"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(DetectedInFile(test::ReadFile(root + name)), TextEncoding::kCp1251);
  }
}

}  // namespace
}  // namespace lumek
