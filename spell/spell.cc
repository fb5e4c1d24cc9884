#include "spell/spell.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <span>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "spell/rules.h"
#include "support/cp1251.h"

namespace lumek {
namespace {

// Near-variants of КП(б); КП(б) itself is correct.
constexpr auto kKp = W1251("КП");
constexpr auto kKpO = W1251("КП(о)");
constexpr auto kKpSpaceO = W1251("КП (о)");
constexpr auto kKpSpaceB = W1251("КП (б)");
constexpr auto kKpCapB = W1251("КП(Б)");
constexpr auto kKpSpaceCapB = W1251("КП (Б)");
constexpr auto kNumberSign = W1251(" п/п ");

// A table of a character class, for the loops that visit every character.
class ByteTable {
 public:
  constexpr explicit ByteTable(std::string_view members) {
    for (char c : members) in_[Byte(c)] = true;
  }
  constexpr bool operator()(char c) const { return in_[Byte(c)]; }

 private:
  std::array<bool, 256> in_{};
};

constexpr ByteTable IsPunctuationRun("!\"()*+,./:;<=>?[\\]^{|}");
constexpr ByteTable IsRepeatSeparator(" !\"(),.:?");

void AppendHitContext(std::string_view searched, std::size_t position, int report_mode, std::string* out) {
  // 1-based walks over the searched line, as the report context is defined,
  // each side stopping kMaxContextSide characters from the hit.
  const std::size_t n = searched.size();
  const std::size_t lowest = position > kMaxContextSide ? position - kMaxContextSide : 1;
  const std::size_t highest = std::min(n, position + kMaxContextSide);
  const auto letter = [&](std::size_t i) { return IsCyrillic(searched[i - 1]); };
  std::size_t s = position, e = position;
  bool cut_before = false, cut_after = false;
  const auto back = [&](bool letters) {
    while (s > 1 && letter(s - 1) == letters) {
      if (s == lowest) {
        cut_before = true;
        return;
      }
      --s;
    }
  };
  const auto forward = [&](bool letters) {
    while (e < n && letter(e + 1) == letters) {
      if (e == highest) {
        cut_after = true;
        return;
      }
      ++e;
    }
  };
  back(true);
  forward(true);
  if (report_mode == 2) {
    if (!cut_before) {
      back(false);
      if (!cut_before) back(true);
    }
    if (!cut_after) {
      forward(false);
      if (!cut_after) forward(true);
    }
  }
  if (cut_before) out->append("...");
  out->append(searched.substr(s - 1, e - s + 1));
  if (cut_after) out->append("...");
}

// A word of FindRepeat as it is compared: a word of two letters or more in
// small letters, a one-letter word as written.
bool SameRepeatWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() < 2) return a == b;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToLower(a[i]) != ToLower(b[i])) return false;
  return true;
}

bool IsDictionaryKind(FindingKind kind) {
  return kind >= FindingKind::kDictionaryCase && kind <= FindingKind::kDictionaryAdvanced;
}

// Copies `text` to `out`; most entries are a few bytes, which two
// overlapping fixed-size copies take without a call.
inline void CopyShort(std::string_view text, char* out) {
  const std::size_t n = text.size();
  const char* in = text.data();
  if (n >= 4 && n <= 8) {
    std::memcpy(out, in, 4);
    std::memcpy(out + n - 4, in + n - 4, 4);
  } else if (n > 8 && n <= 16) {
    std::memcpy(out, in, 8);
    std::memcpy(out + n - 8, in + n - 8, 8);
  } else if (n < 4) {
    for (std::size_t k = 0; k < n; ++k) out[k] = in[k];
  } else {
    std::memcpy(out, in, n);
  }
}

std::string RepeatWord(std::string_view w) { return w.size() >= 2 ? LowerCase(w) : std::string(w); }

}  // namespace

std::string MakeSearchLine(std::string_view working_line) {
  std::string out;
  MakeSearchLine(working_line, &out);
  return out;
}

