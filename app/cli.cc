// What the subcommands of lumek-cli share.
#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <iostream>
#include <optional>
#include <string_view>

#include "spell/accept_list.h"
#include "spell/dictionaries.h"
#include "support/cp1251.h"
#include "support/folders.h"
#include "support/messages.h"
#include "lumek_version.h"

namespace lumek::cli {

void PrintError(const std::string& utf8_message) {
  std::cerr << "lumek-cli: " << utf8_message << std::endl;
}

std::string Utf8Of(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

namespace {

// The text after `prefix` in `text`, or nullopt when `text` does not start with it.
std::optional<std::string> After(const std::string& text, std::string_view prefix) {
  if (text.rfind(prefix, 0) != 0) return std::nullopt;
  return text.substr(prefix.size());
}

}  // namespace

std::string UsageErrorText(const CLI::ParseError& error) {
  const std::string what = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    if (auto args = After(what, "The following argument was not expected: "))
      return Utf8Of(msg::kUnexpectedArgument) + *args;
    if (auto args = After(what, "The following arguments were not expected: "))
      return Utf8Of(msg::kUnexpectedArguments) + *args;
  }
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    if (what == "A subcommand is required") return Utf8Of(msg::kSubcommandRequired);
    const std::string_view required = " is required";
    if (what.size() > required.size() && what.ends_with(required) && what.find(' ') == what.size() - required.size())
      return what.substr(0, what.size() - required.size()) + Utf8Of(msg::kIsRequired);
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    // "--report: 1 required PATH missing", "Expected exactly 1 arguments to --level, got 2"
    if (what.ends_with(" missing") && what.find(": ") != std::string::npos)
      return what.substr(0, what.find(": ")) + Utf8Of(msg::kValueMissing);
    if (const std::size_t to = what.find(" arguments to "); to != std::string::npos && what.find(", got") != std::string::npos) {
      const std::size_t from = to + std::string_view(" arguments to ").size();
      return what.substr(from, what.find(", got") - from) + Utf8Of(msg::kArgumentCount);
    }
  }
  if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
    // "Could not convert: --level = x"
    if (auto rest = After(what, "Could not convert: "); rest && rest->find(" = ") != std::string::npos) {
      const std::size_t eq = rest->find(" = ");
      return rest->substr(0, eq) + Utf8Of(msg::kBadArgument) + "\"" + rest->substr(eq + 3) + "\"";
    }
  }
  if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) {
    // "--jobs: Value -1 not in range 0.000000 to ...": a range check of CLI11's own.
    const std::size_t colon = what.find(": ");
    if (colon != std::string::npos) {
      if (auto value = After(what.substr(colon + 2), "Value "); value && value->find(" not in range ") != std::string::npos)
        return what.substr(0, colon) + Utf8Of(msg::kBadArgument) + "\"" +
               value->substr(0, value->find(" not in range ")) + "\"";
      return what;  // our own checks speak Russian
    }
  }
  return Utf8Of(msg::kCommandLineError) + what;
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
  // The usage text in Russian: CLI11's own headings and its help flag too.
  const std::shared_ptr<CLI::FormatterBase> formatter = app.get_formatter();
  formatter->label("Usage", "Использование");
  formatter->label("OPTIONS", "ПАРАМЕТРЫ");
  formatter->label("SUBCOMMAND", "КОМАНДА");
  formatter->label("SUBCOMMANDS", "КОМАНДЫ");
  formatter->label("Positionals", "Аргументы");
  formatter->label("REQUIRED", "ОБЯЗАТЕЛЬНО");
  formatter->label("Needs", "Требует");
  formatter->label("Excludes", "Исключает");
  app.option_defaults()->group("Параметры");
  app.set_help_flag("-h,--help", "Показать эту справку и выйти");
  app.set_version_flag("--version", std::string("lumek-cli ") + kVersion, "Показать версию и выйти");
  app.set_help_all_flag("--help-all", "Показать справку по всем командам и выйти");
  app.require_subcommand(1);
  app.footer(kExitStatusHelp);
  AddLinesCommand(app, lines, status);
  AddCheckCommand(app, check, status);
  AddServeCommand(app, status);
  AddOfficeSetupCommand(app, status);
  // A subcommand makes its help flags before it takes the defaults' group.
  for (CLI::App* sub : app.get_subcommands({})) {
    for (const char* help : {"--help", "--help-all"}) sub->get_option(help)->group("Параметры");
  }
}

}  // namespace lumek::cli
