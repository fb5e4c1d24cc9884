// The copy of a document with a comment per finding: comments anchored on
// the finding's characters through runs, fields, notes, tracked changes and
// characters Windows-1251 lacks; the text and the untouched parts as they
// were; the copy written beside its target, never over the document.
#include "run/document_annotate.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <map>
#include <set>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/cp1251.h"
#include "support/text_encoding.h"
#include "tests/document_fixture.h"
#include "tests/fake_office_app.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::Quote;
using test::U;
using test::W;

// One comment of a copy as a reader of the format finds it.
struct Comment {
  std::string author;
  std::string text;      // its paragraphs joined by '\n'
  std::string anchored;  // the document's text between its start and end
};

// The parts of a ZIP package by name, and each one's stored form.
struct Entry {
  std::string bytes;       // unpacked
  std::string raw;         // as stored (compressed)
  zip_uint16_t method = 0;
  zip_uint64_t index = 0;
};

std::map<std::string, Entry> Entries(const std::string& package) {
  std::map<std::string, Entry> out;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* source = zip_source_buffer_create(package.data(), package.size(), 0, &err);
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &err);
  zip_error_fini(&err);
  if (zip == nullptr) {
    zip_source_free(source);
    ADD_FAILURE() << "not a ZIP archive";
    return out;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
    Entry e;
    e.method = st.comp_method;
    e.index = static_cast<zip_uint64_t>(i);
    for (zip_flags_t flags : {zip_flags_t{0}, zip_flags_t{ZIP_FL_COMPRESSED}}) {
      std::string& into = flags == 0 ? e.bytes : e.raw;
      into.resize(flags == 0 ? st.size : st.comp_size);
      zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), flags);
      const zip_int64_t got = zip_fread(f, into.data(), into.size());
      zip_fclose(f);
      EXPECT_EQ(got, static_cast<zip_int64_t>(into.size())) << st.name;
    }
    out[st.name] = std::move(e);
  }
  zip_close(zip);
  return out;
}

void Parse(const std::string& xml, pugi::xml_document* doc) {
  ASSERT_TRUE(doc->load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata));
}

std::string Joined(const std::vector<std::string>& paragraphs) {
  std::string out;
  for (const std::string& p : paragraphs) out += (out.empty() ? "" : "\n") + p;
  return out;
}

// Word's comments in the order of their starts: the text of w:t and w:tab
// between w:commentRangeStart and w:commentRangeEnd of each id, in `part`.
std::vector<Comment> DocxComments(const std::string& package, const std::string& part = "word/document.xml") {
  const std::map<std::string, Entry> entries = Entries(package);
  pugi::xml_document doc, comments;
  Parse(entries.at(part).bytes, &doc);
  if (entries.count("word/comments.xml")) Parse(entries.at("word/comments.xml").bytes, &comments);
  std::map<std::string, Comment> by_id;
  std::vector<std::string> order, open;
  struct Walker : pugi::xml_tree_walker {
    std::map<std::string, Comment>* by_id;
    std::vector<std::string>* order;
    std::vector<std::string>* open;
    bool for_each(pugi::xml_node& n) override {
      const std::string name = n.name(), id = n.attribute("w:id").value();
      if (name == "w:commentRangeStart") {
        (*by_id)[id];
        order->push_back(id);
        open->push_back(id);
      } else if (name == "w:commentRangeEnd") {
        std::erase(*open, id);
      } else if (n.type() == pugi::node_pcdata && std::string_view(n.parent().name()) == "w:t") {
        for (const std::string& o : *open) (*by_id)[o].anchored += n.value();
      } else if (name == "w:tab") {
        for (const std::string& o : *open) (*by_id)[o].anchored += "\t";
      }
      return true;
    }
  } walker;
  walker.by_id = &by_id;
  walker.order = &order;
  walker.open = &open;
  doc.traverse(walker);
  EXPECT_TRUE(open.empty()) << "a comment never ends";
  for (const pugi::xml_node& c : comments.document_element().children("w:comment")) {
    if (by_id.count(c.attribute("w:id").value()) == 0) continue;  // another part's
    Comment& comment = by_id[c.attribute("w:id").value()];
    comment.author = c.attribute("w:author").value();
    std::vector<std::string> paragraphs;
    for (const pugi::xml_node& p : c.children("w:p")) {
      std::string text;
      for (const pugi::xpath_node& t : p.select_nodes(".//w:t")) text += t.node().text().get();
      paragraphs.push_back(text);
    }
    comment.text = Joined(paragraphs);
  }
  const std::string refs = doc.select_nodes("//w:commentReference").size() == order.size() ? "" : "references differ";
  EXPECT_EQ(refs, "");
  std::vector<Comment> out;
  for (const std::string& id : order) out.push_back(by_id[id]);
  return out;
}

