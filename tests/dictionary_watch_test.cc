// The cheap change check before every line: the folder watch must see every
// way a dictionary file can be changed, and the line checker must still
// reload exactly when a file's age differs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "spell/dictionaries.h"
#include "spell/spell.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::W;

void SetAge(const std::string& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

timespec Age(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mtim;
}

// No time-based recheck in these tests: only events may answer true.
constexpr auto kNoRecheck = std::chrono::hours(24);

// The answer once the watch's thread has read what is queued: what a line
// checked after the change gets.
bool Seen(DictionaryWatch& watch) {
  watch.Settle();
  return watch.MaybeChanged();
}

TEST(DictionaryWatchTest, SeesEveryWayAFileChanges) {
  using Step = std::function<void(const std::string& folder, const std::string& other)>;
  struct Case {
    const char* name;
    Step change;
    bool seen;
    Step prepare = nullptr;  // before the watch starts
  };
  const Case cases[] = {
      {"saved in place", [](const std::string& f, const std::string&) { test::WriteFile(f + "a.dic", "x"); }, true},
      {"time set with utimensat", [](const std::string& f, const std::string&) { SetAge(f + "a.dic", 1000); },
       true},
      {"replaced by rename",
       [](const std::string& f, const std::string&) {
         test::WriteFile(f + "a.tmp", "new");
         ASSERT_EQ(std::rename((f + "a.tmp").c_str(), (f + "a.dic").c_str()), 0);
       },
       true},
      {"deleted", [](const std::string& f, const std::string&) { ASSERT_EQ(unlink((f + "a.dic").c_str()), 0); },
       true},
      {"created", [](const std::string& f, const std::string&) { test::WriteFile(f + "b.dic", "b"); }, true},
      {"renamed away",
       [](const std::string& f, const std::string&) {
         ASSERT_EQ(std::rename((f + "a.dic").c_str(), (f + "a.bak").c_str()), 0);
       },
       true},
      {"written through a hard link elsewhere",
       [](const std::string&, const std::string& other) { test::WriteFile(other + "link", "changed"); }, true,
       [](const std::string& f, const std::string& other) {
         ASSERT_EQ(link((f + "a.dic").c_str(), (other + "link").c_str()), 0);
       }},
      {"another file of the folder", [](const std::string& f, const std::string&) { test::WriteFile(f + "c.txt", "c"); },
       false},
      {"a file elsewhere", [](const std::string&, const std::string& o) { test::WriteFile(o + "a.dic", "o"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = test::MakeTempFolder();
    const std::string other = test::MakeTempFolder();
    test::WriteFile(folder + "a.dic", "a");
    if (c.prepare) c.prepare(folder, other);
    DictionaryWatch watch(folder, {"a.dic", "b.dic"}, kNoRecheck);
    EXPECT_TRUE(Seen(watch));  // nothing is known before the first call
    EXPECT_FALSE(Seen(watch));
    c.change(folder, other);
    EXPECT_EQ(Seen(watch), c.seen);
    EXPECT_FALSE(Seen(watch));  // each change is answered once
  }
}

TEST(DictionaryWatchTest, FollowsASymbolicLinkToItsTarget) {
  const std::string folder = test::MakeTempFolder();
  const std::string other = test::MakeTempFolder();
  test::WriteFile(other + "real.dic", "a");
  ASSERT_EQ(symlink((other + "real.dic").c_str(), (folder + "a.dic").c_str()), 0);
  DictionaryWatch watch(folder, {"a.dic"}, kNoRecheck);
  EXPECT_TRUE(Seen(watch));
  EXPECT_FALSE(Seen(watch));
  test::WriteFile(other + "real.dic", "b");
  EXPECT_TRUE(Seen(watch));
  // The target replaced by rename, as editors save: the old file is gone and
  // the new one must be watched from then on.
  test::WriteFile(other + "tmp", "c");
  ASSERT_EQ(std::rename((other + "tmp").c_str(), (other + "real.dic").c_str()), 0);
  EXPECT_TRUE(Seen(watch));
  EXPECT_FALSE(Seen(watch));
  SetAge(other + "real.dic", 5000);
  EXPECT_TRUE(Seen(watch));
}

TEST(DictionaryWatchTest, KeepsAnsweringTrueWhileTheFolderIsGone) {
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "a.dic", "a");
  DictionaryWatch watch(folder, {"a.dic"}, kNoRecheck);
  EXPECT_TRUE(Seen(watch));
  EXPECT_FALSE(Seen(watch));
  ASSERT_EQ(unlink((folder + "a.dic").c_str()), 0);
  ASSERT_EQ(rmdir(folder.c_str()), 0);
  EXPECT_TRUE(Seen(watch));
  EXPECT_TRUE(Seen(watch));
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  EXPECT_TRUE(Seen(watch));  // watched again from here
  EXPECT_FALSE(Seen(watch));
  test::WriteFile(folder + "a.dic", "b");
  EXPECT_TRUE(Seen(watch));
}

TEST(DictionaryWatchTest, RechecksAfterTheIntervalWithoutEvents) {
  const std::string folder = test::MakeTempFolder();
  DictionaryWatch watch(folder, {"a.dic"}, std::chrono::nanoseconds(0));
  EXPECT_TRUE(Seen(watch));
  EXPECT_TRUE(Seen(watch));
}

// In a run nobody settles the watch: its own thread reads the event and
// raises the flag, which the line after that sees.
TEST(DictionaryWatchTest, ItsThreadSeesAChangeUnasked) {
  const std::string folder = test::MakeTempFolder();
  test::WriteFile(folder + "a.dic", "a");
  DictionaryWatch watch(folder, {"a.dic"}, kNoRecheck);
  EXPECT_TRUE(watch.MaybeChanged());
  EXPECT_FALSE(watch.MaybeChanged());
  test::WriteFile(folder + "a.dic", "b");
  // A liveness bound, not a speed requirement: the thread takes microseconds.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool seen = false;
  while (!(seen = watch.MaybeChanged()) && std::chrono::steady_clock::now() < give_up) usleep(1000);
  EXPECT_TRUE(seen);
  EXPECT_FALSE(Seen(watch));
}

class ReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::MakeTempFolder();
    for (const char* name : {kCaseFile, kMainFile, kAdvFile, kAbbrFile}) test::WriteFile(folder_ + name, "");
    Save(W("ыы"), 1000);
  }
  void Save(const std::string& content, time_t age) {
    test::WriteFile(folder_ + kFastFile, content);
    SetAge(folder_ + kFastFile, age);
  }

  std::string folder_;
};

TEST_F(ReloadTest, ReloadsExactlyWhenAnAgeDiffers) {
  LineChecker checker(folder_);
  // The problem text, which shows which fast list is in effect.
  const auto check = [&](const std::string& line) {
    checker.dictionaries().SettleWatch();
    const int result = checker.CheckLine(line, 2, 2);
    return result == kDictionaryFailure ? std::string("failure") : test::U(checker.GetProblemText());
  };
  const std::string line = W(" ыы ьь ");
  EXPECT_EQ(check(line), "ыы;");
  EXPECT_EQ(check(line), "ыы;");

  // New content with a new age takes effect on the very next line.
  Save(W("ьь"), 2000);
  EXPECT_EQ(check(line), "ьь;");

  // New content with the stored age back again: the age does not differ, so
  // the list stays as loaded, however many events the writes gave.
  const timespec before = Age(folder_ + kFastFile);
  Save(W("ыы"), before.tv_sec);
  EXPECT_EQ(check(line), "ьь;");

  // A touch alone (utimensat) reloads.
  SetAge(folder_ + kFastFile, 3000);
  EXPECT_EQ(check(line), "ыы;");

  // A missing file fails every line, even one the level never reads, until
  // it is back.
  ASSERT_EQ(unlink((folder_ + kAdvFile).c_str()), 0);
  EXPECT_EQ(check(line), "failure");
  EXPECT_EQ(check(line), "failure");
  EXPECT_FALSE(checker.DictionaryStatus().ok());
  test::WriteFile(folder_ + kAdvFile, "");
  Save(W("ьь"), 4000);
  EXPECT_EQ(check(line), "ьь;");
  EXPECT_TRUE(checker.DictionaryStatus().ok());
}

}  // namespace
}  // namespace lumek
