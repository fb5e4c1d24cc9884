// The open-document source against a headless LibreOffice started here:
// connecting, opening (binding and walking) and reading a document of
// 2,000 paragraphs, putting a comment in each, and the same document read
// as a file.
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "run/document_file.h"
#include "run/office/libreoffice.h"
#include "run/office/libreoffice_annotations.h"
#include "tests/document_fixture.h"
#include "tests/office/test_office.h"

namespace lumek {
namespace {

constexpr int kParagraphs = 2000;

// 1,980 paragraphs of text and a table of 10 rows by 2 cells.
std::string Document() {
  std::string body;
  for (int i = 0; i < kParagraphs - 20; ++i) {
    body += "<w:p><w:r><w:t>Абзац " + std::to_string(i) +
            ": обычный текст документа, в котором встречаются слова и числа 1998-2004.</w:t></w:r></w:p>";
  }
  body += "<w:tbl>";
  for (int row = 0; row < 10; ++row) {
    body += "<w:tr>";
    for (int cell = 0; cell < 2; ++cell) body += "<w:tc><w:p><w:r><w:t>ячейка</w:t></w:r></w:p></w:tc>";
    body += "</w:tr>";
  }
  body += "</w:tbl>";
  return test::MakeDocx(test::DocxDocumentXml(body));
}

struct Fixture {
  std::unique_ptr<test::TestOffice> office;
  std::string bytes;
  LibreOfficeOptions options;
};

Fixture* fixture = nullptr;

void BM_FirstConnect(benchmark::State& state) {
  for (auto _ : state) {
    LibreOffice word(fixture->options);
    if (!word.Connect().ok()) state.SkipWithError("cannot connect");
  }
}

// What opening the source costs: binding the document walks its paragraphs.
void BM_Open2000(benchmark::State& state) {
  LibreOffice word(fixture->options);
  word.Connect();
  for (auto _ : state) {
    int count = 0;
    if (!word.BindActiveDocument().ok() || !word.ParagraphCount(&count).ok() || count != kParagraphs)
      state.SkipWithError("cannot open the document");
  }
}

void BM_OpenAndRead2000(benchmark::State& state) {
  LibreOffice word(fixture->options);
  word.Connect();
  for (auto _ : state) {
    int count = 0;
    word.BindActiveDocument();
    word.ParagraphCount(&count);
    std::u16string text;
    std::size_t chars = 0;
    for (int i = 1; i <= count; ++i) {
      word.ParagraphText(i, &text);
      chars += text.size();
    }
    if (count != kParagraphs) state.SkipWithError("cannot read the document");
    benchmark::DoNotOptimize(chars);
  }
}

// A document loaded without a view (a -nogui office cannot show comments):
// its paragraphs walked and read, as the run reads the open document...
void BM_ReadViewless2000(benchmark::State& state) {
  const auto doc = fixture->office->LoadWithoutView(fixture->bytes, "viewless.docx", "MS Word 2007 XML");
  for (auto _ : state) {
    office_annotations::ParagraphRanges paragraphs;
    office_annotations::WalkParagraphs(doc->getText(), &paragraphs);
    std::size_t chars = 0;
    for (const auto& p : paragraphs) chars += static_cast<std::size_t>(p->getString().getLength());
    if (paragraphs.size() != kParagraphs) state.SkipWithError("cannot read the document");
    benchmark::DoNotOptimize(chars);
  }
}

// ... and one comment per paragraph put in (the comments taken out again
// between iterations, untimed): inside the office (argument 1) or call by
// call over the pipe (0).
void BM_AnnotateViewless2000(benchmark::State& state) {
  const bool in_office = state.range(0) != 0;
  const auto doc = fixture->office->LoadWithoutView(fixture->bytes, "annotated.docx", "MS Word 2007 XML");
  office_annotations::ParagraphRanges paragraphs;
  office_annotations::WalkParagraphs(doc->getText(), &paragraphs);
  std::vector<OfficeAnnotation> annotations;
  for (int i = 1; i <= kParagraphs; ++i) annotations.push_back({i, 0, 5, u"Нет в словаре\nСлова нет в словаре."});
  for (auto _ : state) {
    int added = 0, removed = 0;
    bool went_in_office = false;
    if (!office_annotations::Add(doc, paragraphs, annotations, &added,
                                 in_office ? fixture->office->context() : nullptr, &went_in_office)
             .ok() ||
        added != kParagraphs || went_in_office != in_office) {
      state.SkipWithError("cannot annotate");
      break;
    }
    state.PauseTiming();
    office_annotations::RemoveOwn(doc, &removed);
    state.ResumeTiming();
  }
}

void BM_ReadDocumentFile2000(benchmark::State& state) {
  for (auto _ : state) {
    const DocumentParagraphs d = ReadDocumentBytes(fixture->bytes, DocumentFormat::kDocx, "bench.docx");
    if (d.paragraphs.size() != kParagraphs) state.SkipWithError("cannot read the file");
  }
}

BENCHMARK(BM_FirstConnect)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Open2000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenAndRead2000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadViewless2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnnotateViewless2000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadDocumentFile2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumek

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!lumek::test::TestOffice::Installed()) {
    std::cerr << "LibreOffice is not installed\n";
    return 1;
  }
  std::string error;
  lumek::Fixture fixture;
  fixture.office = lumek::test::TestOffice::Start(&error);
  if (fixture.office == nullptr) {
    std::cerr << "cannot start LibreOffice: " << error << "\n";
    return 1;
  }
  fixture.bytes = lumek::Document();
  fixture.office->Load(fixture.bytes, "bench.docx", false);
  fixture.options.pipe_name = fixture.office->pipe_name();
  lumek::fixture = &fixture;
  benchmark::RunSpecifiedBenchmarks();
  lumek::fixture = nullptr;
  benchmark::Shutdown();
  return 0;
}
