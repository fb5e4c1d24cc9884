// What the readers of document files share (run/document_file.cc,
// run/book_file.cc) and what code that writes a document back needs
// (run/document_annotate.cc): the bounds on what they unpack, their error
// texts, the package's parts, XML parsing, the walk that needs no
// recursion, and for each character of a paragraph the XML it came from.
// Internal to the engine.
#ifndef LUMEK_RUN_DOCUMENT_XML_H_
#define LUMEK_RUN_DOCUMENT_XML_H_

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "run/document_file.h"
#include "support/status.h"

namespace lumek::document_xml {

// A part larger than this is refused rather than unpacked: a small damaged or
// hostile archive can claim any size.
inline constexpr zip_uint64_t kMaxPartSize = 256u << 20;
// The bound on all the parts a book's reading unpacks together: a book of
// many parts, or one naming the same part many times, is no way round it.
inline constexpr zip_uint64_t kMaxUnpackedSize = 512u << 20;

// `name` (UTF-8) in double quotes, in Windows-1251.
std::string Quoted(std::string_view name);
// Документ "name" повреждён: detail.
std::string Damaged(std::string_view name, std::string_view detail);

// A paragraph's text (UTF-8) in Windows-1251. Hyphens that Windows-1251
// lacks or keeps under another code become Word's own: the optional hyphen
// 31 and the non-breaking hyphen 30. Characters it cannot hold become
// kStandIn, after form C.
std::string ParagraphText(std::string_view utf8);
// The same paragraph appended to *paragraphs and, when `as_read` is not
// null, as read to *as_read: UTF-8 in form C, code point i of it being byte
// i of the Windows-1251 text (the optional and non-breaking hyphens as 31
// and 30 there too).
void AddParagraph(std::string_view utf8, std::vector<std::string>* paragraphs, std::vector<std::string>* as_read);

// Where an element's "<" stands in the parsed text (pugixml gives the
// offset of its name); -1 when pugixml does not know.
std::ptrdiff_t ElementStart(const pugi::xml_node& element);
// The line and column (from 1; the column in characters) of each byte
// offset of `xml`, in any order; {0, 0} for -1 or an offset past the end.
// One pass over the text.
std::vector<XmlPlace> XmlPlaces(std::string_view xml, const std::vector<std::ptrdiff_t>& starts);

// An element's name split into its namespace (resolved through the xmlns
// declarations in scope) and its local part. Documents may bind any prefix.
struct QName {
  std::string_view ns;
  std::string_view local;
  bool Is(std::string_view want_ns, std::string_view want_local) const {
    return ns == want_ns && local == want_local;
  }
};

// The namespace declarations in scope, a stack per prefix so that resolving
// a name costs the same however many declarations enclose it.
class NamespaceScope {
 public:
  // Records the declarations of `node`; returns the mark to pass to Leave.
  std::size_t Enter(const pugi::xml_node& node) {
    const std::size_t mark = declared_.size();
    for (const pugi::xml_attribute& a : node.attributes()) {
      const std::string_view name = a.name();
      if (name == "xmlns") Declare("", a.value());
      else if (name.starts_with("xmlns:")) Declare(name.substr(6), a.value());
    }
    return mark;
  }
  void Leave(std::size_t mark) {
    while (declared_.size() > mark) {
      std::vector<std::string_view>& uris = bindings_.find(declared_.back())->second;
      uris.pop_back();
      declared_.pop_back();
    }
  }
  // The mark of the declarations in scope now, for a walk that starts here.
  std::size_t Mark() const { return declared_.size(); }

  QName Resolve(const pugi::xml_node& node) const {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? "" : name.substr(0, colon);
    const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    const auto it = bindings_.find(prefix);
    if (it == bindings_.end() || it->second.empty()) return {"", local};
    return {it->second.back(), local};
  }

 private:
  void Declare(std::string_view prefix, std::string_view uri) {
    bindings_[prefix].push_back(uri);
    declared_.push_back(prefix);
  }

  // Prefix ("" for the default namespace) -> its URIs, the innermost last.
  std::unordered_map<std::string_view, std::vector<std::string_view>> bindings_;
  // The prefixes in the order declared, for Leave.
  std::vector<std::string_view> declared_;
};

// Calls visit(child, qname) for every element child of `node`, with the
// child's own declarations in scope.
template <typename Visit>
void ForEachElement(NamespaceScope& scope, const pugi::xml_node& node, Visit visit) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::size_t mark = scope.Enter(child);
    visit(child, scope.Resolve(child));
    scope.Leave(mark);
  }
}

// Walks the content of `top` in document order with an explicit stack, not
// by recursion: a small hostile document can nest elements hundreds of
// thousands deep. Each element child is passed to enter(mode, child, name)
// (the child's own declarations in scope), which returns the mode to walk the
// child's content in, or Mode::kPass to pass over it; character data goes to
// data(mode, node), and leave(mode) is called when a content walked in `mode`
// (the top's included) is done. The top's own declarations are the caller's.
template <typename Mode, typename Enter, typename Data, typename Leave>
void WalkContent(NamespaceScope& scope, const pugi::xml_node& top, Mode top_mode, Enter enter,
                 Data data, Leave leave) {
  struct Frame {
    pugi::xml_node next;  // the next child to visit
    Mode mode;
    std::size_t mark;  // the declarations to drop when this content is done
  };
  std::vector<Frame> stack;
  stack.push_back({top.first_child(), top_mode, scope.Mark()});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const pugi::xml_node child = frame.next;
    if (!child) {
      const Frame done = frame;
      stack.pop_back();
      leave(done.mode);
      scope.Leave(done.mark);
      continue;
    }
    frame.next = child.next_sibling();
    if (child.type() != pugi::node_element) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) data(frame.mode, child);
      continue;
    }
    const std::size_t mark = scope.Enter(child);
    const Mode mode = enter(frame.mode, child, scope.Resolve(child));
    if (mode == Mode::kPass) scope.Leave(mark);
    else stack.push_back({child.first_child(), mode, mark});
  }
}

