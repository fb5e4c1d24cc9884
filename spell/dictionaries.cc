#include "spell/dictionaries.h"

#include <sys/stat.h>

#include <fstream>

#include "support/cp1251.h"
#include "support/messages.h"
#include "support/text_lines.h"

namespace lumek {

std::int64_t FileAge(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool ReadDictionaryFile(const std::string& path, bool skip_blank_lines, SortedWordList* list) {
  // Only a regular file: a FIFO or a device would block or never end.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  TextLineReader reader(in);
  std::string line;
  while (reader.Next(&line)) {
    if (line.empty()) continue;
    if (skip_blank_lines && TrimControl(line).empty()) continue;
    list->Add(line);
  }
  return !reader.failed();
}

Dictionaries::Dictionaries(std::string folder, MessageSink on_failure)
    : folder_(std::move(folder)), on_failure_(std::move(on_failure)) {}

bool Dictionaries::Load() {
  static constexpr const char* kAgeOrder[5] = {kFastFile, kMainFile, kCaseFile, kAbbrFile, kAdvFile};
  for (int i = 0; i < 5; ++i) {
    const std::int64_t age = FileAge(folder_ + kAgeOrder[i]);
    if (!loaded_ || age != ages_[i]) {
      ages_[i] = age;
      loaded_ = false;
    }
  }
  if (loaded_) return true;

  struct Target {
    const char* file;
    PatternSet* patterns;  // null for the abbreviation list
  };
  const Target kReadOrder[5] = {
      {kMainFile, &main_}, {kFastFile, &fast_}, {kAdvFile, &adv_}, {kCaseFile, &case_}, {kAbbrFile, nullptr}};
  for (const Target& t : kReadOrder) {
    SortedWordList list;
    const std::string path = folder_ + t.file;
    if (!ReadDictionaryFile(path, /*skip_blank_lines=*/t.patterns != nullptr, &list)) {
      if (on_failure_) {
        std::string message(msg::kCannotLoadDictionary.view());
        message += Utf8ToCp1251(folder_);  // folder names on Linux are UTF-8
        message += '"';
        message += t.file;
        message += '"';
        on_failure_(message);
      }
      return false;
    }
    if (t.patterns != nullptr) {
      t.patterns->Build(list.ToVector());
    } else {
      abbr_ = std::move(list);
    }
  }
  loaded_ = true;
  return true;
}

}  // namespace lumek
