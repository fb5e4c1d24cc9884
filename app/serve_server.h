// The check server of `lumek-cli serve`: HTTP/1.1 on one address, the check
// protocol's paths (/v2/languages, /v2/check, /v2/words, /v2/health), each
// paragraph checked by the check job with a text in memory. One set of
// dictionaries is shared; each of `threads` checkers (with its own deep
// mode lexicon) checks one request at a time.
//
// Safe by default: the Host header must name the listening address (a page
// that rebinds its own name to 127.0.0.1 is refused), a request with an
// Origin header is refused unless the origin is allowed, bodies are
// bounded, and no request makes the server read or write a file but the
// accept list named at start (written only when `words_writable`).
#ifndef LUMEK_APP_SERVE_SERVER_H_
#define LUMEK_APP_SERVE_SERVER_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "run/options.h"
#include "support/status.h"

namespace lumek::serve {

// The lexicon answers of each kind a checker of the server keeps by default.
inline constexpr std::size_t kServerLexiconAnswers = 32768;

struct ServerSettings {
  // The address and port listened on; port 0 takes a free one (port()).
  std::string host = "127.0.0.1";
  int port = 8081;
  // Whether an address other than this computer's own may be listened on.
  bool allow_remote = false;
  // Origins (scheme://host[:port]) whose requests are served; "*" any.
  std::vector<std::string> allowed_origins;
  // Host names besides the listening address that the Host header may give.
  std::vector<std::string> allowed_hosts;
  // The largest request body (413 above it).
  std::size_t max_body = 1 << 20;
  // Connections served at once; more wait until one closes.
  int max_connections = 2048;
  // How long one read or write of a connection may wait, and how long an
  // idle kept-alive connection stays open.
  int io_timeout_seconds = 5;
  // How long a request may take to arrive in all, from its first byte
  // (a request line and headers that stop coming are cut off then).
  int request_seconds = 30;
  // The checkers (requests checked at once); 0: the cores, at most 4.
  int threads = 0;
  // The deep mode for every request (level=picky asks for it per request);
  // with it every checker reads its lexicon before the first request.
  bool deep = false;
  // hunspell's own suggestions among the replacements: dear (tens of
  // milliseconds a word), so off unless asked.
  bool hunspell_suggestions = false;
  // How many lexicon answers of each kind (a word known, known as written,
  // one slip from a known word) each checker keeps; 0 keeps none. Bounded,
  // so that the server's memory does not grow with the words it meets.
  std::size_t lexicon_answers = kServerLexiconAnswers;
  // The accept list; /v2/words changes it only with `words_writable`.
  std::string accept_file;
  bool words_writable = false;
  // The run's options (the settings) and the dictionaries' folder.
  RunOptions run;
  std::string dictionary_folder;
};

// Whether `host` (an address or "localhost") is this computer's own.
bool IsLoopback(const std::string& host);

class Server {
 public:
  explicit Server(ServerSettings settings);
  ~Server();  // stops it
  Server(const Server&) = delete;  // owns its threads and sockets
  Server& operator=(const Server&) = delete;

  // Loads the dictionaries, binds the address and serves on a thread of
  // its own. Fails (the Russian message) on a remote address without
  // allow_remote, dictionaries that do not load, an address that cannot
  // be bound.
  Status Start();
  // The port listened on, once started.
  int port() const;
  // Stops serving; the running requests end first.
  void Stop();
  // Returns when the server stopped.
  void Wait();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumek::serve

#endif  // LUMEK_APP_SERVE_SERVER_H_
