#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
"""Reads the drawing for CAD back with independent readers.

Each case writes a raw point list, makes its drawing with
`kolmo-convert ncn ... --cad-dxf` or through the conversion window
(window_drawing: Sil on some records, then CAD Çizimi), and checks what
ezdxf and GDAL's ogrinfo read, against values computed here by hand:

- the file is R12 with code page ANSI_1254, every byte of it valid in that
  code page, every header variable one R12 knows (ezdxf's own table), every
  number finite; ezdxf's audit finds nothing;
- the entities: a POINT (or an INSERT of block NOKTA) at each listed point,
  its number, elevation and code as texts (or attributes) that both readers
  show as exactly the characters of the record;
- the layout: texts left-aligned at easting + offset; the number's bottom
  at northing + 0.85 h + gap, the elevation's middle at the northing, the
  code's top at northing - 1.2 h - gap; the glyph boxes of the three, taken
  from Liberation Sans (ascent, descent, advance widths), do not meet and all
  lie within $EXTMIN/$EXTMAX;
- the layers: exactly "0" and those used, with the names given here, in
  colours of at least 3:1 contrast on white paper and on a black screen
  (ezdxf's table of the colour numbers, the WCAG luminance formula); index
  contours stronger than ordinary ones on both.

    cad_readback.py KOLMO_CONVERT WINDOW_DRAWING WORKDIR
"""
import math
import os
import re
import subprocess
import sys
import unittest
from decimal import ROUND_HALF_UP, Decimal, localcontext

import ezdxf
from ezdxf.colors import aci2rgb
from ezdxf.sections.headervars import HEADER_VAR_MAP
from fontTools.ttLib import TTFont

CONVERT = WINDOW = WORKDIR = None

FONT_FILE = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
TURKISH = "İŞĞıÇÜÖ"
UNDEFINED_1254 = {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E}


class Font:
    """Glyph measures of a real font, in text heights (the height of a capital)."""

    def __init__(self, path):
        font = TTFont(path)
        cap = font["OS/2"].sCapHeight if hasattr(font["OS/2"], "sCapHeight") else font["glyf"]["H"].yMax
        self.ascent = font["hhea"].ascent / cap
        self.descent = -font["hhea"].descent / cap
        self.cmap = font.getBestCmap()
        self.advance = {code: font["hmtx"][glyph][0] / cap for code, glyph in self.cmap.items()}

    def width(self, text):
        return sum(self.advance.get(ord(c), 1.0) for c in text)


FONT = None


class Point:
    def __init__(self, number, east, north, elev, code="", layer=None, shown=None):
        self.number, self.east, self.north, self.elev = number, east, north, elev
        self.code = code          # str (written in Windows-1254) or bytes (written as they are)
        self.layer = layer        # the point's layer with --cad-layer-per-code, None: NOKTA
        self.shown = shown        # the code as readers show it, when it differs from `code`

    def raw(self):
        code = self.code if isinstance(self.code, bytes) else self.code.encode("cp1254")
        return f"{self.number},{self.east!r},{self.north!r},{self.elev!r},".encode("cp1254") + code

    def shown_code(self):
        return self.shown if self.shown is not None else self.code


def ten_thousand_codes():
    return [Point(str(i), 1000.0 + i, 2000.0 + i % 100, 10.0, f"K{i}", f"K{i}") for i in range(10000)]


