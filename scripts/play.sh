#!/usr/bin/env bash
# Installs what the build needs, builds and plays: a window when there is a display, else a headless demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/kelvane --package build/content/package "$@"
else
  echo "play: no display, running the headless engine demo (docs/demo.kvs)"
  exec build/bin/kelvane-demo --headless --script docs/demo.kvs "$@"
fi
