// Recognised pages against the engine's own outputs: tesseract's readings
// of three scanned pages of the development texts (tests/data/ocr, made by
// tests/scripts/ocr_pages.py; README there) as hOCR, ALTO and PAGE, beside
// its plain text and its TSV of word boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run/document_file.h"
#include "support/cp1251.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

const std::string kData = std::string(LUMEK_TESTDATA) + "/ocr/";
const char* const kPages[] = {"001", "002", "003"};
const char* const kEndings[] = {".hocr", ".xml", ".page.xml"};

std::size_t CodePoints(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (Byte(c) & 0xC0) != 0x80; }));
}

bool EndsInHyphenAfterLetter(const std::string& t) {
  if (t.size() < 3 || t.back() != '-') return false;
  const unsigned char c = Byte(t[t.size() - 2]);
  return c >= 0x80 || std::isalpha(c);  // a Cyrillic letter's last byte, or a Latin letter
}

bool BeginsWithSmallLetter(const std::string& t) {
  const std::string w = Utf8ToCp1251(t.substr(0, 4));
  return !w.empty() && (IsCyrillicSmall(w[0]) || (w[0] >= 'a' && w[0] <= 'z'));
}

// A word of tesseract's TSV.
struct TsvWord {
  std::string text;
  int x, y, w, h;
};

// The paragraphs of tesseract's plain text (blocks between blank lines), or
// of its TSV's words (a block and paragraph number each): lines joined by a
// blank, or by nothing after a hyphen after a letter before a small letter,
// and a paragraph that ends in such a hyphen joined with the next the same
// way. With the TSV, every word's place in its paragraph.
struct Joined {
  std::vector<std::string> texts;
  std::vector<std::vector<std::pair<std::size_t, TsvWord>>> words;  // (first code point, word)
};

void Append(Joined* j, bool new_paragraph, const std::vector<TsvWord>& line) {
  std::string text;
  for (const TsvWord& w : line) text += (text.empty() ? "" : " ") + w.text;
  const bool goes_on = !j->texts.empty() && EndsInHyphenAfterLetter(j->texts.back()) && BeginsWithSmallLetter(text);
  if (j->texts.empty() || (new_paragraph && !goes_on)) {
    j->texts.emplace_back();
    j->words.emplace_back();
  } else if (!goes_on) {
    j->texts.back() += ' ';
  }
  std::size_t at = CodePoints(j->texts.back());
  for (const TsvWord& w : line) {
    j->words.back().push_back({at, w});
    at += CodePoints(w.text) + 1;
  }
  j->texts.back() += text;
}

Joined TextParagraphs(const std::string& txt) {
  Joined j;
  std::istringstream in(txt);
  std::string line;
  bool blank = true;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(' ') == std::string::npos) {
      blank = true;
      continue;
    }
    Append(&j, blank, {{line, 0, 0, 0, 0}});
    blank = false;
  }
  return j;
}

Joined TsvParagraphs(const std::string& tsv) {
  Joined j;
  std::istringstream in(tsv);
  std::string row;
  std::getline(in, row);  // the header
  std::string paragraph, line_key;
  std::vector<TsvWord> line;
  bool new_paragraph = true;
  const auto flush = [&] {
    if (!line.empty()) Append(&j, new_paragraph, line);
    if (!line.empty()) new_paragraph = false;
    line.clear();
  };
  while (std::getline(in, row)) {
    std::vector<std::string> c;
    std::istringstream cells(row);
    for (std::string cell; std::getline(cells, cell, '\t');) c.push_back(cell);
    if (c.size() < 12 || c[0] != "5" || c[11].find_first_not_of(' ') == std::string::npos) continue;
    const std::string p = c[1] + "/" + c[2] + "/" + c[3];
    const std::string l = p + "/" + c[4];
    if (l != line_key) flush();
    if (p != paragraph) new_paragraph = true;
    paragraph = p, line_key = l;
    line.push_back({c[11], std::stoi(c[6]), std::stoi(c[7]), std::stoi(c[8]), std::stoi(c[9])});
  }
  flush();
  return j;
}

