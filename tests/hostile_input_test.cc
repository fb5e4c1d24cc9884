// Inputs no text should contain: lumek-cli still ends normally, writes a
// whole report, and neither the report nor the run grows faster than the
// input.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "run/document_xml.h"
#include "support/cp1251.h"
#include "tests/document_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::ReadFile;
using test::RunCommand;
using test::W;
using test::WriteFile;

using test::Quote;

// The small dictionaries of the report fixtures: the run's cost here is the
// input, not the loading of the shipped lists.
const std::string kDict = "--dict-dir '" + std::string(LUMEK_TESTDATA) + "/check/dict'";

std::string AlternatingCase(std::size_t length) {
  const std::string letters = W("АбВгДеЖзИк");
  std::string s;
  for (std::size_t i = 0; i < length; ++i) s += letters[i % letters.size()];
  return s;
}

std::string RandomBytes(std::size_t length) {
  std::mt19937 random(7);
  std::string s(length, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xFF);
  return s;
}

std::string Repeated(std::string_view piece, std::size_t times) {
  std::string s;
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

TEST(HostileInput, ReportStaysWholeAndBounded) {
  struct Row {
    const char* name;
    std::string text;
    const char* options;
  } rows[] = {
      // Each inner capital used to quote the whole word again.
      {"long_mixed_case_word", AlternatingCase(200000) + "\r\n", ""},
      {"long_mixed_case_word_words_context", AlternatingCase(200000) + "\r\n", "--set rbRepWord2=1"},
      // The deep mode asked the lexicon about each near miss of a word, each
      // as long as the word.
      {"one_long_word_deep", W("Проверка ") + Repeated(W("пере"), 40000) + W(" слова.") + "\r\n", "--deep"},
      // UTF-8 marks that form C must put in order: each of the later ones,
      // of a lower class, used to pass all the earlier ones step by step.
      {"combining_marks_to_reorder",
       W("Слово а") + Repeated("\xCC\x81", 200000) + Repeated("\xCC\x96", 200000) + W(" слово.") + "\n", ""},
      // Contexts of many dictionary hits in one long paragraph.
      {"one_long_paragraph", Repeated(W("Пр0верка тескта, слoва и скобки ( «кавычки» — 1913 01914 г. "), 20000) + "\r\n",
       "--set rbRepWord2=1 --set rbAdv=1"},
      // Refused as no text unless an encoding is given: then read as one.
      {"binary_with_nul_bytes", RandomBytes(1 << 20), "--encoding cp1251"},
      {"only_line_ends", std::string(1 << 20, '\n'), ""},
  };
  const std::string folder = MakeTempFolder();
  const std::string footer = W("Набор символов документа:");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string input = folder + "input.txt";
    const std::string report = folder + "Report.doc";
    WriteFile(input, row.text);
    std::string out;
    const int status = RunCommand(Quote(LUMEK_CLI) + " check --quiet " + kDict + " " + row.options + " --report " +
                                      Quote(report) + " " + Quote(input) + " 2>&1",
                                  &out);
    EXPECT_EQ(status, 0) << out;
    const std::string written = ReadFile(report);
    EXPECT_NE(written.find(footer), std::string::npos) << "the appendix is missing";
    EXPECT_LE(written.size(), 8 * row.text.size() + 65536);

    // `lines` prints one line's texts, bounded the same way.
    const int lines_status = RunCommand(Quote(LUMEK_CLI) + " lines " + kDict + " --typos 2 --context 2 < " + Quote(input) +
                                            " > " + Quote(report),
                                        &out);
    EXPECT_EQ(lines_status, 0);
    EXPECT_LE(ReadFile(report).size(), 8 * row.text.size() + 65536);
  }
}

