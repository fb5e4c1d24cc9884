// The Word source of the check run: the document open in the word
// processor, one paragraph per line, read through a WordProcessor.
#ifndef LUMEK_RUN_WORD_SOURCE_H_
#define LUMEK_RUN_WORD_SOURCE_H_

#include <string>

#include "run/host.h"
#include "run/word_processor.h"

namespace lumek {

class WordSource {
 public:
  // Both must outlive the source. The word processor's connection is the
  // caller's: it serves later runs.
  WordSource(WordProcessor& word, RunHost& host) : word_(word), host_(host) {}

  WordSource(const WordSource&) = delete;
  WordSource& operator=(const WordSource&) = delete;

  // Connects when not yet connected, binds the active document and takes its
  // paragraph count (LineCount); the first failing call's error otherwise.
  WordStatus Open(int* line_count);

  // The next paragraph in Windows-1251 ('?' for what it lacks) with its final
  // CR removed; false after the last one. A failing read asks the host the
  // "Пауза" question: OK reads the same paragraph again, Cancel ends the
  // source (false now and later, with nothing more asked of the word processor).
  bool ReadNextLine(std::string* line);

 private:
  WordProcessor& word_;
  RunHost& host_;
  int line_count_ = 0;
  int next_ = 1;  // the paragraph to read next
  bool ended_ = false;
};

}  // namespace lumek

#endif  // LUMEK_RUN_WORD_SOURCE_H_
