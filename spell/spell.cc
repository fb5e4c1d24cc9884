#include "spell/spell.h"

#include "spell/rules.h"
#include "support/cp1251.h"

namespace lumek {
namespace {

// Near-variants of КП(б); КП(б) itself is correct.
constexpr auto kKpO = W1251("КП(о)");
constexpr auto kKpSpaceO = W1251("КП (о)");
constexpr auto kKpSpaceB = W1251("КП (б)");
constexpr auto kKpCapB = W1251("КП(Б)");
constexpr auto kKpSpaceCapB = W1251("КП (Б)");
constexpr auto kNumberSign = W1251(" п/п ");
constexpr auto kRepeat = W1251("; Повтор ");

bool IsPunctuationRun(char c) {
  switch (c) {
    case '!': case '"': case '(': case ')': case '*': case '+': case ',': case '.':
    case '/': case ':': case ';': case '<': case '=': case '>': case '?': case '[':
    case '\\': case ']': case '^': case '{': case '|': case '}':
      return true;
    default:
      return false;
  }
}

bool IsRepeatSeparator(char c) {
  switch (c) {
    case ' ': case '!': case '"': case '(': case ')': case ',': case '.': case ':': case '?':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string MakeSearchLine(std::string_view working_line) {
  const std::string without_numbers = ReplaceAll(working_line, kNumberSign, " ");
  std::string out;
  out.reserve(without_numbers.size());
  for (std::size_t i = 0; i < without_numbers.size(); ++i) {
    if (!IsPunctuationRun(without_numbers[i])) {
      out.push_back(without_numbers[i]);
      continue;
    }
    out.push_back(' ');
    while (i + 1 < without_numbers.size() && IsPunctuationRun(without_numbers[i + 1])) ++i;
  }
  return out;
}

std::string FoldLine(std::string_view search_line) {
  std::string out(search_line);
  for (std::size_t i = 0; i + 1 < out.size(); ++i)
    if (IsCyrillicCapital(out[i]) && IsCyrillicSmall(out[i + 1])) out[i] = ToLower(out[i]);
  return out;
}

std::string HitContext(std::string_view searched, std::size_t position, int report_mode) {
  // 1-based walks over the searched line, as the report context is defined.
  const std::size_t n = searched.size();
  const auto letter = [&](std::size_t i) { return IsCyrillic(searched[i - 1]); };
  std::size_t s = position, e = position;
  const auto back = [&](bool letters) {
    while (s > 1 && letter(s - 1) == letters) --s;
  };
  const auto forward = [&](bool letters) {
    while (e < n && letter(e + 1) == letters) ++e;
  };
  back(true);
  forward(true);
  if (report_mode == 2) {
    back(false);
    back(true);
    forward(false);
    forward(true);
  }
  return std::string(searched.substr(s - 1, e - s + 1));
}

std::string FindRepeat(std::string_view line) {
  std::string w1, w2, w3;
  const std::size_t n = line.size();
  std::size_t i = 0;  // 0-based here
  while (i < n) {
    while (i < n && IsRepeatSeparator(line[i])) ++i;
    std::size_t j = i;
    while (j < n && IsCyrillic(line[j])) ++j;
    std::string w(line.substr(i, j - i));
    if (w.size() >= 2) w = LowerCase(w);
    if (!w3.empty() && !w.empty() && w3 == w && !IsCyrillicCapital(w3[0])) return w;
    if (!w3.empty() && w1 + " " + w2 == w3 + " " + w) return w3 + " " + w;
    w1 = std::move(w2);
    w2 = std::move(w3);
    w3 = std::move(w);
    i = j + 1;
  }
  return {};
}

LineChecker::LineChecker(std::string dictionary_folder, MessageSink on_failure)
    : dictionaries_(std::move(dictionary_folder), std::move(on_failure)) {}

bool LineChecker::ScanList(const PatternSet& list, std::string_view searched,
                           std::string_view given_line, bool first_only, int* result) {
  hits_.clear();
  list.FindHits(searched, first_only, &hits_);
  for (const PatternHit& hit : hits_) {
    problem_text_ += list.entries()[hit.entry];
    problem_text_ += ';';
    if (report_mode_ == 1 || report_mode_ == 2) {
      context_text_ += "; ";
      context_text_ += HitContext(searched, hit.position, report_mode_);
    } else if (report_mode_ == 3) {
      context_text_.assign(given_line);
    }
    if (first_only) {
      *result = static_cast<int>(hit.position);
      return true;
    }
  }
  return false;
}

int LineChecker::CheckLine(std::string_view line, int dictionary_level, int typo_count) {
  if (typo_count < 1) typo_count = 1;
  if (!dictionaries_.Load()) return kDictionaryFailure;
  problem_text_.clear();
  context_text_.clear();

  working_.assign(1, ' ');
  working_ += line;
  working_ += ' ';

  for (const std::string_view literal :
       {kKpO.view(), kKpSpaceO.view(), kKpSpaceB.view(), kKpCapB.view(), kKpSpaceCapB.view()}) {
    if (working_.find(literal) != std::string::npos) {
      problem_text_.append(literal);
      problem_text_ += ';';
    }
  }

  // An empty line leaves a working line of two blanks: the scan visits nothing.
  ApplyCharacterRules(
      working_, [this](std::string_view word) { return dictionaries_.AbbrContains(word); },
      &problem_text_);

  if (dictionary_level >= 2) {
    const bool first_only = typo_count == 1;
    int result = 0;
    search_ = MakeSearchLine(working_);
    if (ScanList(dictionaries_.Case(), search_, line, first_only, &result)) return result;
    folded_ = FoldLine(search_);
    if (check_repeats_) {
      const std::string repeat = FindRepeat(search_);
      if (!repeat.empty()) {
        problem_text_.append(kRepeat);
        problem_text_ += '"';
        problem_text_ += repeat;
        problem_text_ += "\" ";
      }
    }
    if (ScanList(dictionaries_.Fast(), folded_, line, first_only, &result)) return result;
    if (dictionary_level >= 3 && ScanList(dictionaries_.Main(), folded_, line, first_only, &result))
      return result;
    if (dictionary_level >= 4 && ScanList(dictionaries_.Adv(), folded_, line, first_only, &result))
      return result;
  }
  return problem_text_.empty() ? 0 : kProblemsFound;
}

}  // namespace lumek
