// The book readers (.fb2, .fb2.zip, .epub) through ReadDocumentBytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/document_file.h"
#include "support/cp1251.h"
#include "support/text_encoding.h"
#include "tests/document_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::U;
using test::ShowLines;
using test::W;

// Expected lines in UTF-8; U+FFFD stands for the stand-in byte.
std::string Expect(std::initializer_list<const char*> utf8) {
  std::vector<std::string> lines;
  for (const char* l : utf8)
    lines.push_back(ReplaceAll(W(ReplaceAll(l, "\uFFFD", "\u2116")), W("\u2116"), std::string(1, kStandIn)));
  return ShowLines(lines);
}

std::string Body(const std::string& content) { return "<body>" + content + "</body>"; }

// `open` n times, then `inner`, then `close` n times.
std::string Nested(std::string_view open, std::string_view inner, std::string_view close, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += open;
  out += inner;
  for (int i = 0; i < n; ++i) out += close;
  return out;
}

struct Case {
  const char* name;
  std::string input;
  std::string expected;  // Expect(...)
};

TEST(BookFileTest, Fb2LinesComeInReadingOrderWithTheNotesLast) {
  const std::vector<Case> cases = {
      {"titles, epigraph, paragraphs, subtitle, citation, text author",
       Body(R"(<title><p>Книга</p><p>Часть первая</p></title>)"
            R"(<epigraph><p>Эпиграф</p><text-author>Поэт</text-author></epigraph>)"
            R"(<section id="s1"><title><p>Глава 1</p></title><p>Первый абзац.</p><empty-line/>)"
            R"(<subtitle>* * *</subtitle><cite><p>Цитата</p><text-author>Автор цитаты</text-author></cite>)"
            R"(<section><p>Вложенный раздел</p></section></section>)"),
       Expect({"Книга", "Часть первая", "Эпиграф", "Поэт", "Глава 1", "Первый абзац.", "* * *", "Цитата",
               "Автор цитаты", "Вложенный раздел"})},
      {"a poem line by line, stanza by stanza",
       Body(R"(<section><poem><title><p>Стихи</p></title><epigraph><p>Из песни</p></epigraph>)"
            R"(<stanza><v>Первая строка,</v><v>вторая строка.</v></stanza>)"
            R"(<stanza><v>Третья</v></stanza><text-author>Он</text-author><date>1990</date></poem></section>)"),
       Expect({"Стихи", "Из песни", "Первая строка,", "вторая строка.", "Третья", "Он"})},
      {"the notes body after the main one, wherever it stands",
       Body(R"(<section><p>Текст<a l:href="#n1" type="note">[1]</a> и дальше.</p></section>)") +
           R"(<body name="notes"><title><p>Примечания</p></title>)"
           R"(<section id="n1"><title><p>1</p></title><p>Сноска.</p></section></body>)" +
           Body("<section><p>Второе тело</p></section>"),
       Expect({"Текст[1] и дальше.", "Второе тело", "Примечания", "1", "Сноска."})},
      {"inline markup joins, white space collapses, images are skipped",
       Body("<section><p>\n  Слово <emphasis>курсив</emphasis> <strong>жирный</strong><sup>2</sup>"
            "<style name=\"x\">стиль</style>\t<strikethrough>зачёркнуто</strikethrough>\n</p>"
            R"(<image l:href="#c.jpg"/><p><image l:href="#c.jpg"/>после картинки</p><p/></section>)"),
       Expect({"Слово курсив жирный2стиль зачёркнуто", "после картинки", ""})},
      {"a table: cell by cell, row by row",
       Body(R"(<section><table><tr><th>Год</th><th>Событие</th></tr>)"
            R"(<tr><td>1913</td><td align="left">начало <emphasis>работ</emphasis></td></tr></table></section>)"),
       Expect({"Год", "Событие", "1913", "начало работ"})},
      {"characters Windows-1251 lacks become the stand-in, hyphens become Word's",
       Body("<section><p>€ «а» — ✓ пере\u00ADнос А\u2011Б</p></section>"),
       Expect({"€ «а» — \uFFFD пере\x1Fнос А\x1EБ"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DocumentParagraphs got = ReadDocumentBytes(test::Fb2Xml(c.input), DocumentFormat::kFb2, "t.fb2");
    ASSERT_TRUE(got.ok()) << U(got.status.message());
    EXPECT_EQ(ShowLines(got.paragraphs), c.expected);
    // The same book packed as .fb2.zip reads the same.
    const DocumentParagraphs zipped = ReadDocumentBytes(
        test::MakeZip({{"readme.txt", "x"}, {"Книга.FB2", test::Fb2Xml(c.input)}}), DocumentFormat::kFb2Zip, "t.fb2.zip");
    ASSERT_TRUE(zipped.ok()) << U(zipped.status.message());
    EXPECT_EQ(ShowLines(zipped.paragraphs), c.expected);
  }
}

// UTF-16 of ASCII and Cyrillic UTF-8 text (enough for these books).
std::string Utf16(const std::string& utf8, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    char16_t u = b;
    if (b >= 0xC0) {
      u = static_cast<char16_t>(((b & 0x1F) << 6) | (utf8[i + 1] & 0x3F));
      i += 2;
    } else {
      i += 1;
    }
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out.push_back(big_endian ? hi : lo);
    out.push_back(big_endian ? lo : hi);
  }
  return out;
}

// KOI8-R of Cyrillic UTF-8 text without Ё (enough for these books).
std::string Koi8r(const std::string& utf8) {
  static const char16_t kLetters[] = u"юабцдефгхийклмнопярстужвьызшэщчъЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧЪ";
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      i += 1;
      continue;
    }
    const char16_t u = static_cast<char16_t>(((b & 0x1F) << 6) | (utf8[i + 1] & 0x3F));
    for (int k = 0; k < 64; ++k)
      if (kLetters[k] == u) out.push_back(static_cast<char>(0xC0 + k));
    i += 2;
  }
  return out;
}

TEST(BookFileTest, Fb2IsReadInTheEncodingItDeclares) {
  const std::string body = Body("<section><p>Съешь ещё этих мягких булок</p></section>");
  const std::string expected = Expect({"Съешь ещё этих мягких булок"});
  const std::string cp1251 = W(test::Fb2Xml(body, "windows-1251"));
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"windows-1251", cp1251},
      {"Windows-1251 in capitals, single quotes",
       ReplaceAll(cp1251, "encoding=\"windows-1251\"", "encoding = 'WINDOWS-1251'")},
      {"cp1251", W(test::Fb2Xml(body, "cp1251"))},
      {"utf-8", test::Fb2Xml(body, "utf-8")},
      {"no encoding declared", ReplaceAll(test::Fb2Xml(body), " encoding=\"UTF-8\"", "")},
      {"a UTF-8 BOM", "\xEF\xBB\xBF" + test::Fb2Xml(body)},
      {"UTF-16 LE by its BOM", Utf16(test::Fb2Xml(body, "utf-16"), false)},
      {"UTF-16 BE by its BOM", Utf16(test::Fb2Xml(body, "utf-16"), true)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const DocumentParagraphs got = ReadDocumentBytes(r.bytes, DocumentFormat::kFb2, "t.fb2");
    ASSERT_TRUE(got.ok()) << U(got.status.message());
    EXPECT_EQ(ShowLines(got.paragraphs), expected);
  }
  const std::string koi_body = Body("<section><p>Съешь же этих мягких булок</p></section>");
  const DocumentParagraphs koi =
      ReadDocumentBytes(Koi8r(test::Fb2Xml(koi_body, "koi8-r")), DocumentFormat::kFb2, "t.fb2");
  ASSERT_TRUE(koi.ok()) << U(koi.status.message());
  EXPECT_EQ(ShowLines(koi.paragraphs), Expect({"Съешь же этих мягких булок"}));
}

TEST(BookFileTest, EpubLinesFollowTheSpineAndTheBlocks) {
  const std::vector<Case> cases = {
      {"headings and paragraphs; inline elements join; head, script and style are skipped",
       R"(<h1>Глава <span class="n">1</span></h1><p>Текст <em>курсив</em> <b>жирный</b><a href="#n1"><sup>1</sup></a>.</p>)"
       R"(<script>var x = "не текст";</script><style>.x{}</style><p>  два
            пробела  </p><h6>малый</h6>)",
       Expect({"Глава 1", "Текст курсив жирный1.", "два пробела", "малый"})},
      {"text directly in div and blockquote is a line of its own; nested blocks split it",
       R"(<div>до <p>абзац</p> после</div><blockquote>цитата<p>в абзаце</p></blockquote><div><div>глубже</div></div>)",
       Expect({"до", "абзац", "после", "цитата", "в абзаце", "глубже"})},
      {"lists, definition lists and tables",
       R"(<ul><li>один</li><li><p>два</p></li><li>три<ol><li>три-а</li></ol></li></ul>)"
       R"(<dl><dt>термин</dt><dd>значение</dd></dl>)"
       R"(<table><caption>Таблица</caption><tr><th>A</th><th>B</th></tr><tr><td>1</td><td></td></tr></table>)",
       Expect({"один", "два", "три", "три-а", "термин", "значение", "Таблица", "A", "B", "1", ""})},
      {"a manual break is 11; preformatted text gives each of its lines",
       "<p>строка<br/>\n вторая</p><pre>\nкод  один\n\tкод два\n\nпосле пустой\n</pre><p/>",
       Expect({"строка\vвторая", "код  один", "\tкод два", "", "после пустой", ""})},
      {"footnotes are further blocks",
       R"(<p>Текст<a epub:type="noteref" href="#fn1">1</a></p><aside epub:type="footnote" id="fn1"><p>Сноска.</p></aside>)",
       Expect({"Текст1", "Сноска."})},
      {"HTML's named characters, as the DTD that XHTML names defines them",
       "<p>a&nbsp;b&mdash;c &laquo;&amp;&raquo; &unknown; &#1025;&hellip; &nbsp</p>",
       Expect({"a\u00A0b—c «&» &unknown; Ё… &nbsp"})},
      {"characters Windows-1251 lacks become the stand-in, hyphens become Word's",
       "<p>€ «а» — ✓ пере\u00ADнос А\u2011Б</p>", Expect({"€ «а» — \uFFFD пере\x1Fнос А\x1EБ"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DocumentParagraphs got =
        ReadDocumentBytes(test::MakeEpub({c.input}), DocumentFormat::kEpub, "t.epub");
    ASSERT_TRUE(got.ok()) << U(got.status.message());
    EXPECT_EQ(ShowLines(got.paragraphs), c.expected);
  }
}

TEST(BookFileTest, EpubHrefsAreResolvedFromThePackageDocumentsFolder) {
  // The spine, not the manifest, gives the order; hrefs are %-encoded,
  // relative, with ".." and fragments; pictures in the spine hold no text.
  const std::string opf =
      R"(<package xmlns="http://www.idpf.org/2007/opf" version="2.0"><manifest>)"
      R"(<item id="b" href="../Text/%D0%B3%D0%BB%D0%B0%D0%B2%D0%B0%202.xhtml" media-type="application/xhtml+xml"/>)"
      R"(<item id="a" href="./part1.xhtml#start" media-type="application/xhtml+xml"/>)"
      R"(<item id="img" href="cover.jpg" media-type="image/jpeg"/>)"
      R"(</manifest><spine toc="ncx"><itemref idref="img"/><itemref idref="a"/><itemref idref="b" linear="no"/>)"
      R"(<itemref idref="a"/></spine></package>)";
  const std::string book = test::MakeZip({{"mimetype", "application/epub+zip"},
                                          {"META-INF/container.xml", test::EpubContainerXml("/book/opf/package.opf")},
                                          {"book/opf/package.opf", opf},
                                          {"book/opf/part1.xhtml", test::XhtmlDocument("<p>первая</p>")},
                                          {"book/Text/глава 2.xhtml", test::XhtmlDocument("<p>вторая</p>")}},
                                         true);
  const DocumentParagraphs got = ReadDocumentBytes(book, DocumentFormat::kEpub, "t.epub");
  ASSERT_TRUE(got.ok()) << U(got.status.message());
  EXPECT_EQ(ShowLines(got.paragraphs), Expect({"первая", "вторая", "первая"}));

  // Several spine documents follow each other.
  const DocumentParagraphs chapters =
      ReadDocumentBytes(test::MakeEpub({"<p>один</p>", "<h2>два</h2><p>три</p>"}), DocumentFormat::kEpub, "t.epub");
  ASSERT_TRUE(chapters.ok()) << U(chapters.status.message());
  EXPECT_EQ(ShowLines(chapters.paragraphs), Expect({"один", "два", "три"}));
}

TEST(BookFileTest, DeeplyNestedBooksAreReadInOrder) {
  struct Row {
    const char* name;
    DocumentFormat format;
    std::string bytes;
    std::string expected;
  } rows[] = {
      {"fb2: 100000 nested sections", DocumentFormat::kFb2,
       test::Fb2Xml(Body(Nested("<section>", "<p>дно</p>", "</section>", 100000) + "<p>после</p>")),
       Expect({"дно", "после"})},
      {"fb2: 100000 nested emphasis in a paragraph", DocumentFormat::kFb2,
       test::Fb2Xml(Body("<p>до " + Nested("<emphasis>", "дно", "</emphasis>", 100000) + " после</p>")),
       Expect({"до дно после"})},
      {"epub: 100000 nested divs", DocumentFormat::kEpub,
       test::MakeEpub({Nested("<div>", "<p>дно</p>", "</div>", 100000) + "<p>после</p>"}), Expect({"дно", "после"})},
      {"epub: 100000 nested list items", DocumentFormat::kEpub,
       test::MakeEpub({Nested("<ul><li>", "дно", "</li></ul>", 100000)}), Expect({"дно"})},
      {"epub: 100000 nested spans", DocumentFormat::kEpub,
       test::MakeEpub({"<p>до " + Nested("<span>", "дно", "</span>", 100000) + " после</p>"}),
       Expect({"до дно после"})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const DocumentParagraphs got = ReadDocumentBytes(r.bytes, r.format, "deep");
    ASSERT_TRUE(got.ok()) << U(got.status.message());
    EXPECT_EQ(ShowLines(got.paragraphs), r.expected);
  }
}

// Sets the uncompressed size the archive's headers announce for its entries
// (local headers and central directory), leaving the data as it is.
std::string WithAnnouncedSize(std::string zip, std::uint32_t size) {
  auto put = [&](std::size_t at) {
    for (int k = 0; k < 4; ++k) zip[at + k] = static_cast<char>((size >> (8 * k)) & 0xFF);
  };
  for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 4))
    put(at + 22);
  for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4))
    put(at + 24);
  return zip;
}

