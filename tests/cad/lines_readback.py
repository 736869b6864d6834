#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
"""Reads the lines by code of the drawing for CAD back with ezdxf and GDAL.

A small survey (two parallel fences, a building, a kerb cut in two by "+"
with one shot deleted, a slope with a Turkish code, a one-shot string and a
misplaced modifier) goes through `lines_drawing` with a code table file;
the strings expected are written out here by hand, shot by shot:

- every string a 3D POLYLINE on HAT_<code> whose vertices are its shots'
  east, north and elevation in measured order, closed only where the table
  or "*" closes it, in the order of its first shot;
- the layers declared, one per table entry, in distinct colours;
- GDAL reads each string as a LINESTRING Z with the same vertices (a closed
  one ends on its first vertex again);
- the two reports on the standard error;
- with contours beside the lines, both are in the one drawing.

    lines_readback.py LINES_DRAWING WORKDIR
"""
import os
import subprocess
import sys
import unittest

import ezdxf

PROGRAM = WORKDIR = None

# The code table: Turkish letters in a comment and in a code (ŞEV), written in Windows-1254.
CODES = "; Hat kodları: çit, bina, bordür, şev\r\nCIT\r\nBINA   KAPALI\r\nBORDUR KIRIK\r\nŞEV    KIRIK ; şev üstü\r\n"

# number, east, north, elevation, code word
SHOTS = [
    ("1", 500000.0, 4400000.0, 100.0, "CIT1"),
    ("2", 500000.0, 4400010.0, 100.5, "CIT2"),
    ("3", 500010.0, 4400000.0, 100.25, "CIT1"),
    ("4", 500010.0, 4400010.0, 100.75, "CIT2"),
    ("5", 500020.0, 4400000.0, 101.0, "CIT1-"),
    ("6", 500020.0, 4400010.0, 101.5, "CIT2"),
    ("7", 500030.0, 4400030.0, 102.0, "BINA"),
    ("8", 500040.0, 4400030.0, 102.125, "BINA"),
    ("9", 500040.0, 4400040.0, 102.25, "BINA"),
    ("10", 500030.0, 4400040.0, 102.375, "BINA"),
    ("11", 500050.0, 4400000.0, 99.0, "BORDUR"),
    ("12", 500055.0, 4400000.0, 99.1, "AGAC"),
    ("13", 500060.0, 4400000.0, 99.2, "bordur"),
    ("14", 500070.0, 4400000.0, 99.3, "BORDUR"),     # deleted
    ("15", 500080.0, 4400000.0, 99.4, "BORDUR+"),
    ("16", 500090.0, 4400000.0, 99.5, "BORDUR"),
    ("17", 500100.0, 4400005.0, 98.0, "ŞEV"),
    ("18", 500110.0, 4400005.0, 98.5, "şev"),        # ş is not Ş: no line code
    ("19", 500120.0, 4400005.0, 99.0, "Şev*"),       # closes, but two shots make one segment
    ("20", 500130.0, 4400005.0, 99.0, "CIT3"),       # a string of one shot
    ("21", 500140.0, 4400005.0, 99.0, "CI+T"),       # a misplaced modifier
]
DELETED = ["14"]

# layer, closed, point numbers: in the order of each string's first shot.
EXPECTED = [
    ("HAT_CIT", False, ["1", "3", "5"]),
    ("HAT_CIT", False, ["2", "4", "6"]),
    ("HAT_BINA", True, ["7", "8", "9", "10"]),
    ("HAT_BORDUR", False, ["11", "13"]),
    ("HAT_BORDUR", False, ["15", "16"]),
    ("HAT_SEV", False, ["17", "19"]),
]
REPORTS = [
    '20 noktasının "CIT3" hattı tek noktalı: hat çizilmedi.',
    '21 noktasının kodu "CI+T": + - * işareti kodun sonunda olmalı (CIT1+ gibi). Nokta hiçbir hatta katılmadı.',
]


