#include "spell/suggest.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include "spell/latin_channel.h"
#include "spell/lexicon.h"
#include "spell/slip_tables.h"
#include "support/cp1251.h"
#include "support/messages.h"

namespace lumek {
namespace {

constexpr char kSmallE = static_cast<char>(0xE5);
constexpr char kEnDash = static_cast<char>(0x96);
constexpr char kEmDash = static_cast<char>(0x97);
// Words longer than this get no edits: their variants would cost the
// square of their length, and damage that long is rarely one slip.
constexpr std::size_t kLongestEdited = 30;
// How much a word's frequency weighs against the damage that makes it.
constexpr double kFrequencyWeight = 0.3;
// The worst score (cost less the frequency's weight) of a replacement
// guessed for an unknown word from slips: a likely slip (cost 1.0) gives
// any known word, a less likely one only a word the model has met often.
constexpr double kMaxGuessScore = 1.0;

bool IsWordByte(char c) { return IsCyrillic(c) || IsLatin(c) || IsDigit(c); }

// The word's case given to a candidate in small letters: capitals only
// (two letters or more), a capital first letter, or as it is.
std::string Recase(std::string_view small, std::string_view original) {
  int letters = 0, capitals = 0;
  for (const char c : original) {
    if (IsCyrillic(c) || IsLatin(c)) {
      ++letters;
      if (IsCyrillicCapital(c) || (c >= 'A' && c <= 'Z')) ++capitals;
    }
  }
  std::string out(small);
  if (letters >= 2 && capitals == letters) {
    for (char& c : out) c = ToUpper(c);
  } else if (!original.empty() && (IsCyrillicCapital(original[0]) || (original[0] >= 'A' && original[0] <= 'Z'))) {
    if (!out.empty()) out[0] = ToUpper(out[0]);
  }
  return out;
}

// The tables of the slips undone, over the small letters а..я (0..31) and ё (32).
struct Slips {
  LetterPairs ocr{};    // letters OCR confuses, both ways
  LetterPairs near{};   // neighbouring keys of the ЙЦУКЕН layout
  LetterPairs sound{};  // letters a writer confuses by their sound
  std::vector<std::pair<std::string, std::string>> two_for_one;  // (read, right)
  std::string letters;                                           // а..я, ё
};

int Index(char c) { return SlipIndex(c); }

const Slips& SlipTables() {
  static const Slips table = [] {
    Slips t;
    constexpr auto kPairs = W1251(
        "ин пн пи шщ ьъ ес вз лп оа ос ад нк ий цщ ци тг зэ жх кх бв бь уч ял лд "
        "ео еа мн ыь ъь пв юо хж ая дл кж шт вн аи тп оэ ли кю иш иц ия лз ко ио");
    MarkPairs(kPairs.view(), &t.ocr);
    constexpr auto kSound = W1251("зс бп вф гк дт жш еи оа ая ёо");
    MarkPairs(kSound.view(), &t.sound);
    MarkNeighbourKeys(&t.near);
    // What OCR reads for one letter (or two), then the letter(s).
    constexpr auto kSplits = W1251(
        "пл м лл м ии ш пи ш ьл ы ьі ы ио ю кл ю ги н хк ж ср ф п ри л ли тъ ть гп т ки ю кн ю ци ш цн ш "
        "лн ш жи ю ик ш иц щ иг ш зц щ");
    t.two_for_one = ReadSplits(kSplits.view());
    for (int b = 0xE0; b <= 0xFF; ++b) t.letters.push_back(static_cast<char>(b));
    return t;
  }();
  return table;
}

// The Cyrillic letters a Latin letter inside a Cyrillic word stands for,
// the likeliest first; empty when it looks like none.
std::string_view CyrillicFor(char c) {
  static const auto table = [] {
    std::array<std::string, 128> t;
    constexpr auto kMap = W1251(
        "AА BВ CС EЕ HН KК MМ OО PР TТ XХ YУ aа cс eе oо pр xх yу kк mтм nпн uи rг bьв hн");
    const std::string_view map = kMap.view();
    for (std::size_t i = 0; i < map.size();) {
      const std::size_t blank = std::min(map.find(' ', i), map.size());
      t[static_cast<unsigned char>(map[i])] = std::string(map.substr(i + 1, blank - i - 1));
      i = blank + 1;
    }
    return t;
  }();
  return Byte(c) < 128 ? std::string_view(table[Byte(c)]) : std::string_view();
}

// The letters OCR reads as a digit (small; capitals are made by Recase).
std::string_view LettersForDigit(char d) {
  static const auto table = [] {
    std::array<std::string, 10> t;
    constexpr auto kMap = W1251("0о 1ли 2з 3зэ 4ч 5б 6б 7т 8в 9д");
    const std::string_view map = kMap.view();
    for (std::size_t i = 0; i < map.size();) {
      const std::size_t blank = std::min(map.find(' ', i), map.size());
      t[static_cast<std::size_t>(map[i] - '0')] = std::string(map.substr(i + 1, blank - i - 1));
      i = blank + 1;
    }
    return t;
  }();
  return IsDigit(d) ? std::string_view(table[static_cast<std::size_t>(d - '0')]) : std::string_view();
}

// The Latin letter a Cyrillic capital or small letter looks like; 0: none.
char LatinFor(char c) {
  constexpr auto kFrom = W1251("АВСЕНКМОРТХУасеорхук");
  constexpr std::string_view kTo = "ABCEHKMOPTXYaceopxyk";
  const std::size_t at = kFrom.view().find(c);
  return at == std::string_view::npos ? '\0' : kTo[at];
}

// Every reading of a word with its look-alike letters and digits put back
// into Cyrillic (at most `limit`), with how many letters changed.
void CyrillicReadings(std::string_view word, std::size_t limit, std::vector<std::string>* out) {
  out->assign(1, std::string());
  for (const char c : word) {
    std::string_view options;
    std::string upper;
    if (IsLatin(c)) {
      options = CyrillicFor(c);
    } else if (IsDigit(c)) {
      options = LettersForDigit(c);
    }
    if (options.empty()) {
      for (std::string& s : *out) s.push_back(c);
      continue;
    }
    std::vector<std::string> next;
    for (const std::string& s : *out)
      for (const char o : options)
        if (next.size() < limit) next.push_back(s + o);
    *out = std::move(next);
  }
}

// The Latin letters a Cyrillic letter (or a digit) can be OCR's reading of,
// in small letters; a capital's options follow it as capitals.
const std::array<std::vector<std::string>, 256>& LatinOptions() {
  static const auto table = [] {
    std::array<std::vector<std::string>, 256> t;
    constexpr auto kSmall = W1251(
        "а:a,d б:b,t в:b г:r д:d,g е:e ё:e,t з:s,z и:u,n,li,t й:u,t,i к:k л:l м:m,rn,w,n,v н:h,n о:o п:n,h,ll "
        "р:p с:c т:t,m,r у:y,v ф:f,t х:x ц:u ш:w,ni,m ъ:b ы:bl ь:b ю:io,o і:i");
    constexpr auto kCapital = W1251(
        "А:A Б:B,D,e В:B,R,h Г:F,L,I Д:D Е:E,F,L Ё:f З:S И:N,U,I,i,Li Й:U К:K,R,k Л:L М:M,W,N,Li Н:H,N,h "
        "О:O,D,Q,U,ID П:N,P,I Р:P,F С:C,G Т:T,I,L У:Y,V,U,S Ф:F Х:X Ц:U,LL,L Ш:W,ID,Li,t,i Ь:b Ъ:b Ю:IO Я:fl");
    // Digits keep their case-free options: OCR of a Latin name reads them
    // for letters of either case.
    constexpr auto kDigits = W1251("0:o,O,D 1:l,i,I,f 2:z 4:d 5:s,S 9:g");
    for (const std::string_view map : {kSmall.view(), kCapital.view(), kDigits.view()}) {
      for (std::size_t i = 0; i < map.size();) {
        const std::size_t blank = std::min(map.find(' ', i), map.size());
        const unsigned char key = Byte(map[i]);
        std::string_view rest = map.substr(i + 2, blank - i - 2);
        while (!rest.empty()) {
          const std::size_t comma = rest.find(',');
          t[key].emplace_back(rest.substr(0, comma));
          rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        i = blank + 1;
      }
    }
    for (char c = 'A'; c <= 'Z'; ++c) t[Byte(c)] = {std::string(1, c)};
    for (char c = 'a'; c <= 'z'; ++c) t[Byte(c)] = {std::string(1, c)};
    return t;
  }();
  return table;
}

// Letters changed, added or left out between two words (Levenshtein).
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

bool AllCyrillic(std::string_view w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return IsCyrillic(c); });
}

// Whether the word that starts at byte `b` of the line begins a sentence:
// it opens the line, or only blanks, quotes, brackets and dashes stand
// between it and the end of a sentence before it.
bool StartsSentence(std::string_view line, std::size_t b) {
  constexpr auto kOpening = W1251(" \"'([«„“-–—");
  constexpr auto kEnds = W1251(".!?:;…");
  while (b > 0 && kOpening.view().find(line[b - 1]) != std::string_view::npos) --b;
  if (b == 0) return true;
  if (kEnds.view().find(line[b - 1]) == std::string_view::npos) return false;
  // An initial (Робертом К. Уэа) ends no sentence.
  return !(line[b - 1] == '.' && b >= 2 && IsCyrillicCapital(line[b - 2]) && (b == 2 || !IsWordByte(line[b - 3])));
}

// Whether the small forms of every letter of a word in capitals look like
// the capitals (В в, К к, О о), so that OCR may have read it in capitals
// when it was written small; А а, Б б, Е е, Ё ё, Р р and У у differ.
// A single capital is left alone: a name (языка С) as often as a
// preposition.
bool CapitalsLookSmall(std::string_view word) {
  if (word.size() < 2) return false;
  constexpr auto kDiffer = W1251("АБЕЁРУ");
  return std::none_of(word.begin(), word.end(),
                      [&](char c) { return kDiffer.view().find(c) != std::string_view::npos; });
}

// Whether a word is one of those that follow the preposition о almost only
// there (о том, о чём, о нём).
bool FollowsO(std::string_view small) {
  constexpr auto kWords = W1251(" том чем чём нем нём ней них нас вас себе всем всём этом этой каждом ");
  return !small.empty() && kWords.view().find(" " + std::string(small) + " ") != std::string_view::npos;
}

struct Ranked {
  std::size_t begin = 0, end = 0;  // 0-based bytes of the line
  std::string text;
  double score = 0;
};

}  // namespace

