#!/usr/bin/env python3
"""Writes the parameter definitions of the add-on's site parts into
TRB_Library/: one part file per library part the site tools place, each
with every parameter the tools and the parameter adapters read or write.

    python3 scripts/site_parts.py [folder]

The parts carry no scripts: their plan symbols and bodies come from the
add-on's stand-in module. Run it again after changing a table below; the
files it writes are committed."""

import os
import sys

ROOT = "{F938E33A-329D-4A36-BE3E-85E126820996}-{00000000-0000-0000-0000-000000000000}"

# (name, type, dims, value, description); dims "-" for a scalar, "RxC" for an array.
SHARED = [
    ("IDresult", "integer", "-", -1, "Result part present (0) or not (-1)"),
    ("IDcut", "integer", "-", -1, "Cut part present (0) or not (-1)"),
    ("IDfill", "integer", "-", -1, "Fill part present (0) or not (-1)"),
    ("IDterrain", "integer", "-", -1, "Standing on a terrain (0) or not (-1)"),
    ("operatore", "text", "-", "result", "Role in the object: cut, fill or result"),
    ("penna3D", "pen", "-", 1, "3D pen"),
    ("mesh_skirt_material", "material", "-", 1, "Terrain skirt material"),
    ("mesh_skirt", "length", "-", 0.0, "Terrain skirt level"),
    ("mesh_min_level", "length", "-", 0.0, "Lowest terrain height"),
    ("mesh_max_level", "length", "-", 0.0, "Highest terrain height"),
    ("nodi_ostacoli", "integer", "1x1", [0], "Node counts of the registered retaining walls"),
    ("ostacolo", "real", "1x1", [0], "Nodes of the registered retaining walls (x, y, status per wall)"),
    ("cuts_enne", "integer", "1x2", [0, 0], "Node counts of the two terrain cut polygons"),
    ("cuts_node", "real", "1x6", [0] * 6, "Nodes of the two terrain cut polygons"),
    ("change_level", "integer", "-", 0, "Level change switch"),
    ("slope_inc_fill", "length", "-", 2.0, "Fill slope extension"),
    ("slope_inc_cut", "length", "-", 2.0, "Cut slope extension"),
    ("cancella_obs", "integer", "-", 0, "Registered retaining wall to remove (0 none)"),
    ("perimetro_base_SX", "real", "1x4", [0] * 4, "Left edge nodes (x, y, status, z)"),
    ("perimetro_base_DX", "real", "1x4", [0] * 4, "Right edge nodes (x, y, status, z)"),
    ("level_material", "material", "-", 1, "Surface material"),
    ("cut_material", "material", "-", 1, "Cut slope material"),
    ("fill_material", "material", "-", 1, "Fill slope material"),
    ("show_2d", "integer", "-", 1, "Show in plan"),
    ("perimetro_base", "real", "1x4", [0] * 4, "Base perimeter nodes (x, y, status, z)"),
    ("quota_minima", "length", "-", 0.0, "Lowest level"),
    ("quota_massima", "length", "-", 0.0, "Highest level"),
    ("macro_name", "text", "-", "", "Terrain body part"),
    ("penna_fill", "pen", "-", 1, "Fill pen"),
    ("penna_bkg_fill", "pen", "-", 0, "Fill background pen"),
    ("penna_2D", "pen", "-", 1, "Plan pen"),
    ("resol_arco", "integer", "-", 36, "Arc resolution"),
    ("tlinea_obs", "linetype", "-", 1, "Retaining wall line type"),
    ("penna_obs", "pen", "-", 1, "Retaining wall pen"),
    ("show_2D_obs", "integer", "-", 1, "Show retaining walls in plan"),
    ("original_mesh_level", "length", "-", 0.0, "Terrain level plus story level"),
    ("kv_curb_node", "real", "1x4", [0] * 4, "Curb or ditch axis nodes (x, y, status, z)"),
    ("material_cut_surf", "material", "-", 1, "Cut surface material"),
    ("onlyFloorPlan", "integer", "-", 0, "Plan only"),
    ("onlyCut", "integer", "-", 0, "Cut part (1) or result part (0)"),
]

