#!/usr/bin/env python3
"""HTTPS file server for the updater's tests.

Serves the files of --root on 127.0.0.1 at a port the system picks and prints
that port on its first line. Every request needs the Basic credentials given;
each request is recorded as one JSON line in --requests. Two names misbehave on
purpose: "hangup.zip" closes the connection without an answer, "truncated.zip"
promises more bytes than it sends. With --rate every body is sent at that many
bytes per second.
"""
import argparse
import base64
import http.server
import json
import os
import ssl
import sys
import time

parser = argparse.ArgumentParser()
parser.add_argument('--cert', required=True)
parser.add_argument('--key', required=True)
parser.add_argument('--root', required=True)
parser.add_argument('--user', required=True)
parser.add_argument('--password', required=True)
parser.add_argument('--requests', required=True)
parser.add_argument('--rate', type=int, default=0)
args = parser.parse_args()

expected = 'Basic ' + base64.b64encode(f'{args.user}:{args.password}'.encode()).decode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *unused):
        pass

    def answer(self, status, body):
        self.send_response(status)
        if status == 401:
            self.send_header('WWW-Authenticate', 'Basic realm="korvel"')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        if args.rate <= 0:
            self.wfile.write(body)
            return
        piece = max(1, args.rate // 10)
        for start in range(0, len(body), piece):
            self.wfile.write(body[start:start + piece])
            self.wfile.flush()
            time.sleep(0.1)

    def do_GET(self):
        authorised = self.headers.get('Authorization') == expected
        with open(args.requests, 'a', encoding='utf-8') as log:
            log.write(json.dumps({'path': self.path,
                                  'userAgent': self.headers.get('User-Agent', ''),
                                  'authorised': authorised}) + '\n')
        if not authorised:
            self.answer(401, b'credentials needed')
            return
        name = self.path.lstrip('/')
        if name == 'hangup.zip':
            self.close_connection = True
            return
        if name == 'truncated.zip':
            self.send_response(200)
            self.send_header('Content-Length', '100000')
            self.end_headers()
            self.wfile.write(b'x' * 1000)
            self.wfile.flush()
            self.close_connection = True
            return
        path = os.path.join(args.root, name)
        if '/' in name or name.startswith('.') or not os.path.isfile(path):
            self.answer(404, b'no such package')
            return
        with open(path, 'rb') as package:
            body = package.read()
        self.answer(200, body)


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(args.cert, args.key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    sys.exit(0)
