// Replacing a file whole: the new bytes go to a temporary file beside it,
// which is renamed over it once complete, so a crash, a full disk or a
// second writer never leaves it half written.
#ifndef LUMEK_SUPPORT_REPLACE_FILE_H_
#define LUMEK_SUPPORT_REPLACE_FILE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumek {

// The file `path` finally names: symbolic links are followed to their
// target, which may not exist yet (so a link stays a link when its target
// is replaced).
std::string FinalTarget(const std::string& path);

// The temporary files a process has open beside the files it replaces, so
// that a signal that ends it removes them (UnlinkAll, from the handler).
// Each temporary file takes a slot while it exists; with every slot taken
// a file is not remembered, and RemoveStaleTemporaries of a later run
// removes it. Thread-safe: workers add and remove while a handler may run
// on any thread.
class TemporaryFileRegistry {
 public:
  explicit TemporaryFileRegistry(std::size_t capacity);
  ~TemporaryFileRegistry();

  // Not copyable or movable: a signal handler holds its address.
  TemporaryFileRegistry(const TemporaryFileRegistry&) = delete;
  TemporaryFileRegistry& operator=(const TemporaryFileRegistry&) = delete;

  // Remembers `path`; returns its slot, or -1 when no slot is free or the
  // path is longer than a slot holds.
  int Add(std::string_view path);
  // Forgets a slot Add returned (-1 does nothing).
  void Remove(int slot);
  // Unlinks every remembered path. Async-signal-safe: atomic loads, a copy
  // and unlink only; a slot changing meanwhile is skipped.
  void UnlinkAll() const;

 private:
  struct Slot;
  std::size_t capacity_;
  std::unique_ptr<Slot[]> slots_;
  std::atomic<std::uint64_t> generation_{0};
};

// Creates a temporary file beside `target` (".NAME.PID.XXXXXX" in its
// folder, PID this process's id) with the mode of `target` when it exists,
// else the usual one (0666 less the umask); returns its descriptor and puts
// its name in *temporary, or returns -1 with errno set. With a `registry`
// the name is added to it (signals blocked meanwhile) and its slot put in
// *slot; the caller removes it once the file is renamed or unlinked.
int CreateTemporaryBeside(const std::string& target, std::string* temporary,
                          TemporaryFileRegistry* registry = nullptr, int* slot = nullptr);

// Removes the temporary files beside each of `targets` (their final
// targets) that a process no longer running left (".NAME.PID.XXXXXX" whose
// PID does not exist); one reading of each folder. Files of a live
// process, of this one and of other names are kept.
void RemoveStaleTemporaries(const std::vector<std::string>& targets);

}  // namespace lumek

#endif  // LUMEK_SUPPORT_REPLACE_FILE_H_
