// The compiled automata kept in a cache file: a mapped cache searches
// exactly as a freshly built set (and the plain scan), a file that does not
// fit is refused and written anew, and no test writes to the user's cache.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "spell/dictionaries.h"
#include "spell/pattern_set.h"
#include "spell/pattern_set_cache.h"
#include "support/build_id.h"
#include "support/word_list.h"
#include "tests/reference/plain_scan.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

// Every test of this program, and every lumek-cli it starts, caches into
// one folder of the build tree, never into the user's ~/.cache.
const bool kCacheInBuildTree = [] {
  const std::string cli = LUMEK_CLI;
  const std::string folder = cli.substr(0, cli.rfind('/') + 1) + "test-cache";
  std::filesystem::create_directories(folder);
  setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  unsetenv("LUMEK_NO_CACHE");
  return true;
}();

std::vector<std::string> CacheFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& e : std::filesystem::directory_iterator(folder, ignored)) names.push_back(e.path().filename());
  return names;
}

std::vector<PatternHit> Hits(const PatternSet& set, std::string_view line, bool first_only, std::size_t end) {
  std::vector<PatternHit> hits;
  set.FindHits(line, first_only, &hits, end);
  return hits;
}

// Entries over a small alphabet (so that they overlap and nest) with
// blanks, and lines with entries planted in them.
struct Generator {
  std::mt19937 rng;
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  std::string Text(int lo, int hi, const std::string& alphabet) {
    std::string s;
    for (int n = Int(lo, hi); n > 0; --n) s += alphabet[static_cast<std::size_t>(Int(0, static_cast<int>(alphabet.size()) - 1))];
    return s;
  }
  std::vector<std::string> Entries(int count, int lo, int hi, const std::string& alphabet) {
    SortedWordList list;
    for (int i = 0; i < count; ++i) list.Add(Text(lo, hi, alphabet));
    return list.ToVector();
  }
  std::string Line(const std::vector<std::string>& entries, int length, const std::string& alphabet) {
    std::string s;
    while (static_cast<int>(s.size()) < length) {
      s += Int(0, 2) == 0 ? entries[static_cast<std::size_t>(Int(0, static_cast<int>(entries.size()) - 1))]
                          : Text(1, 5, alphabet);
    }
    return s;
  }
};

// The three sets of a cache built from entry lists, written and mapped back.
struct Sets {
  PatternSet case_set, fast_set, folded_set;
  std::array<std::size_t, 3> ends{};
  CachedAutomata into() { return {&case_set, &fast_set, &folded_set, &ends}; }
};

void BuildSets(const std::vector<std::string>& case_list, const std::vector<std::string>& folded,
               std::size_t fast_count, Sets* s) {
  s->case_set.Build(case_list);
  s->fast_set.Build({folded.begin(), folded.begin() + static_cast<std::ptrdiff_t>(fast_count)});
  s->folded_set.Build(folded);
  s->ends = {fast_count, (fast_count + folded.size()) / 2, folded.size()};
}

