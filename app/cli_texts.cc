// The options of lumek-cli that stand for [Extra] settings, made from
// their rows of kExtraKeys.
#include <CLI/CLI.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "run/options.h"
#include "support/messages.h"

namespace lumek::cli {

void AddExtraOptions(CLI::App& cmd, bool lines, ExtraValues* given) {
  for (std::size_t i = 0; i < kExtraKeys.size(); ++i) {
    const ExtraKey& key = kExtraKeys[i];
    if (key.flag.empty() || (lines && !key.flag_on_lines)) continue;
    std::string& value = (*given)[i];
    if (key.flag_value.empty()) {
      cmd.add_flag_callback(std::string(key.flag), [&value] { value = "1"; }, std::string(key.flag_help));
    } else {
      cmd.add_option(std::string(key.flag), value, std::string(key.flag_help))->type_name(std::string(key.flag_value));
    }
  }
}

std::string ReadExtraOptions(const ExtraValues& given, ExtraSettings* extra) {
  for (std::size_t i = 0; i < kExtraKeys.size(); ++i) {
    const ExtraKey& key = kExtraKeys[i];
    if (given[i].empty() || key.read(given[i], extra)) continue;
    // "--NAME "VALUE": нужно a, b или c"
    std::vector<std::string> values;
    std::istringstream in{std::string(key.values)};
    for (std::string v; in >> v;) values.push_back(v);
    std::string text = std::string(key.flag) + " \"" + given[i] + "\"" + Utf8Of(msg::kFormatNamesLead);
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (k > 0) text += k + 1 == values.size() ? Utf8Of(msg::kOr) : ", ";
      text += values[k];
    }
    return text;
  }
  return {};
}

}  // namespace lumek::cli
