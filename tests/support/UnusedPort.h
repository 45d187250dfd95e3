// A loopback port on which nothing listens, for tests that need a server that cannot be reached.
#pragma once

namespace kt {

/** A TCP port of 127.0.0.1 that was free a moment ago (bound, then closed again). */
int unusedLoopbackPort();

} // namespace kt
