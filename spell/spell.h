// The line checker: checks one line (paragraph) for typing and OCR damage.
// It owns the typo-pattern dictionaries and keeps the results of the last
// line until the next call. Not re-entrant: one caller at a time.
#ifndef LUMEK_SPELL_SPELL_H_
#define LUMEK_SPELL_SPELL_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spell/accept_list.h"
#include "spell/deep.h"
#include "spell/dictionaries.h"
#include "spell/finding.h"
#include "spell/lexicon.h"
#include "spell/pattern_set.h"
#include "spell/suggest.h"
#include "support/offset_map.h"
#include "support/status.h"

namespace lumek {

// CheckLine's result when the dictionaries could not be loaded.
inline constexpr int kDictionaryFailure = -32768;
// CheckLine's result when the check ran to its end and found something.
inline constexpr int kProblemsFound = 555;
// How often the frequency model must have met a word form for the deep
// mode to take it as a frequent word, one the text has.
inline constexpr std::int64_t kFrequentWordCount = 100;

// How a pattern list is searched: the hits of the entries below
// `entry_end` in `line`, as PatternSet::FindHits gives them.
using ListSearch = std::function<void(const PatternSet& list, std::size_t entry_end, std::string_view line,
                                      bool first_only, std::vector<PatternHit>* hits)>;

class LineChecker {
 public:
  // `dictionary_folder` ends in '/'. The dictionaries are loaded (or
  // reloaded, when a file changed) by the line that needs them; why they
  // could not be is DictionaryStatus.
  explicit LineChecker(std::string dictionary_folder);
  // A checker that searches dictionaries loaded and owned elsewhere (their
  // searches are read-only, so several threads' checkers may share one
  // set): it never reloads them, so `shared` must have loaded and must
  // outlive the checker.
  explicit LineChecker(const Dictionaries& shared);

  LineChecker(const LineChecker&) = delete;  // owns the dictionaries
  LineChecker& operator=(const LineChecker&) = delete;

  // Checks one line. dictionary_level: below 2 rules only; 2 adds the case
  // and fast lists and repeated words; 3 the main list; 4 the advanced one.
  // typo_count below 1 counts as 1; with 1 the first dictionary hit ends the
  // check. Returns kDictionaryFailure (texts left as they were), 0 (no
  // problem), kProblemsFound, or the 1-based position of the first hit in
  // the searched line when typo_count is 1.
  int CheckLine(std::string_view line, int dictionary_level, int typo_count);
  // The last CheckLine's load of the dictionaries: failed when it returned
  // kDictionaryFailure (Dictionaries::Load's message), else Ok.
  const Status& DictionaryStatus() const { return dictionary_status_; }
  // CheckLine for another form of a line that CheckLine gets as well: the
  // deep mode's counts of the words seen stay as they were.
  int CheckLineUncounted(std::string_view line, int dictionary_level, int typo_count);

  // The findings of the last line, in the order of the problem text; their
  // places are columns of the line given to CheckLine. A check that keeps
  // only what the classic report shows (no every finding, no accept list,
  // no deep mode) makes its dictionary hits' findings when first asked.
  const Findings& LastFindings() const;
  // The number of the last line's findings, each counted in *counts under
  // its kind, without making them.
  std::size_t AddLastCounts(KindCounts* counts) const;

  // Whether the findings keep what the classic report hides (off by
  // default: the check then stops where the classic report stops). The
  // classic texts and CheckLine's result are the same either way; the
  // hidden findings have Finding::classic false.
  void SetEveryFinding(bool on) { every_ = on; }
  bool EveryFinding() const { return every_; }

  std::string GetProblemText() const { return problem_text_; }
  const std::string& ProblemText() const { return problem_text_; }
  // The report context of the last line's dictionary hits; modes 1 and 2
  // prefix each hit's context with "; ".
  std::string& ContextText() { return context_text_; }
  const std::string& ContextText() const { return context_text_; }

