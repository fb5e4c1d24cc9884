// A large file among few in a many-file check is checked in pieces by
// several workers; its report and result are those of the file's own run,
// at every option set that shapes the word lists, the appendix and the
// report's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "front/check_job.h"
#include "front/output_registry.h"
#include "run/file_piece.h"
#include "run/options.h"
#include "spell/dictionaries.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::ReadFile;
using test::W;
using test::WriteFile;

const std::string kDict = std::string(LUMEK_TESTDATA) + "/check/dict/";

// Remembers the highest line number a run reported (a piece counts its
// lines from 1); with `stop_after`, asks to stop once that many lines were
// handled in all.
class LineNumberHost : public front::JobHost {
 public:
  explicit LineNumberHost(std::int64_t stop_after = 0) : stop_after_(stop_after) {}
  void PhaseChanged(RunPhase) override {}
  void DictionariesFailed(const Status&) override {}
  void Progress(const RunProgress& progress) override {
    std::lock_guard<std::mutex> lock(mutex_);
    highest_ = std::max(highest_, progress.line_no);
    ++handled_;
  }
  bool StopRequested() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_after_ > 0 && handled_ >= stop_after_;
  }
  bool RetryUnreadableParagraph() override { return false; }
  std::int64_t highest() const { return highest_; }

 private:
  std::mutex mutex_;
  std::int64_t stop_after_;
  std::int64_t highest_ = 0;
  std::int64_t handled_ = 0;
};

// A number in small letters (UTF-8): a word of its own for each.
std::string Letters(std::size_t n) {
  const char* const letters[] = {"а", "б", "в", "г", "д", "ж", "з", "к", "л", "м", "н", "п", "р", "с", "т", "ф"};
  std::string word;
  do {
    word += letters[n % 16];
    n /= 16;
  } while (n > 0);
  return word;
}

// Lines of Windows-1251 prose whose words come back in other spellings
// and far apart: capitals inside sentences, Latin words and Roman
// numerals, words with and without a hyphen, look-alikes, words met once
// (some only in the last lines), repeats, digits, the test lists' entries.
std::string Text(std::size_t lines, const std::string& line_end) {
  const char* const pieces[] = {"Дом",     "дом",    "ДОМ",   "Москва", "москва", "кто-то", "ктото",  "XIV",
                                "Vista",   "vista",  "iPhone", "Рим",   "вобщем", "жы",     "ТАк",    "КамАЗ",
                                "сл0во",   "1990",   "0",      "и",     "и",      "в",      "дом дом", ". ",
                                ", ",      "! ",     "... ",   "(",     ")",      "\"",     "Пeрвaя", "ёлка",
                                "Ёлка",    "елка",   "ццц",    "зделать"};
  std::mt19937 rng(17);
  std::string text;
  for (std::size_t l = 0; l < lines; ++l) {
    const int words = std::uniform_int_distribution<int>(0, 14)(rng);
    std::string line;
    for (int w = 0; w < words; ++w) {
      line += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(rng)];
      line += ' ';
    }
    // Words of their own: met once, or twice half the text apart (in
    // two pieces), wherever their lines fall.
    if (l % 11 == 5) line += " один" + Letters(l) + ".";
    // A capitalised word spelt one way early in the text, another late.
    if (l % 13 == 0) line += l < lines / 2 ? " и Река" : " и РЕКА";
    if (l % (lines / 2) % 7 == 3) line += " два" + Letters(l % (lines / 2)) + ".";
    text += W(line);
    text += line_end;
  }
  return text;
}

struct ManyRun {
  front::JobResult job;
  std::string report;
  std::int64_t highest_line_no = 0;
};

ManyRun CheckMany(const std::string& folder, const std::string& file, const RunOptions& options,
                  ReportEncoding encoding, unsigned workers, const std::string& out,
                  std::vector<std::string> others = {"small.txt"}, std::int64_t stop_after = 0) {
  front::CheckRequest request;
  request.inputs = {file};
  for (const std::string& other : others) request.inputs.push_back(folder + other);
  request.report_dir = out;
  request.report_encoding = encoding;
  request.run = options;
  request.run.data_folder = folder;
  request.dictionary_folder = kDict;
  request.format = front::FindOutputFormat("text");
  request.guard_outputs = false;
  Dictionaries shared(kDict);
  EXPECT_TRUE(shared.Load().ok());
  front::JobContext context;
  context.shared = &shared;
  context.data_folder = folder;
  context.least_piece_bytes = 512;
  LineNumberHost host(stop_after);
  ManyRun run;
  run.job = front::RunManyJob(request, request.inputs, context, host, workers);
  run.report = ReadFile(run.job.reports.at(0));
  run.highest_line_no = host.highest();
  return run;
}