// Small tables of 16-bit cells and a large one of 32-bit cells (past
// 65,536 states), lines short and long enough for every piece count.
TEST(AutomatonCacheTest, AMappedCacheFindsWhatABuiltSetAndThePlainScanFind) {
  struct Case {
    const char* name;
    int entries, lo, hi;
    std::string alphabet;
    bool wide;
  };
  const Case cases[] = {
      {"small, overlapping", 300, 1, 6, test::W("аборв "), false},
      {"with an empty entry and long ones", 200, 0, 40, test::W("абв ") + "x", false},
      {"past 65,536 states", 20000, 6, 10, test::W("абвгдежзиклмнопрст "), true},
  };
  Generator gen{std::mt19937(20270103)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = test::MakeTempFolder();
    const std::vector<std::string> case_list = gen.Entries(c.entries / 4 + 1, c.lo, c.hi, c.alphabet);
    const std::vector<std::string> folded = gen.Entries(c.entries, c.lo, c.hi, c.alphabet);
    Sets built;
    BuildSets(case_list, folded, folded.size() / 3, &built);
    ASSERT_EQ(built.folded_set.state_count() > 0x10000, c.wide);
    const AutomatonCacheKey key{1, 2};
    ASSERT_TRUE(WriteAutomatonCache(folder, key, built.case_set, built.fast_set, built.folded_set, built.ends));
    Sets mapped;
    ASSERT_TRUE(LoadAutomatonCache(folder + key.FileName(), key, mapped.into()));
    EXPECT_EQ(mapped.ends, built.ends);
    EXPECT_EQ(mapped.folded_set.entries(), folded);
    EXPECT_EQ(mapped.case_set.entries(), case_list);
    EXPECT_EQ(mapped.folded_set.state_count(), built.folded_set.state_count());
    for (int l = 0; l < 60; ++l) {
      const std::string line = gen.Line(folded, gen.Int(0, l % 3 == 0 ? 2000 : 120), c.alphabet);
      for (const bool first_only : {false, true}) {
        for (const std::size_t end : mapped.ends) {
          const auto got = Hits(mapped.folded_set, line, first_only, end);
          EXPECT_EQ(got, Hits(built.folded_set, line, first_only, end));
          std::vector<PatternHit> want;
          PlainScan(std::span<const std::string>(folded.data(), end), line, first_only, &want);
          EXPECT_EQ(got, want);
        }
        EXPECT_EQ(Hits(mapped.case_set, line, first_only, SIZE_MAX), Hits(built.case_set, line, first_only, SIZE_MAX));
        EXPECT_EQ(Hits(mapped.fast_set, line, first_only, SIZE_MAX), Hits(built.fast_set, line, first_only, SIZE_MAX));
      }
    }
  }
}

// The dictionaries in a folder of their own, cached in another.
class CachedDictionariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::MakeTempFolder();
    cache_ = test::MakeTempFolder() + "cache/";
    Write(test::W("ыы\nьь\n"), test::W("аб\n вв \nгдд\n"), test::W("жж\n"), test::W("Мм\n"), test::W("ВвВ\n"));
  }
  void Write(const std::string& fast, const std::string& main, const std::string& adv, const std::string& case_list,
             const std::string& abbr) {
    test::WriteFile(folder_ + kFastFile, fast);
    test::WriteFile(folder_ + kMainFile, main);
    test::WriteFile(folder_ + kAdvFile, adv);
    test::WriteFile(folder_ + kCaseFile, case_list);
    test::WriteFile(folder_ + kAbbrFile, abbr);
  }
  // Hits of every list in `line`, as text, to compare two loads.
  static std::string Search(const Dictionaries& d, const std::string& line) {
    std::string out;
    for (int level = 2; level <= 4; ++level) {
      for (const PatternHit& h : Hits(d.Folded(level), line, false, d.FoldedEnd(level)))
        out += std::to_string(level) + ":" + d.Folded(level).entries()[h.entry] + "@" + std::to_string(h.position) + " ";
    }
    for (const PatternHit& h : Hits(d.Case(), line, false, SIZE_MAX))
      out += "case:" + d.Case().entries()[h.entry] + "@" + std::to_string(h.position) + " ";
    return out + (d.AbbrContains(test::W("вВв")) ? "abbr" : "");
  }
  std::string Cached() const {
    const std::vector<std::string> files = CacheFiles(cache_);
    return files.size() == 1 ? cache_ + files[0] : std::string();
  }

  std::string folder_, cache_;
  const std::string line_ = test::W(" Мм ыы аб вв гддд жж ");
};

TEST_F(CachedDictionariesTest, TheSecondLoadMapsWhatTheFirstCompiled) {
  Dictionaries first(folder_, cache_);
  ASSERT_TRUE(first.Load().ok());
  EXPECT_FALSE(first.from_cache());
  ASSERT_FALSE(Cached().empty());
  Dictionaries second(folder_, cache_);
  ASSERT_TRUE(second.Load().ok());
  EXPECT_TRUE(second.from_cache());
  EXPECT_EQ(Search(second, line_), Search(first, line_));
  EXPECT_EQ(Search(second, line_),
            test::W("2:ыы@5 3:ыы@5 3: вв @10 3:аб@8 3:гдд@14 4:ыы@5 4: вв @10 4:аб@8 4:гдд@14 4:жж@19 case:Мм@2 abbr"));
  Dictionaries uncached(folder_, "");
  ASSERT_TRUE(uncached.Load().ok());
  EXPECT_FALSE(uncached.from_cache());
  EXPECT_EQ(Search(uncached, line_), Search(first, line_));
}