Status ParseCorrections(std::string_view text, std::string_view name, std::vector<Correction>* out) {
  std::vector<Correction> rows;
  std::size_t line_no = 0;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    std::string fault;
    if (tab == std::string_view::npos) {
      fault = msg::kCorrectionNoTab.str();
    } else if (tab == 0) {
      fault = msg::kCorrectionNoFragment.str();
    } else if (line.find('\t', tab + 1) != std::string_view::npos) {
      fault = msg::kCorrectionTwoTabs.str();
    }
    if (!fault.empty()) {
      out->clear();
      return Status::Error(msg::kCorrectionsFaulty.str() + "\"" + std::string(name) + "\"" +
                           msg::kCorrectionsLine.str() + std::to_string(line_no) + ": " + fault);
    }
    rows.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
  }
  *out = std::move(rows);
  return Status::Ok();
}

Status SuggestData::Load(const std::string& folder) {
  counts_.clear();
  corrections_.clear();
  latin_.assign(1, LatinNode{});
  count_slots_.clear();
  const auto read = [](const std::string& path, std::string* bytes, bool* present) {
    std::ifstream in(path, std::ios::binary);
    *present = static_cast<bool>(in);
    if (!in) return true;
    std::ostringstream s;
    s << in.rdbuf();
    *bytes = std::move(s).str();
    return !in.bad();
  };
  std::string bytes;
  bool present = false;
  const std::string corrections_path = folder + std::string(kCorrectionsFileName);
  if (!read(corrections_path, &bytes, &present))
    return Status::Error(msg::kCannotReadFile.str() + "\"" + corrections_path + "\"");
  if (present) {
    std::vector<Correction> rows;
    if (Status s = ParseCorrections(bytes, std::string(kCorrectionsFileName), &rows); !s.ok()) return s;
    SetCorrections(rows);
  }
  const std::string frequency_path = folder + std::string(kFrequencyFileName);
  bytes.clear();
  if (!read(frequency_path, &bytes, &present))
    return Status::Error(msg::kCannotReadFile.str() + "\"" + frequency_path + "\"");
  std::string_view text = bytes;
  std::size_t line_no = 0;
  counts_.reserve(bytes.size() / 12);
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::size_t tab = line.find('\t');
    std::int64_t count = 0;
    bool number = tab != std::string_view::npos && tab > 0 && tab + 1 < line.size();
    for (std::size_t i = tab + 1; number && i < line.size(); ++i) {
      number = IsDigit(line[i]) && count < (std::int64_t{1} << 50);
      count = count * 10 + (line[i] - '0');
    }
    if (!number) {
      counts_.clear();
      corrections_.clear();
      return Status::Error(msg::kCorrectionsFaulty.str() + "\"" + std::string(kFrequencyFileName) + "\"" +
                           msg::kCorrectionsLine.str() + std::to_string(line_no) + ": " +
                           msg::kFrequencyNoCount.str());
    }
    counts_[std::string(line.substr(0, tab))] += count;
  }
  IndexTables();
  return Status::Ok();
}

void SuggestData::SetCounts(std::unordered_map<std::string, std::int64_t> counts) {
  counts_.clear();
  for (auto& [word, count] : counts) counts_.emplace(word, count);
  IndexTables();
}

namespace {

// A small Russian letter's place in the table of letter triples (ё as е);
// anything else stands for a word's edge.
int TripleLetter(char c) {
  const unsigned char b = Byte(c);
  return b == kSmallYo ? 5 : b >= 0xE0 ? b - 0xE0 : 32;
}

// A form's key in the table of counts (FNV-1a, then mixed so that
// the low bits spread); never 0, which marks an empty slot.
std::uint64_t FormKey(std::string_view form) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : form) h = (h ^ Byte(c)) * 0x100000001b3ULL;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return h == 0 ? 1 : h;
}

}  // namespace

void SuggestData::IndexTables() {
  IndexLatin();
  // The letter triples of the model's Russian forms, word edges included.
  triples_.assign(kTripleSlots, false);
  russian_forms_ = 0;
  for (const auto& [word, count] : counts_) {
    if (!AllCyrillic(word)) continue;
    ++russian_forms_;
    int a = kEdge, b = kEdge;
    for (std::size_t i = 0; i <= word.size(); ++i) {
      const int c = i == word.size() ? kEdge : TripleLetter(word[i]);
      triples_[static_cast<std::size_t>((a * kTripleLetters + b) * kTripleLetters + c)] = true;
      a = b;
      b = c;
    }
  }
  // The counts in one open table: a look-up is a hash of a few bytes,
  // a probe or two and one comparison, where the map of strings took a
  // division and a chase through nodes (the slips ask some thousand
  // variants of each distinct word).
  std::size_t count_slots = 16;
  while (count_slots < counts_.size() * 2) count_slots *= 2;
  count_slots_.assign(count_slots, CountSlot{});
  count_text_.clear();
  for (const auto& [word, count] : counts_) {
    const std::uint64_t k = FormKey(word);
    std::size_t at = k & (count_slots - 1);
    while (count_slots_[at].key != 0) at = (at + 1) & (count_slots - 1);
    count_slots_[at] = {k, static_cast<std::uint32_t>(count_text_.size()), static_cast<std::uint32_t>(word.size()), count};
    count_text_ += word;
  }
}

