"""The pictures of the Brimsolt editor.

Each function returns one SVG document (artlib.Svg) at the exact pixel size that the
editor expects. Coordinates are in picture pixels. The background artwork is drawn
into a background rendered at twice the editor size; the help pictures and the
button overlays are drawn at half size, so their text is set large.
"""

import math

from artlib import Svg, font, num

WHITE = "#FFFFFF"
ROSE = "#A65858"      # darkest tone of the palette
RED = "#FF4C46"       # value fill
PINK = "#E07E7E"      # lower background
PINK_LIGHT = "#FFB8B8"  # upper background
BLUSH = "#F2AAAA"

LABEL_SIZE = 17.0       # slider labels, in background pixels (twice the editor's)
LABEL_TRACKING = 1.2
LABEL_OPACITY = 0.9
ICON_STROKE = 4.0
ICON_OPACITY = 0.9

HELP_FILL = ROSE
HELP_FILL_OPACITY = 0.98
HELP_TEXT = 22.0        # body text of the help pictures (11 editor pixels)
HELP_HEAD = 24.0        # headings of the help pictures
HELP_LINE = 28.0


def P(*pts):
    """Path data of a polyline."""
    return "M" + "L".join("%s %s" % (num(x), num(y)) for x, y in pts)


def arc_point(cx, cy, r, deg):
    """Point on a circle; 0 degrees at 12 o'clock, clockwise."""
    a = math.radians(deg)
    return cx + r * math.sin(a), cy - r * math.cos(a)


def arc_path(cx, cy, r, deg_from, deg_to):
    """Clockwise circular arc as cubic segments of at most 90 degrees."""
    span = deg_to - deg_from
    steps = max(1, int(math.ceil(abs(span) / 90.0)))
    step = span / steps
    x, y = arc_point(cx, cy, r, deg_from)
    d = ["M%s %s" % (num(x), num(y))]
    k = 4.0 / 3.0 * math.tan(math.radians(step) / 4.0)
    for i in range(steps):
        a0 = math.radians(deg_from + i * step)
        a1 = math.radians(deg_from + (i + 1) * step)
        p0 = (cx + r * math.sin(a0), cy - r * math.cos(a0))
        p3 = (cx + r * math.sin(a1), cy - r * math.cos(a1))
        t0 = (math.cos(a0), math.sin(a0))
        t1 = (math.cos(a1), math.sin(a1))
        p1 = (p0[0] + k * r * t0[0], p0[1] + k * r * t0[1])
        p2 = (p3[0] - k * r * t1[0], p3[1] - k * r * t1[1])
        d.append("C%s %s %s %s %s %s" % tuple(num(v) for v in (p1 + p2 + p3)))
    return "".join(d)


def arrow_head(svg, tip, direction_deg, size, fill=WHITE, opacity=1.0):
    """Filled triangular arrow head with its tip at tip, pointing along direction
    (0 degrees up, clockwise)."""
    a = math.radians(direction_deg)
    ux, uy = math.sin(a), -math.cos(a)
    px, py = -uy, ux
    bx, by = tip[0] - ux * size, tip[1] - uy * size
    w = size * 0.62
    svg.path(P(tip, (bx + px * w, by + py * w), (bx - px * w, by - py * w)) + "Z",
             fill=fill, fill_opacity=opacity)


def arrow(svg, start, end, width=3.0, head=11.0, opacity=0.95):
    """Straight arrow from start to end, head at end."""
    dx, dy = end[0] - start[0], end[1] - start[1]
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    shaft_end = (end[0] - ux * head * 0.8, end[1] - uy * head * 0.8)
    svg.path(P(start, shaft_end), stroke=WHITE, stroke_width=width, stroke_opacity=opacity, cap="round")
    arrow_head(svg, end, math.degrees(math.atan2(ux, -uy)), head, opacity=opacity)


