// lumek-cli's --version and its bash completion, tried as a shell uses them.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "lumek_version.h"
#include "run/options.h"
#include "test_util.h"

namespace lumek {
namespace {

using test::Quote;
using test::RunCommand;
using test::RunProgram;

TEST(VersionTest, PrintsTheBuiltVersionAndNeedsNoSubcommand) {
  const test::CliResult r = RunProgram(LUMEK_CLI, "--version");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string("lumek-cli ") + kVersion + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(std::string(kVersion), LUMEK_PROJECT_VERSION);
}

// What the completion offers for a command line whose last word is being
// typed (bash splits words at '=' as it does by default).
std::set<std::string> Complete(const std::string& line) {
  const std::string script =
      "source " + Quote(LUMEK_COMPLETION) + "\n" +
      "COMP_LINE=" + Quote(line) + "\n"
      "COMP_WORDS=()\n"
      "read -r -a COMP_WORDS <<< \"$(printf '%s' \"$COMP_LINE\" | sed 's/=/ = /g')\"\n"
      "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
      "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
      "_lumek_cli 2>/dev/null\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  const std::string script_file = test::MakeTempFolder() + "complete.sh";
  test::WriteFile(script_file, script);
  std::string out;
  EXPECT_EQ(RunCommand("cd " + Quote(LUMEK_TESTDATA) + " && bash --norc --noprofile " + Quote(script_file), &out), 0);
  std::set<std::string> words;
  std::istringstream in(out);
  for (std::string w; std::getline(in, w);)
    if (!w.empty()) words.insert(w);
  return words;
}

TEST(CompletionTest, SubcommandsOptionsAndValues) {
  EXPECT_EQ(Complete("lumek-cli "), (std::set<std::string>{"check", "lines", "serve", "office-setup", "--help", "-h",
                                                            "--help-all", "--version"}));
  EXPECT_EQ(Complete("lumek-cli serve --allow-"),
            (std::set<std::string>{"--allow-remote", "--allow-host", "--allow-origin", "--allow-words"}));
  EXPECT_EQ(Complete("lumek-cli check --report"),
            (std::set<std::string>{"--report", "--report-dir", "--report-encoding"}));
  EXPECT_EQ(Complete("lumek-cli lines --d"), (std::set<std::string>{"--dict-dir", "--deep"}));
  EXPECT_EQ(Complete("lumek-cli check --format "), (std::set<std::string>{"text", "gnu", "json", "html"}));
  EXPECT_EQ(Complete("lumek-cli check --encoding koi"), (std::set<std::string>{"koi8-r"}));
  // A number takes no file names.
  EXPECT_EQ(Complete("lumek-cli check --jobs "), (std::set<std::string>{}));
  // Files for check's FILE and for --settings; lines reads standard input only.
  EXPECT_EQ(Complete("lumek-cli check chec"), (std::set<std::string>{"check"}));
  EXPECT_EQ(Complete("lumek-cli check --settings chec"), (std::set<std::string>{"check"}));
  EXPECT_EQ(Complete("lumek-cli lines chec"), (std::set<std::string>{}));
}

TEST(CompletionTest, SetOffersTheKeysTheProgramActsOnAndBooleanValues) {
  std::set<std::string> expected;
  for (const OptionKey& key : kOptionKeys) expected.insert(std::string(key.name));
  // Accepted but ignored by lumek-cli: the window's place and the source.
  for (const char* ignored : {"Top", "Left", "edFileName", "rbWord", "rbTXT", "rbDBF"}) expected.erase(ignored);
  EXPECT_EQ(Complete("lumek-cli check --set "), expected);

  // One key left: it comes with its '=' so that the value follows.
  EXPECT_EQ(Complete("lumek-cli check --set cbSymbL"), (std::set<std::string>{"cbSymbLat="}));
  EXPECT_EQ(Complete("lumek-cli check --set cbSymbLat="), (std::set<std::string>{"0", "1"}));
  EXPECT_EQ(Complete("lumek-cli check --set rbFast=1"), (std::set<std::string>{"1"}));
  // A text value has no list.
  EXPECT_EQ(Complete("lumek-cli check --set edSymbOver="), (std::set<std::string>{}));
}

// The completion offers each [Extra] setting's lumek-cli option (made from
// its row), and one that takes a value offers the setting's values.
TEST(CompletionTest, ExtraSettingsOptionsOfferTheirValues) {
  for (const ExtraKey& key : kExtraKeys) {
    if (key.flag.empty()) continue;
    const std::string flag(key.flag);
    SCOPED_TRACE(flag);
    EXPECT_EQ(Complete("lumek-cli check " + flag).count(flag), 1u);
    if (key.flag_value.empty()) continue;  // a flag
    std::set<std::string> values;
    std::istringstream in{std::string(key.values)};
    for (std::string v; in >> v;) values.insert(v);
    EXPECT_EQ(Complete("lumek-cli check " + flag + " "), values);
  }
}

// A row with an option describes it whole: its help, and a value name
// exactly when the option takes a value (a flag gives "1" of "0 1").
TEST(ExtraSettingsOptions, EveryRowWithAnOptionHasItsHelp) {
  for (const ExtraKey& key : kExtraKeys) {
    if (key.flag.empty()) continue;
    SCOPED_TRACE(std::string(key.flag));
    EXPECT_FALSE(key.flag_help.empty());
    EXPECT_EQ(key.flag_value.empty(), key.values == "0 1");
  }
}

// The options that stand for [Extra] settings take what the settings file
// takes, and a value it does not take is a usage error naming the values.
TEST(ExtraSettingsOptions, TakeTheFilesValuesAndNameThemOnAnError) {
  const std::string text = test::MakeTempFolder() + "t.txt";
  test::WriteFile(text, "Да.\n");
  const std::string check = "check --quiet --report - " + Quote(text) + " ";
  const struct {
    const char* name;
    std::string args;
    int status;
    std::string err;
  } rows[] = {
      {"report encoding, an alias", check + "--report-encoding UTF8", 0, ""},
      {"report encoding unknown", check + "--report-encoding koi8-r", 2,
       "lumek-cli: --report-encoding \"koi8-r\": нужно cp1251 или utf-8\n"},
      {"encoding in capitals", check + "--encoding KOI8-R", 0, ""},
      {"encoding unknown", check + "--encoding latin1", 2,
       "lumek-cli: --encoding \"latin1\": нужно auto, utf-8, cp1251, utf-16, koi8-r или cp866\n"},
      {"lines: encoding unknown", "lines --encoding latin1", 2,
       "lumek-cli: --encoding \"latin1\": нужно auto, utf-8, cp1251, utf-16, koi8-r или cp866\n"},
      {"lines: the deep mode", "lines --deep --level 1", 0, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const test::CliResult result = RunProgram(LUMEK_CLI, r.args);
    EXPECT_EQ(result.status, r.status) << result.err;
    if (r.status != 0) EXPECT_EQ(result.err, r.err);
  }
  // The report's encoding is an option of check only.
  EXPECT_EQ(RunProgram(LUMEK_CLI, "lines --report-encoding utf-8").status, 2);
}

}  // namespace
}  // namespace lumek
