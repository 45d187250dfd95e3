#!/usr/bin/env bash
# Takes docs/menu-cn.png, docs/menu-ja.png and docs/menu-en.png: the main menu headless in each
# language, for a slot at level 23 with a score (so the level label and the collection badge show).
# Usage: scripts/menu-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for lang in cn ja en; do
  cat > "$work/shot-$lang.kvs" <<KVS
# The welcome screen sets the game up after 0.2 s and hands over after 1.2 s: the slot is set between.
wait 0.4
set iStart_1 3
set currentlevle_1 2
set score_1 4500
wait 1.4
expect scene StartScene
shot $PWD/docs/menu-$lang.png
KVS
  # The menu's start-up requests go to the build's servers; a failed or missing reply changes nothing.
  "$BUILD_DIR/bin/kelvane" --headless --lang "$lang" --seed 3 --package "$BUILD_DIR/content/package" \
    --data-dir "$work/data-$lang" --script "$work/shot-$lang.kvs" 2>/dev/null
  echo "wrote docs/menu-$lang.png"
done
