#include "run/ocr_fix.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "run/document_xml.h"
#include "run/ocr_pages.h"
#include "support/errors.h"
#include "support/messages.h"

namespace lumek {
namespace {

std::string_view LocalName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& e, std::string_view local) {
  for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && LocalName(c) == local) return c;
  return {};
}

// A child element's attribute by its local name (these formats may qualify it).
pugi::xml_attribute AttributeOf(pugi::xml_node e, std::string_view local) {
  for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
    std::string_view name = a.name();
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) name = name.substr(colon + 1);
    if (name == local) return a;
  }
  return {};
}

void SetText(pugi::xml_node e, const std::string& text) {
  while (e.first_child()) e.remove_child(e.first_child());
  e.append_child(pugi::node_pcdata).set_value(text.c_str());
}

// PAGE: the Unicode of an element's first TextEquiv (made when missing).
void SetPageText(pugi::xml_node e, const std::string& text) {
  pugi::xml_node equiv = Child(e, "TextEquiv");
  const std::string prefix = [&] {
    const std::string_view name = e.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
  }();
  if (!equiv) equiv = e.append_child((prefix + "TextEquiv").c_str());
  pugi::xml_node unicode = Child(equiv, "Unicode");
  if (!unicode) unicode = equiv.append_child((prefix + "Unicode").c_str());
  SetText(unicode, text);
}

std::size_t CodePointsOf(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The bytes of the first `n` code points of `utf8`.
std::size_t BytesOf(std::string_view utf8, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && k++ == n) break;
  }
  return i;
}

}  // namespace

Status CorrectedPageBytes(std::string_view bytes, std::string_view name, const std::vector<OcrFix>& fixes,
                          std::string* out, std::size_t* applied) {
  if (applied != nullptr) *applied = 0;
  ocr::Book book;
  if (Status s = ocr::ReadPages(bytes, name, &book, true); !s.ok()) return s;
  // The paragraphs in the run's order, with the words they hold.
  std::vector<ocr::CheckedParagraph> paragraphs;
  std::vector<ocr::Engine> engines;
  for (const ocr::Page& page : book.pages)
    for (ocr::CheckedParagraph& p : ocr::ParagraphsOf(page)) {
      paragraphs.push_back(std::move(p));
      engines.push_back(page.engine);
    }
  std::map<const ocr::Word*, std::string> new_text;  // the words fixed: their new text
  std::set<const ocr::Word*> gone;
  std::vector<const OcrFix*> ordered;
  for (const OcrFix& f : fixes) ordered.push_back(&f);
  std::sort(ordered.begin(), ordered.end(), [](const OcrFix* a, const OcrFix* b) {
    return a->paragraph != b->paragraph ? a->paragraph < b->paragraph : a->column > b->column;
  });
  for (const OcrFix* f : ordered) {
    if (f->paragraph < 1 || f->paragraph > static_cast<std::int64_t>(paragraphs.size()) || f->column < 1) continue;
    const ocr::CheckedParagraph& p = paragraphs[static_cast<std::size_t>(f->paragraph - 1)];
    const std::size_t from = static_cast<std::size_t>(f->column - 1);
    const std::size_t to = from + static_cast<std::size_t>(std::max(f->length, 0));
    std::vector<const ocr::PlacedWord*> touched;
    for (const ocr::PlacedWord& w : p.words)
      if (w.start < std::max(to, from + 1) && from < w.start + w.length && !gone.contains(w.word)) touched.push_back(&w);
    if (touched.empty()) continue;
    const auto text_of = [&](const ocr::PlacedWord* w) {
      const auto it = new_text.find(w->word);
      return it != new_text.end() ? it->second : w->word->text;
    };
    // The words' texts as read are the paragraph's code points [start, start + length).
    const std::string first = text_of(touched.front());
    const std::string last = text_of(touched.back());
    const std::size_t head = from > touched.front()->start ? from - touched.front()->start : 0;
    const std::size_t last_end = touched.back()->start + CodePointsOf(last);
    const std::size_t tail = to < last_end ? last_end - to : 0;
    std::string joined = first.substr(0, BytesOf(first, head)) + f->text;
    joined += last.substr(BytesOf(last, CodePointsOf(last) - std::min(tail, CodePointsOf(last))));
    new_text[touched.front()->word] = joined;
    for (std::size_t i = 1; i < touched.size(); ++i) {
      new_text.erase(touched[i]->word);
      gone.insert(touched[i]->word);
    }
    if (applied != nullptr) ++*applied;
  }
  // Into the XML.
  std::set<pugi::xml_node_struct*> page_lines;  // PAGE lines whose own text is their words'
  std::map<pugi::xml_node_struct*, std::vector<const ocr::Word*>> line_words;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    for (const ocr::PlacedWord& w : paragraphs[i].words) {
      const pugi::xml_node e = w.word->element;
      if (engines[i] == ocr::Engine::kPage) {
        const pugi::xml_node line = LocalName(e) == "TextLine" ? e : e.parent();
        line_words[line.internal_object()].push_back(w.word);
        if (new_text.contains(w.word) || gone.contains(w.word)) page_lines.insert(line.internal_object());
      }
      const auto it = new_text.find(w.word);
      if (it == new_text.end()) continue;
      switch (engines[i]) {
        case ocr::Engine::kAlto: {
          pugi::xml_node s = e;
          std::string text = it->second;
          // The hyphen of a HYP after the word stays the HYP's.
          pugi::xml_node next = s.next_sibling();
          while (next && next.type() != pugi::node_element) next = next.next_sibling();
          if (next && LocalName(next) == "HYP" && text.ends_with("-")) text.pop_back();
          pugi::xml_attribute content = AttributeOf(s, "CONTENT");
          if (!content) content = s.append_attribute("CONTENT");
          content.set_value(text.c_str());
          pugi::xml_attribute cs = AttributeOf(s, "CS");
          if (!cs) cs = s.append_attribute("CS");
          cs.set_value("true");
          break;
        }
        case ocr::Engine::kHocr: SetText(e, it->second); break;
        case ocr::Engine::kPage:
          if (LocalName(e) != "TextLine") SetPageText(e, it->second);
          break;
        case ocr::Engine::kNone: break;
      }
    }
  }
  for (pugi::xml_node_struct* raw : page_lines) {
    const pugi::xml_node line(raw);
    std::string text;
    for (const ocr::Word* w : line_words[raw]) {
      if (gone.contains(w)) continue;
      const auto it = new_text.find(w);
      text += (text.empty() ? "" : " ") + (it != new_text.end() ? it->second : w->text);
    }
    if (Child(line, "Word") && !Child(line, "TextEquiv")) continue;
    SetPageText(line, text);
  }
  for (const ocr::Word* w : gone) {
    pugi::xml_node e = w->element;
    if (LocalName(e) == "TextLine") continue;  // a PAGE line's own text: done above
    pugi::xml_node parent = e.parent();
    // ALTO: the space before the word goes with it.
    for (pugi::xml_node before = e.previous_sibling(); before; before = before.previous_sibling()) {
      if (before.type() == pugi::node_element) {
        if (LocalName(before) == "SP") parent.remove_child(before);
        break;
      }
    }
    parent.remove_child(e);
  }
  // What comes before the root (declaration, doctype, comments) as it was,
  // byte for byte; then the root as the parser holds it.
  const pugi::xml_document& doc = *book.documents.front();
  const std::ptrdiff_t root = document_xml::ElementStart(doc.document_element());
  std::ostringstream stream;
  // (A UTF-16 file's offsets are not its bytes': it is written whole, in UTF-8.)
  const bool utf8 = !bytes.starts_with("\xFF\xFE") && !bytes.starts_with("\xFE\xFF") &&
                    (bytes.size() < 2 || (bytes[0] != '\0' && bytes[1] != '\0'));
  if (utf8 && root >= 0 && static_cast<std::size_t>(root) <= bytes.size()) {
    stream << bytes.substr(0, static_cast<std::size_t>(root));
    doc.document_element().print(stream, "", pugi::format_raw, pugi::encoding_utf8);
    if (bytes.ends_with('\n')) stream << '\n';
  } else {
    // Written in UTF-8, its declaration says so.
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
      if (n.type() == pugi::node_declaration && n.attribute("encoding")) n.attribute("encoding").set_value("UTF-8");
    doc.save(stream, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  }
  *out = stream.str();
  // HTML's entities, which the parser kept as text, back as they were.
  for (const std::string_view entity : {"shy;", "nbsp;"}) {
    const std::string from = "&amp;" + std::string(entity);
    for (std::size_t at = out->find(from); at != std::string::npos; at = out->find(from, at + 1))
      out->replace(at, from.size(), "&" + std::string(entity));
  }
  return Status::Ok();
}

