#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""A small local promotion server, to see a downloaded big banner on the desktop.

    tools/promo_server.py [--port 8765] [--config-out FILE]

Listens on 127.0.0.1 only and serves:
- /PromoApps/FullScreenAds.xml: the feed, two entries of each kind (portrait, landscape, link);
- /PromoApps/pictures/<name>.png: its four pictures, drawn from tools/promo/<name>.svg with
  rsvg-convert when the server starts (content scale 2, as the game's own pictures).

--config-out writes a release settings file for `./run-game --config FILE`: the content's
release.json with promotionServer pointing here. Every request is logged on standard error.
Standard library only (plus rsvg-convert, which the content build needs anyway).
"""
import argparse
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PICTURES = os.path.join(HERE, "promo")
# The feed's entries: the first and second portrait and landscape, and the two links. The game
# shows the second portrait; the links are placeholders, like the release settings' own.
ENTRIES = [
    ("seaside-portrait", "seaside-landscape",
     "https://store.example.com/apps/details?id=com.velto.BrindlemoorSeaside"),
    ("rocket-portrait", "rocket-landscape",
     "https://store.example.com/apps/details?id=com.velto.BrindlemoorRocket"),
]


def render(folder):
    """Draws every picture the feed names into folder; returns {name: bytes}."""
    rsvg = shutil.which("rsvg-convert")
    if not rsvg:
        sys.exit("promo_server: rsvg-convert is missing (apt-get install librsvg2-bin)")
    out = {}
    for portrait, landscape, _ in ENTRIES:
        for name in (portrait, landscape):
            png = os.path.join(folder, name + ".png")
            subprocess.run([rsvg, "-z", "2", "-o", png, os.path.join(PICTURES, name + ".svg")],
                           check=True)
            with open(png, "rb") as f:
                out[name] = f.read()
    return out


def feed(base):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<FullScreenAds>"]
    for portrait, landscape, link in ENTRIES:
        lines += ["  <app>",
                  f"    <portrait>{base}PromoApps/pictures/{portrait}.png</portrait>",
                  f"    <landscape>{base}PromoApps/pictures/{landscape}.png</landscape>",
                  f"    <link>{link}</link>",
                  "  </app>"]
    lines.append("</FullScreenAds>")
    return ("\n".join(lines) + "\n").encode("utf-8")


def make_handler(routes):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            found = routes.get(self.path.split("?", 1)[0])
            if not found:
                self.send_error(404)
                return
            kind, body = found
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    return Handler


def write_config(path, base):
    with open(os.path.join(ROOT, "content", "release.json"), encoding="utf-8") as f:
        settings = json.load(f)
    settings["promotionServer"] = base
    with open(path, "w", encoding="utf-8") as f:
        json.dump(settings, f, indent=2)
        f.write("\n")


def main(argv):
    ap = argparse.ArgumentParser(description="A local promotion feed for the big banner.")
    ap.add_argument("--port", type=int, default=8765, help="port on 127.0.0.1 (0: any free one)")
    ap.add_argument("--config-out", metavar="FILE",
                    help="write release settings pointing the game here")
    args = ap.parse_args(argv[1:])

    with tempfile.TemporaryDirectory(prefix="promo-server-") as folder:
        pictures = render(folder)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), None)
        base = f"http://127.0.0.1:{server.server_address[1]}/"
        routes = {"/PromoApps/FullScreenAds.xml": ("application/xml", feed(base))}
        for name, body in pictures.items():
            routes[f"/PromoApps/pictures/{name}.png"] = ("image/png", body)
        server.RequestHandlerClass = make_handler(routes)
        if args.config_out:
            write_config(args.config_out, base)
            print(f"promo_server: release settings in {args.config_out}", file=sys.stderr)
        print(f"promo_server: feed at {base}PromoApps/FullScreenAds.xml (Ctrl+C ends)",
              file=sys.stderr, flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
        finally:
            server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
