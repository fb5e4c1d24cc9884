// What the subcommands of lumek-cli share.
#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <iostream>

#include "spell/accept_list.h"
#include "spell/dictionaries.h"
#include "support/folders.h"
#include "lumek_version.h"

namespace lumek::cli {

void PrintError(const std::string& utf8_message) {
  std::cerr << "lumek-cli: " << utf8_message << std::endl;
}

std::string DictionaryFolder(const std::string& dict_dir) {
  if (dict_dir.empty()) return ShippedDictionaryFolder();
  return dict_dir.back() == '/' ? dict_dir : dict_dir + "/";
}


std::string AcceptFile(const std::string& given) {
  // Not opened here: opening a FIFO would wait for its writer.
  if (!given.empty()) return given;
  // The data folder's list when there is one: one that cannot be read is
  // an error of the run, not an empty list.
  std::string standard = DataFolder(ProgramFolder()) + std::string(kAcceptFileName);
  struct stat st;
  return stat(standard.c_str(), &st) == 0 || errno != ENOENT ? standard : std::string();
}

void DescribeApp(CLI::App& app, LinesOptions* lines, CheckOptions* check, int* status) {
  app.set_version_flag("--version", std::string("lumek-cli ") + kVersion, "Print the version and exit");
  app.set_help_all_flag("--help-all", "Print the help of every subcommand and exit");
  app.require_subcommand(1);
  app.footer(kExitStatusHelp);
  AddLinesCommand(app, lines, status);
  AddCheckCommand(app, check, status);
}

}  // namespace lumek::cli
