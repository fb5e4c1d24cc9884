#include "run/document_file.h"
#include "run/document_xml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "run/book_file.h"
#include "run/file_content.h"
#include "run/document_xml.h"
#include "support/cp1251.h"
#include "support/errors.h"
#include "support/messages.h"
#include "support/text_encoding.h"

namespace lumek {
namespace document_xml {

std::string Quoted(std::string_view name) {
  std::string out(1, '"');
  out += Utf8ToCp1251(name);
  out.push_back('"');
  return out;
}

std::string Damaged(std::string_view name, std::string_view detail) {
  return std::string(msg::kDocumentPrefix) + Quoted(name) + std::string(msg::kDocumentDamaged) +
         std::string(detail) + ".";
}

std::string ParagraphText(std::string_view utf8) {
  std::string text, normalized;
  Utf8LineToCp1251(ReplaceAll(ReplaceAll(utf8, "\xC2\xAD", "\x1F"), "\xE2\x80\x91", "\x1E"), &text, &normalized);
  return text;
}

void AddParagraph(std::string_view utf8, std::vector<std::string>* paragraphs, std::vector<std::string>* as_read) {
  if (as_read == nullptr) {
    paragraphs->push_back(ParagraphText(utf8));
    return;
  }
  std::string text, normalized;
  Utf8LineToCp1251(ReplaceAll(ReplaceAll(utf8, "\xC2\xAD", "\x1F"), "\xE2\x80\x91", "\x1E"), &text, &normalized);
  // Broken UTF-8 stays as it is in `normalized`, its bytes no characters:
  // such a line is read back from its Windows-1251 text.
  std::size_t characters = 0;
  for (const char c : normalized) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  Utf8Validator valid;
  valid.Feed(normalized);
  valid.Finish();
  as_read->push_back(characters == text.size() && valid.valid() ? std::move(normalized) : Cp1251ToUtf8(text));
  paragraphs->push_back(std::move(text));
}

std::string_view LocalAttribute(const pugi::xml_node& node, std::string_view local,
                                std::string_view missing) {
  for (const pugi::xml_attribute& a : node.attributes()) {
    const std::string_view n = a.name();
    const std::size_t colon = n.find(':');
    if ((colon == std::string_view::npos ? n : n.substr(colon + 1)) == local) return a.value();
  }
  return missing;
}

Status ParseXml(std::string_view xml, std::string_view name, std::string_view part, pugi::xml_document* doc,
                pugi::xml_encoding encoding) {
  const pugi::xml_parse_result r = doc->load_buffer(xml.data(), xml.size(), kParseOptions, encoding);
  if (r) return Status::Ok();
  return Status::Error(Damaged(name, std::string(msg::kDocumentBadXml) + Utf8ToCp1251(part) +
                                         std::string(msg::kDocumentXmlPosition) + std::to_string(r.offset)));
}

Status OpenZip(std::string_view bytes, std::string_view name, ZipPtr* opened) {
  opened->reset();
  zip_error_t zerr;
  zip_error_init(&zerr);
  // An empty buffer would open as an empty archive.
  zip_source_t* source =
      bytes.empty() ? nullptr : zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerr);
  ZipPtr zip(source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY, &zerr));
  zip_error_fini(&zerr);
  if (!zip) {
    if (source != nullptr) zip_source_free(source);
    return Status::Error(Damaged(name, msg::kDocumentNotZip));
  }
  // One name twice: readers differ on which of the two they take (this one
  // the first, the office the last), so the text checked might not be the
  // text shown.
  std::unordered_set<std::string_view> names;
  const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    const char* entry = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (entry == nullptr || names.insert(entry).second) continue;
    return Status::Error(Damaged(name, std::string(msg::kDocumentDuplicatePart) + Utf8ToCp1251(entry)));
  }
  *opened = std::move(zip);
  return Status::Ok();
}

Status ReadPart(zip_t* zip, std::string_view name, const std::string& part, std::string* bytes,
                zip_uint64_t* budget) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(zip, part.c_str(), 0, &st) != 0) {
    return Status::Error(Damaged(name, std::string(msg::kDocumentNoPart) + Utf8ToCp1251(part)));
  }
  if ((st.valid & ZIP_STAT_SIZE) == 0 || st.size > kMaxPartSize || (budget != nullptr && st.size > *budget)) {
    return Status::Error(Damaged(name, std::string(msg::kDocumentTooLarge) + Utf8ToCp1251(part)));
  }
  if (budget != nullptr) *budget -= st.size;
  zip_file_t* file = zip_fopen_index(zip, st.index, 0);
  if (file == nullptr) {
    return Status::Error(Damaged(name, std::string(msg::kDocumentPartUnreadable) + Utf8ToCp1251(part)));
  }
  bytes->resize(static_cast<std::size_t>(st.size));
  const zip_int64_t got = zip_fread(file, bytes->data(), st.size);
  // One more byte than announced would mean a lying header.
  char extra;
  const zip_int64_t more = got == static_cast<zip_int64_t>(st.size) ? zip_fread(file, &extra, 1) : 0;
  const bool ok = got == static_cast<zip_int64_t>(st.size) && more == 0;
  zip_fclose(file);
  if (!ok) return Status::Error(Damaged(name, std::string(msg::kDocumentPartUnreadable) + Utf8ToCp1251(part)));
  return Status::Ok();
}

