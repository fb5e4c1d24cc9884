// A scripted office application for the open-document source's tests: paragraphs in
// memory, failures on demand, and a log of the calls made.
#ifndef LUMEK_TESTS_FAKE_OFFICE_APP_H_
#define LUMEK_TESTS_FAKE_OFFICE_APP_H_

#include <string>
#include <vector>

#include "run/office_app.h"

namespace lumek::test {

class FakeOfficeApp : public OfficeApp {
 public:
  std::vector<std::u16string> paragraphs;
  // The document's notes, after its body: ParagraphText and the others
  // number their paragraphs on from the body's.
  struct Note {
    std::string division;  // "footnote 1"
    std::vector<std::u16string> paragraphs;
  };
  std::vector<Note> notes;
  std::string connect_error;  // non-empty: Connect fails with it
  std::string bind_error;     // non-empty: BindActiveDocument fails with it
  int failing_reads = 0;      // the next this many ParagraphText calls fail
  int unreadable_from = 0;    // non-zero: this paragraph and those after fail
  // "connect", "bind", "count", "text 3", "remove", "annotate 2", "select 2 19 9", "replace 2 23 1"
  std::vector<std::string> calls;
  std::vector<OfficeAnnotation> annotations;  // those added
  // Non-empty: the open documents ListDocuments gives; BindDocument logs
  // "bind N" and every document holds `paragraphs`.
  std::vector<OfficeDocument> documents;

  Status Connect() override {
    calls.push_back("connect");
    return connect_error.empty() ? Status::Ok() : Status::Error(connect_error);
  }
  Status BindActiveDocument() override {
    calls.push_back("bind");
    return bind_error.empty() ? Status::Ok() : Status::Error(bind_error);
  }
  Status ListDocuments(std::vector<OfficeDocument>* listed) override {
    if (documents.empty()) return OfficeApp::ListDocuments(listed);
    *listed = documents;
    return Status::Ok();
  }
  Status BindDocument(std::size_t index) override {
    if (documents.empty()) return BindActiveDocument();
    calls.push_back("bind " + std::to_string(index));
    return bind_error.empty() ? Status::Ok() : Status::Error(bind_error);
  }
  Status ParagraphCount(int* count) override {
    calls.push_back("count");
    *count = static_cast<int>(paragraphs.size());
    return Status::Ok();
  }
  int notes_asked = 0;  // Notes calls (not in `calls`)
  Status Notes(std::vector<OfficeNote>* listed) override {
    ++notes_asked;
    listed->clear();
    for (const Note& n : notes) listed->push_back({n.division, static_cast<int>(n.paragraphs.size())});
    return Status::Ok();
  }
  // Paragraph `index` (from 1) of the body and then the notes; null past them.
  std::u16string* Paragraph(int index) {
    if (index < 1) return nullptr;
    auto i = static_cast<std::size_t>(index - 1);
    if (i < paragraphs.size()) return &paragraphs[i];
    i -= paragraphs.size();
    for (Note& n : notes) {
      if (i < n.paragraphs.size()) return &n.paragraphs[i];
      i -= n.paragraphs.size();
    }
    return nullptr;
  }
  Status ParagraphText(int index, std::u16string* text) override {
    calls.push_back("text " + std::to_string(index));
    if (unreadable_from > 0 && index >= unreadable_from) return Status::Error("document closed");
    if (failing_reads > 0) {
      --failing_reads;
      return Status::Error("read failed");
    }
    if (Paragraph(index) == nullptr) return Status::Error("no such paragraph");
    *text = *Paragraph(index);
    return Status::Ok();
  }
  Status AddAnnotations(const std::vector<OfficeAnnotation>& added_now, int* added) override {
    calls.push_back("annotate " + std::to_string(added_now.size()));
    annotations.insert(annotations.end(), added_now.begin(), added_now.end());
    *added = static_cast<int>(added_now.size());
    return Status::Ok();
  }
  // Code points [begin, begin + length) of a paragraph as UTF-16 units.
  static std::size_t Unit(const std::u16string& text, int code_points) {
    std::size_t i = 0;
    for (int n = 0; n < code_points && i < text.size(); ++n)
      i += text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() ? 2 : 1;
    return i;
  }
  Status SelectText(int paragraph, int begin, int length) override {
    calls.push_back("select " + std::to_string(paragraph) + " " + std::to_string(begin) + " " +
                    std::to_string(length));
    if (Paragraph(paragraph) == nullptr) return Status::Error("no such paragraph");
    return Status::Ok();
  }
  Status ReplaceText(int paragraph, int begin, int length, const std::u16string& text) override {
    calls.push_back("replace " + std::to_string(paragraph) + " " + std::to_string(begin) + " " +
                    std::to_string(length));
    if (Paragraph(paragraph) == nullptr) return Status::Error("no such paragraph");
    std::u16string& p = *Paragraph(paragraph);
    const std::size_t from = Unit(p, begin);
    const std::size_t to = from + Unit(p.substr(from), length);
    p.replace(from, to - from, text);
    return Status::Ok();
  }
  Status RemoveOwnAnnotations(int* removed) override {
    calls.push_back("remove");
    *removed = static_cast<int>(annotations.size());
    annotations.clear();
    return Status::Ok();
  }
};

}  // namespace lumek::test

#endif  // LUMEK_TESTS_FAKE_OFFICE_APP_H_
