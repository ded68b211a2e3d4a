#!/usr/bin/env python3
"""Checks the editor's assets in a resource directory.

    python3 tools/artwork/validate.py [RESOURCE_DIR]

- every file that resources/CMakeLists.txt embeds exists;
- every SVG is well-formed ASCII XML made only of the elements that the framework's SVG
  parser draws (no text, filters, masks, style sheets, images or transforms), its root
  carries whole-pixel width and height with a view box from the origin of the same size,
  and its shapes (with half their stroke width) stay inside that box;
- the pictures that the editor shows have their expected sizes;
- the PNGs are valid 8-bit RGBA files of their sizes, the noise texture neutral grey;
- the two dialog texts are plain ASCII with Unix line ends, long enough to scroll in
  the dialog and no wider than it shows comfortably.
Prints one line per fault and exits with status 1 if there is any.
"""

import os
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

# The generator's table of independently inflatable pieces of the pixel data (artlib.PIECE_CHUNK).
PIECE_CHUNK = b"zfLS"

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))

# The pictures that the editor shows, with their sizes in pixels.
SHOWN = [
    ("INFO ON.svg", 67, 66),
    ("INFO OFF.svg", 67, 66),
    ("INFO ON HOVER.svg", 67, 66),
    ("INFO OFF HOVER.svg", 67, 66),
    ("dravik_link.svg", 171, 77),
    ("dravik_link_hover.svg", 171, 77),
    ("license_button.svg", 191, 89),
    ("license_button_pressed.svg", 191, 89),
    ("license_button_hover.svg", 191, 89),
    ("end_user_button_text.svg", 136, 54),
    ("license_button_text.svg", 89, 20),
    ("Brimsolt.svg", 412, 59),
    ("dravik_logo_brimsolt_v2.svg", 302, 90),
    ("icons_v3.svg", 500, 80),
    ("labels_v3.svg", 500, 25),
    ("move_v2.svg", 80, 80),
    ("DIRECTION_v2.svg", 106, 16),
    ("mix_icon.svg", 108, 80),
    ("mix_label.svg", 100, 25),
    ("Frame 7.svg", 122, 25),
    ("100MARK HELP.svg", 202, 339),
    ("PARAM HELP.svg", 604, 220),
    ("DIRECTION HELP.svg", 540, 207),
    ("Mix HELP_v2.svg", 199, 220),
    ("MISC HELP.svg", 210, 294),
]

# PNG files: name, width, height, whether the colour must be neutral grey and opaque.
PNGS = [
    ("backgroundDitherNoise.png", 2130, 1200, True),
    ("dravik_link.png", 171, 77, False),
]

# Dialog texts: name, fewest and most lines. The dialog shows 27 lines without scrolling.
TEXTS = [
    ("end-user-agreement.txt", 60, 100),
    ("third-party-notice.txt", 60, 100),
]
TEXT_COLUMNS = 72

ALLOWED_TAGS = {"svg", "rect", "circle", "path", "defs", "linearGradient", "stop"}
FORBIDDEN_ATTRIBUTES = {"transform", "style", "class", "filter", "mask", "clip-path", "href"}
SVG_NS = "{http://www.w3.org/2000/svg}"
TOLERANCE = 0.5

faults = []


def fault(name, message):
    faults.append("%s: %s" % (name, message))


def embedded_files(cmake_path):
    text = open(cmake_path, encoding="utf-8").read()
    return re.findall(r'"\$\{CMAKE_CURRENT_SOURCE_DIR\}/([^"]+)"', text)


def path_points(d):
    """The end and control points of path data written with absolute M, L, C, Q and Z."""
    tokens = re.findall(r"[A-Za-z]|-?\d*\.?\d+(?:[eE][-+]?\d+)?", d)
    if any(t.isalpha() and t not in "MLCQZ" for t in tokens):
        raise ValueError("path data uses commands other than absolute M, L, C, Q and Z")
    numbers = [float(t) for t in tokens if not t.isalpha()]
    if len(numbers) % 2:
        raise ValueError("odd number of coordinates")
    return list(zip(numbers[0::2], numbers[1::2]))


