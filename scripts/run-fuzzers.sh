#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (build-fuzz), and runs each for a fixed time on a
# copy of its seed corpus. Any crash, leak or undefined behaviour fails the run.
#   scripts/run-fuzzers.sh [seconds per target, default 20] [target...]
# KORVEL_JOBS limits the build's parallelism (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
jobs=${KORVEL_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVEL_FUZZ=ON -DKORVEL_SANITIZE=ON -DKORVEL_TESTS=OFF -DKORVEL_BENCH=OFF \
  -DKORVEL_FOLDERS="base;widgets;catalogue;trading;market;orders;positions;resources;app;updater;sim"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(ls fuzz/corpus))
fi
# The default target: every library and program of the configured folders, fuzz targets included,
# so that a break anywhere in this build fails the gate too.
cmake --build build-fuzz -j "$jobs"

export QT_QPA_PLATFORM=offscreen
# Whole stacks at every allocation: Qt is built without frame pointers, and the leak
# suppressions name Qt's own frames.
export ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0
export LSAN_OPTIONS=suppressions=$PWD/cmake/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=()
for t in "${targets[@]}"; do
  # libFuzzer adds what it finds to the first folder: a copy keeps the seeds as committed.
  mkdir -p "$work/$t"
  cp fuzz/corpus/"$t"/* "$work/$t"/
  echo "== $t: ${seconds}s"
  if ! (cd "$work" && "$OLDPWD"/build-fuzz/fuzz/"$t" -max_total_time="$seconds" -rss_limit_mb=2048 \
          -timeout=10 -print_final_stats=1 "$work/$t" > "$work/$t.log" 2>&1); then
    tail -60 "$work/$t.log"
    failed+=("$t")
  else
    grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$work/$t.log" | tail -2 || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets failed: ${failed[*]}" >&2
  exit 1
fi
