#include "run/check.h"

#include "front/captions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include <memory>
#include <string>
#include <vector>

#include "run/line_step.h"
#include "spell/lexicon.h"
#include "tests/run_fakes.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::FakeObserver;
using test::MakeTempFolder;
using test::MemorySink;
using test::U;
using test::W;
using test::WriteFile;

const std::string kDictFolder = std::string(LUMEK_TESTDATA) + "/check/dict/";

// The report in UTF-8, split at CR LF (the text after the last CR LF, the
// character set line, is the last element).
std::vector<std::string> ReportLines(const std::string& bytes) {
  std::vector<std::string> lines;
  const std::string text = U(bytes);
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(text.substr(start, at - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

// The body: the report lines before the appendix's first empty line.
std::vector<std::string> Body(const std::string& bytes) {
  std::vector<std::string> lines = ReportLines(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i] == "Набор символов документа:") {
      lines.resize(i);
      break;
    }
  }
  return lines;
}

class CheckRunTest : public ::testing::Test {
 protected:
  CheckRunTest() : checker_(kDictFolder) {}

  // Options for a text file holding `utf8_lines`, each ended by CR LF.
  RunOptions TextFile(const std::vector<std::string>& utf8_lines) {
    std::string bytes;
    for (const std::string& l : utf8_lines) bytes += W(l) + "\r\n";
    const std::string path = MakeTempFolder() + "text.txt";
    WriteFile(path, bytes);
    RunOptions options;
    options.source_kind = SourceKind::kTextFile;
    options.file_name = path;
    return options;
  }

  RunResult Run(const RunOptions& options) {
    CheckRun run(checker_, sink_);
    return run.Run(options, host_);
  }

  FakeObserver host_;
  MemorySink sink_;
  LineChecker checker_;
};

TEST(FindingContext, Rows) {
  struct Row {
    const char* context;
    const char* expected;
  };
  const Row rows[] = {
      {"; масву", "масву"}, {"; а; б", "а; б"}, {";x", ""}, {";", ""},
      {"целая строка", "целая строка"}, {"", "LINE"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.context);
    EXPECT_EQ(FindingContext(r.context, "LINE"), r.expected);
  }
}

TEST(ProgressPercent, RoundsHalvesToEven) {
  struct Row {
    std::int64_t line_no, line_count;
    int percent;
  };
  const Row rows[] = {
      {1, 1000, 0}, {1, 1, 100}, {1, 200, 0}, {5, 200, 2}, {7, 200, 4}, {13, 100, 13},
      {1, 3, 33},   {2, 3, 67},  {1, 8, 12},  {3, 8, 38},  {199, 200, 100}, {3, 2, 150},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.line_no) + "/" + std::to_string(r.line_count));
    EXPECT_EQ(ProgressPercent(r.line_no, r.line_count), r.percent);
  }
}

