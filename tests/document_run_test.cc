// The check run on the document sources: a document file chosen as the file
// to check, and the open-document source on a scripted office application.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "front/output_formats.h"
#include "run/check.h"
#include "run/document_annotate.h"
#include "run/office_document_source.h"
#include "spell/spell.h"
#include "support/text_encoding.h"
#include "tests/document_fixture.h"
#include "tests/fake_office_app.h"
#include "tests/run_fakes.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::FakeObserver;
using test::MemorySink;
using test::U;
using test::W;

const std::string kDictFolder = std::string(LUMEK_TESTDATA) + "/check/dict/";

// Paragraphs with problems of several kinds, a table and a manual break.
const std::vector<std::string> kLines = {
    "Гл0ва первая", "", "Жили-были дед да баба в 19 веке.", "ячейка l", "вторая\vстрока", "\tконец («кавычки» — тире)"};

class DocumentRunTest : public ::testing::Test {
 protected:
  DocumentRunTest() : checker_(kDictFolder) {}

  RunResult RunFile(const std::string& path, MemorySink* sink, FakeObserver* host) {
    CheckRun run(checker_, *sink);
    RunOptions options;
    options.source_kind = SourceKind::kTextFile;
    options.file_name = path;
    return run.Run(options, *host);
  }

  struct NamedFile {
    const char* name;
    std::string bytes;
  };

  // Checks `lines` as a text file, then each file, and expects each file's
  // run to count and report what the text file's did.
  void ExpectCheckedLikeTheTextFile(const std::vector<std::string>& lines, const std::vector<NamedFile>& files) {
    const std::string folder = test::MakeTempFolder();
    std::string text;
    for (const std::string& l : lines) text += W(l) + "\r\n";
    test::WriteFile(folder + "text.txt", text);
    MemorySink text_report;
    FakeObserver text_host;
    const RunResult text_result = RunFile(folder + "text.txt", &text_report, &text_host);
    ASSERT_EQ(text_result.outcome, RunOutcome::kFinished);
    ASSERT_GT(text_result.problem_count, 0);
    for (const NamedFile& f : files) {
      SCOPED_TRACE(f.name);
      test::WriteFile(folder + f.name, f.bytes);
      MemorySink report;
      FakeObserver host;
      const RunResult result = RunFile(folder + f.name, &report, &host);
      ASSERT_EQ(result.outcome, RunOutcome::kFinished) << U(result.status.message());
      EXPECT_EQ(result.lines_checked, static_cast<std::int64_t>(lines.size()));
      EXPECT_EQ(result.problem_count, text_result.problem_count);
      EXPECT_EQ(U(report.bytes), U(text_report.bytes));
    }
  }

  LineChecker checker_;
};

TEST_F(DocumentRunTest, ADocumentFileIsCheckedLikeTheSameTextFile) {
  const std::string docx_body =
      R"(<w:p><w:r><w:t>Гл0ва первая</w:t></w:r></w:p><w:p/>)"
      R"(<w:p><w:r><w:t>Жили-были дед да баба в 19 веке.</w:t></w:r></w:p>)"
      R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>ячейка l</w:t></w:r></w:p></w:tc>)"
      R"(<w:tc><w:p><w:r><w:t>вторая</w:t><w:br/><w:t>строка</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
      R"(<w:p><w:r><w:tab/><w:t>конец («кавычки» — тире)</w:t></w:r></w:p>)";
  const std::string odf_text =
      R"(<text:p>Гл0ва первая</text:p><text:p/><text:p>Жили-были дед да баба в 19 веке.</text:p>)"
      R"(<table:table><table:table-row><table:table-cell><text:p>ячейка l</text:p></table:table-cell>)"
      R"(<table:table-cell><text:p>вторая<text:line-break/>строка</text:p></table:table-cell></table:table-row>)"
      R"(</table:table><text:p><text:tab/>конец («кавычки» — тире)</text:p>)";
  ExpectCheckedLikeTheTextFile(kLines, {
                                           {"Документ.DOCX", test::MakeDocx(test::DocxDocumentXml(docx_body))},
                                           {"doc.Odt", test::MakeOdt(test::OdtContentXml(odf_text))},
                                           {"doc.fodt", test::MakeFlatOdt(odf_text)},
                                       });
}