// OpenDocument annotations in order: the character data (and text:s, text:tab)
// between office:annotation and the office:annotation-end of its name; those
// of the body, or with `in_notes` those of the notes' bodies.
std::vector<Comment> OdfComments(const std::string& content_xml, bool in_notes = false) {
  pugi::xml_document doc;
  Parse(content_xml, &doc);
  std::map<std::string, Comment> by_name;
  std::vector<std::string> order, open;
  struct Walker : pugi::xml_tree_walker {
    std::map<std::string, Comment>* by_name;
    std::vector<std::string>* order;
    std::vector<std::string>* open;
    bool in_notes = false;
    bool for_each(pugi::xml_node& n) override {
      const std::string name = n.name();
      // An annotation's own text is no text of the paragraph, nor a note's of the body's.
      bool in_note_body = false;
      for (pugi::xml_node a = n.parent(); a; a = a.parent()) {
        if (std::string_view(a.name()) == "office:annotation") return true;
        if (std::string_view(a.name()) == "text:note-body") in_note_body = true;
        if (std::string_view(a.name()) == "text:note" && !in_notes) return true;
      }
      if (in_notes && !in_note_body) return true;
      if (name == "office:annotation") {
        const std::string id = n.attribute("office:name").value();
        Comment& c = (*by_name)[id];
        c.author = n.child("dc:creator").text().get();
        std::vector<std::string> paragraphs;
        for (const pugi::xml_node& p : n.children("text:p")) {
          std::string text;
          for (const pugi::xpath_node& t : p.select_nodes(".//text()")) text += t.node().value();
          paragraphs.push_back(text);
        }
        c.text = Joined(paragraphs);
        order->push_back(id);
        open->push_back(id);
      } else if (name == "office:annotation-end") {
        std::erase(*open, std::string(n.attribute("office:name").value()));
      } else if (n.type() == pugi::node_pcdata) {
        for (const std::string& o : *open) (*by_name)[o].anchored += n.value();
      } else if (name == "text:s") {
        for (const std::string& o : *open) (*by_name)[o].anchored += std::string(n.attribute("text:c").as_int(1), ' ');
      } else if (name == "text:tab") {
        for (const std::string& o : *open) (*by_name)[o].anchored += "\t";
      }
      return true;
    }
  } walker;
  walker.by_name = &by_name;
  walker.order = &order;
  walker.open = &open;
  walker.in_notes = in_notes;
  doc.traverse(walker);
  EXPECT_TRUE(open.empty()) << "an annotation never ends";
  std::vector<Comment> out;
  for (const std::string& id : order) out.push_back(by_name[id]);
  return out;
}

LineFinding At(std::int64_t line, int column, int length, FindingKind kind = FindingKind::kDigitInsideWord) {
  LineFinding f;
  f.line_no = line;
  f.finding.kind = kind;
  f.finding.column = column;
  f.finding.length = length;
  return f;
}

std::string Annotate(const std::string& bytes, DocumentFormat format, const std::vector<LineFinding>& findings,
                     int* count = nullptr) {
  std::string out;
  const Status s = AnnotateDocumentBytes(bytes, format, "t", findings, &out, count);
  EXPECT_TRUE(s.ok()) << U(s.ToString());
  return out;
}

std::vector<std::string> Anchored(const std::vector<Comment>& comments) {
  std::vector<std::string> out;
  for (const Comment& c : comments) out.push_back(c.anchored);
  return out;
}

std::vector<std::string> Paragraphs(const std::string& bytes, DocumentFormat format) {
  DocumentParagraphs p = ReadDocumentBytes(bytes, format, "t");
  EXPECT_TRUE(p.ok()) << U(p.status.ToString());
  return p.paragraphs;
}

// A body, the findings on it and the fragments the comments must cover, in
// the order of their starts.
struct AnchorCase {
  const char* name;
  std::string body;
  std::vector<LineFinding> findings;
  std::vector<std::string> anchored;
};

TEST(DocumentAnnotate, DocxCommentsCoverTheFindingsCharacters) {
  const std::string field =
      "<w:p><w:r><w:t xml:space=\"preserve\">см. </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
      "<w:r><w:instrText xml:space=\"preserve\"> PAGE \\* ARABIC </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>12</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t xml:space=\"preserve\"> стр0ка</w:t></w:r></w:p>";
  const std::vector<AnchorCase> cases = {
      {"two findings in one run", "<w:p><w:r><w:t>Гл0ва перв0я</w:t></w:r></w:p>",
       {At(1, 1, 5), At(1, 7, 6)}, {"Гл0ва", "перв0я"}},
      {"a fragment across formatted runs",
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Жи</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>ли-6ыли</w:t></w:r></w:p>",
       {At(1, 1, 9)}, {"Жили-6ыли"}},
      {"a field's result and the text after it (its code is no text)", field,
       {At(1, 5, 2), At(1, 8, 6)}, {"12", "стр0ка"}},
      {"a footnote reference inside and beside a fragment",
       "<w:p><w:r><w:t>слово</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
       "<w:r><w:t xml:space=\"preserve\"> втор0е</w:t></w:r></w:p>",
       {At(1, 7, 6), At(1, 1, 12)}, {"слово втор0е", "втор0е"}},
      {"tracked changes: deleted text skipped, inserted text counted",
       "<w:p><w:r><w:t>ста</w:t></w:r><w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>XX</w:delText></w:r></w:del>"
       "<w:ins w:id=\"2\" w:author=\"A\"><w:r><w:t>р0е</w:t></w:r></w:ins><w:r><w:t xml:space=\"preserve\"> дело</w:t></w:r></w:p>",
       {At(1, 1, 6), At(1, 4, 2)}, {"стар0е", "р0"}},
      {"characters Windows-1251 lacks and a letter written with its mark",
       "<w:p><w:r><w:t>😀 Київ е\xCC\x88ж сл0во 😀</w:t></w:r></w:p>",
       {At(1, 1, 1), At(1, 8, 2), At(1, 11, 5), At(1, 17, 1)}, {"😀", "е\xCC\x88ж", "сл0во", "😀"}},
      {"tabs and breaks count one character each",
       "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>сл0во</w:t><w:br/><w:t>x</w:t></w:r></w:p>",
       {At(1, 2, 6), At(1, 3, 5)}, {"\tсл0во", "сл0во"}},
      {"no place: the whole paragraph; an empty paragraph too",
       "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>весь абзац</w:t></w:r></w:p><w:p/>",
       {At(1, 0, 0, FindingKind::kOddQuotes), At(2, 0, 0, FindingKind::kBrackets)}, {"весь абзац", ""}},
      {"adjacent and overlapping findings",
       "<w:p><w:r><w:t>абвгдеж</w:t></w:r></w:p>",
       {At(1, 1, 3), At(1, 4, 2), At(1, 2, 5)}, {"абв", "бвгде", "гд"}},
      {"paragraphs of a table and after it, links",
       "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>ячейка l</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
       "<w:p><w:hyperlink w:anchor=\"x\"><w:r><w:t>ссылк0</w:t></w:r></w:hyperlink></w:p>",
       {At(1, 8, 1), At(2, 1, 6)}, {"l", "ссылк0"}},
      {"a place past the line's end covers the paragraph, a line the document lacks none",
       "<w:p><w:r><w:t>коротко</w:t></w:r></w:p>", {At(1, 40, 3), At(7, 1, 1)}, {"коротко"}},
  };
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = test::MakeDocx(test::DocxDocumentXml(c.body));
    int count = -1;
    const std::string out = Annotate(in, DocumentFormat::kDocx, c.findings, &count);
    const std::vector<Comment> comments = DocxComments(out);
    EXPECT_EQ(Anchored(comments), c.anchored);
    EXPECT_EQ(count, static_cast<int>(c.anchored.size()));
    for (const Comment& comment : comments) EXPECT_EQ(comment.author, "ЛУМЕК");
    EXPECT_EQ(Paragraphs(out, DocumentFormat::kDocx), Paragraphs(in, DocumentFormat::kDocx));
  }
}

