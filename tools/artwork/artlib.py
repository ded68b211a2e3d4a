"""Building blocks of the artwork generator: outlined text, SVG documents, PNG files.

Everything here is deterministic: numbers are written with a fixed number of
decimals, element and attribute order is fixed, and no time stamps, random
state or platform fonts are involved.
"""

import os
import struct
import zlib

from fontTools.pens.recordingPen import RecordingPen
from fontTools.ttLib import TTFont

FONT_DIR = "/usr/share/fonts/opentype/inter"
FONT_FILES = {
    "regular": "Inter-Regular.otf",
    "medium": "Inter-Medium.otf",
    "semibold": "Inter-SemiBold.otf",
    "bold": "Inter-Bold.otf",
    "extrabold": "Inter-ExtraBold.otf",
}


def num(v):
    """A coordinate with at most two decimals, without trailing zeros."""
    s = "%.2f" % v
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    if s in ("-0", ""):
        s = "0"
    return s


# ---------------------------------------------------------------------------
# Fonts and outlined text


class Font:
    def __init__(self, path):
        self.path = path
        self.tt = TTFont(path)
        self.upem = self.tt["head"].unitsPerEm
        self.cmap = self.tt.getBestCmap()
        self.glyphs = self.tt.getGlyphSet()
        self.hmtx = self.tt["hmtx"]
        self.cap_height = self.tt["OS/2"].sCapHeight
        self.x_height = self.tt["OS/2"].sxHeight
        self.descender = self.tt["hhea"].descent
        self._outline_cache = {}
        self._pairs = {}
        self._class_subtables = []
        self._read_kerning()

    def _read_kerning(self):
        if "GPOS" not in self.tt:
            return
        table = self.tt["GPOS"].table
        lookups = set()
        for rec in table.FeatureList.FeatureRecord:
            if rec.FeatureTag == "kern":
                lookups.update(rec.Feature.LookupListIndex)
        for index in sorted(lookups):
            lookup = table.LookupList.Lookup[index]
            for sub in lookup.SubTable:
                if lookup.LookupType == 9:
                    sub = sub.ExtSubTable
                if getattr(sub, "LookupType", 2) != 2 and lookup.LookupType != 9:
                    continue
                if sub.Format == 1:
                    for first, pairset in zip(sub.Coverage.glyphs, sub.PairSet):
                        for rec in pairset.PairValueRecord:
                            key = (first, rec.SecondGlyph)
                            if key not in self._pairs:
                                v = rec.Value1
                                self._pairs[key] = getattr(v, "XAdvance", 0) or 0 if v else 0
                elif sub.Format == 2:
                    self._class_subtables.append(sub)

    def kern(self, left, right):
        key = (left, right)
        if key in self._pairs:
            return self._pairs[key]
        for sub in self._class_subtables:
            if left not in sub.Coverage.glyphs:
                continue
            c1 = sub.ClassDef1.classDefs.get(left, 0)
            c2 = sub.ClassDef2.classDefs.get(right, 0)
            rec = sub.Class1Record[c1].Class2Record[c2]
            v = rec.Value1
            return (getattr(v, "XAdvance", 0) or 0) if v else 0
        return 0

    def glyph_name(self, ch):
        name = self.cmap.get(ord(ch))
        if name is None:
            raise ValueError("the font has no glyph for %r" % ch)
        return name

    def outline(self, name):
        if name not in self._outline_cache:
            pen = RecordingPen()
            self.glyphs[name].draw(pen)
            self._outline_cache[name] = pen.value
        return self._outline_cache[name]

    def layout(self, text, size, tracking=0.0):
        """Glyph names with pen positions (in pixels, from 0) and the total advance."""
        scale = size / self.upem
        x = 0.0
        placed = []
        prev = None
        names = [self.glyph_name(ch) for ch in text]
        for i, name in enumerate(names):
            if prev is not None:
                x += self.kern(prev, name) * scale
            placed.append((name, x))
            x += self.hmtx[name][0] * scale
            if i + 1 < len(names):
                x += tracking
            prev = name
        return placed, x

    def width(self, text, size, tracking=0.0):
        return self.layout(text, size, tracking)[1]

    def path_data(self, text, size, x, baseline, anchor="start", tracking=0.0):
        """SVG path data of the text outlined at the given size; x is the left, centre or
        right end of the advance according to anchor."""
        placed, advance = self.layout(text, size, tracking)
        if anchor == "middle":
            x -= advance / 2.0
        elif anchor == "end":
            x -= advance
        scale = size / self.upem
        out = []
        for name, pen_x in placed:
            ox = x + pen_x
            for op, pts in self.outline(name):
                pts = ["%s %s" % (num(ox + px * scale), num(baseline - py * scale)) for px, py in pts]
                if op == "moveTo":
                    out.append("M" + pts[0])
                elif op == "lineTo":
                    out.append("L" + pts[0])
                elif op == "curveTo":
                    out.append("C" + " ".join(pts))
                elif op == "qCurveTo":
                    out.append("Q" + " ".join(pts))
                elif op in ("closePath", "endPath"):
                    out.append("Z")
                else:
                    raise ValueError("unexpected outline operation " + op)
        return "".join(out)

    def size_for_cap_height(self, cap_px):
        return cap_px * self.upem / self.cap_height


