#include "spell/lexicon.h"

#include <hunspell/hunspell.hxx>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "spell/slip_tables.h"
#include "support/cp1251.h"

namespace lumek {
namespace {

constexpr char kSmallE = static_cast<char>(0xE5);
constexpr char kSmallYoChar = static_cast<char>(kSmallYo);
constexpr char kCapitalE = static_cast<char>(0xC5);
constexpr char kCapitalYoChar = static_cast<char>(kCapitalYo);

// The slips a near miss undoes, over the small letters а..я (0..31) and ё (32).
struct SlipTable {
  LetterPairs ocr{};   // letters OCR confuses, both ways
  LetterPairs near{};  // neighbouring keys of the ЙЦУКЕН layout
  std::vector<std::pair<std::string, std::string>> two_for_one;  // OCR's reading of one letter as two
};

const SlipTable& Slips() {
  static const SlipTable table = [] {
    SlipTable t;
    // The pairs that reading rendered pages back showed (dict/build/generate.py).
    constexpr auto kPairs = W1251(
        "ин пн пи шщ ьъ ес вз лп оа ос ад нк ий цщ ци тг зэ жх кх бв бь уч ял лд "
        "ео еа мн ыь ъь пв юо хж ая дл кж шт вн аи тп оэ");
    MarkPairs(kPairs.view(), &t.ocr);
    MarkNeighbourKeys(&t.near);
    constexpr auto kSplits = W1251("пл м лл м ии ш пи ш ьл ы ио ю ги н хк ж ср ф п ри л ли тъ ть кл ю");
    t.two_for_one = ReadSplits(kSplits.view());
    return t;
  }();
  return table;
}

// hunspell keeps a table shared by all its instances, made by the first
// and freed by the last with a count that is no atomic: instances made or
// destroyed on two threads at once can leak it or free it twice. Every
// instance of this process is made and destroyed under this lock.
std::mutex& HunspellLifetimes() {
  static std::mutex lock;
  return lock;
}

std::unique_ptr<Hunspell> MakeHunspell(const std::string& aff, const std::string& dic) {
  const std::lock_guard lock(HunspellLifetimes());
  return std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
}

}  // namespace

Lexicon::Lexicon(std::string base) : base_(std::move(base)) {
  std::error_code ec;
  present_ = std::filesystem::exists(base_ + ".aff", ec) && std::filesystem::exists(base_ + ".dic", ec);
}

Lexicon::~Lexicon() {
  if (loading_.valid()) hunspell_ = loading_.get();
  const std::lock_guard lock(HunspellLifetimes());
  hunspell_.reset();
}

void Lexicon::SetAnswerCapacity(std::size_t answers) {
  known_ = AnswerCache(answers);
  near_misses_ = AnswerCache(answers);
  known_as_written_ = AnswerCache(answers);
}

Hunspell& Lexicon::Loaded() {
  if (!hunspell_) {
    // Loading takes about a tenth of a second: only a word that needs an
    // answer pays it.
    if (loading_.valid()) {
      hunspell_ = loading_.get();
    } else {
      hunspell_ = MakeHunspell(base_ + ".aff", base_ + ".dic");
    }
    const std::string& encoding = hunspell_->get_dict_encoding();
    utf8_ = encoding == "UTF-8" || encoding == "utf-8" || encoding == "UTF8";
    for (const std::string& word : added_words_) hunspell_->add(utf8_ ? Cp1251ToUtf8(word) : word);
    added_words_.clear();
  }
  return *hunspell_;
}

void Lexicon::LoadInBackground() {
  const std::lock_guard lock(mutex_);
  if (!present_ || hunspell_ || loading_.valid()) return;
  loading_ = std::async(std::launch::async, [aff = base_ + ".aff", dic = base_ + ".dic"] { return MakeHunspell(aff, dic); });
}

bool Lexicon::AnswersAtOnce() {
  const std::lock_guard lock(mutex_);
  return hunspell_ != nullptr || !loading_.valid() ||
         loading_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::size_t Lexicon::AddWords(const std::string& path) {
  const std::lock_guard lock(mutex_);
  if (!present_) return 0;
  std::ifstream in(path, std::ios::binary);
  std::size_t added = 0;
  for (std::string word; std::getline(in, word);) {
    if (!word.empty() && word.back() == '\r') word.pop_back();
    if (word.empty()) continue;
    forms_.AddRoot(word);
    if (hunspell_) {
      hunspell_->add(utf8_ ? Cp1251ToUtf8(word) : word);
    } else {
      added_words_.push_back(std::move(word));
    }
    ++added;
  }
  known_.Clear();
  known_as_written_.Clear();
  // A word added may be what made another a near miss.
  near_misses_.Clear();
  return added;
}

bool Lexicon::Ask(const std::string& cp1251) {
  Hunspell& h = Loaded();
  if (utf8_) return h.spell(Cp1251ToUtf8(cp1251));
  return h.spell(cp1251);
}

bool Lexicon::Knows(std::string_view word) {
  const std::lock_guard lock(mutex_);
  if (!present_ || word.empty() || word.size() > kLongestLexiconWord) return false;
  if (const bool* kept = known_.Find(word)) return *kept;
  std::string w(word);
  bool known = Ask(w);
  // ё written as е, or е as ё: try each е as ё, and every ё as е.
  for (std::size_t i = 0; !known && i < w.size(); ++i) {
    if (w[i] != kSmallE && w[i] != kCapitalE) continue;
    const char was = w[i];
    w[i] = was == kSmallE ? kSmallYoChar : kCapitalYoChar;
    known = Ask(w);
    w[i] = was;
  }
  if (!known && w.find_first_of(std::string{kSmallYoChar, kCapitalYoChar}) != std::string::npos) {
    for (char& c : w) {
      if (c == kSmallYoChar) c = kSmallE;
      if (c == kCapitalYoChar) c = kCapitalE;
    }
    known = Ask(w);
  }
  known_.Keep(word, known);
  return known;
}

bool Lexicon::KnowsAsWritten(std::string_view word) {
  const std::lock_guard lock(mutex_);
  if (!present_ || word.empty() || word.size() > kLongestLexiconWord) return false;
  if (const bool* kept = known_.Find(word)) return *kept;
  if (const bool* kept = known_as_written_.Find(word)) return *kept;
  scratch_.assign(word);
  const bool known = Ask(scratch_);
  known_as_written_.Keep(word, known);
  return known;
}

bool Lexicon::IsNearMiss(std::string_view word) {
  const std::lock_guard lock(mutex_);
  if (!present_ || word.size() > kLongestLexiconWord) return false;
  // Hundreds of questions to hunspell a word: the answer is kept, as a
  // server checking one paragraph a request meets the same words anew.
  if (const bool* kept = near_misses_.Find(word)) return *kept;
  scratch_.assign(word);
  const bool near = AskNearMiss(scratch_);
  near_misses_.Keep(word, near);
  return near;
}

bool Lexicon::AskNearMiss(const std::string& w) {
  if (!forms_read_) {
    forms_.Load(base_);
    forms_read_ = true;
  }
  // hunspell is asked only about a variant its dictionary can make.
  const auto known = [&](const std::string& v) { return !v.empty() && forms_.MayKnow(v) && Ask(v); };
  const SlipTable& slips = Slips();
  const auto small = [](char c) { return Byte(c) >= 0xE0 ? Byte(c) - 0xE0 : 32; };  // ё is 32
  std::string letters;
  for (int b = 0xE0; b <= 0xFF; ++b) letters.push_back(static_cast<char>(b));
  letters.push_back(kSmallYoChar);
  std::string v;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (!IsCyrillicSmall(w[i])) return false;
    // A letter added by a slip: a doubled one, or a key next to its
    // neighbour's.
    if ((i > 0 && (w[i] == w[i - 1] || slips.near[small(w[i - 1])][small(w[i])])) ||
        (i + 1 < w.size() && slips.near[small(w[i + 1])][small(w[i])])) {
      v = w;
      v.erase(i, 1);
      if (known(v)) return true;
    }
    if (i + 1 < w.size() && w[i] != w[i + 1]) {
      v = w;
      std::swap(v[i], v[i + 1]);
      if (known(v)) return true;
    }
    // A letter read or typed for another: an OCR pair or a neighbouring key.
    for (const char c : letters) {
      if (c == w[i] || !(slips.ocr[small(w[i])][small(c)] || slips.near[small(w[i])][small(c)])) continue;
      v = w;
      v[i] = c;
      if (known(v)) return true;
    }
  }
  // A letter left out.
  if (w.size() >= 3) {
    for (std::size_t i = 0; i <= w.size(); ++i) {
      for (const char c : letters) {
        v = w;
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), c);
        if (known(v)) return true;
      }
    }
  }
  for (const auto& [two, one] : slips.two_for_one) {
    for (std::size_t at = w.find(two); at != std::string::npos; at = w.find(two, at + 1)) {
      v = w;
      v.replace(at, two.size(), one);
      if (known(v)) return true;
    }
  }
  return false;
}

std::vector<std::string> Lexicon::Stems(std::string_view word) {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  if (!present_ || word.size() > kLongestLexiconWord) return out;
  const std::string w = LowerCase(word);
  for (const std::string& s : Loaded().stem(utf8_ ? Cp1251ToUtf8(w) : w))
    out.push_back(LowerCase(utf8_ ? Utf8ToCp1251(s) : s));
  return out;
}

std::vector<std::string> Lexicon::Suggest(std::string_view word) {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  if (!present_ || word.empty() || word.size() > kLongestLexiconWord) return out;
  const std::string w(word);
  for (const std::string& s : Loaded().suggest(utf8_ ? Cp1251ToUtf8(w) : w)) out.push_back(utf8_ ? Utf8ToCp1251(s) : s);
  return out;
}

}  // namespace lumek
