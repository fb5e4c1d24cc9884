#include "app/serve_protocol.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

#include "support/cp1251.h"
#include "support/messages.h"
#include "support/text_encoding.h"
#include "lumek_version.h"

namespace lumek::serve {
namespace {

using nlohmann::json;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ValidUtf8(std::string_view text) {
  Utf8Validator validator;
  validator.Feed(text);
  validator.Finish();
  return validator.valid();
}

// The code point at `*at` of valid UTF-8, `*at` moved past it.
char32_t NextCodePoint(std::string_view text, std::size_t* at) {
  const unsigned char b = static_cast<unsigned char>(text[*at]);
  int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
  char32_t u = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
  ++*at;
  for (; extra > 0 && *at < text.size(); --extra, ++*at) u = (u << 6) | (static_cast<unsigned char>(text[*at]) & 0x3F);
  return u;
}

std::uint32_t Utf16Units(char32_t u) { return u > 0xFFFF ? 2 : 1; }

// Where each code point of a valid UTF-8 text begins (bytes), then its size.
std::vector<std::size_t> CodePointStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size();) {
    starts.push_back(at);
    NextCodePoint(text, &at);
  }
  starts.push_back(text.size());
  return starts;
}

std::uint32_t Utf16Length(std::string_view text) {
  std::uint32_t n = 0;
  for (std::size_t at = 0; at < text.size();) n += Utf16Units(NextCodePoint(text, &at));
  return n;
}

void SplitList(const std::string& value, std::vector<std::string>* out) {
  out->clear();
  std::size_t from = 0;
  while (from <= value.size()) {
    std::size_t comma = value.find(',', from);
    if (comma == std::string::npos) comma = value.size();
    std::string item = value.substr(from, comma - from);
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    while (!item.empty() && item.back() == ' ') item.pop_back();
    if (!item.empty()) out->push_back(std::move(item));
    from = comma + 1;
  }
}

bool RussianLanguage(std::string_view code) {
  std::string lower;
  for (char c : code) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower == "ru" || lower == "auto" || lower.rfind("ru-", 0) == 0;
}

// The '{' and '[' nesting of a JSON text (strings skipped) goes beyond `limit`.
bool NestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > limit) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

Status Refused(std::string_view message) { return Status::Error(std::string(message)); }

}  // namespace

bool FormDecode(std::string_view in, std::string* out) {
  out->clear();
  out->reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '+') {
      *out += ' ';
    } else if (c == '%') {
      if (i + 2 >= in.size()) return false;
      const int hi = HexValue(in[i + 1]);
      const int lo = HexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      *out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      *out += c;
    }
  }
  return true;
}

Status ParseCheckBody(std::string_view body, CheckParams* params) {
  *params = CheckParams();
  std::string_view rest = body;
  // A text that was not encoded: raw bytes that an encoded body never has.
  const bool raw_text = body.starts_with("text=") &&
                        std::any_of(body.begin(), body.end(), [](char c) {
                          return static_cast<unsigned char>(c) >= 0x80 || c == ' ';
                        });
  if (raw_text) {
    const std::size_t language = body.rfind("&language=");
    if (language == std::string_view::npos) return Refused(msg::kServeNoLanguage);
    params->text = std::string(body.substr(5, language - 5));
    params->has_text = true;
    if (!ValidUtf8(params->text)) return Refused(msg::kServeBadUtf8);
    rest = body.substr(language + 1);
  }
  std::optional<std::string> language;
  std::string name, value;
  std::size_t from = 0;
  while (from <= rest.size() && !rest.empty()) {
    std::size_t amp = rest.find('&', from);
    if (amp == std::string_view::npos) amp = rest.size();
    const std::string_view pair = rest.substr(from, amp - from);
    from = amp + 1;
    if (pair.empty()) {
      if (amp == rest.size()) break;
      continue;
    }
    const std::size_t eq = pair.find('=');
    if (!FormDecode(pair.substr(0, eq), &name) ||
        !FormDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), &value)) {
      return Refused(msg::kServeBadPercent);
    }
    if (!ValidUtf8(name) || !ValidUtf8(value)) return Refused(msg::kServeBadUtf8);
    if (name == "text") {
      params->text = value;
      params->has_text = true;
    } else if (name == "data") {
      params->data = value;
      params->has_data = true;
    } else if (name == "language") {
      language = value;
    } else if (name == "enabledRules") {
      SplitList(value, &params->enabled_rules);
    } else if (name == "disabledRules") {
      SplitList(value, &params->disabled_rules);
    } else if (name == "enabledCategories") {
      SplitList(value, &params->enabled_categories);
    } else if (name == "disabledCategories") {
      SplitList(value, &params->disabled_categories);
    } else if (name == "enabledOnly") {
      params->enabled_only = value == "true";
    } else if (name == "level") {
      params->picky = value == "picky";
    }
    if (amp == rest.size()) break;
  }
  if (!language) return Refused(msg::kServeNoLanguage);
  if (!RussianLanguage(*language)) return Status::Error(msg::kServeLanguage.str() + Utf8ToCp1251(*language));
  params->language = *language;
  if (!params->has_text && !params->has_data) return Refused(msg::kServeNoText);
  if (params->has_text && params->has_data) return Refused(msg::kServeTextAndData);
  return Status::Ok();
}

