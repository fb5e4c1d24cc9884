#include "spell/dictionaries.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <system_error>

#include "install_dirs.h"
#include "spell/pattern_set_cache.h"
#include "support/cp1251.h"
#include "support/folders.h"
#include "support/messages.h"
#include "support/text_lines.h"

namespace lumek {

std::string ShippedDictionaryFolder() { return ShippedFolder(ProgramFolder(), kDataFromBin, kMainFile); }

std::int64_t FileAge(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

namespace {

// Whether a line of the file's bytes, as TextLineReader reads them (up to
// LF; a Ctrl-Z at a line's start ends the file), holds more than the one
// line's bound: such a file is not loaded, whether its automata are cached
// or not.
bool HasLineOverBound(std::string_view bytes) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    if (bytes[start] == '\x1A') return false;
    const std::size_t end = bytes.find('\n', start);
    const std::size_t length = (end == std::string_view::npos ? bytes.size() : end) - start;
    if (length > TextLineReader::kMaxLineBytes) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool ReadDictionaryFileBytes(const std::string& path, std::string* bytes) {
  // Only a regular file: a FIFO or a device would block or never end.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes->clear();
  bytes->reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  bool ok = true;
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    bytes->append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return ok && !HasLineOverBound(*bytes);
}

void ReadDictionaryBytes(std::string_view bytes, bool skip_blank_lines, SortedWordList* list) {
  std::istringstream in{std::string(bytes)};
  TextLineReader reader(in);
  std::string line;
  while (reader.Next(&line)) {
    if (line.empty()) continue;
    if (skip_blank_lines && TrimControl(line).empty()) continue;
    list->Add(line);
  }
}

bool ReadDictionaryFile(const std::string& path, bool skip_blank_lines, SortedWordList* list) {
  std::string bytes;
  if (!ReadDictionaryFileBytes(path, &bytes)) return false;
  ReadDictionaryBytes(bytes, skip_blank_lines, list);
  return true;
}

namespace {

// Everything that can change a file's age or whether it is there: writes,
// time and attribute changes (utimensat gives IN_ATTRIB), and names that
// appear, vanish or are renamed in the folder. The watch on each file
// itself (through a symbolic link, if it is one) also sees writes made
// through another path to the same file.
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                        IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                        IN_ONLYDIR;
constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kFolderLost = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

}  // namespace

DictionaryWatch::DictionaryWatch(std::string folder, std::vector<std::string> names,
                                 std::chrono::steady_clock::duration recheck)
    : folder_(folder.empty() ? std::string("./") : std::move(folder)),
      names_(std::move(names)),
      file_wds_(names_.size(), -1),
      recheck_(recheck) {}

DictionaryWatch::~DictionaryWatch() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    while (write(stop_fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  if (stop_fd_ >= 0) close(stop_fd_);
  if (fd_ >= 0) close(fd_);
}

bool DictionaryWatch::MaybeChanged() {
  // The line's whole cost while nothing happens. Relaxed is enough: what
  // the thread saw is only a hint to read the ages, which the caller reads
  // from the file system itself.
  if (!pending_.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!started_) {
    started_ = true;
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    stop_fd_ = eventfd(0, EFD_CLOEXEC);
    if (fd_ < 0 || stop_fd_ < 0) {
      unavailable_ = true;
    } else {
      try {
        thread_ = std::thread(&DictionaryWatch::Watch, this);
      } catch (const std::system_error&) {
        unavailable_ = true;
      }
    }
  }
  if (unavailable_) return true;
  // Events already queued are about the state the caller is about to read.
  Drain();
  pending_.store(false, std::memory_order_relaxed);
  // The watches are in place before the caller reads the ages, so a change
  // after that reading is never missed. Without a folder watch nothing is
  // known: keep answering true until one exists.
  WatchPaths();
  if (folder_wd_ < 0) pending_.store(true, std::memory_order_relaxed);
  last_check_ = std::chrono::steady_clock::now();
  return true;
}

void DictionaryWatch::Settle() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!started_ || unavailable_) return;
  if (Drain()) pending_.store(true, std::memory_order_release);
  CheckInterval();
}

void DictionaryWatch::CheckInterval() {
  if (std::chrono::steady_clock::now() - last_check_ >= recheck_) pending_.store(true, std::memory_order_release);
}

void DictionaryWatch::Watch() {
  while (true) {
    int timeout_ms;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto left = last_check_ + recheck_ - std::chrono::steady_clock::now();
      // At least a millisecond: a zero interval must not spin.
      timeout_ms = static_cast<int>(
          std::clamp<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(left).count(), 1, 60000));
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    const int ready = poll(fds, 2, timeout_ms);
    if (ready < 0 && errno != EINTR) {
      // Nothing can be waited for any more: every line compares the ages.
      std::lock_guard<std::mutex> lock(mutex_);
      unavailable_ = true;
      pending_.store(true, std::memory_order_release);
      return;
    }
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (ready > 0 && Drain()) pending_.store(true, std::memory_order_release);
    CheckInterval();
  }
}

bool DictionaryWatch::Drain() {
  alignas(inotify_event) char buffer[4096];
  bool changed = false;
  while (true) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // EAGAIN: the queue is empty. Any other error: trust nothing.
      if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) changed = true;
      break;
    }
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (event.mask & IN_Q_OVERFLOW) {
        changed = true;
      } else if (event.wd == folder_wd_) {
        if (event.mask & kFolderLost) {
          if ((event.mask & IN_IGNORED) == 0) inotify_rm_watch(fd_, folder_wd_);
          folder_wd_ = -1;
          changed = true;
        } else if (event.len > 0) {
          const std::string_view child(name, strnlen(name, event.len));
          if (std::find(names_.begin(), names_.end(), child) != names_.end()) changed = true;
        }
      } else if ((event.mask & IN_IGNORED) == 0) {
        changed = true;  // one of the files themselves
      }
    }
  }
  return changed;
}

