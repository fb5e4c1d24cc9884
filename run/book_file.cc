#include "run/book_file.h"

#include <zip.h>

#include <cstddef>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "run/document_file.h"
#include "run/document_xml.h"
#include "support/cp1251.h"
#include "support/messages.h"
#include "support/text_encoding.h"

namespace lumek {
namespace {

using namespace document_xml;

bool EqualsFolded(std::string_view a, std::string_view b) { return EqualIgnoringAsciiCase(a, b); }

bool EndsWithFolded(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqualsFolded(s.substr(s.size() - suffix.size()), suffix);
}

DocumentParagraphs Failed(Status status) {
  DocumentParagraphs result;
  result.status = std::move(status);
  return result;
}
DocumentParagraphs Failed(std::string error) { return Failed(Status::Error(std::move(error))); }

// An error's detail and the part it names (UTF-8, as the archive or the
// path names it).
std::string NamedInPart(std::string_view what, std::string_view part) {
  return std::string(what) + Utf8ToCp1251(part);
}

// The text of one line being gathered, with XML's white space rule of
// these formats: a run of space, tab, CR and LF is one space, none at either
// end of the line or beside a manual line break.
class LineText {
 public:
  // Where each code point of the lines stands in the XML (none: not told).
  void RecordSteps(XmlStepRecorder* steps) { steps_ = steps; }
  // The value of character data `node`.
  void Add(const pugi::xml_node& node) {
    const std::string_view s = node.value();
    for (std::size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        const bool was = space_;
        space_ = !text_.empty() && text_.back() != '\v';
        if (space_ && !was) {
          space_node_ = node;
          space_at_ = i;
        }
        continue;
      }
      if (space_) {
        text_.push_back(' ');
        if (steps_ != nullptr) steps_->Data(space_node_, space_at_);
      }
      space_ = false;
      if (steps_ != nullptr && (static_cast<unsigned char>(c) & 0xC0) != 0x80) steps_->Data(node, i);
      text_.push_back(c);
    }
  }
  // Kept as it stands (preformatted text, whose places are not told).
  void AddVerbatim(std::string_view s) { text_.append(s); }
  void AddBreak(const pugi::xml_node& node) {
    text_.push_back('\v');
    if (steps_ != nullptr) steps_->Element(node);
    space_ = false;
  }
  bool empty() const { return text_.empty(); }
  // The byte where the next character will stand (after the blank that a
  // run of white space before it makes).
  std::size_t next() const { return text_.size() + (space_ ? 1 : 0); }
  std::size_t size() const { return text_.size(); }
  // The line so far, as UTF-8; the gathering starts afresh.
  std::string Take() {
    std::string out = std::move(text_);
    text_.clear();
    space_ = false;
    return out;
  }