void SuggestData::IndexLatin() {
  latin_.assign(1, LatinNode{});
  std::vector<std::pair<std::string_view, std::int64_t>> words;
  for (const auto& [word, count] : counts_)
    if (!word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      words.emplace_back(word, count);
  std::sort(words.begin(), words.end());
  for (const auto& [word, count] : words) {
    int node = 0;
    for (const char c : word) {
      int child = LatinChild(node, c);
      if (child < 0) {
        child = static_cast<int>(latin_.size());
        LatinNode n;
        n.letter = c;
        n.depth = latin_[static_cast<std::size_t>(node)].depth + 1;
        n.next = latin_[static_cast<std::size_t>(node)].first;
        latin_.push_back(n);
        latin_[static_cast<std::size_t>(node)].first = child;
      }
      node = child;
    }
    latin_[static_cast<std::size_t>(node)].count = count;
  }
}

bool SuggestData::LatinPrefix(std::string_view prefix) const {
  if (prefix.empty()) return false;
  int node = 0;
  for (const char c : prefix)
    if ((node = LatinChild(node, c)) < 0) return false;
  return true;
}

bool SuggestData::PlausiblyRussian(std::string_view small) const {
  // A model of a few forms does not say which triples Russian has.
  if (russian_forms_ < kFormsForTriples) return true;
  int a = kEdge, b = kEdge;
  for (std::size_t i = 0; i <= small.size(); ++i) {
    const int c = i == small.size() ? kEdge : TripleLetter(small[i]);
    if (!triples_[static_cast<std::size_t>((a * kTripleLetters + b) * kTripleLetters + c)]) return false;
    a = b;
    b = c;
  }
  return true;
}

std::int64_t SuggestData::Count(std::string_view key) const {
  if (count_slots_.empty()) return 0;
  const std::uint64_t k = FormKey(key);
  const std::size_t mask = count_slots_.size() - 1;
  for (std::size_t at = k & mask; count_slots_[at].key != 0; at = (at + 1) & mask) {
    const CountSlot& slot = count_slots_[at];
    if (slot.key == k && std::string_view(count_text_).substr(slot.offset, slot.length) == key) return slot.count;
  }
  return 0;
}

const std::string* SuggestData::CorrectionOf(std::string_view fragment) const {
  const auto it = corrections_.find(fragment);
  return it == corrections_.end() ? nullptr : &it->second;
}

void SuggestData::SetCorrections(const std::vector<Correction>& corrections) {
  corrections_.clear();
  for (const Correction& c : corrections) corrections_.emplace(c.fragment, c.correction);
}

Suggester::Suggester(const SuggestData& data, Lexicon* lexicon, SuggestBudget budget)
    : data_(data), lexicon_(lexicon != nullptr && lexicon->ok() ? lexicon : nullptr), budget_(budget) {}

std::int64_t Suggester::Frequency(std::string_view word) {
  small_key_.assign(word);
  for (char& c : small_key_) {
    c = ToLower(c);
    if (Byte(c) == kSmallYo) c = kSmallE;
  }
  return data_.Count(small_key_);
}

bool Suggester::LexiconKnows(const std::string& small) {
  if (lexicon_ == nullptr || lexicon_questions_ >= budget_.lexicon_questions) return false;
  // A hunspell call costs microseconds; a variant with a letter triple no
  // Russian form of the model has (ыъо, жы) is not worth one.
  if (AllCyrillic(small) && !data_.PlausiblyRussian(small)) return false;
  ++lexicon_questions_;
  return lexicon_->KnowsAsWritten(small);
}

bool Suggester::Known(const std::string& small) {
  if (small.empty()) return false;
  return Frequency(small) > 0 || LexiconKnows(small);
}

bool Suggester::FormOfKnownStem(const std::string& small) {
  // The endings of Russian nouns and adjectives; a stem is what is left
  // of the word, three letters at least.
  static const std::vector<std::string> endings = [] {
    constexpr auto kEndings = W1251(
        "а я о е и ы у ю ь й ей ах ях ам ям ами ями ов ев ом ем ой ую ая ое ие ые ого его ому ему ых их ым им");
    std::vector<std::string> out;
    std::istringstream in{std::string(kEndings.view())};
    for (std::string e; in >> e;) out.push_back(e);
    return out;
  }();
  if (!AllCyrillic(small)) return false;
  std::string form;
  for (const std::string& ending : endings) {
    if (small.size() < ending.size() + 3 || small.compare(small.size() - ending.size(), ending.size(), ending) != 0)
      continue;
    form.assign(small, 0, small.size() - ending.size());
    if (Frequency(form) > 0) return true;
    const std::size_t stem = form.size();
    for (const std::string& other : endings) {
      form.resize(stem);
      form += other;
      if (Frequency(form) > 0) return true;
    }
  }
  return false;
}

bool Suggester::GluedKnownWords(std::string_view word) {
  for (std::size_t k = 2; k + 2 <= word.size(); ++k)
    if (IsCyrillicSmall(word[k - 1]) && IsCyrillicCapital(word[k]) && Frequency(word.substr(0, k)) > 0 &&
        Frequency(word.substr(k)) > 0)
      return true;
  return false;
}

bool Suggester::ModelKnowsAll(std::string_view text) {
  for (std::size_t blank = text.find(' '); blank != std::string_view::npos; blank = text.find(' ')) {
    if (Frequency(text.substr(0, blank)) == 0) return false;
    text.remove_prefix(blank + 1);
  }
  return Frequency(text) > 0;
}

double Suggester::Score(const Candidate& c) {
  return c.cost - kFrequencyWeight * std::log1p(static_cast<double>(Frequency(c.text)));
}

double Suggester::GuessScore(const Candidate& c) {
  // Two words for one (a blank lost): as likely as the rarer of them, and
  // only of words met ten times or more (затрат нее for затратнее, both
  // rare as parts, is a guess; на диске is not).
  const std::size_t blank = c.text.find(' ');
  if (blank == std::string::npos) return Score(c);
  const std::string_view text = c.text;
  const std::int64_t n = std::min(Frequency(text.substr(0, blank)), Frequency(text.substr(blank + 1)));
  if (n < 10) return kMaxGuessScore + 1;
  return c.cost - kFrequencyWeight * std::log1p(static_cast<double>(n));
}

void Suggester::EditCandidates(const std::string& w, double base, bool deep, std::vector<Candidate>* out) {
  if (w.empty() || w.size() > kLongestEdited || !AllCyrillic(w)) return;
  const Slips& slips = SlipTables();
  std::string v;
  // The likely slips are asked of the lexicon; the rest (any letter added,
  // any letter for another) only of the frequency model, since the lexicon
  // costs a hunspell call a word and they are many.
  // After a pass over the frequency model that found nothing, a second
  // pass asks the lexicon alone: the model knows none of the variants.
  const auto take = [&](double cost) {
    const bool known = frequent_only_      ? Frequency(v) > 0
                       : model_knows_none_ ? base + cost <= lexicon_cost_limit_ && LexiconKnows(v)
                                           : Known(v);
    if (known) out->push_back({v, base + cost});
  };
  const auto take_frequent = [&](double cost) {
    if (Frequency(v) > 0) out->push_back({v, base + cost});
  };
  for (std::size_t i = 0; i < w.size(); ++i) {
    // A letter added: doubled, or a key next to its neighbour's, or any.
    v = w;
    v.erase(i, 1);
    const bool doubled = (i > 0 && w[i] == w[i - 1]) || (i + 1 < w.size() && w[i] == w[i + 1]);
    const bool beside = (i > 0 && slips.near[Index(w[i - 1])][Index(w[i])]) ||
                        (i + 1 < w.size() && slips.near[Index(w[i + 1])][Index(w[i])]);
    if (v.size() >= 1) take(doubled ? 0.9 : beside ? 1.1 : 1.6);
    if (i + 1 < w.size() && w[i] != w[i + 1]) {
      v = w;
      std::swap(v[i], v[i + 1]);
      take(1.0);
    }
    // A letter read or typed for another.
    for (const char c : slips.letters) {
      if (c == w[i]) continue;
      const bool ocr = slips.ocr[Index(w[i])][Index(c)];
      const bool near = slips.near[Index(w[i])][Index(c)];
      const bool sound = slips.sound[Index(w[i])][Index(c)];
      if (!ocr && !near && !sound && (!deep || model_knows_none_)) continue;
      v = w;
      v[i] = c;
      if (ocr || near || sound) {
        take(ocr || near ? 1.0 : 1.1);
      } else {
        take_frequent(2.4);
      }
    }
  }
  // A letter left out.
  for (std::size_t i = 0; i <= w.size(); ++i) {
    for (const char c : slips.letters) {
      // A letter left out next to its neighbour's key, or doubled, is asked.
      const bool likely = (i > 0 && (slips.near[Index(w[i - 1])][Index(c)] || w[i - 1] == c)) ||
                          (i < w.size() && (slips.near[Index(w[i])][Index(c)] || w[i] == c));
      if (!likely && model_knows_none_) continue;
      v = w;
      v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), c);
      if (likely) {
        take(1.3);
      } else {
        take_frequent(1.3);
      }
    }
  }
  // One letter read as two, or two as one.
  for (const auto& [read, right] : slips.two_for_one) {
    for (std::size_t at = w.find(read); at != std::string::npos; at = w.find(read, at + 1)) {
      v = w;
      v.replace(at, read.size(), right);
      take(0.9);
    }
  }
  // A blank lost: two words the frequency model has met (a one-letter part
  // only a preposition, conjunction or particle); the lexicon alone takes
  // too many rare forms (брел оку for брелоку).
  constexpr auto kOneLetterWords = W1251("вксуоияаж");
  for (std::size_t i = 1; i < w.size() && !model_knows_none_; ++i) {
    const std::string a = w.substr(0, i), b = w.substr(i);
    const auto word_ok = [&](const std::string& part) {
      return part.size() > 1 ? Frequency(part) >= 3 : kOneLetterWords.view().find(part[0]) != std::string_view::npos;
    };
    if (word_ok(a) && word_ok(b)) out->push_back({a + " " + b, base + 1.2});
  }
}

