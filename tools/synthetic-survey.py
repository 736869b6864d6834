#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
"""Writes a synthetic survey as an NCN file: a hill beside a valley with a
stream, a road climbing across the slope (points along both edges and the
centre line, cut into the ground), and scattered detail points, as a total
station crew would take them. Used for screenshots and tries of the surface.

usage: synthetic-survey.py OUT [POINTS]
OUT ending in .ncn gets NCN records; any other name the instrument's raw
list ("P<tab>number,easting,northing,elevation,code"), for kolmo-convert."""
import math
import random
import sys


def ground(e, n):
    hill = 38 * math.exp(-((e - 260) ** 2 + (n - 330) ** 2) / (2 * 120 ** 2))
    ridge = 12 * math.exp(-((e - 120) ** 2) / (2 * 60 ** 2) - ((n - 150) ** 2) / (2 * 160 ** 2))
    valley = -9 * math.exp(-((e - 0.55 * n - 380) ** 2) / (2 * 35 ** 2))
    return 820 + 0.02 * n + hill + ridge + valley + 0.6 * math.sin(e / 17) * math.cos(n / 23)


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1500
    rng = random.Random(22)
    points = []
    # The road: a curve across the slope, 8 m wide, graded smoothly.
    road = []
    for k in range(0, 121):
        t = k / 120
        e = 40 + 520 * t
        n = 80 + 420 * t + 60 * math.sin(3.2 * t)
        road.append((e, n))
    for k, (e, n) in enumerate(road):
        de, dn = (road[min(k + 1, len(road) - 1)][0] - road[max(k - 1, 0)][0],
                  road[min(k + 1, len(road) - 1)][1] - road[max(k - 1, 0)][1])
        length = math.hypot(de, dn)
        ne, nn = -dn / length, de / length
        level = 0.35 * ground(e, n) + 0.65 * (826 + 0.055 * (e - 40) + 0.02 * n)
        for offset, code in ((-4, "YOL_K"), (0, "YOL_E"), (4, "YOL_K")):
            points.append((e + offset * ne, n + offset * nn, level - (0.15 if offset == 0 else 0), code))
    # Detail over the site, thinner away from the road.
    while len(points) < count:
        e, n = rng.uniform(0, 600), rng.uniform(0, 600)
        points.append((e, n, ground(e, n), rng.choice(["ZEMIN", "ZEMIN", "ZEMIN", "AGAC", "SEV"])))
    with open(out, "w", newline="") as f:
        for i, (e, n, z, code) in enumerate(points, start=1):
            if out.endswith(".ncn"):
                f.write(f"{i:10d} {450000 + e:11.3f} {4420000 + n:11.3f} {z:9.3f} 0 \"{code}\" \"\" \"\"\r\n")
            else:
                f.write(f"P\t{i},{450000 + e:.3f},{4420000 + n:.3f},{z:.3f},{code}\r\n")


if __name__ == "__main__":
    main()