# name, points, options, source ("convert", or "window" with the point numbers Sil removes), elevation decimals
CASES = [
    ("no code", [Point("1", 500100.25, 4400200.5, 844.125)], [], "convert", 2),
    ("code 0", [Point("2", 500100.0, 4400200.0, 10.0, "0", shown="")], ["--cad-layer-per-code"], "convert", 2),
    ("Turkish codes",
     [Point("İS1", 500000.5, 4400000.5, 844.0, TURKISH, "ISGICUO"),
      Point("2", 500010.0, 4400005.0, 845.5, "KÖŞE", "KOSE"),
      Point("3", 500020.0, 4400010.0, 846.25, "ağaç", "AGAC")],
     ["--cad-layer-per-code", "--cad-text-height", "0.8", "--cad-decimals", "3"], "convert", 3),
    ("Turkish codes, plain layers",
     [Point("4", 500000.5, 4400000.5, 844.0, TURKISH), Point("5", 500001.5, 4400001.5, 843.0, "ŞEV")], [],
     "convert", 2),
    ("codes not valid layer names",
     [Point("6", 1000.0, 2000.0, 3.0, "a/b", "A_B"), Point("7", 1001.0, 2001.0, 4.0, "A/B", "A_B-2"),
      Point("8", 1002.0, 2002.0, 5.0, "NOKTA", "NOKTA-2"), Point("9", 1003.0, 2003.0, 6.0, "ç*t", "C_T"),
      Point("10", 1004.0, 2004.0, 7.0, "A_B", "A_B-3"), Point("11", 1005.0, 2005.0, 8.0, "KOD", "KOD-2"),
      Point("12", 1006.0, 2006.0, 9.0, "NOKTA_NO", "NOKTA_NO-2"), Point("13", 1007.0, 2007.0, 1.0)],
     ["--cad-layer-per-code"], "convert", 2),
    ("one point", [Point("101", 456789.1234, 4512345.6789, 1023.45, "KOSE")], ["--cad-decimals", "0"], "convert", 0),
    ("zero points", [], [], "convert", 2),
    ("control-sequence codes",
     [Point("20", 10.0, 20.0, 1.0, "%%c200"), Point("21", 12.0, 20.0, 1.0, "%%uALTI"),
      Point("22", 14.0, 20.0, 1.0, "%%d%%p"), Point("23", 16.0, 20.0, 1.0, "^J^I"),
      Point("24", 18.0, 20.0, 1.0, "\\P"), Point("25", 20.0, 20.0, 1.0, "100%%"),
      Point("26", 22.0, 20.0, 1.0, "%%%"), Point("%%p27", 24.0, 20.0, 1.0, "a%b")], [], "convert", 2),
    ("dotted capitals, text height and gap not the defaults",
     [Point("İÜ30", 100.0, 200.0, 5.0, "ÜÖ"), Point("31", 104.0, 200.5, 5.5, "ÖLÇÜ"),
      Point("ÇŞ32", 108.0, 199.0, 6.0, "İĞŞÇgjy")],
     ["--cad-text-height", "2.5", "--cad-line-gap", "1.5", "--cad-label-offset", "0.2"], "convert", 2),
    ("block option",
     [Point("40", 500000.5, 4400000.5, 844.0, "KÖŞE", "KOSE"), Point("41", 500010.0, 4400005.0, 845.5),
      Point("42", 500020.0, 4400010.0, 846.25, "%%c200", "__C200")],
     ["--cad-blocks", "--cad-layer-per-code"], "convert", 2),
    ("huge coordinates",
     [Point("50", 1.7e308, -1.7e308, 1.7e308, "K"), Point("51", -1.7e308, 1.7e308, -1.7e308, "L")], [],
     "convert", 2),
    ("code page: UTF-8 letters and undefined bytes",
     [Point("60", 1.0, 2.0, 3.0, "ŞEV".encode("utf-8"), shown="Å?EV"),
      Point("61", 1.0, 5.0, 3.0, b"\x81\x8d\x8e\x8f\x90\x9d\x9e", shown="???????")], [], "convert", 2),
    ("a code longer than a text value",
     [Point("70", 10.0, 20.0, 3.0, "W" * 5000, shown="W" * 255)], [], "convert", 2),
    ("10,000 codes", ten_thousand_codes(), ["--cad-layer-per-code", "--cad-blocks"], "convert", 2),
    ("deleted record (through the window)",
     [Point("10", 456789.1234, 4512345.6789, 1023.45, "KOSE"), Point("9", 100.5, 200.25, 5.0),
      Point("100", 1.0, 2.0, 3.0, "KŞğı")], [], ("window", ["10"]), 2),
    ("deleted records as blocks (through the window)",
     [Point("10", 456789.1234, 4512345.6789, 1023.45, "KOSE"), Point("9", 100.5, 200.25, 5.0),
      Point("100", 1.0, 2.0, 3.0, "KŞğı")], ["--cad-blocks"], ("window", ["10", "100"]), 2),
]