const std::vector<Suggester::Candidate>& Suggester::WordCandidates(const std::string& small, bool lexicon,
                                                                   bool guess) {
  const std::string cache_key = !lexicon ? small + '\x01' : guess ? small + '\x02' : small;
  if (const auto it = cache_.find(cache_key); it != cache_.end()) return it->second;
  // The full search of a word a list holds too (тахих, both a hit and
  // unknown) serves its guess: the guard then drops what is unlikely.
  if (guess)
    if (const auto it = cache_.find(small); it != cache_.end()) return it->second;
  std::vector<Candidate> found;
  // The frequency model first: a hash look-up a variant. The lexicon (a
  // hunspell call a variant) only when the model knows none of them.
  frequent_only_ = true;
  EditCandidates(small, 0, /*deep=*/true, &found);
  frequent_only_ = !lexicon;
  model_knows_none_ = true;
  // A word only the lexicon knows has no frequency: for a guess it passes
  // the guard only at a likely slip's cost, so only those are asked.
  lexicon_cost_limit_ = guess ? kMaxGuessScore : 1e9;
  if (found.empty() && lexicon) EditCandidates(small, 0, /*deep=*/true, &found);
  lexicon_cost_limit_ = 1e9;
  model_knows_none_ = false;
  frequent_only_ = false;
  // Two OCR confusions in one word, only where one left none: each
  // reading of the first kind followed by any of a second.
  if (found.empty() && small.size() >= 5 && small.size() <= kLongestEdited && AllCyrillic(small)) {
    const Slips& slips = SlipTables();
    std::vector<std::string> firsts;
    std::string v;
    for (std::size_t i = 0; i < small.size(); ++i)
      for (const char c : slips.letters)
        if (c != small[i] && (slips.ocr[Index(small[i])][Index(c)] || slips.near[Index(small[i])][Index(c)])) {
          v = small;
          v[i] = c;
          firsts.push_back(v);
        }
    // The readings of one letter as two are few and typical of heavy OCR
    // damage (позволякицая: ки for ю, ц for щ): their second slip is also
    // asked of the lexicon, the many others' of the frequency model only.
    const std::size_t letter_swaps = firsts.size();
    for (const auto& [read, right] : slips.two_for_one)
      for (std::size_t at = small.find(read); at != std::string::npos; at = small.find(read, at + 1)) {
        v = small;
        v.replace(at, read.size(), right);
        firsts.push_back(v);
      }
    for (std::size_t k = 0; k < firsts.size(); ++k) {
      const std::string& f = firsts[k];
      const bool ask = lexicon && k >= letter_swaps && small.size() >= 6;
      for (std::size_t i = 0; i < f.size(); ++i)
        for (const char c : slips.letters)
          if (c != f[i] && slips.ocr[Index(f[i])][Index(c)]) {
            v = f;
            v[i] = c;
            if (v != small && (ask ? Known(v) : Frequency(v) > 0)) found.push_back({v, 2.1});
          }
      for (std::size_t i = 0; i < f.size(); ++i) {
        v = f;
        v.erase(i, 1);
        if (Frequency(v) > 0) found.push_back({v, 2.4});
      }
    }
  }
  // hunspell's own (cost 3 and more) pass the guard on a guess only for a
  // word met some 800 times, which the slips find first: not asked then.
  if (found.empty() && lexicon && !guess) HunspellCandidates(small, &found);
  // Best first, each text once.
  std::stable_sort(found.begin(), found.end(),
                   [&](const Candidate& a, const Candidate& b) { return Score(a) < Score(b); });
  std::vector<Candidate> unique;
  for (Candidate& c : found) {
    if (std::none_of(unique.begin(), unique.end(), [&](const Candidate& u) { return u.text == c.text; }))
      unique.push_back(std::move(c));
    if (unique.size() == kMaxReplacements) break;
  }
  return cache_.emplace(cache_key, std::move(unique)).first->second;
}

void Suggester::HunspellCandidates(const std::string& small, std::vector<Candidate>* out) {
  // hunspell helps most with long words damaged twice or more (слелукищих:
  // следующих); on short ones it guesses, so the budget goes to long ones.
  if (lexicon_ == nullptr || !budget_.hunspell || small.size() > kLongestEdited || small.size() < 6) return;
  if (hunspell_calls_ >= budget_.hunspell_words || hunspell_spent_ >= budget_.hunspell_time) return;
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> suggested = lexicon_->Suggest(small);
  hunspell_spent_ += std::chrono::steady_clock::now() - start;
  ++hunspell_calls_;
  double cost = 3.0;
  for (const std::string& s : suggested) {
    const std::string lower = LowerCase(s);
    // hunspell also offers words far from the one asked about (МосТранса:
    // Демонстрант); only those a slip or two away are taken.
    if (s.find('-') != std::string::npos || EditDistance(lower, small) > 2) continue;
    out->push_back({lower, cost});
    cost += 0.5;
  }
}