 private:
  std::string text_;
  bool space_ = false;  // white space seen since the last character
  pugi::xml_node space_node_;  // where that white space began
  std::size_t space_at_ = 0;
  XmlStepRecorder* steps_ = nullptr;
};

// --- FictionBook ---

// The encoding an XML declaration at the start of `xml` names; "" without one.
std::string_view DeclaredEncoding(std::string_view xml) {
  if (xml.starts_with("\xEF\xBB\xBF")) xml.remove_prefix(3);
  if (!xml.starts_with("<?xml")) return {};
  const std::size_t end = xml.find("?>");
  if (end == std::string_view::npos || end > 1024) return {};
  std::string_view decl = xml.substr(0, end);
  const std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  decl.remove_prefix(at + 8);
  while (!decl.empty() && (decl.front() == ' ' || decl.front() == '=' || decl.front() == '\t')) decl.remove_prefix(1);
  if (decl.empty() || (decl.front() != '"' && decl.front() != '\'')) return {};
  const char quote = decl.front();
  decl.remove_prefix(1);
  return decl.substr(0, decl.find(quote));
}

// Makes `bytes` parseable: *xml is the text to parse in *encoding. pugixml
// reads UTF-8 and UTF-16 itself; Windows-1251, KOI8-R and CP866 become UTF-8
// first. An encoding it does not know fails.
Status DecodeFb2(std::string_view bytes, std::string_view name, std::string* xml, pugi::xml_encoding* encoding) {
  *encoding = pugi::encoding_auto;
  std::size_t bom = 0;
  // A BOM, or UTF-16 without one, is the text's own word.
  if (EncodingOfBom(bytes, &bom) != TextEncoding::kAuto || bytes.starts_with(std::string_view("<\0", 2)) ||
      bytes.starts_with(std::string_view("\0<", 2))) {
    *xml = bytes;
    return Status::Ok();
  }
  const std::string_view declared = DeclaredEncoding(bytes);
  TextEncoding text_encoding = TextEncoding::kUtf8;
  if (!declared.empty() && !EqualsFolded(declared, "us-ascii") && !EqualsFolded(declared, "ascii") &&
      !ParseTextEncoding(declared, &text_encoding)) {
    return Status::Error(Damaged(name, std::string(msg::kBookUnknownEncoding) + Utf8ToCp1251(declared)));
  }
  switch (text_encoding) {
    case TextEncoding::kCp1251:
      *xml = Cp1251ToUtf8(bytes);
      *encoding = pugi::encoding_utf8;
      return Status::Ok();
    case TextEncoding::kKoi8r:
    case TextEncoding::kCp866: {
      std::stringbuf raw{std::string(bytes)};
      DecodingBuffer decoded(raw, text_encoding);
      xml->assign(std::istreambuf_iterator<char>(&decoded), std::istreambuf_iterator<char>());
      *encoding = pugi::encoding_utf8;
      return Status::Ok();
    }
    case TextEncoding::kUtf16:
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
      break;  // ASCII bytes under a UTF-16 name: pugixml decides
    default:
      *encoding = pugi::encoding_utf8;
      break;
  }
  *xml = bytes;
  return Status::Ok();
}

class Fb2Walker {
 public:
  // Each line as read (AddParagraph) to *as_read, where its element begins
  // in the parsed text to *starts (bytes; -1 unknown).
  Fb2Walker(std::vector<std::string>* out, std::vector<std::string>* as_read, std::vector<std::ptrdiff_t>* starts)
      : out_(out), as_read_(as_read), starts_(starts) {}
  // The note references of the lines (`<a type="note">`).
  void RecordNoteReferences(NoteReferences* references) { references_ = references; }
  void RecordDivisions(std::vector<Division>* divisions) { divisions_ = divisions; }
  void RecordSteps(XmlStepRecorder* steps) {
    steps_ = steps;
    line_.RecordSteps(steps);
  }

  // False when the book has no body. The bodies without a name (the main
  // text) come first, then the named ones (notes, comments), each in order.
  bool Walk(const pugi::xml_document& doc) {
    std::vector<pugi::xml_node> main, notes;
    ForEachElement(scope_, doc, [&](const pugi::xml_node& root, QName) {
      ForEachElement(scope_, root, [&](const pugi::xml_node& body, QName name) {
        if (name.local != "body") return;
        (LocalAttribute(body, "name").empty() ? main : notes).push_back(body);
      });
    });
    for (const std::vector<pugi::xml_node>* bodies : {&main, &notes})
      for (const pugi::xml_node& body : *bodies) {
        // The main text is "body", a named body (the notes) goes by its name.
        std::string division(LocalAttribute(body, "name"));
        if (division.empty()) division = "body";
        if (divisions_ != nullptr && (divisions_->empty() || divisions_->back().name != division))
          divisions_->push_back({out_->size(), division, 1});
        Block(body);
      }
    return !main.empty() || !notes.empty();
  }

