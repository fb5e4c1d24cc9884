#include "run/check_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/run_fakes.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::FakeHost;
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
  CheckRunTest() : checker_(kDictFolder, [this](std::string_view m) { dictionary_messages_.push_back(U(m)); }) {}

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
    CheckRun run(host_, checker_);
    return run.Run(options, sink_);
  }

  FakeHost host_;
  MemorySink sink_;
  std::vector<std::string> dictionary_messages_;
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

TEST_F(CheckRunTest, ContextOfTheLineCheckerFindings) {
  struct Row {
    const char* name;
    int report_mode;
    int typo_count;
    const char* report_line;
  };
  const Row rows[] = {
      {"word", 1, 2, "жы;шы;\tжыл; шыл"},
      {"word and neighbours", 2, 2, "жы;шы;\tон жыл и; и шыл  "},
      {"paragraph", 3, 2, "жы;шы;\tОн жыл и шыл."},
      {"first hit only", 1, 1, "жы;\tжыл"},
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

TEST_F(CheckRunTest, NoContextButtonKeepsTheCheckersMode) {
  checker_.SetReportMode(1);
  RunOptions options = TextFile({"Он жыл."});
  options.report_mode = 0;
  ASSERT_EQ(Run(options).outcome, RunOutcome::kFinished);
  EXPECT_EQ(checker_.ReportMode(), 1);
  EXPECT_EQ(Body(sink_.bytes), std::vector<std::string>{"жы;\tжыл"});

  options.report_mode = 3;
  options.check_repeats = false;
  ASSERT_EQ(Run(options).outcome, RunOutcome::kFinished);
  EXPECT_EQ(checker_.ReportMode(), 3);
  EXPECT_FALSE(checker_.CheckRepeats());
}

TEST_F(CheckRunTest, FormsOfOneLineInOrderAndTheCount) {
  RunOptions options = TextFile({"жыл в 1985 г, Иван 0%"});
  options.begin_end = true;
  options.report_zero = true;
  options.dictionary_level = 2;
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

TEST_F(CheckRunTest, ProgressCaptionEveryTenthLineAndTitleOnEachRise) {
  std::vector<std::string> lines(25, "Строка без ошибок.");
  lines[3] = "Проблема #.";
  lines[14] = "ещё одна строка";  // forms 2 and 3 only: not counted
  RunOptions options = TextFile(lines);
  options.begin_end = true;
  const RunResult result = Run(options);
  ASSERT_EQ(result.outcome, RunOutcome::kFinished);
  EXPECT_EQ(result.lines_checked, 25);
  EXPECT_EQ(result.problem_count, 1);
  EXPECT_EQ(host_.Calls("caption"), (std::vector<std::string>{"Открытие...", "Работа...", "10 / 25 Проблем: 1",
                                                               "20 / 25 Проблем: 1", "Словарь...",
                                                               "Открытие отчёта..."}));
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
  EXPECT_EQ(host_.Calls("caption").size(), 2u + 100u + 2u);
}

TEST_F(CheckRunTest, AFinishedRunTalksToItsHostInOrder) {
  RunOptions options = TextFile({"Да."});
  ASSERT_EQ(Run(options).outcome, RunOutcome::kFinished);
  std::vector<std::string> calls;
  for (const auto& [kind, text] : host_.log) calls.push_back(kind + ": " + text);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "caption: Открытие...",
                       "caption: Работа...",
                       "running: 1",
                       "title: 100% Проверка",
                       "caption: Словарь...",
                       "caption: Открытие отчёта...",
                       "open: /reports/Report.doc",
                       "caption message: Готово.",
                       "running: 0",
                   }));
  EXPECT_EQ(host_.events, 2);  // once for the line, once before the report is opened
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
  EXPECT_EQ(host_.Calls("caption message"), std::vector<std::string>{"Готово."});
}

TEST_F(CheckRunTest, StopKeepsTheLinesSoFarWithoutAppendix) {
  RunOptions options = TextFile({"Один #", "Два #", "Три #", "Четыре #", "Пять #"});
  host_.stop_at_event = 4;
  const RunResult result = Run(options);
  EXPECT_EQ(result.outcome, RunOutcome::kStopped);
  EXPECT_EQ(result.lines_checked, 3);
  EXPECT_EQ(U(sink_.bytes),
            "Лишние символы \"#\"\tОдин #\r\nЛишние символы \"#\"\tДва #\r\nЛишние символы \"#\"\tТри #\r\n");
  EXPECT_TRUE(sink_.closed);
  EXPECT_TRUE(host_.Calls("open").empty());
  EXPECT_TRUE(host_.Calls("caption message").empty());
  EXPECT_EQ(host_.Calls("running"), (std::vector<std::string>{"1", "0"}));

  FakeHost first_line_host;
  first_line_host.stop_at_event = 1;
  CheckRun run(first_line_host, checker_);
  MemorySink sink;
  EXPECT_EQ(run.Run(options, sink).outcome, RunOutcome::kStopped);
  EXPECT_EQ(sink.bytes, "");
}