namespace {

// One way OCR reads a piece of a Latin word: the letters written (with
// their case) and how unlikely that reading is.
struct LatinPiece {
  std::string written;
  double cost = 0;
};

// What a Cyrillic letter, a digit or a Latin letter (one or two characters
// read) can stand for in a Latin word, the likeliest first: the pieces OCR
// read off OCR of the dev split (cost -ln P(written | read)), then the look-alikes
// of LatinOptions that the pairs did not show, at a fixed cost.
struct LatinChannel {
  std::array<std::vector<LatinPiece>, 256> one;
  TextMap<std::vector<LatinPiece>> two;
};

// A look-alike the dev pairs did not show.
constexpr double kUnseenLookalike = 2.0;
// A digit read as itself in a Latin name (arg3, x86), where the pairs did
// not show it.
constexpr double kDigitKept = 1.0;
// The worst score of a Latin reading of a word that could be Russian in
// itself (its letter triples are Russian's): chosen on the dev set, where
// the right ones score below it and readings of right names (Колин: keith,
// Тимом: Timgm) above.
constexpr double kMaxPlainLatinScore = 1.5;
// A capital inside such a word (ОБеШап: Debian) is a sign of Latin read as
// Cyrillic: its reading may cost this much more.
constexpr double kCapitalInsideLatin = 1.0;
// How much the channel's cost of a reading weighs (chosen on the dev set:
// the pieces read off its pairs are many and some are one word's).
constexpr double kChannelWeight = 0.25;

const LatinChannel& Channel() {
  static const LatinChannel table = [] {
    LatinChannel t;
    TextMap<int> read_times;
    for (const latin_channel::Piece& p : latin_channel::kPieces) read_times[p.read] += p.times;
    for (const latin_channel::Piece& p : latin_channel::kPieces) {
      const std::string_view read = p.read;
      const double cost = -std::log(p.times / (read_times.find(read)->second + 1.0));
      std::vector<LatinPiece>& list = read.size() == 1 ? t.one[Byte(read[0])] : t.two[std::string(read)];
      list.push_back({p.written, cost});
    }
    const auto& options = LatinOptions();
    for (int b = 0; b < 256; ++b) {
      std::vector<LatinPiece>& list = t.one[static_cast<std::size_t>(b)];
      const bool seen = !list.empty();
      const std::string self(1, static_cast<char>(b));
      if (b >= '0' && b <= '9' &&
          std::none_of(list.begin(), list.end(), [&](const LatinPiece& p) { return p.written == self; }))
        list.push_back({self, kDigitKept});
      for (const std::string& o : options[static_cast<std::size_t>(b)])
        if (std::none_of(list.begin(), list.end(), [&](const LatinPiece& p) { return p.written == o; }))
          list.push_back({o, (b < 128 && !seen) ? 0.0 : kUnseenLookalike});
      std::stable_sort(list.begin(), list.end(),
                       [](const LatinPiece& x, const LatinPiece& y) { return x.cost < y.cost; });
    }
    return t;
  }();
  return table;
}

// Letters of both cases in another shape than small only, a capital first
// or capitals only (LibreOffice, a name glued of words): rarer.
bool MixedCase(std::string_view w) {
  bool small = false, capital_after_first = false;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (w[i] >= 'a' && w[i] <= 'z') small = true;
    if (i > 0 && w[i] >= 'A' && w[i] <= 'Z') capital_after_first = true;
  }
  return small && capital_after_first;
}

}  // namespace

void Suggester::LatinReadings(const std::string& word, std::vector<Candidate>* found) {
  if (word.empty() || word.size() > kLongestEdited) return;
  if (const auto it = latin_cache_.find(word); it != latin_cache_.end()) {
    found->insert(found->end(), it->second.begin(), it->second.end());
    return;
  }
  if (latin_steps_ >= budget_.latin_steps) return;
  std::vector<Candidate>& cached = latin_cache_[word];
  const LatinChannel& channel = Channel();
  // A best-first search over the readings piece by piece, only along
  // prefixes of the model's Latin words, the cheapest reading first, with
  // a bound on the steps; one slip of OCR beyond the pieces is allowed (a
  // letter lost, added, or read as another) in words of four or more.
  // The model counts English messages too: a Latin word's frequency weighs
  // as a Russian one's. A slip is rather a Russian word's.
  constexpr double kSlip = 2.0;
  constexpr double kMixedCase = 0.5;     // LibreOffice rather than Libreoffice: rarer
  constexpr double kDigitsAfter = 1.0;   // arg3: the letters a word, digits after it
  // The cost past which a reading is no longer looked for: 3.5 keeps the
  // search to a few hundred steps a word (5.0 finds 0.1 % more of the dev
  // set's OCR words, at 20 % more time of a run with replacements).
  constexpr double kWorst = 3.5;
  constexpr int kSteps = 4000;
  const std::vector<SuggestData::LatinNode>& nodes = data_.latin_nodes();
  // The pieces read so far, each naming the one before it: a state of the
  // search holds its last piece only, and its reading is spelt at the end.
  struct Piece {
    int before;  // -1: none
    std::string_view written;
  };
  std::vector<Piece> pieces;
  struct State {
    double cost;
    std::size_t at;
    bool slip_left;
    bool digits;  // digits read after the letters (arg3, x86)
    int node;     // the letters read so far, in the tree of the model's Latin words
    int piece;    // the last piece read; -1: none
    std::size_t length;  // of the reading
  };
  const auto reading_of = [&](const State& s) {
    std::string r(s.length, ' ');
    std::size_t end = s.length;
    for (int k = s.piece; k >= 0; k = pieces[static_cast<std::size_t>(k)].before) {
      const std::string_view w = pieces[static_cast<std::size_t>(k)].written;
      end -= w.size();
      r.replace(end, w.size(), w);
    }
    return r;
  };
  // The slips' letters, as views that outlive the search.
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const auto later = [](const State& a, const State& b) { return a.cost > b.cost; };
  std::vector<State> queue;
  queue.push_back({0, 0, word.size() >= 4, false, 0, -1, 0});
  const auto push = [&](const State& from, std::string_view written, std::size_t next, double cost, bool slip_left) {
    if (from.cost + cost > kWorst) return;
    int node = from.node;
    bool digits = from.digits;
    for (const char c : written) {
      if (IsDigit(c)) {
        // Digits after the letters: the letters a word of the model, or one letter.
        const SuggestData::LatinNode& n = nodes[static_cast<std::size_t>(node)];
        if (!digits && (node == 0 || (n.count == 0 && n.depth != 1))) return;
        digits = true;
        continue;
      }
      if (digits) return;
      node = data_.LatinChild(node, AsciiLower(c));
      if (node < 0) return;
    }
    if (node == 0) return;
    pieces.push_back({from.piece, written});
    queue.push_back({from.cost + cost, next, slip_left, digits, node, static_cast<int>(pieces.size()) - 1,
                     from.length + written.size()});
    std::push_heap(queue.begin(), queue.end(), later);
  };
  // A word read with a small first letter is a reading in small letters
  // (пюскаЦ: mlockall, the capital a reading of ll; иЗеер: usleep): of the
  // dev pairs, 586 of 592. Other shapes take the case of each piece (МАС:
  // MAC, ОБеШап: Debian, ГЛЬгеОЁНсе: LibreOffice), and a reading whose
  // pieces mix the cases is less likely (мЫеп: mblen, not wHen).
  const bool small_first = !word.empty() && (IsCyrillicSmall(word[0]) || (word[0] >= 'a' && word[0] <= 'z'));
  const auto shaped = [&](std::string reading) {
    if (small_first)
      for (char& c : reading) c = AsciiLower(c);
    return reading;
  };
  int steps = 0;
  TextSet done;
  while (!queue.empty() && ++steps <= kSteps) {
    ++latin_steps_;
    std::pop_heap(queue.begin(), queue.end(), later);
    const State s = queue.back();
    queue.pop_back();
    const SuggestData::LatinNode& at_node = nodes[static_cast<std::size_t>(s.node)];
    if (s.at == word.size()) {
      const std::int64_t n = at_node.count;
      if ((n > 0 || (s.digits && at_node.depth == 1)) && s.length >= 2) {
        const std::string reading = reading_of(s);
        if (done.insert(shaped(reading)).second)
          cached.push_back({shaped(reading),
                            0.3 + s.cost + (MixedCase(reading) ? kMixedCase : 0) + (s.digits ? kDigitsAfter : 0) -
                                kFrequencyWeight * std::log1p(static_cast<double>(n)),
                            s.slip_left});
      }
      if (cached.size() >= 2 * kMaxReplacements) break;
      continue;
    }
    for (const LatinPiece& p : channel.one[Byte(word[s.at])])
      push(s, p.written, s.at + 1, kChannelWeight * p.cost, s.slip_left);
    if (s.at + 1 < word.size())
      if (const auto it = channel.two.find(std::string_view(word).substr(s.at, 2)); it != channel.two.end())
        for (const LatinPiece& p : it->second) push(s, p.written, s.at + 2, kChannelWeight * p.cost, s.slip_left);
    if (!s.slip_left || s.digits || s.cost + kSlip > kWorst) continue;
    const bool capital = IsCyrillicCapital(word[s.at]) || (word[s.at] >= 'A' && word[s.at] <= 'Z');
    // The slips: only letters some word of the model goes on with.
    for (int k = at_node.first; k >= 0; k = nodes[static_cast<std::size_t>(k)].next) {
      const char c = nodes[static_cast<std::size_t>(k)].letter;
      const std::string_view letter = kLetters.substr(static_cast<std::size_t>(c - 'a') + (capital ? 26 : 0), 1);
      push(s, letter, s.at + 1, kSlip, false);  // read as another
      push(s, letter, s.at, kSlip, false);      // lost
    }
    if (s.at > 0) {  // added
      State t = s;
      t.cost += kSlip;
      t.at += 1;
      t.slip_left = false;
      queue.push_back(t);
      std::push_heap(queue.begin(), queue.end(), later);
    }
  }
  std::stable_sort(cached.begin(), cached.end(),
                   [](const Candidate& x, const Candidate& y) { return x.cost < y.cost; });
  if (word.size() < 4)  // no slip was allowed: every reading is exact
    for (Candidate& c : cached) c.exact = true;
  found->insert(found->end(), cached.begin(), cached.end());
}

