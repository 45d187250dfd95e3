#!/usr/bin/env bash
# Takes docs/demo-window.png: the demo in a real window (GPU driver) under Xvfb, driven by a script.
# Usage: scripts/demo-screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/shot.kvs" <<KVS
wait 0.5
tap 145 50
tap 145 50
tap 655 50
down 150 300
move 250 330
move 350 300
move 450 260
move 550 280
move 560 270
wait 0.1
shot $PWD/docs/demo-window.png
KVS
xvfb-run -a -s "-screen 0 1024x768x24" "$BUILD_DIR/bin/kelvane-demo" --script "$work/shot.kvs" --data-dir "$work/data"
echo "wrote docs/demo-window.png"