def card(svg, x, y, w, h, pointers=(), pointer_up=True, radius=16.0):
    """Help card: a rounded panel with small triangular pointers on its top edge."""
    svg.rect(x, y, w, h, radius, fill=HELP_FILL, fill_opacity=HELP_FILL_OPACITY,
             stroke=WHITE, stroke_width=2.0, stroke_opacity=0.4)
    for px in pointers:
        svg.path(P((px - 13, y + 1), (px, y - 13), (px + 13, y + 1)) + "Z",
                 fill=HELP_FILL, fill_opacity=HELP_FILL_OPACITY)
        svg.path(P((px - 13, y), (px, y - 13), (px + 13, y)), stroke=WHITE, stroke_width=2.0,
                 stroke_opacity=0.4, join="round")


def tag(svg, cx, baseline, text, size=HELP_TEXT, weight="medium", pad=12.0, icon=None, min_left=0.0):
    """A single line of help text on a small dark pill, centred at cx."""
    f = font(weight)
    width = f.width(text, size)
    icon_w = 0.0 if icon is None else size + 6.0
    total = width + icon_w
    cap = f.cap_height * size / f.upem
    mid = baseline - cap / 2.0
    h = cap + 14.0
    if cx - total / 2 - pad < min_left or cx + total / 2 + pad > svg.width:
        raise SystemExit("help tag %r does not fit its place" % text)
    svg.rect(cx - total / 2 - pad, mid - h / 2, total + 2 * pad, h, h / 2,
             fill=HELP_FILL, fill_opacity=HELP_FILL_OPACITY, stroke=WHITE, stroke_width=2.0,
             stroke_opacity=0.4)
    left = cx - total / 2
    if icon is not None:
        icon(svg, left + size / 2, mid, size / 2)
    svg.text(text, size, left + icon_w, baseline, weight)


def text_lines(svg, lines, x, first_baseline, line=HELP_LINE, size=HELP_TEXT, weight="regular",
               anchor="middle", opacity=1.0):
    for i, text in enumerate(lines):
        if text:
            svg.text(text, size, x, first_baseline + i * line, weight, anchor, fill_opacity=opacity)


def check_width(text, size, weight, limit, tracking=0.0):
    w = font(weight).width(text, size, tracking)
    if w > limit:
        raise SystemExit("text %r is %.1f px wide, more than the %.1f px it has" % (text, w, limit))


# ---------------------------------------------------------------------------
# Background artwork (drawn into the 2x background)


def title():
    s = Svg(412, 59)
    size = 64.0
    baseline = 52.5
    s.text("Brimsolt", size, 3.0, baseline + 2.5, "extrabold", fill=ROSE, fill_opacity=0.22)
    s.text("Brimsolt", size, 1.5, baseline, "extrabold", fill=WHITE)
    x = 1.5 + font("extrabold").width("Brimsolt", size) + 18.0
    s.rect(x, 12.0, 3.0, 38.0, 1.5, fill=WHITE, fill_opacity=0.55)
    s.text("BINAURAL", 18.0, x + 17.0, 29.0, "semibold", tracking=1.8, fill_opacity=0.85)
    s.text("PANNER", 18.0, x + 17.0, 50.0, "semibold", tracking=1.8, fill_opacity=0.85)
    check_width("BINAURAL", 18.0, "semibold", 410.0 - (x + 17.0), 1.8)
    return s


def maker_mark(s, x, y, size, opacity=1.0):
    """The Dravik mark: a D whose bowl is drawn as two sound waves, in a size x size box."""
    k = size / 76.0
    left = x + 12 * k
    cy = y + 38 * k
    r = 30 * k
    bowl = left + 14 * k
    # the letter: a closed D, straight at the back, its bowl a half circle
    d = "M%s %sL%s %s" % (num(left), num(cy - r), num(bowl), num(cy - r))
    d += arc_path(bowl, cy, r, 0, 180)[arc_path(bowl, cy, r, 0, 180).index("C"):]
    d += "L%s %sZ" % (num(left), num(cy + r))
    s.path(d, fill=WHITE, fill_opacity=0.14 * opacity, stroke=WHITE, stroke_width=8 * k,
           stroke_opacity=opacity, join="round")
    # a source at the back of the letter, sending two waves into the bowl
    src = left + 11 * k
    s.circle(src, cy, 5 * k, fill=WHITE, fill_opacity=opacity)
    s.path(arc_path(src, cy, 13 * k, 50, 130), stroke=WHITE, stroke_width=5 * k,
           stroke_opacity=opacity * 0.85, cap="round")
    s.path(arc_path(src, cy, 23 * k, 55, 125), stroke=WHITE, stroke_width=5 * k,
           stroke_opacity=opacity * 0.6, cap="round")


