#include "run/document_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/cp1251.h"
#include "support/text_encoding.h"
#include "tests/document_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::U;
using test::ShowLines;
using test::W;

// Expected paragraphs written in UTF-8 (with \v, \f, \t escapes) and converted.
// U+FFFD in a row stands for the stand-in byte (kStandIn) of a character
// Windows-1251 lacks.
std::vector<std::string> Expect(std::initializer_list<const char*> utf8) {
  std::vector<std::string> out;
  for (const char* p : utf8) out.push_back(W(ReplaceAll(p, "\uFFFD", "\u2116")));
  for (std::string& line : out) line = ReplaceAll(line, W("\u2116"), std::string(1, kStandIn));
  return out;
}

struct Case {
  const char* name;
  std::string xml;  // the body content
  std::vector<std::string> expected;
};

TEST(DocumentFileTest, FormatFollowsTheNameEndingInAnyCase) {
  struct Row {
    const char* name;
    DocumentFormat format;
  } rows[] = {
      {"a.docx", DocumentFormat::kDocx},    {"/x/Отчёт.DOCX", DocumentFormat::kDocx},
      {"a.OdT", DocumentFormat::kOdt},      {"a.fodt", DocumentFormat::kFlatOdt},
      {"a.FODT", DocumentFormat::kFlatOdt}, {"a.txt", DocumentFormat::kNone},
      {"a.doc", DocumentFormat::kNone},     {"docx", DocumentFormat::kNone},
      {"a.docx.txt", DocumentFormat::kNone}, {".odt", DocumentFormat::kOdt},
      {"", DocumentFormat::kNone},
      {"книга.fb2", DocumentFormat::kFb2},  {"КНИГА.FB2", DocumentFormat::kFb2},
      {"a.fb2.zip", DocumentFormat::kFb2Zip}, {"a.Fb2.Zip", DocumentFormat::kFb2Zip},
      {"a.zip", DocumentFormat::kNone},     {"a.fb2.txt", DocumentFormat::kNone},
      {"a.epub", DocumentFormat::kEpub},    {"a.EPUB", DocumentFormat::kEpub},
      {"a.epub.zip", DocumentFormat::kNone},
      {"a.docm", DocumentFormat::kDocx},    {"a.DOTX", DocumentFormat::kDocx},
      {"a.dotm", DocumentFormat::kDocx},    {"a.dot", DocumentFormat::kNone},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(DocumentFormatOf(r.name), r.format);
  }
}

