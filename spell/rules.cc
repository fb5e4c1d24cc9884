#include "spell/rules.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "support/cp1251.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lumek {
namespace {

constexpr auto kSmallGe = W1251("г");
constexpr auto kLoneChars = W1251("0БГДЕЖЗЙЛМНПРФХЦШЩЪЫЬЭЮбгдежзйлмнпрфхцчшщъыьэю");

// Fragments after a Roman numeral that are correct words, not case endings;
// separated by '|'.
constexpr auto kRomanExceptions = W1251(
    "V-образ|CD-диск|CD-привод|DVD-видео|DVD-диск|DVD-привод|DVD-рекордер|DVD-формат|DV-преобразов");

const CharSet& LoneCharSet() {
  static const CharSet set(kLoneChars.view());
  return set;
}

// The characters at which a rule after the lone-character one can fire:
// digits, the percent sign, Cyrillic capitals, brackets and the double
// quote, Latin letters.
const CharSet& RuleChars() {
  static const CharSet set = [] {
    CharSet s(std::string_view("0123456789%()[]{}\""));
    s.AddSet(CharSet::Range('A', 'Z'));
    s.AddSet(CharSet::Range('a', 'z'));
    s.AddSet(CharSet::Range(0xC0, 0xDF));
    s.Add(static_cast<char>(kCapitalYo));
    return s;
  }();
  return set;
}

// Per byte: whether it is in LoneCharSet (bit 1) and in RuleChars (bit 2),
// for the loop over every character.
constexpr std::uint8_t kLoneRole = 1, kRuleRole = 2;
const std::array<std::uint8_t, 256>& CharRoles() {
  static const std::array<std::uint8_t, 256> roles = [] {
    std::array<std::uint8_t, 256> r{};
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      r[b] = static_cast<std::uint8_t>((LoneCharSet().Contains(c) ? kLoneRole : 0) |
                                       (RuleChars().Contains(c) ? kRuleRole : 0));
    }
    return r;
  }();
  return roles;
}

bool IsOpenerChar(char c) { return c == ' ' || c == '"' || c == '('; }

// Bit k: whether line[base + k] is worth a visit of the loop over the
// characters: one of RuleChars, or one a lone character could be (a blank
// after it, a blank, quote or opening parenthesis before it). Most
// characters are neither, and are found so sixteen at a time.
std::uint64_t VisitMask(std::string_view line, std::size_t base) {
  const std::size_t count = std::min<std::size_t>(64, line.size() - base);
  const char* at = line.data() + base;
  const std::array<std::uint8_t, 256>& roles = CharRoles();
  std::uint64_t rule = 0, blank = 0, opener = 0;
  std::size_t k = 0;
#ifdef __SSE2__
  for (; k + 16 <= count; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + k));
    const auto is = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const auto within = [](__m128i x, unsigned char low, unsigned char high) {
      const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(low)));
      return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(high - low))), d);
    };
    const __m128i blanks = is(' ');
    const __m128i brackets = _mm_or_si128(_mm_or_si128(_mm_or_si128(is('('), is(')')), _mm_or_si128(is('['), is(']'))),
                                          _mm_or_si128(is('{'), is('}')));
    const __m128i marks = _mm_or_si128(_mm_or_si128(is('%'), is('"')), is(static_cast<char>(kCapitalYo)));
    const __m128i letters = _mm_or_si128(within(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z'), within(v, 0xC0, 0xDF));
    const __m128i rules = _mm_or_si128(_mm_or_si128(within(v, '0', '9'), letters), _mm_or_si128(brackets, marks));
    rule |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(rules))} << k;
    blank |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(blanks))} << k;
    opener |= std::uint64_t{static_cast<std::uint16_t>(
                  _mm_movemask_epi8(_mm_or_si128(blanks, _mm_or_si128(is('"'), is('(')))))}
              << k;
  }
#endif
  for (; k < count; ++k) {
    const char c = at[k];
    rule |= std::uint64_t{(roles[Byte(c)] & kRuleRole) != 0} << k;
    blank |= std::uint64_t{c == ' '} << k;
    opener |= std::uint64_t{IsOpenerChar(c)} << k;
  }
  // The neighbours across the block's edges.
  const bool blank_after = base + count < line.size() && line[base + count] == ' ';
  const bool opener_before = base > 0 && IsOpenerChar(line[base - 1]);
  const std::uint64_t next_blank = (blank >> 1) | (std::uint64_t{blank_after} << (count - 1));
  const std::uint64_t previous_opener = (opener << 1) | std::uint64_t{opener_before};
  return rule | (next_blank & previous_opener);
}

