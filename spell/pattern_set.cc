#include "spell/pattern_set.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace lumek {

void PatternSet::Build(std::vector<std::string> entries) {
  keep_.reset();
  entries_ = std::move(entries);
  const std::size_t n = entries_.size();
  if (n >= kNone) throw std::length_error("too many pattern entries");

  // Bytes that occur in no entry all behave alike and share one class, so a
  // row of the table is only as wide as the entries' alphabet.
  std::array<bool, 256> used{};
  std::size_t total_length = 0;
  max_length_ = 0;
  for (const std::string& e : entries_) {
    total_length += e.size();
    max_length_ = std::max(max_length_, e.size());
    for (char c : e) used[static_cast<unsigned char>(c)] = true;
  }
  std::uint32_t next_class = 0;
  const bool all_used = std::all_of(used.begin(), used.end(), [](bool u) { return u; });
  if (!all_used) next_class = 1;  // class 0: bytes of no entry
  for (int b = 0; b < 256; ++b) {
    byte_class_[b] = used[b] ? static_cast<std::uint8_t>(next_class++) : 0;
  }
  // A local, not the member, in the loops below: a store through a cell
  // pointer could change a member, which would keep the loops from
  // vectorizing.
  const std::uint32_t classes = next_class;
  class_count_ = classes;
  const std::size_t max_states = total_length + 1;
  if (max_states * classes >= kNone) throw std::length_error("pattern entries too long");

  // The trie, in the same rows that become the transition table: 0 means
  // "no child" while it is built (the root is nobody's child).
  // Room for the most states there can be, reserved once: growing by
  // copying costs several times the whole build. Untouched pages of the
  // reservation take no memory.
  TableVector<std::uint32_t> delta;
  delta.reserve(max_states * classes);
  delta.resize(classes, 0);
  std::vector<std::uint32_t> own_first(1, kNone);  // state -> first record of its own entries
  std::vector<std::uint32_t> own_last(1, kNone);
  std::vector<std::uint32_t> parent(1, 0), depth(1, 0);
  std::vector<std::uint8_t> via(1, 0);  // the class of the edge from the parent
  output_entry_.clear();
  output_next_.clear();
  entry_length_.assign(n, 0);
  empty_entries_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& e = entries_[i];
    entry_length_[i] = static_cast<std::uint32_t>(e.size());
    if (e.empty()) {
      empty_entries_.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    std::uint32_t s = 0;
    for (char c : e) {
      const std::uint8_t byte_class = byte_class_[static_cast<unsigned char>(c)];
      const std::size_t slot = std::size_t{s} * classes + byte_class;
      if (delta[slot] == 0) {
        const auto t = static_cast<std::uint32_t>(own_first.size());
        delta[slot] = t;
        delta.resize(delta.size() + classes, 0);
        own_first.push_back(kNone);
        own_last.push_back(kNone);
        parent.push_back(s);
        depth.push_back(depth[s] + 1);
        via.push_back(byte_class);
      }
      s = delta[slot];
    }
    // Identical entries end in one state; each keeps its own record.
    const auto r = static_cast<std::uint32_t>(output_entry_.size());
    output_entry_.push_back(static_cast<std::uint32_t>(i));
    output_next_.push_back(kNone);
    if (own_first[s] == kNone) {
      own_first[s] = r;
    } else {
      output_next_[own_last[s]] = r;
    }
    own_last[s] = r;
  }
  const std::size_t states = own_first.size();

  // The states by depth (a counting sort): a state's failure state is
  // shallower, so its row and its output chain are complete when the state
  // is reached. The root's row is complete as it is: a missing child leads
  // back to the root.
  std::vector<std::uint32_t> order(states);
  {
    std::vector<std::uint32_t> start(max_length_ + 2, 0);
    for (std::uint32_t d : depth) ++start[d + 1];
    for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (std::uint32_t t = 0; t < states; ++t) order[start[depth[t]]++] = t;
  }
  output_head_.assign(states, kNone);
  std::vector<std::uint32_t> fail(states, 0);
  for (std::size_t q = 1; q < states; ++q) {
    const std::uint32_t t = order[q];
    const std::uint32_t p = parent[t];
    fail[t] = p == 0 ? 0 : delta[std::size_t{fail[p]} * classes + via[t]];
    // A missing child goes where the failure state goes.
    std::uint32_t* row = delta.data() + std::size_t{t} * classes;
    const std::uint32_t* fail_row = delta.data() + std::size_t{fail[t]} * classes;
    for (std::uint32_t c = 0; c < classes; ++c) row[c] = row[c] != 0 ? row[c] : fail_row[c];
    const std::uint32_t inherited = output_head_[fail[t]];
    if (own_first[t] != kNone) {
      output_next_[own_last[t]] = inherited;
      output_head_[t] = own_first[t];
    } else {
      output_head_[t] = inherited;
    }
  }

  // Renumber the states by depth, the shallow states first: a scan of text
  // spends most of its steps there, and they then share cache lines. The
  // states that end an entry come after all others, so that one comparison
  // tells whether a step found something.
  std::vector<std::uint32_t> renumbered(states);
  std::uint32_t next_id = 0;
  for (const bool with_output : {false, true}) {
    if (with_output) first_output_ = next_id;
    for (const std::uint32_t old_state : order)
      if ((output_head_[old_state] != kNone) == with_output) renumbered[old_state] = next_id++;
  }
  std::vector<std::uint32_t> heads(states);
  for (std::size_t old_state = 0; old_state < states; ++old_state)
    heads[renumbered[old_state]] = output_head_[old_state];
  output_head_ = std::move(heads);
  // Narrow cells halve the table when state numbers fit in 16 bits; wide
  // cells hold the target's row offset, which saves a multiplication.
  const bool narrow = states <= 0x10000;
  const std::uint32_t* new_number = renumbered.data();
  narrow_.clear();
  wide_.clear();
  if (narrow) {
    narrow_.assign(delta.size(), 0);
    const std::uint32_t* old_cells = delta.data();
    for (std::size_t old_state = 0; old_state < states; ++old_state) {
      const std::uint32_t* from = old_cells + old_state * classes;
      std::uint16_t* to = narrow_.data() + std::size_t{new_number[old_state]} * classes;
      for (std::uint32_t c = 0; c < classes; ++c) to[c] = static_cast<std::uint16_t>(new_number[from[c]]);
    }
  } else {
    // The rows renumbered where they are, not copied into a second table of
    // the same size: its pages would cost as much to make as the copying.
    std::uint32_t* cells = delta.data();
    for (std::size_t i = 0; i < delta.size(); ++i) cells[i] = new_number[cells[i]] * classes;
    // Each cycle of the renumbering moves its rows one step along it.
    std::vector<std::uint8_t> moved(states, 0);
    std::vector<std::uint32_t> carry(classes);
    for (std::size_t first = 0; first < states; ++first) {
      if (moved[first]) continue;
      std::copy_n(cells + first * classes, classes, carry.begin());
      std::size_t at = first;
      do {
        at = new_number[at];
        std::swap_ranges(carry.begin(), carry.end(), cells + at * classes);
        moved[at] = 1;
      } while (at != first);
    }
    wide_ = std::move(delta);
  }

  scratch_ = Scratch();  // sized by the first search that needs it
  PointAtVectors();
}

