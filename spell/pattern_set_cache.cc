#include "spell/pattern_set_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "lumek_version.h"
#include "support/build_id.h"
#include "support/folders.h"
#include "support/mapped_file.h"

namespace lumek {
namespace {

constexpr char kMagic[8] = {'L', 'U', 'M', 'E', 'K', 'A', 'C', '\n'};
constexpr char kPrefix[] = "automata-";
constexpr char kSuffix[] = ".bin";
constexpr int kSets = 3;
// Other cache files kept besides the one just written: another build or
// another dictionary folder in use at the same time keeps its own.
constexpr std::size_t kKeptOthers = 2;

// Where an array lies in the file: `count` elements from byte `offset`.
struct Section {
  std::uint64_t offset = 0, count = 0;
};

struct SetHeader {
  std::uint32_t class_count = 0, first_output = 0;
  std::uint64_t max_length = 0;
  std::uint32_t narrow = 0, reserved = 0;
  Section entry_offsets, entry_bytes, byte_class, output_head, output_entry, output_next, entry_length,
      empty_entries, table;
};

struct FileHeader {
  char magic[8];
  std::uint32_t layout = 0, set_count = 0;
  std::uint64_t key_high = 0, key_low = 0;
  std::uint64_t file_size = 0;
  std::uint64_t folded_ends[3] = {};
  SetHeader sets[kSets];
};

// The widest cell index a table read at an unchecked cell can reach past
// the table's start, in bytes: a wide cell is a row offset below 2^32, and
// a byte's class is below 256.
constexpr std::size_t kSlack = ((std::size_t{1} << 32) + 256) * sizeof(std::uint32_t);

bool Older(const struct stat& st, time_t seconds) { return st.st_mtim.tv_sec + seconds < time(nullptr); }

// Removes the folder's cache files other than `current` beyond the
// kKeptOthers last used, and temporary files left by writers that died.
void RemoveOldCaches(const std::string& folder, const std::string& current) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::pair<std::int64_t, std::string>> caches;  // (age, name)
  while (const dirent* e = readdir(dir)) {
    const std::string_view name(e->d_name);
    if (!name.starts_with(kPrefix) || name == current) continue;
    struct stat st;
    if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (name.ends_with(kSuffix)) {
      caches.emplace_back(std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec, std::string(name));
    } else if (name.find(".tmp") != std::string_view::npos && Older(st, 3600)) {
      unlinkat(dirfd(dir), e->d_name, 0);
    }
  }
  std::sort(caches.begin(), caches.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = kKeptOthers; i < caches.size(); ++i) unlinkat(dirfd(dir), caches[i].second.c_str(), 0);
  closedir(dir);
}

// The span of `section` in the mapped file, or false when it does not lie
// inside it or is misaligned.
template <typename T>
bool View(const MappedFile& file, const Section& section, std::span<const T>* out) {
  const std::size_t size = file.size();
  if (section.offset % alignof(T) != 0 || section.offset > size || section.count > (size - section.offset) / sizeof(T))
    return false;
  *out = {reinterpret_cast<const T*>(file.data() + section.offset), static_cast<std::size_t>(section.count)};
  return true;
}

// Lays out and writes one file.
class Writer {
 public:
  // With fd -1 it only lays the file out.
  explicit Writer(int fd) : fd_(fd) {}

  template <typename T>
  Section Add(std::span<const T> data, std::size_t alignment = 64) {
    at_ = (at_ + alignment - 1) / alignment * alignment;
    const Section s{at_, data.size()};
    Write(at_, data.data(), data.size_bytes());
    at_ += data.size_bytes();
    return s;
  }
  void Write(std::uint64_t at, const void* data, std::size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (bytes > 0 && ok_ && fd_ >= 0) {
      const ssize_t put = pwrite(fd_, p, bytes, static_cast<off_t>(at));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        ok_ = false;
        break;
      }
      p += put;
      at += static_cast<std::uint64_t>(put);
      bytes -= static_cast<std::size_t>(put);
    }
  }
  std::uint64_t end() const { return at_; }
  bool ok() const { return ok_; }

 private:
  int fd_;
  std::uint64_t at_ = sizeof(FileHeader);
  bool ok_ = true;
};

}  // namespace

std::string DefaultCacheFolder() {
  if (const char* off = std::getenv("LUMEK_NO_CACHE"); off != nullptr && off[0] != '\0' && std::strcmp(off, "0") != 0)
    return std::string();
  const std::string base = XdgBaseFolder("XDG_CACHE_HOME", "/.cache");
  return base.empty() ? std::string() : base + "lumek/";
}

std::string AutomatonCacheKey::FileName() const {
  char hex[33];
  std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(high),
                static_cast<unsigned long long>(low));
  return std::string(kPrefix) + hex + kSuffix;
}

AutomatonCacheKey MakeAutomatonCacheKey(std::span<const std::string_view> files) {
  XXH3_state_t* state = XXH3_createState();
  if (state == nullptr) throw std::bad_alloc();
  XXH3_128bits_reset(state);
  const std::uint32_t build[2] = {kAutomatonCacheLayout, static_cast<std::uint32_t>(sizeof(std::size_t))};
  XXH3_128bits_update(state, build, sizeof build);
  XXH3_128bits_update(state, kVersion, sizeof kVersion);
  // Another build of the program (another compiler, a changed automaton
  // that kept the layout's number) never reads this one's files.
  const std::string build_id = ProgramBuildId();
  const std::uint64_t id_size = build_id.size();
  XXH3_128bits_update(state, &id_size, sizeof id_size);
  XXH3_128bits_update(state, build_id.data(), build_id.size());
  for (std::string_view f : files) {
    const std::uint64_t size = f.size();  // so that no two splits of the same bytes meet
    XXH3_128bits_update(state, &size, sizeof size);
    XXH3_128bits_update(state, f.data(), f.size());
  }
  const XXH128_hash_t h = XXH3_128bits_digest(state);
  XXH3_freeState(state);
  return {h.high64, h.low64};
}