std::ptrdiff_t ElementStart(const pugi::xml_node& element) {
  const std::ptrdiff_t name = element.offset_debug();
  return name > 0 ? name - 1 : -1;
}

std::vector<XmlPlace> XmlPlaces(std::string_view xml, const std::vector<std::ptrdiff_t>& starts) {
  std::vector<XmlPlace> places(starts.size());
  std::vector<std::size_t> order;
  order.reserve(starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i)
    if (starts[i] >= 0 && static_cast<std::size_t>(starts[i]) <= xml.size()) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return starts[a] < starts[b]; });
  std::size_t at = 0;
  std::int64_t line = 1;
  std::int64_t column = 1;
  for (const std::size_t i : order) {
    for (; at < static_cast<std::size_t>(starts[i]); ++at) {
      const auto b = static_cast<unsigned char>(xml[at]);
      if (b == '\n') {
        ++line;
        column = 1;
      } else if ((b & 0xC0) != 0x80) {
        ++column;
      }
    }
    places[i] = {line, column};
  }
  return places;
}

void XmlStepRecorder::At(std::ptrdiff_t raw, std::size_t raw_length, bool one_column) {
  if (raw < 0) {
    next_raw_ = -1;
  } else {
    // A code point that goes on the run (the next bytes, one column on,
    // the same line) needs no break.
    if (raw != next_raw_) current_.push_back({code_point_, raw});
    const bool newline = static_cast<std::size_t>(raw) < xml_.size() && xml_[static_cast<std::size_t>(raw)] == '\n';
    next_raw_ = one_column && !newline ? raw + static_cast<std::ptrdiff_t>(raw_length) : -1;
  }
  ++code_point_;
}

void XmlStepRecorder::Data(const pugi::xml_node& node, std::size_t value_byte) {
  if (node != node_ || value_byte < value_at_) {
    node_ = node;
    value_at_ = 0;
    raw_at_ = node.offset_debug();
  }
  const bool cdata = node.type() == pugi::node_cdata;
  const std::string_view value = node.value();
  const auto raw_byte = [&](std::ptrdiff_t at) {
    return at >= 0 && static_cast<std::size_t>(at) < xml_.size() ? xml_[static_cast<std::size_t>(at)] : '\0';
  };
  // From the value's bytes to the XML's: a reference stands for its
  // character, a CR LF for the LF the parser made of it.
  std::size_t raw_length = 1;
  bool one_column = true;
  for (;;) {
    if (raw_at_ < 0) break;
    const char c = raw_byte(raw_at_);
    std::size_t made = 1, taken = 1;
    if (!cdata && c == '&') {
      std::ptrdiff_t semicolon = raw_at_;
      while (raw_byte(semicolon) != ';' && raw_byte(semicolon) != '\0' && semicolon - raw_at_ < 12) ++semicolon;
      taken = static_cast<std::size_t>(semicolon - raw_at_) + 1;
      // The reference made one character: its bytes in the value.
      const auto lead = static_cast<unsigned char>(value_at_ < value.size() ? value[value_at_] : 0);
      made = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    } else if (c == '\r' && raw_byte(raw_at_ + 1) == '\n') {
      ++raw_at_;
      continue;
    } else {
      const auto lead = static_cast<unsigned char>(c);
      made = taken = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    if (value_at_ >= value_byte) {
      raw_length = taken;
      one_column = !(c == '&' && !cdata);
      break;
    }
    value_at_ += made;
    raw_at_ += static_cast<std::ptrdiff_t>(taken);
  }
  At(raw_at_, raw_length, one_column);
}

void XmlStepRecorder::Element(const pugi::xml_node& node) { At(ElementStart(node), 1, false); }

void XmlStepRecorder::EndParagraph() {
  paragraphs_.push_back(std::move(current_));
  current_.clear();
  code_point_ = 0;
  next_raw_ = -1;
}

std::vector<std::vector<XmlStep>> XmlStepRecorder::Finish() const {
  std::vector<std::ptrdiff_t> starts;
  for (const std::vector<Break>& p : paragraphs_)
    for (const Break& b : p) starts.push_back(b.raw);
  const std::vector<XmlPlace> places = XmlPlaces(xml_, starts);
  std::vector<std::vector<XmlStep>> out(paragraphs_.size());
  std::size_t i = 0;
  for (std::size_t p = 0; p < paragraphs_.size(); ++p)
    for (const Break& b : paragraphs_[p]) {
      if (places[i].line > 0) out[p].push_back({b.code_point, places[i].line, places[i].column});
      ++i;
    }
  return out;
}

}  // namespace document_xml

namespace {

using namespace document_xml;

// The same bound for the whole file, read into memory before it is parsed.
constexpr off_t kMaxFileSize = 512 << 20;

using document_xml::CharacterOrigin;
using document_xml::kOdfOffice;
using document_xml::kOdfText;
using document_xml::kWordMain;
using document_xml::kWordMainStrict;
using document_xml::ParagraphOrigins;
using document_xml::ElementStart;
using document_xml::XmlPlaces;
constexpr std::string_view kMarkupCompat = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr std::string_view kOdfTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kOdfDraw = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";

// The length of the UTF-8 sequence its lead byte starts (1 for a stray byte).
std::uint32_t SequenceLength(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}


// Where each code point of the paragraphs' texts came from, when a writer
// asked for it (null otherwise: plain reading pays one test per piece).
class OriginRecorder {
 public:
  explicit OriginRecorder(std::vector<ParagraphOrigins>* out) : out_(out) {}

