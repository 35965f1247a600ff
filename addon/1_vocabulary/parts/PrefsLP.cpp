/*
 * Moves the settings records of the object kinds into and out of the preferences part, one
 * operation per kind. An operation copies the record, starts a Walk on the adapter and chains one
 * access per field, naming the parameter by number; ParamName turns that number into the GDL name.
 * The Walk skips what follows a failure and leaves the failing number in lastFailure, and Finish
 * decides whether the copy replaces the record. Some parameters serve several kinds: 174 to 176
 * are read for diggings, roads and railways but written by the global operation alone. Values that
 * differ between part and record are converted around the walk.
 */
#include "addon/1_vocabulary/parts/PrefsLP.hpp"

#include "addon/1_vocabulary/records/DefaultTextFont.hpp"
#include "framework/ui/VF_Fonts.hpp"
#include "host/gsroot/UniString.hpp"

namespace {

// Parameters 3 to 254 of the preferences part, in number order.
const char* const kNames[PrefsLP::kLast - PrefsLP::kFirst + 1] = {
    "punti_2D_pen", "punti_code", "constraint_2D_pen", "constraint_linetype",  // 3
    "outline_linetype", "outline_fill", "outline_2D_pen", "outline_fill_pen",  // 7
    "outline_bkg_pen", "outline_ID", "contour_line_main", "contour_line_main_pen",  // 11
    "contour_line_pen", "contour_line_linetype", "contour_line_show_2D", "contour_line_show_SE",  // 15
    "contour_line_show_3D", "terrain_linetype", "terrain_contour_pen", "terrain_ridge_pen",  // 19
    "terrain_fill", "terrain_fill_contour_pen", "terrain_fill_pen", "terrain_fill_bkg_pen",  // 23
    "terrain_show_2d_triangle", "terrain_show_3d_triangle", "terrain_top_mat", "terrain_side_mat",  // 27
    "terrain_bottom_mat", "terrain_ID", "terrain_override", "terrain_BM",  // 31
    "top_mat_override", "side_mat_override", "bottom_mat_override", "show_depth_pen",  // 35
    "show_depth_colour_1", "show_depth_colour_2", "show_depth_colour_3", "show_depth_colour_4",  // 39
    "show_depth_RGB", "plateau_level", "plateau_slope", "plateau_cut_angle",  // 43
    "plateau_fill_angle", "plateau_cut_extension", "plateau_fill_extension", "plateau_resolution",  // 47
    "plateau_top_mat", "plateau_cut_mat", "plateau_fill_mat", "plateau_show_2D",  // 51
    "plateau_2d_pen", "plateau_3d_pen", "plateau_ID", "sidewalk_width",  // 55
    "sidewalk_thickness", "sidewalk_resolution", "sidewalk_mat", "sidewalk_cut_mat",  // 59
    "sidewalk_fill_mat", "sidewalk_show_2d", "sidewalk_2d_pen", "sidewalk_3d_pen",  // 63
    "sidewalk_ID", "road_width", "road_left_cut_angle", "road_left_fill_angle",  // 67
    "road_rigth_cut_angle", "road_rigth_fill_angle", "road_cut_extension", "road_fill_extension",  // 71
    "road_resolution", "road_mat", "road_cut_mat", "road_fill_mat",  // 75
    "road_show_2d", "road_2d_pen", "road_3d_pen", "road_ID",  // 79
    "road_sect_bot_level", "road_sect_straigth_pen", "road_sect_curve_pen", "road_sect_terrain_pen",  // 83
    "road_sect_leading_linetype", "road_sect_leading_pen", "road_sect_grid_linetype", "road_sect_grid_pen",  // 87
    "road_sect_text", "road_sect_text_size", "road_sect_text_pen", "road_sect_show_plan",  // 91
    "road_sect_show_left", "road_sect_flip_left", "road_sect_show_rigth", "road_sect_flip_rigth",  // 95
    "basin_mat", "basin_3d_pen", "basin_2d_pen", "basin_linetype",  // 99
    "basin_fill", "basin_fill_pen", "basin_bkg_pen", "basin_ID",  // 103
    "building_show_roof", "building_roof_angle", "building_resolution", "building_mat",  // 107
    "building_roof_mat", "building_2D_pen", "building_3D_pen", "building_fill",  // 111
    "building_fill_pen", "building_fill_bkg_pen", "building_ID", "paint_show_2d",  // 115
    "paint_show_ID", "paint_distance", "paint_resolution", "paint_ID",  // 119
    "paint_mat", "ZRwall_heigth", "ZRwall_thickness", "ZRwall_3d_pen",  // 123
    "ZRwall_resolution", "ZRwall_material", "ZRwall_2d_pen", "ZRwall_fill",  // 127
    "ZRwall_fill_pen", "ZRwall_bkg_pen", "ZRwall_ID", "ZRbridge_thickness",  // 131
    "ZRbridge_width", "ZRbridge_3d_pen", "ZRbridge_material", "ZRbridge_material_road",  // 135
    "ZRbridge_material_sidewalk", "ZRbridge_2d_pen", "ZRbridge_fill", "ZRbridge_fill_pen",  // 139
    "ZRbridge_bkg_pen", "ZRbridge_ID", "ZRbridge_border_left", "ZRbridge_border_right",  // 143
    "ZRbridge_border_width_left", "ZRbridge_border_width_right", "ZRbridge_border_thick_left", "ZRbridge_border_thick_right",  // 147
    "ZRbridge_railing_left", "ZRbridge_railing_right", "ZRbridge_has_railway", "ZRbridge_num_track",  // 151
    "ZRbridge_GaugeTrack", "ZRbridge_DistTie", "railway_width", "railway_left_cut_angle",  // 155
    "railway_left_fill_angle", "railway_rigth_cut_angle", "railway_rigth_fill_angle", "railway_cut_extension",  // 159
    "railway_fill_extension", "railway_resolution", "railway_rail_mat", "railway_tie_mat",  // 163
    "railway_mat", "railway_cut_mat", "railway_fill_mat", "railway_show_2d",  // 167
    "railway_2d_pen", "railway_3d_pen", "railway_ID", "obstacle_show_2d",  // 171
    "obstacle_2d_pen", "obstacle_line_type", "retaining_heigth", "retaining_thickness",  // 175
    "retaining_left_angle", "retaining_rigth_angle", "retaining_3d_pen", "retaining_resolution",  // 179
    "retaining_material", "retaining_2d_pen", "retaining_fill", "retaining_fill_pen",  // 183
    "retaining_bkg_pen", "retaining_ID", "level_type", "level_size",  // 187
    "level_angle", "level_marker_pen", "level_text_pen", "level_font",  // 191
    "level_text_size", "level_italic", "level_show_level", "level_show_code",  // 195
    "level_show_comment", "slopeRange_P_range_1", "slopeRange_P_range_2", "slopeRange_P_range_3",  // 199
    "slopeRange_P_range_4", "slopeRange_P_range_5", "slopeRange_P_range_6", "slopeRange_color_1",  // 203
    "slopeRange_color_2", "slopeRange_color_3", "slopeRange_color_4", "slopeRange_color_5",  // 207
    "slopeRange_color_6", "slopeRange_color_7", "slopeRange_text_A", "slopeRange_text_B",  // 211
    "slopeRange_text_C", "slopeRange_font_family", "slopeRange_size", "slopeRange_penna_testo",  // 215
    "slopeRange_penna_frame", "ditch_bUIProfile", "ditch_myProfileIdx", "ditch_matSimpleProfile",  // 219
    "ditch_material_cut", "ditch_xTopGeom", "ditch_xBotGeom", "ditch_yGeom",  // 223
    "ditch_leftAngle", "ditch_rightAngle", "ditch_wallThicness", "ditch_pen_curb",  // 227
    "ditch_pen_3d", "ditch_iResolution", "ditch_ID", "curb_bUIProfile",  // 231
    "curb_myProfileIdx", "curb_matSimpleProfile", "curb_xTopGeom", "curb_angleLeft",  // 235
    "curb_angleRight", "curb_yGeom", "curb_pen_curb", "curb_pen_3d",  // 239
    "curb_iResolution", "curb_ID", "gradient_zr_line_color", "gradient_zr_text_color",  // 243
    "gradient_zr_font_size", "gradient_zr_text_bold", "gradient_zr_text_italic", "gradient_zr_text_underline",  // 247
    "gradient_zr_text_formatUnit", "gradient_zr_ID", "Lantov30_delete", "Lantov30_camera",  // 251
};

// One defaults operation: the accesses in their order, each skipped once one
// has failed. Every access works on a copy of the record, which reaches the
// record only when the whole reading succeeded.
class Walk {
public:
    // Starting a walk does not clear the adapter's lastFailure, so that number belongs to the
    // latest operation only when the operation returned false.
    Walk(PrefsLP& adapter, short accessMode) : lp(adapter), mode(accessMode) {}