TEST(SplitFile, TheReportIsTheFilesOwnRunsAtEveryOptionSet) {
  const std::string folder = MakeTempFolder();
  const std::string lf = folder + "text-lf.txt";
  const std::string crlf = folder + "text-crlf.txt";
  const std::string ctrl_z = folder + "text-ctrl-z.txt";
  const std::string no_end = folder + "text-no-end.txt";
  WriteFile(lf, Text(3000, "\n"));
  WriteFile(crlf, Text(3000, "\r\n"));
  // A Ctrl-Z that begins a line ends the text: the lines after it, in the
  // later pieces, are not the text's.
  WriteFile(ctrl_z, Text(1500, "\n") + "\x1a" + W("после конца") + "\n" + Text(1500, "\n"));
  {
    std::string text = Text(3000, "\n");
    text.pop_back();
    WriteFile(no_end, text);
  }
  WriteFile(folder + "small.txt", W("Малый файл.\n"));

  const auto with = [](auto change) {
    RunOptions o = Options().Snapshot();
    change(o);
    return o;
  };
  struct Row {
    const char* name;
    std::string file;
    RunOptions options;
    ReportEncoding encoding = ReportEncoding::kCp1251;
    bool split = true;  // whether the file is checked in pieces at all
  };
  const Row rows[] = {
      {"the defaults", lf, Options().Snapshot()},
      {"every list, Roman numerals as Latin words", lf, with([](RunOptions& o) {
         o.list_hyphens = o.list_look_alikes = o.list_latin = o.list_capital = o.list_once = true;
         o.latin_skip_roman = false;
       })},
      {"no lists", lf, with([](RunOptions& o) {
         o.list_hyphens = o.list_look_alikes = o.list_latin = o.list_capital = o.list_once = false;
       })},
      {"the word as context, no repeats", lf, with([](RunOptions& o) {
         o.report_mode = ReportMode::kWord;
         o.check_repeats = false;
       })},
      {"the word and its neighbours, one typo a line", lf, with([](RunOptions& o) {
         o.report_mode = ReportMode::kNeighbours;
         o.typo_count = TypoCount::kOne;
       })},
      {"digits, zeros, sentence edges, Latin allowed", lf, with([](RunOptions& o) {
         o.allow_digits = o.allow_latin = o.report_zero = o.check_sentence_edges = true;
       })},
      {"a UTF-8 report", lf, Options().Snapshot(), ReportEncoding::kUtf8},
      {"CR LF line ends", crlf, Options().Snapshot()},
      {"a Ctrl-Z inside", ctrl_z, Options().Snapshot()},
      {"no end to the last line", no_end, Options().Snapshot()},
      {"the deep mode: the file whole", lf, with([](RunOptions& o) { o.deep = true; }), ReportEncoding::kCp1251,
       false},
      // A piece would begin inside a paragraph of several lines.
      {"paragraphs of lines: the file whole", lf, with([](RunOptions& o) { o.paragraphs = ParagraphMode::kBlank; }),
       ReportEncoding::kCp1251, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const ManyRun whole = CheckMany(folder, r.file, r.options, r.encoding, 1, folder + "whole/");
    const ManyRun split = CheckMany(folder, r.file, r.options, r.encoding, 4, folder + "split/");
    ASSERT_EQ(whole.job.stage, front::JobStage::kRan);
    ASSERT_EQ(split.job.stage, front::JobStage::kRan);
    ASSERT_EQ(split.job.files.size(), 2u);
    const RunResult& a = whole.job.files[0];
    const RunResult& b = split.job.files[0];
    EXPECT_EQ(b.outcome, RunOutcome::kFinished);
    EXPECT_EQ(b.outcome, a.outcome);
    EXPECT_EQ(b.lines_checked, a.lines_checked);
    EXPECT_EQ(b.problem_count, a.problem_count);
    EXPECT_EQ(b.finding_count, a.finding_count);
    EXPECT_EQ(b.counts_by_kind, a.counts_by_kind);
    EXPECT_GT(a.problem_count, 0);
    ASSERT_FALSE(whole.report.empty());
    EXPECT_TRUE(split.report == whole.report) << "the reports differ";
    EXPECT_EQ(ReadFile(split.job.reports[1]), ReadFile(whole.job.reports[1]));
    // Whether the file was checked in pieces: a piece's lines count from 1.
    EXPECT_EQ(split.highest_line_no < a.lines_checked, r.split);
  }
}

TEST(SplitFile, AStopEndsTheFileWithThePiecesThatRan) {
  // Two workers, the large file's two pieces and two one-line files: a
  // Stop once a line was handled (by either worker) leaves the large
  // file's second piece never begun. The file still ends as a run that
  // stops there does: it is in the result, stopped, and its report holds
  // the text's first lines (a beginning of the whole run's report) and no
  // appendix.
  const std::string folder = MakeTempFolder();
  const std::string large = folder + "large.txt";
  WriteFile(large, Text(3000, "\n"));
  WriteFile(folder + "one.txt", W("Одна строка.\n"));
  WriteFile(folder + "two.txt", W("Ещё строка.\n"));
  const RunOptions options = Options().Snapshot();
  const ManyRun whole = CheckMany(folder, large, options, ReportEncoding::kCp1251, 1, folder + "whole/");
  const ManyRun split =
      CheckMany(folder, large, options, ReportEncoding::kCp1251, 2, folder + "split/", {"one.txt", "two.txt"}, 1);
  ASSERT_GE(split.job.checked, 1u);
  EXPECT_EQ(split.job.files.at(0).outcome, RunOutcome::kStopped);
  EXPECT_LE(split.job.files[0].lines_checked, 1);
  EXPECT_TRUE(whole.report.starts_with(split.report));
  EXPECT_EQ(split.report.find(W("Набор символов документа:")), std::string::npos);
}

TEST(SplitFile, PiecesBeginAtLineStarts) {
  const std::string folder = MakeTempFolder();
  struct Row {
    const char* name;
    std::string text;
    unsigned pieces;
    std::vector<std::uint64_t> bounds;
  };
  const Row rows[] = {
      {"even lines", "aaa\nbbb\nccc\nddd\n", 4, {0, 4, 8, 12, 16}},
      {"a cut inside a line moves to the next line", "aaaaaa\nb\ncc\n", 2, {0, 7, 12}},
      {"a cut right after an LF stays", "aaaaa\nbbbbb\n", 2, {0, 6, 12}},
      {"a line longer than a piece leaves fewer pieces", "a\nbbbbbbbbbbbbbbbbbbbbbbbbbb\nc\n", 4, {0, 29, 31}},
      {"no LF after the first cut: one piece", "aaaa\rbbbb\rcccc", 3, {0, 14}},
      {"empty", "", 3, {0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = folder + "t.txt";
    WriteFile(path, r.text);
    EXPECT_EQ(PieceBounds(path, r.pieces), r.bounds);
  }
  EXPECT_TRUE(PieceBounds(folder + "missing.txt", 2).empty());
}

TEST(SplitFile, FilesAreSplitSoThatTheWorkersEndTogether) {
  constexpr std::uint64_t kMB = std::uint64_t{1} << 20;
  constexpr std::uint64_t kLeast = front::kLeastPieceBytes;
  struct Row {
    const char* name;
    std::vector<std::uint64_t> sizes;
    unsigned workers;
    std::vector<unsigned> pieces;
  };
  const std::vector<std::uint64_t> sixteen(16, 5400000);
  std::vector<unsigned> sixteen_on_six(16, 1);
  for (std::size_t i = 12; i < 16; ++i) sixteen_on_six[i] = 3;  // two rounds whole, the last four in thirds
  const Row rows[] = {
      {"16 files over 6 workers: the last ones in pieces fill the last round", sixteen, 6, sixteen_on_six},
      {"12 files over 6 workers divide evenly: all whole", std::vector<std::uint64_t>(12, 5400000), 6,
       std::vector<unsigned>(12, 1)},
      {"2 large files over 6 workers: a piece for each", {40 * kMB, 40 * kMB}, 6, {3, 3}},
      {"2 large files over 4 workers", {40 * kMB, 40 * kMB}, 4, {2, 2}},
      {"one large file among small ones", {20 * kMB, kMB / 2, kMB / 2}, 4, {4, 1, 1}},
      {"files under two least pieces stay whole", {kLeast, kLeast + 1, 10}, 3, {1, 1, 1}},
      {"one worker: every file whole", {40 * kMB, 40 * kMB}, 1, {1, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(front::PiecesOfFiles(r.sizes, r.workers, kLeast), r.pieces);
  }
}

}  // namespace
}  // namespace lumek