TEST(CaptionFor, PhasesAndProgress) {
  struct Row {
    const char* name;
    CaptionTexts texts;
    const char* caption;
    const char* title;
    bool message;
  };
  // The progress of one run of 1000 lines, line after line, and of one of 153.
  ProgressCaptions run;
  ProgressCaptions other;
  const Row rows[] = {
      {"connecting", CaptionFor(RunPhase::kConnecting), "Подключение...", "", false},
      {"opening", CaptionFor(RunPhase::kOpening), "Открытие...", "", false},
      {"converting", CaptionFor(RunPhase::kConverting), "Преобразование...", "", false},
      {"running", CaptionFor(RunPhase::kRunning), "Работа...", "", false},
      {"appendix", CaptionFor(RunPhase::kAppendix), "Словарь...", "", false},
      {"opening report", CaptionFor(RunPhase::kOpeningReport), "Открытие отчёта...", "", false},
      {"done", CaptionFor(RunPhase::kDone), "Готово.", "", true},
      {"report busy", CaptionFor(RunPhase::kReportBusy), "Закройте отчет.", "", true},
      {"first line", run.For({1, 1000, 0}), "", "0% Проверка", false},
      {"line between", run.For({2, 1000, 0}), "", "", false},
      {"tenth line, risen", run.For({10, 1000, 3}), "10 / 1000 Проблем: 3", "1% Проверка", false},
      {"line between, not risen", run.For({11, 1000, 3}), "", "", false},
      {"twentieth line", run.For({20, 1000, 4}), "20 / 1000 Проблем: 4", "2% Проверка", false},
      {"twenty-first", run.For({21, 1000, 4}), "", "", false},
      {"another run's tenth line", other.For({20, 153, 4}), "20 / 153 Проблем: 4", "13% Проверка", false},
      {"a count of none", ProgressCaptions().For({30, 0, 1}), "30 / 0 Проблем: 1", "", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(U(r.texts.caption), r.caption);
    EXPECT_EQ(U(r.texts.title), r.title);
    EXPECT_EQ(r.texts.message, r.message);
  }
}

TEST_F(CheckRunTest, ContextOfTheLineCheckerFindings) {
  struct Row {
    const char* name;
    ReportMode report_mode;
    TypoCount typo_count;
    const char* report_line;
  };
  const Row rows[] = {
      {"word", ReportMode::kWord, TypoCount::kSeveral, "жы;шы;\tжыл; шыл"},
      {"word and neighbours", ReportMode::kNeighbours, TypoCount::kSeveral, "жы;шы;\tон жыл и; и шыл  "},
      {"paragraph", ReportMode::kLine, TypoCount::kSeveral, "жы;шы;\tОн жыл и шыл."},
      {"first hit only", ReportMode::kWord, TypoCount::kOne, "жы;\tжыл"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    RunOptions options = TextFile({"Он жыл и шыл."});
    options.report_mode = r.report_mode;
    options.typo_count = r.typo_count;
    ASSERT_EQ(Run(options).outcome, RunOutcome::kFinished);
    EXPECT_EQ(Body(sink_.bytes), std::vector<std::string>{r.report_line});
  }
  // Rules only: the context is the line itself.
  RunOptions options = TextFile({"  Текст (без скобки.\t"});
  ASSERT_EQ(Run(options).outcome, RunOutcome::kFinished);
  EXPECT_EQ(Body(sink_.bytes), std::vector<std::string>{"(( скобки;\tТекст (без скобки."});
}

// Each run takes the accepted words of the list as it is then (the window's
// checker lives from one Start to the next): a word taken out of the file
// is reported again, no list accepts nothing, and a list that cannot be
// read ends the run with a message naming it.
TEST_F(CheckRunTest, EachRunReadsTheAcceptListAnew) {
  const std::string list = MakeTempFolder() + "accept.txt";
  RunOptions options = TextFile({"Он жыл и шыл."});
  options.report_mode = ReportMode::kWord;
  struct Step {
    const char* name;
    const char* list_utf8;  // null: no list
    RunOutcome outcome;
    std::vector<std::string> body;
  };
  const Step steps[] = {
      {"both words listed, UTF-8", "жыл\nшыл\n", RunOutcome::kFinished, {}},
      {"one taken out", "шыл\n", RunOutcome::kFinished, {"жы;\tжыл"}},
      {"both again", "шыл\r\nжыл\r\n", RunOutcome::kFinished, {}},
      {"no list", nullptr, RunOutcome::kFinished, {"жы;шы;\tжыл; шыл"}},
      {"both again", "шыл\nжыл\n", RunOutcome::kFinished, {}},
      {"not UTF-8 after a UTF-8 BOM", "\xEF\xBB\xBF\xFF\n", RunOutcome::kSourceFailed, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.list_utf8 != nullptr) WriteFile(list, step.list_utf8);
    options.accept_file = step.list_utf8 != nullptr ? list : "";
    const RunResult result = Run(options);
    ASSERT_EQ(result.outcome, step.outcome) << U(result.status.message());
    if (step.outcome == RunOutcome::kFinished) {
      EXPECT_EQ(Body(sink_.bytes), step.body);
    } else {
      EXPECT_NE(U(result.status.message()).find("списка допустимых слов \"" + list + "\""), std::string::npos)
          << U(result.status.message());
    }
  }
}

TEST_F(CheckRunTest, NoContextButtonKeepsTheCheckersMode) {
  checker_.SetReportMode(1);
  RunOptions options = TextFile({"Он жыл."});
  options.report_mode = ReportMode::kNone;
  ASSERT_EQ(Run(options).outcome, RunOutcome::kFinished);
  EXPECT_EQ(checker_.ReportMode(), 1);
  EXPECT_EQ(Body(sink_.bytes), std::vector<std::string>{"жы;\tжыл"});

  options.report_mode = ReportMode::kLine;
  options.check_repeats = false;
  ASSERT_EQ(Run(options).outcome, RunOutcome::kFinished);
  EXPECT_EQ(checker_.ReportMode(), 3);
  EXPECT_FALSE(checker_.CheckRepeats());
}

TEST_F(CheckRunTest, FormsOfOneLineInOrderAndTheCount) {
  RunOptions options = TextFile({"жыл в 1985 г, Иван 0%"});
  options.check_sentence_edges = true;
  options.report_zero = true;
  options.dictionary_level = DictionaryLevel::kFast;
  const RunResult result = Run(options);
  ASSERT_EQ(result.outcome, RunOutcome::kFinished);
  EXPECT_EQ(Body(sink_.bytes), (std::vector<std::string>{
                                   "жы;\tжыл в 1985 г, Иван 0%",
                                   "Символ в начале\tжыл в 1985..",
                                   "Символ в конце\t..г, Иван 0%",
                                   "Лишние символы \"19850%\"\tжыл в 1985 г, Иван 0%",
                                   "Ноль \tжыл в 1985 г, Иван 0%",
                               }));
  EXPECT_EQ(result.problem_count, 3);
}

// An observer that also takes each line's findings.
class FindingsObserver : public FakeObserver {
 public:
  bool WantsFindings() const override { return true; }
  void LineFindings(std::int64_t line_no, std::string_view line_as_read, std::span<const Finding> findings) override {
    std::vector<std::string> kinds;
    for (const Finding& f : findings) kinds.emplace_back(KindId(f.kind));
    lines.push_back({line_no, std::string(line_as_read), kinds});
  }
  struct Line {
    std::int64_t line_no;
    std::string text;  // UTF-8
    std::vector<std::string> kinds;
  };
  std::vector<Line> lines;
};

TEST_F(CheckRunTest, FindingsReachTheObserverAndAreCountedByKind) {
  RunOptions options = TextFile({"Да.", "жыл в 1985 г, «Иван» 0%"});
  options.check_sentence_edges = true;
  options.report_zero = true;
  options.dictionary_level = DictionaryLevel::kFast;
  options.modern_classic_chars = true;  // digits are extra characters, as in the report
  FindingsObserver observer;
  CheckRun run(checker_, sink_);
  const RunResult result = run.Run(options, observer);
  ASSERT_EQ(result.outcome, RunOutcome::kFinished);
  ASSERT_EQ(observer.lines.size(), 1u);
  EXPECT_EQ(observer.lines[0].line_no, 2);
  EXPECT_EQ(observer.lines[0].text, "жыл в 1985 г, «Иван» 0%");  // as read, not normalised
  const std::vector<std::string> kinds = observer.lines[0].kinds;
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "extra-characters"), 2);  // "1985" and "0%"
  EXPECT_EQ(result.counts_by_kind.at("extra-characters"), 2);
  EXPECT_EQ(result.counts_by_kind.at("zero"), 1);
  EXPECT_EQ(result.counts_by_kind.at("line-start"), 1);
  EXPECT_EQ(result.counts_by_kind.at("line-end"), 1);
  EXPECT_EQ(result.counts_by_kind.count("repeat"), 0u);
}