void PatternSet::PointAtVectors() {
  narrow_cells_ = narrow_.empty() ? nullptr : narrow_.data();
  wide_cells_ = narrow_.empty() ? wide_.data() : nullptr;
  heads_ = output_head_.data();
  record_entry_ = output_entry_.data();
  record_next_ = output_next_.data();
  lengths_ = entry_length_.data();
  states_ = output_head_.size();
  records_ = output_entry_.size();
}

std::size_t PatternSet::AutomatonBytes() const {
  const std::size_t cells = states_ * class_count_;
  return (narrow_cells_ != nullptr ? sizeof(std::uint16_t) : sizeof(std::uint32_t)) * cells +
         sizeof(std::uint32_t) * (states_ + 2 * records_ + entries_.size() + scratch_.found.size() + scratch_.sorting.size()) +
         sizeof(Slot) * scratch_.entry_slots.size();
}

PatternSet::Parts PatternSet::GetParts(std::vector<std::uint32_t>* offsets, std::string* bytes) const {
  offsets->assign(1, 0);
  bytes->clear();
  for (const std::string& e : entries_) {
    bytes->append(e);
    if (bytes->size() >= kNone) throw std::length_error("pattern entries too long");
    offsets->push_back(static_cast<std::uint32_t>(bytes->size()));
  }
  Parts p;
  p.entry_offsets = *offsets;
  p.entry_bytes = *bytes;
  p.byte_class = byte_class_;
  p.class_count = class_count_;
  p.first_output = first_output_;
  p.max_length = max_length_;
  p.output_head = {heads_, states_};
  p.output_entry = {record_entry_, records_};
  p.output_next = {record_next_, records_};
  p.entry_length = {lengths_, entries_.size()};
  p.empty_entries = empty_entries_;
  if (narrow_cells_ != nullptr) {
    p.narrow = {narrow_cells_, states_ * class_count_};
  } else {
    p.wide = {wide_cells_, states_ * class_count_};
  }
  return p;
}

