#!/usr/bin/env bash
# Pictures of the panel for the README: starts a virtual X server (Xvfb) with
# a window manager (openbox, so the window has its frame), the simulated broker
# and the panel (through run-demo.sh, in a fresh folder of its own), drives a
# short session -- a quote, an order left working, a fill and its position --
# and writes PNGs of the window: panel.png and fills.png at the default size
# 1400x900, panel-1366x768.png (a laptop) and panel-1920x1080.png.
#
#   KORVEL_BUILD_DIR       build folder with bin/ (default: <repo>/build)
#   KORVEL_SCREENSHOT_DIR  where the PNGs go (default: <repo>/docs/images)
#   KORVEL_SCREENSHOT_USER the account shown (default demo001)
#
# Everything it starts it ends again; the build folder is left untouched.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVEL_BUILD_DIR:-$repo/build}"
out="${KORVEL_SCREENSHOT_DIR:-$repo/docs/images}"
# The panel guards one instance per account: a test beside a running demo names its own.
user="${KORVEL_SCREENSHOT_USER:-demo001}"
contract=cu2702

say() { echo "screenshots: $*" >&2; }
fail() { say "$*"; exit 1; }

for tool in Xvfb openbox import xdotool python3; do
  command -v "$tool" > /dev/null || fail "$tool is missing: run scripts/install-deps.sh"
done
for file in korvelApp korvelSimFront libkorvel.so libkorvelmd.so allContracts.csv korvelApp.ini korvelSim.ini; do
  [[ -e "$build/bin/$file" ]] || fail "$build/bin/$file is missing: build first"
done

work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
demo_pid=""
cleanup() {
  for pid in "$demo_pid" "$wm_pid" "$xvfb_pid"; do
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# A program folder of its own: a fresh account, no layout file, and the
# contracts on the board from the start.
mkdir -p "$work/bin"
for file in korvelApp korvelSimFront libkorvel.so libkorvelmd.so allContracts.csv korvelApp.ini korvelSim.ini; do
  cp "$build/bin/$file" "$work/bin/"
done
cat > "$work/bin/korvelAppSymbol.json" <<JSON
{ "marketWatchContracts": ["$contract", "m2705", "rb2705"], "saveTime": "2026-01-01 09:00:00" }
JSON

# The panel trades only in the exchanges' hours (the demo port aside); a time
# zone in which it is a trading morning now lets the session run at any hour.
# Exit 77 (nothing to show, not a failure) on a weekend hour that no time zone trades in.
TZ="$(python3 "$repo/scripts/sim-session.py" trading-zone)" || {
  echo "screenshots: no time zone is in trading hours now; no pictures taken" >&2
  exit 77
}
export TZ

# -displayfd: the server picks a free display and tells its number.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1960x1140x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do
  [[ -s "$work/display" ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not report its display"
export DISPLAY=":$(head -n1 "$work/display")"
openbox > "$work/openbox.log" 2>&1 &
wm_pid=$!

KORVEL_BUILD_DIR="$work" KORVEL_DEMO_TRADE_PORT=0 KORVEL_DEMO_MD_PORT=0 KORVEL_DEMO_USER="$user" \
  KORVEL_DEMO_FRONT_ARGS="--control --seed 7" QT_QPA_PLATFORM=xcb \
  bash "$repo/scripts/run-demo.sh" > "$work/panel.log" 2> "$work/demo.log" &
demo_pid=$!

port=""
for _ in $(seq 1 100); do
  port="$(sed -n 's/^run-demo: front on 127\.0\.0\.1:\([0-9]*\) (trade).*/\1/p' "$work/demo.log")"
  [[ -n "$port" ]] && break
  kill -0 "$demo_pid" 2>/dev/null || fail "the demo did not start: $(cat "$work/demo.log")"
  sleep 0.1
done
[[ -n "$port" ]] || fail "the demo did not report its front"

session() { python3 "$repo/scripts/sim-session.py" "$@"; }
session wait-session --port "$port" --timeout 60
window="$(xdotool search --sync --onlyvisible --name "期货面板" | head -n1)"
[[ -n "$window" ]] || fail "no panel window"
sleep 2   # the saved contracts subscribe, the first order query answers

# A quote: the board's first row, clicked, fills the ticket and its ladder.
session price --port "$port" --instrument "$contract" --price 86500
sleep 1
xdotool mousemove --window "$window" 160 108 click 1
# An order left working far below the market, and one far above it that
# trades at once (at the book's prices): a position.
session order --port "$port" --user "$user" --instrument "$contract" --direction 0 --price 86000 --volume 1 > /dev/null
session order --port "$port" --user "$user" --instrument "$contract" --direction 0 --price 87000 --volume 2 > /dev/null
sleep 4   # the callbacks, then the follow-up account and position queries

mkdir -p "$out"
xdotool mousemove --window "$window" 700 60   # no hover highlight in the picture
import -frame -window "$window" "$work/panel.png"
# The fills tab, the third of the order tabs to the right of the ticket.
xdotool mousemove --window "$window" 764 276 click 1
sleep 1
xdotool mousemove --window "$window" 700 60
import -frame -window "$window" "$work/fills.png"
# Back to the working orders; then the desk at a laptop's size and a large screen's:
# the split follows the window until the trader drags a splitter.
xdotool mousemove --window "$window" 576 276 click 1
xdotool mousemove --window "$window" 700 60
for size in 1366x768 1920x1080; do
  xdotool windowsize "$window" "${size%x*}" "${size#*x}"
  sleep 1.5
  import -frame -window "$window" "$work/panel-$size.png"
done
for name in panel.png fills.png panel-1366x768.png panel-1920x1080.png; do
  mv "$work/$name" "$out/$name"
done
say "wrote panel.png, fills.png, panel-1366x768.png and panel-1920x1080.png into $out"