TEST(DocumentAnnotate, OdfAnnotationsCoverTheFindingsCharacters) {
  const std::vector<AnchorCase> cases = {
      {"two findings in one text node", "<text:p>Гл0ва перв0я</text:p>", {At(1, 1, 5), At(1, 7, 6)},
       {"Гл0ва", "перв0я"}},
      {"a fragment across spans",
       "<text:p><text:span text:style-name=\"b\">Жи</text:span>ли-<text:span>6ыли</text:span> дальше</text:p>",
       {At(1, 1, 9)}, {"Жили-6ыли"}},
      {"a note's citation and body are no text of the paragraph",
       "<text:p>слово<text:note text:id=\"n1\" text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
       "<text:note-body><text:p>сноска</text:p></text:note-body></text:note> втор0е</text:p>",
       {At(1, 7, 6), At(1, 1, 12)}, {"слово втор0е", "втор0е"}},
      {"tracked changes: the marks are no text",
       "<text:p>ста<text:change-start text:change-id=\"c1\"/>р0е<text:change-end text:change-id=\"c1\"/> дело</text:p>",
       {At(1, 1, 6)}, {"стар0е"}},
      {"characters Windows-1251 lacks and a letter written with its mark",
       "<text:p>😀 Київ е\xCC\x88ж сл0во 😀</text:p>", {At(1, 1, 1), At(1, 8, 2), At(1, 11, 5), At(1, 17, 1)},
       {"😀", "е\xCC\x88ж", "сл0во", "😀"}},
      {"spaces, tabs and breaks as elements",
       "<text:p>a<text:tab/>сл0во<text:s text:c=\"3\"/>x<text:line-break/>y</text:p>",
       {At(1, 2, 6), At(1, 3, 5), At(1, 11, 1)}, {"\tсл0во", "сл0во", "x"}},
      {"no place: the whole paragraph, a heading, an empty paragraph",
       "<text:h text:outline-level=\"1\">весь абзац</text:h><text:p/>",
       {At(1, 0, 0, FindingKind::kOddQuotes), At(2, 0, 0, FindingKind::kBrackets)}, {"весь абзац", ""}},
      {"adjacent and overlapping findings", "<text:p>абвгдеж</text:p>", {At(1, 1, 3), At(1, 4, 2), At(1, 2, 5)},
       {"абв", "бвгде", "гд"}},
      {"paragraphs of a table and links",
       "<table:table><table:table-row><table:table-cell><text:p>ячейка l</text:p></table:table-cell>"
       "</table:table-row></table:table><text:p><text:a xlink:href=\"#x\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">ссылк0</text:a></text:p>",
       {At(1, 8, 1), At(2, 1, 6)}, {"l", "ссылк0"}},
  };
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string content = test::OdtContentXml(c.body);
    const std::string in = test::MakeOdt(content);
    const std::string out = Annotate(in, DocumentFormat::kOdt, c.findings);
    const std::vector<Comment> comments = OdfComments(Entries(out).at("content.xml").bytes);
    EXPECT_EQ(Anchored(comments), c.anchored);
    for (const Comment& comment : comments) EXPECT_EQ(comment.author, "ЛУМЕК");
    EXPECT_EQ(Paragraphs(out, DocumentFormat::kOdt), Paragraphs(in, DocumentFormat::kOdt));

    const std::string flat = Annotate(test::MakeFlatOdt(c.body), DocumentFormat::kFlatOdt, c.findings);
    EXPECT_EQ(Anchored(OdfComments(flat)), c.anchored);
    EXPECT_EQ(Paragraphs(flat, DocumentFormat::kFlatOdt), Paragraphs(in, DocumentFormat::kOdt));
  }
}

TEST(DocumentAnnotate, CommentSaysTheMessageAndTheExplanation) {
  const std::vector<LineFinding> findings = {At(1, 0, 0, FindingKind::kOddQuotes),
                                             At(1, 1, 5, FindingKind::kDigitInsideWord)};
  const std::string expected[] = {
      Cp1251ToUtf8(KindMessage(FindingKind::kDigitInsideWord)) + "\n" +
          Cp1251ToUtf8(KindExplanation(FindingKind::kDigitInsideWord)),
      Cp1251ToUtf8(KindMessage(FindingKind::kOddQuotes)) + "\n" + Cp1251ToUtf8(KindExplanation(FindingKind::kOddQuotes))};
  const std::vector<Comment> docx = DocxComments(
      Annotate(test::MakeDocx(test::DocxDocumentXml("<w:p><w:r><w:t>Гл0ва \"</w:t></w:r></w:p>")),
               DocumentFormat::kDocx, findings));
  const std::vector<Comment> odt = OdfComments(Entries(Annotate(test::MakeOdt(test::OdtContentXml(
                                                                    "<text:p>Гл0ва \"</text:p>")),
                                                                DocumentFormat::kOdt, findings))
                                                   .at("content.xml")
                                                   .bytes);
  for (const std::vector<Comment>* comments : {&docx, &odt}) {
    ASSERT_EQ(comments->size(), 2u);
    EXPECT_EQ((*comments)[0].text, expected[1]);
    EXPECT_EQ((*comments)[1].text, expected[0]);
    EXPECT_EQ((*comments)[1].anchored, "Гл0ва");
  }
}

