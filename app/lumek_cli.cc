// lumek-cli: the terminal front end of the line checker and the check run.
#include <CLI/CLI.hpp>

#include <exception>
#include <new>
#include <iostream>

#include "app/cli.h"
#include "support/messages.h"
#include "app/cli_signals.h"

int main(int argc, char** argv) {
  using namespace lumek::cli;
  CLI::App app("ЛУМЕК: поиск опечаток и следов распознавания (OCR) в русском тексте.", "lumek-cli");
  int status = kExitOk;
  LinesOptions lines;
  CheckOptions check;
  DescribeApp(app, &lines, &check, &status);
  // One temporary file per worker at most, and the output's, the annotated
  // copy's and the desktop copy's.
  lumek::TemporaryFileRegistry temporaries(AllowedCores() + 8);
  SignalCleanup cleanup(temporaries);
  check.temporaries = &temporaries;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help: usage on stdout, exit 0
    PrintError(UsageErrorText(e));
    std::cerr << Utf8Of(lumek::msg::kUsageHint) << std::endl;
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    PrintError(Utf8Of(lumek::msg::kOutOfMemory));
    return kExitFailure;
  } catch (const std::exception& e) {
    PrintError(Utf8Of(lumek::msg::kInternalError) + e.what());
    return kExitFailure;
  }
  return status;
}