def logo():
    s = Svg(302, 90)
    maker_mark(s, 4.0, 7.0, 76.0)
    s.text("DRAVIK", 36.0, 100.0, 44.0, "extrabold", tracking=5.0)
    s.rect(101.0, 56.0, 194.0, 2.0, 1.0, fill=WHITE, fill_opacity=0.45)
    s.text("Brimsolt", 21.0, 100.5, 82.0, "semibold", tracking=1.0, fill_opacity=0.85)
    check_width("DRAVIK", 36.0, "extrabold", 200.0, 5.0)
    return s


# The icons share one vertical centre (background y 1012) and the labels one baseline
# (background y 1080) across the rows; the offsets below place them inside each picture.
ICON_CY_ICONS = 44.0   # icons_v3 is drawn at y 968
ICON_CY_MOVE = 36.0    # move_v2 at y 976
ICON_CY_MIX = 42.0     # mix_icon at y 970
LABEL_BASE_ROW = 22.0  # labels_v3 at y 1058
LABEL_BASE_DIRECTION = 14.0  # DIRECTION_v2 at y 1066
LABEL_BASE_MIX = 20.0  # mix_label at y 1060

# Slider centres, relative to the rows drawn at background x 210: the sliders stand at
# editor x 97, 197 and 297 and are 66 wide, so their centres lie at 2 * (x + 33) - 210.
ROW_CENTRES = (50.0, 250.0, 450.0)


def icon_stroke(s, d, opacity=ICON_OPACITY, width=ICON_STROKE):
    s.path(d, stroke=WHITE, stroke_width=width, stroke_opacity=opacity, cap="round", join="round")


def icon_latency(s, cx, cy):
    """Stopwatch: the time cue."""
    r = 21.0
    c = cy + 4.0
    s.circle(cx, c, r, fill=WHITE, fill_opacity=0.12, stroke=WHITE, stroke_width=ICON_STROKE,
             stroke_opacity=ICON_OPACITY)
    icon_stroke(s, P((cx, c - r - 1), (cx, c - r - 6)))
    icon_stroke(s, P((cx - 6, c - r - 7), (cx + 6, c - r - 7)))
    tx, ty = arc_point(cx, c, r + 3, 45)
    ux, uy = arc_point(cx, c, r + 7, 45)
    icon_stroke(s, P((tx, ty), (ux, uy)))
    icon_stroke(s, P((cx, c), (cx, c - 13)))
    icon_stroke(s, P((cx, c), (cx + 8.5, c + 5)))
    s.circle(cx, c, 2.6, fill=WHITE, fill_opacity=ICON_OPACITY)


def icon_volume(s, cx, cy):
    """Speaker with waves: the level cue."""
    x0 = cx - 24.0
    body = P((x0, cy - 8), (x0 + 9, cy - 8), (x0 + 21, cy - 19), (x0 + 21, cy + 19), (x0 + 9, cy + 8),
             (x0, cy + 8)) + "Z"
    s.path(body, fill=WHITE, fill_opacity=0.12, stroke=WHITE, stroke_width=ICON_STROKE,
           stroke_opacity=ICON_OPACITY, join="round")
    icon_stroke(s, arc_path(x0 + 23, cy, 11, 50, 130))
    icon_stroke(s, arc_path(x0 + 23, cy, 21, 45, 135), opacity=ICON_OPACITY * 0.75)


