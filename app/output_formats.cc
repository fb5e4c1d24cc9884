#include "app/output_formats.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "support/cp1251.h"

namespace lumek::cli {
namespace {

constexpr int kTabStop = 8;

// The code points of a UTF-8 text with the byte where each begins; a byte
// that starts no valid sequence counts as one character of its own.
struct CodePoints {
  std::vector<char32_t> chars;
  std::vector<std::size_t> starts;  // one more than chars: the end
};

CodePoints Decode(std::string_view text) {
  CodePoints cp;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    if (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size()) extra = -1;
    for (int k = 1; k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((n & 0xC0) != 0x80) {
        extra = -1;
        break;
      }
      c = (c << 6) | (n & 0x3F);
    }
    cp.starts.push_back(i);
    if (extra < 0) {
      cp.chars.push_back(b);
      i += 1;
    } else {
      cp.chars.push_back(c);
      i += static_cast<std::size_t>(extra) + 1;
    }
  }
  cp.starts.push_back(text.size());
  return cp;
}

// A character's width on a UTF-8 terminal; the width table is the C
// library's for the C.UTF-8 locale, whatever locale the program runs in.
int CharWidth(char32_t c) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (c < 0x80) return 1;
  if (utf8 == static_cast<locale_t>(nullptr)) return 1;
  const locale_t previous = uselocale(utf8);
  const int width = wcwidth(static_cast<wchar_t>(c));
  uselocale(previous);
  return width < 0 ? 1 : width;
}

bool IsWordChar(char32_t c) {
  return c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x400 && c <= 0x52F) || c == 0xAD;
}

bool IsDictionaryKind(FindingKind kind) {
  return kind >= FindingKind::kDictionaryCase && kind <= FindingKind::kDictionaryAdvanced;
}

std::string Utf8(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

std::string Slice(std::string_view text, const CodePoints& cp, std::size_t from, std::size_t to) {
  return std::string(text.substr(cp.starts[from], cp.starts[to] - cp.starts[from]));
}

// The line around the place, at most kMaxJsonContext characters, the place
// in the middle when the line is longer.
std::string ContextAround(std::string_view line, const CodePoints& cp, int column, int length) {
  const std::size_t n = cp.chars.size();
  if (n <= kMaxJsonContext) return std::string(line);
  std::size_t centre = column > 0 ? static_cast<std::size_t>(column - 1) + static_cast<std::size_t>(length) / 2 : 0;
  centre = std::min(centre, n);
  std::size_t from = centre > kMaxJsonContext / 2 ? centre - kMaxJsonContext / 2 : 0;
  from = std::min(from, n - kMaxJsonContext);
  return Slice(line, cp, from, from + kMaxJsonContext);
}

// The fragment a finding shows: the line's characters at its place, or the
// classic text for a finding about the whole line.
std::string FragmentOf(const Finding& f, std::string_view line) {
  if (f.column <= 0) return Utf8(f.fragment);
  return CharsAt(line, f.column, f.length);
}

std::string MessageOf(const Finding& f, std::string_view line) {
  std::string message = Utf8(KindMessage(f.kind));
  if (IsDictionaryKind(f.kind) && f.column > 0) {
    message += " (известная ошибка в слове «" + WordAround(line, f.column, f.length) + "»)";
  }
  // A merged finding names its other kinds.
  if (f.also != 0) {
    std::string others;
    for (const FindingKind kind : KindsOf(f)) {
      if (kind == f.kind) continue;
      others += others.empty() ? "" : "; ";
      others += Utf8(KindMessage(kind));
    }
    message += " (также: " + others + ")";
  }
  return message;
}

}  // namespace

int GnuColumn(std::string_view line, int column) {
  const CodePoints cp = Decode(line);
  int visual = 0;
  const std::size_t before = std::min<std::size_t>(column > 0 ? static_cast<std::size_t>(column - 1) : 0, cp.chars.size());
  for (std::size_t i = 0; i < before; ++i) {
    if (cp.chars[i] == '\t') {
      visual = (visual / kTabStop + 1) * kTabStop;
    } else {
      visual += CharWidth(cp.chars[i]);
    }
  }
  return visual + 1;
}

std::string CharsAt(std::string_view line, int column, int length) {
  const CodePoints cp = Decode(line);
  if (column < 1 || length < 0) return {};
  const std::size_t from = static_cast<std::size_t>(column - 1);
  const std::size_t to = from + static_cast<std::size_t>(length);
  if (to > cp.chars.size()) return {};
  return Slice(line, cp, from, to);
}

std::string WordAround(std::string_view line, int column, int length) {
  const CodePoints cp = Decode(line);
  if (column < 1) return {};
  std::size_t from = std::min(static_cast<std::size_t>(column - 1), cp.chars.size());
  std::size_t to = std::min(from + static_cast<std::size_t>(std::max(length, 0)), cp.chars.size());
  while (from > 0 && IsWordChar(cp.chars[from - 1])) --from;
  while (to < cp.chars.size() && IsWordChar(cp.chars[to])) ++to;
  return Slice(line, cp, from, to);
}

