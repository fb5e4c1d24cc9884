#include "run/check_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "run/appendix.h"
#include "run/document_file.h"
#include "run/line_checks.h"
#include "run/line_step.h"
#include "run/word_collector.h"
#include "support/cp1251.h"
#include "support/messages.h"
#include "support/typography.h"

namespace lumek {
namespace {

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The question asked when the text file does not exist.
std::string MissingFileQuestion(const std::string& file_name) {
  std::string text;
  if (TrimControl(file_name).empty()) {
    text = msg::kFileNotGiven.str();
  } else {
    text = msg::kFilePrefix.str();
    text += '"';
    text += Utf8ToCp1251(file_name);
    text += '"';
    text += msg::kNotFoundSuffix.view();
  }
  text += '\r';
  text += msg::kChooseFileNow.view();
  return text;
}

// A source with no line, for a run whose options select no source button.
class EmptySource : public LineSource {
 public:
  bool Open(std::int64_t* line_count) override {
    *line_count = 0;
    return true;
  }
  bool Next(std::string*) override { return false; }
  void Close() override {}
};

}  // namespace

int ProgressPercent(std::int64_t line_no, std::int64_t line_count) {
  const std::int64_t scaled = line_no * 100;
  std::int64_t p = scaled / line_count;
  const std::int64_t twice_rest = 2 * (scaled % line_count);
  if (twice_rest > line_count || (twice_rest == line_count && p % 2 != 0)) ++p;
  return static_cast<int>(p);
}

std::string_view FindingContext(std::string_view context_text, std::string_view line) {
  if (context_text.empty()) return line;
  if (context_text.front() == ';') context_text.remove_prefix(std::min<std::size_t>(2, context_text.size()));
  return context_text;
}

CheckRun::CheckRun(RunHost& host, LineChecker& checker)
    : host_(host),
      checker_(checker),
      text_factory_([](const RunOptions& o) { return MakeFileSource(o.file_name); }) {}

void CheckRun::SetSourceFactory(SourceKind kind, SourceFactory factory) {
  if (kind == SourceKind::kTextFile) text_factory_ = std::move(factory);
  if (kind == SourceKind::kWordDocument) word_factory_ = std::move(factory);
}

RunResult CheckRun::Run(const RunOptions& given, ReportSink& sink) {
  RunOptions options = given;
  RunResult result;

  if (options.report_mode >= 1 && options.report_mode <= 3) checker_.SetReportMode(options.report_mode);
  checker_.SetCheckRepeats(options.check_repeats);
  checker_.SetDeep(options.deep);
  checker_.ResetText();
  if (!options.accept_file.empty()) checker_.Accept().Load(options.accept_file);
  if (std::string error = sink.Create(); !error.empty()) {
    host_.ShowCaptionMessage(msg::kCloseReport.view());
    result.outcome = RunOutcome::kNoReport;
    result.error = std::move(error);
    return result;
  }
  ReportWriter report(sink);
  const CharSet allowed = AllowedChars(options);

  // Ends a run that could not get going: the report is closed, left empty.
  const auto end_early = [&](RunOutcome outcome, std::string error) {
    sink.Close();
    result.outcome = outcome;
    result.error = std::move(error);
    return result;
  };

  std::unique_ptr<LineSource> source;
  switch (options.source_kind) {
    case SourceKind::kWordDocument:
      host_.SetCaption(msg::kConnecting.view());
      if (word_factory_) source = word_factory_(options);
      if (!source) {
        host_.ShowError(msg::kNoWordSource.view());
        return end_early(RunOutcome::kSourceFailed, msg::kNoWordSource.str());
      }
      break;
    case SourceKind::kTextFile:
      if (!FileExists(options.file_name)) {
        if (!host_.AskOkCancel(msg::kChooseFileCaption.view(), MissingFileQuestion(options.file_name))) {
          return end_early(RunOutcome::kNoFile, {});
        }
        if (std::string chosen = host_.ChooseFile(options.file_name); !chosen.empty()) {
          options.file_name = std::move(chosen);
        }
      }
      host_.SetCaption(msg::kOpening.view());
      source = text_factory_(options);
      break;
    case SourceKind::kNone:
      source = std::make_unique<EmptySource>();
      break;
  }

  std::int64_t line_count = 0;
  if (!source->Open(&line_count)) {
    host_.ShowError(source->error());
    source->Close();
    return end_early(RunOutcome::kSourceFailed, source->error());
  }

  std::int64_t problems = 0;
  host_.SetCaption(msg::kWorking.view());
  int last_percent = -1;
  std::int64_t line_no = 1;
  host_.SetRunning(true);

  // Ends a run after it started running: source and report closed, the
  // idle layout back. A failed write wins over the outcome asked for.
  const auto finish = [&](RunOutcome outcome, std::string error) {
    source->Close();
    std::string close_error = sink.Close();
    if (error.empty() && !report.error().empty()) error = report.error();
    if (error.empty() && !close_error.empty()) error = std::move(close_error);
    if (!error.empty() && outcome != RunOutcome::kSourceFailed) outcome = RunOutcome::kWriteFailed;
    if (!error.empty()) host_.ShowError(error);
    host_.SetRunning(false);
    result.outcome = outcome;
    result.error = std::move(error);
    result.lines_checked = line_no - 1;
    result.problem_count = problems;
    return result;
  };

  std::optional<WordCollector> words(std::in_place, options, /*background=*/true);
  CharSet document_chars;  // every character of every line, untrimmed
  std::string line;
  std::vector<std::string> check_lines;
  std::string out;
  LineStep step(options, allowed);
  while (source->Next(&line)) {
    host_.ProcessEvents();
    if (host_.StopRequested()) return finish(RunOutcome::kStopped, {});

    const bool checker_found = step.Check(checker_, line) > 0;
    document_chars.AddAll(step.normalized());
    const std::string_view trimmed = step.checked();
    if (checker_found) {
      out = checker_.ProblemText();
      out += '\t';
      out += FindingContext(checker_.ContextText(), trimmed);
      report.Line(out);
      ++problems;
    }
    check_lines.clear();
    step.RenderRunCheckLines(&check_lines);
    problems += step.RunCheckProblems();
    for (const Finding& f : step.findings()) ++result.counts_by_kind[static_cast<std::size_t>(f.kind)];
    words->Add(trimmed);
    for (const std::string& text : check_lines) report.Line(text);
    if (!report.error().empty()) return finish(RunOutcome::kWriteFailed, {});

    if (line_no % 10 == 0) {
      out = std::to_string(line_no);
      out += " / ";
      out += std::to_string(line_count);
      out += msg::kProblems.view();
      out += std::to_string(problems);
      host_.SetCaption(out);
    }
    // A file that grew after it was counted must not divide by zero.
    if (line_count > 0) {
      const int percent = ProgressPercent(line_no, line_count);
      if (percent > last_percent) {
        host_.SetApplicationTitle(std::to_string(percent) + std::string(msg::kCheckingTitle.view()));
        last_percent = percent;
      }
    }
    host_.Progress(line_no, line_count, problems, last_percent);
    ++line_no;
  }
  if (!source->error().empty()) return finish(RunOutcome::kSourceFailed, source->error());

  source->Close();
  RunWordLists& lists = words->Finish();
  lists.document_chars = document_chars;
  if (!WriteAppendix(lists, options, &report, [this] { host_.SetCaption(msg::kAppendixCaption.view()); })) {
    return finish(RunOutcome::kWriteFailed, {});
  }
  if (std::string error = sink.Close(); !error.empty()) return finish(RunOutcome::kWriteFailed, error);
  words.reset();  // the lists are released before the report is shown, as on every way out

  host_.SetCaption(msg::kOpeningReport.view());
  host_.ProcessEvents();
  if (const std::string path = sink.path(); !path.empty()) host_.OpenDocument(path);
  host_.ShowCaptionMessage(msg::kDone.view());
  host_.SetRunning(false);
  result.outcome = RunOutcome::kFinished;
  result.lines_checked = line_no - 1;
  result.problem_count = problems;
  return result;
}

}  // namespace lumek
