#include "support/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace lumek {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a table gains little and would waste most of a huge page.
constexpr std::size_t kHugeThreshold = std::size_t{4} << 20;

std::size_t RoundUp(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocateTable(std::size_t bytes) {
  if (bytes < kHugeThreshold) {
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  const std::size_t rounded = RoundUp(bytes);
  if (rounded < bytes) throw std::bad_alloc();
  // mmap gives zeroed pages straight from the kernel; aligning to 2 MiB
  // lets every page of the table be a huge one.
  void* area = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(area);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(area, aligned - start);
  const std::uintptr_t tail = aligned + rounded;
  const std::uintptr_t area_end = start + rounded + kHugePage;
  if (area_end > tail) munmap(reinterpret_cast<void*>(tail), area_end - tail);
  // Advice only: where huge pages are off the table still works.
  madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeTable(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (bytes < kHugeThreshold) {
    std::free(p);
    return;
  }
  munmap(p, RoundUp(bytes));
}

}  // namespace lumek
