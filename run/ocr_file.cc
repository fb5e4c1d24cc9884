// The recognised text of scanned pages as OCR engines write it: hOCR
// (XHTML with ocr_page, ocr_par, ocr_line, ocrx_word classes), ALTO v2 to v4
// (Page, TextBlock, TextLine, String) and PAGE 2013 and 2019 (Page,
// TextRegion in ReadingOrder, TextLine, Word, TextEquiv). A paragraph
// (ocr_par, TextBlock, TextRegion) is one line of the run: its lines joined
// as a hard-wrapped text's are (run/paragraphs.h), a word hyphenated at a
// line's end whole; a paragraph whose last line ends in such a hyphen goes
// on in the next one when that begins with a small letter (an engine may
// cut a paragraph there). Each line's origin holds its page, the page's
// image and every word's box, confidence and XML place.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "run/document_xml.h"
#include "run/file_content.h"
#include "run/file_formats.h"
#include "run/image_size.h"
#include "run/ocr_file.h"
#include "run/ocr_pages.h"
#include "run/paragraphs.h"
#include "run/source.h"
#include "support/cp1251.h"
#include "support/errors.h"
#include "support/messages.h"
#include "support/text_encoding.h"

namespace lumek {

namespace {

using document_xml::ElementStart;

std::size_t CodePointCount(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (Byte(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

constexpr std::string_view kAltoNamespace = "http://www.loc.gov/standards/alto/";
constexpr std::string_view kAltoOldNamespace = "http://schema.ccs-gmbh.com/ALTO";
constexpr std::string_view kPageNamespace = "http://schema.primaresearch.org/PAGE/gts/pagecontent/";

std::string_view LocalName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// An attribute by its local name.
std::string_view Attr(const pugi::xml_node& node, std::string_view local) {
  for (const pugi::xml_attribute& a : node.attributes()) {
    std::string_view name = a.name();
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) name = name.substr(colon + 1);
    if (name == local) return a.value();
  }
  return {};
}

std::optional<double> Number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // A whole number of a few digits (the boxes' coordinates) at once: the
  // same value as the general reading gives.
  if (const bool minus = !text.empty() && text.front() == '-';
      text.size() > (minus ? 1u : 0u) && text.size() <= (minus ? 16u : 15u)) {
    std::int64_t whole = 0;
    std::size_t i = minus ? 1 : 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) whole = whole * 10 + (text[i] - '0');
    if (i == text.size()) return minus ? -static_cast<double>(whole) : static_cast<double>(whole);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data() || !std::isfinite(value)) return std::nullopt;
  return value;
}

int Pixel(double v) {
  if (v < -1e9) return -1000000000;
  if (v > 1e9) return 1000000000;
  return static_cast<int>(std::lround(v));
}

// Whether `token` is one of the blank-separated words of `list`.
bool HasToken(std::string_view list, std::string_view token) {
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && list[i] == ' ') ++i;
    std::size_t j = i;
    while (j < list.size() && list[j] != ' ') ++j;
    if (list.substr(i, j - i) == token) return true;
    i = j;
  }
  return false;
}

// The value after `key` in an hOCR title ("bbox 1 2 3 4; x_wconf 95").
std::string_view TitleProperty(std::string_view title, std::string_view key) {
  std::size_t i = 0;
  while (i < title.size()) {
    while (i < title.size() && (title[i] == ' ' || title[i] == ';')) ++i;
    const std::size_t end = title.find(';', i);
    const std::string_view item = title.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    if (item.starts_with(key) && (item.size() == key.size() || item[key.size()] == ' ')) {
      std::string_view value = item.substr(key.size());
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
      return value;
    }
    if (end == std::string_view::npos) break;
    i = end + 1;
  }
  return {};
}

std::optional<PageBox> HocrBox(std::string_view title) {
  std::string_view v = TitleProperty(title, "bbox");
  double n[4];
  for (double& x : n) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), x);
    if (error != std::errc() || !std::isfinite(x)) return std::nullopt;
    v.remove_prefix(static_cast<std::size_t>(end - v.data()));
  }
  return PageBox{Pixel(n[0]), Pixel(n[1]), Pixel(n[2] - n[0]), Pixel(n[3] - n[1])};
}

// The bounding box of PAGE's points "x1,y1 x2,y2 ...".
std::optional<PageBox> PointsBox(std::string_view points) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  std::size_t i = 0;
  while (i < points.size()) {
    while (i < points.size() && points[i] == ' ') ++i;
    std::size_t j = points.find(' ', i);
    if (j == std::string_view::npos) j = points.size();
    const std::string_view pair = points.substr(i, j - i);
    i = j;
    const std::size_t comma = pair.find(',');
    if (comma == std::string_view::npos) continue;
    const std::optional<double> x = Number(pair.substr(0, comma));
    const std::optional<double> y = Number(pair.substr(comma + 1));
    if (!x || !y) continue;
    if (!any) {
      x0 = x1 = *x;
      y0 = y1 = *y;
      any = true;
    }
    x0 = std::min(x0, *x), x1 = std::max(x1, *x), y0 = std::min(y0, *y), y1 = std::max(y1, *y);
  }
  if (!any) return std::nullopt;
  return PageBox{Pixel(x0), Pixel(y0), Pixel(x1 - x0), Pixel(y1 - y0)};
}

std::string ReplaceAllOf(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The character data of `top`'s content in document order, without
// recursion.
std::string TextOf(const pugi::xml_node& top) {
  std::string text;
  pugi::xml_node node = top.first_child();
  while (node && node != top) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
    if (node.type() == pugi::node_element && node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != top && !node.next_sibling()) node = node.parent();
    if (node != top) node = node.next_sibling();
  }
  return text;
}

