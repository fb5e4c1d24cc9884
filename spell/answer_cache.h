// The lexicon's yes/no answers per word, kept in one flat table: with a
// capacity, the table is made at that size at once and then a new word
// takes the place of one not asked about lately, so a long-running server's
// memory stays as it was after its first requests; unbounded, the table
// doubles as it fills and forgets nothing.
#ifndef LUMEK_SPELL_ANSWER_CACHE_H_
#define LUMEK_SPELL_ANSWER_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace lumek {

class AnswerCache {
 public:
  static constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();
  // Bounded, how many places after its own a word may take: a new word
  // takes the place of an older one among these when all are taken.
  static constexpr std::size_t kReach = 8;

  // Keeps at most `capacity` answers: the largest power of two not above
  // it, at least kReach (a capacity below kReach keeps none; 0 turns the
  // cache off).
  explicit AnswerCache(std::size_t capacity = kUnbounded);

  // The answer kept for `word`, or null.
  const bool* Find(std::string_view word);
  // Keeps `answer` for `word`, perhaps in place of an older one.
  void Keep(std::string_view word, bool answer);
  // Forgets every answer (the table keeps its size).
  void Clear();

  // The answers kept now, and the most it may keep.
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return limit_; }

 private:
  struct Slot {
    std::string word;
    std::uint64_t hash = 0;
    bool full = false;
    bool answer = false;
    bool recent = false;  // asked about since a new word last passed it over
  };
  void Grow();

  std::size_t limit_;
  std::size_t size_ = 0;
  std::vector<Slot> slots_;
};

}  // namespace lumek

#endif  // LUMEK_SPELL_ANSWER_CACHE_H_