def option(options, name, default):
    return float(options[options.index(name) + 1]) if name in options else default


def fixed(value, decimals):
    """The elevation text: halves away from zero, as every number the program writes."""
    with localcontext() as context:
        context.prec = 400
        text = str(Decimal(repr(value)).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP))
    return text if len(text) <= 255 else repr(value)


def make(name, points, options, source):
    stem = os.path.join(WORKDIR, re.sub(r"[^A-Za-z0-9]+", "_", name))
    raw = stem + ".MES"
    with open(raw, "wb") as f:
        for p in points:
            f.write(p.raw() + b"\r\n")
        f.write(b"X\t99,0,0,0,K\r\n")   # all zero: skipped
    dxf = stem + ".dxf"
    if source == "convert":
        subprocess.run([CONVERT, "ncn", raw, "-o", stem + ".ncn", "--cad-dxf", dxf, "--force"] + options, check=True)
        return dxf, points
    _, deleted = source
    if os.path.exists(dxf):
        os.remove(dxf)
    subprocess.run([WINDOW, raw, dxf] + (["--blocks"] if "--cad-blocks" in options else []) + deleted, check=True,
                   stderr=subprocess.DEVNULL)
    return dxf, [p for p in points if p.number not in deleted]


def ogr(dxf, *args):
    env = {k: v for k, v in os.environ.items() if k != "DXF_ENCODING"}
    return subprocess.run(["ogrinfo", "-ro", *args, dxf], check=True, capture_output=True, env=env,
                          text=True, encoding="utf-8").stdout