// A word's text as one word: HTML's soft hyphen and no-break space the
// characters, blanks inside it (an engine's) as they are but trimmed.
std::string WordText(std::string text) {
  if (text.find('&') != std::string::npos) {
    text = ReplaceAllOf(std::move(text), "&shy;", "\xC2\xAD");
    text = ReplaceAllOf(std::move(text), "&nbsp;", "\xC2\xA0");
  }
  std::size_t a = 0, b = text.size();
  while (a < b && Byte(text[a]) <= 32) ++a;
  while (b > a && Byte(text[b - 1]) <= 32) --b;
  return text.substr(a, b - a);
}

ocr::Engine EngineOf(const pugi::xml_document& doc) {
  const pugi::xml_node root = doc.document_element();
  std::string_view ns = Attr(root, "xmlns");
  for (const pugi::xml_attribute& a : root.attributes()) {
    const std::string_view name = a.name();
    if (name == "xmlns" || name.starts_with("xmlns:")) {
      const std::string_view uri = a.value();
      if (uri.starts_with(kAltoNamespace) || uri.starts_with(kAltoOldNamespace) || uri.starts_with(kPageNamespace))
        ns = uri;
    }
  }
  if (ns.starts_with(kAltoNamespace) || ns.starts_with(kAltoOldNamespace) || LocalName(root) == "alto")
    return ocr::Engine::kAlto;
  if (ns.starts_with(kPageNamespace) || LocalName(root) == "PcGts") return ocr::Engine::kPage;
  if (LocalName(root) == "html") return ocr::Engine::kHocr;
  return ocr::Engine::kNone;
}

// What a reader collects: pages of paragraphs of lines of words.
struct Collector {
  std::vector<ocr::Page>& pages;
  std::vector<std::ptrdiff_t>& starts;  // each word's element, in the order of the words
  std::string_view file;  // the page file, as named: its images are beside it

  ocr::Page& Page() {
    if (pages.empty()) pages.emplace_back();
    return pages.back();
  }
  void NewPage(std::string image, std::optional<PageBox> box) {
    pages.emplace_back();
    pages.back().image = std::move(image);
    pages.back().box = box;
  }
  void NewParagraph() {
    ocr::Page& p = Page();
    if (p.paragraphs.empty() || !p.paragraphs.back().lines.empty()) p.paragraphs.emplace_back();
  }
  void NewLine() {
    ocr::Page& p = Page();
    if (p.paragraphs.empty()) p.paragraphs.emplace_back();
    std::vector<ocr::Line>& lines = p.paragraphs.back().lines;
    if (lines.empty() || !lines.back().words.empty()) lines.emplace_back();
  }
  void Word(const pugi::xml_node& element, std::string text, std::optional<PageBox> box,
            std::optional<double> confidence) {
    if (text.empty()) return;
    ocr::Page& p = Page();
    if (p.paragraphs.empty()) p.paragraphs.emplace_back();
    if (p.paragraphs.back().lines.empty()) p.paragraphs.back().lines.emplace_back();
    ocr::Word w;
    w.text = std::move(text);
    w.box = box;
    if (confidence) w.confidence = std::clamp(*confidence, 0.0, 1.0);
    w.element = element;
    p.paragraphs.back().lines.back().words.push_back(std::move(w));
    starts.push_back(ElementStart(element));
  }
};

// Walks every element under `top` in document order without recursion:
// enter(element) says whether to walk its content, leave(element) follows
// its content (or it, when not walked).
template <typename Enter, typename Leave>
void WalkElements(const pugi::xml_node& top, Enter enter, Leave leave) {
  pugi::xml_node node = top.first_child();
  while (node && node != top) {
    bool down = false;
    if (node.type() == pugi::node_element) down = enter(node) && node.first_child();
    if (down) {
      node = node.first_child();
      continue;
    }
    if (node.type() == pugi::node_element) leave(node);
    while (node != top && !node.next_sibling()) {
      node = node.parent();
      if (node != top) leave(node);
    }
    if (node != top) node = node.next_sibling();
  }
}

void ReadHocr(const pugi::xml_document& doc, Collector* c) {
  WalkElements(
      doc,
      [&](const pugi::xml_node& e) {
        const std::string_view cls = Attr(e, "class");
        if (cls.empty()) return true;
        const std::string_view title = Attr(e, "title");
        if (HasToken(cls, "ocr_page")) {
          std::string image(TitleProperty(title, "image"));
          if (image.size() >= 2 && image.front() == '"' && image.back() == '"') image = image.substr(1, image.size() - 2);
          c->NewPage(std::move(image), HocrBox(title));
        } else if (HasToken(cls, "ocr_par")) {
          c->NewParagraph();
        } else if (HasToken(cls, "ocr_line") || HasToken(cls, "ocrx_line") || HasToken(cls, "ocr_header") ||
                   HasToken(cls, "ocr_caption") || HasToken(cls, "ocr_textfloat")) {
          c->NewLine();
        } else if (HasToken(cls, "ocrx_word")) {
          std::optional<double> conf;
          if (const std::optional<double> w = Number(TitleProperty(title, "x_wconf"))) conf = *w / 100;
          c->Word(e, WordText(TextOf(e)), HocrBox(title), conf);
          return false;
        }
        return true;
      },
      [&](const pugi::xml_node& e) {
        const std::string_view cls = Attr(e, "class");
        if (HasToken(cls, "ocr_par")) c->NewParagraph();
      });
}

