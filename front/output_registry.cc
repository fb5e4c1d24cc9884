#include "front/output_registry.h"

#include <array>
#include <map>
#include <nlohmann/json.hpp>

#include "front/output_formats.h"

namespace lumek::front {
namespace {

// The host side of a FindingPrinter that is used as a sink only.
class NoHost : public RunObserver {
 public:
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
    printer_.LineFindings(line.origin.line_no, line.as_read, findings);
  }
  void Finish(const RunResult& result, double seconds) override { printer_.Finish(result, seconds); }
  void SourceDigest(std::string_view sha256) override { printer_.SetSourceDigest(std::string(sha256)); }
  int write_error() const override { return printer_.write_error(); }

 private:
  NoHost host_;
  FindingPrinter printer_;
};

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
    for (const auto& [kind, count] : r.counts_by_kind) findings[kind] += count;
    completed = completed && r.outcome == RunOutcome::kFinished;
    loaded = loaded && !r.dictionaries_failed;
  }
  j["lines"] = lines;
  j["findings"] = findings;
  j["problems"] = problems;
  j["dictionaries_loaded"] = loaded;
  j["completed"] = completed;
  out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// One row per format; a new format is a file with its sink and a row here.
constexpr std::array<OutputFormatInfo, 3> kFormats = {{
    {"text", "отчёт (по умолчанию)", nullptr, nullptr},
    {"gnu", "FILE:СТРОКА:СТОЛБЕЦ: ВИД: СООБЩЕНИЕ «ФРАГМЕНТ» на каждую находку", MakeGnu, nullptr},
    {"json", "JSON Lines, объект на каждую находку, затем итог", MakeJson, JsonTotal},
}};

}  // namespace

std::span<const OutputFormatInfo> OutputFormats() { return kFormats; }

const OutputFormatInfo* FindOutputFormat(std::string_view name) {
  for (const OutputFormatInfo& f : kFormats)
    if (f.name == name) return &f;
  return nullptr;
}

std::string OutputFormatNames() {
  std::string names;
  for (const OutputFormatInfo& f : kFormats) {
    if (!names.empty()) names += ' ';
    names += f.name;
  }
  return names;
}

std::string OutputFormatHelp() {
  std::string help;
  std::vector<std::string_view> streams;
  for (const OutputFormatInfo& f : kFormats) {
    if (!help.empty()) help += "; ";
    help += std::string(f.name) + ": " + std::string(f.help);
    if (f.make != nullptr) streams.push_back(f.name);
  }
  std::string named;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (i > 0) named += i + 1 == streams.size() ? " и " : ", ";
    named += streams[i];
  }
  return help + ". " + named + " пишутся в --output, а отчёт записывается, только если дан --report";
}

}  // namespace lumek::front