  bool on() const { return out_ != nullptr; }
  void Begin(const pugi::xml_node& paragraph) {
    if (out_ != nullptr) current_.paragraph = paragraph;
  }
  // `bytes` of character data `node`, from byte `begin` of its value.
  void Data(const pugi::xml_node& node, std::uint32_t begin, std::string_view bytes) {
    if (out_ == nullptr) return;
    for (std::uint32_t i = 0; i < bytes.size();) {
      const std::uint32_t n = std::min<std::uint32_t>(SequenceLength(static_cast<unsigned char>(bytes[i])),
                                                       static_cast<std::uint32_t>(bytes.size()) - i);
      current_.origins.push_back({node, begin + i, begin + i + n});
      i += n;
    }
  }
  // `count` characters that element `node` stands for.
  void Element(const pugi::xml_node& node, std::size_t count = 1) {
    if (out_ == nullptr) return;
    for (std::size_t i = 0; i < count; ++i) current_.origins.push_back({node, 0, 0});
  }
  void End(std::string_view utf8) {
    if (out_ == nullptr) return;
    current_.utf8.assign(utf8);
    out_->push_back(std::move(current_));
    current_ = ParagraphOrigins();
  }

 private:
  std::vector<ParagraphOrigins>* out_;
  ParagraphOrigins current_;
};

void AppendCharacterData(const pugi::xml_node& node, std::string* utf8, OriginRecorder* origins,
                         XmlStepRecorder* steps) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata) continue;
    const std::string_view value = c.value();
    origins->Data(c, 0, value);
    if (steps != nullptr)
      for (std::size_t i = 0; i < value.size(); ++i)
        if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80) steps->Data(c, i);
    utf8->append(value);
  }
}

// WordprocessingML: word/document.xml.
class DocxWalker {
 public:
  DocxWalker(std::vector<std::string>* out, std::vector<ParagraphOrigins>* origins)
      : out_(out), origins_(origins) {}
  // Where each paragraph's element begins in the part (bytes; -1 unknown).
  void RecordStarts(std::vector<std::ptrdiff_t>* starts) { starts_ = starts; }
  // Each paragraph as read (AddParagraph).
  void RecordAsRead(std::vector<std::string>* as_read) { as_read_ = as_read; }
  // The divisions of the paragraphs: the body and its tables, the notes.
  void RecordDivisions(std::vector<Division>* divisions, std::string part) {
    divisions_ = divisions;
    part_ = std::move(part);
  }
  // Where each code point stands in the part's XML.
  void RecordSteps(XmlStepRecorder* steps) { steps_ = steps; }

  // The notes of word/footnotes.xml or word/endnotes.xml, `kind` "footnote"
  // or "endnote": each note's paragraphs, its division numbered in order
  // (the separators Word keeps there are no notes). False when the part
  // holds no such notes element.
  bool WalkNotes(const pugi::xml_document& doc, std::string_view kind) {
    bool found = false;
    int number = 0;
    ForEachElement(scope_, doc, [&](const pugi::xml_node& root, QName root_name) {
      if (!IsWord(root_name, std::string(kind) + "s")) return;
      found = true;
      ForEachElement(scope_, root, [&](const pugi::xml_node& note, QName name) {
        if (!IsWord(name, kind)) return;
        const std::string_view type = LocalAttribute(note, "type");
        if (!type.empty() && type != "normal") return;
        ++number;
        if (divisions_ != nullptr)
          divisions_->push_back({out_->size(), std::string(kind) + " " + std::to_string(number), 1, part_, true});
        in_note_ = true;
        Block(note);
        in_note_ = false;
      });
    });
    return found;
  }

  // False when the part has no w:document/w:body.
  bool Walk(const pugi::xml_document& doc) {
    bool found = false;
    ForEachElement(scope_, doc, [&](const pugi::xml_node& root, QName root_name) {
      if (!IsWord(root_name, "document")) return;
      ForEachElement(scope_, root, [&](const pugi::xml_node& body, QName name) {
        if (!IsWord(name, "body")) return;
        found = true;
        Block(body);
      });
    });
    return found;
  }

 private:
  static bool IsWord(QName n, std::string_view local) {
    return (n.ns == kWordMain || n.ns == kWordMainStrict) && n.local == local;
  }
  static bool IsWordNs(QName n) { return n.ns == kWordMain || n.ns == kWordMainStrict; }

  // Properties, deleted and moved-away content, drawings, embedded objects
  // and note references hold no text of the paragraph.
  static bool SkippedEverywhere(QName n) {
    if (!IsWordNs(n)) return false;
    static constexpr std::string_view kSkipped[] = {
        "pPr", "rPr", "sectPr", "tblPr", "tblPrEx", "trPr", "tcPr", "tblGrid", "sdtPr", "sdtEndPr",
        "customXmlPr", "smartTagPr", "del", "moveFrom", "delText", "delInstrText", "instrText",
        "drawing", "pict", "object", "footnoteReference", "endnoteReference", "commentReference",
        "annotationRef", "fldData", "rt", "sym"};
    for (std::string_view s : kSkipped)
      if (n.local == s) return true;
    return false;
  }