// A run that writes only the classic report counts the line checker's
// findings without keeping them: its counts are those of the findings a
// step that keeps them gives for the same lines.
TEST_F(CheckRunTest, ClassicRunCountsTheFindingsOfEachLine) {
  const std::vector<std::string> lines = {"Он жыл и шыл.", "и и Да.", "жыл в 1985 г, «Иван» 0%", "Да.", "КП(о) б б шыл"};
  const struct {
    const char* name;
    TypoCount typos;
    DictionaryLevel level;
    bool zero;
  } rows[] = {
      {"every_hit", TypoCount::kSeveral, DictionaryLevel::kAdvanced, true},
      {"first_hit", TypoCount::kOne, DictionaryLevel::kFull, false},
      {"rules_only", TypoCount::kSeveral, DictionaryLevel::kRulesOnly, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    RunOptions options = TextFile(lines);
    options.typo_count = r.typos;
    options.dictionary_level = r.level;
    options.report_zero = r.zero;
    const RunResult result = Run(options);
    ASSERT_EQ(result.outcome, RunOutcome::kFinished);
    LineChecker checker(kDictFolder);
    const CharSet allowed = AllowedChars(options);
    LineStep step(options, allowed);
    std::map<std::string, std::int64_t> want;
    std::int64_t want_count = 0;
    for (const std::string& line : lines) {
      step.Check(checker, W(line));
      for (const Finding& f : step.findings()) ++want[std::string(KindId(f.kind))];
      want_count += static_cast<std::int64_t>(step.findings().size());
    }
    EXPECT_GT(want_count, 0);
    EXPECT_EQ(result.counts_by_kind, want);
    EXPECT_EQ(result.finding_count, want_count);
  }
}

TEST_F(CheckRunTest, ProgressCaptionEveryTenthLineAndTitleOnEachRise) {
  std::vector<std::string> lines(25, "Строка без ошибок.");
  lines[3] = "Проблема #.";
  lines[14] = "ещё одна строка";  // forms 2 and 3 only: not counted
  RunOptions options = TextFile(lines);
  options.check_sentence_edges = true;
  const RunResult result = Run(options);
  ASSERT_EQ(result.outcome, RunOutcome::kFinished);
  EXPECT_EQ(result.lines_checked, 25);
  EXPECT_EQ(result.problem_count, 1);
  EXPECT_EQ(host_.Calls("caption"), (std::vector<std::string>{"Открытие...", "Работа...", "10 / 25 Проблем: 1",
                                                               "20 / 25 Проблем: 1", "Словарь..."}));
  const auto titles = host_.Calls("title");
  ASSERT_EQ(titles.size(), 25u);  // 4% steps: every line raises it
  EXPECT_EQ(titles.front(), "4% Проверка");
  EXPECT_EQ(titles[1], "8% Проверка");
  EXPECT_EQ(titles.back(), "100% Проверка");
  EXPECT_EQ(host_.last_progress, (std::vector<std::int64_t>{25, 25, 1, 100}));
}

TEST_F(CheckRunTest, TitleShowsEachPercentageOnce) {
  RunOptions options = TextFile(std::vector<std::string>(1000, "Да."));
  ASSERT_EQ(Run(options).outcome, RunOutcome::kFinished);
  const auto titles = host_.Calls("title");
  ASSERT_EQ(titles.size(), 101u);
  EXPECT_EQ(titles.front(), "0% Проверка");
  EXPECT_EQ(titles[50], "50% Проверка");
  EXPECT_EQ(host_.Calls("caption").size(), 2u + 100u + 1u);
}

TEST_F(CheckRunTest, AFinishedRunTellsItsObserverInOrder) {
  RunOptions options = TextFile({"Да."});
  const RunResult result = Run(options);
  ASSERT_EQ(result.outcome, RunOutcome::kFinished);
  EXPECT_TRUE(result.status.ok());
  EXPECT_FALSE(result.dictionaries_failed);
  EXPECT_EQ(result.report_path, "/reports/Report.doc");
  std::vector<std::string> calls;
  for (const auto& [kind, text] : host_.log) calls.push_back(kind + ": " + text);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "caption: Открытие...",
                       "caption: Работа...",
                       "running: 1",
                       "title: 100% Проверка",
                       "caption: Словарь...",
                   }));
  EXPECT_EQ(host_.polls, 1);  // once per line
  EXPECT_TRUE(sink_.closed);
}

