#include "front/output_formats.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "support/cp1251.h"

namespace lumek::front {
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

std::string CharsAt(std::string_view line, const CodePoints& cp, int column, int length) {
  if (column < 1 || length < 0) return {};
  const std::size_t from = static_cast<std::size_t>(column - 1);
  const std::size_t to = from + static_cast<std::size_t>(length);
  if (to > cp.chars.size()) return {};
  return Slice(line, cp, from, to);
}

// At most kMaxQuotedWord characters are taken to either side of the place,
// "..." marking a cut: a line that is one endless word quotes a bounded
// piece of it per finding, not the whole word each time.
std::string WordAround(std::string_view line, const CodePoints& cp, int column, int length) {
  if (column < 1) return {};
  const std::size_t n = cp.chars.size();
  const std::size_t begin = std::min(static_cast<std::size_t>(column - 1), n);
  const std::size_t end = std::min(begin + static_cast<std::size_t>(std::max(length, 0)), n);
  const std::size_t reach = static_cast<std::size_t>(kMaxQuotedWord);
  std::size_t from = begin;
  std::size_t to = end;
  while (from > 0 && begin - from < reach && IsWordChar(cp.chars[from - 1])) --from;
  while (to < n && to - end < reach && IsWordChar(cp.chars[to])) ++to;
  const bool cut_before = from > 0 && IsWordChar(cp.chars[from - 1]);
  const bool cut_after = to < n && IsWordChar(cp.chars[to]);
  return (cut_before ? "..." : "") + Slice(line, cp, from, to) + (cut_after ? "..." : "");
}

std::string ExplainFinding(const Finding& finding, std::string_view line, const CodePoints& cp) {
  std::string text = Utf8(KindExplanation(finding.kind));
  if (IsDictionaryKind(finding.kind) && finding.column > 0) {
    text += " ";
    text += "Такой фрагмент — известная ошибка распознавания или набора; он стоит в слове";
    text += " «" + WordAround(line, cp, finding.column, finding.length) + "».";
  }
  return text;
}

// The fragment a finding shows: the line's characters at its place, or the
// classic text for a finding about the whole line.
std::string FragmentOf(const Finding& f, std::string_view line, const CodePoints& cp) {
  if (f.column <= 0) return Utf8(f.fragment);
  return CharsAt(line, cp, f.column, f.length);
}

std::string MessageOf(const Finding& f, std::string_view line, const CodePoints& cp) {
  std::string message = Utf8(KindMessage(f.kind));
  if (IsDictionaryKind(f.kind) && f.column > 0) {
    message += " (известная ошибка в слове «" + WordAround(line, cp, f.column, f.length) + "»)";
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

// A line's findings as an editor steps through them: by column, those
// about the whole line first, and at one column by the kind's order in the
// kind table; findings alike in both keep the run's order.
std::vector<const Finding*> InReadingOrder(std::span<const Finding> findings) {
  std::vector<const Finding*> sorted;
  sorted.reserve(findings.size());
  for (const Finding& f : findings) sorted.push_back(&f);
  std::stable_sort(sorted.begin(), sorted.end(), [](const Finding* a, const Finding* b) {
    const int ca = std::max(a->column, 0);
    const int cb = std::max(b->column, 0);
    if (ca != cb) return ca < cb;
    return a->kind < b->kind;
  });
  return sorted;
}

// GNU columns of a line's places asked for from left to right: each call
// goes on from the last one, so a line costs one walk however many
// findings it has.
class GnuColumns {
 public:
  explicit GnuColumns(const CodePoints& cp) : cp_(cp) {}

  int At(int column) {
    const std::size_t before =
        std::min<std::size_t>(column > 0 ? static_cast<std::size_t>(column - 1) : 0, cp_.chars.size());
    if (before < next_) {  // a place to the left: start again
      next_ = 0;
      visual_ = 0;
    }
    for (; next_ < before; ++next_) {
      if (cp_.chars[next_] == '\t') {
        visual_ = (visual_ / kTabStop + 1) * kTabStop;
      } else {
        visual_ += CharWidth(cp_.chars[next_]);
      }
    }
    return visual_ + 1;
  }

 private:
  const CodePoints& cp_;
  std::size_t next_ = 0;  // the code points before it are counted in visual_
  int visual_ = 0;
};

// The GNU column of 1-based `column` of the line that begins at code point
// `start` of a paragraph joined from lines.
int GnuColumnFrom(const CodePoints& cp, std::size_t start, int column) {
  int visual = 0;
  const std::size_t end = std::min(cp.chars.size(), start + static_cast<std::size_t>(std::max(column - 1, 0)));
  for (std::size_t i = start; i < end; ++i) {
    visual = cp.chars[i] == '\t' ? (visual / kTabStop + 1) * kTabStop : visual + CharWidth(cp.chars[i]);
  }
  return visual + 1;
}

// Where line `line_no` of a joined paragraph begins in it.
std::size_t LineStart(const LineOrigin& origin, std::int64_t line_no) {
  for (const JoinedLine& j : origin.joined)
    if (j.line_no == line_no) return j.start;
  return 0;
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF).
bool WellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size()) return false;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return false;
    for (int k = 2; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// A JSON string of UTF-8 text, as a JSON value prints it (bytes that are
// no UTF-8 become U+FFFD), appended to *out. Well-formed text, the usual
// case, is escaped here in one pass; the rest goes through the JSON library.
// `well_formed` says the caller knows the text is well-formed UTF-8 (a
// slice at code-point starts of a well-formed line), so it is not checked.
// A confidence (0..1) to four decimals, whatever the locale: "0.91", "1", "0".
std::string ConfidenceText(double confidence) {
  const long n = std::lround(std::clamp(confidence, 0.0, 1.0) * 10000);
  if (n == 10000) return "1";
  if (n == 0) return "0";
  std::string digits = std::to_string(n + 10000).substr(1);
  while (digits.back() == '0') digits.pop_back();
  return "0." + digits;
}

void AppendJsonString(std::string_view text, std::string* out, bool well_formed = false) {
  if (!well_formed && !WellFormedUtf8(text)) {
    *out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return;
  }
  *out += '"';
  std::size_t plain = 0;  // the start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b != '"' && b != '\\') continue;
    out->append(text, plain, i - plain);
    plain = i + 1;
    switch (b) {
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\b': *out += "\\b"; break;
      case '\f': *out += "\\f"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\t': *out += "\\t"; break;
      default: {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", b);
        *out += escape;
      }
    }
  }
  out->append(text, plain, text.size() - plain);
  *out += '"';
}

std::string JsonString(std::string_view text) {
  std::string out;
  AppendJsonString(text, &out);
  return out;
}

}  // namespace

int GnuColumn(std::string_view line, int column) {
  const CodePoints cp = Decode(line);
  return GnuColumns(cp).At(column);
}

std::string CharsAt(std::string_view line, int column, int length) {
  return CharsAt(line, Decode(line), column, length);
}

std::string WordAround(std::string_view line, int column, int length) {
  return WordAround(line, Decode(line), column, length);
}

std::string ExplainFinding(const Finding& finding, std::string_view line) {
  return ExplainFinding(finding, line, Decode(line));
}

std::string SummaryText(const RunResult& result, double seconds) {
  std::string text = "Проверено строк: " + std::to_string(result.lines_checked);
  const std::int64_t total = result.finding_count;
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
    : inner_(inner), format_(format), file_(std::move(file)), file_json_(JsonString(file_)), out_(out) {}

void FindingPrinter::SourceNamed(std::string_view name) {
  file_ = name;
  file_json_ = JsonString(file_);
  inner_.SourceNamed(name);
}

void FindingPrinter::LineFindings(std::int64_t line_no, std::string_view line_as_read,
                                  std::span<const Finding> findings) {
  Print(line_no, line_as_read, nullptr, findings);
}

void FindingPrinter::LineFindingsOn(const SourceLine& line, std::span<const Finding> findings) {
  const bool placed = !line.origin.joined.empty() || !line.origin.division.empty() || !line.origin.words.empty();
  Print(line.origin.line_no, line.as_read, placed ? &line.origin : nullptr, findings);
}

void FindingPrinter::Print(std::int64_t line_no, std::string_view line_as_read, const LineOrigin* origin,
                           std::span<const Finding> findings) {
  errno = 0;  // what a failed write below leaves there is its reason
  // The line is decoded once; the findings, by column, walk it once more.
  const CodePoints cp = Decode(line_as_read);
  // Slices of a well-formed line at its code points' starts are well-formed.
  const bool well_formed = format_ == OutputFormat::kJson && WellFormedUtf8(line_as_read);
  GnuColumns columns(cp);
  for (const Finding* finding : InReadingOrder(findings)) {
    const Finding& f = *finding;
    const std::string fragment = FragmentOf(f, line_as_read, cp);
    // A paragraph joined from lines places the finding in the source's own
    // lines: its first piece, and every piece where it spans a line end.
    std::vector<LinePiece> pieces;
    if (origin != nullptr && !origin->joined.empty()) pieces = PiecesOf(*origin, f.column, f.length);
    // A line of scanned pages: the words the finding covers on their page.
    std::optional<PagePlace> page;
    if (origin != nullptr && !origin->words.empty()) page = PagePlaceOf(*origin, f.column, f.length);
    const std::int64_t first_line = pieces.empty() ? line_no : pieces.front().line;
    const int first_column = pieces.empty() ? f.column : pieces.front().column;
    const int first_length = pieces.empty() ? f.length : pieces.front().length;
    // A document's or a book's line: where the finding's first character
    // stands in its part's XML; a finding about the whole line, where its
    // paragraph's element begins.
    const LineOrigin* document = origin != nullptr && !origin->division.empty() ? origin : nullptr;
    std::pair<std::int64_t, std::int64_t> source{0, 0};
    if (document != nullptr) {
      source = f.column > 0 ? XmlPlaceOf(*document, f.column - 1)
                            : std::pair<std::int64_t, std::int64_t>{document->xml_line, document->xml_column};
    }
    if (format_ == OutputFormat::kGnu) {
      if (page && page->xml_line > 0) {
        // The page file's line and column of the first word's element (of
        // a book, that page's file).
        out_ << (origin->part.empty() ? file_ : origin->part) << ':' << page->xml_line << ':' << page->xml_column
             << ": " << KindId(f.kind) << ": " << MessageOf(f, line_as_read, cp) << " «" << fragment << "»";
        if (!f.replacements.empty()) out_ << " → " << Utf8(f.replacements.front().text);
        out_ << '\n';
        continue;
      }
      if (document != nullptr && document->xml_is_the_file && source.first > 0) {
        out_ << file_ << ':' << source.first << ':';
        if (f.column > 0) out_ << source.second << ':';
        out_ << ' ' << KindId(f.kind) << ": " << MessageOf(f, line_as_read, cp) << " «" << fragment << "»";
        if (!f.replacements.empty()) out_ << " → " << Utf8(f.replacements.front().text);
        out_ << '\n';
        continue;
      }
      out_ << file_ << ':' << first_line << ':';
      if (f.column > 0 && pieces.empty()) out_ << columns.At(f.column) << ':';
      if (f.column > 0 && !pieces.empty()) {
        out_ << GnuColumnFrom(cp, LineStart(*origin, first_line), first_column) << ':';
      }
      out_ << ' ' << KindId(f.kind) << ": " << MessageOf(f, line_as_read, cp) << " «" << fragment << "»";
      if (!f.replacements.empty()) out_ << " → " << Utf8(f.replacements.front().text);
      out_ << '\n';
      continue;
    }
    // Written by hand in the order of the keys' names, as a JSON object of
    // them prints: the texts alike for every finding of a kind are quoted
    // once per run, not once per finding.
    std::string& line = json_line_;
    line = "{";
    if (page && page->box) {
      line += "\"box\":[" + std::to_string(page->box->x) + ',' + std::to_string(page->box->y) + ',' +
              std::to_string(page->box->width) + ',' + std::to_string(page->box->height) + "],";
      if (!origin->box_unit.empty()) {
        // Not the image's pixels: the page file's own units.
        line += "\"box_unit\":";
        AppendJsonString(origin->box_unit, &line);
        line += ',';
      }
    }
    line += "\"column\":";
    line += f.column > 0 ? std::to_string(first_column) : "null";
    if (page && page->confidence) {
      line += ",\"confidence\":";
      line += ConfidenceText(*page->confidence);
    }
    line += ",\"context\":";
    AppendJsonString(ContextAround(line_as_read, cp, f.column, f.length), &line, well_formed);
    line += ",\"explanation\":";
    if (IsDictionaryKind(f.kind) && f.column > 0) {
      AppendJsonString(ExplainFinding(f, line_as_read, cp), &line);
    } else {
      line += KindJson(f.kind).explanation;
    }
    line += ",\"file\":";
    line += file_json_;
    line += ",\"fragment\":";
    AppendJsonString(fragment, &line, well_formed);
    if (page) {
      line += ",\"image\":";
      AppendJsonString(origin->image, &line);
    }
    line += ",\"kind\":";
    line += KindJson(f.kind).id;
    line += ",\"kinds\":[";
    line += KindJson(f.kind).id;  // the main kind first, then the others in the kind table's order
    for (const FindingKind kind : KindsOf(f)) {
      if (kind == f.kind) continue;
      line += ',';
      line += KindJson(kind).id;
    }
    line += "],\"length\":";
    line += f.column > 0 ? std::to_string(first_length) : "null";
    line += ",\"line\":";
    line += std::to_string(first_line);
    line += ",\"message\":";
    line += KindJson(f.kind).message;
    if (page && origin->page > 0) {
      line += ",\"page\":";
      line += std::to_string(origin->page);
    }
    if (page && origin->paragraph > 0) {
      // The page file the finding is in (of a book, its own) and its line there.
      line += ",\"page_file\":";
      AppendJsonString(origin->part.empty() ? file_ : origin->part, &line);
      line += ",\"page_file_line\":";
      line += std::to_string(origin->paragraph);
    }
    if (document != nullptr) {
      line += ",\"paragraph\":";
      line += std::to_string(document->paragraph);
      line += ",\"part\":";
      AppendJsonString(document->division, &line);
    }
    if (pieces.size() > 1) {
      line += ",\"pieces\":[";
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        line += i == 0 ? "{\"column\":" : ",{\"column\":";
        line += std::to_string(pieces[i].column);
        line += ",\"length\":";
        line += std::to_string(pieces[i].length);
        line += ",\"line\":";
        line += std::to_string(pieces[i].line);
        line += '}';
      }
      line += ']';
    }
    line += ",\"replacements\":[";
    bool first_replacement = true;
    for (const Replacement& rep : f.replacements) {
      int column = rep.column, length = rep.length;
      if (!pieces.empty()) {
        // In a paragraph joined from lines, a replacement is a span of the
        // finding's first line; one across a line end cannot be written so.
        const std::vector<LinePiece> in_lines = PiecesOf(*origin, rep.column, rep.length);
        if (in_lines.size() != 1 || in_lines.front().line != first_line) continue;
        column = in_lines.front().column;
        length = in_lines.front().length;
      }
      line += first_replacement ? "{\"column\":" : ",{\"column\":";
      first_replacement = false;
      line += std::to_string(column);
      line += ",\"length\":";
      line += std::to_string(length);
      line += ",\"text\":";
      AppendJsonString(Utf8(rep.text), &line, /*well_formed=*/true);
      line += '}';
    }
    line += ']';
    line += ",\"series\":";
    if (pieces.empty()) {
      line += std::to_string(series_.Assign(f, line_no));
    } else {
      Finding placed = f;  // the series keeps where it was first met in the source's lines
      placed.column = first_column;
      placed.length = first_length;
      line += std::to_string(series_.Assign(placed, first_line));
    }
    if (document != nullptr) {
      line += ",\"source_column\":";
      line += source.second > 0 ? std::to_string(source.second) : "null";
      line += ",\"source_line\":";
      line += source.first > 0 ? std::to_string(source.first) : "null";
    }
    line += ",\"type\":\"finding\"}\n";
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
  }
  NoteWriteFailure();
}

void FindingPrinter::NoteWriteFailure() {
  if (write_error_ == 0 && !out_) write_error_ = errno != 0 ? errno : EIO;
}

const FindingPrinter::QuotedKind& FindingPrinter::KindJson(FindingKind kind) {
  QuotedKind& quoted = kind_json_[static_cast<std::size_t>(kind)];
  if (quoted.id.empty()) {
    quoted.id = JsonString(KindId(kind));
    quoted.message = JsonString(Utf8(KindMessage(kind)));
    quoted.explanation = JsonString(Utf8(KindExplanation(kind)));
  }
  return quoted;
}

void FindingPrinter::Finish(const RunResult& result, double seconds) {
  errno = 0;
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
    j["schema"] = kFindingsSchema;
    if (sha256_.empty()) {
      j["sha256"] = nullptr;
    } else {
      j["sha256"] = sha256_;
    }
    j["files"] = nlohmann::json::array({file_});
    if (!book_.empty()) {
      j["book"] = nlohmann::json::array();
      for (const auto& [file, sha256] : book_) j["book"].push_back({{"file", file}, {"sha256", sha256}});
    }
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
  NoteWriteFailure();
}

}  // namespace lumek::front