// The page image `image` as the page file `file` names it, on disk: beside
// the page file, by its bare name there, then at its own path; empty when
// none is a file.
std::string ImageBeside(std::string_view file, const std::string& image) {
  if (image.empty()) return {};
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(std::string(file)).parent_path();
  const fs::path named(image);
  std::vector<fs::path> candidates;
  if (named.is_relative()) candidates.push_back(folder / named);
  if (named.has_filename()) candidates.push_back(folder / named.filename());
  candidates.push_back(named);
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  }
  return {};
}

// ALTO's measurement units against the page image's pixels: a box in
// `mm10` (0.1 mm) or `inch1200` (1/1200 inch) is scaled by the image's
// pixel size over the page's WIDTH and HEIGHT, the page's own box becoming
// the image's. Without the image, or a page without its size, the boxes
// stay in their units and the page says which.
struct AltoScale {
  double x = 1, y = 1;
  std::string unit;  // the boxes' unit when they could not be scaled; empty: pixels
};

AltoScale ScaleOf(std::string_view unit, std::optional<double> width, std::optional<double> height,
                  std::string_view file, const std::string& image) {
  AltoScale scale;
  if (unit != "mm10" && unit != "inch1200") return scale;  // pixels, as the schema's default
  scale.unit = unit;
  if (!width || !height || *width <= 0 || *height <= 0) return scale;
  const std::string path = ImageBeside(file, image);
  if (path.empty()) return scale;
  const std::optional<PixelSize> pixels = ImagePixelSize(path);
  if (!pixels) return scale;
  scale.x = static_cast<double>(pixels->width) / *width;
  scale.y = static_cast<double>(pixels->height) / *height;
  scale.unit.clear();
  return scale;
}

void ReadAlto(const pugi::xml_document& doc, Collector* c) {
  std::string image;  // sourceImageInformation/fileName: the file's image
  std::string unit;   // Description/MeasurementUnit
  AltoScale scale;    // the page's
  bool in_line = false;
  std::vector<pugi::xml_node> hyphen_firsts;  // the Strings of SUBS_TYPE HypPart1
  WalkElements(
      doc,
      [&](const pugi::xml_node& e) {
        const std::string_view name = LocalName(e);
        if (name == "fileName") {
          image = WordText(TextOf(e));
          return false;
        }
        if (name == "MeasurementUnit") {
          unit = WordText(TextOf(e));
          return false;
        }
        if (name == "Page") {
          std::optional<PageBox> box;
          const std::optional<double> w = Number(Attr(e, "WIDTH")), h = Number(Attr(e, "HEIGHT"));
          scale = ScaleOf(unit, w, h, c->file, image);
          if (w && h) box = PageBox{0, 0, Pixel(*w * scale.x), Pixel(*h * scale.y)};
          c->NewPage(image, box);
          c->Page().box_unit = scale.unit;
        } else if (name == "TextBlock") {
          c->NewParagraph();
        } else if (name == "TextLine") {
          c->NewLine();
          in_line = true;
        } else if (name == "String" && in_line) {
          // One pass over the attributes: a page has thousands of words.
          std::string_view content, wc, x, y, w, h, subs, whole;
          for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
            // The names compared as they stand, by their first letter first:
            // no measuring of names that are none of these.
            const char* n = a.name();
            if (*n < 'A' || *n > 'Z') {  // a prefix, or no attribute of these
              const char* colon = std::strchr(n, ':');
              if (colon == nullptr) continue;
              n = colon + 1;
            }
            std::string_view* to = nullptr;
            switch (*n) {
              case 'C': to = std::strcmp(n, "CONTENT") == 0 ? &content : nullptr; break;
              case 'W': to = std::strcmp(n, "WC") == 0 ? &wc : std::strcmp(n, "WIDTH") == 0 ? &w : nullptr; break;
              case 'H': to = std::strcmp(n, "HPOS") == 0 ? &x : std::strcmp(n, "HEIGHT") == 0 ? &h : nullptr; break;
              case 'V': to = std::strcmp(n, "VPOS") == 0 ? &y : nullptr; break;
              case 'S':
                to = std::strcmp(n, "SUBS_TYPE") == 0 ? &subs : std::strcmp(n, "SUBS_CONTENT") == 0 ? &whole : nullptr;
                break;
              default: break;
            }
            if (to != nullptr) *to = a.value();
          }
          if (subs == "HypPart1" && !whole.empty())
            c->Page().whole_words.push_back(document_xml::ParagraphText(WordText(std::string(whole))));
          std::optional<PageBox> box;
          const std::optional<double> bx = Number(x), by = Number(y), bw = Number(w), bh = Number(h);
          if (bx && by && bw && bh)
            box = PageBox{Pixel(*bx * scale.x), Pixel(*by * scale.y), Pixel(*bw * scale.x), Pixel(*bh * scale.y)};
          c->Word(e, WordText(std::string(content)), box, Number(wc));
          if (subs == "HypPart1") hyphen_firsts.push_back(e);
          return false;
        } else if (name == "HYP" && in_line) {
          // The hyphen at the line's end belongs to the word before it.
          ocr::Page& p = c->Page();
          if (!p.paragraphs.empty() && !p.paragraphs.back().lines.empty() &&
              !p.paragraphs.back().lines.back().words.empty()) {
            std::string hyphen = WordText(std::string(Attr(e, "CONTENT")));
            p.paragraphs.back().lines.back().words.back().text += hyphen.empty() ? "-" : hyphen;
          }
          return false;
        }
        return true;
      },
      [&](const pugi::xml_node& e) {
        const std::string_view name = LocalName(e);
        if (name == "TextBlock") c->NewParagraph();
        if (name == "TextLine") in_line = false;
      });
  for (ocr::Page& p : c->pages) std::sort(p.whole_words.begin(), p.whole_words.end());
  // A first half of a hyphenated word with no HYP after it gets its hyphen.
  if (hyphen_firsts.empty()) return;
  std::sort(hyphen_firsts.begin(), hyphen_firsts.end());
  for (ocr::Page& p : c->pages)
    for (ocr::Paragraph& par : p.paragraphs)
      for (ocr::Line& line : par.lines) {
        if (line.words.empty()) continue;
        ocr::Word& last = line.words.back();
        if (std::binary_search(hyphen_firsts.begin(), hyphen_firsts.end(), last.element) &&
            !last.text.ends_with("-") && !last.text.ends_with("\xC2\xAD"))
          last.text += '-';
      }
}