TEST_F(CheckRunTest, EmptySourceGivesTheAppendixAlone) {
  RunOptions options = TextFile({});
  ASSERT_EQ(Run(options).outcome, RunOutcome::kFinished);
  EXPECT_TRUE(host_.Calls("title").empty());
  EXPECT_EQ(U(sink_.bytes),
            "\r\nСлова с дефисом:\r\n(нет)\r\n\r\nПохожие слова:\r\n(нет)\r\n"
            "\r\nСлова с латинскими буквами\r\n(нет)\r\n\r\nСлова с большой буквы\r\n(нет)\r\n"
            "\r\nСлова встречаются по одному разу\r\n(нет)\r\nНабор символов документа:\r\n");
}

TEST_F(CheckRunTest, StopKeepsTheLinesSoFarWithoutAppendix) {
  RunOptions options = TextFile({"Один #", "Два #", "Три #", "Четыре #", "Пять #"});
  host_.stop_at_poll = 4;
  const RunResult result = Run(options);
  EXPECT_EQ(result.outcome, RunOutcome::kStopped);
  EXPECT_TRUE(result.status.ok());
  EXPECT_EQ(result.lines_checked, 3);
  EXPECT_EQ(U(sink_.bytes),
            "Лишние символы \"#\"\tОдин #\r\nЛишние символы \"#\"\tДва #\r\nЛишние символы \"#\"\tТри #\r\n");
  EXPECT_TRUE(sink_.closed);
  EXPECT_TRUE(host_.Calls("caption message").empty());
  EXPECT_EQ(host_.Calls("caption").back(), "Работа...");  // no appendix

  FakeObserver first_line_host;
  first_line_host.stop_at_poll = 1;
  MemorySink sink;
  CheckRun run(checker_, sink);
  EXPECT_EQ(run.Run(options, first_line_host).outcome, RunOutcome::kStopped);
  EXPECT_EQ(sink.bytes, "");
}

