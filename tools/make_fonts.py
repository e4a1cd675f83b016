#!/usr/bin/python3
"""Builds the module's display faces from free faces of Debian packages.

Run by the build (resources/EmbeddedFonts.cmake) with Debian's python3 and
python3-fonttools:

    make_fonts.py FONT_FOLDER OUTPUT_FOLDER

FONT_FOLDER is where the packages install their TrueType files
(/usr/share/fonts/truetype). Every face is cut down to the characters an
8-bit Windows-1252 text can name, reshaped (scaled, narrowed), given the
glyphs the screens draw for their special characters, renamed to the face
name the renderers ask for, and written with fixed timestamps: the same
source files give the same bytes. resources/fonts/README.md says what each
face is made from.
"""

import hashlib
import math
import os
import sys
from dataclasses import dataclass, field

try:
    from fontTools import subset
    from fontTools.pens.recordingPen import DecomposingRecordingPen
    from fontTools.pens.transformPen import TransformPen
    from fontTools.pens.ttGlyphPen import TTGlyphPen
    from fontTools.ttLib import TTFont, TTLibError
except ImportError as missing:
    sys.exit("make_fonts.py: %s: run tools/install-deps (python3-fonttools)" % missing)

VERSION = "Version 1.000"
MODIFIED = (" Modified for the kvz27 cockpit displays: cut down, glyphs narrowed or added,"
            " renamed.")
VENDOR = "KVZ "
# A fixed creation and modification time (2026-01-01, in seconds since 1904)
# in place of the time of the build, so that a build gives the same bytes.
TIMESTAMP = 3850070400

# Every character an 8-bit text of the renderers can name (the platform reads
# their bytes as Windows-1252), besides the few the screens ask for by code.
CP1252 = sorted({ord(bytes([b]).decode("cp1252")) for b in range(0x20, 0x100)
                 if b not in (0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D)})


# ---------------------------------------------------------------------------
# Shapes of the special glyphs, as polygons in em units (y up, the baseline
# at 0). Outer contours run clockwise and holes counter-clockwise, as
# TrueType's non-zero fill wants them.

def area(points):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1])) / 2


def oriented(points, clockwise=True):
    points = list(points)
    if (area(points) < 0) != clockwise:
        points.reverse()
    return points


def rect(x0, y0, x1, y1, clockwise=True):
    return oriented([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], clockwise)


def frame(x0, y0, x1, y1, stroke):
    return [rect(x0, y0, x1, y1), rect(x0 + stroke, y0 + stroke, x1 - stroke, y1 - stroke, False)]


def ring(cx, cy, outer, inner, steps=24):
    def circle(r, clockwise):
        return oriented([(cx + r * math.cos(2 * math.pi * i / steps), cy + r * math.sin(2 * math.pi * i / steps))
                         for i in range(steps)], clockwise)
    return [circle(outer, True), circle(inner, False)]


def clip_to_box(points, x0, y0, x1, y1):
    """Sutherland-Hodgman: a convex polygon cut to a box."""
    def cut(poly, inside, cross):
        out = []
        for i, p in enumerate(poly):
            q = poly[i - 1]
            if inside(p):
                if not inside(q):
                    out.append(cross(q, p))
                out.append(p)
            elif inside(q):
                out.append(cross(q, p))
        return out

    def at_x(x):
        return lambda p, q: (x, p[1] + (q[1] - p[1]) * (x - p[0]) / (q[0] - p[0]))

    def at_y(y):
        return lambda p, q: (p[0] + (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1]), y)

    poly = list(points)
    for inside, cross in ((lambda p: p[0] >= x0, at_x(x0)), (lambda p: p[0] <= x1, at_x(x1)),
                          (lambda p: p[1] >= y0, at_y(y0)), (lambda p: p[1] <= y1, at_y(y1))):
        if not poly:
            break
        poly = cut(poly, inside, cross)
    return poly


def arrow(x0, x1, mid_y, shaft, head_length, head_height, pointing_right):
    """A horizontal arrow from x0 to x1: a shaft and a filled head."""
    half_shaft, half_head = shaft / 2, head_height / 2
    if pointing_right:
        neck = x1 - head_length
        points = [(x0, mid_y - half_shaft), (neck, mid_y - half_shaft), (neck, mid_y - half_head), (x1, mid_y),
                  (neck, mid_y + half_head), (neck, mid_y + half_shaft), (x0, mid_y + half_shaft)]
    else:
        neck = x0 + head_length
        points = [(x1, mid_y - half_shaft), (neck, mid_y - half_shaft), (neck, mid_y - half_head), (x0, mid_y),
                  (neck, mid_y + half_head), (neck, mid_y + half_shaft), (x1, mid_y + half_shaft)]
    return [oriented(points)]