TEST_F(CheckRunTest, ReportThatCannotBeCreated) {
  sink_.create_error = "busy";
  RunOptions options = TextFile({"Да."});
  const RunResult result = Run(options);
  EXPECT_EQ(result.outcome, RunOutcome::kNoReport);
  EXPECT_EQ(result.error, "busy");
  std::vector<std::string> calls;
  for (const auto& [kind, text] : host_.log) calls.push_back(kind + ": " + text);
  EXPECT_EQ(calls, std::vector<std::string>{"caption message: Закройте отчет."});
  EXPECT_EQ(host_.events, 0);
}

TEST_F(CheckRunTest, MissingFileQuestion) {
  const std::string folder = MakeTempFolder();
  struct Row {
    std::string file_name;
    std::string question;
  };
  const Row rows[] = {
      {folder + "нет.txt", "Выбрать файл?|Файл \"" + folder + "нет.txt\" не найден\rВыбрать файл сейчас?"},
      {"", "Выбрать файл?|Файл не укзазан.\rВыбрать файл сейчас?"},
      {" \t", "Выбрать файл?|Файл не укзазан.\rВыбрать файл сейчас?"},
      // A folder is no file.
      {folder, "Выбрать файл?|Файл \"" + folder + "\" не найден\rВыбрать файл сейчас?"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file_name);
    FakeHost host;
    MemorySink sink;
    sink.bytes = "old report";
    CheckRun run(host, checker_);
    RunOptions options;
    options.source_kind = SourceKind::kTextFile;
    options.file_name = r.file_name;
    EXPECT_EQ(run.Run(options, sink).outcome, RunOutcome::kNoFile);
    EXPECT_EQ(host.Calls("ask"), std::vector<std::string>{r.question});
    EXPECT_TRUE(host.Calls("choose").empty());
    EXPECT_TRUE(host.Calls("running").empty());
    EXPECT_EQ(sink.bytes, "");  // made anew before the question, left empty
    EXPECT_TRUE(sink.closed);
  }
}

TEST_F(CheckRunTest, MissingFileChosenInTheDialog) {
  const RunOptions chosen = TextFile({"Текст #"});
  host_.answer_ok = true;
  host_.chosen_file = chosen.file_name;
  RunOptions options = chosen;
  options.file_name = "/nowhere/book.txt";
  ASSERT_EQ(Run(options).outcome, RunOutcome::kFinished);
  EXPECT_EQ(host_.Calls("choose"), std::vector<std::string>{"/nowhere/book.txt"});
  EXPECT_EQ(Body(sink_.bytes), std::vector<std::string>{"Лишние символы \"#\"\tТекст #"});

  // The dialog cancelled: the name stays and fails to open.
  FakeHost host;
  host.answer_ok = true;
  CheckRun run(host, checker_);
  MemorySink sink;
  const RunResult result = run.Run(options, sink);
  EXPECT_EQ(result.outcome, RunOutcome::kSourceFailed);
  EXPECT_EQ(host.Calls("error"),
            std::vector<std::string>{"Не удается открыть файл \"/nowhere/book.txt\": Нет такого файла или каталога"});
  EXPECT_EQ(host.Calls("caption").back(), "Открытие...");
  EXPECT_TRUE(host.Calls("running").empty());
  EXPECT_TRUE(sink.closed);
}

// A source that delivers its lines and then fails, or fails to open.
class ScriptedSource : public LineSource {
 public:
  ScriptedSource(std::vector<std::string> lines, std::string fail_with, bool open_fails = false)
      : lines_(std::move(lines)), fail_with_(std::move(fail_with)), open_fails_(open_fails) {}
  bool Open(std::int64_t* line_count) override {
    if (open_fails_) {
      error_ = fail_with_;
      return false;
    }
    *line_count = static_cast<std::int64_t>(lines_.size());
    return true;
  }
  bool Next(std::string* line) override {
    if (next_ < lines_.size()) {
      *line = lines_[next_++];
      return true;
    }
    error_ = fail_with_;
    return false;
  }
  void Close() override {}

 private:
  std::vector<std::string> lines_;
  std::string fail_with_;
  bool open_fails_;
  std::size_t next_ = 0;
};

