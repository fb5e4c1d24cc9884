// The deep mode's checks of a line, beyond the three levels: a lexicon
// check where it is precise, whole words in the other script's look-alike
// letters, OCR specks of punctuation; and the refinements of the repeat,
// lone-0 and percent rules. The rules about a word are one table of named
// rules in spell/deep.cc, applied in order; the rules about the marks
// around a word (quotes glued to it, the comma that ends a paragraph, a
// period before a small letter) are a second table, every one of which
// sees every word. Positions are 0-based indexes
// of the working line (the line with a blank added at each end). Keeps the
// counts of the words seen so far, so one object serves one text. Not
// re-entrant.
#ifndef LUMEK_SPELL_DEEP_H_
#define LUMEK_SPELL_DEEP_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <span>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

#include "spell/finding.h"

namespace lumek {

class AcceptList;
class Lexicon;

struct DeepHit {
  FindingKind kind = FindingKind::kCount;
  std::size_t first = 0;  // working-line indexes [first, end)
  std::size_t end = 0;
  // A later place of a word reported at its first (every place wanted).
  bool again = false;
  std::string_view rule;  // the rule that made it (ASCII); empty for the specks of punctuation
};

// A word of the line: a run of letters and digits.
struct DeepToken {
  std::size_t first = 0, end = 0;  // working-line indexes [first, end)
  bool cyrillic = false;           // letters only, all Cyrillic
  bool latin = false;              // letters only, all Latin
};

// The word rule that decided a word token of the line: the first of the
// rules, in the order they apply, that took it (with a finding or without).
struct DeepDecision {
  std::size_t first = 0, end = 0;  // the token's working-line indexes [first, end)
  std::string_view rule;           // its name (ASCII), as DeepWordRuleNames gives it
};

// The names of the word rules of the deep mode, in the order they apply.
std::vector<std::string_view> DeepWordRuleNames();
// The names of its rules about the marks around a word (a quote glued to
// its start, the comma that ends a paragraph ...), which every word token
// goes through besides the word rules.
std::vector<std::string_view> DeepMarkRuleNames();

// Which check of a line a first pass counts its words for: both, or, for
// a line that the modern outputs check without its layout marks, the
// classic check of the line as it is or the trial of the clean line
// (BeginTrial); a trial judges a word by the counts made for it.
enum class AheadCount { kBoth, kClassic, kModern };

class DeepCheck {
 public:
  // Both may be null (no lexicon: no lexicon or look-alike-word findings);
  // both outlive the check.
  DeepCheck(Lexicon* lexicon, AcceptList* accept) : lexicon_(lexicon), accept_(accept) {}

  DeepCheck(const DeepCheck&) = delete;  // holds the counts of one text
  DeepCheck& operator=(const DeepCheck&) = delete;

  // The deep findings of `working` in line order, into *out (cleared).
  // A word is reported only at its first appearance in the text, and a
  // lower-case word only when the text has it once (as far as it was
  // counted) and no other form of it, by its ending (сокет, сокетов): a
  // word met again is more likely a name or term than damage.
  // `listed` holds the working-line ranges [first, end) that a pattern
  // list has already placed: a word they touch is not asked of the lexicon
  // (it is reported, and garbage words would cost a near-miss test each).
  // The word tokens go through the word rules in order, the first that
  // takes a token deciding it; `decisions`, when given, gets (cleared) the
  // rule that decided each token a rule took, in line order.
  void Check(std::string_view working, std::span<const std::pair<std::size_t, std::size_t>> listed,
             std::vector<DeepHit>* out, std::vector<DeepDecision>* decisions = nullptr);
  // Only counts the words of `working` as Check would (a line whose check
  // ended at its first hit).
  void CountOnly(std::string_view working);

  // Counts the words of `working` ahead of the check: a first pass over a
  // whole text. After it, Check reports a lower-case word only when the
  // whole text has it once, not merely at its first appearance.
  void CountAhead(std::string_view working, AheadCount view = AheadCount::kBoth);

  // Whether a word reported as unknown or as a Latin word (or fragment)
  // read in Cyrillic is reported at its later places too (DeepHit::again);
  // off by default. Whether it is reported at all is decided at its first
  // place either way; a word in capitals among small ones is judged at its
  // first place only, as before.
  void SetEveryPlace(bool on) { every_place_ = on; }

