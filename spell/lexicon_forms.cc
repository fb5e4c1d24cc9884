/*
 * Reads a hunspell dictionary into a compact index that can rule words out without asking
 * hunspell. Load collects the suffix rules as strips keyed by ending, puts the roots in a hash
 * table over one shared text, builds two Bloom filters from them and only then sets active_.
 * MayKnow undoes each rule that could have made a word and looks for the resulting root, passing
 * the filters before the table. Errors may go one way only: a needless "maybe" costs a question, a
 * wrong "no" loses a known word. AddRoot works before or after Load, since Insert marks the
 * filters itself once they exist.
 */
#include "spell/lexicon_forms.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <set>
#include <sstream>

#include "support/cp1251.h"

namespace lumek {
namespace {

// The .aff keywords whose meaning FormIndex's reading allows for: the
// rules (SFX), what only limits the words made (flags that forbid or need
// something) and what serves suggestions, stems or output alone. Any other
// (prefixes, compounds, conversions, ignored characters, break points,
// language rules) turns the index off.
const std::set<std::string, std::less<>>& Understood() {
  static const std::set<std::string, std::less<>> keywords = {
      "SET", "FLAG", "LANG", "AF", "AM", "SFX", "TRY", "KEY", "REP", "MAP", "PHONE", "OCONV", "WORDCHARS",
      "NOSUGGEST", "KEEPCASE", "NEEDAFFIX", "FORBIDDENWORD", "LEMMA_PRESENT", "SUBSTANDARD", "WARN",
      "FORBIDWARN", "MAXCPDSUGS", "MAXNGRAMSUGS", "MAXDIFF", "ONLYMAXDIFF", "NOSPLITSUGS", "SUGSWITHDOTS",
      "NAME", "VERSION", "HOME"};
  return keywords;
}

}  // namespace

void FormIndex::Load(const std::string& base) {
  active_ = false;
  std::ifstream aff(base + ".aff", std::ios::binary);
  std::ifstream dic(base + ".dic", std::ios::binary);
  if (!aff || !dic) return;
  bool utf8 = false;
  std::unordered_map<std::string, long> rules_left;  // per flag, the rules its header announced
  for (std::string line; std::getline(aff, line);) {
    std::istringstream fields(line);
    std::string keyword;
    if (!(fields >> keyword) || keyword[0] == '#') continue;
    if (keyword.size() > 3 && keyword.compare(0, 3, "\xEF\xBB\xBF") == 0) keyword.erase(0, 3);
    if (keyword.empty()) continue;
    // One keyword outside the list ends the reading with active_ still false, so MayKnow answers
    // true to every word.
    if (!Understood().contains(keyword)) return;
    if (keyword == "SET") {
      std::string encoding;
      fields >> encoding;
      utf8 = encoding == "UTF-8" || encoding == "utf-8" || encoding == "UTF8";
    }
    if (keyword == "LANG") {
      std::string lang;
      fields >> lang;
      if (lang.rfind("ru", 0) != 0) return;  // other languages' own rules are not allowed for
    }
    if (keyword != "SFX") continue;
    std::string flag, strip, append;
    if (!(fields >> flag)) return;
    long& left = rules_left[flag];
    // A flag with no rules left takes the line as a header: after "SFX A Y 2" the next two lines
    // of flag A are rules, and a third would be a header again.
    if (left <= 0) {  // the header: SFX flag cross count
      std::string cross;
      if (!(fields >> cross >> left)) return;
      continue;
    }
    --left;
    // The condition that follows these fields is not read, so the index allows more words than the
    // rule does, which errs on the harmless side.
    if (!(fields >> strip >> append)) return;
    if (append.find('/') != std::string::npos) return;  // a rule on top of a rule
    if (strip == "0") strip.clear();
    if (append == "0") append.clear();
    const std::string ending = Utf8ToCp1251(append);
    std::vector<std::string>& strips = strips_[ending];
    const std::string s = Utf8ToCp1251(strip);
    if (std::find(strips.begin(), strips.end(), s) == strips.end()) strips.push_back(s);
    longest_ending_ = std::max(longest_ending_, ending.size());
  }
  // Tested after the loop because SET may stand on any line. The endings were converted as UTF-8,
  // so they are dropped for another encoding or when SET is absent.
  if (!utf8) {
    strips_.clear();
    return;
  }
  std::string line;
  std::getline(dic, line);  // the count
  for (; std::getline(dic, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The word ends at a '/' not escaped, or at a tab; "\/" is a '/'.
    std::string word;
    for (std::size_t i = 0; i < line.size() && line[i] != '\t'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '/') {
        word += '/';
        ++i;
        continue;
      }
      if (line[i] == '/') break;
      word += line[i];
    }
    const std::string cp = Utf8ToCp1251(word);
    AddRoot(cp);
    // A word followed by a blank and its description: the word alone too.
    AddRoot(std::string_view(cp).substr(0, cp.find(' ')));
  }
  // Must follow the last root: the filters are sized by the number of roots, and while they are
  // empty Insert marks nothing and Marked lets everything pass.
  MakeFilters();
  active_ = true;
}

namespace {

// The product carries the low bits of the hash into the high ones, from which the filter takes its
// block number.
std::uint64_t Mix(std::uint64_t hash) { return hash * 0x9E3779B97F4A7C15ull; }

}  // namespace

void FormIndex::Filter::Make(std::size_t entries) {
  // About 32 bits an entry (the words added later included), 4 of them set.
  const std::size_t blocks = std::bit_ceil(std::max<std::size_t>(1, entries * 32 / 512));
  bits.assign(blocks * 8, 0);
  shift = 64 - std::countr_zero(blocks);
}

void FormIndex::Filter::Mark(std::uint64_t hash) {
  if (bits.empty()) return;
  const std::uint64_t g = Mix(hash);
  // A single block has shift 64, and shifting a 64-bit value by 64 is undefined, hence the
  // separate case.
  std::uint64_t* block = &bits[(shift == 64 ? 0 : g >> shift) * 8];
  for (int k = 0; k < 4; ++k) {
    // Each round takes the next 9 bits of g as a place from 0 to 511; place 200 is bit 8 of the
    // block's word 3.
    const unsigned bit = (g >> (9 * k)) & 511;
    block[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
}

bool FormIndex::Filter::Marked(std::uint64_t hash) const {
  if (bits.empty()) return true;
  const std::uint64_t g = Mix(hash);
  const std::uint64_t* block = &bits[(shift == 64 ? 0 : g >> shift) * 8];
  for (int k = 0; k < 4; ++k) {
    const unsigned bit = (g >> (9 * k)) & 511;
    // One clear bit proves the hash was never marked; all four set may be the work of other
    // entries.
    if ((block[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) return false;
  }
  return true;
}

void FormIndex::MakeFilters() {
  // The strips must be gathered before the roots are marked, because MarkRoot goes through
  // all_strips_.
  for (const auto& [ending, strips] : strips_)
    for (const std::string& strip : strips)
      if (std::find(all_strips_.begin(), all_strips_.end(), strip) == all_strips_.end()) all_strips_.push_back(strip);
  roots_filter_.Make(spans_.size());
  bases_filter_.Make(spans_.size() * 3);
  for (const auto& [start, length] : spans_) MarkRoot(std::string_view(text_.data() + start, length));
}

void FormIndex::MarkRoot(std::string_view root) {
  roots_filter_.Mark(std::hash<std::string_view>()(root));
  // The whole root is a base too, for rules that strip nothing. With a strip "а", "мама" also
  // marks "мам", which is what MayKnow has left after cutting "ы" from "мамы".
  bases_filter_.Mark(std::hash<std::string_view>()(root));
  for (const std::string& strip : all_strips_)
    if (!strip.empty() && root.size() >= strip.size() && root.ends_with(strip))
      bases_filter_.Mark(std::hash<std::string_view>()(root.substr(0, root.size() - strip.size())));
}

void FormIndex::AddRoot(std::string_view word) {
  if (word.empty()) return;
  Insert(word);
  // Case as hunspell may change it for a root written with capitals.
  const std::string lower = LowerCase(word);
  if (lower != word) Insert(lower);
}

void FormIndex::Insert(std::string_view word) {
  if (HasRoot(word)) return;
  // Keeps the table at most three quarters full, so a probe always meets a free cell and ends. It
  // runs before the new span is added, or Grow would place that root and Place below would do so
  // again.
  if ((spans_.size() + 1) * 4 > table_.size() * 3) Grow();
  spans_.emplace_back(static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(word.size()));
  text_.append(word);
  const std::uint64_t hash = std::hash<std::string_view>()(word);
  Place(hash, spans_.size());
  if (!roots_filter_.bits.empty()) MarkRoot(word);
}

void FormIndex::Place(std::uint64_t hash, std::size_t number) {
  const std::size_t mask = table_.size() - 1;
  std::size_t i = hash & mask;
  while (table_[i] != 0) i = (i + 1) & mask;
  // The low half of the hash chooses the cell and the high half is kept as a tag; numbers start at
  // 1, so a used cell is never 0.
  table_[i] = (hash & ~std::uint64_t{0xFFFFFFFF}) | number;
}

void FormIndex::Grow() {
  // The size stays a power of two, as the masks in Place and HasRoot require. Cells lack the low
  // half of the hash, so it is computed again from the text.
  table_.assign(std::max<std::size_t>(1024, table_.size() * 2), 0);
  for (std::size_t n = 0; n < spans_.size(); ++n)
    Place(std::hash<std::string_view>()(std::string_view(text_.data() + spans_[n].first, spans_[n].second)), n + 1);
}

bool FormIndex::HasRoot(std::string_view word) const {
  if (table_.empty()) return false;
  const std::uint64_t hash = std::hash<std::string_view>()(word);
  if (!roots_filter_.Marked(hash)) return false;
  const std::uint64_t tag = hash & ~std::uint64_t{0xFFFFFFFF};
  const std::size_t mask = table_.size() - 1;
  for (std::size_t i = hash & mask; table_[i] != 0; i = (i + 1) & mask) {
    if ((table_[i] & ~std::uint64_t{0xFFFFFFFF}) != tag) continue;
    const auto& [start, length] = spans_[(table_[i] & 0xFFFFFFFF) - 1];
    if (std::string_view(text_.data() + start, length) == word) return true;
  }
  return false;
}

bool FormIndex::MayKnow(std::string_view word) {
  if (!active_) return true;
  for (const char c : word)
    if (!IsCyrillicSmall(c)) return true;
  if (HasRoot(word)) return true;
  // Cut 0 tries the rules with an empty ending, and a cut of the whole word tries roots that
  // consist of the strip alone.
  for (std::size_t cut = 0; cut <= std::min(longest_ending_, word.size()); ++cut) {
    const auto it = strips_.find(word.substr(word.size() - cut));
    if (it == strips_.end()) continue;
    // One test here spares building and looking up a candidate for each strip of this ending.
    if (!bases_filter_.Marked(std::hash<std::string_view>()(word.substr(0, word.size() - cut)))) continue;
    for (const std::string& strip : it->second) {
      // The buffer is a member so that its memory is reused, which means two threads must not call
      // this on one index at once.
      scratch_.assign(word.substr(0, word.size() - cut));
      scratch_ += strip;
      if (HasRoot(scratch_)) return true;
    }
  }
  return false;
}

}  // namespace lumek
