#!/usr/bin/env python3
"""An HTTP proxy stand-in for the tests: answers 407 until the request
carries the expected Basic credentials, then answers 200 itself.
Prints its port on the first line; logs every Proxy-Authorization seen."""
import base64
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

EXPECTED = "Basic " + base64.b64encode(sys.argv[1].encode()).decode()
LOG = sys.argv[2]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        auth = self.headers.get("Proxy-Authorization", "")
        with open(LOG, "a") as log:
            log.write((auth or "-") + "\n")
        if auth != EXPECTED:
            body = b"proxy authentication required"
            self.send_response(407)
            self.send_header("Proxy-Authenticate", 'Basic realm="kvo"')
        else:
            body = ("through proxy " + self.path).encode()
            self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