std::optional<double> PageConfidence(const pugi::xml_node& equiv) {
  return Number(Attr(equiv, "conf"));
}

// The first TextEquiv child of `e` (the one of the lowest index).
pugi::xml_node TextEquivOf(const pugi::xml_node& e) {
  pugi::xml_node best;
  long best_index = 0;
  for (pugi::xml_node child = e.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element || LocalName(child) != "TextEquiv") continue;
    const std::optional<double> index = Number(Attr(child, "index"));
    const long i = index ? static_cast<long>(*index) : 0;
    if (!best || i < best_index) best = child, best_index = i;
  }
  return best;
}

std::string UnicodeOf(const pugi::xml_node& equiv) {
  for (pugi::xml_node child = equiv.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && LocalName(child) == "Unicode") return TextOf(child);
  return {};
}

std::optional<PageBox> CoordsBox(const pugi::xml_node& e) {
  for (pugi::xml_node child = e.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && LocalName(child) == "Coords") return PointsBox(Attr(child, "points"));
  return std::nullopt;
}

void ReadPageLine(const pugi::xml_node& line, Collector* c) {
  c->NewLine();
  bool words = false;
  for (pugi::xml_node w = line.first_child(); w; w = w.next_sibling()) {
    if (w.type() != pugi::node_element || LocalName(w) != "Word") continue;
    const pugi::xml_node equiv = TextEquivOf(w);
    if (!equiv) continue;
    words = true;
    c->Word(w, WordText(UnicodeOf(equiv)), CoordsBox(w), PageConfidence(equiv));
  }
  if (words) return;
  // Only the line's own text: each of its words has the line's box.
  const pugi::xml_node equiv = TextEquivOf(line);
  if (!equiv) return;
  const std::string text = UnicodeOf(equiv);
  const std::optional<PageBox> box = CoordsBox(line);
  const std::optional<double> conf = PageConfidence(equiv);
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && Byte(text[i]) <= 32) ++i;
    std::size_t j = i;
    while (j < text.size() && Byte(text[j]) > 32) ++j;
    if (j > i) c->Word(line, text.substr(i, j - i), box, conf);
    i = j;
  }
}

