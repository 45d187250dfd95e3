#!/usr/bin/env bash
# Installs what the build needs, builds and plays: a window when there is a display, else a headless demo.
# The game's server (kelvane-server) is started on 127.0.0.1:8470 unless something listens there
# already, so packs download and the weekly race answers; it stops when the game exits.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Only what playing needs: the game, the server and the content (no tests, no benchmarks). The
# test command builds in the same folder and turns them back on, so the content is made once.
bash scripts/build.sh build -DKELVANE_BUILD_TESTS=OFF -DKELVANE_BUILD_BENCH=OFF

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
