// A run's findings kept for later: a sink beside the others on a run that
// keeps each line's value (its texts copied) with its findings, the
// source's name and digest and the run's end, and hands them to any
// format's sink afterwards in the order the run gave them. The window saves
// the findings of its last run with it in a format of the registry.
#ifndef LUMEK_FRONT_KEPT_FINDINGS_H_
#define LUMEK_FRONT_KEPT_FINDINGS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "front/output_registry.h"
#include "support/status.h"

namespace lumek::front {

class KeptFindings : public FindingSink {
 public:
  void SourceNamed(std::string_view name) override { name_ = std::string(name); }
  void RunOptionsKnown(const RunOptions& options) override { options_ = options; }
  // Every line is kept, so that a sink that shows the whole text gets it.
  bool WantsEveryLine() const override { return true; }
  void LineFindings(const SourceLine& line, std::span<const Finding> findings) override;
  void SourceDigest(std::string_view sha256) override { digest_ = std::string(sha256); }
  void Finish(const RunResult& result, double seconds) override;

  // Whether the run ended and its end was kept.
  bool finished() const { return result_.has_value(); }
  // The kept lines (those without findings too).
  std::size_t lines() const { return lines_.size(); }
  // Hands everything kept to `sink`, as the run handed it to its sinks
  // (the lines without findings only to a sink that wants every line).
  void Replay(FindingSink& sink) const;
  // Writes them to `path` in `format` (a format with a sink), naming the
  // source `file` (UTF-8; "-" for one with no file), through a temporary
  // file that replaces `path` only when all was written; the failure names
  // the path (Windows-1251).
  Status Write(const OutputFormatInfo& format, const std::string& path, const std::string& file) const;

 private:
  struct Line {
    std::string checked;
    std::string as_read;
    std::optional<OffsetMap> columns;
    LineOrigin origin;
    std::vector<Finding> findings;
  };
  std::optional<std::string> name_;
  std::optional<RunOptions> options_;
  std::vector<Line> lines_;
  std::string digest_;
  std::optional<RunResult> result_;
  double seconds_ = 0;
};

}  // namespace lumek::front

#endif  // LUMEK_FRONT_KEPT_FINDINGS_H_
