#!/usr/bin/env bash
# Takes docs/shape-<screen>-<W>x<H>.png: the main menu, a round of level 12, the weekly race (its
# server out of reach) and the lucky draw, headless, in windows of 640 x 480 (4:3), 1040 x 480 and
# 1280 x 720 (16:9). See docs/screen-shapes.md.
# Usage: [KELVANE_PACKAGE=DIR] scripts/shape-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
# The generated package (a build configured with KELVANE_CONTENT_DIR reads it from there).
PACKAGE="${KELVANE_PACKAGE:-$BUILD_DIR/content/package}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run() { # size, name, script, extra options...
  local size="$1" name="$2" script="$3"
  shift 3
  rm -rf "$work/data"
  printf '%s\nshot %s\n' "$script" "$PWD/docs/shape-$name-$size.png" > "$work/shot.kvs"
  "$BUILD_DIR/bin/kelvane" --headless --lang en --seed 5 --size "$size" --server http://127.0.0.1:9 \
    --package "$PACKAGE" --data-dir "$work/data" --script "$work/shot.kvs" "$@" 2>"$work/log" || { grep -v "kelvane info" "$work/log" | tail -5; exit 1; }
  echo "wrote docs/shape-$name-$size.png"
}
for size in 640x480 1040x480 1280x720; do
  run "$size" menu "wait 2
expect scene StartScene"
  run "$size" round "wait until round 1
wait 1" --level 12
  run "$size" race "wait 2
press Start/btn_race.png
wait 2"
  run "$size" lucky-draw "wait 2
press btn_bless.png
wait 2"
done
