#include "support/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace lumek {

std::string ProgramFolder() {
  std::vector<char> buf(4096);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "./";
  std::string path(buf.data(), static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string ShippedFolder(const std::string& program_folder, const std::string& installed_relative,
                          const std::string& probe_file) {
  struct stat st;
  const auto holds = [&](const std::string& folder) {
    return stat((folder + probe_file).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  };
  if (holds(program_folder)) return program_folder;
  if (const std::string installed = program_folder + installed_relative; holds(installed)) return installed;
  return program_folder;
}

bool MakeFolders(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string partial;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (i < path.size()) partial.push_back(path[i]);
  }
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string XdgBaseFolder(const char* xdg_variable, const char* home_default) {
  std::string base;
  if (const char* xdg = std::getenv(xdg_variable); xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
      const passwd* pw = getpwuid(getuid());
      home = pw != nullptr ? pw->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] == '\0') return std::string();
    base = std::string(home) + home_default;
  }
  if (base.back() != '/') base += '/';
  return base;
}

std::string DataFolder(const std::string& program_folder) {
  const std::string base = XdgBaseFolder("XDG_DATA_HOME", "/.local/share");
  if (base.empty()) return program_folder;
  const std::string folder = base + "LUMEK/";
  return MakeFolders(folder) ? folder : program_folder;
}

}  // namespace lumek