Status MakeCheckedText(const CheckParams& params, CheckedText* out) {
  *out = CheckedText();
  // Appends `text` as checked, each code point standing for [begin, end)
  // or, with `whole`, for the whole of it.
  const auto add = [out](std::string_view text, std::uint32_t begin, std::optional<std::uint32_t> whole_end) {
    std::uint32_t at = begin;
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t from = i;
      const char32_t u = NextCodePoint(text, &i);
      out->utf8.append(text.substr(from, i - from));
      if (whole_end) {
        out->begin.push_back(begin);
        out->end.push_back(*whole_end);
      } else {
        out->begin.push_back(at);
        at += Utf16Units(u);
        out->end.push_back(at);
      }
    }
  };
  if (!params.has_data) {
    add(params.text, 0, std::nullopt);
    out->total = Utf16Length(params.text);
    return Status::Ok();
  }
  if (NestsDeeperThan(params.data, kMaxDataDepth)) return Refused(msg::kServeDataTooDeep);
  const json data = json::parse(params.data, nullptr, /*allow_exceptions=*/false);
  if (data.is_discarded() || !data.is_object() || !data.contains("annotation") || !data["annotation"].is_array()) {
    return Refused(msg::kServeBadData);
  }
  std::uint32_t at = 0;
  for (const json& part : data["annotation"]) {
    if (!part.is_object()) return Refused(msg::kServeBadData);
    const auto text = part.find("text");
    const auto markup = part.find("markup");
    if (text != part.end() && text->is_string()) {
      const std::string& s = text->get_ref<const std::string&>();
      add(s, at, std::nullopt);
      at += Utf16Length(s);
    } else if (markup != part.end() && markup->is_string()) {
      const std::uint32_t length = Utf16Length(markup->get_ref<const std::string&>());
      const auto as = part.find("interpretAs");
      if (as != part.end()) {
        if (!as->is_string()) return Refused(msg::kServeBadData);
        add(as->get_ref<const std::string&>(), at, at + length);
      }
      at += length;
    } else {
      return Refused(msg::kServeBadData);
    }
  }
  out->total = at;
  return Status::Ok();
}

Category CategoryOf(FindingKind kind) {
  static constexpr Category kTypos{"TYPOS", "Опечатки и следы распознавания", "misspelling", "UnknownWord"};
  static constexpr Category kPunctuation{"PUNCTUATION", "Знаки препинания и типографика", "typographical", "Other"};
  switch (kind) {
    case FindingKind::kPercentWithoutDigit:
    case FindingKind::kYearWithoutBlankAndDot:
    case FindingKind::kYearWithoutDot:
    case FindingKind::kLoneQuote:
    case FindingKind::kBrackets:
    case FindingKind::kOddQuotes:
    case FindingKind::kLineStart:
    case FindingKind::kLineEnd:
    case FindingKind::kExtraCharacters:
    case FindingKind::kNumber:
    case FindingKind::kPeriodBeforeSmall:
    case FindingKind::kLoneSpeck:
      return kPunctuation;
    default:
      return kTypos;
  }
}