// The Roman-suffix rule leaves out L and M, so that "XL-размер" passes.
bool IsSuffixRomanLetter(int c) { return c != 'L' && c != 'M' && IsRomanLetter(static_cast<char>(c)); }

// The working line with 1-based positions; a position outside it holds no
// character (-1), so every test of a character there fails.
class Line {
 public:
  explicit Line(std::string_view s) : s_(s) {}
  long size() const { return static_cast<long>(s_.size()); }
  int At(long p) const { return p >= 1 && p <= size() ? Byte(s_[p - 1]) : -1; }
  std::string_view Slice(long from, long count) const {
    if (from > size()) return {};
    return s_.substr(from - 1, count);
  }
  bool Digit(long p) const { return At(p) >= 0 && IsDigit(static_cast<char>(At(p))); }
  bool Cyr(long p) const { return At(p) >= 0 && IsCyrillic(static_cast<char>(At(p))); }
  bool Small(long p) const { return At(p) >= 0 && IsCyrillicSmall(static_cast<char>(At(p))); }
  bool Is(long p, char c) const { return At(p) == Byte(c); }
  bool YearDigit(long p) const { return Is(p, '1') || Is(p, '2'); }
  bool Digits(long from, long to) const {
    for (long p = from; p <= to; ++p)
      if (!Digit(p)) return false;
    return true;
  }
  bool Lone(long p) const { return At(p) >= 0 && LoneCharSet().Contains(static_cast<char>(At(p))); }
  bool Opener(long p) const { return Is(p, ' ') || Is(p, '"') || Is(p, '('); }

 private:
  std::string_view s_;
};

// Adds a finding whose fragment starts at working-line position `from`.
// The place covers the fragment without blanks at its ends and inside the
// line (the working line's added blanks are outside it); a working
// position p is column p - 1 of the line.
void Add(const Line& w, FindingKind kind, long from, std::string_view fragment, Findings* out) {
  if (out->size() >= kMaxLineFindings) return;
  long first = from, last = from + static_cast<long>(fragment.size()) - 1;
  while (first <= last && w.Is(first, ' ')) ++first;
  while (last >= first && w.Is(last, ' ')) --last;
  first = std::max(first, 2L);
  last = std::min(last, w.size() - 1);
  Finding& f = out->emplace_back();
  f.kind = kind;
  f.fragment.assign(fragment);
  f.column = static_cast<int>(first - 1);
  f.length = static_cast<int>(std::max(0L, last - first + 1));
}

// A capital-inside-word finding: the word, cut to kMaxQuotedWord characters
// and "..." when longer; placed on the whole word.
void AddCapitalWord(const Line& w, long start, long length, Findings* out) {
  if (length <= kMaxQuotedWord) {
    Add(w, FindingKind::kCapitalInsideWord, start, w.Slice(start, length), out);
    return;
  }
  std::string cut(w.Slice(start, kMaxQuotedWord));
  cut += "...";
  Add(w, FindingKind::kCapitalInsideWord, start, w.Slice(start, length), out);
  out->back().fragment = std::move(cut);
}

// Year ranges whose dash became a 0: 191301914, 1913 01914, 19130 1914,
// 1913 0 1914. The matched fragment is appended as it stands.
void YearRangeRules(const Line& w, long p, Findings* out) {
  if (!w.YearDigit(p) || !w.Digits(p + 1, p + 3)) return;
  const bool digit_before = w.Digit(p - 1);
  if (!digit_before && w.Is(p + 4, '0') && w.YearDigit(p + 5) && w.Digits(p + 6, p + 8)) {
    Add(w, FindingKind::kYearRange, p, w.Slice(p, 9), out);
  } else if (!digit_before &&
             ((w.Is(p + 4, ' ') && w.Is(p + 5, '0')) || (w.Is(p + 4, '0') && w.Is(p + 5, ' '))) &&
             w.YearDigit(p + 6) && w.Digits(p + 7, p + 9)) {
    Add(w, FindingKind::kYearRange, p, w.Slice(p, 10), out);
  } else if (!w.Lone(p - 1) && w.Is(p + 4, ' ') && w.Is(p + 5, '0') && w.Is(p + 6, ' ') &&
             w.YearDigit(p + 7) && w.Digits(p + 8, p + 10)) {
    Add(w, FindingKind::kYearRange, p, w.Slice(p, 11), out);
  }
}

