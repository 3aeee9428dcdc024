#!/usr/bin/env python3
"""Drives the simulated front (korvelSimFront started with --control) from a
script: wait for the panel's session, set a price, place an order on an account
as a second session does (every session of the account sees its events), or
pick a time zone in which the panel's trading-hours rule lets it trade now.

Protocol: docs/protocol.md (one JSON object per line over TCP on 127.0.0.1)."""

import argparse
import datetime
import json
import socket
import sys
import time


class Front:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.reader = self.sock.makefile("r", encoding="utf-8")
        self.next_id = 1

    def call(self, op, **fields):
        request = {"op": op, "id": self.next_id, **fields}
        self.next_id += 1
        self.sock.sendall((json.dumps(request, ensure_ascii=False) + "\n").encode("utf-8"))
        while True:
            line = self.reader.readline()
            if not line:
                sys.exit("sim-session: the front closed the connection")
            message = json.loads(line)
            if message.get("id") == request["id"]:
                return message


def wait_session(args):
    deadline = time.monotonic() + args.timeout
    while time.monotonic() < deadline:
        try:
            stats = Front(args.port).call("control.stats")
            if stats.get("tradeSessions", 0) >= 1 and stats.get("marketDataConnections", 0) >= 1:
                return 0
        except OSError:
            pass
        time.sleep(0.2)
    sys.exit("sim-session: the panel did not log in within %d s" % args.timeout)


def set_price(args):
    reply = Front(args.port).call("control.setPrice", instrument=args.instrument, price=args.price)
    if not reply.get("ok"):
        sys.exit("sim-session: setPrice refused: %s" % reply.get("error"))
    return 0


def place_order(args):
    front = Front(args.port)
    login = front.call("login", userId=args.user, client="screenshots", resumeFrom=0, tradingDay="")
    if not login.get("ok"):
        sys.exit("sim-session: login refused: %s" % login.get("error"))
    reply = front.call("insert", instrument=args.instrument, direction=args.direction, offset=args.offset,
                       hedge="1", price=args.price, volume=args.volume, orderRef="", priceType="limit",
                       timeInForce="GFD")
    if not reply.get("ok") or reply.get("code") != 0:
        sys.exit("sim-session: order refused: %s" % reply.get("error"))
    print(reply.get("orderSysId"))
    return 0


def trading_zone(args):
    """A POSIX TZ text whose local time now is a weekday morning (or, failing
    that, any moment of the panel's trading hours), so that the panel trades
    at whatever hour the script runs."""
    now = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)

    def trades(t):
        day, minutes = t.weekday(), t.hour * 60 + t.minute  # Monday is 0
        in_day = 9 * 60 <= minutes <= 16 * 60
        evening = 21 * 60 <= minutes <= 23 * 60 + 30
        after_midnight = 10 <= minutes <= 2 * 60
        if day == 0:
            return in_day or evening
        if day in (1, 2, 3, 4):
            return in_day or evening or after_midnight
        return day == 5 and after_midnight

    candidates = [m for m in range(-24 * 60, 24 * 60 + 1, 30) if trades(now + datetime.timedelta(minutes=m))]
    if not candidates:
        sys.exit("sim-session: no time zone within a day trades now")
    morning = [m for m in candidates if 9 * 60 + 30 <= ((now.hour * 60 + now.minute + m) % 1440) <= 11 * 60]
    offset = min(morning or candidates, key=abs)
    sign = "-" if offset >= 0 else "+"  # POSIX: east of Greenwich is negative
    print("KRV%s%d:%02d" % (sign, abs(offset) // 60, abs(offset) % 60))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("wait-session")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--timeout", type=int, default=60)
    p.set_defaults(run=wait_session)
    p = sub.add_parser("price")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--instrument", required=True)
    p.add_argument("--price", type=float, required=True)
    p.set_defaults(run=set_price)
    p = sub.add_parser("order")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--instrument", required=True)
    p.add_argument("--direction", choices=["0", "1"], required=True)
    p.add_argument("--offset", choices=["0", "1", "3", "4"], default="0")
    p.add_argument("--price", type=float, required=True)
    p.add_argument("--volume", type=int, default=1)
    p.set_defaults(run=place_order)
    p = sub.add_parser("trading-zone")
    p.set_defaults(run=trading_zone)
    args = parser.parse_args()
    return args.run(args)


if __name__ == "__main__":
    sys.exit(main())
