#include "app/serve_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "app/serve_protocol.h"
#include "front/check_job.h"
#include "spell/accept_list.h"
#include "spell/dictionaries.h"
#include "spell/spell.h"
#include "support/cp1251.h"
#include "support/messages.h"
#include "support/replace_file.h"
#include "support/text_encoding.h"

namespace lumek::serve {
namespace {

using Clock = std::chrono::steady_clock;

// The connections' threads: one a connection, made when none is idle, up to
// a bound; beyond it connections wait their turn. The checks themselves are
// bounded apart (CheckerPool), so an idle connection holds a thread but no
// checker, and a fresh request is served while many connections idle.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(std::size_t bound) : bound_(bound) {}
  ~ConnectionThreads() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(fn));
    if (idle_ < tasks_.size() && threads_.size() < bound_) threads_.emplace_back([this] { Work(); });
    ready_.notify_one();
  }

  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
    threads_.clear();
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ++idle_;
      ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      --idle_;
      if (tasks_.empty()) return;  // stopping, nothing left
      std::function<void()> fn = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      fn();
      lock.lock();
    }
  }

  std::size_t bound_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

// The checkers on the shared dictionaries; a request borrows one.
class CheckerPool {
 public:
  CheckerPool(const Dictionaries& shared, int count, std::size_t lexicon_answers) {
    for (int i = 0; i < count; ++i) {
      checkers_.push_back(std::make_unique<LineChecker>(shared));
      checkers_.back()->SetLexiconAnswers(lexicon_answers);
      free_.push_back(checkers_.back().get());
    }
  }
  LineChecker* Acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [this] { return !free_.empty(); });
    LineChecker* checker = free_.back();
    free_.pop_back();
    return checker;
  }
  void Release(LineChecker* checker) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(checker);
    }
    freed_.notify_one();
  }

 private:
  std::vector<std::unique_ptr<LineChecker>> checkers_;
  std::vector<LineChecker*> free_;
  std::mutex mutex_;
  std::condition_variable freed_;
};

// A job's host that watches nothing: a request has no progress to show.
class QuietHost : public front::JobHost {
 public:
  void PhaseChanged(RunPhase) override {}
  void Progress(const RunProgress&) override {}
  bool StopRequested() override { return false; }
  bool RetryUnreadableParagraph() override { return false; }
  // Start loaded the dictionaries or refused to serve.
  void DictionariesFailed(const Status&) override {}
};

// The findings of a request's lines, as the run hands them out.
class Collector : public front::FindingSink {
 public:
  // Findings beyond what an answer shows are not kept.
  void LineFindings(const SourceLine& line, std::span<const Finding> findings) override {
    if (kept_ > kMaxMatches) return;
    kept_ += findings.size();
    lines.push_back({line.origin.line_no, Findings(findings.begin(), findings.end())});
  }
  std::vector<serve::LineFindings> lines;

 private:
  std::size_t kept_ = 0;
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The host part of a Host header ("[::1]:8081" -> "::1") and its port (-1: none).
bool SplitHostHeader(std::string_view value, std::string* host, int* port) {
  *port = -1;
  std::string_view rest = value;
  if (rest.starts_with("[")) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return false;
    *host = std::string(rest.substr(1, close - 1));
    rest = rest.substr(close + 1);
  } else {
    const std::size_t colon = rest.find(':');
    *host = std::string(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon);
  }
  if (rest.empty()) return !host->empty();
  if (rest.front() != ':' || rest.size() == 1 || rest.size() > 6) return false;
  int p = 0;
  for (char c : rest.substr(1)) {
    if (c < '0' || c > '9') return false;
    p = p * 10 + (c - '0');
  }
  *port = p;
  *host = Lower(*host);
  return !host->empty();
}

void Answer(httplib::Response& res, int status, const std::string& json_body) {
  res.status = status;
  res.set_content(json_body, "application/json; charset=utf-8");
}

