// The readers of recognised pages: hOCR, ALTO and PAGE files as their
// paragraphs, the hyphenated words joined, with their pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "run/document_file.h"
#include "run/file_formats.h"
#include "run/image_size.h"
#include "run/ocr_file.h"
#include "run/paragraphs.h"
#include "support/cp1251.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

struct ReadLine {
  std::string as_read;  // UTF-8
  int page = 0;
  std::string image;
};

std::vector<ReadLine> ReadAll(const std::string& path, Status* status = nullptr) {
  std::unique_ptr<LineSource> source = MakeFileSource(path);
  std::int64_t count = 0;
  const Status s = source->Open(&count);
  if (status != nullptr) *status = s;
  std::vector<ReadLine> out;
  if (!s.ok()) return out;
  std::string line;
  while (source->Next(&line)) {
    const std::string* as_read = source->LineAsReadUtf8();
    const LineOrigin origin = source->Origin();
    out.push_back({as_read != nullptr ? *as_read : Cp1251ToUtf8(line), origin.page, origin.image});
  }
  EXPECT_EQ(count, static_cast<std::int64_t>(out.size()));
  source->Close();
  return out;
}

std::string Hocr(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"\n"
         "    \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\n"
         " <head><meta name='ocr-system' content='tesseract 5.3.0' /></head>\n <body>\n" +
         body + " </body>\n</html>\n";
}

std::string HocrWord(const std::string& text, int x = 10, int conf = 95) {
  return "<span class='ocrx_word' title='bbox " + std::to_string(x) + " 10 " + std::to_string(x + 50) +
         " 30; x_wconf " + std::to_string(conf) + "'>" + text + "</span>";
}

std::string Alto(const std::string& ns, const std::string& layout) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<alto xmlns=\"" + ns +
         "\">\n<Description><sourceImageInformation><fileName>scan 1.png</fileName></sourceImageInformation>"
         "</Description>\n<Layout>\n" +
         layout + "</Layout>\n</alto>\n";
}

std::string AltoString(const std::string& content, const std::string& extra = "") {
  return "<String HPOS=\"10\" VPOS=\"10\" WIDTH=\"50\" HEIGHT=\"20\" WC=\"0.9\" CONTENT=\"" + content + "\"" + extra +
         "/>";
}

std::string PageXml(const std::string& ns, const std::string& page) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PcGts xmlns=\"" + ns + "\">\n" + page + "</PcGts>\n";
}

std::string PageWord(const std::string& text) {
  return "<Word><Coords points=\"10,10 60,10 60,30 10,30\"/><TextEquiv conf=\"0.9\"><Unicode>" + text +
         "</Unicode></TextEquiv></Word>";
}

