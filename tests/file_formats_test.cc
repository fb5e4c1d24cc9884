#include "run/file_formats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "run/document_file.h"

namespace lumek {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A name's format by its ending, in any letter case; the document reader
// it calls for; none for a name that only contains an ending.
TEST(FileFormats, ANameCallsForTheFormatOfItsEnding) {
  const struct Row {
    const char* name;
    const char* format;  // null: none
    DocumentFormat document;
  } rows[] = {
      {"notes.txt", "text", DocumentFormat::kNone},
      {"NOTES.TXT", "text", DocumentFormat::kNone},
      {"a.docx", "docx", DocumentFormat::kDocx},
      {"a.DotM", "docx", DocumentFormat::kDocx},
      {"a.odt", "odt", DocumentFormat::kOdt},
      {"a.fodt", "fodt", DocumentFormat::kFlatOdt},
      {"old.doc", "doc", DocumentFormat::kNone},
      {"old.RTF", "rtf", DocumentFormat::kNone},
      {"book.fb2", "fb2", DocumentFormat::kFb2},
      {"book.Fb2.Zip", "fb2.zip", DocumentFormat::kFb2Zip},
      {"book.epub", "epub", DocumentFormat::kEpub},
      {"a.docx.bak", nullptr, DocumentFormat::kNone},
      {"archive.zip", nullptr, DocumentFormat::kNone},
      {"txt", nullptr, DocumentFormat::kNone},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const FileFormat* format = FileFormatOf(r.name);
    if (r.format == nullptr) {
      EXPECT_EQ(format, nullptr);
    } else {
      ASSERT_NE(format, nullptr);
      EXPECT_EQ(format->name, r.format);
    }
    EXPECT_EQ(DocumentFormatOf(r.name), r.document);
  }
  EXPECT_EQ(DocumentEndingsText(), ".docx (.docm, .dotx, .dotm), .odt, .fodt, .fb2, .fb2.zip, .epub");
}

// The desktop entry and the metainfo, made at build time, list every MIME
// type of every format the program reads, and the metainfo's text names
// each document and book ending. The recognised pages' formats are the
// exception: their endings are every XML and HTML file's, so the entry
// offers none of those types.
TEST(FileFormats, DesktopEntryAndMetainfoListEveryFormat) {
  const std::string desktop = ReadWhole(LUMEK_DESKTOP_ENTRY);
  const std::string metainfo = ReadWhole(LUMEK_METAINFO);
  const std::size_t mime_line = desktop.find("\nMimeType=");
  ASSERT_NE(mime_line, std::string::npos);
  const std::string mime_types = ";" + desktop.substr(mime_line + 10, desktop.find('\n', mime_line + 1) - mime_line - 10);
  for (const FileFormat& format : kFileFormats) {
    SCOPED_TRACE(std::string(format.name));
    std::string_view types = format.mime_types;
    if (format.name == "ocr") {
      EXPECT_TRUE(types.empty());
      for (const char* type : {";text/html;", ";application/xhtml+xml;", ";application/xml;", ";text/xml;"})
        EXPECT_EQ(mime_types.find(type), std::string::npos) << type;
      continue;
    }
    ASSERT_FALSE(types.empty());
    while (!types.empty()) {
      const std::size_t end = types.find(';');
      ASSERT_NE(end, std::string_view::npos) << "a MIME type ends with ';'";
      const std::string type(types.substr(0, end));
      types.remove_prefix(end + 1);
      EXPECT_NE(mime_types.find(";" + type + ";"), std::string::npos) << type;
      EXPECT_NE(metainfo.find("<mediatype>" + type + "</mediatype>"), std::string::npos) << type;
    }
    if (format.document != DocumentFormat::kNone) {
      const std::string ending(format.endings[0]);
      EXPECT_TRUE(metainfo.find(ending + ",") != std::string::npos || metainfo.find(ending + ")") != std::string::npos);
    }
  }
}

}  // namespace
}  // namespace lumek
