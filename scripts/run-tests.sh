#!/usr/bin/env bash
# Configures, builds and runs every test headless. Run from anywhere.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KORVEL_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
