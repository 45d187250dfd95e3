#!/usr/bin/env bash
# Runs the browser tests (tests/web) against a site folder of the web build: npm ci in tests/web,
# then every test in Debian's Chromium, each over its own kelvane-server --web SITE_DIR on a free
# loopback port. The exit status is the tests' (77: skipped, no Node.js or Chromium).
#
#   scripts/web-test.sh SITE_DIR        (scripts/web.sh prints SITE_DIR as its last line)
#
# The server, the desktop program (for the screenshot comparison) and the content come from the
# native build in KELVANE_BUILD_DIR (default build) and KELVANE_CONTENT_DIR (default its content).
# KELVANE_WEB_TESTS=REGEX runs only the tests whose names match; KELVANE_WEB_SHOTS=DIR keeps the
# screenshots taken.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -eq 1 ] || { echo "usage: scripts/web-test.sh SITE_DIR" >&2; exit 2; }
SITE="$(cd "$1" && pwd)"
[ -f "$SITE/kelvane.wasm" ] || { echo "web-test: $SITE is no site folder (no kelvane.wasm)" >&2; exit 2; }
BUILD="${KELVANE_BUILD_DIR:-$ROOT/build}"
CONTENT="${KELVANE_CONTENT_DIR:-$BUILD/content}"
for f in "$BUILD/bin/kelvane-server" "$BUILD/bin/kelvane" "$CONTENT/server" "$CONTENT/package"; do
  [ -e "$f" ] || { echo "web-test: $f is missing (build natively first: scripts/build.sh $BUILD)" >&2; exit 2; }
done

t0=$SECONDS
status=0
KELVANE_SITE_DIR="$SITE" \
KELVANE_SERVER_BIN="$BUILD/bin/kelvane-server" \
KELVANE_SERVER_CONTENT="$CONTENT/server" \
KELVANE_GAME_BIN="$BUILD/bin/kelvane" \
KELVANE_PACKAGE_DIR="$CONTENT/package" \
  bash "$ROOT/tests/web/run.sh" || status=$?
echo "web-test: browser tests finished in $((SECONDS - t0)) s with status $status"
exit "$status"
