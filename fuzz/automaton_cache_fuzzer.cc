// The automaton cache's loader: a sound cache file is made from the input's
// entries, damaged as the input says, and loaded. A damaged file is either
// refused or searched without a fault; an undamaged one is loaded and finds
// what the plain reference scan finds.
//
// Input: an options byte (bit 0: first hit only; bit 1: damage the header
// rather than anywhere), the entries (one a line) up to a NUL, then the
// damage: groups of five bytes, a little-endian offset and a byte to XOR in
// there (0: cut the file at that offset).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_util.h"
#include "spell/pattern_set.h"
#include "spell/pattern_set_cache.h"
#include "tests/reference/plain_scan.h"

namespace {

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumek;
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t nul = std::min(rest.find('\0'), rest.size());
  const std::vector<std::string> entries = Lines(rest.substr(0, nul));
  const std::string_view damage = nul < rest.size() ? rest.substr(nul + 1) : std::string_view();

  PatternSet case_set, fast_set, folded_set;
  case_set.Build(entries);
  const std::size_t fast_count = entries.size() / 3;
  fast_set.Build({entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(fast_count)});
  folded_set.Build(entries);
  const std::array<std::size_t, 3> ends = {fast_count, (fast_count + entries.size()) / 2, entries.size()};
  const std::string folder = fuzz::ScratchFolder() + "cache/";
  const AutomatonCacheKey key{0x1234, 0x5678};
  fuzz::Require(WriteAutomatonCache(folder, key, case_set, fast_set, folded_set, ends), "a cache is written");
  const std::string path = folder + key.FileName();

  std::string file = ReadAll(path);
  bool damaged = false;
  for (std::size_t g = 0; g + 5 <= damage.size() && !file.empty(); g += 5) {
    std::uint32_t offset = 0;
    for (int b = 0; b < 4; ++b) offset |= std::uint32_t{static_cast<std::uint8_t>(damage[g + b])} << (8 * b);
    const std::size_t header = std::min<std::size_t>(file.size(), 640);
    const std::size_t at = offset % ((options & 2) != 0 ? header : file.size());
    const auto x = static_cast<char>(damage[g + 4]);
    if (x == 0) {
      file.resize(at);
    } else {
      file[at] = static_cast<char>(file[at] ^ x);
    }
    damaged = true;
  }
  if (damaged) fuzz::WriteFile(path, file);

  PatternSet mapped_case, mapped_fast, mapped_folded;
  std::array<std::size_t, 3> mapped_ends{};
  const bool loaded = LoadAutomatonCache(path, key, {&mapped_case, &mapped_fast, &mapped_folded, &mapped_ends});
  if (!damaged) fuzz::Require(loaded, "a sound cache loads");
  if (!loaded) {
    fuzz::Require(mapped_folded.entries().empty() && mapped_case.entries().empty(), "a refused cache leaves no lists");
    return 0;
  }
  const bool first_only = (options & 1) != 0;
  std::vector<std::string> lines = entries;
  lines.push_back(std::string(rest.substr(0, nul)));
  for (const std::string& line : lines) {
    for (std::size_t end : mapped_ends) {
      std::vector<PatternHit> got;
      mapped_folded.FindHits(line, first_only, &got, end);
      if (damaged) continue;
      std::vector<PatternHit> want;
      PlainScan(std::span<const std::string>(entries.data(), std::min(end, entries.size())), line, first_only, &want);
      fuzz::Require(got == want, "an undamaged cache finds what the plain scan finds");
    }
    std::vector<PatternHit> got_case, got_fast;
    mapped_case.FindHits(line, first_only, &got_case);
    mapped_fast.FindHits(line, first_only, &got_fast);
  }
  return 0;
}