TEST(DocumentFileTest, DocxParagraphsFollowWordsRules) {
  const std::vector<Case> cases = {
      {"plain, empty and Cyrillic paragraphs",
       R"(<w:p><w:r><w:t>Ёлка и ёж</w:t></w:r></w:p><w:p/><w:p><w:pPr><w:jc w:val="center"/></w:pPr></w:p>)"
       R"(<w:p><w:r><w:t xml:space="preserve">два </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>куска</w:t></w:r></w:p>)",
       Expect({"Ёлка и ёж", "", "", "два куска"})},
      {"breaks, tabs and Word's hyphens",
       R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr>)"
       R"(<w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:br w:type="textWrapping" w:clear="all"/><w:t>c</w:t>)"
       R"(<w:tab/><w:t>d</w:t><w:cr/><w:t>e</w:t><w:br w:type="page"/><w:lastRenderedPageBreak/>)"
       R"(<w:t>f</w:t><w:br w:type="column"/><w:noBreakHyphen/><w:softHyphen/><w:ptab w:relativeTo="margin" w:alignment="right" w:leader="none"/></w:r></w:p>)",
       Expect({"a\vb\vc\td\ve\ff\x0E\x1E\x1F\t"})},
      {"a table with a nested table, row by row",
       R"(<w:p><w:r><w:t>до</w:t></w:r></w:p><w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr>)"
       R"(<w:tblGrid><w:gridCol w:w="100"/><w:gridCol w:w="100"/></w:tblGrid>)"
       R"(<w:tr><w:tc><w:tcPr><w:tcW w:w="100"/></w:tcPr><w:p><w:r><w:t>A1</w:t></w:r></w:p></w:tc>)"
       R"(<w:tc><w:p><w:r><w:t>B1</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>вложенная</w:t></w:r></w:p></w:tc>)"
       R"(<w:tc><w:p/></w:tc></w:tr></w:tbl><w:p><w:r><w:t>B1 после</w:t></w:r></w:p></w:tc></w:tr>)"
       R"(<w:tr><w:tc><w:p><w:r><w:t>A2</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>B2</w:t></w:r></w:p></w:tc></w:tr>)"
       R"(</w:tbl><w:p><w:r><w:t>после</w:t></w:r></w:p>)",
       Expect({"до", "A1", "B1", "вложенная", "", "B1 после", "A2", "B2", "после"})},
      {"tracked changes: deleted and moved-away text skipped, inserted kept",
       R"(<w:p><w:r><w:t>было </w:t></w:r><w:del w:id="1" w:author="x"><w:r><w:delText>старое </w:delText></w:r></w:del>)"
       R"(<w:ins w:id="2" w:author="x"><w:r><w:t>новое</w:t></w:r></w:ins>)"
       R"(<w:moveFrom w:id="3" w:author="x"><w:r><w:t>ушло</w:t></w:r></w:moveFrom>)"
       R"(<w:moveTo w:id="4" w:author="x"><w:r><w:t>!</w:t></w:r></w:moveTo></w:p>)",
       Expect({"было новое!"})},
      {"field codes skipped, results kept, nested and across paragraphs",
       R"(<w:p><w:r><w:t xml:space="preserve">Стр. </w:t></w:r><w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
       R"(<w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)"
       R"(<w:r><w:t>7</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"
       R"(<w:fldSimple w:instr=" NUMPAGES "><w:r><w:t>/9</w:t></w:r></w:fldSimple></w:p>)"
       R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>IF </w:instrText></w:r>)"
       R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>DATE</w:instrText></w:r>)"
       R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>код</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"
       R"(<w:r><w:instrText> = 1 "x"</w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)"
       R"(<w:r><w:t>итог</w:t></w:r></w:p>)"
       R"(<w:p><w:r><w:t>вторая часть</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r><w:r><w:t> конец</w:t></w:r></w:p>)",
       Expect({"Стр. 7/9", "итог", "вторая часть конец"})},
      {"drawings, text boxes, objects and note references skipped",
       R"(<w:p><w:r><w:t>до</w:t></w:r><w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wp:anchor>)"
       R"(<a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent><w:p><w:r><w:t>в рамке</w:t></w:r></w:p>)"
       R"(</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>)"
       R"(<mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:r><w:t>в рамке</w:t></w:r></w:p>)"
       R"(</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>)"
       R"(<w:r><w:drawing><wp:inline><a:graphic/></wp:inline></w:drawing><w:t>после</w:t></w:r>)"
       R"(<w:r><w:footnoteReference w:id="1"/></w:r><w:r><w:object><v:shape/></w:object></w:r>)"
       R"(<w:r><w:sym w:font="Wingdings" w:char="F0E0"/></w:r></w:p>)",
       Expect({"допосле"})},
      {"a newer element's fallback is the text",
       R"(<w:p><mc:AlternateContent><mc:Choice Requires="w14"><w:r><w:t>новое</w:t></w:r></mc:Choice>)"
       R"(<mc:Fallback><w:r><w:t>запасное</w:t></w:r></mc:Fallback></mc:AlternateContent></w:p>)",
       Expect({"запасное"})},
      {"content controls, links and smart tags at both levels",
       R"(<w:sdt><w:sdtPr><w:alias w:val="не текст"/><w:placeholder><w:docPart w:val="x"/></w:placeholder></w:sdtPr>)"
       R"(<w:sdtContent><w:p><w:hyperlink w:anchor="a"><w:r><w:t>ссылка</w:t></w:r></w:hyperlink>)"
       R"(<w:sdt><w:sdtPr><w:text/></w:sdtPr><w:sdtContent><w:r><w:t> поле</w:t></w:r></w:sdtContent></w:sdt>)"
       R"(<w:smartTag w:uri="u" w:element="e"><w:r><w:t> тег</w:t></w:r></w:smartTag></w:p></w:sdtContent></w:sdt>)"
       R"(<w:customXml w:element="x"><w:p><w:r><w:t>свой</w:t></w:r></w:p></w:customXml>)"
       R"(<w:p><w:bookmarkStart w:id="0" w:name="b"/><w:r><w:t>закладка</w:t></w:r><w:bookmarkEnd w:id="0"/>)"
       R"(<w:commentRangeStart w:id="5"/><w:r><w:commentReference w:id="5"/></w:r></w:p>)",
       Expect({"ссылка поле тег", "свой", "закладка"})},
      {"characters Windows-1251 lacks become the stand-in (shown as U+FFFD)",
       R"(<w:p><w:r><w:t>€ «а» — ✓ 😀 Ω пере)" "\u00AD" R"(нос А)" "\u2011" R"(Б</w:t></w:r></w:p>)",
       Expect({"€ «а» — \uFFFD \uFFFD \uFFFD пере\x1Fнос А\x1EБ"})},
      {"no paragraphs at all", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DocumentParagraphs got =
        ReadDocumentBytes(test::MakeDocx(test::DocxDocumentXml(c.xml)), DocumentFormat::kDocx, "t.docx");
    ASSERT_TRUE(got.ok()) << U(got.status.message());
    EXPECT_EQ(ShowLines(got.paragraphs), ShowLines(c.expected));
  }
}

