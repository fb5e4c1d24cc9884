// The corrected copy of a page file: the fixed words' text, nothing else.
#include "run/ocr_fix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/ocr_file.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

const std::string kAltoHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v3#\"><Layout>"
    "<Page><PrintSpace><TextBlock><TextLine>";
const std::string kAltoTail = "</TextLine></TextBlock></PrintSpace></Page></Layout></alto>";
const std::string kPageHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PcGts "
    "xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\"><Page imageFilename=\"p.png\">"
    "<TextRegion id=\"r\"><TextLine>";
const std::string kPageTail = "</TextLine></TextRegion></Page></PcGts>";

std::string S(const char* content, int x) {
  return "<String HPOS=\"" + std::to_string(x) + "\" VPOS=\"5\" WIDTH=\"40\" HEIGHT=\"20\" CONTENT=\"" + content + "\"/>";
}
std::string W(const char* text) {
  return "<Word><Coords points=\"1,1 9,9\"/><TextEquiv conf=\"0.5\"><Unicode>" + std::string(text) +
         "</Unicode></TextEquiv></Word>";
}

std::vector<std::string> Texts(const std::string& bytes) {
  std::vector<OcrParagraph> paragraphs;
  EXPECT_TRUE(ReadOcrBytes(bytes, "t", &paragraphs).ok());
  std::vector<std::string> out;
  for (const OcrParagraph& p : paragraphs) out.push_back(p.as_read);
  return out;
}

