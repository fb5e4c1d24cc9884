#include "run/document_annotate.h"
#include "run/office_document_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <utility>

#include "run/document_xml.h"
#include "support/cp1251.h"
#include "support/errors.h"
#include "support/messages.h"
#include "support/replace_file.h"
#include "support/text_encoding.h"

namespace lumek {
namespace {

using document_xml::CharacterOrigin;
using document_xml::ParagraphOrigins;

// A tree as XML text, without a declaration of its own.
std::string Serialized(const pugi::xml_document& doc);

// FindingCodePoints on the character starts of the line (CharacterStarts),
// taken once for all the findings of a line.
void FindingCodePointsOf(const std::vector<std::size_t>& starts, int column, int length, std::size_t* begin,
                         std::size_t* end);

constexpr std::string_view kRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr std::string_view kCommentsType = "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml";
constexpr std::string_view kCommentsRelation =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
constexpr std::string_view kCommentsRelationStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships/comments";

std::string Quoted(std::string_view name) { return "\"" + Utf8ToCp1251(name) + "\""; }

Status Damaged(std::string_view name, std::string_view detail) {
  return Status::Error(msg::kDocumentPrefix.str() + Quoted(name) + msg::kDocumentDamaged.str() +
                       std::string(detail) + ".");
}

// Whether an element or attribute under `root` (itself included) has
// `prefix`, or declares it. Walked without recursion, however deep.
bool PrefixInUse(pugi::xml_node root, const std::string& prefix) {
  const std::string named = prefix + ":", declared = "xmlns:" + prefix;
  for (pugi::xml_node n = root; n;) {
    if (std::string_view(n.name()).starts_with(named)) return true;
    for (const pugi::xml_attribute& a : n.attributes()) {
      const std::string_view name = a.name();
      if (name.starts_with(named) || name == declared) return true;
    }
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != root && !n.next_sibling()) n = n.parent();
    if (n == root) break;
    n = n.next_sibling();
  }
  return false;
}

// Whether an element under `root` (not itself) declares `declaration`
// ("xmlns:p"). Walked without recursion, however deep.
bool DeclaredBelow(pugi::xml_node root, const std::string& declaration) {
  for (pugi::xml_node n = root.first_child(); n;) {
    if (n.attribute(declaration.c_str())) return true;
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != root && !n.next_sibling()) n = n.parent();
    if (n == root) break;
    n = n.next_sibling();
  }
  return false;
}

// A prefix bound on `root` to `uri`: the document's own, else `preferred`
// (or a variant of it) declared there, one that nothing in the document
// uses: declaring a prefix that elements carry undeclared would give them
// a meaning (paragraphs the reader never saw would appear in the copy).
// The root's own prefix serves only where no element below binds it
// anew: there the markers would mean something else.
std::string PrefixFor(pugi::xml_node root, std::string_view uri, const std::string& preferred) {
  for (const pugi::xml_attribute& a : root.attributes()) {
    const std::string_view name = a.name();
    if (!name.starts_with("xmlns:") || a.value() != uri) continue;
    const std::string own(name.substr(6));
    if (!DeclaredBelow(root, "xmlns:" + own)) return own;
  }
  std::string prefix = preferred;
  for (int i = 1; PrefixInUse(root, prefix); ++i) prefix = preferred + std::to_string(i);
  root.append_attribute(("xmlns:" + prefix).c_str()).set_value(std::string(uri).c_str());
  return prefix;
}

// Where markers go: before `before` among the children of `parent`, or
// at its end when `before` is null.
struct Point {
  pugi::xml_node parent;
  pugi::xml_node before;
};

Point BeforeNode(const pugi::xml_node& node) { return {node.parent(), node}; }
Point AfterNode(const pugi::xml_node& node) { return {node.parent(), node.next_sibling()}; }

// Splits character data `text` at byte `at` (inside it); returns the new
// node after it, which holds the rest.
pugi::xml_node SplitData(pugi::xml_node text, std::uint32_t at) {
  const std::string value = text.value();
  pugi::xml_node rest = text.parent().insert_child_after(text.type(), text);
  rest.set_value(value.substr(at).c_str());
  text.set_value(value.substr(0, at).c_str());
  return rest;
}

// One comment to anchor: its id and its range of code points of the
// paragraph's text; begin == end == npos when the paragraph has none.
struct Anchor {
  int id = 0;
  const Finding* finding = nullptr;  // in the findings being annotated
  std::size_t begin = 0;
  std::size_t end = 0;
};

constexpr std::size_t kNoCharacters = static_cast<std::size_t>(-1);

// One boundary of a paragraph's text where markers go: the comments that
// start there and those that end there.
struct Boundary {
  std::vector<int> starts;
  std::vector<int> ends;
};

// The format's side: where a boundary is in the XML and what its markers are.
class Marker {
 public:
  virtual ~Marker() = default;
  // Before code point `o` (its origin), after it, at the paragraph's start or end.
  virtual Point Before(const document_xml::CharacterOrigin& o) = 0;
  virtual Point After(const document_xml::CharacterOrigin& o) = 0;
  virtual Point ParagraphStart(pugi::xml_node paragraph) = 0;
  Point ParagraphEnd(pugi::xml_node paragraph) { return {paragraph, pugi::xml_node()}; }
  virtual void Start(const Point& at, int id, const Finding& finding) = 0;
  virtual void End(const Point& at, int id) = 0;
};

pugi::xml_node Insert(Point at, const char* name) {
  return at.before ? at.parent.insert_child_before(name, at.before) : at.parent.append_child(name);
}