def raw_groups(path):
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    return [(int(lines[i]), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]


def luminance_of(aci):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = aci2rgb(aci)
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast_on_white(aci):
    if aci == 7:   # black on paper
        return 21.0
    return 1.05 / (luminance_of(aci) + 0.05)


def contrast_on_black(aci):
    if aci == 7:   # white on a dark screen
        return 21.0
    return (luminance_of(aci) + 0.05) / 0.05


class ReadBack(unittest.TestCase):
    def test_cases(self):
        for name, points, options, source, decimals in CASES:
            with self.subTest(name):
                self.check(name, points, options, source, decimals)

    def check(self, name, points, options, source, decimals):
        dxf, listed = make(name, points, options, source)
        h = option(options, "--cad-text-height", 1.0)
        gap = option(options, "--cad-line-gap", 0.25)
        offset = option(options, "--cad-label-offset", 0.5)
        blocks = "--cad-blocks" in options
        per_code = "--cad-layer-per-code" in options

        # The bytes: valid Windows-1254, known R12 header variables, finite numbers.
        groups = raw_groups(dxf)
        for code, value in groups:
            value.decode("cp1254")   # strict: raises on an undefined byte
            self.assertFalse(UNDEFINED_1254 & set(value), value)
            if 10 <= code < 60:
                self.assertTrue(math.isfinite(float(value)), value)
        variables = [value.decode() for code, value in groups if code == 9]
        self.assertNotIn("$INSUNITS", variables)
        for variable in variables:
            self.assertLessEqual(HEADER_VAR_MAP[variable].mindxf, "AC1009", variable)

        doc = ezdxf.readfile(dxf)
        auditor = doc.audit()
        self.assertEqual(len(auditor.errors), 0, [str(e) for e in auditor.errors])
        self.assertEqual(doc.dxfversion, "AC1009")
        self.assertEqual(doc.header["$DWGCODEPAGE"], "ANSI_1254")
        self.assertEqual(doc.encoding, "cp1254")

        # The entities, the texts as shown and their places: each POINT with
        # the TEXTs after it, or each INSERT with its attributes.
        lo, hi = doc.header.get("$EXTMIN"), doc.header.get("$EXTMAX")
        shapes = []
        for e in doc.modelspace():
            if e.dxftype() == "TEXT" and shapes:
                shapes[-1][1].append(e)
            else:
                shapes.append((e, list(e.attribs) if e.dxftype() == "INSERT" else []))
        self.assertEqual(len(shapes), len(listed))
        used = set()
        for (e, texts), p in zip(shapes, listed):
            layer = p.layer if per_code and p.layer else "NOKTA"
            self.assertEqual(e.dxftype(), "INSERT" if blocks else "POINT")
            location = e.dxf.insert if blocks else e.dxf.location
            self.assertEqual((e.dxf.layer, tuple(location)), (layer, (p.east, p.north, p.elev)))
            if blocks:
                self.assertEqual(e.dxf.name, "NOKTA")
            used.add(layer)
            expected = [("NO", "NOKTA_NO", p.number, 1, 0.85 * h + gap),
                        ("KOT", "KOT", fixed(p.elev, decimals), 2, 0.0)]
            if p.shown_code():
                expected.append(("KOD", "KOD", p.shown_code(), 3, -1.2 * h - gap))
            used |= {text_layer for _, text_layer, _, _, _ in expected}
            self.check_texts(p, texts, expected, blocks, h, offset)
            if abs(p.north) < 1e300:
                self.check_boxes(p, [(value, valign, p.north + rise) for _, _, value, valign, rise in expected],
                                 h, offset, lo, hi)
            else:
                self.assertTrue(lo[0] <= p.east <= hi[0] and lo[1] <= p.north <= hi[1])
        declared = [layer.dxf.name for layer in doc.layers if layer.dxf.name != "Defpoints"]
        self.assertEqual(set(declared), used | {"0"} if listed else {"0"})
        self.assertEqual(len(declared), len(set(declared)))
        self.assertLessEqual(len(declared), 32767)
        for layer in doc.layers:
            self.assertGreaterEqual(contrast_on_white(layer.dxf.color), 3.0, layer.dxf.name)
            self.assertGreaterEqual(contrast_on_black(layer.dxf.color), 3.0, layer.dxf.name)

        self.check_view(doc, listed, h, offset, decimals)
        self.check_gdal(dxf, listed, blocks, decimals)

    def check_view(self, doc, listed, h, offset, decimals):
        """The right edge of the extents where the longest text of a point ends (2 h a
        character from easting + offset, or the symbol's h/4); the view opens on the
        middle of the extents."""
        lo, hi = doc.header.get("$EXTMIN"), doc.header.get("$EXTMAX")
        if listed and all(abs(p.east) < 1e300 for p in listed):
            right = max(p.east + max(h / 4, offset + 2 * h * max(len(p.number), len(fixed(p.elev, decimals)),
                                                                  len(p.shown_code())))
                        for p in listed)
            self.assertAlmostEqual(hi[0], right, delta=1e-9 * max(1.0, abs(right)))
        view = doc.viewports.get("*ACTIVE")[0]
        centre = view.dxf.center
        for axis in (0, 1):
            middle = lo[axis] / 2 + hi[axis] / 2
            self.assertAlmostEqual(centre[axis], middle, delta=1e-9 * max(1.0, abs(lo[axis]), abs(hi[axis])))

    def check_texts(self, p, texts, expected, blocks, h, offset):
        self.assertEqual(len(texts), len(expected))
        for t, (tag, layer, value, valign, rise) in zip(texts, expected):
            self.assertEqual(t.dxftype(), "ATTRIB" if blocks else "TEXT")
            if blocks:
                self.assertEqual(t.dxf.tag, tag)
            self.assertEqual((t.dxf.layer, t.plain_text()), (layer, value))
            self.assertEqual((t.dxf.halign, t.dxf.valign), (0, valign))
            self.assertEqual(t.dxf.height, h)
            x, y, z = t.dxf.align_point
            self.assertEqual(z, p.elev)
            self.assertAlmostEqual(x, p.east + offset, delta=1e-9 * max(1.0, abs(p.east)))
            self.assertAlmostEqual(y, p.north + rise, delta=1e-9 * max(1.0, abs(p.north)))

    def check_boxes(self, p, boxes, h, offset, lo, hi):
        """Glyph boxes from the font: bottom alignment puts the descent on the
        line, middle puts half a capital below it, top the capital's top."""
        spans = []
        for value, valign, y in boxes:
            baseline = {1: y + FONT.descent * h, 2: y - h / 2, 3: y - h}[valign]
            bottom, top = baseline - FONT.descent * h, baseline + FONT.ascent * h
            left = p.east + offset
            right = left + FONT.width(value) * h
            spans.append((bottom, top))
            self.assertTrue(lo[0] <= left and right <= hi[0] and lo[1] <= bottom and top <= hi[1],
                            (value, (left, bottom, right, top), lo, hi))
        for (bottom_above, _), (_, top_below) in zip(spans, spans[1:]):
            self.assertGreater(bottom_above - top_below, 0.0)
        self.assertTrue(lo[2] <= p.elev <= hi[2])

    def check_gdal(self, dxf, listed, blocks, decimals):
        features = ogr(dxf, "-al", "-q")
        texts = re.findall(r"^  Text \(String\) = (.*)$", features, re.M)
        expected = []
        for p in listed:
            expected += [p.number, fixed(p.elev, decimals)] + ([p.shown_code()] if p.shown_code() else [])
        if len(listed) <= 100:
            self.assertEqual(texts, expected)
        if blocks and len(listed) <= 100:
            # The attributes as fields of the INSERT features.
            features = ogr(dxf, "-al", "-q", "--config", "DXF_INLINE_BLOCKS", "FALSE", "-where", "BlockName='NOKTA'")
            fields = re.findall(r"^  BlockAttributes \(StringList\) = \(\d+:(.*)\)$", features, re.M)
            self.assertEqual(fields, [",".join(["NO " + p.number, "KOT " + fixed(p.elev, decimals)]
                                               + (["KOD " + p.shown_code()] if p.shown_code() else []))
                                      for p in listed])


def hull(points):
    """Convex hull, counter-clockwise (Andrew's monotone chain)."""
    pts = sorted(set(points))
    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1], cross


