#!/usr/bin/env python3
"""HTTP proxy for the updater's tests: answers CONNECT only and then relays
bytes both ways. Listens on 127.0.0.1 at a port the system picks, prints that
port on its first line and appends every CONNECT target to --requests."""
import argparse
import select
import socket
import socketserver
import sys

parser = argparse.ArgumentParser()
parser.add_argument('--requests', required=True)
args = parser.parse_args()


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        head = b''
        while b'\r\n\r\n' not in head:
            data = self.request.recv(4096)
            if not data:
                return
            head += data
        line = head.split(b'\r\n', 1)[0].decode('latin-1').split()
        if len(line) != 3 or line[0] != 'CONNECT':
            self.request.sendall(b'HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n')
            return
        with open(args.requests, 'a', encoding='utf-8') as log:
            log.write(line[1] + '\n')
        host, port = line[1].rsplit(':', 1)
        upstream = socket.create_connection((host, int(port)))
        self.request.sendall(b'HTTP/1.1 200 Connection established\r\nVia: test-proxy\r\n\r\n')
        rest = head.split(b'\r\n\r\n', 1)[1]
        if rest:
            upstream.sendall(rest)
        peers = {self.request: upstream, upstream: self.request}
        while True:
            ready, _, _ = select.select(list(peers), [], [], 30)
            if not ready:
                break
            for sock in ready:
                data = sock.recv(65536)
                if not data:
                    upstream.close()
                    return
                peers[sock].sendall(data)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    sys.exit(0)
