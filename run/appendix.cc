#include "run/appendix.h"

#include <algorithm>

namespace lumek {
namespace {

constexpr auto kHyphenHeader = W1251("Слова с дефисом:");
constexpr auto kHyphenFirst = W1251("Дефис в начале \"");
constexpr auto kTwoHyphens = W1251("Два дефиса \"");
constexpr auto kLikeHeader = W1251("Похожие слова:");
constexpr auto kLatinHeader = W1251("Слова с латинскими буквами");
constexpr auto kCapitalHeader = W1251("Слова с большой буквы");
constexpr auto kOnceHeader = W1251("Слова встречаются по одному разу");
constexpr auto kCharsHeader = W1251("Набор символов документа:");
constexpr auto kNone = W1251("(нет)");

// The look-alike letters in the order they are tried, and what each is
// exchanged for.
constexpr auto kLookAlike = W1251("щшъьсе");
constexpr auto kPartners = W1251("шщьъес");
// Longer words are not searched for look-alike variants.
constexpr std::size_t kMaxLookAlikeWord = 64;

// A double quote, the word, a double quote, TAB, `second`.
std::string PairLine(std::string_view prefix, std::string_view word, std::string_view second) {
  std::string line(prefix);
  line += word;
  line += "\"\t";
  line += second;
  return line;
}

bool WriteHyphenSection(const SortedWordList& long_words, ReportWriter* report) {
  bool any = false;
  for (const std::string& w : long_words) {
    if (w.find('-') == std::string::npos) continue;
    if (w.front() == '-') {
      report->Line(PairLine(kHyphenFirst.view(), w, w));
      any = true;
    }
    if (std::count(w.begin(), w.end(), '-') > 1) {
      report->Line(PairLine(kTwoHyphens.view(), w, w));
      any = true;
    }
    std::string joined;
    std::copy_if(w.begin(), w.end(), std::back_inserter(joined), [](char c) { return c != '-'; });
    if (long_words.Contains(joined)) {
      report->Line(PairLine("\"", w, joined));
      any = true;
    }
    if (!report->status().ok()) return false;
  }
  if (!any) report->Line(kNone.view());
  return report->status().ok();
}

bool WriteList(std::string_view header, const SortedWordList& list, ReportWriter* report) {
  report->Line("");
  report->Line(header);
  for (const std::string& w : list) {
    if (!report->Line(w)) return false;
  }
  if (list.empty()) report->Line(kNone.view());
  return report->status().ok();
}

}  // namespace

std::vector<std::pair<std::string, std::string>> LookAlikePairs(const SortedWordList& long_words) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string variant;
  for (const std::string& w : long_words) {
    // Each variant costs a look-up as long as the word: a longer word
    // (no word of a language) would make the search grow with the square
    // of its length.
    if (w.size() > kMaxLookAlikeWord) continue;
    for (std::size_t k = 0; k < kLookAlike.size; ++k) {
      const char letter = kLookAlike.data[k];
      for (std::size_t at = w.find(letter); at != std::string::npos; at = w.find(letter, at + 1)) {
        variant = w;
        variant[at] = kPartners.data[k];
        if (long_words.Contains(variant)) pairs.emplace_back(w, variant);
      }
    }
  }
  return pairs;
}

bool WriteAppendix(const RunWordLists& lists, const RunOptions& options, ReportWriter* report,
                   const std::function<void()>& on_dictionary) {
  if (options.list_hyphens) {
    report->Line("");
    report->Line(kHyphenHeader.view());
    if (on_dictionary) on_dictionary();
    if (!WriteHyphenSection(lists.long_words, report)) return false;
  } else if (on_dictionary) {
    on_dictionary();
  }
  if (options.list_look_alikes) {
    report->Line("");
    report->Line(kLikeHeader.view());
    const auto pairs = LookAlikePairs(lists.long_words);
    for (const auto& [word, variant] : pairs) {
      if (!report->Line(PairLine("\"", word, variant))) return false;
    }
    if (pairs.empty()) report->Line(kNone.view());
  }
  if (options.list_latin && !WriteList(kLatinHeader.view(), lists.latin_words, report)) return false;
  if (options.list_capital && !WriteList(kCapitalHeader.view(), lists.capital_words, report)) return false;
  if (options.list_once && !WriteList(kOnceHeader.view(), lists.once_words, report)) return false;
  report->Line(kCharsHeader.view());
  report->Text(lists.document_chars.Members());
  return report->status().ok();
}

std::vector<AppendixEntry> AppendixEntries(const RunWordLists& lists, const RunOptions& options) {
  std::vector<AppendixEntry> entries;
  const auto add = [&](const char* section, const std::string& word, const std::string& other) {
    AppendixEntry e{section, word, other};
    if (auto it = lists.seen.find(LowerCase(word)); it != lists.seen.end()) {
      e.first_line = it->second.first_line;
      e.count = it->second.count;
    }
    entries.push_back(std::move(e));
  };
  if (options.list_hyphens) {
    for (const std::string& w : lists.long_words) {
      if (w.find('-') == std::string::npos) continue;
      if (w.front() == '-') add("hyphen-first", w, {});
      if (std::count(w.begin(), w.end(), '-') > 1) add("two-hyphens", w, {});
      std::string joined;
      std::copy_if(w.begin(), w.end(), std::back_inserter(joined), [](char c) { return c != '-'; });
      if (lists.long_words.Contains(joined)) add("hyphen-pair", w, joined);
    }
  }
  if (options.list_look_alikes) {
    for (const auto& [word, variant] : LookAlikePairs(lists.long_words)) add("look-alike", word, variant);
  }
  if (options.list_latin) {
    for (const std::string& w : lists.latin_words) add("latin", w, {});
  }
  if (options.list_capital) {
    for (const std::string& w : lists.capital_words) add("capital", w, {});
  }
  if (options.list_once) {
    for (const std::string& w : lists.once_words) add("once", w, {});
  }
  return entries;
}

}  // namespace lumek