void DictionaryWatch::WatchPaths() {
  folder_wd_ = inotify_add_watch(fd_, folder_.c_str(), kFolderEvents);
  for (std::size_t i = 0; i < names_.size(); ++i) {
    const int old_wd = file_wds_[i];
    file_wds_[i] = inotify_add_watch(fd_, (folder_ + names_[i]).c_str(), kFileEvents);
    // A file replaced by another leaves a watch on the old one; drop it
    // unless another name (a hard link) still uses it.
    if (old_wd >= 0 && old_wd != file_wds_[i] && old_wd != folder_wd_ &&
        std::count(file_wds_.begin(), file_wds_.end(), old_wd) == 0) {
      inotify_rm_watch(fd_, old_wd);
    }
  }
}

Dictionaries::Dictionaries(std::string folder) : Dictionaries(std::move(folder), DefaultCacheFolder()) {}

Dictionaries::Dictionaries(std::string folder, std::string cache_folder)
    : folder_(std::move(folder)),
      cache_folder_(std::move(cache_folder)),
      watch_(folder_, {kFastFile, kMainFile, kCaseFile, kAbbrFile, kAdvFile}) {}

Status Dictionaries::Load() {
  // The ages are compared only when the watch saw something, but then
  // exactly as before: a reload happens when an age differs.
  if (loaded_ && !watch_.MaybeChanged()) return Status::Ok();
  static constexpr const char* kAgeOrder[5] = {kFastFile, kMainFile, kCaseFile, kAbbrFile, kAdvFile};
  for (int i = 0; i < 5; ++i) {
    const std::int64_t age = FileAge(folder_ + kAgeOrder[i]);
    if (!loaded_ || age != ages_[i]) {
      ages_[i] = age;
      loaded_ = false;
    }
  }
  if (loaded_) return Status::Ok();

  // Read in this order; a failure names the first file that cannot be read.
  struct Target {
    const char* file;
    bool pattern_file;
  };
  static constexpr Target kReadOrder[5] = {
      {kMainFile, true}, {kFastFile, true}, {kAdvFile, true}, {kCaseFile, true}, {kAbbrFile, false}};
  std::array<std::string, 5> bytes;
  for (int i = 0; i < 5; ++i) {
    if (!ReadDictionaryFileBytes(folder_ + kReadOrder[i].file, &bytes[i])) {
      std::string message(msg::kCannotLoadDictionary.view());
      message += Utf8ToCp1251(folder_);  // folder names on Linux are UTF-8
      message += '"';
      message += kReadOrder[i].file;
      message += '"';
      return Status::Error(std::move(message));
    }
  }
  // Compiled (or mapped) only once all five files are read: after a
  // failure nothing searches the lists, and the next call reads them all
  // again.
  SortedWordList abbr_list;
  ReadDictionaryBytes(bytes[4], /*skip_blank_lines=*/false, &abbr_list);
  abbr_ = std::move(abbr_list);
  from_cache_ = false;
  AutomatonCacheKey key;
  if (!cache_folder_.empty()) {
    const std::string_view views[5] = {bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]};
    key = MakeAutomatonCacheKey(views);
    from_cache_ = LoadAutomatonCache(cache_folder_ + key.FileName(), key, {&case_, &fast_, &folded_, &folded_ends_});
  }
  if (!from_cache_) {
    SortedWordList main_list, fast_list, adv_list, case_list;
    SortedWordList* const lists[4] = {&main_list, &fast_list, &adv_list, &case_list};
    for (int i = 0; i < 4; ++i) ReadDictionaryBytes(bytes[i], /*skip_blank_lines=*/true, lists[i]);
    case_.Build(case_list.ToVector());
    fast_.Build(fast_list.ToVector());
    std::vector<std::string> folded;
    folded.reserve(fast_list.size() + main_list.size() + adv_list.size());
    for (const SortedWordList* list : {&fast_list, &main_list, &adv_list}) {
      folded.insert(folded.end(), list->begin(), list->end());
      folded_ends_[list == &fast_list ? 0 : list == &main_list ? 1 : 2] = folded.size();
    }
    folded_.Build(std::move(folded));
    // A cache that cannot be written only costs the next start the compiling.
    if (!cache_folder_.empty()) WriteAutomatonCache(cache_folder_, key, case_, fast_, folded_, folded_ends_);
  }
  loaded_ = true;
  return Status::Ok();
}

}  // namespace lumek
