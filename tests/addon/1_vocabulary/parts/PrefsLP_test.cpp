// The preferences part's adapter against a table transcribed apart from the
// code: parameter number, name, the settings-store kind and field it feeds,
// and its type. Every kind round-trips through the shipped part.
#include "addon/1_vocabulary/parts/PrefsLP.hpp"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "addon/1_vocabulary/records/DefaultTextFont.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/gsroot/TextEncoding.hpp"
#include "tests/addon/PrefsFixture.hpp"

namespace {

// S short, A attribute index, D real, T text, F font name (text, checked on
// reading), C converted on the way (tested apart).
struct Row {
    // The parameter number, as taken by ParamName and reported in lastFailure. It is not a unique
    // key: 73 and 74 each stand in two road rows, because two fields share one parameter.
    long index;
    // Both ParamName and the lookup in the shipped part are checked against this exact spelling.
    // Forms such as "rigth", "heigth" and "Thicness" therefore have to stay as they are, or the
    // name test and the lookups fail.
    const char* name;
    Entities kind;
    // The number means something only together with kind: field 0 is a pen for a point, a height
    // for an obstacle and a text colour for a gradient. The store accessors take the two as a
    // pair.
    short field;
    // Picks the accessor pair and the expected value in Put, ValueOf and the round trip. A letter
    // missing from their switches falls to the default branch, so such a row would be neither
    // filled nor compared as a number on reading.
    char type;
};

// The order of rows matters in two ways. A row's position yields its test value, and where a
// number repeats within a kind the later row is the one expected to win. Rows of one kind also
// stand together, since the round trip starts a new kind whenever the kind changes from one row to
// the next.
const Row kRows[] = {
{3, "punti_2D_pen", EntPoint, 0, 'S'},
    {4, "punti_code", EntPoint, 2, 'T'},
    {5, "constraint_2D_pen", EntConstraint, 0, 'S'},
    {6, "constraint_linetype", EntConstraint, 1, 'A'},
    {9, "outline_2D_pen", EntOutline, 0, 'S'},
    {10, "outline_fill_pen", EntOutline, 1, 'S'},
    {11, "outline_bkg_pen", EntOutline, 2, 'S'},
    {7, "outline_linetype", EntOutline, 4, 'A'},
    {12, "outline_ID", EntOutline, 6, 'T'},
    {16, "contour_line_linetype", EntContourLine, 4, 'A'},
    {15, "contour_line_pen", EntContourLine, 5, 'S'},
    {17, "contour_line_show_2D", EntContourLine, 6, 'S'},
    {19, "contour_line_show_3D", EntContourLine, 7, 'S'},
    {18, "contour_line_show_SE", EntContourLine, 8, 'S'},
    {13, "contour_line_main", EntContourLine, 9, 'S'},
    {14, "contour_line_main_pen", EntContourLine, 10, 'S'},
    {38, "show_depth_pen", EntContourLine, 22, 'S'},
    {39, "show_depth_colour_1", EntContourLine, 26, 'S'},
    {40, "show_depth_colour_2", EntContourLine, 23, 'S'},
    {41, "show_depth_colour_3", EntContourLine, 25, 'S'},
    {42, "show_depth_colour_4", EntContourLine, 24, 'S'},
    {20, "terrain_linetype", EntTerrain, 0, 'A'},
    {21, "terrain_contour_pen", EntTerrain, 1, 'S'},
    {22, "terrain_ridge_pen", EntTerrain, 2, 'S'},
    {27, "terrain_show_2d_triangle", EntTerrain, 3, 'C'},
    {23, "terrain_fill", EntTerrain, 4, 'S'},
    {25, "terrain_fill_pen", EntTerrain, 5, 'S'},
    {26, "terrain_fill_bkg_pen", EntTerrain, 6, 'S'},
    {24, "terrain_fill_contour_pen", EntTerrain, 7, 'S'},
    {29, "terrain_top_mat", EntTerrain, 8, 'A'},
    {30, "terrain_side_mat", EntTerrain, 9, 'A'},
    {31, "terrain_bottom_mat", EntTerrain, 10, 'A'},
    {28, "terrain_show_3d_triangle", EntTerrain, 11, 'C'},
    {34, "terrain_BM", EntTerrain, 14, 'A'},
    {33, "terrain_override", EntTerrain, 15, 'S'},
    {35, "top_mat_override", EntTerrain, 16, 'S'},
    {36, "side_mat_override", EntTerrain, 17, 'S'},
    {37, "bottom_mat_override", EntTerrain, 18, 'S'},
    {32, "terrain_ID", EntTerrain, 12, 'T'},
    {44, "plateau_level", EntDigging, 1, 'D'},
    {46, "plateau_cut_angle", EntDigging, 3, 'D'},
    {47, "plateau_fill_angle", EntDigging, 4, 'D'},
    {57, "plateau_ID", EntDigging, 5, 'T'},
    {51, "plateau_top_mat", EntDigging, 6, 'S'},
    {53, "plateau_fill_mat", EntDigging, 7, 'S'},
    {52, "plateau_cut_mat", EntDigging, 8, 'S'},
    {45, "plateau_slope", EntDigging, 9, 'D'},
    {50, "plateau_resolution", EntDigging, 10, 'S'},
    {54, "plateau_show_2D", EntDigging, 11, 'S'},
    {55, "plateau_2d_pen", EntDigging, 12, 'S'},
    {56, "plateau_3d_pen", EntDigging, 13, 'S'},
    {48, "plateau_cut_extension", EntDigging, 17, 'D'},
    {49, "plateau_fill_extension", EntDigging, 18, 'D'},
    {67, "sidewalk_ID", EntSideWalk, 1, 'T'},
    {61, "sidewalk_mat", EntSideWalk, 2, 'S'},
    {63, "sidewalk_fill_mat", EntSideWalk, 3, 'S'},
    {62, "sidewalk_cut_mat", EntSideWalk, 4, 'S'},
    {60, "sidewalk_resolution", EntSideWalk, 5, 'S'},
    {64, "sidewalk_show_2d", EntSideWalk, 8, 'S'},
    {65, "sidewalk_2d_pen", EntSideWalk, 9, 'S'},
    {66, "sidewalk_3d_pen", EntSideWalk, 10, 'S'},
    {69, "road_left_cut_angle", EntRoad, 1, 'D'},
    {71, "road_rigth_cut_angle", EntRoad, 2, 'D'},
    {70, "road_left_fill_angle", EntRoad, 3, 'D'},
    {72, "road_rigth_fill_angle", EntRoad, 4, 'D'},
    {82, "road_ID", EntRoad, 5, 'T'},
    {76, "road_mat", EntRoad, 6, 'S'},
    {78, "road_fill_mat", EntRoad, 7, 'S'},
    {77, "road_cut_mat", EntRoad, 8, 'S'},
    {75, "road_resolution", EntRoad, 9, 'S'},
    {79, "road_show_2d", EntRoad, 10, 'S'},
    {80, "road_2d_pen", EntRoad, 11, 'S'},
    {81, "road_3d_pen", EntRoad, 12, 'S'},
    {73, "road_cut_extension", EntRoad, 18, 'D'},
    {74, "road_fill_extension", EntRoad, 19, 'D'},
    {73, "road_cut_extension", EntRoad, 16, 'D'},
    {74, "road_fill_extension", EntRoad, 17, 'D'},
    {83, "road_sect_bot_level", EntSection, 1, 'D'},
    {84, "road_sect_straigth_pen", EntSection, 2, 'S'},
    {85, "road_sect_curve_pen", EntSection, 3, 'S'},
    {86, "road_sect_terrain_pen", EntSection, 4, 'S'},
    {87, "road_sect_leading_linetype", EntSection, 5, 'S'},
    {88, "road_sect_leading_pen", EntSection, 6, 'S'},
    {89, "road_sect_grid_linetype", EntSection, 7, 'S'},
    {90, "road_sect_grid_pen", EntSection, 8, 'S'},
    {91, "road_sect_text", EntSection, 9, 'F'},
    {92, "road_sect_text_size", EntSection, 10, 'D'},
    {93, "road_sect_text_pen", EntSection, 11, 'S'},
    {94, "road_sect_show_plan", EntSection, 12, 'S'},
    {95, "road_sect_show_left", EntSection, 13, 'S'},
    {96, "road_sect_flip_left", EntSection, 15, 'S'},
    {97, "road_sect_show_rigth", EntSection, 14, 'S'},
    {98, "road_sect_flip_rigth", EntSection, 16, 'S'},
    {100, "basin_3d_pen", EntBasin, 0, 'S'},
    {99, "basin_mat", EntBasin, 1, 'S'},
    {102, "basin_linetype", EntBasin, 3, 'A'},
    {103, "basin_fill", EntBasin, 4, 'S'},
    {104, "basin_fill_pen", EntBasin, 5, 'S'},
    {105, "basin_bkg_pen", EntBasin, 6, 'S'},
    {101, "basin_2d_pen", EntBasin, 2, 'S'},
    {106, "basin_ID", EntBasin, 9, 'T'},
    {113, "building_3D_pen", EntBuilding, 0, 'S'},
    {110, "building_mat", EntBuilding, 1, 'S'},
    {107, "building_show_roof", EntBuilding, 2, 'S'},
    {108, "building_roof_angle", EntBuilding, 3, 'D'},
    {111, "building_roof_mat", EntBuilding, 4, 'S'},
    {114, "building_fill", EntBuilding, 5, 'S'},
    {115, "building_fill_pen", EntBuilding, 6, 'S'},
    {116, "building_fill_bkg_pen", EntBuilding, 7, 'S'},
    {112, "building_2D_pen", EntBuilding, 8, 'S'},
    {117, "building_ID", EntBuilding, 10, 'T'},
    {109, "building_resolution", EntBuilding, 12, 'S'},
    {118, "paint_show_2d", EntPaint, 0, 'S'},
    {122, "paint_ID", EntPaint, 2, 'T'},
    {120, "paint_distance", EntPaint, 3, 'D'},
    {121, "paint_resolution", EntPaint, 4, 'S'},
    {119, "paint_show_ID", EntPaint, 5, 'S'},
    {126, "ZRwall_3d_pen", EntWall, 0, 'S'},
    {128, "ZRwall_material", EntWall, 1, 'S'},
    {125, "ZRwall_thickness", EntWall, 2, 'D'},
    {130, "ZRwall_fill", EntWall, 4, 'S'},
    {131, "ZRwall_fill_pen", EntWall, 5, 'S'},
    {132, "ZRwall_bkg_pen", EntWall, 6, 'S'},
    {129, "ZRwall_2d_pen", EntWall, 7, 'S'},
    {133, "ZRwall_ID", EntWall, 9, 'T'},
    {124, "ZRwall_heigth", EntWall, 10, 'D'},
    {127, "ZRwall_resolution", EntWall, 11, 'S'},
    {177, "retaining_heigth", EntObstacle, 0, 'D'},
    {179, "retaining_left_angle", EntObstacle, 1, 'D'},
    {180, "retaining_rigth_angle", EntObstacle, 2, 'D'},
    {181, "retaining_3d_pen", EntObstacle, 3, 'S'},
    {182, "retaining_resolution", EntObstacle, 4, 'S'},
    {183, "retaining_material", EntObstacle, 5, 'S'},
    {184, "retaining_2d_pen", EntObstacle, 6, 'S'},
    {185, "retaining_fill", EntObstacle, 7, 'S'},
    {186, "retaining_fill_pen", EntObstacle, 8, 'S'},
    {187, "retaining_bkg_pen", EntObstacle, 9, 'S'},
    {188, "retaining_ID", EntObstacle, 10, 'T'},
    {189, "level_type", EntLevelMarker, 2, 'S'},
    {190, "level_size", EntLevelMarker, 3, 'D'},
    {191, "level_angle", EntLevelMarker, 5, 'D'},
    {192, "level_marker_pen", EntLevelMarker, 4, 'S'},
    {193, "level_text_pen", EntLevelMarker, 6, 'S'},
    {194, "level_font", EntLevelMarker, 7, 'F'},
    {195, "level_text_size", EntLevelMarker, 8, 'D'},
    {196, "level_italic", EntLevelMarker, 9, 'S'},
    {197, "level_show_level", EntLevelMarker, 10, 'S'},
    {199, "level_show_comment", EntLevelMarker, 12, 'S'},
    {198, "level_show_code", EntLevelMarker, 11, 'S'},
    {200, "slopeRange_P_range_1", EntSlopeRange, 0, 'S'},
    {201, "slopeRange_P_range_2", EntSlopeRange, 1, 'S'},
    {202, "slopeRange_P_range_3", EntSlopeRange, 2, 'S'},
    {203, "slopeRange_P_range_4", EntSlopeRange, 3, 'S'},
    {204, "slopeRange_P_range_5", EntSlopeRange, 4, 'S'},
    {205, "slopeRange_P_range_6", EntSlopeRange, 5, 'S'},
    {206, "slopeRange_color_1", EntSlopeRange, 6, 'S'},
    {207, "slopeRange_color_2", EntSlopeRange, 7, 'S'},
    {208, "slopeRange_color_3", EntSlopeRange, 8, 'S'},
    {209, "slopeRange_color_4", EntSlopeRange, 9, 'S'},
    {210, "slopeRange_color_5", EntSlopeRange, 10, 'S'},
    {211, "slopeRange_color_6", EntSlopeRange, 11, 'S'},
    {212, "slopeRange_color_7", EntSlopeRange, 12, 'S'},
    {213, "slopeRange_text_A", EntSlopeRange, 15, 'T'},
    {214, "slopeRange_text_B", EntSlopeRange, 16, 'T'},
    {215, "slopeRange_text_C", EntSlopeRange, 17, 'T'},
    {216, "slopeRange_font_family", EntSlopeRange, 18, 'F'},
    {217, "slopeRange_size", EntSlopeRange, 19, 'D'},
    {218, "slopeRange_penna_testo", EntSlopeRange, 20, 'S'},
    {219, "slopeRange_penna_frame", EntSlopeRange, 21, 'S'},
    {136, "ZRbridge_3d_pen", EntBridge, 0, 'S'},
    {137, "ZRbridge_material", EntBridge, 1, 'S'},
    {138, "ZRbridge_material_road", EntBridge, 2, 'S'},
    {139, "ZRbridge_material_sidewalk", EntBridge, 3, 'S'},
    {135, "ZRbridge_width", EntBridge, 4, 'D'},
    {141, "ZRbridge_fill", EntBridge, 6, 'S'},
    {142, "ZRbridge_fill_pen", EntBridge, 7, 'S'},
    {143, "ZRbridge_bkg_pen", EntBridge, 8, 'S'},
    {140, "ZRbridge_2d_pen", EntBridge, 9, 'S'},
    {144, "ZRbridge_ID", EntBridge, 11, 'T'},
    {134, "ZRbridge_thickness", EntBridge, 12, 'D'},
    {145, "ZRbridge_border_left", EntBridge, 13, 'S'},
    {146, "ZRbridge_border_right", EntBridge, 14, 'S'},
    {147, "ZRbridge_border_width_left", EntBridge, 15, 'D'},
    {148, "ZRbridge_border_width_right", EntBridge, 17, 'D'},
    {149, "ZRbridge_border_thick_left", EntBridge, 16, 'D'},
    {150, "ZRbridge_border_thick_right", EntBridge, 18, 'D'},
    {151, "ZRbridge_railing_left", EntBridge, 19, 'S'},
    {152, "ZRbridge_railing_right", EntBridge, 20, 'S'},
    {153, "ZRbridge_has_railway", EntBridge, 21, 'S'},
    {154, "ZRbridge_num_track", EntBridge, 22, 'C'},
    {155, "ZRbridge_GaugeTrack", EntBridge, 24, 'D'},
    {156, "ZRbridge_DistTie", EntBridge, 23, 'D'},
    {158, "railway_left_cut_angle", EntRailway, 1, 'D'},
    {160, "railway_rigth_cut_angle", EntRailway, 2, 'D'},
    {159, "railway_left_fill_angle", EntRailway, 3, 'D'},
    {161, "railway_rigth_fill_angle", EntRailway, 4, 'D'},
    {173, "railway_ID", EntRailway, 5, 'T'},
    {165, "railway_rail_mat", EntRailway, 6, 'S'},
    {166, "railway_tie_mat", EntRailway, 7, 'S'},
    {167, "railway_mat", EntRailway, 8, 'S'},
    {169, "railway_fill_mat", EntRailway, 9, 'S'},
    {168, "railway_cut_mat", EntRailway, 10, 'S'},
    {164, "railway_resolution", EntRailway, 11, 'S'},
    {170, "railway_show_2d", EntRailway, 12, 'S'},
    {171, "railway_2d_pen", EntRailway, 13, 'S'},
    {172, "railway_3d_pen", EntRailway, 14, 'S'},
    {162, "railway_cut_extension", EntRailway, 18, 'D'},
    {163, "railway_fill_extension", EntRailway, 19, 'D'},
    {220, "ditch_bUIProfile", EntDitch, 2, 'S'},
    {221, "ditch_myProfileIdx", EntDitch, 10, 'S'},
    {222, "ditch_matSimpleProfile", EntDitch, 16, 'S'},
    {223, "ditch_material_cut", EntDitch, 17, 'S'},
    {224, "ditch_xTopGeom", EntDitch, 3, 'D'},
    {225, "ditch_xBotGeom", EntDitch, 4, 'D'},
    {226, "ditch_yGeom", EntDitch, 5, 'D'},
    {227, "ditch_leftAngle", EntDitch, 6, 'D'},
    {228, "ditch_rightAngle", EntDitch, 7, 'D'},
    {229, "ditch_wallThicness", EntDitch, 9, 'D'},
    {230, "ditch_pen_curb", EntDitch, 14, 'S'},
    {231, "ditch_pen_3d", EntDitch, 15, 'S'},
    {232, "ditch_iResolution", EntDitch, 18, 'S'},
    {233, "ditch_ID", EntDitch, 20, 'T'},
    {234, "curb_bUIProfile", EntCurb, 0, 'S'},
    {235, "curb_myProfileIdx", EntCurb, 1, 'S'},
    {236, "curb_matSimpleProfile", EntCurb, 2, 'S'},
    {237, "curb_xTopGeom", EntCurb, 3, 'D'},
    {238, "curb_angleLeft", EntCurb, 4, 'D'},
    {239, "curb_angleRight", EntCurb, 5, 'D'},
    {240, "curb_yGeom", EntCurb, 6, 'D'},
    {241, "curb_pen_curb", EntCurb, 7, 'S'},
    {242, "curb_pen_3d", EntCurb, 8, 'S'},
    {243, "curb_iResolution", EntCurb, 9, 'S'},
    {244, "curb_ID", EntCurb, 10, 'T'},
    {246, "gradient_zr_text_color", EntGradient, 0, 'S'},
    {248, "gradient_zr_text_bold", EntGradient, 1, 'S'},
    {249, "gradient_zr_text_italic", EntGradient, 2, 'S'},
    {250, "gradient_zr_text_underline", EntGradient, 3, 'S'},
    {247, "gradient_zr_font_size", EntGradient, 5, 'S'},
    {245, "gradient_zr_line_color", EntGradient, 6, 'S'},
    {251, "gradient_zr_text_formatUnit", EntGradient, 7, 'S'},
    {252, "gradient_zr_ID", EntGradient, 9, 'T'},
    {253, "Lantov30_delete", EntGlobal, 0, 'S'},
    {174, "obstacle_show_2d", EntGlobal, 1, 'S'},
    {175, "obstacle_2d_pen", EntGlobal, 2, 'S'},
    {176, "obstacle_line_type", EntGlobal, 3, 'S'},
    {58, "sidewalk_width", EntGlobal, 4, 'D'},
    {68, "road_width", EntGlobal, 5, 'D'},
    {178, "retaining_thickness", EntGlobal, 6, 'D'},
    {123, "paint_mat", EntGlobal, 7, 'S'},
    {254, "Lantov30_camera", EntGlobal, 9, 'D'},
};

// Runs the one defaults operation that belongs to a kind, with mode 1 writing the record to the
// parameters and mode 0 reading it back. A kind that is in the table but has no case here returns
// false, which the caller's ASSERT_TRUE turns into a failure instead of a silent skip.
bool RunKind(PrefsLP& lp, Entities kind, short mode)
{
    // The records passed below are members of the same global that Put fills and the round trip
    // inspects through kind and field numbers. The test depends on this: it sets a field by
    // number, and the adapter then sees it as a plain struct member.
    Main& m = gMain;
    switch (kind) {
    case EntPoint: return lp.DefaultsPoint(m.pointData, mode);
    case EntConstraint: return lp.DefaultsConstraint(m.constraintData, mode);
    case EntOutline: return lp.DefaultsOutline(m.outlineData, mode);
    case EntContourLine: return lp.DefaultsContourLine(m.contourLineData, mode);
    case EntTerrain: return lp.DefaultsTerrain(m.terrainData, mode);
    case EntDigging: return lp.DefaultsDigging(m.diggingData, mode);
    case EntSideWalk: return lp.DefaultsSidewalk(m.sideWalkData, mode);
    case EntRoad: return lp.DefaultsRoad(m.roadData, mode);
    case EntSection: return lp.DefaultsSection(m.sectionData, mode);
    case EntBasin: return lp.DefaultsBasin(m.basinData, mode);
    case EntBuilding: return lp.DefaultsBuilding(m.buildingData, mode);
    case EntPaint: return lp.DefaultsPaint(m.paintData, mode);
    case EntWall: return lp.DefaultsWall(m.wallData, mode);
    case EntObstacle: return lp.DefaultsObstacle(m.obstacleData, mode);
    case EntLevelMarker: return lp.DefaultsMarker(m.markerData, mode);
    case EntSlopeRange: return lp.DefaultsSlope(m.slopeRangeData, mode);
    case EntBridge: return lp.DefaultsBridge(m.bridgeData, mode);
    case EntRailway: return lp.DefaultsRailway(m.railwayData, mode);
    case EntDitch: return lp.DefaultsDitch(m.ditchData, mode);
    case EntCurb: return lp.DefaultsCurb(m.curbData, mode);
    case EntGradient: return lp.DefaultsGradient(m.gradientData, mode);
    case EntGlobal: return lp.DefaultsGlobal(m.globalData, mode);
    default: return false;
    }
}

// The converted text is copied into a std::string before the temporary UniString goes away, so
// callers can hold and compare the result freely.
std::string U8(const VF_String& s) { return VF_ToUniString(s).ToCStr(GS::CC_UTF8); }
VF_String Str(const std::string& s) { return VF_String(s.c_str(), VF_String::EncUTF8); }

// A value no other row of the table has.
double ValueOf(const Row& r, int position)
{
    // The three ranges do not meet. With 250 rows, positions run from 0 to 249, so shorts get 100
    // to 349, attribute indices 1000 to 1249, and reals 0.25 to 249.25 with a fraction that no
    // whole number matches. A value landing in the wrong field or parameter therefore shows up.
    // Text and converted rows get 0 here, and their callers do not use it.
    switch (r.type) {
    case 'S': return 100 + position;
    case 'A': return 1000 + position;
    case 'D': return position + 0.25;
    default: return 0;
    }
}

// Sets one field of the global store, either to the row's own value or, with zero set, to 0 or an
// empty string. The same function serves both ends of the round trip, so the fields cleared before
// reading are exactly those filled before writing.
void Put(const Row& r, int position, bool zero)
{
    const double v = zero ? 0 : ValueOf(r, position);
    // Text rows carry their position too, so position 1 gives "v1". Font rows get the same kind of
    // text, which is deliberately not the name of an installed font.
    const std::string text = zero ? std::string() : "v" + std::to_string(position);
    switch (r.type) {
    // The narrowing is harmless because the largest short value is 349. A table long enough to
    // push positions past 32667 would be needed to overflow it.
    case 'S': gMain.SetShrt(r.kind, r.field, static_cast<std::int16_t>(v)); break;
    case 'A': gMain.SetAttributeIndex(r.kind, r.field, static_cast<std::int32_t>(v)); break;
    case 'D': gMain.SetDbl(r.kind, r.field, v); break;
    case 'T':
    case 'F': gMain.SetStr(r.kind, r.field, Str(text)); break;
    // Converted rows end here, so their fields keep whatever the store held before. The
    // conversions have their own test with chosen values.
    default: break;
    }
}

// Each test gets a fresh fixture object, but gMain is global and outlives it. Only the round trip
// works on gMain, and it sets the fields it compares first; the other tests use local records.
class PrefsLPTest : public PrefsFixture {};

// Names need no parameter list, so the adapter is built without one here.
TEST_F(PrefsLPTest, NamesEveryNumberAsTheTableSays)
{
    PrefsLP lp;
    for (const Row& r : kRows)
        EXPECT_STREQ(lp.ParamName(r.index), r.name) << r.index;
    // The numbers no defaults operation moves through the table.
    EXPECT_STREQ(lp.ParamName(8), "outline_fill");
    EXPECT_STREQ(lp.ParamName(43), "show_depth_RGB");
    EXPECT_STREQ(lp.ParamName(59), "sidewalk_thickness");
    EXPECT_STREQ(lp.ParamName(157), "railway_width");
    EXPECT_STREQ(lp.ParamName(255), "???");
    EXPECT_STREQ(lp.ParamName(-1), "???");
    EXPECT_STREQ(lp.ParamName(2), "ZZYZX");
    EXPECT_STREQ(lp.ParamName(0), "A");
}

TEST_F(PrefsLPTest, ShippedPartHasEveryParameterWithItsType)
{
    PrefsLP lp;
    // Keyed by number, so the repeated rows for 73 and 74 collapse into one entry. That loses
    // nothing, as both rows of each pair are reals.
    std::map<long, char> types;
    for (const Row& r : kRows)
        types[r.index] = r.type;
    // These three numbers have no row in the table and are added by hand. The letter M, for the
    // colour matrix, exists only in this test.
    types[8] = 'S';
    types[59] = 'D';
    types[43] = 'M';
    // Walks the adapter's whole number range and not just the table, so a parameter that was
    // dropped from the shipped part is caught even if no row mentions it.
    for (long i = PrefsLP::kFirst; i <= PrefsLP::kLast; ++i) {
        if (i == 157)
            continue;  // named, but no operation reads it
        const API_AddParType* p = Find(lp.ParamName(i));
        ASSERT_NE(p, nullptr) << lp.ParamName(i);
        const char t = types.count(i) != 0 ? types[i] : 'S';
        const bool text = t == 'T' || t == 'F';
        // Only text against non-text is told apart. Shorts, attribute indices, reals and converted
        // values all count as numbers here, so a real swapped for an integer type would pass this
        // check.
        EXPECT_EQ(p->typeID == APIParT_CString, text) << p->name;
        EXPECT_EQ(p->typeMod == API_ParArray, t == 'M') << p->name;
        if (t == 'M') {
            // Four colours by three components, the shape showdepthRGB is later tested with.
            EXPECT_EQ(p->dim1, 4);
            EXPECT_EQ(p->dim2, 3);
        }
    }
}

// For each kind the test fills the record, writes it, checks the parameters by name, clears the
// record, reads it back and checks the fields by number. Writing and reading are checked
// separately, so two mistakes that cancel each other out, such as the same wrong parameter in both
// directions, are still found.
TEST_F(PrefsLPTest, EveryKindRoundTripsThroughThePart)
{
    PrefsLP lp(Params());
    std::vector<Entities> kinds;
    for (const Row& r : kRows)
        if (kinds.empty() || kinds.back() != r.kind)
            kinds.push_back(r.kind);
    const VF_String font = DefaultTextFontName();
    // Asserted before the loop because the expected result of every font row rests on it.
    ASSERT_EQ(U8(font), "Serif");
    for (Entities kind : kinds) {
        // Adds the kind's number to any failure below, since the loop runs the same checks for all
        // kinds.
        SCOPED_TRACE(kind);
        // Writing: each parameter holds the field it comes from; a parameter
        // written twice holds the later field.
        std::map<long, int> last;
        for (int j = 0; j < static_cast<int>(std::size(kRows)); ++j)
            if (kRows[j].kind == kind) {
                Put(kRows[j], j, false);
                // Rows are visited in ascending order, so a repeated number ends up with its later
                // position. For road_cut_extension, position 73 (field 18) is replaced by 75
                // (field 16), and the parameter must then hold 75.25.
                last[kRows[j].index] = j;
            }
        ASSERT_TRUE(RunKind(lp, kind, 1));
        for (const auto& [index, j] : last) {
            const Row& r = kRows[j];
            if (r.type == 'T' || r.type == 'F') {
                // Writing passes a font name through unchecked: road_sect_text at position 85 must
                // hold "v85" even though no such font exists. The check happens on reading.
                EXPECT_EQ(Text(r.name), "v" + std::to_string(j)) << r.name;
            } else if (r.type != 'C') {
                EXPECT_DOUBLE_EQ(Real(r.name), ValueOf(r, j)) << r.name;
            }
        }
        // Reading into a cleared record gives every field its parameter.
        for (int j = 0; j < static_cast<int>(std::size(kRows)); ++j)
            if (kRows[j].kind == kind)
                Put(kRows[j], j, true);
        ASSERT_TRUE(RunKind(lp, kind, 0));
        for (int j = 0; j < static_cast<int>(std::size(kRows)); ++j) {
            const Row& r = kRows[j];
            if (r.kind != kind)
                continue;
            // The value expected in a field is that of the row which last wrote its parameter, not
            // the row's own. Road fields 18 and 16 both come back as 75.25, although field 18 was
            // written as 73.25.
            const int from = last[r.index];
            switch (r.type) {
            case 'S': EXPECT_EQ(gMain.GetShrt(kind, r.field), ValueOf(kRows[from], from)) << r.name; break;
            case 'A': EXPECT_EQ(gMain.GetAttributeIndex(kind, r.field), ValueOf(kRows[from], from)) << r.name; break;
            case 'D': EXPECT_DOUBLE_EQ(gMain.GetDbl(kind, r.field), ValueOf(kRows[from], from)) << r.name; break;
            case 'T': EXPECT_EQ(U8(gMain.GetStr(kind, r.field)), "v" + std::to_string(from)) << r.name; break;
            // No font of that name: the host's text font.
            case 'F': EXPECT_EQ(U8(gMain.GetStr(kind, r.field)), U8(font)) << r.name; break;
            default: break;
            }
        }
    }
}

// Two kinds are read so that both outcomes are seen: a font the project has is kept, and an
// unknown one becomes the default "Serif".
TEST_F(PrefsLPTest, FontNamesTheProjectHasAreKept)
{
    PrefsLP lp(Params());
    SetText("level_font", "Mono");
    SetText("road_sect_text", "No Such Font");
    MarkerData marker;
    SectionData section;
    ASSERT_TRUE(lp.DefaultsMarker(marker, 0));
    ASSERT_TRUE(lp.DefaultsSection(section, 0));
    EXPECT_EQ(U8(marker.font), "Mono");
    EXPECT_EQ(U8(section.font), "Serif");
}

TEST_F(PrefsLPTest, ALongFontNameIsCutWithoutSplittingACharacter)
{
    // No text-tool font to fall back on: the cut name itself is kept.
    SetTextToolFont(0);
    OS::SetApplicationEncoding(OS::TextEncoding::UTF8);
    std::string name;
    // 200 characters make 400 bytes. The expected 254 bytes are 127 whole characters; one byte
    // more would be the first half of the 128th.
    for (int i = 0; i < 200; ++i)
        name += "\xD0\x96";  // two bytes each
    SetText("slopeRange_font_family", name.c_str());
    PrefsLP lp(Params());
    SlopeRangeData slope;
    ASSERT_TRUE(lp.DefaultsSlope(slope, 0));
    // The bytes are taken while the application encoding is still UTF-8, so they can be compared
    // with the UTF-8 name. Switching the encoding first would change what the platform conversion
    // yields.
    const VF_CString bytes = slope.font.ToCStr(VF_String::EncPlatform);
    OS::SetApplicationEncoding(OS::TextEncoding::MacRoman);
    EXPECT_EQ(std::string(bytes.Get()), name.substr(0, 254));
}

// A failed read must be all or nothing. In each case the bridge's other parameters are intact, yet
// none of them may reach the record, and lastFailure must give the number of the one that failed.
TEST_F(PrefsLPTest, AMissingOrMistypedParameterLeavesTheRecord)
{
    struct Case {
        const char* param;
        bool mistype;  // the parameter exists as text where a number is read
        long failure;
    };
    const Case cases[] = {{"ZRbridge_DistTie", false, 156}, {"ZRbridge_width", true, 135}, {"ZRbridge_ID", true, 144}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        // Drops the list damaged by the previous case, so that each case has a single fault.
        // Otherwise the renamed ZRbridge_DistTie would still be missing when ZRbridge_width is
        // tested, and the reported number could be the wrong one.
        ACAPI_DisposeAddParHdl(&params_);
        API_AddParType* p = Find(c.param);
        ASSERT_NE(p, nullptr);
        // Swaps the type in whichever direction applies: ZRbridge_width turns from a number into
        // text, ZRbridge_ID from text into a number. Both mismatches must be refused.
        if (c.mistype)
            p->typeID = p->typeID == APIParT_CString ? APIParT_RealNum : APIParT_CString;
        else
            Rename(c.param, "not_a_parameter");
        PrefsLP lp(Params());
        BridgeData bridge;
        bridge.Default();
        // A recognisable value, checked on its own below as well as through the comparison of the
        // whole record.
        bridge.thickness = 7.5;
        const BridgeData before = bridge;
        EXPECT_FALSE(lp.DefaultsBridge(bridge, 0));
        EXPECT_TRUE(bridge == before);
        EXPECT_DOUBLE_EQ(bridge.thickness, 7.5);
        EXPECT_EQ(lp.lastFailure, c.failure);
    }
}

// The record and the part count differently. A show2D of 2 is stored as 1 and a show2D of 1 as 0,
// while show3D is inverted: 0 is stored as 1 and 1 as 0.
TEST_F(PrefsLPTest, ConversionsOfTriangleDisplayAndTrackCount)
{
    PrefsLP lp(Params());
    TerrainData t;
    t.Default();
    t.show2D = 2;
    t.show3D = 0;
    ASSERT_TRUE(lp.DefaultsTerrain(t, 1));
    EXPECT_EQ(Real("terrain_show_2d_triangle"), 1);
    EXPECT_EQ(Real("terrain_show_3d_triangle"), 1);
    // 7 is not a value the conversion yields, so the fields can only come back as 2 and 0 if the
    // read really set them.
    t.show2D = 7;
    t.show3D = 7;
    ASSERT_TRUE(lp.DefaultsTerrain(t, 0));
    EXPECT_EQ(t.show2D, 2);
    EXPECT_EQ(t.show3D, 0);
    t.show2D = 1;
    t.show3D = 1;
    ASSERT_TRUE(lp.DefaultsTerrain(t, 1));
    EXPECT_EQ(Real("terrain_show_2d_triangle"), 0);
    EXPECT_EQ(Real("terrain_show_3d_triangle"), 0);

    BridgeData b;
    b.Default();
    // The part holds a number of tracks and the record a flag: a flag of 1 is written as 2 and
    // read back as 1.
    b.doubleTrack = 1;
    ASSERT_TRUE(lp.DefaultsBridge(b, 1));
    EXPECT_EQ(Real("ZRbridge_num_track"), 2);
    ASSERT_TRUE(lp.DefaultsBridge(b, 0));
    EXPECT_EQ(b.doubleTrack, 1);
    // Only exactly 2 counts as a double track. One track, three and none all clear the flag, and
    // the read still succeeds.
    for (double tracks : {1.0, 3.0, 0.0}) {
        SetReal("ZRbridge_num_track", tracks);
        ASSERT_TRUE(lp.DefaultsBridge(b, 0));
        EXPECT_EQ(b.doubleTrack, 0) << tracks;
    }
}

TEST_F(PrefsLPTest, FieldsTheWritingFixesOrSkips)
{
    PrefsLP lp(Params());
    // The road's two pairs of reals share one pair of parameters: the depths win.
    RoadData road;
    road.Default();
    // The two values differ on purpose, so the shared parameter shows which field was written
    // last: 3.0, not 2.5. Table positions 73 to 76 describe the same sharing.
    road.cutExtension = 2.5;
    road.cutDepth = 3.0;
    ASSERT_TRUE(lp.DefaultsRoad(road, 1));
    EXPECT_DOUBLE_EQ(Real("road_cut_extension"), 3.0);
    // The outline's fill never reaches the part.
    OutlineData outline;
    outline.fill = 65;
    ASSERT_TRUE(lp.DefaultsOutline(outline, 1));
    EXPECT_EQ(Real("outline_fill"), 0);
    // The other direction: the part now holds 40, and a successful read must still leave the
    // record at 65.
    SetReal("outline_fill", 40);
    ASSERT_TRUE(lp.DefaultsOutline(outline, 0));
    EXPECT_EQ(outline.fill, 65);
    // The sidewalk's thickness has no field number.
    SideWalkData walk;
    walk.Default();
    walk.thickness = 0.33;
    ASSERT_TRUE(lp.DefaultsSidewalk(walk, 1));
    // This is why 59 has no row in the table: the field cannot be set by number, so the round trip
    // cannot cover it and it is checked here through the struct member.
    EXPECT_DOUBLE_EQ(Real("sidewalk_thickness"), 0.33);
    // The retaining-wall display: written by the global record only, read
    // by plateaus, roads and railways.
    SetReal("obstacle_show_2d", 1);
    SetReal("obstacle_2d_pen", 21);
    SetReal("obstacle_line_type", 22);
    // 99 differs from the 21 just set in the part, so the write that follows would show if the
    // road overwrote the shared pen.
    road.obstaclePen = 99;
    ASSERT_TRUE(lp.DefaultsRoad(road, 1));
    EXPECT_EQ(Real("obstacle_2d_pen"), 21);
    DiggingData plateau;
    RailwayData railway;
    ASSERT_TRUE(lp.DefaultsRoad(road, 0));
    ASSERT_TRUE(lp.DefaultsDigging(plateau, 0));
    ASSERT_TRUE(lp.DefaultsRailway(railway, 0));
    EXPECT_EQ(road.obstacleShow2D, 1);
    EXPECT_EQ(road.obstaclePen, 21);
    EXPECT_EQ(road.obstacleLineType, 22);
    EXPECT_EQ(plateau.obstaclePen, 21);
    EXPECT_EQ(plateau.obstacleLineType, 22);
    EXPECT_EQ(railway.obstacleShow2D, 1);
    EXPECT_EQ(railway.obstaclePen, 21);
    // Reading clears what the part never holds.
    DitchData ditch;
    // Set to non-zero beforehand, as is kept below, because a field that was already 0 could not
    // show that reading clears it.
    ditch.fullResult = 1;
    GradientData gradient;
    gradient.kept = 3;
    ASSERT_TRUE(lp.DefaultsDitch(ditch, 0));
    ASSERT_TRUE(lp.DefaultsGradient(gradient, 0));
    EXPECT_EQ(ditch.fullResult, 0);
    EXPECT_EQ(gradient.kept, 0);
}

// Covers parameter 43, which no table row describes, through its own operation: written with mode
// 1 and read back with mode 0.
TEST_F(PrefsLPTest, DepthColoursAsAFourByThreeMatrix)
{
    PrefsLP lp(Params());
    // Components differ within each colour and between the colours, so swapped rows or columns
    // would not survive the comparison.
    API_RGBColor c[4] = {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9}, {1.0, 0.0, 0.5}};
    ASSERT_TRUE(lp.showdepthRGB(c[0], c[1], c[2], c[3], 1));
    API_RGBColor r[4] = {};
    ASSERT_TRUE(lp.showdepthRGB(r[0], r[1], r[2], r[3], 0));
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(r[k].f_red, c[k].f_red);
        EXPECT_DOUBLE_EQ(r[k].f_green, c[k].f_green);
        EXPECT_DOUBLE_EQ(r[k].f_blue, c[k].f_blue);
    }
    // 9 is outside the range used for the colours above, so any write to these records is visible.
    // Mode 2 is neither reading nor writing: it succeeds and leaves them alone.
    API_RGBColor untouched[4] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    EXPECT_TRUE(lp.showdepthRGB(untouched[0], untouched[1], untouched[2], untouched[3], 2));
    EXPECT_EQ(untouched[0].f_red, 9);
    // A user-edited matrix of fewer rows is refused, never read past.
    Find("show_depth_RGB")->dim1 = 2;
    EXPECT_FALSE(lp.showdepthRGB(untouched[0], untouched[1], untouched[2], untouched[3], 0));
    // The last component of the last colour would come from the missing rows. It must still be 9
    // after the refusal.
    EXPECT_EQ(untouched[3].f_blue, 9);
}

}  // namespace
