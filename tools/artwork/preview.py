#!/usr/bin/env python3
"""Composes previews of the editor from the generated artwork, for looking at the layout.

    python3 tools/artwork/preview.py OUT_DIR [RESOURCE_DIR]

Writes OUT_DIR/editor.png (the editor as it opens), OUT_DIR/editor-info.png (with the
information mode on), OUT_DIR/editor-info-2x.png (the same at twice the size) and
OUT_DIR/buttons.png (every button picture in its states). The pictures are rendered with
rsvg-convert (Debian package librsvg2-bin); the sliders and the knob are stand-ins of
roughly their size and place, drawn here, not the plug-in's own drawing.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

try:
    import numpy  # noqa: F401
except ImportError:
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from artlib import png_rgba  # noqa: E402


def read_png(path):
    """RGBA float image (premultiplied, 0..1) from an 8-bit RGBA or RGB PNG."""
    data = open(path, "rb").read()
    pos = 8
    idat = b""
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
        elif tag == b"IDAT":
            idat += body
        pos += 12 + n
    channels = {6: 4, 2: 3}[ctype]
    assert depth == 8
    raw = np.frombuffer(zlib.decompress(idat), dtype=np.uint8).reshape(h, 1 + w * channels)
    bpp = channels
    out = np.zeros((h, w * channels), dtype=np.int32)
    prev = np.zeros(w * channels, dtype=np.int32)
    for y in range(h):
        f = raw[y, 0]
        line = raw[y, 1:].astype(np.int32)
        if f == 0:
            cur = line
        elif f == 2:
            cur = (line + prev) & 255
        else:
            cur = np.zeros_like(line)
            for x in range(w * channels):
                a = cur[x - bpp] if x >= bpp else 0
                b = prev[x]
                c = prev[x - bpp] if x >= bpp else 0
                if f == 1:
                    v = a
                elif f == 3:
                    v = (a + b) // 2
                else:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    v = a if (pa <= pb and pa <= pc) else (b if pb <= pc else c)
                cur[x] = (line[x] + v) & 255
        out[y] = cur
        prev = cur
    img = out.reshape(h, w, channels).astype(np.float64) / 255.0
    if channels == 3:
        img = np.concatenate([img, np.ones((h, w, 1))], axis=2)
    img[..., :3] *= img[..., 3:4]
    return img


def write_png(path, img):
    a = np.clip(img[..., 3:4], 1e-9, 1.0)
    rgb = np.where(img[..., 3:4] > 0, img[..., :3] / a, 0.0)
    px = np.concatenate([rgb, img[..., 3:4]], axis=2)
    px = np.round(np.clip(px, 0, 1) * 255).astype(np.uint8)
    with open(path, "wb") as f:
        f.write(png_rgba(px.shape[1], px.shape[0], [px[y].tobytes() for y in range(px.shape[0])]))


def render_svg(path, width, height, tmp):
    out = os.path.join(tmp, "r.png")
    subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-o", out, path], check=True)
    return read_png(out)


def over(dst, src, x, y):
    """Source-over of src onto dst at integer (x, y), clipped."""
    h, w = src.shape[:2]
    x0, y0 = max(x, 0), max(y, 0)
    x1, y1 = min(x + w, dst.shape[1]), min(y + h, dst.shape[0])
    if x1 <= x0 or y1 <= y0:
        return
    s = src[y0 - y:y1 - y, x0 - x:x1 - x]
    d = dst[y0:y1, x0:x1]
    dst[y0:y1, x0:x1] = s + d * (1.0 - s[..., 3:4])


def colour(argb):
    a = ((argb >> 24) & 255) / 255.0
    return np.array([((argb >> 16) & 255) / 255.0 * a, ((argb >> 8) & 255) / 255.0 * a,
                     (argb & 255) / 255.0 * a, a])


def vgradient(h, w, y0, c0, y1, c1):
    t = np.clip((np.arange(h, dtype=np.float64) - y0) / float(y1 - y0), 0, 1)[:, None, None]
    return np.broadcast_to(c0 * (1 - t) + c1 * t, (h, w, 4)).copy()


def svg_size(path):
    import re
    head = open(path, "rb").read(400).decode("ascii")
    m = re.search(r'width="(\d+)" height="(\d+)"', head)
    return int(m.group(1)), int(m.group(2))


def shape_layer(h, w, dist, rgba):
    cov = np.clip(0.5 - dist, 0.0, 1.0)[..., None]
    return cov * rgba


def background(res, tmp):
    W, H = 2130, 1200
    img = vgradient(H, W, 0, colour(0xffffbab8), 1200, colour(0xffe17e7e))
    noise = read_png(os.path.join(res, "backgroundDitherNoise.png")) * 0.02
    over(img, noise, 0, 0)
    for y0, c0, y1, c1 in ((888, 0x00fe4c46, 1200, 0x4cfe4c46), (0, 0x19ffffff, 780, 0x00ffffff),
                           (0, 0x19ffffff, 168, 0x00ffffff)):
        over(img, vgradient(H, W, y0, colour(c0), y1, colour(c1)), 0, 0)
    for name, x, y in (("Brimsolt.svg", 52, 52), ("icons_v3.svg", 210, 968), ("labels_v3.svg", 210, 1058),
                       ("move_v2.svg", 1226, 976), ("DIRECTION_v2.svg", 1212, 1066),
                       ("mix_icon.svg", 1820, 970), ("mix_label.svg", 1820, 1060),
                       ("dravik_logo_brimsolt_v2.svg", 1782, 42), ("Frame 7.svg", 68, 430)):
        p = os.path.join(res, name)
        w, h = svg_size(p)
        over(img, render_svg(p, w, h, tmp), x, y)
    return img.reshape(600, 2, 1065, 2, 4).mean(axis=(1, 3))


def controls(img, values):
    """Stand-ins for the knob and the four sliders (values are proportions 0..1)."""
    H, W = img.shape[:2]
    ys, xs = np.mgrid[0:H, 0:W].astype(np.float64) + 0.5
    # knob ring
    cx, cy, R = 409 + 224.5, 59 + 224.5, (449 - 64) / 2.0
    d = np.abs(np.hypot(xs - cx, ys - cy) - (R - 5)) - 5
    over(img, shape_layer(H, W, d, colour(0xcce17e7e)), 0, 0)
    import math
    ang = math.pi + values[0] * 2 * math.pi
    tx, ty = cx + math.sin(ang) * (R - 5), cy - math.cos(ang) * (R - 5)
    over(img, shape_layer(H, W, np.hypot(xs - tx, ys - ty) - 25, colour(0xfff8eded)), 0, 0)
    for i, x in enumerate((97, 197, 297, 902)):
        p = values[i + 1]
        c = x + 33
        top, L = 67 + 32, 370
        d = np.maximum(np.abs(xs - c) - 5, np.maximum(top - ys, ys - (top + L)))
        over(img, shape_layer(H, W, d, colour(0xccdd8989)), 0, 0)
        e = int(((1 - p) + 0.01) * L * 0.97 - 12)
        d = np.maximum(np.abs(xs - c) - 5, np.maximum(top + e - ys, ys - (top + L)))
        over(img, shape_layer(H, W, d, colour(0xb2ff4c46)), 0, 0)
        ty = top + 6.5 + (1 - p) * (L - 13)
        over(img, shape_layer(H, W, np.hypot(xs - c, ys - ty) - 25, colour(0xfff8eded)), 0, 0)


def fitted(path, bw, bh, tmp, extra=1.0):
    """A button picture fitted into bw x bh (centred, aspect kept), times extra about the centre."""
    w, h = svg_size(path)
    s = min(bw / float(w), bh / float(h)) * extra
    rw, rh = max(1, int(round(w * s))), max(1, int(round(h * s)))
    return render_svg(path, rw, rh, tmp), (bw - rw) // 2, (bh - rh) // 2


def button(img, res, tmp, pic, x, y, bw, bh, overlay=None):
    r, dx, dy = fitted(os.path.join(res, pic), bw, bh, tmp)
    over(img, r, x + dx, y + dy)
    if overlay:
        r, dx, dy = fitted(os.path.join(res, overlay), bw, bh, tmp, 0.5)
        over(img, r, x + dx, y + dy)


def main(argv):
    out = argv[0]
    res = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources")
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        bg = background(res, tmp)
        values = (0.5, 100 / 150.0, 100 / 150.0, 100 / 150.0, 1.0)
        plain = bg.copy()
        controls(plain, values)
        button(plain, res, tmp, "INFO ON.svg", 1002, 537, 32, 32)
        write_png(os.path.join(out, "editor.png"), plain)

        info = bg.copy()
        for name, x, y in (("100MARK HELP.svg", 15, 206), ("PARAM HELP.svg", 79, 480),
                           ("DIRECTION HELP.svg", 499, 487), ("Mix HELP_v2.svg", 885, 477),
                           ("MISC HELP.svg", 949, 94)):
            p = os.path.join(res, name)
            w, h = svg_size(p)
            over(info, render_svg(p, w // 2, h // 2, tmp), x, y)
        controls(info, values)
        button(info, res, tmp, "INFO OFF.svg", 1002, 537, 32, 32)
        button(info, res, tmp, "dravik_link.svg", 956, 112, 85, 39)
        button(info, res, tmp, "license_button.svg", 958, 153, 81, 31, "end_user_button_text.svg")
        button(info, res, tmp, "license_button_hover.svg", 958, 197, 81, 31, "license_button_text.svg")
        write_png(os.path.join(out, "editor-info.png"), info)
        write_png(os.path.join(out, "editor-info-2x.png"), np.repeat(np.repeat(info, 2, 0), 2, 1))

        sheet = vgradient(200, 520, 0, colour(0xffffbab8), 200, colour(0xffe17e7e))
        for i, (pic, ovl) in enumerate((("INFO ON.svg", None), ("INFO ON HOVER.svg", None),
                                         ("INFO OFF.svg", None), ("INFO OFF HOVER.svg", None))):
            button(sheet, res, tmp, pic, 10 + i * 70, 10, 64, 64)
        for i, pic in enumerate(("dravik_link.svg", "dravik_link_hover.svg")):
            button(sheet, res, tmp, pic, 290 + i * 115, 10, 110, 50)
        for i, pic in enumerate(("license_button.svg", "license_button_hover.svg", "license_button_pressed.svg")):
            button(sheet, res, tmp, pic, 10 + i * 170, 90, 162, 62, "end_user_button_text.svg")
            button(sheet, res, tmp, pic, 10 + i * 170, 140, 162, 62, "license_button_text.svg")
        write_png(os.path.join(out, "buttons.png"), sheet)


if __name__ == "__main__":
    main(sys.argv[1:])