TEST(OcrFile, ReadsEachEnginesParagraphsWithTheirPages) {
  const std::string alto4 = "http://www.loc.gov/standards/alto/ns-v4#";
  const std::string page2019 = "http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15";
  const std::string page2013 = "http://schema.primaresearch.org/PAGE/gts/pagecontent/2013-07-15";
  struct Row {
    const char* name;
    const char* file;
    std::string bytes;
    std::vector<std::string> texts;
    std::vector<int> pages;
    std::string image;
  };
  const std::vector<Row> rows = {
      {"hOCR: two paragraphs of lines, a word hyphenated at a line's end", "a.hocr",
       Hocr("<div class='ocr_page' title='image \"p1.png\"; bbox 0 0 900 400; ppageno 0'>"
            "<p class='ocr_par'><span class='ocr_line'>" +
            HocrWord("Первая") + HocrWord("стро-") + "</span><span class='ocr_line'>" + HocrWord("ка") +
            HocrWord("<strong>абзаца</strong>") + "</span></p><p class='ocr_par'><span class='ocr_line'>" +
            HocrWord("Второй.") + "</span></p></div>"),
       {"Первая стро-ка абзаца", "Второй."},
       {1, 1},
       "p1.png"},
      {"hOCR: two pages; a paragraph cut at a hyphen goes on in the next one; &shy;", "b.html",
       Hocr("<div class='ocr_page' title='image \"p1.png\"'><p class='ocr_par'><span class='ocr_line'>" +
            HocrWord("Пере-") + "</span></p><p class='ocr_par'><span class='ocr_line'>" + HocrWord("нос") +
            "</span></p><p class='ocr_par'><span class='ocr_line'>" + HocrWord("Он") +
            "</span></p></div><div class='ocr_page' title='image \"p2.png\"'><p class='ocr_par'>"
            "<span class='ocr_line'>" +
            HocrWord("мяг&shy;кий") + "</span></p></div>"),
       {"Пере-нос", "Он", "мяг\x1Fкий"},  // a soft hyphen as the document readers give it
       {1, 1, 2},
       "p1.png"},
      {"ALTO v4: TextBlocks of TextLines, HYP at a line's end", "c.xml",
       Alto(alto4,
            "<Page WIDTH=\"900\" HEIGHT=\"400\" PHYSICAL_IMG_NR=\"1\"><PrintSpace>"
            "<TextBlock><TextLine>" +
                AltoString("Слово") + "<SP/>" + AltoString("пере", " SUBS_TYPE=\"HypPart1\" SUBS_CONTENT=\"перенос\"") +
                "<HYP CONTENT=\"-\"/></TextLine><TextLine>" +
                AltoString("нос", " SUBS_TYPE=\"HypPart2\" SUBS_CONTENT=\"перенос\"") +
                "</TextLine></TextBlock><TextBlock><TextLine>" + AltoString("Конец") +
                "</TextLine></TextBlock></PrintSpace></Page>"),
       {"Слово пере-нос", "Конец"},
       {1, 1},
       "scan 1.png"},
      {"ALTO: a hyphenated word keeps its hyphen where its SUBS_CONTENT has it", "h.xml",
       Alto(alto4,
            "<Page><PrintSpace><TextBlock><TextLine>" +
                AltoString("северо", " SUBS_TYPE=\"HypPart1\" SUBS_CONTENT=\"северо-западный\"") +
                "<HYP CONTENT=\"-\"/></TextLine><TextLine>" +
                AltoString("западный", " SUBS_TYPE=\"HypPart2\" SUBS_CONTENT=\"северо-западный\"") + "<SP/>" +
                AltoString("пере", " SUBS_TYPE=\"HypPart1\" SUBS_CONTENT=\"перенос\"") +
                "<HYP CONTENT=\"-\"/></TextLine><TextLine>" +
                AltoString("нос", " SUBS_TYPE=\"HypPart2\" SUBS_CONTENT=\"перенос\"") +
                "</TextLine></TextBlock></PrintSpace></Page>"),
       {"северо-западный пере-нос"},
       {1},
       "scan 1.png"},
      {"ALTO v2: a first half with no HYP after it gets its hyphen; two pages", "d.alto",
       Alto("http://www.loc.gov/standards/alto/ns-v2#",
            "<Page><PrintSpace><TextBlock><TextLine>" + AltoString("пере", " SUBS_TYPE=\"HypPart1\"") +
                "</TextLine><TextLine>" + AltoString("нос", " SUBS_TYPE=\"HypPart2\"") +
                "</TextLine></TextBlock></PrintSpace></Page><Page><PrintSpace><TextBlock><TextLine>" +
                AltoString("Два") + "</TextLine></TextBlock></PrintSpace></Page>"),
       {"пере-нос", "Два"},
       {1, 2},
       "scan 1.png"},
      {"PAGE 2019: regions in reading order, not in the file's", "e.xml",
       PageXml(page2019,
               "<Page imageFilename=\"e.tif\" imageWidth=\"900\" imageHeight=\"400\">"
               "<ReadingOrder><OrderedGroup id=\"g\"><RegionRefIndexed index=\"1\" regionRef=\"r1\"/>"
               "<RegionRefIndexed index=\"0\" regionRef=\"r2\"/></OrderedGroup></ReadingOrder>"
               "<TextRegion id=\"r1\"><TextLine><Coords points=\"0,0 1,1\"/>" +
                   PageWord("после") + "</TextLine></TextRegion><TextRegion id=\"r2\"><TextLine>" + PageWord("Сначала") +
                   PageWord("это") + "<TextEquiv><Unicode>не то</Unicode></TextEquiv></TextLine></TextRegion></Page>"),
       {"Сначала это", "после"},
       {1, 1},
       "e.tif"},
      {"PAGE: a nested group's members in its own order, at the group's place", "g.xml",
       PageXml(page2019,
               "<Page imageFilename=\"g.png\"><ReadingOrder><OrderedGroup id=\"g\">"
               "<RegionRefIndexed index=\"1\" regionRef=\"r3\"/><OrderedGroupIndexed index=\"0\" id=\"h\">"
               "<RegionRefIndexed index=\"1\" regionRef=\"r1\"/><RegionRefIndexed index=\"0\" regionRef=\"r2\"/>"
               "</OrderedGroupIndexed></OrderedGroup></ReadingOrder>"
               "<TextRegion id=\"r1\"><TextLine>" +
                   PageWord("второй") + "</TextLine></TextRegion><TextRegion id=\"r2\"><TextLine>" + PageWord("первый") +
                   "</TextLine></TextRegion><TextRegion id=\"r3\"><TextLine>" + PageWord("третий") +
                   "</TextLine></TextRegion><TextRegion id=\"r4\"><TextLine>" + PageWord("вне") +
                   "</TextLine></TextRegion></Page>"),
       {"первый", "второй", "третий", "вне"},
       {1, 1, 1, 1},
       "g.png"},
      {"PAGE 2013: a line with its own TextEquiv only", "f.xml",
       PageXml(page2013,
               "<Page imageFilename=\"f.png\"><TextRegion id=\"r\"><TextLine><Coords points=\"5,5 95,5 95,25 5,25\"/>"
               "<TextEquiv conf=\"0.5\"><Unicode>Одна  строка</Unicode></TextEquiv></TextLine></TextRegion></Page>"),
       {"Одна строка"},
       {1},
       "f.png"},
  };
  const std::string folder = test::MakeTempFolder();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::WriteFile(folder + row.file, row.bytes);
    Status status;
    const std::vector<ReadLine> got = ReadAll(folder + row.file, &status);
    ASSERT_TRUE(status.ok()) << test::U(status.message());
    std::vector<std::string> texts;
    std::vector<int> pages;
    for (const ReadLine& l : got) texts.push_back(l.as_read), pages.push_back(l.page);
    EXPECT_EQ(texts, row.texts);
    EXPECT_EQ(pages, row.pages);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().image, row.image);
  }
  // What the checks see of the words joined at a hyphen: ALTO's whole word
  // keeps it or not.
  std::vector<OcrParagraph> paragraphs;
  const auto subs = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return std::string(r.file) == "h.xml"; });
  ASSERT_TRUE(ReadOcrBytes(subs->bytes, "h.xml", &paragraphs).ok());
  ASSERT_EQ(paragraphs.size(), 1u);
  EXPECT_EQ(test::U(paragraphs[0].text), "северо-западный перенос");
}

