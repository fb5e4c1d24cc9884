#include "run/line_checks.h"

#include <algorithm>
#include <array>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lumek {
namespace {

constexpr auto kChapter = W1251("глава");
constexpr auto kPart = W1251("часть");

constexpr unsigned char kEllipsis = 0x85;

CharSet MakeBeginChars() {
  CharSet s("\"(-[{");
  s.AddSet(CharSet::Range('0', '9'));
  s.AddSet(CharSet::Range('A', 'Z'));
  s.Add(static_cast<char>(kCapitalYo));
  s.AddSet(CharSet::Range(0xC0, 0xDF));
  return s;
}

const CharSet& BeginChars() {
  static const CharSet set = MakeBeginChars();
  return set;
}

const CharSet& EndChars() {
  static const CharSet set("!\").:;?]}");
  return set;
}

bool IsSentenceEnd(char c) { return c == '!' || c == '.' || c == '?' || Byte(c) == kEllipsis; }

constexpr bool IsWordChar(char c) { return c == '-' || IsLatin(c) || IsCyrillic(c); }

// What the word lists ask of a character, one look-up: a word character,
// a Latin letter, a Latin letter that is no Roman numeral's.
constexpr std::uint8_t kWordCharBit = 1, kLatinBit = 2, kOtherLatinBit = 4;
constexpr std::array<std::uint8_t, 256> kWordClasses = [] {
  std::array<std::uint8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    t[b] = static_cast<std::uint8_t>((IsWordChar(c) ? kWordCharBit : 0) | (IsLatin(c) ? kLatinBit : 0) |
                                     (IsLatin(c) && !IsRomanLetter(c) ? kOtherLatinBit : 0));
  }
  return t;
}();

}  // namespace

// Adds a finding of the run's checks on [first, end) of `line` (0-based),
// the place without blanks at its ends.
void AddRunFinding(std::string_view line, FindingKind kind, std::size_t first, std::size_t end,
                   std::string_view fragment, Findings* out) {
  while (first < end && line[first] == ' ') ++first;
  while (end > first && line[end - 1] == ' ') --end;
  Finding& f = out->emplace_back();
  f.kind = kind;
  f.fragment.assign(fragment);
  f.column = static_cast<int>(first) + 1;
  f.length = static_cast<int>(end - first);
}

void CheckBeginEnd(std::string_view line, Findings* out) {
  if (line.size() <= 3) return;
  const std::string start = LowerCase(line.substr(0, 5));
  if (start == kChapter.view() || start == kPart.view()) return;
  if (!BeginChars().Contains(line.front())) {
    const std::string_view head = TrimControl(line.substr(0, 10));
    AddRunFinding(line, FindingKind::kLineStart, 0, head.size(), head, out);
  }
  if (!EndChars().Contains(line.back())) {
    const std::string right = RightStr(line, 10);  // the view below points into it
    const std::string_view tail = TrimControl(right);
    AddRunFinding(line, FindingKind::kLineEnd, line.size() - tail.size(), line.size(), tail, out);
  }
}

void CollectCapitalWords(std::string_view line, SortedWordList* capital) {
  // A word is a Cyrillic letter and the Cyrillic letters and hyphens after
  // it. Only words that begin with a capital matter, and capitals are few:
  // blocks of the line without one are passed over in a pass that the
  // compiler can take many bytes at a time, and only at a capital is the
  // text before it looked at.
  constexpr std::size_t kBlock = 16;
  const std::size_t n = line.size();
  const auto capital_at = [&line](std::size_t i) {
    const unsigned char b = Byte(line[i]);
    return static_cast<unsigned char>((b >= 0xC0 && b <= 0xDF) | (b == kCapitalYo));
  };
  for (std::size_t i = 0; i < n;) {
    if (i + kBlock <= n) {
      unsigned char any = 0;
      for (std::size_t k = 0; k < kBlock; ++k) any |= capital_at(i + k);
      if (any == 0) {
        i += kBlock;
        continue;
      }
    }
    const std::size_t stop = std::min(n, i + kBlock);
    for (; i < stop; ++i) {
      if (capital_at(i) == 0) continue;
      // Inside a word when only hyphens stand between it and a letter.
      std::size_t j = i;
      while (j > 0 && line[j - 1] == '-') --j;
      if (j > 0 && IsCyrillic(line[j - 1])) continue;
      // The line's first word, or a sentence-end mark after the previous
      // word: the nearest letter or mark before it says which (hyphens are
      // neither).
      bool sentence_start = true;
      for (std::size_t k = j; k > 0; --k) {
        const char c = line[k - 1];
        if (IsCyrillic(c)) {
          sentence_start = false;
          break;
        }
        if (IsSentenceEnd(c)) break;
      }
      if (sentence_start) continue;
      std::size_t end = i + 1;
      while (end < n && (IsCyrillic(line[end]) || line[end] == '-')) ++end;
      capital->Add(line.substr(i, end - i));
    }
  }
}