 private:
  enum class Mode {
    kPass,    // not read
    kBlock,   // sections, titles, epigraphs, poems, stanzas, citations, tables, rows
    kLine,    // an element that is one line: p, v, subtitle, text-author, td, th
    kInline,  // emphasis, links, styles inside a line
    kNoteReference,  // a link to a note: inline, its text no part of the words around it
  };

  void Block(const pugi::xml_node& body) {
    const std::size_t mark = scope_.Enter(body);
    WalkContent(
        scope_, body, Mode::kBlock,
        [&](Mode mode, const pugi::xml_node& child, QName name) {
          Mode entered = Enter(mode, name.local);
          if (entered == Mode::kLine) starts_->push_back(ElementStart(child));
          if (entered == Mode::kInline && mode != Mode::kNoteReference && name.local == "a" &&
              LocalAttribute(child, "type") == "note") {
            entered = Mode::kNoteReference;
            reference_start_ = line_.next();
          }
          return entered;
        },
        [&](Mode mode, const pugi::xml_node& data) {
          if (mode != Mode::kBlock) line_.Add(data);
        },
        [&](Mode mode) {
          if (mode == Mode::kNoteReference) pending_.push_back({reference_start_, line_.size()});
          if (mode == Mode::kLine) {
            if (steps_ != nullptr) steps_->EndParagraph();
            const std::string text = line_.Take();
            if (references_ != nullptr) references_->Add(out_->size(), text, &pending_);
            pending_.clear();
            AddParagraph(text, out_, as_read_);
          }
        });
    scope_.Leave(mark);
  }

  static Mode Enter(Mode mode, std::string_view local) {
    if (local == "image" || local == "binary" || local == "description" || local == "stylesheet")
      return Mode::kPass;
    if (mode != Mode::kBlock) return Mode::kInline;
    static constexpr std::string_view kLines[] = {"p", "v", "subtitle", "text-author", "td", "th"};
    for (std::string_view l : kLines)
      if (local == l) return Mode::kLine;
    return Mode::kBlock;
  }

  std::vector<std::string>* out_;
  std::vector<std::string>* as_read_;
  std::vector<std::ptrdiff_t>* starts_;
  NoteReferences* references_ = nullptr;
  std::vector<Division>* divisions_ = nullptr;
  XmlStepRecorder* steps_ = nullptr;
  std::vector<ByteSpan> pending_;  // of the line being gathered, in UTF-8 bytes
  std::size_t reference_start_ = 0;
  NamespaceScope scope_;
  LineText line_;  // lines hold no lines: an inner p is part of its td
};

DocumentParagraphs WalkFb2(std::string_view bytes, std::string_view name, std::string_view part) {
  std::string xml;
  pugi::xml_encoding encoding;
  if (Status s = DecodeFb2(bytes, name, &xml, &encoding); !s.ok()) return Failed(std::move(s));
  pugi::xml_document doc;
  if (Status s = ParseXml(xml, name, part, &doc, encoding); !s.ok()) return Failed(std::move(s));
  DocumentParagraphs result;
  std::vector<std::ptrdiff_t> starts;
  Fb2Walker walker(&result.paragraphs, &result.as_read, &starts);
  walker.RecordNoteReferences(&result.note_references);
  walker.RecordDivisions(&result.divisions);
  // pugixml's offsets count the text it parsed, which is `xml` unless
  // pugixml converted UTF-16 itself.
  std::size_t bom = 0;
  const TextEncoding own = EncodingOfBom(xml, &bom);
  const bool utf16 = own == TextEncoding::kUtf16Le || own == TextEncoding::kUtf16Be ||
                     (xml.size() >= 2 && (xml[0] == '\0' || xml[1] == '\0'));
  XmlStepRecorder steps(xml);
  if (!utf16) walker.RecordSteps(&steps);
  if (!walker.Walk(doc)) return Failed(Damaged(name, NamedInPart(msg::kDocumentNoBody, part)));
  if (!utf16 && starts.size() == result.paragraphs.size()) result.places = XmlPlaces(xml, starts);
  if (!utf16) result.xml_steps = steps.Finish();
  return result;
}

// The last component of a path, for naming the one XML part of a .fb2.
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// --- EPUB ---

// What reading one spine document costs at least, of kMaxUnpackedSize.
constexpr zip_uint64_t kSpineItemCost = 4096;

class XhtmlWalker {
 public:
  // Each line as read (AddParagraph) to *as_read, and where the element
  // it stands in begins in the parsed text to *starts (bytes; -1 unknown):
  // its line block, else the block around its text (the whole block for
  // the lines of preformatted text).
  XhtmlWalker(std::vector<std::string>* out, std::vector<std::string>* as_read, std::vector<std::ptrdiff_t>* starts)
      : out_(out), as_read_(as_read), starts_(starts) {}
  // The note references of the lines (`epub:type="noteref"`, `role="doc-noteref"`).
  void RecordNoteReferences(NoteReferences* references) { references_ = references; }
  void RecordSteps(XmlStepRecorder* steps) {
    steps_ = steps;
    line_.RecordSteps(steps);
  }

