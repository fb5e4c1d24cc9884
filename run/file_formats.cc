#include "run/file_formats.h"

#include "support/cp1251.h"

namespace lumek {

bool HasEnding(std::string_view file_name, std::string_view ending) {
  return !ending.empty() && file_name.size() >= ending.size() &&
         EqualIgnoringAsciiCase(file_name.substr(file_name.size() - ending.size()), ending);
}

const FileFormat* FileFormatOf(std::string_view file_name) {
  for (const FileFormat& format : kFileFormats)
    for (const std::string_view ending : format.endings)
      if (HasEnding(file_name, ending)) return &format;
  return nullptr;
}

const FileFormat* FileFormatOfFile(const std::string& path) {
  for (const FileFormat& format : kFileFormats)
    for (const std::string_view ending : format.endings)
      if (HasEnding(path, ending) && (format.holds == nullptr || format.holds(path))) return &format;
  return nullptr;
}

std::string DocumentEndingsText() {
  std::string text;
  for (const FileFormat& format : kFileFormats) {
    if (format.document == DocumentFormat::kNone) continue;
    if (!text.empty()) text += ", ";
    text += format.endings[0];
    std::string others;
    for (std::size_t i = 1; i < format.endings.size() && !format.endings[i].empty(); ++i)
      others += (others.empty() ? "" : ", ") + std::string(format.endings[i]);
    if (!others.empty()) text += " (" + others + ")";
  }
  return text;
}

}  // namespace lumek
