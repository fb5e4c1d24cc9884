// The check run: reads a source line by line, checks every line with the
// line checker and the run's own checks, writes the report and its
// appendix, and keeps its host (window or terminal) informed through
// RunHost. It never prints and never knows which host it has.
#ifndef LUMEK_RUN_CHECK_RUN_H_
#define LUMEK_RUN_CHECK_RUN_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "run/host.h"
#include "run/options.h"
#include "run/report.h"
#include "run/source.h"
#include "spell/finding.h"
#include "spell/spell.h"

namespace lumek {

enum class RunOutcome {
  kFinished,      // the source ended: report with appendix, handed to the desktop
  kStopped,       // Stop: report with the lines so far, no appendix
  kNoReport,      // the report could not be created ("Закройте отчет.")
  kNoFile,        // the text file does not exist and the user did not go on
  kSourceFailed,  // the source could not be opened or read (ShowError told why)
  kWriteFailed,   // a report write failed (ShowError told why)
};

struct RunResult {
  RunOutcome outcome = RunOutcome::kFinished;
  // Windows-1251: why the report could not be created (kNoReport), or the
  // text ShowError was given (kSourceFailed, kWriteFailed).
  std::string error;
  std::int64_t lines_checked = 0;
  std::int64_t problem_count = 0;
  // The findings of the lines checked, by kind.
  KindCounts counts_by_kind{};
};

// Makes the source of a run; the options name the file or document.
using SourceFactory = std::function<std::unique_ptr<LineSource>(const RunOptions& options)>;

// The percentage of the title: line_no * 100 / line_count rounded to the
// nearest integer, halves to the even neighbour. line_count must be > 0.
int ProgressPercent(std::int64_t line_no, std::int64_t line_count);

// The context written after a line checker finding: the context text
// without its leading "; " (two characters removed when it begins with
// ";"), or the line itself when the context text is empty.
std::string_view FindingContext(std::string_view context_text, std::string_view line);

class CheckRun {
 public:
  // Both must outlive the run. The line checker is the program's one
  // checker: it keeps its dictionaries between runs; the run sets its
  // ReportMode and CheckRepeats.
  CheckRun(RunHost& host, LineChecker& checker);

  CheckRun(const CheckRun&) = delete;
  CheckRun& operator=(const CheckRun&) = delete;

  // Replaces how the source of a kind is made. By default the text file is
  // a TextFileSource, or a DocumentFileSource for a document's name, and no
  // Word source exists (a run on it fails with ShowError).
  void SetSourceFactory(SourceKind kind, SourceFactory factory);

  // One run, from the options taken at its start, into `report` (made anew).
  RunResult Run(const RunOptions& options, ReportSink& report);

 private:
  RunHost& host_;
  LineChecker& checker_;
  SourceFactory text_factory_;
  SourceFactory word_factory_;
};

}  // namespace lumek

#endif  // LUMEK_RUN_CHECK_RUN_H_
