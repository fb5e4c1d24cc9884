// The word processor as the Word source sees it: exactly the operations of
// Word's automation model the source uses, behind one small interface so the
// source can be tried with a fake. Every call succeeds or fails with an error
// text (Windows-1251); implementations never throw. Paragraphs count from 1.
#ifndef LUMEK_RUN_WORD_PROCESSOR_H_
#define LUMEK_RUN_WORD_PROCESSOR_H_

#include <string>
#include <utility>

namespace lumek {

// Success, or a failure with its text.
class WordStatus {
 public:
  static WordStatus Ok() { return WordStatus(); }
  static WordStatus Error(std::string text) {
    WordStatus s;
    s.failed_ = true;
    s.error_ = std::move(text);
    return s;
  }
  bool ok() const { return !failed_; }
  // Windows-1251; empty on success.
  const std::string& error() const { return error_; }

 private:
  bool failed_ = false;
  std::string error_;
};

class WordProcessor {
 public:
  virtual ~WordProcessor() = default;

  // Attaches to the running word processor, or starts one when none runs;
  // never asks it to quit. Once made, the connection serves later calls.
  virtual WordStatus Connect() = 0;
  // Binds the word processor's active document, replacing the one bound
  // before; fails with "Нет открытого документа" when none is open.
  virtual WordStatus BindActiveDocument() = 0;
  // The paragraph count of the bound document.
  virtual WordStatus ParagraphCount(int* count) = 0;
  // The text of paragraph `index` of the bound document in UTF-16, as Word
  // gives it: a manual line break is 11, a tab 9; a final CR (Word's
  // paragraph mark) may be there or not.
  virtual WordStatus ParagraphText(int index, std::u16string* text) = 0;
};

}  // namespace lumek

#endif  // LUMEK_RUN_WORD_PROCESSOR_H_