TEST(OcrFix, ACorrectedCopyChangesTheFixedWordsTextAlone) {
  const struct Row {
    const char* name;
    std::string in;
    std::vector<OcrFix> fixes;
    std::string out;
    std::vector<std::string> read;
  } rows[] = {
      {"ALTO: inside one word: CONTENT and CS, the box untouched",
       kAltoHead + S("сл0во", 10) + "<SP/>" + S("два", 60) + kAltoTail,
       {{1, 3, 1, "о"}},
       kAltoHead + "<String HPOS=\"10\" VPOS=\"5\" WIDTH=\"40\" HEIGHT=\"20\" CONTENT=\"слово\" CS=\"true\"/><SP/>" +
           S("два", 60) + kAltoTail,
       {"слово два"}},
      {"ALTO: a fix across two words joins them into the first; the second goes with its SP",
       kAltoHead + S("по", 10) + "<SP/>" + S("ка", 60) + "<SP/>" + S("всё", 110) + kAltoTail,
       {{1, 1, 5, "пока"}},
       kAltoHead + "<String HPOS=\"10\" VPOS=\"5\" WIDTH=\"40\" HEIGHT=\"20\" CONTENT=\"пока\" CS=\"true\"/><SP/>" +
           S("всё", 110) + kAltoTail,
       {"пока всё"}},
      {"ALTO: a fix that splits a word keeps its one element, the blank inside",
       kAltoHead + S("таккак", 10) + kAltoTail,
       {{1, 1, 6, "так как"}},
       kAltoHead + "<String HPOS=\"10\" VPOS=\"5\" WIDTH=\"40\" HEIGHT=\"20\" CONTENT=\"так как\" CS=\"true\"/>" +
           kAltoTail,
       {"так как"}},
      {"ALTO: a HYP keeps its hyphen",
       kAltoHead + S("пеpe", 10) + "<HYP CONTENT=\"-\"/></TextLine><TextLine>" + S("нос", 10) + kAltoTail,
       {{1, 1, 4, "пере"}},
       kAltoHead + "<String HPOS=\"10\" VPOS=\"5\" WIDTH=\"40\" HEIGHT=\"20\" CONTENT=\"пере\" CS=\"true\"/>"
                   "<HYP CONTENT=\"-\"/></TextLine><TextLine>" +
           S("нос", 10) + kAltoTail,
       {"пере-нос"}},
      {"two fixes in one paragraph, a place between two words fixing nothing",
       kAltoHead + S("a0", 10) + "<SP/>" + S("b1", 60) + kAltoTail,
       {{1, 2, 1, "x"}, {1, 5, 1, "y"}, {1, 3, 1, "!"}},
       kAltoHead + "<String HPOS=\"10\" VPOS=\"5\" WIDTH=\"40\" HEIGHT=\"20\" CONTENT=\"ax\" CS=\"true\"/><SP/>" +
           "<String HPOS=\"60\" VPOS=\"5\" WIDTH=\"40\" HEIGHT=\"20\" CONTENT=\"by\" CS=\"true\"/>" + kAltoTail,
       {"ax by"}},
      {"hOCR: the word's text, its formatting inside dropped",
       "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><div class='ocr_page'><p class='ocr_par'>"
       "<span class='ocr_line'><span class='ocrx_word' title='bbox 1 2 3 4'><strong>Гл0ва</strong></span> "
       "<span class='ocrx_word' title='bbox 5 6 7 8'>мяг&shy;кая</span></span></p></div></body></html>",
       {{1, 3, 1, "а"}},
       "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><div class=\"ocr_page\"><p class=\"ocr_par\">"
       "<span class=\"ocr_line\"><span class=\"ocrx_word\" title=\"bbox 1 2 3 4\">Глава</span> "
       "<span class=\"ocrx_word\" title=\"bbox 5 6 7 8\">мяг&shy;кая</span></span></p></div></body></html>",
       {"Глава мяг\x1Fкая"}},
      {"PAGE: the Word's Unicode and the line's own text",
       kPageHead + W("Сл0во") + W("два") + "<TextEquiv><Unicode>Сл0во два</Unicode></TextEquiv>" + kPageTail,
       {{1, 3, 1, "о"}},
       kPageHead + "<Word><Coords points=\"1,1 9,9\"/><TextEquiv conf=\"0.5\"><Unicode>Слово</Unicode></TextEquiv></Word>" +
           W("два") + "<TextEquiv><Unicode>Слово два</Unicode></TextEquiv>" + kPageTail,
       {"Слово два"}},
      {"PAGE: a line with its own text only",
       kPageHead + "<Coords points=\"1,1 9,9\"/><TextEquiv><Unicode>Одна стр0ка</Unicode></TextEquiv>" + kPageTail,
       {{1, 9, 1, "о"}},
       kPageHead + "<Coords points=\"1,1 9,9\"/><TextEquiv><Unicode>Одна строка</Unicode></TextEquiv>" + kPageTail,
       {"Одна строка"}},
      {"a declaration with an element's end inside stays before the root as it was",
       "<?xml version=\"1.0\"/><SP/> ?>\n" + kAltoHead.substr(kAltoHead.find('<', 1)) + S("сл0во", 10) + kAltoTail,
       {{1, 3, 1, "о"}},
       "<?xml version=\"1.0\"/><SP/> ?>\n" + kAltoHead.substr(kAltoHead.find('<', 1)) +
           "<String HPOS=\"10\" VPOS=\"5\" WIDTH=\"40\" HEIGHT=\"20\" CONTENT=\"слово\" CS=\"true\"/>" + kAltoTail,
       {"слово"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string out;
    ASSERT_TRUE(CorrectedPageBytes(row.in, "t", row.fixes, &out).ok());
    EXPECT_EQ(out, row.out);
    EXPECT_EQ(Texts(out), row.read);
  }
}

TEST(OcrFix, TheCopyIsNeverWrittenOverTheOriginal) {
  const std::string folder = test::MakeTempFolder();
  const std::string page = folder + "p.xml";
  const std::string original = kAltoHead + S("сл0во", 10) + kAltoTail;
  test::WriteFile(page, original);
  const std::vector<OcrFix> fix = {{1, 3, 1, "о"}};
  EXPECT_FALSE(WriteCorrectedPageFile(page, fix, page).ok());
  EXPECT_FALSE(WriteCorrectedPageFile(page, fix, folder + "./p.xml").ok());
  EXPECT_EQ(test::ReadFile(page), original);
  ASSERT_EQ(CorrectedCopyPath(page), folder + "p.corrected.xml");
  EXPECT_EQ(CorrectedCopyPath(folder + "001.page.xml"), folder + "001.corrected.page.xml");
  ASSERT_TRUE(WriteCorrectedPageFile(page, fix, CorrectedCopyPath(page)).ok());
  EXPECT_EQ(Texts(test::ReadFile(CorrectedCopyPath(page))), std::vector<std::string>{"слово"});
  EXPECT_EQ(test::ReadFile(page), original);
}

}  // namespace
}  // namespace lumek

namespace lumek {
namespace {

TEST(OcrFix, AUtf16PageFilesCopyIsUtf8AndSaysSo) {
  const std::string page = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" +
                           kAltoHead.substr(kAltoHead.find('<', 1)) + S("сл0во", 10) + kAltoTail;
  // UTF-16LE with its BOM (the Cyrillic letters of the fixture are two bytes each in UTF-8).
  std::string utf16;
  ASSERT_TRUE(test::Iconv("UTF-8", "UTF-16LE", page, &utf16));
  std::string out;
  ASSERT_TRUE(CorrectedPageBytes("\xFF\xFE" + utf16, "t", {{1, 3, 1, "о"}}, &out).ok());
  EXPECT_EQ(out.find("encoding=\"UTF-16\""), std::string::npos) << out;
  EXPECT_NE(out.find("encoding=\"UTF-8\""), std::string::npos) << out;
  EXPECT_EQ(Texts(out), std::vector<std::string>{"слово"});
}

}  // namespace
}  // namespace lumek