  void Walk(const pugi::xml_document& doc) {
    // The document itself is the outermost container, left last like the
    // others: its start is unknown.
    open_.push_back(-1);
    WalkContent(
        scope_, doc, Mode::kContainer,
        [&](Mode mode, const pugi::xml_node& child, QName name) {
          Mode entered = Enter(mode, child, name.local);
          if (entered == Mode::kContainer || entered == Mode::kLine || entered == Mode::kPre)
            open_.push_back(ElementStart(child));
          if (entered == Mode::kInline && mode != Mode::kNoteReference && IsNoteReference(child)) {
            entered = Mode::kNoteReference;
            reference_start_ = line_.next();
          }
          return entered;
        },
        [&](Mode mode, const pugi::xml_node& data) {
          if (mode == Mode::kPre || mode == Mode::kPreInline) line_.AddVerbatim(data.value());
          else line_.Add(data);
        },
        [&](Mode mode) {
          if (mode == Mode::kNoteReference) pending_.push_back({reference_start_, line_.size()});
          Leave(mode);
          if (mode == Mode::kContainer || mode == Mode::kLine || mode == Mode::kPre) open_.pop_back();
        });
  }

 private:
  enum class Mode {
    kPass,       // not read: head, script, style
    kContainer,  // a block holding blocks: its own text between them is a line each
    kLine,       // a block that is a line even when empty: p, h1..h6, li, td, th, dt, dd
    kInline,     // text joined into the line around it
    kPre,        // preformatted: each of its lines is a line
    kPreInline,  // inside it
    kNoteReference,  // a link to a note: inline, its text no part of the words around it
  };

  // A link that the book marks as a reference to a note.
  static bool IsNoteReference(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    if ((colon == std::string_view::npos ? name : name.substr(colon + 1)) != "a") return false;
    const auto has_word = [](std::string_view list, std::string_view word) {
      for (std::size_t at = list.find(word); at != std::string_view::npos; at = list.find(word, at + 1)) {
        const bool starts = at == 0 || list[at - 1] == ' ';
        const bool ends = at + word.size() == list.size() || list[at + word.size()] == ' ';
        if (starts && ends) return true;
      }
      return false;
    };
    return has_word(LocalAttribute(node, "type"), "noteref") || has_word(node.attribute("role").value(), "doc-noteref");
  }

  Mode Enter(Mode mode, const pugi::xml_node& node, std::string_view local) {
    if (local == "head" || local == "script" || local == "style") return Mode::kPass;
    if (local == "br") {
      if (mode == Mode::kPre || mode == Mode::kPreInline) line_.AddVerbatim("\n");
      else line_.AddBreak(node);
      return Mode::kPass;
    }
    if (mode == Mode::kPre || mode == Mode::kPreInline) return Mode::kPreInline;
    if (local == "pre") {
      Flush();
      return Mode::kPre;
    }
    if (IsLine(local)) {
      Flush();
      line_starts_.push_back(out_->size());
      return Mode::kLine;
    }
    if (IsContainer(local)) {
      Flush();
      return Mode::kContainer;
    }
    return Mode::kInline;
  }