// A finding's replacements: the comment offers the first three after the
// kind's texts; two findings of one kind, one with replacements and one
// without, each get their own text (in both formats).
TEST(DocumentAnnotate, CommentOffersTheFirstThreeReplacements) {
  LineFinding with = At(1, 1, 5, FindingKind::kDigitInsideWord);
  with.finding.replacements = {{1, 5, W("Глава")}, {1, 5, W("Глаза")}, {1, 5, W("Глеба")}, {1, 5, W("Глыба")}};
  const LineFinding without = At(1, 7, 4, FindingKind::kDigitInsideWord);
  const std::string kind = Cp1251ToUtf8(KindMessage(FindingKind::kDigitInsideWord)) + "\n" +
                           Cp1251ToUtf8(KindExplanation(FindingKind::kDigitInsideWord));
  const std::vector<LineFinding> findings = {with, without};
  const std::vector<Comment> docx = DocxComments(
      Annotate(test::MakeDocx(test::DocxDocumentXml("<w:p><w:r><w:t>Гл0ва пя7ь</w:t></w:r></w:p>")),
               DocumentFormat::kDocx, findings));
  const std::vector<Comment> odt = OdfComments(Entries(Annotate(test::MakeOdt(test::OdtContentXml(
                                                                    "<text:p>Гл0ва пя7ь</text:p>")),
                                                                DocumentFormat::kOdt, findings))
                                                   .at("content.xml")
                                                   .bytes);
  for (const std::vector<Comment>* comments : {&docx, &odt}) {
    ASSERT_EQ(comments->size(), 2u);
    EXPECT_EQ((*comments)[0].text, kind + "\nИсправить на: «Глава», «Глаза», «Глеба»");
    EXPECT_EQ((*comments)[1].text, kind);
  }
}

