// What a signal does to lumek-cli beyond Ctrl+C's Stop: SIGINT, SIGTERM,
// SIGHUP and SIGPIPE remove the temporary files of the reports and outputs
// being written, then end the process by the signal's own default action
// (so its exit status still shows the signal).
#ifndef LUMEK_APP_CLI_SIGNALS_H_
#define LUMEK_APP_CLI_SIGNALS_H_

#include <csignal>

#include "support/replace_file.h"

namespace lumek::cli {

// Installs the handlers for the registry, which main owns, and restores
// the previous ones when it goes. The handlers reach the registry through
// the one pointer of the program a signal needs (set here, read by them
// only); one SignalCleanup at a time.
class SignalCleanup {
 public:
  explicit SignalCleanup(TemporaryFileRegistry& registry);
  ~SignalCleanup();

  SignalCleanup(const SignalCleanup&) = delete;  // restores the handlers once
  SignalCleanup& operator=(const SignalCleanup&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  struct sigaction previous_[std::size(kSignals)] {};
};

// From a signal handler: removes the registered temporary files and
// re-raises `signal` with its default action (async-signal-safe).
extern "C" void RemoveTemporariesAndDie(int signal);

}  // namespace lumek::cli

#endif  // LUMEK_APP_CLI_SIGNALS_H_
