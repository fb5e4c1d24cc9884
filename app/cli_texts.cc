// The options of lumek-cli that stand for settings: those of [Extra], made
// from their rows of kExtraKeys, and [Main]'s --settings and --set.
#include <CLI/CLI.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "run/options.h"
#include "support/cp1251.h"
#include "support/ini.h"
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

std::string ReadMainOptions(const std::string& settings, const std::vector<std::string>& sets, Options* options) {
  if (!settings.empty()) {
    IniFile file(settings);
    if (Status s = file.Load(); !s.ok()) return "--settings: " + Cp1251ToUtf8(s.message());
    ReadSettings(file, options);
  }
  for (const std::string& assignment : sets) {
    const std::size_t eq = assignment.find('=');
    if (eq == std::string::npos) return "--set \"" + assignment + "\"" + Utf8Of(msg::kKeyValueExpected);
    const std::string key = assignment.substr(0, eq);
    const std::string utf8_value = assignment.substr(eq + 1);
    const std::string value = Utf8ToCp1251(utf8_value);
    if (Cp1251ToUtf8(value) != utf8_value) return "--set " + key + Utf8Of(msg::kValueNotWindows1251);
    // Set takes and quotes Windows-1251, the key as well as the value.
    if (Status s = options->Set(Utf8ToCp1251(key), value); !s.ok()) return "--set: " + Cp1251ToUtf8(s.message());
  }
  return {};
}

}  // namespace lumek::cli
