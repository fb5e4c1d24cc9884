#include "spell/deep.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Inlined: a word key is hashed twice for each word of the text.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <algorithm>
#include <array>
#include <iterator>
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
void Tokens(std::string_view w, std::vector<Token>* out) { DeepTokens(w, out); }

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

// Digits, a Cyrillic х, digits (1920х1080): a size, the multiplication
// sign typed as the letter.
bool IsSize(std::string_view word) {
  const std::size_t x = word.find_first_not_of("0123456789");
  if (x == 0 || x == std::string_view::npos || x + 1 >= word.size()) return false;
  if (Byte(word[x]) != 0xF5 && Byte(word[x]) != 0xD5) return false;
  return word.find_first_not_of("0123456789", x + 1) == std::string_view::npos;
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

// Whether the tokens around a lone letter are от and до (от А до Я): a
// range of letters.
bool IsLetterRange(std::string_view w, const Token& prev, const Token& next) {
  static constexpr auto kFrom = W1251("от");
  static constexpr auto kTo = W1251("до");
  return LowerCase(w.substr(prev.first, prev.end - prev.first)) == kFrom.view() &&
         LowerCase(w.substr(next.first, next.end - next.first)) == kTo.view();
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

// Whether a bracket with a Latin word follows the token (Хог (Julianne
// Frances Haugh)): a name or term given with its original spelling.
bool GlossedInLatin(std::string_view w, const Token& t) {
  std::size_t i = t.end;
  while (i < w.size() && w[i] == ' ') ++i;
  return i + 1 < w.size() && w[i] == '(' && IsLatin(w[i + 1]);
}

// The Latin capitals OCR reads as each Cyrillic one (small, as the
// frequency model holds them): В for B or R, О for O or D ...; empty for a
// letter no Latin one is read as.
std::string_view LatinReadAs(char capital) {
  switch (Byte(capital)) {
    case 0xC0: return "a";
    case 0xC2: return "br";
    case 0xC5: return "ef";
    case 0xC7: return "s";
    case 0xC8: return "nu";
    case 0xCA: return "k";
    case 0xCC: return "mn";
    case 0xCD: return "hn";
    case 0xCE: return "od";
    case 0xD0: return "p";
    case 0xD1: return "cg";
    case 0xD2: return "t";
    case 0xD3: return "yu";
    case 0xD5: return "x";
    case 0xD8: return "w";
    default: return {};
  }
}

// Whether one of the Latin readings of the word in Cyrillic capitals (ВЕС
// as bec, rec, rfc ...) is a frequent word of the frequency model.
bool ReadsAsFrequentLatin(std::string_view word, const DeepCheck& check, std::string* reading) {
  std::array<std::size_t, 4> choice{};
  if (word.size() > choice.size()) return false;
  for (const char c : word)
    if (LatinReadAs(c).empty()) return false;
  reading->resize(word.size());
  for (;;) {
    for (std::size_t i = 0; i < word.size(); ++i) (*reading)[i] = LatinReadAs(word[i])[choice[i]];
    if (check.Frequent(*reading)) return true;
    std::size_t i = 0;
    while (i < word.size() && ++choice[i] == LatinReadAs(word[i]).size()) choice[i++] = 0;
    if (i == word.size()) return false;
  }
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

// The short words that OCR joins to the next one (Яне, Еслиты).
bool IsJoinedHead(std::string_view lower) {
  static constexpr auto kWords = W1251(
      "я ты он мы вы и а но если что как это так же ли бы то уже все");
  return AnyInList(kWords.view(), [&](std::string_view w) { return w == lower; });
}

// The two-letter words that OCR joins to the one before (Яне).
bool IsJoinedTail(std::string_view lower) {
  static constexpr auto kWords = W1251("не ни он мы вы ты же ли бы то");
  return AnyInList(kWords.view(), [&](std::string_view w) { return w == lower; });
}

// Whether the token begins its sentence: nothing but blanks, quotes or
// brackets between it and the line's start or a sentence's end mark.
bool AtSentenceStart(std::string_view w, const Token& t) {
  for (std::size_t i = t.first; i > 0; --i) {
    const char c = w[i - 1];
    if (c == '.' || c == '!' || c == '?') return true;
    if (c != ' ' && c != '"' && c != '(' && Byte(c) != 0xAB && Byte(c) != 0x84) return false;
  }
  return true;
}

// The single-letter OCR confusions, both ways: и/н, п/н, п/и, ш/щ, ь/ъ,
// е/с, в/з, л/п, д/л, н/м, к/х, й/и, ц/щ, т/г.
constexpr auto kConfusions = W1251("инпнпишщьъесвзлпдлнмкхйицщтг");

// Whether one OCR confusion of the small-letter word makes a known word
// that the text has too (or that the frequency model holds).
bool OneConfusionFromTextWord(std::string_view lower, Lexicon* lexicon, const DeepCheck& check, std::string* variant) {
  const std::string_view pairs = kConfusions.view();
  for (std::size_t i = 0; i < lower.size(); ++i) {
    for (std::size_t k = 0; k + 1 < pairs.size(); k += 2) {
      char other = 0;
      if (lower[i] == pairs[k]) other = pairs[k + 1];
      else if (lower[i] == pairs[k + 1]) other = pairs[k];
      if (other == 0) continue;
      variant->assign(lower);
      (*variant)[i] = other;
      if (check.TextHas(*variant) && lexicon->Knows(*variant)) return true;
    }
  }
  return false;
}

// Known words that are a typing slip of a word far more frequent in
// technical text, and that such text hardly ever uses itself: the slip,
// a colon, the word (ил:или, фал:файл). Chosen from the single slips of
// the 150 most frequent words of the dev text that it never has. A
// frequency model of word forms can take this list's place.
constexpr auto kSlipsOfFrequentWords = W1251(
      "асе:все бай:байт банные:данные банных:данных бед:без беж:без болен:более взывающего:вызывающего "
      "вузов:вызов выбегите:выберите выдерите:выберите вязов:вызов гнет:нет гни:они гона:она гони:они "
      "денные:данные денных:данных дин:один доложен:должен доя:для друге:другие запнись:запись "
      "запрись:запись затеем:затем затес:затем заткем:затем затрем:затем зля:для иже:ниже ил:или ищи:или "
      "ка:как катало:каталог клюв:ключ клюя:ключ кнопу:кнопку колюч:ключ копку:кнопку корда:когда лона:она "
      "ля:для маню:меню мерю:меню мети:сети мили:или мню:меню модно:можно моет:может моете:можете "
      "молчанию:умолчанию настойки:настройки несли:если несть:есть ниж:ниже низе:ниже огни:они ого:того "
      "оного:одного опа:она ори:они осле:после пари:при пеню:меню пери:при пили:или пли:или пнет:нет "
      "пни:при пои:при поимка:поиска пори:при посл:после посоле:после поэтом:поэтому размет:размер рак:так "
      "родин:один сати:сети свети:сети се:все сели:если случке:случае смети:сети сморите:смотрите "
      "сороки:строки сотрите:смотрите спешном:успешном стоки:строки странницы:страницы строи:строки "
      "тау:так тек:так тли:или тог:того тона:она тони:они трак:так усе:все фай:файл фал:файл фала:файла "
      "фалов:файлов фалы:файлы чрез:через шибка:ошибка шибки:ошибки эра:эта эрой:этой юля:для яда:ядра "
      "яра:ядра ярда:ядра ");

// The frequent word whose slip the small-letter word is; empty if none.
// One search of the list for the word between a blank and a colon.
std::string_view FrequentWordOfSlip(std::string_view lower, std::string* pattern) {
  const std::string_view list = kSlipsOfFrequentWords.view();
  if (lower.size() > 11) return {};
  pattern->assign(1, ' ');
  pattern->append(lower);
  pattern->push_back(':');
  std::size_t at = list.starts_with(std::string_view(*pattern).substr(1)) ? 0 : list.find(*pattern);
  if (at == std::string_view::npos) return {};
  at += pattern->size() - (at == 0 && list[0] != ' ' ? 1 : 0);
  const std::size_t blank = list.find(' ', at);
  return list.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at);
}

// The inflections the stem of a word is cut by, longest first where one
// ends another.
constexpr auto kEndings = W1251(
    "ами ями ого его ому ему ыми ими ов ев ей ой ом ем ам ям ах ях ый ий ая яя ое ее ые ие ых их ым им ую юю а я у "
    "ю е и ы о ь");

// Whether the lexicon knows another form of the small-letter word: its
// stem (the word without the longest inflection that leaves three letters)
// alone or with another inflection (кэширования beside кэширование): a
// term the lexicon has in other forms, not damage.
bool OtherFormKnown(std::string_view lower, Lexicon* lexicon, std::string* form) {
  std::size_t cut = 0;
  AnyInList(kEndings.view(), [&](std::string_view ending) {
    if (lower.size() < ending.size() + 3 || !lower.ends_with(ending) || ending.size() <= cut) return false;
    cut = ending.size();
    return false;
  });
  const std::string_view stem = lower.substr(0, lower.size() - cut);
  if (stem != lower && lexicon->Knows(stem)) return true;
  return AnyInList(kEndings.view(), [&](std::string_view ending) {
    form->assign(stem);
    form->append(ending);
    return *form != lower && lexicon->Knows(*form);
  });
}

// What the word rules see of one word token of the working line.
struct Word {
  std::string_view w;  // the working line
  const Token& t;
  std::string_view word;
  const Token* prev;  // null at the line's first word
  const Token* next;  // null at its last
  std::span<const Token> tokens;  // all of the line's, this one at `index`
  std::size_t index;
  Lexicon* lexicon;   // null without a usable lexicon
  Lexicon* accept_lexicon;  // the check's lexicon as it is, for the accept list's forms
  AcceptList* accept;
  const DeepCheck* check;  // the text's words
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
       if (IsSize(x.word)) return Verdict::kStands;
       bool latin = false;
       for (const char c : x.word) latin |= IsLatin(c);
       return ReportOrStand(!latin);
     }},
    // Two zeros or a zero and a six alone between small-letter words (06
    // for об): letters read as digits; a number there has no leading zero.
    {"digits-for-letters", FindingKind::kDigitsAmongLetters, Places::kThis,
     [](Word& x) {
       if (x.word.size() != 2 || x.word[0] != '0' || !IsDigit(x.word[1]) || x.prev == nullptr || x.next == nullptr)
         return Verdict::kNext;
       const std::string_view w = x.w;
       return ReportOrStand(x.prev->cyrillic && x.next->cyrillic && w[x.t.first - 1] == ' ' && w[x.t.end] == ' ' &&
                            IsCyrillicSmall(w[x.prev->end - 1]) && IsCyrillicSmall(w[x.next->first]));
     }},
    // 10 where то stands: glued by a hyphen to a word (что-10), before есть
    // (10 есть), or after a comma before a small-letter word (если нет, 10
    // мы): a number stands there before a noun, and after a digit.
    {"ten-for-to", FindingKind::kDigitsAmongLetters, Places::kThis,
     [](Word& x) {
       if (x.word != "10" || x.prev == nullptr || !x.prev->cyrillic || x.t.first < 3) return Verdict::kNext;
       const std::string_view w = x.w;
       const char before = w[x.t.first - 1];
       const bool glued = before == '-' && x.prev->end + 1 == x.t.first;
       const bool small_next = x.next != nullptr && x.next->cyrillic && x.next->first == x.t.end + 1 &&
                               w[x.t.end] == ' ' && IsCyrillicSmall(w[x.next->first]);
       static constexpr auto kIs = W1251("есть");
       const bool is_next = small_next && before == ' ' && w.substr(x.next->first, x.next->end - x.next->first) == kIs.view();
       const bool after_comma = small_next && before == ' ' && w[x.t.first - 2] == ',' && x.prev->end + 2 == x.t.first;
       return ReportOrNext(glued || is_next || after_comma);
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
       if (x.prev != nullptr && x.next != nullptr && IsLetterRange(w, *x.prev, *x.next)) return Verdict::kStands;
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
    // A small-letter word the text has more than once that the lexicon does
    // not know but one OCR confusion from a known word the text also has
    // (a misreading repeated on every page: иапример beside например).
    {"repeated-confusion", FindingKind::kUnknownWord, Places::kEvery,
     [](Word& x) {
       if (!x.t.cyrillic || x.word.size() < 4 || !x.AllSmallLetters() || x.once) return Verdict::kNext;
       return ReportOrNext(!x.lexicon->Knows(x.word) && !x.Accepted() &&
                           OneConfusionFromTextWord(x.Lower(), x.lexicon, *x.check, &x.scratch));
     }},
    // A known word of the list of slips when the text has the frequent word
    // it is a slip of (фал beside файл, ил beside или).
    {"slip-of-frequent-word", FindingKind::kSlipOfFrequentWord, Places::kEvery,
     [](Word& x) {
       if (!x.t.cyrillic || !x.AllSmallLetters() || x.word.size() < 2) return Verdict::kNext;
       const std::string_view frequent = FrequentWordOfSlip(x.word, &x.scratch);
       return ReportOrNext(!frequent.empty() && x.check->TextHas(frequent) && !x.Accepted());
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
       if (compound.size() != x.word.size() && x.lexicon->Knows(compound)) return Verdict::kStands;
       const std::string_view w = x.w;
       // After a number and a hyphen, a word the lexicon knows after много
       // (40-значного as многозначного): the number's compound.
       if (x.t.first >= 2 && w[x.t.first - 1] == '-' && IsDigit(w[x.t.first - 2])) {
         static constexpr auto kMany = W1251("много");
         x.scratch.assign(kMany.view());
         x.scratch.append(x.word);
         if (x.lexicon->Knows(x.scratch)) return Verdict::kStands;
       }
       // A first part of four letters or more ending in о or и before a
       // hyphen and a known word (псевдо-описателя, мульти-каретки): a
       // prefix written apart.
       const char last = x.word.back();
       if (x.word.size() >= 4 && (Byte(last) == 0xEE || Byte(last) == 0xE8) && x.next != nullptr &&
           x.t.end + 1 == x.next->first && w[x.t.end] == '-' && x.next->cyrillic &&
           x.lexicon->Knows(w.substr(x.next->first, x.next->end - x.next->first)))
         return Verdict::kStands;
       return Verdict::kNext;
     }},
    // Two words joined where OCR lost the blank (Яне, Еслиты, чтоон): a
    // word the lexicon does not know that is a short word of the list and
    // a known word; a two-letter rest only when it is of a list too. No
    // preposition heads the list: they are prefixes too (отсканировать).
    {"joined-words", FindingKind::kUnknownWord, Places::kEvery,
     [](Word& x) {
       if (!x.t.cyrillic || x.word.size() < 3 || !x.once || !(x.AllSmallLetters() || x.Capitalised()))
         return Verdict::kNext;
       // The heads first: they are few, and most words begin with none.
       const std::string_view lower = x.Lower();
       bool head_found = false;
       for (std::size_t k = 1; k + 2 <= lower.size() && k <= 4 && !head_found; ++k) head_found = IsJoinedHead(lower.substr(0, k));
       if (!head_found || (x.AllSmallLetters() ? x.lexicon->Knows(x.word) : x.Known())) return Verdict::kNext;
       for (std::size_t k = 1; k + 2 <= lower.size() && k <= 4; ++k) {
         const std::string_view head = lower.substr(0, k);
         const std::string_view tail = lower.substr(k);
         if (!IsJoinedHead(head)) continue;
         if (tail.size() == 2 ? IsJoinedTail(tail) : x.lexicon->Knows(tail)) return ReportOrNext(!x.Accepted());
       }
       return Verdict::kNext;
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
    // The same at a line's start or before a comma (ри первом, од,): a
    // word's remains after a letter was lost.
    {"two-small-letters-at-an-edge", FindingKind::kUnknownWord, Places::kEvery,
     [](Word& x) {
       return ReportOrNext(x.t.cyrillic && x.word.size() == 2 && x.AllSmallLetters() && x.once && x.next != nullptr &&
                            (x.prev == nullptr || x.w[x.t.end] == ',') && x.w[x.t.first - 1] == ' ' &&
                            !x.lexicon->Knows(x.word) && !x.Accepted());
     }},
    // A capitalised word of two or three letters at a sentence's start that
    // the lexicon knows in no form (Дя, Эт): a slip in a short word.
    {"short-capitalised-at-sentence-start", FindingKind::kUnknownWord, Places::kEvery,
     [](Word& x) {
       if (!x.t.cyrillic || x.word.size() < 2 || x.word.size() > 3 || !x.once || !x.Capitalised() ||
           !AtSentenceStart(x.w, x.t))
         return Verdict::kNext;
       return ReportOrNext(!x.Known() && !x.Accepted());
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
    // A known word in capitals of three or four letters after a word with
    // small letters, or of two before a hyphen (копию РОЕ поставщику, или
    // СО-диски), whose letters read as Latin capitals make a frequent word
    // of the frequency model (PDF, CD): a Latin abbreviation read in
    // Cyrillic; not a word of three letters or more that the model has as
    // frequent itself (НЕТ, ВАШ in capitals for emphasis: net, raw).
    {"capitals-reading-latin-abbreviation", FindingKind::kLatinReadAsCyrillic, Places::kEvery,
     [](Word& x) {
       if (!x.t.cyrillic || !x.AllCapitalLetters() || x.word.size() > 4 || x.prev == nullptr ||
           !HasSmall(x.w, *x.prev) || (x.word.size() == 2 && x.w[x.t.end] != '-'))
         return Verdict::kNext;
       return ReportOrNext(x.Known() && (x.word.size() == 2 || !x.check->Frequent(x.Lower())) &&
                           ReadsAsFrequentLatin(x.word, *x.check, &x.scratch) && !x.Accepted());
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
       // Not an abbreviation the lexicon knows in capitals only (этих САПР).
       return ReportOrNext(x.t.cyrillic && x.AllCapitalLetters() && x.Known() && x.word.size() >= 4 && x.SmallAround() &&
                            !x.AHeading() && x.lexicon->Knows(x.Lower()));
     }},
    // Two known words in capitals between small-letter words (записей, ТО
    // ОНИ указывают; с ПОМОЩЬЮ КНОПКИ мыши): a case misread. Emphasis in
    // capitals ends a sentence (не несём НИКАКОЙ ОТВЕТСТВЕННОСТИ.).
    {"capitals-pair-among-small", FindingKind::kCapitalsInsideLine, Places::kThis,
     [](Word& x) {
       if (!x.t.cyrillic || !x.AllCapitalLetters() || x.prev == nullptr || !x.Known() || x.AHeading())
         return Verdict::kNext;
       const auto small = [&](std::size_t i) { return i < x.tokens.size() && x.tokens[i].cyrillic && HasSmall(x.w, x.tokens[i]); };
       const auto capitals = [&](std::size_t i) {
         if (i >= x.tokens.size() || !x.tokens[i].cyrillic) return false;
         const Token& t = x.tokens[i];
         const std::string_view word = x.w.substr(t.first, t.end - t.first);
         return word.size() >= 2 && AllCapitals(word) && x.lexicon->Knows(LowerCase(word));
       };
       // Only blanks and commas between the pair's words and around them.
       const auto joined = [&](std::size_t i) {
         for (std::size_t j = x.tokens[i].end; j < x.tokens[i + 1].first; ++j)
           if (x.w[j] != ' ' && x.w[j] != ',') return false;
         return true;
       };
       const std::size_t k = x.index;
       const bool first_of_pair =
           k >= 1 && small(k - 1) && capitals(k + 1) && small(k + 2) && joined(k - 1) && joined(k) && joined(k + 1);
       const bool second_of_pair =
           k >= 2 && capitals(k - 1) && small(k - 2) && small(k + 1) && joined(k - 2) && joined(k - 1) && joined(k);
       return ReportOrNext((first_of_pair || second_of_pair) && x.lexicon->Knows(x.Lower()));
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
       if (GlossedInLatin(x.w, x.t)) return Verdict::kStands;
       return ReportOrStand(!x.lexicon->Knows(x.word) && !x.lexicon->Knows(x.Lower()) && !x.Accepted());
     }},
    // A capitalised word at a sentence's start that the lexicon knows in no
    // form but one slip from a known word (Зиачение, Бели): damage, as the
    // same word in small letters would be; names of people and places the
    // lexicon knows, and a term it knows in another form is left.
    {"capitalised-near-miss", FindingKind::kUnknownWord, Places::kEvery,
     [](Word& x) {
       // A reading of a Latin word is the next rule's, which asks the lexicon
       // less (a near-miss test costs hundreds of questions).
       if (!x.t.cyrillic || x.word.size() < 4 || !x.once || !x.Capitalised() || !AtSentenceStart(x.w, x.t) ||
           ReadsAsLatin(x.Lower()))
         return Verdict::kNext;
       return ReportOrNext(!GlossedInLatin(x.w, x.t) && !x.Known() && !OtherFormKnown(x.Lower(), x.lexicon, &x.scratch) &&
                           x.lexicon->IsNearMiss(x.Lower()) && !x.Accepted());
     }},
    // The same reading of a Latin word with a capital (Озаде for Usage,
    // Вузе for Rygel), unless the lexicon knows it in some form.
    {"capitalised-latin-reading", FindingKind::kUnknownWord, Places::kEvery,
     [](Word& x) {
       if (!x.t.cyrillic || x.word.size() < 4 || !x.once || !x.Capitalised()) return Verdict::kNext;
       return ReportOrStand(!GlossedInLatin(x.w, x.t) && ReadsAsLatin(x.Lower()) && !x.lexicon->Knows(x.word) && !x.lexicon->Knows(x.Lower()) &&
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
    // A short Russian word in Latin capitals between small-letter words
    // (OT, OH, TOM for от, он, том): only the words of the list, which no
    // Latin abbreviation spells.
    {"latin-capitals-russian-word", FindingKind::kLatinLookalikeWord, Places::kThis,
     [](Word& x) {
       if (!x.t.latin || x.word.size() < 2 || x.word.size() > 3 || !x.SmallAround()) return Verdict::kNext;
       std::string& reading = x.scratch;
       reading.clear();
       for (const char c : x.word) {
         if (c < 'A' || c > 'Z' || kLatinLookalike[static_cast<unsigned char>(c)] == 0) return Verdict::kNext;
         reading.push_back(ToLower(kLatinLookalike[static_cast<unsigned char>(c)]));
       }
       static constexpr auto kWords = W1251("от он она оно они на не но то том тот та те там тем как так их ее все со во ко");
       return ReportOrNext(AnyInList(kWords.view(), [&](std::string_view w) { return w == reading; }));
     }},
    // A Russian word read in Latin look-alikes: every letter has one, the
    // reading is a word, and the neighbours are Russian words. Single
    // letters and words in capitals are left alone: variables, the C
    // language, Latin abbreviations.
    {"latin-lookalike-word", FindingKind::kLatinLookalikeWord, Places::kThis,
     [](Word& x) {
       if (!x.t.latin) return Verdict::kNext;
       const std::string_view word = x.word;
       // A number may follow (Ha 5 страницах).
       const bool number_next = x.next != nullptr && x.prev != nullptr && IsDigit(x.w[x.next->first]);
       const bool russian_around = (x.prev != nullptr || x.next != nullptr) &&
                                   (x.prev == nullptr || x.prev->cyrillic) &&
                                   (x.next == nullptr || x.next->cyrillic || number_next);
       bool capitals = true;
       for (const char c : word) capitals &= c >= 'A' && c <= 'Z';
       // A period glued before it after a blank (.cmp-файл): a file's extension.
       const bool extension = x.t.first >= 2 && x.w[x.t.first - 1] == '.' && x.w[x.t.first - 2] == ' ';
       if (!russian_around || word.size() < 2 || capitals || extension) return Verdict::kStands;
       std::string& reading = x.scratch;
       reading.clear();
       for (const char c : word) {
         const char r = kLatinLookalike[static_cast<unsigned char>(c)];
         if (r == 0) return Verdict::kStands;
         reading.push_back(r);
       }
       // n u r m read as п и г т make a word of many a program's name
       // (name as пате, mem as тет): taken in words of two letters only (no
       // as по).
       if (word.size() > 2 && word.find_first_of("nurm") != std::string_view::npos) return Verdict::kStands;
       return ReportOrStand(x.lexicon->Knows(LowerCase(reading)) || x.lexicon->Knows(reading));
     }},
};


// A single quote or apostrophe as OCR reads a speck: ' ` ‘ ’ ‚.
bool IsSingleQuote(char c) {
  switch (Byte(c)) {
    case 0x27: case 0x60: case 0x82: case 0x91: case 0x92:
      return true;
    default:
      return false;
  }
}

// Words of up to four small letters that take a period (т. е., см., г.,
// др., рис., стр.): after them a period before a small letter is no speck.
bool TakesAPeriod(std::string_view lower) {
  static constexpr auto kWords = W1251(
      "т е д п к ч н г гг в вв с см ср др пр рис стр ст тыс млн млрд руб коп мин макс сек кол доп им ул пер "
      "напр англ лат нем фр греч букв изд ред сб гл разд пп вып кн ок обл р св ед мн прим табл илл тт ок эл "
      "жен муж род ген дат вин тв пред мм см км кг мг л мл шт вкл выкл св мб гб кб тб");
  return AnyInList(kWords.view(), [&](std::string_view w) { return w == lower; });
}

// Words that begin sentences and hardly ever follow a comma with a capital
// (a name of a button or menu item does, and is a noun or a verb).
bool BeginsSentences(std::string_view word) {
  static constexpr auto kWords = W1251(
      "При Если Это Эта Этот Эти Для Но Здесь Также Однако Поэтому Затем Когда Чтобы После Тогда Теперь Кроме "
      "Вы Он Она Они Мы Как В На С Так Там Иначе Все Его Их Ее Её Можно Нужно Смотрите Подробнее");
  return AnyInList(kWords.view(), [&](std::string_view w) { return w == word; });
}

// Those of them that a text never writes with a capital after a word
// without a mark between (not Это, Все, В: labels and headings do).
bool BeginsSentencesAlone(std::string_view word) {
  static constexpr auto kWords = W1251(
      "При Если Однако Поэтому Затем Когда Чтобы После Тогда Теперь Кроме Они Мы Вы Он Она Здесь Также Иначе");
  return AnyInList(kWords.view(), [&](std::string_view w) { return w == word; });
}

// Whether the word before the lone mark at `at` (a blank between) names a
// key (клавишу . или) or refers to a place of the text whose link the text
// lacks (Смотрите , чтобы): the mark is no speck.
bool MarkNamedByWordBefore(std::string_view w, std::size_t at) {
  std::size_t b = at - 1;
  while (b > 0 && IsCyrillic(w[b - 1])) --b;
  const Token before{.first = b, .end = at - 1, .cyrillic = true};
  static constexpr auto kPressing = W1251("нажат нажим нажм нажав");
  const std::string lower = LowerCase(w.substr(b, at - 1 - b));
  return NamesAKey(w, before) || NamesASection(lower) ||
         AnyInList(kPressing.view(), [&](std::string_view start) { return lower.starts_with(start); });
}

// A rule about the marks around a word token: every token goes through
// every one of them, besides the word rules; each finds at most one mark,
// the working-line indexes [*first, *end).
struct MarkRule {
  std::string_view name;  // ASCII, named by the tests' rows
  FindingKind kind;
  bool (*test)(Word&, std::size_t* first, std::size_t* end);
};

constexpr MarkRule kMarkRules[] = {
    // A paragraph that begins with a closing bracket or a mark that ends or
    // splits a sentence before its first word (") короткого", "> встроенный"):
    // a speck or the remains of a word read as marks.
    {"paragraph-starts-with-closing-mark", FindingKind::kParagraphStart,
     [](Word& x, std::size_t* first, std::size_t* end) {
       if (x.prev != nullptr) return false;
       const std::string_view w = x.w;
       std::size_t i = 0;
       while (i < x.t.first && w[i] == ' ') ++i;
       if (i == x.t.first) return false;
       switch (w[i]) {
         case ')': case ']': case '}': case '>': case ';': case '!': case '?':
           break;
         default:
           return false;
       }
       *first = i;
       *end = i + 1;
       return true;
     }},
    // A quote or apostrophe glued to a word's start after a blank, with no
    // closing mark after a letter anywhere further on the line ('слово,
    // ‘слово, ‚слово): a speck read as a mark; a quotation in single
    // quotes closes ('слово' and 'два слова').
    {"glued-quote", FindingKind::kStrayQuote,
     [](Word& x, std::size_t* first, std::size_t* end) {
       const std::string_view w = x.w;
       const std::size_t b = x.t.first;
       if (!x.t.cyrillic || b < 2 || !IsSingleQuote(w[b - 1]) || w[b - 2] != ' ') return false;
       for (std::size_t i = x.t.end; i < w.size(); ++i)
         if (IsSingleQuote(w[i]) && IsWordChar(w[i - 1])) return false;
       *first = b - 1;
       *end = b;
       return true;
     }},
    // The same after a word with no opening mark before a letter earlier on
    // the line (у’: for w:).
    {"glued-closing-quote", FindingKind::kStrayQuote,
     [](Word& x, std::size_t* first, std::size_t* end) {
       const std::string_view w = x.w;
       const std::size_t e = x.t.end;
       if (!x.t.cyrillic || e + 1 >= w.size() || !IsSingleQuote(w[e])) return false;
       const char after = w[e + 1];
       if (after != ' ' && after != '.' && after != ',' && after != ':' && after != ';' && after != ')') return false;
       for (std::size_t i = 1; i < x.t.first; ++i)
         if (IsSingleQuote(w[i]) && !IsWordChar(w[i - 1]) && IsWordChar(w[i + 1])) return false;
       *first = e;
       *end = e + 1;
       return true;
     }},
    // A backslash, @, {, }, #, ^, №, ®, ©, ‹ or › touching a Cyrillic letter
    // of the word, or a ! between it and a letter (г\и, еп@, уа№е, е{еж,
    // ЕБ!Ю): Latin letters (l, I, d, t …) as OCR reads them; Russian text
    // puts none of them there.
    {"mark-touching-letters", FindingKind::kLatinFragmentRead,
     [](Word& x, std::size_t* first, std::size_t* end) {
       const std::string_view w = x.w;
       const auto odd = [](char c) {
         switch (Byte(c)) {
           case '\\': case '@': case '{': case '}': case '#': case '^':
           case 0xB9: case 0xAE: case 0xA9: case 0x8B: case 0x9B:  // № ® © ‹ ›
             return true;
           default:
             return false;
         }
       };
       // A backslash between a Latin letter, a digit or a colon and the word
       // belongs to a path (C:\\ЕВОЗУ\\x).
       const auto path = [](char c) { return IsLatin(c) || IsDigit(c) || c == ':' || c == '\\'; };
       const std::size_t b = x.t.first, e = x.t.end;
       // A mark between two words is the first one's (its end side).
       if (IsCyrillic(w[b]) && odd(w[b - 1]) && !(b >= 2 && IsCyrillic(w[b - 2])) &&
           !(w[b - 1] == '\\' && b >= 2 && path(w[b - 2]))) {
         *first = b - 1;
       } else if (IsCyrillic(w[e - 1]) && e + 1 < w.size() &&
                  ((odd(w[e]) && !(w[e] == '\\' && (x.AllCapitalLetters() || path(w[e + 1])))) ||
                   (w[e] == '!' && (IsCyrillic(w[e + 1]) || IsLatin(w[e + 1]))))) {
         // A backslash after capitals (ЕМООЕ\) is the reading of the word's
         // last letter, which the rules on capitals report with the word.
         *first = e;
       } else if (IsLatin(w[e - 1]) && e + 1 < w.size() && w[e] == '!' && IsCyrillic(w[e + 1])) {
         *first = e;
       } else {
         return false;
       }
       *end = *first + 1;
       return true;
     }},
    // A paragraph whose last word is followed by a comma and nothing else:
    // its closing period read as a comma.
    {"paragraph-ends-in-comma", FindingKind::kParagraphEnd,
     [](Word& x, std::size_t* first, std::size_t* end) {
       const std::string_view w = x.w;
       if (x.next != nullptr || x.t.end >= w.size() || w[x.t.end] != ',') return false;
       for (std::size_t i = x.t.end + 1; i < w.size(); ++i)
         if (w[i] != ' ') return false;
       *first = x.t.end;
       *end = x.t.end + 1;
       return true;
     }},
    // A period between a small-letter word of up to four letters that takes
    // none (то. что, на. столе) and a small letter. Longer words are the
    // specks' rule below.
    {"period-after-short-word", FindingKind::kPeriodBeforeSmall,
     [](Word& x, std::size_t* first, std::size_t* end) {
       const std::string_view w = x.w;
       const std::size_t e = x.t.end;
       if (!x.t.cyrillic || x.word.size() > 4 || e + 2 >= w.size() || w[e] != '.' || w[e + 1] != ' ' ||
           !IsCyrillicSmall(w[e + 2]) || w[x.t.first - 1] != ' ' || !x.AllSmallLetters() || TakesAPeriod(x.word))
         return false;
       *first = e;
       *end = e + 1;
       return true;
     }},
    // The same after a capitalised word (Группа. которой) unless it takes a
    // period (См. также, Макс. размер).
    {"period-after-capitalised-word", FindingKind::kPeriodBeforeSmall,
     [](Word& x, std::size_t* first, std::size_t* end) {
       const std::string_view w = x.w;
       const std::size_t e = x.t.end;
       if (!x.t.cyrillic || e + 2 >= w.size() || w[e] != '.' || w[e + 1] != ' ' || !IsCyrillicSmall(w[e + 2]) ||
           w[x.t.first - 1] != ' ' || !x.Capitalised() || TakesAPeriod(x.Lower()))
         return false;
       *first = e;
       *end = e + 1;
       return true;
     }},
    // A period after a closing bracket before a small letter (процентах).
    // размер): a comma read as a period.
    {"period-after-bracket", FindingKind::kPeriodBeforeSmall,
     [](Word& x, std::size_t* first, std::size_t* end) {
       const std::string_view w = x.w;
       const std::size_t e = x.t.end;
       if (!x.t.cyrillic || e + 3 >= w.size() || w[e] != ')' || w[e + 1] != '.' || w[e + 2] != ' ' ||
           !IsCyrillicSmall(w[e + 3]))
         return false;
       *first = e + 1;
       *end = e + 2;
       return true;
     }},
    // A period glued to a capitalised word after a small letter or a digit
    // (пользователя.Процесс, 3.7.Как): the blank after it lost.
    {"period-glued-to-capital", FindingKind::kPeriodBeforeSmall,
     [](Word& x, std::size_t* first, std::size_t* end) {
       const std::string_view w = x.w;
       const std::size_t b = x.t.first;
       if (!x.t.cyrillic || b < 3 || w[b - 1] != '.' || !(IsCyrillicSmall(w[b - 2]) || IsDigit(w[b - 2])) ||
           !x.Capitalised() || x.word.size() < 2)
         return false;
       *first = b - 1;
       *end = b;
       return true;
     }},
    // A comma after a small-letter word before a word that begins sentences
    // (ошибки, При этом): a period read as a comma.
    {"comma-before-sentence-word", FindingKind::kCommaBeforeCapital,
     [](Word& x, std::size_t* first, std::size_t* end) {
       const std::string_view w = x.w;
       const std::size_t b = x.t.first;
       if (!x.t.cyrillic || x.prev == nullptr || x.prev->end + 2 != b || w[b - 1] != ' ' || w[b - 2] != ',' ||
           !IsCyrillicSmall(w[x.prev->end - 1]) || !IsCyrillicCapital(x.word[0]) || !BeginsSentences(x.word))
         return false;
       *first = b - 2;
       *end = b - 1;
       return true;
     }},
    // The same word without the mark, right after a small-letter word
    // (интерфейсе Они широко): the period between lost.
    {"sentence-word-after-small", FindingKind::kSentenceEndLost,
     [](Word& x, std::size_t* first, std::size_t* end) {
       const std::string_view w = x.w;
       const std::size_t b = x.t.first;
       if (!x.t.cyrillic || x.prev == nullptr || x.prev->end + 1 != b || w[b - 1] != ' ' ||
           !IsCyrillicSmall(w[x.prev->end - 1]) || !x.prev->cyrillic || !IsCyrillicCapital(x.word[0]) ||
           !BeginsSentencesAlone(x.word))
         return false;
       *first = b;
       *end = x.t.end;
       return true;
     }},
};

// Whether a mark rule can find anything at the word: most words stand
// inside a line in small letters between blanks, or with a comma, colon or
// bracket beside them, where none can (the rules on a capital after a
// blank or a comma look at capitalised words only). Keeps the rules off
// the common case.
bool MarksMayBeAround(const Word& x) {
  if (x.prev == nullptr || x.next == nullptr || IsCyrillicCapital(x.word[0])) return true;
  const char before = x.w[x.t.first - 1], after = x.w[x.t.end];
  const bool plain_before = before == ' ' || before == '(' || before == '"';
  const bool plain_after = after == ' ' || after == ',' || after == ':' || after == ';' || after == '"';
  return !(plain_before && plain_after);
}

// The rules of the tables, called as the loops below call them, but each
// directly (the loops unrolled over the tables), so that the cheap tests
// most words meet are inlined rather than called through a pointer.
template <std::size_t I, typename Decided>
bool TryWordRule(Word& x, const Decided& decided) {
  constexpr WordRule rule = kWordRules[I];
  const Verdict verdict = rule.test(x);
  if (verdict == Verdict::kNext) return false;
  decided(rule, verdict);
  return true;
}

// The word rules in order until one takes the word: decided(rule, verdict).
template <typename Decided, std::size_t... I>
void ApplyWordRules(Word& x, const Decided& decided, std::index_sequence<I...>) {
  (TryWordRule<I>(x, decided) || ...);
}

template <std::size_t I, typename Found>
void TryMarkRule(Word& x, const Found& found) {
  constexpr MarkRule rule = kMarkRules[I];
  std::size_t first = 0, end = 0;
  if (rule.test(x, &first, &end)) found(rule, first, end);
}

// Every mark rule: found(rule, first, end) for each mark found.
template <typename Found, std::size_t... I>
void ApplyMarkRules(Word& x, const Found& found, std::index_sequence<I...>) {
  (TryMarkRule<I>(x, found), ...);
}

}  // namespace

namespace {

// A block of 64 bytes of a line: which are word characters, Cyrillic
// letters, Latin letters (bit i for byte i; bytes past the line none).
struct ClassMasks {
  std::uint64_t word = 0, cyrillic = 0, latin = 0;
};

ClassMasks ClassifyBlock(const char* p, std::size_t n) {
  ClassMasks m;
#ifdef __SSE2__
  if (n == 64) {
    const __m128i c0 = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i yo_capital = _mm_set1_epi8(static_cast<char>(kCapitalYo));
    const __m128i yo_small = _mm_set1_epi8(static_cast<char>(kSmallYo));
    const __m128i case_bit = _mm_set1_epi8(0x20), small_a = _mm_set1_epi8('a'), zero = _mm_set1_epi8('0');
    const __m128i letters = _mm_set1_epi8(25), digits = _mm_set1_epi8(9);
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      // Unsigned v >= 0xC0, or Ё, ё.
      const __m128i cyrillic = _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, c0), v),
                                            _mm_or_si128(_mm_cmpeq_epi8(v, yo_capital), _mm_cmpeq_epi8(v, yo_small)));
      // (v | 0x20) - 'a' and v - '0' at most 25 and 9, unsigned.
      const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, case_bit), small_a);
      const __m128i latin = _mm_cmpeq_epi8(_mm_min_epu8(letter, letters), letter);
      const __m128i digit_offset = _mm_sub_epi8(v, zero);
      const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(digit_offset, digits), digit_offset);
      const auto bits = [k](__m128i x) {
        return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(x))) << (16 * k);
      };
      m.cyrillic |= bits(cyrillic);
      m.latin |= bits(latin);
      m.word |= bits(_mm_or_si128(_mm_or_si128(cyrillic, latin), digit));
    }
    return m;
  }
#endif
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t c = kTokenClass[Byte(p[i])];
    m.word |= static_cast<std::uint64_t>((c & kWordBit) != 0) << i;
    m.cyrillic |= static_cast<std::uint64_t>((c & kCyrillicBit) != 0) << i;
    m.latin |= static_cast<std::uint64_t>((c & kLatinBit) != 0) << i;
  }
  return m;
}