def make(name, options):
    stem = os.path.join(WORKDIR, name)
    with open(stem + ".MES", "wb") as f:
        for number, e, n, z, code in SHOTS:
            f.write(f"{number},{e!r},{n!r},{z!r},".encode("cp1254") + code.encode("cp1254") + b"\r\n")
    with open(stem + ".txt", "wb") as f:
        f.write(CODES.encode("cp1254"))
    dxf = stem + ".dxf"
    run = subprocess.run([PROGRAM, stem + ".MES", stem + ".txt", dxf] + options + DELETED, check=True,
                         capture_output=True, text=True, encoding="utf-8")
    return dxf, run.stderr


def position(number):
    shot = next(s for s in SHOTS if s[0] == number)
    return shot[1], shot[2], shot[3]


class LinesReadBack(unittest.TestCase):
    def check_strings(self, dxf):
        doc = ezdxf.readfile(dxf)
        self.assertEqual(doc.dxfversion, "AC1009")
        auditor = doc.audit()
        self.assertEqual(len(auditor.errors), 0, [str(e) for e in auditor.errors])

        layers = {layer.dxf.name: layer.dxf.color for layer in doc.layers}
        names = ["HAT_CIT", "HAT_BINA", "HAT_BORDUR", "HAT_SEV"]
        self.assertLessEqual(set(names), set(layers))
        self.assertEqual(len({layers[name] for name in names}), 4, "a colour of its own for each code")

        polylines = [e for e in doc.modelspace() if e.dxftype() == "POLYLINE" and e.dxf.layer.startswith("HAT_")]
        self.assertEqual(len(polylines), len(EXPECTED))
        for pl, (layer, closed, numbers) in zip(polylines, EXPECTED):
            with self.subTest(layer=layer, first=numbers[0]):
                self.assertEqual(pl.dxf.layer, layer)
                self.assertTrue(pl.is_3d_polyline)
                self.assertEqual(pl.is_closed, closed)
                self.assertEqual([tuple(v.dxf.location) for v in pl.vertices], [position(n) for n in numbers])
                self.assertEqual({v.dxf.flags for v in pl.vertices}, {32})

        # GDAL: one LINESTRING Z per string, a closed one back on its first vertex.
        env = {k: v for k, v in os.environ.items() if k != "DXF_ENCODING"}
        out = subprocess.run(["ogrinfo", "-ro", "-al", "-q", dxf], check=True, capture_output=True, env=env,
                             text=True, encoding="utf-8").stdout
        lines = [line.strip() for line in out.splitlines()]
        found = []
        for i, line in enumerate(lines):
            if line.startswith("Layer (String) = HAT_"):
                geometry = next(g for g in lines[i + 1:] if g.startswith(("LINESTRING", "POLYGON", "POINT")))
                found.append((line.split(" = ")[1], geometry))
        expected = []
        for layer, closed, numbers in EXPECTED:
            ring = numbers + numbers[:1] if closed else numbers
            vertices = ",".join("%s %s %s" % tuple(str(int(c)) if c == int(c) else repr(c) for c in position(n))
                                for n in ring)
            expected.append((layer, f"LINESTRING Z ({vertices})"))
        self.assertEqual(found, expected)
        return doc

    def test_strings(self):
        dxf, reports = make("lines", [])
        self.check_strings(dxf)
        self.assertEqual(reports.splitlines(), REPORTS)

    def test_strings_beside_contours(self):
        dxf, _ = make("lines_contours", ["--contours", "0.5"])
        doc = self.check_strings(dxf)
        contours = [e for e in doc.modelspace() if e.dxftype() == "POLYLINE" and e.dxf.layer in ("EGRI", "EGRI_ANA")]
        self.assertGreater(len(contours), 0)


if __name__ == "__main__":
    PROGRAM, WORKDIR = sys.argv[1], sys.argv[2]
    os.makedirs(WORKDIR, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
