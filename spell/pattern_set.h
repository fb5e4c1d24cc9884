// A pattern list (or several lists one after another), ready to be searched
// in a line. A hit is an entry that occurs in the line, with the 1-based
// position of its first occurrence. Hits come in list order, each entry at
// most once; overlapping and nested entries are all found.
#ifndef LUMEK_SPELL_PATTERN_SET_H_
#define LUMEK_SPELL_PATTERN_SET_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/huge_pages.h"

namespace lumek {

struct PatternHit {
  std::size_t entry;     // index in list order
  std::size_t position;  // 1-based position of the first occurrence
  friend bool operator==(const PatternHit&, const PatternHit&) = default;
};

// The entries are compiled into one automaton (Aho-Corasick, as a complete
// transition table over classes of bytes), so a line costs one pass over its
// bytes however many entries there are. FindHits gives exactly what one
// substring search per entry, in list order, would give.
class PatternSet {
 public:
  PatternSet() = default;
  // Not copyable: the automaton can take megabytes.
  PatternSet(const PatternSet&) = delete;
  PatternSet& operator=(const PatternSet&) = delete;

  // Replaces the entries (in list order) and compiles them.
  void Build(std::vector<std::string> entries);

  const std::vector<std::string>& entries() const { return entries_; }

  // The working space of a search: an entry is already found in this
  // call when its slot's stamp equals the call's generation; the slot then
  // holds the earliest end found so far (0-based, one past the entry's
  // last byte: the earliest end is the earliest position), and found
  // lists the entries found. One may serve searches of several sets, one at a
  // time.
  struct Slot {
    std::uint32_t stamp = 0;
    std::size_t end = 0;
  };
  struct Scratch {
    std::vector<Slot> entry_slots;  // stamp and end side by side: one load a record
    std::vector<std::uint32_t> found;    // room for every entry; the first found_count are found
    std::size_t found_count = 0;
    std::vector<std::uint32_t> sorting;  // a radix sort's other half
    std::uint32_t generation = 0;
  };

  // Appends the hits in `line` of the entries with an index below
  // `entry_end` to *hits, in list order. With `first_only` it appends only
  // the hit of the lowest entry index that occurs (not the earliest
  // position). Reuses scratch space held by the set, so calls on one set
  // must not overlap; no allocation once *hits has grown.
  void FindHits(std::string_view line, bool first_only, std::vector<PatternHit>* hits,
                std::size_t entry_end = std::numeric_limits<std::size_t>::max()) const {
    FindHits(line, first_only, hits, entry_end, &scratch_);
  }
  // The same with the caller's scratch space: threads that share the set
  // search it at once, each with its own.
  void FindHits(std::string_view line, bool first_only, std::vector<PatternHit>* hits, std::size_t entry_end,
                Scratch* scratch) const;

  // Number of automaton states and bytes held by the automaton.
  std::size_t state_count() const { return states_; }
  std::size_t AutomatonBytes() const;

  // The compiled automaton as flat arrays, for a cache file: what Parts()
  // gives of a built set, Attach takes back without compiling anything.
  struct Parts {
    std::span<const std::uint32_t> entry_offsets;  // entry i is bytes [offsets[i], offsets[i+1])
    std::string_view entry_bytes;
    std::span<const std::uint8_t> byte_class;  // 256
    std::uint32_t class_count = 1;
    std::uint32_t first_output = 0;
    std::uint64_t max_length = 0;
    std::span<const std::uint32_t> output_head;  // one per state
    std::span<const std::uint32_t> output_entry;  // one per record
    std::span<const std::uint32_t> output_next;
    std::span<const std::uint32_t> entry_length;  // one per entry
    std::span<const std::uint32_t> empty_entries;
    std::span<const std::uint16_t> narrow;  // states * class_count cells, or empty
    std::span<const std::uint32_t> wide;    // the same when narrow is empty
  };
  // A built set's parts; the entries' offsets and bytes are made into
  // `offsets` and `bytes`, the rest points into the set.
  Parts GetParts(std::vector<std::uint32_t>* offsets, std::string* bytes) const;
  // Replaces the set by `parts`, which stay where they are (a mapped file:
  // `keep` holds it). False, leaving the set empty, when the parts do not
  // fit together: counts, bounds, classes, records and entries are checked,
  // the transition cells are not (the caller maps the table so that any
  // cell value reads memory that is there).
  bool Attach(const Parts& parts, std::shared_ptr<const void> keep);

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  std::vector<std::string> entries_;
  // What a search reads: the built vectors below, or an attached cache.
  const std::uint16_t* narrow_cells_ = nullptr;
  const std::uint32_t* wide_cells_ = nullptr;
  const std::uint32_t* heads_ = nullptr;
  const std::uint32_t* record_entry_ = nullptr;
  const std::uint32_t* record_next_ = nullptr;
  const std::uint32_t* lengths_ = nullptr;
  std::size_t states_ = 0;
  std::size_t records_ = 0;
  std::shared_ptr<const void> keep_;  // the attached cache's mapping
  void PointAtVectors();
  std::array<std::uint8_t, 256> byte_class_{};
  std::uint32_t class_count_ = 1;
  // The transition table: a row of class_count_ cells per state, in
  // narrow_ (state numbers, when they fit in 16 bits) or else in wide_ (row
  // offsets of the target states).
  TableVector<std::uint16_t> narrow_;
  TableVector<std::uint32_t> wide_;
  std::uint32_t first_output_ = 0;  // states from here on end some entry
  std::vector<std::uint32_t> output_head_;  // state -> first output record or kNone
  // Output records: the entry, and the next record of the same state (its
  // own further entries, then those of its longest proper suffix state).
  std::vector<std::uint32_t> output_entry_;
  std::vector<std::uint32_t> output_next_;
  std::vector<std::uint32_t> entry_length_;
  std::vector<std::uint32_t> empty_entries_;  // occur at position 1 of every line

  std::size_t max_length_ = 0;

  // The scratch of the searches that bring none.
  mutable Scratch scratch_;

  template <typename Cell>
  void ScanLine(const Cell* table, std::string_view line, std::size_t entry_end, Scratch& scratch) const;
  template <typename Cell, int kChains>
  void Scan(const Cell* table, std::string_view line, std::size_t entry_end, Scratch& scratch) const;
  void Found(std::size_t state, std::size_t end_index, std::size_t entry_end, Scratch& scratch) const;
};

}  // namespace lumek

#endif  // LUMEK_SPELL_PATTERN_SET_H_
