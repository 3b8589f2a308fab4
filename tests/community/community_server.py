#!/usr/bin/env python3
"""A stand-in for steamcommunity.com's profile XML on 127.0.0.1, for --resolve's tests.

    community_server.py COMMAND [ARG]...

Starts the server on a free port, runs COMMAND with VESSMARK_COMMUNITY_URL naming it
(VESSMARK_COMMUNITY_URL6 naming the same server on [::1], where the machine has IPv6,
and VESSMARK_CLOSED_URL a loopback port where nothing listens), stops the server and
exits with COMMAND's exit code. Every answer the tests need has its own name:

    /id/rabscuttle/   a profile            /id/slow/    a profile, one byte at a time
    /id/nobody/       an <error>           /id/huge/    3 MiB
    /id/garbage/      not XML              /id/away/    a redirect to another host
    /id/busy/         HTTP 429             /id/moved/   a redirect on this server
    /id/nowhere/      a redirect without a Location
    /id/cap/          a profile of exactly 1 MiB, with its length announced
    /id/cap-plus-one/ one byte more          .../?xml=1&unsized  either, length not announced

GET /log lists the paths asked so far, one a line (without /log itself); GET /reset
forgets them.
"""
import http.server
import os
import socket
import subprocess
import sys
import threading
import time

PROFILE = b"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?><profile>
\t<steamID64>76561197960287930</steamID64>
\t<steamID><![CDATA[Rabscuttle]]></steamID>
\t<onlineState>offline</onlineState>
\t<summary>Tom &amp; Jerry</summary>
\t<groups><group isPrimary="1"><groupID64>103582791429521412</groupID64></group></groups>
</profile>"""
NO_PROFILE = (b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><response><error>'
              b"<![CDATA[The specified profile could not be found.]]></error></response>")
# Terminal escapes: a program that echoed the answer would retitle the terminal.
GARBAGE = b"\x1b]0;owned\x07<html>76561197960287930</html>\x1b[2J"
HUGE = b"<profile><steamID64>76561197960287930</steamID64><summary>" + b"x" * (3 << 20)
MIB = 1 << 20


def profile_of_size(size):
    """A profile whose XML is exactly size bytes long."""
    head = b"<profile><steamID64>76561197960287930</steamID64><summary>"
    tail = b"</summary></profile>"
    return head + b"x" * (size - len(head) - len(tail)) + tail


SIZED = {"/id/cap/": profile_of_size(MIB), "/id/cap-plus-one/": profile_of_size(MIB + 1)}
SLOW_SECONDS = 30  # the longest a slow answer goes on; every client gives up long before


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    log = []
    lock = threading.Lock()

    def log_message(self, *args):  # keep the test's output for its own messages
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True  # a client that refused the length announced

    def do_GET(self):
        path = self.path
        if path == "/log":
            with Handler.lock:
                text = "".join(p + "\n" for p in Handler.log).encode()
            return self.answer(200, text)
        if path == "/reset":
            with Handler.lock:
                Handler.log.clear()
            return self.answer(200)
        with Handler.lock:
            Handler.log.append(path)
        port = self.server.server_address[1]
        if path == "/id/rabscuttle/?xml=1":
            return self.answer(200, PROFILE)
        if path == "/id/nobody/?xml=1":
            return self.answer(200, NO_PROFILE)
        if path == "/id/garbage/?xml=1":
            return self.answer(200, GARBAGE)
        if path == "/id/huge/?xml=1":
            return self.huge()
        name, _, query = path.partition("?")
        if name in SIZED and query == "xml=1":
            return self.answer(200, SIZED[name])
        if name in SIZED and query == "xml=1&unsized":
            return self.huge(SIZED[name])
        if path == "/id/busy/?xml=1":
            return self.answer(429, b"Too Many Requests", [("Retry-After", "60")])
        if path == "/id/moved/?xml=1":
            return self.answer(302, headers=[("Location", "/id/rabscuttle/?xml=1")])
        if path == "/id/away/?xml=1":
            # The same server under another name: a request that followed shows in the log.
            return self.answer(302, headers=[("Location", f"http://localhost:{port}/followed")])
        if path == "/id/nowhere/?xml=1":
            return self.answer(302)
        if path == "/id/slow/?xml=1":
            return self.slow()
        return self.answer(404, b"not here")

    def huge(self, body=HUGE):
        # No length announced: the client finds out only by reading.
        self.send_response(200)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True

    def slow(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(PROFILE)))
        self.end_headers()
        end = time.monotonic() + SLOW_SECONDS
        try:
            for i in range(len(PROFILE)):
                if time.monotonic() > end:
                    break
                self.wfile.write(PROFILE[i:i + 1])
                self.wfile.flush()
                time.sleep(0.1)
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True


def closed_port():
    """A loopback port where, as far as can be known, nothing listens."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server6(http.server.ThreadingHTTPServer):
    address_family = socket.AF_INET6


def start(server_class, host):
    server = server_class((host, 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    servers = [start(http.server.ThreadingHTTPServer, "127.0.0.1")]
    env = dict(os.environ)
    env["VESSMARK_COMMUNITY_URL"] = f"http://127.0.0.1:{servers[0].server_address[1]}"
    env["VESSMARK_CLOSED_URL"] = f"http://127.0.0.1:{closed_port()}"
    try:
        servers.append(start(Server6, "::1"))
        env["VESSMARK_COMMUNITY_URL6"] = f"http://[::1]:{servers[1].server_address[1]}"
    except OSError:
        pass  # no IPv6 here: the tests that need it are skipped
    try:
        return subprocess.run(sys.argv[1:], env=env, check=False).returncode
    finally:
        for server in servers:
            server.shutdown()
            server.server_close()


if __name__ == "__main__":
    sys.exit(main())
