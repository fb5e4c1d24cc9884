// A scripted word processor for the Word source's tests: paragraphs in
// memory, failures on demand, and a log of the calls made.
#ifndef LUMEK_TESTS_FAKE_WORD_PROCESSOR_H_
#define LUMEK_TESTS_FAKE_WORD_PROCESSOR_H_

#include <string>
#include <vector>

#include "run/word_processor.h"

namespace lumek::test {

class FakeWordProcessor : public WordProcessor {
 public:
  std::vector<std::u16string> paragraphs;
  std::string connect_error;  // non-empty: Connect fails with it
  std::string bind_error;     // non-empty: BindActiveDocument fails with it
  int failing_reads = 0;      // the next this many ParagraphText calls fail
  int unreadable_from = 0;    // non-zero: this paragraph and those after fail
  std::vector<std::string> calls;  // "connect", "bind", "count", "text 3"

  WordStatus Connect() override {
    calls.push_back("connect");
    return connect_error.empty() ? WordStatus::Ok() : WordStatus::Error(connect_error);
  }
  WordStatus BindActiveDocument() override {
    calls.push_back("bind");
    return bind_error.empty() ? WordStatus::Ok() : WordStatus::Error(bind_error);
  }
  WordStatus ParagraphCount(int* count) override {
    calls.push_back("count");
    *count = static_cast<int>(paragraphs.size());
    return WordStatus::Ok();
  }
  WordStatus ParagraphText(int index, std::u16string* text) override {
    calls.push_back("text " + std::to_string(index));
    if (unreadable_from > 0 && index >= unreadable_from) return WordStatus::Error("document closed");
    if (failing_reads > 0) {
      --failing_reads;
      return WordStatus::Error("read failed");
    }
    if (index < 1 || index > static_cast<int>(paragraphs.size())) return WordStatus::Error("no such paragraph");
    *text = paragraphs[static_cast<std::size_t>(index - 1)];
    return WordStatus::Ok();
  }
};

}  // namespace lumek::test

#endif  // LUMEK_TESTS_FAKE_WORD_PROCESSOR_H_
