// The paragraphs of a text whose lines are hard-wrapped (a scanned book's
// recognised text, a text of printed lines): the lines up to a blank line
// joined into one, so that the checks see a bracket or a quote that closes
// on the next line, and a word hyphenated at a line's end whole. Each
// paragraph keeps the lines it was made of, so that every place goes back
// to the file's own line and column (PiecesOf, run/source_line.h).
#ifndef LUMEK_RUN_PARAGRAPHS_H_
#define LUMEK_RUN_PARAGRAPHS_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/options.h"
#include "run/source.h"
#include "run/source_line.h"
#include "support/offset_map.h"

namespace lumek {

// Whether the lexicon knows a word (Windows-1251); null: no lexicon.
using KnowsWord = std::function<bool(std::string_view word)>;

// A paragraph holds at most this many lines, and no more bytes than this
// unless its first line alone has them; a longer run of lines without a
// blank one (a text that has none) is cut before the line that would go
// beyond, so that such a text costs what its lines cost and no paragraph
// meets the bound on a line's findings.
inline constexpr std::size_t kMaxParagraphLines = 1000;
inline constexpr std::size_t kMaxParagraphBytes = 64 * 1024;
// kAuto decides on the text's first lines: this many, or fewer when they
// hold this many bytes.
inline constexpr std::size_t kWrapSampleLines = 1000;
inline constexpr std::size_t kWrapSampleBytes = 1 << 20;

// Whether lines (Windows-1251, a text's first ones) show a hard-wrapped
// text whose paragraphs end at blank lines: at least 5 lines are followed
// by a line that is not blank ("continued"); the 90th percentile W of the
// continued lines' lengths (blanks at their ends left out) is 30 to 120
// characters, a printed line's width; at least 3 in 4 of them are at least
// 0.7 W long (only a paragraph's last line falls short); at least half of
// them are followed by a line that begins with a small letter or end in a
// hyphen after a letter (a sentence goes on across the line end); and the
// blocks of lines between blank lines hold 60 lines or fewer on average.
// A text of a paragraph per line fails on W, a poem or a list of short
// sentences on the small letters, a wrapped text without blank lines on
// the blocks.
bool LooksHardWrapped(std::span<const std::string_view> lines);

// One paragraph: the lines' text joined (Windows-1251, before typography),
// its line as read (UTF-8), the map between them and the lines it holds.
struct Paragraph {
  std::string text;
  std::string as_read;
  OffsetMap columns;              // byte of `text` -> code point of `as_read`
  std::vector<JoinedLine> lines;  // the source's lines, in order
  std::size_t as_read_chars = 0;  // code points of `as_read`
};

// Makes paragraphs of a source's lines, given one by one. With kBlank a
// paragraph is the lines up to a blank line (one of blanks and control
// characters only), which is a paragraph of its own; the lines are joined
// with one blank in place of the blanks around the line end, or with
// nothing where a line ends in a hyphen (or a soft hyphen) after a letter
// and the next line begins with a small letter: the hyphen stays when the
// lexicon knows the word with it and not without it ("северо-западный"),
// and goes otherwise (and always without a lexicon). With kLines each line
// is a paragraph; kAuto holds the first lines until LooksHardWrapped
// decides between the two.
class ParagraphJoiner {
 public:
  ParagraphJoiner(ParagraphMode mode, KnowsWord knows);

  // The source's next line (numbered from 1 in the order given): its
  // Windows-1251 bytes, its line as read (UTF-8; null: those bytes are
  // it) and where each byte came from in that (null: one to one).
  void Add(std::string_view text, const std::string* as_read = nullptr, const OffsetMap* columns = nullptr);
  // The source has ended.
  void End();
  // Moves the next finished paragraph to *out; false when none is ready
  // (until more lines come, or at all after End).
  bool Take(Paragraph* out);

  // kLines or kBlank once kAuto has decided; kAuto before.
  ParagraphMode mode() const { return mode_; }
  // How many line ends were joined at a hyphen so far.
  std::size_t hyphen_joins() const { return hyphen_joins_; }

 private:
  struct HeldLine {
    std::string text;
    std::string as_read;
    std::optional<OffsetMap> columns;
  };
  void Decide();
  void Place(std::string_view text, std::string_view as_read, const OffsetMap* columns);
  void Start(std::string_view text, std::string_view as_read, const OffsetMap* columns);
  void Join(std::string_view text, std::string_view as_read, const OffsetMap* columns);
  void Finish();
  // Whether the hyphen of a line end stays: `left` ends in it, `right`
  // begins with the word's rest.
  bool KeepsHyphen(std::string_view left, std::string_view right) const;

  ParagraphMode mode_;
  KnowsWord knows_;
  std::int64_t line_no_ = 0;
  std::vector<HeldLine> held_;  // kAuto's sample until it decides
  std::size_t held_bytes_ = 0;
  std::optional<Paragraph> building_;
  std::deque<Paragraph> ready_;
  std::size_t hyphen_joins_ = 0;
};

// A text source read as paragraphs: each Next gives one paragraph of the
// lines of `lines` (ParagraphJoiner), its line as read and its map, and
// Origin the lines it holds. Open gives the source's own line count.
class ParagraphSource : public LineSource {
 public:
  ParagraphSource(std::unique_ptr<LineSource> lines, ParagraphMode mode, KnowsWord knows);

  Status Open(std::int64_t* line_count) override { return lines_->Open(line_count); }
  bool Next(std::string* line) override;
  void Close() override { lines_->Close(); }
  const std::string* LineAsReadUtf8() const override { return &paragraph_.as_read; }
  const OffsetMap* ColumnsAsRead() const override { return &paragraph_.columns; }
  bool HoldsStandIns() const override { return lines_->HoldsStandIns(); }
  LineOrigin Origin() const override;
  std::int64_t LinesRead() const override { return lines_read_; }
  std::string Name() const override { return lines_->Name(); }

 private:
  std::unique_ptr<LineSource> lines_;
  ParagraphJoiner joiner_;
  Paragraph paragraph_;
  std::string line_;
  bool ended_ = false;
  std::int64_t lines_read_ = 0;
};

// The source a run reads: `source` itself, or for a text file and a mode
// other than kLines, `source` read as paragraphs.
std::unique_ptr<LineSource> WithParagraphs(std::unique_ptr<LineSource> source, ParagraphMode mode,
                                           KnowsWord knows);

}  // namespace lumek

#endif  // LUMEK_RUN_PARAGRAPHS_H_
