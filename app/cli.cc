// What the subcommands of lumek-cli share.
#include "app/cli.h"

#include <fstream>
#include <iostream>

#include "spell/accept_list.h"
#include "support/folders.h"

namespace lumek::cli {

void PrintError(const std::string& utf8_message) {
  std::cerr << "lumek-cli: " << utf8_message << std::endl;
}

std::string DictionaryFolder(const std::string& dict_dir) {
  if (dict_dir.empty()) return ProgramFolder();
  return dict_dir.back() == '/' ? dict_dir : dict_dir + "/";
}


std::string AcceptFile(const std::string& given, std::string* error) {
  if (!given.empty()) {
    if (!std::ifstream(given)) *error = "--accept: cannot read \"" + given + "\"";
    return given;
  }
  std::string standard = DataFolder(ProgramFolder()) + std::string(kAcceptFileName);
  return std::ifstream(standard) ? standard : std::string();
}

}  // namespace lumek::cli