def icon_filter(s, cx, cy):
    """Bell curve over a base line: the equaliser depth."""
    base = cy + 17.0
    s.path(P((cx - 28, base + 5), (cx + 28, base + 5)), stroke=WHITE, stroke_width=2.5,
           stroke_opacity=0.55, cap="round")
    d = ("M%s %sC%s %s %s %s %s %sC%s %s %s %s %s %s" % tuple(num(v) for v in (
        cx - 28, base - 4, cx - 12, base - 4, cx - 10, cy - 19, cx, cy - 19,
        cx + 10, cy - 19, cx + 12, base - 4, cx + 28, base - 4)))
    s.path(d + "L%s %sL%s %sZ" % (num(cx + 28), num(base - 4), num(cx - 28), num(base - 4)),
           fill=WHITE, fill_opacity=0.12)
    icon_stroke(s, d)
    s.circle(cx, cy - 19, 4.0, fill=WHITE, fill_opacity=ICON_OPACITY)


def icons_row():
    s = Svg(500, 80)
    icon_latency(s, ROW_CENTRES[0], ICON_CY_ICONS)
    icon_volume(s, ROW_CENTRES[1], ICON_CY_ICONS)
    icon_filter(s, ROW_CENTRES[2], ICON_CY_ICONS)
    return s


def label(s, text, cx, baseline):
    check_width(text, LABEL_SIZE, "semibold", s.width - 2.0, LABEL_TRACKING)
    s.text(text, LABEL_SIZE, cx + LABEL_TRACKING / 2, baseline, "semibold", "middle",
           LABEL_TRACKING, fill_opacity=LABEL_OPACITY)


def labels_row():
    s = Svg(500, 25)
    for text, cx in zip(("LATENCY", "VOLUME", "FILTER"), ROW_CENTRES):
        label(s, text, cx, LABEL_BASE_ROW)
    return s


def head_top_view(s, cx, cy, r, opacity=ICON_OPACITY, width=ICON_STROKE):
    """A head seen from above, nose to the top."""
    s.circle(cx, cy, r, fill=WHITE, fill_opacity=0.18, stroke=WHITE, stroke_width=width,
             stroke_opacity=opacity)
    s.path(P((cx - r * 0.38, cy - r * 0.93), (cx, cy - r * 1.42), (cx + r * 0.38, cy - r * 0.93)),
           stroke=WHITE, stroke_width=width, stroke_opacity=opacity, cap="round", join="round")


def icon_direction(s, cx, cy):
    head_top_view(s, cx, cy + 2, 9.5)
    icon_stroke(s, arc_path(cx, cy + 2, 25, -140, 140 - 14))
    end = arc_point(cx, cy + 2, 25, 140)
    arrow_head(s, end, 140 + 90, 10.0, opacity=ICON_OPACITY)
    start = arc_point(cx, cy + 2, 25, -140)
    arrow_head(s, start, -140 - 90, 10.0, opacity=ICON_OPACITY)


def move_icon():
    s = Svg(80, 80)
    icon_direction(s, 40.0, ICON_CY_MOVE)
    return s


def direction_label():
    s = Svg(106, 16)
    label(s, "DIRECTION", 53.0, LABEL_BASE_DIRECTION)
    return s


def mix_icon():
    s = Svg(108, 80)
    cx, cy, r, d = 50.0, ICON_CY_MIX, 16.5, 10.5
    s.circle(cx + d, cy, r, fill=WHITE, fill_opacity=0.3, stroke=WHITE, stroke_width=ICON_STROKE,
             stroke_opacity=ICON_OPACITY)
    s.circle(cx - d, cy, r, stroke=WHITE, stroke_width=ICON_STROKE, stroke_opacity=ICON_OPACITY)
    return s


def mix_label():
    s = Svg(100, 25)
    label(s, "MIX", 50.0, LABEL_BASE_MIX)
    return s