  void Leave(Mode mode) {
    switch (mode) {
      case Mode::kContainer:
        Flush();
        break;
      case Mode::kLine:
        Flush();
        if (out_->size() == line_starts_.back()) Add("");
        line_starts_.pop_back();
        break;
      case Mode::kPre: {
        // A newline right after <pre> and the one ending its last line end no line.
        std::string text = line_.Take();
        std::string_view rest = text;
        if (rest.starts_with("\r\n")) rest.remove_prefix(2);
        else if (rest.starts_with("\n")) rest.remove_prefix(1);
        while (!rest.empty()) {
          const std::size_t end = rest.find('\n');
          std::string_view line = rest.substr(0, end);
          if (line.ends_with('\r')) line.remove_suffix(1);
          Add(line);
          if (end == std::string_view::npos) break;
          rest.remove_prefix(end + 1);
        }
        break;
      }
      default:
        break;
    }
  }

  void Flush() {
    if (!line_.empty()) Add(line_.Take());
  }

  void Add(std::string_view utf8) {
    // The references of a line of preformatted text are not kept apart.
    if (references_ != nullptr && !pending_.empty()) references_->Add(out_->size(), utf8, &pending_);
    pending_.clear();
    if (steps_ != nullptr) steps_->EndParagraph();
    AddParagraph(utf8, out_, as_read_);
    starts_->push_back(open_.empty() ? -1 : open_.back());
  }

  static bool IsLine(std::string_view l) {
    static constexpr std::string_view kLines[] = {"p", "h1", "h2", "h3", "h4", "h5", "h6",
                                                  "li", "td", "th", "dt", "dd"};
    for (std::string_view s : kLines)
      if (l == s) return true;
    return false;
  }

  static bool IsContainer(std::string_view l) {
    static constexpr std::string_view kContainers[] = {
        "html", "body", "div", "blockquote", "section", "article", "aside", "header", "footer", "nav",
        "main", "ul", "ol", "dl", "table", "thead", "tbody", "tfoot", "tr", "caption", "figure",
        "figcaption", "address", "hr", "center", "details", "summary", "fieldset", "legend", "form"};
    for (std::string_view s : kContainers)
      if (l == s) return true;
    return false;
  }

