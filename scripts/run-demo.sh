#!/usr/bin/env bash
# Runs the panel end to end on this machine against the simulated broker:
# builds if needed, starts korvelSimFront, writes a demo korvel.json and the
# simulation server setting into build/bin, then runs the panel with the
# launch arguments of the launcher. When the panel ends (or this script is
# interrupted) the front is stopped, so no stray front is left behind.
#
# Settings from the environment (for tests and a second demo beside a first):
#   KORVEL_BUILD_DIR        build folder (default: <repo>/build)
#   KORVEL_DEMO_TRADE_PORT  trade front port (default 40001; 0 = any free port)
#   KORVEL_DEMO_MD_PORT     market-data front port (default 40011; 0 = any free port)
#   KORVEL_DEMO_USER        demo account (default demo001)
#   KORVEL_DEMO_FRONT_ARGS  more arguments for the front (e.g. --control for scripted sessions)
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVEL_BUILD_DIR:-$repo/build}"
bin="$build/bin"
trade_port="${KORVEL_DEMO_TRADE_PORT:-40001}"
md_port="${KORVEL_DEMO_MD_PORT:-40011}"
user="${KORVEL_DEMO_USER:-demo001}"
read -r -a front_args <<< "${KORVEL_DEMO_FRONT_ARGS:-}"

say() { echo "run-demo: $*" >&2; }
# shellcheck source=scripts/demo-common.sh
source "$repo/scripts/demo-common.sh"

needed=(korvelApp korvelSimFront libkorvel.so libkorvelmd.so allContracts.csv korvelApp.ini)
for file in "${needed[@]}"; do
  if [[ ! -e "$bin/$file" ]]; then
    say "building into $build"
    cmake -S "$repo" -B "$build" -G Ninja
    cmake --build "$build"
    break
  fi
done
for file in "${needed[@]}"; do
  [[ -e "$bin/$file" ]] || { say "$bin/$file is missing after the build"; exit 1; }
done

ini="$bin/korvelApp.ini"
# The launch token is a secret: read it, pass it on as the launcher does, never print it.
launch_token="$(awk '
  /^[ \t]*\[.*\][ \t\r]*$/ { section = $0; gsub(/[ \t\r]/, "", section); next }
  section == "[panel]" && /^[ \t]*launchToken[ \t]*=/ {
    sub(/^[^=]*=[ \t]*/, ""); sub(/[ \t\r]*$/, ""); gsub(/^"|"$/, ""); print; exit
  }' "$ini")"
[[ -n "$launch_token" ]] || { say "$ini has no [panel] launchToken"; exit 1; }

# simulationServer=127.0.0.1 in [panel], so that the title says it is a simulated account.
ini_tmp="$(mktemp "$ini.XXXXXX")"
awk '
  function put() { if (!done) { print "simulationServer=127.0.0.1"; done = 1 } }
  /^[ \t]*\[.*\][ \t\r]*$/ {
    if (inpanel) put()
    name = $0; gsub(/[ \t\r]/, "", name); inpanel = (name == "[panel]"); if (inpanel) seen = 1
    print; next
  }
  inpanel && /^[ \t]*simulationServer[ \t]*=/ { put(); next }
  { print }
  END { if (!seen) { print "[panel]"; put() } else if (inpanel) put() }' "$ini" > "$ini_tmp"
mv "$ini_tmp" "$ini"

front_pid=""
panel_pid=""
cleanup() {
  if [[ -n "$panel_pid" ]] && kill -0 "$panel_pid" 2>/dev/null; then
    kill "$panel_pid" 2>/dev/null || true
    wait "$panel_pid" 2>/dev/null || true
  fi
  if [[ -n "$front_pid" ]] && kill -0 "$front_pid" 2>/dev/null; then
    kill "$front_pid" 2>/dev/null || true   # the front saves its state on SIGTERM
    wait "$front_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

front_out="$bin/korvelSimFront.out"
front_log="$bin/korvelSimFront.log"
: > "$front_out"
"$bin/korvelSimFront" --trade-port "$trade_port" --md-port "$md_port" \
  --contracts "$bin/allContracts.csv" --state "$bin/korvelSimState.json" ${front_args[@]+"${front_args[@]}"} \
  > "$front_out" 2> "$front_log" &
front_pid=$!

wait_for_front_ports "$front_out" "$front_log" "$front_pid"
callback_port="$(free_udp_port)"
write_demo_config "$bin/korvel.json" "$user" "$trade_port" "$md_port" "$callback_port"

say "front on 127.0.0.1:$trade_port (trade) and 127.0.0.1:$md_port (market data), callbacks on $callback_port, account $user"
# The panel runs as a child that this script waits for; a wait, unlike a
# plain foreground command, lets the traps above run at once on a signal.
status=0
"$bin/korvelApp" a b "$launch_token" c isWebsite=true &
panel_pid=$!
wait "$panel_pid" || status=$?
panel_pid=""
exit "$status"
