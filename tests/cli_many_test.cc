// lumek-cli check on many inputs: how many workers check them, and the
// --jobs value a user may give.
#include <gtest/gtest.h>

#include <sched.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/cli.h"
#include "front/output_registry.h"
#include "support/messages.h"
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

namespace lumek {
namespace {

using test::MakeTempFolder;
using test::ReadFile;
using test::WriteFile;

CliResult ManyCli(const std::string& args) {
  return test::RunProgram(LUMEK_CLI, "check --quiet --dict-dir " + Quote(kData + "dict") + " " + args);
}

// The lines of a stream but the summaries and the total, which name the
// report and the time of their own run.
std::string FindingLines(const std::string& stream, int* summaries) {
  std::string kept;
  std::size_t at = 0;
  while (at < stream.size()) {
    std::size_t end = stream.find('\n', at);
    if (end == std::string::npos) end = stream.size() - 1;
    const std::string line = stream.substr(at, end + 1 - at);
    if (line.find("\"type\":\"summary\"") != std::string::npos) {
      ++*summaries;
    } else if (line.find("\"type\":\"total\"") == std::string::npos) {
      kept += line;
    }
    at = end + 1;
  }
  return kept;
}

TEST(ManyInputs, EveryFormatGivesTheFindingsOfTheSingleRunsInInputOrder) {
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "utf8.txt", "Во втoрой стрoке 1ошибка, а слово сл0во.\n(скобка без пары\n");
  const std::vector<std::string> inputs = {kData + "forms.txt", folder + "utf8.txt", kData + "empty.txt",
                                           kData + "appendix.txt"};
  std::string quoted;
  for (const std::string& input : inputs) quoted += " " + Quote(input);
  for (const front::OutputFormatInfo& format : front::OutputFormats()) {
    SCOPED_TRACE(std::string(format.name));
    const std::string dir = folder + std::string(format.name) + "-reports";
    const CliResult many =
        ManyCli("--jobs 4 --report-dir " + Quote(dir) + " --format " + std::string(format.name) + quoted);
    ASSERT_EQ(many.status, 0) << many.err;
    std::string singles;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const std::string report = folder + std::string(format.name) + "-single-" + std::to_string(i) + ".doc";
      const CliResult single =
          ManyCli("--report " + Quote(report) + " --format " + std::string(format.name) + " " + Quote(inputs[i]));
      ASSERT_EQ(single.status, 0) << single.err;
      singles += single.out;
      // The classic reports are the single runs' whatever the format.
      const std::string name = std::filesystem::path(inputs[i]).filename().string();
      EXPECT_EQ(ReadFile(dir + "/" + name + ".doc"), ReadFile(report)) << name;
      // A format of a page per file: each page is the single run's, but
      // for when it ran and how long it took.
      if (format.index != nullptr) {
        const std::regex when("<time [^>]*>[^<]*</time>|<span class=\"seconds\">[^<]*</span>");
        const std::string page = ReadFile(dir + "/" + name + std::string(format.ending));
        EXPECT_EQ(std::regex_replace(page, when, ""), std::regex_replace(single.out, when, "")) << name;
        EXPECT_NE(many.out.find(name + std::string(format.ending)), std::string::npos) << name;
      }
    }
    if (format.index != nullptr) {
      // The stream holds one page, the index, as the folder does.
      EXPECT_EQ(many.out.find("<!DOCTYPE html>", 1), std::string::npos);
      EXPECT_NE(ReadFile(dir + "/index" + std::string(format.ending)).find("<table id=\"files\">"),
                std::string::npos);
      continue;
    }
    int many_summaries = 0;
    int single_summaries = 0;
    EXPECT_EQ(FindingLines(many.out, &many_summaries), FindingLines(singles, &single_summaries));
    EXPECT_EQ(many_summaries, single_summaries);
    if (format.total != nullptr) {
      EXPECT_EQ(many_summaries, static_cast<int>(inputs.size()));
      EXPECT_NE(many.out.rfind("{\"completed\":true,\"dictionaries_loaded\":true,\"files\":[\"" + inputs[0]),
                std::string::npos);
    }
  }
  // gnu names each finding's file.
  const CliResult gnu = ManyCli("--report-dir " + Quote(folder + "g") + " --format gnu" + quoted);
  EXPECT_EQ(gnu.out.find(inputs[1] + ":1:"), gnu.out.find(inputs[1]));
  EXPECT_NE(gnu.out.find(inputs[1] + ":1:"), std::string::npos);
}