void MakeSearchLine(std::string_view working_line, std::string* out) {
  // One pass does both changes. The result is never longer than the
  // working line.
  const std::size_t n = working_line.size();
  out->resize(n);
  char* const begin = out->data();
  char* o = begin;
  bool in_run = false;
  if (working_line.find('/') == std::string_view::npos) {
    // No " п/п " can be there: only the runs, without a branch per byte.
    for (const char c : working_line) {
      const bool punctuation = IsPunctuationRun(c);
      *o = punctuation ? ' ' : c;
      o += !(punctuation && in_run);
      in_run = punctuation;
    }
  } else {
    // " п/п " is replaced where a left-to-right search finds it; the blank
    // it leaves is no punctuation, so it never joins a run.
    const std::string_view number_sign = kNumberSign.view();
    for (std::size_t i = 0; i < n;) {
      const char c = working_line[i];
      if (c == ' ' && working_line.substr(i).starts_with(number_sign)) {
        *o++ = ' ';
        in_run = false;
        i += number_sign.size();
        continue;
      }
      ++i;
      if (!IsPunctuationRun(c)) {
        *o++ = c;
        in_run = false;
      } else if (!in_run) {
        *o++ = ' ';
        in_run = true;
      }
    }
  }
  out->resize(static_cast<std::size_t>(o - begin));
}

std::string FoldLine(std::string_view search_line) {
  std::string out;
  FoldLine(search_line, &out);
  return out;
}

void FoldLine(std::string_view search_line, std::string* out) {
  // Each character from the line's own (never from one folded before it),
  // without a branch, so that the compiler may take many at once.
  const std::size_t n = search_line.size();
  out->resize(n);
  if (n == 0) return;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(search_line.data());
  unsigned char* o = reinterpret_cast<unsigned char*>(out->data());
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const unsigned char c = in[i], next = in[i + 1];
    const bool capital = (c >= 0xC0 && c <= 0xDF) | (c == kCapitalYo);
    const bool small = (next >= 0xE0) | (next == kSmallYo);
    const unsigned char lower = c == kCapitalYo ? kSmallYo : static_cast<unsigned char>(c + 0x20);
    o[i] = capital & small ? lower : c;
  }
  o[n - 1] = in[n - 1];
}

std::string HitContext(std::string_view searched, std::size_t position, int report_mode) {
  std::string context;
  AppendHitContext(searched, position, report_mode, &context);
  return context;
}

std::string FindRepeat(std::string_view line) {
  std::size_t begin = 0, end = 0;
  return FindRepeat(line, &begin, &end);
}

std::string FindRepeat(std::string_view line, std::size_t* begin, std::size_t* end) {
  // The words are views of the line, compared as FindRepeat's small-letter
  // forms; a string is made only for the answer. A word holds Cyrillic
  // letters only, so "W1 W2" equals "W3 w" exactly when W1 equals W3 and W2
  // equals w.
  std::string_view w1, w2, w3;
  const std::size_t n = line.size();
  const auto span = [&](std::string_view first, std::string_view last) {
    *begin = static_cast<std::size_t>(first.data() - line.data());
    *end = static_cast<std::size_t>(last.data() - line.data()) + last.size();
  };
  // Where the separators and the Cyrillic letters are, a bit a character,
  // made without a branch per character: the walk below then passes over
  // a run of either at once. A word of zeros ends each mask.
  const std::size_t words = n / 64 + 2;
  std::array<std::uint64_t, 2 * 34> on_stack;
  std::vector<std::uint64_t> on_heap;
  std::uint64_t* masks = on_stack.data();
  if (2 * words > on_stack.size()) {
    on_heap.resize(2 * words);
    masks = on_heap.data();
  }
  std::uint64_t* const separators = masks;
  std::uint64_t* const letters = masks + words;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t s = 0, c = 0;
    const std::size_t first = w * 64;
    const std::size_t count = first >= n ? 0 : std::min<std::size_t>(64, n - first);
    std::size_t k = 0;
#ifdef __SSE2__
    // Sixteen characters a step: the separators are " ! \" ( ) , . : ?",
    // the Cyrillic letters Ё, ё and 0xC0 and above.
    for (; k + 16 <= count; k += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + first + k));
      const auto is = [&v](char b) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(b)); };
      const __m128i sep = _mm_or_si128(
          _mm_or_si128(_mm_or_si128(is(' '), is('!')), _mm_or_si128(is('"'), is('('))),
          _mm_or_si128(_mm_or_si128(_mm_or_si128(is(')'), is(',')), _mm_or_si128(is('.'), is(':'))), is('?')));
      const __m128i high = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(0xC0))), v);
      const __m128i cyr =
          _mm_or_si128(high, _mm_or_si128(is(static_cast<char>(kCapitalYo)), is(static_cast<char>(kSmallYo))));
      s |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(sep))} << k;
      c |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(cyr))} << k;
    }
