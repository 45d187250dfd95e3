// Loopback ports for tests: one on which nothing listens (a server that cannot be reached), and a
// listening socket on a free one for the test servers.
#pragma once

namespace kt {

/** A TCP port of 127.0.0.1 that was free a moment ago (bound, then closed again). */
int unusedLoopbackPort();

/**
 * A socket listening on a free port of 127.0.0.1 (close-on-exec), its port in `*port`; -1 (nothing
 * left open) when it cannot be made.
 */
int listenOnLoopback(int backlog, int* port);

} // namespace kt