TEST_F(CheckRunTest, SourceFailingDuringTheRun) {
  CheckRun run(host_, checker_);
  run.SetSourceFactory(SourceKind::kTextFile, [](const RunOptions&) {
    return std::make_unique<ScriptedSource>(std::vector<std::string>{W("Раз #"), W("Два")}, W("сбой чтения"));
  });
  RunOptions options = TextFile({"не читается"});
  const RunResult result = run.Run(options, sink_);
  EXPECT_EQ(result.outcome, RunOutcome::kSourceFailed);
  EXPECT_EQ(host_.Calls("error"), std::vector<std::string>{"сбой чтения"});
  EXPECT_EQ(U(sink_.bytes), "Лишние символы \"#\"\tРаз #\r\n");  // no appendix
  EXPECT_EQ(host_.Calls("running"), (std::vector<std::string>{"1", "0"}));
  EXPECT_TRUE(host_.Calls("open").empty());
}

TEST_F(CheckRunTest, WordSource) {
  RunOptions options;  // rbWord by default
  EXPECT_EQ(Run(options).outcome, RunOutcome::kSourceFailed);
  EXPECT_EQ(host_.Calls("error"), std::vector<std::string>{"Открытый документ Word недоступен."});
  EXPECT_EQ(host_.Calls("caption"), std::vector<std::string>{"Подключение..."});

  // Lines of any source pass through the typography normalization.
  FakeHost host;
  CheckRun run(host, checker_);
  run.SetSourceFactory(SourceKind::kWordDocument, [](const RunOptions&) {
    return std::make_unique<ScriptedSource>(std::vector<std::string>{"\xAB" + W("Ёлка") + "\xBB \x97 " + W("да")},
                                            "");
  });
  options.list_like = options.list_latin = options.list_capital = options.list_once = false;
  MemorySink sink;
  ASSERT_EQ(run.Run(options, sink).outcome, RunOutcome::kFinished);
  EXPECT_EQ(ReportLines(sink.bytes).back(), " \"-Ёадкл");

  FakeHost failing_host;
  CheckRun failing(failing_host, checker_);
  failing.SetSourceFactory(SourceKind::kWordDocument, [](const RunOptions&) {
    return std::make_unique<ScriptedSource>(std::vector<std::string>{}, W("Нет документа"), true);
  });
  MemorySink failing_sink;
  EXPECT_EQ(failing.Run(options, failing_sink).outcome, RunOutcome::kSourceFailed);
  EXPECT_EQ(failing_host.Calls("error"), std::vector<std::string>{"Нет документа"});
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
  EXPECT_EQ(result.error, "disk full");
  EXPECT_EQ(host_.Calls("error"), std::vector<std::string>{"disk full"});
  EXPECT_LT(result.lines_checked, 50);
  EXPECT_EQ(host_.Calls("running"), (std::vector<std::string>{"1", "0"}));
  EXPECT_TRUE(host_.Calls("open").empty());
  EXPECT_TRUE(sink_.closed);

  // Failing at close, after the appendix: still a failure, nothing opened.
  FakeHost host;
  CheckRun run(host, checker_);
  MemorySink sink;
  sink.close_error = "flush failed";
  EXPECT_EQ(run.Run(TextFile({"Да."}), sink).outcome, RunOutcome::kWriteFailed);
  EXPECT_EQ(host.Calls("error"), std::vector<std::string>{"flush failed"});
  EXPECT_TRUE(host.Calls("open").empty());
  EXPECT_TRUE(host.Calls("caption message").empty());
}

TEST_F(CheckRunTest, DictionaryFailureLeavesTheDriversChecks) {
  LineChecker no_dictionaries(MakeTempFolder(), [this](std::string_view m) { dictionary_messages_.push_back(U(m)); });
  CheckRun run(host_, no_dictionaries);
  RunOptions options = TextFile({"Он жыл #", "Тоже жыл #"});
  const RunResult result = run.Run(options, sink_);
  ASSERT_EQ(result.outcome, RunOutcome::kFinished);
  EXPECT_EQ(Body(sink_.bytes), (std::vector<std::string>{"Лишние символы \"#\"\tОн жыл #",
                                                         "Лишние символы \"#\"\tТоже жыл #"}));
  EXPECT_EQ(result.problem_count, 2);
  ASSERT_FALSE(dictionary_messages_.empty());
  EXPECT_EQ(dictionary_messages_.front().rfind("Не могу загрузить файл орфографии ", 0), 0u);
}

TEST_F(CheckRunTest, CharacterSetTakesTheUntrimmedLine) {
  RunOptions options = TextFile({"\tДа.  "});
  options.list_hyphens = options.list_like = options.list_latin = options.list_capital = options.list_once = false;
  ASSERT_EQ(Run(options).outcome, RunOutcome::kFinished);
  // The tab is only at the line's end, so no extra-character report.
  EXPECT_EQ(U(sink_.bytes), "Набор символов документа:\r\n\t .Да");
}

}  // namespace
}  // namespace lumek