bool PatternSet::Attach(const Parts& p, std::shared_ptr<const void> keep) {
  const auto reject = [this] {
    Build({});
    return false;
  };
  const std::size_t n = p.entry_length.size();
  const std::size_t states = p.output_head.size();
  const std::size_t records = p.output_entry.size();
  if (n >= kNone || p.entry_offsets.size() != n + 1 || p.entry_offsets[0] != 0 ||
      p.entry_offsets[n] != p.entry_bytes.size() || p.byte_class.size() != 256 || p.class_count == 0 ||
      p.class_count > 256 || states == 0 || states >= kNone / p.class_count || p.first_output > states ||
      p.output_next.size() != records || records > n || p.empty_entries.size() > n)
    return reject();
  const std::size_t cells = states * p.class_count;
  const bool narrow = !p.narrow.empty();
  if (narrow ? (p.narrow.size() != cells || states > 0x10000 || !p.wide.empty()) : p.wide.size() != cells)
    return reject();
  for (std::uint8_t c : p.byte_class)
    if (c >= p.class_count) return reject();
  std::vector<std::string> entries;
  entries.reserve(n);
  std::size_t max_length = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t begin = p.entry_offsets[i], end = p.entry_offsets[i + 1];
    if (end < begin || end > p.entry_bytes.size() || p.entry_length[i] != end - begin) return reject();
    entries.emplace_back(p.entry_bytes.substr(begin, end - begin));
    max_length = std::max<std::size_t>(max_length, end - begin);
  }
  if (max_length != p.max_length) return reject();
  for (std::uint32_t h : p.output_head)
    if (h != kNone && h >= records) return reject();
  for (std::size_t r = 0; r < records; ++r) {
    if (p.output_entry[r] >= n || (p.output_next[r] != kNone && p.output_next[r] >= records)) return reject();
  }
  for (std::uint32_t e : p.empty_entries)
    if (e >= n || p.entry_length[e] != 0) return reject();

  entries_ = std::move(entries);
  std::copy(p.byte_class.begin(), p.byte_class.end(), byte_class_.begin());
  class_count_ = p.class_count;
  first_output_ = p.first_output;
  max_length_ = max_length;
  empty_entries_.assign(p.empty_entries.begin(), p.empty_entries.end());
  narrow_.clear();
  wide_.clear();
  output_head_.clear();
  output_entry_.clear();
  output_next_.clear();
  entry_length_.clear();
  narrow_cells_ = narrow ? p.narrow.data() : nullptr;
  wide_cells_ = narrow ? nullptr : p.wide.data();
  heads_ = p.output_head.data();
  record_entry_ = p.output_entry.data();
  record_next_ = p.output_next.data();
  lengths_ = p.entry_length.data();
  states_ = states;
  records_ = records;
  keep_ = std::move(keep);
  scratch_ = Scratch();
  return true;
}

