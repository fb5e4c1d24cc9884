// The html format: one self-contained page a person reads in a browser
// (UTF-8, no script, no file beside it): the checked text with each
// finding marked in place, a summary by kind and by series linking every
// place, the numbered findings, the appendix's word lists, and what was
// checked, when and how. Tools read the page by the marks' data
// attributes (docs/findings.md). For many files: a page per file and an
// index of them.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "front/output_formats.h"
#include "front/output_registry.h"
#include "support/cp1251.h"
#include "support/text_encoding.h"

namespace lumek::front {
namespace {

// The text is written in sections the browser lays out only when they come
// into view (content-visibility), so a book's page opens at once: a
// section closes after this many bytes of its page.
constexpr std::size_t kSectionBytes = 48 * 1024;
// A dictionary hit names the word around it; not on a longer line (finding
// the word walks the line).
constexpr std::size_t kWordExplanationLine = 4096;

std::string Utf8(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

// The code points of a UTF-8 line, as the places count them: each starts
// at a byte, a byte that starts no valid sequence is one of its own.
std::vector<std::uint32_t> CodePointStarts(std::string_view text) {
  std::vector<std::uint32_t> starts;
  starts.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(static_cast<std::uint32_t>(i));
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 9;
    if (extra == 9 || i + extra >= text.size()) extra = 0;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) extra = 0;
    i += extra + 1;
  }
  starts.push_back(static_cast<std::uint32_t>(text.size()));
  return starts;
}

// One code point of `text` (its bytes) escaped for HTML's text and quoted
// attributes: what HTML may not hold (a broken sequence, a control
// character other than the tab, a surrogate) becomes U+FFFD.
void AppendCodePoint(std::string_view bytes, std::string* out) {
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 1) {
    switch (b) {
      case '&': *out += "&amp;"; return;
      case '<': *out += "&lt;"; return;
      case '>': *out += "&gt;"; return;
      case '"': *out += "&quot;"; return;
      case '\n': *out += "&#10;"; return;
      case '\t': *out += '\t'; return;
      default:
        if (b >= 0x20 && b < 0x7F) {
          *out += static_cast<char>(b);
        } else {
          *out += "\xEF\xBF\xBD";
        }
        return;
    }
  }
  std::uint32_t c = bytes.size() == 2 ? (b & 0x1F) : bytes.size() == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < bytes.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[k]) & 0x3F);
  const std::uint32_t least = bytes.size() == 2 ? 0x80 : bytes.size() == 3 ? 0x800 : 0x10000;
  const bool bad = c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0x80 && c <= 0x9F) ||
                   (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
  if (bad) {
    *out += "\xEF\xBF\xBD";
  } else {
    out->append(bytes);
  }
}

// Code points [from, to) of `line` (`starts`: CodePointStarts), escaped.
void AppendChars(std::string_view line, const std::vector<std::uint32_t>& starts, std::size_t from, std::size_t to,
                 std::string* out) {
  for (std::size_t i = from; i < to; ++i) {
    const std::size_t begin = starts[i];
    const std::size_t end = starts[i + 1];
    const auto b = static_cast<unsigned char>(line[begin]);
    if (end - begin == 1 && b >= 0x20 && b < 0x7F && b != '&' && b != '<' && b != '>' && b != '"') {
      *out += static_cast<char>(b);  // the usual case: plain ASCII
    } else {
      AppendCodePoint(line.substr(begin, end - begin), out);
    }
  }
}

// UTF-8 text escaped for HTML.
void AppendEscaped(std::string_view text, std::string* out) {
  const std::vector<std::uint32_t> starts = CodePointStarts(text);
  AppendChars(text, starts, 0, starts.size() - 1, out);
}

std::string Escaped(std::string_view text) {
  std::string out;
  AppendEscaped(text, &out);
  return out;
}