#endif
    for (; k < count; ++k) {
      const char ch = line[first + k];
      s |= std::uint64_t{IsRepeatSeparator(ch)} << k;
      c |= std::uint64_t{IsCyrillic(ch)} << k;
    }
    separators[w] = s;
    letters[w] = c;
  }
  // The first place from `i` on whose bit is clear (n at most).
  const auto next_clear = [n](const std::uint64_t* mask, std::size_t i) {
    std::size_t w = i / 64;
    std::uint64_t bits = ~mask[w] & (~std::uint64_t{0} << (i % 64));
    while (bits == 0) bits = ~mask[++w];
    return std::min(n, w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits)));
  };
  // Whether the words so far end in a repeat with `w` (1 a word, 2 a pair).
  const auto repeat_with = [&](std::string_view w) {
    // Lengths first: most neighbouring words differ in length.
    if (!w3.empty() && w3.size() == w.size() && SameRepeatWord(w3, w) &&
        !(w3.size() == 1 && IsCyrillicCapital(w3[0])))
      return 1;
    if (!w3.empty() && w1.size() == w3.size() && w2.size() == w.size() && SameRepeatWord(w1, w3) &&
        SameRepeatWord(w2, w))
      return 2;
    w1 = w2;
    w2 = w3;
    w3 = w;
    return 0;
  };
  const auto answer = [&](int kind, std::string_view w) {
    if (kind == 1) {
      span(w3, w);
      return RepeatWord(w);
    }
    span(w1, w);
    return RepeatWord(w3) + " " + RepeatWord(w);
  };
  // The walk meets a word at each run of Cyrillic letters, and an empty
  // word at each character that is neither a letter nor a separator and
  // does not end a word (the walk passes over the character that ends a
  // word unexamined); separators are skipped. So the words are found from
  // the masks a block at a time, not by walking over every character.
  std::uint64_t after_letter_carry = 0;
  std::size_t walked = 0;  // where the walk stands after the last word
  for (std::size_t b = 0; b * 64 < n; ++b) {
    const std::uint64_t in_line = n - b * 64 >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (n - b * 64)) - 1;
    const std::uint64_t letter = letters[b];
    const std::uint64_t after_letter = (letter << 1) | after_letter_carry;
    after_letter_carry = letter >> 63;
    std::uint64_t starts = (letter | (~separators[b] & in_line)) & ~after_letter;
    for (; starts != 0; starts &= starts - 1) {
      const std::size_t i = b * 64 + static_cast<std::size_t>(__builtin_ctzll(starts));
      const std::size_t j = (letter >> (i % 64)) & 1 ? next_clear(letters, i) : i;
      const std::string_view w = line.substr(i, j - i);
      if (const int kind = repeat_with(w); kind != 0) return answer(kind, w);
      walked = j + 1;
    }
  }
  // A skip over separators that reaches the line's end gives an empty word.
  if (walked < n) {
    const std::string_view w = line.substr(n, 0);
    if (const int kind = repeat_with(w); kind != 0) return answer(kind, w);
  }
  return {};
}

void SearchLineOrigins(std::string_view working_line, OffsetMap* map) {
  // MakeSearchLine's rules again, noting where the one-to-one run breaks.
  const std::string_view number_sign = kNumberSign.view();
  map->Clear();
  std::size_t made = 0;
  bool in_run = false;
  for (std::size_t i = 0; i < working_line.size();) {
    const char c = working_line[i];
    if (c == ' ' && working_line.substr(i).starts_with(number_sign)) {
      map->Note(made++, i);
      in_run = false;
      i += number_sign.size();
      map->Note(made, i);
      continue;
    }
    if (!IsPunctuationRun(c)) {
      if (in_run) map->Note(made, i);
      ++made;
      in_run = false;
    } else if (!in_run) {
      map->Note(made++, i);
      in_run = true;
    }
    ++i;
  }
}

