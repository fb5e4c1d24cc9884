// The dictionaries' compiled automata kept in a cache file, so that a start
// with unchanged lists maps them instead of compiling them. The file's name
// holds its key: a hash of the program's build (its version, the file
// layout's number and the executable's build id) and of the five
// dictionary files' bytes, which the loader reads anyway to read the
// abbreviation list. A stale file is
// therefore simply not looked at, and a missing, truncated or damaged one
// is refused by the loader's checks and written anew.
#ifndef LUMEK_SPELL_PATTERN_SET_CACHE_H_
#define LUMEK_SPELL_PATTERN_SET_CACHE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "spell/pattern_set.h"

namespace lumek {

// Bumped whenever the automaton or the file's layout changes.
inline constexpr std::uint32_t kAutomatonCacheLayout = 1;

// The cache folder: $XDG_CACHE_HOME/lumek/ (default ~/.cache/lumek/),
// ending in '/'; empty (no cache) when LUMEK_NO_CACHE is set to anything
// but "" or "0", or when there is no home folder. Not created here.
std::string DefaultCacheFolder();

struct AutomatonCacheKey {
  std::uint64_t high = 0, low = 0;
  friend bool operator==(const AutomatonCacheKey&, const AutomatonCacheKey&) = default;
  // The file name in the cache folder: "automata-<32 hex digits>.bin".
  std::string FileName() const;
};

// The key of the lists read from these file contents by this build.
AutomatonCacheKey MakeAutomatonCacheKey(std::span<const std::string_view> files);

// What the cache holds: the case list's set, the fast list's set, the
// folded set and the ends of the folded set's three lists.
struct CachedAutomata {
  PatternSet* case_set;
  PatternSet* fast_set;
  PatternSet* folded_set;
  std::array<std::size_t, 3>* folded_ends;
};

// Maps `path` and attaches the three sets to it. False, leaving the sets
// empty, when the file is missing, has another key or is not a sound
// cache file (size, offsets, bounds and counts are checked; the bytes of
// the transition tables are not read, so pages nobody searches are never
// touched).
bool LoadAutomatonCache(const std::string& path, const AutomatonCacheKey& key, const CachedAutomata& into);

// Writes the three built sets to `folder` + key.FileName() through a
// temporary file and a rename, so that a reader sees a whole file or none
// and racing writers each leave a whole one. Then removes the folder's
// older cache files beyond the two used last. False when the file cannot
// be written (nothing is left behind then).
bool WriteAutomatonCache(const std::string& folder, const AutomatonCacheKey& key, const PatternSet& case_set,
                         const PatternSet& fast_set, const PatternSet& folded_set,
                         const std::array<std::size_t, 3>& folded_ends);

}  // namespace lumek

#endif  // LUMEK_SPELL_PATTERN_SET_CACHE_H_