void ReadPage(const pugi::xml_document& doc, Collector* c) {
  WalkElements(
      doc,
      [&](const pugi::xml_node& e) {
        const std::string_view name = LocalName(e);
        if (name != "Page") return true;
        std::optional<PageBox> box;
        const std::optional<double> w = Number(Attr(e, "imageWidth")), h = Number(Attr(e, "imageHeight"));
        if (w && h) box = PageBox{0, 0, Pixel(*w), Pixel(*h)};
        c->NewPage(std::string(Attr(e, "imageFilename")), box);
        // The text regions, wherever they nest, by id; then in reading order.
        std::vector<pugi::xml_node> regions;
        std::vector<std::string_view> order;  // the region ids in reading order
        pugi::xml_node reading;
        WalkElements(
            e,
            [&](const pugi::xml_node& x) {
              const std::string_view n = LocalName(x);
              if (n == "TextRegion") regions.push_back(x);
              if (n == "ReadingOrder" && !reading) reading = x;
              return n != "TextLine" && n != "ReadingOrder";
            },
            [](const pugi::xml_node&) {});
        // The reading order's tree: each group's members by their index
        // (in the order written where they have none), a nested group's own
        // region before its members; an explicit stack, however deep.
        const auto members = [](const pugi::xml_node& group) {
          std::vector<std::pair<double, pugi::xml_node>> m;
          for (pugi::xml_node c = group.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            const std::optional<double> index = Number(Attr(c, "index"));
            m.emplace_back(index ? *index : static_cast<double>(m.size()), c);
          }
          std::stable_sort(m.begin(), m.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
          return m;
        };
        std::vector<pugi::xml_node> stack;
        if (reading) {
          const auto top = members(reading);
          for (auto it = top.rbegin(); it != top.rend(); ++it) stack.push_back(it->second);
        }
        while (!stack.empty()) {
          const pugi::xml_node x = stack.back();
          stack.pop_back();
          if (const std::string_view ref = Attr(x, "regionRef"); !ref.empty()) order.push_back(ref);
          const auto inner = members(x);
          for (auto it = inner.rbegin(); it != inner.rend(); ++it) stack.push_back(it->second);
        }
        std::vector<pugi::xml_node> ordered;
        std::vector<bool> taken(regions.size(), false);
        if (!order.empty()) {
          std::unordered_map<std::string_view, std::size_t> by_id;
          for (std::size_t i = 0; i < regions.size(); ++i) by_id.emplace(Attr(regions[i], "id"), i);
          for (const std::string_view id : order) {
            const auto it = by_id.find(id);
            if (it == by_id.end() || taken[it->second]) continue;
            taken[it->second] = true;
            ordered.push_back(regions[it->second]);
          }
        }
        for (std::size_t i = 0; i < regions.size(); ++i)
          if (!taken[i]) ordered.push_back(regions[i]);
        for (const pugi::xml_node& region : ordered) {
          c->NewParagraph();
          for (pugi::xml_node line = region.first_child(); line; line = line.next_sibling())
            if (line.type() == pugi::node_element && LocalName(line) == "TextLine") ReadPageLine(line, c);
          c->NewParagraph();
        }
        return false;
      },
      [](const pugi::xml_node&) {});
}

// A paragraph's last line ends in a hyphen after a letter and the next
// paragraph's first word begins with a small letter: one paragraph.
bool GoesOn(const ocr::Paragraph& a, const ocr::Paragraph& b) {
  if (a.lines.empty() || b.lines.empty() || a.lines.back().words.empty() || b.lines.front().words.empty()) return false;
  const std::string left = document_xml::ParagraphText(a.lines.back().words.back().text);
  const std::string right = document_xml::ParagraphText(b.lines.front().words.front().text);
  return left.size() >= 2 && left.back() == '-' && (IsCyrillic(left[left.size() - 2]) || IsLatin(left[left.size() - 2])) &&
         !right.empty() && (IsCyrillicSmall(right.front()) || (right.front() >= 'a' && right.front() <= 'z'));
}

// A UTF-16 file (by its BOM, or a zero byte among its first two) in UTF-8,
// its BOM kept as U+FEFF: the text the parser's offsets count; empty for
// every other file.
std::string Utf16AsParsed(std::string_view bytes) {
  bool big = false;
  if (bytes.starts_with("\xFE\xFF")) {
    big = true;
  } else if (bytes.starts_with("\xFF\xFE")) {
    big = false;
  } else if (bytes.size() >= 2 && (bytes[0] == '\0') != (bytes[1] == '\0')) {
    big = bytes[0] == '\0';
  } else {
    return {};
  }
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(big ? (a << 8) | b : (b << 8) | a);
  }
  return Utf16ToUtf8(units);
}

}  // namespace

namespace ocr {

Status ReadPages(std::string_view bytes, std::string_view name, Book* book, bool for_copy) {
  const std::size_t first_page = book->pages.size();
  auto doc = std::make_unique<pugi::xml_document>();
  // Reading needs no white space between elements (ALTO's indentation is
  // most of its nodes); a copy keeps all.
  const unsigned options = for_copy ? document_xml::ParseOptionsForCopy() : pugi::parse_default;
  if (!doc->load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto)) {
    if (Status s = document_xml::ParseXml(bytes, name, "", doc.get()); !s.ok()) return s;
  }
  if (for_copy) {
    // A declaration the parser ends at an element's "/>" leaves what follows
    // as elements beside the root, which reading skips to "?>": the copy is
    // then read as reading reads it (what comes before the root is written
    // as it was anyway).
    int elements = 0;
    for (pugi::xml_node n = doc->first_child(); n; n = n.next_sibling()) elements += n.type() == pugi::node_element;
    if (elements > 1 &&
        !doc->load_buffer(bytes.data(), bytes.size(), options & ~pugi::parse_declaration, pugi::encoding_auto)) {
      if (Status s = document_xml::ParseXml(bytes, name, "", doc.get()); !s.ok()) return s;
    }
  }
  const Engine engine = EngineOf(*doc);
  std::vector<std::ptrdiff_t> starts;
  Collector c{book->pages, starts, for_copy ? std::string_view() : name};
  switch (engine) {
    case ocr::Engine::kHocr: ReadHocr(*doc, &c); break;
    case ocr::Engine::kAlto: ReadAlto(*doc, &c); break;
    case ocr::Engine::kPage: ReadPage(*doc, &c); break;
    case ocr::Engine::kNone: break;
  }
  // The words' elements come in the file's order: one pass from each to the
  // next, in the text the parser's offsets count (a UTF-16 file's in UTF-8,
  // its BOM too, as the parser converts it), its BOM on no column.
  const std::string converted = Utf16AsParsed(bytes);
  const std::string_view text = converted.empty() ? bytes : std::string_view(converted);
  std::size_t k = 0, at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0, line_start = at;
  std::int64_t line_no = 1;
  std::int64_t column = 1;  // of `at`
  for (std::size_t p = first_page; p < book->pages.size(); ++p)
    for (Paragraph& par : book->pages[p].paragraphs)
      for (Line& line : par.lines)
        for (Word& w : line.words) {
          const std::ptrdiff_t start = k < starts.size() ? starts[k] : -1;
          ++k;
          if (start < 0 || static_cast<std::size_t>(start) >= text.size() || static_cast<std::size_t>(start) < at)
            continue;
          const std::size_t to = static_cast<std::size_t>(start);
          const std::size_t before = line_start;
          for (const char* nl = static_cast<const char*>(std::memchr(text.data() + at, '\n', to - at)); nl != nullptr;
               nl = static_cast<const char*>(std::memchr(nl + 1, '\n', text.data() + to - nl - 1))) {
            ++line_no;
            line_start = static_cast<std::size_t>(nl - text.data()) + 1;
            if (line_start >= to) break;
          }
          // On the same line the column goes on from the last word's, so
          // that a file of one long line costs one pass too.
          if (line_start != before) column = 1, at = line_start;
          column += static_cast<std::int64_t>(CodePointCount(text.substr(at, to - at)));
          at = to;
          w.xml_line = line_no;
          w.xml_column = column;
        }
  for (std::size_t p = first_page; p < book->pages.size(); ++p) {
    book->pages[p].file = std::string(name);
    book->pages[p].engine = engine;
  }
  book->documents.push_back(std::move(doc));
  return Status::Ok();
}