// Cuts the character data of a paragraph at every byte where a marker of
// `boundaries` goes, each node in one pass, and points *origins at the
// pieces: a marker then lies between two nodes and splits no data. (Split
// one marker at a time, a node of n bytes with k markers cost n * k.)
void CutDataAtBoundaries(const std::map<std::size_t, Boundary, std::greater<>>& boundaries,
                         std::vector<CharacterOrigin>* origins) {
  std::map<pugi::xml_node_struct*, std::vector<std::uint32_t>> cuts;
  const auto cut = [&](const CharacterOrigin& o, std::uint32_t at) {
    if (o.node.type() != pugi::node_pcdata && o.node.type() != pugi::node_cdata) return;
    cuts[o.node.internal_object()].push_back(at);
  };
  for (const auto& [position, b] : boundaries) {
    if (!b.starts.empty() && position < origins->size()) cut((*origins)[position], (*origins)[position].begin);
    if (!b.ends.empty() && position > 0 && position <= origins->size())
      cut((*origins)[position - 1], (*origins)[position - 1].end);
  }
  // Per cut node: where each piece begins in the node's old value, and the piece.
  std::map<pugi::xml_node_struct*, std::pair<std::vector<std::uint32_t>, std::vector<pugi::xml_node>>> pieces;
  for (auto& [object, at] : cuts) {
    pugi::xml_node node(object);
    const std::string value = node.value();
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    std::vector<std::uint32_t> begins{0};
    std::vector<pugi::xml_node> nodes{node};
    for (const std::uint32_t c : at)
      if (c > begins.back() && c < value.size()) begins.push_back(c);
    if (begins.size() == 1) continue;
    for (std::size_t i = 1; i < begins.size(); ++i) {
      const std::size_t to = i + 1 < begins.size() ? begins[i + 1] : value.size();
      pugi::xml_node piece = node.parent().insert_child_after(node.type(), nodes.back());
      piece.set_value(value.data() + begins[i], to - begins[i]);
      nodes.push_back(piece);
    }
    node.set_value(value.data(), begins[1]);
    pieces.emplace(object, std::make_pair(std::move(begins), std::move(nodes)));
  }
  for (CharacterOrigin& o : *origins) {
    const auto it = pieces.find(o.node.internal_object());
    if (it == pieces.end()) continue;
    const auto& [begins, nodes] = it->second;
    const std::size_t i = static_cast<std::size_t>(std::upper_bound(begins.begin(), begins.end(), o.begin) - begins.begin()) - 1;
    o.node = nodes[i];
    o.begin -= begins[i];
    o.end -= begins[i];
  }
}

// Places the comments of one paragraph, from its end backwards, so that a
// split for a later boundary leaves the origins of the earlier ones true.
// The origins are pointed at the pieces of the data they cut.
void MarkParagraph(ParagraphOrigins& p, const std::vector<Anchor>& anchors, Marker& marker) {
  // Boundary position -> markers; kNoCharacters sorts last: the paragraph's end.
  std::map<std::size_t, Boundary, std::greater<>> boundaries;
  Boundary at_start, at_end;  // of a paragraph with no characters
  for (const Anchor& a : anchors) {
    if (a.begin == kNoCharacters) {
      at_start.starts.push_back(a.id);
      at_end.ends.push_back(a.id);
      continue;
    }
    boundaries[a.begin].starts.push_back(a.id);
    boundaries[a.end].ends.push_back(a.id);
  }
  std::vector<CharacterOrigin>& origins = p.origins;
  CutDataAtBoundaries(boundaries, &origins);
  std::map<int, const Finding*> kinds;
  for (const Anchor& a : anchors) kinds[a.id] = a.finding;
  if (!at_end.ends.empty()) {
    const Point end = marker.ParagraphEnd(p.paragraph);
    for (int id : at_end.ends) marker.End(end, id);
  }
  for (const auto& [position, b] : boundaries) {
    // The starts lie after the ends at one boundary: placed first.
    if (!b.starts.empty()) {
      const Point at = position < origins.size() ? marker.Before(origins[position])
                                                 : marker.ParagraphEnd(p.paragraph);
      for (int id : b.starts) marker.Start(at, id, *kinds[id]);
    }
    if (!b.ends.empty()) {
      const Point at = position > 0 ? marker.After(origins[position - 1]) : marker.ParagraphStart(p.paragraph);
      for (int id : b.ends) marker.End(at, id);
    }
  }
  if (!at_start.starts.empty()) {
    const Point start = marker.ParagraphStart(p.paragraph);
    for (int id : at_start.starts) marker.Start(start, id, *kinds[id]);
  }
}

// Word: w:commentRangeStart and w:commentRangeEnd beside the runs (a run is
// split where a boundary falls inside it), the reference run after the end,
// and the comments in their own part.
class DocxMarker : public Marker {
 public:
  // `w` the document's prefix of the main namespace, `cw` the comments part's.
  DocxMarker(std::string w, std::string cw) : w_(std::move(w)), cw_(std::move(cw)) {}

  // The w:comment elements made so far, as XML text. They go out as text
  // rather than as nodes of the part's tree, which took several times the
  // room of their text.
  std::string& comments_xml() { return comments_xml_; }

  Point Before(const document_xml::CharacterOrigin& o) override {
    if (o.node.type() == pugi::node_element) return Boundary(o.node);
    pugi::xml_node t = o.node.parent();
    if (o.begin > 0) t = SplitText(o.node, o.begin);
    else if (o.node.previous_sibling()) t = TextFrom(o.node);
    return Boundary(t);
  }

  Point After(const document_xml::CharacterOrigin& o) override {
    pugi::xml_node child = o.node;
    if (o.node.type() != pugi::node_element) {
      if (o.end < std::string_view(o.node.value()).size()) return Boundary(SplitText(o.node, o.end));
      if (o.node.next_sibling()) return Boundary(TextFrom(o.node.next_sibling()));
      child = o.node.parent();
    }
    pugi::xml_node next = child.next_sibling();
    return next ? Boundary(next) : AfterNode(child.parent());
  }

  Point ParagraphStart(pugi::xml_node paragraph) override {
    pugi::xml_node first = paragraph.first_child();
    while (first && (first.type() != pugi::node_element || LocalName(first) == "pPr")) first = first.next_sibling();
    return {paragraph, first};
  }

  void Start(const Point& at, int id, const Finding& finding) override {
    Insert(at, Name("commentRangeStart").c_str()).append_attribute(Name("id").c_str()).set_value(id);
    Comment(id, finding);
  }

  void End(const Point& at, int id) override {
    Insert(at, Name("commentRangeEnd").c_str()).append_attribute(Name("id").c_str()).set_value(id);
    pugi::xml_node run = Insert(at, Name("r").c_str());
    run.append_child(Name("commentReference").c_str()).append_attribute(Name("id").c_str()).set_value(id);
  }