// The bits [from, to) of x (0 <= from < to <= 64), at the bottom.
constexpr std::uint64_t Bits(std::uint64_t x, unsigned from, unsigned to) {
  const std::uint64_t shifted = x >> from;
  return to - from == 64 ? shifted : shifted & ((std::uint64_t{1} << (to - from)) - 1);
}

constexpr bool AllBits(std::uint64_t x, unsigned from, unsigned to) {
  return Bits(x, from, to) == Bits(~std::uint64_t{0}, from, to);
}

}  // namespace

void DeepTokens(std::string_view w, std::vector<DeepToken>* out) {
  out->clear();
  const std::size_t n = w.size();
  // A token open at a block's end: where it began, whether all its
  // characters so far are Cyrillic, Latin.
  bool open = false, cyrillic = false, latin = false;
  std::size_t first = 0;
  for (std::size_t base = 0; base < n; base += 64) {
    const auto size = static_cast<unsigned>(std::min<std::size_t>(64, n - base));
    const ClassMasks m = ClassifyBlock(w.data() + base, size);
    unsigned at = 0;
    while (at < size) {
      if (!open) {
        const std::uint64_t ahead = m.word >> at;
        if (ahead == 0) break;
        at += static_cast<unsigned>(__builtin_ctzll(ahead));
        open = true;
        cyrillic = latin = true;
        first = base + at;
      }
      const std::uint64_t not_word = ~m.word >> at;
      const unsigned end = not_word == 0 ? 64 : at + static_cast<unsigned>(__builtin_ctzll(not_word));
      const unsigned stop = std::min(end, size);
      cyrillic &= AllBits(m.cyrillic, at, stop);
      latin &= AllBits(m.latin, at, stop);
      at = stop;
      if (stop == size && size == 64 && end == 64) break;  // it may go on in the next block
      out->push_back({first, base + stop, cyrillic, latin});
      open = false;
    }
  }
  if (open) out->push_back({first, n, cyrillic, latin});
}

