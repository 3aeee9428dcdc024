#!/usr/bin/env bash
# Builds the tree with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan)
# and with ThreadSanitizer (build-tsan), and runs the tests in each: every test
# under ASan/UBSan, the tests labelled "threaded" under TSan.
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

case "$what" in
  asan|all) run build-asan -- -DKORVEL_SANITIZE=ON -DKORVEL_TSAN=OFF ;;&
  tsan|all) run build-tsan -L threaded -- -DKORVEL_TSAN=ON -DKORVEL_SANITIZE=OFF ;;
  asan) ;;
  *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;;
esac