void YearAbbreviationRule(const Line& w, long p, Findings* out) {
  if (!w.Digit(p) || w.Digit(p - 1)) return;
  const std::string_view t = w.Slice(p, 7);
  if (t.size() < 6 || !w.Digits(p, p + 3)) return;
  const int year = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
  if (year < 1801 || year > 2009) return;
  const char ge = kSmallGe.view()[0];
  if (t[4] == ge && t[5] == ' ') Add(w, FindingKind::kYearWithoutBlankAndDot, p, t, out);
  if (t.size() == 7 && t[5] == ge && t[6] == ' ') Add(w, FindingKind::kYearWithoutDot, p, t, out);
}

void RomanSuffixRule(const Line& w, long p, Findings* out) {
  if (p > w.size() - 3 || !IsSuffixRomanLetter(w.At(p)) || !w.Is(p + 1, '-') || !w.Small(p + 2)) return;
  long s = p;
  while (s > 1 && (w.Digit(s - 1) || IsLatin(static_cast<char>(w.At(s - 1))))) {
    if (!IsSuffixRomanLetter(w.At(s - 1))) return;  // glued to other Latin letters or digits
    --s;
  }
  if (RomanValue(w.Slice(s, p - s + 1)) <= 0) return;
  long e = p + 1;
  while (w.Small(e + 1)) ++e;
  const std::string_view fragment = w.Slice(s, e - s + 1);
  const std::string lowered = LowerCase(fragment);
  for (std::string_view rest = kRomanExceptions.view(); !rest.empty();) {
    const std::size_t bar = rest.find('|');
    if (lowered.find(LowerCase(rest.substr(0, bar))) != std::string::npos) return;
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  }
  Add(w, FindingKind::kRomanNumeralSuffix, s, fragment, out);
}

}  // namespace