SIZES = [
    ("A", "length", "-", 1.0, "Width"),
    ("B", "length", "-", 1.0, "Depth"),
    ("ZZYZX", "length", "-", 1.0, "Height"),
]

ROAD = [
    ("slope_SX_cut", "angle", "-", 0.7853981633974483, "Left cut slope"),
    ("slope_DX_cut", "angle", "-", 0.7853981633974483, "Right cut slope"),
    ("slope_SX_fill", "angle", "-", 0.5235987755982988, "Left fill slope"),
    ("slope_DX_fill", "angle", "-", 0.5235987755982988, "Right fill slope"),
    ("road_SX", "real", "1x3", [0] * 3, "Terrain profile under the left edge (x, y, z)"),
    ("road_DX", "real", "1x3", [0] * 3, "Terrain profile under the right edge (x, y, z)"),
    ("IDoriginal", "integer", "-", -1, "Original road present (0) or not (-1)"),
    ("sezione", "integer", "-", 0, "Cross-section (not 0) or road (0)"),
    ("penna_divisori", "pen", "-", 1, "Section leader pen"),
    ("penna_rette", "pen", "-", 1, "Section straight pen"),
    ("penna_curve", "pen", "-", 1, "Section curve pen"),
    ("penna_linee", "pen", "-", 1, "Section grid pen"),
    ("penna_terreno", "pen", "-", 1, "Section terrain pen"),
    ("font", "text", "-", "Sans", "Section font"),
    ("size", "length", "-", 2.0, "Section text size"),
    ("font_pen", "pen", "-", 1, "Section text pen"),
    ("livello_minimo", "length", "-", 0.0, "Section bottom level"),
    ("tlinea_divisore", "linetype", "-", 1, "Section leader line type"),
    ("tlinea_rette", "linetype", "-", 1, "Section grid line type"),
    ("mostra_strada", "integer", "-", 1, "Section: show the road in plan"),
    ("left_section", "integer", "-", 1, "Section: show the left side"),
    ("right_section", "integer", "-", 1, "Section: show the right side"),
    ("flip_left", "integer", "-", 0, "Section: flip the left side"),
    ("flip_right", "integer", "-", 0, "Section: flip the right side"),
    ("flag_modificato", "integer", "-", 0, "Changed since placed"),
    ("language", "integer", "-", 2, "Interface language plus one"),
    ("use_new_slope", "integer", "-", 1, "Slopes by depth and extension"),
    ("slope_depth_fill", "length", "-", 2.0, "Fill slope depth"),
    ("slope_depth_cut", "length", "-", 2.0, "Cut slope depth"),
]

RAILWAY = ROAD + [
    ("kv_num_track", "integer", "-", 1, "Tracks (1 or 2)"),
    ("kv_GaugeTrack", "length", "-", 1.435, "Track gauge"),
    ("kv_rail_material", "material", "-", 1, "Rail material"),
    ("kv_tie_material", "material", "-", 1, "Tie material"),
    ("kv_DistTie", "length", "-", 0.6, "Tie spacing"),
    ("kv_bLevelCrossing", "integer", "-", 0, "Level crossing"),
]

DITCH = [
    ("bUIProfile", "integer", "-", 1, "Simple section"),
    ("myProfileIdx", "integer", "-", 0, "Profile"),
    ("material_surf", "material", "-", 1, "Surface material"),
    ("material_cut", "material", "-", 1, "Cut material"),
    ("xTopGeom", "length", "-", 1.0, "Top width"),
    ("xBotGeom", "length", "-", 0.5, "Bottom width"),
    ("yGeom", "length", "-", 0.5, "Depth"),
    ("xTopCutGeom", "length", "-", 1.0, "Cut top width"),
    ("xBotCutGeom", "length", "-", 0.5, "Cut bottom width"),
    ("yCutGeom", "length", "-", 0.5, "Cut depth"),
    ("copperAngleLeft", "angle", "-", 0.0, "Left coping angle"),
    ("copperAngleRight", "angle", "-", 0.0, "Right coping angle"),
    ("wallThicness", "length", "-", 0.1, "Wall thickness"),
    ("pen_curb", "pen", "-", 1, "Plan pen"),
    ("pen_3d", "pen", "-", 1, "3D pen"),
    ("iResolution", "integer", "-", 36, "Resolution"),
]

