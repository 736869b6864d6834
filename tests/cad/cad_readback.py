#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
"""Reads the drawing for CAD back with two independent readers.

Each case converts a raw point list with `kolmo-convert ncn ... --cad-dxf`,
then loads the drawing with ezdxf (load, audit, header, layers, entities,
heights, Z, Turkish text as Unicode) and with GDAL's ogrinfo (feature count,
decoded code text), both without any encoding override.

    cad_readback.py KOLMO_CONVERT WORKDIR
"""
import os
import subprocess
import sys
import unittest
from decimal import ROUND_HALF_UP, Decimal

import ezdxf

CONVERT = None
WORKDIR = None

TURKISH = "İŞĞıÇÜÖ"


class Point:
    def __init__(self, number, east, north, elev, code="", layer=None):
        self.number, self.east, self.north, self.elev = number, east, north, elev
        self.code = code          # as Unicode; written to the raw file in Windows-1254
        self.layer = layer        # expected code layer with --cad-layer-per-code, None: plain layers


# name, raw points, kolmo-convert options, expected elevation decimals
CASES = [
    ("no code", [Point("1", 500100.25, 4400200.5, 844.125)], [], 2),
    ("code 0", [Point("2", 500100, 4400200, 10, "0")], ["--cad-layer-per-code"], 2),
    ("Turkish codes",
     [Point("İS1", 500000.5, 4400000.5, 844.0, TURKISH, "ISGICUO"),
      Point("2", 500010.0, 4400005.0, 845.5, "KÖŞE", "KOSE"),
      Point("3", 500020.0, 4400010.0, 846.25, "ağaç", "AGAC")],
     ["--cad-layer-per-code", "--cad-text-height", "0.8", "--cad-decimals", "3"], 3),
    ("Turkish codes, plain layers",
     [Point("4", 500000.5, 4400000.5, 844.0, TURKISH), Point("5", 500001.5, 4400001.5, 843.0, "ŞEV")], [], 2),
    ("codes not valid layer names",
     [Point("6", 1000, 2000, 3, "a/b", "A_B"), Point("7", 1001, 2001, 4, "A/B", "A_B-2"),
      Point("8", 1002, 2002, 5, "NOKTA", "NOKTA-2"), Point("9", 1003, 2003, 6, "ç*t", "C_T"),
      Point("10", 1004, 2004, 7, "A_B", "A_B-3"), Point("11", 1005, 2005, 8, "a/b", "A_B")],
     ["--cad-layer-per-code"], 2),
    ("one point", [Point("101", 456789.1234, 4512345.6789, 1023.45, "KOSE")], ["--cad-decimals", "0"], 0),
    ("zero points", [], [], 2),
    # The window writes these same bytes after point 10 was deleted from its
    # list (the window's test compares them); the drawing keeps the point.
    ("deleted point",
     [Point("10", 456789.1234, 4512345.6789, 1023.45, "KOSE"), Point("9", 100.5, 200.25, 5),
      Point("100", 1, 2, 3, "KŞğı")], [], 2),
]

PLAIN = {"point": "NOKTA", "number": "NOKTA_NO", "elev": "KOT", "code": "KOD"}


def fixed(value, decimals):
    """The elevation text: halves away from zero, as every number the program writes."""
    return str(Decimal(repr(value)).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP))


def expected_entities(points, height, decimals):
    out = []
    for p in points:
        code = "" if p.code == "0" else p.code
        layers = PLAIN if p.layer is None else {
            "point": p.layer, "number": p.layer + "_NO", "elev": p.layer + "_KOT", "code": p.layer + "_KOD"}
        out.append(("POINT", layers["point"], None, p.elev, None))
        out.append(("TEXT", layers["number"], p.number, p.elev, height))
        out.append(("TEXT", layers["elev"], fixed(p.elev, decimals), p.elev, height))
        if code:
            out.append(("TEXT", layers["code"], code, p.elev, height))
    return out


def convert(name, points, options):
    stem = os.path.join(WORKDIR, name.replace(" ", "_").replace(",", ""))
    raw = stem + ".MES"
    with open(raw, "wb") as f:
        for p in points:
            f.write(f"{p.number},{p.east},{p.north},{p.elev},{p.code}\r\n".encode("cp1254"))
        f.write(b"X\t99,0,0,0,K\r\n")   # all zero: skipped
    dxf = stem + ".dxf"
    subprocess.run([CONVERT, "ncn", raw, "-o", stem + ".ncn", "--cad-dxf", dxf, "--force"] + options, check=True)
    return dxf


def ogr(dxf, *args):
    env = {k: v for k, v in os.environ.items() if k != "DXF_ENCODING"}
    return subprocess.run(["ogrinfo", "-ro", *args, dxf], check=True, capture_output=True, env=env,
                          text=True, encoding="utf-8").stdout


class ReadBack(unittest.TestCase):
    def test_cases(self):
        for name, points, options, decimals in CASES:
            with self.subTest(name):
                self.check(name, points, options, decimals)

    def check(self, name, points, options, decimals):
        dxf = convert(name, points, options)
        height = float(options[options.index("--cad-text-height") + 1]) if "--cad-text-height" in options else 1.0

        doc = ezdxf.readfile(dxf)
        auditor = doc.audit()
        self.assertEqual(len(auditor.errors), 0, [str(e) for e in auditor.errors])
        self.assertEqual(doc.dxfversion, "AC1009")
        self.assertEqual(doc.header["$DWGCODEPAGE"], "ANSI_1254")
        self.assertEqual(doc.encoding, "cp1254")
        self.assertEqual(doc.header["$INSUNITS"], 6)

        got = []
        for e in doc.modelspace():
            if e.dxftype() == "POINT":
                got.append(("POINT", e.dxf.layer, None, e.dxf.location.z, None))
                self.assertTrue(any(abs(e.dxf.location.x - p.east) < 1e-9 and abs(e.dxf.location.y - p.north) < 1e-9
                                    for p in points))
            else:
                got.append(("TEXT", e.dxf.layer, e.dxf.text, e.dxf.insert.z, e.dxf.height))
        self.assertEqual(got, expected_entities(points, height, decimals))

        declared = {layer.dxf.name for layer in doc.layers}
        self.assertLessEqual({g[1] for g in got}, declared)

        if points:
            lo, hi = doc.header["$EXTMIN"], doc.header["$EXTMAX"]
            for p in points:
                self.assertTrue(lo[0] <= p.east <= hi[0] and lo[1] <= p.north <= hi[1] and lo[2] <= p.elev <= hi[2])

        summary = ogr(dxf, "-so", "-al")
        self.assertIn(f"Feature Count: {len(got)}", summary)
        features = ogr(dxf, "-al", "-q")
        for p in points:
            if p.code and p.code != "0":
                self.assertIn(f"Text (String) = {p.code}\n", features)
            self.assertIn(f"Text (String) = {p.number}\n", features)


if __name__ == "__main__":
    CONVERT, WORKDIR = sys.argv[1], sys.argv[2]
    os.makedirs(WORKDIR, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