    // The reference binds straight to the record's field, so the field must be exactly 16 bits
    // wide; a 32-bit attribute index has to go through A instead.
    Walk& S(std::int16_t& v, long index)
    {
        // The test of ok comes first, so after a failure the adapter is not called at all and the
        // parameter stays as it is.
        return Note(ok && lp.ShrtPar(v, index, mode), index);
    }
    Walk& A(std::int32_t& v, long index)
    {
        return Note(ok && lp.AttributeIndexPar(v, index, mode), index);
    }
    Walk& D(double& v, long index)
    {
        return Note(ok && lp.DblPar(v, index, mode), index);
    }
    // The replacement for a null text lands in the copy. As Finish stores nothing in mode 1, the
    // caller's record still has its null text after writing.
    Walk& T(VF_String& v, long index)
    {
        // A record that never had the text writes it empty.
        if (mode == 1 && v.IsNull())
            v = VF_String("", VF_String::EncASCII);
        return Note(ok && lp.StrPar(v, index, mode), index);
    }
    // Parameters only read: the global operation alone writes them.
    Walk& ReadS(std::int16_t& v, long index) { return mode == 0 ? S(v, index) : *this; }

    // Mode 0 alone counts as reading. With a mode such as 2 the scalar accesses still read into
    // the copy, but Finish then drops it.
    bool Reading() const { return mode == 0; }

