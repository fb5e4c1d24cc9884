#include "spell/deep.h"

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <utility>

#include "spell/accept_list.h"
#include "spell/lexicon.h"
#include "support/cp1251.h"

namespace lumek {
namespace {

constexpr char kSmallE = static_cast<char>(0xE5);

constexpr bool IsWordChar(char c) { return IsCyrillic(c) || IsLatin(c) || IsDigit(c); }

// The Cyrillic letter a Latin letter is read for; 0 when it has none.
// Small n, u, r and m are OCR's readings of п, и, г and т.
constexpr std::array<char, 128> kLatinLookalike = [] {
  std::array<char, 128> t{};
  const auto set = [&](char latin, unsigned char cyrillic) { t[static_cast<unsigned char>(latin)] = static_cast<char>(cyrillic); };
  set('A', 0xC0); set('B', 0xC2); set('C', 0xD1); set('E', 0xC5); set('H', 0xCD); set('K', 0xCA);
  set('M', 0xCC); set('O', 0xCE); set('P', 0xD0); set('T', 0xD2); set('X', 0xD5); set('Y', 0xD3);
  set('a', 0xE0); set('c', 0xF1); set('e', 0xE5); set('o', 0xEE); set('p', 0xF0); set('x', 0xF5);
  set('y', 0xF3); set('k', 0xEA); set('n', 0xEF); set('u', 0xE8); set('r', 0xE3); set('m', 0xF2);
  return t;
}();

// Cyrillic capitals that look like Latin ones: А В Е К М Н О Р С Т У Х.
bool IsLookalikeCapital(char c) {
  switch (Byte(c)) {
    case 0xC0: case 0xC2: case 0xC5: case 0xCA: case 0xCC: case 0xCD:
    case 0xCE: case 0xD0: case 0xD1: case 0xD2: case 0xD3: case 0xD5:
      return true;
    default:
      return false;
  }
}

using Token = DeepToken;

// What Tokens asks of a character, one look-up: a word character, a
// Cyrillic letter, a Latin letter.
constexpr std::uint8_t kWordBit = 1, kCyrillicBit = 2, kLatinBit = 4;
constexpr std::array<std::uint8_t, 256> kTokenClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    t[c] = static_cast<std::uint8_t>((IsWordChar(ch) ? kWordBit : 0) | (IsCyrillic(ch) ? kCyrillicBit : 0) |
                                     (IsLatin(ch) ? kLatinBit : 0));
  }
  return t;
}();

// The word tokens of the working line: runs of letters and digits.
void Tokens(std::string_view w, std::vector<Token>* out) {
  out->clear();
  const std::size_t n = w.size();
  for (std::size_t i = 0; i < n;) {
    if ((kTokenClass[Byte(w[i])] & kWordBit) == 0) {
      ++i;
      continue;
    }
    Token t;
    t.first = i;
    std::uint8_t all = kCyrillicBit | kLatinBit;
    for (std::uint8_t c; i < n && ((c = kTokenClass[Byte(w[i])]) & kWordBit) != 0; ++i) all &= c;
    t.end = i;
    t.cyrillic = (all & kCyrillicBit) != 0;
    t.latin = (all & kLatinBit) != 0;
    out->push_back(t);
  }
}

bool IsCodeMark(char c) { return c == '/' || c == '\\' || c == '_' || c == '@' || c == '=' || c == '<' || c == '>'; }

bool CodeBefore(std::string_view w, const Token& t) {
  const char before = w[t.first - 1];
  return IsCodeMark(before) || (before == '.' && t.first >= 2 && IsWordChar(w[t.first - 2]));
}

bool CodeAfter(std::string_view w, const Token& t) {
  const char after = w[t.end];
  return IsCodeMark(after) || (after == '.' && t.end + 1 < w.size() && IsWordChar(w[t.end + 1]));
}

// Whether the token stands in something that is no prose: a path, an
// address, a file name, a name with underscores.
bool InCode(std::string_view w, const Token& t) { return CodeBefore(w, t) || CodeAfter(w, t); }

// A word in capitals followed by a version number or a backslash (РОЗХ.1,
// ЕМООЕ\) is no code: Cyrillic capitals make no identifier or path.
bool InCodeForCapitals(std::string_view w, const Token& t) {
  if (CodeBefore(w, t)) return true;
  const char after = w[t.end];
  if (after == '\\' || (after == '.' && t.end + 1 < w.size() && IsDigit(w[t.end + 1]))) return false;
  return CodeAfter(w, t);
}

// The hyphenated word around the token (letters joined by single hyphens).
std::string_view Compound(std::string_view w, const Token& t) {
  std::size_t b = t.first, e = t.end;
  while (b >= 2 && w[b - 1] == '-' && IsCyrillic(w[b - 2])) {
    b -= 2;
    while (b > 0 && IsCyrillic(w[b - 1])) --b;
  }
  while (e + 1 < w.size() && w[e] == '-' && IsCyrillic(w[e + 1])) {
    e += 2;
    while (e < w.size() && IsCyrillic(w[e])) ++e;
  }
  return w.substr(b, e - b);
}

