// The outputs of findings: the sink every output of a run's findings is
// (the gnu and json streams, the comments of the annotated copy and of the
// open document), and the registry of the formats `--format` names, which
// the command line's choices, its help and the completion read.
#ifndef LUMEK_FRONT_OUTPUT_REGISTRY_H_
#define LUMEK_FRONT_OUTPUT_REGISTRY_H_

#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "run/check.h"
#include "run/options.h"
#include "run/source_line.h"
#include "spell/finding.h"

namespace lumek::front {

// Where the findings of a run go, apart from the host that watches and
// steers the run. Calls come on the run's thread.
class FindingSink {
 public:
  virtual ~FindingSink() = default;
  // The open document's name (UTF-8) once its source is open.
  virtual void SourceNamed(std::string_view /*name*/) {}
  // Before the run: the options it checks with (a page that names them).
  virtual void RunOptionsKnown(const RunOptions& /*options*/) {}
  // The findings of one source line, with places in code points of
  // `line.as_read`; `line.origin` says where it stands.
  virtual void LineFindings(const SourceLine& line, std::span<const Finding> findings) = 0;
  // Whether LineFindings is called for the lines without findings too
  // (with none), so that the sink has the whole text.
  virtual bool WantsEveryLine() const { return false; }
  // After the run: what closes one source's part of the output.
  virtual void Finish(const RunResult& /*result*/, double /*seconds*/) {}
  // The SHA-256 of the source's bytes (lowercase hex), before Finish; not
  // called when there is none (standard input, the open document).
  virtual void SourceDigest(std::string_view /*sha256*/) {}
  // A book of page files: each file as named and the SHA-256 of its bytes
  // (empty when unreadable), in the book's order, before Finish.
  virtual void SourceBook(std::span<const std::pair<std::string, std::string>> /*files*/) {}
  // The system's error number of a failed write of the sink's output (the
  // run stops then); 0 while every write succeeded.
  virtual int write_error() const { return 0; }
};

// One output format of `--format`.
struct OutputFormatInfo {
  std::string_view name;  // as --format takes it
  std::string_view help;  // UTF-8: what --help says of it
  // The sink that writes the format to `out`, naming the source `file`
  // (UTF-8); null for the classic report, which the run writes itself.
  std::unique_ptr<FindingSink> (*make)(std::ostream& out, std::string file);
  // Many files: what follows every file's part (json: the total); null
  // for none.
  void (*total)(std::ostream& out, std::span<const std::string> files, std::span<const RunResult> results);
  // The file ending a file of the format takes (the window's save dialog).
  std::string_view ending;
  // Many files: null for a format whose files' parts follow each other in
  // one stream. Else each file's output is a page of its own in the report
  // folder (its report's name with `ending` for ".doc"), and this writes an
  // index of them to `out`: the files, each one's page as a link from
  // where `out` lies (`pages`), and their results. The index goes to the
  // folder as "index" with `ending`, and to the findings' stream.
  void (*index)(std::ostream& out, std::span<const std::string> files, std::span<const std::string> pages,
                std::span<const RunResult> results) = nullptr;
};

// Every format, the classic report ("text", the default) first.
std::span<const OutputFormatInfo> OutputFormats();
// The format of that name; null when there is none.
const OutputFormatInfo* FindOutputFormat(std::string_view name);
// The formats' names, space-separated (the completion's values).
std::string OutputFormatNames();
// The help of --format (UTF-8): each format's name and help, then where
// the streams go.
std::string OutputFormatHelp();

}  // namespace lumek::front

#endif  // LUMEK_FRONT_OUTPUT_REGISTRY_H_