def element_box(el):
    tag = el.tag[len(SVG_NS):]
    if tag == "rect":
        x, y = float(el.get("x", 0)), float(el.get("y", 0))
        return x, y, x + float(el.get("width")), y + float(el.get("height"))
    if tag == "circle":
        cx, cy, r = float(el.get("cx")), float(el.get("cy")), float(el.get("r"))
        return cx - r, cy - r, cx + r, cy + r
    if tag == "path":
        pts = path_points(el.get("d"))
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        return min(xs), min(ys), max(xs), max(ys)
    return None


def check_svg(res, name, expected):
    path = os.path.join(res, name)
    data = open(path, "rb").read()
    try:
        data.decode("ascii")
    except UnicodeDecodeError:
        fault(name, "not plain ASCII")
    try:
        root = ET.fromstring(data)
    except ET.ParseError as e:
        fault(name, "not well-formed XML (%s)" % e)
        return
    if root.tag != SVG_NS + "svg":
        fault(name, "root element is not an SVG element in the SVG namespace")
        return
    try:
        w, h = int(root.get("width", "")), int(root.get("height", ""))
    except ValueError:
        fault(name, "root width and height are not whole pixels")
        return
    if root.get("viewBox") != "0 0 %d %d" % (w, h):
        fault(name, "view box %r does not span 0 0 %d %d" % (root.get("viewBox"), w, h))
    if expected is not None and (w, h) != expected:
        fault(name, "is %d by %d, the editor expects %d by %d" % (w, h, expected[0], expected[1]))
    ids = set()
    for el in root.iter():
        tag = el.tag[len(SVG_NS):] if el.tag.startswith(SVG_NS) else el.tag
        if tag not in ALLOWED_TAGS:
            fault(name, "holds a <%s> element" % tag)
            continue
        for attr in el.attrib:
            if attr.split("}")[-1] in FORBIDDEN_ATTRIBUTES:
                fault(name, "<%s> carries the attribute %s" % (tag, attr))
        if el.get("id"):
            ids.add(el.get("id"))
        for attr in ("fill", "stroke"):
            value = el.get(attr)
            if value and value.startswith("url(") and value[5:-1] not in ids:
                fault(name, "%s refers to an undefined gradient %s" % (attr, value))
        try:
            box = element_box(el)
        except ValueError as e:
            fault(name, "<%s>: %s" % (tag, e))
            continue
        if box is None:
            continue
        half = float(el.get("stroke-width", 1)) / 2 if el.get("stroke") not in (None, "none") else 0.0
        x0, y0, x1, y1 = box[0] - half, box[1] - half, box[2] + half, box[3] + half
        if x0 < -TOLERANCE or y0 < -TOLERANCE or x1 > w + TOLERANCE or y1 > h + TOLERANCE:
            fault(name, "<%s> reaches (%.1f, %.1f)-(%.1f, %.1f), outside the %d by %d picture"
                  % (tag, x0, y0, x1, y1, w, h))


def png_chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    pos = 8
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        crc, = struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])
        if zlib.crc32(tag + body) & 0xFFFFFFFF != crc:
            raise ValueError("bad CRC in chunk %r" % tag)
        yield tag, body
        pos += 12 + n


def check_pieces(name, table, stream, raw, stride, height):
    """Each listed piece inflates on its own to exactly its rows, and each piece after the
    first starts with a row that needs no row above it."""
    count, = struct.unpack(">I", table[:4])
    if len(table) != 4 + 8 * count or count == 0:
        fault(name, "piece table of %d bytes for %d pieces" % (len(table), count))
        return
    entries = [struct.unpack(">II", table[4 + 8 * i:12 + 8 * i]) for i in range(count)]
    if entries[0][0] != 0:
        fault(name, "first piece starts at row %d" % entries[0][0])
        return
    bounds = entries + [(height, len(stream))]
    for i in range(count):
        (row, offset), (end_row, end_offset) = bounds[i], bounds[i + 1]
        if not (row < end_row and offset < end_offset):
            fault(name, "piece %d is out of order" % i)
            return
        inflater = zlib.decompressobj(-15)
        piece = inflater.decompress(stream[offset:end_offset])
        if piece != raw[row * stride:end_row * stride]:
            fault(name, "piece %d does not inflate on its own to rows %d to %d" % (i, row, end_row - 1))
            return
        if i > 0 and piece[0] > 1:
            fault(name, "piece %d starts with filter type %d" % (i, piece[0]))
            return