bool AllSmall(std::string_view s) {
  for (const char c : s)
    if (!IsCyrillicSmall(c)) return false;
  return true;
}

bool AllCapitals(std::string_view s) {
  for (const char c : s)
    if (!IsCyrillicCapital(c)) return false;
  return true;
}

bool HasSmall(std::string_view w, const Token& t) {
  for (std::size_t i = t.first; i < t.end; ++i)
    if (IsCyrillicSmall(w[i])) return true;
  return false;
}

bool IsSentenceEnd(char c) { return c == '.' || c == '!' || c == '?' || c == ';' || c == ':'; }

// Whether `match` holds for one of the blank-separated words of `list`.
template <typename Match>
bool AnyInList(std::string_view list, Match match) {
  while (!list.empty()) {
    const std::size_t blank = list.find(' ');
    if (match(list.substr(0, blank))) return true;
    list = blank == std::string_view::npos ? std::string_view() : list.substr(blank + 1);
  }
  return false;
}

// A form of клавиша or кнопка.
bool NamesAKey(std::string_view w, const Token& t) {
  static constexpr auto kStarts = W1251("клавиш кнопк");
  const std::string lower = LowerCase(w.substr(t.first, t.end - t.first));
  return AnyInList(kStarts.view(), [&](std::string_view start) { return lower.starts_with(start); });
}

// Words that refer to a section by its heading, which is in capitals.
bool NamesASection(std::string_view word) {
  static constexpr auto kWords = W1251("смотрите см раздел разделе разделы");
  const std::string lower = LowerCase(word);
  return AnyInList(kWords.view(), [&](std::string_view w) { return w == lower; });
}

// The capitals the lone-letter rule leaves alone: А В И К О С Т У Ч Я.
bool LoneLetterRuleCovers(char c) {
  switch (Byte(c)) {
    case 0xC0: case 0xC2: case 0xC8: case 0xCA: case 0xCE: case 0xD1: case 0xD2: case 0xD3: case 0xD7: case 0xDF:
      return false;
    default:
      return true;
  }
}

bool HasCyrillic(std::string_view s) {
  for (const char c : s)
    if (IsCyrillic(c)) return true;
  return false;
}

// Whether `t` follows a word of small letters with only blanks or a comma
// between: inside a sentence, not at its start.
bool InsideSentence(std::string_view w, const Token& prev, const Token& t) {
  for (std::size_t i = prev.end; i < t.first; ++i)
    if (w[i] != ' ' && w[i] != ',') return false;
  return IsCyrillicSmall(w[prev.end - 1]) && prev.cyrillic;
}

// A short word of the letters that OCR reads Latin ones as (nstype as
// пзуре, mtrace as питасе, Usage as Озаде): none of б ж л ф щ ъ ы ь э ю я,
// which no Latin letter is read as, and eight letters at most, as the names
// of programs and functions are; the Russian terms a lexicon lacks are
// mostly longer derived words (многонитевого, трассируемого).
bool ReadsAsLatin(std::string_view word) {
  static constexpr auto kNeverRead = W1251("бжлфщъыьэюя");
  if (word.size() > 8) return false;
  return word.find_first_of(kNeverRead.view()) == std::string_view::npos;
}

// Prepositions, conjunctions and particles, which no one writes in capitals
// for emphasis or as an abbreviation (unlike НЕ, И, ИЛИ: logical operators).
bool IsFunctionWord(std::string_view lower) {
  static constexpr auto kWords = W1251("для во ли как что это при без под над из от до со об обо ко то же бы уже");
  return AnyInList(kWords.view(), [&](std::string_view w) { return w == lower; });
}

// The headings of manual pages (ОБЗОР, ОШИБКИ, ЗАМЕЧАНИЯ ...) in any form:
// the text refers to them in capitals (показанных в ОБЗОРЕ).
bool IsManualHeading(std::string_view word) {
  static constexpr auto kStems = W1251(
      "ОБЗОР ОПИСАНИ ОШИБК ЗАМЕЧАНИ ПРИМЕЧАНИ ВОЗВРАЩАЕМ ВЕРСИ СТАНДАРТ ПРИМЕР АТРИБУТ ДЕФЕКТ ОКРУЖЕНИ АВТОР ИСТОРИ "
      "СООТВЕТСТВИ");
  return AnyInList(kStems.view(), [&](std::string_view stem) { return word.starts_with(stem); });
}