# The 100 % mark beside the first slider. The picture is drawn at background (68, 430),
# editor (34, 215); a slider's thumb centre at 100 of 150 lies at editor y 224.5,
# that is picture y 19.
MARK_Y = 19.0


def mark_100():
    s = Svg(122, 25)
    size = 16.0
    f = font("semibold")
    cap = f.cap_height * size / f.upem
    # the round figures overshoot the baseline a little: keep them inside the picture
    s.text("100%", size, 56.0, MARK_Y + cap / 2 - 0.6, "semibold", "end", fill_opacity=0.85)
    s.path(P((64.0, MARK_Y), (108.0, MARK_Y)), stroke=WHITE, stroke_width=2.5, stroke_opacity=0.7,
           cap="round")
    arrow_head(s, (120.0, MARK_Y), 90, 10.0, opacity=0.7)
    return s


# ---------------------------------------------------------------------------
# Buttons (fitted into their button; the frame rectangle makes the whole picture count)


def info_button(kind, hover):
    s = Svg(67, 66)
    cx, cy, r = 33.5, 33.0, 28.5
    s.circle(cx, cy, r, fill=WHITE, fill_opacity=0.34 if hover else 0.14, stroke=WHITE,
             stroke_width=3.5, stroke_opacity=1.0 if hover else 0.8)
    o = 1.0 if hover else 0.92
    if kind == "i":
        s.circle(cx, cy - 12.5, 3.6, fill=WHITE, fill_opacity=o)
        s.rect(cx - 2.9, cy - 4.5, 5.8, 21.0, 2.9, fill=WHITE, fill_opacity=o)
    else:
        k = 9.5
        s.path(P((cx - k, cy - k), (cx + k, cy + k)) + P((cx + k, cy - k), (cx - k, cy + k)),
               stroke=WHITE, stroke_width=5.0, stroke_opacity=o, cap="round")
    return s


def pill_button(width, height, margin_x, margin_y, state):
    """Rounded pill; state is normal, hover or pressed."""
    s = Svg(width, height)
    fill, fill_o, stroke_o = {
        "normal": (WHITE, 0.14, 0.78),
        "hover": (WHITE, 0.32, 1.0),
        "pressed": (ROSE, 0.55, 0.95),
    }[state]
    h = height - 2 * margin_y
    s.rect(margin_x, margin_y, width - 2 * margin_x, h, h / 2, fill=fill, fill_opacity=fill_o,
           stroke=WHITE, stroke_width=3.5, stroke_opacity=stroke_o)
    return s


def external_arrow(s, x, y, size, opacity):
    """A small arrow leaving a corner box: opens in the browser."""
    k = size / 18.0
    s.path(P((x + 8 * k, y + 2 * k), (x + 2 * k, y + 2 * k), (x + 2 * k, y + 16 * k), (x + 16 * k, y + 16 * k),
             (x + 16 * k, y + 10 * k)), stroke=WHITE, stroke_width=2.6 * k, stroke_opacity=opacity,
           cap="round", join="round")
    s.path(P((x + 8 * k, y + 10 * k), (x + 17 * k, y + 1 * k)), stroke=WHITE, stroke_width=2.6 * k,
           stroke_opacity=opacity, cap="round")
    s.path(P((x + 11 * k, y + 1 * k), (x + 17 * k, y + 1 * k), (x + 17 * k, y + 7 * k)), stroke=WHITE,
           stroke_width=2.6 * k, stroke_opacity=opacity, cap="round", join="round")


def link_button(state, text="DRAVIK", arrow_icon=True, size=23.0):
    s = pill_button(171, 77, 3.0, 3.0, state)
    tracking = 2.6
    f = font("bold")
    tw = f.width(text, size, tracking)
    icon = 17.0 if arrow_icon else 0.0
    gap = 10.0 if arrow_icon else 0.0
    left = (171 - (tw + gap + icon)) / 2
    cap = f.cap_height * size / f.upem
    base = 38.5 + cap / 2
    s.text(text, size, left, base, "bold", tracking=tracking)
    if arrow_icon:
        external_arrow(s, left + tw + gap, base - cap + (cap - icon) / 2, icon, 0.95)
    check_width(text, size, "bold", 171 - 2 * 34, tracking)
    return s


