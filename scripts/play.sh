#!/usr/bin/env bash
# Installs what the build needs, builds and plays: a window when there is a display, else a headless demo.
# The game's server (kelvane-server) is started on 127.0.0.1:8470 unless something listens there
# already, so packs download and the weekly race answers; it stops when the game exits.
#
#   scripts/play.sh --web     builds the browser version too (scripts/web.sh), serves it with the
#                             game's server under /play/ and prints the address to open; Ctrl-C stops.
set -euo pipefail
cd "$(dirname "$0")/.."
web=0
if [ "${1:-}" = "--web" ]; then
  web=1
  shift
fi
bash scripts/install-deps.sh
# Only what playing needs: the game, the server and the content (no tests, no benchmarks). The
# test command builds in the same folder and turns them back on, so the content is made once.
bash scripts/build.sh build -DKELVANE_BUILD_TESTS=OFF -DKELVANE_BUILD_BENCH=OFF

if [ "$web" = 1 ]; then
  KELVANE_CONTENT_DIR="$PWD/build/content" bash scripts/web.sh build-web | tee build-web.log
  site="$(tail -n 1 build-web.log)"
  rm -f build-web.log
  [ -f "$site/index.html" ] || { echo "play: the web build left no site (see above)"; exit 1; }
  # The large files go out precompressed (the server prefers NAME.gz while it is as new as NAME).
  for f in "$site"/*.wasm "$site"/*.js "$site"/*.data "$site"/*.html; do
    [ -f "$f" ] && gzip -9 -k -f -n "$f"
  done
  if (exec 3<>/dev/tcp/127.0.0.1/8470) 2>/dev/null; then
    echo "play: something listens on 127.0.0.1:8470 already; stop it first (the browser version needs --web)"
    exit 1
  fi
  mkdir -p build/server-data
  echo "play: open http://127.0.0.1:8470/play/ in a browser (Ctrl-C stops the server; log: build/server-data/server.log)"
  exec build/bin/kelvane-server --content build/content/server --web "$site" --data build/server-data \
    --host 127.0.0.1 --port 8470 > /dev/null 2>> build/server-data/server.log
fi

server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
if ! (exec 3<>/dev/tcp/127.0.0.1/8470) 2>/dev/null; then
  mkdir -p build/server-data
  rm -f build/server-data/port
  build/bin/kelvane-server --content build/content/server --data build/server-data --host 127.0.0.1 --port 8470 \
    > build/server-data/port 2>> build/server-data/server.log &
  server_pid=$!
  trap stop_server EXIT
  # The server prints its port once it accepts connections.
  for _ in $(seq 100); do
    [ -s build/server-data/port ] && break
    kill -0 "$server_pid" 2>/dev/null || { echo "play: kelvane-server did not start, see build/server-data/server.log"; break; }
    sleep 0.05
  done
  echo "play: kelvane-server on http://127.0.0.1:8470 (log: build/server-data/server.log)"
else
  echo "play: a server already listens on 127.0.0.1:8470; using it"
fi

status=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  build/bin/kelvane --package build/content/package "$@" || status=$?
else
  # A fresh data folder each time, so the demo always starts at level 1 of a new game.
  echo "play: no display, playing level 1 from the main menu headless (docs/play-demo.kvs); screenshots in build/"
  rm -rf build/play-demo-data
  build/bin/kelvane --headless --package build/content/package --data-dir build/play-demo-data \
    --script docs/play-demo.kvs "$@" || status=$?
fi
exit "$status"