void Suggester::Suggest(std::string_view line, const Finding& f, std::vector<Replacement>* out) {
  out->clear();
  if (f.column <= 0 || static_cast<std::size_t>(f.column) > line.size()) return;
  // The text the search reads: the word of the finding, what separates it
  // from the words before and after (up to three characters) and those
  // words, and one character more on each side.
  const std::size_t first = static_cast<std::size_t>(f.column) - 1;
  const std::size_t end = std::min(line.size(), first + static_cast<std::size_t>(std::max(f.length, 1)));
  std::size_t from = first, to = end;
  const auto back = [&](bool word, std::size_t limit) {
    for (std::size_t n = 0; from > 0 && IsWordByte(line[from - 1]) == word && n < limit; ++n) --from;
  };
  const auto forth = [&](bool word, std::size_t limit) {
    for (std::size_t n = 0; to < line.size() && IsWordByte(line[to]) == word && n < limit; ++n) ++to;
  };
  const std::size_t kWord = static_cast<std::size_t>(kMaxQuotedWord) + 1;
  back(true, kWord), back(false, 3), back(true, kWord), back(false, 1);
  forth(true, kWord), forth(false, 3), forth(true, kWord), forth(false, 1);
  if (to - from > 400) {
    SuggestUncached(line, f, out);
    return;
  }
  key_.assign(1, static_cast<char>(f.kind));
  key_ += std::to_string(first - from) + ',' + std::to_string(end - first) + ',';
  key_ += f.fragment;
  key_ += '\n';
  key_.append(line.substr(from, to - from));
  if (const auto it = results_.find(key_); it != results_.end()) {
    *out = it->second;
    for (Replacement& r : *out) r.column += static_cast<int>(from);
    return;
  }
  SuggestUncached(line, f, out);
  if (results_.size() > 200000) results_.clear();  // a bound for a text of endless distinct places
  std::vector<Replacement>& kept = results_[key_];
  kept = *out;
  for (Replacement& r : kept) r.column -= static_cast<int>(from);
}