class SurfaceReadBack(unittest.TestCase):
    """Contours and triangles of --cad-contours/--cad-tin, read by ezdxf and GDAL."""

    def test_contours_and_triangles(self):
        import math
        import random
        rng = random.Random(5)
        points = []
        for i in range(300):
            e, n = rng.uniform(0, 200), rng.uniform(0, 150)
            z = 400 + 25 * math.exp(-((e - 90) ** 2 + (n - 70) ** 2) / 3000) + 0.03 * e
            points.append(Point(str(i + 1), round(500000 + e, 3), round(4400000 + n, 3), round(z, 3), "ZEMIN"))
        dxf, _ = make("surface", points, ["--cad-contours", "1", "--cad-tin"], "convert")
        doc = ezdxf.readfile(dxf)
        auditor = doc.audit()
        self.assertEqual(len(auditor.errors), 0, [str(e) for e in auditor.errors])
        self.assertLessEqual({"EGRI", "EGRI_ANA", "UCGEN"}, {layer.dxf.name for layer in doc.layers})
        colour = {layer.dxf.name: layer.dxf.color for layer in doc.layers}
        for contrast in (contrast_on_white, contrast_on_black):
            for name in ("EGRI", "EGRI_ANA", "UCGEN"):
                self.assertGreaterEqual(contrast(colour[name]), 3.0, name)
            self.assertGreater(contrast(colour["EGRI_ANA"]), contrast(colour["EGRI"]))

        ring, cross = hull([(p.east, p.north) for p in points])
        lowest, highest = min(p.elev for p in points), max(p.elev for p in points)
        msp = doc.modelspace()
        polylines = [e for e in msp if e.dxftype() == "POLYLINE"]
        self.assertGreater(len(polylines), 10)
        index_levels = []
        for pl in polylines:
            level = pl.dxf.elevation.z
            # A whole metre between the lowest and highest point; index contours every fifth.
            self.assertEqual(level, round(level))
            self.assertTrue(lowest < level <= highest)
            self.assertEqual(pl.dxf.layer == "EGRI_ANA", round(level) % 5 == 0)
            if pl.dxf.layer == "EGRI_ANA":
                index_levels.append(level)
            for v in pl.vertices:
                x, y, z = v.dxf.location
                self.assertEqual(z, level)
                # Inside the hull of the points (or on it, within rounding).
                for a, b in zip(ring, ring[1:] + ring[:1]):
                    self.assertGreaterEqual(cross(a, b, (x, y)), -1e-6)
        labels = [e for e in msp if e.dxftype() == "TEXT" and e.dxf.layer == "EGRI_ANA"]
        self.assertEqual(sorted(float(t.dxf.text) for t in labels), sorted(index_levels))
        faces = [e for e in msp if e.dxftype() == "3DFACE"]
        corners = {(p.east, p.north, p.elev) for p in points}
        self.assertGreater(len(faces), 300)
        for f in faces:
            for k in range(3):
                self.assertIn(tuple(f[k]), corners)

        features = ogr(dxf, "-al", "-q")
        self.assertEqual(features.count("Layer (String) = EGRI\n"), len(polylines) - len(index_levels))
        self.assertEqual(features.count("Layer (String) = UCGEN\n"), len(faces))

    def test_hilltop_rings_closed_rim_lines_open(self):
        """A hill whose top lies off the middle of a 1 m grid: z = 110.5 - max(|e - 2|, |n|).
        The level L lies on the square of half-size 110.5 - L round the top; the lowest
        corners are at 103.5 m. Levels 108 to 110 fit inside the grid as closed rings;
        104 to 107 run out of it and stay open, beginning and ending on its rim."""
        points, k = [], 0
        for n in range(-5, 6):
            for e in range(-5, 6):
                k += 1
                points.append(Point(str(k), 500000.0 + e, 4400000.0 + n, 110.5 - max(abs(e - 2), abs(n)), "ZEMIN"))
        dxf, _ = make("hilltop", points, ["--cad-contours", "1"], "convert")
        doc = ezdxf.readfile(dxf)
        polylines = [e for e in doc.modelspace() if e.dxftype() == "POLYLINE"]
        self.assertEqual([(pl.dxf.elevation.z, pl.is_closed) for pl in polylines],
                         [(float(level), level >= 108) for level in range(104, 111)])
        for pl in polylines:
            level = pl.dxf.elevation.z
            vertices = [tuple(v.dxf.location) for v in pl.vertices]
            for x, y, z in vertices:
                self.assertEqual((max(abs(x - 500002.0), abs(y - 4400000.0)), z), (110.5 - level, level))
            if not pl.is_closed:
                for x, y, _ in (vertices[0], vertices[-1]):
                    self.assertTrue(abs(x - 500000.0) == 5 or abs(y - 4400000.0) == 5, (level, x, y))
        # GDAL reads the closed rings as lines that return to their start, the open ones as lines that do not.
        features = ogr(dxf, "-al", "-q", "-where", "Layer IN ('EGRI', 'EGRI_ANA')")
        lines = re.findall(r"LINESTRING Z \((.*)\)", features)
        self.assertEqual(len(lines), 7)
        returns = [line.split(",")[0].strip() == line.split(",")[-1].strip() for line in lines]
        self.assertEqual(sorted(returns), [False] * 4 + [True] * 3)


if __name__ == "__main__":
    CONVERT, WINDOW, WORKDIR = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(WORKDIR, exist_ok=True)
    FONT = Font(FONT_FILE)
    unittest.main(argv=sys.argv[:1], verbosity=2)