bool IsDictionaryKind(FindingKind kind) {
  return kind >= FindingKind::kDictionaryCase && kind <= FindingKind::kDictionaryAdvanced;
}

// The replacements of a finding, where findings carry them.
constexpr auto kReplacementsOf = [](const auto& finding) {
  if constexpr (requires { finding.replacements; }) {
    return std::span<const Replacement>(finding.replacements);
  } else {
    return std::span<const Replacement>();
  }
};

// The first replacements a finding shows, UTF-8, "; " between them.
constexpr std::size_t kShownReplacements = 3;
std::string FirstReplacements(const Finding& f) {
  std::string text;
  const std::span<const Replacement> all = kReplacementsOf(f);
  for (std::size_t i = 0; i < all.size() && i < kShownReplacements; ++i) {
    if (i > 0) text += "; ";
    text += Utf8(all[i].text);
  }
  return text;
}

// The kind's message, and those of a merged finding's other kinds.
std::string MessageOf(const Finding& f) {
  std::string message = Utf8(KindMessage(f.kind));
  std::string others;
  for (const FindingKind kind : KindsOf(f)) {
    if (kind == f.kind) continue;
    others += others.empty() ? "" : "; ";
    others += Utf8(KindMessage(kind));
  }
  if (!others.empty()) message += " (также: " + others + ")";
  return message;
}

// A kind's colour: hues spread over the kinds, light enough to read on.
std::string KindColour(FindingKind kind) {
  const int hue = (static_cast<int>(kind) * 137) % 360;  // the golden angle: neighbours differ
  return "hsl(" + std::to_string(hue) + " 85% 80%)";
}

// UTF-8 text as a quoted CSS string inside the page's style element.
std::string CssString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\A "; break;
      case '<': out += "\\3C "; break;
      default: out += c;
    }
  }
  return out + "\"";
}

std::string KindClass(FindingKind kind) { return "k" + std::to_string(static_cast<int>(kind)); }

// The attributes of a place (name and value, UTF-8) beyond its line,
// column and length: where the line stands in its source, as far as the
// source knows.
std::vector<std::pair<std::string_view, std::string>> OriginAttributes(const LineOrigin& origin) {
  std::vector<std::pair<std::string_view, std::string>> attributes;
  if (!origin.part.empty()) attributes.emplace_back("data-part", origin.part);
  if (origin.xml_line > 0) {
    attributes.emplace_back("data-source-line", std::to_string(origin.xml_line));
    attributes.emplace_back("data-source-column", std::to_string(origin.xml_column));
  }
  if (origin.page > 0) attributes.emplace_back("data-page", std::to_string(origin.page));
  return attributes;
}

std::string AppendixSectionName(std::string_view section) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"hyphen-first", "Слова, начинающиеся с дефиса"},
      {"two-hyphens", "Слова с двумя дефисами"},
      {"hyphen-pair", "Слова, написанные и с дефисом, и слитно"},
      {"look-alike", "Слова, похожие на другие слова текста"},
      {"latin", "Слова с латинскими буквами"},
      {"capital", "Слова с большой буквы внутри предложения"},
      {"once", "Слова, встреченные один раз"},
  };
  for (const auto& [id, name] : kNames)
    if (id == section) return std::string(name);
  return std::string(section);
}