  // 1 the word, 2 the word and its neighbours, 3 the whole line; any other
  // value records no context.
  int ReportMode() const { return report_mode_; }
  void SetReportMode(int mode) { report_mode_ = mode; }
  bool CheckRepeats() const { return check_repeats_; }
  void SetCheckRepeats(bool on) { check_repeats_ = on; }

  const Dictionaries& dictionaries() const { return *dictionaries_; }

  // The deep mode, off by default: after the line's other findings come
  // those of DeepCheck (not after a first hit that ends the check), and a
  // repeat across a sentence end or of a triple, or a lone 0 in a number
  // range, is not reported. The words seen are counted from the first line
  // checked in the mode until ResetText.
  void SetDeep(bool on) { deep_ = on; }
  bool Deep() const { return deep_; }
  void ResetText();
  // A first pass over a whole text, line by line as CheckLine would get
  // them, before its check: then a word is reported only when the text has
  // it once. Nothing else is checked or changed.
  void CountWordsAhead(std::string_view line, AheadCount view = AheadCount::kBoth);
  // The accept list, empty by default: no dictionary hit inside one of its
  // words is reported, and the deep mode never reports them. Empty, it
  // changes nothing.
  AcceptList& Accept() { return accept_; }
  // Where the lexicon lies (the .aff/.dic base); it is loaded when the
  // first line needs it. LexiconReady loads it and says whether it loaded.
  void SetLexicon(std::string base);
  bool LexiconReady();
  // How many answers of each kind the lexicon keeps (Lexicon::
  // SetAnswerCapacity; every one by default).
  void SetLexiconAnswers(std::size_t answers);
  // Whether the deep mode's lexicon knows the word (Windows-1251) as
  // Lexicon::Knows; false outside the deep mode and without a lexicon.
  bool LexiconKnows(std::string_view word);
  // The lexicon (read when a word is first asked about), null when it
  // cannot be read: what replacements are checked against, in the deep
  // mode and without it.
  Lexicon* SuggestionLexicon() { return EnsureLexicon(); }
  // The frequency model and corrections beside the dictionaries, read at
  // the first call and kept; *status says whether they could be read.
  const SuggestData& Suggestions(Status* status);

  // Replaces how the lists are searched (by default, each list's compiled
  // automaton); tests and benchmarks put a plain scan here to compare.
  void SetListSearch(ListSearch search) { list_search_ = std::move(search); }

 private:
  // Scans the entries below `entry_end` of `list` in `searched`, adding a
  // finding per hit; returns true when the line's check ends here
  // (first_only and a hit), with *result set to the hit's position.
  bool ScanList(const PatternSet& list, std::size_t entry_end, std::string_view searched, bool case_list,
                bool first_only, int* result);
  // The case list, repeated words and the folded lists; true when the
  // check ended at a first hit.
  bool SearchDictionaries(int dictionary_level, bool first_only, int* result);
  // A dictionary hit of a lean check: what the classic texts need, the
  // finding made only when LastFindings is asked.
  struct ListHit {
    const std::string* entry;
    std::size_t position;  // 1-based, in the search line (case list) or the folded line
    std::size_t before;    // how many of findings_ come before it
    FindingKind kind;
  };
  // The lean check's problem and context texts of `line`.
  void RenderLeanTexts(std::string_view line);
  // The findings of list_hits_ put among findings_, in their order.
  void MakeListHitFindings();
  // Adds a finding placed on working-line indexes [first, end) (`hidden`:
  // one the classic report hides, kept apart until the line's check ends);
  // false when the line has all the findings it may have.
  bool AddAt(FindingKind kind, std::size_t first, std::size_t end, std::string_view fragment, bool hidden = false);
  // Adds a finding placed on search-line indexes [first, end); false as
  // AddAt.
  bool AddFromSearchLine(FindingKind kind, std::size_t first, std::size_t end, std::string_view fragment,
                         bool hidden = false);
  // Whether the deep mode leaves out the finding (a deliberate repeat, a 0
  // in a number range, a format directive).
  bool DeepDrops(const Finding& f) const;
  // Drops the dictionary findings inside accepted words; with first_only,
  // also every finding after the first dictionary finding left (or, for
  // every finding, hides them), whose position goes to *result (and true
  // comes back), as the search would have ended there.
  bool DropAcceptedHits(bool first_only, int* result);
  // Whether the working-line text [first, end) lies inside one accepted word.
  bool InAcceptedWord(std::size_t first, std::size_t end);
  // The deep mode's refinements and findings; `add` false only counts the words.
  void ApplyDeep(bool add);
  // The line with a blank added at each end, into working_.
  void MakeWorkingLine(std::string_view line);
  DeepCheck& EnsureDeepCheck();
  Lexicon* EnsureLexicon();

