// The five typo-pattern dictionaries: their files, loading, and the reload
// when one of the files changes on disk.
#ifndef LUMEK_SPELL_DICTIONARIES_H_
#define LUMEK_SPELL_DICTIONARIES_H_

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "spell/pattern_set.h"
#include "support/status.h"
#include "support/word_list.h"

namespace lumek {

inline constexpr char kCaseFile[] = "LumekCase.dic";
inline constexpr char kFastFile[] = "LumekFast.dic";
inline constexpr char kMainFile[] = "LumekMain.dic";
inline constexpr char kAdvFile[] = "LumekAdv.dic";
inline constexpr char kAbbrFile[] = "LumekAbbr.dic";

// The shipped dictionaries' folder: beside the running executable (the
// build tree), else ../share/lumek/ relative to it (an installed tree).
std::string ShippedDictionaryFolder();

// A file's age: its modification time in nanoseconds; -1 when the file is
// missing or is a folder.
std::int64_t FileAge(const std::string& path);

// Reads one dictionary file into `list` (entries in the file's order of
// first appearance are kept; later case-duplicates are dropped). Pattern
// files skip lines made only of characters of code 32 or less; the
// abbreviation file skips only empty lines. Returns false when the file
// cannot be opened or read.
bool ReadDictionaryFile(const std::string& path, bool skip_blank_lines, SortedWordList* list);
// The same for a file's bytes already read.
void ReadDictionaryBytes(std::string_view bytes, bool skip_blank_lines, SortedWordList* list);
// A dictionary file's bytes; false when it is no regular file, cannot be
// read, or has a line longer than TextLineReader::kMaxLineBytes.
bool ReadDictionaryFileBytes(const std::string& path, std::string* bytes);

// Tells cheaply, before every line, whether one of the named files in a
// folder may have changed since the last call. A thread of its own waits
// for the inotify events on the folder and the files and raises a flag, so
// a call costs one atomic load while nothing happens. When no watch can be
// kept (no inotify, no thread, the folder missing or gone, the event queue
// overflowed) it answers true, and the caller compares the file ages as if
// there were no watch. It also answers true once every `recheck` interval,
// for changes inotify cannot see (other hosts' writes on network file
// systems). False is answered only when no event for the files was read.
class DictionaryWatch {
 public:
  // `folder` ends in '/' (or is empty for the current folder).
  DictionaryWatch(std::string folder, std::vector<std::string> names,
                  std::chrono::steady_clock::duration recheck = std::chrono::seconds(1));
  ~DictionaryWatch();  // stops the thread
  DictionaryWatch(const DictionaryWatch&) = delete;  // owns a thread and descriptors
  DictionaryWatch& operator=(const DictionaryWatch&) = delete;

  // The first call starts the watch and answers true.
  bool MaybeChanged();

  // Waits until the events queued so far are read (and the interval looked
  // at): a change made before this call is answered by the next
  // MaybeChanged. The thread does the same by itself a few microseconds
  // after a change; tests call this to be sure of the order.
  void Settle();

 private:
  // The watching thread: waits for events, the stop signal or the interval.
  void Watch();
  // Reads the pending events; true when one may concern the files. Both
  // run under mutex_.
  bool Drain();
  // (Re)places the watches on the folder and on the files present.
  void WatchPaths();
  // Raises the flag when the recheck interval has passed; under mutex_.
  void CheckInterval();

  std::string folder_;
  std::vector<std::string> names_;
  // Raised by the thread (or while nothing is known), lowered by MaybeChanged.
  std::atomic<bool> pending_{true};
  std::mutex mutex_;  // guards everything below
  bool started_ = false;
  bool unavailable_ = false;
  int fd_ = -1;
  int stop_fd_ = -1;  // an eventfd: written once to stop the thread
  int folder_wd_ = -1;
  std::vector<int> file_wds_;
  std::chrono::steady_clock::duration recheck_;
  std::chrono::steady_clock::time_point last_check_{};
  std::thread thread_;
};

class Dictionaries {
 public:
  // `folder` is the folder of the dictionary files, ending in '/'. The
  // compiled lists are kept in `cache_folder` (ending in '/'; empty: no
  // cache), by default DefaultCacheFolder() (pattern_set_cache.h).
  explicit Dictionaries(std::string folder);
  Dictionaries(std::string folder, std::string cache_folder);
  // A null cache folder is no folder (a std::string made of null is undefined).
  Dictionaries(std::string folder, std::nullptr_t) = delete;

  Dictionaries(const Dictionaries&) = delete;  // owns compiled pattern sets
  Dictionaries& operator=(const Dictionaries&) = delete;

  // Ok when the five lists are loaded and match the files on disk; reads
  // nothing when no file's age changed since the last successful load. A
  // failure's message names the first file that cannot be read ("Не могу
  // загрузить файл орфографии ", the folder, the name in double quotes);
  // each later call tries again.
  // The files are always read; their compiled automata come from the cache
  // when it holds them for these bytes, else they are compiled and cached.
  Status Load();

  // Whether the last load mapped the automata from the cache.
  bool from_cache() const { return from_cache_; }

  // The case list, searched in the search line.
  const PatternSet& Case() const { return case_; }
  // The lists a dictionary level searches in the folded line, in this order
  // as one set, so that one pass finds the hits of each: level 2 the fast
  // list, 3 the fast and main lists, 4 and above the fast, main and
  // advanced lists. Entries below FoldedEnd(level) belong to the level.
  const PatternSet& Folded(int level) const { return level <= 2 ? fast_ : folded_; }
  std::size_t FoldedEnd(int level) const {
    return level <= 2 ? folded_ends_[0] : level == 3 ? folded_ends_[1] : folded_ends_[2];
  }
  // Exact look-up ignoring case.
  bool AbbrContains(std::string_view word) const { return abbr_.Contains(word); }

  const std::string& folder() const { return folder_; }

  // Waits until the change watch has read the events queued so far: a file
  // saved before the call is reloaded by the next Load (for tests).
  void SettleWatch() const { watch_.Settle(); }

 private:
  std::string folder_;
  std::string cache_folder_;
  bool loaded_ = false;
  bool from_cache_ = false;
  // Ages in the order Fast, Main, Case, Abbr, Adv.
  std::array<std::int64_t, 5> ages_{};
  // Thread-safe itself; settled from const callers.
  mutable DictionaryWatch watch_;
  // The fast list alone as well: the quick check should not pay for the
  // cache misses of the main list's large automaton.
  PatternSet case_, fast_, folded_;
  std::array<std::size_t, 3> folded_ends_{};
  SortedWordList abbr_;
};

}  // namespace lumek

#endif  // LUMEK_SPELL_DICTIONARIES_H_
