// The check job: the one table of a request's conflicting choices, and a
// text in memory checked as the same text in a file is.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "front/check_job.h"
#include "front/kept_findings.h"
#include "front/output_registry.h"
#include "front/source_digest.h"
#include "run/options.h"
#include "spell/spell.h"
#include "support/messages.h"
#include "tests/document_fixture.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::WriteFile;

const std::string kDict = std::string(LUMEK_TESTDATA) + "/check/dict/";

// A request the command line makes of "check FILE".
front::CheckRequest FileRequest(std::vector<std::string> inputs = {"a.txt"}) {
  front::CheckRequest r;
  r.inputs = std::move(inputs);
  r.file_named = true;
  r.format = front::FindOutputFormat("text");
  return r;
}

TEST(CheckRequest, OneTableOfConflictsInItsOrder) {
  using Edit = void (*)(front::CheckRequest&);
  struct Row {
    const char* name;
    Edit edit;
    std::string message;  // empty: valid
  };
  const Row rows[] = {
      {"one file", [](front::CheckRequest&) {}, ""},
      {"json to a file with the report", [](front::CheckRequest& r) {
         r.format = front::FindOutputFormat("json");
         r.output = "out.json";
       }, ""},
      {"--output with text", [](front::CheckRequest& r) { r.output = "out.txt"; }, msg::kOutputIsForGnuJson.str()},
      {"report and findings on stdout", [](front::CheckRequest& r) {
         r.format = front::FindOutputFormat("gnu");
         r.report = "-";
       }, msg::kReportAndFindingsWouldMix.str()},
      {"--open with json and no report", [](front::CheckRequest& r) {
         r.format = front::FindOutputFormat("json");
         r.output = "o.json";
         r.open = true;
       }, msg::kOpenNeedsReportPath.str()},
      {"FILE and --word", [](front::CheckRequest& r) { r.source = front::SourceChoice::kOpenDocument; },
       msg::kFileAndWordExclude.str()},
      {"neither", [](front::CheckRequest& r) { r.file_named = false; }, msg::kFileOrWordRequired.str()},
      {"--open to stdout", [](front::CheckRequest& r) {
         r.report = "-";
         r.open = true;
       }, msg::kOpenNeedsReportFile.str()},
      {"--annotate on a file", [](front::CheckRequest& r) { r.annotate = true; }, msg::kAnnotateIsForWord.str()},
      {"--annotate before --clear-annotations", [](front::CheckRequest& r) {
         r.annotate = true;
         r.clear_annotations = true;
       }, msg::kAnnotateIsForWord.str()},
      {"--annotate and --clear-annotations", [](front::CheckRequest& r) {
         r.source = front::SourceChoice::kOpenDocument;
         r.file_named = false;
         r.annotate = true;
         r.clear_annotations = true;
       }, msg::kAnnotateAndClearExclude.str()},
      {"--annotate-to of a text", [](front::CheckRequest& r) { r.annotate_to = "b.txt"; },
       msg::kAnnotateNotDocument.str() + "\"a.txt\""},
      {"--annotate-to of another ending", [](front::CheckRequest& r) {
         r.inputs = {"a.docx"};
         r.annotate_to = "b.odt";
       }, msg::kAnnotateToEnding.str()},
      {"--annotate-to with two files", [](front::CheckRequest& r) {
         r.inputs = {"a.docx", "b.docx"};
         r.annotate_to = "c.docx";
       }, msg::kAnnotateToNeedsDocument.str()},
      {"two files, no folder", [](front::CheckRequest& r) { r.inputs = {"a.txt", "b.txt"}; },
       msg::kManyNeedReportDir.str()},
      {"two files, folder and --report", [](front::CheckRequest& r) {
         r.inputs = {"a.txt", "b.txt"};
         r.report_dir = "out";
         r.report = "r.doc";
       }, msg::kReportAndReportDirExclude.str()},
      {"a book with a report folder", [](front::CheckRequest& r) {
         r.inputs = {"pages"};
         r.book_pages = {"pages/1.xml", "pages/2.xml"};
         r.report_dir = "out";
       }, msg::kBookAndReportDirExclude.str()},
      {"stdin among many", [](front::CheckRequest& r) {
         r.inputs = {"a.txt", "-"};
         r.report_dir = "out";
       }, msg::kStandardInputAlone.str()},
      {"--open with many", [](front::CheckRequest& r) {
         r.inputs = {"a.txt", "b.txt"};
         r.report_dir = "out";
         r.open = true;
       }, msg::kOpenIsForOneFile.str()},
      {"json for many to one stream", [](front::CheckRequest& r) {
         r.inputs = {"a.txt", "b.txt"};
         r.report_dir = "out";
         r.format = front::FindOutputFormat("json");
         r.output = "all.json";
       }, ""},
      {"a text in memory", [](front::CheckRequest& r) {
         r.source = front::SourceChoice::kText;
         r.inputs.clear();
         r.file_named = false;
         r.format = front::FindOutputFormat("json");
       }, ""},
      {"a text in memory with a report", [](front::CheckRequest& r) {
         r.source = front::SourceChoice::kText;
         r.file_named = false;
         r.report = "r.doc";
       }, msg::kTextHasNoReport.str()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    front::CheckRequest request = FileRequest();
    row.edit(request);
    const Status s = front::ValidateRequest(request);
    EXPECT_EQ(s.ok(), row.message.empty());
    EXPECT_EQ(s.message(), row.message);
  }
}

// Every finding with its line, as the sinks get them.
class RecordingSink : public front::FindingSink {
 public:
  struct Seen {
    std::int64_t line_no;
    std::string line;
    std::string checked;
    FindingKind kind;
    int column;
    int length;
    bool operator==(const Seen&) const = default;
  };
  void LineFindings(const SourceLine& line, std::span<const Finding> findings) override {
    for (const Finding& f : findings)
      seen.push_back({line.origin.line_no, std::string(line.as_read), std::string(line.checked), f.kind, f.column,
                      f.length});
  }
  std::vector<Seen> seen;
};

class QuietHost : public front::JobHost {
 public:
  void PhaseChanged(RunPhase) override {}
  void Progress(const RunProgress&) override {}
  bool StopRequested() override { return false; }
  bool RetryUnreadableParagraph() override { return false; }
  void DictionariesFailed(const Status&) override {}
};

TEST(CheckJob, ATextInMemoryIsCheckedAsTheSameTextInAFile) {
  // Paragraphs with Latin letters, digits and a character Windows-1251
  // lacks, CR LF and LF between them, the last without its end.
  const std::string text =
      "Пeрвaя строка.\r\nВо втoрой стрoке 1ошибка, а слово сл0во.\n\nЧетвёртая ☺ стрoка без конца";
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "same.txt", text);
  LineChecker checker(kDict);
  QuietHost host;
  const auto run = [&](front::CheckRequest request, RecordingSink* sink) {
    request.run = Options().Snapshot();
    request.run.data_folder = folder;
    request.report = request.source == front::SourceChoice::kText ? "" : folder + "same.doc";
    request.guard_outputs = false;
    front::JobContext context;
    context.checker = &checker;
    context.data_folder = folder;
    context.extra_sink = sink;
    return front::RunJob(request, context, host);
  };
  RecordingSink from_file;
  front::CheckRequest file_request = FileRequest({folder + "same.txt"});
  const front::JobResult file_job = run(file_request, &from_file);
  ASSERT_EQ(file_job.stage, front::JobStage::kRan);

  RecordingSink from_memory;
  front::CheckRequest text_request;
  text_request.source = front::SourceChoice::kText;
  text_request.text = text;
  ASSERT_TRUE(front::ValidateRequest(text_request).ok());
  const front::JobResult text_job = run(text_request, &from_memory);
  ASSERT_EQ(text_job.stage, front::JobStage::kRan);
  EXPECT_EQ(text_job.run.outcome, RunOutcome::kFinished);
  EXPECT_EQ(text_job.run.lines_checked, 4);
  EXPECT_EQ(text_job.run.counts_by_kind, file_job.run.counts_by_kind);
  ASSERT_FALSE(from_file.seen.empty());
  EXPECT_EQ(from_memory.seen, from_file.seen);
  EXPECT_EQ(from_memory.seen.back().line_no, 4);
  // No report for a text in memory, not even the data folder's.
  EXPECT_TRUE(text_job.run.report_path.empty());
  EXPECT_FALSE(std::filesystem::exists(folder + "Report.doc"));
}

}  // namespace
}  // namespace lumek

