// A finding: one problem of one line as a value, with its kind, the text
// the classic report quotes and its place in the line. The classic texts
// (the line checker's problem and context texts, the report lines of the
// run's own checks) are rendered from findings.
#ifndef LUMEK_SPELL_FINDING_H_
#define LUMEK_SPELL_FINDING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumek {

// One kind per rule and per dictionary list. The order is the order of
// KindId's table; kCount is not a kind.
enum class FindingKind : std::uint8_t {
  kKpVariant,             // a near-variant of "КП(б)"
  kLoneCharacter,         // a letter (or 0) that cannot stand alone
  kYearRange,             // a year range whose dash became a 0
  kPercentWithoutDigit,   // "%" after no digit
  kDigitAtWordStart,
  kDigitInsideWord,
  kDigitAtWordEnd,
  kYearWithoutBlankAndDot,  // "1990г "
  kYearWithoutDot,          // "1990 г "
  kCapitalInsideWord,
  kLoneQuote,             // a double quote between two blanks
  kLatinInsideCyrillic,   // the mixed-script rule: replaces the line's earlier findings
  kRomanNumeralSuffix,    // a letter after a Roman numeral and a hyphen
  kBrackets,              // unbalanced brackets of one kind: no place
  kOddQuotes,             // an odd number of double quotes: no place
  kRepeat,                // a word or two written twice in a row
  kDictionaryCase,
  kDictionaryFast,
  kDictionaryMain,
  kDictionaryAdvanced,
  kLineStart,             // the run's own checks from here on
  kLineEnd,
  kExtraCharacters,       // one contiguous run of characters the options do not allow
  kNumber,
  kZero,
  kUnknownWord,           // the deep mode from here on: a word the lexicon does not know
  kLatinLookalikeWord,    // a Russian word written in Latin look-alike letters
  kLatinReadAsCyrillic,   // a word in capitals that no lexicon knows: a Latin one read as Cyrillic
  kPeriodBeforeSmall,     // a period followed by a small letter inside a sentence
  kLoneSpeck,             // a lone period, comma or apostrophe between words
  kCapitalsInsideLine,    // a word in capitals between words in small letters
  kDigitsAmongLetters,    // digits in a word of Cyrillic letters
  kLatinFragmentRead,     // a lone х, a short unknown capitalised word inside a sentence, a | or $ by a letter
  kStrayQuote,            // a quote or apostrophe glued to a word's start that nothing closes
  kParagraphEnd,          // a paragraph that ends in a comma
  kCommaBeforeCapital,    // a comma before a word that begins sentences
  kParagraphStart,        // a paragraph that begins with a closing mark
  kSentenceEndLost,       // a word that begins sentences right after a small-letter word
  kSlipOfFrequentWord,    // a known but rare word that is a slip of a frequent word the text has
  kLowConfidence,         // a recognised word of a page file the engine was unsure of (--min-confidence); never classic
  kCount
};

inline constexpr std::size_t kFindingKindCount = static_cast<std::size_t>(FindingKind::kCount);

// The stable identifier of a kind, e.g. "digit-inside-word".
std::string_view KindId(FindingKind kind);
// The kind of an identifier; kCount when there is none.
FindingKind KindFromId(std::string_view id);
// What the kind is about, in Russian (Windows-1251): the words of the
// classic message where it has them ("Цифра в середине слова"), otherwise
// a short name ("Одиночная буква").
std::string_view KindMessage(FindingKind kind);
// A plain Russian sentence (Windows-1251) saying what findings of the kind
// mean, for the formats a reader meets without the program at hand.
std::string_view KindExplanation(FindingKind kind);
// Whether findings of the kind are about the line as a whole (no place).
bool IsLineWide(FindingKind kind);
// Whether a finding of the kind is one of the run's own checks rather than
// the line checker's.
bool IsRunCheck(FindingKind kind);
// Whether findings of the kind come only from the deep mode.
bool IsDeep(FindingKind kind);

// A likely right text for a finding: the span it replaces, in characters
// of the line as it was read (1-based column, it may cover more than the
// finding: the whole word around a fragment, or two words joined), and
// the text that goes there (Windows-1251).
struct Replacement {
  int column = 0;
  int length = 0;
  std::string text;
  friend bool operator==(const Replacement&, const Replacement&) = default;
};

