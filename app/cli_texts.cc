// The options of lumek-cli for texts in other encodings.
#include <CLI/CLI.hpp>

#include <string>

#include "app/cli.h"
#include "support/text_encoding.h"

namespace lumek::cli {

void AddEncodingOption(CLI::App& cmd, std::string* encoding) {
  cmd.add_option("--encoding", *encoding,
                 "The text's encoding: auto (default: a BOM, else UTF-8 when the text is valid UTF-8, else "
                 "KOI8-R or CP866 when its letter statistics say so clearly, else Windows-1251), utf-8, "
                 "cp1251, utf-16, koi8-r, cp866")
      ->type_name("NAME")
      ->check([](const std::string& name) {
        TextEncoding e;
        return ParseTextEncoding(name, &e) ? std::string() : "unknown encoding \"" + name +
                                                                 "\" (auto, utf-8, cp1251, utf-16, koi8-r, cp866)";
      });
}

}  // namespace lumek::cli
