#include "run/check.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "run/appendix.h"
#include "run/document_file.h"
#include "run/line_checks.h"
#include "run/line_step.h"
#include "run/office_document_source.h"
#include "run/paragraphs.h"
#include "run/word_collector.h"
#include "spell/suggest.h"
#include "support/cp1251.h"
#include "support/messages.h"
#include "support/typography.h"

namespace lumek {
namespace {

// A source with no line, for a run whose options select no source button.
class EmptySource : public LineSource {
 public:
  Status Open(std::int64_t* line_count) override {
    *line_count = 0;
    return Status::Ok();
  }
  bool Next(std::string*) override { return false; }
  void Close() override {}
};

}  // namespace

std::string_view FindingContext(std::string_view context_text, std::string_view line) {
  if (context_text.empty()) return line;
  if (context_text.front() == ';') context_text.remove_prefix(std::min<std::size_t>(2, context_text.size()));
  return context_text;
}

bool TextFileMissing(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode);
}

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

CheckRun::CheckRun(LineChecker& checker, ReportSink& report)
    : checker_(checker),
      sink_(report),
      text_factory_([](const RunOptions& o, RetryQuestion) { return MakeFileSource(o.file_name, o.encoding); }) {}

CheckRun::~CheckRun() {
  // A report made but never taken by a run leaves the previous one as it was.
  if (report_created_ && !report_closed_) sink_.Discard();
}

void CheckRun::SetSourceFactory(SourceKind kind, SourceFactory factory) {
  if (kind == SourceKind::kTextFile) text_factory_ = std::move(factory);
  if (kind == SourceKind::kOpenDocument) document_factory_ = std::move(factory);
}

Status CheckRun::CreateReport() {
  Status s = sink_.Create();
  report_created_ = s.ok();
  return s;
}

