#!/usr/bin/env bash
# Runs the browser tests (tests/web: Debian's Chromium driven by Playwright over the real
# kelvane-server) against a finished site folder. Usage: scripts/web-test.sh SITE_DIR [BUILD_DIR]
# SITE_DIR is the last line scripts/web.sh prints; BUILD_DIR (default build) holds the native
# kelvane-server and kelvane the tests start, and the content they serve.
set -euo pipefail
cd "$(dirname "$0")/.."
site="${1:?usage: scripts/web-test.sh SITE_DIR [BUILD_DIR]}"
build="${2:-build}"
content="$(sed -n 's/^KELVANE_CONTENT_DIR:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
[ -n "$content" ] || content="$PWD/$build/content"
export KELVANE_SITE_DIR="$(cd "$site" && pwd)"
export KELVANE_SERVER_BIN="$PWD/$build/bin/kelvane-server"
export KELVANE_GAME_BIN="$PWD/$build/bin/kelvane"
export KELVANE_SERVER_CONTENT="$content/server"
export KELVANE_PACKAGE_DIR="$content/package"
status=0
bash tests/web/run.sh || status=$?
# 77: no site, Node.js or Chromium; in CI every one of them is there, so that is a failure too.
if [ "$status" -eq 77 ]; then
  echo "web-test: the browser tests could not run (see above)"
  exit 1
fi
exit "$status"
