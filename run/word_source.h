// The Word source of the check run: the document open in the word
// processor, one paragraph per line, read through a WordProcessor.
#ifndef LUMEK_RUN_WORD_SOURCE_H_
#define LUMEK_RUN_WORD_SOURCE_H_

#include <cstdint>
#include <string>

#include "run/check_run.h"
#include "run/host.h"
#include "run/source.h"
#include "run/word_processor.h"

namespace lumek {

class WordSource : public LineSource {
 public:
  // Both must outlive the source. The word processor's connection is the
  // caller's: it serves later runs and is never closed by the source.
  WordSource(WordProcessor& word, RunHost& host) : word_(word), host_(host) {}

  WordSource(const WordSource&) = delete;
  WordSource& operator=(const WordSource&) = delete;

  // Connects when not yet connected, binds the active document and takes its
  // paragraph count (LineCount); false with the first failing call's error.
  bool Open(std::int64_t* line_count) override;

  // The next paragraph in Windows-1251 ('?' for what it lacks) with its final
  // CR removed; false after the last one. A failing read asks the host the
  // "Пауза" question: OK reads the same paragraph again, Cancel ends the
  // source (false now and later, no error, nothing more asked of the word
  // processor).
  bool Next(std::string* line) override;

  // Nothing to release: the document stays bound until the next run.
  void Close() override {}

 private:
  WordProcessor& word_;
  RunHost& host_;
  int line_count_ = 0;
  int next_ = 1;  // the paragraph to read next
  bool ended_ = true;
};

// Makes the run's Word source on `word`, asking `host` the retry question;
// both must outlive the runs.
SourceFactory WordSourceFactory(WordProcessor& word, RunHost& host);

}  // namespace lumek

#endif  // LUMEK_RUN_WORD_SOURCE_H_