def licence_button(state):
    return pill_button(191, 89, 4.0, 10.0, state)


def end_user_text():
    """Overlay of the end-user agreement button (drawn at half size, centred)."""
    s = Svg(136, 54)
    size = 25.0
    f = font("semibold")
    check_width("agreement", size, "semibold", 135.0)
    s.text("End-user", size, 68.0, 20.0, "semibold", "middle")
    s.text("agreement", size, 68.0, 47.0, "semibold", "middle")
    return s


def licences_text():
    """Overlay of the notices button; its text has the same size on screen as the
    end-user agreement overlay (that one is shrunk more to fit its button)."""
    s = Svg(89, 20)
    size = 15.8
    f = font("semibold")
    cap = f.cap_height * size / f.upem
    s.text("Licences", size, 44.5, 10.0 + cap / 2, "semibold", "middle")
    return s


# ---------------------------------------------------------------------------
# Help pictures (drawn at half size over the editor in information mode)


def help_mark():
    """Explains the 100 % mark. Drawn at editor (15, 206): the mark picture lies at
    picture x 38 to 160, its line at y 37."""
    s = Svg(202, 339)
    # bracket around the mark's text, arrow from the card up to it
    arrow(s, (70.0, 96.0), (70.0, 56.0))
    top = 100.0
    card(s, 2.0, top, 196.0, 236.0)
    s.text("100 % mark", HELP_HEAD, 100.0, top + 38.0, "semibold", "middle")
    body = ["Each cue as", "measured on", "a dummy head.", "0 % = off,", "150 % = more."]
    for t in body:
        check_width(t, HELP_TEXT, "regular", 180.0)
    text_lines(s, body, 100.0, top + 72.0)
    return s


def help_params():
    """Explains the three cue sliders. Drawn at editor (79, 480); the sliders' centres
    lie at picture x 102, 302 and 502."""
    s = Svg(604, 220)
    top = 16.0
    centres = (102.0, 302.0, 502.0)
    card(s, 2.0, top, 600.0, 202.0, pointers=centres)
    heads = ("Time cue", "Level cue", "EQ depth")
    subs = ("ear delay", "ear level", "ear equaliser")
    for cx, h, t in zip(centres, heads, subs):
        check_width(h, HELP_HEAD, "semibold", 188.0)
        s.text(h, HELP_HEAD, cx, top + 36.0, "semibold", "middle")
        s.text(t, HELP_TEXT, cx, top + 63.0, "regular", "middle", fill_opacity=0.85)
    # bracket joining the three columns
    y = top + 80.0
    s.path(P((centres[0], y), (centres[0], y + 10), (centres[2], y + 10), (centres[2], y)),
           stroke=WHITE, stroke_width=2.5, stroke_opacity=0.8, cap="round", join="round")
    s.path(P((centres[1], y), (centres[1], y + 20)), stroke=WHITE, stroke_width=2.5,
           stroke_opacity=0.8, cap="round")
    lines = ["All three in percent:", "100 % = the measured amount,", "0 % = off, 150 % = stronger."]
    for t in lines:
        check_width(t, HELP_TEXT, "regular", 560.0)
    s.text(lines[0], HELP_TEXT, 302.0, top + 127.0, "semibold", "middle")
    text_lines(s, lines[1:], 302.0, top + 155.0)
    return s