TEST_F(DocumentRunTest, ABookIsCheckedLikeTheSameTextFile) {
  // A book's lines: titles, poem lines, table cells and notes among them.
  const std::vector<std::string> lines = {"Гл0ва первая", "Жили-были дед да баба в 19 веке.", "строка ((стиха",
                                          "ячейка l", "", "конец («кавычки» — тире)", "Прим. ошибкка и и 01914 г."};
  const std::string fb2 = test::Fb2Xml(
      R"(<body name="notes"><section><p>Прим. ошибкка <emphasis>и</emphasis> и 01914 г.</p></section></body>)"
      R"(<body><title><p>Гл0ва первая</p></title><section><p>Жили-были дед да баба в 19 веке.</p>)"
      R"(<poem><stanza><v>строка ((стиха</v></stanza></poem><table><tr><td>ячейка l</td><td/></tr></table>)"
      R"(<p>конец («кавычки» — тире)</p></section></body>)",
      "windows-1251");
  const std::vector<std::string> epub = {
      R"(<h1>Гл0ва первая</h1><p>Жили-были дед да баба в 19 веке.</p><div>строка ((стиха</div>)",
      R"(<table><tr><td>ячейка l</td><td></td></tr></table><p>конец («кавычки» — тире)</p>)"
      R"(<aside><p>Прим. ошибкка <em>и</em> и 01914 г.</p></aside>)"};
  ExpectCheckedLikeTheTextFile(lines, {
                                          {"Книга.FB2", W(fb2)},
                                          {"book.fb2.zip", test::MakeZip({{"book.fb2", W(fb2)}})},
                                          {"book.Epub", test::MakeEpub(epub)},
                                      });
}

TEST_F(DocumentRunTest, ADamagedDocumentEndsTheRunWithItsError) {
  const std::string path = test::MakeTempFolder() + "broken.docx";
  test::WriteFile(path, "not a package");
  MemorySink report;
  FakeObserver host;
  const RunResult result = RunFile(path, &report, &host);
  EXPECT_EQ(result.outcome, RunOutcome::kSourceFailed);
  const std::string expected = "Документ \"" + path + "\" повреждён: это не ZIP-архив.";
  EXPECT_EQ(U(result.status.message()), expected);
  EXPECT_EQ(host.Calls("caption"), std::vector<std::string>{"Открытие..."});
  EXPECT_TRUE(report.closed);
  EXPECT_TRUE(report.bytes.empty());
}

TEST_F(DocumentRunTest, CancelOfTheWordRetryFinishesTheRunWithTheLinesSoFar) {
  test::FakeOfficeApp word;
  word.paragraphs = {u"Гл0ва\r", u"вторая\r", u"третья\r", u"четвёртая\r"};
  word.unreadable_from = 3;
  FakeObserver host;
  host.retry = false;
  MemorySink report;
  CheckRun run(checker_, report);
  run.SetOfficeApp(&word);
  RunOptions options;
  options.source_kind = SourceKind::kOpenDocument;
  const RunResult result = run.Run(options, host);
  EXPECT_EQ(result.outcome, RunOutcome::kFinished);
  EXPECT_EQ(result.lines_checked, 2);
  const std::vector<std::string> asked = host.Calls("ask");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Пауза");
  // The first line's findings, nothing of the lines never read, the appendix.
  EXPECT_NE(U(report.bytes).find("Гл0ва"), std::string::npos);
  EXPECT_EQ(U(report.bytes).find("третья"), std::string::npos);
  EXPECT_NE(U(report.bytes).find("Набор символов документа:"), std::string::npos);
  EXPECT_EQ(result.report_path, "/reports/Report.doc");
  EXPECT_EQ(word.calls.back(), "text 3");
}

