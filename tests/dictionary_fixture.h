// A folder of the five dictionary files and a line checker reading it, for
// the line checker's tests. Entries are written in UTF-8 and stored as
// Windows-1251; the folder is removed when the fixture goes.
#ifndef LUMEK_TESTS_DICTIONARY_FIXTURE_H_
#define LUMEK_TESTS_DICTIONARY_FIXTURE_H_

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "spell/dictionaries.h"
#include "spell/spell.h"
#include "tests/test_util.h"

namespace lumek::test {

// The file contents (UTF-8, written as they stand, so line ends are the
// caller's) of the five dictionaries.
struct DictionaryTexts {
  std::string case_list = {};
  std::string fast = {};
  std::string main = {};
  std::string adv = {};
  std::string abbr = {};
};

// Sets a file's modification time to `seconds` + `nanoseconds` since 1970.
inline void SetFileTime(const std::string& path, std::int64_t seconds, long nanoseconds) {
  const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                             {static_cast<time_t>(seconds), nanoseconds}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat " + path);
}

class DictionaryFixture {
 public:
  explicit DictionaryFixture(const DictionaryTexts& texts = {}) : folder_(MakeTempFolder()) {
    Write(kCaseFile, texts.case_list);
    Write(kFastFile, texts.fast);
    Write(kMainFile, texts.main);
    Write(kAdvFile, texts.adv);
    Write(kAbbrFile, texts.abbr);
    checker_ = std::make_unique<LineChecker>(folder_);
  }
  ~DictionaryFixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  DictionaryFixture(const DictionaryFixture&) = delete;
  DictionaryFixture& operator=(const DictionaryFixture&) = delete;

  const std::string& folder() const { return folder_; }
  std::string Path(std::string_view file) const { return folder_ + std::string(file); }
  // Writes a dictionary file from UTF-8 text.
  void Write(std::string_view file, std::string_view utf8) { WriteFile(Path(file), W(utf8)); }
  void Remove(std::string_view file) { std::filesystem::remove(Path(file)); }

  LineChecker& checker() { return *checker_; }
  // Waits until the checker's change watch has read what the last writes
  // queued, so that the next line sees them (its thread does so within
  // microseconds; a test must not depend on that).
  void Settle() const { checker_->dictionaries().SettleWatch(); }
  // The last line's load failure message (Windows-1251); empty when it loaded.
  const std::string& message() const { return checker_->DictionaryStatus().message(); }

 private:
  std::string folder_;
  std::unique_ptr<LineChecker> checker_;
};

}  // namespace lumek::test

#endif  // LUMEK_TESTS_DICTIONARY_FIXTURE_H_