def help_direction():
    """Explains the direction knob. Drawn at editor (499, 487); the knob's centre lies
    at picture x 269."""
    s = Svg(540, 207)
    top = 16.0
    cx = 269.0
    card(s, 2.0, top, 536.0, 189.0, pointers=(cx,))
    # compass of the directions around a head seen from above
    cy, r = top + 86.0, 34.0
    s.circle(cx, cy, r, stroke=WHITE, stroke_width=2.0, stroke_opacity=0.45)
    head_top_view(s, cx, cy, 10.0, opacity=0.95, width=3.0)
    for deg in (0, 90, -90, 180):
        inner = arc_point(cx, cy, 19.0, deg)
        tip = arc_point(cx, cy, r + 2.0, deg)
        arrow(s, inner, tip, width=2.5, head=9.0)
    f = font("semibold")
    cap = f.cap_height * HELP_TEXT / f.upem

    def labelled(x, base, number, words, anchor):
        nw = font("semibold").width(number, HELP_TEXT)
        ww = font("regular").width(" " + words, HELP_TEXT)
        if anchor == "middle":
            x0 = x - (nw + ww) / 2
        elif anchor == "end":
            x0 = x - (nw + ww)
        else:
            x0 = x
        s.text(number, HELP_TEXT, x0, base, "semibold")
        s.text(" " + words, HELP_TEXT, x0 + nw, base, "regular")

    labelled(cx, cy - r - 12.0, "0\u00b0", "straight ahead", "middle")
    labelled(cx, cy + r + 12.0 + cap, "180\u00b0", "behind", "middle")
    labelled(cx + r + 14.0, cy + cap / 2, "90\u00b0", "to the right", "start")
    labelled(cx - r - 14.0, cy + cap / 2, "-90\u00b0", "to the left", "end")
    # the two ways of handling it, in the lower corners
    text_lines(s, ["Drag round:", "it has no end."], 22.0, top + 142.0, anchor="start")
    text_lines(s, ["Double-click", "resets to 0\u00b0."], 518.0, top + 142.0, anchor="end")
    s.text("Direction", HELP_HEAD, 22.0, top + 34.0, "semibold")
    s.text("of the sound", HELP_TEXT, 22.0, top + 62.0, "regular", fill_opacity=0.85)
    return s


def help_mix():
    """Explains the mix slider. Drawn at editor (885, 477); the slider's centre lies at
    picture x 100."""
    s = Svg(199, 220)
    top = 16.0
    card(s, 2.0, top, 195.0, 202.0, pointers=(100.0,))
    s.text("Mix", HELP_HEAD, 100.0, top + 36.0, "semibold", "middle")
    s.text("dry / wet", HELP_TEXT, 100.0, top + 63.0, "regular", "middle", fill_opacity=0.85)
    lines = ["0 % = dry", "100 % = wet", "between:", "a blend"]
    for t in lines:
        check_width(t, HELP_TEXT, "regular", 175.0)
    text_lines(s, lines, 100.0, top + 103.0)
    return s


def small_info_icon(s, cx, cy, r):
    s.circle(cx, cy, r - 1.0, stroke=WHITE, stroke_width=2.2)
    s.circle(cx, cy - r * 0.42, r * 0.13, fill=WHITE)
    s.rect(cx - r * 0.1, cy - r * 0.16, r * 0.2, r * 0.62, r * 0.1, fill=WHITE)


def help_misc():
    """Explains the buttons on the right. Drawn at editor (949, 94): the link button
    covers picture y 36 to 114, the licence buttons y 118 to 180 and 206 to 268."""
    s = Svg(210, 294)
    # The mix slider's thumb reaches picture x 25 at the top of its travel: keep clear of it.
    tag(s, 110.0, 26.0, "Maker's site", min_left=28.0)
    tag(s, 99.0, 201.0, "Licence texts")
    tag(s, 99.0, 286.0, "help on / off", icon=small_info_icon)
    return s


# ---------------------------------------------------------------------------
# Pictures that the editor does not show; they keep simple content of their own.


def simple_label(width, height, text):
    s = Svg(width, height)
    size = min(LABEL_SIZE, height * 0.9)
    f = font("semibold")
    cap = f.cap_height * size / f.upem
    s.text(text, size, width / 2.0, (height + cap) / 2.0, "semibold", "middle", LABEL_TRACKING,
           fill_opacity=LABEL_OPACITY)
    return s


