#!/usr/bin/env bash
# Runs the Windows panel under Wine on a virtual X server against the Linux
# korvelSimFront (Wine's sockets are the host's), waits for quotes and takes a
# screenshot. Called by scripts/build-windows.sh (step "demo"); uses its
# build folder and Wine prefix.
#   KORVEL_WINDOWS_BUILD   Windows build folder (default: build-windows)
#   KORVEL_BUILD_DIR       Linux build folder with korvelSimFront (default: build)
#   KORVEL_DEMO_SHOT       screenshot (default: docs/images/windows-wine-panel.png)
#   KORVEL_DEMO_SECONDS    how long the panel runs before the shot (default 40)
#   KORVEL_DEMO_KEEP=1     keep the demo folder (logs, the front's state) for a look
#   KORVEL_DEMO_TRADE_PORT trade front port (default 40001: a trade server with
#                          "40001" is always within trading hours, so the demo
#                          works at any hour; 0 = any free port)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${KORVEL_WINDOWS_CACHE:-$HOME/.cache/korvel-windows}"
win="${KORVEL_WINDOWS_BUILD:-$repo/build-windows}"
linux="${KORVEL_BUILD_DIR:-$repo/build}"
shot="${KORVEL_DEMO_SHOT:-$repo/docs/images/windows-wine-panel.png}"
seconds="${KORVEL_DEMO_SECONDS:-40}"
# A prefix of its own: the tests' prefix runs everything headless, and a Wine
# server still up from a run without a display would keep the window off X.
export WINEPREFIX="${KORVEL_DEMO_WINEPREFIX:-$cache/wineprefix-demo}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

say() { echo "run-demo-windows: $*" >&2; }
# shellcheck source=scripts/demo-common.sh
source "$repo/scripts/demo-common.sh"

if [ ! -x "$linux/bin/korvelSimFront" ]; then
  say "building the Linux korvelSimFront in $linux"
  cmake -S "$repo" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$linux" -j4 --target korvelSimFront
fi
for f in korvelApp.exe korvel.dll korvelmd.dll korvelApp.ini korvelSim.ini allContracts.csv Qt5Core.dll; do
  [ -e "$win/bin/$f" ] || { say "$win/bin/$f is missing: run scripts/build-windows.sh first"; exit 1; }
done

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "creating the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  WINEARCH=win64 DISPLAY= wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/korvel-wine-demo.XXXXXX")"
front_pid="" xvfb_pid="" panel_pid=""
cleanup() {
  for pid in $panel_pid $front_pid $xvfb_pid; do
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  if [ "${KORVEL_DEMO_KEEP:-}" = 1 ]; then say "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# The panel's folder: the Windows build output with a demo configuration.
app="$work/korvel"
cp -r "$win/bin" "$app"
sed -i 's/^simulationServer=.*/simulationServer=127.0.0.1/' "$app/korvelApp.ini"
launch_token="$(sed -n 's/^launchToken=//p' "$app/korvelApp.ini" | tr -d '\r')"

"$linux/bin/korvelSimFront" --trade-port "${KORVEL_DEMO_TRADE_PORT:-40001}" --md-port 0 --contracts "$app/allContracts.csv" \
  --state "$work/korvelSimState.json" >"$work/front.out" 2>"$work/front.log" &
front_pid=$!
wait_for_front_ports "$work/front.out" "$work/front.log" "$front_pid"
callback_port="$(free_udp_port)"
write_demo_config "$app/korvel.json" demo001 "$trade_port" "$md_port" "$callback_port"

# A few contracts on the quote board, one of each exchange and some more.
cat >"$app/korvelAppSymbol.json" <<JSON
{"marketWatchContracts": ["cu2702", "au2702", "ag2702", "rb2705", "sc2702", "i2705", "m2705", "SR705", "IF2701", "si2705"]}
JSON

# A display of our own: Xvfb picks a free number and tells it.
exec 7>"$work/display"
Xvfb -displayfd 7 -screen 0 1600x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 7>&-
display=""
for _ in $(seq 1 100); do
  display="$(cat "$work/display" 2>/dev/null || true)"
  [ -n "$display" ] && break
  sleep 0.1
done
[ -n "$display" ] || { say "Xvfb did not start"; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"

say "front on $trade_port/$md_port, callbacks on $callback_port, display $DISPLAY; panel runs ${seconds}s"
(cd "$app" && exec wine ./korvelApp.exe a b "$launch_token" c isWebsite=true >"$work/panel.log" 2>&1) &
panel_pid=$!
sleep "$seconds"
if ! kill -0 "$panel_pid" 2>/dev/null; then
  say "the panel ended early:"
  cat "$work/panel.log" >&2
  exit 1
fi
mkdir -p "$(dirname "$shot")"
import -display "$DISPLAY" -window root "$shot"
say "screenshot: $shot"