CURB = [
    ("bHidden", "integer", "-", 0, "Hidden"),
    ("bUIProfile", "integer", "-", 1, "Simple section"),
    ("myProfileIdx", "integer", "-", 0, "Profile"),
    ("material_surf", "material", "-", 1, "Surface material"),
    ("xTopGeom", "length", "-", 0.15, "Top width"),
    ("angleLeft", "angle", "-", 0.0, "Left angle"),
    ("angleRight", "angle", "-", 0.0, "Right angle"),
    ("yGeom", "length", "-", 0.15, "Height"),
    ("pen_curb", "pen", "-", 1, "Plan pen"),
    ("pen_3d", "pen", "-", 1, "3D pen"),
    ("iResolution", "integer", "-", 36, "Resolution"),
]

BRIDGE = [
    ("BridgeSurface", "material", "-", 1, "Bridge material"),
    ("roadWidth", "length", "-", 6.0, "Road width"),
    ("posizione", "text", "-", "middle", "Position"),
    ("retino", "fill", "-", 1, "Fill"),
    ("bridgeThick", "length", "-", 1.0, "Deck thickness"),
    ("bSidewalkOnLeft", "integer", "-", 0, "Left sidewalk"),
    ("bSidewalkOnRight", "integer", "-", 0, "Right sidewalk"),
    ("sidewalkWidthOnLeft", "length", "-", 1.5, "Left sidewalk width"),
    ("sideWalkThickOnLeft", "length", "-", 0.15, "Left sidewalk thickness"),
    ("sidewalkWidthOnRight", "length", "-", 1.5, "Right sidewalk width"),
    ("sideWalkThickOnRight", "length", "-", 0.15, "Right sidewalk thickness"),
    ("RoadSurface", "material", "-", 1, "Road material"),
    ("SidewalkSurface", "material", "-", 1, "Sidewalk material"),
    ("bRailingOnLeft", "integer", "-", 1, "Left railing"),
    ("bRailingOnRight", "integer", "-", 1, "Right railing"),
    ("bRailroad", "integer", "-", 0, "Carries a railway"),
    ("num_track", "integer", "-", 1, "Tracks (1 or 2)"),
    ("DistTie", "length", "-", 0.6, "Tie spacing"),
    ("GaugeTrack", "length", "-", 1.435, "Track gauge"),
]

SIDEWALK = [
    ("thck", "length", "-", 0.15, "Thickness"),
    ("latosinistro", "integer", "-", 1, "On the left side"),
]

PLATEAU = [
    ("slope_angle_cut", "angle", "-", 1.0471975511965976, "Cut slope"),
    ("slope_angle_fill", "angle", "-", 0.7853981633974483, "Fill slope"),
    ("livello", "length", "-", 0.0, "Level"),
    ("language", "integer", "-", 2, "Interface language plus one"),
]

SLOPED_PLATEAU = PLATEAU[:3] + [
    ("slope_direction", "angle", "-", 0.0, "Slope direction"),
    ("slope", "angle", "-", 0.0, "Slope"),
    ("X_origo", "length", "-", 0.0, "Slope origin x"),
    ("Y_origo", "length", "-", 0.0, "Slope origin y"),
] + PLATEAU[3:]