// Whether the token is followed by a manual page's section in parentheses
// (гам(8), ехесуе(2), зспеа(7), a stray slash between: гам/(8)): such
// references name programs and functions, which are Latin.
bool IsManualReference(std::string_view w, const Token& t) {
  std::size_t at = t.end;
  if (at < w.size() && (w[at] == '/' || w[at] == '\\')) ++at;
  if (at + 2 >= w.size() || w[at] != '(' || !IsDigit(w[at + 1])) return false;
  return w[at + 2] == ')' || (at + 3 < w.size() && IsLatin(w[at + 2]) && w[at + 3] == ')');
}

// What the word rules see of one word token of the working line.
struct Word {
  std::string_view w;  // the working line
  const Token& t;
  std::string_view word;
  const Token* prev;  // null at the line's first word
  const Token* next;  // null at its last
  Lexicon* lexicon;   // null without a usable lexicon
  Lexicon* accept_lexicon;  // the check's lexicon as it is, for the accept list's forms
  AcceptList* accept;
  std::span<const std::pair<std::size_t, std::size_t>> listed;
  bool every_place;
  // Of a Cyrillic word, counted before the rules run:
  bool first_time = false;  // its first place in the text
  bool once = false;        // the text has it once (as far as counted)
  int stem_forms = 0;       // the distinct words of its stem (as far as counted)
  FindingKind reported = FindingKind::kCount;  // at its first place, with every place wanted
  int classes = -1;  // of the letters, made by the three below at their first call
  std::string& lower;        // scratch: the word in small letters, made by Lower()
  std::string& scratch;      // scratch for the rules
  bool lower_made = false;
  int known = -1;  // Known() once asked

  // Whether the Cyrillic word is all small letters, all capitals (two or
  // more), or a capital then small letters only.
  bool AllSmallLetters() { return Classes() & kAllSmall; }
  bool AllCapitalLetters() { return Classes() & kAllCapitals; }
  bool Capitalised() { return Classes() & kCapitalised; }
  static constexpr int kAllSmall = 1, kAllCapitals = 2, kCapitalised = 4;
  int Classes() {
    if (classes < 0) {
      bool rest_small = true, capitals = true;
      for (std::size_t i = 1; i < word.size(); ++i) {
        rest_small &= IsCyrillicSmall(word[i]);
        capitals &= IsCyrillicCapital(word[i]);
      }
      const bool capital = IsCyrillicCapital(word[0]);
      classes = (IsCyrillicSmall(word[0]) && rest_small ? kAllSmall : 0) |
                (capital && capitals && word.size() >= 2 ? kAllCapitals : 0) |
                (capital && rest_small ? kCapitalised : 0);
    }
    return classes;
  }
  bool Accepted() const { return accept != nullptr && accept->Accepts(word, accept_lexicon); }
  bool InCode() const {
    bool no_small = true;
    for (const char c : word) no_small &= !IsCyrillicSmall(c) && !IsLatin(c);
    return no_small ? InCodeForCapitals(w, t) : lumek::InCode(w, t);
  }
  const std::string& Lower() {
    if (!lower_made) {
      lower.resize(word.size());
      for (std::size_t i = 0; i < word.size(); ++i) lower[i] = ToLower(word[i]);
      lower_made = true;
    }
    return lower;
  }
  // Whether the lexicon knows the word in capitals in any case form.
  bool Known() {
    if (known < 0) {
      bool k = lexicon->Knows(word) || lexicon->Knows(Lower());
      if (!k) {
        scratch = Lower();
        scratch[0] = ToUpper(scratch[0]);
        k = lexicon->Knows(scratch);
      }
      known = k ? 1 : 0;
    }
    return known == 1;
  }
  // Manual pages write their headings in capitals and name them so.
  bool AHeading() const {
    return IsManualHeading(word) || NamesASection(w.substr(prev->first, prev->end - prev->first));
  }
  bool SmallAround() const { return prev != nullptr && next != nullptr && HasSmall(w, *prev) && HasSmall(w, *next); }
};

// What a rule makes of a word: not its word (the next rule is asked), its
// word without a finding, or its word with its finding. The first rule
// whose word it is decides.
enum class Verdict { kNext, kStands, kFinding };

constexpr Verdict ReportOrStand(bool found) { return found ? Verdict::kFinding : Verdict::kStands; }
constexpr Verdict ReportOrNext(bool found) { return found ? Verdict::kFinding : Verdict::kNext; }
constexpr Verdict StandOrNext(bool stands) { return stands ? Verdict::kStands : Verdict::kNext; }

// Which places of a word a rule's finding is for.
enum class Places {
  kThis,
  // With every place wanted, the word's later places get the same finding
  // (a misreading of the word itself, decided at its first place).
  kEvery,
  // A later place of a word that got a finding at its first: that finding's
  // kind again.
  kLater,
};

struct WordRule {
  std::string_view name;  // ASCII, named by the tests' rows
  FindingKind kind;       // what it reports (kCount: nothing, or with Places::kLater its first place's kind)
  Places places;
  Verdict (*test)(Word&);
};

