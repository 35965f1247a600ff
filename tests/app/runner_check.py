#!/usr/bin/env python3
"""Checks the runner from outside: exit codes, the saved project (read with
Python's json module) and plan.svg (read with xml.etree), and that the same
session gives the same bytes twice and after a reopen."""
import base64
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def run(runner, *args, expect=None):
    p = subprocess.run([runner, *args], capture_output=True, text=True)
    if expect is not None and p.returncode != expect:
        sys.exit(f"FAIL: {' '.join(args)} exited {p.returncode}, expected {expect}\n{p.stdout}\n{p.stderr}")
    return p


def read(path):
    with open(path, "rb") as f:
        return f.read()


def elements_of(project, type_id):
    return [e for e in project["elements"] if e["record"]["header.typeID"] == type_id]


def check_plan(svg_path, hidden_name):
    root = ET.parse(svg_path).getroot()
    lines = [(float(l.get("x1")), float(l.get("y1")), float(l.get("x2")), float(l.get("y2")))
             for l in root.iter(SVG + "line")]
    if (0.0, 0.0, 10.0, 5.0) not in lines:
        sys.exit(f"FAIL: plan.svg has no line from (0, 0) to (10, 5): {lines}")
    names = [g.get("data-name") for g in root.iter(SVG + "g") if g.get("class") == "layer"]
    if hidden_name in names or any(l[2:] == (30.0, 30.0) for l in lines):
        sys.exit("FAIL: plan.svg shows the hidden layer")