LineChecker::LineChecker(std::string dictionary_folder)
    : own_dictionaries_(std::make_unique<Dictionaries>(std::move(dictionary_folder))),
      dictionaries_(own_dictionaries_.get()) {}

LineChecker::LineChecker(const Dictionaries& shared) : dictionaries_(&shared) {}

bool LineChecker::AddAt(FindingKind kind, std::size_t first, std::size_t end, std::string_view fragment,
                        bool hidden) {
  Findings& into = hidden ? hidden_ : findings_;
  if ((hidden ? hidden_.size() : findings_.size() + list_hits_.size()) >= kMaxLineFindings) return false;
  // Working-line index i is column i of the line: the line starts after
  // the added blank. Blanks at the ends are outside the place.
  while (first < end && working_[first] == ' ') ++first;
  while (end > first && working_[end - 1] == ' ') --end;
  first = std::max<std::size_t>(first, 1);
  end = std::min(end, working_.size() - 1);
  Finding& f = into.emplace_back();
  f.kind = kind;
  f.fragment.assign(fragment);
  f.column = static_cast<int>(first);
  f.length = end > first ? static_cast<int>(end - first) : 0;
  f.classic = !hidden;
  return true;
}

bool LineChecker::AddFromSearchLine(FindingKind kind, std::size_t first, std::size_t end,
                                    std::string_view fragment, bool hidden) {
  if (!origins_ready_) {
    SearchLineOrigins(working_, &origins_);
    origins_ready_ = true;
  }
  // A character of the search line that is not a blank stands for itself;
  // the ends of a hit are trimmed to such characters first.
  std::size_t s = first, e = end;
  while (s < e && search_[s] == ' ') ++s;
  while (e > s && search_[e - 1] == ' ') --e;
  if (s == e) {
    s = first;
    e = std::max(end, first + 1);
  }
  e = std::min(e, search_.size());
  s = std::min(s, e - 1);
  return AddAt(kind, origins_.Source(s), origins_.Source(e - 1) + 1, fragment, hidden);
}

bool LineChecker::ScanList(const PatternSet& list, std::size_t entry_end, std::string_view searched,
                           bool case_list, bool first_only, int* result) {
  hits_.clear();
  if (list_search_) {
    list_search_(list, entry_end, searched, first_only, &hits_);
  } else {
    list.FindHits(searched, first_only, &hits_, entry_end, &search_scratch_);
  }
  for (const PatternHit& hit : hits_) {
    const std::string& entry = list.entries()[hit.entry];
    FindingKind kind = FindingKind::kDictionaryCase;
    if (!case_list) {
      kind = hit.entry < dictionaries_->FoldedEnd(2)   ? FindingKind::kDictionaryFast
             : hit.entry < dictionaries_->FoldedEnd(3) ? FindingKind::kDictionaryMain
                                                      : FindingKind::kDictionaryAdvanced;
    }
    if (lean_) {
      // No place, fragment or context yet: the classic texts take the entry
      // and the position, and most runs never ask for more.
      if (findings_.size() + list_hits_.size() >= kMaxLineFindings) break;
      list_hits_.push_back({&entry, hit.position, findings_.size(), kind});
      if (first_only) {
        *result = static_cast<int>(hit.position);
        return true;
      }
      continue;
    }
    if (!AddFromSearchLine(kind, hit.position - 1, hit.position - 1 + entry.size(), entry)) break;
    hit_positions_.emplace_back(findings_.size() - 1, hit.position);
    if (report_mode_ == 1 || report_mode_ == 2) {
      AppendHitContext(searched, hit.position, report_mode_, &findings_.back().context);
    }
    if (first_only) {
      *result = static_cast<int>(hit.position);
      return true;
    }
    // The classic search takes an entry's first place only; the others,
    // overlapping ones too, are hidden from the classic report.
    if (!every_ || entry.empty()) continue;
    for (std::size_t at = searched.find(entry, hit.position); at != std::string_view::npos;
         at = searched.find(entry, at + 1)) {
      if (!AddFromSearchLine(kind, at, at + entry.size(), entry, /*hidden=*/true)) break;
    }
  }
  return false;
}

