// What the subcommands of lumek-cli share.
#include "app/cli.h"

#include <iostream>

#include "support/folders.h"

namespace lumek::cli {

void PrintError(const std::string& utf8_message) {
  std::cerr << "lumek-cli: " << utf8_message << std::endl;
}

std::string DictionaryFolder(const std::string& dict_dir) {
  if (dict_dir.empty()) return ProgramFolder();
  return dict_dir.back() == '/' ? dict_dir : dict_dir + "/";
}

}  // namespace lumek::cli