// Records the entries that end at 0-based `end_index` in `state`.
void PatternSet::Found(std::size_t state, std::size_t end_index, std::size_t entry_end, Scratch& scratch) const {
  const std::uint32_t generation = scratch.generation;
  // An attached table's cells are not checked: a state out of range finds
  // nothing, and a chain ends after as many steps as there are records.
  if (state >= states_) return;
  // The entries' lengths are not read here: an entry's earliest end gives
  // its earliest position, made once per entry found (FindHits). Whether
  // an entry is new to the line is as likely as not on a line full of
  // hits, so it takes no branch: found has room for every entry once.
  const std::size_t end = end_index + 1;
  Slot* const slot_of = scratch.entry_slots.data();
  std::uint32_t* const found = scratch.found.data();
  std::size_t count = scratch.found_count;
  std::size_t steps = 0;
  for (std::uint32_t r = heads_[state]; r != kNone && steps < records_; r = record_next_[r], ++steps) {
    const std::uint32_t entry = record_entry_[r];
    if (entry >= entry_end) continue;
    Slot& slot = slot_of[entry];
    const bool fresh = slot.stamp != generation;
    slot.stamp = generation;
    slot.end = fresh || end < slot.end ? end : slot.end;
    found[count] = entry;
    count += fresh;
  }
  scratch.found_count = count;
}

// A step of the automaton waits for the table load of the step before, and
// a large table misses the cache often. So the line is cut into kChains
// pieces scanned in lockstep, whose loads overlap. Each chain starts
// max_length_ - 1 bytes before its piece, which brings it into the state a
// scan from the line start has there, and reports only inside its piece.
template <typename Cell, int kChains>
void PatternSet::Scan(const Cell* table, std::string_view line, std::size_t entry_end, Scratch& scratch) const {
  constexpr bool kNarrow = sizeof(Cell) == 2;
  const std::uint8_t* byte_class = byte_class_.data();
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t n = line.size();
  const std::size_t warm_up = max_length_ - 1;
  const std::size_t piece = (n + kChains - 1) / kChains;
  const std::uint32_t classes = class_count_;
  const std::uint32_t first_output = kNarrow ? first_output_ : first_output_ * classes;

  // Chain k reads from start[k] for length[k] bytes; the first warm[k] of
  // them only bring it into its state.
  std::size_t start[kChains], length[kChains], warm[kChains];
  std::uint32_t row[kChains];
  std::size_t common = n;
  for (int k = 0; k < kChains; ++k) {
    const std::size_t begin = std::min(n, piece * static_cast<std::size_t>(k));
    start[k] = begin >= warm_up ? begin - warm_up : 0;
    warm[k] = begin - start[k];
    length[k] = std::min(n, begin + piece) - start[k];
    row[k] = 0;
    common = std::min(common, length[k]);
  }
  const auto step = [&](int k, std::size_t s) {
    const std::uint32_t t = table[row[k] + byte_class[bytes[start[k] + s]]];
    row[k] = kNarrow ? t * classes : t;
    if (t >= first_output && s >= warm[k]) [[unlikely]]
      Found(kNarrow ? t : t / classes, start[k] + s, entry_end, scratch);
  };
  for (std::size_t s = 0; s < common; ++s) {
    for (int k = 0; k < kChains; ++k) step(k, s);
  }
  for (int k = 0; k < kChains; ++k) {
    for (std::size_t s = common; s < length[k]; ++s) step(k, s);
  }
}