// The word rules in the order they apply.
constexpr WordRule kWordRules[] = {
    // Digits among Cyrillic letters (па44г, 9ИБс): OCR's reading of
    // letters, Latin ones mostly, as digits.
    {"digits-among-letters", FindingKind::kDigitsAmongLetters, Places::kThis,
     [](Word& x) {
       if (x.t.cyrillic || x.t.latin || !HasCyrillic(x.word) || x.InCode()) return Verdict::kNext;
       bool latin = false;
       for (const char c : x.word) latin |= IsLatin(c);
       return ReportOrStand(!latin);
     }},
    // A lone х is a Latin x read as Cyrillic (no Russian word; between
    // numbers it is a multiplication sign; after a hyphen, a suffix: 90-х).
    {"lone-x", FindingKind::kLatinFragmentRead, Places::kThis,
     [](Word& x) {
       if (!x.t.cyrillic || x.word.size() != 1) return Verdict::kNext;
       const bool digits_around = x.prev != nullptr && x.next != nullptr && IsDigit(x.w[x.prev->end - 1]) &&
                                  IsDigit(x.w[x.next->first]);
       const bool suffix = x.w[x.t.first - 1] == '-';
       return ReportOrNext((Byte(x.word[0]) == 0xF5 || Byte(x.word[0]) == 0xD5) && !digits_around && !suffix);
     }},
    // A lone capital that the lone-letter rule lets stand (А В И К О С Т У
    // Ч Я) between small-letter words, without punctuation around, is a case
    // misread. Other lone letters are the lone-letter rule's.
    {"lone-capital", FindingKind::kCapitalsInsideLine, Places::kThis,
     [](Word& x) {
       if (!x.t.cyrillic || x.word.size() != 1) return Verdict::kNext;
       const std::string_view w = x.w;
       const Token& t = x.t;
       const bool blank_before = w[t.first - 1] == ' ' || (t.first >= 2 && w[t.first - 1] == ',');
       return ReportOrStand(IsCyrillicCapital(x.word[0]) && !LoneLetterRuleCovers(x.word[0]) && x.prev != nullptr &&
                      x.next != nullptr && x.prev->end + 1 == t.first && t.end + 1 == x.next->first && blank_before &&
                      w[t.end] == ' ' && AllSmall(w.substr(x.prev->first, x.prev->end - x.prev->first)) &&
                      AllSmall(w.substr(x.next->first, x.next->end - x.next->first)));
     }},
    {"manual-reference", FindingKind::kLatinReadAsCyrillic, Places::kThis,
     [](Word& x) { return ReportOrNext(x.t.cyrillic && IsManualReference(x.w, x.t) && !x.Accepted()); }},
    {"later-place", FindingKind::kCount, Places::kLater,
     [](Word& x) {
       return ReportOrNext(x.t.cyrillic && x.every_place && x.lexicon != nullptr && !x.first_time &&
                            x.reported != FindingKind::kCount && !x.InCode());
     }},
    // The rules below ask the lexicon, at a word's first place only.
    {"no-lexicon", FindingKind::kCount, Places::kThis,
     [](Word& x) { return StandOrNext((x.t.cyrillic || x.t.latin) && x.lexicon == nullptr); }},
    {"met-before", FindingKind::kCount, Places::kThis,
     [](Word& x) { return StandOrNext(x.t.cyrillic && !x.first_time); }},
    // A path, an address, a file name, a name with underscores.
    {"in-code", FindingKind::kCount, Places::kThis,
     [](Word& x) { return StandOrNext(x.t.cyrillic ? x.InCode() : x.t.latin && InCode(x.w, x.t)); }},
    // A key's name in capitals after клавиша or кнопка (клавишу СП for
    // Ctrl): keys are named in Latin unless by a Russian word (ВВОД).
    {"key-name", FindingKind::kLatinReadAsCyrillic, Places::kEvery,
     [](Word& x) {
       return ReportOrNext(x.t.cyrillic && x.AllCapitalLetters() && x.word.size() <= 6 && x.prev != nullptr &&
                            NamesAKey(x.w, *x.prev) && !x.lexicon->Knows(x.Lower()) && !x.Accepted());
     }},
    // A small-letter word met again, or in another form (сокет, сокетов),
    // is more likely a term than damage.
    {"small-word-met-again", FindingKind::kCount, Places::kThis,
     [](Word& x) { return StandOrNext(x.t.cyrillic && x.word.size() >= 3 && x.AllSmallLetters() && !x.once); }},
    // A word a pattern list has placed is reported by the list.
    {"small-word-listed", FindingKind::kCount, Places::kThis,
     [](Word& x) {
       if (!x.t.cyrillic || x.word.size() < 3 || !x.AllSmallLetters()) return Verdict::kNext;
       bool placed = false;
       for (const auto& [first, end] : x.listed) placed |= first < x.t.end && x.t.first < end;
       return StandOrNext(placed);
     }},
    {"small-word-in-other-forms", FindingKind::kCount, Places::kThis,
     [](Word& x) { return StandOrNext(x.t.cyrillic && x.word.size() >= 3 && x.AllSmallLetters() && x.stem_forms > 1); }},
    {"small-word-in-known-compound", FindingKind::kCount, Places::kThis,
     [](Word& x) {
       if (!x.t.cyrillic || x.word.size() < 3 || !x.AllSmallLetters()) return Verdict::kNext;
       const std::string_view compound = Compound(x.w, x.t);
       return StandOrNext(compound.size() != x.word.size() && x.lexicon->Knows(compound));
     }},
    {"unknown-small-word", FindingKind::kUnknownWord, Places::kEvery,
     [](Word& x) {
       if (!x.t.cyrillic || x.word.size() < 3 || !x.AllSmallLetters()) return Verdict::kNext;
       return ReportOrStand(!x.lexicon->Knows(x.word) && !x.Accepted() &&
                      (ReadsAsLatin(x.word) || x.lexicon->IsNearMiss(x.word)));
     }},
    // Two small letters that make no word, between words and without a
    // period or a number beside them (not кг, не др.): a Latin word's
    // remains (еп for en) or two words joined (кк, ив).
    {"two-small-letters", FindingKind::kUnknownWord, Places::kEvery,
     [](Word& x) {
       return ReportOrNext(x.t.cyrillic && x.word.size() == 2 && x.AllSmallLetters() && x.once && x.prev != nullptr &&
                            x.next != nullptr && x.w[x.t.first - 1] == ' ' && x.w[x.t.end] == ' ' &&
                            !IsDigit(x.w[x.prev->end - 1]) && !x.lexicon->Knows(x.word) && !x.Accepted());
     }},
    // A word in capitals that the lexicon knows in no case form: a Latin
    // word read as Cyrillic (two letters only when all are look-alikes:
    // Russian abbreviations are mostly of two letters).
    {"unknown-capitals", FindingKind::kLatinReadAsCyrillic, Places::kEvery,
     [](Word& x) {
       if (!x.t.cyrillic || !x.AllCapitalLetters()) return Verdict::kNext;
       bool lookalike = true;
       for (const char c : x.word) lookalike &= IsLookalikeCapital(c);
       return ReportOrNext(!x.Known() && (x.word.size() >= 3 || lookalike) && !x.Accepted());
     }},
    // A preposition or a conjunction in capitals (обеспечивается ДЛЯ
    // удобства, установлены ЛИ они): a case misread.
    {"function-word-in-capitals", FindingKind::kCapitalsInsideLine, Places::kThis,
     [](Word& x) {
       return ReportOrNext(x.t.cyrillic && x.AllCapitalLetters() && x.Known() && x.SmallAround() &&
                            IsFunctionWord(x.Lower()) && !x.Accepted());
     }},
    {"capitals-among-small", FindingKind::kCapitalsInsideLine, Places::kThis,
     [](Word& x) {
       return ReportOrNext(x.t.cyrillic && x.AllCapitalLetters() && x.Known() && x.word.size() >= 4 && x.SmallAround() &&
                            !x.AHeading());
     }},
    // The same at the line's end (адресной КНИГИ.), unless it names a
    // section written in capitals (смотрите ЗАМЕЧАНИЯ).
    {"capitals-at-line-end", FindingKind::kCapitalsInsideLine, Places::kThis,
     [](Word& x) {
       if (!x.t.cyrillic || !x.AllCapitalLetters()) return Verdict::kNext;
       return ReportOrStand(x.Known() && x.word.size() >= 3 && x.prev != nullptr && x.next == nullptr &&
                      HasSmall(x.w, *x.prev) && x.lexicon->Knows(x.Lower()) && !x.AHeading());
     }},
    // A short capitalised word inside a sentence that the lexicon knows in
    // no form (Еп for Fn, Наз for flags): a Latin word read as Cyrillic;
    // names of this length are mostly known.
    {"short-capitalised-in-sentence", FindingKind::kLatinFragmentRead, Places::kEvery,
     [](Word& x) {
       if (!x.t.cyrillic || x.word.size() > 4 || !x.Capitalised() || x.prev == nullptr ||
           !InsideSentence(x.w, *x.prev, x.t))
         return Verdict::kNext;
       return ReportOrStand(!x.lexicon->Knows(x.word) && !x.lexicon->Knows(x.Lower()) && !x.Accepted());
     }},
    // The same reading of a Latin word with a capital (Озаде for Usage,
    // Вузе for Rygel), unless the lexicon knows it in some form.
    {"capitalised-latin-reading", FindingKind::kUnknownWord, Places::kEvery,
     [](Word& x) {
       if (!x.t.cyrillic || x.word.size() < 4 || !x.once || !x.Capitalised()) return Verdict::kNext;
       return ReportOrStand(ReadsAsLatin(x.Lower()) && !x.lexicon->Knows(x.word) && !x.lexicon->Knows(x.Lower()) &&
                      !x.Accepted());
     }},
    // Capitals then small letters (МУОСТВете): a Latin name in CamelCase
    // read as Cyrillic, unless the lexicon knows it.
    {"camel-case", FindingKind::kLatinReadAsCyrillic, Places::kEvery,
     [](Word& x) {
       if (!x.t.cyrillic || x.word.size() < 3 || !IsCyrillicCapital(x.word[0]) || !IsCyrillicCapital(x.word[1]) ||
           x.AllCapitalLetters())
         return Verdict::kNext;
       return ReportOrStand(!x.lexicon->Knows(x.word) && !x.Accepted());
     }},
    // A Russian word read in Latin look-alikes: every letter has one, the
    // reading is a word, and the neighbours are Russian words. Single
    // letters and words in capitals are left alone: variables, the C
    // language, Latin abbreviations.
    {"latin-lookalike-word", FindingKind::kLatinLookalikeWord, Places::kThis,
     [](Word& x) {
       if (!x.t.latin) return Verdict::kNext;
       const std::string_view word = x.word;
       const bool russian_around = (x.prev != nullptr || x.next != nullptr) &&
                                   (x.prev == nullptr || x.prev->cyrillic) && (x.next == nullptr || x.next->cyrillic);
       bool capitals = true;
       for (const char c : word) capitals &= c >= 'A' && c <= 'Z';
       if (!russian_around || word.size() < 2 || capitals) return Verdict::kStands;
       std::string& reading = x.scratch;
       reading.clear();
       for (const char c : word) {
         const char r = kLatinLookalike[static_cast<unsigned char>(c)];
         if (r == 0) return Verdict::kStands;
         reading.push_back(r);
       }
       // n u r m read as п и г т make a word of many a program's name
       // (name as пате, mem as тет): taken in short words only (no as по).
       if (word.size() > 3 && word.find_first_of("nurm") != std::string_view::npos) return Verdict::kStands;
       return ReportOrStand(x.lexicon->Knows(LowerCase(reading)) || x.lexicon->Knows(reading));
     }},
};

}  // namespace