std::string CutInHalf(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }

TEST(BookFileTest, DamagedBooksGiveAnErrorNamingTheFileAndTheFault) {
  const std::string good_epub = test::MakeEpub({"<p>текст</p>"});
  const std::string container = test::EpubContainerXml("OEBPS/content.opf");
  const std::string chapter = test::XhtmlDocument("<p>текст</p>");
  // A megabyte of one letter inflates from a few kilobytes.
  const std::string bomb_fb2 = test::Fb2Xml(Body("<p>" + std::string(1 << 20, 'a') + "</p>"));
  const std::string bomb_epub = test::MakeZip({{"META-INF/container.xml", container},
                                               {"OEBPS/content.opf", test::EpubOpf({"ch.xhtml"})},
                                               {"OEBPS/ch.xhtml", test::XhtmlDocument("<p>" + std::string(1 << 20, 'a') + "</p>")}});
  // A spine naming one small chapter over and over.
  std::string long_spine = R"(<package><manifest><item id="c" href="ch.xhtml"/></manifest><spine>)";
  for (int i = 0; i < 140000; ++i) long_spine += R"(<itemref idref="c"/>)";
  long_spine += "</spine></package>";
  struct Row {
    const char* name;
    std::string bytes;
    DocumentFormat format;
    const char* detail;
  } rows[] = {
      {"epub: not an archive", "PK not really", DocumentFormat::kEpub, "это не ZIP-архив"},
      {"epub: a cut archive", CutInHalf(good_epub), DocumentFormat::kEpub,
       "это не ZIP-архив"},
      {"fb2.zip: a cut archive", CutInHalf(test::MakeZip({{"a.fb2", bomb_fb2}})), DocumentFormat::kFb2Zip,
       "это не ZIP-архив"},
      {"epub: parts announced beyond the bound", WithAnnouncedSize(bomb_epub, 300u << 20), DocumentFormat::kEpub,
       "слишком большая часть META-INF/container.xml"},
      {"fb2.zip: a part announced beyond the bound", WithAnnouncedSize(test::MakeZip({{"a.fb2", bomb_fb2}}), 300u << 20),
       DocumentFormat::kFb2Zip, "слишком большая часть a.fb2"},
      {"fb2.zip: a part inflating beyond what it announces", WithAnnouncedSize(test::MakeZip({{"a.fb2", bomb_fb2}}), 4096),
       DocumentFormat::kFb2Zip, "не удалось распаковать часть a.fb2"},
      {"fb2.zip: no .fb2 inside", test::MakeZip({{"a.txt", "текст"}}), DocumentFormat::kFb2Zip,
       "в архиве нет файла .fb2"},
      {"fb2.zip: one name twice",
       test::RenamedEntry(test::MakeZip({{"a.fb2", test::Fb2Xml(Body("<p>один</p>"))}, {"b.fb2", test::Fb2Xml(Body("<p>два</p>"))}}),
                          "b.fb2", "a.fb2"),
       DocumentFormat::kFb2Zip, "в архиве дважды есть часть a.fb2"},
      {"epub: a chapter twice",
       test::RenamedEntry(test::MakeZip({{"META-INF/container.xml", container},
                                         {"OEBPS/content.opf", test::EpubOpf({"ch.xhtml"})},
                                         {"OEBPS/ch.xhtml", chapter},
                                         {"OEBPS/cX.xhtml", test::XhtmlDocument("<p>другой</p>")}}),
                          "OEBPS/cX.xhtml", "OEBPS/ch.xhtml"),
       DocumentFormat::kEpub, "в архиве дважды есть часть OEBPS/ch.xhtml"},
      {"epub: no container", test::MakeZip({{"OEBPS/content.opf", test::EpubOpf({})}}), DocumentFormat::kEpub,
       "в архиве нет части META-INF/container.xml"},
      {"epub: the container names no package document",
       test::MakeZip({{"META-INF/container.xml", "<container><rootfiles/></container>"}}), DocumentFormat::kEpub,
       "не назван файл описания книги в части META-INF/container.xml"},
      {"epub: no package document", test::MakeZip({{"META-INF/container.xml", container}}), DocumentFormat::kEpub,
       "в архиве нет части OEBPS/content.opf"},
      {"epub: no spine",
       test::MakeZip({{"META-INF/container.xml", container}, {"OEBPS/content.opf", "<package><manifest/></package>"}}),
       DocumentFormat::kEpub, "нет порядка чтения (spine) в части OEBPS/content.opf"},
      {"epub: a spine item the manifest lacks",
       test::MakeZip({{"META-INF/container.xml", container},
                      {"OEBPS/content.opf", "<package><manifest/><spine><itemref idref=\"глава\"/></spine></package>"}}),
       DocumentFormat::kEpub, "нет элемента книги глава в части OEBPS/content.opf"},
      {"epub: a spine item missing from the archive",
       test::MakeZip({{"META-INF/container.xml", container}, {"OEBPS/content.opf", test::EpubOpf({"Text/нет.xhtml"})}}),
       DocumentFormat::kEpub, "в архиве нет части OEBPS/Text/нет.xhtml"},
      {"epub: a spine naming one chapter 140000 times",
       test::MakeZip({{"META-INF/container.xml", container}, {"OEBPS/content.opf", long_spine}, {"OEBPS/ch.xhtml", chapter}}),
       DocumentFormat::kEpub, "слишком большая часть OEBPS/ch.xhtml"},
      {"epub: damaged XML in a spine document",
       test::MakeZip({{"META-INF/container.xml", container},
                      {"OEBPS/content.opf", test::EpubOpf({"a.xhtml", "b.xhtml"})},
                      {"OEBPS/a.xhtml", chapter},
                      {"OEBPS/b.xhtml", chapter.substr(0, chapter.size() - 10)}}),
       DocumentFormat::kEpub, "ошибка XML в части OEBPS/b.xhtml, позиция "},
      {"fb2: not XML", "просто текст", DocumentFormat::kFb2, "ошибка XML в части Мой.fb2"},
      {"fb2: cut XML", test::Fb2Xml(Body("<p>обрыв</p>")).substr(0, 300), DocumentFormat::kFb2,
       "ошибка XML в части Мой.fb2, позиция "},
      {"fb2: no body", test::Fb2Xml(""), DocumentFormat::kFb2, "нет текста документа в части Мой.fb2"},
      {"fb2: an encoding not known", test::Fb2Xml(Body("<p>x</p>"), "x-mac-cyrillic"), DocumentFormat::kFb2,
       "неизвестная кодировка x-mac-cyrillic"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const DocumentParagraphs got = ReadDocumentBytes(r.bytes, r.format, "d/Мой.fb2");
    EXPECT_FALSE(got.ok());
    EXPECT_TRUE(got.paragraphs.empty());
    const std::string prefix = W("Документ \"d/Мой.fb2\" повреждён: ");
    EXPECT_EQ(U(got.status.message().substr(0, prefix.size())), U(prefix));
    EXPECT_NE(got.status.message().find(W(r.detail)), std::string::npos) << U(got.status.message());
  }
}

}  // namespace
}  // namespace lumek
