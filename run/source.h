// The sources a check run reads its lines from: the interface every source
// (text file, document file, the open document) offers the run, and the
// text-file source.
#ifndef LUMEK_RUN_SOURCE_H_
#define LUMEK_RUN_SOURCE_H_

#include <cstdint>
#include <functional>
#include <fstream>
#include <memory>
#include <span>
#include <string>

#include "run/layout_marks.h"
#include "run/source_line.h"
#include "support/offset_map.h"
#include "support/status.h"
#include "support/text_encoding.h"
#include "support/text_lines.h"

namespace lumek {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // Opens the source and puts its line count in *line_count; the failure
  // names the reason in the user's words.
  virtual Status Open(std::int64_t* line_count) = 0;
  // The next line, as the source holds it (before NormalizeTypography);
  // false at the end, or on a failure, which then leaves status() failed.
  virtual bool Next(std::string* line) = 0;
  // Releases the source; called on every way out of the run.
  virtual void Close() = 0;
  // The failure that ended Next; ok otherwise.
  const Status& status() const { return status_; }

  // The line last returned by Next as it was read, in UTF-8, for a source
  // whose lines are not simply Windows-1251 bytes as read (another
  // encoding, characters Windows-1251 cannot hold); null when converting
  // Next's line to UTF-8 gives it.
  virtual const std::string* LineAsReadUtf8() const { return nullptr; }
  // For each byte of the line last returned by Next, the 0-based character
  // (code point) of the line as read it came from; null when one to one.
  virtual const OffsetMap* ColumnsAsRead() const { return nullptr; }
  // Whether Next's lines may hold kStandIn (support/text_encoding.h) for a
  // character Windows-1251 cannot hold: the classic report then writes
  // that byte as '?'. False for Windows-1251 text, whose own bytes stay.
  virtual bool HoldsStandIns() const { return false; }
  // Where the line last returned by Next stands besides its number (its
  // part, its XML position; a page and a box for a recognised text), as
  // far as the source knows; the run sets the line's number.
  virtual LineOrigin Origin() const { return {}; }
  // How many of the source's own lines the lines Next returned so far
  // hold, for a source that joins several into one (paragraphs of a
  // hard-wrapped text); 0: one each, the run counts them.
  virtual std::int64_t LinesRead() const { return 0; }
  // The spans of the line last returned by Next that are references to
  // notes (a footnote's number in the text), in ascending order; none by
  // default.
  virtual std::span<const ByteSpan> NoteReferences() const { return {}; }
  // Whether the line last returned by Next is for the modern outputs only
  // (a document's note): the classic report, its counts and the appendix
  // pass over it. Such lines come after all the others.
  virtual bool ForModernOutputsOnly() const { return false; }
  // What an opened source reads, for outputs that name it (UTF-8): the open
  // document's file, or its title when it was never saved; empty when the
  // run's options name it already (a file).
  virtual std::string Name() const { return {}; }

  // Whether Open first has an office convert the file (seconds, not
  // milliseconds): the run shows RunPhase::kConverting meanwhile.
  virtual bool Converts() const { return false; }
  // Told before Open whether the run takes lines ForModernOutputsOnly (it
  // does not when only the classic report is written): a source whose
  // such lines cost time to read (the open document's notes) may then give
  // none.
  void SetModernOnlyLinesWanted(bool wanted) { modern_only_lines_wanted_ = wanted; }

  // Asked now and then while Open waits on something slow (the office);
  // true gives up: Open then fails and stopped() is true.
  void SetStopQuestion(std::function<bool()> question) { stop_question_ = std::move(question); }
  bool stopped() const { return stopped_; }

 protected:
  Status status_;
  std::function<bool()> stop_question_;
  bool stopped_ = false;
  bool modern_only_lines_wanted_ = true;
};

// Asked when a line cannot be read for a while (the open document's
// paragraph): true tries the same line again, false ends the source.
using RetryQuestion = std::function<bool()>;

class FdReadBuffer;

