// A large Windows-1251 text file checked in pieces, each piece a run of its
// own over a range of whole lines: the pieces' source, and the word lists
// of the pieces merged into those one run over the whole file files.
#ifndef LUMEK_RUN_FILE_PIECE_H_
#define LUMEK_RUN_FILE_PIECE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "run/line_checks.h"
#include "run/source.h"
#include "support/status.h"
#include "support/text_lines.h"

namespace lumek {

// Bytes [begin, end) of a file, `begin` the start of a line, read as
// TextFileSource reads a Windows-1251 text with LF line ends: each line
// ends at LF, every CR is dropped, a Ctrl-Z at a line's start ends the
// text. Not counted at Open (*line_count 0).
class FilePieceSource : public LineSource {
 public:
  // `ended_text`, when given, is set as EndedText when the source ends
  // (the source is the run's and gone when the caller looks).
  FilePieceSource(std::string path, std::uint64_t begin, std::uint64_t end, bool* ended_text = nullptr);
  ~FilePieceSource() override;

  FilePieceSource(const FilePieceSource&) = delete;  // owns an open file
  FilePieceSource& operator=(const FilePieceSource&) = delete;

  Status Open(std::int64_t* line_count) override;
  bool Next(std::string* line) override;
  void Close() override;
  // After the last line: whether a Ctrl-Z at a line's start ended the text
  // inside the range (the pieces after this one hold no line of it).
  bool EndedText() const { return ended_text_; }

 private:
  class RangeBuffer;
  std::string path_;
  std::uint64_t begin_, end_;
  std::unique_ptr<RangeBuffer> buffer_;
  std::unique_ptr<std::istream> stream_;
  std::unique_ptr<TextLineReader> reader_;
  bool ended_text_ = false;
  bool* ended_out_ = nullptr;
};

// Where the pieces of a file begin and end: at most `pieces` pieces as
// even as whole lines allow, each beginning at the start of a line (after
// an LF): 0, the start of each piece after the first, then the file's
// size. Fewer pieces when lines are longer than a piece: one when the file
// holds no LF after its first cut (a text whose lines end at CR has none
// at all); empty when the file cannot be read.
std::vector<std::uint64_t> PieceBounds(const std::string& path, unsigned pieces);

// Adds the word lists of the next piece of a text to those of the pieces
// before it, as one collection over both would have filed them: a word's
// first spelling stays, a word met in both is no longer met once, the
// lines and characters add up.
void MergeWordLists(RunWordLists&& next, RunWordLists* into);

}  // namespace lumek

#endif  // LUMEK_RUN_FILE_PIECE_H_