PAINTER = [
    ("nodes", "integer", "1x1", [0], "Node count of each area"),
    ("coordinates", "real", "1x1", [0], "Nodes of each area (x, y, status)"),
    ("mat", "material", "1x1", [0], "Material of each area"),
    ("retino", "fill", "1x1", [0], "Fill of each area"),
    ("penna_retino", "pen", "1x1", [0], "Fill pen of each area"),
    ("sfondo_retino", "pen", "1x1", [0], "Fill background pen of each area"),
    ("penna", "pen", "1x1", [0], "Pen of each area"),
    ("offset_Z", "length", "-", 0.01, "Distance above the terrain"),
    ("origine", "real", "1x2", [0, 0], "Origin (x, y)"),
    ("show_ID", "integer", "-", 0, "Show the ID"),
    ("dislivello", "length", "1x1", [0], "Level difference of each area"),
]

WALL = [
    ("mat", "material", "-", 1, "Material"),
    ("spessore", "length", "-", 0.3, "Thickness"),
    ("posizione", "text", "-", "middle", "Side: left, middle or right"),
    ("retino", "fill", "-", 1, "Fill"),
]

BUILDING = [
    ("mat_oggetto", "material", "-", 1, "Material"),
    ("mostra_falda", "integer", "-", 0, "Show the roof"),
    ("angolo_falda", "angle", "-", 0.5235987755982988, "Roof angle"),
    ("mat_falda", "material", "-", 1, "Roof material"),
    ("retino", "fill", "-", 1, "Fill"),
    ("negative_level", "length", "-", 0.0, "Level below ground"),
    ("acca_palazzo", "length", "-", 9.0, "Building height"),
]

RETAINING_WALL = [
    ("slope_SX_fill", "angle", "-", 0.0, "Left face angle"),
    ("slope_DX_fill", "angle", "-", 0.0, "Right face angle"),
    ("retino", "fill", "-", 1, "Fill"),
    ("mat_oggetto", "material", "-", 1, "Material"),
    ("originale", "real", "1x3", [0] * 3, "The outline drawn (x, y, status)"),
    ("a_sinistra", "integer", "-", 1, "On the left side"),
]

BASIN = [
    ("perimetro_base", "real", "1x3", [0] * 3, "Base perimeter (x, y, status)"),
    ("show_fill", "integer", "-", 1, "Show the fill"),
    ("retino", "fill", "-", 1, "Fill"),
    ("negative_level", "length", "-", 0.0, "Depth below ground"),
    ("language", "integer", "-", 2, "Interface language plus one"),
]

BASIN_BUILDER = [
    ("livello", "length", "-", 0.0, "Level of the areas drawn"),
    ("mesh_level", "length", "-", 0.0, "Terrain level"),
]

TREE = [
    ("enne_rami", "integer", "-", 3, "Branches per node"),
    ("enne_cicli", "integer", "-", 3, "Levels of branching"),
    ("mat", "material", "-", 1, "Material"),
    ("mat_foglie", "material", "-", 1, "Leaf material"),
    ("doppio", "integer", "-", 0, "Double"),
    ("tipo_simbolo", "integer", "-", 1, "Plan symbol"),
    ("penna_chioma", "pen", "-", 1, "Crown pen"),
    ("penna_bordo", "pen", "-", 1, "Border pen"),
    ("penna_ombra", "pen", "-", 1, "Shadow pen"),
    ("penna_ombra_2", "pen", "-", 1, "Second shadow pen"),
    ("sole", "integer", "-", 0, "Sun"),
    ("D", "integer", "-", 0, "Setting D"),
    ("penna_font", "pen", "-", 1, "Text pen"),
    ("risoluzione", "integer", "-", 8, "Resolution"),
    ("stile", "integer", "-", 0, "Style"),
    ("tipo_foglia", "integer", "-", 0, "Leaf type"),
    ("angolo", "angle", "-", 0.5235987755982988, "Branch angle"),
    ("tronco", "length", "-", 0.3, "Trunk"),
    ("verso_ombra", "angle", "-", 0.0, "Shadow direction"),
    ("F", "real", "-", 0.0, "Setting F"),
    ("nome", "text", "-", "", "Name"),
    ("E", "text", "-", "", "Setting E"),
    ("ramo_custom", "text", "-", "", "Custom branch"),
    ("foglia_custom", "text", "-", "", "Custom leaf"),
    ("spostamento", "real", "1x1", [0], "Position of each branch along its parent"),
    ("alfa", "real", "1x1", [0], "Azimuth of each branch"),
    ("beta", "real", "1x1", [0], "Elevation of each branch"),
    ("lunghezza", "real", "1x1", [1], "Length of each branch"),
    ("ciclo", "real", "1x1", [0], "Level of each branch"),
    ("max_height", "length", "-", 0.0, "Highest branch tip"),
    ("XY_box", "real", "2x2", [0, 0, 0, 0], "Box of the branch tips"),
]