Status WriteCorrectedPageFile(const std::string& page_file, const std::vector<OcrFix>& fixes, const std::string& copy) {
  std::error_code error;
  if (copy == page_file || std::filesystem::equivalent(copy, page_file, error)) {
    return Status::Error(msg::kCorrectedCopyIsOriginal.str() + document_xml::Quoted(page_file));
  }
  std::string bytes;
  if (Status s = document_xml::ReadDocumentBytesOf(page_file, &bytes); !s.ok()) return s;
  std::string out;
  if (Status s = CorrectedPageBytes(bytes, page_file, fixes, &out); !s.ok()) return s;
  const std::string temporary = copy + ".tmp";
  {
    std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    f.close();
    if (!f) {
      const int err = errno != 0 ? errno : EIO;
      std::remove(temporary.c_str());
      return Status::Error(FileErrorText(msg::kCannotWriteFile, copy, err));
    }
  }
  if (std::rename(temporary.c_str(), copy.c_str()) != 0) {
    const int err = errno;
    std::remove(temporary.c_str());
    return Status::Error(FileErrorText(msg::kCannotWriteFile, copy, err));
  }
  return Status::Ok();
}

std::string CorrectedCopyPath(const std::string& page_file) {
  const std::filesystem::path p(page_file);
  std::string stem = p.stem().string(), ext = p.extension().string();
  if (stem.ends_with(".page")) {  // "001.page.xml" -> "001.corrected.page.xml"
    stem.resize(stem.size() - 5);
    ext = ".page" + ext;
  }
  return (p.parent_path() / (stem + ".corrected" + ext)).string();
}

}  // namespace lumek
