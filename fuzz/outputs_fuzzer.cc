// What a run on a document writes besides its report: the findings in the
// gnu or json format, and the copy of the document with a comment per
// finding (--annotate-to). The run reads a random .docx, .odt or .fodt;
// the gnu output has one line per finding, each naming the file; every
// json line is a JSON object, one per finding and then the summary; the
// annotated copy reads back to the same paragraphs, with at most one
// comment per finding.
//
// Input: an options byte (the form, the format, the context mode, the
// first hit only), then the main XML part of a .docx or .odt (packed here,
// as the document target does) or a whole flat .fodt. A .docx's main part
// may be followed by a NUL byte and its word/footnotes.xml.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "front/output_formats.h"
#include "fuzz/fuzz_util.h"
#include "run/check.h"
#include "run/document_annotate.h"
#include "run/document_file.h"
#include "run/file_content.h"
#include "run/report.h"
#include "spell/dictionaries.h"
#include "spell/spell.h"
#include "support/cp1251.h"
#include "support/messages.h"
#include "support/text_encoding.h"
#include "tests/document_fixture.h"

namespace {

using namespace lumek;

class Quiet : public RunObserver {
 public:
  void PhaseChanged(RunPhase) override {}
  void Progress(const RunProgress&) override {}
  bool StopRequested() override { return false; }
  bool RetryUnreadableParagraph() override { return false; }
};

// One checker for every input, on a few entries of each list.
LineChecker& Checker() {
  static LineChecker checker = [] {
    const std::string& f = fuzz::ScratchFolder();
    fuzz::WriteFile(f + kCaseFile, "");
    fuzz::WriteFile(f + kFastFile, " \xE1\xF9\r\nab\r\n");                            // " бщ"
    fuzz::WriteFile(f + kMainFile, "\xF3\xE4\xE0\xE5\r\n\xF2\xE5\xF1\xEA\xF2\r\n");  // удае, тескт
    fuzz::WriteFile(f + kAdvFile, "");
    fuzz::WriteFile(f + kAbbrFile, "");
    return LineChecker(f);
  }();
  return checker;
}

bool ValidUtf8(std::string_view text) {
  Utf8Validator v;
  v.Feed(text);
  v.Finish();
  return v.valid();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t options = data[0];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  DocumentFormat format = DocumentFormat::kFlatOdt;
  std::string bytes, name = "doc.fodt";
  switch (options % 3) {
    case 0: {
      format = DocumentFormat::kDocx;
      const std::size_t nul = rest.find('\0');
      bytes = nul == std::string::npos
                  ? test::MakeDocx(rest)
                  : test::MakeDocx(rest.substr(0, nul), {{"word/footnotes.xml", rest.substr(nul + 1)}});
      name = "doc.docx";
      break;
    }
    case 1:
      format = DocumentFormat::kOdt;
      bytes = test::MakeOdt(rest);
      name = "doc.odt";
      break;
    default:
      bytes = rest;
      break;
  }
  // Bytes that begin as an RTF or Word 97-2003 file are one, whatever the
  // name says: the run hands them to the office to convert (not here).
  const FileContent content = JudgeContent(bytes, TextEncoding::kAuto).content;
  if (content == FileContent::kOle2 || content == FileContent::kRtf) return 0;
  const DocumentParagraphs paragraphs = ReadDocumentBytes(bytes, format, "fuzz");
  if (!paragraphs.ok()) return 0;
  const bool json = (options & 0x04) != 0;
  // A paragraph may hold a line end (an LF in a .docx w:t), which the gnu
  // format quotes as it is, breaking its line in two: known
  // (fuzz/README.md), so such documents are left to json.
  if (!json)
    for (const std::string& p : paragraphs.paragraphs)
      if (p.find_first_of("\r\n") != std::string::npos) return 0;
  const std::string path = fuzz::ScratchFolder() + name;
  fuzz::WriteFile(path, bytes);

  RunOptions run;
  run.source_kind = SourceKind::kTextFile;
  run.file_name = path;
  run.report_mode = static_cast<ReportMode>(1 + (options >> 3) % 3);
  run.typo_count = (options & 0x20) != 0 ? TypoCount::kOne : TypoCount::kSeveral;
  run.allow_latin = (options & 0x40) != 0;
  DiscardReportSink sink;
  CheckRun check(Checker(), sink);
  check.SetWordThread(false);
  Quiet quiet;
  std::ostringstream out;
  front::FindingPrinter printer(quiet, json ? front::OutputFormat::kJson : front::OutputFormat::kGnu, name, out);
  FindingCollector collector(printer);
  const RunResult result = check.Run(run, collector);
  fuzz::Require(result.outcome == RunOutcome::kFinished, "a document that reads is checked to its end");
  printer.Finish(result, 0.0);
  const std::size_t findings = collector.findings().size();

  const std::string printed = out.str();
  fuzz::Require(ValidUtf8(printed), "the output is UTF-8");
  fuzz::Require(printed.empty() || printed.back() == '\n', "the output ends with a line end");
  std::size_t lines = 0, finding_objects = 0;
  std::string last_type;
  for (std::size_t start = 0; start < printed.size();) {
    const std::size_t end = printed.find('\n', start);
    const std::string_view line(printed.data() + start, end - start);
    start = end + 1;
    ++lines;
    if (!json) {
      fuzz::Require(line.starts_with(name + ":"), "a gnu line begins with the file's name");
      continue;
    }
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    fuzz::Require(object.is_object() && object.contains("type"), "a json line is an object with a type");
    last_type = object["type"].get<std::string>();
    if (last_type == "finding") ++finding_objects;
  }
  if (json) {
    fuzz::Require(finding_objects == findings, "one json object per finding");
    fuzz::Require(last_type == "summary", "the summary comes last");
  } else {
    fuzz::Require(lines == findings, "one gnu line per finding");
  }

  std::string annotated_bytes;
  int annotated = 0;
  const Status s = AnnotateDocumentBytes(bytes, format, "fuzz", collector.findings(), &annotated_bytes, &annotated);
  if (!s.ok()) {
    // The copy keeps the XML declaration, processing instructions, comments
    // and the document type, so it parses them, which the reader skips: a
    // malformed one (<?xml version=!1.0"?>) is damage to the copy only.
    // Known (fuzz/README.md); any other failure is a fault.
    std::fprintf(stderr, "%s\n", Cp1251ToUtf8(s.ToString()).c_str());
    fuzz::Require(s.message().find(msg::kDocumentBadXml.view()) != std::string::npos,
                  "a document that reads can be annotated");
    return 0;
  }
  fuzz::Require(annotated >= 0 && static_cast<std::size_t>(annotated) <= findings, "at most a comment per finding");
  const DocumentParagraphs again = ReadDocumentBytes(annotated_bytes, format, "fuzz");
  if (!again.ok() || again.paragraphs != paragraphs.paragraphs) {
    std::fprintf(stderr, "%s\n%zu paragraphs, %zu in the copy\n", Cp1251ToUtf8(again.status.ToString()).c_str(),
                 paragraphs.paragraphs.size(), again.paragraphs.size());
    for (std::size_t i = 0; i < paragraphs.paragraphs.size() && i < again.paragraphs.size(); ++i) {
      if (paragraphs.paragraphs[i] == again.paragraphs[i]) continue;
      std::fprintf(stderr, "paragraph %zu: [%s] became [%s]\n", i + 1, Cp1251ToUtf8(paragraphs.paragraphs[i]).c_str(),
                   Cp1251ToUtf8(again.paragraphs[i]).c_str());
      break;
    }
  }
  fuzz::Require(again.ok() && again.paragraphs == paragraphs.paragraphs, "the annotated copy keeps the text");
  return 0;
}