// gnu and json name the open document the run checked, never "-", and
// the run passes over the report it writes when the office shows it.
TEST_F(DocumentRunTest, FindingsNameTheOpenDocumentChecked) {
  struct Row {
    const char* name;
    front::OutputFormat format;
    std::vector<OfficeDocument> documents;
    std::string file;  // the name the findings give
  } rows[] = {
      {"gnu, a saved document behind the report", front::OutputFormat::kGnu,
       {{"/reports/Report.doc", "Report.doc"}, {"/home/u/Рассказ.docx", "Рассказ.docx"}}, "/home/u/Рассказ.docx"},
      {"json, a document never saved", front::OutputFormat::kJson, {{"", "Безымянный 1"}}, "Безымянный 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::FakeOfficeApp word;
    word.paragraphs = {u"Гл0ва\r"};
    word.documents = row.documents;
    FakeObserver host;
    MemorySink report;
    std::ostringstream out;
    front::FindingPrinter printer(host, row.format, "-", out);
    CheckRun run(checker_, report);
    run.SetOfficeApp(&word);
    RunOptions options;
    options.source_kind = SourceKind::kOpenDocument;
    const RunResult result = run.Run(options, printer);
    ASSERT_EQ(result.outcome, RunOutcome::kFinished);
    printer.Finish(result, 0);
    std::istringstream lines(out.str());
    int named = 0;
    for (std::string line; std::getline(lines, line);) {
      if (row.format == front::OutputFormat::kGnu) {
        EXPECT_EQ(line.substr(0, row.file.size() + 3), row.file + ":1:") << line;
        ++named;
        continue;
      }
      const auto j = nlohmann::json::parse(line);
      if (j.contains("file")) {
        EXPECT_EQ(j["file"], row.file) << line;
        ++named;
      }
      if (j.contains("files")) EXPECT_EQ(j["files"], nlohmann::json::array({row.file})) << line;
    }
    EXPECT_GE(named, 1) << out.str();
  }
}

// The open document's footnotes and endnotes are read after its body for
// the modern outputs: json names each finding's note and its paragraph
// there, comments go into the note's paragraph, and the report and the
// line count stay the body's; a run for the report alone reads no notes.
TEST_F(DocumentRunTest, TheOpenDocumentsNotesAreCheckedAfterItsBody) {
  using Note = test::FakeOfficeApp::Note;
  struct Placed {
    std::string fragment;
    std::string part;
    int paragraph;
    int line;  // the source's line: the notes' number on after the body's
  };
  struct Row {
    const char* name;
    std::vector<Note> notes;
    std::vector<Placed> expected;
  } rows[] = {
      {"no notes", {}, {{"л0в", "body", 1, 1}}},
      {"a footnote", {{"footnote 1", {u"Текст сн0ски\r"}}}, {{"л0в", "body", 1, 1}, {"н0с", "footnote 1", 1, 3}}},
      {"notes of two paragraphs and an endnote",
       {{"footnote 1", {u"чисто\r", u"вт0рой\r"}}, {"footnote 2", {u"к0т\r"}}, {"endnote 1", {u"чисто\r", u"д0м\r"}}},
       {{"л0в", "body", 1, 1}, {"т0р", "footnote 1", 2, 4}, {"к0т", "footnote 2", 1, 5}, {"д0м", "endnote 1", 2, 7}}},
  };
  const std::vector<std::u16string> body = {u"Гл0ва\r", u"вторая\r"};
  const auto run_on = [&](test::FakeOfficeApp& word, RunObserver& observer, MemorySink* report) {
    CheckRun run(checker_, *report);
    run.SetOfficeApp(&word);
    RunOptions options;
    options.source_kind = SourceKind::kOpenDocument;
    return run.Run(options, observer);
  };
  test::FakeOfficeApp plain;
  plain.paragraphs = body;
  FakeObserver plain_host;
  MemorySink plain_report;
  ASSERT_EQ(run_on(plain, plain_host, &plain_report).outcome, RunOutcome::kFinished);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::FakeOfficeApp word;
    word.paragraphs = body;
    word.notes = row.notes;
    FakeObserver host;
    MemorySink report;
    std::ostringstream out;
    front::FindingPrinter printer(host, front::OutputFormat::kJson, "-", out);
    const RunResult result = run_on(word, printer, &report);
    ASSERT_EQ(result.outcome, RunOutcome::kFinished);
    printer.Finish(result, 0);
    EXPECT_EQ(result.lines_checked, 2);
    EXPECT_EQ(U(report.bytes), U(plain_report.bytes));
    // A run that writes only the report never asks for the notes.
    test::FakeOfficeApp classic_only;
    classic_only.paragraphs = body;
    classic_only.notes = row.notes;
    FakeObserver classic_host;
    MemorySink classic_report;
    ASSERT_EQ(run_on(classic_only, classic_host, &classic_report).outcome, RunOutcome::kFinished);
    EXPECT_EQ(U(classic_report.bytes), U(plain_report.bytes));
    EXPECT_EQ(classic_only.notes_asked, 0);
    std::vector<Placed> placed;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      const auto j = nlohmann::json::parse(line);
      if (j["type"] != "finding") continue;
      placed.push_back({j["fragment"], j["part"], j["paragraph"], j["line"]});
    }
    ASSERT_EQ(placed.size(), row.expected.size()) << out.str();
    for (std::size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(placed[i].fragment, row.expected[i].fragment);
      EXPECT_EQ(placed[i].part, row.expected[i].part);
      EXPECT_EQ(placed[i].paragraph, row.expected[i].paragraph);
      EXPECT_EQ(placed[i].line, row.expected[i].line);
    }

    // The comments of the same findings: each on its own paragraph.
    test::FakeOfficeApp annotated;
    annotated.paragraphs = body;
    annotated.notes = row.notes;
    FakeObserver collector_host;
    FindingCollector collector(collector_host);
    MemorySink collector_report;
    ASSERT_EQ(run_on(annotated, collector, &collector_report).outcome, RunOutcome::kFinished);
    int added = 0;
    ASSERT_TRUE(AnnotateOpenDocument(annotated, collector.findings(), &added).ok());
    ASSERT_EQ(annotated.annotations.size(), row.expected.size());
    for (std::size_t i = 0; i < row.expected.size(); ++i) {
      const OfficeAnnotation& a = annotated.annotations[i];
      EXPECT_EQ(a.paragraph, row.expected[i].line);
      const std::u16string& text = *annotated.Paragraph(a.paragraph);
      EXPECT_EQ(Utf16ToUtf8(text.substr(static_cast<std::size_t>(a.begin), 1)), row.expected[i].fragment.substr(0, 2));
    }
  }
}

