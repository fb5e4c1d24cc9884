// The gnu and json formats as finding sinks (their lines: output_formats.h),
// and json's total after the files of a many-file check.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <span>
#include <string>

#include "front/output_formats.h"
#include "front/output_registry.h"

namespace lumek::front {
namespace {

// The host side of a FindingPrinter that is used as a sink only.
class NoHost : public RunObserver {
 public:
  // A sink only receives findings, so phases and progress are dropped here, and both questions get
  // a fixed no: never stop, never retry.
  void PhaseChanged(RunPhase) override {}
  void Progress(const RunProgress&) override {}
  bool StopRequested() override { return false; }
  bool RetryUnreadableParagraph() override { return false; }
};

class PrinterSink : public FindingSink {
 public:
  PrinterSink(OutputFormat format, std::ostream& out, std::string file) : printer_(host_, format, std::move(file), out) {}
  void SourceNamed(std::string_view name) override { printer_.SourceNamed(name); }
  void LineFindings(const SourceLine& line, std::span<const Finding> findings) override {
    printer_.LineFindingsOn(line, findings);
  }
  void Finish(const RunResult& result, double seconds) override { printer_.Finish(result, seconds); }
  void SourceDigest(std::string_view sha256) override { printer_.SetSourceDigest(std::string(sha256)); }
  void SourceBook(std::span<const std::pair<std::string, std::string>> files) override {
    printer_.SetBook({files.begin(), files.end()});
  }
  int write_error() const override { return printer_.write_error(); }

 private:
  // Must stay declared before printer_: members are built in declaration order and destroyed in
  // reverse, so the host exists whenever the printer does.
  NoHost host_;
  FindingPrinter printer_;
};

}  // namespace

std::unique_ptr<FindingSink> MakeGnu(std::ostream& out, std::string file) {
  return std::make_unique<PrinterSink>(OutputFormat::kGnu, out, std::move(file));
}

std::unique_ptr<FindingSink> MakeJson(std::ostream& out, std::string file) {
  return std::make_unique<PrinterSink>(OutputFormat::kJson, out, std::move(file));
}

// The line after every file's summary: the files and the sums of theirs.
void JsonTotal(std::ostream& out, std::span<const std::string> files, std::span<const RunResult> results) {
  nlohmann::json j;
  j["type"] = "total";
  j["schema"] = kFindingsSchema;
  // Set as an array before the loop, so that an empty list of files is written as [] and the key
  // is still there.
  j["files"] = nlohmann::json::array();
  for (const std::string& f : files) j["files"].push_back(f);
  std::int64_t lines = 0;
  std::int64_t problems = 0;
  std::map<std::string, std::int64_t> findings;
  bool completed = true;
  bool loaded = true;
  for (const RunResult& r : results) {
    lines += r.lines_checked;
    problems += r.problem_count;
    // A kind's first use starts its sum at 0: counts of 2 and 3 in two files give 5, and a kind
    // that no result lists gets no key.
    for (const auto& [kind, count] : r.counts_by_kind) findings[kind] += count;
    // One unfinished run makes the whole total incomplete; with no results at all, both flags stay
    // true.
    completed = completed && r.outcome == RunOutcome::kFinished;
    loaded = loaded && !r.dictionaries_failed;
  }
  j["lines"] = lines;
  j["findings"] = findings;
  j["problems"] = problems;
  j["dictionaries_loaded"] = loaded;
  j["completed"] = completed;
  // Indent -1 keeps the object on one line. Non-ASCII text is written as UTF-8, and invalid bytes,
  // possible in a file path, become U+FFFD where the default handler would throw.
  out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace lumek::front