std::vector<std::string_view> DeepMarkRuleNames() {
  std::vector<std::string_view> names;
  for (const MarkRule& rule : kMarkRules) names.push_back(rule.name);
  return names;
}

std::vector<std::string_view> DeepWordRuleNames() {
  std::vector<std::string_view> names;
  for (const WordRule& rule : kWordRules) names.push_back(rule.name);
  return names;
}

// A word's key letter: small, ё as е.
constexpr std::array<char, 256> kKeyLetter = [] {
  std::array<char, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    const char lower = ToLower(static_cast<char>(c));
    t[c] = Byte(lower) == kSmallYo ? kSmallE : lower;
  }
  return t;
}();

namespace {

// Writes the key of a Cyrillic word at `out` (room for the word and one
// byte more); returns where it ends. *small: whether the word is its key
// (small letters without ё).
char* WriteKey(std::string_view word, char* out, bool* small) {
  // A word in capitals counts apart (a marker first): ВЫЗОВ between
  // small words is news even where вызов is not.
  if (word.size() >= 2 && AllCapitals(word)) *out++ = '\x01';
  bool all_small = true;
  for (const char c : word) {
    all_small &= IsCyrillicSmall(c) && Byte(c) != kSmallYo;
    *out++ = kKeyLetter[Byte(c)];
  }
  *small = all_small;
  return out;
}

}  // namespace