void Suggester::SuggestUncached(std::string_view line, const Finding& f, std::vector<Replacement>* out) {
  out->clear();
  const std::size_t first = static_cast<std::size_t>(f.column) - 1;
  const std::size_t end = std::min(line.size(), first + static_cast<std::size_t>(std::max(f.length, 1)));
  std::vector<Ranked> ranked;
  const auto put = [&](std::size_t b, std::size_t e, std::string text, double score) {
    if (line.substr(b, e - b) == text) return;
    ranked.push_back({b, e, std::move(text), score});
  };
  const std::string_view frag = line.substr(first, end - first);

  switch (f.kind) {
    case FindingKind::kYearRange: {
      // 191301914, 1913 01914, 19130 1914, 1913 0 1914: the years with a dash.
      std::string years;
      for (const char c : frag)
        if (c != ' ') years.push_back(c);
      if (years.size() == 9 && years[4] == '0') put(first, end, years.substr(0, 4) + kEnDash + years.substr(5), 0);
      break;
    }
    case FindingKind::kLoneCharacter:
      if (frag == "0") {
        // A lone 0 between two numbers is a dash read as 0.
        const bool number_before = first >= 2 && line[first - 1] == ' ' && IsDigit(line[first - 2]);
        const bool number_after = end + 1 < line.size() && line[end] == ' ' && IsDigit(line[end + 1]);
        if (number_before && number_after) {
          put(first, end, std::string(1, kEmDash), 0);
          break;
        }
        // Between two words it is the letter о only before a word that
        // follows о (0 том, 0 чём); elsewhere it is as often a value
        // (значение семафора 0 станет), and nothing is offered.
        std::size_t next_end = end + 1;
        while (next_end < line.size() && IsCyrillic(line[next_end])) ++next_end;
        const bool word_after = next_end > end + 1 && line[end] == ' ';
        const bool word_before = first >= 2 && line[first - 1] == ' ' && IsCyrillic(line[first - 2]);
        if (!word_before || !word_after || !FollowsO(LowerCase(line.substr(end + 1, next_end - end - 1)))) return;
      }
      break;
    case FindingKind::kRepeat: {
      // The words once: the span up to where the words repeat.
      std::size_t words = 1 + static_cast<std::size_t>(std::count(f.fragment.begin(), f.fragment.end(), ' '));
      std::size_t i = first;
      for (; i < end && words > 0; --words) {
        while (i < end && IsCyrillic(line[i])) ++i;
        if (words > 1)
          while (i < end && !IsCyrillic(line[i])) ++i;
      }
      // Only words repeated across blanks: across a bracket or a quote
      // (настоящему родителю (настоящему родителю) the text may mean it,
      // and a repeat before a hyphen is a compound (что что-то).
      const bool plain =
          std::all_of(line.begin() + static_cast<std::ptrdiff_t>(first), line.begin() + static_cast<std::ptrdiff_t>(end),
                      [](char c) { return IsWordByte(c) || c == ' '; }) &&
          (end == line.size() || line[end] != '-');
      if (i < end && plain) put(first, end, std::string(line.substr(first, i - first)), 0);
      break;
    }
    case FindingKind::kLoneSpeck:
      // A lone period or comma between words is as often the text's own
      // (клавишу . или, a link's words lost before a comma): only a lone
      // apostrophe, which Russian text never writes there, is taken away.
      if (frag == "." || frag == ",") break;
      // The speck and the blank before it go.
      if (first > 0 && line[first - 1] == ' ') {
        put(first - 1, end, std::string(), 0);
      } else if (end < line.size() && line[end] == ' ') {
        put(first, end + 1, std::string(), 0);
      }
      break;
    case FindingKind::kPeriodBeforeSmall:
      // A period glued to a capital (пользователя.Процесс): its blank lost.
      if (end < line.size() && IsCyrillicCapital(line[end])) {
        put(first, end, ". ", 0);
        break;
      }
      put(first, end, std::string(), 0);
      put(first, end, ",", 0.5);
      break;
    case FindingKind::kYearWithoutBlankAndDot:
    case FindingKind::kYearWithoutDot: {
      // 1990г and 1990 г: the year, a blank and г.
      std::size_t e = first;
      while (e < line.size() && IsDigit(line[e])) ++e;
      std::size_t g = e;
      while (g < line.size() && line[g] == ' ') ++g;
      if (g < line.size() && IsCyrillicSmall(line[g]) && (g + 1 == line.size() || line[g + 1] != '.'))
        put(first, g + 1, std::string(line.substr(first, e - first)) + " " + line[g] + ".", 0);
      break;
    }
    case FindingKind::kLatinFragmentRead:
      if (frag == W1251("х").view()) put(first, end, "x", 0.5);
      break;
    default:
      break;
  }

  const bool word_kind =
      f.kind == FindingKind::kUnknownWord || f.kind == FindingKind::kLatinInsideCyrillic ||
      f.kind == FindingKind::kLatinLookalikeWord || f.kind == FindingKind::kDigitAtWordStart ||
      f.kind == FindingKind::kDigitInsideWord || f.kind == FindingKind::kDigitAtWordEnd ||
      f.kind == FindingKind::kDigitsAmongLetters || f.kind == FindingKind::kCapitalInsideWord ||
      f.kind == FindingKind::kCapitalsInsideLine || f.kind == FindingKind::kLatinReadAsCyrillic ||
      f.kind == FindingKind::kLoneCharacter || (f.kind >= FindingKind::kDictionaryCase &&
                                                f.kind <= FindingKind::kDictionaryAdvanced);
  if (word_kind && ranked.empty()) {
    std::size_t b = first, e = end;
    while (b > 0 && IsWordByte(line[b - 1])) --b;
    while (e < line.size() && IsWordByte(line[e])) ++e;
    while (b < e && !IsWordByte(line[b])) ++b;
    while (e > b && !IsWordByte(line[e - 1])) --e;
    if (b < e && e - b <= kMaxQuotedWord) {
      const std::string word(line.substr(b, e - b));
      const std::string small = LowerCase(word);
      // A word no list holds may be a right word the lexicon lacks (брелоку,
      // затратнее): a guess from slips is offered only when it is clearly
      // likely, since a wrong replacement is worse than none.
      const bool guess = f.kind == FindingKind::kUnknownWord;
      // Nothing is guessed for a word that looks right in itself: a form
      // the frequency model has met, or another form of a stem it has met
      // (кэшах beside кэш, кэша).
      const bool right_form = guess && (Frequency(small) > 0 || FormOfKnownStem(small));
      // A capitalised word inside a sentence may be a name (Тимом, Уэа): a
      // guess for it must be a word the model has met, not one that only
      // hunspell knows.
      const bool dictionary = f.kind >= FindingKind::kDictionaryCase && f.kind <= FindingKind::kDictionaryAdvanced;
      const bool name_like = (guess || dictionary) && IsCyrillicCapital(word[0]) &&
                             std::any_of(word.begin(), word.end(), [](char c) { return IsCyrillicSmall(c); }) &&
                             !StartsSentence(line, b);
      // Two known words glued at a capital (ФайлЭкспорт, клавишВвод) are a
      // name made on purpose: no replacement.
      if (GluedKnownWords(word)) return;
      // A Latin word the model knows (mem) is no Russian word in Latin letters.
      if (f.kind == FindingKind::kLatinLookalikeWord && Frequency(small) > 0) return;
      // A capital after a small letter is how names glue words on purpose
      // (НастройкиПоиск): the words are not split there.
      const auto glued_name = [&](const std::string& text) {
        const std::size_t blank = text.find(' ');
        return blank != std::string::npos && blank > 0 && blank < word.size() && IsCyrillicCapital(word[blank]) &&
               IsCyrillicSmall(word[blank - 1]);
      };
      const auto put_word = [&](const std::vector<Candidate>& found, double extra) {
        if (right_form) return;
        for (const Candidate& c : found)
          if ((!name_like || ModelKnowsAll(c.text)) && (!guess || GuessScore(c) + extra <= kMaxGuessScore) && !glued_name(c.text))
            put(b, e, Recase(c.text, word), Score(c) + extra);
      };
      // The lists' own corrections.
      if (f.kind >= FindingKind::kDictionaryCase && f.kind <= FindingKind::kDictionaryAdvanced) {
        if (const std::string* correction = data_.CorrectionOf(f.fragment)) {
          const std::string padded = " " + (f.kind == FindingKind::kDictionaryCase ? word : small) + " ";
          const std::size_t at = padded.find(f.fragment);
          if (at != std::string::npos) {
            std::string fixed = padded;
            fixed.replace(at, f.fragment.size(), *correction);
            const std::size_t s = fixed.find_first_not_of(' ');
            const std::size_t t = fixed.find_last_not_of(' ');
            if (s != std::string::npos) put(b, e, Recase(LowerCase(fixed.substr(s, t - s + 1)), word), -10);
          }
        }
      }
      if (f.kind == FindingKind::kLatinReadAsCyrillic) {
        // A Latin word read as Cyrillic: back, when every letter has a look-alike.
        std::string latin;
        for (const char c : word) {
          const char l = IsCyrillic(c) ? LatinFor(c) : c;
          if (l == '\0') {
            latin.clear();
            break;
          }
          latin.push_back(l);
        }
        if (!latin.empty()) put(b, e, latin, 3);
      } else if (AllCyrillic(word)) {
        if (f.kind == FindingKind::kCapitalsInsideLine || f.kind == FindingKind::kCapitalInsideWord) {
          // Capitals read or typed for small letters.
          const std::string lower = f.kind == FindingKind::kCapitalInsideWord && IsCyrillicCapital(word[0])
                                        ? word.substr(0, 1) + small.substr(1)
                                        : small;
          // A word whose capitals differ from its small letters (КОММЕРЧЕСКОЙ)
          // was written so, not misread.
          if (Known(small) && (f.kind != FindingKind::kCapitalsInsideLine || CapitalsLookSmall(word)))
            put(b, e, lower, -1);
        }
        // A word that reads exactly as a known Latin word is most likely
        // one: its Cyrillic neighbours are asked of the frequency model only.
        bool latin_exact = false;
        if (f.kind != FindingKind::kCapitalsInsideLine && f.kind != FindingKind::kCapitalInsideWord) {
          std::vector<Candidate> latin;
          LatinReadings(word, &latin);
          latin_exact = std::any_of(latin.begin(), latin.end(), [](const Candidate& c) { return c.exact; });
        }
        // Nothing is searched where no guess would be offered.
        if ((!Known(small) || f.kind != FindingKind::kCapitalsInsideLine) && !right_form)
          put_word(WordCandidates(small, /*lexicon=*/!latin_exact, guess), 0);
      } else {
        // Look-alike letters and digits put back: a known reading first;
        // else the slips around each reading.
        std::vector<std::string> readings;
        CyrillicReadings(small, 16, &readings);
        std::vector<Candidate> found;
        for (const std::string& r : readings)
          if (AllCyrillic(r) && Known(r)) found.push_back({r, 0.2});
        // A digit at a word's edge is as often a number glued to a word
        // (5кг): only a reading the lists know is offered there.
        const bool edge = f.kind == FindingKind::kDigitAtWordStart || f.kind == FindingKind::kDigitAtWordEnd;
        if (found.empty() && !edge) {
          for (const std::string& r : readings) {
            if (!AllCyrillic(r)) continue;
            const std::vector<Candidate>& near = WordCandidates(r);
            for (const Candidate& c : near) found.push_back({c.text, c.cost + 0.5});
          }
        }
        put_word(found, 0);
        // Latin look-alikes alone are read back even when no list knows the
        // word; inside a Cyrillic word that reading comes first, before the
        // slips around it: a name's small-letter form is no word of the
        // lexicon, and a slip of it ("Иванов" for "Ивaнова") would win.
        const bool letters_only = std::none_of(word.begin(), word.end(), [](char c) { return IsDigit(c); });
        const bool a_reading_known = std::any_of(found.begin(), found.end(), [&](const Candidate& c) {
          return std::find(readings.begin(), readings.end(), c.text) != readings.end();
        });
        if (!readings.empty() && AllCyrillic(readings[0]) && letters_only &&
            (found.empty() || (f.kind == FindingKind::kLatinInsideCyrillic && !a_reading_known)))
          put(b, e, Recase(readings[0], word), found.empty() ? 3 : -2);
      }
      // A Latin word read with Cyrillic look-alikes (and digits).
      // (Capitals in a line are as often a Latin name's: ТСЗАРЦОЗН.) A
      // single capital is left alone, as for its small form: a name or an
      // item's letter (языка С, пункт В) as often as a misread one.
      const bool lone_capital = word.size() == 1 && IsCyrillicCapital(word[0]);
      if (f.kind != FindingKind::kDigitAtWordStart && f.kind != FindingKind::kDigitAtWordEnd && !lone_capital &&
          std::any_of(word.begin(), word.end(), [](char c) { return IsCyrillic(c); })) {
        std::vector<Candidate> latin;
        LatinReadings(word, &latin);
        double bonus = f.kind == FindingKind::kLatinReadAsCyrillic || f.kind == FindingKind::kLatinFragmentRead
                           ? -0.5
                           : 0.0;
        // Signs of code beside the word (a bracket, _, =, /, *, <, >, #):
        // a name or an identifier rather than a Russian word.
        const auto code_sign = [](char c) {
          return std::string_view("()_=<>/[]{}*#").find(c) != std::string_view::npos;
        };
        bool code_near = false;
        for (std::size_t i = b >= 3 ? b - 3 : 0; i < b; ++i) code_near = code_near || code_sign(line[i]);
        for (std::size_t i = e; i < std::min(line.size(), e + 3); ++i) code_near = code_near || code_sign(line[i]);
        // A word of small Cyrillic letters only, away from code, is rather
        // a Russian word's slip (клчей: ключей, not list).
        if (code_near) {
          bonus -= 1.0;
        } else if (std::all_of(word.begin(), word.end(), [](char c) { return IsCyrillicSmall(c); })) {
          bonus += 0.5;
        }
        // A word of Cyrillic letters only, of no Latin kind and away from
        // code, shows no sign of Latin read as Cyrillic in itself (кэшах,
        // Ватсон, РуВим): it gets no reading when it looks right in itself
        // (a form the model has met, or of a stem it has met), and when its
        // letter triples are Russian, only a reading with no slip beyond the
        // look-alikes and a low cost (a model too small to tell which
        // triples Russian has cuts none). Of the dev pairs, the right readings
        // of such words are nearly all of words no Russian has (Ипих, тазк);
        // right text's are names and forms (кэшах: kindx, Ватсон: Batch).
        const bool latin_kind = f.kind == FindingKind::kLatinReadAsCyrillic ||
                                f.kind == FindingKind::kLatinFragmentRead ||
                                f.kind == FindingKind::kCapitalsInsideLine;
        // A capitalised word after an initial (К. Уэа) is a surname, a
        // bracket beside it or not (К. Уэа (Robert K. Ware)).
        const bool after_initial = b >= 3 && line[b - 1] == ' ' && line[b - 2] == '.' &&
                                   IsCyrillicCapital(line[b - 3]) && (b == 3 || !IsWordByte(line[b - 4]));
        const bool shapeless = AllCyrillic(word) && !latin_kind && !code_near;
        const bool surname = AllCyrillic(word) && !latin_kind && after_initial && IsCyrillicCapital(word[0]) &&
                             std::none_of(word.begin() + 1, word.end(), [](char c) { return IsCyrillicCapital(c); });
        const bool looks_right = shapeless && (Frequency(small) > 0 || FormOfKnownStem(small));
        const bool russian_letters = shapeless && data_.TellsRussianTriples() && data_.PlausiblyRussian(small);
        const bool capital_inside = std::any_of(word.begin() + 1, word.end(), [](char c) { return IsCyrillicCapital(c); });
        const double worst = kMaxPlainLatinScore + (capital_inside ? kCapitalInsideLatin : 0.0);
        for (const Candidate& c : latin)
          if (!looks_right && !surname && (!russian_letters || (c.exact && c.cost + bonus <= worst)))
            put(b, e, c.text, c.cost + bonus);
        if (word.size() == 1 && IsCyrillic(word[0])) {
          // A lone letter: its Latin look-alike (х for x, п for n), first
          // for the letters OCR of a Latin letter alone gives and no
          // Russian word is (of the dev pairs: п, х, ъ, ь, ш); others (б
          // for в, н for и) after their Russian readings.
          constexpr auto kLatinFirst = W1251("пхъьш");
          const bool russian = kLatinFirst.view().find(ToLower(word[0])) == std::string_view::npos;
          int taken = 0;
          for (const LatinPiece& p : Channel().one[Byte(word[0])]) {
            if (taken++ == 2) break;
            put(b, e, p.written, (russian ? 0.0 : -5.0) + kChannelWeight * p.cost + bonus);
          }
        }
      }
      // A blank or a speck added: the word joined with its neighbour.
      if (AllCyrillic(word) && f.kind != FindingKind::kCapitalsInsideLine) {
        const auto joinable = [](char c) { return c == ' ' || c == '.' || c == ',' || c == '\''; };
        if (e + 1 < line.size() && joinable(line[e]) && IsCyrillicSmall(line[e + 1])) {
          std::size_t n = e + 1;
          while (n < line.size() && IsCyrillic(line[n])) ++n;
          const std::string joined = small + LowerCase(line.substr(e + 1, n - e - 1));
          if (n - e - 1 <= kMaxQuotedWord && Known(joined)) put(b, n, Recase(joined, word), 0.8 - 0.3 * std::log1p(Frequency(joined)));
        }
        if (b >= 2 && joinable(line[b - 1]) && IsCyrillic(line[b - 2])) {
          std::size_t p = b - 1;
          while (p > 0 && IsCyrillic(line[p - 1])) --p;
          const std::string before(line.substr(p, b - 1 - p));
          const std::string joined = LowerCase(before) + small;
          if (b - 1 - p <= kMaxQuotedWord && Known(joined)) put(p, e, Recase(joined, before), 0.8 - 0.3 * std::log1p(Frequency(joined)));
        }
      }
    }
  }

  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.score < b.score; });
  for (const Ranked& r : ranked) {
    if (out->size() == kMaxReplacements) break;
    Replacement rep{static_cast<int>(r.begin) + 1, static_cast<int>(r.end - r.begin), r.text};
    if (std::find(out->begin(), out->end(), rep) == out->end()) out->push_back(std::move(rep));
  }
}

}  // namespace lumek