std::vector<std::string_view> DeepWordRuleNames() {
  std::vector<std::string_view> names;
  for (const WordRule& rule : kWordRules) names.push_back(rule.name);
  return names;
}

DeepCheck::WordCounts& DeepCheck::Entry(std::string_view word) {
  // One buffer for every word: most words were seen before and need no string of their own.
  // A word in capitals counts apart (a marker first): ВЫЗОВ between small
  // words is news even where вызов is not.
  const bool capitals = word.size() >= 2 && AllCapitals(word);
  key_.resize(word.size() + (capitals ? 1 : 0));
  if (capitals) key_[0] = '\x01';
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = ToLower(word[i]);
    key_[i + (capitals ? 1 : 0)] = Byte(c) == kSmallYo ? kSmallE : c;
  }
  return seen_.Find(key_, [this] { return WordCounts{.stem = &FormsOfKey()}; });
}

template <typename Make>
DeepCheck::WordCounts& DeepCheck::WordTable::Find(const std::string& key, const Make& make) {
  if (2 * (entries_.size() + 1) > slots_.size()) Grow();
  const std::uint64_t hash = XXH3_64bits(key.data(), key.size()) >> 32;
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) break;
    if (slot >> 32 == hash) {
      auto& [entry_key, counts] = entries_[(slot & 0xFFFFFFFFu) - 1];
      if (entry_key == key) return counts;
    }
  }
  WordCounts counts = make();  // may use key_, which `key` may be
  entries_.emplace_back(key, counts);
  slots_[i] = hash << 32 | entries_.size();
  return entries_.back().second;
}