void DeepCheck::KeysOfLine(std::string_view w) {
  line_key_ends_.clear();
  line_hashes_.clear();
  // The keys take at most the line and a marker a word.
  line_keys_.resize(w.size() + tokens_.size());
  char* const keys = line_keys_.data();
  char* out = keys;
  for (const Token& t : tokens_) {
    if (!t.cyrillic) continue;
    bool small = false;
    out = WriteKey(w.substr(t.first, t.end - t.first), out, &small);
    line_key_ends_.push_back(static_cast<std::size_t>(out - keys));
  }
  line_keys_.resize(static_cast<std::size_t>(out - keys));
  std::size_t first = 0;
  for (const std::size_t end : line_key_ends_) {
    line_hashes_.push_back(WordTable::HashOf(std::string_view(line_keys_).substr(first, end - first)));
    seen_.Prefetch(line_hashes_.back());
    first = end;
  }
}

DeepCheck::WordCounts& DeepCheck::Entry(std::size_t i) {
  const std::size_t first = i == 0 ? 0 : line_key_ends_[i - 1];
  const std::string_view key = std::string_view(line_keys_).substr(first, line_key_ends_[i] - first);
  return seen_.Find(key, line_hashes_[i], [&] {
    key_.assign(key);
    return WordCounts{.stem = &FormsOfKey()};
  });
}

