// The subcommands of lumek-cli. Each returns the process exit status.
#ifndef LUMEK_APP_CLI_H_
#define LUMEK_APP_CLI_H_

#include <array>
#include <csignal>
#include <string>
#include <vector>

#include "front/check_job.h"
#include "run/check.h"
#include "run/options.h"
#include "support/replace_file.h"

namespace CLI {
class App;
class ParseError;
}

namespace lumek::cli {

// The exit statuses of lumek-cli, one table for every subcommand.
enum ExitStatus {
  kExitOk = 0,               // the run ended, whatever it found
  kExitFailure = 1,          // a file, report or office failure
  kExitUsage = 2,            // a usage error
  kExitFindings = 3,         // problems found, with --fail-on-findings
  kExitNoDictionaries = 4,   // the run ended without its dictionaries
  kExitInterrupted = 130,    // Ctrl+C
};

// The table above for --help.
inline constexpr const char* kExitStatusHelp =
    "Код возврата: 0 проверка закончена (что бы она ни нашла), 1 ошибка файла, отчёта или офиса,\n"
    "2 ошибка в командной строке, 3 найдены проблемы (--fail-on-findings), 4 проверка закончена,\n"
    "но словари не загрузились, 130 прервано (Ctrl+C).";

// Writes "lumek-cli: " and the UTF-8 message on standard error.
void PrintError(const std::string& utf8_message);
// A message of support/messages.h (Windows-1251) as the terminal shows it.
std::string Utf8Of(std::string_view cp1251);

// A parse error of the command line in Russian: CLI11's common errors (an
// unexpected argument, a missing subcommand or value, a value that does
// not convert or fails its check) in our words, with the option and the
// value they name; our own checks' texts as they are; any other error as
// CLI11's text after a Russian lead.
std::string UsageErrorText(const CLI::ParseError& error);

// The dictionary folder: `dict_dir` (with a '/' added) or the shipped one
// (ShippedDictionaryFolder).
std::string DictionaryFolder(const std::string& dict_dir);

// The options that stand for [Extra] settings (the rows of kExtraKeys with
// a flag), as given: one value per row, empty when it was not given.
using ExtraValues = std::array<std::string, kExtraKeys.size()>;
// Adds the rows' options to a subcommand (`lines`: only the rows marked
// for it), each with the row's help: a flag, or an option taking a value.
void AddExtraOptions(CLI::App& cmd, bool lines, ExtraValues* given);
// Reads the given values into *extra as the settings file's are read; a
// value the row does not take is a usage error (UTF-8) naming the option,
// the value and the row's values; empty when all were taken.
std::string ReadExtraOptions(const ExtraValues& given, ExtraSettings* extra);

// The [Main] options: those of the settings file `settings` (none when
// empty), then each --set KEY=VALUE (UTF-8) in order. Returns an empty
// text or the usage error (UTF-8).
std::string ReadMainOptions(const std::string& settings, const std::vector<std::string>& sets, Options* options);

// Adds --no-cache (app/cli_cache.cc): sets LUMEK_NO_CACHE=1 for the run.
void AddNoCacheFlag(CLI::App& cmd);

// `lumek-cli lines`: registers its options and returns the callback that runs it.
struct LinesOptions {
  int level = 3;            // DictionaryLevel
  int typos = 1;            // TypoCount
  int context = 2;          // ReportMode
  bool no_repeats = false;  // CheckRepeats false
  std::string dict_dir;     // overrides ShippedDictionaryFolder
  std::string accept;       // the accept list (default: the data folder's, when there is one)
  ExtraValues extra;        // --deep, --encoding, --paragraphs (of standard input)
};
void AddLinesCommand(CLI::App& app, LinesOptions* options, int* status);

// `lumek-cli check FILE`: one check run on a text file.
struct CheckOptions {
  std::string file;               // the text file (or document file) to check; "-": standard input
  std::vector<std::string> files; // every FILE|DIR given (file is the one when there is one)
  std::string report_dir;         // one report per input in this folder
  int jobs = 0;                   // files checked at once; 0: the number of cores
  bool word = false;              // check the document open in the word processor instead
  std::string office_pipe = "lumek";  // the pipe LibreOffice is reached on
  std::string report;             // empty: DataFolder + "Report.doc"; "-": stdout
  std::string dict_dir;           // overrides ShippedDictionaryFolder
  std::string settings;           // a settings file to read first
  std::vector<std::string> sets;  // KEY=VALUE, applied in order
  bool open = false;              // hand the report to xdg-open
  bool quiet = false;             // no progress bar
  bool no_replacements = false;   // findings without replacements
  std::string accept;             // the accept list (default: the data folder's, when there is one)
  bool fail_on_findings = false;  // exit 3 when problems were found
  bool book = false;              // the FILEs are one book of recognised pages
  std::string format = "text";    // text (the report), gnu or json (findings on --output)
  std::string output = "-";       // where gnu/json findings go; "-": stdout
  // The [Extra] settings' options: --report-encoding, --deep, --encoding (of text files).
  ExtraValues extra;
  std::string annotate_to;        // a copy of the document FILE with a comment per finding
  bool annotate = false;          // --word: a comment per finding in the open document
  bool clear_annotations = false; // --word: only remove the program's comments from it
  // Not an option: main's registry of the temporary files a signal removes
  // (app/cli_signals.h); none in tests that call the commands directly.
  TemporaryFileRegistry* temporaries = nullptr;
};

// The whole command line of lumek-cli on `app`: --version, the subcommands
// and their options, the exit-status table. The completion script is made
// from it too.
void DescribeApp(CLI::App& app, LinesOptions* lines, CheckOptions* check, int* status);

// The accept list file a command uses: `given`, or the data folder's
// accept.txt when it exists, or empty. Whether it can be read is for
// AcceptList::Load to say.
std::string AcceptFile(const std::string& given);
void AddCheckCommand(CLI::App& app, CheckOptions* options, int* status);

// `lumek-cli serve`: the check server (app/cli_serve.cc).
void AddServeCommand(CLI::App& app, int* status);
// `lumek-cli office-setup`: points LibreOffice's profile at the server, or back (--undo).
void AddOfficeSetupCommand(CLI::App& app, int* status);

// The exit status of one finished check run (the exit table above).
int StatusOfRun(const RunResult& result, bool fail_on_findings);

// Checks every input of a valid many-file request (folders walked for
// .txt, .doc, .rtf, the documents and the books; hidden ones skipped) into
// --report-dir with --jobs workers; a failing input is reported and the
// others go on. Returns the worst exit status.
int RunCheckMany(const front::CheckRequest& request, const CheckOptions& given,
                 const volatile std::sig_atomic_t* interrupted);

// The many-file check's helpers, where the tests and main know them.
using front::AllowedCores;
using front::kMaxJobs;
using front::ReportNames;
using front::WorkerCount;

}  // namespace lumek::cli

#endif  // LUMEK_APP_CLI_H_