    // Keeps the first failure: the later accesses are skipped.
    Walk& Note(bool success, long index)
    {
        // Here ok still tells how the walk stood before this access, so only its first failure
        // stores a number. The assignment to ok must stay below this test.
        if (ok && !success)
            lp.lastFailure = index;
        // Callers must pass "ok && access": a bare true after a failure would turn ok back on, and
        // Finish would accept a half-read copy.
        ok = success;
        return *this;
    }

    // Held by reference, so the adapter must outlive the walk; the operations ensure this by
    // keeping the Walk as a local.
    PrefsLP& lp;
    const short mode;
    bool ok = true;
};

// A font name read from a part: the project's font of that name, else the
// host's text font. Names are compared as the host keeps them: narrow, in
// the application encoding, at most 255 bytes, never cut inside a character.
VF_String CheckedFont(VF_String const& name)
{
    // Zero-filled, so an empty name, or one whose conversion gives no bytes, yields an empty
    // string below instead of reading uninitialised memory.
    char narrow[256] = {};
    if (!name.IsEmpty()) {
        // The converted string needs a named variable, because CHTruncate reads from its buffer
        // two lines further down.
        const VF_CString bytes = name.ToCStr(VF_String::EncPlatform);
        if (bytes.Get() != nullptr)
            CHTruncate(bytes.Get(), narrow, sizeof narrow);
    }
    // The shortened form is what gets looked up and returned, so a name over the limit comes back
    // cut even when the font exists.
    const VF_String cut(narrow, VF_String::EncPlatform);
    if (VF_Fonts::FontExists(cut))
        return cut;
    const VF_String fallback = DefaultTextFontName();
    // With no text font to fall back on, the cut name is kept although the project has no such
    // font, so callers cannot take the result as proof that the font exists.
    return fallback.IsEmpty() ? cut : fallback;
}

// The end of a reading: the copy becomes the record when every access
// succeeded; writing leaves the record as it was.
template <class T, class Fix>
bool Finish(Walk& w, T& record, T& copy, Fix&& fix)
{
    // The fix runs on the copy before the assignment, so the record goes from its old state to the
    // corrected new one in a single step and never holds unconverted values.
    if (w.ok && w.Reading()) {
        fix(copy);
        record = copy;
    }
    return w.ok;
}

// For kinds whose fields match their parameters one to one: the fix does nothing.
template <class T>
bool Finish(Walk& w, T& record, T& copy)
{
    return Finish(w, record, copy, [](T&) {});
}

}  // namespace