TEST_F(DocumentRunTest, LumekCliChecksADocumentFile) {
  const std::string folder = test::MakeTempFolder();
  std::string text;
  for (const std::string& l : kLines) text += W(l) + "\r\n";
  test::WriteFile(folder + "text.txt", text);
  const std::string odf_text =
      R"(<text:p>Гл0ва первая</text:p><text:p/><text:p>Жили-были дед да баба в 19 веке.</text:p>)"
      R"(<text:p>ячейка l</text:p><text:p>вторая<text:line-break/>строка</text:p>)"
      R"(<text:p><text:tab/>конец («кавычки» — тире)</text:p>)";
  test::WriteFile(folder + "doc.ODT", test::MakeOdt(test::OdtContentXml(odf_text)));
  const std::string cli = std::string("'") + LUMEK_CLI + "' check --dict-dir '" + kDictFolder + "' --report - '";
  std::string from_text, from_document;
  ASSERT_EQ(test::RunCommand(cli + folder + "text.txt' </dev/null", &from_text), 0);
  ASSERT_EQ(test::RunCommand(cli + folder + "doc.ODT' </dev/null", &from_document), 0);
  EXPECT_NE(U(from_text).find("Гл0ва"), std::string::npos);
  EXPECT_EQ(U(from_document), U(from_text));
}

}  // namespace
}  // namespace lumek
