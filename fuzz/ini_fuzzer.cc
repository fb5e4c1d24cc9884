// The settings file: read, applied to the options, written back and read
// again; the numbers and switches must come back as they were. Also the
// integer parser and the command line's KEY=VALUE on the input itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_util.h"
#include "run/options.h"
#include "support/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumek;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ParseIniInteger(bytes.substr(0, 64));

  const std::string path = fuzz::ScratchFolder() + "lumek.ini";
  fuzz::WriteFile(path, bytes);
  IniFile file(path);
  fuzz::Require(file.Load().ok(), "a regular file loads");
  Options options;
  ReadSettings(file, &options);
  options.Snapshot();
  for (const OptionKey& key : kOptionKeys) {
    file.ReadString(kSettingsSection, key.name, "");
    file.HasKey("other", key.name);
  }

  const std::string_view first_line = bytes.substr(0, bytes.find('\n'));
  const std::size_t equals = first_line.find('=');
  if (equals != std::string_view::npos) {
    Options set;
    set.Set(first_line.substr(0, equals), first_line.substr(equals + 1));
  }

  if (!WriteSettings(options, &file).ok()) return 0;  // a value with a line end
  IniFile again(path);
  fuzz::Require(again.Load().ok(), "the written file loads");
  Options read_back;
  ReadSettings(again, &read_back);
  for (const OptionKey& key : kOptionKeys) {
    if (!options.Has(key.name)) continue;
    if (key.type == OptionType::kBoolean)
      fuzz::Require(read_back.GetBool(key.name) == options.GetBool(key.name), "a switch reads back");
    else if (key.type == OptionType::kInteger)
      fuzz::Require(read_back.GetInt(key.name) == options.GetInt(key.name), "a number reads back");
  }
  return 0;
}