// An attribute's value by its local name, whatever its prefix: these
// formats qualify their attributes with the element's own namespace.
std::string_view LocalAttribute(const pugi::xml_node& node, std::string_view local,
                                std::string_view missing = "");

// The parse options: white space between two elements is kept, as a run of
// spaces there is text in the word processors' formats.
inline constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

// Parses one XML part (UTF-8, or UTF-16 by its BOM or its first bytes when
// `encoding` is pugi::encoding_auto) into *doc; the failure names the
// document, the part and the byte offset.
Status ParseXml(std::string_view xml, std::string_view name, std::string_view part, pugi::xml_document* doc,
                pugi::xml_encoding encoding = pugi::encoding_auto);

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// Opens the archive in `bytes` (which outlive it) into *zip; fails (and
// leaves *zip null) when it is no ZIP archive or holds an entry name twice.
Status OpenZip(std::string_view bytes, std::string_view name, ZipPtr* zip);

// Reads one part of the package into *bytes. A missing or unreadable part,
// one of more than kMaxPartSize, or of more than *budget when `budget` is
// given (which is then lessened by the part's size), fails naming the part.
Status ReadPart(zip_t* zip, std::string_view name, const std::string& part, std::string* bytes,
                zip_uint64_t* budget = nullptr);

inline constexpr std::string_view kWordMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kWordMainStrict = "http://purl.oclc.org/ooxml/wordprocessingml/main";
inline constexpr std::string_view kOdfOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr std::string_view kOdfText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr std::string_view kDublinCore = "http://purl.org/dc/elements/1.1/";

// Where one code point of a paragraph's text came from: a byte range of a
// character-data node's value, or an element that stands for characters
// (a tab, a break, a run of spaces), whose range is then empty.
struct CharacterOrigin {
  pugi::xml_node node;
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

// One paragraph as walked: its element, its text in UTF-8 before it was
// made into Windows-1251 (one origin per code point of it).
struct ParagraphOrigins {
  pugi::xml_node paragraph;
  std::string utf8;
  std::vector<CharacterOrigin> origins;
};

// Where each code point of the paragraphs read from one XML text stands
// in it, as XmlStep runs (run/source_line.h): told each code point's
// character data node and byte of its value (or the element it stands
// for) as the paragraph is gathered, it keeps only the breaks of the runs
// of one column each, and makes lines and columns of them in one pass at
// the end. The nodes must be of a document parsed from `xml`.
class XmlStepRecorder {
 public:
  explicit XmlStepRecorder(std::string_view xml) : xml_(xml) {}
  // The next code point of the paragraph comes from byte `value_byte` of
  // the value of character data `node`.
  void Data(const pugi::xml_node& node, std::size_t value_byte);
  // The next code point stands for element `node` (a tab, a break).
  void Element(const pugi::xml_node& node);
  // The paragraph is complete; the next code point is the next one's first.
  void EndParagraph();
  // Each paragraph's runs, one for one with the EndParagraph calls.
  std::vector<std::vector<XmlStep>> Finish() const;

 private:
  struct Break {
    std::int64_t code_point;
    std::ptrdiff_t raw;  // byte of xml_
  };
  void At(std::ptrdiff_t raw, std::size_t raw_length, bool one_column);

  std::string_view xml_;
  std::vector<std::vector<Break>> paragraphs_;
  std::vector<Break> current_;
  std::int64_t code_point_ = 0;
  std::ptrdiff_t next_raw_ = -1;  // where a code point continuing the run would begin
  // The value being read: its node, the byte of its value and of xml_ reached.
  pugi::xml_node node_;
  std::size_t value_at_ = 0;
  std::ptrdiff_t raw_at_ = 0;
};

// The options every part is parsed with; a copy written back keeps
// declarations, processing instructions and comments.
unsigned ParseOptions();
unsigned ParseOptionsForCopy();

// Walks word/document.xml (false when it has no w:document/w:body); the
// paragraphs' Windows-1251 texts to *paragraphs, their origins to *origins
// when it is not null, one for one.
bool WalkDocx(const pugi::xml_document& doc, std::vector<std::string>* paragraphs,
              std::vector<ParagraphOrigins>* origins);
// The notes of word/footnotes.xml or word/endnotes.xml (`kind` "footnote"
// or "endnote") the same way, in the order the document's reader gives
// them (the separators are no notes); false when the part holds no notes.
bool WalkDocxNotes(const pugi::xml_document& doc, std::string_view kind, std::vector<std::string>* paragraphs,
                   std::vector<ParagraphOrigins>* origins);
// The same for OpenDocument text (content.xml or the flat file); with
// `notes`, the paragraphs of its notes follow the body's as the document's
// reader gives them.
bool WalkOdf(const pugi::xml_document& doc, std::vector<std::string>* paragraphs,
             std::vector<ParagraphOrigins>* origins, bool notes = false);

// The main part named by the package relationships; Word's usual name when
// they name none.
std::string DocxMainPart(zip_t* zip);

// The whole file `path` (a regular file of at most the readers' bound).
Status ReadDocumentBytesOf(const std::string& path, std::string* bytes);

}  // namespace lumek::document_xml

#endif  // LUMEK_RUN_DOCUMENT_XML_H_
