// Replacements for findings: the likely right text for each, best first.
// Candidates come from the finding's own pattern (look-alike letters of the
// other script, digits read for letters, a dash read as 0, a repeat), from
// the corrections file beside the dictionaries, from the letter confusions
// of OCR and the slips of typing (kept only when a word list knows the
// result), and last from hunspell's own suggestions within a budget. They
// are ranked by how likely the damage is and how frequent the word is.
// Text is Windows-1251; columns are 1-based characters of the line given.
#ifndef LUMEK_SPELL_SUGGEST_H_
#define LUMEK_SPELL_SUGGEST_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "spell/finding.h"
#include "support/status.h"

namespace lumek {

class Lexicon;

// Beside the pattern dictionaries: how often each word form is met in
// Russian text (`form<TAB>count`, small letters, ё as е), and the
// corrections of the lists' entries (`fragment<TAB>correction`).
inline constexpr std::string_view kFrequencyFileName = "LumekFreq.txt";
inline constexpr std::string_view kCorrectionsFileName = "LumekCorrections.txt";
// At most this many replacements per finding.
inline constexpr std::size_t kMaxReplacements = 5;

// One line of the corrections file: a fragment as a list holds it (its
// blanks mark a word's start or end) and the text that replaces it.
struct Correction {
  std::string fragment;
  std::string correction;
  friend bool operator==(const Correction&, const Correction&) = default;
};

// Reads the text of a corrections file (Windows-1251, one
// `fragment<TAB>correction` a line, LF or CR LF; empty lines are skipped).
// A line without a tab, with an empty fragment, or with a second tab is an
// error naming `name` and the line's number; *out keeps nothing then.
Status ParseCorrections(std::string_view text, std::string_view name, std::vector<Correction>* out);

// A string hash that also takes a string_view, so that a look-up makes no
// string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
template <typename V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// The frequency model and the corrections of one dictionary folder.
// Read-only once loaded, so several threads may share one.
class SuggestData {
 public:
  // Reads both files from `folder` (ending in '/'). A missing file leaves
  // its table empty; a corrections file that cannot be read or parsed, or
  // a malformed frequency file, is an error (the tables are then empty).
  Status Load(const std::string& folder);
  // The counts of a form, given in small letters with ё as е; 0 unknown.
  std::int64_t Count(std::string_view key) const;
  // The correction of a fragment exactly as the lists hold it; null: none.
  const std::string* CorrectionOf(std::string_view fragment) const;
  std::size_t forms() const { return counts_.size(); }
  // Whether a Latin word of the model begins with `prefix` (small letters).
  bool LatinPrefix(std::string_view prefix) const;

  // Whether every letter triple of a word in small Russian letters (its
  // edges included) is one of the model's Russian forms'; always true for
  // a model of fewer than kFormsForTriples Russian forms.
  bool PlausiblyRussian(std::string_view small) const;
  static constexpr std::size_t kFormsForTriples = 1000;
  // Whether the model has enough Russian forms for PlausiblyRussian to tell.
  bool TellsRussianTriples() const { return russian_forms_ >= kFormsForTriples; }
  // The Latin words of the model as a tree of their letters; node 0 is the
  // root (the empty prefix).
  struct LatinNode {
    std::int32_t first = -1;  // the first child; -1: none
    std::int32_t next = -1;   // the next child of the same parent
    char letter = 0;          // small a..z
    std::int32_t depth = 0;   // letters from the root
    std::int64_t count = 0;   // of the word the path spells; 0: a prefix only
  };
  const std::vector<LatinNode>& latin_nodes() const { return latin_; }
  // The child of `node` by small letter `c`; -1: no word goes on so.
  int LatinChild(int node, char c) const {
    for (int k = latin_[static_cast<std::size_t>(node)].first; k >= 0; k = latin_[static_cast<std::size_t>(k)].next)
      if (latin_[static_cast<std::size_t>(k)].letter == c) return k;
    return -1;
  }

  // For tests and tools: the tables set directly.
  void SetCounts(std::unordered_map<std::string, std::int64_t> counts);
  void SetCorrections(const std::vector<Correction>& corrections);

