// Reading text files line by line the way all of the program's text files
// (texts to check, dictionaries) are read: a line ends at LF; every CR is
// dropped (the one before LF and a lone one alike); a Ctrl-Z (26) at the
// start of a line ends the file, inside a line it is an ordinary character;
// the last line needs no line end. A text with no LF at all (old Mac files)
// is read with LineEnds::kCr: its lines end at CR.
#ifndef LUMEK_SUPPORT_TEXT_LINES_H_
#define LUMEK_SUPPORT_TEXT_LINES_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace lumek {

enum class LineEnds {
  kLf,  // LF ends a line, every CR is dropped
  kCr,  // CR ends a line, and so does LF; CR LF is one line end
};

class TextLineReader {
 public:
  // Reads from `in`, which must outlive the reader.
  explicit TextLineReader(std::istream& in, LineEnds ends = LineEnds::kLf);

  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // Puts the next line in *line and returns true, or returns false at the
  // end of the text (or after a read error: see failed()).
  bool Next(std::string* line);
  // Passes over the next line as Next would deliver it, without copying it;
  // false at the end, as Next. For counting lines.
  bool Skip();

  // The most one line may hold: a line still without its end after this
  // many bytes (CRs included; at most one read of 64 KiB more is taken) is
  // not read on. 64 MiB.
  static constexpr std::size_t kMaxLineBytes = std::size_t{64} << 20;
  // True when a line passed the bound: reading stopped inside it, Next
  // gave what had been read of it, the text ends there, and failed() is true.
  bool too_long() const { return too_long_; }
  // The 1-based number of the line that Next or Skip read last (or tried to).
  std::int64_t line_number() const { return line_number_; }
  // Another bound than kMaxLineBytes (for tests).
  void set_max_line_bytes(std::size_t bytes) { max_line_bytes_ = bytes; }

  // True when a Ctrl-Z at the start of a line ended the text.
  bool ended_at_ctrl_z() const { return ended_; }
  // True when the stream reported an error other than its end.
  bool failed() const { return failed_; }
  // After reading with kLf to the end: whether the text read had a CR but
  // no LF, so that its lines end at CR.
  bool CrOnly() const { return saw_cr_ && !saw_lf_; }

 private:
  // Notes that the next line starts at pos_.
  void BeginLine();
  // Whether the line being read holds more than the bound; asked before
  // each read, so that a line without an end is not read on.
  bool PastLineBound();
  bool Fill();
  // Whether a line starts here: false at the end of the text or at a Ctrl-Z
  // that begins a line.
  bool LineStarts();
  // With kCr: the end of the next line in [pos_, end_), or null.
  const char* FindCrLineEnd() const;
  // With kCr: takes the line end at *end (pos_ points past it after).
  void TakeCrLineEnd(const char* end);

  std::istream& in_;
  LineEnds ends_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t consumed_ = 0;    // bytes of the stream before buffer_
  std::uint64_t line_begin_ = 0;  // where the line being read starts in the stream
  std::int64_t line_number_ = 0;
  std::size_t max_line_bytes_ = kMaxLineBytes;
  bool too_long_ = false;
  bool eof_ = false;
  bool ended_ = false;  // Ctrl-Z seen at a line start
  bool failed_ = false;
  bool lf_due_ = false;  // kCr: a CR ended the last line; an LF right after it belongs to it
  bool saw_cr_ = false;
  bool saw_lf_ = false;
};

}  // namespace lumek

#endif  // LUMEK_SUPPORT_TEXT_LINES_H_