std::string OptionsText(const RunOptions& o) {
  std::string text;
  const auto item = [&text](std::string_view name, const std::string& value) {
    text += "<dt>" + std::string(name) + "</dt><dd>" + value + "</dd>";
  };
  const char* levels[] = {"", "только правила", "быстрые списки", "полные списки", "все списки"};
  item("Словари", levels[std::clamp(static_cast<int>(o.dictionary_level), 1, 4)]);
  item("Находки словарей в строке", o.typo_count == TypoCount::kOne ? "первая" : "все");
  item("Повторы слов", o.check_repeats ? "ищутся" : "не ищутся");
  std::string allowed;
  const auto allow = [&allowed](bool on, std::string_view what) {
    if (!on) return;
    if (!allowed.empty()) allowed += ", ";
    allowed += what;
  };
  allow(o.allow_cyrillic, "кириллица");
  allow(o.allow_roman_letters, "римские цифры");
  allow(o.allow_latin, "латиница");
  allow(o.allow_digits || o.allow_digits_quietly, "цифры");
  allow(o.allow_punctuation, "знаки препинания");
  allow(o.allow_own_characters, "свои: «" + Escaped(Utf8(o.own_characters)) + "»");
  item("Допустимые символы", allowed.empty() ? "только пробел" : allowed);
  item("Ноль не после цифры", o.report_zero ? "находка" : "не находка");
  item("Начало и конец строки", o.check_sentence_edges ? "проверяются" : "не проверяются");
  item("Глубокая проверка", o.deep ? "да" : "нет");
  item("Кодировка текста", o.encoding == TextEncoding::kAuto ? "определяется по тексту"
                                                               : Escaped(TextEncodingName(o.encoding)));
  return "<dl class=\"options\">" + text + "</dl>";
}

// What every page of the format begins with: the styles, screen and print.
void AppendHead(std::string_view title, std::string* out) {
  *out += "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
          "<meta name=\"generator\" content=\"lumek\">\n<title>";
  AppendEscaped(title, out);
  *out += "</title>\n<style>\n"
          "body{font:15px/1.45 'DejaVu Sans',sans-serif;margin:0 auto;max-width:60em;padding:0 1em;color:#222}\n"
          "h1{font-size:1.4em;word-break:break-all}h2{font-size:1.15em;margin-top:1.5em}\n"
          "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:.15em .4em;vertical-align:top;"
          "text-align:left}\n"
          ".links a{margin-right:.35em}\n"
          "dl.options{display:grid;grid-template-columns:max-content auto;gap:0 1em}dl.options dd{margin:0}\n"
          "#text-body{font-family:'DejaVu Sans Mono',monospace;font-size:14px}\n"
          ".c{content-visibility:auto;contain-intrinsic-size:auto 1200px}\n"
          ".l{white-space:pre-wrap;word-wrap:break-word;padding-left:4.5em;text-indent:-4.5em;min-height:1.45em}\n"
          ".l::before{content:attr(data-n);display:inline-block;width:4em;margin-right:.5em;text-align:right;"
          "color:#999;text-indent:0}\n"
          ".l:target,tr:target{background:#ffd}\n"
          "mark{color:inherit;border-radius:2px;outline:1px solid rgba(0,0,0,.25);position:relative}"
          "mark:target{outline:2px solid #c00}\n"
          "mark:hover::after{content:var(--x);position:absolute;left:0;top:calc(100% + 2px);z-index:1;width:max-content;"
          "max-width:28em;padding:.2em .4em;background:#ffe;border:1px solid #aaa;border-radius:2px;color:#222;"
          "font:12px/1.35 'DejaVu Sans',sans-serif;white-space:normal;text-indent:0;pointer-events:none}\n"
          ".w{margin-left:.5em;padding:0 .3em;border-radius:2px;font-family:'DejaVu Sans',sans-serif;"
          "font-size:.85em}\n"
          ".gap{color:#777;font-style:italic;padding-left:4.5em}\n"
          ".sw{display:inline-block;width:1em;height:1em;vertical-align:middle;outline:1px solid rgba(0,0,0,.25)}\n"
          "#findings a{display:block;margin:.2em 0;padding-left:1.2em;text-indent:-1.2em;color:inherit;"
          "text-decoration:none}#findings a:hover{text-decoration:underline}#findings a:target{background:#ffd}\n"
          "#findings a::before{content:'';display:inline-block;width:.8em;height:.8em;margin-right:.4em;"
          "vertical-align:-.05em;border-radius:2px;outline:1px solid rgba(0,0,0,.25)}\n"
          "mark,.kn,.sw,.kc,#findings a::before{background:var(--k)}.kc{font:13px 'DejaVu Sans Mono',monospace}\n"
          ".kn{color:inherit;padding:0 .2em;border-radius:2px}.legend{line-height:1.9}.legend .kn{white-space:nowrap}\n"
          ".note{color:#a00}\n"
          "@media print{body{max-width:none;font-size:10pt}.c{content-visibility:visible}"
          "a{color:inherit;text-decoration:none}details>summary{display:none}"
          "details::details-content{content-visibility:visible;display:block}"
          "mark{outline:1px solid #000;-webkit-print-color-adjust:exact;print-color-adjust:exact}"
          "mark:hover::after{content:none}.l:target,mark:target{background:none}h2{break-after:avoid}.l{break-inside:avoid}}\n";
}