_fonts = {}


def font(weight):
    if weight not in _fonts:
        path = os.path.join(FONT_DIR, FONT_FILES[weight])
        if not os.path.exists(path):
            raise SystemExit("missing font %s (Debian package fonts-inter)" % path)
        _fonts[weight] = Font(path)
    return _fonts[weight]


# ---------------------------------------------------------------------------
# SVG documents


def _attrs(attrs):
    parts = []
    for key, value in attrs:
        if value is None:
            continue
        if isinstance(value, float):
            value = num(value)
        parts.append('%s="%s"' % (key, value))
    return " ".join(parts)


class Svg:
    """A flat SVG document: a frame rectangle that fixes the drawable bounds to the
    whole picture, optional gradient definitions and a list of shapes."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.defs = []
        self.items = []

    def _add(self, tag, attrs):
        self.items.append("<%s %s/>" % (tag, _attrs(attrs)))

    def linear_gradient(self, gid, x1, y1, x2, y2, stops):
        body = "".join(
            '<stop offset="%s" stop-color="%s"%s/>'
            % (num(o), c, "" if a >= 1 else ' stop-opacity="%s"' % num(a))
            for o, c, a in stops
        )
        self.defs.append(
            '<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
            % (gid, num(x1), num(y1), num(x2), num(y2), body)
        )
        return "url(#%s)" % gid

    @staticmethod
    def _paint(fill, fill_opacity, stroke, stroke_width, stroke_opacity, cap, join):
        return [
            ("fill", fill or "none"),
            ("fill-opacity", num(fill_opacity) if fill and fill_opacity < 1 else None),
            ("stroke", stroke),
            ("stroke-width", num(stroke_width) if stroke else None),
            ("stroke-opacity", num(stroke_opacity) if stroke and stroke_opacity < 1 else None),
            ("stroke-linecap", cap if stroke and cap else None),
            ("stroke-linejoin", join if stroke and join else None),
        ]

    def path(self, d, fill=None, fill_opacity=1.0, stroke=None, stroke_width=1.0,
             stroke_opacity=1.0, cap=None, join=None, evenodd=False):
        attrs = [("d", d)]
        if evenodd:
            attrs.append(("fill-rule", "evenodd"))
        self._add("path", attrs + self._paint(fill, fill_opacity, stroke, stroke_width, stroke_opacity, cap, join))

    def rect(self, x, y, w, h, r=0.0, **paint):
        attrs = [("x", num(x)), ("y", num(y)), ("width", num(w)), ("height", num(h))]
        if r > 0:
            attrs += [("rx", num(r)), ("ry", num(r))]
        self._add("rect", attrs + self._paint(paint.get("fill"), paint.get("fill_opacity", 1.0),
                                             paint.get("stroke"), paint.get("stroke_width", 1.0),
                                             paint.get("stroke_opacity", 1.0), paint.get("cap"),
                                             paint.get("join")))

    def circle(self, cx, cy, r, **paint):
        attrs = [("cx", num(cx)), ("cy", num(cy)), ("r", num(r))]
        self._add("circle", attrs + self._paint(paint.get("fill"), paint.get("fill_opacity", 1.0),
                                               paint.get("stroke"), paint.get("stroke_width", 1.0),
                                               paint.get("stroke_opacity", 1.0), paint.get("cap"),
                                               paint.get("join")))

    def text(self, text, size, x, baseline, weight="medium", anchor="start", tracking=0.0,
             fill="#FFFFFF", fill_opacity=1.0):
        d = font(weight).path_data(text, size, x, baseline, anchor, tracking)
        if d:
            self.path(d, fill=fill, fill_opacity=fill_opacity)

    def to_bytes(self):
        head = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
                % (self.width, self.height, self.width, self.height))
        frame = '<rect width="%d" height="%d" fill="none"/>' % (self.width, self.height)
        parts = [head, "\n", frame, "\n"]
        if self.defs:
            parts += ["<defs>", "".join(self.defs), "</defs>\n"]
        for item in self.items:
            parts += [item, "\n"]
        parts.append("</svg>\n")
        return "".join(parts).encode("ascii")


# ---------------------------------------------------------------------------
# PNG files


# A private ancillary chunk (unsafe to copy: it describes the compressed pixel data) that lists
# where the pixel data may be inflated independently: the count of pieces, then for each piece
# its first row and the offset of its first byte in the zlib stream (the IDAT data joined),
# all big-endian 32-bit. At each piece's start the stream was fully flushed, so the inflater
# needs nothing from before it, and the piece's first row is unfiltered (filter type 0).
PIECE_CHUNK = b"zfLS"


def png_chunk(tag, data):
    crc = zlib.crc32(tag + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", crc)


def png_rgba(width, height, rows, piece_rows=None):
    """An 8-bit RGBA PNG from height byte rows of width*4 bytes each (filter type 0).
    With piece_rows the pixel data is written in pieces of that many rows that can be
    inflated independently, listed in a PIECE_CHUNK before the pixel data."""
    raw_rows = [b"\x00" + row for row in rows]
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    if piece_rows is None:
        pieces = b""
        stream = zlib.compress(b"".join(raw_rows), 9)
    else:
        table, stream = piecewise_stream(raw_rows, piece_rows)
        pieces = png_chunk(PIECE_CHUNK, table)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + pieces
            + png_chunk(b"IDAT", stream) + png_chunk(b"IEND", b""))


def piecewise_stream(raw_rows, piece_rows):
    """One zlib stream at level 9, fully flushed before each piece of piece_rows rows, and
    the table of the pieces' first rows and stream offsets."""
    compressor = zlib.compressobj(9)
    out = []
    size = 0
    entries = []
    for first in range(0, len(raw_rows), piece_rows):
        if first > 0:
            block = compressor.flush(zlib.Z_FULL_FLUSH)
            out.append(block)
            size += len(block)
        # The first piece starts after the two bytes of the zlib header.
        entries.append((first, size if first > 0 else 2))
        block = compressor.compress(b"".join(raw_rows[first:first + piece_rows]))
        out.append(block)
        size += len(block)
    out.append(compressor.flush(zlib.Z_FINISH))
    table = struct.pack(">I", len(entries)) + b"".join(struct.pack(">II", row, offset) for row, offset in entries)
    return table, b"".join(out)