template <typename Cell>
void PatternSet::ScanLine(const Cell* table, std::string_view line, std::size_t entry_end,
                          Scratch& scratch) const {
  // Several chains pay off once each piece is long against the warm-up.
  const std::size_t n = line.size();
  const std::size_t piece_floor = 2 * max_length_ + 16;
  if (n >= 8 * piece_floor) {
    Scan<Cell, 8>(table, line, entry_end, scratch);
  } else if (n >= 4 * piece_floor) {
    Scan<Cell, 4>(table, line, entry_end, scratch);
  } else if (n >= 2 * piece_floor) {
    Scan<Cell, 2>(table, line, entry_end, scratch);
  } else {
    Scan<Cell, 1>(table, line, entry_end, scratch);
  }
}

namespace {

// Sorts the `count` distinct entry indexes below `bound` at `entries`,
// with `other` as room for as many; returns where they lie sorted (either
// of the two). A line with hundreds of hits sorts them by their bytes (a
// pass per byte the bound needs), a few by comparison.
const std::uint32_t* SortEntries(std::uint32_t* entries, std::uint32_t* other, std::size_t count,
                                 std::size_t bound) {
  constexpr std::size_t kFew = 64;
  if (count <= kFew) {
    std::sort(entries, entries + count);
    return entries;
  }
  for (unsigned shift = 0; shift < 32 && (bound - 1) >> shift != 0; shift += 8) {
    std::array<std::uint32_t, 257> start{};
    for (std::size_t i = 0; i < count; ++i) ++start[((entries[i] >> shift) & 0xFF) + 1];
    for (std::size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (std::size_t i = 0; i < count; ++i) other[start[(entries[i] >> shift) & 0xFF]++] = entries[i];
    std::swap(entries, other);
  }
  return entries;
}

}  // namespace

void PatternSet::FindHits(std::string_view line, bool first_only, std::vector<PatternHit>* hits,
                          std::size_t entry_end, Scratch* scratch) const {
  if (entries_.empty() || entry_end == 0) return;
  Scratch& sc = *scratch;
  if (sc.entry_slots.size() < entries_.size()) {  // new, or used on a smaller set
    sc.entry_slots.resize(entries_.size());
    // Found writes one place past the entries it has kept.
    sc.found.resize(entries_.size() + 1);
    sc.sorting.resize(entries_.size() + 1);
  }
  if (++sc.generation == 0) {  // the stamps wrapped: forget them all
    std::fill(sc.entry_slots.begin(), sc.entry_slots.end(), Slot());
    sc.generation = 1;
  }
  sc.found_count = 0;
  for (std::uint32_t entry : empty_entries_) {
    if (entry < entry_end) {
      sc.entry_slots[entry] = {sc.generation, 0};
      sc.found[sc.found_count++] = entry;
    }
  }

  if (narrow_cells_ != nullptr) {
    ScanLine(narrow_cells_, line, entry_end, sc);
  } else {
    ScanLine(wide_cells_, line, entry_end, sc);
  }

  const std::size_t count = sc.found_count;
  if (count == 0) return;
  // An entry is no longer than the bytes up to its end, except in an
  // attached cache whose records lie: such a record finds nothing.
  const auto fits = [&](std::uint32_t entry) { return lengths_[entry] <= sc.entry_slots[entry].end; };
  const auto position = [&](std::uint32_t entry) { return sc.entry_slots[entry].end + 1 - lengths_[entry]; };
  if (first_only) {
    std::uint32_t first = kNone;
    for (std::size_t i = 0; i < count; ++i)
      if (sc.found[i] < first && fits(sc.found[i])) first = sc.found[i];
    if (first != kNone) hits->push_back({first, position(first)});
    return;
  }
  const std::uint32_t* sorted = SortEntries(sc.found.data(), sc.sorting.data(), count, entries_.size());
  for (std::size_t i = 0; i < count; ++i)
    if (fits(sorted[i])) hits->push_back({sorted[i], position(sorted[i])});
}

}  // namespace lumek