  // A comment over the run `run` (a note's reference), whose first
  // paragraph is `lead` (UTF-8), before the finding's message and
  // explanation.
  void AroundRun(pugi::xml_node run, int id, const Finding& finding, const std::string& lead) {
    Insert(BeforeNode(run), Name("commentRangeStart").c_str()).append_attribute(Name("id").c_str()).set_value(id);
    End(AfterNode(run), id);
    pugi::xml_document one;
    pugi::xml_node c = one.append_child(CommentName("comment").c_str());
    c.append_attribute(CommentName("id").c_str()).set_value(id);
    c.append_attribute(CommentName("author").c_str()).set_value(std::string(kAnnotationAuthor).c_str());
    c.append_attribute(CommentName("initials").c_str()).set_value(std::string(kAnnotationAuthor).c_str());
    std::vector<std::string> paragraphs = AnnotationParagraphs(finding);
    paragraphs.insert(paragraphs.begin(), lead);
    for (const std::string& text : paragraphs) {
      pugi::xml_node t =
          c.append_child(CommentName("p").c_str()).append_child(CommentName("r").c_str()).append_child(CommentName("t").c_str());
      t.append_attribute("xml:space").set_value("preserve");
      t.text().set(text.c_str());
    }
    comments_xml_ += Serialized(one);
  }

 private:
  static std::string_view LocalName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
  }

  std::string Name(std::string_view local) const { return w_ + ":" + std::string(local); }
  std::string CommentName(std::string_view local) const { return cw_ + ":" + std::string(local); }

  // Splits the w:t holding `text` at byte `at`; returns the new w:t after
  // it. Both keep their spaces.
  pugi::xml_node SplitText(pugi::xml_node text, std::uint32_t at) { return TextFrom(SplitData(text, at)); }

  // Moves the content of a w:t from `rest_text` on into a new w:t after it;
  // returns the new w:t. Both keep their spaces.
  pugi::xml_node TextFrom(pugi::xml_node rest_text) {
    pugi::xml_node t = rest_text.parent();
    pugi::xml_node rest = t.parent().insert_child_after(t.name(), t);
    for (const pugi::xml_attribute& a : t.attributes()) rest.append_attribute(a.name()).set_value(a.value());
    for (pugi::xml_node n = rest_text; n;) {
      pugi::xml_node next = n.next_sibling();
      rest.append_move(n);
      n = next;
    }
    for (pugi::xml_node node : {t, rest}) {
      if (!node.attribute("xml:space")) node.append_attribute("xml:space");
      node.attribute("xml:space").set_value("preserve");
    }
    return rest;
  }

  // The point before `child` of a run, outside the run: the run is split
  // there unless `child` is its first content.
  Point Boundary(pugi::xml_node child) {
    pugi::xml_node run = child.parent();
    bool first = true;
    for (pugi::xml_node n = run.first_child(); n != child; n = n.next_sibling())
      if (n.type() == pugi::node_element && LocalName(n) != "rPr") first = false;
    if (first) return BeforeNode(run);
    pugi::xml_node rest = run.parent().insert_child_after(run.name(), run);
    for (const pugi::xml_attribute& a : run.attributes()) rest.append_attribute(a.name()).set_value(a.value());
    for (pugi::xml_node n = run.first_child(); n; n = n.next_sibling()) {
      if (n.type() == pugi::node_element && LocalName(n) == "rPr") {
        rest.append_copy(n);
        break;
      }
    }
    for (pugi::xml_node n = child; n;) {
      pugi::xml_node next = n.next_sibling();
      rest.append_move(n);
      n = next;
    }
    return BeforeNode(rest);
  }

  void Comment(int id, const Finding& finding) {
    const FindingKind kind = finding.kind;
    // A comment with replacements is a comment of its own; one without is
    // the kind's, made once.
    std::string own_after_id;
    std::string& after_id =
        finding.replacements.empty() ? comment_after_id_[static_cast<std::size_t>(kind)] : own_after_id;
    if (after_id.empty()) {
      // The kind's comment as a tree of its own would print, cut at its id.
      pugi::xml_document one;
      pugi::xml_node c = one.append_child(CommentName("comment").c_str());
      c.append_attribute(CommentName("id").c_str()).set_value(0);
      c.append_attribute(CommentName("author").c_str()).set_value(std::string(kAnnotationAuthor).c_str());
      c.append_attribute(CommentName("initials").c_str()).set_value(std::string(kAnnotationAuthor).c_str());
      for (const std::string& text : AnnotationParagraphs(finding)) {
        pugi::xml_node t = c.append_child(CommentName("p").c_str())
                               .append_child(CommentName("r").c_str())
                               .append_child(CommentName("t").c_str());
        t.append_attribute("xml:space").set_value("preserve");
        t.text().set(text.c_str());
      }
      const std::string xml = Serialized(one);
      const std::string id_attribute = CommentName("id") + "=\"";
      const std::size_t at = xml.find(id_attribute) + id_attribute.size();
      before_id_ = xml.substr(0, at);
      after_id = xml.substr(at + 1);  // past the "0"
    }
    comments_xml_ += before_id_;
    comments_xml_ += std::to_string(id);
    comments_xml_ += after_id;
  }

  std::string w_, cw_;
  std::string comments_xml_;
  std::string before_id_;  // a comment's XML up to its id
  std::array<std::string, kFindingKindCount> comment_after_id_;  // by kind, made at its first use
};

// OpenDocument: office:annotation (with its text) at the start, and
// office:annotation-end naming it at the end; character data is split
// where a boundary falls inside it.
class OdfMarker : public Marker {
 public:
  // `name_prefix` goes before the number of each annotation's name.
  OdfMarker(std::string office, std::string text, std::string dc, std::string name_prefix)
      : office_(std::move(office)), text_(std::move(text)), dc_(std::move(dc)), name_prefix_(std::move(name_prefix)) {}

  Point Before(const document_xml::CharacterOrigin& o) override {
    if (o.node.type() == pugi::node_element || o.begin == 0) return BeforeNode(o.node);
    return BeforeNode(SplitData(o.node, o.begin));
  }
  Point After(const document_xml::CharacterOrigin& o) override {
    if (o.node.type() != pugi::node_element && o.end < std::string_view(o.node.value()).size())
      return BeforeNode(SplitData(o.node, o.end));
    return AfterNode(o.node);
  }
  Point ParagraphStart(pugi::xml_node paragraph) override { return {paragraph, paragraph.first_child()}; }

