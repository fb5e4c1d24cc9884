// Tiny word-processor documents made by the tests themselves: a .docx or
// .odt package around a body given as XML, and the flat .fodt form.
#ifndef LUMEK_TESTS_DOCUMENT_FIXTURE_H_
#define LUMEK_TESTS_DOCUMENT_FIXTURE_H_

#include <string>
#include <utility>
#include <vector>

namespace lumek::test {

// A ZIP archive of the named parts, in the order given; the first part is
// stored uncompressed when `store_first` (the .odt mimetype rule).
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& parts,
                    bool store_first = false);

// word/document.xml around `body` (the content of w:body, prefix w:, with
// mc:, wps:, v: and w14: declared).
std::string DocxDocumentXml(const std::string& body);
// A whole .docx package whose main part is `document_xml`.
std::string MakeDocx(const std::string& document_xml);

// content.xml around `text` (the content of office:text; prefixes office:,
// text:, table:, draw: declared).
std::string OdtContentXml(const std::string& text);
// A whole .odt package whose content part is `content_xml`.
std::string MakeOdt(const std::string& content_xml);
// A flat .fodt document around `text` as in OdtContentXml.
std::string MakeFlatOdt(const std::string& text);

}  // namespace lumek::test

#endif  // LUMEK_TESTS_DOCUMENT_FIXTURE_H_