def hatched_blank(x0, x1, top, stroke, pitch):
    """A digit's place filled with a frame and diagonal hatching: the drum
    position that shows no digit."""
    contours = frame(x0, 0, x1, top, stroke)
    band = pitch / 2
    start = x0 - top
    while start < x1:
        band_poly = [(start, 0), (start + band, 0), (start + band + top, top), (start + top, top)]
        cut = clip_to_box(band_poly, x0, 0, x1, top)
        if len(cut) >= 3 and abs(area(cut)) > 1e-6:
            contours.append(oriented(cut))
        start += pitch
    return contours


@dataclass
class Metrics:
    """What a special glyph is drawn to fit, in em units."""
    advance: float      # the cell the glyph fills
    cap_height: float
    stem: float         # a stem of the face's letters
    font: object        # the face being made, for a shape built on one of its letters


@dataclass
class Shape:
    advance: float                  # em
    contours: list                  # polygons in em
    letter: str = ""                # a letter of the face drawn in as well,
    letter_transform: tuple = ()    # by this (sx, sy, dx, dy), in em


def left_arrow(m):
    return Shape(m.advance, arrow(0.06 * m.advance, 0.94 * m.advance, m.cap_height * 0.5, m.stem,
                                  0.4 * m.advance, 0.7 * m.cap_height, False))


def right_arrow(m):
    return Shape(m.advance, arrow(0.06 * m.advance, 0.94 * m.advance, m.cap_height * 0.5, m.stem,
                                  0.4 * m.advance, 0.7 * m.cap_height, True))


def hatched(m):
    return Shape(m.advance, hatched_blank(0.06 * m.advance, 0.94 * m.advance, m.cap_height, 0.7 * m.stem,
                                          0.22 * m.advance))


def at_or_above(m):
    """A bar on the baseline with a wedge pointing up from it."""
    x0, x1 = 0.1 * m.advance, 0.9 * m.advance
    bar = rect(x0, 0, x1, m.stem)
    wedge = oriented([(x0, m.stem * 2), (x1, m.stem * 2), ((x0 + x1) / 2, m.cap_height)])
    return Shape(m.advance, [bar, wedge])


def at_or_below(m):
    """A bar at cap height with a wedge pointing down from it."""
    x0, x1 = 0.1 * m.advance, 0.9 * m.advance
    bar = rect(x0, m.cap_height - m.stem, x1, m.cap_height)
    wedge = oriented([(x0, m.cap_height - m.stem * 2), (x1, m.cap_height - m.stem * 2), ((x0 + x1) / 2, 0)])
    return Shape(m.advance, [bar, wedge])


def boxed_m(m):
    """The face's own M, shrunk into a frame a cell wide."""
    stroke = 0.7 * m.stem
    x0, x1, y0, y1 = 0.03 * m.advance, 0.97 * m.advance, -0.08 * m.cap_height, 1.08 * m.cap_height
    m_advance = m.font["hmtx"][m.font.getBestCmap()[ord("M")]][0] / m.font["head"].unitsPerEm
    sx = (x1 - x0 - 2 * stroke) * 0.8 / m_advance
    sy = (y1 - y0 - 2 * stroke) * 0.75 / m.cap_height
    dx = (x0 + x1) / 2 - sx * m_advance / 2
    dy = (y0 + y1) / 2 - sy * m.cap_height / 2
    return Shape(m.advance, frame(x0, y0, x1, y1, stroke), "M", (sx, sy, dx, dy))


def roman_one(m):
    """The numeral I of "AIII": a stem with bars at its foot and head."""
    advance = 0.42 * m.cap_height
    centre, bar_half = advance / 2, 0.36 * m.cap_height / 2
    bar = 0.8 * m.stem
    return Shape(advance, [rect(centre - m.stem / 2, bar * 0.5, centre + m.stem / 2, m.cap_height - bar * 0.5),
                           rect(centre - bar_half, 0, centre + bar_half, bar),
                           rect(centre - bar_half, m.cap_height - bar, centre + bar_half, m.cap_height)])


def edit_mark(m):
    """A filled triangle pointing right at the value being keyed in."""
    x0, x1 = 0.12 * m.advance, 0.88 * m.advance
    return Shape(m.advance, [oriented([(x0, 0.1 * m.cap_height), (x1, 0.5 * m.cap_height),
                                       (x0, 0.9 * m.cap_height)])])


def degree(m):
    outer = 0.17 * m.cap_height
    inner = outer - 0.8 * m.stem
    advance = 2 * outer + 0.2 * m.cap_height
    return Shape(advance, ring(advance / 2, m.cap_height - outer, outer, inner))