void ExtraCharRuns(std::string_view line, const CharSet& allowed, Findings* out) {
#ifdef __SSE2__
  // Most of a line is Cyrillic letters, blanks, commas and full stops: when
  // the set allows those, sixteen of them at a time are passed over.
  static const CharSet kLetters = [] {
    CharSet s(" ");
    s.AddSet(CharSet::Range(0xC0, 0xFF));
    return s;
  }();
  static const CharSet kStops(",.");
  const bool skip_letters = allowed.ContainsAll(kLetters);
  const __m128i stops = allowed.ContainsAll(kStops) ? _mm_set1_epi8(',') : _mm_set1_epi8(' ');
  const __m128i full_stops = allowed.ContainsAll(kStops) ? _mm_set1_epi8('.') : _mm_set1_epi8(' ');
#endif
  for (std::size_t i = 0; i < line.size();) {
#ifdef __SSE2__
    if (skip_letters && i + 16 <= line.size()) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
      const __m128i letter = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(0xC0))), v);
      const __m128i passed = _mm_or_si128(_mm_or_si128(letter, _mm_cmpeq_epi8(v, _mm_set1_epi8(' '))),
                                          _mm_or_si128(_mm_cmpeq_epi8(v, stops), _mm_cmpeq_epi8(v, full_stops)));
      const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(passed)) & 0xFFFFu;
      if (others == 0) {
        i += 16;
        continue;
      }
      i += static_cast<std::size_t>(__builtin_ctz(others));
    }
#endif
    if (allowed.Contains(line[i])) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < line.size() && !allowed.Contains(line[end])) ++end;
    // A run is placed on its characters as they are; a blank is always
    // allowed, so no run has one at its ends.
    Finding& f = out->emplace_back();
    f.kind = FindingKind::kExtraCharacters;
    f.fragment.assign(line.substr(i, end - i));
    f.column = static_cast<int>(i) + 1;
    f.length = static_cast<int>(end - i);
    i = end;
  }
}

void NumberCheck(std::string_view line, bool numbers_allowed, bool report_zero, Findings* out, bool every) {
  // s is " " + line; s[i] (1-based, i >= 2) is line[i - 2], s[i - 1] is the
  // character before it, the added blank for the line's first character.
  // With `every`, the walk goes on: each run of digits gives the hit the
  // classic walk would meet first in it, hidden from the classic report
  // but for the one nearest the end.
  // Every hit holds a digit, and most lines have none: one pass without a
  // branch per character says so first.
  unsigned char digits = 0;
  for (const char c : line) digits |= static_cast<unsigned char>(static_cast<unsigned char>(c - '0') < 10);
  if (digits == 0) return;
  bool classic = true;
  for (std::size_t i = line.size() + 1; i >= 2; --i) {
    const char current = line[i - 2];
    const char before = i >= 3 ? line[i - 3] : ' ';
    bool hit = false;
    if (IsDigit(before) && IsDigit(current) && !numbers_allowed) {
      AddRunFinding(line, FindingKind::kNumber, i - 3, i - 1, line.substr(i - 3, 2), out);
      hit = true;
    } else if (!IsDigit(before) && current == '0' && report_zero) {
      AddRunFinding(line, FindingKind::kZero, i - 2, i - 1, line.substr(i - 2, 1), out);
      hit = true;
    }
    if (!hit) continue;
    if (!every) return;
    out->back().classic = classic;
    classic = false;
    // On to the character before this run of digits.
    while (i >= 3 && IsDigit(line[i - 3])) --i;
  }
}