TEST(DocumentAnnotate, PartsTheCommentsDoNotTouchAreCopiedAsStored) {
  const std::string styles = "<?xml version=\"1.0\"?><w:styles xmlns:w=\"urn:x\">" + std::string(2000, ' ') + "</w:styles>";
  const std::string document = test::DocxDocumentXml("<w:p><w:r><w:t>Гл0ва</w:t></w:r></w:p>");
  const std::map<std::string, Entry> in_docx = Entries(test::MakeDocx(document));
  std::vector<std::pair<std::string, std::string>> parts;
  for (const auto& [name, e] : in_docx) parts.push_back({name, e.bytes});
  parts.push_back({"word/styles.xml", styles});
  parts.push_back({"docProps/core.xml", "<?xml version=\"1.0\"?><core>ядро</core>"});
  const std::string docx = test::MakeZip(parts);
  const std::map<std::string, Entry> before = Entries(docx);
  const std::map<std::string, Entry> after = Entries(Annotate(docx, DocumentFormat::kDocx, {At(1, 1, 5)}));
  for (const char* name : {"word/styles.xml", "docProps/core.xml", "_rels/.rels"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(after.at(name).raw, before.at(name).raw);
    EXPECT_EQ(after.at(name).method, before.at(name).method);
    EXPECT_EQ(after.at(name).index, before.at(name).index);
  }
  // The new part is reachable: a relationship and a content type name it.
  EXPECT_NE(after.at("word/_rels/document.xml.rels").bytes.find("Target=\"comments.xml\""), std::string::npos);
  EXPECT_NE(after.at("[Content_Types].xml").bytes.find("PartName=\"/word/comments.xml\""), std::string::npos);
  EXPECT_NE(after.at("[Content_Types].xml").bytes.find("wordprocessingml.comments+xml"), std::string::npos);

  const std::string odt = test::MakeOdt(test::OdtContentXml("<text:p>Гл0ва</text:p>"));
  const std::map<std::string, Entry> odt_before = Entries(odt);
  const std::map<std::string, Entry> odt_after = Entries(Annotate(odt, DocumentFormat::kOdt, {At(1, 1, 5)}));
  EXPECT_EQ(odt_after.size(), odt_before.size());
  // The mimetype stays the first entry, stored.
  EXPECT_EQ(odt_after.at("mimetype").index, 0u);
  EXPECT_EQ(odt_after.at("mimetype").method, ZIP_CM_STORE);
  EXPECT_EQ(odt_after.at("mimetype").raw, odt_before.at("mimetype").raw);
  EXPECT_EQ(odt_after.at("META-INF/manifest.xml").raw, odt_before.at("META-INF/manifest.xml").raw);
}

TEST(DocumentAnnotate, TheUsersCommentsStayAndKeepTheirIds) {
  const std::string body =
      "<w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:t>Гл0ва</w:t></w:r><w:commentRangeEnd w:id=\"0\"/>"
      "<w:r><w:commentReference w:id=\"0\"/></w:r><w:r><w:t xml:space=\"preserve\"> перв0я</w:t></w:r></w:p>";
  const std::map<std::string, Entry> base = Entries(test::MakeDocx(test::DocxDocumentXml(body)));
  std::vector<std::pair<std::string, std::string>> parts;
  for (const auto& [name, e] : base) {
    std::string bytes = e.bytes;
    if (name == "[Content_Types].xml")
      bytes.insert(bytes.find("</Types>"), "<Override PartName=\"/word/comments.xml\" ContentType=\"application/"
                                            "vnd.openxmlformats-officedocument.wordprocessingml.comments+xml\"/>");
    parts.push_back({name, bytes});
  }
  parts.push_back({"word/_rels/document.xml.rels",
                   "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                   "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                   "officeDocument/2006/relationships/comments\" Target=\"comments.xml\"/></Relationships>"});
  parts.push_back({"word/comments.xml",
                   "<?xml version=\"1.0\"?><w:comments xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                   "2006/main\"><w:comment w:id=\"0\" w:author=\"Анна\"><w:p><w:r><w:t>моё</w:t></w:r></w:p>"
                   "</w:comment></w:comments>"});
  const std::string in = test::MakeZip(parts);
  const std::string out = Annotate(in, DocumentFormat::kDocx, {At(1, 1, 5), At(1, 7, 6)});
  const std::vector<Comment> comments = DocxComments(out);
  ASSERT_EQ(comments.size(), 3u);
  EXPECT_EQ(comments[0].author, "Анна");
  EXPECT_EQ(comments[0].text, "моё");
  EXPECT_EQ(comments[0].anchored, "Гл0ва");
  EXPECT_EQ(comments[1].anchored, "Гл0ва");
  EXPECT_EQ(comments[2].anchored, "перв0я");
  // No second relationship nor content type for the part.
  const std::map<std::string, Entry> after = Entries(out);
  EXPECT_EQ(after.at("word/_rels/document.xml.rels").raw, Entries(in).at("word/_rels/document.xml.rels").raw);
  EXPECT_EQ(after.at("[Content_Types].xml").raw, Entries(in).at("[Content_Types].xml").raw);
}

// The names of OpenDocument annotations tie each start to its end: ours
// never take a name the document already has (the user's own "lumek-1",
// an earlier run's, one in a header in styles.xml), so no comment takes
// another's range.
TEST(DocumentAnnotate, OdfNamesNeverClashWithTheDocumentsOwn) {
  const std::string users =
      "<text:p><office:annotation office:name=\"lumek-1\"><dc:creator>Анна</dc:creator><text:p>моё</text:p>"
      "</office:annotation>Гл0ва<office:annotation-end office:name=\"lumek-1\"/> перв0я</text:p>";
  const std::string styles =
      "<?xml version=\"1.0\"?><office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:master-styles><text:p>"
      "<office:annotation office:name=\"lumek-2\"/>шапка<office:annotation-end office:name=\"lumek-2\"/>"
      "</text:p></office:master-styles></office:document-styles>";
  const std::string plain = "<text:p>Гл0ва перв0я</text:p>";
  const std::string once = Annotate(test::MakeOdt(test::OdtContentXml(plain)), DocumentFormat::kOdt, {At(1, 1, 5)});
  const std::vector<LineFinding> two = {At(1, 1, 5), At(1, 7, 6)};
  // The names of the annotations in content.xml (or the flat file), in order.
  const auto names = [](const std::string& xml) {
    std::vector<std::string> out;
    for (std::size_t at = xml.find("<office:annotation office:name=\""); at != std::string::npos;
         at = xml.find("<office:annotation office:name=\"", at + 1)) {
      const std::size_t from = xml.find('"', at) + 1;
      out.push_back(xml.substr(from, xml.find('"', from) - from));
    }
    return out;
  };
  struct Row {
    const char* name;
    std::string bytes;
    DocumentFormat format;
    std::vector<std::string> anchored;  // every annotation's text, in order
    std::vector<std::string> taken;     // names the document had before
    long kept;                          // how often each is in the content after: its own once, or 0
  } rows[] = {
      {"the user's own lumek-1", test::MakeOdt(test::OdtContentXml(users)), DocumentFormat::kOdt,
       {"Гл0ва", "Гл0ва", "перв0я"}, {"lumek-1"}, 1},
      {"a copy annotated again", once, DocumentFormat::kOdt, {"Гл0ва", "Гл0ва", "перв0я"}, {"lumek-1"}, 1},
      {"a header's lumek-2 in styles.xml",
       test::MakeZip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                      {"content.xml", test::OdtContentXml(plain)},
                      {"styles.xml", styles}},
                     true),
       DocumentFormat::kOdt, {"Гл0ва", "перв0я"}, {"lumek-2"}, 0},
      {"a flat document", test::MakeFlatOdt(users), DocumentFormat::kFlatOdt, {"Гл0ва", "Гл0ва", "перв0я"}, {"lumek-1"},
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string out = Annotate(row.bytes, row.format, two);
    const std::string content = row.format == DocumentFormat::kFlatOdt ? out : Entries(out).at("content.xml").bytes;
    EXPECT_EQ(Anchored(OdfComments(content)), row.anchored);
    const std::vector<std::string> got = names(content);
    ASSERT_EQ(got.size(), row.anchored.size());
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), got.size()) << "a name twice";
    // The document's names stay its own; ours are none of them.
    for (const std::string& taken : row.taken)
      EXPECT_EQ(std::count(got.begin(), got.end(), taken), row.kept) << taken;
  }
  // A plain document's names are as they always were.
  EXPECT_EQ(names(Entries(once).at("content.xml").bytes), std::vector<std::string>{"lumek-1"});
}

// An archive holding one part twice is refused as damaged: which of the two
// the office shows is not which one would be annotated.
TEST(DocumentAnnotate, AnArchiveWithAPartTwiceIsDamaged) {
  const std::string twice = test::RenamedEntry(
      test::MakeZip({{"word/document.xml", test::DocxDocumentXml("<w:p><w:r><w:t>Гл0ва</w:t></w:r></w:p>")},
                     {"word/documenX.xml", test::DocxDocumentXml("<w:p><w:r><w:t>другое</w:t></w:r></w:p>")}}),
      "word/documenX.xml", "word/document.xml");
  std::string out;
  const std::vector<LineFinding> findings = {At(1, 1, 5)};
  const Status s = AnnotateDocumentBytes(twice, DocumentFormat::kDocx, "t.docx", findings, &out);
  EXPECT_EQ(U(s.message()), "Документ \"t.docx\" повреждён: в архиве дважды есть часть word/document.xml.");
}