// gnu and json on long paragraphs: one line per finding, and what a line
// says beside the finding's own characters stays short however long the
// paragraph or the word a dictionary hit sits in (the whole word used to be
// quoted for every hit in it).
TEST(HostileInput, FindingFormatsStayBoundedPerFinding) {
  struct Row {
    const char* name;
    std::string text;
    std::size_t min_findings;
  } rows[] = {
      {"one_long_paragraph", Repeated(W("Пр0верка тескта, жыл и и скобки ( «кавычки» — 1913 01914 г. "), 2000) + "\r\n",
       5000},
      {"one_long_word_of_hits", Repeated(W("жышы"), 20000) + "\r\n", 2},
  };
  const std::string folder = MakeTempFolder();
  for (const Row& row : rows) {
    for (const char* format : {"gnu", "json"}) {
      SCOPED_TRACE(std::string(row.name) + " " + format);
      const std::string input = folder + "input.txt";
      const std::string output = folder + "findings";
      WriteFile(input, row.text);
      std::string out;
      const int status = RunCommand(Quote(LUMEK_CLI) + " check --quiet " + kDict + " --set rbKol2=1 --set rbRepWord2=1 " +
                                        "--format " + format + " --output " + Quote(output) + " " + Quote(input) + " 2>&1",
                                    &out);
      EXPECT_EQ(status, 0) << out;
      const std::string written = ReadFile(output);
      std::size_t findings = 0, longest = 0;
      for (std::size_t start = 0; start < written.size();) {
        std::size_t end = written.find('\n', start);
        if (end == std::string::npos) end = written.size();
        const std::string line = written.substr(start, end - start);
        start = end + 1;
        if (std::string(format) == "gnu") {
          ++findings;
          longest = std::max(longest, line.rfind(" «"));  // before the fragment
          continue;
        }
        const nlohmann::json j = nlohmann::json::parse(line);
        if (j["type"] != "finding") continue;
        ++findings;
        longest = std::max(longest, j["explanation"].get<std::string>().size());
        longest = std::max(longest, j["context"].get<std::string>().size());
      }
      EXPECT_GE(findings, row.min_findings);
      EXPECT_LE(findings, row.text.size());
      EXPECT_LE(longest, 1024u);
    }
  }
}

// An annotated copy of a .docx whose one paragraph holds thousands of
// findings: every finding gets its comment, and the copy grows by a bounded
// amount per comment, not with the paragraph for each of them.
TEST(HostileInput, AnnotatedCopyOfOneLongParagraph) {
  const std::string folder = MakeTempFolder();
  const std::string paragraph = Repeated("Пр0верка тескта, жыл и и скобки ( «кавычки» — 1913 01914 г. ", 2000);
  const std::string in = folder + "in.docx";
  const std::string copy = folder + "out.docx";
  WriteFile(in, test::MakeDocx(test::DocxDocumentXml("<w:p><w:r><w:t xml:space=\"preserve\">" + paragraph +
                                                     "</w:t></w:r></w:p>")));
  std::string out;
  const int status = RunCommand(Quote(LUMEK_CLI) + " check --quiet " + kDict + " --format json --output " +
                                    Quote(folder + "f.json") + " --annotate-to " + Quote(copy) + " " + Quote(in) + " 2>&1",
                                &out);
  ASSERT_EQ(status, 0) << out;
  std::size_t findings = 0;
  const std::string json = ReadFile(folder + "f.json");
  for (std::size_t at = json.find("\"type\":\"finding\""); at != std::string::npos;
       at = json.find("\"type\":\"finding\"", at + 1))
    ++findings;
  EXPECT_GT(findings, 5000u);
  const std::string bytes = ReadFile(copy);
  std::string document, comments;
  document_xml::ZipPtr zip;
  const Status opened = document_xml::OpenZip(bytes, copy, &zip);
  ASSERT_TRUE(opened.ok()) << opened.message();
  for (const auto& [part, into] : {std::pair{"word/document.xml", &document}, std::pair{"word/comments.xml", &comments}}) {
    const Status read = document_xml::ReadPart(zip.get(), copy, part, into);
    ASSERT_TRUE(read.ok()) << part << ": " << read.message();
  }
  std::size_t comment_count = 0;
  for (std::size_t at = comments.find("<w:comment "); at != std::string::npos; at = comments.find("<w:comment ", at + 1))
    ++comment_count;
  EXPECT_EQ(comment_count, findings);
  EXPECT_LE(document.size(), 2 * paragraph.size() + 512 * findings);
  EXPECT_LE(comments.size(), 1024 * findings);
}