TEST(DocumentFileTest, DocxPrefixesAndMainPartAreTakenFromTheDocument) {
  // Another prefix for the same namespace, and w: bound to a foreign one.
  const std::string other_prefix =
      R"(<x:document xmlns:x="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><x:body>)"
      R"(<x:p><x:r><x:t>икс</x:t></x:r></x:p><x:p><w:r xmlns:w="urn:other"><w:t>чужое</w:t></w:r></x:p>)"
      R"(</x:body></x:document>)";
  DocumentParagraphs got = ReadDocumentBytes(test::MakeDocx(other_prefix), DocumentFormat::kDocx, "t.docx");
  ASSERT_TRUE(got.ok()) << U(got.status.message());
  EXPECT_EQ(ShowLines(got.paragraphs), ShowLines(Expect({"икс", ""})));

  const std::string strict =
      R"(<w:document xmlns:w="http://purl.oclc.org/ooxml/wordprocessingml/main"><w:body>)"
      R"(<w:p><w:r><w:t>строгий</w:t></w:r></w:p></w:body></w:document>)";
  got = ReadDocumentBytes(test::MakeDocx(strict), DocumentFormat::kDocx, "t.docx");
  ASSERT_TRUE(got.ok()) << U(got.status.message());
  EXPECT_EQ(ShowLines(got.paragraphs), ShowLines(Expect({"строгий"})));

  // The relationships name the main part; Word's usual name is only the default.
  const std::string rels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/doc/main.xml"/>)"
      R"(</Relationships>)";
  const std::string package = test::MakeZip(
      {{"_rels/.rels", rels},
       {"word/document.xml", test::DocxDocumentXml("<w:p><w:r><w:t>не та</w:t></w:r></w:p>")},
       {"doc/main.xml", test::DocxDocumentXml("<w:p><w:r><w:t>главная</w:t></w:r></w:p>")}});
  got = ReadDocumentBytes(package, DocumentFormat::kDocx, "t.docx");
  ASSERT_TRUE(got.ok()) << U(got.status.message());
  EXPECT_EQ(ShowLines(got.paragraphs), ShowLines(Expect({"главная"})));
}