const char* PrefsLP::ParamName(long index)
{
    // The table starts at parameter 3, so 43 looks up kNames[40], "show_depth_RGB", and 254 the
    // last entry, kNames[251]. A name left out of the table would shift all later ones down and
    // leave a null pointer at the end, since the array size is fixed.
    if (index >= kFirst && index <= kLast)
        return kNames[index - kFirst];
    return BaseLP::ParamName(index);
}

bool PrefsLP::DefaultsPoint(PointData& r, short mode)
{
    // Starting from the record's own values lets fields without a parameter pass through a reading
    // unchanged. The other operations rely on the same copy.
    PointData c = r;
    Walk w(*this, mode);
    w.S(c.pen, 3).T(c.codePrefix, 4);
    return Finish(w, r, c);
}

bool PrefsLP::DefaultsConstraint(ConstraintData& r, short mode)
{
    ConstraintData c = r;
    Walk w(*this, mode);
    w.S(c.pen, 5).A(c.lineType, 6);
    return Finish(w, r, c);
}

bool PrefsLP::DefaultsOutline(OutlineData& r, short mode)
{
    OutlineData c = r;
    // The outline's own fill never reaches the part: the part's is always 0.
    std::int16_t fill = 0;
    Walk w(*this, mode);
    // On reading, parameter 8 lands in the local and is dropped, so the record keeps its own fill;
    // the access must still succeed for the reading to count.
    w.S(c.contourPen, 9).S(c.fillPen, 10).S(c.fillBkgPen, 11).S(fill, 8).A(c.contourLineType, 7).T(c.id, 12);
    return Finish(w, r, c);
}

bool PrefsLP::DefaultsContourLine(ContourLineData& r, short mode)
{
    ContourLineData c = r;
    Walk w(*this, mode);
    w.A(c.lineType, 16).S(c.pen, 15).S(c.show2D, 17).S(c.show3D, 19).S(c.showSection, 18).S(c.mainLines, 13);
    w.S(c.mainPen, 14).S(c.depthPen, 38).S(c.colourIndex1, 39).S(c.colourIndex2, 40).S(c.colourIndex3, 41);
    w.S(c.colourIndex4, 42);
    // The matrix is not a Walk access, so its result is fed in through Note by hand. Testing w.ok
    // first keeps it from running after an earlier failure, and 43 is the number reported if it
    // fails.
    w.Note(w.ok && showdepthRGB(c.depthColour[0], c.depthColour[1], c.depthColour[2], c.depthColour[3], mode), 43);
    return Finish(w, r, c);
}

