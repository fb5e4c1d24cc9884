// --no-cache: the dictionaries' automata are compiled, not taken from (nor
// written to) the cache folder.
#include <CLI/CLI.hpp>

#include <cstdlib>

#include "app/cli.h"

namespace lumek::cli {

void AddNoCacheFlag(CLI::App& cmd) {
  // The engine reads the same switch from the environment
  // (DefaultCacheFolder), so the flag only sets it for this process.
  cmd.add_flag_callback(
      "--no-cache", [] { setenv("LUMEK_NO_CACHE", "1", 1); },
      "Не брать скомпилированные словари из кэша и не записывать их туда (как LUMEK_NO_CACHE=1)");
}

}  // namespace lumek::cli