std::vector<CheckedParagraph> ParagraphsOf(const Page& page) {
  std::vector<CheckedParagraph> out;
  // A hyphen at a line's end stays where ALTO's whole word has it
  // ("северо-западный"), and goes otherwise.
  KnowsWord knows;
  if (!page.whole_words.empty()) {
    knows = [&page](std::string_view word) {
      return std::binary_search(page.whole_words.begin(), page.whole_words.end(), word,
                                [](std::string_view a, std::string_view b) { return a < b; });
    };
  }
  ParagraphJoiner joiner(ParagraphMode::kBlank, knows);
  // Each line fed to the joiner, in order: its words' places in it.
  struct Fed {
    const Line* line;
    std::vector<std::size_t> starts;  // each word's first code point in the line
    std::vector<std::size_t> lengths;
  };
  std::vector<Fed> fed;
  const auto take = [&] {
    lumek::Paragraph p;
    while (joiner.Take(&p)) {
      if (TrimControl(p.text).empty()) continue;
      CheckedParagraph cp;
      cp.text = std::move(p.text);
      cp.as_read = std::move(p.as_read);
      cp.columns = std::move(p.columns);
      for (const JoinedLine& j : p.lines) {
        const Fed& f = fed[static_cast<std::size_t>(j.line_no - 1)];
        if (f.line == nullptr) continue;
        for (std::size_t i = 0; i < f.line->words.size(); ++i)
          cp.words.push_back({&f.line->words[i], j.start + f.starts[i], f.lengths[i]});
      }
      out.push_back(std::move(cp));
    }
  };
  for (std::size_t pi = 0; pi < page.paragraphs.size(); ++pi) {
    const ocr::Paragraph& par = page.paragraphs[pi];
    for (const Line& line : par.lines) {
      if (line.words.empty()) continue;
      Fed f{&line, {}, {}};
      // The line at once (a code point of the line as read is a byte of its
      // text); each word on its own only when form C changed the count of
      // code points, so that the words' places stay right.
      std::string utf8;
      std::size_t chars = 0;
      for (const Word& w : line.words) {
        if (!utf8.empty()) utf8 += ' ', ++chars;
        f.starts.push_back(chars);
        f.lengths.push_back(CodePointCount(w.text));
        chars += f.lengths.back();
        utf8 += w.text;
      }
      std::vector<std::string> one, one_read;
      document_xml::AddParagraph(utf8, &one, &one_read);
      if (one[0].size() != chars) {
        f.starts.clear(), f.lengths.clear();
        one[0].clear(), one_read[0].clear();
        for (const Word& w : line.words) {
          std::vector<std::string> word, word_read;
          document_xml::AddParagraph(w.text, &word, &word_read);
          if (!one[0].empty()) one[0] += ' ', one_read[0] += ' ';
          f.starts.push_back(one[0].size());
          f.lengths.push_back(word[0].size());
          one[0] += word[0];
          one_read[0] += word_read[0];
        }
      }
      fed.push_back(std::move(f));
      joiner.Add(one[0], &one_read[0], nullptr);
      take();
    }
    if (pi + 1 < page.paragraphs.size() && GoesOn(par, page.paragraphs[pi + 1])) continue;
    fed.push_back({nullptr, {}, {}});
    joiner.Add("");
    take();
  }
  joiner.End();
  take();
  return out;
}

}  // namespace ocr

bool HoldsOcr(const std::string& path) {
  if (HasEnding(path, ".hocr") || HasEnding(path, ".alto")) return true;
  if (!HasEnding(path, ".xml") && !HasEnding(path, ".html")) return false;
  std::string head = ReadFileHead(path, 4096);
  // A UTF-16 file's ASCII without its zero bytes.
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) std::erase(head, '\0');
  if (HasEnding(path, ".xml"))
    return head.find(kAltoNamespace) != std::string::npos || head.find(kAltoOldNamespace) != std::string::npos ||
           head.find(kPageNamespace) != std::string::npos;
  return head.find("ocr_page") != std::string::npos || head.find("ocrx_word") != std::string::npos ||
         head.find("ocr-system") != std::string::npos;
}

namespace {

// `in_file`: the paragraph's number in its page file, from 1.
LineOrigin OriginOf(const ocr::Page& page, int number, const ocr::CheckedParagraph& p, std::int64_t in_file) {
  LineOrigin origin;
  origin.page = number;
  origin.image = page.image;
  origin.part = page.file;
  origin.paragraph = in_file;
  origin.box_unit = page.box_unit;
  if (!p.words.empty()) {
    origin.xml_line = p.words.front().word->xml_line;
    origin.xml_column = p.words.front().word->xml_column;
  }
  origin.words.reserve(p.words.size());
  for (const ocr::PlacedWord& w : p.words)
    origin.words.push_back({w.start, w.length, w.word->box, w.word->confidence, w.word->xml_line, w.word->xml_column});
  return origin;
}

// The pages of one file or of a book of files, a paragraph a line.
class OcrSource : public LineSource {
 public:
  explicit OcrSource(std::vector<std::string> files) : files_(std::move(files)) {}