void Refuse(httplib::Response& res, int status, std::string_view cp1251_message) {
  Answer(res, status, ErrorAnswer(status, cp1251_message));
}

// The accept list's words as the file holds them (UTF-8), one a line,
// blank lines and '#' lines skipped; and the file's text and encoding.
struct AcceptFileText {
  std::vector<std::string> words;
  std::vector<std::string> lines;  // every line, UTF-8
  TextEncoding encoding = TextEncoding::kUtf8;
};

Status ReadAcceptFile(const std::string& path, AcceptFileText* out) {
  *out = AcceptFileText();
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::Ok();  // a list not made yet is empty
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() > kMaxAcceptListBytes) return Status::Error(msg::kServeTooLarge.str());
  std::string text;
  std::uint64_t invalid_at = 0;
  if (!DecodeWholeText(bytes, &out->encoding, &text, &invalid_at)) return Status::Error(msg::kServeBadUtf8.str());
  if (out->encoding == TextEncoding::kCp1251) text = Cp1251ToUtf8(text);
  const char end = text.find('\n') == std::string::npos && text.find('\r') != std::string::npos ? '\r' : '\n';
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line, end);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out->lines.push_back(line);
    std::string word(TrimControl(line));
    while (!word.empty() && word.back() == ' ') word.pop_back();
    while (!word.empty() && word.front() == ' ') word.erase(word.begin());
    if (!word.empty() && word.front() != '#') out->words.push_back(word);
  }
  return Status::Ok();
}

// One connection's socket as httplib reads and writes it, with the bounds
// of a request: at most `budget` bytes read and `deadline` to read them,
// from the request's first byte on (a client that sends a request line
// without end, or a byte now and then, is cut off), and each wait for the
// socket at most `io_timeout`.
class GuardedStream : public httplib::Stream {
 public:
  GuardedStream(int fd, std::chrono::milliseconds io_timeout) : fd_(fd), io_timeout_(io_timeout) {}

  // A new request: its bounds start now.
  void StartRequest(std::size_t budget, std::chrono::seconds time) {
    budget_ = budget;
    deadline_ = Clock::now() + time;
  }
  // Whether a byte is there to read within `wait`.
  bool WaitReadable(std::chrono::milliseconds wait) const { return at_ < end_ || Poll(POLLIN, wait); }

  bool is_readable() const override { return at_ < end_ || Poll(POLLIN, Remaining()); }
  bool is_writable() const override { return Poll(POLLOUT, io_timeout_); }
  ssize_t read(char* ptr, std::size_t size) override {
    if (size == 0) return 0;
    if (budget_ == 0 || Clock::now() > deadline_) return -1;
    if (at_ == end_) {
      if (!Poll(POLLIN, Remaining())) return -1;
      const ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
      if (n <= 0) return n < 0 ? -1 : 0;
      at_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min({size, end_ - at_, budget_});
    std::memcpy(ptr, buffer_ + at_, n);
    at_ += n;
    budget_ -= n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, std::size_t size) override {
    if (!Poll(POLLOUT, io_timeout_)) return -1;
    return ::send(fd_, ptr, size, MSG_NOSIGNAL);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(::getsockname, ip, port); }
  socket_t socket() const override { return fd_; }

 private:
  std::chrono::milliseconds Remaining() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    return std::max(std::chrono::milliseconds(0), std::min(left, io_timeout_));
  }
  bool Poll(short events, std::chrono::milliseconds wait) const {
    pollfd p{fd_, events, 0};
    int n;
    do {
      n = ::poll(&p, 1, static_cast<int>(wait.count()));
    } while (n < 0 && errno == EINTR);
    return n > 0 && (p.revents & events) != 0;
  }
  void Address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ip.clear();
    port = 0;
    if (get(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
      inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
      port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
      inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
      port = ntohs(v6->sin6_port);
    }
    ip = text;
  }

  int fd_;
  std::chrono::milliseconds io_timeout_;
  std::size_t budget_ = 0;
  Clock::time_point deadline_{};
  char buffer_[16384];
  std::size_t at_ = 0, end_ = 0;
};

