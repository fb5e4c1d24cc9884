// The check server's request parser: a form body read into its parameters,
// the text to check made of its `text` or `data`, and an answer made on it
// with findings placed anywhere in its lines. Nothing may crash; the answer
// is JSON and every match lies within the request's text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/serve_protocol.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumek;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  serve::CheckParams params;
  if (!serve::ParseCheckBody(body, &params).ok()) return 0;
  serve::CheckedText text;
  if (!serve::MakeCheckedText(params, &text).ok()) return 0;
  fuzz::Require(text.begin.size() == text.end.size(), "a span for every code point");
  // Findings of every line, their places and replacements taken from the
  // input's bytes (any column, in the line or past its end).
  std::vector<serve::LineFindings> lines;
  std::int64_t line_count = 1;
  for (char c : text.utf8) line_count += c == '\n' ? 1 : 0;
  for (std::int64_t line = 1; line <= line_count + 1; ++line) {
    serve::LineFindings findings{line, {}};
    for (std::size_t i = 0; i + 3 < size && findings.findings.size() < 8; i += 4) {
      Finding f;
      f.kind = static_cast<FindingKind>(data[i] % kFindingKindCount);
      f.column = data[i + 1] % 64;
      f.length = data[i + 2] % 16;
      if (data[i + 3] % 3 == 0) f.replacements.push_back({data[i + 3] % 70, data[i] % 9, "x"});
      findings.findings.push_back(f);
    }
    lines.push_back(std::move(findings));
  }
  const std::string answer = serve::CheckAnswer(text, lines, params);
  const nlohmann::json parsed = nlohmann::json::parse(answer, nullptr, false);
  fuzz::Require(!parsed.is_discarded(), "the answer is JSON");
  for (const nlohmann::json& m : parsed["matches"]) {
    const std::uint64_t offset = m["offset"], length = m["length"];
    fuzz::Require(offset + length <= text.total, "a match lies within the text");
  }
  return 0;
}
