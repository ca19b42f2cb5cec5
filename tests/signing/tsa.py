#!/usr/bin/env python3
"""A time-stamping authority on 127.0.0.1 for the signing tests: answers RFC 3161 requests posted over
HTTP with `openssl ts -reply`, signed by the throwaway authority of tests/signing/make_certs.sh.

    tests/signing/tsa.py CERT_DIR PORT_FILE

Listens on a free port, writes its number to PORT_FILE, and serves until it is ended."""
import http.server
import os
import subprocess
import sys
import tempfile

cert_dir, port_file = sys.argv[1], sys.argv[2]


class TimeStamps(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "query"), "wb") as f:
                f.write(query)
            made = subprocess.run(["openssl", "ts", "-reply", "-config", os.path.join(cert_dir, "tsa.cnf"),
                                   "-queryfile", os.path.join(work, "query"), "-out", os.path.join(work, "reply")],
                                  capture_output=True)
            reply = open(os.path.join(work, "reply"), "rb").read() if made.returncode == 0 else b""
        self.send_response(200 if reply else 500)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), TimeStamps)
with open(port_file + ".part", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".part", port_file)
server.serve_forever()
