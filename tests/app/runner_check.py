#!/usr/bin/env python3
"""Checks the runner from outside: exit codes, the saved project (read with
Python's json module) and plan.svg (read with xml.etree), and that the same
session gives the same bytes twice and after a reopen."""
import json
import os
import re
import shutil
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

    # A script line that does not parse: named, nothing runs, exit 1.
    p = run(runner, "--addon", package, "--home", os.path.join(work, "home4"), "--out", os.path.join(work, "run4"),
            "--script", os.path.join(sessions, "bad.session"), expect=1)
    assert "line 2" in p.stdout and "nothing was run" in p.stdout, p.stdout
    project = json.loads(read(os.path.join(work, "run4", "project.json")))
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


def examples(runner, package, folder, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    found = sorted(n for n in os.listdir(folder) if n.endswith(".session"))
    assert found, "no examples"
    for name in found:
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
        if name == "palettes.session":
            assert "palette 32400" in p.stdout and "shown" in p.stdout, p.stdout
        if name == "terrain_readout.session":
            check_readout(p.stdout)


def nohost(plugin):
    nm = shutil.which("nm")
    if nm is None:
        print("SKIPPED: nm is not installed (Debian package binutils)")
        return
    defined = subprocess.run([nm, "-D", "--defined-only", plugin], capture_output=True, text=True).stdout
    undefined = subprocess.run([nm, "-D", "--undefined-only", plugin], capture_output=True, text=True).stdout
    host = [l for l in defined.splitlines() if " ACAPI_" in l or "HostModel" in l or "HostLog" in l]
    if host:
        sys.exit("FAIL: the plug-in defines host symbols:\n" + "\n".join(host[:10]))
    if "ACAPI_" not in undefined:
        sys.exit("FAIL: the plug-in calls no host function at all")


def main():
    mode, runner = sys.argv[1], sys.argv[2]
    if mode == "fake":
        fake(runner, sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6])
    elif mode == "examples":
        examples(runner, sys.argv[3], sys.argv[5], sys.argv[6])
    elif mode == "nohost":
        nohost(runner)
    print("OK")


if __name__ == "__main__":
    main()