bool PrefsLP::DefaultsTerrain(TerrainData& r, short mode)
{
    TerrainData c = r;
    // The part says whether the triangles show (0) or not; the record keeps
    // 1 for hidden and 2 (plan) or 0 (3D) for shown.
    std::int16_t plan = c.show2D == 1 ? 0 : 1;
    // Both locals are set from the record before the walk because mode 1 writes them. In mode 0
    // the walk overwrites them, and the fix turns them back into record values.
    std::int16_t model = c.show3D == 1 ? 0 : 1;
    Walk w(*this, mode);
    w.A(c.lineType, 20).S(c.contourPen, 21).S(c.ridgePen, 22).S(plan, 27).S(c.fill, 23).S(c.fillPen, 25);
    w.S(c.fillBkgPen, 26).S(c.fillContourPen, 24).A(c.topMat, 29).A(c.sideMat, 30).A(c.bottomMat, 31);
    w.S(model, 28).A(c.buildingMaterial, 34).S(c.penOverride, 33).S(c.topMatOverride, 35);
    w.S(c.sideMatOverride, 36).S(c.bottomMatOverride, 37).T(c.id, 32);
    return Finish(w, r, c, [&](TerrainData& t) {
        // Not every value survives a round trip: a show2D of 0 or 2 is written as 1 and read back
        // as 2, while 1 is written as 0 and read back as 1.
        t.show2D = plan == 0 ? 1 : 2;
        t.show3D = model == 0 ? 1 : 0;
    });
}

bool PrefsLP::DefaultsDigging(DiggingData& r, short mode)
{
    DiggingData c = r;
    Walk w(*this, mode);
    w.D(c.level, 44).D(c.cutAngle, 46).D(c.fillAngle, 47).T(c.id, 57).S(c.levelMat, 51).S(c.fillMat, 53);
    w.S(c.cutMat, 52).D(c.slope, 45).S(c.resolution, 50).S(c.show2D, 54).S(c.pen2D, 55).S(c.pen3D, 56);
    w.D(c.cutExtension, 48).D(c.fillExtension, 49);
    // In mode 1 these three do nothing, so storing the digging defaults cannot change the obstacle
    // settings shared with roads and railways.
    w.ReadS(c.obstacleShow2D, 174).ReadS(c.obstaclePen, 175).ReadS(c.obstacleLineType, 176);
    return Finish(w, r, c);
}

// Parameter 58, "sidewalk_width", is left out here: it travels with the global record in
// DefaultsGlobal.
bool PrefsLP::DefaultsSidewalk(SideWalkData& r, short mode)
{
    SideWalkData c = r;
    Walk w(*this, mode);
    w.T(c.id, 67).S(c.surfaceMat, 61).S(c.fillMat, 63).S(c.cutMat, 62).S(c.resolution, 60).D(c.thickness, 59);
    w.S(c.show2D, 64).S(c.pen2D, 65).S(c.pen3D, 66);
    return Finish(w, r, c);
}

bool PrefsLP::DefaultsRoad(RoadData& r, short mode)
{
    RoadData c = r;
    Walk w(*this, mode);
    // Parameter 68, "road_width", belongs to the global operation. The order of the accesses
    // matters for 73 and 74, which are used twice below: with a cutExtension of 2.0 and a cutDepth
    // of 0.5, writing leaves 0.5 in 73, and the next reading puts 0.5 into both fields.
    w.D(c.leftCutAngle, 69).D(c.rightCutAngle, 71).D(c.leftFillAngle, 70).D(c.rightFillAngle, 72).T(c.id, 82);
    w.S(c.surfaceMat, 76).S(c.fillMat, 78).S(c.cutMat, 77).S(c.resolution, 75).S(c.show2D, 79).S(c.pen2D, 80);
    w.S(c.pen3D, 81);
    // One pair of parameters serves both pairs of reals: writing leaves the
    // depths in the part, reading gives both pairs the same values.
    w.D(c.cutExtension, 73).D(c.fillExtension, 74).D(c.cutDepth, 73).D(c.fillDepth, 74);
    w.ReadS(c.obstacleShow2D, 174).ReadS(c.obstaclePen, 175).ReadS(c.obstacleLineType, 176);
    return Finish(w, r, c);
}