class HtmlSink : public FindingSink {
 public:
  HtmlSink(std::ostream& out, std::string file) : out_(out), file_(std::move(file)) {}

  void SourceNamed(std::string_view name) override { file_ = name; }
  void RunOptionsKnown(const RunOptions& options) override { options_ = OptionsText(options); }
  bool WantsEveryLine() const override { return true; }
  void SourceDigest(std::string_view sha256) override { sha256_ = sha256; }
  int write_error() const override { return write_error_; }

  void LineFindings(const SourceLine& line, std::span<const Finding> findings) override {
    const std::int64_t n = line.origin.line_no;
    if (n > next_line_ && next_line_ > 0) {
      text_ += "<div class=\"gap\">строки " + std::to_string(next_line_) + "–" + std::to_string(n - 1) +
               " без находок здесь не показаны</div>\n";
    }
    // A line number met again (a source that numbers its parts anew) keeps
    // the first one's id.
    const bool first = n >= next_line_;
    next_line_ = std::max(next_line_, n + 1);
    const std::string_view as_read = line.as_read;
    const std::vector<std::uint32_t> starts = CodePointStarts(as_read);
    const std::size_t chars = starts.size() - 1;
    std::vector<const Finding*> sorted;
    for (const Finding& f : findings) sorted.push_back(&f);
    // As json gives them (its series are numbered in this order).
    std::stable_sort(sorted.begin(), sorted.end(), [](const Finding* a, const Finding* b) {
      const int ca = std::max(a->column, 0);
      const int cb = std::max(b->column, 0);
      return ca != cb ? ca < cb : a->kind < b->kind;
    });
    const std::string id = std::to_string(n);
    text_ += "<div class=\"l\"" + (first ? " id=\"l" + id + "\"" : std::string()) + " data-n=\"" + id +
             "\"><span class=\"t\">";
    std::size_t at = 0;  // the code points before it are written
    std::string whole;   // the marks of the findings about the whole line
    for (const Finding* finding : sorted) {
      const Finding& f = *finding;
      const int number = ++findings_;
      const int series = series_.Assign(f, n);
      for (const FindingKind kind : KindsOf(f)) by_kind_[static_cast<std::size_t>(kind)].push_back(number);
      if (series_places_.size() < static_cast<std::size_t>(series)) series_places_.resize(series);
      series_places_[static_cast<std::size_t>(series - 1)].push_back(number);

      const std::size_t from = f.column > 0 ? std::min<std::size_t>(static_cast<std::size_t>(f.column - 1), chars) : 0;
      const std::size_t to = f.column > 0 ? std::min(from + static_cast<std::size_t>(std::max(f.length, 0)), chars) : 0;
      // The word a dictionary hit stands in, unless it is all the word.
      std::string word = IsDictionaryKind(f.kind) && f.column > 0 && as_read.size() <= kWordExplanationLine
                             ? WordAround(as_read, f.column, f.length)
                             : std::string();
      if (word == as_read.substr(starts[from], starts[to] - starts[from])) word.clear();
      const std::string message = MessageOf(f);
      const std::string replacements = FirstReplacements(f);
      // The kind's explanation is the page's once, shown on hover by the
      // style (a book's page would hold it hundreds of thousands of times).
      std::string title = message;
      if (!word.empty()) title += "\nВ слове «" + word + "»";
      if (!replacements.empty()) title += "\nЗамена: " + replacements;

      std::string mark = "<mark id=\"f" + std::to_string(number) + "\" class=\"" + KindClass(f.kind) +
                         (f.column > 0 ? "" : " w") + "\" data-kind=\"" + std::string(KindId(f.kind)) + "\"";
      if (f.also != 0) {  // a merged finding: its kind first, then the others
        mark += " data-kinds=\"" + std::string(KindId(f.kind));
        for (const FindingKind kind : KindsOf(f))
          if (kind != f.kind) mark += " " + std::string(KindId(kind));
        mark += "\"";
      }
      mark += " data-line=\"" + id + "\"";
      if (f.column > 0) {
        mark += " data-column=\"" + std::to_string(f.column) + "\" data-length=\"" + std::to_string(f.length) + "\"";
      }
      mark += " data-series=\"" + std::to_string(series) + "\"";
      for (const auto& [name, value] : OriginAttributes(line.origin)) {
        mark += " " + std::string(name) + "=\"";
        AppendEscaped(value, &mark);
        mark += "\"";
      }
      mark += " title=\"";
      AppendEscaped(title, &mark);
      mark += "\">";

      // The list's entry, one link to the place: its number, the place,
      // the message, the fragment, where a dictionary hit stands, the
      // replacements. A book's page holds hundreds of thousands of entries
      // and the browser's time goes by their elements: one each, the kind's
      // colour drawn by its style.
      const std::string k = std::to_string(number);
      list_ += "<a id=\"n" + k + "\" class=\"" + KindClass(f.kind) + "\" href=\"#f" + k + "\">" + k + ". строка " + id;
      if (f.column > 0) list_ += ", столбец " + std::to_string(f.column);
      list_ += ": ";
      AppendEscaped(message, &list_);
      list_ += " «";
      if (f.column > 0) {
        AppendChars(as_read, starts, from, to, &list_);
      } else {
        AppendEscaped(Utf8(f.fragment), &list_);
      }
      list_ += "»";
      if (!word.empty()) {
        list_ += " в слове «";
        AppendEscaped(word, &list_);
        list_ += "»";
      }
      if (!replacements.empty()) {
        list_ += " → ";
        AppendEscaped(replacements, &list_);
      }
      list_ += "</a>\n";
      if (list_.size() - list_section_start_ >= kSectionBytes) {
        list_ += "</section>\n<section class=\"c\">\n";
        list_section_start_ = list_.size();
      }

      if (f.column <= 0) {
        whole += mark + "¶ ";
        AppendEscaped(Utf8(KindMessage(f.kind)), &whole);
        whole += "</mark>";
        continue;
      }
      // Places do not overlap (the run merges those that would); one that
      // did is marked empty where it starts.
      const std::size_t begin = std::max(from, at);
      AppendChars(as_read, starts, at, begin, &text_);
      text_ += mark;
      AppendChars(as_read, starts, begin, std::max(begin, to), &text_);
      text_ += "</mark>";
      at = std::max(begin, to);
    }
    AppendChars(as_read, starts, at, chars, &text_);
    text_ += "</span>";
    if (!whole.empty()) text_ += whole;
    text_ += "</div>\n";
    if (text_.size() - section_start_ >= kSectionBytes) {
      text_ += "</section>\n<section class=\"c\">\n";
      section_start_ = text_.size();
    }
  }

