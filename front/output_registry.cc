#include "front/output_registry.h"

#include <array>
#include <vector>

namespace lumek::front {

// The formats' sinks, each in a front/format_*.cc file of its own.
std::unique_ptr<FindingSink> MakeGnu(std::ostream& out, std::string file);
std::unique_ptr<FindingSink> MakeJson(std::ostream& out, std::string file);
void JsonTotal(std::ostream& out, std::span<const std::string> files, std::span<const RunResult> results);
std::unique_ptr<FindingSink> MakeHtml(std::ostream& out, std::string file);
void HtmlIndex(std::ostream& out, std::span<const std::string> files, std::span<const std::string> pages,
               std::span<const RunResult> results);

// One row per format (name, help, factory, total, file ending): a new
// format is a front/format_NAME.cc with its sink's factory (declared above)
// and a row here; the build takes the file by its
// name.
constexpr std::array<OutputFormatInfo, 4> kFormats = {{
    {"text", "отчёт (по умолчанию)", nullptr, nullptr, ".doc"},
    {"gnu", "FILE:СТРОКА:СТОЛБЕЦ: ВИД: СООБЩЕНИЕ «ФРАГМЕНТ» на каждую находку", MakeGnu, nullptr, ".txt"},
    {"json", "JSON Lines, объект на каждую находку, затем итог", MakeJson, JsonTotal, ".jsonl"},
    {"html", "страница для браузера: текст с отмеченными находками, итог и ссылки на места", MakeHtml, nullptr,
     ".html", HtmlIndex},
}};

std::span<const OutputFormatInfo> OutputFormats() { return kFormats; }

const OutputFormatInfo* FindOutputFormat(std::string_view name) {
  for (const OutputFormatInfo& f : kFormats)
    if (f.name == name) return &f;
  return nullptr;
}

std::string OutputFormatNames() {
  std::string names;
  for (const OutputFormatInfo& f : kFormats) {
    if (!names.empty()) names += ' ';
    names += f.name;
  }
  return names;
}

std::string OutputFormatHelp() {
  std::string help;
  std::vector<std::string_view> streams;
  for (const OutputFormatInfo& f : kFormats) {
    if (!help.empty()) help += "; ";
    help += std::string(f.name) + ": " + std::string(f.help);
    if (f.make != nullptr) streams.push_back(f.name);
  }
  std::string named;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (i > 0) named += i + 1 == streams.size() ? " и " : ", ";
    named += streams[i];
  }
  return help + ". " + named + " пишутся в --output, а отчёт записывается, только если дан --report";
}

}  // namespace lumek::front