  std::vector<std::string>* out_;
  std::vector<std::string>* as_read_;
  std::vector<std::ptrdiff_t>* starts_;
  NoteReferences* references_ = nullptr;
  XmlStepRecorder* steps_ = nullptr;
  std::vector<ByteSpan> pending_;  // of the line being gathered, in UTF-8 bytes
  std::size_t reference_start_ = 0;
  // Where each open block element begins, innermost last.
  std::vector<std::ptrdiff_t> open_;
  NamespaceScope scope_;
  LineText line_;
  // Per open line block, how many lines there were when it began.
  std::vector<std::size_t> line_starts_;
};

// XHTML in books often uses HTML's named characters (&nbsp; ...), which XML
// knows only from the DTD the document names and pugixml leaves as they
// stand: the common ones become numeric references.
std::string WithNumericEntities(std::string_view xml) {
  static constexpr struct {
    std::string_view name;
    int code;
  } kNamed[] = {{"nbsp", 160},    {"shy", 173},     {"laquo", 171},   {"raquo", 187},  {"mdash", 8212},
                {"ndash", 8211},  {"hellip", 8230}, {"ldquo", 8220},  {"rdquo", 8221}, {"bdquo", 8222},
                {"lsquo", 8216},  {"rsquo", 8217},  {"sbquo", 8218},  {"thinsp", 8201}, {"ensp", 8194},
                {"emsp", 8195},   {"minus", 8722},  {"middot", 183},  {"bull", 8226},  {"copy", 169},
                {"reg", 174},     {"trade", 8482},  {"deg", 176},     {"sect", 167},   {"para", 182},
                {"times", 215},   {"euro", 8364},   {"prime", 8242},  {"Prime", 8243}, {"zwnj", 8204},
                {"zwj", 8205},    {"frac12", 189},  {"frac14", 188},  {"frac34", 190}, {"iexcl", 161}};
  std::string out;
  out.reserve(xml.size());
  std::size_t from = 0;
  for (std::size_t amp = xml.find('&'); amp != std::string_view::npos; amp = xml.find('&', from)) {
    out.append(xml.substr(from, amp - from));
    from = amp + 1;
    const std::string_view name = xml.substr(amp + 1, 8);
    const std::size_t semi = name.find(';');
    int code = 0;
    for (const auto& named : kNamed)
      if (semi != std::string_view::npos && name.substr(0, semi) == named.name) code = named.code;
    if (code == 0) {
      out.push_back('&');
      continue;
    }
    out += "&#" + std::to_string(code) + ";";
    from = amp + semi + 2;
  }
  out.append(xml.substr(from));
  return out;
}

// The first element child of `node` with the local name `local`.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view n = c.name();
    const std::size_t colon = n.find(':');
    if ((colon == std::string_view::npos ? n : n.substr(colon + 1)) == local) return c;
  }
  return {};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An href of the package document as the path of a part: without its
// fragment, %-decoded, relative to `folder` ("" or ending in '/'), with
// "." and ".." taken away.
std::string ResolveHref(std::string_view folder, std::string_view href) {
  href = href.substr(0, href.find('#'));
  std::string decoded;
  for (std::size_t i = 0; i < href.size(); ++i) {
    if (href[i] == '%' && i + 2 < href.size() && HexDigit(href[i + 1]) >= 0 && HexDigit(href[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(HexDigit(href[i + 1]) * 16 + HexDigit(href[i + 2])));
      i += 2;
    } else {
      decoded.push_back(href[i]);
    }
  }
  const std::string joined = decoded.starts_with('/') ? decoded : std::string(folder) + decoded;
  std::vector<std::string_view> parts;
  std::string_view rest = joined;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string path;
  for (std::string_view p : parts) {
    if (!path.empty()) path.push_back('/');
    path += p;
  }
  return path;
}

}  // namespace

DocumentParagraphs ReadFb2(std::string_view bytes, std::string_view name) {
  return WalkFb2(bytes, name, BaseName(name));
}

DocumentParagraphs ReadFb2Zip(std::string_view bytes, std::string_view name) {
  ZipPtr zip;
  if (Status s = OpenZip(bytes, name, &zip); !s.ok()) return Failed(std::move(s));
  const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
  std::string part;
  for (zip_int64_t i = 0; i < entries && part.empty(); ++i) {
    const char* entry = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), 0);
    if (entry != nullptr && EndsWithFolded(entry, ".fb2")) part = entry;
  }
  if (part.empty()) return Failed(Damaged(name, msg::kBookNoFb2));
  std::string fb2;
  if (Status s = ReadPart(zip.get(), name, part, &fb2); !s.ok()) return Failed(std::move(s));
  zip.reset();
  DocumentParagraphs result = WalkFb2(fb2, name, part);
  if (result.ok()) result.part = part;
  return result;
}

