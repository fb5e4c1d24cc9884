// Writes lumek-cli's bash completion on standard output, made from the same
// command line the program parses (DescribeApp) and the settings key table,
// so that neither can drift from the script. Run at build time.
//
// The script needs nothing of the bash-completion package. bash splits words
// at '=', so `--set rbFast=1` reaches it as "rbFast" "=" "1".
#include <CLI/CLI.hpp>

#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/cli.h"
#include "front/output_registry.h"
#include "run/options.h"

namespace {

// The values an option takes, where there is a short fixed list.
// Those of the options that stand for an [Extra] setting come from its row
// of kExtraKeys.
std::map<std::string, std::string> Values() {
  std::map<std::string, std::string> values = {
      {"--format", lumek::front::OutputFormatNames()},  // the registry of front/output_registry.h
      {"--level", "1 2 3 4"},
      {"--typos", "1 2"},
      {"--context", "1 2 3"},
  };
  for (const lumek::ExtraKey& key : lumek::kExtraKeys) {
    // A flag takes no value.
    if (!key.flag.empty() && !key.flag_value.empty()) values[std::string(key.flag)] = std::string(key.values);
  }
  return values;
}
const std::map<std::string, std::string> kValues = Values();

// The keys --set offers: those lumek-cli acts on (the window's place and the
// source are accepted and ignored: FILE or --word says what is checked).
bool Offered(const lumek::OptionKey& key) {
  return key.group != lumek::RadioGroup::kSource && key.type != lumek::OptionType::kInteger &&
         key.type != lumek::OptionType::kPath;
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

struct Names {
  std::vector<std::string> all, files, folders, plain_values;
  bool takes_files = false;  // a positional: FILE|DIR...
};

void Collect(const CLI::App& app, Names* names) {
  for (const CLI::Option* opt : app.get_options()) {
    if (opt->get_lnames().empty() && opt->get_snames().empty()) {
      names->takes_files = true;
      continue;
    }
    for (const std::string& n : opt->get_lnames()) {
      const std::string name = "--" + n;
      names->all.push_back(name);
      if (opt->get_expected_max() == 0) continue;  // a flag
      const std::string type = opt->get_type_name();
      if (name == "--set" || kValues.count(name) != 0) continue;
      if (type == "DIR") {
        names->folders.push_back(name);
      } else if (type == "FILE" || type == "PATH") {
        names->files.push_back(name);
      } else {
        names->plain_values.push_back(name);
      }
    }
    for (const std::string& n : opt->get_snames()) names->all.push_back("-" + n);
  }
}

// "a|b|c" for a case pattern; an option of both subcommands comes once.
std::string Alternatives(const std::vector<std::string>& names) {
  std::string out;
  std::set<std::string> seen;
  for (const std::string& n : names)
    if (seen.insert(n).second) out += (out.empty() ? "" : "|") + n;
  return out;
}

}  // namespace

int main() {
  using namespace lumek::cli;
  CLI::App app("", "lumek-cli");
  int status = 0;
  LinesOptions lines;
  CheckOptions check;
  DescribeApp(app, &lines, &check, &status);

  std::vector<std::string> keys, boolean_keys;
  for (const lumek::OptionKey& key : lumek::kOptionKeys) {
    if (!Offered(key)) continue;
    keys.push_back(std::string(key.name));
    if (key.type == lumek::OptionType::kBoolean) boolean_keys.push_back(std::string(key.name));
  }

  Names top;
  Collect(app, &top);
  std::vector<std::string> subcommands;
  std::map<std::string, Names> per_command;
  std::vector<std::string> files, folders, plain;
  for (const CLI::App* sub : app.get_subcommands({})) {
    subcommands.push_back(sub->get_name());
    Names& n = per_command[sub->get_name()];
    Collect(*sub, &n);
    files.insert(files.end(), n.files.begin(), n.files.end());
    folders.insert(folders.end(), n.folders.begin(), n.folders.end());
    plain.insert(plain.end(), n.plain_values.begin(), n.plain_values.end());
  }

  std::cout << "# bash completion for lumek-cli, made from its command line when it was built.\n"
               "_lumek_cli() {\n"
               "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
               "  local i command=\n"
               "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
               "    case ${COMP_WORDS[i]} in " << Alternatives(subcommands) << ") command=${COMP_WORDS[i]}; break ;; esac\n"
               "  done\n"
               "  COMPREPLY=()\n"
               "  # --set KEY=VALUE: bash has split it at '=', and completes what follows the '='.\n"
               "  local key=\n"
               "  if [[ $cur == = && ${COMP_WORDS[COMP_CWORD-2]} == --set ]]; then\n"
               "    key=${COMP_WORDS[COMP_CWORD-1]} cur=\n"
               "  elif [[ $prev == = && ${COMP_WORDS[COMP_CWORD-3]} == --set ]]; then\n"
               "    key=${COMP_WORDS[COMP_CWORD-2]}\n"
               "  fi\n"
               "  if [[ -n $key ]]; then\n"
               "    case $key in\n"
               "      " << Alternatives(boolean_keys) << ") COMPREPLY=($(compgen -W '0 1' -- \"$cur\")) ;;\n"
               "    esac\n"
               "    return\n"
               "  fi\n"
               "  case $prev in\n"
               "    --set)\n"
               "      COMPREPLY=($(compgen -W '" << Join(keys) << "' -- \"$cur\"))\n"
               "      [[ ${#COMPREPLY[@]} -eq 1 ]] && COMPREPLY=(\"${COMPREPLY[0]}=\") && compopt -o nospace\n"
               "      return ;;\n";
  for (const auto& [name, values] : kValues) {
    std::cout << "    " << name << ") COMPREPLY=($(compgen -W '" << values << "' -- \"$cur\")); return ;;\n";
  }
  if (!files.empty()) {
    std::cout << "    " << Alternatives(files)
              << ") compopt -o filenames; COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
  }
  if (!folders.empty()) {
    std::cout << "    " << Alternatives(folders)
              << ") compopt -o filenames; COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
  }
  if (!plain.empty()) std::cout << "    " << Alternatives(plain) << ") return ;;\n";
  std::cout << "  esac\n"
               "  case $command in\n"
               "    '') COMPREPLY=($(compgen -W '"
            << Join(subcommands) << " " << Join(top.all) << "' -- \"$cur\")) ;;\n";
  for (const auto& [name, n] : per_command) {
    std::cout << "    " << name << ")\n"
              << "      if [[ $cur == -* ]]; then\n"
              << "        COMPREPLY=($(compgen -W '" << Join(n.all) << "' -- \"$cur\"))\n";
    if (n.takes_files) {
      std::cout << "      else\n"
                   "        compopt -o filenames; COMPREPLY=($(compgen -f -- \"$cur\"))\n";
    }
    std::cout << "      fi ;;\n";
  }
  std::cout << "  esac\n"
               "}\n"
               "complete -F _lumek_cli lumek-cli\n";
  return 0;
}