  void Finish(const RunResult& result, double seconds) override {
    errno = 0;
    std::string page;
    const std::string name = file_ == "-" ? std::string("стандартный ввод") : file_;
    AppendHead("Находки: " + name, &page);
    for (std::size_t k = 0; k < kFindingKindCount; ++k) {
      if (by_kind_[k].empty()) continue;
      const auto kind = static_cast<FindingKind>(k);
      page += "." + KindClass(kind) + "{--k:" + KindColour(kind) + ";--x:" + CssString(Utf8(KindExplanation(kind))) +
              "}\n";
    }
    page += "</style>\n</head>\n<body>\n<header>\n<h1>";
    AppendEscaped(name, &page);
    const std::time_t now = std::time(nullptr);
    page += "</h1>\n<p>Проверено: <time datetime=\"" + LocalTime(now, "%Y-%m-%dT%H:%M:%S%z") + "\">" +
            LocalTime(now, "%d.%m.%Y %H:%M") + "</time>; строк: " + std::to_string(result.lines_checked) +
            "; находок: " + std::to_string(findings_);
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", seconds);
    page += std::string("; время: <span class=\"seconds\">") + time + "</span> с.";
    if (!sha256_.empty()) page += " <span class=\"sha\">SHA-256: " + Escaped(sha256_) + "</span>";
    page += "</p>\n";
    if (result.outcome == RunOutcome::kStopped)
      page += "<p class=\"note\">Проверка остановлена: показаны строки до остановки, без приложения.</p>\n";
    if (result.outcome != RunOutcome::kFinished && result.outcome != RunOutcome::kStopped)
      page += "<p class=\"note\">" + Escaped(Utf8(result.status.ToString())) + "</p>\n";
    if (result.dictionaries_failed) page += "<p class=\"note\">Словари не загрузились: проверка шла без них.</p>\n";
    if (!options_.empty()) page += "<details><summary>Настройки проверки</summary>\n" + options_ + "</details>\n";
    page += "<p><a href=\"#text\">Текст</a> · <a href=\"#list\">Все находки</a>";
    if (findings_ > 0) page += " · <a href=\"#summary\">Итог по видам</a> · <a href=\"#series\">Серии</a>";
    if (!result.appendix.empty()) page += " · <a href=\"#appendix\">Приложение</a>";
    page += "</p>\n</header>\n";
    AppendLegend(&page);
    Write(page);
    page.clear();
    Write("<h2 id=\"text\">Текст</h2>\n<main id=\"text-body\"><section class=\"c\">\n");
    Write(text_);
    std::string().swap(text_);
    page += "</section></main>\n";
    if (findings_ > 0) {
      page += "<h2 id=\"list\">Все находки</h2>\n<div id=\"findings\"><section class=\"c\">\n";
      Write(page);
      page.clear();
      Write(list_);
      std::string().swap(list_);
      page += "</section></div>\n";
    } else {
      page += "<h2 id=\"list\">Все находки</h2>\n<p>Находок нет.</p>\n";
    }
    AppendSummary(&page);
    AppendSeries(&page);
    AppendAppendix(result, &page);
    page += "</body>\n</html>\n";
    Write(page);
    out_.flush();
    NoteWriteFailure();
  }