TEST(OcrFile, AnXmlOrHtmlFileIsOcrOnlyByItsContent) {
  const std::string folder = test::MakeTempFolder();
  struct Row {
    const char* file;
    std::string bytes;
    bool ocr;
  };
  const std::vector<Row> rows = {
      {"a.xml", Alto("http://www.loc.gov/standards/alto/ns-v3#", ""), true},
      {"b.xml", PageXml("http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15", ""), true},
      {"c.xml", "<?xml version=\"1.0\"?><note>ALTO</note>\n", false},
      {"d.html", Hocr("<div class='ocr_page'></div>"), true},
      {"e.html", "<html><body><p>Просто страница.</p></body></html>\n", false},
      {"f.hocr", "<html></html>", true},
      {"g.txt", Hocr("<div class='ocr_page'></div>"), false},
      {"h.xml", [] {  // UTF-16 by its BOM
         std::string utf16 = "\xFF\xFE";
         for (const char c : Alto("http://www.loc.gov/standards/alto/ns-v3#", "")) utf16 += std::string{c, '\0'};
         return utf16;
       }(), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    test::WriteFile(folder + row.file, row.bytes);
    const FileFormat* format = FileFormatOfFile(folder + row.file);
    EXPECT_EQ(format != nullptr && format->reader != nullptr, row.ocr);
  }
  // Not OCR: the text itself, as before.
  const std::vector<ReadLine> text = ReadAll(folder + "e.html");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].as_read, "<html><body><p>Просто страница.</p></body></html>");
}

TEST(OcrFile, DamagedXmlFailsNamingTheFile) {
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "bad.hocr", "<html><body><p class='ocr_par'>");
  Status status;
  ReadAll(folder + "bad.hocr", &status);
  ASSERT_FALSE(status.ok());
  EXPECT_NE(test::U(status.message()).find("bad.hocr"), std::string::npos) << test::U(status.message());
}

}  // namespace
}  // namespace lumek