DeepCheck::WordTable::Hash DeepCheck::WordTable::HashOf(std::string_view key) {
  const std::uint64_t hash = XXH3_64bits(key.data(), key.size());
  return {static_cast<std::uint32_t>(hash >> 32) | 1u, static_cast<std::size_t>(hash)};
}

template <typename Make>
DeepCheck::WordCounts& DeepCheck::WordTable::Find(std::string_view key, const Hash& hash, const Make& make) {
  if (!HasRoom(1)) MakeRoom(1);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash.home & mask;
  for (;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.tag == 0) break;
    if (slot.tag == hash.tag && slot.size == key.size() && KeyAt(slot) == key) return slot.counts;
  }
  WordCounts counts = make();
  Slot& slot = slots_[i];
  slot.tag = hash.tag;
  slot.size = static_cast<std::uint32_t>(key.size());
  if (key.size() > kInlineKey) {
    slot.key.offset = long_keys_.size();
    long_keys_.append(key);
  } else {
    std::copy(key.begin(), key.end(), slot.key.chars);
  }
  slot.counts = counts;
  ++used_;
  return slot.counts;
}

const DeepCheck::WordCounts* DeepCheck::WordTable::Lookup(std::string_view key) const {
  if (slots_.empty()) return nullptr;
  const Hash hash = HashOf(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash.home & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.tag == 0) return nullptr;
    if (slot.tag == hash.tag && slot.size == key.size() && KeyAt(slot) == key) return &slot.counts;
  }
}