  // Loaded on demand (and reloaded when a file changes) when owned;
  // null for a checker on shared dictionaries.
  std::unique_ptr<Dictionaries> own_dictionaries_;
  const Dictionaries* dictionaries_;
  Status dictionary_status_;
  Findings findings_;
  Findings hidden_;  // with every finding: what the classic report hides, until the check ends
  std::string problem_text_;
  std::string context_text_;
  int report_mode_ = 2;
  bool check_repeats_ = true;
  ListSearch list_search_;
  // Scratch buffers kept between calls so that a line costs no allocation.
  std::string working_;
  std::string search_;
  std::string folded_;
  // Where each search-line character came from in the working line; made
  // only for a line with a dictionary hit or a repeat.
  OffsetMap origins_;
  bool origins_ready_ = false;
  std::vector<PatternHit> hits_;
  // A lean check's dictionary hits (see ListHit); whether this line's check is lean.
  std::vector<ListHit> list_hits_;
  bool lean_ = false;
  Findings before_hits_;  // MakeListHitFindings's scratch
  // This checker's own search space, so that checkers on shared
  // dictionaries search them at once.
  PatternSet::Scratch search_scratch_;
  // The search-line position of each dictionary finding: (finding index, position).
  std::vector<std::pair<std::size_t, std::size_t>> hit_positions_;

  bool deep_ = false;
  bool every_ = false;
  AcceptList accept_;
  std::string lexicon_base_ = std::string(kDefaultLexicon);
  std::unique_ptr<Lexicon> lexicon_;
  std::size_t lexicon_answers_ = AnswerCache::kUnbounded;
  std::unique_ptr<DeepCheck> deep_check_;
  std::unique_ptr<SuggestData> suggest_data_;
  std::unique_ptr<TextSet> frequent_words_;  // the deep mode's, read when first asked
  Status suggest_status_;
  std::vector<DeepHit> deep_hits_;
  std::vector<std::pair<std::size_t, std::size_t>> listed_;  // the line's list hits, for the deep mode
};

// The search line: the working line (the line with a blank at each end)
// with every " п/п " replaced by a blank and every run of the punctuation
// ! " ( ) * + , . / : ; < = > ? [ \ ] ^ { | } replaced by one blank.
std::string MakeSearchLine(std::string_view working_line);
// The same into *out, reusing its storage.
void MakeSearchLine(std::string_view working_line, std::string* out);

// Every Cyrillic capital directly followed by a small Cyrillic letter made
// small; the length stays, so positions correspond.
std::string FoldLine(std::string_view search_line);
// The same into *out, reusing its storage.
void FoldLine(std::string_view search_line, std::string* out);

// The context of a hit at 1-based `position` of `searched` for report mode
// 1 or 2 (the word; the word and its neighbours), reaching at most
// kMaxContextSide characters to either side, "..." marking a cut.
std::string HitContext(std::string_view searched, std::size_t position, int report_mode);

// The first word or two-word group written twice in a row, in small letters
// (a one-letter word keeps its case); empty when there is none.
std::string FindRepeat(std::string_view line);
// The same, with the 0-based span [*begin, *end) of the repeated words.
std::string FindRepeat(std::string_view line, std::size_t* begin, std::size_t* end);

// Notes in *map, for each character of the search line made from
// `working_line`, the 0-based index in the working line of the character
// (or the first of the punctuation run or of " п/п ") it stands for.
void SearchLineOrigins(std::string_view working_line, OffsetMap* map);

}  // namespace lumek

#endif  // LUMEK_SPELL_SPELL_H_
