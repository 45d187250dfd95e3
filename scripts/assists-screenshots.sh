#!/usr/bin/env bash
# Takes the assists' pictures in docs/: assists-review.png (a round of level 31 lost by time with two
# finds, its three missed differences outlined), assists-zoom.png (level 12 zoomed twice around a
# found difference) and assists-miss.png (the cross of a wrong tap while the pictures shake),
# headless through the real play scene.
# Usage: scripts/assists-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() { # level, script
  rm -rf "$work/data"
  printf '%s\n' "$2" > "$work/shot.kvs"
  "$BUILD_DIR/bin/kelvane" --headless --lang en --seed 5 --level "$1" --package "$BUILD_DIR/content/package" \
    --data-dir "$work/data" --script "$work/shot.kvs" 2>/dev/null
}
run 31 "wait until round 1
wait 1
solve 2
wait until round 6 45
wait 1.1
shot $PWD/docs/assists-review.png"
run 12 "wait until round 1
wait 1
solve 2
wheel 246.5 220.5 4
wait 0.5
shot $PWD/docs/assists-zoom.png"
run 12 "wait until round 1
wait 1
tap 300 300
wait 0.08
shot $PWD/docs/assists-miss.png"
echo "wrote docs/assists-review.png, docs/assists-zoom.png and docs/assists-miss.png"
