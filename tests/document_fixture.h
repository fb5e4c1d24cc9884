// Tiny word-processor documents made by the tests themselves: a .docx or
// .odt package around a body given as XML, and the flat .fodt form.
#ifndef LUMEK_TESTS_DOCUMENT_FIXTURE_H_
#define LUMEK_TESTS_DOCUMENT_FIXTURE_H_

#include <string>
#include <utility>
#include <vector>

namespace lumek::test {

// Readable failure output: the lines (Windows-1251) in UTF-8, each in
// brackets, control characters shown as \xNN.
std::string ShowLines(const std::vector<std::string>& lines);

// A ZIP archive of the named parts, in the order given; the first part is
// stored uncompressed when `store_first` (the .odt mimetype rule).
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& parts,
                    bool store_first = false);

// `zip` with every occurrence of the entry name `from` written as `to` (of
// the same length): an archive holding one name twice, which no ZIP
// library writes but a hand-made archive may.
std::string RenamedEntry(std::string zip, const std::string& from, const std::string& to);

// word/document.xml around `body` (the content of w:body, prefix w:, with
// mc:, wps:, v: and w14: declared).
std::string DocxDocumentXml(const std::string& body);
// A whole .docx package whose main part is `document_xml`.
std::string MakeDocx(const std::string& document_xml);
// The same with more parts beside it (word/footnotes.xml, word/endnotes.xml:
// these with their content types and relationships).
std::string MakeDocx(const std::string& document_xml, const std::vector<std::pair<std::string, std::string>>& more);

// content.xml around `text` (the content of office:text; prefixes office:,
// text:, table:, draw: declared).
std::string OdtContentXml(const std::string& text);
// A whole .odt package whose content part is `content_xml`.
std::string MakeOdt(const std::string& content_xml);
// A flat .fodt document around `text` as in OdtContentXml.
std::string MakeFlatOdt(const std::string& text);

// A FictionBook document around `bodies` (the <body> elements themselves,
// after a description and before a binary), declaring `encoding`; its bytes
// are UTF-8 (the caller converts them when it declares another).
std::string Fb2Xml(const std::string& bodies, const std::string& encoding = "UTF-8");

// container.xml naming the package document `opf_path`.
std::string EpubContainerXml(const std::string& opf_path);
// A package document whose manifest holds `hrefs` (ids c1, c2, ...) and
// whose spine lists them in that order.
std::string EpubOpf(const std::vector<std::string>& hrefs);
// An XHTML document around `body` (the content of <body>).
std::string XhtmlDocument(const std::string& body);
// A whole .epub: the package document OEBPS/content.opf and one document
// OEBPS/Text/chN.xhtml per body, read in the order given.
std::string MakeEpub(const std::vector<std::string>& bodies);

}  // namespace lumek::test

#endif  // LUMEK_TESTS_DOCUMENT_FIXTURE_H_