TEST(DocumentAnnotate, TheCopyIsAnotherFileWrittenWhole) {
  const std::string folder = test::MakeTempFolder();
  const std::string in = folder + "документ.docx";
  test::WriteFile(in, test::MakeDocx(test::DocxDocumentXml("<w:p><w:r><w:t>Гл0ва</w:t></w:r></w:p>")));
  std::filesystem::create_symlink(in, folder + "link.docx");
  const std::vector<LineFinding> findings = {At(1, 1, 5)};
  const struct {
    std::string out;
    const char* message;
  } refused[] = {
      {in, "другим файлом"},
      {folder + "link.docx", "другим файлом"},
      {folder + "./документ.docx", "другим файлом"},
      {folder + "копия.odt", "в формате самого документа"},
      {folder + "нет/копия.docx", "Не удается создать файл"},
  };
  const std::string original = test::ReadFile(in);
  for (const auto& r : refused) {
    SCOPED_TRACE(r.out);
    const Status s = AnnotateDocumentFile(in, r.out, findings);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(U(s.ToString()).find(r.message), std::string::npos) << U(s.ToString());
    EXPECT_EQ(test::ReadFile(in), original);
  }
  const std::string out = folder + "копия.docx";
  test::WriteFile(out, "old");
  int count = 0;
  const Status s = AnnotateDocumentFile(in, out, findings, &count);
  ASSERT_TRUE(s.ok()) << U(s.ToString());
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Anchored(DocxComments(test::ReadFile(out))), std::vector<std::string>{"Гл0ва"});
  EXPECT_EQ(test::ReadFile(in), original);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.is_symlink() ? 0 : 1;
  EXPECT_EQ(files, 2);
}

// The command line: the findings of the run (as its JSON says them) are the
// copy's comments, and the report is the same as without the copy.
TEST(DocumentAnnotate, CliWritesACopyWithTheRunsFindings) {
  const std::string folder = test::MakeTempFolder();
  const std::string dict = std::string(LUMEK_TESTDATA) + "/check/dict/";
  const std::vector<std::string> lines = {"Гл0ва первая", "", "Жили-были дед да баба в 19 веке.", "😀 ячейка l",
                                          "\tконец («кавычки» — тире"};
  std::string body;
  for (const std::string& l : lines) {
    std::string text = l;
    body += "<w:p><w:r><w:t xml:space=\"preserve\">";
    for (char c : text) body += c == '\t' ? std::string("</w:t><w:tab/><w:t xml:space=\"preserve\">") : std::string(1, c);
    body += "</w:t></w:r></w:p>";
  }
  const std::string in = folder + "in.docx";
  test::WriteFile(in, test::MakeDocx(test::DocxDocumentXml(body)));
  const std::string common = "check --quiet --dict-dir " + Quote(dict) + " ";
  const test::CliResult plain = test::RunProgram(LUMEK_CLI, common + "--report " + Quote(folder + "plain.doc") + " " + Quote(in));
  const test::CliResult annotated = test::RunProgram(
      LUMEK_CLI, common + "--report " + Quote(folder + "annotated.doc") + " --format json --modern-chars classic --output " +
                     Quote(folder + "f.json") + " --annotate-to " + Quote(folder + "out.docx") + " " + Quote(in));
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(annotated.status, 0) << annotated.err;
  EXPECT_EQ(test::ReadFile(folder + "annotated.doc"), test::ReadFile(folder + "plain.doc"));

  std::vector<std::string> expected;
  std::string json = test::ReadFile(folder + "f.json");
  for (std::size_t at = 0; at < json.size();) {
    const std::size_t end = json.find('\n', at);
    const nlohmann::json f = nlohmann::json::parse(json.substr(at, end - at));
    at = end == std::string::npos ? json.size() : end + 1;
    if (f["type"] != "finding") continue;
    const std::string& line = lines.at(f["line"].get<std::size_t>() - 1);
    const int column = f["column"].is_null() ? 0 : f["column"].get<int>();
    if (column == 0) {
      expected.push_back(line);
      continue;
    }
    // Characters of the line: code points here (no marks in these lines).
    std::u32string wide;
    for (std::size_t i = 0; i < line.size();) {
      const unsigned char b = static_cast<unsigned char>(line[i]);
      const int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      wide.push_back(static_cast<char32_t>(i));
      i += static_cast<std::size_t>(n);
    }
    wide.push_back(static_cast<char32_t>(line.size()));
    const std::size_t from = wide[static_cast<std::size_t>(column - 1)];
    const std::size_t to = wide[std::min<std::size_t>(wide.size() - 1, column - 1 + std::max(1, f["length"].get<int>()))];
    expected.push_back(line.substr(from, to - from));
  }
  ASSERT_GE(expected.size(), 4u);
  std::vector<std::string> got = Anchored(DocxComments(test::ReadFile(folder + "out.docx")));
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);

  // Without --quiet the run says how many comments the copy got.
  const test::CliResult told = test::RunProgram(
      LUMEK_CLI, "check --dict-dir " + Quote(dict) + " --modern-chars classic --report " + Quote(folder + "told.doc") +
                     " --annotate-to " +
                     Quote(folder + "told.docx") + " " + Quote(in));
  ASSERT_EQ(told.status, 0) << told.err;
  EXPECT_EQ(told.err, "lumek-cli: примечаний в \"" + folder + "told.docx\": " + std::to_string(got.size()) + "\n");

  const struct {
    const char* args;
    const char* error;
  } usage[] = {
      {"--annotate-to x.odt in.docx", "lumek-cli: --annotate-to: у копии должно быть окончание самого документа\n"},
      {"--annotate-to in.docx in.docx",
       "lumek-cli: Запись в \"in.docx\" (копия с примечаниями --annotate-to) заменила бы читаемый файл \"in.docx\" (проверяемый файл).\n"},
      {"--annotate-to x.txt in.txt", "lumek-cli: Примечания пишутся только в документ .docx, .odt или .fodt: \"in.txt\"\n"},
      {"--word --annotate-to x.docx", "lumek-cli: --annotate-to требует один документ FILE (.docx, .odt или .fodt)\n"},
      // Books are read but take no comments: refused before the run.
      {"--annotate-to x.fb2 book.fb2", "lumek-cli: Примечания пишутся только в документ .docx, .odt или .fodt: \"book.fb2\"\n"},
      {"--annotate-to x.epub book.epub",
       "lumek-cli: Примечания пишутся только в документ .docx, .odt или .fodt: \"book.epub\"\n"},
      {"--annotate-to x.fb2.zip book.fb2.zip",
       "lumek-cli: Примечания пишутся только в документ .docx, .odt или .fodt: \"book.fb2.zip\"\n"},
  };
  test::WriteFile(folder + "book.fb2", test::Fb2Xml("<body><section><p>Гл0ва</p></section></body>"));
  test::WriteFile(folder + "book.epub", test::MakeEpub({"<p>Гл0ва</p>"}));
  test::WriteFile(folder + "book.fb2.zip", test::MakeZip({{"book.fb2", test::Fb2Xml("<body><p>Гл0ва</p></body>")}}));
  for (const auto& u : usage) {
    const test::CliResult r = test::RunProgram(LUMEK_CLI, common + "--report - " + u.args, "cd " + Quote(folder) + " && ");
    EXPECT_EQ(r.status, 2) << u.args;
    EXPECT_EQ(r.err, u.error) << u.args;
    EXPECT_EQ(r.out, "") << u.args << ": no run, no report";
  }
  // The engine says the same of a book, not that it is a damaged archive.
  std::string copy;
  const Status book = AnnotateDocumentBytes(test::ReadFile(folder + "book.fb2"), DocumentFormat::kFb2, "book.fb2", {},
                                            &copy);
  EXPECT_EQ(test::U(book.message()), "Примечания пишутся только в документ .docx, .odt или .fodt: \"book.fb2\"");
}

