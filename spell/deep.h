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
#include <memory>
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

// The word tokens of `working` into *out (cleared), in line order: the
// runs of letters (Cyrillic or Latin) and digits.
void DeepTokens(std::string_view working, std::vector<DeepToken>* out);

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
  DeepCheck(Lexicon* lexicon, AcceptList* accept);
  ~DeepCheck();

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
  // whole text has it once, not merely at its first appearance. A long
  // text's words are filed on a thread of the check's own, which also asks
  // the lexicon about its new words of small letters while the pass goes
  // on; every other call waits for it (no other call may run meanwhile,
  // but the lexicon may be asked).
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
    FinishCounting();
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
    FindingKind reported = FindingKind::kCount;  // at its first place, with every place wanted
    StemForms* stem = nullptr;  // in stems_, which never moves its nodes
  };
  // Makes the keys of the Cyrillic tokens of tokens_ (words of `working`)
  // and starts fetching their slots: a line's words are looked up together.
  void KeysOfLine(std::string_view working);
  // Counts the line's `i`-th Cyrillic word (as KeysOfLine keyed it) as
  // seen by Check.
  WordCounts& See(std::size_t i);
  // Counts the word of `counts` as seen by Check.
  WordCounts& Counted(WordCounts& counts);
  // The counts of the line's `i`-th Cyrillic word, made (with its stem's)
  // when it is new.
  WordCounts& Entry(std::size_t i);
  // The forms of the stem of key_ (the word without its inflection).
  StemForms& FormsOfKey();

  // The words' counts by their keys: every word of the text is looked up
  // here, once when counted ahead and once when checked, so a look-up is
  // one hash and, mostly, one cache line: a slot holds the key (a long one
  // in an arena beside) and its counts. Slots move only when MakeRoom (or a
  // Find with no room left) grows the table.
  class WordTable {
   public:
    // A key's slot tag (the hash's high half, never 0) and its first slot
    // (the low half).
    struct Hash {
      std::uint32_t tag;
      std::size_t home;
    };
    static Hash HashOf(std::string_view key);
    // Starts fetching the first slot of the key of `hash`.
    void Prefetch(const Hash& hash) const {
      if (!slots_.empty()) __builtin_prefetch(&slots_[hash.home & (slots_.size() - 1)]);
    }
    // The counts of `key` (not empty; `hash` is its HashOf), made by `make`
    // when it is new.
    template <typename Make>
    WordCounts& Find(std::string_view key, const Hash& hash, const Make& make);
    // The counts of `key`; null when it has none.
    const WordCounts* Lookup(std::string_view key) const;
    WordCounts* Lookup(std::string_view key) {
      return const_cast<WordCounts*>(static_cast<const WordTable*>(this)->Lookup(key));
    }
    // Whether `more` new keys fit without a slot moving.
    bool HasRoom(std::size_t more) const { return 2 * (used_ + more) <= slots_.size(); }
    // Grows the table until `more` new keys fit.
    void MakeRoom(std::size_t more);
    // The key whose counts `counts` are (a slot's of this table).
    std::string_view KeyOf(const WordCounts* counts) const;
    void Clear() {
      slots_.clear();
      long_keys_.clear();
      used_ = 0;
    }

   private:
    static constexpr std::size_t kInlineKey = 32;
    struct alignas(64) Slot {
      std::uint32_t tag = 0;   // the key's hash, high half, with the low bit set; 0: empty
      std::uint32_t size = 0;  // of the key
      // The key itself, or (longer than kInlineKey) its offset in long_keys_.
      union {
        char chars[kInlineKey];
        std::size_t offset;
      } key = {};
      WordCounts counts;
    };
    std::string_view KeyAt(const Slot& slot) const {
      return {slot.size > kInlineKey ? long_keys_.data() + slot.key.offset : slot.key.chars, slot.size};
    }
    void Grow(std::size_t capacity);
    std::vector<Slot> slots_;  // a power of two of them, at most half used
    std::string long_keys_;
    std::size_t used_ = 0;
  };
  // The words CountAhead keyed, not yet filed: the keys one after
  // another, each key's end, hash and mark (its AheadCount, and kAskLexicon).
  struct AheadBatch {
    std::string keys;
    std::vector<std::size_t> ends;
    std::vector<WordTable::Hash> hashes;
    std::vector<std::uint8_t> marks;
  };
  static constexpr std::uint8_t kAskLexicon = 8;
  // Files the batch's words as CountAhead counts them; with `ask`, asks the
  // lexicon about each new word the batch marks so (its answer kept).
  void CountBatch(const AheadBatch& batch, bool ask);
  // Asks the lexicon about the words CountBatch put by, once it answers at
  // once, or with `wait` at all events.
  void AskPending(bool wait);
  std::vector<std::string> pending_asks_;  // the counting thread's
  // Files the words CountAhead has keyed, on this thread or by waiting for
  // the counting thread, which ends.
  void FinishCounting();
  // The same for the const calls: the text's counts stay what they are.
  void WaitForCounts() const {
    if (ahead_ != nullptr || !batch_.ends.empty()) const_cast<DeepCheck*>(this)->FinishCounting();
  }
  class AheadCounter;  // the counting thread
  std::unique_ptr<AheadCounter> ahead_;
  AheadBatch batch_;

  // Makes room in seen_ for the words of a line of `tokens` tokens, before
  // they are looked up: the counts a trial noted move with their slots.
  void MakeRoom(std::size_t tokens);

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
  // KeysOfLine's keys of a line, one after another, their ends and hashes.
  std::string line_keys_;
  std::vector<std::size_t> line_key_ends_;
  std::vector<WordTable::Hash> line_hashes_;
  // What Check's rules take of each Cyrillic word of the line, counted
  // before the rules run: the rules count nothing.
  struct SeenWord {
    WordCounts* counts;
    bool first_time;
    int stem_seen;  // the stem's forms seen so far, at the word
  };
  std::vector<SeenWord> seen_words_;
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