 private:
  static std::string LocalTime(std::time_t now, const char* format) {
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
  }

  void Write(const std::string& text) {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    NoteWriteFailure();
  }

  void NoteWriteFailure() {
    if (write_error_ == 0 && !out_) write_error_ = errno != 0 ? errno : EIO;
  }

  // Links to the first `limit` findings of `numbers`, by their numbers.
  static void AppendLinks(const std::vector<int>& numbers, std::size_t limit, std::string* out) {
    *out += "<span class=\"links\">";
    for (std::size_t i = 0; i < numbers.size() && i < limit; ++i) {
      const std::string s = std::to_string(numbers[i]);
      *out += "<a href=\"#f" + s + "\">" + s + "</a>";
    }
    *out += "</span>";
  }

  // The links to a row's first `linked` places. A book's rows would repeat
  // the list's hundreds of thousands of links, most of the page's load: a
  // row links its first places, the list every one.
  static constexpr std::size_t kKindLinkedPlaces = 24;
  static constexpr std::size_t kSeriesLinkedPlaces = 5;  // a book has tens of thousands of series
  static void AppendPlaces(const std::vector<int>& numbers, std::size_t linked, std::string* out) {
    AppendLinks(numbers, linked, out);
    if (numbers.size() > linked) {
      *out += " и ещё " + std::to_string(numbers.size() - linked) +
              " — в <a href=\"#list\">списке находок</a>";
    }
  }

