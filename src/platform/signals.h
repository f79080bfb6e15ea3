#pragma once
// SIGTERM, SIGINT (Ctrl+C) and SIGHUP end the program in order: the handler only records the signal,
// and the main loop and the host's waits check it.

namespace tavrin::platform {

// Installs the handlers (once per process; later calls do nothing).
void installShutdownSignals();
// The signal that asked the program to end, or 0.
int shutdownSignal();

}  // namespace tavrin::platform
