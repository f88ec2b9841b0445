#!/usr/bin/env python3
"""The download server stand-in: /files/<name> serves <root>/<name>;
/stall/<name> sends the headers and the first kilobyte, then goes silent;
/failonce/<name> and /stallonce/<name> answer 500 or stall the first time
(a marker file in <root> remembers it) and serve the file afterwards; the
checksum and signature files beside an installer (.sha256, .sig) are always
served at once; a file <name>.gone makes <name> answer 410.
/to/<percent-encoded address> answers 302 with that address as Location.
Every requested path is appended to <root>/requests.log. Prints its port."""
import os
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = sys.argv[1]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        with open(os.path.join(ROOT, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        parts = self.path.split("/")
        if len(parts) == 3 and parts[1] == "to":
            self.send_response(302)
            self.send_header("Location", urllib.parse.unquote(parts[2]))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if len(parts) != 3 or parts[1] not in ("files", "stall", "failonce", "stallonce"):
            return self.send_error(404)
        name = os.path.basename(parts[2])
        path = os.path.join(ROOT, name)
        if os.path.isfile(path + ".gone"):
            return self.send_error(410)
        if not os.path.isfile(path):
            return self.send_error(404)
        route = parts[1]
        if route.endswith("once") and name.endswith((".sha256", ".sig")):
            route = "files"
        if route.endswith("once"):
            marker = os.path.join(ROOT, name + "." + route + ".done")
            if os.path.exists(marker):
                route = "files"
            else:
                open(marker, "w").close()
                if route == "failonce":
                    return self.send_error(500)
                route = "stall"
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if route == "stall":
            self.wfile.write(body[:1024])
            self.wfile.flush()
            time.sleep(3600)
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