  // How an element's content is read.
  enum class Mode {
    kPass,            // not read
    kBlock,           // block content: paragraphs, tables, rows, cells and the wrappers around them
    kTable,           // a table's content, read as block content
    kParagraph,       // a paragraph's content, its text ending when the paragraph does
    kInline,          // runs and the wrappers around them (links, insertions, simple
                      // fields, content controls, smart tags)
    kBlockFallback,   // newer markup with a fallback for older readers: the
    kInlineFallback,  // fallback is the plain form (drawings in it are skipped like any others)
  };

  void Block(const pugi::xml_node& body) {
    WalkContent(
        scope_, body, Mode::kBlock,
        [&](Mode mode, const pugi::xml_node& child, QName name) { return Enter(mode, child, name); },
        [](Mode, const pugi::xml_node&) {},
        [&](Mode mode) {
          if (mode == Mode::kTable) --tables_;
          if (mode != Mode::kParagraph) return;
          if (steps_ != nullptr) steps_->EndParagraph();
          AddParagraph(text_, out_, as_read_);
          origins_.End(text_);
          text_.clear();
        });
  }

  // A paragraph of the body begins: its division is the body or a table.
  void BodyParagraph() {
    if (divisions_ == nullptr || in_note_) return;
    const std::string_view name = tables_ > 0 ? "table" : "body";
    if (divisions_->empty() || divisions_->back().name != name)
      divisions_->push_back({out_->size(), std::string(name), static_cast<std::int64_t>(out_->size()) + 1, part_});
  }

  Mode Enter(Mode mode, const pugi::xml_node& child, QName name) {
    switch (mode) {
      case Mode::kBlock:
      case Mode::kTable:
        if (IsWord(name, "p")) {
          BodyParagraph();
          origins_.Begin(child);
          if (starts_ != nullptr) starts_->push_back(ElementStart(child));
          return Mode::kParagraph;
        }
        if (IsWord(name, "tbl")) {
          ++tables_;
          return Mode::kTable;
        }
        if (name.Is(kMarkupCompat, "AlternateContent")) return Mode::kBlockFallback;
        return SkippedEverywhere(name) ? Mode::kPass : Mode::kBlock;
      case Mode::kBlockFallback:
        return name.Is(kMarkupCompat, "Fallback") ? Mode::kBlock : Mode::kPass;
      case Mode::kInlineFallback:
        return name.Is(kMarkupCompat, "Fallback") ? Mode::kInline : Mode::kPass;
      case Mode::kParagraph:
      case Mode::kInline:
        return Inline(child, name);
      case Mode::kPass:
        break;
    }
    return Mode::kPass;
  }

  // One element of a paragraph's content: its text is added to text_.
  Mode Inline(const pugi::xml_node& child, QName name) {
    if (name.Is(kMarkupCompat, "AlternateContent")) return Mode::kInlineFallback;
    if (SkippedEverywhere(name)) return Mode::kPass;
    if (!IsWordNs(name)) return Mode::kInline;
    const std::string_view l = name.local;
    if (l == "fldChar") {
      FieldChar(child);
    } else if (InFieldCode()) {
      if (l != "t" && l != "tab" && l != "ptab" && l != "br" && l != "cr" && l != "noBreakHyphen" &&
          l != "softHyphen")
        return Mode::kInline;
    } else if (l == "t") {
      AppendCharacterData(child, &text_, &origins_, steps_);
      return Mode::kPass;
    } else if (l == "tab" || l == "ptab") {
      text_.push_back('\t');
      origins_.Element(child);
    } else if (l == "br") {
      const std::string_view type = LocalAttribute(child, "type");
      text_.push_back(type == "page" ? '\f' : type == "column" ? '\x0E' : '\v');
      origins_.Element(child);
    } else if (l == "cr") {
      text_.push_back('\v');
      origins_.Element(child);
    } else if (l == "noBreakHyphen") {
      text_.push_back('\x1E');
      origins_.Element(child);
    } else if (l == "softHyphen") {
      text_.push_back('\x1F');
      origins_.Element(child);
    } else {
      return Mode::kInline;
    }
    // The elements above that stand for a character.
    if (steps_ != nullptr && l != "fldChar" && !InFieldCode()) steps_->Element(child);
    return Mode::kPass;
  }

  // Complex fields: the code lies between begin and separate, the result
  // between separate and end; fields nest and may span paragraphs.
  void FieldChar(const pugi::xml_node& node) {
    const std::string_view type = LocalAttribute(node, "fldCharType");
    if (type == "begin") {
      field_in_code_.push_back(true);
      ++fields_in_code_;
    } else if (type == "separate") {
      if (!field_in_code_.empty() && field_in_code_.back()) {
        field_in_code_.back() = false;
        --fields_in_code_;
      }
    } else if (type == "end") {
      if (!field_in_code_.empty()) {
        if (field_in_code_.back()) --fields_in_code_;
        field_in_code_.pop_back();
      }
    }
  }

  bool InFieldCode() const { return fields_in_code_ > 0; }

  std::vector<std::string>* out_;
  OriginRecorder origins_;
  std::vector<std::ptrdiff_t>* starts_ = nullptr;
  std::vector<std::string>* as_read_ = nullptr;
  std::vector<Division>* divisions_ = nullptr;
  std::string part_;
  XmlStepRecorder* steps_ = nullptr;
  int tables_ = 0;  // the tables open around the content being read
  bool in_note_ = false;
  NamespaceScope scope_;
  // Per open field, innermost last: whether its code is still being read.
  std::vector<bool> field_in_code_;
  // How many of them are (counted, so that a hostile run of thousands of
  // open fields does not make each element cost as much).
  std::size_t fields_in_code_ = 0;
  // The text of the paragraph being read (paragraphs hold no paragraphs).
  std::string text_;
};

