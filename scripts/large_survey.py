#!/usr/bin/env python3
"""Writes a large survey for examples/large/large_survey.session: the real
rows of examples/data/topo0.txt tiled on a square of tiles, every other tile
mirrored across its neighbour's edge so heights run on across the seams, the
points numbered anew. Writes <out>/large_survey.txt and a copy of the session
beside it whose outline rectangle holds every tile.

usage: large_survey.py <points> <out folder>"""
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GAP = 1.0  # metres between tiles: mirrored edge points never coincide


def main():
    if len(sys.argv) != 3 or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit(__doc__)
    wanted, out = int(sys.argv[1]), sys.argv[2]
    rows = []
    with open(os.path.join(ROOT, "examples", "data", "topo0.txt"), encoding="ascii") as f:
        for line in f:
            parts = line.strip().split(",")
            if len(parts) == 5:
                rows.append((float(parts[1]), float(parts[2]), float(parts[3]), parts[4]))
    xs, ys = [r[0] for r in rows], [r[1] for r in rows]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    tiles = math.ceil(wanted / len(rows))
    side = math.ceil(math.sqrt(tiles))
    os.makedirs(out, exist_ok=True)
    n = 0
    with open(os.path.join(out, "large_survey.txt"), "w", encoding="ascii", newline="\n") as f:
        for t in range(tiles):
            i, j = t % side, t // side
            for x, y, z, code in rows:
                if n == wanted:
                    break
                u = (x - x0) if i % 2 == 0 else (x1 - x)
                v = (y - y0) if j % 2 == 0 else (y1 - y)
                n += 1
                f.write(f"{n},{x0 + i * (x1 - x0 + GAP) + u:.5f},{y0 + j * (y1 - y0 + GAP) + v:.5f},{z:.5f},{code}\n")
    # The file's first column is the northing: exchanged on import, the
    # survey spans the tiles' y extent along x and their x extent along y.
    used = min(tiles, side)
    far_x = math.ceil((math.ceil(tiles / side)) * (y1 - y0 + GAP)) + 5
    far_y = math.ceil(used * (x1 - x0 + GAP)) + 5
    with open(os.path.join(ROOT, "examples", "large", "large_survey.session"), encoding="utf-8") as f:
        session = f.read()
    session, count = re.subn(r"^polygon .*$", f"polygon {far_x} {far_y}", session, flags=re.M)
    if count != 1:
        sys.exit("large_survey.py: the session has no single outline corner to fit")
    with open(os.path.join(out, "large_survey.session"), "w", encoding="utf-8") as f:
        f.write(session)
    print(f"{n} points in {tiles} tiles written to {out}")


if __name__ == "__main__":
    main()
