#include "spell/finding.h"

#include <algorithm>

#include "support/cp1251.h"

namespace lumek {
namespace {

struct KindInfo {
  std::string_view id;
  std::string_view message;      // Windows-1251
  std::string_view explanation;  // Windows-1251
};

constexpr auto kKp = W1251("Вариант КП(б)");
constexpr auto kLone = W1251("Одиночная буква");
constexpr auto kYearRange = W1251("Диапазон лет без тире");
constexpr auto kPercent = W1251("Нет цифры перед знаком процента");
constexpr auto kDigitStart = W1251("Цифра в начале слова");
constexpr auto kDigitInside = W1251("Цифра в середине слова");
constexpr auto kDigitEnd = W1251("Цифра в конце слова");
constexpr auto kYearBlankDot = W1251("Нет пробела и точки после года");
constexpr auto kYearDot = W1251("Нет точки после года");
constexpr auto kCapital = W1251("Заглавная буква внутри слова");
constexpr auto kLoneQuote = W1251("Одна кавычка");
constexpr auto kMixed = W1251("Смесь РусLatРус");
constexpr auto kRoman = W1251("Лишняя буква после римской");
constexpr auto kBrackets = W1251("Скобки");
constexpr auto kQuotes = W1251("Нечётное число кавычек");
constexpr auto kRepeat = W1251("Повтор");
constexpr auto kDictCase = W1251("Словарь: регистр");
constexpr auto kDictFast = W1251("Словарь: быстрый");
constexpr auto kDictMain = W1251("Словарь: основной");
constexpr auto kDictAdv = W1251("Словарь: расширенный");
constexpr auto kLineStart = W1251("Символ в начале");
constexpr auto kLineEnd = W1251("Символ в конце");
constexpr auto kExtra = W1251("Лишние символы");
constexpr auto kNumber = W1251("Число");
constexpr auto kZero = W1251("Ноль");
constexpr auto kUnknown = W1251("Нет в словаре");
constexpr auto kLatinLike = W1251("Латиница вместо кириллицы");
constexpr auto kCyrillicLike = W1251("Кириллица вместо латиницы");
constexpr auto kPeriodSmall = W1251("Точка перед строчной");
constexpr auto kSpeck = W1251("Лишний знак");
constexpr auto kCapitalsWord = W1251("Слово заглавными");
constexpr auto kDigitsLetters = W1251("Цифры среди букв");
constexpr auto kLatinFragment = W1251("Вероятно, латиница");
constexpr auto kStrayQuote = W1251("Лишняя кавычка");
constexpr auto kParagraphEnd = W1251("Запятая в конце абзаца");
constexpr auto kCommaCapital = W1251("Запятая перед заглавной");
constexpr auto kParagraphStart = W1251("Знак в начале абзаца");
constexpr auto kSentenceEndLost = W1251("Нет точки перед заглавной");
constexpr auto kSlipOfFrequent = W1251("Похоже на опечатку");
constexpr auto kLowConfidence = W1251("Неуверенно распознано");

// What each kind means, for readers without the program at hand.
constexpr auto kExplainKpVariant = W1251("Похоже на искажённое обозначение «КП(б)».");
constexpr auto kExplainLoneCharacter = W1251("Эта буква (или ноль) не бывает отдельным словом: вероятно, слово разорвано или символ распознан неверно.");
constexpr auto kExplainYearRange = W1251("Вероятно, тире между двумя годами распознано как ноль.");
constexpr auto kExplainPercentWithoutDigit = W1251("Перед знаком процента нет числа.");
constexpr auto kExplainDigitAtWordStart = W1251("Цифра в начале слова: вероятно, буква распознана как цифра.");
constexpr auto kExplainDigitInsideWord = W1251("Цифра внутри слова: вероятно, буква распознана как цифра (например, «0» вместо «о»).");
constexpr auto kExplainDigitAtWordEnd = W1251("Цифра в конце слова: вероятно, буква распознана как цифра.");
constexpr auto kExplainYearWithoutBlankAndDot = W1251("После года сокращение «г» написано слитно и без точки.");
constexpr auto kExplainYearWithoutDot = W1251("После сокращения «г» у года нет точки.");
constexpr auto kExplainCapitalInsideWord = W1251("Заглавная буква внутри слова, которого нет в списке сокращений.");
constexpr auto kExplainLoneQuote = W1251("Кавычка стоит отдельно между пробелами.");
constexpr auto kExplainLatinInsideCyrillic = W1251("Латинская буква внутри русского слова: вероятно, похожая буква другого алфавита.");
constexpr auto kExplainRomanNumeralSuffix = W1251("После римского числа через дефис стоит окончание.");
constexpr auto kExplainBrackets = W1251("Открывающих и закрывающих скобок этого вида в абзаце не поровну.");
constexpr auto kExplainOddQuotes = W1251("В абзаце нечётное число кавычек.");
constexpr auto kExplainRepeat = W1251("Слово или пара слов повторены подряд.");
constexpr auto kExplainDictionaryCase = W1251("Фрагмент из списка типичных ошибок распознавания и набора (список заглавных форм).");
constexpr auto kExplainDictionaryFast = W1251("Фрагмент из списка типичных ошибок распознавания и набора (быстрый список).");
constexpr auto kExplainDictionaryMain = W1251("Фрагмент из списка типичных ошибок распознавания и набора (основной список).");
constexpr auto kExplainDictionaryAdvanced = W1251("Фрагмент из списка типичных ошибок распознавания и набора (расширенный список).");
constexpr auto kExplainLineStart = W1251("Абзац начинается с символа, с которого предложение не начинается.");
constexpr auto kExplainLineEnd = W1251("Абзац кончается символом, которым предложение не кончается.");
constexpr auto kExplainExtraCharacters = W1251("Символы, которых нет среди разрешённых в настройках.");
constexpr auto kExplainNumber = W1251("Число в тексте, хотя числа в настройках не разрешены.");
constexpr auto kExplainZero = W1251("Ноль не после цифры: вероятно, буква «О» распознана как ноль.");
constexpr auto kExplainUnknownWord = W1251("Слова нет в словаре, а похожее слово есть: вероятно, буква распознана или набрана неверно.");
constexpr auto kExplainLatinLookalikeWord = W1251("Русское слово написано похожими латинскими буквами (например, «Ha» вместо «На»).");
constexpr auto kExplainLatinReadAsCyrillic = W1251("Слово заглавными русскими буквами, которого нет в словаре: вероятно, латинское слово или сокращение распознано русскими буквами.");
constexpr auto kExplainPeriodBeforeSmall = W1251("После точки внутри предложения идёт строчная буква: вероятно, точка лишняя или это запятая.");
constexpr auto kExplainCapitalsInsideLine = W1251("Слово написано заглавными буквами среди слов строчными: вероятно, регистр распознан неверно.");
constexpr auto kExplainLoneSpeck = W1251("Точка, запятая или апостроф стоит отдельно между словами: вероятно, соринка на странице.");
constexpr auto kExplainDigitsAmongLetters = W1251("В слове из русских букв стоят цифры: вероятно, буквы распознаны как цифры.");
constexpr auto kExplainLowConfidence = W1251("Распознающая программа не уверена в этом слове страницы (ниже порога --min-confidence): сверьте его со сканом.");
constexpr auto kExplainLatinFragmentRead = W1251("Отдельная буква «х» или короткое незнакомое слово с заглавной буквы внутри предложения: вероятно, латинская буква или слово распознаны русскими буквами.");
constexpr auto kExplainStrayQuote = W1251("Кавычка или апостроф перед словом, которые ничто не закрывает: вероятно, соринка на странице.");
constexpr auto kExplainParagraphEnd = W1251("Абзац кончается запятой: вероятно, точка в конце распознана как запятая.");
constexpr auto kExplainCommaBeforeCapital = W1251("Запятая перед словом с заглавной буквы, которым начинают предложение: вероятно, точка распознана как запятая.");
constexpr auto kExplainParagraphStart = W1251("Абзац начинается закрывающей скобкой или знаком препинания: вероятно, соринка на странице.");
constexpr auto kExplainSentenceEndLost = W1251("Слово, которым начинают предложение, идёт с заглавной буквы сразу после слова строчными: вероятно, точка между ними потеряна.");
constexpr auto kExplainSlipOfFrequentWord = W1251("Слово есть в словаре, но редкое и отличается одной опечаткой от частого слова, которое в тексте есть (например, «фал» и «файл»).");

// Indexed by FindingKind.
constexpr std::array<KindInfo, kFindingKindCount> kKinds = {{
    {"kp-variant", kKp.view(), kExplainKpVariant.view()},
    {"lone-character", kLone.view(), kExplainLoneCharacter.view()},
    {"year-range", kYearRange.view(), kExplainYearRange.view()},
    {"percent-without-digit", kPercent.view(), kExplainPercentWithoutDigit.view()},
    {"digit-at-word-start", kDigitStart.view(), kExplainDigitAtWordStart.view()},
    {"digit-inside-word", kDigitInside.view(), kExplainDigitInsideWord.view()},
    {"digit-at-word-end", kDigitEnd.view(), kExplainDigitAtWordEnd.view()},
    {"year-without-blank-and-dot", kYearBlankDot.view(), kExplainYearWithoutBlankAndDot.view()},
    {"year-without-dot", kYearDot.view(), kExplainYearWithoutDot.view()},
    {"capital-inside-word", kCapital.view(), kExplainCapitalInsideWord.view()},
    {"lone-quote", kLoneQuote.view(), kExplainLoneQuote.view()},
    {"latin-inside-cyrillic", kMixed.view(), kExplainLatinInsideCyrillic.view()},
    {"roman-numeral-suffix", kRoman.view(), kExplainRomanNumeralSuffix.view()},
    {"brackets", kBrackets.view(), kExplainBrackets.view()},
    {"odd-quotes", kQuotes.view(), kExplainOddQuotes.view()},
    {"repeat", kRepeat.view(), kExplainRepeat.view()},
    {"dictionary-case", kDictCase.view(), kExplainDictionaryCase.view()},
    {"dictionary-fast", kDictFast.view(), kExplainDictionaryFast.view()},
    {"dictionary-main", kDictMain.view(), kExplainDictionaryMain.view()},
    {"dictionary-advanced", kDictAdv.view(), kExplainDictionaryAdvanced.view()},
    {"line-start", kLineStart.view(), kExplainLineStart.view()},
    {"line-end", kLineEnd.view(), kExplainLineEnd.view()},
    {"extra-characters", kExtra.view(), kExplainExtraCharacters.view()},
    {"number", kNumber.view(), kExplainNumber.view()},
    {"zero", kZero.view(), kExplainZero.view()},
    {"unknown-word", kUnknown.view(), kExplainUnknownWord.view()},
    {"latin-lookalike-word", kLatinLike.view(), kExplainLatinLookalikeWord.view()},
    {"latin-read-as-cyrillic", kCyrillicLike.view(), kExplainLatinReadAsCyrillic.view()},
    {"period-before-small", kPeriodSmall.view(), kExplainPeriodBeforeSmall.view()},
    {"lone-speck", kSpeck.view(), kExplainLoneSpeck.view()},
    {"capitals-inside-line", kCapitalsWord.view(), kExplainCapitalsInsideLine.view()},
    {"digits-among-letters", kDigitsLetters.view(), kExplainDigitsAmongLetters.view()},
    {"latin-fragment-read-as-cyrillic", kLatinFragment.view(), kExplainLatinFragmentRead.view()},
    {"stray-quote", kStrayQuote.view(), kExplainStrayQuote.view()},
    {"paragraph-end", kParagraphEnd.view(), kExplainParagraphEnd.view()},
    {"comma-before-capital", kCommaCapital.view(), kExplainCommaBeforeCapital.view()},
    {"paragraph-start", kParagraphStart.view(), kExplainParagraphStart.view()},
    {"sentence-end-lost", kSentenceEndLost.view(), kExplainSentenceEndLost.view()},
    {"slip-of-frequent-word", kSlipOfFrequent.view(), kExplainSlipOfFrequentWord.view()},
    {"low-confidence", kLowConfidence.view(), kExplainLowConfidence.view()},
}};

// The classic texts around the fragments.
constexpr auto kZeroWord = W1251(" (ноль)");
constexpr auto kOneQuote = W1251(" одна кавычка;");
constexpr auto kBracketsWord = W1251(" скобки;");
constexpr auto kQuotesCount = W1251(" кавычки ");
constexpr auto kRepeatPrefix = W1251("; Повтор ");
constexpr auto kBeginForm = W1251("Символ в начале\t");
constexpr auto kEndForm = W1251("Символ в конце\t..");
constexpr auto kExtraForm = W1251("Лишние символы \"");
constexpr auto kNumberForm = W1251("Число ");
constexpr auto kZeroForm = W1251("Ноль \t");

const KindInfo& Info(FindingKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

bool IsDictionary(FindingKind kind) {
  return kind >= FindingKind::kDictionaryCase && kind <= FindingKind::kDictionaryAdvanced;
}

// The message, a blank, and the fragment quoted, as the quoting rules write.
void AppendQuoted(const Finding& f, std::string* out) {
  out->append(Info(f.kind).message);
  out->append(" \"");
  out->append(f.fragment);
  out->append("\";");
}

}  // namespace

std::string_view KindId(FindingKind kind) {
  return kind < FindingKind::kCount ? Info(kind).id : std::string_view();
}

FindingKind KindFromId(std::string_view id) {
  for (std::size_t i = 0; i < kFindingKindCount; ++i)
    if (kKinds[i].id == id) return static_cast<FindingKind>(i);
  return FindingKind::kCount;
}

std::string_view KindExplanation(FindingKind kind) {
  return kind < FindingKind::kCount ? Info(kind).explanation : std::string_view();
}

std::string_view KindMessage(FindingKind kind) {
  return kind < FindingKind::kCount ? Info(kind).message : std::string_view();
}

bool IsLineWide(FindingKind kind) { return kind == FindingKind::kBrackets || kind == FindingKind::kOddQuotes; }

bool IsRunCheck(FindingKind kind) { return kind >= FindingKind::kLineStart && kind <= FindingKind::kZero; }

bool IsDeep(FindingKind kind) { return kind >= FindingKind::kUnknownWord && kind < FindingKind::kLowConfidence; }

void RenderProblemText(std::span<const Finding> findings, std::string* out) {
  out->clear();
  AppendProblemText(findings, out);
}

void AppendProblemText(std::span<const Finding> findings, std::string* out) {
  for (const Finding& f : findings) {
    if (!f.classic) continue;
    switch (f.kind) {
      case FindingKind::kKpVariant:
      case FindingKind::kDictionaryCase:
      case FindingKind::kDictionaryFast:
      case FindingKind::kDictionaryMain:
      case FindingKind::kDictionaryAdvanced:
        out->append(f.fragment);
        out->push_back(';');
        break;
      case FindingKind::kLoneCharacter:
        out->append(" \"");
        out->append(f.fragment);
        if (f.fragment == "0") {
          out->append(kZeroWord.view());
        } else {
          out->append("\" ");
        }
        out->push_back(';');
        break;
      case FindingKind::kYearRange:
        out->append(f.fragment);
        break;
      case FindingKind::kPercentWithoutDigit:
        out->append(kPercent.view());
        out->push_back(';');
        break;
      case FindingKind::kDigitAtWordStart:
      case FindingKind::kDigitInsideWord:
      case FindingKind::kDigitAtWordEnd:
      case FindingKind::kYearWithoutBlankAndDot:
      case FindingKind::kYearWithoutDot:
      case FindingKind::kLatinInsideCyrillic:
      case FindingKind::kRomanNumeralSuffix:
      case FindingKind::kUnknownWord:
      case FindingKind::kLatinLookalikeWord:
      case FindingKind::kLatinReadAsCyrillic:
      case FindingKind::kPeriodBeforeSmall:
      case FindingKind::kLoneSpeck:
      case FindingKind::kCapitalsInsideLine:
      case FindingKind::kDigitsAmongLetters:
      case FindingKind::kLatinFragmentRead:
      case FindingKind::kStrayQuote:
      case FindingKind::kParagraphEnd:
      case FindingKind::kCommaBeforeCapital:
      case FindingKind::kParagraphStart:
      case FindingKind::kSentenceEndLost:
      case FindingKind::kSlipOfFrequentWord:
        AppendQuoted(f, out);
        break;
      case FindingKind::kCapitalInsideWord:
        out->append(" \"");
        out->append(f.fragment);
        out->append("\";");
        break;
      case FindingKind::kLoneQuote:
        out->append(kOneQuote.view());
        break;
      case FindingKind::kBrackets:
        out->append(f.fragment);
        out->append(kBracketsWord.view());
        break;
      case FindingKind::kOddQuotes:
        out->append(kQuotesCount.view());
        out->append(f.fragment);
        out->push_back(';');
        break;
      case FindingKind::kRepeat:
        out->append(kRepeatPrefix.view());
        out->push_back('"');
        out->append(f.fragment);
        out->append("\" ");
        break;
      default:
        break;  // the run's own checks have report lines of their own
    }
  }
}

void RenderContextText(std::span<const Finding> findings, int report_mode, std::string_view line, std::string* out) {
  out->clear();
  for (const Finding& f : findings) {
    if (!IsDictionary(f.kind) || !f.classic) continue;
    if (report_mode == 1 || report_mode == 2) {
      out->append("; ");
      out->append(f.context);
    } else if (report_mode == 3) {
      out->assign(line);  // once, however many hits: the line can be long
      return;
    }
  }
}

void RenderRunCheckLines(std::span<const Finding> findings, std::string_view line, std::vector<std::string>* out) {
  bool extra_written = false;
  for (const Finding& f : findings) {
    if (!f.classic) continue;
    std::string text;
    switch (f.kind) {
      case FindingKind::kLineStart:
        text = kBeginForm.str();
        text += f.fragment;
        text += "..";
        break;
      case FindingKind::kLineEnd:
        text = kEndForm.str();
        text += f.fragment;
        break;
      case FindingKind::kExtraCharacters:
        // All runs of the line in one report line, in line order.
        if (extra_written) continue;
        extra_written = true;
        text = kExtraForm.str();
        for (const Finding& run : findings)
          if (run.kind == FindingKind::kExtraCharacters && run.classic) text += run.fragment;
        text += "\"\t";
        text += line;
        break;
      case FindingKind::kNumber:
        text = kNumberForm.str();
        text += f.fragment;
        text += '\t';
        text += line;
        break;
      case FindingKind::kZero:
        text = kZeroForm.str();
        text += line;
        break;
      default:
        continue;
    }
    out->push_back(std::move(text));
  }
}

int KindRank(FindingKind kind) {
  switch (kind) {
    case FindingKind::kYearRange: return 0;
    case FindingKind::kLatinInsideCyrillic: return 1;
    case FindingKind::kLatinLookalikeWord: return 2;
    case FindingKind::kDigitAtWordStart:
    case FindingKind::kDigitInsideWord:
    case FindingKind::kDigitAtWordEnd: return 3;
    case FindingKind::kYearWithoutBlankAndDot:
    case FindingKind::kYearWithoutDot: return 4;
    case FindingKind::kRomanNumeralSuffix: return 5;
    case FindingKind::kKpVariant: return 6;
    case FindingKind::kDictionaryCase:
    case FindingKind::kDictionaryFast:
    case FindingKind::kDictionaryMain:
    case FindingKind::kDictionaryAdvanced: return 7;
    case FindingKind::kRepeat: return 8;
    case FindingKind::kCapitalInsideWord: return 9;
    case FindingKind::kLatinReadAsCyrillic:
    case FindingKind::kDigitsAmongLetters:
    case FindingKind::kLatinFragmentRead:
    case FindingKind::kUnknownWord:
    case FindingKind::kCapitalsInsideLine:
    case FindingKind::kPeriodBeforeSmall:
    case FindingKind::kLoneSpeck:
    case FindingKind::kStrayQuote:
    case FindingKind::kParagraphEnd:
    case FindingKind::kCommaBeforeCapital:
    case FindingKind::kParagraphStart:
    case FindingKind::kSentenceEndLost:
    case FindingKind::kSlipOfFrequentWord: return 10;
    case FindingKind::kLoneCharacter:
    case FindingKind::kLoneQuote:
    case FindingKind::kPercentWithoutDigit: return 11;
    case FindingKind::kExtraCharacters: return 12;
    case FindingKind::kNumber:
    case FindingKind::kZero:
    case FindingKind::kLowConfidence: return 13;  // any damage found in the word names it
    default: return 14;  // the line's ends, brackets and quotes: never merged
  }
}

namespace {

// Findings about the line rather than a place in it keep apart: brackets
// and quotes have no place, and the line's ends quote its first or last
// ten characters, which would swallow the damage there.
bool Merges(const Finding& f) {
  return f.column > 0 && f.kind != FindingKind::kLineStart && f.kind != FindingKind::kLineEnd;
}

std::uint64_t Bit(FindingKind kind) { return std::uint64_t{1} << static_cast<unsigned>(kind); }

}  // namespace

void MergeOverlapping(Findings* findings) {
  Findings& all = *findings;
  // The order sorted as small keys, so that each finding (with its texts)
  // moves once: placed findings by column, then those about the whole
  // line; at one column the checker's order (the index breaks ties).
  struct Key {
    std::int64_t column;  // placed findings first; the rest after every column
    std::size_t index;
  };
  std::vector<Key> order(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    order[i] = {all[i].column > 0 ? all[i].column : std::int64_t{1} << 40, i};
  }
  std::sort(order.begin(), order.end(), [](const Key& a, const Key& b) {
    return a.column != b.column ? a.column < b.column : a.index < b.index;
  });
  Findings out;
  out.reserve(all.size());
  int group_end = 0;  // one past the last column of out.back(), when it merges
  for (const Key& key : order) {
    Finding& f = all[key.index];
    const int end = f.column + std::max(f.length, 1);
    if (!Merges(f) || out.empty() || !Merges(out.back()) || f.column >= group_end) {
      if (Merges(f)) group_end = end;
      out.push_back(std::move(f));
      continue;
    }
    Finding& g = out.back();
    const std::uint64_t kinds = g.also | Bit(g.kind) | f.also | Bit(f.kind);
    const bool classic = g.classic || f.classic;
    const int column = std::min(g.column, f.column);
    group_end = std::max(group_end, end);
    // The replacements of the kind that names the damage, else the other's.
    if (KindRank(f.kind) < KindRank(g.kind)) {
      if (f.replacements.empty()) f.replacements = std::move(g.replacements);
      g = std::move(f);
    } else if (g.replacements.empty()) {
      g.replacements = std::move(f.replacements);
    }
    g.also = kinds & ~Bit(g.kind);
    g.classic = classic;
    g.column = column;
    g.length = group_end - column;
  }
  // A finding of zero length keeps it when nothing merged into it.
  all = std::move(out);
}

std::vector<FindingKind> KindsOf(const Finding& finding) {
  std::vector<FindingKind> kinds;
  const std::uint64_t all = finding.also | Bit(finding.kind);
  for (std::size_t k = 0; k < kFindingKindCount; ++k)
    if ((all >> k) & 1) kinds.push_back(static_cast<FindingKind>(k));
  return kinds;
}

int SeriesIndex::Assign(const Finding& finding, std::int64_t line_no) {
  std::string key(1, static_cast<char>(finding.kind));
  key.reserve(finding.fragment.size() + 1);
  for (const char c : finding.fragment) {
    const char small = ToLower(c);
    key.push_back(Byte(small) == kSmallYo ? static_cast<char>(0xE5) : small);  // ё as е
  }
  auto [it, added] = ids_.try_emplace(std::move(key), static_cast<int>(series_.size()) + 1);
  if (added) {
    Series& s = series_.emplace_back();
    s.id = it->second;
    s.kind = finding.kind;
    s.fragment = finding.fragment;
    s.line = line_no;
    s.column = finding.column;
    s.length = finding.length;
  }
  Series& s = series_[static_cast<std::size_t>(it->second - 1)];
  ++s.count;
  return s.id;
}

}  // namespace lumek
