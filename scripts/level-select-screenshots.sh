#!/usr/bin/env bash
# Takes docs/level-select.png (level select reached from the main menu), docs/level-select-chapter-done.png
# (level select after the last level of chapter 3) and docs/save-slots.png (the save-slot screen with
# three slots), headless through the real screens.
# Usage: scripts/level-select-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The welcome screen sets the game up after 0.2 s and hands over after 1.2 s: the slots are set between.
cat > "$work/shots.kvs" <<KVS
wait 0.4
set iStart_1 3
set currentlevle_1 6
set highest_level_1 6
set score_1 26480
wait until scene StartScene 5
press btn_start_play.png
wait until scene LevelScene 5
wait 2
shot $PWD/docs/level-select.png
set currentlevle_1 9
set highest_level_1 9
back
wait until scene StartScene 5
press btn_start_play.png
wait until scene LevelScene 5
tap 400 200
wait until round 1 10
solve
wait until scene ResultScene 10
tap 400 240
wait until scene LevelScene 5
wait 2
shot $PWD/docs/level-select-chapter-done.png
set key_start_cundang_bool_2 1
set key_start_cundang_bool_3 1
set key_start_cundang_count 3
set iStart_2 0
set currentlevle_2 2
set score_2 2000
set iStart_3 11
set currentlevle_3 6
set score_3 96512
back
wait until scene StartScene 5
press btn_reset1.png
wait until scene SaveDataScene 5
wait 0.5
shot $PWD/docs/save-slots.png
KVS
"$BUILD_DIR/bin/kelvane" --headless --lang en --seed 3 --package "$BUILD_DIR/content/package" \
  --data-dir "$work/data" --script "$work/shots.kvs" 2>/dev/null
echo "wrote docs/level-select.png, docs/level-select-chapter-done.png and docs/save-slots.png"