namespace {

bool Listed(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

bool Served(FindingKind kind, const CheckParams& params) {
  const std::string_view rule = KindId(kind);
  const std::string_view category = CategoryOf(kind).id;
  if (Listed(params.disabled_rules, rule) || Listed(params.disabled_categories, category)) return false;
  if (params.enabled_only) return Listed(params.enabled_rules, rule) || Listed(params.enabled_categories, category);
  return true;
}

// One line of the checked text: where it starts (code points of the
// checked text) and its bytes without the line end.
struct LineSpan {
  std::size_t first_code_point = 0;
  std::string_view utf8;
};

std::vector<LineSpan> LinesOf(std::string_view text) {
  std::vector<LineSpan> lines;
  std::size_t code_points = 0;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view raw = text.substr(from, end - from);
    const std::size_t count = CodePointStarts(raw).size() - 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    lines.push_back({code_points, raw});
    code_points += count + (last ? 0 : 1);
    from = end + 1;
  }
  return lines;
}

std::string Utf8(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

constexpr std::size_t kMaxReplacements = 10;
constexpr std::size_t kContextSide = 40;  // code points either side of a match
constexpr std::size_t kSentenceSide = 200;  // at most, of a match's sentence

}  // namespace

std::string CheckAnswer(const CheckedText& text, std::span<const LineFindings> lines, const CheckParams& params) {
  json matches = json::array();
  bool incomplete = false;
  const std::vector<LineSpan> spans = LinesOf(text.utf8);
  for (const LineFindings& line : lines) {
    if (line.line_no < 1 || static_cast<std::size_t>(line.line_no) > spans.size()) continue;
    const LineSpan& span = spans[static_cast<std::size_t>(line.line_no - 1)];
    const std::vector<std::size_t> bytes_at = CodePointStarts(span.utf8);  // code point -> byte of the line
    const std::size_t line_length = bytes_at.size() - 1;
    // Form C may join code points: character k of the line as read starts at code point starts[k].
    const std::vector<std::size_t> starts = CharacterStarts(span.utf8);
    const auto code_point_of = [&](long column0) -> std::size_t {
      if (column0 < 0) return 0;
      if (static_cast<std::size_t>(column0) >= starts.size()) return line_length;
      return std::min(starts[static_cast<std::size_t>(column0)], line_length);
    };
    const auto slice = [&](std::size_t a, std::size_t b) {
      return span.utf8.substr(bytes_at[a], bytes_at[b] - bytes_at[a]);
    };
    // Where the line's sentences end: after a . ! ? or … before a blank
    // (code points of the line, in order).
    std::vector<std::size_t> sentence_ends;
    for (std::size_t at = 0; at + 1 < line_length; ++at) {
      const std::string_view c = slice(at, at + 1);
      if ((c == "." || c == "!" || c == "?" || c == "\xE2\x80\xA6") && slice(at + 1, at + 2) == " ")
        sentence_ends.push_back(at + 1);
    }
    for (const Finding& f : line.findings) {
      if (!Served(f.kind, params)) continue;
      if (matches.size() >= kMaxMatches) {
        incomplete = true;
        break;
      }
      std::size_t first, last;  // code points of the line, [first, last)
      if (f.column <= 0) {
        // About the line as a whole: the line without its blanks at the ends.
        first = 0;
        last = line_length;
        while (first < last && slice(first, first + 1) == " ") ++first;
        while (last > first && slice(last - 1, last) == " ") --last;
      } else {
        first = code_point_of(f.column - 1);
        last = code_point_of(f.column - 1 + f.length);
      }
      // The match covers its replacements' spans, so that a replacement
      // never cuts into the word around a fragment.
      const std::size_t replacements = std::min(f.replacements.size(), kMaxReplacements);
      for (std::size_t r = 0; r < replacements; ++r) {
        const Replacement& rep = f.replacements[r];
        if (rep.column <= 0) continue;
        first = std::min(first, code_point_of(rep.column - 1));
        last = std::max(last, code_point_of(rep.column - 1 + rep.length));
      }
      if (last <= first) continue;
      json values = json::array();
      for (std::size_t r = 0; r < replacements; ++r) {
        const Replacement& rep = f.replacements[r];
        if (rep.column <= 0) continue;
        const std::size_t a = code_point_of(rep.column - 1), b = code_point_of(rep.column - 1 + rep.length);
        std::string value(slice(first, a));
        value += Utf8(rep.text);
        value += slice(b, last);
        values.push_back({{"value", value}});
      }
      const std::size_t global_first = span.first_code_point + first;
      const std::size_t global_last = span.first_code_point + last;
      if (global_last > text.begin.size()) continue;
      const std::uint32_t offset = text.begin[global_first];
      const std::uint32_t end = text.end[global_last - 1];
      // The sentence around the match: from after the last sentence end
      // before it to the first one after it (the paragraph at most).
      const auto after = std::upper_bound(sentence_ends.begin(), sentence_ends.end(), first);
      std::size_t sentence_first = after == sentence_ends.begin() ? 0 : *(after - 1);
      while (sentence_first < first && slice(sentence_first, sentence_first + 1) == " ") ++sentence_first;
      const auto next = std::lower_bound(sentence_ends.begin(), sentence_ends.end(), last);
      std::size_t sentence_last = next == sentence_ends.end() ? line_length : *next;
      // A paragraph without sentence ends is no sentence: its match quotes
      // a bounded part of it, so that the answer stays linear in the text.
      sentence_first = std::max(sentence_first, first > kSentenceSide ? first - kSentenceSide : 0);
      sentence_last = std::min(sentence_last, last + kSentenceSide);
      const std::size_t context_first = first > kContextSide ? first - kContextSide : 0;
      const std::size_t context_last = std::min(line_length, last + kContextSide);
      const Category category = CategoryOf(f.kind);
      json match = {
          {"message", Utf8(KindExplanation(f.kind))},
          {"shortMessage", Utf8(KindMessage(f.kind))},
          {"replacements", std::move(values)},
          {"offset", offset},
          {"length", end - offset},
          {"context",
           {{"text", std::string(slice(context_first, context_last))},
            {"offset", Utf16Length(slice(context_first, first))},
            {"length", Utf16Length(slice(first, last))}}},
          {"sentence", std::string(slice(sentence_first, sentence_last))},
          {"type", {{"typeName", category.type_name}}},
          {"rule",
           {{"id", KindId(f.kind)},
            {"description", Utf8(KindMessage(f.kind))},
            {"issueType", category.issue_type},
            {"category", {{"id", category.id}, {"name", category.name}}}}},
          {"ignoreForIncompleteSentence", false},
          {"contextForSureMatch", 0},
      };
      matches.push_back(std::move(match));
    }
  }
  json answer = {
      {"software",
       {{"name", "LUMEK"}, {"version", kVersion}, {"buildDate", ""}, {"apiVersion", 1}, {"premium", false},
        {"status", ""}}},
      {"warnings", {{"incompleteResults", incomplete}}},
      {"language",
       {{"name", "Russian"},
        {"code", "ru-RU"},
        {"detectedLanguage", {{"name", "Russian"}, {"code", "ru-RU"}, {"confidence", 1.0}}}}},
      {"matches", std::move(matches)},
  };
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string LanguagesAnswer() {
  return json::array({{{"name", "Russian"}, {"code", "ru"}, {"longCode", "ru-RU"}}}).dump();
}

std::string ErrorAnswer(int code, std::string_view cp1251_message) {
  return json{{"error", {{"code", code}, {"message", Utf8(cp1251_message)}}}}.dump(-1, ' ', false,
                                                                                   json::error_handler_t::replace);
}

}  // namespace lumek::serve