TEST_F(CheckRunTest, ReportThatCannotBeCreated) {
  sink_.create_error = "busy";
  RunOptions options = TextFile({"Да."});
  const RunResult result = Run(options);
  EXPECT_EQ(result.outcome, RunOutcome::kNoReport);
  EXPECT_EQ(U(result.status.message()), "Закройте отчет.");
  EXPECT_EQ(result.status.cause(), "busy");
  EXPECT_TRUE(host_.log.empty());
  EXPECT_EQ(host_.polls, 0);

  // Made as the run's first step, with the same failure.
  MemorySink sink;
  sink.create_error = "busy";
  CheckRun run(checker_, sink);
  EXPECT_EQ(run.CreateReport().message(), "busy");
}

TEST_F(CheckRunTest, MissingFileQuestion) {
  const std::string folder = MakeTempFolder();
  const RunOptions existing = TextFile({"Да."});
  struct Row {
    std::string file_name;
    std::string question;  // empty: the file is there, nothing to ask
  };
  const Row rows[] = {
      {folder + "нет.txt", "Файл \"" + folder + "нет.txt\" не найден\rВыбрать файл сейчас?"},
      {"", "Файл не укзазан.\rВыбрать файл сейчас?"},
      {" \t", "Файл не укзазан.\rВыбрать файл сейчас?"},
      // A folder is no file.
      {folder, "Файл \"" + folder + "\" не найден\rВыбрать файл сейчас?"},
      {existing.file_name, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file_name);
    EXPECT_EQ(TextFileMissing(r.file_name), !r.question.empty());
    if (!r.question.empty()) {
      EXPECT_EQ(U(MissingFileQuestion(r.file_name)), r.question);
    }
  }

  // The report is made anew before the question; a front end that does not
  // go on leaves it empty, and closed.
  MemorySink sink;
  sink.bytes = "old report";
  {
    CheckRun run(checker_, sink);
    ASSERT_TRUE(run.CreateReport().ok());
  }
  EXPECT_EQ(sink.bytes, "");
  EXPECT_TRUE(sink.closed);
}