  void Start(const Point& at, int id, const Finding& finding) override {
    pugi::xml_node a = Insert(at, (office_ + ":annotation").c_str());
    a.append_attribute((office_ + ":name").c_str()).set_value(Name(id).c_str());
    a.append_child((dc_ + ":creator").c_str()).text().set(std::string(kAnnotationAuthor).c_str());
    for (const std::string& text : AnnotationParagraphs(finding))
      a.append_child((text_ + ":p").c_str()).text().set(text.c_str());
  }
  void End(const Point& at, int id) override {
    Insert(at, (office_ + ":annotation-end").c_str())
        .append_attribute((office_ + ":name").c_str())
        .set_value(Name(id).c_str());
  }

 private:
  std::string Name(int id) const { return name_prefix_ + std::to_string(id); }

  std::string office_, text_, dc_, name_prefix_;
};

// The names the annotations of `doc` already have: the name attributes of
// its annotation and annotation-end elements, whatever their prefixes.
class AnnotationNames : public pugi::xml_tree_walker {
 public:
  explicit AnnotationNames(std::vector<std::string>* names) : names_(names) {}
  bool for_each(pugi::xml_node& node) override {
    if (node.type() != pugi::node_element) return true;
    const std::string_view local = LocalName(node.name());
    if (local != "annotation" && local != "annotation-end") return true;
    for (const pugi::xml_attribute& a : node.attributes())
      if (LocalName(a.name()) == "name") names_->emplace_back(a.value());
    return true;
  }

 private:
  static std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
  }
  std::vector<std::string>* names_;
};

// What our annotations' names begin with: "lumek-", or "lumekN-" for the
// first N from 2 that begins none of the names `taken`. Names the document
// has, the user's own "lumek-1" or an earlier run's, then never recur.
std::string FreshNamePrefix(const std::vector<std::string>& taken) {
  std::string prefix = "lumek-";
  for (int n = 2;; ++n) {
    const bool used = std::any_of(taken.begin(), taken.end(),
                                  [&](const std::string& name) { return name.starts_with(prefix); });
    if (!used) return prefix;
    prefix = "lumek" + std::to_string(n) + "-";
  }
}

// The byte where each code point of `utf8` begins, and its size last.
std::vector<std::size_t> CodePointBytes(std::string_view utf8) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < utf8.size(); ++i)
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) out.push_back(i);
  out.push_back(utf8.size());
  return out;
}

// The anchors of each paragraph that has findings, numbered from `first_id`.
// `paragraphs` are the source's lines from `first_line` on; the findings of
// other lines are left out.
std::map<std::size_t, std::vector<Anchor>> AnchorsByParagraph(const std::vector<ParagraphOrigins>& paragraphs,
                                                              std::span<const LineFinding> findings,
                                                              int first_id, int* count,
                                                              std::int64_t first_line = 1) {
  std::map<std::size_t, std::vector<Anchor>> out;
  int id = first_id;
  // The findings of a line come together: its character starts are taken once.
  std::size_t starts_of = kNoCharacters;
  std::vector<std::size_t> starts;
  for (const LineFinding& f : findings) {
    if (f.line_no < first_line || static_cast<std::uint64_t>(f.line_no - first_line) >= paragraphs.size()) continue;
    const std::size_t index = static_cast<std::size_t>(f.line_no - first_line);
    const ParagraphOrigins& p = paragraphs[index];
    Anchor a{id++, &f.finding, kNoCharacters, kNoCharacters};
    if (!p.origins.empty()) {
      if (starts_of != index) {
        starts = CharacterStarts(p.utf8);
        starts_of = index;
      }
      FindingCodePointsOf(starts, f.finding.column, f.finding.length, &a.begin, &a.end);
      // The origins count the same code points; a stray byte may differ.
      a.end = std::min(a.end, p.origins.size());
      a.begin = std::min(a.begin, a.end);
      if (a.begin == a.end) a.begin = a.end = kNoCharacters;
    }
    out[index].push_back(a);
  }
  *count = id - first_id;
  return out;
}

class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string* out) : out_(out) {}
  void write(const void* data, size_t size) override { out_->append(static_cast<const char*>(data), size); }

 private:
  std::string* out_;
};

std::string Serialized(const pugi::xml_document& doc) {
  std::string out;
  StringWriter writer(&out);
  doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out;
}

bool Parse(std::string_view xml, pugi::xml_document* doc) {
  return doc->load_buffer(xml.data(), xml.size(), document_xml::ParseOptionsForCopy(), pugi::encoding_auto);
}

Status BadXml(std::string_view name, std::string_view part) {
  return Damaged(name, msg::kDocumentBadXml.str() + std::string(part));
}

// Marks the OpenDocument text in `doc` (content.xml or the flat file).
// `taken` holds the annotation names of the document's other parts.
Status MarkOdf(pugi::xml_document& doc, std::string_view name, std::span<const LineFinding> findings,
               std::vector<std::string> taken, int* count) {
  std::vector<std::string> paragraphs;
  std::vector<ParagraphOrigins> origins;
  if (!document_xml::WalkOdf(doc, &paragraphs, &origins, /*notes=*/true))
    return Damaged(name, msg::kDocumentNoBody.str() + "content.xml");
  AnnotationNames names(&taken);
  doc.traverse(names);
  pugi::xml_node root = doc.document_element();
  OdfMarker marker(PrefixFor(root, document_xml::kOdfOffice, "office"),
                   PrefixFor(root, document_xml::kOdfText, "text"),
                   PrefixFor(root, document_xml::kDublinCore, "dc"), FreshNamePrefix(taken));
  for (const auto& [index, anchors] : AnchorsByParagraph(origins, findings, 1, count))
    MarkParagraph(origins[index], anchors, marker);
  return Status::Ok();
}