def menu_icon():
    s = Svg(40, 40)
    for y in (12.0, 20.0, 28.0):
        s.path(P((10.0, y), (30.0, y)), stroke=WHITE, stroke_width=3.0, stroke_opacity=0.9, cap="round")
    return s


def volume_icon():
    s = Svg(80, 80)
    icon_volume(s, 40.0, 40.0)
    return s


def icons_plain():
    s = Svg(500, 80)
    icon_latency(s, ROW_CENTRES[0], 40.0)
    icon_volume(s, ROW_CENTRES[1], 40.0)
    icon_filter(s, ROW_CENTRES[2], 40.0)
    return s


def maker_logo_only():
    s = Svg(90, 90)
    maker_mark(s, 7.0, 7.0, 76.0)
    return s


def logo_first():
    s = Svg(302, 90)
    maker_mark(s, 4.0, 7.0, 76.0)
    s.text("DRAVIK", 36.0, 100.0, 58.0, "extrabold", tracking=5.0)
    return s


# File name -> builder, for every picture of the editor's resources.
PICTURES = {
    # shown by the editor
    "Brimsolt.svg": title,
    "dravik_logo_brimsolt_v2.svg": logo,
    "icons_v3.svg": icons_row,
    "labels_v3.svg": labels_row,
    "move_v2.svg": move_icon,
    "DIRECTION_v2.svg": direction_label,
    "mix_icon.svg": mix_icon,
    "mix_label.svg": mix_label,
    "Frame 7.svg": mark_100,
    "INFO ON.svg": lambda: info_button("i", False),
    "INFO ON HOVER.svg": lambda: info_button("i", True),
    "INFO OFF.svg": lambda: info_button("x", False),
    "INFO OFF HOVER.svg": lambda: info_button("x", True),
    "dravik_link.svg": lambda: link_button("normal"),
    "dravik_link_hover.svg": lambda: link_button("hover"),
    "license_button.svg": lambda: licence_button("normal"),
    "license_button_hover.svg": lambda: licence_button("hover"),
    "license_button_pressed.svg": lambda: licence_button("pressed"),
    "end_user_button_text.svg": end_user_text,
    "license_button_text.svg": licences_text,
    "100MARK HELP.svg": help_mark,
    "PARAM HELP.svg": help_params,
    "DIRECTION HELP.svg": help_direction,
    "Mix HELP_v2.svg": help_mix,
    "MISC HELP.svg": help_misc,
    # kept in the resources, not shown
    "DIRECTION.svg": lambda: simple_label(106, 16, "DIRECTION"),
    "Mix HELP.svg": help_mix,
    "Volume.svg": volume_icon,
    "icons.svg": icons_plain,
    "icons_v2.svg": icons_plain,
    "labels.svg": labels_row,
    "labels_v2.svg": labels_row,
    "license_link_button.svg": lambda: link_button("normal", "LICENCES", False, 16.0),
    "license_link_button_hover.svg": lambda: link_button("hover", "LICENCES", False, 16.0),
    "license_link_button_clipboard.svg": lambda: link_button("pressed", "COPIED", False, 20.0),
    "menu.svg": menu_icon,
    "move.svg": move_icon,
    "dravik_link_button.svg": lambda: link_button("normal"),
    "dravik_link_button_hover.svg": lambda: link_button("hover"),
    "dravik_link_button_clipboard.svg": lambda: link_button("pressed", "COPIED", False, 20.0),
    "dravik_link_button_clipboard-1.svg": lambda: link_button("normal", "COPIED", False, 20.0),
    "dravik_logo.svg": maker_logo_only,
    "dravik_logo_brimsolt.svg": logo_first,
    "version_number.svg": lambda: simple_label(80, 20, "v1.0.5"),
    "version_number_v0.0.3.svg": lambda: simple_label(80, 20, "v0.0.3"),
}
