#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each for a fixed time at low priority, at most PARALLEL at once, then prints the executions
# per target. Usage: scripts/fuzz.sh [SECONDS per target, default 600] [BUILD_DIR, default build-fuzz]
# New inputs go to BUILD_DIR/fuzz/work_<target>; a finding is written there as crash-*/leak-*/timeout-*
# and makes the script exit 1. The seed corpora in fuzz/corpus are only read.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-600}"
BUILD_DIR="${2:-build-fuzz}"
PARALLEL="${PARALLEL:-4}"
JOBS="${JOBS:-$(nproc)}"

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVANE_SANITIZE=ON -DKELVANE_BUILD_BENCH=OFF -DKELVANE_BUILD_CONTENT=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target fuzz_all

# The target names, from the list in fuzz/CMakeLists.txt (it may run over several lines).
targets=$(sed -n '/^set(KELVANE_FUZZ_TARGETS/,/)/p' fuzz/CMakeLists.txt | sed 's/^set(KELVANE_FUZZ_TARGETS//' | tr -d '()')
corpus_of() {
  local lower
  lower=$(echo "$1" | tr '[:upper:]' '[:lower:]')
  [ "$1" = PlistReader ] && lower=plist
  echo "fuzz/corpus/$lower"
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
logs="$BUILD_DIR/fuzz/logs"
mkdir -p "$logs"
running=0
for t in $targets; do
  work="$BUILD_DIR/fuzz/work_$t"
  mkdir -p "$work"
  (cd "$work" && nice -n 19 "../fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="./" . "$OLDPWD/$(corpus_of "$t")" >"$OLDPWD/$logs/$t.log" 2>&1 \
     || echo "exit $?" >>"$OLDPWD/$logs/$t.log") &
  running=$((running + 1))
  if [ "$running" -ge "$PARALLEL" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-20s %15s %10s  %s\n' target executions corpus result
for t in $targets; do
  log="$logs/$t.log"
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1 || true)
  units=$( (ls "$BUILD_DIR/fuzz/work_$t" | grep -vc -- '^\(crash\|leak\|timeout\|oom\)-') || true)
  findings=$( (ls "$BUILD_DIR/fuzz/work_$t" | grep -c -- '^\(crash\|leak\|timeout\|oom\)-') || true)
  result=clean
  if [ "$findings" -gt 0 ] || grep -q '^exit ' "$log"; then
    result="FINDING (see $log)"
    status=1
  fi
  printf '%-20s %15s %10s  %s\n' "$t" "${execs:-?}" "$units" "$result"
done
exit "$status"