  // One line above the text: each kind's colour, name and count, linking
  // its row of the summary.
  void AppendLegend(std::string* page) const {
    if (findings_ == 0) return;
    *page += "<p class=\"legend\">";
    for (std::size_t k = 0; k < kFindingKindCount; ++k) {
      if (by_kind_[k].empty()) continue;
      const auto kind = static_cast<FindingKind>(k);
      *page += "<a class=\"kn " + KindClass(kind) + "\" href=\"#kind-" + std::string(KindId(kind)) + "\">";
      AppendEscaped(Utf8(KindMessage(kind)), page);
      *page += "</a>&nbsp;" + std::to_string(by_kind_[k].size()) + " ";
    }
    *page += "</p>\n";
  }

  void AppendSummary(std::string* page) const {
    *page += "<h2 id=\"summary\">Итог по видам</h2>\n";
    if (findings_ == 0) {
      *page += "<p>Находок нет.</p>\n";
      return;
    }
    *page += "<table id=\"kinds\">\n<tr><th></th><th>Вид</th><th>Находок</th><th>Места</th></tr>\n";
    for (std::size_t k = 0; k < kFindingKindCount; ++k) {
      if (by_kind_[k].empty()) continue;
      const auto kind = static_cast<FindingKind>(k);
      const std::string id(KindId(kind));
      *page += "<tr id=\"kind-" + id + "\" data-kind=\"" + id + "\"><td><span class=\"sw " + KindClass(kind) +
               "\"></span></td><td><b>";
      AppendEscaped(Utf8(KindMessage(kind)), page);
      *page += "</b> <code>" + std::string(KindId(kind)) + "</code><br><small>";
      AppendEscaped(Utf8(KindExplanation(kind)), page);
      *page += "</small></td><td>" + std::to_string(by_kind_[k].size()) + "</td><td>";
      AppendPlaces(by_kind_[k], kKindLinkedPlaces, page);
      *page += "</td></tr>\n";
    }
    *page += "</table>\n";
  }

  void AppendSeries(std::string* page) const {
    if (findings_ == 0) return;
    *page += "<h2 id=\"series\">Серии</h2>\n<p>Серия — находки одного вида с одинаковым фрагментом "
             "(без учёта регистра и ё).</p>\n<details><summary>" +
             std::to_string(series_.series().size()) +
             " серий</summary>\n<table id=\"series-table\">\n<tr><th>№</th><th>Вид</th><th>Фрагмент</th>"
             "<th>Находок</th><th>Места</th></tr>\n";
    // The largest series first; the ids keep their order of meeting.
    std::vector<const SeriesIndex::Series*> series;
    for (const SeriesIndex::Series& s : series_.series()) series.push_back(&s);
    std::stable_sort(series.begin(), series.end(),
                     [](const SeriesIndex::Series* a, const SeriesIndex::Series* b) { return a->count > b->count; });
    for (const SeriesIndex::Series* s : series) {
      *page += "<tr data-series=\"" + std::to_string(s->id) + "\"><td>" + std::to_string(s->id) +
               "</td><td class=\"kc " + KindClass(s->kind) + "\">" + std::string(KindId(s->kind)) + "</td><td>«";
      AppendEscaped(Utf8(s->fragment), page);
      *page += "»</td><td>" + std::to_string(s->count) + "</td><td>";
      AppendPlaces(series_places_[static_cast<std::size_t>(s->id - 1)], kSeriesLinkedPlaces, page);
      *page += "</td></tr>\n";
    }
    *page += "</table>\n</details>\n";
  }