int LineChecker::CheckLine(std::string_view line, int dictionary_level, int typo_count) {
  if (typo_count < 1) typo_count = 1;
  if (own_dictionaries_) {
    dictionary_status_ = own_dictionaries_->Load();
    if (!dictionary_status_.ok()) return kDictionaryFailure;
  }
  findings_.clear();
  hidden_.clear();
  list_hits_.clear();
  lean_ = !every_ && accept_.empty() && !deep_;
  origins_ready_ = false;

  MakeWorkingLine(line);

  // All five literals begin with КП: most lines are done with one search.
  if (working_.find(kKp.view()) != std::string::npos) {
    for (const std::string_view literal :
         {kKpO.view(), kKpSpaceO.view(), kKpSpaceB.view(), kKpCapB.view(), kKpSpaceCapB.view()}) {
      std::size_t at = working_.find(literal);
      if (at == std::string::npos) continue;
      AddAt(FindingKind::kKpVariant, at, at + literal.size(), literal);
      // The classic report names a literal once; its other places are hidden.
      while (every_ && (at = working_.find(literal, at + 1)) != std::string::npos) {
        if (!AddAt(FindingKind::kKpVariant, at, at + literal.size(), literal, /*hidden=*/true)) break;
      }
    }
  }

  // An empty line leaves a working line of two blanks: the scan visits nothing.
  ApplyCharacterRules(
      working_, [this](std::string_view word) { return dictionaries_->AbbrContains(word); }, &findings_,
      every_ ? &hidden_ : nullptr);

  int result = 0;
  hit_positions_.clear();
  // With an accept list, or when every finding is wanted, every hit is
  // found first, and the first one left ends the check as the first hit
  // would have (for every finding: hides what follows it).
  const bool first_only = typo_count == 1;
  const bool filter = !accept_.empty();
  bool ended_early =
      dictionary_level >= 2 && SearchDictionaries(dictionary_level, first_only && !filter && !every_, &result);
  if (filter || every_) ended_early = DropAcceptedHits(first_only, &result);
  if (deep_) ApplyDeep(!ended_early);
  // What the classic report hides was kept apart, so that it took no room
  // from what the report shows; it follows the line's other findings.
  if (every_) {
    if (filter) {
      std::erase_if(hidden_, [this](const Finding& f) {
        return IsDictionaryKind(f.kind) &&
               InAcceptedWord(static_cast<std::size_t>(f.column), static_cast<std::size_t>(f.column + f.length));
      });
    }
    if (deep_) std::erase_if(hidden_, [this](const Finding& f) { return DeepDrops(f); });
    for (Finding& f : hidden_) {
      if (findings_.size() >= 2 * kMaxLineFindings) break;
      findings_.push_back(std::move(f));
    }
    hidden_.clear();
  }
  if (lean_) {
    RenderLeanTexts(line);
  } else {
    RenderProblemText(findings_, &problem_text_);
    RenderContextText(findings_, report_mode_, line, &context_text_);
  }
  if (ended_early) return result;
  if (every_) {
    return std::any_of(findings_.begin(), findings_.end(), [](const Finding& f) { return f.classic; })
               ? kProblemsFound
               : 0;
  }
  return findings_.empty() && list_hits_.empty() ? 0 : kProblemsFound;
}