TEST_F(CachedDictionariesTest, OtherContentIsCompiledAndTheOldestCachesGo) {
  std::vector<std::string> searches;
  for (int version = 0; version < 5; ++version) {
    // The same ages and sizes, other bytes: the key is made from the bytes.
    Write(test::W("ыы\n") + std::to_string(version) + "\n", test::W("аб\n"), "", "", "");
    Dictionaries d(folder_, cache_);
    ASSERT_TRUE(d.Load().ok());
    EXPECT_FALSE(d.from_cache()) << version;
    // Written one after another, so that their ages order them.
    usleep(10000);
    EXPECT_EQ(CacheFiles(cache_).size(), std::min(version + 1, 3)) << version;
  }
  // The last one is kept and found again.
  Dictionaries again(folder_, cache_);
  ASSERT_TRUE(again.Load().ok());
  EXPECT_TRUE(again.from_cache());
}

// Whatever happened to the file, a load gives the lists' own hits; a file
// that does not fit is refused and replaced by a sound one.
TEST_F(CachedDictionariesTest, ADamagedCacheIsRefusedAndWrittenAnew) {
  std::string want;
  {
    Dictionaries d(folder_, "");
    ASSERT_TRUE(d.Load().ok());
    want = Search(d, line_);
  }
  {
    Dictionaries d(folder_, cache_);
    ASSERT_TRUE(d.Load().ok());
  }
  const std::string path = Cached();
  ASSERT_FALSE(path.empty());
  const std::string sound = test::ReadFile(path);
  struct Case {
    std::string name;
    std::string bytes;
    bool refused;  // some header words (a reserved one) change nothing checkable
  };
  std::vector<Case> cases = {
      {"empty", "", true},
      {"the header only, cut", sound.substr(0, 40), true},
      {"cut in the last table", sound.substr(0, sound.size() - 1), true},
      {"one byte more", sound + "x", true},
      {"another magic", "X" + sound.substr(1), true},
      {"another layout", sound.substr(0, 8) + "\x7f" + sound.substr(9), true},
  };
  // Every 8-byte word of the header set to all ones, and to a small value.
  for (std::size_t at = 8; at < 512 && at + 8 <= sound.size(); at += 8) {
    for (const char fill : {'\xff', '\x01'}) {
      std::string bytes = sound;
      bytes.replace(at, 8, std::string(8, fill));
      if (at >= 40) bytes[at + 7] = fill == '\x01' ? '\0' : fill;  // small: 0x0001010101010101 -> keeps high bits clear
      cases.push_back({"header word at " + std::to_string(at) + (fill == '\x01' ? " small" : " ones"), bytes, false});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(path, c.bytes);
    Dictionaries d(folder_, cache_);
    ASSERT_TRUE(d.Load().ok());
    if (c.refused) {
      EXPECT_FALSE(d.from_cache());
      EXPECT_EQ(Search(d, line_), want);
      EXPECT_EQ(test::ReadFile(path), sound);  // written anew
    } else if (!d.from_cache()) {
      EXPECT_EQ(Search(d, line_), want);
    } else {
      Search(d, line_);  // no crash, whatever the cells say
    }
  }
}

// lumek-cli lines and check: the second run maps what the first wrote and
// prints the same; --no-cache and LUMEK_NO_CACHE=1 leave the folder alone.
TEST_F(CachedDictionariesTest, TheCommandLineUsesTheCacheUnlessTurnedOff) {
  const std::string text = test::MakeTempFolder() + "in.txt";
  test::WriteFile(text, line_ + "\n" + test::W("просто строка\n"));
  const std::string report = test::MakeTempFolder() + "r.doc";
  const auto run = [&](const std::string& command, const std::string& how) {
    const std::string env = "env XDG_CACHE_HOME=" + test::Quote(cache_) + " " + (how == "env" ? "LUMEK_NO_CACHE=1 " : "");
    const std::string flag = how == "flag" ? " --no-cache" : "";
    const std::string args = command == "lines"
                                 ? "lines --dict-dir " + test::Quote(folder_) + flag + " < " + test::Quote(text)
                                 : "check --quiet --dict-dir " + test::Quote(folder_) + flag + " --report " +
                                       test::Quote(report) + " " + test::Quote(text);
    std::string out;
    EXPECT_EQ(test::RunCommand(env + test::Quote(LUMEK_CLI) + " " + args, &out), 0) << args;
    return command == "lines" ? out : test::ReadFile(report);
  };
  for (const std::string command : {"lines", "check"}) {
    SCOPED_TRACE(command);
    std::filesystem::remove_all(cache_);
    const std::string uncached = run(command, "flag");
    EXPECT_FALSE(std::filesystem::exists(cache_));
    EXPECT_EQ(run(command, "env"), uncached);
    EXPECT_FALSE(std::filesystem::exists(cache_));
    EXPECT_NE(uncached.find(test::W("ыы")), std::string::npos);
    EXPECT_EQ(run(command, "cache"), uncached);  // compiles and writes
    EXPECT_EQ(CacheFiles(cache_ + "lumek/").size(), 1u);
    EXPECT_EQ(run(command, "cache"), uncached);  // maps
  }
}

// Part of the key: the executable's build id, as readelf shows it.
TEST(AutomatonCacheKeyTest, HoldsTheProgramsBuildId) {
  std::string shown;
  if (test::RunCommand("readelf -n /proc/" + std::to_string(getpid()) + "/exe | sed -n 's/.*Build ID: //p'", &shown) != 0 ||
      shown.empty())
    GTEST_SKIP() << "readelf shows no build id";
  std::string hex;
  for (unsigned char c : ProgramBuildId()) {
    static const char kDigits[] = "0123456789abcdef";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  EXPECT_EQ(hex + "\n", shown);
}

TEST(AutomatonCacheFolderTest, FollowsTheEnvironment) {
  struct Case {
    const char* name;
    const char* xdg;
    const char* home;
    const char* off;
    std::string want;
  };
  const Case cases[] = {
      {"XDG_CACHE_HOME", "/x/cache", "/home/u", nullptr, "/x/cache/lumek/"},
      {"XDG_CACHE_HOME with a slash", "/x/cache/", "/home/u", nullptr, "/x/cache/lumek/"},
      {"a relative XDG_CACHE_HOME is ignored", "rel", "/home/u", nullptr, "/home/u/.cache/lumek/"},
      {"the home folder", nullptr, "/home/u", nullptr, "/home/u/.cache/lumek/"},
      {"LUMEK_NO_CACHE=1", "/x/cache", "/home/u", "1", ""},
      {"LUMEK_NO_CACHE=0 keeps it", "/x/cache", "/home/u", "0", "/x/cache/lumek/"},
      {"LUMEK_NO_CACHE empty keeps it", "/x/cache", "/home/u", "", "/x/cache/lumek/"},
  };
  const std::string saved_xdg = std::getenv("XDG_CACHE_HOME");
  const char* saved_home = std::getenv("HOME");
  const std::string home = saved_home != nullptr ? saved_home : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto set = [](const char* name, const char* value) {
      value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    };
    set("XDG_CACHE_HOME", c.xdg);
    set("HOME", c.home);
    set("LUMEK_NO_CACHE", c.off);
    EXPECT_EQ(DefaultCacheFolder(), c.want);
  }
  setenv("XDG_CACHE_HOME", saved_xdg.c_str(), 1);
  if (saved_home != nullptr) setenv("HOME", home.c_str(), 1);
  unsetenv("LUMEK_NO_CACHE");
}

}  // namespace
}  // namespace lumek