bool PrefsLP::DefaultsDitch(DitchData& r, short mode)
{
    DitchData c = r;
    Walk w(*this, mode);
    w.S(c.simpleSection, 220).S(c.profileIndex, 221).S(c.surfaceMat, 222).S(c.cutMat, 223).D(c.topWidth, 224);
    w.D(c.bottomWidth, 225).D(c.depth, 226).D(c.leftAngle, 227).D(c.rightAngle, 228).D(c.wallThickness, 229);
    w.S(c.edgePen, 230).S(c.pen3D, 231).S(c.resolution, 232).T(c.id, 233);
    // No parameter holds fullResult, so the copy would carry the old value over; a successful
    // reading resets it to 0.
    return Finish(w, r, c, [](DitchData& d) { d.fullResult = 0; });
}

bool PrefsLP::DefaultsCurb(CurbData& r, short mode)
{
    CurbData c = r;
    Walk w(*this, mode);
    w.S(c.useProfile, 234).S(c.profileIndex, 235).S(c.material, 236).D(c.topWidth, 237).D(c.leftAngle, 238);
    w.D(c.rightAngle, 239).D(c.height, 240).S(c.pen2D, 241).S(c.pen3D, 242).S(c.resolution, 243).T(c.id, 244);
    return Finish(w, r, c);
}

bool PrefsLP::DefaultsGradient(GradientData& r, short mode)
{
    GradientData c = r;
    Walk w(*this, mode);
    w.S(c.textColour, 246).S(c.bold, 248).S(c.italic, 249).S(c.underline, 250).S(c.fontSize, 247);
    w.S(c.lineColour, 245).S(c.unit, 251).T(c.id, 252);
    // As with the ditch's fullResult, kept has no parameter and is reset only when the reading
    // succeeded.
    return Finish(w, r, c, [](GradientData& g) { g.kept = 0; });
}

bool PrefsLP::DefaultsSection(SectionData& r, short mode)
{
    SectionData c = r;
    Walk w(*this, mode);
    w.D(c.bottomLevel, 83).S(c.straightPen, 84).S(c.curvePen, 85).S(c.terrainPen, 86).S(c.leaderLineType, 87);
    w.S(c.leaderPen, 88).S(c.gridLineType, 89).S(c.gridPen, 90).T(c.font, 91).D(c.textSize, 92).S(c.textPen, 93);
    w.S(c.showPlan, 94).S(c.showLeft, 95).S(c.flipLeft, 96).S(c.showRight, 97).S(c.flipRight, 98);
    // The font is checked on reading only; writing passes the record's name to the part as it
    // stands.
    return Finish(w, r, c, [](SectionData& s) { s.font = CheckedFont(s.font); });
}

// Show fill, layer and level have no parameter, so a reading leaves them at what the record held
// before.
bool PrefsLP::DefaultsBasin(Basin::BasinData& r, short mode)
{
    Basin::BasinData c = r;
    Walk w(*this, mode);
    w.S(c.pen3D, 100).S(c.material, 99).A(c.lineType, 102).S(c.fill, 103).S(c.fillPen, 104).S(c.fillBkgPen, 105);
    w.S(c.pen2D, 101).T(c.id, 106);
    return Finish(w, r, c);
}

// Layer, height and buildingHeight are not in the part; BuildingData::DefaultBase sets exactly
// these three.
bool PrefsLP::DefaultsBuilding(BuildingData& r, short mode)
{
    BuildingData c = r;
    Walk w(*this, mode);
    w.S(c.pen3D, 113).S(c.material, 110).S(c.showRoof, 107).D(c.roofAngle, 108).S(c.roofMat, 111).S(c.fill, 114);
    w.S(c.fillPen, 115).S(c.fillBkgPen, 116).S(c.pen2D, 112).T(c.id, 117).S(c.resolution, 109);
    return Finish(w, r, c);
}