std::string_view DeepCheck::WordTable::KeyOf(const WordCounts* counts) const {
  const auto* slot = reinterpret_cast<const Slot*>(reinterpret_cast<const char*>(counts) - offsetof(Slot, counts));
  return KeyAt(*slot);
}

void DeepCheck::WordTable::MakeRoom(std::size_t more) {
  std::size_t capacity = std::max<std::size_t>(1024, slots_.size());
  while (2 * (used_ + more) > capacity) capacity *= 2;
  if (capacity != slots_.size()) Grow(capacity);
}

void DeepCheck::WordTable::Grow(std::size_t capacity) {
  std::vector<Slot> slots(capacity);
  const std::size_t mask = capacity - 1;
  for (const Slot& slot : slots_) {
    if (slot.tag == 0) continue;
    std::size_t i = HashOf(KeyAt(slot)).home & mask;
    while (slots[i].tag != 0) i = (i + 1) & mask;
    slots[i] = slot;
  }
  slots_ = std::move(slots);
}

void DeepCheck::MakeRoom(std::size_t tokens) {
  if (seen_.HasRoom(tokens)) return;
  // The counts a trial noted are found again by their keys.
  std::vector<std::string> keys;
  for (const Noted& noted : journal_) keys.emplace_back(seen_.KeyOf(noted.counts));
  seen_.MakeRoom(tokens);
  for (std::size_t i = 0; i < journal_.size(); ++i) journal_[i].counts = seen_.Lookup(keys[i]);
}

