#include "bench/corpus.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string_view>
#include <utility>

#include "spell/dictionaries.h"
#include "support/cp1251.h"

namespace lumek::bench {
namespace {

// Each letter as often as its share of Russian text, roughly (per mille).
std::string Weighted(std::initializer_list<std::pair<std::string_view, int>> letters) {
  std::string out;
  for (const auto& [letter, weight] : letters) {
    for (int i = 0; i < weight; ++i) out += letter;
  }
  return out;
}

const std::string& Vowels() {
  static const std::string v = Weighted({{W1251("о").view(), 110}, {W1251("е").view(), 85},
                                         {W1251("а").view(), 80}, {W1251("и").view(), 74},
                                         {W1251("у").view(), 26}, {W1251("я").view(), 20},
                                         {W1251("ы").view(), 19}, {W1251("ю").view(), 6},
                                         {W1251("э").view(), 3}, {W1251("ё").view(), 2}});
  return v;
}

const std::string& Consonants() {
  static const std::string c = Weighted(
      {{W1251("н").view(), 67}, {W1251("т").view(), 63}, {W1251("с").view(), 55}, {W1251("р").view(), 47},
       {W1251("в").view(), 45}, {W1251("л").view(), 44}, {W1251("к").view(), 35}, {W1251("м").view(), 32},
       {W1251("д").view(), 30}, {W1251("п").view(), 28}, {W1251("г").view(), 17}, {W1251("з").view(), 16},
       {W1251("б").view(), 16}, {W1251("ч").view(), 14}, {W1251("й").view(), 12}, {W1251("х").view(), 10},
       {W1251("ж").view(), 9}, {W1251("ш").view(), 7}, {W1251("ц").view(), 5}, {W1251("щ").view(), 4},
       {W1251("ф").view(), 3}});
  return c;
}

constexpr auto kSoftSign = W1251("ь");
constexpr auto kHardSign = W1251("ъ");
// Latin letters that look like Cyrillic ones, at the same index.
constexpr auto kLookAlikeCyrillic = W1251("аеорсхАВЕКМНОРСТХ");
constexpr std::string_view kLookAlikeLatin = "aeopcxABEKMHOPCTX";

// The most frequent words of Russian text lead the vocabulary.
constexpr auto kCommonWords = W1251(
    "и в не на я быть он с что а по это она этот к но они мы как из у который то за свой весь год от так "
    "о для ты же все тот мочь вы человек такой его сказать только или еще бы себя один уже до время если "
    "сам когда другой вот говорить наш мой знать стать при чтобы дело жизнь кто первый очень два день ее "
    "новый рука даже во со раз где там под можно ну какой после их работа без самый потом надо хотеть ли "
    "слово идти большой должен место иметь ничто");

char Pick(Random& random, const std::string& pool) { return pool[random.Below(pool.size())]; }

std::string Capitalised(std::string s) {
  if (!s.empty()) s[0] = ToUpper(s[0]);
  return s;
}

}  // namespace

std::string WorkingLine(std::string_view line) {
  std::string out(1, ' ');
  out.append(line).push_back(' ');
  return out;
}

std::uint64_t Random::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Made-up words have no letter twice in a row, no soft sign after a vowel
// and no hard sign: the damage of the patterns makes exactly such bigrams,
// so the text meets a pattern about as rarely as real text meets a real
// typo list, mostly where one was planted.
std::string TextModel::MakeWord(Random& random) const {
  static constexpr int kSyllableWeights[] = {15, 35, 30, 15, 5};  // 1 to 5 syllables
  std::size_t roll = random.Below(100);
  int syllables = 1;
  for (int w : kSyllableWeights) {
    if (roll < static_cast<std::size_t>(w)) break;
    roll -= static_cast<std::size_t>(w);
    ++syllables;
  }
  std::string word;
  const auto add = [&](const std::string& pool) {
    char c;
    do {
      c = Pick(random, pool);
    } while (!word.empty() && word.back() == c);
    word += c;
  };
  for (int s = 0; s < syllables; ++s) {
    // One-letter words come from the common words only, as in real text.
    if (random.Percent(85) || syllables == 1) add(Consonants());
    if (random.Percent(10)) add(Consonants());
    add(Vowels());
    if (random.Percent(25)) {
      add(Consonants());
      if (random.Percent(6)) word += kSoftSign.view();
    }
  }
  return word;
}

// A word of the vocabulary; low indices far more often (roughly Zipf).
std::string TextModel::Word(Random& random) const {
  const double u = static_cast<double>(random.Next() >> 11) / 9007199254740992.0;
  auto index = static_cast<std::size_t>(std::exp(u * std::log(static_cast<double>(vocabulary_.size()) + 1.0)));
  if (index > 0) --index;
  if (index >= vocabulary_.size()) index = vocabulary_.size() - 1;
  return vocabulary_[index];
}

// A fragment of 4 to 7 letters around one damage of the word, with a blank
// before or after it when it reaches the word's start or end.
std::string TextModel::Damage(Random& random, const std::string& original) const {
  std::string word = original;
  std::size_t at = random.Below(word.size());
  const std::size_t kind = random.Below(3);
  if (kind == 1 && at + 1 < word.size()) {  // a hard sign read for a letter
    word[at + 1] = kHardSign.view()[0];
  } else if (kind == 2 && Vowels().find(word[at]) != std::string::npos) {  // a sign after a vowel
    word.insert(at + 1, 1, random.Percent(50) ? kSoftSign.view()[0] : kHardSign.view()[0]);
  } else {  // a letter doubled
    word.insert(at, 1, word[at]);
  }
  // A window of 4 to 7 letters that holds the damaged pair at, at + 1.
  const std::size_t length = 4 + random.Below(4);
  const std::size_t lowest = at + 2 >= length ? at + 2 - length : 0;
  const std::size_t from = lowest + random.Below(at - lowest + 1);
  std::string fragment = word.substr(from, length);
  if (from == 0 && random.Percent(30)) fragment.insert(0, 1, ' ');
  if (from + length >= word.size() && random.Percent(30)) fragment += ' ';
  return fragment;
}

TextModel::TextModel(std::uint64_t seed, const DictionarySizes& sizes) {
  Random random(seed);
  for (std::string_view rest = kCommonWords.view(); !rest.empty();) {
    const std::size_t blank = rest.find(' ');
    vocabulary_.emplace_back(rest.substr(0, blank));
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  }
  // Then made-up words, the shorter ones more frequent, as in real text.
  std::vector<std::pair<std::size_t, std::string>> made;
  while (made.size() < 60000) {
    std::string w = MakeWord(random);
    made.emplace_back(w.size() + random.Below(10), std::move(w));
  }
  std::stable_sort(made.begin(), made.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& entry : made) vocabulary_.push_back(std::move(entry.second));

  // Distinct ignoring case within one list; the same bytes may stand in
  // two lists, as in real dictionaries.
  const auto fill = [&](std::vector<std::string>* list, std::size_t count, auto make) {
    std::set<std::string> seen;
    while (list->size() < count) {
      std::string entry = make();
      if (TrimControl(entry).size() < 4) continue;
      if (seen.insert(LowerCase(entry)).second) list->push_back(std::move(entry));
    }
  };
  const auto damaged = [&] { return Damage(random, Word(random)); };
  fill(&dictionaries_.fast_list, sizes.fast_entries, damaged);
  fill(&dictionaries_.main_list, sizes.main_entries, damaged);
  fill(&dictionaries_.adv_list, sizes.adv_entries, damaged);
  fill(&dictionaries_.case_list, sizes.case_entries, [&] {
    std::string w = Word(random);
    if (random.Percent(50)) {
      // One Cyrillic letter written with its Latin look-alike.
      for (char& c : w) {
        const std::size_t k = kLookAlikeCyrillic.view().find(c);
        if (k != std::string_view::npos) {
          c = kLookAlikeLatin[k];
          return w;
        }
      }
    }
    return Capitalised(Damage(random, w)).insert(0, 1, ' ');
  });
  fill(&dictionaries_.abbr_list, sizes.abbr_entries, [&] {
    std::string w = Capitalised(Word(random));
    if (w.size() < 3) w += Word(random);
    const std::size_t from = 1 + random.Below(w.size() - 1);
    for (std::size_t i = from; i < w.size(); ++i) w[i] = ToUpper(w[i]);
    return w;
  });
}

bool TextModel::WriteDictionaries(const std::string& folder) const {
  const std::pair<const char*, const std::vector<std::string>*> files[] = {
      {kCaseFile, &dictionaries_.case_list}, {kFastFile, &dictionaries_.fast_list},
      {kMainFile, &dictionaries_.main_list}, {kAdvFile, &dictionaries_.adv_list},
      {kAbbrFile, &dictionaries_.abbr_list}};
  for (const auto& [name, list] : files) {
    std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
    for (const std::string& entry : *list) out << entry << "\r\n";
    if (!out) return false;
  }
  return true;
}

std::string TextModel::Paragraph(Random& random, std::size_t length, bool exact) const {
  const std::vector<std::string>* planted[] = {&dictionaries_.fast_list, &dictionaries_.main_list,
                                               &dictionaries_.adv_list};
  std::string out;
  while (out.size() < length) {
    const std::size_t words = 4 + random.Below(15);
    std::string previous;
    for (std::size_t i = 0; i < words; ++i) {
      std::string w;
      const std::size_t roll = random.Below(10000);
      if (roll < 20) {  // a known typo
        const std::vector<std::string>& list = *planted[random.Below(3)];
        w = std::string(TrimControl(list[random.Below(list.size())]));
      } else if (roll < 25 && !previous.empty()) {  // a word written twice
        w = previous;
      } else if (roll < 55) {  // a number or a year
        w = std::to_string(random.Percent(50) ? 1800 + random.Below(221) : random.Below(100));
      } else {
        // Grammar rarely puts a word twice in a row.
        do {
          w = Word(random);
        } while (w == previous);
      }
      previous = w;
      if (i == 0) w = Capitalised(std::move(w));
      if (random.Percent(2)) w.insert(0, 1, '"').push_back('"');
      if (random.Percent(1)) w.insert(0, 1, '(').push_back(')');
      out += w;
      if (i + 1 == words) break;
      const std::size_t gap = random.Below(100);
      out += gap < 8 ? ", " : gap < 10 ? " - " : " ";
    }
    const std::size_t end = random.Below(100);
    out += end < 85 ? ". " : end < 92 ? "! " : end < 97 ? "? " : "... ";
  }
  if (exact) {
    out.resize(length);
  } else {
    while (!out.empty() && out.back() == ' ') out.pop_back();
  }
  return out;
}

void TextModel::WriteCorpus(Random& random, std::size_t bytes, std::ostream& out) const {
  std::size_t written = 0;
  while (written < bytes) {
    const std::string line = Paragraph(random, 50 + random.Below(1451), false);
    out << line << "\r\n";
    written += line.size() + 2;
  }
}

}  // namespace lumek::bench