// Dictionaries and settings far beyond what anyone writes (the heavy ones,
// a million entries and a 10 MB settings file, are in `make stress`).
TEST(HostileInput, HugeDictionariesAndSettings) {
  const std::string folder = MakeTempFolder();
  const std::string text = folder + "text.txt";
  WriteFile(text, W("Пр0верка тескта, и и слова.\r\n"));
  const auto dictionaries = [&](const std::string& name, const std::string& main) {
    const std::string dir = folder + name + "/";
    std::filesystem::create_directory(dir);
    for (const char* file : {"LumekCase.dic", "LumekFast.dic", "LumekAdv.dic", "LumekAbbr.dic"}) WriteFile(dir + file, "");
    WriteFile(dir + "LumekMain.dic", main);
    return "--dict-dir " + Quote(dir);
  };
  std::string many;
  for (int i = 0; i < 100000; ++i) many += std::to_string(1000000 + i) + W("аб\r\n");
  std::string settings = "[Main]\r\nrbAdv=1\r\n";
  for (int i = 0; i < 20000; ++i) settings += "Key" + std::to_string(i) + "=" + std::string(40, 'x') + "\r\n";
  WriteFile(folder + "big.ini", settings);
  struct Row {
    const char* name;
    std::string options;
  } rows[] = {
      {"100,000 entries", dictionaries("many", many)},
      {"an entry of a megabyte", dictionaries("long", std::string(1 << 20, W("а")[0]) + "\r\n")},
      {"a megabyte of settings", "--settings " + Quote(folder + "big.ini")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string report = folder + "Report.doc";
    std::string out;
    const int status = RunCommand(Quote(LUMEK_CLI) + " check --quiet " + row.options + " --report " +
                                      Quote(report) + " " + Quote(text) + " 2>&1",
                                  &out);
    EXPECT_EQ(status, 0) << out;
    const std::string written = ReadFile(report);
    EXPECT_NE(written.find(W("Набор символов документа:")), std::string::npos);
    EXPECT_NE(written.find(W("Цифра в середине слова")), std::string::npos);  // the rules still ran
  }
}

// Settings that are no regular file, or too big: refused at once (a FIFO
// without a writer used to hold the run for ever, /dev/zero to fill the
// memory until the system ended it).
TEST(HostileInput, SettingsThatAreNoSmallFileAreRefused) {
  const std::string folder = MakeTempFolder();
  const std::string text = folder + "text.txt";
  WriteFile(text, W("Пр0верка тескта.\r\n"));
  const std::string fifo = folder + "fifo.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = folder + "big.ini";
  WriteFile(big, "[Main]\r\n");
  std::filesystem::resize_file(big, 17 << 20);
  struct Row {
    const char* name;
    std::string path;
    const char* message;
  } rows[] = {
      {"fifo without a writer", fifo, "Это не обычный файл"},
      {"endless device", "/dev/zero", "Это не обычный файл"},
      {"17 MB", big, "файл больше 16 МБ"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string out;
    const int status = RunCommand(Quote(LUMEK_CLI) + " check --quiet " + kDict + " --settings " + Quote(row.path) +
                                      " --report " + Quote(folder + "Report.doc") + " " + Quote(text) + " 2>&1",
                                  &out);
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find(row.message), std::string::npos) << out;
    EXPECT_LE(out.size(), 1000u);
  }
}

}  // namespace
}  // namespace lumek