def inset(points, distance):
    """A convex polygon with every side moved inwards by distance."""
    points = oriented(points)
    lines = []
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        length = math.hypot(x1 - x0, y1 - y0)
        # Clockwise in y-up coordinates: the inside lies to the right.
        nx, ny = (y1 - y0) / length, -(x1 - x0) / length
        lines.append(((x0 + nx * distance, y0 + ny * distance), (x1 - x0, y1 - y0)))
    corners = []
    for (p, d), (q, e) in zip(lines[-1:] + lines[:-1], lines):
        t = ((q[0] - p[0]) * e[1] - (q[1] - p[1]) * e[0]) / (d[0] * e[1] - d[1] * e[0])
        corners.append((p[0] + d[0] * t, p[1] + d[1] * t))
    return corners


def increment(m):
    """An upward triangle drawn as an outline, as wide as a digit."""
    outer = oriented([(0.1 * m.advance, 0), ((0.5 * m.advance), 0.85 * m.cap_height), (0.9 * m.advance, 0)])
    return Shape(m.advance, [outer, oriented(inset(outer, m.stem), False)])


# ---------------------------------------------------------------------------
# The faces.

@dataclass
class Recipe:
    name: str
    source: str                  # under the font folder
    scale: float = 1.0           # of the outlines, both axes
    max_advance: float = 0.0     # em; a wider glyph is narrowed to it (0: none)
    max_digit_advance: float = 0.0
    ascent: float = 0.0          # em, the cell above the baseline (0: the source's)
    descent: float = 0.0
    specials: dict = field(default_factory=dict)   # code -> shape
    keep_all_glyphs: bool = False
    stem: float = 0.0            # em, of the special glyphs (0: the face's own)
    tail_depth: float = 0.0      # em; the Q's tail is pressed up to reach at most this far below
                                 # the baseline (0: as drawn)


# The display faces keep the ascent of the face they replaced (0.928 em),
# where the screens' fixed text places put their baselines. The descent is
# deeper (0.32 em against 0.236): a text asked for by its cell's height is
# drawn at a smaller em, so that in the cabin screen's 9-unit cell a label's
# capitals clear a scale digit centred 10 units below the label's top.
DISPLAY_CELL = dict(ascent=1901 / 2048, descent=0.32)
CONDENSED = "roboto/unhinted/RobotoCondensed-Regular.ttf"
# The engine displays set a unit a line below a label ("TRQ" over "%"): the
# Q's tail stays near the baseline. No capital is wider than a digit: the
# navigation display's light-wind "LGT/VAR" stands a few units from the half
# range's label.
EFIS = dict(source=CONDENSED, max_advance=0.50, max_digit_advance=0.50, tail_depth=0.025,
            specials={0xA7: hatched, 0xE8: right_arrow, 0xE9: left_arrow}, **DISPLAY_CELL)
# The head-up display's canvas sets a text's width by the face's average
# character width: its capitals stay within 1.2 of it.
HUD = dict(source=CONDENSED, max_advance=0.52, max_digit_advance=0.50, **DISPLAY_CELL)
CDU = dict(source="dejavu/DejaVuSansMono.ttf",
           specials={ord("q"): left_arrow, ord("w"): right_arrow, ord("m"): boxed_m, ord("a"): at_or_above,
                     ord("y"): at_or_below})

RECIPES = [
    Recipe("KVZEFISfont_to26", **EFIS),
    Recipe("KVZEFISfont_28", **EFIS),
    Recipe("KVZEFISfont_30_32", **EFIS),
    Recipe("KVZEFISfont_40", **EFIS),
    Recipe("KVZEFISfont", **EFIS),
    # The radio control unit stacks its labels a line of 12 units apart and
    # sets its fields' texts a few units under each other: small capitals in
    # a tall cell.
    Recipe("KVZARCDUFont", source="roboto/unhinted/RobotoTTF/Roboto-Regular.ttf", scale=0.58 / 0.711,
           ascent=0.88, descent=0.24),
    Recipe("KVZFMSfont_thin", **CDU),
    Recipe("KVZFMSfont", **CDU),
    Recipe("KVZHUDFont_normal", specials={ord("@"): hatched}, **HUD),
    Recipe("KVZHUDFont_large", specials={ord("@"): hatched}, **HUD),
    Recipe("KVZHUDpanel_font", specials={ord("q"): roman_one, ord("r"): edit_mark, ord("s"): degree}, **HUD),
]
# The seven-segment face the radio displays and the clocks draw in, with the
# triangle of the radio displays' change mark. Its digits are narrowed from
# 0.816 em to 0.64 em: the clock's hours, a 16-unit pair set right-aligned 23
# units from the window's left edge with the string padding, then keep their
# first digit inside the window.
SEGMENT_RECIPE = Recipe("KVZSevenSegment", source="dseg/DSEG7Classic-Regular.ttf", max_advance=0.64,
                        specials={0x2206: increment}, keep_all_glyphs=True, stem=0.1)


