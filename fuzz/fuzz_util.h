// Shared by the fuzz targets: one scratch folder per process for the inputs
// that the code under test reads from disk, and a loud check that stops the
// fuzzer when a promised property does not hold.
#ifndef LUMEK_FUZZ_FUZZ_UTIL_H_
#define LUMEK_FUZZ_FUZZ_UTIL_H_

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace lumek::fuzz {

// A folder of this process under $TMPDIR (or /tmp), ending in '/'; made on
// the first call. It is left behind: a fuzzer ends by being stopped.
inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/lumek-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return pattern + "/";
  }();
  return folder;
}

// Replaces the file's content; aborts when it cannot (a full disk is no finding).
inline void WriteFile(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) {
      std::perror(path.c_str());
      std::abort();
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  close(fd);
}

// Stops the run with `what` when `ok` is false.
inline void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace lumek::fuzz

#endif  // LUMEK_FUZZ_FUZZ_UTIL_H_
