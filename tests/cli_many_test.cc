// lumek-cli check on many inputs: how many workers check them, and the
// --jobs value a user may give.
#include <gtest/gtest.h>

#include <sched.h>

#include <string>
#include <thread>

#include "app/cli.h"
#include "tests/test_util.h"

namespace lumek {
namespace {

using test::CliResult;
using test::Quote;

const std::string kData = std::string(LUMEK_TESTDATA) + "/check/";

TEST(ManyWorkers, NeverMoreThanTheCoresNorTheInputs) {
  struct Row {
    const char* name;
    int requested;
    std::size_t inputs;
    unsigned cores;
    unsigned workers;
  };
  const Row rows[] = {
      {"--jobs 200 on 2 cores", 200, 500, 2, 2},
      {"--jobs 3 on 8 cores", 3, 500, 8, 3},
      {"default: one per core", 0, 500, 6, 6},
      {"fewer inputs than cores", 0, 4, 16, 4},
      {"--jobs above the inputs", 10, 3, 16, 3},
      {"no inputs", 5, 0, 4, 1},
      {"no core reported", 0, 10, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(cli::WorkerCount(r.requested, r.inputs, r.cores), r.workers);
  }
}

TEST(ManyWorkers, AllowedCoresFollowTheAffinity) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  const unsigned allowed = cli::AllowedCores();
  EXPECT_EQ(allowed, static_cast<unsigned>(CPU_COUNT(&set)));
  EXPECT_LE(allowed, std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_LE(cli::WorkerCount(200, 1000, allowed), allowed);
}

TEST(ManyWorkers, JobsOutOfRangeIsAShortRussianMessage) {
  const std::string out = test::MakeTempFolder();
  for (const char* jobs : {"999999999999999999999", "1025", "-1", "two"}) {
    SCOPED_TRACE(jobs);
    const CliResult result = test::RunProgram(
        LUMEK_CLI, std::string("check --jobs ") + jobs + " --report-dir " + Quote(out) + " " + Quote(kData + "forms.txt"));
    EXPECT_EQ(result.status, 2);
    const std::string first_line = result.err.substr(0, result.err.find('\n'));
    EXPECT_EQ(first_line, "lumek-cli: --jobs: нужно целое число от 0 до 1024") << result.err;
  }
  // The largest value is accepted (and bounded by the cores).
  const CliResult result = test::RunProgram(LUMEK_CLI, "check --quiet --dict-dir " + Quote(kData + "dict") +
                                                           " --jobs 1024 --report-dir " + Quote(out) + " " +
                                                           Quote(kData + "forms.txt"));
  EXPECT_EQ(result.status, 0) << result.err;
}

}  // namespace
}  // namespace lumek