  // Whether the text has the word (small letters, ё as е), as far as its
  // words were counted; with a frequency model set, a frequent word of it
  // counts as one the text has.
  bool TextHas(std::string_view lower) const;

  // The frequency model's judgement of a word (small letters, ё as е):
  // whether general text uses it often. Unset, only the text's own words
  // count.
  void SetFrequentWords(std::function<bool(std::string_view)> frequent) { frequent_ = std::move(frequent); }
  // Whether the frequency model holds the word (small letters) as frequent;
  // false when unset.
  bool Frequent(std::string_view lower) const { return frequent_ && frequent_(lower); }

  // Forgets the words seen so far (a new text).
  void Reset() {
    seen_.Clear();
    stems_.clear();
    counted_ahead_ = false;
    journal_.clear();
    trial_ = false;
  }

  // From BeginTrial on, the words Check and CountOnly count are noted;
  // Rollback takes those counts back, so that checking a line once more in
  // another form (for another output) leaves the counts of one check.
  void BeginTrial() {
    journal_.clear();
    trial_ = true;
  }
  void Rollback();

 private:
  struct StemForms {
    int ahead = 0;  // distinct words of the stem in the whole text
    int seen = 0;   // by Check so far
    int ahead_modern = 0;  // the same as a trial counts them
  };
  struct WordCounts {
    int ahead = 0;  // in the whole text, by CountAhead
    int ahead_modern = 0;  // the same as a trial counts them
    int seen = 0;   // by Check so far
    StemForms* stem = nullptr;  // in stems_, which never moves its nodes
    FindingKind reported = FindingKind::kCount;  // at its first place, with every place wanted
  };
  // Counts the word (its small-letter form, ё as е) as seen by Check.
  WordCounts& See(std::string_view word);
  // The word's counts, made (with its stem's) when it is new.
  WordCounts& Entry(std::string_view word);
  // The forms of the stem of key_ (the word without its inflection).
  StemForms& FormsOfKey();

  // The words' counts by their keys: every word of the text is looked up
  // here, once when counted ahead and once when checked, so a look-up is
  // one hash and, mostly, one slot. Entries never move.
  class WordTable {
   public:
    // The counts of `key`, made by `make` when it is new.
    template <typename Make>
    WordCounts& Find(const std::string& key, const Make& make);
    // The counts of `key`; null when it has none.
    const WordCounts* Lookup(const std::string& key) const;
    void Clear() {
      entries_.clear();
      slots_.clear();
    }

   private:
    void Grow();
    // A slot: the key's hash in the high half, its entry's place + 1 in
    // the low one (0: empty).
    std::vector<std::uint64_t> slots_;
    std::deque<std::pair<std::string, WordCounts>> entries_;
  };

  Lexicon* lexicon_;
  AcceptList* accept_;
  WordTable seen_;
  std::unordered_map<std::string, StemForms> stems_;
  bool counted_ahead_ = false;
  bool every_place_ = false;
  // What a trial counted: each word's counts and what it had reported before.
  struct Noted {
    WordCounts* counts;
    FindingKind reported;
  };
  std::vector<Noted> journal_;
  bool trial_ = false;
  std::function<bool(std::string_view)> frequent_;
  std::string key_;
  std::vector<DeepToken> tokens_;  // scratch, kept between lines
  std::string lower_, scratch_;    // scratch of the word rules
};

// Whether the repeat on working-line indexes [first, end) is one that the
// deep mode does not report: across a sentence end ("до окна. Окна") or
// part of a deliberate triple ("ждать, ждать и ждать").
bool IsDeliberateRepeat(std::string_view working, std::size_t first, std::size_t end);

// Whether the lone 0 at working-line index `at` belongs to a number range
// or list ("от 0 до 100", "0 или 1", "0, 1, 2").
bool IsZeroInNumberRange(std::string_view working, std::size_t at);

// Whether the "%" at working-line index `at` begins a format directive
// ("%s", "%-10d", "%lu") rather than standing for per cent.
bool IsFormatDirective(std::string_view working, std::size_t at);

}  // namespace lumek

#endif  // LUMEK_SPELL_DEEP_H_