void CollectWords(std::string_view line, const RunOptions& options, RunWordLists* lists) {
  // Most words are looked up in a large index. Their keys are made a few
  // words ahead, with a hint to fetch their slots, so that those memory
  // accesses overlap; each key then serves every list.
  constexpr std::size_t kAhead = 8;
  struct Pending {
    std::string_view word;
    SortedWordList::Key key;
    std::uint8_t classes;  // the kWord... bits of its characters, or-ed
  };
  std::array<Pending, kAhead> ahead;
  std::size_t first = 0, pending = 0, i = 0;
  const auto read_ahead = [&] {
    while (i < line.size() && (kWordClasses[Byte(line[i])] & kWordCharBit) == 0) ++i;
    if (i == line.size()) return false;
    const std::size_t start = i;
    std::uint8_t classes = 0;
    for (std::uint8_t c; i < line.size() && ((c = kWordClasses[Byte(line[i])]) & kWordCharBit) != 0; ++i) classes |= c;
    Pending& p = ahead[(first + pending) % kAhead];
    p.word = line.substr(start, i - start);
    p.classes = classes;
    p.key = SortedWordList::KeyOf(p.word);
    lists->all_words.Prefetch(p.key);
    ++pending;
    return true;
  };
  while (pending < kAhead && read_ahead()) {
  }
  while (pending > 0) {
    const Pending current = ahead[first];
    first = (first + 1) % kAhead;
    --pending;
    read_ahead();
    const std::string_view word = current.word;

    const bool has_latin = (current.classes & kLatinBit) != 0;
    const bool roman_only = (current.classes & kOtherLatinBit) == 0;
    // Roman capitals are skipped, the same letters in small ones are not:
    // this depends on the spelling, the rest only on the word.
    const bool latin = has_latin && options.list_latin && !(options.latin_skip_roman && roman_only);

    // One look-up for a word met before, whatever its spelling then, which
    // also put its small letters in the long list.
    const std::uint32_t met = lists->all_words.AddCounting(word, current.key);
    if (met > 1) {
      if (met == 2) lists->once_words.Remove(word, current.key);
      if (latin) lists->latin_words.Add(LowerCase(word), current.key);
      continue;
    }
    lists->once_words.Add(word, current.key);
    const std::string small = LowerCase(word);
    if (small.size() >= 3) lists->long_words.Add(small, current.key);
    if (latin) lists->latin_words.Add(small, current.key);
  }
}

void LineCheckFindings(std::string_view line, const RunOptions& options, const CharSet& allowed,
                       Findings* out, bool every, bool numbers_quiet) {
  if (options.check_sentence_edges) CheckBeginEnd(line, out);
  ExtraCharRuns(line, allowed, out);
  NumberCheck(line, options.allow_digits_quietly || numbers_quiet, options.report_zero, out, every);
}

int CountedProblems(std::span<const Finding> findings) {
  bool extra = false, number = false;
  for (const Finding& f : findings) {
    if (!f.classic) continue;
    extra |= f.kind == FindingKind::kExtraCharacters;
    number |= f.kind == FindingKind::kNumber || f.kind == FindingKind::kZero;
  }
  return (extra ? 1 : 0) + (number ? 1 : 0);
}

void CollectLineWords(std::string_view line, const RunOptions& options, RunWordLists* lists) {
  ++lists->lines_filed;
  CollectCapitalWords(line, &lists->capital_words);
  CollectWords(line, options, lists);
  if (!lists->track_words) return;
  // A pass of its own, so that the lists' fast path is the same either way.
  for (std::size_t i = 0; i < line.size();) {
    while (i < line.size() && !IsWordChar(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && IsWordChar(line[i])) ++i;
    if (i == start) break;
    WordSeen& seen = lists->seen[LowerCase(line.substr(start, i - start))];
    if (seen.count++ == 0) seen.first_line = lists->lines_filed;
  }
}

}  // namespace lumek
