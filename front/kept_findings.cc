#include "front/kept_findings.h"

#include "front/output_file.h"

namespace lumek::front {

void KeptFindings::LineFindings(const SourceLine& line, std::span<const Finding> findings) {
  Line kept;
  if (findings.empty()) {  // only its text is shown
    kept.as_read.assign(line.as_read);
    kept.origin = line.origin;
    lines_.push_back(std::move(kept));
    return;
  }
  kept.checked.assign(line.checked);
  kept.as_read.assign(line.as_read);
  if (line.columns != nullptr) kept.columns = *line.columns;
  kept.origin = line.origin;
  kept.findings.assign(findings.begin(), findings.end());
  lines_.push_back(std::move(kept));
}

void KeptFindings::Finish(const RunResult& result, double seconds) {
  result_ = result;
  seconds_ = seconds;
}

void KeptFindings::Replay(FindingSink& sink) const {
  if (options_) sink.RunOptionsKnown(*options_);
  if (name_) sink.SourceNamed(*name_);
  const bool every_line = sink.WantsEveryLine();
  for (const Line& line : lines_) {
    if (line.findings.empty() && !every_line) continue;
    const SourceLine value{line.checked, line.as_read, line.columns ? &*line.columns : nullptr, line.origin};
    sink.LineFindings(value, line.findings);
  }
  if (!digest_.empty()) sink.SourceDigest(digest_);
  if (result_) sink.Finish(*result_, seconds_);
}

Status KeptFindings::Write(const OutputFormatInfo& format, const std::string& path, const std::string& file) const {
  OutputFile output(path, nullptr);
  if (Status s = output.Create(); !s.ok()) return s;
  std::unique_ptr<FindingSink> sink = format.make(output.stream(), file);
  Replay(*sink);
  sink.reset();
  return output.Commit();
}

}  // namespace lumek::front
