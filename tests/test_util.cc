#include "tests/test_util.h"

#include <iconv.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/cp1251.h"

namespace lumek::test {

std::string W(std::string_view utf8) { return Utf8ToCp1251(utf8); }
std::string U(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

namespace {

// Every folder a test process makes lives under one root, removed when the
// process ends (not by a child it forked), unless LUMEK_KEEP_TEST_FILES is set.
class TempRoot {
 public:
  TempRoot() : owner_(getpid()) {
    const char* base = std::getenv("TMPDIR");
    path_ = std::string(base != nullptr ? base : "/tmp") + "/lumek_tests_XXXXXX";
    if (mkdtemp(path_.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  }
  ~TempRoot() {
    if (getpid() != owner_ || std::getenv("LUMEK_KEEP_TEST_FILES") != nullptr) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  pid_t owner_;
  std::string path_;
};

}  // namespace

std::string MakeTempFolder() {
  static const TempRoot root;
  std::string pattern = root.path() + "/lumek_test_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern + "/";
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int RunCommand(const std::string& command, std::string* out) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  out->clear();
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out->append(buf, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

CliResult RunProgram(const std::string& program, const std::string& args, const std::string& prefix) {
  const std::string err_path = MakeTempFolder() + "stderr";
  CliResult r;
  r.status = RunCommand(prefix + Quote(program) + " " + args + " 2>" + Quote(err_path) + " </dev/null", &r.out);
  r.err = ReadFile(err_path);
  return r;
}

bool Iconv(const char* from, const char* to, const std::string& bytes, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in = bytes;
  std::string buffer(bytes.size() * 4 + 4, '\0');
  char* in_ptr = in.data();
  std::size_t in_left = in.size();
  char* out_ptr = buffer.data();
  std::size_t out_left = buffer.size();
  const std::size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || in_left != 0) return false;
  out->assign(buffer.data(), static_cast<std::size_t>(out_ptr - buffer.data()));
  return true;
}

}  // namespace lumek::test