void LineChecker::RenderLeanTexts(std::string_view line) {
  // As RenderProblemText and RenderContextText of the findings the hits
  // would make: every finding of a lean check is classic.
  problem_text_.clear();
  const std::span<const Finding> findings(findings_);
  std::size_t rendered = 0;
  for (std::size_t i = 0; i < list_hits_.size();) {
    const std::size_t before = list_hits_[i].before;
    AppendProblemText(findings.subspan(rendered, before - rendered), &problem_text_);
    rendered = before;
    // The hits between two other findings ("entry;" each) copied at once:
    // a line can have hundreds.
    std::size_t end = i, bytes = 0;
    for (; end < list_hits_.size() && list_hits_[end].before == before; ++end) bytes += list_hits_[end].entry->size() + 1;
    const std::size_t at = problem_text_.size();
    problem_text_.resize(at + bytes);
    char* out = problem_text_.data() + at;
    for (; i < end; ++i) {
      const std::string& entry = *list_hits_[i].entry;
      CopyShort(entry, out);
      out += entry.size();
      *out++ = ';';
    }
  }
  AppendProblemText(findings.subspan(rendered), &problem_text_);
  context_text_.clear();
  if (report_mode_ == 1 || report_mode_ == 2) {
    for (const ListHit& hit : list_hits_) {
      context_text_.append("; ");
      AppendHitContext(hit.kind == FindingKind::kDictionaryCase ? search_ : folded_, hit.position, report_mode_,
                       &context_text_);
    }
  } else if (report_mode_ == 3 && !list_hits_.empty()) {
    context_text_.assign(line);
  }
}

const Findings& LineChecker::LastFindings() const {
  // The checker is never made const: only its results are read through a
  // const one, and their finishing touch is made once per line.
  if (!list_hits_.empty()) const_cast<LineChecker*>(this)->MakeListHitFindings();
  return findings_;
}

void LineChecker::MakeListHitFindings() {
  // The hits leave list_hits_ first, so that the findings they make count
  // alone against the line's bound (which they kept when they were found).
  std::vector<ListHit> hits;
  hits.swap(list_hits_);
  before_hits_.clear();
  before_hits_.swap(findings_);
  std::size_t moved = 0;
  for (const ListHit& hit : hits) {
    for (; moved < hit.before; ++moved) findings_.push_back(std::move(before_hits_[moved]));
    AddFromSearchLine(hit.kind, hit.position - 1, hit.position - 1 + hit.entry->size(), *hit.entry);
    if (report_mode_ == 1 || report_mode_ == 2) {
      AppendHitContext(hit.kind == FindingKind::kDictionaryCase ? search_ : folded_, hit.position, report_mode_,
                       &findings_.back().context);
    }
  }
  for (; moved < before_hits_.size(); ++moved) findings_.push_back(std::move(before_hits_[moved]));
  before_hits_.clear();
  hits.clear();
  list_hits_.swap(hits);  // keeps the storage for the next line
}

std::size_t LineChecker::AddLastCounts(KindCounts* counts) const {
  for (const Finding& f : findings_) ++(*counts)[static_cast<std::size_t>(f.kind)];
  for (const ListHit& hit : list_hits_) ++(*counts)[static_cast<std::size_t>(hit.kind)];
  return findings_.size() + list_hits_.size();
}

int LineChecker::CheckLineUncounted(std::string_view line, int dictionary_level, int typo_count) {
  if (!deep_) return CheckLine(line, dictionary_level, typo_count);
  EnsureDeepCheck().BeginTrial();
  const int result = CheckLine(line, dictionary_level, typo_count);
  EnsureDeepCheck().Rollback();
  return result;
}

void LineChecker::ResetText() {
  if (deep_check_) deep_check_->Reset();
}

void LineChecker::MakeWorkingLine(std::string_view line) {
  working_.assign(1, ' ');
  working_ += line;
  working_ += ' ';
}

namespace {

// The forms of a frequency file (`form<TAB>count` a line) met at least
// kFrequentWordCount times, into *out; a file that cannot be read gives
// none, and a line without a count is skipped (loading the model for the
// replacements reports it).
void ReadFrequentWords(const std::string& path, TextSet* out) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    std::int64_t count = 0;
    for (std::size_t i = tab + 1; i < line.size() && IsDigit(line[i]) && count < kFrequentWordCount; ++i)
      count = count * 10 + (line[i] - '0');
    if (count >= kFrequentWordCount) out->emplace(line, 0, tab);
  }
}

}  // namespace

