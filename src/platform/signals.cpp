/*
 * Installs a handler for SIGTERM, SIGINT and SIGHUP that only stores the number of the last
 * signal, which shutdownSignal returns to code that polls for it.
 */
#include "platform/signals.h"

#include <signal.h>

#include <atomic>

namespace tavrin::platform {
namespace {

volatile sig_atomic_t g_signal = 0;

extern "C" void recordSignal(int number) { g_signal = number; }

}  // namespace

void installShutdownSignals() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = recordSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets interrupted system calls resume instead of failing.
  action.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

int shutdownSignal() { return g_signal; }

}  // namespace tavrin::platform
