#include "spell/finding.h"

#include "support/cp1251.h"

namespace lumek {
namespace {

struct KindInfo {
  std::string_view id;
  std::string_view message;  // Windows-1251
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

// Indexed by FindingKind.
constexpr std::array<KindInfo, kFindingKindCount> kKinds = {{
    {"kp-variant", kKp.view()},
    {"lone-character", kLone.view()},
    {"year-range", kYearRange.view()},
    {"percent-without-digit", kPercent.view()},
    {"digit-at-word-start", kDigitStart.view()},
    {"digit-inside-word", kDigitInside.view()},
    {"digit-at-word-end", kDigitEnd.view()},
    {"year-without-blank-and-dot", kYearBlankDot.view()},
    {"year-without-dot", kYearDot.view()},
    {"capital-inside-word", kCapital.view()},
    {"lone-quote", kLoneQuote.view()},
    {"latin-inside-cyrillic", kMixed.view()},
    {"roman-numeral-suffix", kRoman.view()},
    {"brackets", kBrackets.view()},
    {"odd-quotes", kQuotes.view()},
    {"repeat", kRepeat.view()},
    {"dictionary-case", kDictCase.view()},
    {"dictionary-fast", kDictFast.view()},
    {"dictionary-main", kDictMain.view()},
    {"dictionary-advanced", kDictAdv.view()},
    {"line-start", kLineStart.view()},
    {"line-end", kLineEnd.view()},
    {"extra-characters", kExtra.view()},
    {"number", kNumber.view()},
    {"zero", kZero.view()},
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

std::string_view KindMessage(FindingKind kind) {
  return kind < FindingKind::kCount ? Info(kind).message : std::string_view();
}

bool IsLineWide(FindingKind kind) { return kind == FindingKind::kBrackets || kind == FindingKind::kOddQuotes; }

bool IsRunCheck(FindingKind kind) { return kind >= FindingKind::kLineStart && kind < FindingKind::kCount; }

void RenderProblemText(std::span<const Finding> findings, std::string* out) {
  out->clear();
  for (const Finding& f : findings) {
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
    if (!IsDictionary(f.kind)) continue;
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
          if (run.kind == FindingKind::kExtraCharacters) text += run.fragment;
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

}  // namespace lumek