void ApplyCharacterRules(std::string_view working_line, const AbbrLookup& is_abbreviation,
                         Findings* findings, Findings* wiped) {
  const Line w(working_line);
  Findings& out = *findings;
  int parentheses = 0, squares = 0, curlies = 0, quotes = 0;
  // The word of the last capital inside a word.
  long word_start = 0, word_end = 0;
  bool word_is_abbreviation = false, word_quoted = false;

  const std::array<std::uint8_t, 256>& roles = CharRoles();
  // The positions 2 to the size less one, those that can start nothing
  // passed over.
  for (std::size_t base = 0; base < working_line.size(); base += 64)
  for (std::uint64_t visit = VisitMask(working_line, base); visit != 0; visit &= visit - 1) {
    const long p = static_cast<long>(base) + __builtin_ctzll(visit) + 1;
    if (p < 2 || p > w.size() - 1) continue;
    const char ch = working_line[static_cast<std::size_t>(p - 1)];  // p is inside the line
    const int c = Byte(ch);
    const std::uint8_t role = roles[c];

    // Evaluated without a branch per condition: a lone-set letter, a blank
    // after it and an opener before it each hold for many characters, but
    // all three for few.
    const char before = working_line[static_cast<std::size_t>(p - 2)];
    const bool lone = ((role & kLoneRole) != 0) & (working_line[static_cast<std::size_t>(p)] == ' ') &
                      ((before == ' ') | (before == '"') | (before == '('));
    if (lone) [[unlikely]] {  // lone letter or zero
      Add(w, FindingKind::kLoneCharacter, p, w.Slice(p, 1), &out);
    }
    // Most characters (small letters, blanks, commas, full stops) start
    // none of the rules below.
    if ((role & kRuleRole) == 0) continue;
    if (ch == '1' || ch == '2') YearRangeRules(w, p, &out);
    if (ch == '%' && !w.Is(p - 1, '%') && !w.Digit(p - 1)) Add(w, FindingKind::kPercentWithoutDigit, p, w.Slice(p, 1), &out);
    if (IsDigit(ch)) {
      if (p <= w.size() - 3 && w.Opener(p - 1) && w.Small(p + 1) && w.Small(p + 2))
        Add(w, FindingKind::kDigitAtWordStart, p, w.Slice(p, 3), &out);
      if (w.Cyr(p - 1) && w.Cyr(p + 1)) Add(w, FindingKind::kDigitInsideWord, p - 1, w.Slice(p - 1, 3), &out);
      if (p >= 3 && !w.Digit(p + 1) && !w.Cyr(p + 1) && w.Small(p - 2) && w.Small(p - 1))
        Add(w, FindingKind::kDigitAtWordEnd, p - 2, w.Slice(p - 2, 3), &out);
      YearAbbreviationRule(w, p, &out);
    }

    if (IsCyrillicCapital(ch) && w.Small(p - 1)) {  // a capital inside a word
      // The word is found and looked up once, however many capitals it has.
      if (p > word_end) {
        word_start = word_end = p;
        while (w.Cyr(word_start - 1)) --word_start;
        while (w.Cyr(word_end + 1)) ++word_end;
        word_quoted = false;
        word_is_abbreviation =
            is_abbreviation && is_abbreviation(w.Slice(word_start, word_end - word_start + 1));
      }
      // A word is quoted once per such capital; a word too long to quote is
      // quoted once, cut, so that no line's report grows with the square
      // of its length.
      const long length = word_end - word_start + 1;
      if (!word_is_abbreviation && !(length > kMaxQuotedWord && word_quoted)) {
        AddCapitalWord(w, word_start, length, &out);
        word_quoted = true;
      }
    }

    switch (ch) {
      case '(': ++parentheses; break;
      case ')': {
        // A list number at the line start, such as 1), 12) or 123).
        const bool list_number = p >= 3 && p <= 5 && w.Digits(2, p - 1);
        if (!list_number) --parentheses;
        break;
      }
      case '[': ++squares; break;
      case ']': --squares; break;
      case '{': ++curlies; break;
      case '}': --curlies; break;
      case '"':
        ++quotes;
        if (w.Is(p - 1, ' ') && w.Is(p + 1, ' ')) Add(w, FindingKind::kLoneQuote, p, w.Slice(p, 1), &out);
        break;
      default: break;
    }

    if (IsLatin(ch) && (w.Cyr(p - 1) || w.Cyr(p + 1))) {
      if (wiped != nullptr) {
        for (Finding& f : out) {
          if (wiped->size() >= kMaxLineFindings) break;
          f.classic = false;
          wiped->push_back(std::move(f));
        }
      }
      out.clear();
      Add(w, FindingKind::kLatinInsideCyrillic, p - 1, w.Slice(p - 1, 3), &out);
    }
    if (IsSuffixRomanLetter(c)) RomanSuffixRule(w, p, &out);
  }

  const auto summary = [&out](int counter, char open, char close) {
    if (counter == 0) return;
    Finding& f = out.emplace_back();
    f.kind = FindingKind::kBrackets;
    f.fragment.assign(2, counter > 0 ? open : close);
  };
  summary(parentheses, '(', ')');
  summary(squares, '[', ']');
  summary(curlies, '{', '}');
  if (quotes % 2 != 0) {
    Finding& f = out.emplace_back();
    f.kind = FindingKind::kOddQuotes;
    f.fragment = std::to_string(quotes);
  }
}

int RomanValue(std::string_view text) {
  struct Entry {
    std::string_view letters;
    int value;
  };
  static constexpr Entry kTable[13] = {{"I", 1},    {"IV", 4},   {"V", 5},   {"IX", 9},  {"X", 10},
                                       {"XL", 40},  {"L", 50},   {"XC", 90}, {"C", 100}, {"CD", 400},
                                       {"D", 500},  {"CM", 900}, {"M", 1000}};
  int sum = 0;
  int index = 12;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (text.substr(pos, kTable[index].letters.size()) != kTable[index].letters) {
      if (--index < 0) return sum;
    }
    sum += kTable[index].value;
    pos += kTable[index].letters.size();
  }
  return sum;
}

}  // namespace lumek