TEST(DocumentFileTest, OdtParagraphsFollowWordsRules) {
  const std::vector<Case> cases = {
      {"paragraphs, headings, empty ones and Cyrillic",
       R"(<text:sequence-decls><text:sequence-decl text:display-outline-level="0" text:name="Table"/></text:sequence-decls>)"
       R"(<text:h text:outline-level="1">Глава</text:h><text:p text:style-name="P1"/><text:p>Ёлка и ёж</text:p><text:p></text:p>)",
       Expect({"Глава", "", "Ёлка и ёж", ""})},
      {"white space collapses, text:s, tabs and line breaks",
       "<text:p>\n   два   слова\n <text:span>и</text:span> <text:span> ещё</text:span></text:p>"
       R"(<text:p>a<text:s text:c="3"/>b<text:tab/>c<text:line-break/> d<text:s/></text:p>)"
       R"(<text:p><text:s text:c="2"/>отступ </text:p>)",
       Expect({"два слова и ещё", "a   b\tc\v d ", "  отступ "})},
      {"lists, sections and a table with a nested table",
       R"(<text:list><text:list-item><text:number>1.</text:number><text:p>первый</text:p>)"
       R"(<text:list><text:list-item><text:p>вложенный</text:p></text:list-item></text:list></text:list-item>)"
       R"(<text:list-header><text:p>заголовок</text:p></text:list-header></text:list>)"
       R"(<text:section text:name="S"><text:p>в разделе</text:p></text:section>)"
       R"(<table:table table:name="T"><table:table-column table:number-columns-repeated="2"/>)"
       R"(<table:table-header-rows><table:table-row><table:table-cell><text:p>шапка</text:p></table:table-cell>)"
       R"(<table:covered-table-cell/></table:table-row></table:table-header-rows>)"
       R"(<table:table-row><table:table-cell><text:p>A2</text:p></table:table-cell><table:table-cell><text:p>B2</text:p>)"
       R"(<table:table><table:table-column/><table:table-row><table:table-cell><text:p>внутри</text:p></table:table-cell>)"
       R"(</table:table-row></table:table><text:p>B2 после</text:p></table:table-cell></table:table-row></table:table>)",
       Expect({"первый", "вложенный", "заголовок", "в разделе", "шапка", "A2", "B2", "внутри", "B2 после"})},
      {"tracked deletions, comments, frames and marks skipped; fields kept; notes after the body",
       R"(<text:tracked-changes><text:changed-region text:id="c1"><text:deletion><office:change-info>)"
       R"(<dc:creator>x</dc:creator></office:change-info><text:p>удалено</text:p></text:deletion></text:changed-region>)"
       R"(</text:tracked-changes><text:p>было<text:change text:change-id="c1"/> стало<text:soft-page-break/></text:p>)"
       R"(<text:p>сноска<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation>)"
       R"(<text:note-body><text:p>текст сноски</text:p></text:note-body></text:note>.</text:p>)"
       R"(<text:p><office:annotation><dc:creator>x</dc:creator><text:p>замечание</text:p></office:annotation>)"
       R"(<draw:frame draw:name="F"><draw:text-box><text:p>в рамке</text:p></draw:text-box></draw:frame>)"
       R"(<text:bookmark text:name="b"/>дата: <text:date>1 мая</text:date> <text:a xlink:href="x" xmlns:xlink="http://www.w3.org/1999/xlink">ссылка</text:a></text:p>)",
       Expect({"было стало", "сноска.", "дата: 1 мая ссылка", "текст сноски"})},
      {"a table of contents: its entries, not its templates",
       R"(<text:table-of-content text:name="TOC"><text:table-of-content-source><text:index-title-template>Оглавление</text:index-title-template>)"
       R"(</text:table-of-content-source><text:index-body><text:index-title><text:p>Оглавление</text:p></text:index-title>)"
       R"(<text:p>Глава<text:tab/>1</text:p></text:index-body></text:table-of-content>)",
       Expect({"Оглавление", "Глава\t1"})},
      {"characters Windows-1251 lacks become the stand-in, hyphens become Word's",
       R"(<text:p>€ ✓ 😀 пере)" "\u00AD" R"(нос А)" "\u2011" R"(Б</text:p>)", Expect({"€ \uFFFD \uFFFD пере\x1Fнос А\x1EБ"})},
  };
  for (const Case& c : cases) {
    for (DocumentFormat format : {DocumentFormat::kOdt, DocumentFormat::kFlatOdt}) {
      SCOPED_TRACE(std::string(c.name) + (format == DocumentFormat::kOdt ? " (odt)" : " (fodt)"));
      const std::string bytes = format == DocumentFormat::kOdt
                                    ? test::MakeOdt(test::OdtContentXml(c.xml))
                                    : test::MakeFlatOdt(c.xml);
      const DocumentParagraphs got = ReadDocumentBytes(bytes, format, "t");
      ASSERT_TRUE(got.ok()) << U(got.status.message());
      EXPECT_EQ(ShowLines(got.paragraphs), ShowLines(c.expected));
    }
  }
}

// `open` n times, then `inner`, then `close` n times.
std::string Nested(std::string_view open, std::string_view inner, std::string_view close, int n) {
  std::string out;
  out.reserve((open.size() + close.size()) * n + inner.size());
  for (int i = 0; i < n; ++i) out += open;
  out += inner;
  for (int i = 0; i < n; ++i) out += close;
  return out;
}

