// The check protocol of the server (lumek-cli serve): a check request's
// form body read into its parameters, the text to check made of its
// `text` or `data`, and the answer's matches made of a run's findings.
// No network and no file here: the server and the fuzz target call it.
#ifndef LUMEK_APP_SERVE_PROTOCOL_H_
#define LUMEK_APP_SERVE_PROTOCOL_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "spell/finding.h"
#include "support/status.h"

namespace lumek::serve {

// The parameters of one check request (every text UTF-8).
struct CheckParams {
  std::string text;           // `text`
  bool has_text = false;
  std::string data;           // `data`: {"annotation": [{"text": ...}, {"markup": ..., "interpretAs": ...}]}
  bool has_data = false;
  std::string language;       // `language`: "ru", "ru-RU", "auto" are served
  std::vector<std::string> enabled_rules;       // kind ids (KindId)
  std::vector<std::string> disabled_rules;
  std::vector<std::string> enabled_categories;  // category ids (CategoryOf)
  std::vector<std::string> disabled_categories;
  bool enabled_only = false;  // only the enabled rules and categories
  bool picky = false;         // level=picky: the deep mode
};

// The largest nesting of `data`'s JSON read; deeper is refused unparsed.
inline constexpr int kMaxDataDepth = 16;

// Reads an application/x-www-form-urlencoded body: '&'-separated
// name=value pairs, '+' a blank, %XX a byte (a '%' not followed by two hex
// digits is an error), each value valid UTF-8. A body that starts with
// "text=" and holds a raw byte of 0x80 or more or a raw blank is one whose
// text was not encoded: its text runs from "text=" to the last
// "&language=" as it stands, and the rest is read as above. Fails (a
// Russian message, Windows-1251) on a malformed body, a language other
// than Russian, no language, neither or both of `text` and `data`.
Status ParseCheckBody(std::string_view body, CheckParams* params);

// Decodes one form-encoded name or value; false on a malformed %.
bool FormDecode(std::string_view in, std::string* out);

// The text to check and, for each of its code points, the span it stands
// for in the request's text in UTF-16 code units (the unit of the
// answer's offsets): `text` maps one to one; `data` checks its text parts
// and its markup's interpretAs, and a character of interpretAs stands for
// its whole markup.
struct CheckedText {
  std::string utf8;
  std::vector<std::uint32_t> begin;  // per code point of utf8
  std::vector<std::uint32_t> end;
  std::uint32_t total = 0;           // the request's text's length
};
Status MakeCheckedText(const CheckParams& params, CheckedText* out);

// The findings of one line (paragraph) of the checked text, its number
// counted from 1; places in code points of the line as read (form C).
struct LineFindings {
  std::int64_t line_no = 0;
  std::vector<Finding> findings;
};

// What category a kind's matches are in: word damage in TYPOS (a client
// underlines it red), punctuation and typography in PUNCTUATION
// (orange). `name` in Russian (UTF-8).
struct Category {
  std::string_view id;
  std::string_view name;
  std::string_view issue_type;  // "misspelling" or "typographical"
  std::string_view type_name;   // "UnknownWord" or "Other"
};
Category CategoryOf(FindingKind kind);

// The most matches an answer has; beyond them its warnings say
// incompleteResults.
inline constexpr std::size_t kMaxMatches = 10000;

// The answer to a check (JSON, UTF-8): the software, the language and a
// match per finding that the request's rules and categories let through
// (the first kMaxMatches), in the order of the text: message, shortMessage, replacements (at most
// ten), offset and length in UTF-16 units of the request's text, context,
// sentence (at most 200 characters either side of the match), type and
// rule. A match spans its finding and its
// replacements' spans, each replacement's value being the whole span's
// new text.
std::string CheckAnswer(const CheckedText& text, std::span<const LineFindings> lines, const CheckParams& params);

// The answer to /v2/languages.
std::string LanguagesAnswer();

// An error's body: {"error": {"code": N, "message": "..."}} (the message
// Windows-1251, written UTF-8).
std::string ErrorAnswer(int code, std::string_view cp1251_message);

}  // namespace lumek::serve

#endif  // LUMEK_APP_SERVE_PROTOCOL_H_