std::string ExplainFinding(const Finding& finding, std::string_view line) {
  std::string text = Utf8(KindExplanation(finding.kind));
  if (IsDictionaryKind(finding.kind) && finding.column > 0) {
    text += " ";
    text += "Такой фрагмент — известная ошибка распознавания или набора; он стоит в слове";
    text += " «" + WordAround(line, finding.column, finding.length) + "».";
  }
  return text;
}

std::string SummaryText(const RunResult& result, double seconds) {
  std::string text = "Проверено строк: " + std::to_string(result.lines_checked);
  std::int64_t total = result.finding_count;
  text += ", находок: " + std::to_string(total) + "\n";
  for (const auto& [id, count] : result.counts_by_kind) {
    text += "  " + id + " (" + Utf8(KindMessage(KindFromId(id))) + "): " + std::to_string(count) + "\n";
  }
  if (!result.report_path.empty()) text += "Отчёт: " + result.report_path + "\n";
  char time[32];
  std::snprintf(time, sizeof time, "%.2f", seconds);
  text += std::string("Время: ") + time + " с\n";
  return text;
}

FindingPrinter::FindingPrinter(RunObserver& inner, OutputFormat format, std::string file, std::ostream& out)
    : inner_(inner), format_(format), file_(std::move(file)), out_(out) {}

void FindingPrinter::LineFindings(std::int64_t line_no, std::string_view line_as_read,
                                  std::span<const Finding> findings) {
  const CodePoints cp = Decode(line_as_read);
  for (const Finding& f : findings) {
    const std::string fragment = FragmentOf(f, line_as_read);
    if (format_ == OutputFormat::kGnu) {
      out_ << file_ << ':' << line_no << ':';
      if (f.column > 0) out_ << GnuColumn(line_as_read, f.column) << ':';
      out_ << ' ' << KindId(f.kind) << ": " << MessageOf(f, line_as_read) << " «" << fragment << "»\n";
      continue;
    }
    nlohmann::json j;
    j["type"] = "finding";
    j["file"] = file_;
    j["line"] = line_no;
    if (f.column > 0) {
      j["column"] = f.column;
      j["length"] = f.length;
    } else {
      j["column"] = nullptr;
      j["length"] = nullptr;
    }
    j["kind"] = KindId(f.kind);
    nlohmann::json kinds = nlohmann::json::array();
    for (const FindingKind kind : KindsOf(f)) kinds.push_back(KindId(kind));
    j["kinds"] = std::move(kinds);
    j["series"] = series_.Assign(f, line_no);
    j["message"] = Utf8(KindMessage(f.kind));
    j["explanation"] = ExplainFinding(f, line_as_read);
    j["fragment"] = fragment;
    j["context"] = ContextAround(line_as_read, cp, f.column, f.length);
    out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  }
}

void FindingPrinter::Finish(const RunResult& result, double seconds) {
  if (format_ == OutputFormat::kJson) {
    // The series after the findings: each with the place it was first met.
    for (const SeriesIndex::Series& s : series_.series()) {
      nlohmann::json j;
      j["type"] = "series";
      j["id"] = s.id;
      j["kind"] = KindId(s.kind);
      j["fragment"] = Utf8(s.fragment);
      j["count"] = s.count;
      j["file"] = file_;
      j["line"] = s.line;
      if (s.column > 0) {
        j["column"] = s.column;
        j["length"] = s.length;
      } else {
        j["column"] = nullptr;
        j["length"] = nullptr;
      }
      out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    for (const AppendixEntry& e : result.appendix) {
      nlohmann::json a;
      a["type"] = "appendix";
      a["kind"] = e.section;
      a["word"] = Utf8(e.word);
      if (!e.other.empty()) a["other"] = Utf8(e.other);
      // A capital word cut at a Latin letter is no word of the text: no place.
      if (e.first_line > 0) {
        a["line"] = e.first_line;
        a["count"] = e.count;
      } else {
        a["line"] = nullptr;
        a["count"] = nullptr;
      }
      out_ << a.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
    nlohmann::json j;
    j["type"] = "summary";
    j["files"] = nlohmann::json::array({file_});
    j["lines"] = result.lines_checked;
    j["findings"] = result.counts_by_kind;
    j["problems"] = result.problem_count;
    j["elapsed_seconds"] = seconds;
    j["dictionaries_loaded"] = !result.dictionaries_failed;
    j["completed"] = result.outcome == RunOutcome::kFinished;
    if (result.report_path.empty()) {
      j["report"] = nullptr;
    } else {
      j["report"] = result.report_path;
    }
    out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  }
  out_.flush();
}

}  // namespace lumek::cli
