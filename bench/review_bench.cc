// The review window at book scale: 50,000 findings of a 10,000-line text
// (five a line, 500 series). What opening costs after a run (the kept
// findings read as their json, the list built, the source's lines read,
// the window shown), a step to the next finding, and beside them a plain
// JSON Lines parse of the same json. Run under the offscreen platform:
//   QT_QPA_PLATFORM=offscreen build/bin/lumek_review_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "front/kept_findings.h"
#include "front/output_registry.h"
#include "front/review.h"
#include "support/cp1251.h"
#include "ui/review_window.h"

namespace lumek {
namespace {

constexpr int kLines = 10000;
constexpr int kPerLine = 5;
constexpr int kWords = 500;

struct Corpus {
  std::string folder, text_path, json_path, json;
  front::KeptFindings kept;
};

std::string Word(int n) {
  static const char* const stems[] = {"тпм", "кпт", "Ив0нов", "слoво", "дoм", "сaд", "ггод", "пнм", "вчрa", "мьi"};
  return std::string(stems[n % 10]) + std::to_string(n / 10);
}

Corpus& TheCorpus() {
  static Corpus* corpus = [] {
    auto* c = new Corpus;
    char folder[] = "/tmp/lumek-review-bench-XXXXXX";
    c->folder = mkdtemp(folder);
    c->text_path = c->folder + "/book.txt";
    std::ofstream text(c->text_path, std::ios::binary);
    c->kept.SourceNamed("book.txt");
    for (int n = 1; n <= kLines; ++n) {
      std::string line = "Начало строки";
      Findings findings;
      for (int k = 0; k < kPerLine; ++k) {
        const std::string word = Word((n * 7 + k * 131) % kWords);
        line += ' ';
        Finding f;
        f.kind = k % 2 == 0 ? FindingKind::kDictionaryMain : FindingKind::kDigitInsideWord;
        f.column = static_cast<int>(Utf8ToCp1251(line).size()) + 1;
        f.length = static_cast<int>(Utf8ToCp1251(word).size());
        f.fragment = Utf8ToCp1251(word);
        line += word;
        findings.push_back(std::move(f));
      }
      line += " и конец.";
      text << Utf8ToCp1251(line) << "\r\n";
      const std::string checked = Utf8ToCp1251(line);
      LineOrigin origin;
      origin.line_no = n;
      c->kept.LineFindings(SourceLine{checked, line, nullptr, origin}, findings);
    }
    text.close();
    RunResult result;
    result.outcome = RunOutcome::kFinished;
    c->kept.SourceDigest(std::string(64, '0'));
    c->kept.Finish(result, 1.0);
    for (const front::OutputFormatInfo& format : front::OutputFormats()) {
      if (format.name != "json") continue;
      std::ostringstream out;
      {
        auto sink = format.make(out, "book.txt");
        c->kept.Replay(*sink);
      }
      c->json = out.str();
    }
    c->json_path = c->folder + "/book.jsonl";
    std::ofstream(c->json_path, std::ios::binary) << c->json;
    return c;
  }();
  return *corpus;
}

// Every line of the json parsed, nothing kept: the floor of any reading.
void BM_PlainJsonLinesParse(benchmark::State& state) {
  const std::string& json = TheCorpus().json;
  for (auto _ : state) {
    std::istringstream in(json);
    std::string line;
    std::size_t objects = 0;
    while (std::getline(in, line)) objects += nlohmann::json::parse(line).is_object() ? 1 : 0;
    benchmark::DoNotOptimize(objects);
  }
}
BENCHMARK(BM_PlainJsonLinesParse)->Unit(benchmark::kMillisecond);

// The run's kept findings as the review reads them, and its list.
void BM_ReviewOfKeptFindings(benchmark::State& state) {
  Corpus& c = TheCorpus();
  for (auto _ : state) {
    front::ReviewSource source;
    front::ReviewSourceOfKept(c.kept, "book.txt", &source);
    front::Review review(std::move(source.items));
    benchmark::DoNotOptimize(review.shown());
  }
}
BENCHMARK(BM_ReviewOfKeptFindings)->Unit(benchmark::kMillisecond);

ReviewSetup Setup() {
  Corpus& c = TheCorpus();
  ReviewSetup setup;
  front::ReviewSourceOfKept(c.kept, "book.txt", &setup.source);
  setup.source.path = c.text_path;
  front::ReadSourceLines(c.text_path, TextEncoding::kAuto, &setup.lines);
  setup.text_file = true;
  return setup;
}

// From the run's end to the window shown: the kept findings read, the
// source's lines read, the window made and painted once.
void BM_ReviewWindowOpens(benchmark::State& state) {
  for (auto _ : state) {
    ReviewWindow window(Setup());
    window.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(window.review().shown());
  }
}
BENCHMARK(BM_ReviewWindowOpens)->Unit(benchmark::kMillisecond);

// The review from lumek --review FILE.jsonl: the file read instead.
void BM_ReviewFileOpens(benchmark::State& state) {
  Corpus& c = TheCorpus();
  for (auto _ : state) {
    ReviewSetup setup;
    front::LoadReviewFile(c.json_path, c.folder, &setup.source);
    front::ReadSourceLines(setup.source.path, TextEncoding::kAuto, &setup.lines);
    setup.text_file = true;
    ReviewWindow window(std::move(setup));
    window.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(window.review().shown());
  }
}
BENCHMARK(BM_ReviewFileOpens)->Unit(benchmark::kMillisecond);

// One step (F8): the list's selection, the text around, the title, painted.
void BM_ReviewWindowStep(benchmark::State& state) {
  ReviewWindow window(Setup());
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    window.NextFinding();
    QApplication::processEvents();
    if (window.review().position() + 1 >= window.review().shown()) {
      state.PauseTiming();
      while (window.review().position() > 0) window.PreviousSeries();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_ReviewWindowStep)->Unit(benchmark::kMillisecond);

// A step to the next series.
void BM_ReviewWindowNextSeries(benchmark::State& state) {
  ReviewWindow window(Setup());
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    if (window.review().group_of(window.review().position()) + 1 >= window.review().groups().size()) {
      state.PauseTiming();
      while (window.review().position() > 0) window.PreviousSeries();
      state.ResumeTiming();
    }
    window.NextSeries();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_ReviewWindowNextSeries)->Unit(benchmark::kMillisecond);

// An action and its undo (Del, Ctrl+Z): the list rebuilt twice.
void BM_ReviewWindowIgnoreAndUndo(benchmark::State& state) {
  ReviewWindow window(Setup());
  window.show();
  QApplication::processEvents();
  for (auto _ : state) {
    window.IgnoreFinding();
    window.Undo();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_ReviewWindowIgnoreAndUndo)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumek

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(lumek::TheCorpus().folder);
  return 0;
}
