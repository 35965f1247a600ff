#!/usr/bin/python3
"""Reads a plan.svg the way a person's viewer would (xml.etree) and checks it
against the fixture of PlanSvg_test.cpp, whose pen table and elements come as
JSON in argv[2]. Prints OK, or FAIL and why."""
import json
import math
import re
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def fail(why):
    print("FAIL: " + why)
    sys.exit(0)


def hex_of(rgb):
    # Halves round up, as a colour picker shows them.
    return "#" + "".join("%02x" % math.floor(max(0.0, min(1.0, v)) * 255 + 0.5) for v in rgb)


def near(a, b, tol=1e-9):
    return abs(a - b) <= tol * max(1.0, abs(a), abs(b))


def numbers(text):
    return [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?(?:e-?\d+)?", text)]


def main():
    root = ET.parse(sys.argv[1]).getroot()
    want = json.loads(sys.argv[2])
    pens = {int(k): v for k, v in want["pens"].items()}
    colour = lambda pen: hex_of(pens[pen][:3])

    # The page: a plot at 1:N, millimetres of paper for metres of model.
    bar = root.find(f".//{SVG}g[@id='scale-bar']")
    if bar is None:
        fail("no scale bar")
    scale = float(bar.get("data-scale"))
    k = scale / 1000.0
    vb = [float(v) for v in root.get("viewBox").split()]
    for attr, extent in (("width", vb[2]), ("height", vb[3])):
        mm = float(root.get(attr).removesuffix("mm"))
        if not near(mm * k, extent, 1e-9):
            fail(f"page {attr} {mm} mm is not the viewBox's {extent} m at 1:{scale}")
    if not 0 < float(bar.get("data-length")) <= vb[2]:
        fail("the scale bar's length does not fit the page")
    # In plain digits, as a reader expects the scale written ("1:200000").
    if bar.find(f"{SVG}text[last()]").text != f"1:{scale:.0f}":
        fail("the scale bar does not name the scale")

    def width_of(pen, share=1.0):
        return pens[pen][3] * share * k

    layer = root.find(f".//{SVG}g[@class='layer']")
    kids = list(layer)

    # A line in its pen's colour and width.
    x1, y1, x2, y2, pen = want["line"]
    lines = [l for l in layer.iter(SVG + "line")
             if [float(l.get(a)) for a in ("x1", "y1", "x2", "y2")] == [x1, y1, x2, y2]]
    if len(lines) != 1:
        fail(f"expected one line from ({x1}, {y1}) to ({x2}, {y2}), found {len(lines)}")
    if lines[0].get("stroke") != colour(pen) or not near(float(lines[0].get("stroke-width")), width_of(pen)):
        fail(f"the line is not drawn with pen {pen}: {lines[0].attrib}")

    # The solid hatch: its area a tint of its fill pen, in the fills group
    # that comes before every stroke of the layer; its border in its contour pen.
    fills = layer.find(f"{SVG}g[@class='fills']")
    if fills is None or kids.index(fills) != 0:
        fail("the layer's fills are not drawn first")
    solid = want["solid_hatch"]
    areas = [p for p in fills if p.get("fill") == colour(solid["fillPen"])]
    if len(areas) != 1:
        fail(f"no area in the colour of fill pen {solid['fillPen']}: {[p.attrib for p in fills]}")
    xs = numbers(areas[0].get("d"))
    if min(xs[0::2]) != solid["box"][0] or max(xs[0::2]) != solid["box"][2]:
        fail("the solid hatch's area is not where the hatch is")
    borders = [p for p in layer.findall(f"{SVG}path") if p.get("d") == areas[0].get("d")]
    if len(borders) != 1 or borders[0].get("stroke") != colour(solid["contPen"]):
        fail("the solid hatch's border is missing or not in its contour pen")

    # The line fill: no tint of its own, its area filled with a pattern of
    # lines in the fill pen's colour at the fill's spacing (one area, not a
    # line element per stroke).
    lf = want["line_hatch"]
    patterns = {p.get("id"): p for p in root.iter(SVG + "pattern")}

    def pattern_of(area):
        m = re.fullmatch(r"url\(#([^)]+)\)", area.get("fill") or "")
        return patterns.get(m.group(1)) if m else None

    hatched = [p for p in fills if pattern_of(p) is not None
               and min(numbers(p.get("d"))[0::2]) == lf["box"][0] and max(numbers(p.get("d"))[0::2]) == lf["box"][2]]
    if len(hatched) != 1:
        fail(f"the line fill's area is not filled with a pattern: {[p.attrib for p in fills]}")
    pattern = pattern_of(hatched[0])
    strokes = pattern.findall(f"{SVG}line")
    if len(strokes) != 1 or strokes[0].get("stroke") != colour(lf["fillPen"]) \
            or not near(float(pattern.get("height")), max(lf["spacing"], k)):
        fail(f"the line fill's pattern is not its lines in the fill pen: {pattern.attrib}")
    inside = [l for l in layer.findall(f"{SVG}line")
              if lf["box"][0] <= float(l.get("x1")) <= lf["box"][2] and lf["box"][0] <= float(l.get("x2")) <= lf["box"][2]]
    if inside:
        fail("the line fill's lines are written one by one besides its pattern")
    if any(p.get("fill") == colour(lf["fillPen"]) for p in fills):
        fail("a line fill without a background got a tint")

    # A text at its size (millimetres on paper) and angle, in its pen's colour.
    t = want["text"]
    texts = [e for e in layer.iter(SVG + "text") if e.text == t["content"]]
    if len(texts) != 1:
        fail(f"expected the text {t['content']!r} once")
    if texts[0].get("fill") != colour(t["pen"]) or not near(float(texts[0].get("font-size")), t["size"] * k):
        fail(f"the text's colour or size is wrong: {texts[0].attrib}")
    m = re.search(r"translate\(([^ ]+) ([^)]+)\) scale\(1 -1\) rotate\(([^)]+)\)", texts[0].get("transform"))
    if not m or not near(float(m.group(1)), t["x"]) or not near(float(m.group(2)), t["y"]) \
            or not near(float(m.group(3)), -t["angle"], 1e-9):
        fail(f"the text is not at its place and angle: {texts[0].get('transform')}")

    # A hotspot: a small cross centred on it, in its pen's colour.
    h = want["hotspot"]
    crosses = [p for p in layer.findall(f"{SVG}path[@class='hotspot']")]
    found = False
    for c in crosses:
        v = numbers(c.get("d"))  # M x-a y h 2a M x y-a v 2a
        if near(v[0] + v[2] / 2, h["x"]) and near(v[1], h["y"]) and near(v[3], h["x"]) and near(v[4] + v[5] / 2, h["y"]):
            found = c.get("stroke") == colour(h["pen"]) and 0 < v[2] <= 5 * k
    if not found:
        fail("no cross on the hotspot in its pen's colour")

    # An arc edge of a slab drawn as an arc of the right radius.
    a = want["arc"]
    arcs = [p for p in layer.findall(f"{SVG}path") if " A" in p.get("d", "") and p.get("fill") is None]
    radii = [float(re.search(r" A([^ ]+)", p.get("d")).group(1)) for p in arcs]
    if not any(near(r, a["radius"], 1e-12) for r in radii):
        fail(f"no arc of radius {a['radius']}: {radii}")

    # The terrain's contour lines lie on its plane, in its level pen.
    c = want["contours"]
    paths = layer.findall(f".//{SVG}path[@class='contour']")
    if len(paths) < 3:
        fail(f"expected contour lines over the terrain, found {len(paths)}")
    for p in paths:
        z = float(p.get("data-z"))
        v = numbers(p.get("d"))
        for x, y in zip(v[0::2], v[1::2]):
            if abs(c["a"] + c["b"] * x + c["c"] * y - z) > 1e-9:
                fail(f"contour {z} passes through ({x}, {y}), off the plane")
        if p.get("stroke") != colour(c["pen"]):
            fail("a contour line is not in the terrain's level pen")

    # The placed part: one group named after it holding its stand-in's symbol.
    part = want["part"]
    groups = [g for g in layer.findall(f"{SVG}g[@class='part']") if g.get("data-name") == part["name"]]
    if len(groups) != 1:
        fail(f"expected one part group named {part['name']}: {[g.attrib for g in groups]}")
    symbol = groups[0].findall(f"{SVG}line")
    if len(symbol) != 1 or symbol[0].get("stroke") != colour(part["pen"]):
        fail("the part's symbol line is missing or not in its pen's colour")
    if [float(symbol[0].get(a)) for a in ("x1", "y1", "x2", "y2")] != part["line"]:
        fail(f"the part's symbol is not placed: {symbol[0].attrib}")

    # A part placed later whose line fill lies over the first part's line: its
    # fill lines and border lie in its fill group, before every part's lines.
    pad = want["pad"]
    held = [g for g in layer.findall(f"{SVG}g[@class='part-fills']") if g.get("data-name") == pad["name"]]
    if len(held) != 1:
        fail(f"expected one fill group of {pad['name']}: {[g.attrib for g in layer]}")
    hatch = [p for p in held[0].iter(SVG + "path") if (p.get("fill") or "").startswith("url(")]
    border = [p for p in held[0].findall(f"{SVG}path") if p.get("stroke") == colour(pad["contPen"])]
    if not hatch or len(border) != 1:
        fail(f"the pad's fill lines or border are not in its fill group: {[e.attrib for e in held[0]]}")
    pads = [g for g in layer.findall(f"{SVG}g[@class='part']") if g.get("data-name") == pad["name"]]
    if len(pads) != 1 or len(pads[0]) != 0:
        fail("the pad's lines group is missing or holds its fill")
    first_lines = min(kids.index(g) for g in layer.findall(f"{SVG}g[@class='part']"))
    if kids.index(held[0]) > first_lines:
        fail("a part's fill is drawn over another part's lines")
    if any(p.get("d") == border[0].get("d") for g in layer.findall(f"{SVG}g[@class='part']") for p in g.iter(SVG + "path")):
        fail("the pad's border is drawn again among the lines")
    print("OK")


if __name__ == "__main__":
    main()