TEST(DocumentFileTest, DeeplyNestedDocumentsAreReadInOrder) {
  const std::string docx_deep = "<w:p><w:r><w:t>дно</w:t></w:r></w:p>";
  const std::string odf_deep = "<text:p>дно</text:p>";
  struct Row {
    const char* name;
    DocumentFormat format;
    std::string body;
    std::vector<std::string> expected;
  } rows[] = {
      {"docx: 30000 nested tables", DocumentFormat::kDocx,
       "<w:p/>" + Nested("<w:tbl><w:tr><w:tc>", docx_deep, "</w:tc></w:tr></w:tbl>", 30000) +
           "<w:p><w:r><w:t>после</w:t></w:r></w:p>",
       Expect({"", "дно", "после"})},
      {"docx: 100000 nested content controls", DocumentFormat::kDocx,
       Nested("<w:sdt><w:sdtContent>", docx_deep, "</w:sdtContent></w:sdt>", 100000),
       Expect({"дно"})},
      {"docx: 100000 nested links in a paragraph", DocumentFormat::kDocx,
       "<w:p><w:r><w:t>до </w:t></w:r>" +
           Nested("<w:hyperlink>", "<w:r><w:t>дно</w:t></w:r>", "</w:hyperlink>", 100000) +
           "<w:r><w:t> после</w:t></w:r></w:p>",
       Expect({"до дно после"})},
      {"docx: 20000 nested fields", DocumentFormat::kDocx,
       "<w:p>" +
           Nested(R"(<w:r><w:fldChar w:fldCharType="begin"/><w:fldChar w:fldCharType="separate"/></w:r>)",
                  "<w:r><w:t>итог</w:t></w:r>", R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)", 20000) +
           "</w:p><w:p><w:r><w:t>после</w:t></w:r></w:p>",
       Expect({"итог", "после"})},
      {"docx: 20000 nested declarations of another prefix", DocumentFormat::kDocx,
       Nested(R"(<w:sdt xmlns:x="urn:x"><w:sdtContent>)", docx_deep, "</w:sdtContent></w:sdt>", 20000),
       Expect({"дно"})},
      {"odt: 100000 nested sections", DocumentFormat::kOdt,
       Nested("<text:section>", odf_deep, "</text:section>", 100000) + "<text:p>после</text:p>",
       Expect({"дно", "после"})},
      {"fodt: 100000 nested sections", DocumentFormat::kFlatOdt,
       "<text:p/>" + Nested("<text:section>", odf_deep, "</text:section>", 100000), Expect({"", "дно"})},
      {"fodt: 100000 nested spans in a heading", DocumentFormat::kFlatOdt,
       "<text:h>до " + Nested("<text:span>", "дно", "</text:span>", 100000) + " после</text:h>",
       Expect({"до дно после"})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string bytes = r.format == DocumentFormat::kDocx  ? test::MakeDocx(test::DocxDocumentXml(r.body))
                              : r.format == DocumentFormat::kOdt ? test::MakeOdt(test::OdtContentXml(r.body))
                                                                 : test::MakeFlatOdt(r.body);
    const DocumentParagraphs got = ReadDocumentBytes(bytes, r.format, "deep");
    ASSERT_TRUE(got.ok()) << U(got.status.message());
    EXPECT_EQ(ShowLines(got.paragraphs), ShowLines(r.expected));
  }
}

TEST(DocumentFileTest, Utf16DocumentsAreDecoded) {
  const std::string utf8 = test::MakeFlatOdt("<text:p>Юникод €</text:p>");
  // UTF-16LE with a byte-order mark and the declaration saying so.
  std::u16string u16;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) { u16.push_back(b); i += 1; }
    else if ((b & 0xE0) == 0xC0) { u16.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (utf8[i + 1] & 0x3F))); i += 2; }
    else { u16.push_back(static_cast<char16_t>(((b & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F))); i += 3; }
  }
  std::string bytes = "\xFF\xFE";
  for (char16_t c : u16) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  const std::size_t decl = bytes.find(std::string("U\0T\0F\0-\0" "8\0", 10));
  ASSERT_NE(decl, std::string::npos);
  bytes.replace(decl, 10, std::string("U\0T\0F\0-\0" "1\0" "6\0", 12));
  const DocumentParagraphs got = ReadDocumentBytes(bytes, DocumentFormat::kFlatOdt, "t.fodt");
  ASSERT_TRUE(got.ok()) << U(got.status.message());
  EXPECT_EQ(ShowLines(got.paragraphs), ShowLines(Expect({"Юникод €"})));
}