// The folder of a part's name, with its slash ("word/"), or "".
std::string FolderOf(const std::string& part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// The parts to write anew (name -> bytes) into a copy of the package.
using NewParts = std::map<std::string, std::string>;

bool HasPart(zip_t* zip, const std::string& part) { return zip_name_locate(zip, part.c_str(), 0) >= 0; }

// Marks word/document.xml and adds the comments: to the comments part the
// document has, else to a new one with its relationship and content type.
Status MarkDocx(zip_t* zip, std::string_view name, std::span<const LineFinding> findings, NewParts* parts,
                int* count) {
  const std::string main = document_xml::DocxMainPart(zip);
  std::string xml;
  if (Status s = document_xml::ReadPart(zip, name, main, &xml); !s.ok()) return s;
  pugi::xml_document doc;
  if (!Parse(xml, &doc)) return BadXml(name, main);
  std::string().swap(xml);  // the tree holds its own copy
  std::vector<std::string> paragraphs;
  std::vector<ParagraphOrigins> origins;
  if (!document_xml::WalkDocx(doc, &paragraphs, &origins)) return Damaged(name, msg::kDocumentNoBody.str() + main);
  pugi::xml_node root = doc.document_element();
  std::string_view ns = document_xml::kWordMain;
  for (const pugi::xml_attribute& a : root.attributes())
    if (a.value() == document_xml::kWordMainStrict) ns = document_xml::kWordMainStrict;
  const bool strict = ns == document_xml::kWordMainStrict;
  const std::string w = PrefixFor(root, ns, "w");

  // The comments part the relationships name, if any.
  const std::string folder = FolderOf(main);
  const std::string rels_part = folder + "_rels/" + main.substr(folder.size()) + ".rels";
  pugi::xml_document rels;
  std::string comments_part;
  if (HasPart(zip, rels_part)) {
    std::string bytes;
    if (Status s = document_xml::ReadPart(zip, name, rels_part, &bytes); !s.ok()) return s;
    if (!Parse(bytes, &rels)) return BadXml(name, rels_part);
    for (const pugi::xml_node& r : rels.document_element().children()) {
      const std::string_view type = r.attribute("Type").value();
      if (!type.ends_with("/comments") || std::string_view(r.attribute("TargetMode").value()) == "External") continue;
      const std::string target = r.attribute("Target").value();
      comments_part = target.starts_with("/") ? target.substr(1) : folder + target;
      break;
    }
  } else {
    pugi::xml_node decl = rels.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    decl.append_attribute("standalone").set_value("yes");
    rels.append_child("Relationships").append_attribute("xmlns").set_value(std::string(kRelationships).c_str());
  }

  pugi::xml_document comments;
  std::string cw = w;  // the comments part's own prefix
  int first_id = 0;
  if (!comments_part.empty() && HasPart(zip, comments_part)) {
    std::string bytes;
    if (Status s = document_xml::ReadPart(zip, name, comments_part, &bytes); !s.ok()) return s;
    if (!Parse(bytes, &comments)) return BadXml(name, comments_part);
    cw = PrefixFor(comments.document_element(), ns, "w");
    for (const pugi::xml_node& c : comments.document_element().children())
      first_id = std::max(first_id, c.attribute((cw + ":id").c_str()).as_int(-1) + 1);
  } else {
    // A new part, under a name no part has yet.
    comments_part = folder + "comments.xml";
    for (int i = 1; HasPart(zip, comments_part); ++i) comments_part = folder + "comments" + std::to_string(i) + ".xml";
    pugi::xml_node decl = comments.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    decl.append_attribute("standalone").set_value("yes");
    comments.append_child((w + ":comments").c_str()).append_attribute(("xmlns:" + w).c_str()).set_value(std::string(ns).c_str());

    // Its relationship, under an id no relationship has yet.
    std::string id = "rIdLumekComments";
    const auto taken = [&](const std::string& candidate) {
      for (const pugi::xml_node& r : rels.document_element().children())
        if (candidate == r.attribute("Id").value()) return true;
      return false;
    };
    for (int i = 1; taken(id); ++i) id = "rIdLumekComments" + std::to_string(i);
    pugi::xml_node r = rels.document_element().append_child("Relationship");
    r.append_attribute("Id").set_value(id.c_str());
    r.append_attribute("Type").set_value(std::string(strict ? kCommentsRelationStrict : kCommentsRelation).c_str());
    r.append_attribute("Target").set_value(comments_part.substr(folder.size()).c_str());
    parts->emplace(rels_part, Serialized(rels));

    // And its content type.
    std::string types_xml;
    pugi::xml_document types;
    if (Status s = document_xml::ReadPart(zip, name, "[Content_Types].xml", &types_xml); !s.ok()) return s;
    if (!Parse(types_xml, &types)) return BadXml(name, "[Content_Types].xml");
    pugi::xml_node o = types.document_element().append_child("Override");
    o.append_attribute("PartName").set_value(("/" + comments_part).c_str());
    o.append_attribute("ContentType").set_value(std::string(kCommentsType).c_str());
    parts->emplace("[Content_Types].xml", Serialized(types));
  }
  // The footnotes' and endnotes' parts the document's reader takes, their
  // paragraphs numbered on after the body's in its order. A comment in a
  // note is marked in its part; its text joins the same comments part.
  struct NotesPart {
    std::string part;
    std::string w;  // its prefix of the main namespace
    pugi::xml_document doc;
    std::vector<ParagraphOrigins> origins;
    std::int64_t first_line = 0;
  };
  std::vector<std::unique_ptr<NotesPart>> notes;
  std::int64_t next_line = static_cast<std::int64_t>(origins.size()) + 1;
  for (const std::string_view kind : {"footnote", "endnote"}) {
    auto n = std::make_unique<NotesPart>();
    n->part = folder + std::string(kind) + "s.xml";
    std::string bytes;
    // A part the reader could not read gave no lines: it takes no comments.
    if (!HasPart(zip, n->part) || !document_xml::ReadPart(zip, name, n->part, &bytes).ok() || !Parse(bytes, &n->doc))
      continue;
    std::vector<std::string> texts;
    document_xml::WalkDocxNotes(n->doc, kind, &texts, &n->origins);
    n->first_line = next_line;
    next_line += static_cast<std::int64_t>(n->origins.size());
    n->w = PrefixFor(n->doc.document_element(), ns, "w");
    notes.push_back(std::move(n));
  }

  // Ids the document already uses for comments stay theirs.
  const auto ids_in = [&](const pugi::xml_document& part, const std::string& prefix) {
    for (const char* local : {"commentRangeStart", "commentReference"})
      for (const pugi::xpath_node& n : part.select_nodes(("//" + prefix + ":" + local).c_str()))
        first_id = std::max(first_id, n.node().attribute((prefix + ":id").c_str()).as_int(-1) + 1);
  };
  ids_in(doc, w);
  for (const auto& n : notes) ids_in(n->doc, n->w);

  DocxMarker marker(w, cw);
  int marked = 0;
  for (const auto& [index, anchors] : AnchorsByParagraph(origins, findings, first_id, &marked))
    MarkParagraph(origins[index], anchors, marker);
  *count = marked;
  origins.clear();
  origins.shrink_to_fit();
  // A finding in a note is commented at the note's reference in the body,
  // the comment naming the note, its paragraph and the finding's
  // characters: a comment inside footnotes.xml or endnotes.xml, though
  // Word's own format, makes a copy LibreOffice refuses to open.
  int next_id = first_id + marked;
  for (const auto& n : notes) {
    const bool endnote = n->part.ends_with("endnotes.xml");
    const std::string reference_name = w + (endnote ? ":endnoteReference" : ":footnoteReference");
    const std::string note_name = n->w + (endnote ? ":endnote" : ":footnote");
    // Each paragraph's note and its numbers: the note's from 1 in the part, the paragraph's in the note.
    std::vector<std::pair<int, int>> numbers;
    pugi::xml_node last_note;
    int note_number = 0, paragraph_number = 0;
    for (const ParagraphOrigins& p : n->origins) {
      pugi::xml_node note = p.paragraph;
      while (note && note_name != note.name()) note = note.parent();
      if (note != last_note) {
        ++note_number;
        paragraph_number = 0;
        last_note = note;
      }
      numbers.push_back({note_number, ++paragraph_number});
    }
    for (const auto& [index, anchors] : AnchorsByParagraph(n->origins, findings, next_id, &marked, n->first_line)) {
      const ParagraphOrigins& p = n->origins[index];
      pugi::xml_node note = p.paragraph;
      while (note && note_name != note.name()) note = note.parent();
      const std::string note_id = note.attribute((n->w + ":id").c_str()).value();
      pugi::xml_node reference;
      for (const pugi::xpath_node& r : doc.select_nodes(("//" + reference_name).c_str()))
        if (note_id == r.node().attribute((w + ":id").c_str()).value()) {
          reference = r.node();
          break;
        }
      // A note no reference in the body cites has nowhere to be commented.
      if (!reference || !reference.parent()) continue;
      const std::vector<std::size_t> bytes = CodePointBytes(p.utf8);
      for (const Anchor& a : anchors) {
        std::string lead = Cp1251ToUtf8(endnote ? msg::kNoteCommentEndnote.str() : msg::kNoteCommentFootnote.str()) +
                           std::to_string(numbers[index].first) + Cp1251ToUtf8(msg::kNoteCommentParagraph.str()) +
                           std::to_string(numbers[index].second);
        if (a.begin != kNoCharacters && a.end <= bytes.size() - 1)
          lead += ": \u00AB" + p.utf8.substr(bytes[a.begin], bytes[a.end] - bytes[a.begin]) + "\u00BB";
        marker.AroundRun(reference.parent(), a.id, *a.finding, lead);
        ++*count;
      }
    }
    next_id += marked;
  }
  // Each tree goes as soon as it is text: the copy is held in memory whole.
  notes.clear();
  parts->emplace(main, Serialized(doc));
  doc.reset();
  std::string comments_xml = std::move(marker.comments_xml());
  // The new comments follow the part's own, in place of a last empty
  // element that stands for them.
  const std::string stand_in = "lumek-comments";
  comments.document_element().append_child(stand_in.c_str());
  std::string text = Serialized(comments);
  comments.reset();
  const std::size_t at = text.rfind("<" + stand_in + "/>");
  std::string part = text.substr(0, at);
  part += comments_xml;
  std::string().swap(comments_xml);
  part.append(text, at + stand_in.size() + 3);
  parts->emplace(comments_part, std::move(part));
  return Status::Ok();
}

// The parts written anew are deflated at the fastest level: the comments
// repeat their few texts, so it costs little room, and at the default
// level their deflating took a third of the time of a copy with many.
void FastDeflate(zip_t* zip, zip_int64_t index) {
  zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
}

// The package `source` with `parts` written anew, every other entry copied
// as it is stored (compressed bytes and all), in its order.
Status CopyPackage(zip_t* source, std::string_view name, const NewParts& parts, std::string* out) {
  zip_error_t zerr;
  zip_error_init(&zerr);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
  zip_t* copy = buffer == nullptr ? nullptr : zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr);
  zip_error_fini(&zerr);
  if (copy == nullptr) {
    if (buffer != nullptr) zip_source_free(buffer);
    return Status::Error(msg::kCannotCreateFile.str() + Quoted(name));
  }
  zip_source_keep(buffer);
  bool ok = true;
  std::map<std::string, bool> written;
  const zip_int64_t entries = zip_get_num_entries(source, 0);
  for (zip_int64_t i = 0; i < entries && ok; ++i) {
    const char* entry = zip_get_name(source, static_cast<zip_uint64_t>(i), 0);
    if (entry == nullptr) continue;
    const auto part = parts.find(entry);
    zip_source_t* s = part != parts.end()
                          ? zip_source_buffer(copy, part->second.data(), part->second.size(), 0)
                          : zip_source_zip(copy, source, static_cast<zip_uint64_t>(i), 0, 0, -1);
    const zip_int64_t index = s == nullptr ? -1 : zip_file_add(copy, entry, s, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      if (s != nullptr) zip_source_free(s);
      ok = false;
    }
    if (part != parts.end()) {
      written[entry] = true;
      if (ok) FastDeflate(copy, index);
    }
  }
  for (const auto& [part, bytes] : parts) {
    if (!ok || written.count(part)) continue;
    zip_source_t* s = zip_source_buffer(copy, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = s == nullptr ? -1 : zip_file_add(copy, part.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      if (s != nullptr) zip_source_free(s);
      ok = false;
    } else {
      FastDeflate(copy, index);
    }
  }
  if (!ok || zip_close(copy) != 0) {
    zip_discard(copy);
    zip_source_free(buffer);
    return Status::Error(msg::kCannotWriteFile.str() + Quoted(name));
  }
  zip_stat_t st;
  out->clear();
  if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
    out->resize(static_cast<std::size_t>(st.size));
    const zip_int64_t got = zip_source_read(buffer, out->data(), out->size());
    zip_source_close(buffer);
    if (got != static_cast<zip_int64_t>(out->size())) out->clear();
  }
  zip_source_free(buffer);
  if (out->empty()) return Status::Error(msg::kCannotWriteFile.str() + Quoted(name));
  return Status::Ok();
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// UTF-16 of valid UTF-8 (the comments' own texts).
std::u16string Utf16Of(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    const int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    char32_t u = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
      u = (u << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(n);
    if (u >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(u));
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> AnnotationParagraphs(FindingKind kind) {
  return {Cp1251ToUtf8(KindMessage(kind)), Cp1251ToUtf8(KindExplanation(kind))};
}

std::vector<std::string> AnnotationParagraphs(const Finding& finding) {
  std::vector<std::string> paragraphs = AnnotationParagraphs(finding.kind);
  if (finding.replacements.empty()) return paragraphs;
  std::string offered = Cp1251ToUtf8(msg::kCommentReplacements.view());
  for (std::size_t i = 0; i < finding.replacements.size() && i < kCommentReplacements; ++i)
    offered += (i == 0 ? "\xC2\xAB" : ", \xC2\xAB") + Cp1251ToUtf8(finding.replacements[i].text) + "\xC2\xBB";
  paragraphs.push_back(std::move(offered));
  return paragraphs;
}

void FindingCodePoints(std::string_view utf8, int column, int length, std::size_t* begin, std::size_t* end) {
  FindingCodePointsOf(CharacterStarts(utf8), column, length, begin, end);
}

namespace {

void FindingCodePointsOf(const std::vector<std::size_t>& starts, int column, int length, std::size_t* begin,
                         std::size_t* end) {
  const std::size_t characters = starts.size() - 1;
  if (column < 1 || static_cast<std::size_t>(column) > characters) {
    *begin = 0;
    *end = starts.back();
    return;
  }
  const std::size_t first = static_cast<std::size_t>(column - 1);
  const std::size_t last = std::min(characters, first + static_cast<std::size_t>(std::max(length, 1)));
  *begin = starts[first];
  *end = starts[last];
}

}  // namespace

bool CanAnnotate(DocumentFormat format) {
  return format == DocumentFormat::kDocx || format == DocumentFormat::kOdt || format == DocumentFormat::kFlatOdt;
}

Status AnnotateDocumentBytes(std::string_view bytes, DocumentFormat format, std::string_view name,
                             std::span<const LineFinding> findings, std::string* out, int* annotated) {
  int count = 0;
  if (annotated != nullptr) *annotated = 0;
  if (!CanAnnotate(format)) return Status::Error(msg::kAnnotateNotDocument.str() + Quoted(name));
  if (format == DocumentFormat::kFlatOdt) {
    pugi::xml_document doc;
    if (!Parse(bytes, &doc)) return BadXml(name, "content.xml");
    if (Status s = MarkOdf(doc, name, findings, {}, &count); !s.ok()) return s;
    *out = Serialized(doc);
    if (annotated != nullptr) *annotated = count;
    return Status::Ok();
  }

  document_xml::ZipPtr zip;
  if (Status s = document_xml::OpenZip(bytes, name, &zip); !s.ok()) return s;
  NewParts parts;
  if (format == DocumentFormat::kDocx) {
    if (Status s = MarkDocx(zip.get(), name, findings, &parts, &count); !s.ok()) return s;
  } else {
    std::string xml;
    if (Status s = document_xml::ReadPart(zip.get(), name, "content.xml", &xml); !s.ok()) return s;
    pugi::xml_document doc;
    if (!Parse(xml, &doc)) return BadXml(name, "content.xml");
    std::string().swap(xml);  // the tree holds its own copy
    // Annotations in headers and footers live in styles.xml: their names too are taken.
    std::vector<std::string> taken;
    if (HasPart(zip.get(), "styles.xml")) {
      pugi::xml_document styles;
      if (Status s = document_xml::ReadPart(zip.get(), name, "styles.xml", &xml); !s.ok()) return s;
      if (!Parse(xml, &styles)) return BadXml(name, "styles.xml");
      std::string().swap(xml);
      AnnotationNames names(&taken);
      styles.traverse(names);
    }
    if (Status s = MarkOdf(doc, name, findings, std::move(taken), &count); !s.ok()) return s;
    parts.emplace("content.xml", Serialized(doc));
    doc.reset();
  }
  if (Status s = CopyPackage(zip.get(), name, parts, out); !s.ok()) return s;
  if (annotated != nullptr) *annotated = count;
  return Status::Ok();
}

Status AnnotateDocumentFile(const std::string& in_path, const std::string& out_path,
                            std::span<const LineFinding> findings, int* annotated,
                            TemporaryFileRegistry* registry) {
  if (annotated != nullptr) *annotated = 0;
  const DocumentFormat format = DocumentFormatOf(in_path);
  if (!CanAnnotate(format)) return Status::Error(msg::kAnnotateNotDocument.str() + Quoted(in_path));
  if (DocumentFormatOf(out_path) != format) return Status::Error(msg::kAnnotateFormatDiffers.str() + Quoted(out_path));
  const std::string target = FinalTarget(out_path);
  if (in_path == out_path || SameFile(in_path, target)) return Status::Error(msg::kAnnotateSameFile.str() + Quoted(in_path));

  std::string bytes, copy;
  if (Status s = document_xml::ReadDocumentBytesOf(in_path, &bytes); !s.ok()) return s;
  if (Status s = AnnotateDocumentBytes(bytes, format, in_path, findings, &copy, annotated); !s.ok()) return s;

  std::string temporary;
  int slot = -1;
  const int fd = CreateTemporaryBeside(target, &temporary, registry, &slot);
  if (fd < 0) return Status::Error(FileErrorText(msg::kCannotCreateFile, out_path, errno));
  int err = 0;
  for (std::size_t done = 0; done < copy.size() && err == 0;) {
    const ssize_t n = write(fd, copy.data() + done, copy.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    else done += static_cast<std::size_t>(n);
  }
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) unlink(temporary.c_str());
  if (registry != nullptr) registry->Remove(slot);
  if (err != 0) {
    if (annotated != nullptr) *annotated = 0;
    return Status::Error(FileErrorText(msg::kCannotWriteFile, out_path, err));
  }
  return Status::Ok();
}

Status AnnotateOpenDocument(OfficeApp& office, std::span<const LineFinding> findings, int* added) {
  *added = 0;
  std::map<std::int64_t, std::vector<const Finding*>> by_line;
  for (const LineFinding& f : findings) by_line[f.line_no].push_back(&f.finding);
  std::vector<OfficeAnnotation> annotations;
  annotations.reserve(findings.size());
  std::u16string text;
  for (const auto& [line_no, line_findings] : by_line) {
    if (Status s = office.ParagraphText(static_cast<int>(line_no), &text); !s.ok()) return s;
    // As the open-document source reads it: no paragraph mark.
    if (!text.empty() && text.back() == u'\r') text.pop_back();
    const std::vector<std::size_t> starts = CharacterStarts(Utf16ToUtf8(text));
    for (const Finding* f : line_findings) {
      std::size_t begin = 0, end = 0;
      // The office's cursor counts code points, as the places here do.
      FindingCodePointsOf(starts, f->column, f->length, &begin, &end);
      std::string comment;
      for (const std::string& p : AnnotationParagraphs(*f)) comment += (comment.empty() ? "" : "\n") + p;
      annotations.push_back(
          {static_cast<int>(line_no), static_cast<int>(begin), static_cast<int>(end - begin), Utf16Of(comment)});
    }
  }
  return office.AddAnnotations(annotations, added);
}

namespace {

// The byte where code point `n` of valid UTF-8 begins.
std::size_t ByteOfCodePoint(std::string_view utf8, std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    if (seen++ == n) return i;
  }
  return utf8.size();
}

// Makes the fixes in the walked paragraphs: each paragraph's from its end
// backwards, so that the origins of the earlier ones stay true.
Status FixParagraphs(std::vector<ParagraphOrigins>& paragraphs, std::span<const DocumentFix> fixes) {
  std::vector<const DocumentFix*> order;
  for (const DocumentFix& f : fixes) order.push_back(&f);
  std::stable_sort(order.begin(), order.end(), [](const DocumentFix* a, const DocumentFix* b) {
    return a->line_no != b->line_no ? a->line_no < b->line_no : a->column > b->column;
  });
  for (const DocumentFix* f : order) {
    const auto refused = [&](std::string_view end) {
      return Status::Error(std::string(msg::kFixLineChanged) + std::to_string(f->line_no) + std::string(end));
    };
    if (f->line_no < 1 || static_cast<std::uint64_t>(f->line_no) > paragraphs.size())
      return refused(msg::kFixLineChangedEnd);
    ParagraphOrigins& p = paragraphs[static_cast<std::size_t>(f->line_no - 1)];
    const std::vector<std::size_t> starts = CharacterStarts(p.utf8);
    const std::size_t characters = starts.size() - 1;
    if (f->column < 1 || f->length < 0 ||
        static_cast<std::size_t>(f->column - 1 + f->length) > characters)
      return refused(msg::kFixLineChangedEnd);
    const std::size_t begin = starts[static_cast<std::size_t>(f->column - 1)];
    const std::size_t end = starts[static_cast<std::size_t>(f->column - 1 + f->length)];
    // What stands there, as read (form C).
    const std::size_t from = ByteOfCodePoint(p.utf8, begin), to = ByteOfCodePoint(p.utf8, end);
    std::string cp1251, now;
    Utf8LineToCp1251(std::string_view(p.utf8).substr(from, to - from), &cp1251, &now);
    if (now != f->old_text || end > p.origins.size()) return refused(msg::kFixLineChangedEnd);
    // One piece of character data holds the span (or, for an insertion,
    // the character after it or before it).
    const auto data = [](const CharacterOrigin& o) {
      return o.node.type() == pugi::node_pcdata || o.node.type() == pugi::node_cdata;
    };
    pugi::xml_node node;
    std::uint32_t b = 0, e = 0;
    if (end > begin) {
      const CharacterOrigin& first = p.origins[begin];
      for (std::size_t i = begin; i < end; ++i) {
        const CharacterOrigin& o = p.origins[i];
        if (!data(o) || o.node != first.node || (i > begin && o.begin != p.origins[i - 1].end))
          return refused(msg::kFixAcrossMarkup);
      }
      node = first.node;
      b = first.begin;
      e = p.origins[end - 1].end;
    } else if (begin < p.origins.size() && data(p.origins[begin])) {
      node = p.origins[begin].node;
      b = e = p.origins[begin].begin;
    } else if (begin > 0 && data(p.origins[begin - 1])) {
      node = p.origins[begin - 1].node;
      b = e = p.origins[begin - 1].end;
    } else {
      return refused(msg::kFixAcrossMarkup);
    }
    std::string value = node.value();
    value.replace(b, e - b, f->text);
    node.set_value(value.c_str());
  }
  return Status::Ok();
}

}  // namespace

Status CorrectDocumentBytes(std::string_view bytes, DocumentFormat format, std::string_view name,
                            std::span<const DocumentFix> fixes, std::string* out) {
  if (!CanAnnotate(format)) return Status::Error(msg::kAnnotateNotDocument.str() + Quoted(name));
  std::vector<std::string> texts;
  std::vector<ParagraphOrigins> origins;
  if (format == DocumentFormat::kFlatOdt) {
    pugi::xml_document doc;
    if (!Parse(bytes, &doc)) return BadXml(name, "content.xml");
    document_xml::WalkOdf(doc, &texts, &origins);
    if (Status s = FixParagraphs(origins, fixes); !s.ok()) return s;
    *out = Serialized(doc);
    return Status::Ok();
  }
  document_xml::ZipPtr zip;
  if (Status s = document_xml::OpenZip(bytes, name, &zip); !s.ok()) return s;
  const std::string part = format == DocumentFormat::kDocx ? document_xml::DocxMainPart(zip.get()) : "content.xml";
  std::string xml;
  if (Status s = document_xml::ReadPart(zip.get(), name, part, &xml); !s.ok()) return s;
  pugi::xml_document doc;
  if (!Parse(xml, &doc)) return BadXml(name, part);
  const bool walked = format == DocumentFormat::kDocx ? document_xml::WalkDocx(doc, &texts, &origins)
                                                      : document_xml::WalkOdf(doc, &texts, &origins);
  if (!walked) return Damaged(name, msg::kDocumentNoBody.str() + part);
  if (Status s = FixParagraphs(origins, fixes); !s.ok()) return s;
  NewParts parts;
  parts.emplace(part, Serialized(doc));
  return CopyPackage(zip.get(), name, parts, out);
}

Status ClearOpenDocumentAnnotations(OfficeApp& office, int* removed, const OwnFiles& own) {
  *removed = 0;
  Status s = office.Connect();
  if (s.ok()) s = BindDocumentToCheck(office, own, nullptr);
  if (s.ok()) s = office.RemoveOwnAnnotations(removed);
  return s;
}

}  // namespace lumek
