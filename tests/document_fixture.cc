#include "tests/document_fixture.h"
#include "tests/test_util.h"

#include <zip.h>

#include <cstdio>
#include <stdexcept>

namespace lumek::test {

std::string ShowLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += "[";
    for (char c : U(line)) {
      if (static_cast<unsigned char>(c) >= 32) {
        out.push_back(c);
      } else {
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(c));
        out += code;
      }
    }
    out += "]";
  }
  return out;
}
namespace {

constexpr char kOdfNamespaces[] =
    R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
    R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
    R"( xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")"
    R"( xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")"
    R"( xmlns:dc="http://purl.org/dc/elements/1.1/")"
    R"( office:version="1.3")";

}  // namespace

std::string RenamedEntry(std::string zip, const std::string& from, const std::string& to) {
  if (from.size() != to.size()) throw std::runtime_error("names of different lengths");
  for (std::size_t at = zip.find(from); at != std::string::npos; at = zip.find(from, at + to.size()))
    zip.replace(at, from.size(), to);
  return zip;
}

std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& parts,
                    bool store_first) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_t* zip = buffer == nullptr ? nullptr : zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
  zip_error_fini(&err);
  if (zip == nullptr) throw std::runtime_error("cannot create a ZIP archive");
  zip_source_keep(buffer);
  bool first = true;
  for (const auto& [name, bytes] : parts) {
    zip_source_t* s = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = s == nullptr ? -1 : zip_file_add(zip, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("cannot add " + name);
    if (first && store_first) zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    first = false;
  }
  if (zip_close(zip) != 0) throw std::runtime_error("cannot write the ZIP archive");
  std::string out;
  zip_stat_t st;
  if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
    out.resize(static_cast<std::size_t>(st.size));
    const zip_int64_t got = zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    if (got != static_cast<zip_int64_t>(out.size())) out.clear();
  }
  zip_source_free(buffer);
  if (out.empty()) throw std::runtime_error("cannot read the ZIP archive back");
  return out;
}

std::string DocxDocumentXml(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "\n"
         R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
         R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
         R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
         R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
         R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
         R"( xmlns:v="urn:schemas-microsoft-com:vml")"
         R"( xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")"
         R"( mc:Ignorable="w14"><w:body>)" +
         body + R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>)";
}

std::string MakeDocx(const std::string& document_xml) { return MakeDocx(document_xml, {}); }

std::string MakeDocx(const std::string& document_xml, const std::vector<std::pair<std::string, std::string>>& more) {
  // Notes parts get their content types and the main part's relationships,
  // as Word writes them, so that an office opens the package too.
  std::string note_types, note_relationships;
  for (const auto& [name, bytes] : more) {
    for (const char* kind : {"footnotes", "endnotes"}) {
      if (name != std::string("word/") + kind + ".xml") continue;
      note_types += R"(<Override PartName="/)" + name +
                    R"(" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.)" + kind + R"(+xml"/>)";
      note_relationships += R"(<Relationship Id="rId)" + std::string(kind) +
                            R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)" + kind +
                            R"(" Target=")" + kind + R"(.xml"/>)";
    }
  }
  const std::string types =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)" +
      note_types + R"(</Types>)";
  const std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
      R"(</Relationships>)";
  std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml", types}, {"_rels/.rels", rels}, {"word/document.xml", document_xml}};
  if (!note_relationships.empty())
    parts.push_back({"word/_rels/document.xml.rels",
                     R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                     R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
                         note_relationships + "</Relationships>"});
  parts.insert(parts.end(), more.begin(), more.end());
  return MakeZip(parts);
}

std::string OdtContentXml(const std::string& text) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") + "\n<office:document-content" +
         kOdfNamespaces + "><office:body><office:text>" + text +
         "</office:text></office:body></office:document-content>";
}

std::string MakeOdt(const std::string& content_xml) {
  const std::string manifest =
      R"(<?xml version="1.0" encoding="UTF-8"?>)"
      R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
      R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
      R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
      R"(</manifest:manifest>)";
  return MakeZip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                  {"META-INF/manifest.xml", manifest},
                  {"content.xml", content_xml}},
                 /*store_first=*/true);
}

std::string MakeFlatOdt(const std::string& text) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") + "\n<office:document" +
         kOdfNamespaces +
         R"( office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>)" + text +
         "</office:text></office:body></office:document>";
}

std::string Fb2Xml(const std::string& bodies, const std::string& encoding) {
  return R"(<?xml version="1.0" encoding=")" + encoding + R"("?>)" "\n"
         R"(<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" xmlns:l="http://www.w3.org/1999/xlink">)"
         R"(<description><title-info><genre>prose</genre><author><last-name>Автор</last-name></author>)"
         R"(<book-title>Описание не читается</book-title><annotation><p>Аннотация тоже</p></annotation>)"
         R"(</title-info></description>)" +
         bodies + R"(<binary id="c.jpg" content-type="image/jpeg">/9j/4AAQSkZJRgABAQ==</binary></FictionBook>)";
}

std::string EpubContainerXml(const std::string& opf_path) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>)"
         R"(<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>)"
         R"(<rootfile full-path=")" + opf_path + R"(" media-type="application/oebps-package+xml"/>)"
         R"(</rootfiles></container>)";
}

std::string EpubOpf(const std::vector<std::string>& hrefs) {
  std::string manifest, spine;
  for (std::size_t i = 0; i < hrefs.size(); ++i) {
    std::string id = "c";  // not "c" + ...: GCC 12 warns wrongly about that form
    id += std::to_string(i + 1);
    manifest += R"(<item id=")" + id + R"(" href=")" + hrefs[i] + R"(" media-type="application/xhtml+xml"/>)";
    spine += R"(<itemref idref=")" + id + R"("/>)";
  }
  return R"(<?xml version="1.0" encoding="UTF-8"?>)"
         R"(<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="id">)"
         R"(<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Книга</dc:title></metadata>)"
         R"(<manifest><item id="css" href="style.css" media-type="text/css"/>)" + manifest +
         R"(</manifest><spine>)" + spine + R"(</spine></package>)";
}

std::string XhtmlDocument(const std::string& body) {
  return R"(<?xml version="1.0" encoding="utf-8"?>)" "\n"
         R"(<!DOCTYPE html>)" "\n"
         R"(<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops">)"
         R"(<head><title>Заголовок окна</title><style>p { margin: 0 }</style></head><body>)" +
         body + "</body></html>";
}

std::string MakeEpub(const std::vector<std::string>& bodies) {
  std::vector<std::pair<std::string, std::string>> parts = {
      {"mimetype", "application/epub+zip"}, {"META-INF/container.xml", EpubContainerXml("OEBPS/content.opf")}};
  std::vector<std::string> hrefs;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    hrefs.push_back("Text/ch" + std::to_string(i + 1) + ".xhtml");
    parts.emplace_back("OEBPS/" + hrefs.back(), XhtmlDocument(bodies[i]));
  }
  parts.emplace_back("OEBPS/content.opf", EpubOpf(hrefs));
  parts.emplace_back("OEBPS/style.css", "p { margin: 0 }");
  return MakeZip(parts, /*store_first=*/true);
}

}  // namespace lumek::test
