// Documents and books whose text holds the marks of its layout (manual line
// breaks, note references, soft hyphens, stress marks, low quotes), notes
// and tables, each beside real damage: gnu and json find every damage and
// place it (its part, paragraph and XML place, in its note when it is in
// one) and find nothing in the layout; the report of a document is its
// body's.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/document_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::Quote;

const std::string kDict = "--dict-dir " + Quote(std::string(LUMEK_TESTDATA) + "/check/dict/");

// A damage the row holds: its fragment, and where json must place it.
struct Damage {
  std::string fragment;
  std::string part;
  int paragraph;
};

// The character at XML line `line`, column `column` (from 1, in code points) of `xml`.
std::string CharacterAt(const std::string& xml, std::int64_t line, std::int64_t column) {
  std::size_t at = 0;
  for (std::int64_t l = 1; l < line && at != std::string::npos; ++l) {
    at = xml.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return {};
  for (std::int64_t c = 1; c < column && at < xml.size(); ++c) {
    do ++at;
    while (at < xml.size() && (static_cast<unsigned char>(xml[at]) & 0xC0) == 0x80);
  }
  std::size_t end = at + 1;
  while (end < xml.size() && (static_cast<unsigned char>(xml[end]) & 0xC0) == 0x80) ++end;
  return at < xml.size() ? xml.substr(at, end - at) : std::string();
}

std::string FirstCharacter(const std::string& s) {
  std::size_t end = 1;
  while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
  return s.substr(0, end);
}

// The structure of the body, in each format's markup: a line broken by a
// manual break with a stress mark in a word, then a note reference glued to
// a word, a soft hyphen and „лапки“; the damage: сл0во, к0т, д0м in a
// table, жыл in a footnote, сн0ска in an endnote.
constexpr char kStressed[] = "одино\u0301кий";
constexpr char kHyphened[] = "пятилет\u00ADнего";

TEST(DocumentStructure, NoFindingFromLayoutEveryDamagePlaced) {
  const std::string w = R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
  const std::string docx_body =
      std::string("<w:p><w:r><w:t>Белеет</w:t><w:br/><w:t xml:space=\"preserve\">парус ") + kStressed +
      " сл0во</w:t></w:r></w:p>\n"
      "<w:p><w:r><w:t>Проснись</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
      "<w:r><w:t xml:space=\"preserve\">, сказал он „" + kHyphened + "“ к0т</w:t></w:r>"
      "<w:r><w:endnoteReference w:id=\"1\"/></w:r></w:p>\n"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>ячейка д0м</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
  const std::string document_xml = test::DocxDocumentXml(docx_body);
  const std::string footnotes =
      "<w:footnotes" + w + "><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p>"
      "</w:footnote>\n<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>"
      "<w:r><w:t xml:space=\"preserve\"> Текст сноски: он жыл.</w:t></w:r></w:p></w:footnote></w:footnotes>";
  const std::string endnotes = "<w:endnotes" + w + ">\n<w:endnote w:id=\"1\"><w:p><w:r><w:t>Концевая сн0ска</w:t>"
                               "</w:r></w:p></w:endnote></w:endnotes>";

  const auto odf_text = [](bool notes) {
    const auto note = [&](const char* cls, const char* text) {
      return notes ? std::string("<text:note text:note-class=\"") + cls +
                         "\"><text:note-citation>1</text:note-citation><text:note-body>\n<text:p>" + text +
                         "</text:p></text:note-body></text:note>"
                   : std::string();
    };
    return std::string("<text:p>Белеет<text:line-break/>парус ") + kStressed + " сл0во</text:p>\n<text:p>Проснись" +
           note("footnote", "Текст сноски: он жыл.") + ", сказал он „" + kHyphened + "“ к0т" +
           note("endnote", "Концевая сн0ска") +
           "</text:p>\n<table:table><table:table-row><table:table-cell><text:p>ячейка д0м</text:p>"
           "</table:table-cell></table:table-row></table:table>";
  };

  const std::string fb2 = test::Fb2Xml(
      std::string("<body><section><p>Белеет парус ") + kStressed + " сл0во</p>\n<p>Проснись<a l:href=\"#n1\" "
      "type=\"note\">1</a>, сказал он „" + kHyphened + "“ к0т</p></section></body>\n"
      "<body name=\"notes\"><section id=\"n1\"><title><p>1</p></title>\n<p>Текст сноски: он жыл.</p></section></body>");
  const std::string xhtml_body =
      std::string("<p>Белеет<br/>парус ") + kStressed + " сл0во</p>\n<p>Проснись<a epub:type=\"noteref\" "
      "href=\"#n1\">1</a>, сказал он „" + kHyphened + "“ к0т</p>\n"
      "<aside epub:type=\"footnote\" id=\"n1\"><p>Текст сноски: он жыл.</p></aside>";
  const std::string xhtml = test::XhtmlDocument(xhtml_body);

  struct Row {
    const char* name;
    std::string file;   // its name's ending
    std::string bytes;
    std::string body_only;  // the same without its notes; empty: not a document with notes apart
    std::vector<Damage> damage;
    // The XML text of each division's part, by the division's first word.
    std::vector<std::pair<std::string, std::string>> xml;
  };
  const std::vector<Damage> document_damage = {{"л0в", "body", 1},
                                               {"к0т", "body", 2},
                                               {"д0м", "table", 3},
                                               {"жы", "footnote 1", 1},
                                               {"н0с", "endnote 1", 1}};
  const std::vector<Row> rows = {
      {"docx", "t.docx", test::MakeDocx(document_xml, {{"word/footnotes.xml", footnotes}, {"word/endnotes.xml", endnotes}}),
       test::MakeDocx(document_xml), document_damage,
       {{"body", document_xml}, {"table", document_xml}, {"footnote", footnotes}, {"endnote", endnotes}}},
      {"odt", "t.odt", test::MakeOdt(test::OdtContentXml(odf_text(true))), test::MakeOdt(test::OdtContentXml(odf_text(false))),
       document_damage, {{"", test::OdtContentXml(odf_text(true))}}},
      {"fodt", "t.fodt", test::MakeFlatOdt(odf_text(true)), test::MakeFlatOdt(odf_text(false)), document_damage,
       {{"", test::MakeFlatOdt(odf_text(true))}}},
      {"fb2", "t.fb2", fb2, "", {{"л0в", "body", 1}, {"к0т", "body", 2}, {"жы", "notes", 2}}, {{"", fb2}}},
      {"epub", "t.epub", test::MakeEpub({xhtml_body}), "",
       {{"л0в", "OEBPS/Text/ch1.xhtml", 1}, {"к0т", "OEBPS/Text/ch1.xhtml", 2}, {"жы", "OEBPS/Text/ch1.xhtml", 3}},
       {{"", xhtml}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = test::MakeTempFolder();
    const std::string file = folder + row.file;
    test::WriteFile(file, row.bytes);
    const test::CliResult json = test::RunProgram(
        LUMEK_CLI, "check --quiet " + kDict + " --format json --report " + Quote(folder + "r.doc") + " " + Quote(file));
    ASSERT_EQ(json.status, 0) << json.err;
    std::vector<bool> found(row.damage.size(), false);
    std::string first_place;  // LINE:COLUMN of the first damage's XML place
    std::istringstream lines(json.out);
    for (std::string text; std::getline(lines, text);) {
      const nlohmann::json f = nlohmann::json::parse(text);
      if (f["type"] != "finding") continue;
      SCOPED_TRACE(text);
      std::size_t d = 0;
      while (d < row.damage.size() &&
             !(row.damage[d].fragment == f["fragment"] && row.damage[d].part == f["part"] && !found[d]))
        ++d;
      // Nothing but the damage: no finding of the layout.
      ASSERT_LT(d, row.damage.size()) << "a finding that is no damage";
      found[d] = true;
      EXPECT_EQ(f["paragraph"], row.damage[d].paragraph);
      // Its XML place holds its first character.
      std::string xml;
      for (const auto& [division, text_of_part] : row.xml)
        if (row.damage[d].part.rfind(division, 0) == 0) xml = text_of_part;
      ASSERT_TRUE(f["source_line"].is_number()) << "no XML place";
      EXPECT_EQ(CharacterAt(xml, f["source_line"], f["source_column"]), FirstCharacter(row.damage[d].fragment));
      if (d == 0) first_place = std::to_string(f["source_line"].get<int>()) + ":" + std::to_string(f["source_column"].get<int>());
    }
    for (std::size_t d = 0; d < row.damage.size(); ++d)
      EXPECT_TRUE(found[d]) << row.damage[d].fragment << " in " << row.damage[d].part << " not found";

    if (row.file == "t.fb2") {
      // gnu gives an FB2 finding the XML place an editor opens.
      const test::CliResult gnu = test::RunProgram(LUMEK_CLI, "check --quiet " + kDict + " --format gnu --report " +
                                                                   Quote(folder + "g.doc") + " " + Quote(file));
      ASSERT_EQ(gnu.status, 0) << gnu.err;
      EXPECT_EQ(gnu.out.substr(0, gnu.out.find(" «")),
                file + ":" + first_place + ": digit-inside-word: Цифра в середине слова") << gnu.out;
    }
    if (!row.body_only.empty()) {
      // The report is the body's: the notes are the modern outputs' only.
      const std::string plain = folder + "plain" + row.file.substr(1);
      test::WriteFile(plain, row.body_only);
      const test::CliResult with_notes =
          test::RunProgram(LUMEK_CLI, "check --quiet " + kDict + " --report " + Quote(folder + "a.doc") + " " + Quote(file));
      const test::CliResult without =
          test::RunProgram(LUMEK_CLI, "check --quiet " + kDict + " --report " + Quote(folder + "b.doc") + " " + Quote(plain));
      ASSERT_EQ(with_notes.status, 0) << with_notes.err;
      ASSERT_EQ(without.status, 0) << without.err;
      EXPECT_EQ(test::ReadFile(folder + "a.doc"), test::ReadFile(folder + "b.doc"));
      EXPECT_EQ(test::ReadFile(folder + "r.doc"), test::ReadFile(folder + "b.doc"));
    }
  }
}

}  // namespace
}  // namespace lumek
