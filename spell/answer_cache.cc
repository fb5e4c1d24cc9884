#include "spell/answer_cache.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

namespace lumek {
namespace {

// An unbounded table starts this small and doubles when three quarters
// of it are taken.
constexpr std::size_t kFirstSlots = 256;

}  // namespace

AnswerCache::AnswerCache(std::size_t capacity)
    : limit_(capacity == kUnbounded ? kUnbounded : capacity < kReach ? 0 : std::bit_floor(capacity)) {
  // A bounded table is made whole now: its memory is taken before the
  // first answer, not while a server runs.
  if (limit_ != 0 && limit_ != kUnbounded) slots_.resize(limit_);
}

const bool* AnswerCache::Find(std::string_view word) {
  if (size_ == 0) return nullptr;
  const std::uint64_t hash = std::hash<std::string_view>()(word);
  const std::size_t mask = slots_.size() - 1;
  // A word lies at its own place or after it (within reach, when bounded),
  // before the first free one: no answer is ever taken out but all at once.
  const std::size_t reach = limit_ == kUnbounded ? slots_.size() : kReach;
  for (std::size_t k = 0, i = hash & mask; k < reach; ++k, i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (!s.full) return nullptr;
    if (s.hash == hash && s.word == word) {
      s.recent = true;
      return &s.answer;
    }
  }
  return nullptr;
}

void AnswerCache::Keep(std::string_view word, bool answer) {
  if (limit_ == 0) return;
  if (limit_ == kUnbounded && (size_ + 1) * 4 > slots_.size() * 3) Grow();
  const std::uint64_t hash = std::hash<std::string_view>()(word);
  const std::size_t mask = slots_.size() - 1;
  const std::size_t home = hash & mask;
  const std::size_t reach = limit_ == kUnbounded ? slots_.size() : kReach;
  Slot* room = nullptr;
  for (std::size_t k = 0; k < reach; ++k) {
    Slot& s = slots_[(home + k) & mask];
    if (!s.full) {
      room = &s;
      break;
    }
    if (s.hash == hash && s.word == word) {
      s.answer = answer;
      return;
    }
  }
  if (room == nullptr) {
    // Bounded and every place within reach taken: the first answer not
    // asked about since it was last passed over gives way.
    for (std::size_t k = 0; k < reach && room == nullptr; ++k) {
      Slot& s = slots_[(home + k) & mask];
      if (!s.recent) room = &s;
      s.recent = false;
    }
    if (room == nullptr) room = &slots_[home];
    --size_;
  }
  room->word.assign(word);  // reuses the slot's own room for a long word
  room->hash = hash;
  room->full = true;
  room->answer = answer;
  room->recent = false;
  ++size_;
}

void AnswerCache::Grow() {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max(kFirstSlots, slots_.size() * 2)));
  const std::size_t mask = slots_.size() - 1;
  for (Slot& s : old) {
    if (!s.full) continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].full) i = (i + 1) & mask;
    slots_[i] = std::move(s);
  }
}

void AnswerCache::Clear() {
  for (Slot& s : slots_) s.full = false;
  size_ = 0;
}

}  // namespace lumek