void DeepCheck::WordTable::Grow() {
  std::vector<std::uint64_t> slots(std::max<std::size_t>(1024, 2 * slots_.size()), 0);
  const std::size_t mask = slots.size() - 1;
  for (const std::uint64_t slot : slots_) {
    if (slot == 0) continue;
    std::size_t i = (slot >> 32) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = slot;
  }
  slots_ = std::move(slots);
}

DeepCheck::WordCounts& DeepCheck::See(std::string_view word) {
  WordCounts& counts = Entry(word);
  if (++counts.seen == 1) ++counts.stem->seen;
  return counts;
}

DeepCheck::StemForms& DeepCheck::FormsOfKey() {
  // The longest inflection whose removal leaves four letters or more.
  static constexpr auto kEndings = W1251(
      "ами ями ого его ому ему ыми ими ов ев ей ой ом ем ам ям ах ях ый ий ая яя ое ее ые ие ых их ым им ую юю а я у "
      "ю е и ы о ь");
  std::size_t cut = 0;
  AnyInList(kEndings.view(), [&](std::string_view ending) {
    if (key_.size() < ending.size() + 4 || !std::string_view(key_).ends_with(ending)) return false;
    cut = ending.size();
    return true;
  });
  return stems_[key_.substr(0, key_.size() - cut)];
}