DocumentParagraphs ReadEpub(std::string_view bytes, std::string_view name) {
  ZipPtr zip;
  if (Status s = OpenZip(bytes, name, &zip); !s.ok()) return Failed(std::move(s));
  zip_uint64_t budget = kMaxUnpackedSize;

  // The container names the package document.
  const std::string container_part = "META-INF/container.xml";
  std::string xml;
  pugi::xml_document container;
  if (Status s = ReadPart(zip.get(), name, container_part, &xml, &budget); !s.ok()) return Failed(std::move(s));
  if (Status s = ParseXml(xml, name, container_part, &container); !s.ok()) return Failed(std::move(s));
  std::string opf_part(
      LocalAttribute(Child(Child(container.document_element(), "rootfiles"), "rootfile"), "full-path"));
  while (opf_part.starts_with('/')) opf_part.erase(0, 1);
  if (opf_part.empty()) return Failed(Damaged(name, NamedInPart(msg::kBookNoPackage, container_part)));

  pugi::xml_document opf;
  if (Status s = ReadPart(zip.get(), name, opf_part, &xml, &budget); !s.ok()) return Failed(std::move(s));
  if (Status s = ParseXml(xml, name, opf_part, &opf); !s.ok()) return Failed(std::move(s));
  const pugi::xml_node package = opf.document_element();
  const pugi::xml_node spine = Child(package, "spine");
  if (!spine) return Failed(Damaged(name, NamedInPart(msg::kBookNoSpine, opf_part)));
  struct Item {
    std::string_view href, media_type;
  };
  std::unordered_map<std::string_view, Item> manifest;
  for (pugi::xml_node item = Child(package, "manifest").first_child(); item; item = item.next_sibling()) {
    if (item.type() == pugi::node_element)
      manifest.emplace(LocalAttribute(item, "id"), Item{LocalAttribute(item, "href"), LocalAttribute(item, "media-type")});
  }
  const std::size_t slash = opf_part.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : opf_part.substr(0, slash + 1);

  DocumentParagraphs result;
  for (pugi::xml_node ref = spine.first_child(); ref; ref = ref.next_sibling()) {
    if (ref.type() != pugi::node_element) continue;
    const std::string_view idref = LocalAttribute(ref, "idref");
    const auto it = manifest.find(idref);
    if (it == manifest.end())
      return Failed(Damaged(name, NamedInPart(msg::kBookNoItem, idref) + NamedInPart(msg::kBookInPart, opf_part)));
    // Pictures may stand in the reading order; they hold no text.
    if (it->second.media_type.starts_with("image/")) continue;
    const std::string part = ResolveHref(folder, it->second.href);
    // Each spine document costs the budget something however small it is,
    // so that a spine naming one tiny part a million times ends soon.
    if (budget < kSpineItemCost) return Failed(Damaged(name, NamedInPart(msg::kDocumentTooLarge, part)));
    budget -= kSpineItemCost;
    pugi::xml_document doc;
    if (Status s = ReadPart(zip.get(), name, part, &xml, &budget); !s.ok()) return Failed(std::move(s));
    // The places count the text parsed: a named character's column later
    // on its line may differ from the file's by the references' lengths.
    const std::string parsed = WithNumericEntities(xml);
    if (Status s = ParseXml(parsed, name, part, &doc); !s.ok()) return Failed(std::move(s));
    result.part_starts.push_back({result.paragraphs.size(), part});
    result.divisions.push_back({result.paragraphs.size(), part, 1, part});
    const std::size_t first = result.paragraphs.size();
    std::vector<std::ptrdiff_t> starts;
    XhtmlWalker walker(&result.paragraphs, &result.as_read, &starts);
    walker.RecordNoteReferences(&result.note_references);
    XmlStepRecorder steps(parsed);
    walker.RecordSteps(&steps);
    walker.Walk(doc);
    std::vector<std::vector<XmlStep>> item_steps = steps.Finish();
    item_steps.resize(result.paragraphs.size() - first);
    result.xml_steps.insert(result.xml_steps.end(), std::make_move_iterator(item_steps.begin()),
                            std::make_move_iterator(item_steps.end()));
    std::vector<XmlPlace> places = XmlPlaces(parsed, starts);
    places.resize(result.paragraphs.size() - first);
    result.places.insert(result.places.end(), places.begin(), places.end());
  }
  return result;
}

}  // namespace lumek
