#include "support/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <filesystem>
#include <system_error>

namespace lumek {

std::string FinalTarget(const std::string& path) {
  std::error_code error;
  std::filesystem::path p(path);
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(p, error); ++hops) {
    const std::filesystem::path link = std::filesystem::read_symlink(p, error);
    if (error) break;
    p = link.is_absolute() ? link : p.parent_path() / link;
  }
  return p.string();
}

struct TemporaryFileRegistry::Slot {
  // 0 free, kBusy being filled, otherwise odd: a live path, the tag unique
  // to this use of the slot.
  std::atomic<std::uint64_t> tag{0};
  char path[PATH_MAX];
};

namespace {

constexpr std::uint64_t kBusy = 2;

// The name of a temporary file for `file_name` without its random part:
// ".NAME.PID.".
std::string TemporaryPrefix(const std::string& file_name) {
  return "." + file_name + "." + std::to_string(getpid()) + ".";
}

bool IsRandomPart(std::string_view text) {
  if (text.size() != 6) return false;
  for (const char c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// Whether no process of this id runs (EPERM: one runs, of another user).
bool ProcessGone(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

TemporaryFileRegistry::TemporaryFileRegistry(std::size_t capacity)
    : capacity_(capacity), slots_(new Slot[capacity]) {}

TemporaryFileRegistry::~TemporaryFileRegistry() = default;

int TemporaryFileRegistry::Add(std::string_view path) {
  if (path.size() >= PATH_MAX) return -1;
  for (std::size_t i = 0; i < capacity_; ++i) {
    std::uint64_t expected = 0;
    if (!slots_[i].tag.compare_exchange_strong(expected, kBusy, std::memory_order_acquire)) continue;
    std::memcpy(slots_[i].path, path.data(), path.size());
    slots_[i].path[path.size()] = '\0';
    const std::uint64_t tag = (generation_.fetch_add(1, std::memory_order_relaxed) + 2) * 2 + 1;
    slots_[i].tag.store(tag, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void TemporaryFileRegistry::Remove(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= capacity_) return;
  slots_[slot].tag.store(0, std::memory_order_release);
}

void TemporaryFileRegistry::UnlinkAll() const {
  char path[PATH_MAX];
  for (std::size_t i = 0; i < capacity_; ++i) {
    const std::uint64_t tag = slots_[i].tag.load(std::memory_order_acquire);
    if ((tag & 1) == 0) continue;
    std::size_t n = 0;
    for (; n + 1 < sizeof path && slots_[i].path[n] != '\0'; ++n) path[n] = slots_[i].path[n];
    path[n] = '\0';
    // A slot freed and filled again while it was copied holds another tag.
    if (slots_[i].tag.load(std::memory_order_acquire) == tag) unlink(path);
  }
}

int CreateTemporaryBeside(const std::string& target, std::string* temporary, TemporaryFileRegistry* registry,
                          int* slot) {
  const std::filesystem::path path(target);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string name = (folder / (TemporaryPrefix(path.filename().string()) + "XXXXXX")).string();
  // No signal on this thread between making the file and remembering it.
  sigset_t all, previous;
  sigfillset(&all);
  if (registry != nullptr) pthread_sigmask(SIG_BLOCK, &all, &previous);
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  const int error = errno;
  if (registry != nullptr) {
    if (fd >= 0) {
      const int added = registry->Add(name);
      if (slot != nullptr) *slot = added;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  if (fd < 0) {
    errno = error;
    return -1;
  }
  struct stat st;
  mode_t mode = 0666;
  if (stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  fchmod(fd, mode);
  *temporary = std::move(name);
  return fd;
}

void RemoveStaleTemporaries(const std::vector<std::string>& targets) {
  std::map<std::string, std::set<std::string>> names_by_folder;
  for (const std::string& target : targets) {
    const std::filesystem::path path(FinalTarget(target));
    names_by_folder[path.has_parent_path() ? path.parent_path().string() : "."].insert(path.filename().string());
  }
  for (const auto& [folder, names] : names_by_folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) continue;
    while (const dirent* entry = readdir(dir)) {
      // ".NAME.PID.XXXXXX"
      const std::string_view entry_name(entry->d_name);
      if (entry_name.size() < 11 || entry_name.front() != '.') continue;
      const std::size_t random_dot = entry_name.size() - 7;
      if (entry_name[random_dot] != '.' || !IsRandomPart(entry_name.substr(random_dot + 1))) continue;
      const std::size_t pid_dot = entry_name.rfind('.', random_dot - 1);
      if (pid_dot == std::string_view::npos || pid_dot == 0 || random_dot - pid_dot - 1 > 10) continue;
      const std::string_view pid_text = entry_name.substr(pid_dot + 1, random_dot - pid_dot - 1);
      if (pid_text.empty() || pid_text.find_first_not_of("0123456789") != std::string_view::npos) continue;
      if (names.count(std::string(entry_name.substr(1, pid_dot - 1))) == 0) continue;
      const long pid = std::stol(std::string(pid_text));
      if (pid == getpid() || !ProcessGone(pid)) continue;
      const std::string stale = folder + "/" + std::string(entry_name);
      if (struct stat st; lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(stale.c_str());
    }
    closedir(dir);
  }
}

}  // namespace lumek