struct Finding {
  FindingKind kind = FindingKind::kCount;
  // The text the classic report quotes (Windows-1251): the fragment of the
  // line, the dictionary entry as listed (with its blanks), the repeated
  // words in small letters, the brackets ("((") or the count of quotes.
  std::string fragment;
  // Dictionary kinds in report modes 1 and 2: the hit's context.
  std::string context;
  // 1-based column and length in characters of the line as it was read;
  // column 0 for a finding about the line as a whole. The place never
  // includes blanks at the ends of the text it covers.
  int column = 0;
  int length = 0;
  // Whether the classic report shows the finding. A checker asked for every
  // finding also keeps what the classic report hides (what the mixed-script
  // rule wipes, the dictionary hits after the first, every place of an
  // entry, of a literal or of a repeat after the first, every number but
  // the one nearest the line's end, a misreading's later places); the
  // classic renderers skip those.
  bool classic = true;
  // The other kinds of a finding merged from findings whose places overlap
  // (MergeOverlapping): bit k for FindingKind k; 0 for a finding of one kind.
  std::uint64_t also = 0;
  // The finding's series (SeriesIndex), from 1; 0 when none was given.
  int series = 0;
  // The likely right texts, best first, at most five; empty when none (and
  // always for a run whose outputs show none: the classic report, lines).
  std::vector<Replacement> replacements;

  friend bool operator==(const Finding&, const Finding&) = default;
};

using Findings = std::vector<Finding>;

static_assert(kFindingKindCount <= 64, "Finding::also holds one bit per kind");

// Which kind names a merged finding: the lower the rank, the more it says
// about the damage. Specific damage first (a year range, digits or Latin
// letters in a word, a misreading), then the dictionary hits, then the
// rules about characters, the lexicon's words, and last what is about the
// line rather than the damage (extra characters, numbers, the line's ends,
// brackets and quotes).
int KindRank(FindingKind kind);

// Merges the findings of one line whose places overlap (findings about the
// line as a whole stay apart) into one each: the kind of the lowest
// KindRank becomes its kind, the others go to `also`, its place is the
// union of their places, its fragment and context are those of the main
// kind's finding, and it is classic when one of them is. The result is in
// the order of the columns.
void MergeOverlapping(Findings* findings);

// Every kind of a finding: its kind and those in `also`, in KindId order.
std::vector<FindingKind> KindsOf(const Finding& finding);

// The series of a run: findings of the same kind whose fragments are the
// same after folding case and ё to е. Ids count from 1 in the order the
// series are first met.
class SeriesIndex {
 public:
  struct Series {
    int id = 0;
    FindingKind kind = FindingKind::kCount;
    std::string fragment;  // as first met (Windows-1251)
    std::int64_t count = 0;
    std::int64_t line = 0;  // the first place
    int column = 0;
    int length = 0;
  };
  // The series of `finding` on source line `line_no`, counted once more.
  int Assign(const Finding& finding, std::int64_t line_no);
  const std::vector<Series>& series() const { return series_; }

 private:
  std::vector<Series> series_;
  std::unordered_map<std::string, int> ids_;  // kind byte + folded fragment -> index + 1
};

// Bounds on what one line can produce, so that no input makes a report or
// the memory of a line grow faster than its length: a line has at most
// kMaxLineFindings findings of the line checker (the rest are not
// reported); a word quoted by the capital-inside-word rule is cut to
// kMaxQuotedWord characters followed by "..." (and quoted once); a
// dictionary hit's context reaches at most kMaxContextSide characters to
// either side of the hit, "..." marking a cut. Ordinary text meets none.
inline constexpr std::size_t kMaxLineFindings = 10000;
inline constexpr long kMaxQuotedWord = 64;
inline constexpr std::size_t kMaxContextSide = 256;

// The line checker's problem text of a line: each of its findings in the
// classic form, in order.
void RenderProblemText(std::span<const Finding> findings, std::string* out);
// The same appended to *out.
void AppendProblemText(std::span<const Finding> findings, std::string* out);

// The line checker's context text of a line in report mode `report_mode`:
// "; " and the context of each dictionary finding (modes 1 and 2), the line
// itself when there is a dictionary finding (mode 3), else empty.
void RenderContextText(std::span<const Finding> findings, int report_mode, std::string_view line, std::string* out);

// The report lines (without line ends) of the run's own checks of `line`
// (the trimmed line they were made from), in order: the "Лишние символы"
// runs of the line gather into one report line.
void RenderRunCheckLines(std::span<const Finding> findings, std::string_view line, std::vector<std::string>* out);

// Per-kind counters of a run.
using KindCounts = std::array<std::int64_t, kFindingKindCount>;

}  // namespace lumek

#endif  // LUMEK_SPELL_FINDING_H_