// The open document's comments: places in characters of the line as read
// become code points of the paragraph as the office gives it (a letter with
// its mark is one character of the line but two code points, a character
// beyond the 16 bits one), the paragraph mark left out; no place is the
// whole paragraph.
TEST(DocumentAnnotate, OpenDocumentCommentsAreOnTheParagraphsCodePoints) {
  test::FakeOfficeApp office;
  office.paragraphs = {u"😀 е\u0308ж сл0во\r", u"целый абзац\r", u"\r"};
  const std::vector<LineFinding> findings = {At(1, 1, 1), At(1, 3, 2), At(1, 6, 5), At(2, 0, 0, FindingKind::kBrackets),
                                             At(3, 0, 0, FindingKind::kBrackets), At(1, 30, 2)};
  int added = 0;
  const Status s = AnnotateOpenDocument(office, findings, &added);
  ASSERT_TRUE(s.ok()) << U(s.ToString());
  EXPECT_EQ(added, 6);
  std::vector<std::string> got;
  for (const OfficeAnnotation& a : office.annotations)
    got.push_back(std::to_string(a.paragraph) + ":" + std::to_string(a.begin) + "+" + std::to_string(a.length));
  EXPECT_EQ(got, (std::vector<std::string>{"1:0+1", "1:2+3", "1:6+5", "1:0+11", "2:0+11", "3:0+0"}));
  const std::string expected = Cp1251ToUtf8(KindMessage(FindingKind::kBrackets)) + "\n" +
                               Cp1251ToUtf8(KindExplanation(FindingKind::kBrackets));
  EXPECT_EQ(Utf16ToUtf8(office.annotations[4].text), expected);

  // A paragraph that cannot be read stops it with the office's error.
  office.unreadable_from = 2;
  office.annotations.clear();
  EXPECT_FALSE(AnnotateOpenDocument(office, findings, &added).ok());
  EXPECT_TRUE(office.annotations.empty());
}

// Through LibreOffice and back: the .docx made .odt and that .odt made .docx
// again keep every comment, its author, its text and its characters, and
// the document's text.
// A finding in a footnote or an endnote gets its comment: in an
// OpenDocument text inside the note's paragraph, on its characters; in a
// .docx at the note's reference in the body, the comment naming the note,
// its paragraph and the characters (LibreOffice opens no .docx with a
// comment inside a note). The copy reads back to the same paragraphs,
// notes included, and the office opens it.
TEST(DocumentAnnotate, FindingsInNotesAreCommentedInTheirNotes) {
  const std::string w = R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
  const std::string document_xml = test::DocxDocumentXml(
      R"(<w:p><w:r><w:t>Кот спит в д0ме.</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r>)"
      R"(<w:r><w:endnoteReference w:id="1"/></w:r></w:p>)");
  const std::string footnotes =
      "<w:footnotes" + w + R"(><w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
      R"(<w:footnote w:id="1"><w:p><w:r><w:t>Первая строка.</w:t></w:r></w:p><w:p><w:r><w:t>Текст сн0ски.</w:t></w:r></w:p>)"
      "</w:footnote></w:footnotes>";
  const std::string endnotes = "<w:endnotes" + w + R"(><w:endnote w:id="1"><w:p><w:r><w:t>Концевая зам0тка.</w:t></w:r></w:p>)"
                               "</w:endnote></w:endnotes>";
  const std::string odf_text =
      R"(<text:p>Кот спит в д0ме.<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation>)"
      R"(<text:note-body><text:p>Первая строка.</text:p><text:p>Текст сн0ски.</text:p></text:note-body></text:note>)"
      R"(<text:note text:id="n2" text:note-class="endnote"><text:note-citation>i</text:note-citation>)"
      R"(<text:note-body><text:p>Концевая зам0тка.</text:p></text:note-body></text:note></text:p>)";
  struct Row {
    const char* name;
    std::string bytes;
    DocumentFormat format;
  } rows[] = {
      {"in.docx", test::MakeDocx(document_xml, {{"word/footnotes.xml", footnotes}, {"word/endnotes.xml", endnotes}}),
       DocumentFormat::kDocx},
      {"in.odt", test::MakeOdt(test::OdtContentXml(odf_text)), DocumentFormat::kOdt},
      {"in.fodt", test::MakeFlatOdt(odf_text), DocumentFormat::kFlatOdt},
  };
  const std::string dict = std::string(LUMEK_TESTDATA) + "/check/dict/";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = test::MakeTempFolder();
    const std::string out = folder + "out" + std::string(row.name).substr(2);
    test::WriteFile(folder + row.name, row.bytes);
    const test::CliResult r = test::RunProgram(
        LUMEK_CLI, "check --quiet --no-replacements --dict-dir " + Quote(dict) + " --report " + Quote(folder + "r.doc") +
                       " --annotate-to " + Quote(out) + " " + Quote(folder + row.name));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string copy = test::ReadFile(out);
    EXPECT_EQ(Paragraphs(copy, row.format), Paragraphs(row.bytes, row.format));
    // The comments by where they are (their replacements apart: the kind's
    // texts end each): the body's, the footnotes', the endnotes'.
    std::vector<std::vector<Comment>> placed;
    if (row.format == DocumentFormat::kDocx) {
      for (const char* part : {"word/document.xml", "word/footnotes.xml", "word/endnotes.xml"})
        placed.push_back(DocxComments(copy, part));
    } else {
      const std::string content = row.format == DocumentFormat::kOdt ? Entries(copy).at("content.xml").bytes : copy;
      placed.push_back(OdfComments(content));
      placed.push_back(OdfComments(content, /*in_notes=*/true));
    }
    // Each comment as "[anchored] its first paragraph if it is no message".
    const std::string message = Joined(AnnotationParagraphs(FindingKind::kDigitInsideWord));
    std::vector<std::vector<std::string>> shown;
    for (const std::vector<Comment>& comments : placed) {
      shown.emplace_back();
      for (const Comment& c : comments) {
        EXPECT_EQ(c.author, "ЛУМЕК");
        ASSERT_TRUE(c.text.ends_with(message)) << c.text;
        shown.back().push_back("[" + c.anchored + "] " + c.text.substr(0, c.text.size() - message.size()));
      }
    }
    if (row.format == DocumentFormat::kDocx) {
      EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{
                           {"[д0м] ", "[] Сноска 1, абзац 2: «н0с»\n", "[] Концевая сноска 1, абзац 1: «м0т»\n"}, {}, {}}));
    } else {
      EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{{"[д0м] "}, {"[н0с] ", "[м0т] "}}));
    }
    const std::string soffice = LUMEK_SOFFICE;
    if (access(soffice.c_str(), X_OK) != 0) continue;
    // The office opens the copy (it converts it).
    const std::string command = Quote(soffice) + " -env:UserInstallation=file://" + folder +
                                "profile --headless --norestore --nologo --nolockcheck --convert-to txt --outdir " +
                                Quote(folder + "txt") + " " + Quote(out) + " >/dev/null 2>&1";
    std::string ignored;
    EXPECT_EQ(test::RunCommand(command, &ignored), 0);
    EXPECT_NE(test::ReadFile(folder + "txt/" + std::filesystem::path(out).stem().string() + ".txt").find("Кот"),
              std::string::npos);
  }
}

