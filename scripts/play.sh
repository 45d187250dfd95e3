#!/usr/bin/env bash
# Installs what the build needs, builds and plays: a window when there is a display, else a headless demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/kelvane --package build/content/package "$@"
else
  # A fresh data folder each time, so the demo always starts at level 1 of a new game.
  echo "play: no display, playing level 1 from the main menu headless (docs/play-demo.kvs); screenshots in build/"
  rm -rf build/play-demo-data
  exec build/bin/kelvane --headless --package build/content/package --data-dir build/play-demo-data \
    --script docs/play-demo.kvs "$@"
fi