# ---------------------------------------------------------------------------

def source_name(font, name_id):
    record = font["name"].getName(name_id, 3, 1, 0x409)
    return record.toUnicode() if record else None


def cut_down(font, codes, keep_all):
    if keep_all:
        for tag in ("FFTM", "DSIG"):
            if tag in font:
                del font[tag]
        return
    options = subset.Options()
    options.layout_features = []
    options.hinting = False
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.recalc_timestamp = False
    options.recalc_average_width = False
    options.drop_tables += ["GPOS", "GSUB", "GDEF", "kern", "hdmx", "LTSH", "VDMX", "DSIG", "FFTM", "PCLT",
                            "gasp", "meta", "BASE", "JSTF", "MATH"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes)
    subsetter.subset(font)


def stem_width(font):
    """The width of the vertical bar, a stem of the face, in em."""
    glyf = font["glyf"]
    name = font.getBestCmap()[ord("|")]
    g = glyf[name]
    g.recalcBounds(glyf)
    return (g.xMax - g.xMin) / font["head"].unitsPerEm if g.numberOfContours > 0 else 0.09


def reshape(font, recipe):
    """Scales every outline and narrows the glyphs wider than the recipe allows."""
    upm = font["head"].unitsPerEm
    glyph_set = font.getGlyphSet()
    glyf, hmtx = font["glyf"], font["hmtx"]
    cmap = font.getBestCmap()
    digits = {cmap[c] for c in range(ord("0"), ord("9") + 1) if c in cmap}
    new_glyphs = {}
    for name in font.getGlyphOrder():
        advance = hmtx[name][0] * recipe.scale
        limit = recipe.max_digit_advance if name in digits and recipe.max_digit_advance else recipe.max_advance
        narrow = 1.0
        if limit and advance > math.floor(limit * upm):
            narrow = math.floor(limit * upm) / advance
        recording = DecomposingRecordingPen(glyph_set)
        glyph_set[name].draw(recording)
        pen = TTGlyphPen(None)
        recording.replay(TransformPen(pen, (recipe.scale * narrow, 0, 0, recipe.scale, 0, 0)))
        glyph = pen.glyph()
        if recipe.tail_depth and name == cmap.get(ord("Q")):
            press_below_baseline(glyph, recipe.tail_depth * upm)
        new_glyphs[name] = (glyph, round(advance * narrow))
    for name, (glyph, advance) in new_glyphs.items():
        glyf[name] = glyph
        glyph.recalcBounds(glyf)
        hmtx[name] = (advance, glyph.xMin if glyph.numberOfContours else 0)


def press_below_baseline(glyph, depth):
    """Scales what lies below the baseline so that it reaches depth at most."""
    lowest = min(y for _, y in glyph.coordinates)
    if lowest >= -depth:
        return
    factor = depth / -lowest
    for i, (x, y) in enumerate(glyph.coordinates):
        if y < 0:
            glyph.coordinates[i] = (x, round(y * factor))


def draw_polygons(pen, contours, upm):
    for contour in contours:
        pen.moveTo((round(contour[0][0] * upm), round(contour[0][1] * upm)))
        for x, y in contour[1:]:
            pen.lineTo((round(x * upm), round(y * upm)))
        pen.closePath()


def add_specials(font, recipe):
    if not recipe.specials:
        return
    upm = font["head"].unitsPerEm
    glyf, hmtx = font["glyf"], font["hmtx"]
    cmap = font.getBestCmap()
    digit = cmap[ord("0")]
    cap_height = cap_height_of(font)
    metrics = Metrics(advance=hmtx[digit][0] / upm, cap_height=cap_height / upm,
                      stem=recipe.stem or stem_width(font), font=font)
    glyph_set = font.getGlyphSet()
    order = font.getGlyphOrder()
    for code, make_shape in sorted(recipe.specials.items()):
        shape = make_shape(metrics)
        pen = TTGlyphPen(None)
        draw_polygons(pen, shape.contours, upm)
        if shape.letter:
            recording = DecomposingRecordingPen(glyph_set)
            glyph_set[cmap[ord(shape.letter)]].draw(recording)
            sx, sy, dx, dy = shape.letter_transform
            recording.replay(TransformPen(pen, (sx, 0, 0, sy, dx * upm, dy * upm)))
        name = "kvz.u%04X" % code
        glyph = pen.glyph()
        glyf[name] = glyph
        glyph.recalcBounds(glyf)
        hmtx[name] = (round(shape.advance * upm), glyph.xMin)
        if name not in order:
            order.append(name)
        for table in font["cmap"].tables:
            if table.isUnicode() and (code <= 0xFFFF or table.format in (12, 13)):
                table.cmap[code] = name
    font.setGlyphOrder(order)
    font["maxp"].numGlyphs = len(order)