# The contour-line object of a terrain: settings, depth bands, terrain box
# and the volumes of the volume calculation.
CONTOURLINES = [
    ("passo", "length", "-", 1.0, "Step between contour lines"),
    ("quota_min_depth", "length", "-", 0.0, "Lowest depth level"),
    ("quota_max_depth", "length", "-", 0.0, "Highest depth level"),
    ("main_secondary", "integer", "-", 1, "Main lines on"),
    ("penna_1", "pen", "-", 3, "Main line pen"),
    ("penna_2", "pen", "-", 1, "Contour line pen"),
    ("passo_main", "integer", "-", 5, "Main line every n-th level"),
    ("scarpate", "integer", "-", 0, "Show slopes"),
    ("contour_line", "integer", "-", 0, "Show contour lines"),
    ("gradiente", "integer", "-", 0, "Depth display"),
    ("usa_quota_media", "integer", "-", 0, "Use the first middle level"),
    ("usa_quota_media_2", "integer", "-", 0, "Use the second middle level"),
    ("rgb_colore", "real", "4x3", [0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0, 0.0, 0.0], "Depth colours (red, green, blue)"),
    ("quota_media", "length", "-", 0.0, "First middle level"),
    ("quota_media_2", "length", "-", 0.0, "Second middle level"),
    ("penna_depth", "pen", "-", 1, "Depth pen"),
    ("colore_1", "pen", "-", 5, "First band pen"),
    ("colore_2", "pen", "-", 6, "Second band pen"),
    ("colore_3", "pen", "-", 7, "Third band pen"),
    ("colore_4", "pen", "-", 8, "Fourth band pen"),
    ("show_section", "integer", "-", 0, "Show in sections"),
    ("BB_coor", "real", "2x2", [0.0, 0.0, 0.0, 0.0], "Terrain box (x min, y min; x max, y max)"),
    ("flag_2d", "integer", "-", 1, "Show in plan"),
    ("flag_3d", "integer", "-", 0, "Show in 3D"),
    ("auto_update", "integer", "-", 1, "Update with the terrain"),
    ("quantita", "real", "1x2", [0.0, 0.0], "Volumes (cut, fill) per object"),
    ("identificatori", "text", "1x2", ["", ""], "Object and terrain per volume row"),
    ("language", "real", "-", 2.0, "Interface language plus one"),
]

# The slope-range map: the terrain's faces, their slopes and the classes.
SLOPE_RANGE = [
    ("XYZ_mask", "real", "1x3", [0.0, 0.0, 0.0], "Faces (x, y, z of vertex i per face, row by row)"),
    ("indici", "integer", "1x1", [0], "Face indices"),
    ("slopes", "real", "1x1", [0.0], "Slope angle of each face"),
] + [("P_range_%d" % k, "integer", "-", 5 * k, "Slope limit %d (percent)" % k) for k in range(1, 7)] + [
    ("color_%d" % k, "pen", "-", k + 1, "Pen of slope class %d" % k) for k in range(1, 8)] + [
    ("mostra_3D", "integer", "-", 0, "Show in 3D"),
    ("alzatore", "length", "-", 0.0, "Raise in 3D"),
    ("text_A", "text", "-", "", "Legend text A"),
    ("text_B", "text", "-", "", "Legend text B"),
    ("text_C", "text", "-", "", "Legend text C"),
    ("font_family", "text", "-", "Arial", "Font"),
    ("size", "real", "-", 2.5, "Text size (mm)"),
    ("penna_frame", "pen", "-", 1, "Frame pen"),
    ("penna_testo", "pen", "-", 1, "Text pen"),
    ("legenda_offset", "length", "-", 0.0, "Legend offset"),
    ("legenda_angle", "angle", "-", 0.0, "Legend angle"),
    ("mostra_zeri", "integer", "-", 0, "Show zeros"),
    ("mostra_2D", "integer", "-", 1, "Show in plan"),
]

