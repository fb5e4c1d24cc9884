// The processor cores a process may use, and a shared count of the spare
// ones, so that threads that help a worker (filing words) are started only
// where a core would otherwise stand idle.
#ifndef LUMEK_SUPPORT_CORES_H_
#define LUMEK_SUPPORT_CORES_H_

#include <atomic>

namespace lumek {

// The cores the calling thread may run on (its CPU affinity, which a
// process inherits: `taskset`, a container's CPU set), at least 1; not the
// machine's count.
unsigned AllowedCores();

// Spare cores, taken by a helper thread before it starts and given back
// when it ends; shared by the threads of one job. Never negative: a take
// that finds none fails.
class CoreBudget {
 public:
  explicit CoreBudget(unsigned spare) : spare_(static_cast<int>(spare)) {}
  CoreBudget(const CoreBudget&) = delete;
  CoreBudget& operator=(const CoreBudget&) = delete;

  // Takes one spare core; false when there is none.
  bool TryTake() {
    int spare = spare_.load(std::memory_order_relaxed);
    while (spare > 0) {
      if (spare_.compare_exchange_weak(spare, spare - 1, std::memory_order_acq_rel)) return true;
    }
    return false;
  }
  // A core is spare again (a helper ended, or a worker has no more work).
  void Give() { spare_.fetch_add(1, std::memory_order_acq_rel); }
  // Whether a take would find one now (a cheap look before trying).
  bool Any() const { return spare_.load(std::memory_order_relaxed) > 0; }

 private:
  std::atomic<int> spare_;
};

}  // namespace lumek

#endif  // LUMEK_SUPPORT_CORES_H_
