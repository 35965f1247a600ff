#!/usr/bin/env python3
"""Writes examples/data/old_site.json: a project as an old version of the
add-on left it, for the conversion example (old_project.session).

    python3 scripts/old_project.py [<lantova-host> <package> [<out.json>]]

It plays a session that makes, through the add-on's own commands, the eight
survey points, the break line, the outline and the terrain of
terrain_from_survey.session, the terrain's contour object, a road with one
cross-section and a plateau, and saves the project. Then it writes every
record of the add-on in the old 54-byte form (data version 1: the code
character; a survey point's level from byte 2 and its name from byte 28; the
terrain's identifier, and the contour object's, from byte 28), where the
elements named each other by their unique ids:

  - the terrain's identifier is its unique id, an underscore and the stamp
    842;
  - the contour object's identifier is the terrain's, its generated part
    named after that identifier ("CL", zeros, unique id and stamp);
  - the site objects' parts, terrain and road are named by the unique ids in
    their parameters IDterrain, IDresult, IDfill, IDcut and IDoriginal (-1:
    none), a cross-section by IDoriginal alone, without a record of its own;

and sets the "oldProject" mark, so that the host asks for the identifier
conversion on opening."""

import base64
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

POINTS = [(0, 0, 100), (20, 0, 102), (40, 0, 101), (0, 30, 100.5), (20, 30, 104), (40, 30, 101.5),
          (10, 15, 103), (30, 15, 102.5)]

SESSION_TAIL = """\
# The break line along the ridge.
dialog 32545
pick 15 1
click 1
end
point 20 0
line 20 30
cancel
palette 32401 click 6

# The outline and the terrain.
dialog 32546
choose 9
pick 23 1
click 1
end
point -3 -3
polygon 43 33
palette 32401 click 7
dialog 32547
pick 45 1
click 1
end
alert 1
palette 32401 click 8

# The terrain's contour object.
dialog 32549
click 1
end
palette 32401 click 9

# A road 7 m wide on an axis, and one cross-section of it.
user polyline 5 8 25 14 36 22
select last
palette 32400 click 3
dialog 32554
real 9 7
choose 47
click 1
end
palette 32402 click 4
select none
select at 3.99428 11.35241
dialog 32556
click 1
end
palette 32402 click 5
select none
user object 10 -20

# A plateau at 102.5 on a hatch drawn where it goes (the earthworks
# palette is open still).
user hatch 8 21 16 21 16 27 8 27
select last
dialog 32553
real 9 102.5
click 1
end
palette 32402 click 3
select none

project save Old
"""


def session():
    rows = ["menu 32501 1", "palette 32400 click 2"]
    for x, y, z in POINTS:
        rows += ["dialog 32555", "real 9 %s" % z, "pick 20 1", "click 1", "end", "point %s %s" % (x, y), "cancel",
                 "palette 32401 click 5"]
    return "\n".join(rows) + "\n" + SESSION_TAIL


def field(data, at, size):
    return data[at:at + size].split(b"\0", 1)[0].decode("ascii")


def old_level(value):
    """The old form's level: the fewest "%g" digits that read back."""
    for precision in range(1, 18):
        text = "%.*g" % (precision, value)
        if float(text) == value:
            return text
    return repr(value)


def old_record(code, text=""):
    data = bytearray(54)
    data[0] = ord(code)
    raw = text.encode("ascii")[:25]
    data[28:28 + len(raw)] = raw
    return data


def set_param(params, name, value):
    for p in params:
        if p["name"] == name:
            if "value.uStr" in p and isinstance(value, str):
                p["value.uStr"] = value
            else:
                p["value.real"] = float(value)
            return
    sys.exit("no parameter " + name)


def param(params, name):
    for p in params:
        if p["name"] == name:
            return p.get("value.uStr", p.get("value.real"))
    return None


def main():
    host = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/test/host/app/lantova-host")
    package = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build/test/package")
    out = sys.argv[3] if len(sys.argv) > 3 else os.path.join(ROOT, "examples/data/old_site.json")
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "old.session")
        with open(script, "w") as f:
            f.write(session())
        home = os.path.join(work, "home")
        # A seed of its own: the sessions that open the project make their
        # new elements' identifiers from the default seed.
        run = subprocess.run([host, "--addon", package, "--home", home, "--out", os.path.join(work, "out"),
                              "--script", script, "--seed", "20261217"], capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(run.stdout + run.stderr)
        with open(os.path.join(home, "projects", "Old", "Old.json")) as f:
            project = json.load(f)

    elements = project["elements"]
    unid = {e["record"]["header.guid"]: e["unId"] for e in elements}
    ident = lambda guid: unid.get(guid, -1)
    records = {}
    for e in elements:
        if e.get("userData"):
            records[e["record"]["header.guid"]] = base64.b64decode(e["userData"]["data"])
    meshes = [e for e in elements if e["record"]["header.typeID"] == 10]
    if len(meshes) != 1:
        sys.exit("the session made %d terrains" % len(meshes))
    mesh = meshes[0]
    old_terrain_id = "%d_842" % mesh["unId"]

    kinds = {}
    for e in elements:
        guid = e["record"]["header.guid"]
        data = records.get(guid)
        if data is None or e["userData"]["version"] != 2:
            continue
        code = chr(data[0])
        kinds[code] = kinds.get(code, 0) + 1
        params = e.get("memo", {}).get("params", [])
        if code == "1":
            new = old_record("1", field(data, 27, 26))
            level = old_level(float(field(data, 1, 26))).encode("ascii")
            new[2:2 + len(level)] = level
        elif code in "23":
            new = old_record(code)
        elif code == "5":
            new = old_record("5", old_terrain_id)
        elif code == "4":
            new = old_record("4", old_terrain_id)
            set_param(params, "IDterrain", mesh["unId"])
            joined = old_terrain_id.replace("_", "")
            set_param(params, "macro_name", "CL" + "0" * (43 - len(joined)) + joined)
        elif code in "CD":
            new = old_record(code)
            links = {"IDresult": 203, "IDfill": 253, "IDcut": 303, "IDterrain": 353}
            if code == "C":
                links["IDoriginal"] = 403
            for name, at in links.items():
                set_param(params, name, ident(field(data, at, 50)))
        elif code == "H":
            # A cross-section carried no record: its road was in its parameters.
            set_param(params, "IDoriginal", ident(field(data, 403, 50)))
            del e["userData"]
            continue
        else:
            sys.exit("unexpected record kind " + code)
        e["userData"] = {"version": 1, "platformSign": 0x6D6D, "flags": 0,
                         "data": base64.b64encode(bytes(new)).decode()}
    want = {"1": 8, "2": 1, "3": 1, "5": 1, "4": 1, "C": 3, "H": 1, "D": 3}
    if kinds != want:
        sys.exit("the session made %s, expected %s" % (kinds, want))
    project["oldProject"] = True
    with open(out, "w") as f:
        json.dump(project, f, indent=1, sort_keys=True)
        f.write("\n")
    print(out, old_terrain_id)


if __name__ == "__main__":
    main()
