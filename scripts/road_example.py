#!/usr/bin/env python3
"""Writes examples/data/road_example.json: a project with a terrain on the
plane z = 5 + 0.1 x + 0.2 y over (0, 0)-(40, 30) and one road standing on it
as the road tool leaves it, three parts of ZR_ROAD:

  - a cut and a fill part on the add-on's hidden operators layer, a result
    part on the plan's layer, all three at (10, 10) with the same settings;
  - each with its role ("cut", "fill", "result"), its sibling flags and the
    add-on's user-data record naming the three parts and the terrain;
  - the terrain cut by the cut part ('SSUU') and filled by the fill part ('SADD').

The road's edges form a band 4 m wide from (10, 10) to (30, 10). No session
command makes a road yet, so the example sessions open this project instead.

    python3 scripts/road_example.py [<lantova-host> <package> [<out.json>]]

It plays a session that draws the terrain and places the parts with the
host's own tools, then writes the rest into the saved project: the user-data
records in the layout the add-on reads (750 bytes; code character at byte 0,
the terrain's identifier at 53, the parts at 203 (result), 253 (fill) and
303 (cut), the terrain at 353, the road's identifier at 403)."""

import base64
import json
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

SKELETON = """\
menu 32501 1
user mesh 0 0 5 40 0 9 40 30 15 0 30 11
user object 10 10 {index}
user object 10 10 {index}
user object 10 10 {index}
project save Skeleton
"""


def library_index(package, part):
    """The index the host gives a part of the folder beside the add-on: the
    built-in library's parts come first, then that folder's, each folder in
    the code-point order of its file names."""
    def parts(folder):
        names = []
        for dirpath, dirnames, filenames in os.walk(folder):
            dirnames.sort()
            for f in sorted(filenames):
                if f.endswith(".gsm") or f.lower().endswith((".jpg", ".png", ".gif", ".bmp", ".tif")):
                    names.append(f)
        return names
    builtin = parts(os.path.join(package, "library"))
    beside = parts(os.path.join(package, "TRB_Library"))
    return len(builtin) + beside.index(part + ".gsm") + 1


def record(code, fields):
    data = bytearray(750)
    data[0] = ord(code)
    for offset, text in fields.items():
        raw = text.encode("ascii")
        data[offset:offset + len(raw)] = raw
    return base64.b64encode(bytes(data)).decode()


def set_param(params, name, real=None, text=None, values=None):
    for p in params:
        if p["name"] == name:
            if text is not None:
                p["value.uStr"] = text
            elif values is not None:
                p["dim1"], p["dim2"] = len(values), len(values[0])
                flat = [v for row in values for v in row]
                p["array"] = base64.b64encode(struct.pack("<%dd" % len(flat), *flat)).decode()
            else:
                p["value.real"] = float(real)
            return
    sys.exit("no parameter " + name)


def plane(x, y):
    return 5.0 + 0.1 * x + 0.2 * y


def main():
    host = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/test/host/app/lantova-host")
    package = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build/test/package")
    out = sys.argv[3] if len(sys.argv) > 3 else os.path.join(ROOT, "examples/data/road_example.json")
    index = library_index(package, "ZR_ROAD")
    with tempfile.TemporaryDirectory() as work:
        session = os.path.join(work, "skeleton.session")
        with open(session, "w") as f:
            f.write(SKELETON.format(index=index))
        # A seed of its own: the sessions that open the project make their
        # new elements' identifiers from the default seed, which must not
        # give them the identifiers of the parts opened.
        subprocess.run([host, "--addon", package, "--home", os.path.join(work, "home"), "--out",
                        os.path.join(work, "out"), "--script", session, "--seed", "20260611"], check=True,
                       capture_output=True)
        with open(os.path.join(work, "out", "project.json")) as f:
            project = json.load(f)

    mesh = [e for e in project["elements"] if e["record"]["header.typeID"] == 10][0]
    cut, fill, result = [e for e in project["elements"] if e["record"]["header.typeID"] == 6]
    names = {p["name"] for p in cut["memo"]["params"]}
    if "road_SX" not in names or "kv_num_track" in names:
        sys.exit("library index %d is not the road part" % index)
    guid = {k: e["record"]["header.guid"] for k, e in (("mesh", mesh), ("cut", cut), ("fill", fill),
                                                     ("result", result))}

    # The terrain: its record (its own identifier, no offset, level 0) and a
    # skirt one metre below its lowest point.
    stamp = str(mesh["record"]["header.modiStamp"])
    mesh["userData"] = {"version": 2, "platformSign": 0x6D6D, "flags": 0,
                        "data": record("5", {53: guid["mesh"] + "_" + stamp[-3:] if len(stamp) >= 3 else guid["mesh"] + "_",
                                             653: "0", 673: "0", 693: "0"})}
    mesh["record"]["mesh.skirtLevel"] = 1.0 - 5.0

    # The operators layer exists in every project the add-on has opened.
    layers = [a for a in project["attributes"] if a["type"] == 2][0]["entries"]
    names = [e["name"] for e in layers]
    if "ZR_Operators" not in names:
        sys.exit("the saved project has no operators layer")
    operators_index = names.index("ZR_Operators") + 1

    left = [(0.0, 2.0), (20.0, 2.0)]
    right = [(0.0, -2.0), (20.0, -2.0)]  # the right edge runs the same way as the left
    for role, part in (("cut", cut), ("fill", fill), ("result", result)):
        params = part["memo"]["params"]
        set_param(params, "operatore", text=role)
        for name in ("IDresult", "IDcut", "IDfill", "IDterrain"):
            set_param(params, name, real=0)
        # Edges relative to the part's position, their heights on the terrain.
        set_param(params, "perimetro_base_SX",
                  values=[[x, y, 0.0, plane(10 + x, 10 + y)] for x, y in left])
        set_param(params, "perimetro_base_DX",
                  values=[[x, y, 0.0, plane(10 + x, 10 + y)] for x, y in right])
        set_param(params, "road_SX", values=[[x, y, plane(10 + x, 10 + y)] for x, y in left])
        set_param(params, "road_DX", values=[[x, y, plane(10 + x, 10 + y)] for x, y in right])
        set_param(params, "mesh_skirt", real=1.0 - 5.0)
        set_param(params, "mesh_min_level", real=5.0)
        set_param(params, "mesh_max_level", real=15.0)
        part["userData"] = {"version": 2, "platformSign": 0x6D6D, "flags": 0,
                            "data": record("C", {203: guid["result"], 253: guid["fill"], 303: guid["cut"],
                                                 353: guid["mesh"], 403: guid["result"]})}
        if role != "result":
            part["record"]["header.layer"] = operators_index
    project["links"] = [
        {"target": guid["mesh"], "operator": guid["cut"], "operation": 0x53535555, "flags": 1, "time": 0,
         "subTime": 0},
        {"target": guid["mesh"], "operator": guid["fill"], "operation": 0x53414444, "flags": 1, "time": 0,
         "subTime": 1},
    ]
    with open(out, "w") as f:
        json.dump(project, f, indent=1, sort_keys=True)
        f.write("\n")
    print(out, guid)


if __name__ == "__main__":
    main()