namespace lumek {
namespace {

TEST(FindingsSchema, TheSummaryCarriesItsVersionAndTheSourcesDigest) {
  // The digest of the standard's example "abc".
  const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(front::Sha256Hex("abc"), abc);
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "abc.txt", "abc");
  const std::string dict = "--dict-dir " + test::Quote(kDict);
  struct Row {
    const char* name;
    std::string args;
    std::string digest;  // as the summary gives it
  };
  const Row rows[] = {
      {"a file", dict + " " + test::Quote(folder + "abc.txt"), "\"" + abc + "\""},
      {"standard input", dict + " -", "null"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const test::CliResult r = test::RunProgram(LUMEK_CLI, "check --quiet --format json " + row.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string summary = r.out.substr(r.out.rfind("{"));
    EXPECT_NE(summary.find("\"schema\":2,\"sha256\":" + row.digest + ",\"type\":\"summary\""), std::string::npos)
        << summary;
  }
}

}  // namespace
}  // namespace lumek

namespace lumek {
namespace {

// What the sinks learn of where each line with findings stands.
class OriginSink : public front::FindingSink {
 public:
  void LineFindings(const SourceLine& line, std::span<const Finding>) override {
    seen.push_back(std::to_string(line.origin.line_no) + " " + line.origin.part + " " +
                   std::to_string(line.origin.xml_line) + ":" + std::to_string(line.origin.xml_column));
  }
  std::vector<std::string> seen;
};

TEST(CheckJob, EachLineTellsTheSinksWhereItStands) {
  const std::string folder = test::MakeTempFolder();
  // The second paragraph's element begins on line 4 of its XML, column 3
  // (after two blanks; "Чистая" counts six characters, not twelve bytes).
  const std::string body = "\n<w:p><w:r><w:t>Чистая строка.</w:t></w:r></w:p>"
                           "\n  <w:p><w:r><w:t>Слово сл0во.</w:t></w:r></w:p>";
  test::WriteFile(folder + "a.docx", test::MakeDocx(test::DocxDocumentXml(body)));
  const std::string odf = "\n<text:p>Чистая</text:p><text:p>Слово сл0во.</text:p>";
  test::WriteFile(folder + "a.odt", test::MakeOdt(test::OdtContentXml(odf)));
  test::WriteFile(folder + "a.fodt", test::MakeFlatOdt(odf));
  // A book's lines name their spine document and their element there: line 2 is the first
  // document's, line 4 the third's (the second has no finding).
  test::WriteFile(folder + "a.epub", test::MakeEpub({"<p>Чистая</p><p>Слово сл0во.</p>", "<p>Чистая</p>",
                                                     "<p>Ещё сл0во.</p>"}));
  test::WriteFile(folder + "a.txt", "Чистая строка.\nСлово сл0во.\n");
  LineChecker checker(kDict);
  QuietHost host;
  struct Row {
    const char* file;
    std::vector<std::string> seen;
  };
  const Row rows[] = {
      {"a.docx", {"2 word/document.xml 4:3"}},
      {"a.odt", {"2 content.xml 3:24"}},
      {"a.fodt", {"2  3:24"}},
      {"a.epub", {"2 OEBPS/Text/ch1.xhtml 3:177", "4 OEBPS/Text/ch3.xhtml 3:164"}},
      {"a.txt", {"2  0:0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    front::CheckRequest request = FileRequest({folder + row.file});
    request.run = Options().Snapshot();
    request.report = folder + row.file + ".doc";
    request.guard_outputs = false;
    OriginSink sink;
    front::JobContext context;
    context.checker = &checker;
    context.data_folder = folder;
    context.extra_sink = &sink;
    ASSERT_EQ(front::RunJob(request, context, host).stage, front::JobStage::kRan);
    EXPECT_EQ(sink.seen, row.seen);
  }
}

}  // namespace
}  // namespace lumek

namespace lumek {
namespace {

// A host that answers the missing-file question as the window does: OK
// with the file chosen in the dialog, or Cancel.
class ChoosingHost : public QuietHost {
 public:
  bool MissingFile(const std::string& question, std::string* file_name) override {
    asked = question;
    if (chosen.empty()) return false;
    *file_name = chosen;
    return true;
  }
  std::string chosen;
  std::string asked;
};

TEST(CheckJob, AMissingFileIsAskedAboutOnceTheReportCanBeMade) {
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "there.txt", "Слово сл0во.\n");
  const std::string report = folder + "Report.doc";
  LineChecker checker(kDict);
  struct Row {
    const char* name;
    std::string chosen;  // empty: Cancel
    front::JobStage stage;
    std::int64_t lines;
  };
  const Row rows[] = {
      {"another file chosen", folder + "there.txt", front::JobStage::kRan, 1},
      {"cancelled", "", front::JobStage::kMissingFile, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::WriteFile(report, "an earlier report");
    front::CheckRequest request = FileRequest({folder + "gone.txt"});
    request.run = Options().Snapshot();
    request.report = report;
    request.guard_outputs = false;
    ChoosingHost host;
    host.chosen = row.chosen;
    front::JobContext context;
    context.checker = &checker;
    context.data_folder = folder;
    const front::JobResult job = front::RunJob(request, context, host);
    EXPECT_EQ(job.stage, row.stage);
    EXPECT_EQ(host.asked, MissingFileQuestion(folder + "gone.txt"));
    EXPECT_EQ(job.run.lines_checked, row.lines);
    if (row.chosen.empty()) {
      // The terminal's message: the question's first line; the report
      // made anew was never taken, so the earlier one stays.
      const std::string question = MissingFileQuestion(folder + "gone.txt");
      EXPECT_EQ(job.status.message(), question.substr(0, question.find('\r')));
      EXPECT_EQ(test::ReadFile(report), "an earlier report");
    } else {
      EXPECT_NE(test::ReadFile(report).find("0"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace lumek

namespace lumek {
namespace {

// The lines a sink gets, with the findings of each, as it asks for them.
class LinesSink : public front::FindingSink {
 public:
  explicit LinesSink(bool every_line) : every_line_(every_line) {}
  bool WantsEveryLine() const override { return every_line_; }
  void RunOptionsKnown(const RunOptions& options) override { checked_file = options.file_name; }
  void LineFindings(const SourceLine& line, std::span<const Finding> findings) override {
    seen.push_back(std::to_string(line.origin.line_no) + " " + std::string(line.as_read) + " " +
                   std::to_string(findings.size()));
  }
  std::vector<std::string> seen;
  std::string checked_file;  // as the run's options name it

 private:
  bool every_line_;
};

TEST(CheckJob, ASinkThatShowsTheWholeTextGetsTheLinesWithoutFindingsToo) {
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "a.txt", "Чистая строка.\nСлово сл0во.\n\nЕщё чистая.\n");
  LineChecker checker(kDict);
  QuietHost host;
  struct Row {
    bool every_line;
    std::vector<std::string> seen;
  };
  const Row rows[] = {
      {false, {"2 Слово сл0во. 1"}},
      {true, {"1 Чистая строка. 0", "2 Слово сл0во. 1", "3  0", "4 Ещё чистая. 0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.every_line);
    front::CheckRequest request = FileRequest({folder + "a.txt"});
    request.run = Options().Snapshot();
    request.report = folder + "a.doc";
    request.guard_outputs = false;
    LinesSink sink(row.every_line);
    front::JobContext context;
    context.checker = &checker;
    context.data_folder = folder;
    context.extra_sink = &sink;
    const front::JobResult job = front::RunJob(request, context, host);
    ASSERT_EQ(job.stage, front::JobStage::kRan);
    EXPECT_EQ(sink.seen, row.seen);
    // The counts are the run's, whoever listens.
    EXPECT_EQ(job.run.finding_count, 1);
  }
}

}  // namespace
}  // namespace lumek

namespace lumek {
namespace {

// A format of a page per file: each page names its file and its line count;
// the index lists each file with its link.
std::unique_ptr<front::FindingSink> MakeTestPage(std::ostream& out, std::string file) {
  class Page : public front::FindingSink {
   public:
    Page(std::ostream& out, std::string file) : out_(out), file_(std::move(file)) {}
    void LineFindings(const SourceLine&, std::span<const Finding>) override {}
    void Finish(const RunResult& result, double) override { out_ << file_ << ": " << result.lines_checked << "\n"; }

   private:
    std::ostream& out_;
    std::string file_;
  };
  return std::make_unique<Page>(out, std::move(file));
}

void TestPagesIndex(std::ostream& out, std::span<const std::string> files, std::span<const std::string> pages,
                    std::span<const RunResult>) {
  for (std::size_t i = 0; i < files.size(); ++i)
    out << std::filesystem::path(files[i]).filename().string() << " -> " << pages[i] << "\n";
}

TEST(CheckJob, AFormatOfAPagePerFileWritesEachBesideItsReportAndAnIndex) {
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "a.txt", "Слово сл0во.\n");
  test::WriteFile(folder + "b.txt", "Одна.\nДве.\n");
  const front::OutputFormatInfo paged{"test-page", "", MakeTestPage, nullptr, ".page", TestPagesIndex};
  struct Row {
    const char* name;
    std::string output;      // the findings' stream: "-" or a file under the folder
    std::string stream_link;  // how the stream's index links a.txt's page
  };
  const Row rows[] = {
      {"standard output", "-", "reports/a.txt.page"},
      {"a file in another folder", "out/index.page", "../reports/a.txt.page"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(folder + "reports");
    std::filesystem::create_directories(folder + "out");
    front::CheckRequest request = FileRequest({folder + "a.txt", folder + "b.txt"});
    request.run = Options().Snapshot();
    request.report_dir = folder + "reports";
    request.format = &paged;
    request.output = row.output == "-" ? "-" : folder + row.output;
    std::ostringstream standard_output;
    front::JobContext context;
    context.standard_output = &standard_output;
    const Dictionaries shared(kDict);
    context.shared = &shared;
    QuietHost host;
    // Standard output's links are from the current folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const front::JobResult job = front::RunManyJob(request, request.inputs, context, host, 2);
    std::filesystem::current_path(before);
    ASSERT_EQ(job.stage, front::JobStage::kRan);
    EXPECT_EQ(test::ReadFile(folder + "reports/a.txt.page"), folder + "a.txt: 1\n");
    EXPECT_EQ(test::ReadFile(folder + "reports/b.txt.page"), folder + "b.txt: 2\n");
    EXPECT_EQ(test::ReadFile(folder + "reports/index.page"), "a.txt -> a.txt.page\nb.txt -> b.txt.page\n");
    const std::string stream = row.output == "-" ? standard_output.str() : test::ReadFile(folder + row.output);
    EXPECT_EQ(stream.substr(0, stream.find('\n')), "a.txt -> " + row.stream_link);
    // The classic reports are there as ever.
    EXPECT_TRUE(std::filesystem::exists(folder + "reports/a.txt.doc"));
  }
}

}  // namespace
}  // namespace lumek

namespace lumek {
namespace {

TEST(KeptFindings, AReplayGivesEachSinkTheLinesItAsksForAndTheRunsOptions) {
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "a.txt", "Чистая строка.\nСлово сл0во.\n");
  LineChecker checker(kDict);
  QuietHost host;
  front::CheckRequest request = FileRequest({folder + "a.txt"});
  request.run = Options().Snapshot();
  request.report = folder + "a.doc";
  request.guard_outputs = false;
  front::KeptFindings kept;
  front::JobContext context;
  context.checker = &checker;
  context.data_folder = folder;
  context.extra_sink = &kept;
  ASSERT_EQ(front::RunJob(request, context, host).stage, front::JobStage::kRan);
  struct Row {
    bool every_line;
    std::vector<std::string> seen;
  };
  const Row rows[] = {
      {false, {"2 Слово сл0во. 1"}},
      {true, {"1 Чистая строка. 0", "2 Слово сл0во. 1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.every_line);
    LinesSink sink(row.every_line);
    kept.Replay(sink);
    EXPECT_EQ(sink.seen, row.seen);
    EXPECT_EQ(sink.checked_file, folder + "a.txt");
  }
}

}  // namespace
}  // namespace lumek