TEST_F(CheckRunTest, MissingFileFailsToOpen) {
  RunOptions options;
  options.source_kind = SourceKind::kTextFile;
  options.file_name = "/nowhere/book.txt";
  const RunResult result = Run(options);
  EXPECT_EQ(result.outcome, RunOutcome::kSourceFailed);
  EXPECT_EQ(U(result.status.message()), "Не удается открыть файл \"/nowhere/book.txt\": Нет такого файла или каталога");
  EXPECT_EQ(host_.Calls("caption"), std::vector<std::string>{"Открытие..."});
  EXPECT_TRUE(host_.Calls("running").empty());
  EXPECT_TRUE(sink_.closed);
}

// A source that delivers its lines and then fails, or fails to open.
class ScriptedSource : public LineSource {
 public:
  ScriptedSource(std::vector<std::string> lines, std::string fail_with, bool open_fails = false)
      : lines_(std::move(lines)), fail_with_(std::move(fail_with)), open_fails_(open_fails) {}
  Status Open(std::int64_t* line_count) override {
    if (open_fails_) return Status::Error(fail_with_);
    *line_count = static_cast<std::int64_t>(lines_.size());
    return Status::Ok();
  }
  bool Next(std::string* line) override {
    if (next_ < lines_.size()) {
      *line = lines_[next_++];
      return true;
    }
    if (!fail_with_.empty()) status_ = Status::Error(fail_with_);
    return false;
  }
  void Close() override {}

 private:
  std::vector<std::string> lines_;
  std::string fail_with_;
  bool open_fails_;
  std::size_t next_ = 0;
};

// A file is read twice in the deep mode: a word the whole text has more
// than once is not reported, even at its first appearance.
TEST_F(CheckRunTest, DeepModeCountsAFilesWordsFirst) {
  if (!Lexicon().ok()) GTEST_SKIP() << "hunspell-ru is not installed";
  RunOptions options = TextFile({"Он будает дома", "Вечером он снова будает", "Она поможнет"});
  options.deep = true;
  ASSERT_EQ(Run(options).outcome, RunOutcome::kFinished);
  EXPECT_EQ(Body(sink_.bytes), std::vector<std::string>{"Нет в словаре \"поможнет\";\tОна поможнет"});
}

TEST_F(CheckRunTest, SourceFailingDuringTheRun) {
  CheckRun run(checker_, sink_);
  run.SetSourceFactory(SourceKind::kTextFile, [](const RunOptions&, RetryQuestion) {
    return std::make_unique<ScriptedSource>(std::vector<std::string>{W("Раз #"), W("Два")}, W("сбой чтения"));
  });
  RunOptions options = TextFile({"не читается"});
  const RunResult result = run.Run(options, host_);
  EXPECT_EQ(result.outcome, RunOutcome::kSourceFailed);
  EXPECT_EQ(U(result.status.message()), "сбой чтения");
  EXPECT_EQ(result.lines_checked, 2);
  EXPECT_EQ(U(sink_.bytes), "Лишние символы \"#\"\tРаз #\r\n");  // no appendix
  EXPECT_EQ(host_.Calls("running"), std::vector<std::string>{"1"});
  EXPECT_TRUE(sink_.closed);
}

