// The annotated copy declares the prefixes of its comments without giving
// a meaning to names the document carries undeclared, and never uses one
// that an element around the comment binds anew (both found by the
// outputs fuzz target): the copy reads as the original did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/document_annotate.h"
#include "run/document_file.h"
#include "tests/document_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::W;

TEST(DocumentAnnotatePrefixes, UndeclaredPrefixesStayWithoutMeaning) {
  const std::string odf_office = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
  const std::string odf_text = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
  struct Row {
    const char* name;
    DocumentFormat format;
    std::string bytes;
    std::vector<std::string> paragraphs;  // as the original reads
  } rows[] = {
      // text: is not declared: no paragraph is text.
      {"odt without text:", DocumentFormat::kOdt,
       test::MakeOdt("<?xml version=\"1.0\"?><office:document-content xmlns:office=\"" + odf_office +
                     "\"><office:body><office:text><text:p>Гл0ва</text:p></office:text></office:body>"
                     "</office:document-content>"),
       {}},
      // text: means something else; the text namespace has its own prefix.
      {"odt with text: taken", DocumentFormat::kOdt,
       test::MakeOdt("<?xml version=\"1.0\"?><office:document-content xmlns:office=\"" + odf_office +
                     "\" xmlns:t=\"" + odf_text + "\"><office:body><office:text><t:p>Сл0во</t:p>"
                     "<text:p xmlns:text=\"urn:other\">Гл0ва</text:p></office:text></office:body>"
                     "</office:document-content>"),
       {W("Сл0во")}},
      // office: means something else around the damage (found by the
      // same target): the comment there must not read as text.
      {"odt with office: bound anew inside", DocumentFormat::kOdt,
       test::MakeOdt("<?xml version=\"1.0\"?><office:document-content xmlns:office=\"" + odf_office +
                     "\" xmlns:text=\"" + odf_text + "\"><office:body><office:text><text:p>"
                     "<text:span xmlns:office=\"urn:other\">Гл0ва</text:span></text:p></office:text></office:body>"
                     "</office:document-content>"),
       {W("Гл0ва")}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const DocumentParagraphs original = ReadDocumentBytes(r.bytes, r.format, "t");
    ASSERT_TRUE(original.ok()) << original.status.ToString();
    EXPECT_EQ(original.paragraphs, r.paragraphs);
    std::vector<LineFinding> findings;
    if (!r.paragraphs.empty()) {
      LineFinding f;
      f.line_no = 1;
      f.finding.kind = FindingKind::kDigitInsideWord;
      f.finding.fragment = W("0");
      f.finding.column = 3;
      f.finding.length = 1;
      findings.push_back(f);
    }
    std::string copy;
    int annotated = -1;
    ASSERT_TRUE(AnnotateDocumentBytes(r.bytes, r.format, "t", findings, &copy, &annotated).ok());
    EXPECT_EQ(annotated, static_cast<int>(findings.size()));
    const DocumentParagraphs again = ReadDocumentBytes(copy, r.format, "t");
    ASSERT_TRUE(again.ok()) << again.status.ToString();
    EXPECT_EQ(again.paragraphs, original.paragraphs);
  }
}

}  // namespace
}  // namespace lumek