void DeepCheck::CountAhead(std::string_view w) {
  Tokens(w, &tokens_);
  for (const Token& t : tokens_)
    if (t.cyrillic) {
      WordCounts& counts = Entry(w.substr(t.first, t.end - t.first));
      if (++counts.ahead == 1) ++counts.stem->ahead;
    }
  counted_ahead_ = true;
}

void DeepCheck::CountOnly(std::string_view w) {
  Tokens(w, &tokens_);
  for (const Token& t : tokens_)
    if (t.cyrillic) See(w.substr(t.first, t.end - t.first));
}

void DeepCheck::Check(std::string_view w, std::span<const std::pair<std::size_t, std::size_t>> listed,
                      std::vector<DeepHit>* out, std::vector<DeepDecision>* decisions) {
  out->clear();
  std::vector<Token>& tokens = tokens_;
  Tokens(w, &tokens);
  const auto add = [&](FindingKind kind, std::size_t first, std::size_t end) { out->push_back({kind, first, end}); };
  Lexicon* const lexicon = lexicon_ != nullptr && lexicon_->ok() ? lexicon_ : nullptr;
  if (decisions != nullptr) decisions->clear();
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    Word x{.w = w,
           .t = t,
           .word = w.substr(t.first, t.end - t.first),
           .prev = k > 0 ? &tokens[k - 1] : nullptr,
           .next = k + 1 < tokens.size() ? &tokens[k + 1] : nullptr,
           .lexicon = lexicon,
           .accept_lexicon = lexicon_,
           .accept = accept_,
           .listed = listed,
           .every_place = every_place_,
           .lower = lower_,
           .scratch = scratch_};
    WordCounts* counts = nullptr;
    if (t.cyrillic) {
      // Node-based: the counts stay where they are while other words come in.
      counts = &See(x.word);
      x.first_time = counts->seen == 1;
      x.once = counted_ahead_ ? counts->ahead <= 1 : x.first_time;
      x.stem_forms = counted_ahead_ ? counts->stem->ahead : counts->stem->seen;
      x.reported = counts->reported;
    }
    for (const WordRule& rule : kWordRules) {
      const Verdict verdict = rule.test(x);
      if (verdict == Verdict::kNext) continue;
      if (decisions != nullptr) decisions->push_back({t.first, t.end, rule.name});
      if (verdict == Verdict::kFinding) {
        if (rule.places == Places::kLater) {
          out->push_back({x.reported, t.first, t.end, true});
        } else {
          add(rule.kind, t.first, t.end);
          // Only what is decided at a word's first place is repeated at its later ones.
          if (every_place_ && rule.places == Places::kEvery) counts->reported = rule.kind;
        }
      }
      break;
    }
  }

  // Specks of punctuation: a period before a small letter after a word of
  // five letters or more (no abbreviation), a lone . , ' between words.
  for (std::size_t i = 1; i + 2 < w.size(); ++i) {
    const char c = w[i];
    if ((c == '|' || c == '$') && (IsCyrillic(w[i - 1]) || IsCyrillic(w[i + 1]))) {
      // A bar or a dollar touching a Cyrillic letter (уа|, $ПИ): l, I or
      // S read by OCR; Russian text puts neither beside a letter.
      add(FindingKind::kLatinFragmentRead, i, i + 1);
      continue;
    }
    if (c == '.' && w[i + 1] == ' ' && IsCyrillicSmall(w[i + 2]) && IsCyrillicSmall(w[i - 1])) {
      std::size_t b = i;
      while (b > 0 && IsCyrillic(w[b - 1])) --b;
      if (i - b >= 5 && AllSmall(w.substr(b, i - b)) && w[b - 1] == ' ') add(FindingKind::kPeriodBeforeSmall, i, i + 1);
    } else if ((c == '.' || c == ',' || c == '\'' || c == '`') && w[i - 1] == ' ' && w[i + 1] == ' ' && i >= 2 &&
               IsCyrillic(w[i - 2]) && IsCyrillicSmall(w[i + 2])) {
      add(FindingKind::kLoneSpeck, i, i + 1);
    }
  }
}