// OpenDocument text: office:body/office:text of content.xml or of the flat file.
class OdfWalker {
 public:
  OdfWalker(std::vector<std::string>* out, std::vector<ParagraphOrigins>* origins)
      : out_(out), origins_(origins) {}
  // Where each paragraph's element begins in the part (bytes; -1 unknown).
  void RecordStarts(std::vector<std::ptrdiff_t>* starts) { starts_ = starts; }
  // Each paragraph as read (AddParagraph).
  void RecordAsRead(std::vector<std::string>* as_read) { as_read_ = as_read; }

  // The divisions of the paragraphs (the body and its tables, the notes)
  // and, after the body's, the paragraphs of its notes: its footnotes, then
  // its endnotes, each in the order of their citations.
  void RecordDivisions(std::vector<Division>* divisions, std::string part) {
    divisions_ = divisions;
    part_ = std::move(part);
  }
  // Where each code point stands in the part's XML.
  void RecordSteps(XmlStepRecorder* steps) { steps_ = steps; }

  bool Walk(const pugi::xml_document& doc) {
    bool found = false;
    ForEachElement(scope_, doc, [&](const pugi::xml_node& root, QName) {
      ForEachElement(scope_, root, [&](const pugi::xml_node& body, QName body_name) {
        if (!body_name.Is(kOdfOffice, "body")) return;
        ForEachElement(scope_, body, [&](const pugi::xml_node& text, QName text_name) {
          if (!text_name.Is(kOdfOffice, "text")) return;
          found = true;
          Block(text);
          if (divisions_ != nullptr) Notes();
        });
      });
    });
    return found;
  }

 private:
  // The old text of tracked changes, declarations, index templates, merged
  // cells' leftovers, annotations, drawings (frames, text boxes) and notes.
  static bool Skipped(QName n) {
    if (n.ns == kOdfDraw) return true;
    if (n.ns == kOdfOffice)
      return n.local == "annotation" || n.local == "annotation-end" || n.local == "forms";
    if (n.ns == kOdfTable) return n.local == "covered-table-cell";
    if (n.ns != kOdfText) return false;
    if (n.local.ends_with("-source") || n.local.ends_with("-decls")) return true;
    static constexpr std::string_view kSkipped[] = {
        "tracked-changes", "note", "number", "soft-page-break", "change", "change-start",
        "change-end", "ruby-text", "bookmark", "bookmark-start", "bookmark-end"};
    for (std::string_view s : kSkipped)
      if (n.local == s) return true;
    return false;
  }

  // How an element's content is read.
  enum class Mode {
    kPass,       // not read
    kBlock,      // block content: paragraphs, headings, lists, sections, tables
    kTable,      // a table's content, read as block content
    kParagraph,  // a paragraph's or heading's content, its text ending when it does
    kInline,     // spans, links, fields and the like inside a paragraph
  };

  // The notes met in the body (and in notes), in their divisions.
  void Notes() {
    int numbers[2] = {0, 0};
    for (const std::string_view note_class : {"footnote", "endnote"}) {
      // Notes inside notes join the list as they are met.
      for (std::size_t i = 0; i < notes_.size(); ++i) {
        const pugi::xml_node note = notes_[i];
        const std::string_view cls = LocalAttribute(note, "note-class", "footnote");
        if ((cls == "endnote") != (note_class == "endnote")) continue;
        const int number = ++numbers[note_class == "endnote" ? 1 : 0];
        divisions_->push_back({out_->size(), std::string(note_class) + " " + std::to_string(number), 1, part_, true});
        in_note_ = true;
        for (pugi::xml_node c = note.first_child(); c; c = c.next_sibling()) {
          const std::string_view n = c.name();
          if (n.size() >= 9 && n.substr(n.size() - 9) == "note-body") Block(c);
        }
        in_note_ = false;
      }
    }
  }

  // A paragraph of the body begins: its division is the body or a table.
  void BodyParagraph() {
    if (divisions_ == nullptr || in_note_) return;
    const std::string_view name = tables_ > 0 ? "table" : "body";
    if (divisions_->empty() || divisions_->back().name != name)
      divisions_->push_back({out_->size(), std::string(name), static_cast<std::int64_t>(out_->size()) + 1, part_});
  }

  void Block(const pugi::xml_node& text) {
    WalkContent(
        scope_, text, Mode::kBlock,
        [&](Mode mode, const pugi::xml_node& child, QName name) { return Enter(mode, child, name); },
        [&](Mode mode, const pugi::xml_node& data) {
          if (mode != Mode::kBlock && mode != Mode::kTable) CharacterData(data);
        },
        [&](Mode mode) {
          if (mode == Mode::kTable) --tables_;
          if (mode != Mode::kParagraph) return;
          if (steps_ != nullptr) steps_->EndParagraph();
          AddParagraph(paragraph_.text, out_, as_read_);
          origins_.End(paragraph_.text);
          paragraph_ = Paragraph();
        });
  }