RunResult CheckRun::Run(const RunOptions& options, RunHost& host, LineSink* sink) {
  RunResult result;
  result.report_path = sink_.path();

  if (options.report_mode != ReportMode::kNone) checker_.SetReportMode(static_cast<int>(options.report_mode));
  checker_.SetCheckRepeats(options.check_repeats);
  checker_.SetDeep(options.deep);
  checker_.ResetText();
  if (!report_created_) {
    if (Status s = CreateReport(); !s.ok()) {
      result.outcome = RunOutcome::kNoReport;
      result.status = Status::Error(msg::kCloseReport.str(), s.message());
      return result;
    }
  }
  ReportWriter report(sink_);
  const CharSet allowed = AllowedChars(options);

  KindCounts kind_counts{};
  std::int64_t finding_count = 0;
  // Ends a run: the report put in place, or, when the source failed or a
  // write did, discarded so that the previous report stays whole (a failed
  // write or close wins over the outcome asked for, unless the source
  // failed first).
  const auto finish = [&](RunOutcome outcome, Status status, std::int64_t lines, std::int64_t problems) {
    Status closed;
    if (outcome == RunOutcome::kSourceFailed || !report.status().ok()) {
      sink_.Discard();
    } else {
      closed = sink_.Close();
    }
    report_closed_ = true;
    if (status.ok() && !report.status().ok()) status = report.status();
    if (status.ok() && !closed.ok()) status = std::move(closed);
    if (!status.ok() && outcome != RunOutcome::kSourceFailed) outcome = RunOutcome::kWriteFailed;
    result.outcome = outcome;
    result.status = std::move(status);
    result.lines_checked = lines;
    result.problem_count = problems;
    result.finding_count = finding_count;
    for (std::size_t k = 0; k < kFindingKindCount; ++k)
      if (kind_counts[k] > 0) result.counts_by_kind[std::string(KindId(static_cast<FindingKind>(k)))] = kind_counts[k];
    return result;
  };

  // The accepted words are those of the list as it is now: a word taken out
  // of the file since the last run is no longer accepted.
  if (options.accept_file.empty()) {
    checker_.Accept().Clear();
  } else if (Status s = checker_.Accept().Load(options.accept_file); !s.ok()) {
    checker_.Accept().Clear();
    return finish(RunOutcome::kSourceFailed, std::move(s), 0, 0);
  }

  std::unique_ptr<LineSource> source;
  // A word hyphenated at a line's end keeps its hyphen when the deep mode's
  // lexicon knows it so.
  const KnowsWord knows_word = [this](std::string_view word) { return checker_.LexiconKnows(word); };
  const RetryQuestion retry = [&host] { return host.RetryUnreadableParagraph(); };
  switch (options.source_kind) {
    case SourceKind::kOpenDocument:
      host.PhaseChanged(RunPhase::kConnecting);
      if (document_factory_) {
        source = document_factory_(options, retry);
      } else if (office_ != nullptr) {
        source = std::make_unique<OfficeDocumentSource>(*office_, retry, OwnFiles{sink_.path(), options.data_folder});
      }
      if (!source) return finish(RunOutcome::kSourceFailed, Status::Error(msg::kNoWordSource.str()), 0, 0);
      break;
    case SourceKind::kTextFile:
      host.PhaseChanged(RunPhase::kOpening);
      source = WithParagraphs(text_factory_(options, retry), options.paragraphs, knows_word);
      break;
    case SourceKind::kNone:
      source = std::make_unique<EmptySource>();
      break;
  }

  const auto stop_question = [&host] { return host.StopRequested(); };
  source->SetStopQuestion(stop_question);
  source->SetModernOnlyLinesWanted(sink != nullptr && sink->WantsFindings());
  if (source->Converts()) host.PhaseChanged(RunPhase::kConverting);
  std::int64_t line_count = 0;
  if (Status s = source->Open(&line_count); !s.ok()) {
    source->Close();
    if (source->stopped()) return finish(RunOutcome::kStopped, Status::Ok(), 0, 0);
    return finish(RunOutcome::kSourceFailed, std::move(s), 0, 0);
  }

  if (const std::string name = source->Name(); !name.empty() && sink != nullptr) sink->SourceNamed(name);
  if (source->HoldsStandIns()) report.WriteStandInsAsQuestionMarks();
  host.PhaseChanged(RunPhase::kRunning);
  RunProgress progress;
  progress.line_count = line_count;
  std::optional<WordCollector> words(std::in_place, options, /*background=*/word_thread_, word_budget_);
  const bool wants_findings = sink != nullptr && sink->WantsFindings();
  if (wants_findings) words->TrackWords();
  const bool every_line = wants_findings && sink->WantsEveryLine();
  std::vector<std::string> check_lines;
  LineStep step(options, allowed);
  // The outputs that take findings get every finding, merged per damage;
  // the classic report alone keeps the checker's early stops.
  checker_.SetEveryFinding(wants_findings);
  step.SetEveryFinding(wants_findings);
  // The classic report alone needs the checker's findings only counted.
  step.SetCheckerFindingsCountedOnly(!wants_findings);
  // Replacements for the outputs that take findings, checked against the
  // lexicon, with one run's caches and budget.
  std::optional<Suggester> suggester;
  if (wants_findings && options.replacements) {
    Status loaded;
    const SuggestData& data = checker_.Suggestions(&loaded);
    if (!loaded.ok()) {
      source->Close();
      return finish(RunOutcome::kSourceFailed, std::move(loaded), 0, 0);
    }
    SuggestBudget budget;
    budget.hunspell = options.hunspell_suggestions;
    suggester.emplace(data, checker_.SuggestionLexicon(), budget);
    step.SetSuggester(&*suggester);
  }
  // A file can be read twice: the deep mode counts its words first, so that
  // a word the text has more than once (a name, a term) is not reported.
  // Standard input and the open document are counted as they are checked.
  if (options.deep && options.source_kind == SourceKind::kTextFile && options.file_name != "-") {
    std::unique_ptr<LineSource> counting =
        WithParagraphs(text_factory_(options, retry), options.paragraphs, knows_word);
    std::int64_t counted_lines = 0;
    if (counting != nullptr) counting->SetStopQuestion(stop_question);
    if (counting != nullptr && counting->Open(&counted_lines).ok()) {
      std::string text_line;
      while (counting->Next(&text_line)) {
        if (host.StopRequested()) {
          counting->Close();
          source->Close();
          return finish(RunOutcome::kStopped, Status::Ok(), 0, 0);
        }
        step.CountWords(checker_, text_line, counting->ColumnsAsRead(), counting->LineAsReadUtf8(),
                        counting->NoteReferences());
      }
    }
    if (counting != nullptr) counting->Close();
  }
  // The checks of one line as read and their report lines; returns the
  // problems counted.
  std::string line_utf8;
  Findings with_low;  // a line's findings with its low-confidence words (--min-confidence)
  // `classic` false: a line for the modern outputs only (a document's note),
  // which writes no report line and files no word.
  const auto check_line = [&](std::string_view line, std::int64_t line_no, bool classic) {
    std::int64_t problems = 0;
    const int checked =
        step.Check(checker_, line, source->ColumnsAsRead(), source->LineAsReadUtf8(), source->NoteReferences());
    const std::string_view trimmed = step.checked();
    if (!classic) {
      // Only what the modern outputs take.
    } else if (checked > 0) {
      report.Line(checker_.ProblemText(), "\t", FindingContext(checker_.ContextText(), trimmed));
      ++problems;
    } else if (checked == kDictionaryFailure) {
      if (!result.dictionaries_failed) host.DictionariesFailed(checker_.DictionaryStatus());
      result.dictionaries_failed = true;
    }
    check_lines.clear();
    if (classic) {
      step.RenderRunCheckLines(&check_lines);
      problems += step.RunCheckProblems();
    }
    if (!wants_findings) {
      finding_count += step.AddCounts(&kind_counts);
    } else {
      // A page file's words the engine was unsure of are findings too,
      // merged with those their places overlap.
      const Findings* findings = &step.merged();
      std::optional<LineOrigin> origin;
      if (options.min_confidence > 0) {
        origin = source->Origin();
        with_low.clear();
        for (const PageWord& w : origin->words) {
          if (!w.confidence || *w.confidence >= options.min_confidence || w.length == 0) continue;
          Finding f;
          f.kind = FindingKind::kLowConfidence;
          f.column = static_cast<int>(w.start) + 1;
          f.length = static_cast<int>(w.length);
          f.classic = false;
          with_low.push_back(std::move(f));
        }
        if (!with_low.empty()) {
          with_low.insert(with_low.begin(), step.merged().begin(), step.merged().end());
          MergeOverlapping(&with_low);
          findings = &with_low;
        }
      }
      if (!findings->empty() || every_line) {
        // A merged finding counts once in the total and once for each of its kinds.
        for (const Finding& f : *findings)
          for (const FindingKind kind : KindsOf(f)) ++kind_counts[static_cast<std::size_t>(kind)];
        finding_count += static_cast<std::int64_t>(findings->size());
        const std::string* as_read = source->LineAsReadUtf8();
        if (as_read == nullptr) line_utf8 = Cp1251ToUtf8(line);
        SourceLine value{line, as_read != nullptr ? std::string_view(*as_read) : std::string_view(line_utf8),
                         source->ColumnsAsRead(), origin ? std::move(*origin) : source->Origin()};
        if (value.origin.line_no == 0) value.origin.line_no = line_no;
        sink->LineFindingsOn(value, *findings);
      }
    }
    if (!classic) return problems;
    // A paragraph's words are found on the source's line it begins on.
    words->Add(trimmed, source->LinesRead() > 0 ? source->Origin().line_no : 0);
    for (const std::string& text : check_lines) report.Line(text);
    return problems;
  };

  CharTally document_chars;  // every character of every line, untrimmed
  std::string line;
  std::int64_t line_no = 1;
  // The source's lines checked, when its lines are paragraphs of several.
  const auto lines_done = [&](std::int64_t lines) { return source->LinesRead() > 0 ? source->LinesRead() : lines; };
  std::int64_t lines_checked = 0;
  std::int64_t modern_only_lines = 0;  // numbered after the others, not counted as checked
  while (source->Next(&line)) {
    if (host.StopRequested()) {
      source->Close();
      return finish(RunOutcome::kStopped, Status::Ok(), lines_checked, progress.problems);
    }
    if (source->ForModernOutputsOnly()) {
      if (wants_findings) check_line(line, line_no, /*classic=*/false);
      ++modern_only_lines;
      ++line_no;
      continue;
    }

    progress.problems += check_line(line, line_no, /*classic=*/true);
    document_chars.AddAll(step.normalized());
    if (!report.status().ok()) {
      source->Close();
      return finish(RunOutcome::kWriteFailed, Status::Ok(), lines_done(line_no - 1), progress.problems);
    }

    lines_checked = lines_done(line_no);
    progress.line_no = lines_checked;
    host.Progress(progress);
    ++line_no;
  }
  source->Close();
  line_no -= modern_only_lines;
  if (!source->status().ok()) {
    return finish(RunOutcome::kSourceFailed, source->status(), lines_done(line_no - 1), progress.problems);
  }

  RunWordLists& lists = words->Finish();
  lists.document_chars = document_chars.ToSet();
  if (lists_out_ != nullptr) {  // a piece of a text: the appendix is the whole text's
    *lists_out_ = std::move(lists);
    words.reset();
    return finish(RunOutcome::kFinished, Status::Ok(), line_no - 1, progress.problems);
  }
  const bool written =
      WriteAppendix(lists, options, &report, [&host] { host.PhaseChanged(RunPhase::kAppendix); });
  if (written && wants_findings) result.appendix = AppendixEntries(lists, options);
  words.reset();  // the lists are released before the report is shown, as on every way out
  return finish(written ? RunOutcome::kFinished : RunOutcome::kWriteFailed, Status::Ok(), lines_done(line_no - 1),
                progress.problems);
}

}  // namespace lumek
