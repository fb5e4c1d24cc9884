// A lumek-cli check ended by a signal leaves no temporary file beside what
// it was writing, and a later run removes those of a run that died without
// cleaning up (killed at once, a power cut).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/replace_file.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::ReadFile;
using test::W;
using test::WriteFile;

const std::string kData = std::string(LUMEK_TESTDATA) + "/check/";

// The hidden files of `folder`, and whether one of them has grown.
std::vector<std::string> HiddenFiles(const std::string& folder, bool* grown = nullptr) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.front() != '.') continue;
    names.push_back(name);
    struct stat st;
    if (grown != nullptr && stat(entry.path().c_str(), &st) == 0 && st.st_size > 0) *grown = true;
  }
  return names;
}

// Starts lumek-cli with `args`, its standard streams on /dev/null.
pid_t Start(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, STDIN_FILENO);
  dup2(null_fd, STDOUT_FILENO);
  dup2(null_fd, STDERR_FILENO);
  std::vector<char*> argv{const_cast<char*>(LUMEK_CLI)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(LUMEK_CLI, argv.data());
  _exit(127);
}

// The id of a process that has ended.
pid_t DeadProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(TemporaryFileRegistry, UnlinksWhatIsRememberedAndNothingElse) {
  const std::string d = MakeTempFolder();
  for (const char* name : {"a", "b", "c", "d"}) WriteFile(d + name, "x");
  TemporaryFileRegistry registry(3);
  const int a = registry.Add(d + "a");
  const int b = registry.Add(d + "b");
  EXPECT_GE(registry.Add(d + "c"), 0);
  EXPECT_EQ(registry.Add(d + "d"), -1);  // every slot taken
  registry.Remove(b);
  EXPECT_EQ(registry.Add(std::string(PATH_MAX, 'x')), -1);  // too long for a slot
  registry.UnlinkAll();
  struct stat st;
  EXPECT_NE(stat((d + "a").c_str(), &st), 0);
  EXPECT_EQ(stat((d + "b").c_str(), &st), 0);  // removed from the registry: kept
  EXPECT_NE(stat((d + "c").c_str(), &st), 0);
  EXPECT_EQ(stat((d + "d").c_str(), &st), 0);
  // A freed slot takes the next path.
  registry.Remove(a);
  EXPECT_EQ(registry.Add(d + "d"), a);
  registry.UnlinkAll();
  EXPECT_NE(stat((d + "d").c_str(), &st), 0);
}

TEST(CliSignals, ASignalLeavesNoTemporaryFile) {
  const std::string in = MakeTempFolder();
  std::string text;
  for (int i = 0; i < 300000; ++i) text += W("Строка с ошибкой #\r\n");
  WriteFile(in + "big.txt", text);
  WriteFile(in + "big2.txt", text);
  const std::string dict = kData + "dict";
  struct Row {
    const char* name;
    int signal;
    std::vector<std::string> args;  // "@NAME": NAME in the folder written to
  };
  const Row rows[] = {
      {"SIGTERM", SIGTERM, {"--report", "@r.doc", in + "big.txt"}},
      {"SIGHUP", SIGHUP, {"--report", "@r.doc", in + "big.txt"}},
      {"SIGTERM, json to --output", SIGTERM,
       {"--format", "json", "--output", "@out.json", "--report", "@r.doc", in + "big.txt"}},
      {"SIGTERM, a report folder", SIGTERM, {"--jobs", "2", "--report-dir", "@.", in + "big.txt", in + "big2.txt"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string out = MakeTempFolder();
    for (const char* name : {"r.doc", "out.json", "big.txt.doc"}) WriteFile(out + name, "the previous one");
    std::vector<std::string> args{"check", "--dict-dir", dict};
    for (const std::string& a : r.args) args.push_back(a.front() == '@' ? out + a.substr(1) : a);
    const pid_t pid = Start(args);
    ASSERT_GT(pid, 0);
    // Killed once its temporary files have begun to fill.
    bool grown = false;
    for (int i = 0; i < 1000 && !grown; ++i) {
      HiddenFiles(out, &grown);
      if (!grown) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!grown) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      FAIL() << "no temporary file grew";
    }
    kill(pid, r.signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;  // ended by the signal itself
    EXPECT_EQ(WTERMSIG(status), r.signal);
    EXPECT_EQ(HiddenFiles(out), std::vector<std::string>{});
    for (const char* name : {"r.doc", "out.json", "big.txt.doc"}) EXPECT_EQ(ReadFile(out + name), "the previous one");
  }
}

TEST(CliSignals, ARunRemovesTheTemporaryFilesOfADeadRun) {
  const std::string out = MakeTempFolder();
  const std::string dead = std::to_string(DeadProcess());
  const std::string alive = std::to_string(getpid());
  const std::vector<std::string> stale = {".r.doc." + dead + ".aB3xYz", ".forms.txt.doc." + dead + ".Q1w2E3"};
  // Kept: a live process's, another name's, one without a process id, and
  // a random part of another length.
  const std::vector<std::string> kept = {".r.doc." + alive + ".aB3xYz", ".other.doc." + dead + ".aB3xYz",
                                         ".r.doc.aB3xYz", ".r.doc." + dead + ".aB3x"};
  for (const auto* names : {&stale, &kept})
    for (const std::string& name : *names) WriteFile(out + name, "left behind");
  const std::string dict = "--dict-dir " + test::Quote(kData + "dict");
  const std::string forms = test::Quote(kData + "forms.txt");
  ASSERT_EQ(test::RunProgram(LUMEK_CLI, "check " + dict + " --report " + test::Quote(out + "r.doc") + " " + forms).status,
            0);
  ASSERT_EQ(test::RunProgram(LUMEK_CLI, "check --quiet " + dict + " --report-dir " + test::Quote(out) + " " + forms +
                                            " " + test::Quote(kData + "empty.txt"))
                .status,
            0);
  std::vector<std::string> left = HiddenFiles(out);
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

}  // namespace
}  // namespace lumek