  Mode Enter(Mode mode, const pugi::xml_node& child, QName name) {
    if (divisions_ != nullptr && name.Is(kOdfText, "note")) {
      notes_.push_back(child);
      return Mode::kPass;
    }
    if (mode == Mode::kBlock || mode == Mode::kTable) {
      if (name.Is(kOdfTable, "table")) {
        ++tables_;
        return Mode::kTable;
      }
      if (name.Is(kOdfText, "p") || name.Is(kOdfText, "h")) {
        BodyParagraph();
        origins_.Begin(child);
        if (starts_ != nullptr) starts_->push_back(ElementStart(child));
        return Mode::kParagraph;
      }
      return Skipped(name) ? Mode::kPass : Mode::kBlock;
    }
    if (name.Is(kOdfText, "s")) {
      const int count = std::atoi(std::string(LocalAttribute(child, "c", "1")).c_str());
      const std::size_t spaces = static_cast<std::size_t>(count > 0 && count < 100000 ? count : 1);
      paragraph_.text.append(spaces, ' ');
      origins_.Element(child, spaces);
      if (steps_ != nullptr)
        for (std::size_t i = 0; i < spaces; ++i) steps_->Element(child);
      paragraph_.ignore_space = false;
    } else if (name.Is(kOdfText, "tab")) {
      paragraph_.text.push_back('\t');
      origins_.Element(child);
      if (steps_ != nullptr) steps_->Element(child);
      paragraph_.ignore_space = false;
    } else if (name.Is(kOdfText, "line-break")) {
      paragraph_.text.push_back('\v');
      origins_.Element(child);
      if (steps_ != nullptr) steps_->Element(child);
      paragraph_.ignore_space = false;
    } else if (!Skipped(name)) {
      return Mode::kInline;
    }
    return Mode::kPass;
  }

  // The white-space rule of the format: runs of space, tab, CR and LF in
  // the character data become one space, and none at the paragraph's start.
  void CharacterData(const pugi::xml_node& node) {
    const char* const start = node.value();
    for (const char* s = start; *s != '\0'; ++s) {
      const bool space = *s == ' ' || *s == '\t' || *s == '\n' || *s == '\r';
      if (space && paragraph_.ignore_space) continue;
      paragraph_.text.push_back(space ? ' ' : *s);
      paragraph_.ignore_space = space;
      if (steps_ != nullptr && (static_cast<unsigned char>(*s) & 0xC0) != 0x80)
        steps_->Data(node, static_cast<std::size_t>(s - start));
      if (origins_.on() && (static_cast<unsigned char>(*s) & 0xC0) != 0x80) {
        std::size_t n = 1;
        while (s[n] != '\0' && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80 && n < 4) ++n;
        origins_.Data(node, static_cast<std::uint32_t>(s - start), std::string_view(s, n));
      }
    }
  }

  struct Paragraph {
    std::string text;
    bool ignore_space = true;
  };

  std::vector<std::string>* out_;
  OriginRecorder origins_;
  std::vector<std::ptrdiff_t>* starts_ = nullptr;
  std::vector<std::string>* as_read_ = nullptr;
  std::vector<Division>* divisions_ = nullptr;
  std::string part_;
  XmlStepRecorder* steps_ = nullptr;
  int tables_ = 0;  // the tables open around the content being read
  bool in_note_ = false;
  std::vector<pugi::xml_node> notes_;  // met so far, in document order
  NamespaceScope scope_;
  // The paragraph being read (paragraphs hold no paragraphs).
  Paragraph paragraph_;
};

template <typename Walker>
DocumentParagraphs WalkPart(std::string_view xml, std::string_view name, std::string_view part) {
  DocumentParagraphs result;
  pugi::xml_document doc;
  if (result.status = ParseXml(xml, name, part, &doc); !result.status.ok()) return result;
  Walker walker(&result.paragraphs, nullptr);
  std::vector<std::ptrdiff_t> starts;
  walker.RecordStarts(&starts);
  walker.RecordAsRead(&result.as_read);
  walker.RecordDivisions(&result.divisions, std::string(part));
  XmlStepRecorder steps(xml);
  walker.RecordSteps(&steps);
  if (!walker.Walk(doc)) {
    result.paragraphs.clear();
    result.status = Status::Error(Damaged(name, std::string(msg::kDocumentNoBody) + std::string(part)));
    return result;
  }
  result.part = part;
  if (starts.size() == result.paragraphs.size()) result.places = XmlPlaces(xml, starts);
  result.xml_steps = steps.Finish();
  return result;
}

// A .docx's footnotes and endnotes (beside its main part), after its
// body's paragraphs. A notes part that is missing or cannot be read leaves
// the body as it is: the classic report reads the body only.
void AppendDocxNotes(zip_t* zip, std::string_view name, const std::string& main_part, DocumentParagraphs* result) {
  const std::size_t slash = main_part.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : main_part.substr(0, slash + 1);
  for (const std::string_view kind : {"footnote", "endnote"}) {
    const std::string part = folder + std::string(kind) + "s.xml";
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip, part.c_str(), 0, &st) != 0) continue;
    std::string xml;
    pugi::xml_document doc;
    if (!ReadPart(zip, name, part, &xml).ok() || !ParseXml(xml, name, part, &doc).ok()) continue;
    const std::size_t first = result->paragraphs.size();
    const bool placed = result->places.size() == first;
    DocxWalker walker(&result->paragraphs, nullptr);
    std::vector<std::ptrdiff_t> starts;
    walker.RecordStarts(&starts);
    walker.RecordAsRead(&result->as_read);
    walker.RecordDivisions(&result->divisions, part);
    XmlStepRecorder steps(xml);
    walker.RecordSteps(&steps);
    walker.WalkNotes(doc, kind);
    std::vector<std::vector<XmlStep>> note_steps = steps.Finish();
    if (result->xml_steps.size() == first) {
      note_steps.resize(result->paragraphs.size() - first);
      result->xml_steps.insert(result->xml_steps.end(), std::make_move_iterator(note_steps.begin()),
                               std::make_move_iterator(note_steps.end()));
    }
    if (placed && starts.size() == result->paragraphs.size() - first) {
      const std::vector<XmlPlace> places = XmlPlaces(xml, starts);
      result->places.insert(result->places.end(), places.begin(), places.end());
    }
  }
}

}  // namespace