  // The appendix's sections in the order they first come, each with its words.
  static void AppendAppendix(const RunResult& result, std::string* page) {
    if (result.appendix.empty()) return;
    *page += "<h2 id=\"appendix\">Приложение: списки слов</h2>\n";
    std::vector<std::string> order;
    std::map<std::string, std::vector<const AppendixEntry*>> sections;
    for (const AppendixEntry& e : result.appendix) {
      std::vector<const AppendixEntry*>& entries = sections[e.section];
      if (entries.empty()) order.push_back(e.section);
      entries.push_back(&e);
    }
    for (const std::string& section : order) {
      const std::vector<const AppendixEntry*>& entries = sections[section];
      *page += "<details data-section=\"";
      AppendEscaped(section, page);
      *page += "\"><summary>";
      AppendEscaped(AppendixSectionName(section), page);
      *page += " (" + std::to_string(entries.size()) + ")</summary>\n<p class=\"words\">";
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const AppendixEntry& e = *entries[i];
        if (i > 0) *page += ", ";
        if (e.first_line > 0) *page += "<a href=\"#l" + std::to_string(e.first_line) + "\">";
        AppendEscaped(Utf8(e.word), page);
        if (e.first_line > 0) *page += "</a>";
        if (!e.other.empty()) {
          *page += " — ";
          AppendEscaped(Utf8(e.other), page);
        }
        if (e.count > 1) *page += " (" + std::to_string(e.count) + ")";
      }
      *page += "</p>\n</details>\n";
    }
  }

  std::ostream& out_;
  std::string file_;
  std::string options_;
  std::string sha256_;
  std::string text_;  // the text's lines as the page shows them
  std::size_t section_start_ = 0;
  std::string list_;  // the numbered findings
  std::size_t list_section_start_ = 0;
  std::int64_t next_line_ = 1;
  int findings_ = 0;
  SeriesIndex series_;
  std::vector<std::vector<int>> series_places_;  // by series id - 1: its findings' numbers
  std::array<std::vector<int>, kFindingKindCount> by_kind_;
  int write_error_ = 0;
};

}  // namespace

std::unique_ptr<FindingSink> MakeHtml(std::ostream& out, std::string file) {
  return std::make_unique<HtmlSink>(out, std::move(file));
}

// The index of many files' pages: each file with its link, lines and
// findings, and the sums.
void HtmlIndex(std::ostream& out, std::span<const std::string> files, std::span<const std::string> pages,
               std::span<const RunResult> results) {
  std::string page;
  AppendHead("Находки по файлам (" + std::to_string(files.size()) + ")", &page);
  page += "</style>\n</head>\n<body>\n<h1>Находки по файлам</h1>\n<table id=\"files\">\n"
          "<tr><th>Файл</th><th>Строк</th><th>Находок</th><th>Примечание</th></tr>\n";
  std::int64_t lines = 0;
  std::int64_t findings = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const RunResult& r = results[i];
    page += "<tr><td><a href=\"";
    AppendEscaped(pages[i], &page);
    page += "\">";
    AppendEscaped(files[i], &page);
    page += "</a></td><td>" + std::to_string(r.lines_checked) + "</td><td>" + std::to_string(r.finding_count) +
            "</td><td>";
    if (r.outcome != RunOutcome::kFinished) AppendEscaped(Utf8(r.status.ToString()), &page);
    page += "</td></tr>\n";
    lines += r.lines_checked;
    findings += r.finding_count;
  }
  page += "<tr><th>Всего</th><th>" + std::to_string(lines) + "</th><th>" + std::to_string(findings) +
          "</th><th></th></tr>\n</table>\n</body>\n</html>\n";
  out << page;
  out.flush();
}

}  // namespace lumek::front