TEST_F(CheckRunTest, OpenDocumentSource) {
  RunOptions options;  // rbWord by default
  const RunResult no_office = Run(options);
  EXPECT_EQ(no_office.outcome, RunOutcome::kSourceFailed);
  EXPECT_EQ(U(no_office.status.message()), "Открытый документ Word недоступен.");
  EXPECT_EQ(host_.Calls("caption"), std::vector<std::string>{"Подключение..."});
  EXPECT_TRUE(sink_.closed);

  // Lines of any source pass through the typography normalization.
  FakeObserver host;
  MemorySink sink;
  CheckRun run(checker_, sink);
  run.SetSourceFactory(SourceKind::kOpenDocument, [](const RunOptions&, RetryQuestion) {
    return std::make_unique<ScriptedSource>(std::vector<std::string>{"\xAB" + W("Ёлка") + "\xBB \x97 " + W("да")},
                                            "");
  });
  options.list_look_alikes = options.list_latin = options.list_capital = options.list_once = false;
  ASSERT_EQ(run.Run(options, host).outcome, RunOutcome::kFinished);
  EXPECT_EQ(ReportLines(sink.bytes).back(), " \"-Ёадкл");

  FakeObserver failing_host;
  MemorySink failing_sink;
  CheckRun failing(checker_, failing_sink);
  failing.SetSourceFactory(SourceKind::kOpenDocument, [](const RunOptions&, RetryQuestion) {
    return std::make_unique<ScriptedSource>(std::vector<std::string>{}, W("Нет документа"), true);
  });
  const RunResult result = failing.Run(options, failing_host);
  EXPECT_EQ(result.outcome, RunOutcome::kSourceFailed);
  EXPECT_EQ(U(result.status.message()), "Нет документа");
  EXPECT_TRUE(failing_sink.closed);
}

TEST_F(CheckRunTest, NoSourceButtonReadsNothing) {
  RunOptions options;
  options.source_kind = SourceKind::kNone;
  ASSERT_EQ(Run(options).outcome, RunOutcome::kFinished);
  EXPECT_EQ(ReportLines(sink_.bytes).back(), "");
}

TEST_F(CheckRunTest, AFailedWriteEndsTheRun) {
  std::vector<std::string> lines(50, "Строка со знаком #");
  RunOptions options = TextFile(lines);
  sink_.fail_after = 100;
  const RunResult result = Run(options);
  EXPECT_EQ(result.outcome, RunOutcome::kWriteFailed);
  EXPECT_EQ(result.status.message(), "disk full");
  EXPECT_LT(result.lines_checked, 50);
  EXPECT_TRUE(sink_.closed);

  // Failing at close, after the appendix: still a failure.
  FakeObserver host;
  MemorySink sink;
  sink.close_error = "flush failed";
  CheckRun run(checker_, sink);
  const RunResult at_close = run.Run(TextFile({"Да."}), host);
  EXPECT_EQ(at_close.outcome, RunOutcome::kWriteFailed);
  EXPECT_EQ(at_close.status.message(), "flush failed");
}

TEST_F(CheckRunTest, DictionaryFailureLeavesTheDriversChecks) {
  const std::string folder = MakeTempFolder();
  LineChecker no_dictionaries(folder);
  CheckRun run(no_dictionaries, sink_);
  RunOptions options = TextFile({"Он жыл #", "Тоже жыл #"});
  const RunResult result = run.Run(options, host_);
  ASSERT_EQ(result.outcome, RunOutcome::kFinished);
  EXPECT_TRUE(result.dictionaries_failed);
  EXPECT_EQ(Body(sink_.bytes), (std::vector<std::string>{"Лишние символы \"#\"\tОн жыл #",
                                                         "Лишние символы \"#\"\tТоже жыл #"}));
  EXPECT_EQ(result.problem_count, 2);
  // The host is told once, at the first line, not once per line.
  EXPECT_EQ(host_.Calls("dictionaries"),
            std::vector<std::string>{"Не могу загрузить файл орфографии " + folder + "\"LumekMain.dic\""});
}

TEST_F(CheckRunTest, CharacterSetTakesTheUntrimmedLine) {
  RunOptions options = TextFile({"\tДа.  "});
  options.list_hyphens = options.list_look_alikes = options.list_latin = options.list_capital = options.list_once = false;
  ASSERT_EQ(Run(options).outcome, RunOutcome::kFinished);
  // The tab is only at the line's end, so no extra-character report.
  EXPECT_EQ(U(sink_.bytes), "Набор символов документа:\r\n\t .Да");
}

}  // namespace
}  // namespace lumek