// The paint's material, parameter 123, is not handled here but by DefaultsGlobal.
bool PrefsLP::DefaultsPaint(PaintData& r, short mode)
{
    PaintData c = r;
    Walk w(*this, mode);
    w.S(c.show2D, 118).T(c.id, 122).D(c.offset, 120).S(c.resolution, 121).S(c.showID, 119);
    return Finish(w, r, c);
}

bool PrefsLP::DefaultsWall(WallData& r, short mode)
{
    WallData c = r;
    Walk w(*this, mode);
    w.S(c.pen3D, 126).S(c.material, 128).D(c.thickness, 125).S(c.fill, 130).S(c.fillPen, 131).S(c.fillBkgPen, 132);
    w.S(c.pen2D, 129).T(c.id, 133).D(c.height, 124).S(c.resolution, 127);
    return Finish(w, r, c);
}

// The record's position and layer have no parameter and keep their values on reading.
bool PrefsLP::DefaultsBridge(BridgeData& r, short mode)
{
    BridgeData c = r;
    // The part counts tracks (1 or 2); the record flags a double track.
    std::int16_t tracks = c.doubleTrack == 1 ? 2 : 1;
    Walk w(*this, mode);
    w.S(c.pen3D, 136).S(c.bridgeMat, 137).S(c.roadMat, 138).S(c.sidewalkMat, 139).D(c.roadWidth, 135);
    w.S(c.fill, 141).S(c.fillPen, 142).S(c.fillBkgPen, 143).S(c.pen2D, 140).T(c.id, 144).D(c.thickness, 134);
    w.S(c.sidewalkLeft, 145).S(c.sidewalkRight, 146).D(c.leftSidewalkWidth, 147).D(c.rightSidewalkWidth, 148);
    w.D(c.leftSidewalkThickness, 149).D(c.rightSidewalkThickness, 150).S(c.railingLeft, 151);
    w.S(c.railingRight, 152).S(c.railway, 153).S(tracks, 154).D(c.gauge, 155).D(c.tieSpacing, 156);
    // Only a count of exactly 2 sets the flag: 1, 0 or 3 all give doubleTrack 0. The lambda takes
    // tracks by reference, so it sees the value the walk has read.
    return Finish(w, r, c, [&](BridgeData& b) { b.doubleTrack = tracks == 2 ? 1 : 0; });
}

bool PrefsLP::DefaultsRailway(RailwayData& r, short mode)
{
    RailwayData c = r;
    Walk w(*this, mode);
    w.D(c.leftCutAngle, 158).D(c.rightCutAngle, 160).D(c.leftFillAngle, 159).D(c.rightFillAngle, 161);
    w.T(c.id, 173).S(c.railMat, 165).S(c.tieMat, 166).S(c.surfaceMat, 167).S(c.fillMat, 169).S(c.cutMat, 168);
    w.S(c.resolution, 164).S(c.show2D, 170).S(c.pen2D, 171).S(c.pen3D, 172).D(c.cutExtension, 162);
    w.D(c.fillExtension, 163);
    w.ReadS(c.obstacleShow2D, 174).ReadS(c.obstaclePen, 175).ReadS(c.obstacleLineType, 176);
    return Finish(w, r, c);
}

// Works on the "retaining_" parameters 177 to 188, not on the "obstacle_" ones. The thickness,
// 178, is skipped because it moves with the global record.
bool PrefsLP::DefaultsObstacle(ObstacleData& r, short mode)
{
    ObstacleData c = r;
    Walk w(*this, mode);
    w.D(c.height, 177).D(c.leftAngle, 179).D(c.rightAngle, 180).S(c.pen3D, 181).S(c.resolution, 182);
    w.S(c.material, 183).S(c.pen2D, 184).S(c.fill, 185).S(c.fillPen, 186).S(c.fillBkgPen, 187).T(c.id, 188);
    return Finish(w, r, c);
}

