#!/usr/bin/env bash
# Builds the tree with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan)
# and with ThreadSanitizer (build-tsan), and runs the tests in each: every test
# under ASan/UBSan, the tests labelled "threaded" (every test that starts a
# thread) under TSan. Then proves each gate: two faults planted on purpose (a
# leaked object of ours, a race through a queued functor) must be reported with
# the same suppressions, or the suppressions hide our own faults.
#   scripts/run-sanitizers.sh [asan|tsan|all]
# KORVEL_JOBS limits build and test parallelism (default: nproc);
# KORVEL_CTEST_EXCLUDE is a ctest -E pattern of tests to leave out.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
jobs=${KORVEL_JOBS:-$(nproc)}
exclude=()
if [ -n "${KORVEL_CTEST_EXCLUDE:-}" ]; then exclude=(-E "$KORVEL_CTEST_EXCLUDE"); fi

run() { # <folder> <ctest filter...> -- <cmake options...>
  local folder=$1; shift
  local filter=()
  while [ "$1" != "--" ]; do filter+=("$1"); shift; done
  shift
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_BENCH=OFF "$@"
  cmake --build "$folder" -j "$jobs"
  (cd "$folder" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" "${filter[@]}" "${exclude[@]}")
}

# The planted fault must end its program with the sanitizer's report naming our frame.
planted() { # <folder> <target> <report words> <our frame> <environment...>
  local folder=$1 target=$2 words=$3 frame=$4; shift 4
  cmake --build "$folder" -j "$jobs" --target "$target"
  local out status=0
  out=$(mktemp)
  env "$@" "$folder/planted/$target" > "$out" 2>&1 || status=$?
  if [ "$status" -eq 0 ] || ! grep -q "$words" "$out" || ! grep -q "$frame" "$out"; then
    cat "$out"
    rm -f "$out"
    echo "planted fault $target was not reported: the suppressions hide faults of ours" >&2
    exit 1
  fi
  rm -f "$out"
  echo "planted fault $target: reported as it must be"
}

supp=$PWD/cmake
case "$what" in
  asan|all)
    run build-asan -- -DKORVEL_SANITIZE=ON -DKORVEL_TSAN=OFF
    planted build-asan planted_leakedObject "LeakSanitizer: detected memory leaks" plantLeak \
      ASAN_OPTIONS=detect_leaks=1 \
      LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0 ;;&
  tsan|all)
    run build-tsan -L threaded -- -DKORVEL_TSAN=ON -DKORVEL_SANITIZE=OFF
    planted build-tsan planted_queuedRace "ThreadSanitizer: data race" plantedRaceWrite \
      TSAN_OPTIONS=suppressions=$supp/tsan.supp:halt_on_error=1:print_suppressions=0 ;;
  asan) ;;
  *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;;
esac
