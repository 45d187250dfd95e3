#!/usr/bin/env bash
# Takes the weekly race's pictures in docs/: both tabs, a mode cleared and locked, its lock notice
# and a mode's help page. Starts kelvane-server on a free loopback port with a race of its own
# (balloons first, a ten-minute lock), plays tests/app/scripts/race-online.kvs headless against it,
# stops the server and copies the screenshots.
# Usage: scripts/race-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$(cd "${1:-build}" && pwd)"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/server"
cat > "$work/server/activity.json" <<'JSON'
{"modes": [0, 1, 5, 3, 4, 2, 6, 7], "packages": {"qq": 0, "tq": 1, "qsg": 2}, "lock_seconds": 600}
JSON
TZ=UTC "$build/bin/kelvane-server" --content "$build/content/server" --data "$work/server" --port 0 \
  > "$work/port" 2> "$work/server.log" &
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port="$(head -n1 "$work/port")"
(cd "$work" && "$build/bin/kelvane" --headless --lang en --seed 4 \
  --package "$build/content/package" --data-dir "$work/data" --server "http://127.0.0.1:$port" \
  --script "$root/tests/app/scripts/race-online.kvs" > "$work/run.log" 2>&1) || { cat "$work/run.log"; exit 1; }
for shot in race-online race-help race-locked race-lock-notice race-local; do
  cp "$work/$shot.png" "docs/$shot.png"
  echo "wrote docs/$shot.png"
done