TEST(DocumentFileTest, DamagedDocumentsGiveAnErrorNamingTheFileAndTheFault) {
  const std::string good_docx = test::MakeDocx(test::DocxDocumentXml("<w:p><w:r><w:t>текст</w:t></w:r></w:p>"));
  std::string bad_crc = test::MakeZip({{"word/document.xml", test::DocxDocumentXml(std::string(2000, 'x'))}});
  // Damage the compressed data of the only part: its CRC no longer matches.
  const std::size_t data = bad_crc.find("word/document.xml") + 17 + 40;
  ASSERT_LT(data, bad_crc.size());
  bad_crc[data] ^= 0x55;
  bad_crc[data + 1] ^= 0x55;

  struct Row {
    const char* name;
    std::string bytes;
    DocumentFormat format;
    const char* detail;
  } rows[] = {
      {"not an archive", "PK but not really", DocumentFormat::kDocx, "это не ZIP-архив"},
      {"an empty file", "", DocumentFormat::kOdt, "это не ZIP-архив"},
      {"a cut archive", good_docx.substr(0, good_docx.size() / 2), DocumentFormat::kDocx, "это не ZIP-архив"},
      {"no main part", test::MakeZip({{"other.xml", "<a/>"}}), DocumentFormat::kDocx,
       "в архиве нет части word/document.xml"},
      {"no content part", test::MakeZip({{"mimetype", "x"}}), DocumentFormat::kOdt, "в архиве нет части content.xml"},
      {"damaged compressed data", bad_crc, DocumentFormat::kDocx, "не удалось распаковать часть word/document.xml"},
      {"cut XML", test::MakeDocx(test::DocxDocumentXml("<w:p><w:r><w:t>обрыв</w:t></w:r>").substr(0, 400)),
       DocumentFormat::kDocx, "ошибка XML в части word/document.xml, позиция "},
      {"XML that is no document", test::MakeDocx("<w:nothing xmlns:w=\"urn:x\"/>"), DocumentFormat::kDocx,
       "нет текста документа в части word/document.xml"},
      {"a flat file that is no text", "<?xml version=\"1.0\"?><a><b/></a>", DocumentFormat::kFlatOdt,
       "нет текста документа в части content.xml"},
      {"a flat file that is no XML", "просто текст", DocumentFormat::kFlatOdt, "ошибка XML в части content.xml"},
      // Which of the two is the text depends on the reader.
      {"the main part twice",
       test::RenamedEntry(test::MakeZip({{"word/document.xml", test::DocxDocumentXml("<w:p><w:r><w:t>один</w:t></w:r></w:p>")},
                                         {"word/documenX.xml", test::DocxDocumentXml("<w:p><w:r><w:t>два</w:t></w:r></w:p>")}}),
                          "word/documenX.xml", "word/document.xml"),
       DocumentFormat::kDocx, "в архиве дважды есть часть word/document.xml"},
      {"another part twice",
       test::RenamedEntry(test::MakeZip({{"content.xml", test::OdtContentXml("<text:p>один</text:p>")},
                                         {"styles.xml", "<a/>"}, {"styleX.xml", "<b/>"}}),
                          "styleX.xml", "styles.xml"),
       DocumentFormat::kOdt, "в архиве дважды есть часть styles.xml"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const DocumentParagraphs got = ReadDocumentBytes(r.bytes, r.format, "d/Мой.docx");
    EXPECT_FALSE(got.ok());
    EXPECT_TRUE(got.paragraphs.empty());
    const std::string prefix = W("Документ \"d/Мой.docx\" повреждён: ");
    EXPECT_EQ(U(got.status.message().substr(0, prefix.size())), U(prefix));
    EXPECT_NE(got.status.message().find(W(r.detail)), std::string::npos) << U(got.status.message());
  }
}

TEST(DocumentFileTest, ReadsFilesAndReportsUnreadableOnes) {
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "a.odt", test::MakeOdt(test::OdtContentXml("<text:p>с диска</text:p>")));
  DocumentParagraphs got = ReadDocumentFile(folder + "a.odt", DocumentFormat::kOdt);
  ASSERT_TRUE(got.ok()) << U(got.status.message());
  EXPECT_EQ(ShowLines(got.paragraphs), ShowLines(Expect({"с диска"})));

  // As the text file source says it.
  struct Row {
    std::string path;
    const char* error;
  } rows[] = {
      {folder + "missing.docx", "Нет такого файла или каталога"},
      {folder, "Это каталог"},
      {folder + "fifo.docx", "Это не обычный файл"},
  };
  ASSERT_EQ(mkfifo((folder + "fifo.docx").c_str(), 0600), 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    got = ReadDocumentFile(r.path, DocumentFormat::kDocx);
    EXPECT_FALSE(got.ok());
    EXPECT_EQ(U(got.status.message()), "Не удается открыть файл \"" + r.path + "\": " + r.error);
  }
}

}  // namespace
}  // namespace lumek

