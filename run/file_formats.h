// The formats of the files LUMEK reads, one row each: its name, its file
// endings, what the first bytes show where the ending does not decide, its
// MIME types and the reader. The reader's choice (MakeFileSource), a
// folder's walk, the programs' help, the window's open dialog and the
// desktop entry's check take their lists from here.
#ifndef LUMEK_RUN_FILE_FORMATS_H_
#define LUMEK_RUN_FILE_FORMATS_H_

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "run/file_content.h"

namespace lumek {

class LineSource;

enum class DocumentFormat {
  kNone,     // not a document: a plain text file
  kDocx,     // a ZIP package with word/document.xml
  kOdt,      // a ZIP package with content.xml
  kFlatOdt,  // one XML file
  kFb2,      // a FictionBook XML file
  kFb2Zip,   // a ZIP archive holding a .fb2 file
  kEpub,     // a ZIP package: container, package document, XHTML spine
};

// The group of the window's open dialog a format is listed in.
enum class FormatGroup { kText, kDocument, kBook, kPages };

struct FileFormat {
  std::string_view name;
  FormatGroup group;
  // The endings, in any letter case; the first is the format's own.
  std::array<std::string_view, 4> endings;
  // What the first bytes show a file of this format to be, whatever its
  // name (kText: the ending decides); such a file is read through the
  // office's converter.
  FileContent content;
  DocumentFormat document;     // the document or book reader; kNone: text or converted
  std::string_view mime_types;  // for the desktop entry, ';' after each; empty: none
  // For a format whose endings other files have too: whether the file
  // `path` is one by its content; null: the ending decides.
  bool (*holds)(const std::string& path) = nullptr;
  // The reader of a format that is no document or book reader's
  // (`document` kNone); null for the others.
  std::unique_ptr<LineSource> (*reader)(const std::string& path) = nullptr;
};

// The readers of recognised pages (run/ocr_file.cc): whether a file is
// hOCR, ALTO or PAGE (a .hocr or .alto file always; an .xml file by its
// namespace, an .html file by hOCR's classes), and its source.
bool HoldsOcr(const std::string& path);
std::unique_ptr<LineSource> MakeOcrFileSource(const std::string& path);

inline constexpr std::array<FileFormat, 10> kFileFormats = {{
    {"text", FormatGroup::kText, {".txt"}, FileContent::kText, DocumentFormat::kNone, "text/plain;"},
    {"docx",
     FormatGroup::kDocument,
     {".docx", ".docm", ".dotx", ".dotm"},
     FileContent::kText,
     DocumentFormat::kDocx,
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document;"
     "application/vnd.ms-word.document.macroEnabled.12;"
     "application/vnd.openxmlformats-officedocument.wordprocessingml.template;"},
    {"odt", FormatGroup::kDocument, {".odt"}, FileContent::kText, DocumentFormat::kOdt,
     "application/vnd.oasis.opendocument.text;"},
    {"fodt", FormatGroup::kDocument, {".fodt"}, FileContent::kText, DocumentFormat::kFlatOdt,
     "application/vnd.oasis.opendocument.text-flat-xml;"},
    {"doc", FormatGroup::kDocument, {".doc"}, FileContent::kOle2, DocumentFormat::kNone, "application/msword;"},
    {"rtf", FormatGroup::kDocument, {".rtf"}, FileContent::kRtf, DocumentFormat::kNone, "application/rtf;text/rtf;"},
    {"fb2", FormatGroup::kBook, {".fb2"}, FileContent::kText, DocumentFormat::kFb2, "application/x-fictionbook+xml;"},
    {"fb2.zip", FormatGroup::kBook, {".fb2.zip"}, FileContent::kText, DocumentFormat::kFb2Zip,
     "application/x-zip-compressed-fb2;"},
    {"epub", FormatGroup::kBook, {".epub"}, FileContent::kText, DocumentFormat::kEpub, "application/epub+zip;"},
    // The desktop entry offers none of their types: every XML or HTML file
    // would be offered to LUMEK.
    {"ocr", FormatGroup::kPages, {".hocr", ".alto", ".xml", ".html"}, FileContent::kText, DocumentFormat::kNone, "",
     HoldsOcr, MakeOcrFileSource},
}};

// Whether `file_name` ends with `ending` (ASCII, any letter case).
bool HasEnding(std::string_view file_name, std::string_view ending);

// The format whose endings `file_name` has; null for none.
const FileFormat* FileFormatOf(std::string_view file_name);

// The format of the file `path`: by its ending, and by its content where
// the format's row asks (`holds`); null for none.
const FileFormat* FileFormatOfFile(const std::string& path);

// The endings of the document and book readers, for the help:
// ".docx (.docm, .dotx, .dotm), .odt, .fodt, .fb2, .fb2.zip, .epub".
std::string DocumentEndingsText();

}  // namespace lumek

#endif  // LUMEK_RUN_FILE_FORMATS_H_