def fake(runner, package, refusing, sessions, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    p = run(runner, "--help", expect=0)
    assert "Usage" in p.stdout, p.stdout
    p = run(runner, "--bogus", expect=2)
    assert "Usage" in p.stderr, p.stderr
    run(runner, "--addon", os.path.join(work, "nothing-here"), expect=2)
    run(runner, "--addon", package, "--script", os.path.join(work, "missing.session"), expect=2)
    run(runner, "--addon", refusing, "--home", os.path.join(work, "h0"), "--out", os.path.join(work, "o0"), expect=2)
    p = run(runner, "--version", "--addon", package, "--home", os.path.join(work, "hv"), expect=0)
    assert "0.0-fake" in p.stdout, p.stdout

    # --language is written where the add-on reads it: the shared settings
    # file, each byte's halves swapped, other records kept. The add-on reads
    # a file with a damaged line as no file at all: lines that belong to no
    # record go (standard error says so), the language record comes first,
    # and a lone CR breaks a line as it does for the add-on.
    swap = lambda b: bytes(((c << 4) | (c >> 4)) & 0xFF for c in b)
    cases = (
        (b"$Other: kept\n$Language_str: ita\n", "$Language_str: fra\n$Other: kept\n"),
        (b"junk\n#orphan\n$Other: kept\n#more\ndamage\n#of it\n$Bad:x\n$Next: y\n",
         "$Language_str: fra\n$Other: kept\n#more\n$Next: y\n"),
        (b"$Other: kept\r$Language: 3\r\n$Last: x", "$Language_str: fra\n$Other: kept\n$Last: x\n"),
    )
    for i, (found, written) in enumerate(cases):
        home = os.path.join(work, f"hl{i}")
        settings = os.path.join(home, "settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "KorvaPlugins.cfg"), "wb") as f:
            f.write(swap(found))
        run(runner, "--addon", package, "--home", home, "--out", os.path.join(work, f"ol{i}"), "--language", "2",
            expect=0)
        text = swap(read(os.path.join(settings, "KorvaPlugins.cfg"))).decode()
        assert text == written, text

    session = os.path.join(sessions, "draw.session")
    outs = []
    for i in (1, 2):
        out = os.path.join(work, f"run{i}")
        p = run(runner, "--addon", package, "--home", os.path.join(work, f"home{i}"), "--out", out,
                "--script", session, "--seed", "7", expect=0)
        outs.append(out)
    project = json.loads(read(os.path.join(outs[0], "project.json")))
    assert project["version"] == 1
    lines = [e["record"] for e in elements_of(project, 19)]
    if not any(r["line.begC"] == [0, 0] and r["line.endC"] == [10, 5] for r in lines):
        sys.exit(f"FAIL: the saved project has no line from (0, 0) to (10, 5): {lines}")
    for type_id, what in ((24, "hotspot"), (20, "polyline"), (21, "arc"), (15, "text"), (18, "fill"),
                          (8, "slab"), (10, "mesh")):
        if not elements_of(project, type_id):
            sys.exit(f"FAIL: the saved project has no {what}")
    text = elements_of(project, 15)[0]["memo"]["text"]
    assert text == "Hello plan", text
    mesh = elements_of(project, 10)[0]["memo"]
    assert mesh["meshPolyZ"][1:5] == [0, 1, 2, 1], mesh["meshPolyZ"]
    check_plan(os.path.join(outs[0], "plan.svg"), "Fake hidden layer")
    report = read(os.path.join(outs[0], "report.txt")).decode()
    for needed in ("fake add-on: initialized", "project event 1", "project event 8", "fake add-on: freed"):
        assert needed in report, report

    for name in ("project.json", "plan.svg"):
        if read(os.path.join(outs[0], name)) != read(os.path.join(outs[1], name)):
            sys.exit(f"FAIL: two runs of the same session wrote different {name}")

    # Save, reopen, save: the same bytes.
    first = os.path.join(outs[0], "project.json")
    resaved = os.path.join(work, "resaved.json")
    reopen = os.path.join(work, "reopen.session")
    with open(reopen, "w") as f:
        f.write(f"project open {first}\nproject saveas {resaved}\n")
    p = run(runner, "--addon", package, "--home", os.path.join(work, "home3"), "--out", os.path.join(work, "run3"),
            "--script", reopen, expect=0)
    assert "project event 4" in p.stdout, p.stdout
    if read(first) != read(resaved):
        sys.exit("FAIL: save, reopen, save changed the project file")

    # A script line that does not parse: named, nothing runs, exit 1; the
    # failed run's project is written beside where a clean one goes.
    p = run(runner, "--addon", package, "--home", os.path.join(work, "home4"), "--out", os.path.join(work, "run4"),
            "--script", os.path.join(sessions, "bad.session"), expect=1)
    assert "line 2" in p.stdout and "nothing was run" in p.stdout, p.stdout
    assert not os.path.exists(os.path.join(work, "run4", "project.json"))
    project = json.loads(read(os.path.join(work, "run4", "project.failed.json")))
    assert all(e["record"]["line.begC"] != [0, 0] for e in elements_of(project, 19))

    # A truncated project is refused naming where; the run goes on and says so.
    broken = os.path.join(work, "broken.json")
    with open(broken, "wb") as f:
        f.write(read(first)[:1000])
    with open(os.path.join(work, "broken.session"), "w") as f:
        f.write(f"project open {broken}\n")
    p = run(runner, "--addon", package, "--home", os.path.join(work, "home5"), "--out", os.path.join(work, "run5"),
            "--script", os.path.join(work, "broken.session"), expect=1)
    assert "broken.json" in p.stdout and "byte" in p.stdout, p.stdout


def records(project, type_id):
    """(element, user-data bytes, version) of every element of the type that carries user data."""
    out = []
    for e in elements_of(project, type_id):
        ud = e.get("userData")
        if ud:
            out.append((e, base64.b64decode(ud["data"]), ud["version"]))
    return out


def field(data, start, size):
    return data[start:start + size].split(b"\0")[0].decode("latin-1")


def survey_points(project):
    """Position -> (level, name) of every survey point (hotspots with record '1')."""
    return {tuple(e["record"]["hotspot.pos"]): (float(field(d, 1, 26)), field(d, 27, 26))
            for e, d, _ in records(project, 24) if d[:1] == b"1"}


def break_lines(project):
    return {(tuple(e["record"]["line.begC"]), tuple(e["record"]["line.endC"]))
            for e, d, _ in records(project, 19) if d[:1] == b"2"}


def check_lines_on_points(project, what):
    points = survey_points(project)
    for a, b in break_lines(project):
        if a not in points or b not in points:
            sys.exit(f"FAIL: {what}: break line {a}-{b} does not end on two survey points")


def project_offset(project):
    """The offset the project keeps in its module data (x, y), or None."""
    for m in project["moduleData"]:
        text = base64.b64decode(m["data"]).split(b"\0")[0].decode("ascii")
        found = re.fullmatch(r"OFFSET DATA   X: (\S+) Y: (\S+)   SHAPE HEIGHT    H: (\S+)", text)
        assert found, text
        return float(found.group(1)), float(found.group(2))
    return None


def survey_rows(path):
    """(easting, northing, height) of every row of a point, northing, easting, height, code file."""
    rows = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            p = line.strip().split(",")
            if len(p) >= 4:
                rows.append((float(p[2]), float(p[1]), float(p[3])))
    return rows


def check_offset_session(out, home, folder):
    """Both halves of the survey land where the files put them, minus the
    project's offset (the western half's lower-left corner), before and after
    the reopen; the terrain record carries the offset."""
    west = survey_rows(os.path.join(folder, "data", "site_west.txt"))
    east = survey_rows(os.path.join(folder, "data", "site_east.txt"))
    saved = json.loads(read(os.path.join(home, "projects", "Site", "Site.json")))
    final = json.loads(read(os.path.join(out, "project.json")))
    ox, oy = project_offset(final)
    if (ox, oy) != (min(r[0] for r in west), min(r[1] for r in west)):
        sys.exit(f"FAIL: the offset ({ox}, {oy}) is not the western half's lower-left corner")
    if project_offset(saved) != (ox, oy):
        sys.exit(f"FAIL: the project saved before the reopen keeps the offset {project_offset(saved)}")
    for project, rows, what in ((saved, west, "before the reopen"), (final, west + east, "after the reopen")):
        points = survey_points(project)
        placed = {(round(x, 6), round(y, 6)): level for (x, y), (level, _) in points.items()}
        if len(points) != len(rows):
            sys.exit(f"FAIL: {what}: {len(points)} survey points for {len(rows)} rows")
        for e, n, z in rows:
            key = (round(e - ox, 6), round(n - oy, 6))
            if placed.get(key) != z:
                sys.exit(f"FAIL: {what}: the point ({e}, {n}) of the files is not at {key} with height {z}")
    terrains = [d for _, d, _ in records(final, 10) if d[:1] == b"5"]
    assert len(terrains) == 1, terrains
    kept = (float(field(terrains[0], 653, 20)), float(field(terrains[0], 673, 20)))
    if kept != (ox, oy):
        sys.exit(f"FAIL: the terrain record keeps the offset {kept}, the project ({ox}, {oy})")


def check_point_edits_session(out, home):
    """The survey points and break lines after the edits before the reopen
    (the project saved as Points) and after it."""
    A, B, D, E, F = (0.0, 0.0), (20.0, 0.0), (0.0, 30.0), (20.0, 30.0), (40.0, 30.0)
    mid = json.loads(read(os.path.join(home, "projects", "Points", "Points.json")))
    final = json.loads(read(os.path.join(out, "project.json")))
    G1, G2, H = (12.0, 16.0), (13.0, 14.0), (30.0, 15.0)
    cases = ((mid, "before the reopen", {A, B, D, E, F, G1, H, (5.0, 5.0)},
              {(A, B), (B, G1), (G1, E), (D, E), (E, F), (H, F)}),
             (final, "after the reopen", {A, B, D, E, F, G2, (5.0, 5.0), (20.0, -5.0)},
              {(A, B), (B, G2), (G2, E), (D, E), (E, F)}))
    for project, what, points, lines in cases:
        check_lines_on_points(project, what)
        if set(survey_points(project)) != points:
            sys.exit(f"FAIL: {what}: survey points {sorted(survey_points(project))}, expected {sorted(points)}")
        if break_lines(project) != lines:
            sys.exit(f"FAIL: {what}: break lines {sorted(break_lines(project))}, expected {sorted(lines)}")
    # The copies take the numbers after the clicked points' (the last of them,
    # H, is there before the reopen) and keep the levels of their sources.
    last = max(int(re.search(r"\d+$", n).group()) for p, (_, n) in survey_points(mid).items() if p != (5.0, 5.0))
    points = survey_points(final)
    for pos, level, number in (((5.0, 5.0), points[A][0], last + 1), ((20.0, -5.0), points[B][0], last + 2)):
        got_level, name = points[pos]
        if got_level != level or not name.endswith(str(number)):
            sys.exit(f"FAIL: the copy at {pos} is {name} at {got_level}, expected number {number} at {level}")


def check_old_project_session(out, home, folder):
    """The old records become current in one undo step: converted, undone,
    redone. The site objects name their parts, terrain and road by the GUIDs
    of the unique ids their parameters held, the contour object the
    converted terrain; then the update and the calculation work on them."""
    old = json.loads(read(os.path.join(folder, "data", "old_site.json")))
    converted = json.loads(read(os.path.join(home, "projects", "Converted", "Converted.json")))
    undone = json.loads(read(os.path.join(home, "projects", "Undone", "Undone.json")))
    final = json.loads(read(os.path.join(out, "project.json")))
    before = {e["record"]["header.guid"]: (e, base64.b64decode(e["userData"]["data"]))
              for e in old["elements"] if e.get("userData")}
    assert len(before) == 18 and all(e["userData"]["version"] == 1 for e, _ in before.values())
    guid_of = {e["unId"]: e["record"]["header.guid"] for e in old["elements"]}
    params = lambda e: {p["name"]: p.get("value.real") for p in e.get("memo", {}).get("params", [])}
    named = lambda e, name: guid_of.get(int(params(e)[name]), "00000000-0000-0000-0000-000000000000")
    for project, what in ((converted, "converted"), (final, "redone")):
        terrain_id = None
        for e in project["elements"]:
            guid, ud = e["record"]["header.guid"], e.get("userData")
            if guid not in before:
                continue
            data, (_, was) = base64.b64decode(ud["data"]), before[guid]
            if ud["version"] != 2 or len(data) != 750 or data[:1] != was[:1]:
                sys.exit(f"FAIL: {what}: the record of {guid} is not in the current form")
            # The level is compared as a number: the current form writes the
            # shortest text that reads back exactly, the old one "%g".
            if data[:1] == b"1" and (float(field(data, 1, 26)), field(data, 27, 26)) != (
                    float(field(was, 2, 26)), field(was, 28, 26)):
                sys.exit(f"FAIL: {what}: survey point {guid} lost its level or name")
            if data[:1] == b"5":
                terrain_id, terrain = field(data, 53, 50), guid
                if terrain_id != guid + "_" + field(was, 28, 26).split("_")[1]:
                    sys.exit(f"FAIL: {what}: the terrain identifier is {terrain_id}")
        # The road's and the plateau's parts, and the cross-section.
        road = plateau = sections = 0
        for e in project["elements"]:
            if e["record"]["header.guid"] not in before and params(e).get("sezione", 0) == 0:
                continue
            data = base64.b64decode(e["userData"]["data"]) if e.get("userData") else b""
            want = {}
            if data[:1] in (b"C", b"D"):
                want = {203: named(e, "IDresult"), 253: named(e, "IDfill"), 303: named(e, "IDcut"),
                        353: named(e, "IDterrain")}
                if data[:1] == b"C":
                    want[403] = named(e, "IDoriginal")
                    road += 1
                else:
                    plateau += 1
            elif params(e).get("sezione", 0) != 0:
                if data[:1] != b"H":
                    sys.exit(f"FAIL: {what}: the cross-section has no current record")
                want = {403: named(e, "IDoriginal")}
                sections += 1
            for at, g in want.items():
                if field(data, at, 50) != g or g.startswith("00000000"):
                    sys.exit(f"FAIL: {what}: {field(data, 0, 1)} names {field(data, at, 50)} at {at}, expected {g}")
        if (road, plateau, sections) != (3, 3, 1):
            sys.exit(f"FAIL: {what}: {road} road parts, {plateau} plateau parts, {sections} sections converted")
        # The contour object drawn again for the converted terrain names it.
        contours = [base64.b64decode(e["userData"]["data"]) for e in project["elements"]
                    if e.get("userData") and base64.b64decode(e["userData"]["data"])[:1] == b"4"]
        if [(field(d, 103, 50), field(d, 353, 50)) for d in contours] != [(terrain_id, terrain)]:
            sys.exit(f"FAIL: {what}: the contour objects name {[field(d, 103, 50) for d in contours]}")
    for e in undone["elements"]:
        guid = e["record"]["header.guid"]
        if guid in before and e.get("userData") != before[guid][0]["userData"]:
            sys.exit(f"FAIL: two undos left the record of {guid} converted")
        if params(e).get("sezione", 0) != 0 and e.get("userData"):
            sys.exit("FAIL: two undos left the cross-section's record")
    check_lines_on_points(final, "the converted project")
    # The calculation's volumes in the contour object: a cut and a fill for
    # the road and for the plateau.
    volumes = None
    for e in final["elements"]:
        for p in e.get("memo", {}).get("params", []):
            if p["name"] == "quantita" and e.get("userData"):
                raw = base64.b64decode(p["array"])
                volumes = [struct.unpack_from("<d", raw, 8 * i)[0] for i in range(len(raw) // 8)]
    if volumes is None or len(volumes) != 4 or not all(v == v for v in volumes) or \
            not any(v < 0 for v in volumes) or not any(v > 0 for v in volumes):
        sys.exit(f"FAIL: the converted project's volumes {volumes}")


def check_readout(report):
    """The readout over the example's terrain on the plane z = 100 + 0.1 x +
    0.05 y with the outline (0, 0)-(40, 30): X and Y are the cursor's, Z the
    plane's inside the outline and the cursor's own outside it."""
    lines = report.split("== readings (", 1)
    assert len(lines) == 2, "the readout session printed no readings\n" + report
    readings = [l for l in lines[1].splitlines()[1:] if l.startswith("cursor ")]
    assert len(readings) == 4, readings
    for r in readings:
        head, items = r.split(":", 1)
        x, y, z = (float(v) for v in head.split()[1:])
        shown = dict(re.findall(r'32400/(\d+) "([^"]*)"', items))
        inside = 0 < x < 40 and 0 < y < 30
        want = {"10": x, "12": y, "14": 100 + 0.1 * x + 0.05 * y if inside else z}
        for item, value in want.items():
            if item not in shown or abs(float(shown[item]) - value) > 5e-5:
                sys.exit(f"FAIL: readout item {item} at ({x}, {y}) shows {shown.get(item)}, expected {value:.4f}")


def hex_of(record):
    """A pen's colour as the plan writes it, halves rounded up."""
    rgb = (record["pen.rgb.f_red"], record["pen.rgb.f_green"], record["pen.rgb.f_blue"])
    return "#" + "".join("%02x" % int(max(0.0, min(1.0, v)) * 255 + 0.5) for v in rgb)


def check_site_plan(out):
    """The site plan as a reader sees it: every element of the saved project
    drawn where it lies in its pen's colour, as the project's own pen table
    gives it, at the scale the scale bar names."""
    project = json.loads(read(os.path.join(out, "project.json")))
    root = ET.parse(os.path.join(out, "plan.svg")).getroot()
    pens = next(t["entries"] for t in project["attributes"] if t["type"] == 1)
    colour = lambda pen: hex_of(pens[pen - 1]["record"])
    bar = root.find(f".//{SVG}g[@id='scale-bar']")
    assert bar is not None, "the site plan has no scale bar"
    k = float(bar.get("data-scale")) / 1000
    nums = lambda d: [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?(?:e-?\d+)?", d)]
    paths = list(root.iter(SVG + "path"))
    for e in project["elements"]:
        r, memo = e["record"], e.get("memo", {})
        t = r["header.typeID"]
        if t == 24:  # a survey point: a cross on it in its pen
            x, y = r["hotspot.pos"]
            if not any(p.get("class") == "hotspot" and p.get("stroke") == colour(r["hotspot.pen"])
                       and abs(nums(p.get("d"))[3] - x) < 1e-9 and abs(nums(p.get("d"))[1] - y) < 1e-9 for p in paths):
                sys.exit(f"FAIL: site plan: no cross in pen {r['hotspot.pen']} on the survey point ({x}, {y})")
        elif t == 19:  # the break line, at its pen's width on paper
            want = r["line.begC"] + r["line.endC"]
            found = [l for l in root.iter(SVG + "line")
                     if [float(l.get(a)) for a in ("x1", "y1", "x2", "y2")] == want]
            if not any(l.get("stroke") == colour(r["line.pen"]) and
                       abs(float(l.get("stroke-width")) - pens[r["line.pen"] - 1]["record"]["pen.width"] * k) < 1e-12
                       for l in found):
                sys.exit(f"FAIL: site plan: the break line is not drawn in pen {r['line.pen']}")
        elif t in (18, 8):  # fills and slabs: their contour in its pen, a fill's area in its fill pen
            coords = [v for c in memo["coords"][1:] for v in c]
            pen = r["hatch.contPen"] if t == 18 else r["slab.pen"]
            shapes = [p for p in paths if p.get("d") and nums(p.get("d")) == coords]
            if not any(p.get("stroke") == colour(pen) for p in shapes):
                sys.exit(f"FAIL: site plan: element type {t} has no contour in pen {pen}")
            if t == 18 and r["hatch.fillPen"] > 0 and r["hatch.fillInd"] == 65 and \
                    not any(p.get("fill") == colour(r["hatch.fillPen"]) for p in shapes):
                sys.exit("FAIL: site plan: the solid fill's area is not in its fill pen's colour")
        elif t == 10:  # the terrain: contour lines in its level pen, within its heights
            heights = memo["meshPolyZ"][1:] + [c[2] for c in memo.get("meshLevelCoords", [])]
            contours = [p for p in paths if p.get("class") == "contour"]
            if len(contours) < 5 or any(p.get("stroke") != colour(r["mesh.levelPen"]) for p in contours):
                sys.exit("FAIL: site plan: the terrain's contour lines are missing or not in its level pen")
            if any(not min(heights) <= float(p.get("data-z")) <= max(heights) for p in contours):
                sys.exit("FAIL: site plan: a contour line lies outside the terrain's heights")
        elif t == 15:  # a text at its size on paper
            if not any(x.text == memo["text"] and abs(float(x.get("font-size")) - r["text.size"] * k) < 1e-12
                       for x in root.iter(SVG + "text")):
                sys.exit(f"FAIL: site plan: the text {memo['text']!r} is missing or not at its size")


def check_road_siblings(project):
    """The road of the example after a drag, a turn, a rise, a copy, a
    deletion and its undo: its three parts still one object, equal in
    position, angle and level, each with its role, its sibling flags and its
    record naming the three; the copy's result part on its own; the terrain
    cut and filled by the road's cut and fill parts alone."""
    import base64
    parts = {}
    for e in elements_of(project, 6):
        params = {p["name"]: p for p in e["memo"]["params"]}
        record = base64.b64decode(e["userData"]["data"]) if "userData" in e else b""
        field = lambda at, record=record: record[at:at + 36].decode("ascii", "replace")
        parts[e["record"]["header.guid"]] = (e["record"], params, field)
    originals = [g for g, (r, p, f) in parts.items() if p["IDcut"]["value.real"] == 0]
    copies = [g for g in parts if g not in originals]
    assert len(originals) == 3 and len(copies) == 1, (len(originals), len(copies))
    roles = {}
    for g in originals:
        r, p, f = parts[g]
        roles[p["operatore"]["value.uStr"]] = g
        if (r["object.pos"], r["object.level"]) != ([13.0, 14.0], 1.5) or abs(r["object.angle"] - 1.5707963267948966) > 1e-12:
            sys.exit(f"FAIL: road part {g} at {r['object.pos']}, level {r['object.level']}, angle {r['object.angle']}")
    assert sorted(roles) == ["cut", "fill", "result"], roles
    for g in originals:
        f = parts[g][2]
        if (f(203), f(253), f(303)) != (roles["result"], roles["fill"], roles["cut"]):
            sys.exit(f"FAIL: road part {g} names {f(203)}, {f(253)}, {f(303)}")
    r, p, f = parts[copies[0]]
    assert p["operatore"]["value.uStr"] == "result" and p["IDresult"]["value.real"] == -1, p["operatore"]
    assert f(203).startswith("00000000-0000") and f(353).startswith("00000000-0000"), "the copy stands alone"
    ops = sorted((l["operator"], l["operation"]) for l in project["links"])
    want = sorted([(roles["cut"], 0x53535555), (roles["fill"], 0x53414444)])
    if ops != want:
        sys.exit(f"FAIL: terrain links {ops}, expected {want}")


def check_road_sections(runner, package, folder, name, out, work):
    """The road of the example with its two sections after the survey edit:
    three road parts and two sections, the sections carrying the updated
    road's profiles; the terrain cut and filled by the road's own parts; the
    right profile risen where the edited points lie and unchanged far from
    them, against the same session without the survey edit."""
    import struct

    def rows(param):
        data = base64.b64decode(param["array"])
        values = struct.unpack(f"<{len(data) // 8}d", data)
        return [values[i:i + param["dim2"]] for i in range(0, param["dim1"] * param["dim2"], param["dim2"])]

    def road(project):
        parts, sections = {}, []
        for e in elements_of(project, 6):
            params = {p["name"]: p for p in e["memo"]["params"]}
            if "sezione" not in params:
                continue
            if params["sezione"]["value.real"] != 0:
                sections.append(params)
            else:
                parts[params["operatore"]["value.uStr"]] = (e, params)
        return parts, sections

    project = json.loads(read(os.path.join(out, "project.json")))
    parts, sections = road(project)
    if sorted(parts) != ["cut", "fill", "result"] or len(sections) != 2:
        sys.exit(f"FAIL: road sections: parts {sorted(parts)}, {len(sections)} sections")
    result = parts["result"][1]
    for s in sections:
        for side in ("road_SX", "road_DX"):
            if rows(s[side]) != rows(result[side]):
                sys.exit(f"FAIL: road sections: a section's {side} is not the updated road's")
    ops = sorted((l["operator"], l["operation"]) for l in project["links"])
    want = sorted([(parts["cut"][0]["record"]["header.guid"], 0x53535555),
                   (parts["fill"][0]["record"]["header.guid"], 0x53414444)])
    if ops != want:
        sys.exit(f"FAIL: road sections: terrain links {ops}, expected {want}")
    root = ET.parse(os.path.join(out, "plan.svg")).getroot()
    drawn = [g for g in root.iter(SVG + "g") if g.get("data-name") == "ZR_ROAD"]
    if len(drawn) < 3:
        sys.exit(f"FAIL: road sections: plan.svg draws {len(drawn)} road parts, not the road and its sections")
    # Each section a profile a reader takes in: its title and datum, the
    # levels and stations of its table, off the site and off the other
    # section, on a sheet of a few times the site's size (66 x 46 m).
    def extent(g):
        xs, ys = [], []
        for ln in g.iter(SVG + "line"):
            xs += [float(ln.get("x1")), float(ln.get("x2"))]
            ys += [float(ln.get("y1")), float(ln.get("y2"))]
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None

    def texts(g):
        return [t.text or "" for t in g.iter(SVG + "text")]

    profiles = [g for g in drawn if any(re.match(r"(Left|Right) edge +datum \d+\.\d\d$", t) for t in texts(g))]
    if len(profiles) != 2:
        sys.exit(f"FAIL: road sections: {len(profiles)} sections drawn as profiles, not 2")
    boxes = []
    for g in profiles:
        stations = [t for t in texts(g) if re.match(r"\d+\+\d{3}\.\d\d$", t)]
        levels = [t for t in texts(g) if re.match(r"1\d\d\.\d\d$", t)]
        if len(stations) < 5 or len(levels) < 2 * len(stations) or stations[0] != "0+000.00":
            sys.exit(f"FAIL: road sections: a section writes stations {stations} and {len(levels)} levels")
        boxes.append(extent(g))
    site = (-3, -3, 63, 43)

    def apart(a, b):
        return a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1]

    if not apart(boxes[0], boxes[1]) or not all(apart(b, site) for b in boxes):
        sys.exit(f"FAIL: road sections: the sections {boxes} overlap each other or the site")
    view = [float(v) for v in root.get("viewBox").split()]
    if view[2] * view[3] > 4 * 66 * 46:
        sys.exit(f"FAIL: road sections: the sheet is {view[2]:.0f} x {view[3]:.0f} m for a 66 x 46 m site")

    # The same session without the survey edit: the road's profiles before it.
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        text = f.read()
    begin, end = text.index("# The survey edited"), text.index("# The road updated")
    plain = os.path.join(work, "road_sections_unedited.session")
    with open(plain, "w", encoding="utf-8") as f:
        f.write(text[:begin] + text[end:])
    base = os.path.join(work, "road_sections_unedited")
    run(runner, "--addon", package, "--home", os.path.join(work, "home-unedited"), "--out", base,
        "--script", plain, expect=0)
    before = road(json.loads(read(os.path.join(base, "project.json"))))[0]["result"]
    import math
    origin = parts["result"][0]["record"]["object.pos"]
    turn = parts["result"][0]["record"]["object.angle"]
    if before[0]["record"]["object.pos"] != origin:
        sys.exit("FAIL: road sections: the survey edit moved the road")
    risen = far = 0.0
    for a, b in zip(rows(result["road_DX"]), rows(before[1]["road_DX"])):
        x = origin[0] + a[0] * math.cos(turn) - a[1] * math.sin(turn)
        y = origin[1] + a[0] * math.sin(turn) + a[1] * math.cos(turn)
        near = min((x - px) ** 2 + (y - py) ** 2 for px, py in ((20, 20), (40, 20))) ** 0.5
        if near < 5:
            risen = max(risen, a[2] - b[2])
        elif near > 25:
            far = max(far, abs(a[2] - b[2]))
    if risen < 0.2 or far > 1e-9:
        sys.exit(f"FAIL: road sections: the right profile rose {risen} near the edited points, moved {far} far from them")


def check_linear_works(out):
    """The linear works of the example: a sidewalk of three parts made
    thicker by its edit, a curb with its new plan pen, a ditch's cut and
    result parts, a bridge, a railway of two tracks dragged as one, the copy
    of the sidewalk's result part standing alone; the terrain cut by the
    sidewalk's, the railway's and the ditch's cut parts and operating on the
    curb and the bridge; plan.svg draws them."""
    project = json.loads(read(os.path.join(out, "project.json")))
    kinds = {}
    railway_places = set()
    for e in elements_of(project, 6):
        params = {p["name"]: p for p in e["memo"]["params"]}
        if "kv_num_track" in params:
            railway_places.add(tuple(e["record"]["object.pos"]))
        if "latosinistro" in params:
            kinds.setdefault("sidewalk", []).append(params)
        elif "bSidewalkOnLeft" in params:
            kinds.setdefault("bridge", []).append(params)
        elif "onlyCut" in params and "xBotGeom" in params:
            kinds.setdefault("ditch", []).append(params)
        elif "angleLeft" in params:
            kinds.setdefault("curb", []).append(params)
        elif "kv_num_track" in params:
            kinds.setdefault("railway", []).append(params)
    counts = {k: len(v) for k, v in kinds.items()}
    if counts != {"sidewalk": 4, "curb": 1, "ditch": 2, "bridge": 1, "railway": 3}:
        sys.exit(f"FAIL: linear works: parts {counts}")
    if railway_places != {(22.0, 21.0)}:
        sys.exit(f"FAIL: linear works: the railway's parts stand at {railway_places}")
    alone = [p for p in kinds["sidewalk"] if p["IDcut"]["value.real"] == -1]
    if len(alone) != 1 or alone[0]["operatore"]["value.uStr"] != "result":
        sys.exit("FAIL: linear works: the copied sidewalk part does not stand alone")
    if any(abs(p["thck"]["value.real"] - 0.3) > 1e-12 for p in kinds["sidewalk"]):
        sys.exit("FAIL: linear works: the sidewalk's edit did not reach all its parts")
    if kinds["curb"][0]["pen_curb"]["value.real"] != 3:
        sys.exit("FAIL: linear works: the curb's edit did not reach it")
    if sorted(p["operatore"]["value.uStr"] for p in kinds["ditch"]) != ["cut", "result"]:
        sys.exit("FAIL: linear works: the ditch's parts do not say which they are")
    operations = sorted(l["operation"] for l in project["links"])
    if any(p["kv_num_track"]["value.real"] != 2 for p in kinds["railway"]):
        sys.exit("FAIL: linear works: the railway does not carry its two tracks")
    if operations.count(0x53535555) != 4 or operations.count(0x53535544) != 2:
        sys.exit(f"FAIL: linear works: terrain links {[hex(o) for o in operations]}")
    root = ET.parse(os.path.join(out, "plan.svg")).getroot()
    names = {g.get("data-name") for g in root.iter(SVG + "g")}
    for part in ("ZR_SIDEWALK", "ZR_CURB", "ZR_DITCH", "ZR_BRIDGE", "ZR_RAILWAY"):
        if part not in names:
            sys.exit(f"FAIL: linear works: plan.svg does not draw {part}")


def check_terrain_follows(out):
    """A bowl with one object of every kind on it, its points changed, dragged,
    raised, copied, updated and the copy deleted: the bowl is the one terrain
    left, every kind is still there after the update (drawn in plan.svg), the
    level markers went with the drag,
    no element names an element the project no longer holds (the
    deleted copy above all, in its record or its parameters), and the one
    contour object left is the bowl's."""
    project = json.loads(read(os.path.join(out, "project.json")))
    meshes = elements_of(project, 10)
    if len(meshes) != 1:
        sys.exit(f"FAIL: terrain follows: {len(meshes)} terrains left, not the bowl alone")
    bowl = meshes[0]["record"]["header.guid"]
    guids = {e["record"]["header.guid"] for e in project["elements"]}
    guid = re.compile(r"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")
    for e in project["elements"]:
        record = base64.b64decode(e["userData"]["data"]) if "userData" in e else b""
        # Identifiers are written as text, in bytes or in UTF-16.
        texts = (record.decode("latin-1"), record.replace(b"\0", b"").decode("latin-1"))
        named = {g for t in texts for g in guid.findall(t)}
        named |= set(guid.findall(json.dumps(e.get("memo", {}))))
        if named - guids:
            sys.exit(f"FAIL: terrain follows: {e['record']['header.guid']} names {sorted(named - guids)}, "
                     "which the project no longer holds")
    root = ET.parse(os.path.join(out, "plan.svg")).getroot()
    drawn = {g.get("data-name") for g in root.iter(SVG + "g") if g.get("class") == "part"}
    kinds = {"ZR_ROAD", "ZR_SIDEWALK", "ZR_DITCH", "ZR_CURB", "ZR_BRIDGE", "ZR_RAILWAY", "ZR_PLATEAU", "ZR_WALL",
             "ZR_RETAINING_WALL", "ZR_BASIN", "ZR_BUILDING", "ZR_PAINTER", "ZR_slope_marker", "ZR_LEVEL_MARKER",
             "ZR_POINT_MARKER", "ZR_CONTOURLINES", "ZR_SLOPE_RANGE"}
    if kinds - drawn:
        sys.exit(f"FAIL: terrain follows: no {sorted(kinds - drawn)} after the update")
    contours = [e for e in elements_of(project, 6) if "passo" in {p["name"] for p in e["memo"]["params"]}]
    if len(contours) != 1 or bowl.encode() not in base64.b64decode(contours[0]["userData"]["data"]):
        sys.exit(f"FAIL: terrain follows: {len(contours)} contour objects, not the bowl's alone")
    # The level markers picked at (44, 27) and (20, 52) went with the bowl's
    # 5 m drag, and the bowl's slope map with them.
    markers = sorted(tuple(e["record"]["object.pos"]) for e in elements_of(project, 6)
                     if "livello_singolo" in {p["name"] for p in e["memo"]["params"]})
    if markers != [(25.0, 52.0), (49.0, 27.0)]:
        sys.exit(f"FAIL: terrain follows: the level markers stand at {markers}, not where the drag took them")


def check_traced_contours(out):
    """Traced contours turned into survey data, the ground attached as the
    terrain, a platform and a road: every traced vertex a survey point at its
    contour's level (the ground rises 1 m every 12.5 m northwards), every
    traced segment a break line between two of them, each level's in a group
    of its own, nothing traced left; the one mesh is the terrain; the hatch
    tool the Hatch button armed is the current tool; XYZ turned the levels of
    the platform's and the road's parts editable; and the platform's cut and
    fill are at least the prisms over the ground under it and not much more
    (its slopes add the rest)."""
    project = json.loads(read(os.path.join(out, "project.json")))
    points = survey_points(project)
    want = {(x, y): 100.0 + (y - 5.0) / 12.5 for y, xs in ((5.0, (0, 20, 40, 60)), (17.5, (0, 30, 60)),
                                                           (30.0, (0, 30, 60)), (42.5, (0, 20, 40, 60)))
            for x in map(float, xs)}
    if {pos: level for pos, (level, _) in points.items()} != want:
        sys.exit(f"FAIL: traced contours: survey points {sorted(points.items())}")
    lines = break_lines(project)
    if len(lines) != 10 or len(elements_of(project, 19)) != 10:
        sys.exit(f"FAIL: traced contours: {len(lines)} break lines among {len(elements_of(project, 19))} lines")
    check_lines_on_points(project, "traced contours")
    if any(points[a][0] != points[b][0] for a, b in lines):
        sys.exit("FAIL: traced contours: a break line joins two levels")
    groups = {}
    for e in elements_of(project, 24) + elements_of(project, 19):
        level = points[tuple(e["record"]["hotspot.pos"])][0] if "hotspot.pos" in e["record"] else \
            points[tuple(e["record"]["line.begC"])][0]
        groups.setdefault(level, set()).add(e["record"]["header.groupGuid"])
    if len(groups) != 4 or any(len(g) != 1 for g in groups.values()) or \
            len(set().union(*groups.values())) != 4 or "00000000-0000-0000-0000-000000000000" in set().union(*groups.values()):
        sys.exit(f"FAIL: traced contours: the levels' groups are {groups}")
    polylines = elements_of(project, 20)
    if len(polylines) != 1:
        sys.exit(f"FAIL: traced contours: {len(polylines)} polylines left, not the road's axis alone")
    meshes = [d for _, d, _ in records(project, 10) if d[:1] == b"5"]
    if len(elements_of(project, 10)) != 1 or len(meshes) != 1:
        sys.exit("FAIL: traced contours: the drawn mesh is not the one terrain")
    if project["toolbox"]["typeID"] != 18:
        sys.exit(f"FAIL: traced contours: the current tool is {project['toolbox']}, not the hatch tool")
    parts = {}
    volumes = None
    for e in elements_of(project, 6):
        params = {q["name"]: q for q in e["memo"]["params"]}
        if "livello" in params:
            parts.setdefault("plateau", []).append(params["change_level"]["value.real"])
        elif "perimetro_base_SX" in params and "sezione" in params:
            parts.setdefault("road", []).append(params["change_level"]["value.real"])
        elif "quantita" in params:
            raw = base64.b64decode(params["quantita"]["array"])
            volumes = [struct.unpack_from("<d", raw, 8 * i)[0] for i in range(len(raw) // 8)]
    if parts != {"plateau": [1.0] * 3, "road": [1.0] * 3}:
        sys.exit(f"FAIL: traced contours: change_level of the parts after XYZ: {parts}")
    # The platform (14, 12)-(30, 24) at 101.2 on ground 100.56 to 101.52:
    # fill over 8 m of its depth, 0.32 m deep on average; cut over 4 m,
    # 0.16 m on average.
    cut, fill = 16 * 4 * 0.16, 16 * 8 * 0.32
    text = " ".join(t.text or "" for t in ET.parse(os.path.join(out, "plan.svg")).getroot().iter(SVG + "text"))
    if volumes is None or not any(cut <= -a <= 1.15 * cut and fill <= b <= 1.15 * fill
                                  for a, b in zip(volumes[0::2], volumes[1::2])):
        sys.exit(f"FAIL: traced contours: the platform's volumes are not among {volumes}")
    if "PLATEAU" not in text or "ROAD" not in text:
        sys.exit("FAIL: traced contours: the volume table misses the platform or the road")


def check_plateau_walls(out):
    """A platform levelled into the survey's terrain with its cut, fill and
    result parts, a retaining wall and a free wall; the terrain cut by the
    platform's cut part, filled by its fill part and trimming both walls;
    the calculation's row for the platform (cut negative, fill positive,
    their sum the net) in the contour object and in plan.svg."""
    project = json.loads(read(os.path.join(out, "project.json")))
    kinds = {}
    volumes = None
    for e in elements_of(project, 6):
        params = {p["name"]: p for p in e["memo"]["params"]}
        if "livello" in params:
            kinds.setdefault("plateau", []).append(params)
        elif "slope_SX_fill" in params:
            kinds.setdefault("retaining wall", []).append(params)
        elif "posizione" in params:
            kinds.setdefault("wall", []).append(params)
        elif "quantita" in params:
            raw = base64.b64decode(params["quantita"]["array"])
            volumes = [struct.unpack_from("<d", raw, 8 * i)[0] for i in range(len(raw) // 8)]
    counts = {k: len(v) for k, v in kinds.items()}
    if counts != {"plateau": 3, "retaining wall": 1, "wall": 1}:
        sys.exit(f"FAIL: plateau and walls: parts {counts}")
    if sorted(p["operatore"]["value.uStr"] for p in kinds["plateau"]) != ["cut", "fill", "result"]:
        sys.exit("FAIL: plateau and walls: the plateau's parts do not say which they are")
    if any(p["livello"]["value.real"] != 681.5 for p in kinds["plateau"]):
        sys.exit("FAIL: plateau and walls: the platform is not at the level typed")
    operations = sorted(l["operation"] for l in project["links"])
    if operations != sorted([0x53535555, 0x53414444, 0x53535544, 0x53535544]):
        sys.exit(f"FAIL: plateau and walls: terrain links {[hex(o) for o in operations]}")
    if volumes is None or len(volumes) != 2 or not (volumes[0] < 0 < volumes[1]):
        sys.exit(f"FAIL: plateau and walls: the calculation's volumes {volumes}")
    root = ET.parse(os.path.join(out, "plan.svg")).getroot()
    names = {g.get("data-name") for g in root.iter(SVG + "g")}
    for part in ("ZR_PLATEAU", "ZR_RETAINING_WALL", "ZR_WALL"):
        if part not in names:
            sys.exit(f"FAIL: plateau and walls: plan.svg does not draw {part}")
    # The table's row: the name and its three numbers on one line, left to right.
    row = ["PLATEAU", f"{volumes[0]:.3f}", f"{volumes[1]:.3f}", f"{volumes[0] + volumes[1]:.3f}"]
    lines = {}
    for t in root.iter(SVG + "text"):
        at = re.match(r"translate\(([-+0-9.e]+) ([-+0-9.e]+)\)", t.get("transform") or "")
        if at:
            lines.setdefault(float(at.group(2)), []).append((float(at.group(1)), t.text))
    if row not in ([text for _, text in sorted(line)] for line in lines.values()):
        sys.exit(f"FAIL: plateau and walls: plan.svg does not show the volumes {row}")


def check_main_session(out):
    """The main command's session: the survey's points imported, its terrain
    saved in project.json and drawn in plan.svg."""
    project = json.loads(read(os.path.join(out, "project.json")))
    points = elements_of(project, 24)
    if len(points) < 1200:
        sys.exit(f"FAIL: the main session imported {len(points)} survey points")
    meshes = elements_of(project, 10)
    if len(meshes) != 1 or meshes[0]["memo"].get("infoString") != "TERRAIN":
        sys.exit("FAIL: the main session's project holds no terrain")
    memo = meshes[0]["memo"]
    if len(memo["meshLevelCoords"]) < 1000:
        sys.exit(f"FAIL: the terrain holds {len(memo['meshLevelCoords'])} inner levels")
    # The terrain's outline is drawn: a path through its vertices.
    corners = {(round(c[0], 3), round(c[1], 3)) for c in memo["coords"][1:]}
    root = ET.parse(os.path.join(out, "plan.svg")).getroot()
    drawn = False
    for path in root.iter(SVG + "path"):
        nums = [float(v) for v in re.findall(r"-?[0-9.]+(?:e-?[0-9]+)?", path.get("d", ""))]
        if {(round(x, 3), round(y, 3)) for x, y in zip(nums[0::2], nums[1::2])} == corners:
            drawn = True
    if not drawn:
        sys.exit("FAIL: plan.svg does not draw the terrain's outline")
    # Drawn around the survey, the outline holds every survey point.
    ring = [tuple(c[:2]) for c in memo["coords"][1:]]

    def inside(x, y):
        crossings = 0
        for (ax, ay), (bx, by) in zip(ring, ring[1:] + ring[:1]):
            # On the outline (its vertices are survey points) is inside.
            t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / max((bx - ax) ** 2 + (by - ay) ** 2, 1e-300)))
            if math.hypot(ax + t * (bx - ax) - x, ay + t * (by - ay) - y) < 1e-3:
                return True
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                crossings += 1
        return crossings % 2 == 1

    outside = [pos for pos in survey_points(project) if not inside(*pos[:2])]
    if outside:
        sys.exit(f"FAIL: {len(outside)} survey points lie outside the terrain, {outside[:3]} among them")


def check_placed_objects(out, home):
    """Trees, a tree saved as a part and planted again, a camera path and
    dropped objects on the plane z = 100 + 0.1 x + 0.05 y."""
    project = json.loads(read(os.path.join(out, "project.json")))
    cams = elements_of(project, 26)
    if len(cams) != 4:
        sys.exit(f"FAIL: the camera path has {len(cams)} cameras, not 4")
    for c in cams:
        x, y = c["record"]["camera.pos"]
        if abs(c["record"]["camera.cameraZ"] - (100 + 0.1 * x + 0.05 * y + 1.6)) > 1e-9:
            sys.exit(f"FAIL: a camera at {x}, {y} does not stand 1.6 m above the terrain")
    if len(elements_of(project, 6)) != 6:
        sys.exit("FAIL: the session should leave four trees and two dropped objects")
    saved = os.path.join(home, "libraries", "my-trees")
    if sorted(os.listdir(saved)) != ["Birch.gsm"]:
        sys.exit(f"FAIL: the saved tree part is not alone in {saved}: {os.listdir(saved)}")
    svg = read(os.path.join(out, "plan.svg"))
    if svg.count(b'class="camera"') != 4:
        sys.exit("FAIL: plan.svg does not mark the four cameras")


def check_area_objects(out):
    """The basin, building and painted areas of the example after their edits
    and the update on the lowered terrain: the basin's outline where the bowl,
    0.5 m lower, meets its level of 100.6 (on the paraboloid a radius of
    10.49 m; the 10 m grid's straight chords pull it in, to 7.8 m where the
    triangles' diagonals run), its outline pen 5; the
    building with its roof, its outline heights the lowered terrain's; one
    painted area left, the triangle; plan.svg draws all three."""
    import struct
    project = json.loads(read(os.path.join(out, "project.json")))
    kinds = {}
    for e in elements_of(project, 6):
        params = {p["name"]: p for p in e["memo"]["params"]}
        if "coordinates" in params and "dislivello" in params:
            kinds.setdefault("paint", []).append(params)
        elif "mostra_falda" in params:
            kinds.setdefault("building", []).append(params)
        elif "show_fill" in params and "perimetro_base" in params:
            kinds.setdefault("basin", []).append(params)
    counts = {k: len(v) for k, v in kinds.items()}
    if counts != {"basin": 1, "building": 1, "paint": 1}:
        sys.exit(f"FAIL: area objects: {counts}")

    def reals(p):
        raw = base64.b64decode(p["array"])
        return struct.unpack("<%dd" % (len(raw) // 8), raw), p["dim2"]

    basin = kinds["basin"][0]
    nodes, cols = reals(basin["perimetro_base"])
    radii = [((nodes[i] - 30) ** 2 + (nodes[i + 1] - 30) ** 2) ** 0.5 for i in range(0, len(nodes), cols)]
    if len(radii) < 4 or not all(7.5 <= r <= 10.5 for r in radii):
        sys.exit(f"FAIL: area objects: the basin's outline radii {radii}")
    if basin["penna_2D"]["value.real"] != 5:
        sys.exit("FAIL: area objects: the basin's edit did not change its outline pen")
    building = kinds["building"][0]
    if building["mostra_falda"]["value.real"] != 1:
        sys.exit("FAIL: area objects: the building's edit did not give it its roof")
    paint = kinds["paint"][0]
    coords, cols = reals(paint["coordinates"])
    if paint["coordinates"]["dim1"] != 1 or [coords[0], coords[1], coords[3], coords[4]] != [5, 45, 15, 45]:
        sys.exit(f"FAIL: area objects: the painted areas left {coords}")
    root = ET.parse(os.path.join(out, "plan.svg")).getroot()
    parts = {g.get("data-name") for g in root.iter(SVG + "g") if g.get("class") == "part"}
    if not {"ZR_BASIN", "ZR_BUILDING", "ZR_PAINTER"} <= parts:
        sys.exit(f"FAIL: area objects: plan.svg draws the parts {parts}")


def check_terrain_markers(out):
    """Arrows, level markers and point markers on the survey's terrain after
    their edits and the terrain's drag 40 m east."""
    project = json.loads(read(os.path.join(out, "project.json")))
    mesh = elements_of(project, 10)[0]["memo"]
    # The survey starts at x = 0; its terrain now at 40.
    if abs(min(c[0] for c in mesh["coords"][1:]) - 40) > 1e-6:
        sys.exit("FAIL: the terrain was not dragged 40 m east")
    parts = {}
    for o in elements_of(project, 6):
        params = {p["name"]: p for p in o["memo"]["params"]}
        for name in ("zr_slope", "livello_singolo", "coordinates"):
            if name in params:
                parts.setdefault(name, []).append((o["record"]["object.pos"], params))
    arrows, levels, points = parts.get("zr_slope", []), parts.get("livello_singolo", []), parts.get("coordinates", [])
    if (len(arrows), len(levels), len(points)) != (2, 3, 1):
        sys.exit(f"FAIL: {len(arrows)} arrows, {len(levels)} level markers, {len(points)} point markers")
    if points[0][1]["coordinates"]["dim1"] != len(elements_of(project, 24)):
        sys.exit("FAIL: the point marker does not hold every survey point")
    inner = mesh["meshLevelCoords"]
    for (x, y), params in levels:
        z = params["livello_singolo"]["value.real"]
        near = [c[2] for c in inner if (c[0] - x) ** 2 + (c[1] - y) ** 2 < 60 ** 2]
        if not near or not min(near) - 1e-9 <= z <= max(near) + 1e-9:
            sys.exit(f"FAIL: the level marker at {x}, {y} shows {z}, not the dragged terrain's height there")
        if params["marker_size"]["value.real"] != 2.5:
            sys.exit("FAIL: the level markers' edit did not reach every marker")
    root = ET.parse(os.path.join(out, "plan.svg")).getroot()
    texts = {}
    for g in root.iter(SVG + "g"):
        if g.get("class") == "part":
            texts.setdefault(g.get("data-name"), []).extend(t.text for t in g.iter(SVG + "text"))
    # Both arrows show their slope in percent, the first since its edit.
    shown = sorted(texts.get("ZR_slope_marker", []))
    wanted = sorted(f"{p['zr_slope']['value.real']:.2f}%" for _, p in arrows)
    if shown != wanted:
        sys.exit(f"FAIL: plan.svg shows the arrows' slopes {shown}, not {wanted}")
    shown = sorted(texts.get("ZR_LEVEL_MARKER", []))
    wanted = sorted(f"{p['livello_singolo']['value.real']:.3f}" for _, p in levels)
    if shown != wanted:
        sys.exit(f"FAIL: plan.svg shows the markers' levels {shown}, not {wanted}")


def check_terrain_analysis(out):
    """The analysed survey terrain: its contour object every 5 m with a main
    line every fifth level in pen 20, a slope map drawn face by face in the
    colours of its classes, a sidewalk and a ditch linked as cutting ('SSUU')
    and filling ('SADD') works, and a volume row per work written into the
    contour object and drawn as its table."""
    project = json.loads(read(os.path.join(out, "project.json")))
    objects = [{p["name"]: p for p in e["memo"]["params"]} for e in elements_of(project, 6)]
    contours = [p for p in objects if "quantita" in p]
    if len(contours) != 1:
        sys.exit(f"FAIL: terrain analysis: {len(contours)} contour objects")
    c = contours[0]
    got = (c["passo"]["value.real"], c["main_secondary"]["value.real"], c["passo_main"]["value.real"],
           c["penna_1"]["value.real"])
    if got != (5.0, 1.0, 5.0, 20.0):
        sys.exit(f"FAIL: terrain analysis: contour settings {got}")
    names = base64.b64decode(c["identificatori"]["array"]).decode("utf-16le").split("\0")
    if (c["quantita"]["dim1"], names[0], names[2]) != (2, "DITCH", "SIDEWALK"):
        sys.exit(f"FAIL: terrain analysis: volume rows {names}")
    # Each work's cut and fill of a physical size, cut a loss and fill a gain.
    # The sidewalk, 900 m long and 4 m wide, lies on the ground at a node
    # every 50 m; between nodes the ground leaves its straight run by a few
    # metres at most: 3 m under 45-degree slopes is 4 x 3 + 3 x 3 = 21 m2 of
    # section, some 19,000 m3 over its length. The 600 m ditch cuts its
    # channel of a few m2 and the same slopes. Earth counted where no terrain
    # is, or under the terrain's bottom, gave hundreds of thousands.
    q = base64.b64decode(c["quantita"]["array"])
    rows = [struct.unpack_from("<2d", q, 16 * i) for i in range(c["quantita"]["dim1"])]
    if any(not (-20000.0 < cut <= 0.0 <= fill < 20000.0) for cut, fill in rows):
        sys.exit(f"FAIL: terrain analysis: volumes (cut, fill) per work {rows}")
    if not all(cut < 0.0 for cut, _ in rows):
        sys.exit(f"FAIL: terrain analysis: a work cut into the ground moves no earth {rows}")
    if not any("P_range_1" in p for p in objects):
        sys.exit("FAIL: terrain analysis: no slope map")
    operations = sorted(l["operation"] for l in project["links"])
    if operations != sorted([0x53535555, 0x53535555, 0x53414444]):
        sys.exit(f"FAIL: terrain analysis: terrain links {[hex(o) for o in operations]}")
    root = ET.parse(os.path.join(out, "plan.svg")).getroot()
    groups = {g.get("data-name"): g for g in root.iter(SVG + "g") if g.get("class") == "part"}
    # The volume table: a line of texts per row (header, then a work each),
    # the lines further apart than the texts are high, so no row covers another.
    lines = {}
    for t in groups["ZR_CONTOURLINES"].iter(SVG + "text") if "ZR_CONTOURLINES" in groups else []:
        at = re.match(r"translate\(([-+0-9.e]+) ([-+0-9.e]+)\)\s*scale\(1 -1\)$", t.get("transform") or "")
        if at:
            lines.setdefault(float(at.group(2)), []).append((float(at.group(1)), float(t.get("font-size")), t))
    table = {y: line for y, line in lines.items() if {"Object", "DITCH", "SIDEWALK"} & {t.text for _, _, t in line}}
    firsts = sorted(min(line, key=lambda e: e[0])[2].text for line in table.values())
    if firsts != ["DITCH", "Object", "SIDEWALK"] or any(len(line) != 4 for line in table.values()):
        sys.exit(f"FAIL: terrain analysis: plan.svg has no volume table: {firsts}")
    ys = sorted(table)
    size = max(s for line in table.values() for _, s, _ in line)
    if any(b - a <= size for a, b in zip(ys, ys[1:])):
        sys.exit(f"FAIL: terrain analysis: the volume table's rows overlap: lines at {ys}, texts {size} high")
    in_table = {id(t) for line in table.values() for _, _, t in line}
    # The contour lines themselves, traced on the terrain's generated body:
    # every 5 m over its 118 m of height, main lines (every 25 m) in a pen of
    # their own, labelled with their levels in that pen; the depth display's
    # band filled in a third.
    group = groups["ZR_CONTOURLINES"]
    labels = {}
    for t in group.iter(SVG + "text"):
        if id(t) in in_table:
            continue
        if t.text and t.text.strip().lstrip("-").replace(".", "", 1).isdigit():
            labels.setdefault(t.get("fill"), set()).add(float(t.text))
    levels = set().union(*labels.values()) if labels else set()
    if len(labels) != 1 or not levels or any(v % 25 for v in levels):
        sys.exit(f"FAIL: terrain analysis: main line labels {labels}")
    main_colour = next(iter(labels))
    strokes = {}
    for line in group.iter(SVG + "line"):
        strokes[line.get("stroke")] = strokes.get(line.get("stroke"), 0) + 1
    # Fills and their hatch lines and borders lie in the part's fill group, under every part's lines.
    hatches = {g.get("data-name"): g for g in root.iter(SVG + "g") if g.get("class") == "part-fills"}
    paths = [e for g in (group, hatches.get("ZR_CONTOURLINES")) if g is not None for e in g.iter(SVG + "path")]
    bands = {e.get("stroke") for e in paths} - {main_colour}
    lines = {c: n for c, n in strokes.items() if c not in bands}
    others = sum(n for c, n in lines.items() if c != main_colour)
    if lines.get(main_colour, 0) < 10 or others < 100 or len(lines) != 2:
        sys.exit(f"FAIL: terrain analysis: contour lines by colour {lines}, main lines in {main_colour}")
    # The main lines heavier than the others, whatever their pens' widths.
    widths = {}
    for line in group.iter(SVG + "line"):
        widths.setdefault(line.get("stroke") == main_colour, set()).add(float(line.get("stroke-width")))
    if min(widths.get(True, {0})) <= max(widths.get(False, {1e9})):
        sys.exit(f"FAIL: terrain analysis: main lines {widths.get(True)} wide, the others {widths.get(False)}")
    if len(bands) != 1 or len(paths) < 50:
        sys.exit(f"FAIL: terrain analysis: no height band in plan.svg ({bands})")
    colours = {e.get("stroke") for g in (groups.get("ZR_SLOPE_RANGE"), hatches.get("ZR_SLOPE_RANGE"))
               if g is not None for e in g.iter()}
    if len(colours - {None}) < 2:
        sys.exit("FAIL: terrain analysis: the slope map is not drawn in its classes' colours")


def text_boxes(root):
    """The boxes of the plan's texts as a reader's eye takes them (model
    metres, y up): each character 0.6 heights wide, lines 1.2 heights apart,
    turned with the text; a little smaller than the writer reckons them, so
    that only a true overlap counts."""
    plan = root.find(f".//{SVG}g[@id='plan']")
    boxes = []
    for t in plan.iter(SVG + "text"):
        m = re.match(r"translate\(([^ ]+) ([^)]+)\) scale\(1 -1\)(?: rotate\(([^)]+)\))?", t.get("transform") or "")
        if not m:
            continue
        x, y = float(m.group(1)), float(m.group(2))
        angle = -math.radians(float(m.group(3) or 0))
        h = float(t.get("font-size"))
        spans = list(t.iter(SVG + "tspan"))
        rows = [s.text or "" for s in spans] if spans else [t.text or ""]
        w = 0.6 * h * max(len(r) for r in rows)
        lift = 0.2 if t.get("dy") == "-0.2em" else 0.0
        x0 = -w / 2 if t.get("text-anchor") == "middle" else 0.0
        y0, y1 = lift * h - 1.2 * h * (len(rows) - 1) - 0.25 * h, lift * h + h
        ux, uy = math.cos(angle), math.sin(angle)
        mx, my = x0 + w / 2, (y0 + y1) / 2
        shrink = 0.9
        boxes.append(((x + mx * ux - my * uy, y + mx * uy + my * ux), (ux, uy), w / 2 * shrink,
                      (y1 - y0) / 2 * shrink, "".join(rows)))
    return boxes


def boxes_overlap(a, b):
    (ca, (ax, ay), aw, ah, _), (cb, (bx, by), bw, bh, _) = a, b
    dx, dy = cb[0] - ca[0], cb[1] - ca[1]
    for ux, uy in ((ax, ay), (-ay, ax), (bx, by), (-by, bx)):
        ra = aw * abs(ax * ux + ay * uy) + ah * abs(-ay * ux + ax * uy)
        rb = bw * abs(bx * ux + by * uy) + bh * abs(-by * ux + bx * uy)
        if abs(dx * ux + dy * uy) >= ra + rb:
            return False
    return True


def kind_marks(group, k):
    """What sets a part's drawing apart at a glance: its pens' colours, its
    fills (tints and line patterns), its texts, its arcs, and whether it
    carries short strokes (under 5 mm on paper): a slope's ticks, long and
    short in turn, or the rungs of a ladder (a track's sleepers), all alike."""
    marks, short = set(), []
    for e in group.iter():
        tag = e.tag.removeprefix(SVG)
        if e.get("stroke") not in (None, "none") and tag != "text":
            marks.add("stroke " + e.get("stroke"))
        if e.get("fill") not in (None, "none") and tag != "text":
            marks.add(("pattern " if e.get("fill").startswith("url(") else "tint ") + e.get("fill"))
        if tag == "text":
            marks.add("text")
        if tag in ("ellipse", "circle") or (tag == "path" and " A" in (e.get("d") or "")):
            marks.add("arc")
        if tag == "line":
            length = math.hypot(float(e.get("x2")) - float(e.get("x1")), float(e.get("y2")) - float(e.get("y1")))
            if length < 5 * k:
                short.append(round(length / k, 1))
    if len(short) >= 6:
        most = max(short.count(v) for v in set(short))
        marks.add("ladder" if most > 0.8 * len(short) else "ticks")
    return frozenset(marks)


def check_kind_shapes(name, plan, k):
    """Kinds a reader tells apart by their shapes, not by their pens: paving
    tinted, a road's centre line in dashes, water in level dashes, a painted
    area's border in dashes, a retaining wall's ticks and a free wall's
    heavy faces without them."""
    def parts(kind, cls="part"):
        return [g for g in plan.iter(SVG + "g") if g.get("class") == cls and g.get("data-name") == kind]

    def lines(kind):
        out = []
        for g in parts(kind):
            for ln in g.iter(SVG + "line"):
                a, b = (float(ln.get("x1")), float(ln.get("y1"))), (float(ln.get("x2")), float(ln.get("y2")))
                out.append((a, b, math.hypot(b[0] - a[0], b[1] - a[1]) / k, float(ln.get("stroke-width")) / k))
        return out

    def near(v, want):
        return abs(v - want) < 0.05

    def tinted(kind):
        return any(p.get("fill", "").startswith("#") for g in parts(kind, "part-fills") for p in g.iter(SVG + "path"))

    rules = {
        "linear_works.session": [
            ("ZR_SIDEWALK", "its paving tinted", lambda: tinted("ZR_SIDEWALK")),
            ("ZR_ROAD", "its centre line in 6 mm dashes",
             lambda: sum(near(l, 6) for _, _, l, _ in lines("ZR_ROAD")) >= 3)],
        "area_objects.session": [
            ("ZR_BASIN", "its water in level dashes 2.5 mm long",
             lambda: sum(near(l, 2.5) and a[1] == b[1] for a, b, l, _ in lines("ZR_BASIN")) >= 10),
            ("ZR_PAINTER", "its border in 2 mm dashes", lambda: sum(near(l, 2) for _, _, l, _ in lines("ZR_PAINTER")) >= 5)],
        "plateau_walls.session": [
            ("ZR_RETAINING_WALL", "its face heavy, with ticks 1.5 mm long",
             lambda: any(w >= 0.5 for *_, w in lines("ZR_RETAINING_WALL")) and
             sum(near(l, 1.5) for _, _, l, _ in lines("ZR_RETAINING_WALL")) >= 2),
            ("ZR_WALL", "its faces heavy, with no ticks",
             lambda: lines("ZR_WALL") and all(w >= 0.5 and not near(l, 1.5) for *_, l, w in lines("ZR_WALL")))],
    }
    for kind, what, holds in rules.get(name, []):
        if not holds():
            sys.exit(f"FAIL: {name}: {kind} is not drawn with {what}")


def check_plan_reads(name, out):
    """What a reader of any example's plan needs: no label over another, each
    kind of part told apart from the others, fills that let what lies under
    them show, and a file that grows with what it draws, not by megabytes of
    fill lines."""
    path = os.path.join(out, "plan.svg")
    root = ET.parse(path).getroot()
    # A few hundred bytes an element (a long contour path holds more), a
    # few megabytes at most.
    size, elements = os.path.getsize(path), sum(1 for _ in root.iter())
    if size > 100_000 + 600 * elements or size > 5_000_000:
        sys.exit(f"FAIL: {name}: plan.svg is {size} bytes for {elements} elements")
    scale = float(root.find(f".//{SVG}g[@id='scale-bar']").get("data-scale"))
    k = scale / 1000
    # Labels: a grid of cells a centimetre on paper wide.
    boxes, cells = text_boxes(root), {}
    cell = 10 * k
    for i, b in enumerate(boxes):
        r = math.hypot(b[2], b[3])
        for cx in range(math.floor((b[0][0] - r) / cell), math.floor((b[0][0] + r) / cell) + 1):
            for cy in range(math.floor((b[0][1] - r) / cell), math.floor((b[0][1] + r) / cell) + 1):
                for j in cells.get((cx, cy), []):
                    if j != i and boxes_overlap(boxes[j], b):
                        sys.exit(f"FAIL: {name}: the labels {boxes[j][4]!r} and {b[4]!r} overlap")
                cells.setdefault((cx, cy), []).append(i)
    # Fills: every area filled inside the plan lies in a tinted group.
    plan = root.find(f".//{SVG}g[@id='plan']")
    parents = {c: p for p in plan.iter() for c in p}
    for e in plan.iter():
        if e.tag in (SVG + "text", SVG + "tspan", SVG + "g") or e.get("fill") in (None, "none"):
            continue
        p, opacity = e, 1.0
        while p is not None:
            opacity *= float(p.get("fill-opacity", 1)) * float(p.get("opacity", 1))
            p = parents.get(p)
        if opacity >= 0.75:
            sys.exit(f"FAIL: {name}: an area filled {e.get('fill')} at opacity {opacity} hides what lies under it")
    # A terrain's contour lines stay on it: no point of them outside every
    # terrain's box (the bodies its works add may reach past it).
    project = json.loads(read(os.path.join(out, "project.json")))
    terrains = []
    for e in elements_of(project, 10):
        corners = [c[:2] for c in e["memo"]["coords"][1:]]
        if corners:
            terrains.append((min(c[0] for c in corners), min(c[1] for c in corners),
                             max(c[0] for c in corners), max(c[1] for c in corners)))
    for g in plan.iter(SVG + "g"):
        if g.get("class") != "contours":
            continue
        for path in g.iter(SVG + "path"):
            v = [float(n) for n in re.findall(r"-?[\d.]+(?:e-?\d+)?", path.get("d"))]
            for x, y in zip(v[::2], v[1::2]):
                if not any(t[0] - 1e-6 <= x <= t[2] + 1e-6 and t[1] - 1e-6 <= y <= t[3] + 1e-6 for t in terrains):
                    sys.exit(f"FAIL: {name}: the contour {path.get('data-z')} runs off the terrain at ({x}, {y})")
    check_kind_shapes(name, plan, k)
    # Kinds: the parts' groups (lines and fills) by name, each set apart.
    kinds = {}
    for g in plan.iter(SVG + "g"):
        if g.get("class") in ("part", "part-fills") and g.get("data-name"):
            kinds.setdefault(g.get("data-name"), set()).update(kind_marks(g, k))
    seen = {}
    for kind, marks in sorted(kinds.items()):
        if not marks:
            continue
        key = frozenset(marks)
        if key in seen:
            sys.exit(f"FAIL: {name}: {seen[key]} and {kind} are drawn alike: {sorted(marks)}")
        seen[key] = kind


def examples(runner, package, only, folder, work):
    """Plays the example `only` (a session's name without .session), or every
    example when `only` is empty. Each example writes below its own folders
    of `work`, so several of these run side by side."""
    os.makedirs(work, exist_ok=True)
    found = sorted(n for n in os.listdir(folder) if n.endswith(".session") and (not only or n == only + ".session"))
    assert found, f"no example {only}" if only else "no examples"
    for name in found:
        for d in (name[:-8], name[:-8] + "-again", "home-" + name[:-8], "again-" + name[:-8]):
            shutil.rmtree(os.path.join(work, d), ignore_errors=True)
        out = os.path.join(work, name[:-8])
        # A session may name the runner options it needs on a line
        # "# runner: <options>" (a host edition, say), as its user would.
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            extra = [o for l in f if l.startswith("# runner:") for o in l[len("# runner:"):].split()]
        p = run(runner, "--addon", package, "--home", os.path.join(work, "home-" + name[:-8]), "--out", out,
                "--script", os.path.join(folder, name), *extra)
        if p.returncode != 0:
            sys.exit(f"FAIL: example {name} exited {p.returncode}\n{p.stdout}\n{p.stderr}")
        json.loads(read(os.path.join(out, "project.json")))
        ET.parse(os.path.join(out, "plan.svg"))
        # The same session twice: the same bytes.
        again = out + "-again"
        run(runner, "--addon", package, "--home", os.path.join(work, "again-" + name[:-8]), "--out", again,
            "--script", os.path.join(folder, name), *extra, expect=0)
        for f in ("project.json", "plan.svg"):
            if read(os.path.join(out, f)) != read(os.path.join(again, f)):
                sys.exit(f"FAIL: example {name} wrote different {f} twice")
        # Every text the add-on shows is found, and every progress bar it
        # moves reaches its end.
        if "_ERR_NO_" in p.stdout:
            sys.exit(f"FAIL: example {name} shows a missing text\n{p.stdout}")
        for done, steps in re.findall(r'^phase "[^"]*": (\d+) of (\d+)$', p.stdout, re.M):
            if done != steps:
                sys.exit(f"FAIL: example {name}: a progress phase stops at {done} of {steps}\n{p.stdout}")
        check_plan_reads(name, out)
        if name == "site_from_survey.session":
            check_main_session(out)
        if name == "palettes.session":
            assert "palette 32400" in p.stdout and "shown" in p.stdout, p.stdout
        if name == "terrain_readout.session":
            check_readout(p.stdout)
        home = os.path.join(work, "home-" + name[:-8])
        if name == "survey_offset_reopen.session":
            check_offset_session(out, home, folder)
        if name == "survey_points_edit.session":
            check_point_edits_session(out, home)
        if name == "old_project.session":
            check_old_project_session(out, home, folder)
        if name == "site_plan.session":
            check_site_plan(out)
        if name == "placed_objects.session":
            check_placed_objects(out, home)
        if name == "road_siblings.session":
            check_road_siblings(json.loads(read(os.path.join(out, "project.json"))))
        if name == "linear_works.session":
            check_linear_works(out)
        if name == "area_objects.session":
            check_area_objects(out)
        if name == "terrain_markers.session":
            check_terrain_markers(out)
        if name == "terrain_follows.session":
            check_terrain_follows(out)
        if name == "terrain_analysis.session":
            check_terrain_analysis(out)
        if name == "plateau_walls.session":
            check_plateau_walls(out)
        if name == "traced_contours.session":
            check_traced_contours(out)
        if name == "road_sections.session":
            check_road_sections(runner, package, folder, name, out, work)
        # Each home holds its own installed copy of the plug-in (a hundred
        # megabytes in a sanitizer build): once the example is checked only
        # its projects are of interest.
        for h in (home, os.path.join(work, "again-" + name[:-8])):
            shutil.rmtree(os.path.join(h, "addons"), ignore_errors=True)


# What a newcomer runs into, one row each: the command line, the script (None:
# the row's own arguments name it), the exit code, what the output must say,
# and whether an earlier run's outputs in the same --out folder stay whole.
# Rows that need the real add-on are skipped without it.
NEWCOMER = [
    # (name, script text, extra arguments, exit code, expected texts, earlier outputs kept, needs the add-on)
    ("a typo in a command", "user line 0 0 1 1\npalete 32401 click 5\n", [], 1,
     ['line 2: "palete 32401 click 5": "palete" is not a command or an answer', 'did you mean "palette"?',
      "commands: set, project,", "answers: dialog,"], True, False),
    ("a typo in a dialog action", "dialog 32568\nclik 1\nend\n", [], 1,
     ['"clik" is not a dialog action; did you mean "click"?', "known: click, hostclick"], True, False),
    ("end without a dialog", "end\n", [], 1, ['"end" closes a dialog block, and none is open'], True, False),
    ("a dialog number no dialog has", "dialog 32999\nclick 1\nend\n", [], 1,
     ['line 1: "dialog 32999": no dialog has the number 32999: dialog numbers run from 1 to 32767'], True, False),
    ("a dialog number in range that no dialog has", "menu 32501 1\ndialog 30000\nclick 1\nend\n", [], 1,
     ['line 2: "dialog 30000": no dialog has the number 30000', "nothing was run"], True, False),
    ("an answer for an item the dialog lacks", "dialog 32730\nreal 99 2.5\nclick 1\nend\nmenu 32501 3\n", [], 1,
     ['line 2: "real 99 2.5": dialog 32730 item 99 does not exist (its items: ', "== violations (0)"], True, True),
    ("a palette of another edition", "menu 32501 1\npalette 32575 click 5\n", [], 1,
     ["cannot click palette 32575 item 5: the palette is not open",
      'palette 32575 opens with "palette 32400 click 2" in edition AUT, and this host is edition INT: '
      "give the runner's --edition option AUT"], True, True),
    ("a palette never opened", "palette 32402 click 7\n", [], 1,
     ["cannot click palette 32402 item 7: the palette is not open (open palettes: none)",
      'palette 32402 opens with "palette 32400 click 3"; palette 32400 opens with "menu 32501 1"'], True, True),
    ("a session that needs an edition", "# runner: --edition AUT\nmenu 32501 1\n", [], 2,
     ["the session needs --edition AUT", "this run has --edition INT: run it with --edition AUT"], True, False),
    ("a folder as the script", None, ["--script", "{work}"], 2, ["is a folder; --script takes a session file"],
     True, False),
    ("an empty script", "", [], 2, ["is empty"], True, False),
    ("a script of comments", "# nothing\n\n   # more\n", [], 2, ["holds only comments and blank lines"], True,
     False),
    ("a missing script", None, ["--script", "{work}/missing.session"], 2, ["does not exist"], True, False),
    ("an unreadable script", None, ["--script", "{work}/unreadable.session"], 2, ["cannot read the session script"],
     True, False),
    ("an unknown edition", "menu 32501 1\n", ["--edition", "XYZ"], 2,
     ["--edition takes INT (international) or AUT", 'not "XYZ"'], True, False),
    ("an unknown encoding", "menu 32501 1\n", ["--encoding", "ebcdic"], 2,
     ["--encoding takes macroman, cp1252, latin1, utf8 or ascii", 'not "ebcdic"'], True, False),
    ("an unknown clock", "menu 32501 1\n", ["--clock", "slow"], 2, ["--clock takes fixed or real"], True, False),
    ("a grid session without its edition", None, ["--script", "{examples}/grid_terrain.session"], 2,
     ["the session needs --edition AUT", "grid_terrain.session line 1"], True, False),
    ("an empty survey file", "menu 32501 1\npalette 32400 click 2\nfile {work}/empty.txt\npalette 32401 click 1\n",
     [], 0, ["empty.txt: the file is empty; nothing was imported."], False, True),
    ("a survey file without a point", "menu 32501 1\npalette 32400 click 2\nfile {work}/words.txt\n"
     "dialog 32568\nclick 1\nend\npalette 32401 click 1\n", [], 0,
     ["words.txt: no row holds a point with the chosen options; nothing was imported."], False, True),
]

EARLIER = {"project.json": b'{"earlier": true}\n', "plan.svg": b"<svg earlier/>\n", "report.txt": b"earlier\n"}


def newcomer(runner, fake_package, real_package, examples_folder, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(work, "empty.txt"), "wb"):
        pass
    with open(os.path.join(work, "words.txt"), "w") as f:
        f.write("north;east;height\nno;numbers;here\n")
    unreadable = os.path.join(work, "unreadable.session")
    with open(unreadable, "w") as f:
        f.write("menu 32501 1\n")
    os.chmod(unreadable, 0)
    for i, (name, script, extra, code, texts, kept, real) in enumerate(NEWCOMER):
        package = real_package if real else fake_package
        if not package:
            print(f"row left out: {name} (the add-on is not built)")
            continue
        if name == "an unreadable script" and os.access(unreadable, os.R_OK):
            print(f"row left out: {name} (this user reads any file)")
            continue
        out = os.path.join(work, f"out{i}")
        os.makedirs(out)
        for f, b in EARLIER.items():
            with open(os.path.join(out, f), "wb") as w:
                w.write(b)
        args = [a.format(work=work, examples=examples_folder) for a in extra]
        if script is not None:
            path = os.path.join(work, f"row{i}.session")
            with open(path, "w") as w:
                w.write(script.format(work=work))
            args = ["--script", path] + args
        p = run(runner, "--addon", package, "--home", os.path.join(work, f"home{i}"), "--out", out, *args)
        said = p.stdout + p.stderr
        if p.returncode != code:
            sys.exit(f"FAIL: {name}: exited {p.returncode}, expected {code}\n{said}")
        for t in texts:
            if t not in said:
                sys.exit(f"FAIL: {name}: the output does not say {t!r}\n{said}")
        if "_ERR_NO_" in said:
            sys.exit(f"FAIL: {name}: a text of the add-on is missing\n{said}")
        untouched = all(read(os.path.join(out, f)) == b for f, b in EARLIER.items())
        if kept and not untouched:
            sys.exit(f"FAIL: {name}: the earlier outputs in {out} were overwritten")
        if not kept and untouched:
            sys.exit(f"FAIL: {name}: a clean run did not write its outputs")
        failed = sorted(f for f in os.listdir(out) if ".failed." in f)
        if code == 1 and failed != ["plan.failed.svg", "project.failed.json", "report.failed.txt"]:
            sys.exit(f"FAIL: {name}: the failed run's outputs are {failed}")
        if code != 1 and failed:
            sys.exit(f"FAIL: {name}: failed-run outputs {failed} after exit {code}")
        if any(f.endswith(".writing") for f in os.listdir(out)):
            sys.exit(f"FAIL: {name}: temporary files left in {out}: {os.listdir(out)}")
        if code == 1:
            json.loads(read(os.path.join(out, "project.failed.json")))
            assert "result: problems" in read(os.path.join(out, "report.failed.txt")).decode()
        if code == 0:
            project = json.loads(read(os.path.join(out, "project.json")))
            if elements_of(project, 24):
                sys.exit(f"FAIL: {name}: the import created survey points")


def nohost(plugin):
    nm = shutil.which("nm")
    if nm is None:
        # scripts/deps.sh installs binutils: on CI its absence is a broken machine.
        if os.environ.get("CI") == "true":
            sys.exit("FAIL on CI: nm is missing (Debian package binutils)")
        print("SKIPPED: nm is not installed (Debian package binutils)")
        return
    defined = subprocess.run([nm, "-D", "--defined-only", plugin], capture_output=True, text=True).stdout
    undefined = subprocess.run([nm, "-D", "--undefined-only", plugin], capture_output=True, text=True).stdout
    host = [l for l in defined.splitlines() if " ACAPI_" in l or "HostModel" in l or "HostLog" in l]
    if host:
        sys.exit("FAIL: the plug-in defines host symbols:\n" + "\n".join(host[:10]))
    if "ACAPI_" not in undefined:
        sys.exit("FAIL: the plug-in calls no host function at all")


def large(runner, package, work):
    """The large-survey example at a size a test can afford: the survey is
    written at run time, played through the runner, and the summary names the
    run's time and peak memory."""
    shutil.rmtree(work, ignore_errors=True)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    data = os.path.join(work, "input")
    subprocess.run([sys.executable, os.path.join(root, "scripts", "large_survey.py"), "5000", data], check=True,
                   capture_output=True)
    with open(os.path.join(data, "large_survey.txt"), encoding="ascii") as f:
        assert sum(1 for _ in f) == 5000
    out = os.path.join(work, "out")
    p = run(runner, "--addon", package, "--home", os.path.join(work, "home"), "--out", out, "--script",
            os.path.join(data, "large_survey.session"), expect=0)
    summary = p.stdout.split("== summary\n", 1)[-1]
    if not re.search(r"^time: \d+\.\d s$", summary, re.M) or not re.search(r"^peak memory: \d+ MB$", summary, re.M):
        sys.exit(f"FAIL: the large survey's summary names no time or peak memory\n{p.stdout}")
    project = json.loads(read(os.path.join(out, "project.json")))
    meshes = elements_of(project, 10)  # API_MeshID
    if len(meshes) != 1:
        sys.exit(f"FAIL: the large survey made {len(meshes)} terrains\n{p.stdout}")
    points = re.search(r'^phase "[^"]*": (\d+) of (\d+)$', p.stdout, re.M)
    if points is None or int(points.group(2)) < 4500:
        sys.exit(f"FAIL: the large survey's terrain holds too few points\n{p.stdout}")


def main():
    mode, runner = sys.argv[1], sys.argv[2]
    if mode == "fake":
        fake(runner, sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6])
    elif mode == "examples":
        examples(runner, sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6])
    elif mode == "large":
        large(runner, sys.argv[3], sys.argv[6])
    elif mode == "nohost":
        nohost(runner)
    elif mode == "newcomer":
        newcomer(runner, sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6])
    print("OK")


if __name__ == "__main__":
    main()