  Status Open(std::int64_t* line_count) override {
    book_ = ocr::Book();
    for (const std::string& file : files_) {
      std::string bytes;
      if (Status s = document_xml::ReadDocumentBytesOf(file, &bytes); !s.ok()) return s;
      const std::size_t first = book_.pages.size();
      if (Status s = ocr::ReadPages(bytes, file, &book_, false); !s.ok()) return s;
      // The words are read: the parsed file is no longer needed.
      for (std::size_t p = first; p < book_.pages.size(); ++p)
        for (ocr::Paragraph& par : book_.pages[p].paragraphs)
          for (ocr::Line& line : par.lines)
            for (ocr::Word& w : line.words) w.element = pugi::xml_node();
      book_.documents.clear();
    }
    page_ = 0;
    next_ = 0;
    paragraphs_.clear();
    pages_.clear();
    pages_.reserve(book_.pages.size());
    before_.assign(book_.pages.size(), 0);
    *line_count = 0;
    for (std::size_t p = 0; p < book_.pages.size(); ++p) {
      pages_.push_back(ocr::ParagraphsOf(book_.pages[p]));
      // The paragraphs of the same page file's pages before this one.
      if (p > 0 && book_.pages[p - 1].file == book_.pages[p].file)
        before_[p] = before_[p - 1] + static_cast<std::int64_t>(pages_[p - 1].size());
      *line_count += static_cast<std::int64_t>(pages_.back().size());
    }
    return Status::Ok();
  }
  bool Next(std::string* line) override {
    while (next_ >= paragraphs_.size()) {
      if (page_ >= pages_.size()) return false;
      paragraphs_ = std::move(pages_[page_++]);
      next_ = 0;
    }
    *line = paragraphs_[next_++].text;
    return true;
  }
  void Close() override {
    paragraphs_.clear();
    pages_.clear();
    book_ = ocr::Book();
  }
  bool HoldsStandIns() const override { return true; }
  const std::string* LineAsReadUtf8() const override {
    return next_ > 0 && next_ <= paragraphs_.size() ? &paragraphs_[next_ - 1].as_read : nullptr;
  }
  const OffsetMap* ColumnsAsRead() const override {
    return next_ > 0 && next_ <= paragraphs_.size() ? &paragraphs_[next_ - 1].columns : nullptr;
  }
  LineOrigin Origin() const override {
    if (next_ == 0 || next_ > paragraphs_.size()) return {};
    return OriginOf(book_.pages[page_ - 1], static_cast<int>(page_), paragraphs_[next_ - 1],
                    before_[page_ - 1] + static_cast<std::int64_t>(next_));
  }

 private:
  std::vector<std::string> files_;
  ocr::Book book_;
  std::size_t page_ = 0;  // the pages begun
  std::vector<std::vector<ocr::CheckedParagraph>> pages_;  // each page's paragraphs, until read
  std::vector<ocr::CheckedParagraph> paragraphs_;  // the page's
  std::vector<std::int64_t> before_;  // per page: its file's paragraphs on the pages before it
  std::size_t next_ = 0;
};

}  // namespace

std::optional<PagePlace> PagePlaceOf(const LineOrigin& origin, int column, int length) {
  if (origin.words.empty()) return std::nullopt;
  std::size_t from = 0, to = 0;
  if (column > 0) {
    from = static_cast<std::size_t>(column - 1);
    to = from + static_cast<std::size_t>(std::max(length, 0));
  }
  std::vector<const PageWord*> covered;
  for (const PageWord& w : origin.words) {
    if (column <= 0 || (w.start < std::max(to, from + 1) && from < w.start + w.length)) covered.push_back(&w);
  }
  if (covered.empty()) {
    const auto after = std::find_if(origin.words.begin(), origin.words.end(),
                                    [&](const PageWord& w) { return w.start >= from; });
    covered.push_back(after != origin.words.end() ? &*after : &origin.words.back());
  }
  PagePlace place;
  place.xml_line = covered.front()->xml_line;
  place.xml_column = covered.front()->xml_column;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const PageWord* w : covered) {
    if (w->confidence) place.confidence = std::min(place.confidence.value_or(1.0), *w->confidence);
    if (!w->box) continue;
    const PageBox& b = *w->box;
    if (!place.box) {
      x0 = b.x, y0 = b.y, x1 = b.x + b.width, y1 = b.y + b.height;
      place.box = b;
    }
    x0 = std::min(x0, b.x), y0 = std::min(y0, b.y);
    x1 = std::max(x1, b.x + b.width), y1 = std::max(y1, b.y + b.height);
  }
  if (place.box) place.box = PageBox{x0, y0, x1 - x0, y1 - y0};
  return place;
}

std::unique_ptr<LineSource> MakeOcrFileSource(const std::string& path) {
  return std::make_unique<OcrSource>(std::vector<std::string>{path});
}

Status ReadOcrBytes(std::string_view bytes, std::string_view name, std::vector<OcrParagraph>* paragraphs) {
  paragraphs->clear();
  ocr::Book book;
  if (Status s = ocr::ReadPages(bytes, name, &book, false); !s.ok()) return s;
  for (std::size_t i = 0; i < book.pages.size(); ++i) {
    for (ocr::CheckedParagraph& p : ocr::ParagraphsOf(book.pages[i])) {
      LineOrigin origin =
          OriginOf(book.pages[i], static_cast<int>(i + 1), p, static_cast<std::int64_t>(paragraphs->size() + 1));
      origin.line_no = origin.paragraph;
      paragraphs->push_back({std::move(p.text), std::move(p.as_read), std::move(p.columns), std::move(origin)});
    }
  }
  return Status::Ok();
}