bool PrefsLP::DefaultsMarker(MarkerData& r, short mode)
{
    MarkerData c = r;
    Walk w(*this, mode);
    w.S(c.type, 189).D(c.size, 190).D(c.textAngle, 191).S(c.markerPen, 192).S(c.textPen, 193).T(c.font, 194);
    w.D(c.textSize, 195).S(c.italic, 196).S(c.showLevel, 197).S(c.showComment, 199).S(c.showCode, 198);
    return Finish(w, r, c, [](MarkerData& m) { m.font = CheckedFont(m.font); });
}

bool PrefsLP::DefaultsSlope(SlopeRangeData& r, short mode)
{
    SlopeRangeData c = r;
    Walk w(*this, mode);
    // limits[0] to limits[5] use parameters 200 to 205 and the seven colours 206 to 212, so the
    // texts start at 213. Changing either array's length would run into the next group. After a
    // failure the loops still turn, but each access is skipped.
    for (long i = 0; i < 6; ++i)
        w.S(c.limits[i], 200 + i);
    for (long i = 0; i < 7; ++i)
        w.S(c.colours[i], 206 + i);
    w.T(c.textA, 213).T(c.textB, 214).T(c.textC, 215).T(c.font, 216).D(c.textSize, 217).S(c.textPen, 218);
    w.S(c.framePen, 219);
    return Finish(w, r, c, [](SlopeRangeData& s) { s.font = CheckedFont(s.font); });
}

// Gathers the parameters that the operations of the single kinds leave out or only read, so
// storing a full set of defaults needs this call as well.
bool PrefsLP::DefaultsGlobal(GlobalData& r, short mode)
{
    GlobalData c = r;
    Walk w(*this, mode);
    w.S(c.deleteFlag, 253).S(c.obstacleShow2D, 174).S(c.obstaclePen, 175).S(c.obstacleLineType, 176);
    w.D(c.sidewalkWidth, 58).D(c.roadWidth, 68).D(c.retainingThickness, 178).S(c.paintMat, 123);
    w.D(c.cameraDistance, 254);
    return Finish(w, r, c);
}

bool PrefsLP::showdepthRGB(API_RGBColor& c1, API_RGBColor& c2, API_RGBColor& c3, API_RGBColor& c4, short mode)
{
    // The pointers lead to the caller's colours, so a reading changes them in place;
    // DefaultsContourLine passes those of its copy for that reason.
    API_RGBColor* colours[4] = {&c1, &c2, &c3, &c4};
    long rows = 4;
    long cols = 3;
    VF_List<double> values;
    // The list must come out as one row per colour, red, green, blue, because the reading below
    // takes it apart by position.
    if (mode == 1) {
        for (API_RGBColor* c : colours) {
            values.AddData(c->f_red, -1);
            values.AddData(c->f_green, -1);
            values.AddData(c->f_blue, -1);
        }
        return DblMatrixPar(values, rows, cols, 43, 1);
    }
    // Other modes stop here with success, before DblMatrixPar, which would fail on them.
    if (mode != 0)
        return true;
    // A matrix of another size than 4 x 3 is not this parameter: nothing
    // beyond what was read is ever looked at.
    if (!DblMatrixPar(values, rows, cols, 43, 0) || values.GetCount() < 12)
        return false;
    // Colours are assigned only after the checks, so a failed reading leaves all four as they
    // were. Row k starts at 3 * k: for k = 2 red is values[6], green values[7] and blue values[8].
    for (long k = 0; k < 4; ++k) {
        colours[k]->f_red = values[3 * k];
        colours[k]->f_green = values[3 * k + 1];
        colours[k]->f_blue = values[3 * k + 2];
    }
    return true;
}
