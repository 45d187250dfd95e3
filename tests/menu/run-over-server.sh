#!/usr/bin/env bash
# Runs the game headless on a script against its own kelvane-server: the server starts on a free
# loopback port with a fresh data folder, the game gets a fresh data folder and --server pointing
# at it; both logs are printed and the game's exit status is returned. With --unreachable the
# server is stopped before the game starts, so the game's --server names a port where nothing listens.
# Usage: run-over-server.sh [--unreachable] SERVER_BIN CONTENT_DIR WORK_DIR GAME_BIN [GAME_ARGS...]
set -u
unreachable=0
if [ "${1:-}" = "--unreachable" ]; then unreachable=1; shift; fi
server_bin="$1" content="$2" work="$3" game_bin="$4"
shift 4
rm -rf "$work"
mkdir -p "$work"

"$server_bin" --content "$content" --data "$work/server-data" --host 127.0.0.1 --port 0 \
  >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
    server_pid=""
  fi
}
trap stop_server EXIT

port=""
for _ in $(seq 1 200); do
  port="$(head -n 1 "$work/server.out" 2>/dev/null)"
  [ -n "$port" ] && break
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "run-over-server: kelvane-server did not print its port"
  cat "$work/server.log"
  exit 3
fi
if [ "$unreachable" = 1 ]; then stop_server; fi

"$game_bin" --headless --classic --data-dir "$work/game-data" --server "http://127.0.0.1:$port" "$@" 2>&1
status=$?
echo "--- kelvane-server log"
cat "$work/server.log"
exit "$status"