TEST(ManyInputs, TheStreamGoesToOutputTheReportsInTheirEncodingWithAnIndex) {
  const std::string folder = MakeTempFolder();
  const std::string odd = folder + "tab\there.txt";
  WriteFile(odd, "слово сл0во\n");
  const std::string dir = folder + "reports";
  const CliResult r = ManyCli("--fail-on-findings --report-encoding utf-8 --report-dir " + Quote(dir) +
                              " --format json --modern-chars classic --output " + Quote(folder + "all.json") + " " +
                              Quote(kData + "empty.txt") + " " + Quote(odd));
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(r.out.empty());
  const std::string json = ReadFile(folder + "all.json");
  EXPECT_NE(json.find("\"type\":\"total\""), std::string::npos);
  EXPECT_EQ(ReadFile(dir + "/tab\there.txt.doc").substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(ReadFile(dir + "/index.tsv"),
            "input\treport\tlines\tfindings\texit\n" + kData + "empty.txt\t" + dir + "/empty.txt.doc\t0\t0\t0\n" +
                folder + "tab\\there.txt\t" + dir + "/tab\\there.txt.doc\t1\t2\t3\n");
}

TEST(ManyInputs, MissingDictionariesAreToldOnceWhateverTheWorkers) {
  const std::string no_dict = MakeTempFolder();
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const std::string folder = MakeTempFolder();
    const CliResult r = test::RunProgram(
        LUMEK_CLI, "check --quiet --dict-dir " + Quote(no_dict) + " --jobs " + jobs + " --report-dir " +
                       Quote(folder + "r") + " " + Quote(kData + "forms.txt") + " " + Quote(kData + "empty.txt") +
                       " " + Quote(kData + "forms.txt"));
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "lumek-cli: Не могу загрузить файл орфографии " + no_dict + "\"LumekMain.dic\"\n");
    // Each file's run went on with its own checks.
    EXPECT_NE(ReadFile(folder + "r/forms.txt.doc").find(test::W("Лишние символы \"100\"")), std::string::npos);
  }
}

// The bar counts the files done of all of them, the noun in the genitive
// that the total takes: "1 / 1 файла", "2 / 2 файлов", "21 / 21 файла".
TEST(ManyInputs, TheProgressBarNamesTheFilesInTheFormTheTotalTakes) {
  const struct {
    int files;
    const char* bar;
  } rows[] = {{1, "1 / 1 файла, "}, {2, "2 / 2 файлов, "}, {21, "21 / 21 файла, "}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.files);
    const std::string folder = MakeTempFolder();
    std::string inputs;
    for (int i = 0; i < r.files; ++i) {
      WriteFile(folder + std::to_string(i) + ".txt", "Да.\n");
      inputs += " " + Quote(folder + std::to_string(i) + ".txt");
    }
    const std::string run = Quote(LUMEK_CLI) + " check --dict-dir " + Quote(kData + "dict") + " --report-dir " +
                            Quote(folder + "r") + inputs;
    std::string out;
    // script gives the program a terminal, where the bar is drawn.
    ASSERT_EQ(test::RunCommand("script -qec " + Quote(run) + " /dev/null </dev/null", &out), 0);
    EXPECT_NE(out.find(r.bar), std::string::npos) << out;
  }
}

TEST(ManyInputs, OpenIsRefusedForMany) {
  const std::string folder = MakeTempFolder();
  const CliResult r = ManyCli("--open --report-dir " + Quote(folder + "r") + " " + Quote(kData + "empty.txt") + " " +
                              Quote(kData + "forms.txt"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(test::U(msg::kOpenIsForOneFile.view())), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(folder + "r"));
}

}  // namespace
}  // namespace lumek
