// Helpers shared by the tests.
#ifndef LUMEK_TESTS_TEST_UTIL_H_
#define LUMEK_TESTS_TEST_UTIL_H_

#include <string>
#include <string_view>

namespace lumek::test {

// Windows-1251 bytes of a UTF-8 text, so that Cyrillic rows stay readable.
std::string W(std::string_view utf8);
// UTF-8 of Windows-1251 bytes, for readable failure messages.
std::string U(std::string_view cp1251);

// A fresh empty folder under the test temporary folder, ending in '/'.
std::string MakeTempFolder();
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

// Runs a shell command line; returns its exit status and fills stdout.
int RunCommand(const std::string& command, std::string* out);

// A path or word quoted for the shell (no single quote inside).
std::string Quote(const std::string& s);

// `bytes` converted by the C library's iconv from the encoding `from` to
// `to` (iconv's names: "UTF-8", "CP1251", "KOI8-R", "UTF-16LE" ...): an
// independent source for the program's own tables. False when iconv cannot
// convert them (a code the encoding leaves unassigned).
bool Iconv(const char* from, const char* to, const std::string& bytes, std::string* out);

struct CliResult {
  int status;
  std::string out;
  std::string err;
};
// Runs `program` with `args` (shell words), no standard input, standard
// error into a file (not a terminal); `prefix` goes before the program.
CliResult RunProgram(const std::string& program, const std::string& args, const std::string& prefix = "");

}  // namespace lumek::test

#endif  // LUMEK_TESTS_TEST_UTIL_H_
