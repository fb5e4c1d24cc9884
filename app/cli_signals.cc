#include "app/cli_signals.h"

#include <atomic>

namespace lumek::cli {
namespace {

// Set by SignalCleanup for the handlers, which can reach nothing else.
std::atomic<TemporaryFileRegistry*> registry_for_signals{nullptr};

}  // namespace

extern "C" void RemoveTemporariesAndDie(int signal) {
  if (const TemporaryFileRegistry* registry = registry_for_signals.load()) registry->UnlinkAll();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // Blocked while this handler runs; delivered, by the default action, as
  // it returns.
  raise(signal);
}

SignalCleanup::SignalCleanup(TemporaryFileRegistry& registry) {
  registry_for_signals.store(&registry);
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndDie;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);  // one cleanup at a time
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], nullptr, &previous_[i]);
    // A signal the caller ignores (nohup, a shell's background job) stays ignored.
    if (previous_[i].sa_handler == SIG_IGN) continue;
    sigaction(kSignals[i], &action, nullptr);
  }
}

SignalCleanup::~SignalCleanup() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  registry_for_signals.store(nullptr);
}

}  // namespace lumek::cli