DocumentFormat DocumentFormatOf(std::string_view file_name) {
  const FileFormat* format = FileFormatOf(file_name);
  return format != nullptr ? format->document : DocumentFormat::kNone;
}

DocumentParagraphs ReadDocumentBytes(std::string_view bytes, DocumentFormat format,
                                     std::string_view name) {
  if (format == DocumentFormat::kFlatOdt) return WalkPart<OdfWalker>(bytes, name, "content.xml");
  if (format == DocumentFormat::kFb2) return ReadFb2(bytes, name);
  if (format == DocumentFormat::kFb2Zip) return ReadFb2Zip(bytes, name);
  if (format == DocumentFormat::kEpub) return ReadEpub(bytes, name);

  DocumentParagraphs result;
  ZipPtr zip;
  if (result.status = OpenZip(bytes, name, &zip); !result.status.ok()) return result;
  const std::string part = format == DocumentFormat::kDocx ? DocxMainPart(zip.get()) : "content.xml";
  std::string xml;
  if (result.status = ReadPart(zip.get(), name, part, &xml); !result.status.ok()) return result;
  if (format != DocumentFormat::kDocx) {
    zip.reset();
    return WalkPart<OdfWalker>(xml, name, part);
  }
  result = WalkPart<DocxWalker>(xml, name, part);
  if (result.ok()) AppendDocxNotes(zip.get(), name, part, &result);
  return result;
}

namespace document_xml {

Status ReadDocumentBytesOf(const std::string& path, std::string* bytes) {
  bytes->clear();
  // Not blocking, so that a FIFO cannot hold the run before it is refused:
  // as with text files, only a regular file is read.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Status::Error(FileErrorText(msg::kCannotOpenFile, path, errno));
  struct stat st;
  const bool stat_ok = fstat(fd, &st) == 0;
  if (!stat_ok || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
    const int err = !stat_ok ? errno : S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? EFBIG : 0;
    close(fd);
    return Status::Error(err != 0 ? FileErrorText(msg::kCannotOpenFile, path, err)
                                  : msg::kCannotOpenFile.str() + Quoted(path) + ": " + msg::kNotRegularFile.str());
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int err = 0;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    bytes->append(buffer, static_cast<std::size_t>(n));
    if (bytes->size() > static_cast<std::size_t>(kMaxFileSize)) {
      err = EFBIG;
      break;
    }
  }
  close(fd);
  if (err != 0) return Status::Error(FileErrorText(msg::kCannotReadFile, path, err));
  return Status::Ok();
}

}  // namespace document_xml

DocumentParagraphs ReadDocumentFile(const std::string& path, DocumentFormat format) {
  std::string bytes;
  if (Status s = document_xml::ReadDocumentBytesOf(path, &bytes); !s.ok()) {
    DocumentParagraphs result;
    result.status = std::move(s);
    return result;
  }
  return ReadDocumentBytes(bytes, format, path);
}

Status DocumentFileSource::Open(std::int64_t* line_count) {
  next_ = 0;
  DocumentParagraphs document = ReadDocumentFile(path_, format_);
  if (!document.ok()) {
    paragraphs_.clear();
    return document.status;
  }
  paragraphs_ = std::move(document.paragraphs);
  part_ = std::move(document.part);
  places_ = std::move(document.places);
  part_starts_ = std::move(document.part_starts);
  as_read_ = std::move(document.as_read);
  note_references_ = std::move(document.note_references);
  divisions_ = std::move(document.divisions);
  xml_steps_ = std::move(document.xml_steps);
  // The line count is the body's: the notes are the modern outputs' only.
  std::size_t body = paragraphs_.size();
  for (const Division& d : divisions_)
    if (d.notes_only) {
      body = d.first;
      break;
    }
  *line_count = static_cast<std::int64_t>(body);
  return Status::Ok();
}

const Division* DocumentFileSource::DivisionOfLast() const {
  if (next_ == 0 || divisions_.empty()) return nullptr;
  const auto after = std::upper_bound(divisions_.begin(), divisions_.end(), next_ - 1,
                                      [](std::size_t line, const Division& d) { return line < d.first; });
  return after == divisions_.begin() ? nullptr : &*std::prev(after);
}

bool DocumentFileSource::ForModernOutputsOnly() const {
  const Division* d = DivisionOfLast();
  return d != nullptr && d->notes_only;
}