GRADIENT = [
    ("zr_slope", "real", "-", 0.0, "Slope (degrees or percent)"),
    ("zr_line_color", "pen", "-", 1, "Arrow pen"),
    ("zr_text_color", "pen", "-", 1, "Text pen"),
    ("zr_font_size", "integer", "-", 10, "Text size"),
    ("zr_text_bold", "integer", "-", 0, "Bold text"),
    ("zr_text_italic", "integer", "-", 0, "Italic text"),
    ("zr_text_underline", "integer", "-", 0, "Underlined text"),
    ("zr_text_formatUnit", "integer", "-", 0, "Slope in degrees (0) or percent (1)"),
    ("zr_direction_X", "real", "-", 1.0, "Direction, x"),
    ("zr_direction_Y", "real", "-", 0.0, "Direction, y"),
]

MARKER_TEXT = [
    ("tipo", "integer", "-", 1, "Marker type (1 to 8)"),
    ("marker_size", "length", "-", 0.5, "Marker size"),
    ("font", "text", "-", "Sans", "Font"),
    ("size", "real", "-", 2.0, "Text size (mm)"),
    ("corsivo", "integer", "-", 0, "Italic"),
    ("show_level", "integer", "-", 1, "Show the level"),
    ("show_code", "integer", "-", 0, "Show the code"),
    ("show_comment", "integer", "-", 0, "Show the comment"),
    ("penna_marker", "pen", "-", 1, "Marker pen"),
    ("penna_testo", "pen", "-", 1, "Text pen"),
    ("angolo_testo", "angle", "-", 0.0, "Text angle"),
    ("icsy_offset", "length", "-", 0.0, "Project offset, x"),
    ("ipsy_offset", "length", "-", 0.0, "Project offset, y"),
    ("Marker_Active", "integer", "-", 1, "Active"),
]

LEVEL_MARKER = MARKER_TEXT + [
    ("livello", "real", "1x1", [0], "Grid of levels, row by row"),
    ("passo_X", "length", "-", 0.0, "Grid step in x"),
    ("passo_Y", "length", "-", 0.0, "Grid step in y"),
    ("matrice", "integer", "-", 0, "A grid (1) or a single marker (0)"),
    ("livello_singolo", "length", "-", 0.0, "Level of a single marker"),
    ("codice", "text", "-", "", "Code"),
    ("commenti", "text", "-", "", "Comment"),
    ("point_ref", "real", "1x2", [0, 0], "Reference point of the grid (x, y)"),
    ("zeta_offset", "length", "-", 0.0, "Terrain level"),
]

POINT_MARKER = MARKER_TEXT + [
    ("coordinates", "real", "1x3", [0] * 3, "Survey points (x, y, level)"),
    ("codice", "text", "1x1", [""], "Code of each survey point"),
    ("commenti", "text", "1x1", [""], "Comment of each survey point"),
]

# The plan symbol the host draws until the add-on's stand-ins draw the parts:
# the band's two edges, relative to the part's position.
BAND_SYMBOL = ["path perimetro_base_SX penna_2D", "path perimetro_base_DX penna_2D"]
SYMBOLS = {"ZR_ROAD": BAND_SYMBOL, "ZR_RAILWAY": BAND_SYMBOL, "ZR_SIDEWALK": BAND_SYMBOL}