DeepCheck& LineChecker::EnsureDeepCheck() {
  if (!deep_check_) {
    deep_check_ = std::make_unique<DeepCheck>(EnsureLexicon(), &accept_);
    // A word general text uses often counts as one the text has: the
    // frequency model beside the dictionaries, read when first asked (few
    // words ever are). A model that cannot be read is an empty one.
    deep_check_->SetFrequentWords([this](std::string_view key) {
      if (!frequent_words_) {
        frequent_words_ = std::make_unique<TextSet>();
        ReadFrequentWords(dictionaries_->folder() + std::string(kFrequencyFileName), frequent_words_.get());
      }
      return frequent_words_->contains(key);
    });
  }
  return *deep_check_;
}

void LineChecker::CountWordsAhead(std::string_view line, AheadCount view) {
  MakeWorkingLine(line);
  EnsureDeepCheck().CountAhead(working_, view);
}

void LineChecker::SetLexicon(std::string base) {
  lexicon_base_ = std::move(base);
  deep_check_.reset();  // first: its counting thread may ask the lexicon
  lexicon_.reset();
}

Lexicon* LineChecker::EnsureLexicon() {
  if (!lexicon_) {
    lexicon_ = std::make_unique<Lexicon>(lexicon_base_);
    lexicon_->SetAnswerCapacity(lexicon_answers_);
    lexicon_->AddWords(dictionaries_->folder() + std::string(kTermsFileName));
    // The deep mode asks it about nearly every text: read while the text is.
    if (deep_) lexicon_->LoadInBackground();
  }
  return lexicon_->ok() ? lexicon_.get() : nullptr;
}

void LineChecker::SetLexiconAnswers(std::size_t answers) {
  lexicon_answers_ = answers;
  if (lexicon_) lexicon_->SetAnswerCapacity(answers);
}

bool LineChecker::LexiconReady() { return EnsureLexicon() != nullptr; }

bool LineChecker::LexiconKnows(std::string_view word) {
  if (!deep_) return false;
  Lexicon* lexicon = EnsureLexicon();
  return lexicon != nullptr && lexicon->Knows(word);
}

const SuggestData& LineChecker::Suggestions(Status* status) {
  if (!suggest_data_) {
    suggest_data_ = std::make_unique<SuggestData>();
    suggest_status_ = suggest_data_->Load(dictionaries_->folder());
  }
  *status = suggest_status_;
  return *suggest_data_;
}

bool LineChecker::InAcceptedWord(std::size_t first, std::size_t end) {
  const auto letter = [](char c) { return IsCyrillic(c) || IsLatin(c) || IsDigit(c); };
  for (std::size_t i = first; i < end; ++i)
    if (!letter(working_[i])) return false;
  while (first > 0 && letter(working_[first - 1])) --first;
  while (end < working_.size() && letter(working_[end])) ++end;
  return end > first && accept_.Accepts(std::string_view(working_).substr(first, end - first), EnsureLexicon());
}

bool LineChecker::DropAcceptedHits(bool first_only, int* result) {
  std::size_t kept = 0, next_hit = 0;
  bool ended = false;
  const bool filter = !accept_.empty();
  for (std::size_t i = 0; i < findings_.size(); ++i) {
    std::size_t position = 0;
    if (next_hit < hit_positions_.size() && hit_positions_[next_hit].first == i) {
      position = hit_positions_[next_hit++].second;
      const Finding& f = findings_[i];
      if (filter &&
          InAcceptedWord(static_cast<std::size_t>(f.column), static_cast<std::size_t>(f.column + f.length)))
        continue;
    }
    if (kept != i) findings_[kept] = std::move(findings_[i]);
    if (ended) findings_[kept].classic = false;
    ++kept;
    // A hidden further place of an entry is no hit the classic search met.
    if (position != 0 && first_only && !ended && findings_[kept - 1].classic) {
      *result = static_cast<int>(position);
      ended = true;
      if (!every_) break;
    }
  }
  findings_.resize(kept);
  return ended;
}