def check_png(res, name, width, height, neutral):
    data = open(os.path.join(res, name), "rb").read()
    try:
        chunks = list(png_chunks(data))
    except (ValueError, struct.error) as e:
        fault(name, "truncated or malformed PNG (%s)" % e)
        return
    if not chunks or chunks[0][0] != b"IHDR" or chunks[-1][0] != b"IEND":
        fault(name, "chunks out of order")
        return
    w, h, depth, ctype, comp, filt, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if (w, h, depth, ctype, interlace) != (width, height, 8, 6, 0):
        fault(name, "is %dx%d, depth %d, colour type %d, interlace %d; expected %dx%d 8-bit RGBA"
              % (w, h, depth, ctype, interlace, width, height))
        return
    stream = b"".join(body for tag, body in chunks if tag == b"IDAT")
    raw = zlib.decompress(stream)
    stride = 1 + 4 * w
    if len(raw) != stride * h:
        fault(name, "pixel data has %d bytes, expected %d" % (len(raw), stride * h))
        return
    for tag, body in chunks:
        if tag == PIECE_CHUNK:
            check_pieces(name, body, stream, raw, stride, h)
    if neutral:
        # every row unfiltered, every pixel grey and opaque
        for y in range(h):
            row = raw[y * stride:(y + 1) * stride]
            if row[0] != 0 or row[1::4] != row[2::4] or row[1::4] != row[3::4] or row[4::4].count(255) != w:
                fault(name, "row %d is not opaque neutral grey" % y)
                return
        grey = raw[1::4]
        if len(set(grey[: 4 * w])) < 64:
            fault(name, "hardly any noise in the first rows")


def check_text(res, name, fewest, most):
    data = open(os.path.join(res, name), "rb").read()
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError:
        fault(name, "not plain ASCII")
        return
    if "\r" in text or "\t" in text:
        fault(name, "holds carriage returns or tabs")
    if not text.endswith("\n"):
        fault(name, "does not end with a line end")
    lines = text.split("\n")[:-1]
    if not fewest <= len(lines) <= most:
        fault(name, "has %d lines, expected %d to %d" % (len(lines), fewest, most))
    for i, line in enumerate(lines, 1):
        if len(line) > TEXT_COLUMNS:
            fault(name, "line %d has %d columns, more than %d" % (i, len(line), TEXT_COLUMNS))
        if line != line.rstrip():
            fault(name, "line %d ends in blanks" % i)


def main(argv):
    res = argv[0] if argv else os.path.join(REPO, "resources")
    cmake = os.path.join(REPO, "resources", "CMakeLists.txt")
    embedded = embedded_files(cmake)
    for name in embedded:
        if not os.path.exists(os.path.join(res, name)):
            fault(name, "embedded by resources/CMakeLists.txt but missing")
    shown = {name: (w, h) for name, w, h in SHOWN}
    for name in shown:
        if name not in embedded:
            fault(name, "shown by the editor but not embedded")
    for name in sorted(n for n in embedded if n.endswith(".svg")):
        if os.path.exists(os.path.join(res, name)):
            check_svg(res, name, shown.get(name))
    for name, w, h, neutral in PNGS:
        check_png(res, name, w, h, neutral)
    for name, fewest, most in TEXTS:
        check_text(res, name, fewest, most)
    for line in faults:
        print(line)
    if faults:
        print("%d fault(s) in the assets" % len(faults))
        return 1
    print("assets: %d files checked" % len(embedded))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