// httplib's server with a connection's requests read through a
// GuardedStream, and a longer queue of connections waiting to be accepted
// than the library's own five (many clients connecting at once are not
// made to wait for their retries).
class Http : public httplib::Server {
 public:
  // What one request may read: the body's bound and room for its head.
  static constexpr std::size_t kHeadRoom = 64 << 10;

  void SetBounds(std::size_t max_body, std::chrono::seconds request_time, std::chrono::seconds io_timeout) {
    max_body_ = max_body;
    request_time_ = request_time;
    io_timeout_ = io_timeout;
  }
  void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

 private:
  bool process_and_close_socket(socket_t sock) override {
    GuardedStream stream(sock, std::chrono::duration_cast<std::chrono::milliseconds>(io_timeout_));
    bool ok = true;
    for (int count = kKeptAliveRequests; count > 0 && svr_sock_ != INVALID_SOCKET; --count) {
      // An idle connection waits for its next request, and gives up when
      // the server stops.
      bool ready = false;
      for (auto idle = std::chrono::milliseconds(0); !ready && idle < io_timeout_ && svr_sock_ != INVALID_SOCKET;
           idle += kIdleStep) {
        ready = stream.WaitReadable(kIdleStep);
      }
      if (!ready) break;
      stream.StartRequest(max_body_ + kHeadRoom, request_time_);
      bool closed = false;
      ok = process_request(stream, count == 1, closed, nullptr);
      if (!ok || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
  }

  static constexpr int kKeptAliveRequests = 100000;
  static constexpr std::chrono::milliseconds kIdleStep{100};
  std::size_t max_body_ = 1 << 20;
  std::chrono::seconds request_time_{30};
  std::chrono::seconds io_timeout_{5};
};

}  // namespace

bool IsLoopback(const std::string& host) {
  if (Lower(host) == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

struct Server::Impl {
  explicit Impl(ServerSettings s) : settings(std::move(s)) {}

  ServerSettings settings;
  std::unique_ptr<Dictionaries> dictionaries;
  std::unique_ptr<CheckerPool> checkers;
  Http http;
  std::thread thread;
  int port = 0;
  std::mutex words_mutex;  // the accept list's writes

  bool HostAllowed(const httplib::Request& req) const {
    std::string host;
    int port_given = -1;
    if (!SplitHostHeader(req.get_header_value("Host"), &host, &port_given)) return false;
    if (port_given != -1 && port_given != port) return false;
    if (port_given == -1 && port != 80) return false;
    if (host == Lower(settings.host)) return true;
    if (IsLoopback(settings.host) && IsLoopback(host)) return true;
    for (const std::string& allowed : settings.allowed_hosts)
      if (Lower(allowed) == host) return true;
    return false;
  }

  bool OriginAllowed(const std::string& origin) const {
    for (const std::string& allowed : settings.allowed_origins)
      if (allowed == "*" || allowed == origin) return true;
    return false;
  }

  // Host and Origin before anything is read or routed.
  httplib::Server::HandlerResponse Guard(const httplib::Request& req, httplib::Response& res) {
    if (!req.has_header("Host")) {
      Refuse(res, 400, msg::kServeNoHost);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!HostAllowed(req)) {
      Refuse(res, 421, msg::kServeWrongHost);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.has_header("Origin")) {
      const std::string origin = req.get_header_value("Origin");
      if (!OriginAllowed(origin)) {
        Refuse(res, 403, msg::kServeOrigin);
        return httplib::Server::HandlerResponse::Handled;
      }
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Vary", "Origin");
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  // The body through the reader, bounded in size and in time; false with
  // the answer made when it is refused.
  bool ReadBody(const httplib::Request& req, const httplib::ContentReader& reader, httplib::Response& res,
                std::string* body) {
    // A body announced over the bound is refused unread.
    const std::string announced = req.get_header_value("Content-Length");
    if (announced.size() > 18 ||
        (!announced.empty() && std::strtoull(announced.c_str(), nullptr, 10) > settings.max_body)) {
      Refuse(res, 413, msg::kServeTooLarge);
      res.set_header("Connection", "close");
      return false;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(settings.request_seconds);
    bool too_large = false, too_slow = false;
    const bool read = reader([&](const char* data, std::size_t length) {
      if (body->size() + length > settings.max_body) {
        too_large = true;
        return false;
      }
      if (Clock::now() > deadline) {
        too_slow = true;
        return false;
      }
      body->append(data, length);
      return true;
    });
    if (too_large) {
      Refuse(res, 413, msg::kServeTooLarge);
      res.set_header("Connection", "close");
      return false;
    }
    if (too_slow || !read) {
      // The reader fails only when the client stopped sending (a read that
      // timed out) or sent a broken chunk.
      Refuse(res, 408, msg::kServeTimeout);
      res.set_header("Connection", "close");
      return false;
    }
    return true;
  }

  void Check(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    std::string body;
    if (!ReadBody(req, reader, res, &body)) return;
    CheckParams params;
    if (Status s = ParseCheckBody(body, &params); !s.ok()) return Refuse(res, 400, s.message());
    CheckedText text;
    if (Status s = MakeCheckedText(params, &text); !s.ok()) return Refuse(res, 400, s.message());
    std::string().swap(body);

    front::CheckRequest request;
    request.source = front::SourceChoice::kText;
    request.text = text.utf8;
    request.run = settings.run;
    request.run.deep = settings.deep || params.picky;
    request.run.hunspell_suggestions = settings.hunspell_suggestions;
    // A list that /v2/words may make is not there until its first word.
    struct stat st;
    const bool no_list = settings.words_writable && stat(settings.accept_file.c_str(), &st) != 0 && errno == ENOENT;
    request.run.accept_file = no_list ? std::string() : settings.accept_file;
    request.dictionary_folder = settings.dictionary_folder;
    request.guard_outputs = false;
    Collector collector;
    front::JobContext context;
    context.extra_sink = &collector;
    context.word_thread = false;
    QuietHost host;
    LineChecker* checker = checkers->Acquire();
    context.checker = checker;
    front::JobResult job;
    try {
      job = front::RunJob(request, context, host);
    } catch (...) {
      checkers->Release(checker);
      throw;
    }
    checkers->Release(checker);
    if (job.stage != front::JobStage::kRan || job.run.outcome != RunOutcome::kFinished) {
      const Status& s = !job.status.ok() ? job.status : job.run.status;
      return Refuse(res, 500, s.ok() ? msg::kServeInternal.view() : std::string_view(s.message()));
    }
    Answer(res, 200, CheckAnswer(text, collector.lines, params));
  }

  // One deep check of a short text on `checker`, which reads its lexicon.
  void Warm(LineChecker* checker) {
    front::CheckRequest request;
    request.source = front::SourceChoice::kText;
    request.text = "Проверка словаря.";
    request.run = settings.run;
    request.run.deep = true;
    request.dictionary_folder = settings.dictionary_folder;
    request.guard_outputs = false;
    Collector collector;
    front::JobContext context;
    context.extra_sink = &collector;
    context.checker = checker;
    QuietHost host;
    front::RunJob(request, context, host);
  }

  // The accept list's words ({"words": [...]}), or a word added or deleted.
  void Words(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader, bool add) {
    if (!settings.words_writable || settings.accept_file.empty()) return Refuse(res, 403, msg::kServeWordsOff);
    std::lock_guard<std::mutex> lock(words_mutex);
    AcceptFileText list;
    if (reader == nullptr) {
      if (Status s = ReadAcceptFile(settings.accept_file, &list); !s.ok()) return Refuse(res, 500, s.message());
      Answer(res, 200, nlohmann::json{{"words", list.words}}.dump());
      return;
    }
    std::string body;
    if (!ReadBody(req, *reader, res, &body)) return;
    std::optional<std::string> word;
    for (std::size_t from = 0; from <= body.size();) {
      std::size_t amp = body.find('&', from);
      if (amp == std::string::npos) amp = body.size();
      const std::string pair = body.substr(from, amp - from);
      from = amp + 1;
      std::string value;
      if (pair.rfind("word=", 0) == 0) {
        if (!FormDecode(std::string_view(pair).substr(5), &value)) return Refuse(res, 400, msg::kServeBadPercent);
        word = value;
      }
    }
    if (word) {
      std::string trimmed(TrimControl(*word));
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(trimmed.begin());
      word = trimmed;
    }
    if (!word || word->empty() || word->find_first_of("\r\n") != std::string::npos)
      return Refuse(res, 400, msg::kServeNoWord);
    Utf8Validator validator;
    validator.Feed(*word);
    validator.Finish();
    if (!validator.valid()) return Refuse(res, 400, msg::kServeBadUtf8);
    const std::string cp1251 = Utf8ToCp1251(*word);
    if (Cp1251ToUtf8(cp1251) != *word) return Refuse(res, 400, msg::kServeWordNot1251);
    if (add) {
      if (Status s = AcceptList::AppendToFile(settings.accept_file, cp1251); !s.ok())
        return Refuse(res, 500, s.message());
      Answer(res, 200, R"({"added":true})");
      return;
    }
    if (Status s = ReadAcceptFile(settings.accept_file, &list); !s.ok()) return Refuse(res, 500, s.message());
    const std::string key = AcceptKey(cp1251);
    std::string kept;
    bool deleted = false;
    for (const std::string& line : list.lines) {
      std::string trimmed(TrimControl(line));
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(trimmed.begin());
      if (!trimmed.empty() && trimmed.front() != '#' && AcceptKey(Utf8ToCp1251(trimmed)) == key) {
        deleted = true;
        continue;
      }
      kept += line + "\r\n";
    }
    if (deleted) {
      // Written back in UTF-8 or, for a Windows-1251 list, in Windows-1251.
      const std::string bytes = list.encoding == TextEncoding::kCp1251 ? Utf8ToCp1251(kept) : kept;
      std::string temporary;
      const int fd = CreateTemporaryBeside(FinalTarget(settings.accept_file), &temporary);
      bool written = fd >= 0;
      if (fd >= 0) {
        written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        written = ::close(fd) == 0 && written;
        written = written && std::rename(temporary.c_str(), FinalTarget(settings.accept_file).c_str()) == 0;
        if (!written) ::unlink(temporary.c_str());
      }
      if (!written) return Refuse(res, 500, msg::kServeInternal);
    }
    Answer(res, 200, deleted ? R"({"deleted":true})" : R"({"deleted":false})");
  }

  void Routes() {
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) { return Guard(req, res); });
    http.Get("/v2/languages", [](const httplib::Request&, httplib::Response& res) {
      Answer(res, 200, LanguagesAnswer());
    });
    http.Get("/v2/health", [](const httplib::Request&, httplib::Response& res) {
      Answer(res, 200, R"({"status":"ok"})");
    });
    http.Post("/v2/check", [this](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader) { Check(req, res, reader); });
    http.Get("/v2/words", [this](const httplib::Request& req, httplib::Response& res) { Words(req, res, nullptr, false); });
    http.Post("/v2/words/add", [this](const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& reader) { Words(req, res, &reader, true); });
    http.Post("/v2/words/delete", [this](const httplib::Request& req, httplib::Response& res,
                                         const httplib::ContentReader& reader) { Words(req, res, &reader, false); });
    http.Options(R"(/v2/.*)", [](const httplib::Request&, httplib::Response& res) {
      res.status = 204;
      res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
      res.set_header("Access-Control-Allow-Headers", "Content-Type");
    });
    // httplib's own refusals (a request line too long, a body over the
    // bound, no such path) get a JSON body too.
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& res) -> httplib::Server::HandlerResponse {
      if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
      std::string_view message = msg::kServeBadRequest.view();
      if (res.status == 404) message = msg::kServeNotFound.view();
      if (res.status == 413) message = msg::kServeTooLarge.view();
      if (res.status == 414) message = msg::kServeUriTooLong.view();
      if (res.status >= 500) message = msg::kServeInternal.view();
      Answer(res, res.status, ErrorAnswer(res.status, message));
      return httplib::Server::HandlerResponse::Handled;
    }));
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      Refuse(res, 500, msg::kServeInternal);
    });
  }
};