bool IsDeliberateRepeat(std::string_view w, std::size_t first, std::size_t end) {
  bool comma = false;
  for (std::size_t i = first; i < end && i < w.size(); ++i) {
    if (IsSentenceEnd(w[i])) return true;
    comma |= w[i] == ',';
  }
  // The word before the first or after the last, ignoring separators.
  std::size_t b = first;
  while (b < end && IsCyrillic(w[b])) ++b;
  const std::string_view head = w.substr(first, b - first);
  const auto same = [&](std::string_view other) { return LowerCase(other) == LowerCase(head); };
  // A contrast: "не освобождается, освобождается объект".
  static constexpr auto kNot = W1251("не");
  if (comma && first >= 4 && w[first - 1] == ' ' && LowerCase(w.substr(first - 3, 2)) == kNot.view() &&
      !IsCyrillic(w[first - 4]))
    return true;
  // Up to two words after: "ждать, ждать и ждать".
  std::size_t i = end;
  for (int words = 0; words < 2; ++words) {
    while (i < w.size() && !IsCyrillic(w[i])) {
      if (IsSentenceEnd(w[i])) return false;
      ++i;
    }
    std::size_t j = i;
    while (j < w.size() && IsCyrillic(w[j])) ++j;
    if (j > i && same(w.substr(i, j - i))) return true;
    i = j;
  }
  // And the word before the first.
  std::size_t e = first;
  while (e > 0 && !IsCyrillic(w[e - 1])) {
    if (IsSentenceEnd(w[e - 1])) return false;
    --e;
  }
  std::size_t s = e;
  while (s > 0 && IsCyrillic(w[s - 1])) --s;
  return e > s && same(w.substr(s, e - s));
}

bool IsZeroInNumberRange(std::string_view w, std::size_t at) {
  // The neighbouring non-blank tokens of the 0.
  const auto token_before = [&](std::size_t i) {
    std::size_t e = i;
    while (e > 0 && w[e - 1] == ' ') --e;
    std::size_t s = e;
    while (s > 0 && IsWordChar(w[s - 1])) --s;
    if (s == e && e > 0) --s;  // a punctuation character
    return w.substr(s, e - s);
  };
  const auto token_after = [&](std::size_t i) {
    std::size_t s = i;
    while (s < w.size() && w[s] == ' ') ++s;
    std::size_t e = s;
    while (e < w.size() && IsWordChar(w[e])) ++e;
    if (s == e && e < w.size()) ++e;
    return w.substr(s, e - s);
  };
  const std::string_view before = token_before(at);
  const std::string_view after = token_after(at + 1);
  const auto number = [](std::string_view t) { return !t.empty() && IsDigit(t.front()); };
  const auto is = [](std::string_view t, std::string_view utf8_free_word) { return LowerCase(t) == utf8_free_word; };
  static constexpr auto kFrom = W1251("от");
  static constexpr auto kTo = W1251("до");
  static constexpr auto kOr = W1251("или");
  static constexpr auto kAnd = W1251("и");
  static constexpr auto kWith = W1251("с");
  static constexpr auto kBetween = W1251("между");
  if (number(before) || number(after)) return true;
  if (is(before, kFrom.view()) || is(before, kWith.view()) || is(before, kBetween.view())) return true;
  if (is(after, kTo.view()) || is(after, kOr.view()) || is(after, kAnd.view())) return true;
  if (after == "-" || after == "," || after == ".." || before == "-" || before == "[" || before == "(") return true;
  // The preposition о, which OCR reads as 0, comes before no other
  // preposition or conjunction, and a value follows words that name or
  // return one ("значение 0", "возвращается 0").
  static constexpr auto kIn = W1251("в");
  static constexpr auto kInLong = W1251("во");
  static constexpr auto kWithLong = W1251("со");
  static constexpr auto kOn = W1251("на");
  static constexpr auto kAt = W1251("при");
  static constexpr auto kFor = W1251("для");
  static constexpr auto kIf = W1251("если");
  for (const std::string_view word : {kIn.view(), kInLong.view(), kWithLong.view(), kWith.view(), kOn.view(), kAt.view(),
                                      kFor.view(), kIf.view(), kAnd.view(), kOr.view()})
    if (is(after, word)) return true;
  static constexpr auto kValue = W1251("значени");
  static constexpr auto kReturn = W1251("возвраща");
  static constexpr auto kEqual = W1251("равн");
  const std::string lower_before = LowerCase(before);
  for (const std::string_view stem : {kValue.view(), kReturn.view(), kEqual.view()})
    if (lower_before.starts_with(stem)) return true;
  return false;
}

bool IsFormatDirective(std::string_view w, std::size_t at) {
  // Flags, a width, a precision and length letters, then the conversion.
  std::size_t i = at + 1;
  while (i < w.size() && i < at + 8 && (IsDigit(w[i]) || w[i] == '-' || w[i] == '+' || w[i] == '#' || w[i] == '.'))
    ++i;
  return i < w.size() && IsLatin(w[i]);
}

}  // namespace lumek