# name: (own-ID suffix, parameters after A, B, ZZYZX; whether the shared block comes first)
PARTS = {
    "ZR_ROAD": (1, ROAD, True),
    "ZR_RAILWAY": (2, RAILWAY, True),
    "ZR_SIDEWALK": (3, SIDEWALK, True),
    "ZR_DITCH": (4, DITCH, True),
    "ZR_CURB": (5, CURB, True),
    "ZR_BRIDGE": (6, BRIDGE, True),
    "ZR_PLATEAU": (7, PLATEAU, True),
    "ZR_SLOPED_PLATEAU": (8, SLOPED_PLATEAU, True),
    "ZR_RETAINING_WALL": (9, RETAINING_WALL, True),
    "ZR_WALL": (10, WALL, True),
    "ZR_BASIN": (11, BASIN, True),
    "ZR_BasinBuilder": (12, BASIN_BUILDER, True),
    "ZR_BUILDING": (13, BUILDING, True),
    "ZR_PAINTER": (14, PAINTER, True),
    "KW_TREE": (15, TREE, False),
    "ZR_CONTOURLINES": (16, CONTOURLINES, True),
    "ZR_SLOPE_RANGE": (17, SLOPE_RANGE, False),
    "ZR_slope_marker": (18, GRADIENT, True),
    "ZR_LEVEL_MARKER": (19, LEVEL_MARKER, False),
    "ZR_POINT_MARKER": (20, POINT_MARKER, False),
}

# Subtypes the add-on's parts and the parts it saves descend from: not
# placeable, no parameters of their own (name: own-ID suffix).
SUBTYPES = {
    "KW_Settings_SubType": 21,
}


def value_text(kind, value):
    if kind == "text" and isinstance(value, list):
        return " ".join(value_text(kind, v) for v in value)
    if kind == "text":
        return '"' + str(value).replace("\\", "\\\\").replace('"', '\\"') + '"'
    if isinstance(value, list):
        return " ".join(repr(float(v)) if isinstance(v, float) else str(v) for v in value)
    return repr(float(value)) if isinstance(value, float) else str(value)


def part_text(name, suffix, own, shared, placeable=True):
    params = list(SIZES)
    if shared:
        params += SHARED
    seen = {p[0] for p in params}
    for p in own:
        # The shared block already holds a name the kind's table repeats
        # (a ditch's resol_arco, its onlyFloorPlan; a basin's perimetro_base).
        if p[0] in seen:
            params = [p if q[0] == p[0] else q for q in params]
            continue
        params.append(p)
        seen.add(p[0])
    lines = [
        "LIBPART 1",
        "Own-ID: {7D3B5A20-6C2E-4F8B-8D4A-3B9C7E1F%04X}-{00000000-0000-0000-0000-000000000000}" % suffix,
        "Parent-ID: " + ROOT,
        "Placeable: %d" % (1 if placeable else 0),
        "Template: 0",
        "Stored: 0 0",
        "--- PARD 0 0",
    ]
    for pname, kind, dims, value, desc in params:
        lines.append('%s  %s  0  %s  %s  "%s"' % (pname, kind, dims, value_text(kind, value), desc))
    lines += ["--- ANCS 0 0", ROOT]
    if name in SYMBOLS:
        lines += ["--- SYMB 0 0"] + SYMBOLS[name]
    lines += ["--- END"]
    return "\n".join(lines) + "\n"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "TRB_Library")
    for name, (suffix, own, shared) in PARTS.items():
        with open(os.path.join(folder, name + ".gsm"), "w", encoding="utf-8", newline="\n") as f:
            f.write(part_text(name, suffix, own, shared))
    for name, suffix in SUBTYPES.items():
        with open(os.path.join(folder, name + ".gsm"), "w", encoding="utf-8", newline="\n") as f:
            f.write(part_text(name, suffix, [], False, placeable=False))


if __name__ == "__main__":
    main()