Server::Server(ServerSettings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {}

Server::~Server() { Stop(); }

int Server::port() const { return impl_->port; }

Status Server::Start() {
  Impl& m = *impl_;
  const ServerSettings& s = m.settings;
  if (!IsLoopback(s.host) && !s.allow_remote)
    return Status::Error(Utf8ToCp1251(s.host) + msg::kServeNeedsAllowRemote.str());
  // A list named at start that cannot be read is told at start, not by
  // every request (one that /v2/words may make need not be there yet).
  if (!s.accept_file.empty()) {
    struct stat st;
    if (!(s.words_writable && stat(s.accept_file.c_str(), &st) != 0 && errno == ENOENT)) {
      AcceptList probe;
      if (Status loaded = probe.Load(s.accept_file); !loaded.ok()) return loaded;
    }
  }
  m.dictionaries = std::make_unique<Dictionaries>(s.dictionary_folder);
  if (Status loaded = m.dictionaries->Load(); !loaded.ok()) return loaded;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const int threads = s.threads > 0 ? s.threads : static_cast<int>(std::min(4u, cores));
  m.checkers = std::make_unique<CheckerPool>(*m.dictionaries, threads, s.lexicon_answers);
  // Each checker's lexicon is read at its first deep check: with the deep
  // mode on, that is done here, not by the first requests.
  if (s.deep) {
    std::vector<LineChecker*> taken;
    for (int i = 0; i < threads; ++i) taken.push_back(m.checkers->Acquire());
    std::vector<std::thread> readers;
    for (LineChecker* checker : taken) readers.emplace_back([&m, checker] { m.Warm(checker); });
    for (std::thread& t : readers) t.join();
    for (LineChecker* checker : taken) m.checkers->Release(checker);
  }
  // Each connection is a descriptor: let the process hold as many as allowed.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  const std::size_t bound = static_cast<std::size_t>(std::max(1, s.max_connections));
  m.http.new_task_queue = [bound] { return new ConnectionThreads(bound); };
  m.http.set_payload_max_length(s.max_body);
  m.http.set_read_timeout(s.io_timeout_seconds, 0);
  m.http.set_write_timeout(s.io_timeout_seconds, 0);
  m.http.set_keep_alive_timeout(s.io_timeout_seconds);
  m.http.set_keep_alive_max_count(100000);
  m.http.set_tcp_nodelay(true);
  m.Routes();
  const std::string bind_host = Lower(s.host) == "localhost" ? "127.0.0.1" : s.host;
  if (s.port == 0) {
    m.port = m.http.bind_to_any_port(bind_host);
    if (m.port <= 0) return Status::Error(msg::kServeCannotListen.str() + Utf8ToCp1251(s.host));
  } else {
    if (!m.http.bind_to_port(bind_host, s.port))
      return Status::Error(msg::kServeCannotListen.str() + Utf8ToCp1251(s.host) + ":" + std::to_string(s.port));
    m.port = s.port;
  }
  m.http.SetBounds(s.max_body, std::chrono::seconds(s.request_seconds), std::chrono::seconds(s.io_timeout_seconds));
  m.http.WidenBacklog();
  m.thread = std::thread([&m] { m.http.listen_after_bind(); });
  return Status::Ok();
}

void Server::Stop() {
  if (!impl_) return;
  impl_->http.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void Server::Wait() {
  if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace lumek::serve