std::vector<std::string> LumekParagraphs(const std::string& path) {
  std::unique_ptr<LineSource> source = MakeFileSource(path);
  std::int64_t count = 0;
  EXPECT_TRUE(source->Open(&count).ok()) << path;
  std::vector<std::string> out;
  std::string line;
  while (source->Next(&line)) out.push_back(*source->LineAsReadUtf8());
  return out;
}

std::vector<nlohmann::json> Findings(const std::string& args) {
  const test::CliResult r = test::RunProgram(LUMEK_CLI, "check --format json " + args);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<nlohmann::json> out;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (j["type"] == "finding") out.push_back(std::move(j));
  }
  return out;
}

TEST(OcrTargets, TheTextReadIsTesseractsOwnTextParagraphForParagraph) {
  for (const char* page : kPages) {
    const std::vector<std::string> want = TextParagraphs(test::ReadFile(kData + page + ".txt")).texts;
    ASSERT_FALSE(want.empty());
    for (const char* ending : kEndings) {
      SCOPED_TRACE(std::string(page) + ending);
      EXPECT_EQ(LumekParagraphs(kData + page + ending), want);
    }
  }
}

TEST(OcrTargets, EveryFindingsBoxIsTheUnionOfTheTsvBoxesOfTheWordsItCovers) {
  std::size_t checked = 0;
  for (const char* page : kPages) {
    const Joined tsv = TsvParagraphs(test::ReadFile(kData + page + ".tsv"));
    for (const char* ending : kEndings) {
      SCOPED_TRACE(std::string(page) + ending);
      for (const nlohmann::json& f : Findings(test::Quote(kData + page + ending))) {
        SCOPED_TRACE(f.dump());
        const std::size_t paragraph = f["line"].get<std::size_t>() - 1;
        ASSERT_LT(paragraph, tsv.words.size());
        const auto& words = tsv.words[paragraph];
        std::size_t from = 0, to = std::string::npos;
        if (!f["column"].is_null()) {
          from = f["column"].get<std::size_t>() - 1;
          to = from + std::max<std::size_t>(f["length"].get<std::size_t>(), 1);
        }
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
        for (const auto& [start, w] : words) {
          if (start >= to || start + CodePoints(w.text) <= from) continue;
          x0 = std::min(x0, w.x), y0 = std::min(y0, w.y), x1 = std::max(x1, w.x + w.w), y1 = std::max(y1, w.y + w.h);
        }
        ASSERT_GE(x1, 0) << "the finding covers no word";
        EXPECT_EQ(f["box"], nlohmann::json::array({x0, y0, x1 - x0, y1 - y0}));
        EXPECT_EQ(f["page"], 1);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0u);
}

// The findings of a page file and of its text read as paragraphs are the
// same, places aside.
TEST(OcrTargets, TheFindingsAreThoseOfTheSameTextReadAsParagraphs) {
  const std::string folder = test::MakeTempFolder();
  for (const char* page : kPages) {
    // Tesseract's text, its lines as they are, without the blank line after
    // a block that goes on after a hyphen in the next, as the page files'
    // paragraphs do.
    std::string text, last;
    std::istringstream in(test::ReadFile(kData + page + ".txt"));
    bool blank = false;
    for (std::string line; std::getline(in, line);) {
      if (line.find_first_not_of(' ') == std::string::npos) {
        blank = true;
        continue;
      }
      if (blank && !(EndsInHyphenAfterLetter(last) && BeginsWithSmallLetter(line))) text += "\n";
      text += line + "\n";
      last = line;
      blank = false;
    }
    test::WriteFile(folder + page + ".txt", text);
    std::vector<nlohmann::json> want = Findings("--paragraphs blank " + test::Quote(folder + page + ".txt"));
    for (const char* ending : kEndings) {
      SCOPED_TRACE(std::string(page) + ending);
      std::vector<nlohmann::json> got = Findings(test::Quote(kData + page + ending));
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        for (const char* key : {"kind", "kinds", "fragment", "context", "message", "explanation"})
          EXPECT_EQ(got[i][key], want[i][key]) << key;
      }
    }
  }
}

}  // namespace
}  // namespace lumek