DeepCheck::WordCounts& DeepCheck::See(std::size_t i) { return Counted(Entry(i)); }

DeepCheck::WordCounts& DeepCheck::Counted(WordCounts& counts) {
  if (trial_) journal_.push_back({&counts, counts.reported});
  if (++counts.seen == 1) ++counts.stem->seen;
  return counts;
}

void DeepCheck::Rollback() {
  for (auto it = journal_.rbegin(); it != journal_.rend(); ++it) {
    if (--it->counts->seen == 0) --it->counts->stem->seen;
    it->counts->reported = it->reported;
  }
  journal_.clear();
  trial_ = false;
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

bool DeepCheck::TextHas(std::string_view lower) const {
  WaitForCounts();
  std::string key(lower);
  for (char& c : key)
    if (Byte(c) == kSmallYo) c = kSmallE;
  const WordCounts* counts = seen_.Lookup(std::string_view(key));
  if (counts != nullptr && (counts->ahead > 0 || counts->ahead_modern > 0 || counts->seen > 0)) return true;
  return frequent_ && frequent_(key);
}

// The counting thread: takes CountAhead's batches in order and files them.
class DeepCheck::AheadCounter {
 public:
  explicit AheadCounter(DeepCheck* check) : thread_([this, check] { Work(check); }) {}
  ~AheadCounter() { Finish(); }

  // Hands the batch over; waits while kQueued others wait (the memory a
  // fast reader can fill stays small).
  void Add(AheadBatch&& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kQueued; });
    queue_.push_back(std::move(batch));
    changed_.notify_all();
  }
  // Ends the thread at once, with what it was handed unfiled (the check's
  // end: the counts are never read).
  void Abandon() {
    {
      std::lock_guard lock(mutex_);
      abandoned_ = true;
      queue_.clear();
    }
    Finish();
  }
  // Waits until every batch handed over is filed; the thread ends.
  void Finish() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
      changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  static constexpr std::size_t kQueued = 4;
  void Work(DeepCheck* check) {
    for (;;) {
      AheadBatch batch;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !queue_.empty() || finished_; });
        if (queue_.empty()) {
          if (abandoned_) return;
          break;
        }
        batch = std::move(queue_.front());
        queue_.pop_front();
        changed_.notify_all();
      }
      check->CountBatch(batch, /*ask=*/true);
    }
    check->AskPending(/*wait=*/true);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<AheadBatch> queue_;
  bool finished_ = false;
  bool abandoned_ = false;  // set before finished_, under the mutex
  std::thread thread_;  // last: it starts when the members it uses are made
};

DeepCheck::DeepCheck(Lexicon* lexicon, AcceptList* accept) : lexicon_(lexicon), accept_(accept) {}

DeepCheck::~DeepCheck() {
  // The counting thread uses members declared after ahead_ (destroyed first).
  if (ahead_ != nullptr) ahead_->Abandon();
}

void DeepCheck::CountAhead(std::string_view w, AheadCount view) {
  // The words are keyed here, filed in batches: a long text's on the
  // counting thread, while this one reads on.
  static constexpr std::size_t kBatchWords = 1 << 14;
  Tokens(w, &tokens_);
  const std::size_t at = batch_.keys.size();
  batch_.keys.resize(at + w.size() + tokens_.size());  // room as in KeysOfLine
  char* const keys = batch_.keys.data();
  char* out = keys + at;
  for (const Token& t : tokens_) {
    if (!t.cyrillic) continue;
    bool small = false;
    char* const key = out;
    out = WriteKey(w.substr(t.first, t.end - t.first), out, &small);
    const auto size = static_cast<std::size_t>(out - key);
    batch_.ends.push_back(static_cast<std::size_t>(out - keys));
    batch_.hashes.push_back(WordTable::HashOf(std::string_view(key, size)));
    batch_.marks.push_back(
        static_cast<std::uint8_t>(static_cast<std::uint8_t>(view) | (small && size >= 3 ? kAskLexicon : 0)));
  }
  batch_.keys.resize(static_cast<std::size_t>(out - keys));
  counted_ahead_ = true;
  if (batch_.ends.size() < kBatchWords) return;
  if (ahead_ == nullptr) ahead_ = std::make_unique<AheadCounter>(this);
  ahead_->Add(std::move(batch_));
  batch_ = AheadBatch();
}

