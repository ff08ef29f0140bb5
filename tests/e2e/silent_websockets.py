#!/usr/bin/env python3
"""Opens websockets to the relay gateway that never carry a datagram, and holds them.

Usage: silent_websockets.py HOST PORT COUNT [--source ADDR] [--tls] [--hold SECONDS] [--sources N]

Each connection does the TLS handshake (when --tls) and the websocket upgrade on /relay, then says
nothing. With --sources N the connections are spread over N source addresses from ADDR upwards
(loopback has them all). Prints how many upgrades were accepted, refused or left unanswered, then
how many the gateway closed while they were held, and closes the rest after --hold seconds.
"""
import argparse
import base64
import ipaddress
import os
import selectors
import socket
import ssl
import sys
import time


def open_one(host, port, source, use_tls, timeout):
    raw = socket.create_connection((host, port), timeout=timeout, source_address=(source, 0))
    sock = raw
    if use_tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        sock = context.wrap_socket(raw, server_hostname="localhost")
    key = base64.b64encode(os.urandom(16)).decode()
    request = (
        f"GET /relay HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n"
    )
    sock.sendall(request.encode())
    answer = b""
    while b"\r\n\r\n" not in answer:
        chunk = sock.recv(4096)
        if not chunk:
            break
        answer += chunk
    return sock, answer.startswith(b"HTTP/1.1 101")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host")
    parser.add_argument("port", type=int)
    parser.add_argument("count", type=int)
    parser.add_argument("--source", default="127.0.0.2")
    parser.add_argument("--sources", type=int, default=1)
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--hold", type=float, default=5.0)
    args = parser.parse_args()

    first = ipaddress.ip_address(args.source)
    held, accepted, refused = [], 0, 0
    for i in range(args.count):
        source = str(first + (i % args.sources))
        try:
            sock, ok = open_one(args.host, args.port, source, args.tls, 5.0)
        except (OSError, ssl.SSLError):
            refused += 1
            continue
        if ok:
            accepted += 1
            sock.setblocking(False)
            held.append(sock)
        else:
            refused += 1
            sock.close()
    print(f"accepted {accepted} refused {refused}", flush=True)

    selector = selectors.DefaultSelector()
    for sock in held:
        selector.register(sock, selectors.EVENT_READ)
    closed_by_gateway = 0
    end = time.monotonic() + args.hold
    while held and time.monotonic() < end:
        for key, _ in selector.select(timeout=0.2):
            sock = key.fileobj
            try:
                data = sock.recv(4096)
            except (ssl.SSLWantReadError, BlockingIOError):
                continue
            except OSError:
                data = b""
            if not data:
                selector.unregister(sock)
                held.remove(sock)
                sock.close()
                closed_by_gateway += 1
    print(f"closed by the gateway {closed_by_gateway} still open {len(held)}", flush=True)
    for sock in held:
        sock.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
