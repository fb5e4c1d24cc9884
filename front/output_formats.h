// The findings of a check run in the formats a reader acts on without the
// program: `gnu` (one "FILE:LINE:COLUMN: KIND: MESSAGE «FRAGMENT»" line per
// finding, the convention editors jump to) and `json` (JSON Lines: one
// object per finding, per appendix entry, then one summary object). Both
// are UTF-8 and quote the line as it was read, not as it was checked.
#ifndef LUMEK_FRONT_OUTPUT_FORMATS_H_
#define LUMEK_FRONT_OUTPUT_FORMATS_H_

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/check.h"
#include "spell/finding.h"

namespace lumek::front {

enum class OutputFormat { kText, kGnu, kJson };

// The version of the json lines' keys (docs/findings.md), in each summary.
inline constexpr int kFindingsSchema = 2;

// The longest context a JSON finding quotes, in characters.
inline constexpr std::size_t kMaxJsonContext = 200;

// The column of the character at 1-based code point `column` of the UTF-8
// `line` as the GNU Coding Standards count it: 1-based, tab stops every 8,
// each character as wide as the terminal shows it (wide East Asian
// characters 2, combining marks 0).
int GnuColumn(std::string_view line, int column);

// The code points [column, column + length) of the UTF-8 `line` (1-based),
// as UTF-8; empty when the place lies outside it.
std::string CharsAt(std::string_view line, int column, int length);

// The word (letters, digits and hyphens around the place) a finding at
// [column, column + length) of `line` sits in, UTF-8.
std::string WordAround(std::string_view line, int column, int length);

// The explanation of a finding, UTF-8: the kind's sentence, and for a
// dictionary hit the word it sits in.
std::string ExplainFinding(const Finding& finding, std::string_view line);

// The end-of-run summary for a person, UTF-8, several lines: lines checked,
// findings per kind, the report's path (when there is one) and the time.
std::string SummaryText(const RunResult& result, double seconds);

// An observer that writes each line's findings in `format` (gnu or json)
// to `out` and passes everything else to `inner`.
class FindingPrinter : public RunObserver {
 public:
  // `file` is the name findings give as their FILE (UTF-8).
  FindingPrinter(RunObserver& inner, OutputFormat format, std::string file, std::ostream& out);

  void PhaseChanged(RunPhase phase) override { inner_.PhaseChanged(phase); }
  void Progress(const RunProgress& progress) override { inner_.Progress(progress); }
  // A failed write to `out` stops the run: nothing after it would arrive.
  bool StopRequested() override { return write_failed() || inner_.StopRequested(); }
  bool RetryUnreadableParagraph() override { return inner_.RetryUnreadableParagraph(); }
  // The open document's name replaces `file` from here on.
  void SourceNamed(std::string_view name) override;
  bool WantsFindings() const override { return true; }
  void LineFindings(std::int64_t line_no, std::string_view line_as_read,
                    std::span<const Finding> findings) override;
  // The same for a line that may be a paragraph joined from several lines
  // of the source: each place is given in the source's own line (gnu: the
  // first piece of a place that spans a line end; json: `line`, `column`
  // and `length` of the first piece, and `pieces`, one per line, of such a
  // place).
  // A document's or a book's finding gets json's paragraph, part,
  // source_line and source_column, and in an FB2 file gnu's LINE and
  // COLUMN are those of its XML.
  void LineFindingsOn(const SourceLine& line, std::span<const Finding> findings) override;

  // After the run (json only): the series, the appendix entries, then the
  // summary object; then `out` is flushed.
  void Finish(const RunResult& result, double seconds);
  // The SHA-256 of the source's bytes (lowercase hex) for the summary;
  // none (null there) for standard input and the open document.
  void SetSourceDigest(std::string sha256) { sha256_ = std::move(sha256); }
  // A book's page files in order, each with its digest (empty: none).
  void SetBook(std::vector<std::pair<std::string, std::string>> files) { book_ = std::move(files); }

  // Whether a write to `out` failed (it is looked at after each line and
  // after Finish), and the system's error number then (EIO when it gave none).
  bool write_failed() const { return write_error_ != 0; }
  int write_error() const { return write_error_; }

 private:
  // A kind's texts as JSON strings, made at their first use.
  struct QuotedKind {
    std::string id, message, explanation;
  };
  const QuotedKind& KindJson(FindingKind kind);

  RunObserver& inner_;
  OutputFormat format_;
  std::string file_;
  std::string sha256_;
  std::vector<std::pair<std::string, std::string>> book_;
  std::string file_json_;  // file_ as a JSON string
  std::ostream& out_;
  std::array<QuotedKind, kFindingKindCount> kind_json_;
  std::string json_line_;  // one finding's line, its room kept from line to line
  SeriesIndex series_;     // json: the series of the findings so far
  int write_error_ = 0;

  void NoteWriteFailure();
  // LineFindings for `origin` (null: one line, `line_no`, of a text).
  void Print(std::int64_t line_no, std::string_view line_as_read, const LineOrigin* origin,
             std::span<const Finding> findings);
};

}  // namespace lumek::front

#endif  // LUMEK_FRONT_OUTPUT_FORMATS_H_
