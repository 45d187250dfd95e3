#!/usr/bin/env bash
# Installs what the build needs, builds and runs every test. Usage: scripts/test.sh [BUILD_DIR] [cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR="${1:-build}"
shift || true
# Tests and benchmarks on, whatever the play command left in the folder (later arguments win).
bash scripts/build.sh "$BUILD_DIR" -DKELVANE_BUILD_TESTS=ON -DKELVANE_BUILD_BENCH=ON "$@"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${JOBS:-$(nproc)}"