namespace lumek {
namespace {

// The origin of the first line of a page file.
LineOrigin FirstOrigin(const std::string& path, std::string* as_read) {
  std::unique_ptr<LineSource> source = MakeFileSource(path);
  std::int64_t count = 0;
  EXPECT_TRUE(source->Open(&count).ok());
  std::string line;
  EXPECT_TRUE(source->Next(&line));
  *as_read = *source->LineAsReadUtf8();
  return source->Origin();
}

TEST(OcrFile, AFindingsBoxIsTheUnionOfTheWordsItCoversAndItsConfidenceTheirLowest) {
  // "Один два-" / "дцать три": the boxes at x 10, 100, 200 (line 2), 300.
  const std::string hocr = Hocr(
      "<div class='ocr_page' title='image \"p.png\"'><p class='ocr_par'><span class='ocr_line'>" +
      HocrWord("Один", 10, 90) + "<span class='ocrx_word' title='bbox 100 12 150 40; x_wconf 80'>два-</span>"
      "</span><span class='ocr_line'><span class='ocrx_word' title='bbox 200 50 250 70; x_wconf 70'>дцать</span>" +
      HocrWord("три", 300, 60) + "</span></p></div>");
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "p.hocr", hocr);
  std::string as_read;
  const LineOrigin origin = FirstOrigin(folder + "p.hocr", &as_read);
  ASSERT_EQ(as_read, "Один два-дцать три");
  EXPECT_EQ(origin.page, 1);
  EXPECT_EQ(origin.image, "p.png");
  struct Row {
    const char* name;
    int column, length;
    PageBox box;
    double confidence;
  };
  const Row rows[] = {
      {"inside one word", 2, 2, {10, 10, 50, 20}, 0.9},
      {"the whole first word", 1, 4, {10, 10, 50, 20}, 0.9},
      {"two words", 3, 5, {10, 10, 140, 30}, 0.8},
      {"a word hyphenated at the line's end: both halves", 6, 9, {100, 12, 150, 58}, 0.7},
      {"the blank between two words: the word after it", 5, 1, {100, 12, 50, 28}, 0.8},
      {"the whole line", 0, 0, {10, 10, 340, 60}, 0.6},
      {"past the last word: the last", 19, 1, {300, 10, 50, 20}, 0.6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<PagePlace> place = PagePlaceOf(origin, row.column, row.length);
    ASSERT_TRUE(place.has_value());
    ASSERT_TRUE(place->box.has_value());
    EXPECT_EQ(place->box->x, row.box.x);
    EXPECT_EQ(place->box->y, row.box.y);
    EXPECT_EQ(place->box->width, row.box.width);
    EXPECT_EQ(place->box->height, row.box.height);
    ASSERT_TRUE(place->confidence.has_value());
    EXPECT_DOUBLE_EQ(*place->confidence, row.confidence);
  }
  // The first word's element: line 7 of the file (Hocr's six lines before the body).
  EXPECT_EQ(PagePlaceOf(origin, 1, 4)->xml_line, 7);
  // A later word of that XML line: its column in characters of the line.
  const std::size_t line7 = [&] {
    std::size_t at = 0;
    for (int n = 1; n < 7; ++n) at = hocr.find('\n', at) + 1;
    return at;
  }();
  const std::string before = hocr.substr(line7, hocr.find("<span class='ocrx_word' title='bbox 100") - line7);
  const std::size_t chars = static_cast<std::size_t>(
      std::count_if(before.begin(), before.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  EXPECT_EQ(PagePlaceOf(origin, 6, 2)->xml_line, 7);
  EXPECT_EQ(PagePlaceOf(origin, 6, 2)->xml_column, static_cast<std::int64_t>(chars) + 1);
  LineOrigin text;
  EXPECT_FALSE(PagePlaceOf(text, 1, 4).has_value());
}

TEST(OcrFile, GnuAndJsonCarryTheFindingsPageImageBoxAndConfidence) {
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "s.xml",
                  Alto("http://www.loc.gov/standards/alto/ns-v3#",
                       "<Page><PrintSpace><TextBlock><TextLine>" + AltoString("Слово") +
                           "</TextLine></TextBlock></PrintSpace></Page>\n<Page><PrintSpace><TextBlock>\n<TextLine>"
                           "<String HPOS=\"5\" VPOS=\"6\" WIDTH=\"70\" HEIGHT=\"20\" WC=\"0.42\" CONTENT=\"сл0во\"/>"
                           "</TextLine></TextBlock></PrintSpace></Page>"));
  const test::CliResult json = test::RunProgram(LUMEK_CLI, "check --format json " + test::Quote(folder + "s.xml"));
  ASSERT_EQ(json.status, 0) << json.err;
  const std::string first = json.out.substr(0, json.out.find('\n'));
  EXPECT_NE(first.find("{\"box\":[5,6,70,20],\"column\":2,\"confidence\":0.42,"), std::string::npos) << first;
  EXPECT_NE(first.find("\"image\":\"scan 1.png\""), std::string::npos) << first;
  EXPECT_NE(first.find("\"page\":2,"), std::string::npos) << first;
  const test::CliResult gnu = test::RunProgram(LUMEK_CLI, "check --format gnu " + test::Quote(folder + "s.xml"));
  ASSERT_EQ(gnu.status, 0) << gnu.err;
  EXPECT_EQ(gnu.out.substr(0, gnu.out.find(": ")), folder + "s.xml:7:11") << gnu.out;
}

}  // namespace
}  // namespace lumek


namespace lumek {
namespace {

TEST(OcrBook, NaturalOrderComparesRunsOfDigitsAsNumbers) {
  const struct {
    const char* a;
    const char* b;
    bool less;
  } rows[] = {
      {"page2.xml", "page10.xml", true}, {"page10.xml", "page2.xml", false}, {"p1", "p1", false},
      {"p1.xml", "p01.xml", true},       {"a/9/x", "a/10/x", true},          {"p", "p1", true},
      {"p1", "p", false},                {"b1", "a2", false},                {"p007", "p7a", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " < " + row.b);
    EXPECT_EQ(NaturalLess(row.a, row.b), row.less);
  }
}

TEST(OcrBook, TheBooksPagesComeInTheOrderOfTheirNamesOrOfTheListOrMets) {
  const std::string folder = test::MakeTempFolder();
  const std::string page = Alto("http://www.loc.gov/standards/alto/ns-v3#", "");
  for (const char* name : {"p10.xml", "p2.xml", "p1.xml"}) test::WriteFile(folder + name, page);
  test::WriteFile(folder + "notes.xml", "<?xml version=\"1.0\"?><notes/>");
  test::WriteFile(folder + "list.txt", "# the book\np10.xml\n\np1.xml\n");
  test::WriteFile(folder + "mets.xml",
                  "<mets:mets xmlns:mets=\"http://www.loc.gov/METS/\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                  "<mets:fileSec><mets:fileGrp USE=\"FULLTEXT\">"
                  "<mets:file ID=\"a\"><mets:FLocat xlink:href=\"p1.xml\"/></mets:file>"
                  "<mets:file ID=\"b\"><mets:FLocat xlink:href=\"p2.xml\"/></mets:file>"
                  "</mets:fileGrp></mets:fileSec><mets:structMap TYPE=\"PHYSICAL\"><mets:div TYPE=\"physSequence\">"
                  "<mets:div ORDER=\"2\"><mets:fptr FILEID=\"a\"/></mets:div>"
                  "<mets:div ORDER=\"1\"><mets:fptr FILEID=\"b\"/></mets:div>"
                  "</mets:div></mets:structMap></mets:mets>");
  const struct {
    const char* name;
    std::vector<std::string> given;
    std::vector<std::string> pages;
  } rows[] = {
      {"page files", {folder + "p10.xml", folder + "p2.xml"}, {folder + "p2.xml", folder + "p10.xml"}},
      {"a folder: its page files only", {folder}, {folder + "p1.xml", folder + "p2.xml", folder + "p10.xml"}},
      {"a list", {folder + "list.txt"}, {folder + "p10.xml", folder + "p1.xml"}},
      {"a METS file", {folder + "mets.xml"}, {folder + "p2.xml", folder + "p1.xml"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> files;
    ASSERT_TRUE(BookFiles(row.given, &files).ok());
    for (std::string& f : files) f = std::filesystem::path(f).lexically_normal().string();
    std::vector<std::string> want = row.pages;
    for (std::string& f : want) f = std::filesystem::path(f).lexically_normal().string();
    EXPECT_EQ(files, want);
  }
  std::vector<std::string> files;
  EXPECT_FALSE(BookFiles({folder + "missing.xml"}, &files).ok());
  EXPECT_FALSE(BookFiles({folder + "notes.xml"}, &files).ok()) << "a list naming no file";
  test::WriteFile(folder + "empty.txt", "# nothing\n");
  EXPECT_FALSE(BookFiles({folder + "empty.txt"}, &files).ok()) << "a list of no pages";
}

TEST(OcrBook, ABookIsOneSourceItsPagesNumberedThroughIt) {
  const std::string folder = test::MakeTempFolder();
  const auto page = [](const std::string& word) {
    return Alto("http://www.loc.gov/standards/alto/ns-v3#",
                "<Page><PrintSpace><TextBlock><TextLine>" + AltoString(word) + "</TextLine></TextBlock></PrintSpace></Page>");
  };
  test::WriteFile(folder + "p2.xml", page("втор0й"));
  test::WriteFile(folder + "p10.xml", page("трет1й"));
  test::WriteFile(folder + "p1.xml", page("перв0й"));
  const test::CliResult gnu =
      test::RunProgram(LUMEK_CLI, "check --book --format gnu " + test::Quote(folder + "p10.xml") + " " +
                                      test::Quote(folder + "p2.xml") + " " + test::Quote(folder + "p1.xml"));
  ASSERT_EQ(gnu.status, 0) << gnu.err;
  std::vector<std::string> files;
  std::istringstream in(gnu.out);
  for (std::string line; std::getline(in, line);) files.push_back(line.substr(0, line.find(':')));
  EXPECT_EQ(files, (std::vector<std::string>{folder + "p1.xml", folder + "p2.xml", folder + "p10.xml"})) << gnu.out;
  const test::CliResult json = test::RunProgram(LUMEK_CLI, "check --book --format json " + test::Quote(folder));
  ASSERT_EQ(json.status, 0) << json.err;
  for (const char* want : {"\"page\":1,", "\"page\":2,", "\"page\":3,", "\"lines\":3,"})
    EXPECT_NE(json.out.find(want), std::string::npos) << want;
}

}  // namespace
}  // namespace lumek

namespace lumek {
namespace {

// Hostile page files: deep nesting, a huge page, many pages. Each is read
// without recursion and costs what its words cost.
TEST(OcrFile, HostileFilesAreReadWithinTheBounds) {
  std::string deep_hocr = "<html><body><div class='ocr_page'><p class='ocr_par'><span class='ocr_line'>";
  for (int i = 0; i < 200000; ++i) deep_hocr += "<span>";
  deep_hocr += "<span class='ocrx_word'>сл0во</span>";
  for (int i = 0; i < 200000; ++i) deep_hocr += "</span>";
  deep_hocr += "</span></p></div></body></html>";

  std::string deep_word = "<html><body><div class='ocr_page'><span class='ocrx_word'>";
  for (int i = 0; i < 200000; ++i) deep_word += "<em>";
  deep_word += "слово";
  for (int i = 0; i < 200000; ++i) deep_word += "</em>";
  deep_word += "</span></div></body></html>";

  // One block of 3,000 lines of 40 words (239 bytes a line): cut into
  // paragraphs of at most kMaxParagraphBytes, 273 lines each.
  std::string huge = Alto("http://www.loc.gov/standards/alto/ns-v4#", "<Page><PrintSpace><TextBlock>");
  huge.resize(huge.find("</Layout>"));
  for (int l = 0; l < 3000; ++l) {
    huge += "<TextLine>";
    for (int w = 0; w < 40; ++w) huge += "<String CONTENT=\"слово\"/><SP/>";
    huge += "</TextLine>\n";
  }
  huge += "</TextBlock></PrintSpace></Page></Layout></alto>\n";

  std::string many = "<PcGts xmlns=\"http://schema.primaresearch.org/PAGE/gts/pagecontent/2019-07-15\">";
  for (int p = 0; p < 20000; ++p) many += "<Page><TextRegion id=\"r\"><TextLine>" + PageWord("с") + "</TextLine></TextRegion></Page>";
  many += "</PcGts>";

  const struct {
    const char* name;
    std::string bytes;
    std::size_t paragraphs;
    int last_page;
  } rows[] = {
      {"200,000 nested elements around a word", deep_hocr, 1, 1},
      {"200,000 nested elements inside a word", deep_word, 1, 1},
      {"a page of 120,000 words in one block", huge, 11, 1},
      {"20,000 pages", many, 20000, 20000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<OcrParagraph> paragraphs;
    ASSERT_TRUE(ReadOcrBytes(row.bytes, "t", &paragraphs).ok());
    ASSERT_EQ(paragraphs.size(), row.paragraphs);
    EXPECT_EQ(paragraphs.back().origin.page, row.last_page);
    for (const OcrParagraph& p : paragraphs) EXPECT_LE(p.text.size(), kMaxParagraphBytes);
  }
}

}  // namespace
}  // namespace lumek

namespace lumek {
namespace {

// --min-confidence: each word below it is a finding of its own kind in gnu
// and json, merged with a finding its place overlaps; the classic report
// and the run without it stay as they were.
TEST(OcrFile, WordsBelowTheMinimumConfidenceAreFindingsOfTheirOwn) {
  const std::string folder = test::MakeTempFolder();
  const std::string page = folder + "p.xml";
  test::WriteFile(page, Alto("http://www.loc.gov/standards/alto/ns-v3#",
                             "<Page><PrintSpace><TextBlock><TextLine>"
                             "<String HPOS=\"1\" VPOS=\"1\" WIDTH=\"9\" HEIGHT=\"9\" WC=\"0.3\" CONTENT=\"Мир\"/><SP/>"
                             "<String HPOS=\"20\" VPOS=\"1\" WIDTH=\"9\" HEIGHT=\"9\" WC=\"0.95\" CONTENT=\"тесен\"/><SP/>"
                             "<String HPOS=\"40\" VPOS=\"1\" WIDTH=\"9\" HEIGHT=\"9\" WC=\"0.2\" CONTENT=\"сл0во.\"/>"
                             "</TextLine></TextBlock></PrintSpace></Page>"));
  const struct {
    const char* name;
    std::string options;
    std::vector<std::string> kinds;  // each finding's kinds, in order (digits are allowed characters here)
  } rows[] = {
      {"off by default", "", {"digit-inside-word"}},
      {"0.5: the two words below it", "--min-confidence 0.5",
       {"low-confidence", "digit-inside-word,low-confidence"}},
      {"0.25: the one below it", "--min-confidence 0.25", {"digit-inside-word,low-confidence"}},
      {"1: every word short of full confidence", "--min-confidence 1",
       {"low-confidence", "low-confidence", "digit-inside-word,low-confidence"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const test::CliResult json =
        test::RunProgram(LUMEK_CLI, "check --format json " + row.options + " " + test::Quote(page));
    ASSERT_EQ(json.status, 0) << json.err;
    std::vector<std::string> kinds;
    std::istringstream in(json.out);
    for (std::string line; std::getline(in, line);) {
      const std::size_t at = line.find("\"kinds\":[");
      if (line.find("\"type\":\"finding\"") == std::string::npos || at == std::string::npos) continue;
      std::string list = line.substr(at + 9, line.find(']', at) - at - 9);
      list.erase(std::remove(list.begin(), list.end(), '"'), list.end());
      kinds.push_back(list);
    }
    EXPECT_EQ(kinds, row.kinds);
  }
  // The classic report is the same with it.
  const test::CliResult plain = test::RunProgram(LUMEK_CLI, "check --report - " + test::Quote(page));
  const test::CliResult low = test::RunProgram(LUMEK_CLI, "check --report - --min-confidence 0.9 " + test::Quote(page));
  EXPECT_EQ(low.out, plain.out);
  EXPECT_EQ(test::RunProgram(LUMEK_CLI, "check --min-confidence 1.5 " + test::Quote(page)).status, 2);
}

}  // namespace
}  // namespace lumek

namespace lumek {
namespace {

std::string BigEndian(std::uint32_t v, int n) {
  std::string out;
  for (int i = n - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

std::string LittleEndian(std::uint32_t v, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// The headers of images of the given size, as far as a size reader needs.
std::string PngOf(std::uint32_t w, std::uint32_t h) {
  return std::string("\x89PNG\r\n\x1A\n") + BigEndian(13, 4) + "IHDR" + BigEndian(w, 4) + BigEndian(h, 4) +
         std::string("\x08\x02\0\0\0", 5) + BigEndian(0, 4);
}

// An APP0 segment, a table (DHT, marker C4, which is no frame), then the frame.
std::string JpegOf(std::uint32_t w, std::uint32_t h, char frame = '\xC0') {
  return std::string("\xFF\xD8\xFF\xE0") + BigEndian(16, 2) + std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14) +
         "\xFF\xC4" + BigEndian(4, 2) + "ab" + "\xFF" + frame + BigEndian(11, 2) + "\x08" + BigEndian(h, 2) +
         BigEndian(w, 2) + std::string("\x01\x01\x11\0", 4);
}

// Little-endian, its directory after 100 bytes of image data; or big-endian
// with SHORT sizes right after the header.
std::string TiffOf(std::uint32_t w, std::uint32_t h, bool little = true) {
  if (!little)
    return std::string("MM\0*", 4) + BigEndian(8, 4) + BigEndian(2, 2) + BigEndian(256, 2) + BigEndian(3, 2) +
           BigEndian(1, 4) + BigEndian(w, 2) + BigEndian(0, 2) + BigEndian(257, 2) + BigEndian(3, 2) +
           BigEndian(1, 4) + BigEndian(h, 2) + BigEndian(0, 2) + BigEndian(0, 4);
  return std::string("II*\0", 4) + LittleEndian(108, 4) + std::string(100, 'x') + LittleEndian(3, 2) +
         LittleEndian(254, 2) + LittleEndian(4, 2) + LittleEndian(1, 4) + LittleEndian(0, 4) + LittleEndian(256, 2) +
         LittleEndian(4, 2) + LittleEndian(1, 4) + LittleEndian(w, 4) + LittleEndian(257, 2) + LittleEndian(4, 2) +
         LittleEndian(1, 4) + LittleEndian(h, 4) + LittleEndian(0, 4);
}

std::string Jp2Of(std::uint32_t w, std::uint32_t h) {
  return std::string("\0\0\0\x0CjP  \r\n\x87\n", 12) + BigEndian(20, 4) + "ftypjp2 " + BigEndian(0, 4) + "jp2 " +
         BigEndian(8 + 22, 4) + "jp2h" + BigEndian(22, 4) + "ihdr" + BigEndian(h, 4) + BigEndian(w, 4) +
         std::string("\0\3\7\7\0\0", 6);
}

TEST(ImageSize, TheHeaderGivesThePixelSize) {
  const struct {
    const char* name;
    std::string bytes;
    long width, height;  // 0: none
  } rows[] = {
      {"png", PngOf(2480, 3508), 2480, 3508},
      {"jpeg after its tables", JpegOf(2550, 3300), 2550, 3300},
      {"progressive jpeg", JpegOf(640, 480, '\xC2'), 640, 480},
      {"tiff, its directory after the data", TiffOf(1000, 2000), 1000, 2000},
      {"big-endian tiff of shorts", TiffOf(300, 400, false), 300, 400},
      {"jp2", Jp2Of(1200, 1600), 1200, 1600},
      {"bare jpeg 2000 codestream",
       "\xFF\x4F\xFF\x51" + BigEndian(41, 2) + BigEndian(0, 2) + BigEndian(900, 4) + BigEndian(700, 4) +
           BigEndian(100, 4) + BigEndian(50, 4),
       800, 650},
      {"png cut short", PngOf(10, 10).substr(0, 20), 0, 0},
      {"jpeg without a frame", std::string("\xFF\xD8\xFF\xDA") + BigEndian(2, 2), 0, 0},
      {"a size of 0", PngOf(0, 10), 0, 0},
      {"no image", "<html/>", 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<PixelSize> size = ImagePixelSizeOf(row.bytes);
    ASSERT_EQ(size.has_value(), row.width > 0);
    if (size) {
      EXPECT_EQ(std::make_pair(size->width, size->height), std::make_pair(row.width, row.height));
    }
  }
}

TEST(OcrFile, AltoBoxesInTenthsOfMillimetresOrInch1200BecomeTheImagesPixels) {
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "a4.png", PngOf(2480, 3508));         // A4 at 300 dpi
  test::WriteFile(folder + "letter.jpg", JpegOf(2550, 3300));    // Letter at 300 dpi
  test::WriteFile(folder + "half.tif", TiffOf(1000, 2000));
  test::WriteFile(folder + "quarter.jp2", Jp2Of(1200, 1600));
  test::WriteFile(folder + "text.png", "no image");
  const struct {
    const char* name;
    const char* unit;  // MeasurementUnit; null: none
    const char* image;
    const char* page_size;  // the Page's WIDTH and HEIGHT attributes
    const char* word;       // the String's HPOS, VPOS, WIDTH, HEIGHT
    PageBox box;
    const char* box_unit;
  } rows[] = {
      {"mm10 against a png", "mm10", "a4.png", R"(WIDTH="2100" HEIGHT="2970")",
       R"(HPOS="100" VPOS="200" WIDTH="300" HEIGHT="50")", {118, 236, 354, 59}, ""},
      {"inch1200 against a jpeg", "inch1200", "letter.jpg", R"(WIDTH="10200" HEIGHT="13200")",
       R"(HPOS="1200" VPOS="2400" WIDTH="600" HEIGHT="240")", {300, 600, 150, 60}, ""},
      {"mm10 against a tiff", "mm10", "half.tif", R"(WIDTH="2000" HEIGHT="4000")",
       R"(HPOS="100" VPOS="200" WIDTH="300" HEIGHT="400")", {50, 100, 150, 200}, ""},
      {"inch1200 against a jp2 named in a folder that is not there", "inch1200", "/scans/gone/quarter.jp2",
       R"(WIDTH="4800" HEIGHT="6400")", R"(HPOS="400" VPOS="800" WIDTH="1200" HEIGHT="400")", {100, 200, 300, 100}, ""},
      {"pixel", "pixel", "a4.png", R"(WIDTH="2100" HEIGHT="2970")", R"(HPOS="100" VPOS="200" WIDTH="300" HEIGHT="50")",
       {100, 200, 300, 50}, ""},
      {"no unit: pixels", nullptr, "a4.png", R"(WIDTH="2100" HEIGHT="2970")",
       R"(HPOS="100" VPOS="200" WIDTH="300" HEIGHT="50")", {100, 200, 300, 50}, ""},
      {"mm10 without its image", "mm10", "missing.png", R"(WIDTH="2100" HEIGHT="2970")",
       R"(HPOS="100" VPOS="200" WIDTH="300" HEIGHT="50")", {100, 200, 300, 50}, "mm10"},
      {"inch1200 on a page without its size", "inch1200", "letter.jpg", "",
       R"(HPOS="1200" VPOS="2400" WIDTH="600" HEIGHT="240")", {1200, 2400, 600, 240}, "inch1200"},
      {"mm10 against a file that is no image", "mm10", "text.png", R"(WIDTH="2100" HEIGHT="2970")",
       R"(HPOS="100" VPOS="200" WIDTH="300" HEIGHT="50")", {100, 200, 300, 50}, "mm10"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string unit = row.unit == nullptr ? "" : std::string("<MeasurementUnit>") + row.unit + "</MeasurementUnit>";
    const std::string alto = "<?xml version=\"1.0\"?>\n<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v3#\">"
                             "<Description>" + unit + "<sourceImageInformation><fileName>" + row.image +
                             "</fileName></sourceImageInformation></Description><Layout><Page " + row.page_size +
                             "><PrintSpace><TextBlock><TextLine><String " + row.word +
                             " CONTENT=\"слово\"/></TextLine></TextBlock></PrintSpace></Page></Layout></alto>\n";
    std::vector<OcrParagraph> paragraphs;
    ASSERT_TRUE(ReadOcrBytes(alto, folder + "p.xml", &paragraphs).ok());
    ASSERT_EQ(paragraphs.size(), 1u);
    const LineOrigin& origin = paragraphs[0].origin;
    ASSERT_EQ(origin.words.size(), 1u);
    ASSERT_TRUE(origin.words[0].box.has_value());
    const PageBox& b = *origin.words[0].box;
    EXPECT_EQ(std::make_tuple(b.x, b.y, b.width, b.height),
              std::make_tuple(row.box.x, row.box.y, row.box.width, row.box.height));
    EXPECT_EQ(origin.box_unit, row.box_unit);
  }
  // The json says when a box is not in pixels.
  test::WriteFile(folder + "mm.xml",
                  "<?xml version=\"1.0\"?>\n<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v3#\"><Description>"
                  "<MeasurementUnit>mm10</MeasurementUnit></Description><Layout><Page WIDTH=\"2100\" HEIGHT=\"2970\">"
                  "<PrintSpace><TextBlock><TextLine><String HPOS=\"1\" VPOS=\"2\" WIDTH=\"3\" HEIGHT=\"4\" "
                  "CONTENT=\"сл0во\"/></TextLine></TextBlock></PrintSpace></Page></Layout></alto>\n");
  const test::CliResult json = test::RunProgram(LUMEK_CLI, "check --format json " + test::Quote(folder + "mm.xml"));
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("{\"box\":[1,2,3,4],\"box_unit\":\"mm10\",\"column\":"), std::string::npos) << json.out;
}

}  // namespace
}  // namespace lumek

namespace lumek {
namespace {

// A word's XML line and column are the same in the file's every encoding:
// UTF-16 (either byte order, with a BOM or without) as UTF-8, a BOM on no
// column.
TEST(OcrFile, AUtf16PageFileGivesItsWordsXmlPlacesAsUtf8Does) {
  const std::string alto = "<alto xmlns=\"http://www.loc.gov/standards/alto/ns-v3#\"><Layout><Page><PrintSpace>\n"
                           "<TextBlock><TextLine>\n"
                           "<String CONTENT=\"слово\"/><SP/><String CONTENT=\"сл0во\"/>"
                           "</TextLine></TextBlock></PrintSpace></Page></Layout></alto>\n";
  std::string le, be;
  ASSERT_TRUE(test::Iconv("UTF-8", "UTF-16LE", alto, &le));
  ASSERT_TRUE(test::Iconv("UTF-8", "UTF-16BE", alto, &be));
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"utf-8", alto},
      {"utf-8 with its BOM", "\xEF\xBB\xBF" + alto},
      {"utf-16le with its BOM", "\xFF\xFE" + le},
      {"utf-16be with its BOM", "\xFE\xFF" + be},
      {"utf-16le without a BOM", le},
      {"utf-16be without a BOM", be},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<OcrParagraph> paragraphs;
    ASSERT_TRUE(ReadOcrBytes(row.bytes, "p.xml", &paragraphs).ok());
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(paragraphs[0].as_read, "слово сл0во");
    const auto& words = paragraphs[0].origin.words;
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(std::make_pair(words[0].xml_line, words[0].xml_column), std::make_pair(std::int64_t{3}, std::int64_t{1}));
    EXPECT_EQ(std::make_pair(words[1].xml_line, words[1].xml_column), std::make_pair(std::int64_t{3}, std::int64_t{31}));
  }
}

}  // namespace
}  // namespace lumek