// Standard input as a text: its encoding detected on its first megabyte (a
// BOM; else UTF-8 when that is valid UTF-8, ASCII alone included, else
// DetectCyrillicEncoding: Windows-1251, KOI8-R or CP866) unless given, and
// its line ends too (CR when that megabyte has CRs and no LF). stream() gives Windows-1251 bytes as they
// came, or UTF-8 (utf8()) for every other encoding; an invalid UTF-8
// sequence later ends the stream and leaves status() failed.
class StandardInputText {
 public:
  explicit StandardInputText(TextEncoding encoding, int fd = 0);
  ~StandardInputText();
  StandardInputText(const StandardInputText&) = delete;  // holds the stream's buffers
  StandardInputText& operator=(const StandardInputText&) = delete;

  // Reads the sample and decides; a failed read or an invalid sample of a
  // text given as UTF-8 fails.
  Status Open();
  std::istream& stream() { return *stream_; }
  bool utf8() const { return encoding_ != TextEncoding::kCp1251; }
  TextEncoding encoding() const { return encoding_; }
  // kCr when the first megabyte has a CR and no LF (an old Mac text).
  LineEnds line_ends() const { return line_ends_; }
  // Failed after an invalid UTF-8 sequence or a failed read.
  Status status() const;
  // The first bytes read (a BOM included), at most 64 KB, for the verdict
  // whether this is a text at all (run/file_content.h).
  std::string_view head() const { return head_; }

 private:
  TextEncoding encoding_;
  std::string head_;
  LineEnds line_ends_ = LineEnds::kLf;
  int fd_;
  std::size_t bom_ = 0;
  std::unique_ptr<FdReadBuffer> buffer_;
  std::unique_ptr<Utf8Validator> validator_;
  std::unique_ptr<std::streambuf> decoder_;
  std::unique_ptr<std::istream> stream_;
};

// A text file read line by line (support/text_lines.h: LF or CR LF ends a
// line, a lone CR is dropped, Ctrl-Z at a line start ends the text; in a
// text with CRs and no LF, CR ends a line), in
// Windows-1251, UTF-8, UTF-16, KOI8-R or CP866 (support/text_encoding.h); lines in
// another encoding than Windows-1251 are put in form C and made Windows-1251
// with stand-ins. Open reads the file once to count its lines and detect
// its encoding on its whole content, then reads it again from its start;
// only the current line and a read buffer are held. The path "-" is
// standard input: read once, no line count (0), the encoding detected on
// its first megabyte; an invalid UTF-8 sequence after that ends the source.
class TextFileSource : public LineSource {
 public:
  // `path` is used unchanged (the operating system's bytes).
  explicit TextFileSource(std::string path, TextEncoding encoding = TextEncoding::kAuto);
  ~TextFileSource() override;

  TextFileSource(const TextFileSource&) = delete;  // owns an open file
  TextFileSource& operator=(const TextFileSource&) = delete;

  Status Open(std::int64_t* line_count) override;
  bool Next(std::string* line) override;
  void Close() override;
  const std::string* LineAsReadUtf8() const override { return converts_ ? &as_read_ : nullptr; }
  bool HoldsStandIns() const override { return converts_; }

  // The encoding the text was read in; after Open, never kAuto or kUtf16.
  TextEncoding encoding() const { return encoding_; }

 private:
  // Opens the file, skips `skip` bytes (a BOM), and a line reader on it,
  // through a decoder for UTF-16, KOI8-R and CP866.
  Status OpenReader(std::size_t skip);
  Status OpenStandardInput(std::int64_t* line_count);
  void MakeReader();
  void CloseReader();

  std::string path_;
  TextEncoding encoding_;
  LineEnds line_ends_ = LineEnds::kLf;  // kCr for a text with CRs and no LF
  bool converts_ = false;  // lines are UTF-8 made Windows-1251
  std::unique_ptr<FdReadBuffer> buffer_;
  std::unique_ptr<std::streambuf> decoder_;
  std::unique_ptr<std::istream> stream_;
  std::unique_ptr<TextLineReader> reader_;
  std::unique_ptr<StandardInputText> standard_input_;  // for "-"
  std::string raw_line_;
  std::string as_read_;
};

}  // namespace lumek

#endif  // LUMEK_RUN_SOURCE_H_
