// A corrected copy of a document: the fixed characters replaced in their
// character data, the rest of the document as it was.
#include <gtest/gtest.h>

#include "run/document_annotate.h"
#include "tests/document_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using namespace lumek::test;

struct Format {
  const char* name;
  DocumentFormat format;
  std::string bytes;
};

std::vector<Format> Formats(const std::string& docx_body, const std::string& odf_text) {
  return {{"docx", DocumentFormat::kDocx, MakeDocx(DocxDocumentXml(docx_body))},
          {"odt", DocumentFormat::kOdt, MakeOdt(OdtContentXml(odf_text))},
          {"fodt", DocumentFormat::kFlatOdt, MakeFlatOdt(odf_text)}};
}

TEST(CorrectDocumentTest, FixesGoIntoTheirCharactersAndTheRestStays) {
  const auto formats = Formats(
      "<w:p><w:r><w:t>Первый абзац</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>Дом был в 19130 году, кот и кот.</w:t></w:r></w:p>",
      "<text:p>Первый абзац</text:p><text:p>Дом был в 19130 году, кот и кот.</text:p>");
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    // Two fixes of one paragraph, the second «кот» of two, and one that grows.
    const std::vector<DocumentFix> fixes = {{2, 11, 5, "19130", "1913"}, {2, 29, 3, "кот", "кит"},
                                            {1, 8, 5, "абзац", "абзац текста"}};
    std::string copy;
    const Status s = CorrectDocumentBytes(f.bytes, f.format, "x", fixes, &copy);
    ASSERT_TRUE(s.ok()) << U(s.message());
    const DocumentParagraphs read = ReadDocumentBytes(copy, f.format, "x");
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.as_read, (std::vector<std::string>{"Первый абзац текста", "Дом был в 1913 году, кот и кит."}));
  }
}

TEST(CorrectDocumentTest, RefusesWhatItCannotFixSafely) {
  const auto formats = Formats(
      "<w:p><w:r><w:t>ко</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>т</w:t></w:r></w:p>",
      "<text:p>ко<text:span>т</text:span></text:p>");
  struct Row {
    const char* name;
    DocumentFix fix;
    const char* says;
  } rows[] = {
      {"a span over two runs", {1, 1, 3, "кот", "кит"}, "разметку документа"},
      {"other text at the place", {1, 1, 2, "кт", "кит"}, "текст уже не тот"},
      {"no such paragraph", {3, 1, 1, "к", "х"}, "В строке 3"},
  };
  for (const Format& f : formats) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(f.name) + ": " + row.name);
      std::string copy;
      const Status s = CorrectDocumentBytes(f.bytes, f.format, "x", std::vector<DocumentFix>{row.fix}, &copy);
      ASSERT_FALSE(s.ok());
      EXPECT_NE(U(s.message()).find(row.says), std::string::npos) << U(s.message());
    }
  }
}

}  // namespace
}  // namespace lumek