std::unique_ptr<LineSource> MakeOcrBookSource(std::vector<std::string> files) {
  return std::make_unique<OcrSource>(std::move(files));
}

bool NaturalLess(std::string_view a, std::string_view b) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0, j = 0;
  int zeros = 0;  // the first number written with fewer zeros before it: -1 in a, 1 in b
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      std::string_view x = a.substr(i, ei - i), y = b.substr(j, ej - j);
      const std::size_t zx = std::min(x.find_first_not_of('0'), x.size() - 1);
      const std::size_t zy = std::min(y.find_first_not_of('0'), y.size() - 1);
      const std::string_view nx = x.substr(zx), ny = y.substr(zy);
      if (nx.size() != ny.size()) return nx.size() < ny.size();
      if (nx != ny) return nx < ny;
      if (zeros == 0 && x.size() != y.size()) zeros = x.size() < y.size() ? -1 : 1;  // "1" before "01"
      i = ei, j = ej;
      continue;
    }
    if (a[i] != b[j]) return Byte(a[i]) < Byte(b[j]);
    ++i, ++j;
  }
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return zeros < 0;
}

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMetsNamespace = "http://www.loc.gov/METS/";

// A path named inside `list` (a file's own or a URL's "file:" path),
// relative to the list's folder.
std::string Beside(const std::string& list, std::string_view named) {
  if (named.starts_with("file://")) named.remove_prefix(7);
  const fs::path p{std::string(named)};
  if (p.is_absolute()) return p.string();
  return (fs::path(list).parent_path() / p).lexically_normal().string();
}

// The OCR files of a METS file's pages, in the physical structure's order.
Status MetsFiles(const std::string& path, std::vector<std::string>* files) {
  std::string bytes;
  if (Status s = document_xml::ReadDocumentBytesOf(path, &bytes); !s.ok()) return s;
  pugi::xml_document doc;
  if (Status s = document_xml::ParseXml(bytes, path, "", &doc); !s.ok()) return s;
  std::unordered_map<std::string_view, std::string> href;  // file ID -> its path
  std::vector<std::pair<double, std::vector<std::string_view>>> pages;  // (ORDER, file IDs)
  bool physical = false;
  WalkElements(
      doc,
      [&](const pugi::xml_node& e) {
        const std::string_view name = LocalName(e);
        if (name == "file") {
          for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && LocalName(c) == "FLocat")
              href.emplace(Attr(e, "ID"), Beside(path, Attr(c, "href")));
          return false;
        }
        if (name == "structMap") {
          physical = Attr(e, "TYPE") == "PHYSICAL" || Attr(e, "TYPE").empty();
          return physical;
        }
        if (name == "div" && physical) {
          std::vector<std::string_view> ids;
          for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && LocalName(c) == "fptr") ids.push_back(Attr(c, "FILEID"));
          if (!ids.empty()) {
            const std::optional<double> order = Number(Attr(e, "ORDER"));
            pages.push_back({order ? *order : static_cast<double>(pages.size()), std::move(ids)});
          }
        }
        return true;
      },
      [](const pugi::xml_node&) {});
  std::stable_sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [order, ids] : pages)
    for (const std::string_view id : ids) {
      const auto it = href.find(id);
      if (it != href.end() && HoldsOcr(it->second)) {
        files->push_back(it->second);
        break;  // one OCR file a page
      }
    }
  return Status::Ok();
}

}  // namespace

Status BookFiles(const std::vector<std::string>& given, std::vector<std::string>* files) {
  files->clear();
  std::vector<std::string> loose;  // page files given as they are: in natural order
  for (const std::string& arg : given) {
    std::error_code error;
    if (fs::is_directory(arg, error)) {
      std::vector<std::string> found;
      for (const fs::directory_entry& e : fs::directory_iterator(arg, error)) {
        const std::string name = e.path().filename().string();
        if (!name.empty() && name.front() != '.' && e.is_regular_file(error) && HoldsOcr(e.path().string()))
          found.push_back(e.path().string());
      }
      std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
      files->insert(files->end(), found.begin(), found.end());
      continue;
    }
    if (!fs::is_regular_file(arg, error)) {
      return Status::Error(FileErrorText(msg::kCannotOpenFile, arg, error ? error.value() : ENOENT));
    }
    if (HoldsOcr(arg)) {
      loose.push_back(arg);
      continue;
    }
    if (ReadFileHead(arg, 4096).find(kMetsNamespace) != std::string::npos) {
      if (Status s = MetsFiles(arg, files); !s.ok()) return s;
      continue;
    }
    std::ifstream list(arg);
    for (std::string line; std::getline(list, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(" \t") == std::string::npos || line.front() == '#') continue;
      const std::string listed = Beside(arg, line);
      if (!fs::is_regular_file(listed, error)) {
        return Status::Error(FileErrorText(msg::kCannotOpenFile, listed, error ? error.value() : ENOENT));
      }
      files->push_back(listed);
    }
  }
  std::sort(loose.begin(), loose.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
  files->insert(files->end(), loose.begin(), loose.end());
  if (files->empty()) return Status::Error(msg::kBookWithoutPages.str());
  return Status::Ok();
}

}  // namespace lumek