bool LineChecker::DeepDrops(const Finding& f) const {
  const auto first = static_cast<std::size_t>(f.column);
  if (f.kind == FindingKind::kRepeat) return IsDeliberateRepeat(working_, first, first + static_cast<std::size_t>(f.length));
  if (f.kind == FindingKind::kLoneCharacter && f.fragment == "0") return IsZeroInNumberRange(working_, first);
  if (f.kind == FindingKind::kPercentWithoutDigit) return IsFormatDirective(working_, first);
  return false;
}

void LineChecker::ApplyDeep(bool add) {
  // The refinements of the repeat, lone-0 and percent rules.
  std::erase_if(findings_, [this](const Finding& f) { return DeepDrops(f); });
  // Every finding wanted: the deep findings of a line whose check ended
  // at its first hit are made all the same, hidden from the classic report.
  const bool hidden = !add;
  if (!add && !every_) {
    EnsureDeepCheck().CountOnly(working_);
    return;
  }
  EnsureDeepCheck().SetEveryPlace(every_);
  listed_.clear();
  for (const Finding& f : findings_) {
    if (f.kind == FindingKind::kDictionaryCase || f.kind == FindingKind::kDictionaryFast ||
        f.kind == FindingKind::kDictionaryMain || f.kind == FindingKind::kDictionaryAdvanced) {
      const auto column = static_cast<std::size_t>(f.column);
      listed_.emplace_back(column, column + static_cast<std::size_t>(f.length));
    }
  }
  EnsureDeepCheck().Check(working_, listed_, &deep_hits_);
  // Digits in a word that a digit or year rule has already placed are not
  // reported twice (a rule finding hidden from the classic report does not
  // count: what the classic report shows stays as it was).
  const std::size_t rule_findings = findings_.size();
  const auto digit_rule_covers = [&](const DeepHit& hit) {
    for (std::size_t i = 0; i < rule_findings; ++i) {
      const Finding& f = findings_[i];
      if (!f.classic) continue;
      const bool digit_rule = f.kind == FindingKind::kDigitAtWordStart || f.kind == FindingKind::kDigitInsideWord ||
                              f.kind == FindingKind::kDigitAtWordEnd || f.kind == FindingKind::kYearWithoutBlankAndDot ||
                              f.kind == FindingKind::kYearWithoutDot;
      const auto column = static_cast<std::size_t>(f.column);
      if (digit_rule && column < hit.end && hit.first < column + static_cast<std::size_t>(f.length)) return true;
    }
    return false;
  };
  for (const DeepHit& hit : deep_hits_) {
    if (hit.kind == FindingKind::kDigitsAmongLetters && digit_rule_covers(hit)) continue;
    // A hidden one takes no room from those the report shows.
    const bool apart = hidden || hit.again;
    if (!AddAt(hit.kind, hit.first, hit.end, std::string_view(working_).substr(hit.first, hit.end - hit.first),
               apart) &&
        !apart)
      break;
  }
}

bool LineChecker::SearchDictionaries(int dictionary_level, bool first_only, int* result) {
  MakeSearchLine(working_, &search_);
  const PatternSet& case_list = dictionaries_->Case();
  if (ScanList(case_list, case_list.entries().size(), search_, true, first_only, result)) return true;
  FoldLine(search_, &folded_);
  if (check_repeats_) {
    std::size_t begin = 0, end = 0;
    const std::string repeat = FindRepeat(search_, &begin, &end);
    if (!repeat.empty()) AddFromSearchLine(FindingKind::kRepeat, begin, end, repeat);
    // The classic report names the first repeat; the later ones are hidden.
    for (std::size_t from = end; every_ && !repeat.empty() && from < search_.size();) {
      const std::string more = FindRepeat(std::string_view(search_).substr(from), &begin, &end);
      if (more.empty() || !AddFromSearchLine(FindingKind::kRepeat, from + begin, from + end, more, /*hidden=*/true))
        break;
      from += end;
    }
  }
  // The fast, main and advanced lists in one pass: their hits come in the
  // lists' order, so the first of them is the one the list-by-list scan
  // would stop at.
  return ScanList(dictionaries_->Folded(dictionary_level), dictionaries_->FoldedEnd(dictionary_level), folded_,
                  false, first_only, result);
}

}  // namespace lumek
