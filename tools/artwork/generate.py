#!/usr/bin/env python3
"""Regenerates the editor artwork in resources/: every SVG picture, the background noise
texture and the small link bitmap.

    python3 tools/artwork/generate.py            # writes into resources/
    python3 tools/artwork/generate.py --out DIR  # writes into DIR instead

Needs Debian's python3-fonttools, python3-numpy and fonts-inter. The output is the
same byte for byte on every run: text is outlined from the Inter font files, numbers
are written with fixed precision and the noise comes from a fixed counter-based
generator. Files whose bytes are unchanged are not rewritten, so a run without
changes does not trigger a rebuild.
"""

import os
import sys

try:
    import numpy  # noqa: F401
    import fontTools  # noqa: F401
except ImportError:
    # A Python of its own on PATH (pyenv, a venv) may lack Debian's modules: use the system one.
    system_python = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(system_python) and os.path.exists(system_python):
        os.execv(system_python, [system_python] + sys.argv)
    raise SystemExit("needs the Debian packages python3-fonttools and python3-numpy")

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import numpy as np  # noqa: E402

import art  # noqa: E402
from artlib import png_rgba  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
NOISE_SEED = 0x4272696D  # "Brim"
# The editor inflates the noise's pieces in parallel when it first opens.
NOISE_PIECE_ROWS = 50


def splitmix64(x):
    """The splitmix64 mixing function on an array of unsigned 64-bit counters."""
    with np.errstate(over="ignore"):
        z = x + np.uint64(0x9E3779B97F4A7C15)
        z = (z ^ (z >> np.uint64(30))) * np.uint64(0xBF58476D1CE4E5B9)
        z = (z ^ (z >> np.uint64(27))) * np.uint64(0x94D049BB133111EB)
        return z ^ (z >> np.uint64(31))


def noise_png(width=2130, height=1200):
    """Fine neutral noise: grey levels with a triangular distribution around mid grey
    (the sum of two uniform bytes, halved), equal in red, green and blue, opaque.
    The editor lays it over its gradients at a few percent of its alpha, which
    dithers the gradients without tinting them."""
    counter = np.arange(width * height, dtype=np.uint64) + np.uint64(NOISE_SEED) * np.uint64(width * height)
    r = splitmix64(counter)
    a = (r & np.uint64(0xFF)).astype(np.uint16)
    b = ((r >> np.uint64(8)) & np.uint64(0xFF)).astype(np.uint16)
    grey = ((a + b) // 2).astype(np.uint8).reshape(height, width)
    px = np.empty((height, width, 4), dtype=np.uint8)
    px[..., 0] = grey
    px[..., 1] = grey
    px[..., 2] = grey
    px[..., 3] = 255
    return png_rgba(width, height, [px[y].tobytes() for y in range(height)], piece_rows=NOISE_PIECE_ROWS)


def link_bitmap(width=171, height=77):
    """A bitmap form of the link button's outline (the editor does not show it)."""
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float64) + 0.5
    r = (height - 6) / 2.0
    cx = np.clip(xs, 3 + r, width - 3 - r)
    dist = np.hypot(xs - cx, ys - height / 2.0) - r  # signed distance to the pill's edge
    ring = np.clip(1.75 - np.abs(dist), 0.0, 1.0)
    inside = np.clip(0.5 - dist, 0.0, 1.0) * 0.14
    alpha = np.maximum(ring * 0.78, inside)
    px = np.empty((height, width, 4), dtype=np.uint8)
    px[..., 0:3] = 255
    px[..., 3] = np.round(alpha * 255).astype(np.uint8)
    return png_rgba(width, height, [px[y].tobytes() for y in range(height)])


def all_assets():
    """File name -> bytes, for every generated file, in file-name order."""
    out = {}
    for name in sorted(art.PICTURES):
        out[name] = art.PICTURES[name]().to_bytes()
    out["backgroundDitherNoise.png"] = noise_png()
    out["dravik_link.png"] = link_bitmap()
    return dict(sorted(out.items()))


def main(argv):
    out_dir = os.path.join(REPO, "resources")
    args = list(argv)
    if args[:1] == ["--out"] and len(args) == 2:
        out_dir = args[1]
    elif args:
        raise SystemExit("usage: generate.py [--out DIR]")
    os.makedirs(out_dir, exist_ok=True)
    written = 0
    for name, data in all_assets().items():
        path = os.path.join(out_dir, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                if f.read() == data:
                    continue
        with open(path, "wb") as f:
            f.write(data)
        written += 1
    print("artwork: %d files written to %s" % (written, out_dir))


if __name__ == "__main__":
    main(sys.argv[1:])
