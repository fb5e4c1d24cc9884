// An allocator for large tables read at random places (hash indexes, the
// pattern automaton): a table of a few megabytes or more is placed on 2 MiB
// boundaries and the kernel is asked to back it with huge pages, so that a
// look-up costs one TLB entry per 2 MiB instead of one per 4 KiB. Smaller
// tables, and systems without transparent huge pages, get ordinary memory.
#ifndef LUMEK_SUPPORT_HUGE_PAGES_H_
#define LUMEK_SUPPORT_HUGE_PAGES_H_

#include <cstddef>
#include <new>
#include <vector>

namespace lumek {

// Returns memory for `bytes` bytes aligned for any type; throws
// std::bad_alloc. Free it with FreeTable with the same size.
void* AllocateTable(std::size_t bytes);
void FreeTable(void* p, std::size_t bytes) noexcept;

template <typename T>
struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateTable(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeTable(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }
};

template <typename T>
using TableVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace lumek

#endif  // LUMEK_SUPPORT_HUGE_PAGES_H_