def cap_height_of(font):
    glyf = font["glyf"]
    g = glyf[font.getBestCmap()[ord("H")]]
    g.recalcBounds(glyf)
    return g.yMax


def set_names(font, recipe):
    copyright_text = (source_name(font, 0) or "") + MODIFIED
    kept = {0: copyright_text, 7: source_name(font, 7), 13: source_name(font, 13), 14: source_name(font, 14)}
    name = font["name"]
    name.names = []
    texts = {0: kept[0], 1: recipe.name, 2: "Regular", 3: "%s;%s" % (recipe.name, VERSION), 4: recipe.name,
             5: VERSION, 6: recipe.name, 7: kept[7], 13: kept[13], 14: kept[14]}
    for name_id, text in sorted(texts.items()):
        if text:
            name.setName(text, name_id, 3, 1, 0x409)


def set_metrics(font, recipe):
    upm = font["head"].unitsPerEm
    os2, hhea, head = font["OS/2"], font["hhea"], font["head"]
    if recipe.ascent:
        ascent, descent = round(recipe.ascent * upm), round(recipe.descent * upm)
        os2.usWinAscent, os2.usWinDescent = ascent, descent
        os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, -descent, 0
        hhea.ascent, hhea.descent, hhea.lineGap = ascent, -descent, 0
    # Windows gives this as a face's average character width, by which the
    # head-up display's canvas sets a text's width: the mean advance of every
    # glyph that has one, as the table's third and later versions define it.
    advances = [advance for advance, _ in font["hmtx"].metrics.values() if advance > 0]
    os2.xAvgCharWidth = round(sum(advances) / len(advances))
    if os2.version >= 2:
        os2.sCapHeight = cap_height_of(font)
        x_glyph = font["glyf"][font.getBestCmap()[ord("x")]]
        x_glyph.recalcBounds(font["glyf"])
        os2.sxHeight = x_glyph.yMax if x_glyph.numberOfContours else 0
    os2.achVendID = VENDOR
    os2.fsType = 0
    head.created = head.modified = TIMESTAMP
    head.fontRevision = 1.0


def build(recipe, font_folder, out_folder):
    font = TTFont(os.path.join(font_folder, recipe.source), recalcTimestamp=False)
    codes = sorted(set(CP1252) | set(recipe.specials))
    cut_down(font, codes, recipe.keep_all_glyphs)
    if recipe.scale != 1.0 or recipe.max_advance:
        reshape(font, recipe)
    add_specials(font, recipe)
    set_names(font, recipe)
    set_metrics(font, recipe)
    path = os.path.join(out_folder, recipe.name + ".ttf")
    temporary = path + ".tmp"
    font.save(temporary, reorderTables=True)
    os.replace(temporary, path)
    return path


def main(argv):
    if len(argv) != 3:
        print("usage: make_fonts.py FONT_FOLDER OUTPUT_FOLDER", file=sys.stderr)
        return 2
    font_folder, out_folder = argv[1], argv[2]
    os.makedirs(out_folder, exist_ok=True)
    digests = []
    for recipe in RECIPES + [SEGMENT_RECIPE]:
        try:
            path = build(recipe, font_folder, out_folder)
            with open(path, "rb") as made:
                digests.append("// %s %s" % (hashlib.sha256(made.read()).hexdigest(), recipe.name))
        except (OSError, KeyError, ValueError, TTLibError) as error:
            print("make_fonts.py: %s from %s: %s" % (recipe.name, recipe.source, error), file=sys.stderr)
            return 1
    write_digests(out_folder, digests)
    return 0


def write_digests(out_folder, digests):
    """A header that the embedding source includes: the assembler's included
    files are not among a source's dependencies, so without it the compiler
    cache would hand back an object holding the faces of an earlier build."""
    path = os.path.join(out_folder, "FontFilesDigest.h")
    temporary = path + ".tmp"
    with open(temporary, "w") as header:
        header.write("#pragma once\n// The generated font files, by their SHA-256.\n" + "\n".join(digests) + "\n")
    os.replace(temporary, path)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