TEST(DocumentAnnotate, CommentsSurviveLibreOfficeBothWays) {
  const std::string soffice = LUMEK_SOFFICE;
  if (access(soffice.c_str(), X_OK) != 0) GTEST_SKIP() << "LibreOffice is not installed";
  const std::string folder = test::MakeTempFolder();
  const std::string body =
      "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Жи</w:t></w:r><w:r><w:t xml:space=\"preserve\">ли-6ыли дед</w:t></w:r>"
      "<w:r><w:tab/><w:t>да ба6а</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>😀 Київ сл0во 😀</w:t></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>ячейка l</w:t></w:r></w:p></w:tc>"
      "<w:tc><w:p><w:r><w:t>вторая</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p><w:r><w:t>конец (скобки</w:t></w:r></w:p>";
  const std::vector<LineFinding> findings = {At(1, 1, 9), At(1, 3, 4), At(1, 18, 4), At(2, 1, 1), At(2, 8, 5),
                                             At(2, 14, 1), At(3, 8, 1), At(4, 1, 6),
                                             At(5, 0, 0, FindingKind::kBrackets)};
  const std::vector<std::string> anchored = {"Жили-6ыли", "ли-6", "ба6а", "😀", "сл0во", "😀", "l", "вторая",
                                             "конец (скобки"};
  const std::string docx = Annotate(test::MakeDocx(test::DocxDocumentXml(body)), DocumentFormat::kDocx, findings);
  const std::vector<Comment> ours = DocxComments(docx);
  ASSERT_EQ(Anchored(ours), anchored);
  test::WriteFile(folder + "a.docx", docx);
  const std::vector<std::string> text = Paragraphs(docx, DocumentFormat::kDocx);

  const auto convert = [&](const std::string& in, const std::string& filter, const std::string& out_folder) {
    const std::string command = Quote(soffice) + " -env:UserInstallation=file://" + folder +
                                "profile --headless --norestore --nologo --nolockcheck --convert-to " +
                                Quote(filter) + " --outdir " + Quote(out_folder) + " " + Quote(in) + " >/dev/null 2>&1";
    std::string ignored;
    return test::RunCommand(command, &ignored);
  };
  ASSERT_EQ(convert(folder + "a.docx", "odt", folder + "odt"), 0);
  const std::string odt = test::ReadFile(folder + "odt/a.odt");
  ASSERT_FALSE(odt.empty());
  ASSERT_EQ(convert(folder + "odt/a.odt", "docx:MS Word 2007 XML", folder + "docx"), 0);
  const std::string back = test::ReadFile(folder + "docx/a.docx");
  ASSERT_FALSE(back.empty());

  const std::vector<Comment> via_odt = OdfComments(Entries(odt).at("content.xml").bytes);
  const std::vector<Comment> via_docx = DocxComments(back);
  for (const auto& [name, comments] : {std::pair{"odt", &via_odt}, std::pair{"docx", &via_docx}}) {
    SCOPED_TRACE(name);
    std::vector<std::string> got = Anchored(*comments), want = anchored;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    for (const Comment& c : *comments) {
      EXPECT_EQ(c.author, "ЛУМЕК");
      const auto same = std::find_if(ours.begin(), ours.end(), [&](const Comment& o) { return o.anchored == c.anchored; });
      ASSERT_NE(same, ours.end());
      EXPECT_EQ(c.text, same->text);
    }
  }
  EXPECT_EQ(Paragraphs(odt, DocumentFormat::kOdt), text);
  EXPECT_EQ(Paragraphs(back, DocumentFormat::kDocx), text);
}

}  // namespace
}  // namespace lumek
