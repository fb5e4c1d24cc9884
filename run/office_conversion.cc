#include "run/office_conversion.h"

#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "run/document_file.h"
#include "run/document_xml.h"
#include "support/cp1251.h"
#include "support/errors.h"
#include "support/messages.h"

extern char** environ;

namespace lumek {
namespace {

// How often a running conversion looks at its process and at Stop.
constexpr auto kPollInterval = std::chrono::milliseconds(20);
// How long the killed office's other processes may take to go before the
// private folder is removed.
constexpr auto kGroupExitWait = std::chrono::seconds(1);

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// `path` as a file URL: every byte but the unreserved ones and '/'
// percent-encoded, so that the office reads no syntax into it.
std::string FileUrl(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url.push_back(ch);
    } else {
      url.push_back('%');
      url.push_back(kHex[c >> 4]);
      url.push_back(kHex[c & 15]);
    }
  }
  return url;
}

// The private folder of one conversion, removed with all it holds (the
// office's profile, the copy, the result) on every way out.
class PrivateFolder {
 public:
  PrivateFolder() = default;
  ~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;  // owns the folder on disk
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // mkdtemp: a new folder of mode 0700 under `root`.
  Status Make(std::string root) {
    if (root.empty()) {
      const char* tmpdir = std::getenv("TMPDIR");
      root = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    }
    if (root.back() != '/') root.push_back('/');
    std::string pattern = root + "lumek-convert-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      return Status::Error(msg::kConversionFolder.str() + Utf8ToCp1251(root) + ": " + SystemErrorText(errno));
    }
    path_ = pattern;
    return Status::Ok();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

Status WriteWhole(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  int err = fd < 0 ? errno : 0;
  while (err == 0 && !bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (fd >= 0 && close(fd) != 0 && err == 0) err = errno;
  if (err != 0) return Status::Error(msg::kConversionFolder.str() + Utf8ToCp1251(path) + ": " + SystemErrorText(err));
  return Status::Ok();
}

// The office with the argument vector `args` (no shell), its standard
// streams on /dev/null, in `folder`, leading a process group of its own so
// that the group can be killed whole; signals at their defaults, whatever
// this process ignores.
Status Spawn(const std::vector<std::string>& args, const std::string& folder, pid_t* pid) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // posix_spawn rather than fork: safe in a process with threads (the
  // many-file check's workers), and it reports a failed exec itself.
  const int err = posix_spawn(pid, args.front().c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return Status::Error(msg::kOfficeCannotStart.str() + SystemErrorText(err));
  return Status::Ok();
}

enum class Ending { kExited, kTimedOut, kStopped };

// Waits for the office `pid` until it ends, the bound passes or `stop` says
// so; then kills what is left of its group, reaps it, and gives its wait
// status in *status.
Ending Await(pid_t pid, std::chrono::milliseconds timeout, const std::function<bool()>& stop, int* status) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Ending ending = Ending::kExited;
  for (;;) {
    siginfo_t info{};
    // WNOWAIT: the leader stays a zombie, so its group's id cannot be
    // taken by another process before the group is killed below.
    const int r = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (r == 0 && info.si_pid == pid) break;
    if (r < 0 && errno != EINTR) break;
    if (stop && stop()) {
      ending = Ending::kStopped;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ending = Ending::kTimedOut;
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  // The whole group when it overran; a straggler of an office that ended.
  kill(-pid, SIGKILL);
  *status = 0;
  while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
  // The group's other members are not our children: they are gone when
  // signal 0 finds none (bounded: a zombie nobody reaps stays a member).
  const auto group_deadline = std::chrono::steady_clock::now() + kGroupExitWait;
  while (kill(-pid, 0) == 0 && std::chrono::steady_clock::now() < group_deadline) {
    std::this_thread::sleep_for(kPollInterval);
  }
  return ending;
}

}  // namespace

std::string FindOfficeProgram(std::string_view path_variable, std::span<const std::string> install_paths) {
  for (const char* name : {"soffice", "libreoffice"}) {
    std::string_view rest = path_variable;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view folder = rest.substr(0, colon);
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
      if (folder.empty()) continue;
      std::string candidate(folder);
      if (candidate.back() != '/') candidate.push_back('/');
      candidate += name;
      if (IsExecutableFile(candidate)) return candidate;
    }
  }
  for (const std::string& candidate : install_paths) {
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

std::vector<std::string> OfficeInstallPaths() {
  std::vector<std::string> paths = {"/usr/lib/libreoffice/program/soffice"};
  glob_t found{};
  if (glob("/opt/libreoffice*/program/soffice", 0, nullptr, &found) == 0) {
    for (std::size_t i = 0; i < found.gl_pathc; ++i) paths.emplace_back(found.gl_pathv[i]);
  }
  globfree(&found);
  return paths;
}

std::string OfficeProgramOf(const OfficeConversion& conversion) {
  if (conversion.program) return *conversion.program;
  const char* path = std::getenv("PATH");
  return FindOfficeProgram(path != nullptr ? path : "", OfficeInstallPaths());
}

Status ConvertToOdt(const OfficeConversion& conversion, const std::string& path, FileContent content,
                    const std::function<bool()>& stop, std::string* odt, bool* stopped) {
  odt->clear();
  *stopped = false;
  const std::string quoted = document_xml::Quoted(path);
  const std::string program = OfficeProgramOf(conversion);
  if (program.empty()) {
    return Status::Error(msg::kDocumentPrefix.str() + quoted + msg::kInFormat.str() +
                         std::string(OfficeFormatName(content)) + msg::kNeedsOffice.str());
  }
  std::string bytes;
  if (Status s = document_xml::ReadDocumentBytesOf(path, &bytes); !s.ok()) return s;

  PrivateFolder folder;
  if (Status s = folder.Make(conversion.temp_root); !s.ok()) return s;
  // The office reads a copy of a fixed name: the user's path is never an
  // argument (a name like "-x" or "macro:..." would mean something to it),
  // and no lock file appears beside the user's document.
  const std::string input = folder.path() + (content == FileContent::kRtf ? "/document.rtf" : "/document.doc");
  if (Status s = WriteWhole(input, bytes); !s.ok()) return s;
  bytes.clear();
  bytes.shrink_to_fit();

  const std::vector<std::string> args = {program,
                                         "-env:UserInstallation=" + FileUrl(folder.path() + "/profile"),
                                         "--headless",
                                         "--norestore",
                                         "--nologo",
                                         "--nolockcheck",
                                         "--convert-to",
                                         "odt",
                                         "--outdir",
                                         folder.path() + "/out",
                                         input};
  pid_t pid = 0;
  if (Status s = Spawn(args, folder.path(), &pid); !s.ok()) return s;
  int status = 0;
  const Ending ending = Await(pid, conversion.timeout, stop, &status);
  if (ending == Ending::kStopped) {
    *stopped = true;
    return Status::Error(msg::kConversionFailed.str() + quoted + ".");
  }
  if (ending == Ending::kTimedOut) {
    const auto seconds = (conversion.timeout.count() + 999) / 1000;
    return Status::Error(msg::kConversionTimedOut.str() + quoted + msg::kConversionWithin.str() +
                         std::to_string(seconds) + msg::kConversionSeconds.str());
  }
  if (WIFSIGNALED(status)) {
    return Status::Error(msg::kConversionFailed.str() + quoted + ": " + msg::kConversionSignal.str() +
                         std::to_string(WTERMSIG(status)) + ".");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return Status::Error(msg::kConversionFailed.str() + quoted + ": " + msg::kConversionExitCode.str() +
                         std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ".");
  }
  // The office says nothing useful when it could not convert (it exits 0):
  // the result is there or not.
  if (!document_xml::ReadDocumentBytesOf(folder.path() + "/out/document.odt", odt).ok()) {
    odt->clear();
    return Status::Error(msg::kConversionFailed.str() + quoted + ": " + msg::kConversionNoResult.str() + ".");
  }
  return Status::Ok();
}

ConvertedDocumentSource::ConvertedDocumentSource(std::string path, FileContent content, OfficeConversion conversion)
    : path_(std::move(path)), content_(content), conversion_(std::move(conversion)) {
  program_ = OfficeProgramOf(conversion_);
  conversion_.program = program_;
}

Status ConvertedDocumentSource::Open(std::int64_t* line_count) {
  next_ = 0;
  paragraphs_.clear();
  stopped_ = false;
  std::string odt;
  if (Status s = ConvertToOdt(conversion_, path_, content_, stop_question_, &odt, &stopped_); !s.ok()) return s;
  DocumentParagraphs document = ReadDocumentBytes(odt, DocumentFormat::kOdt, path_);
  if (!document.ok()) return document.status;
  paragraphs_ = std::move(document.paragraphs);
  *line_count = static_cast<std::int64_t>(paragraphs_.size());
  return Status::Ok();
}

bool ConvertedDocumentSource::Next(std::string* line) {
  if (next_ >= paragraphs_.size()) return false;
  *line = std::move(paragraphs_[next_++]);
  return true;
}

}  // namespace lumek