void DeepCheck::CountBatch(const AheadBatch& batch, bool ask) {
  Lexicon* const lexicon = ask && lexicon_ != nullptr && lexicon_->ok() ? lexicon_ : nullptr;
  std::size_t first = 0;
  for (std::size_t i = 0; i < batch.ends.size(); ++i) {
    const std::string_view key = std::string_view(batch.keys).substr(first, batch.ends[i] - first);
    first = batch.ends[i];
    bool made = false;
    WordCounts& counts = seen_.Find(key, batch.hashes[i], [&] {
      made = true;
      key_.assign(key);
      return WordCounts{.stem = &FormsOfKey()};
    });
    const auto view = static_cast<AheadCount>(batch.marks[i] & ~kAskLexicon);
    if (view != AheadCount::kModern && ++counts.ahead == 1) ++counts.stem->ahead;
    if (view != AheadCount::kClassic && ++counts.ahead_modern == 1) ++counts.stem->ahead_modern;
    // The rules ask the lexicon about most words of small letters; its
    // answers are kept, and asked here they cost the check no time.
    if (made && lexicon != nullptr && (batch.marks[i] & kAskLexicon) != 0) pending_asks_.emplace_back(key);
  }
  if (lexicon != nullptr) AskPending(/*wait=*/false);
}

void DeepCheck::AskPending(bool wait) {
  // While the dictionary is still being read, the words wait and the
  // filing goes on.
  if (pending_asks_.empty() || (!wait && !lexicon_->AnswersAtOnce())) return;
  for (const std::string& word : pending_asks_) lexicon_->Knows(word);
  pending_asks_.clear();
}

void DeepCheck::FinishCounting() {
  if (ahead_ == nullptr && batch_.ends.empty()) return;
  if (ahead_ != nullptr) {
    if (!batch_.ends.empty()) ahead_->Add(std::move(batch_));
    ahead_->Finish();
    ahead_.reset();
  } else if (!batch_.ends.empty()) {
    CountBatch(batch_, /*ask=*/false);
  }
  batch_ = AheadBatch();
}

void DeepCheck::CountOnly(std::string_view w) {
  FinishCounting();
  Tokens(w, &tokens_);
  MakeRoom(tokens_.size());
  KeysOfLine(w);
  for (std::size_t i = 0; i < line_key_ends_.size(); ++i) See(i);
}

void DeepCheck::Check(std::string_view w, std::span<const std::pair<std::size_t, std::size_t>> listed,
                      std::vector<DeepHit>* out, std::vector<DeepDecision>* decisions) {
  FinishCounting();
  out->clear();
  std::vector<Token>& tokens = tokens_;
  Tokens(w, &tokens);
  MakeRoom(tokens.size());
  // The line's words are counted in their order before the rules run (which
  // count none), each as it stood at its place.
  KeysOfLine(w);
  seen_words_.clear();
  // Found (or made) first, their stems fetched, then counted.
  for (std::size_t i = 0; i < line_key_ends_.size(); ++i) {
    WordCounts& counts = Entry(i);
    __builtin_prefetch(counts.stem);
    seen_words_.push_back({&counts, false, 0});
  }
  for (SeenWord& seen : seen_words_) {
    WordCounts& counts = Counted(*seen.counts);
    seen.first_time = counts.seen == 1;
    if (!counted_ahead_) seen.stem_seen = counts.stem->seen;
  }
  std::size_t cyrillic_words = 0;
  const auto add = [&](FindingKind kind, std::size_t first, std::size_t end, std::string_view rule = {}) {
    out->push_back({kind, first, end, false, rule});
  };
  Lexicon* const lexicon = lexicon_ != nullptr && lexicon_->ok() ? lexicon_ : nullptr;
  if (decisions != nullptr) decisions->clear();
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    Word x{.w = w,
           .t = t,
           .word = w.substr(t.first, t.end - t.first),
           .prev = k > 0 ? &tokens[k - 1] : nullptr,
           .next = k + 1 < tokens.size() ? &tokens[k + 1] : nullptr,
           .tokens = tokens,
           .index = k,
           .lexicon = lexicon,
           .accept_lexicon = lexicon_,
           .accept = accept_,
           .check = this,
           .listed = listed,
           .every_place = every_place_,
           .lower = lower_,
           .scratch = scratch_};
    WordCounts* counts = nullptr;
    if (t.cyrillic) {
      const SeenWord& seen = seen_words_[cyrillic_words++];
      counts = seen.counts;
      x.first_time = seen.first_time;
      x.once = counted_ahead_ ? (trial_ ? counts->ahead_modern : counts->ahead) <= 1 : x.first_time;
      x.stem_forms = counted_ahead_ ? (trial_ ? counts->stem->ahead_modern : counts->stem->ahead) : seen.stem_seen;
      x.reported = counts->reported;
    }
    if (MarksMayBeAround(x)) {
      ApplyMarkRules(
          x, [&](const MarkRule& rule, std::size_t first, std::size_t end) { add(rule.kind, first, end, rule.name); },
          std::make_index_sequence<std::size(kMarkRules)>{});
    }
    // The first rule that takes the word decides it.
    ApplyWordRules(
        x,
        [&](const WordRule& rule, Verdict verdict) {
          if (decisions != nullptr) decisions->push_back({t.first, t.end, rule.name});
          if (verdict != Verdict::kFinding) return;
          if (rule.places == Places::kLater) {
            out->push_back({x.reported, t.first, t.end, true, rule.name});
          } else {
            add(rule.kind, t.first, t.end, rule.name);
            // Only what is decided at a word's first place is repeated at its later ones.
            if (every_place_ && rule.places == Places::kEvery) counts->reported = rule.kind;
          }
        },
        std::make_index_sequence<std::size(kWordRules)>{});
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
               IsCyrillic(w[i - 2]) && IsCyrillicSmall(w[i + 2]) && !MarkNamedByWordBefore(w, i)) {
      add(FindingKind::kLoneSpeck, i, i + 1);
    }
  }
}

bool IsDeliberateRepeat(std::string_view w, std::size_t first, std::size_t end) {
  bool comma = false;
  for (std::size_t i = first; i < end && i < w.size(); ++i) {
    // A bracket between: the second is a gloss of the first ("Добавить"
    // (добавить ниже)).
    if (IsSentenceEnd(w[i]) || w[i] == '(') return true;
    comma |= w[i] == ',';
  }
  // The word before the first or after the last, ignoring separators.
  std::size_t b = first;
  while (b < end && IsCyrillic(w[b])) ++b;
  const std::string_view head = w.substr(first, b - first);
  // A word of four letters or more, a comma, the same word again
  // (сообщений, сообщений об ошибке; Найти, Найти далее): a list of its
  // kinds. A slip doubles a word without a mark between; a capital after
  // the comma is a period read as one (подкачки, Раздел подкачки).
  if (comma && head.size() >= 4) {
    std::size_t second = w.find(',', first);
    while (second < end && !IsCyrillic(w[second])) ++second;
    if (second < end && w.substr(second, head.size()) == head) return true;
  }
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
  // Nor does it follow a preposition (в 0, на 0, для 0) or come before a
  // verb (0 станет, 0 очищается), a bracket (0 (или наоборот), 0 («не
  // ждать»)): the word after о names a thing. At a paragraph's start a 0
  // before a capital or a Latin letter numbers an item (0 Игнорировать,
  // 0 v1 равен).
  static constexpr auto kPrepositions = W1251("в во на к ко по за из у о об при для до от с со без через над под");
  const std::string lower_before_word = LowerCase(before);
  if (AnyInList(kPrepositions.view(), [&](std::string_view p) { return p == lower_before_word; })) return true;
  if (after == "(") return true;
  if (after.size() >= 5 && IsCyrillicSmall(after.back())) {
    static constexpr auto kVerbEndings = W1251("ет ёт ит ут ют ат ят ть ся");
    if (AnyInList(kVerbEndings.view(), [&](std::string_view e) { return after.size() > e.size() && after.ends_with(e); }))
      return true;
  }
  if (before.empty() && !after.empty() && (IsCyrillicCapital(after.front()) || IsLatin(after.front()))) return true;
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