namespace lumek {
namespace {

// Each document and book format gives its paragraph as read (UTF-8, with
// what Windows-1251 lacks) and where its element stands in its part.
TEST(DocumentFileTest, ParagraphsKnowTheirTextAsReadAndWhereTheyStand) {
  const std::string folder = test::MakeTempFolder();
  const std::string text = "Ещё ǆ — слово";
  const std::string fb2_bodies = "<body><section><p>Первая</p>\n  <p>" + text + "</p></section></body>";
  struct Row {
    const char* file;
    std::string bytes;
    std::string part;
    std::int64_t xml_line, xml_column;
    std::string as_read;
  };
  const Row rows[] = {
      {"a.docx",
       test::MakeDocx(test::DocxDocumentXml("\n<w:p><w:r><w:t>Первая</w:t></w:r></w:p>\n  <w:p><w:r><w:t>" + text +
                                            "</w:t></w:r></w:p>")),
       "word/document.xml", 4, 3, text},
      {"a.odt", test::MakeOdt(test::OdtContentXml("\n<text:p>Первая</text:p>\n  <text:p>" + text + "</text:p>")),
       "content.xml", 4, 3, text},
      {"a.fodt", test::MakeFlatOdt("\n<text:p>Первая</text:p>\n  <text:p>" + text + "</text:p>"), "", 4, 3, text},
      {"a.fb2", test::Fb2Xml(fb2_bodies), "", 3, 3, text},
      // Decoded from Windows-1251 before it was parsed: the column still
      // counts characters.
      {"b.fb2", Utf8ToCp1251(test::Fb2Xml("<body><p>Первая</p>\n <p>Ещё — слово</p></body>", "windows-1251")),
       "", 3, 2, "Ещё — слово"},
      {"a.fb2.zip", test::MakeZip({{"книга.fb2", test::Fb2Xml(fb2_bodies)}}), "книга.fb2", 3, 3, text},
      {"a.epub", test::MakeEpub({"<p>Пролог</p>", "<div>Первая\n   <p>" + text + "</p></div>"}),
       "OEBPS/Text/ch2.xhtml", 4, 4, text},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    test::WriteFile(folder + row.file, row.bytes);
    DocumentFileSource source(folder + row.file, DocumentFormatOf(row.file));
    std::int64_t count = 0;
    ASSERT_TRUE(source.Open(&count).ok()) << source.status().message();
    std::string line;
    // The line with the text is the source's last.
    for (std::int64_t i = 0; i < count; ++i) ASSERT_TRUE(source.Next(&line));
    ASSERT_NE(source.LineAsReadUtf8(), nullptr);
    EXPECT_EQ(*source.LineAsReadUtf8(), row.as_read);
    // Byte i of the checked line is character i of the line as read.
    EXPECT_EQ(line.size(), CharacterStarts(row.as_read).size() - 1);
    const LineOrigin origin = source.Origin();
    EXPECT_EQ(origin.part, row.part);
    EXPECT_EQ(origin.xml_line, row.xml_line);
    EXPECT_EQ(origin.xml_column, row.xml_column);
  }
}

}  // namespace
}  // namespace lumek