 private:
  TextMap<std::int64_t> counts_;
  TextMap<std::string> corrections_;
  // counts_ as Count reads it: an open table of (key, the form in
  // count_text_, its count); key 0: an empty slot.
  struct CountSlot {
    std::uint64_t key = 0;
    std::uint32_t offset = 0, length = 0;
    std::int64_t count = 0;
  };
  std::vector<CountSlot> count_slots_;
  // Letters а..я as 0..31 (ё as е), a word's edge as 32.
  static constexpr int kTripleLetters = 33, kEdge = 32;
  static constexpr std::size_t kTripleSlots = kTripleLetters * kTripleLetters * kTripleLetters;
  std::vector<bool> triples_;
  std::size_t russian_forms_ = 0;
  std::string count_text_;
  void IndexTables();  // latin_, count_slots_ and triples_ from counts_
  std::vector<LatinNode> latin_ = std::vector<LatinNode>(1);  // of the Latin words of counts_; the root first
  void IndexLatin();  // latin_ from counts_
};

// How much of a run hunspell's suggestions may take: its call cannot be
// interrupted, so the time is checked before each call and a slow call
// finishes; each distinct word is asked once. The count is what binds: a
// time limit that binds makes the same text's replacements differ with the
// machine's load, so the time is only a guard against a pathologically
// slow dictionary, far above what the count's calls take (about 40 ms each).
struct SuggestBudget {
  // Whether hunspell's suggestions are asked at all (when ours are none).
  bool hunspell = true;
  // Distinct words asked of hunspell per run.
  int hunspell_words = 4;
  // Time all those calls may take together, per run.
  std::chrono::milliseconds hunspell_time{2000};
  // Questions to the lexicon about variants, per run (a few microseconds
  // each): past them only the frequency model decides, so that a text of
  // endless distinct garbage words costs a bounded time.
  std::int64_t lexicon_questions = 2'000'000;
  // Steps of the search for Latin readings, per run (each distinct word
  // takes a few hundred, at most 4,000): past them no word gets a Latin
  // reading, so that a text of endless distinct words that are none costs
  // a bounded time.
  std::int64_t latin_steps = 20'000'000;
};

// Makes replacements. One per check run and thread: it keeps the answers
// per distinct word and the budget's use, and asks `lexicon` (owned by the
// caller's checker, one per thread) from its own thread only.
class Suggester {
 public:
  // `lexicon` may be null (no deep mode): the frequency model alone then
  // decides which words are known, and hunspell is not asked.
  Suggester(const SuggestData& data, Lexicon* lexicon, SuggestBudget budget = {});

  Suggester(const Suggester&) = delete;  // holds one run's caches and budget
  Suggester& operator=(const Suggester&) = delete;

  // The replacements of finding `f` (placed in columns of `line`, the line
  // the checker was given), into *out (cleared), best first, each placed in
  // columns of `line`. None for a finding about the whole line.
  void Suggest(std::string_view line, const Finding& f, std::vector<Replacement>* out);

  // How many words hunspell was asked for suggestions, and how long that took.
  int hunspell_calls() const { return hunspell_calls_; }
  std::chrono::nanoseconds hunspell_time() const { return hunspell_spent_; }

  struct Candidate {
    std::string text;  // small letters
    double cost = 0;   // how unlikely the damage is that makes the word from it
    bool exact = false;  // a Latin reading with no slip beyond the look-alikes
  };

 private:
  bool Known(const std::string& small);
  // The frequency model's count of a word in any case (no allocation).
  std::int64_t Frequency(std::string_view word);
  // Whether the frequency model has met each word of a text (small letters).
  bool ModelKnowsAll(std::string_view text);
  // Whether a word (small letters) is a stem the model has met with a
  // noun's or adjective's ending: another form of a known word.
  bool FormOfKnownStem(const std::string& small);
  // Whether a word is two words the model has met, glued at a capital.
  bool GluedKnownWords(std::string_view word);
  // The lexicon alone, within the budget of questions.
  bool LexiconKnows(const std::string& small);
  void SuggestUncached(std::string_view line, const Finding& f, std::vector<Replacement>* out);
  double Score(const Candidate& c);
  // The score that decides whether a guess for an unknown word is offered.
  double GuessScore(const Candidate& c);
  // Ranked candidates for a word (small letters, no case), from a cache.
  // `lexicon` false: the frequency model alone is asked (a word that reads
  // exactly as a known Latin word needs no hunspell call to be placed).
  // `guess`: for a word no list holds, whose guesses must be likely slips
  // (GuessScore): hunspell is not asked, nor the lexicon about unlikely ones.
  const std::vector<Candidate>& WordCandidates(const std::string& small, bool lexicon = true, bool guess = false);
  void EditCandidates(const std::string& small, double base_cost, bool deep, std::vector<Candidate>* out);
  void HunspellCandidates(const std::string& small, std::vector<Candidate>* out);
  // The Latin words of the model that the word's letters can be a reading
  // of (a Latin word read with Cyrillic look-alikes), with their case: the
  // cheapest readings under the costs of how OCR read each piece of a Latin
  // word (spell/latin_channel.h), less their frequency.
  void LatinReadings(const std::string& word, std::vector<Candidate>* out);

  const SuggestData& data_;
  Lexicon* lexicon_;
  SuggestBudget budget_;
  std::unordered_map<std::string, std::vector<Candidate>> cache_;
  std::unordered_map<std::string, std::vector<Candidate>> latin_cache_;
  // The replacements of a finding's kind and the text around it (the
  // words it and its neighbours take), placed from that text's start: a
  // text that repeats itself costs one search per distinct place.
  TextMap<std::vector<Replacement>> results_;
  std::string key_;
  std::string small_key_;
  bool frequent_only_ = false;  // EditCandidates asks the frequency model alone
  bool model_knows_none_ = false;  // EditCandidates asks the lexicon alone
  double lexicon_cost_limit_ = 1e9;  // ... and only about variants that cost no more
  int hunspell_calls_ = 0;
  std::int64_t lexicon_questions_ = 0;
  std::int64_t latin_steps_ = 0;
  std::chrono::nanoseconds hunspell_spent_{0};
};

}  // namespace lumek

#endif  // LUMEK_SPELL_SUGGEST_H_