bool LoadAutomatonCache(const std::string& path, const AutomatonCacheKey& key, const CachedAutomata& into) {
  PatternSet* const sets[kSets] = {into.case_set, into.fast_set, into.folded_set};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  FileHeader h;
  std::shared_ptr<const MappedFile> file;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) >= sizeof h &&
      pread(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 &&
      h.layout == kAutomatonCacheLayout && h.set_count == kSets && h.key_high == key.high && h.key_low == key.low &&
      h.file_size == static_cast<std::uint64_t>(st.st_size)) {
    file = MappedFile::Map(fd, static_cast<std::size_t>(st.st_size), kSlack);
    // Used: kept from the clean-up of other writers (at most once an hour).
    if (file && Older(st, 3600)) futimens(fd, nullptr);
  }
  close(fd);
  bool ok = file != nullptr;
  for (int i = 0; i < kSets && ok; ++i) {
    const SetHeader& s = h.sets[i];
    PatternSet::Parts p;
    std::span<const char> bytes;
    ok = View(*file, s.entry_offsets, &p.entry_offsets) && View(*file, s.entry_bytes, &bytes) &&
         View(*file, s.byte_class, &p.byte_class) && View(*file, s.output_head, &p.output_head) &&
         View(*file, s.output_entry, &p.output_entry) && View(*file, s.output_next, &p.output_next) &&
         View(*file, s.entry_length, &p.entry_length) && View(*file, s.empty_entries, &p.empty_entries) &&
         (s.narrow == 1 ? View(*file, s.table, &p.narrow) : s.narrow == 0 && View(*file, s.table, &p.wide));
    if (!ok) break;
    p.entry_bytes = std::string_view(bytes.data(), bytes.size());
    p.class_count = s.class_count;
    p.first_output = s.first_output;
    p.max_length = s.max_length;
    ok = sets[i]->Attach(p, file);
  }
  if (ok) {
    const std::size_t folded = into.folded_set->entries().size();
    ok = h.folded_ends[0] <= h.folded_ends[1] && h.folded_ends[1] <= h.folded_ends[2] && h.folded_ends[2] <= folded &&
         into.fast_set->entries().size() == h.folded_ends[0];
  }
  if (!ok) {
    for (PatternSet* set : sets) set->Build({});
    return false;
  }
  for (int i = 0; i < 3; ++i) (*into.folded_ends)[i] = static_cast<std::size_t>(h.folded_ends[i]);
  return true;
}

bool WriteAutomatonCache(const std::string& folder, const AutomatonCacheKey& key, const PatternSet& case_set,
                         const PatternSet& fast_set, const PatternSet& folded_set,
                         const std::array<std::size_t, 3>& folded_ends) {
  if (folder.empty() || !MakeFolders(folder)) return false;
  const std::string name = key.FileName();
  std::string temporary = folder + name + ".tmp.XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  FileHeader h;
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.layout = kAutomatonCacheLayout;
  h.set_count = kSets;
  h.key_high = key.high;
  h.key_low = key.low;
  for (int i = 0; i < 3; ++i) h.folded_ends[i] = folded_ends[i];
  const PatternSet* const sets[kSets] = {&case_set, &fast_set, &folded_set};
  const auto write_sets = [&](Writer& w) {
    for (int i = 0; i < kSets; ++i) {
      std::vector<std::uint32_t> offsets;
      std::string bytes;
      const PatternSet::Parts p = sets[i]->GetParts(&offsets, &bytes);
      SetHeader& s = h.sets[i];
      s.class_count = p.class_count;
      s.first_output = p.first_output;
      s.max_length = p.max_length;
      s.narrow = p.narrow.empty() ? 0 : 1;
      s.entry_offsets = w.Add(p.entry_offsets);
      s.entry_bytes = w.Add(std::span<const char>(p.entry_bytes.data(), p.entry_bytes.size()));
      s.byte_class = w.Add(p.byte_class);
      s.output_head = w.Add(p.output_head);
      s.output_entry = w.Add(p.output_entry);
      s.output_next = w.Add(p.output_next);
      s.entry_length = w.Add(p.entry_length);
      s.empty_entries = w.Add(p.empty_entries);
      // Tables on page boundaries: a search touches only the pages it reads.
      s.table = p.narrow.empty() ? w.Add(p.wide, 4096) : w.Add(p.narrow, 4096);
    }
  };
  // The blocks reserved at once: writing into them costs a fraction of
  // writing a file that grows (ext4 allocates the blocks one by one then).
  Writer layout(-1);
  write_sets(layout);
  if (layout.end() > 0) posix_fallocate(fd, 0, static_cast<off_t>(layout.end()));
  Writer w(fd);
  write_sets(w);
  h.file_size = w.end();
  w.Write(0, &h, sizeof h);
  // The file stays the user's alone (mkstemp's mode): the cache is per user.
  const bool written = w.ok() && ftruncate(fd, static_cast<off_t>(h.file_size)) == 0;
  if (close(fd) != 0 || !written || std::rename(temporary.c_str(), (folder + name).c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  RemoveOldCaches(folder, name);
  return true;
}

}  // namespace lumek