void NoteReferences::Add(std::size_t index, std::string_view utf8, const std::vector<ByteSpan>* utf8_spans) {
  std::size_t byte = 0, code_point = 0;
  const auto advance_to = [&](std::size_t to) {
    for (; byte < to && byte < utf8.size(); ++byte) code_point += (static_cast<unsigned char>(utf8[byte]) & 0xC0) != 0x80;
    return code_point;
  };
  for (const ByteSpan& s : *utf8_spans) {
    if (s.end <= s.first || s.first < byte) continue;
    const std::size_t first = advance_to(s.first);
    const std::size_t end = advance_to(s.end);
    paragraph.push_back(index);
    spans.push_back({first, end});
  }
}

std::span<const ByteSpan> NoteReferences::Of(std::size_t index) const {
  const auto from = std::lower_bound(paragraph.begin(), paragraph.end(), index);
  const auto to = std::upper_bound(from, paragraph.end(), index);
  return std::span<const ByteSpan>(spans).subspan(static_cast<std::size_t>(from - paragraph.begin()),
                                                  static_cast<std::size_t>(to - from));
}

std::span<const ByteSpan> DocumentFileSource::NoteReferences() const {
  return next_ > 0 ? note_references_.Of(next_ - 1) : std::span<const ByteSpan>();
}

LineOrigin DocumentFileSource::Origin() const {
  LineOrigin origin;
  // A flat document is its own XML: no part.
  if (format_ != DocumentFormat::kFlatOdt) origin.part = part_;
  if (!part_starts_.empty() && next_ > 0) {
    // The last part that begins at or before the line.
    const auto after = std::upper_bound(part_starts_.begin(), part_starts_.end(), next_ - 1,
                                        [](std::size_t line, const auto& start) { return line < start.first; });
    if (after != part_starts_.begin()) origin.part = std::prev(after)->part;
  }
  if (next_ > 0 && next_ <= places_.size()) {
    origin.xml_line = places_[next_ - 1].line;
    origin.xml_column = places_[next_ - 1].column;
  }
  if (const Division* d = DivisionOfLast(); d != nullptr) {
    origin.division = d->name;
    origin.paragraph = d->number + static_cast<std::int64_t>(next_ - 1 - d->first);
    if (!d->part.empty() && format_ != DocumentFormat::kFlatOdt) origin.part = d->part;
  }
  if (next_ > 0 && next_ <= xml_steps_.size()) origin.xml_steps = xml_steps_[next_ - 1];
  origin.xml_is_the_file = format_ == DocumentFormat::kFb2;
  return origin;
}

const std::string* DocumentFileSource::LineAsReadUtf8() const {
  return next_ > 0 && next_ <= as_read_.size() ? &as_read_[next_ - 1] : nullptr;
}

bool DocumentFileSource::Next(std::string* line) {
  if (next_ >= paragraphs_.size()) return false;
  *line = std::move(paragraphs_[next_++]);
  return true;
}

namespace document_xml {

unsigned ParseOptions() { return kParseOptions; }
unsigned ParseOptionsForCopy() {
  return kParseOptions | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_pi | pugi::parse_comments;
}

bool WalkDocx(const pugi::xml_document& doc, std::vector<std::string>* paragraphs,
              std::vector<ParagraphOrigins>* origins) {
  return DocxWalker(paragraphs, origins).Walk(doc);
}

bool WalkDocxNotes(const pugi::xml_document& doc, std::string_view kind, std::vector<std::string>* paragraphs,
                   std::vector<ParagraphOrigins>* origins) {
  return DocxWalker(paragraphs, origins).WalkNotes(doc, kind);
}

bool WalkOdf(const pugi::xml_document& doc, std::vector<std::string>* paragraphs,
             std::vector<ParagraphOrigins>* origins, bool notes) {
  OdfWalker walker(paragraphs, origins);
  // The notes are walked where divisions are recorded.
  std::vector<Division> divisions;
  if (notes) walker.RecordDivisions(&divisions, "");
  return walker.Walk(doc);
}

std::string DocxMainPart(zip_t* zip) {
  std::string rels;
  pugi::xml_document doc;
  if (ReadPart(zip, "", "_rels/.rels", &rels).ok() &&
      doc.load_buffer(rels.data(), rels.size(), kParseOptions, pugi::encoding_auto)) {
    for (const pugi::xml_node& r : doc.document_element().children()) {
      const std::string_view type = r.attribute("Type").value();
      std::string_view target = r.attribute("Target").value();
      if (!type.ends_with("/officeDocument") || target.empty()) continue;
      while (target.starts_with("/")) target.remove_prefix(1);
      return std::string(target);
    }
  }
  return "word/document.xml";
}


}  // namespace document_xml

std::unique_ptr<LineSource> MakeFileSource(const std::string& path, TextEncoding encoding,
                                           const OfficeConversion& conversion) {
  if (path != "-") {
    // A format its first bytes show (Word 97-2003, RTF), whatever the name.
    const FileContent content = JudgeContent(ReadFileHead(path, 8), encoding).content;
    for (const FileFormat& format : kFileFormats) {
      if (format.content != FileContent::kText && format.content == content) {
        return std::make_unique<ConvertedDocumentSource>(path, content, conversion);
      }
    }
  }
  if (path != "-") {
    if (const FileFormat* own = FileFormatOfFile(path); own != nullptr && own->reader != nullptr) return own->reader(path);
  }
  const DocumentFormat format = DocumentFormatOf(path);
  if (format == DocumentFormat::kNone) return std::make_unique<TextFileSource>(path, encoding);
  return std::make_unique<DocumentFileSource>(path, format);
}

}  // namespace lumek
