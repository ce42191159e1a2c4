#!/usr/bin/env python3
"""Serves a folder of static files on 127.0.0.1 (make serve-web, make test-web).

Usage: serve.py FOLDER [PORT]   (port 0 picks a free one; the chosen port is
printed on the first line of standard output)

A file's precompressed form beside it (NAME.br, NAME.gz: make web writes
them) is sent when the browser accepts its encoding, with Content-Encoding
and Vary: Accept-Encoding, under the type of NAME. Every answer is
Cache-Control: no-cache with an ETag, so that a browser asks again each
visit and gets a 304 while the file is unchanged: the page's files keep
their names from build to build.
"""
import functools
import http.server
import os
import sys

ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream", ".json": "application/manifest+json",
                      ".svg": "image/svg+xml", ".html": "text/html; charset=utf-8",
                      ".css": "text/css; charset=utf-8"}

    def accepted(self):
        accept = self.headers.get("Accept-Encoding", "")
        names = set()
        for part in accept.split(","):
            name, _, q = part.strip().partition(";")
            if q.strip().replace(" ", "") not in ("q=0", "q=0.0", "q=0.00", "q=0.000"):
                names.add(name.strip().lower())
        return names

    def send_head(self):
        path = self.translate_path(self.path)  # within the folder: '..' and the like are dropped
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's URL
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        sent, encoding = path, None
        accepted = self.accepted()
        for name, ext in ENCODINGS:
            if name in accepted and os.path.isfile(path + ext):
                sent, encoding = path + ext, name
                break
        st = os.stat(sent)
        etag = f'"{st.st_mtime_ns:x}-{st.st_size:x}{"-" + encoding if encoding else ""}"'
        if etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            self.send_response(304)
            self.send_common(etag, encoding)
            self.end_headers()
            return None
        f = open(sent, "rb")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Length", str(st.st_size))
        self.send_common(etag, encoding)
        self.end_headers()
        return f

    def send_common(self, etag, encoding):
        self.send_header("ETag", etag)
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        if encoding:
            self.send_header("Content-Encoding", encoding)

    def log_message(self, format, *args):  # quiet: the tests read standard output
        pass


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(server.server_address[1], flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
