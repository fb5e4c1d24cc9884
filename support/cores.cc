#include "support/cores.h"

#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <thread>

namespace lumek {

unsigned AllowedCores() {
  // A set sized for any machine: CPU_SETSIZE (1024) is too small for some.
  const unsigned configured = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t count = std::max<std::size_t>(configured, CPU_SETSIZE);
  cpu_set_t* set = CPU_ALLOC(count);
  if (set == nullptr) return configured;
  const std::size_t size = CPU_ALLOC_SIZE(count);
  unsigned allowed = configured;
  if (sched_getaffinity(0, size, set) == 0) allowed = static_cast<unsigned>(CPU_COUNT_S(size, set));
  CPU_FREE(set);
  return std::max(1u, allowed);
}

}  // namespace lumek
