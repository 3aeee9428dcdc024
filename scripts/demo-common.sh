# Sourced by run-demo.sh and run-demo-windows.sh: what both demos do to start
# the simulated front and point a panel at it. The caller defines say().

# Waits for the front started as `pid` to print its ports to `out`; sets
# trade_port and md_port, or exits with the front's log (`log`).
wait_for_front_ports() { # out log pid
  local out="$1" log="$2" pid="$3" ports=""
  for _ in $(seq 1 100); do
    ports="$(grep -m1 -o 'trade=127\.0\.0\.1:[0-9]* md=127\.0\.0\.1:[0-9]*' "$out" || true)"
    [[ -n "$ports" ]] && break
    if ! kill -0 "$pid" 2>/dev/null; then
      say "the simulated front did not start:"
      cat "$log" >&2
      exit 1
    fi
    sleep 0.1
  done
  [[ -n "$ports" ]] || { say "the simulated front did not report its ports"; cat "$log" >&2; exit 1; }
  trade_port="${ports#trade=127.0.0.1:}"
  trade_port="${trade_port%% *}"
  md_port="${ports##*:}"
}

# A UDP port of 127.0.0.1 that is free now, for the panel's callbacks.
free_udp_port() {
  python3 -c 'import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

# The panel's korvel.json for the demo account, written whole or not at all.
write_demo_config() { # file user trade-port md-port callback-port
  local tmp
  tmp="$(mktemp "$1.XXXXXX")"
  cat >"$tmp" <<JSON
{
    "userId": "$2",
    "tradeServer": "tcp://127.0.0.1:$3",
    "marketDataServer": "tcp://127.0.0.1:$4",
    "tdCallbackQt": "$5",
    "sendOrderAlert": "500",
    "cancelOrderAlert": "500"
}
JSON
  mv "$tmp" "$1"
}
