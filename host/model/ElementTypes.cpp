/*
 * Answers questions about an element type from constant tables: what it supports, how far its
 * record reaches, which neig stands for it and where its polygon lies. Two builders run during
 * compilation and fill the arrays that the header's inline lookups index by type number, with
 * entry 0 answering for unknown numbers. The neig table is separate and is read by index one way
 * and by search the other. No check compares the tables with the switches, so a new type has to be
 * added to each of them by hand. Nothing here changes at run time.
 */
#include "host/model/ElementTypes.hpp"

#include <array>
#include <string>

namespace HostModel {

namespace {

// A type without a row keeps the empty TypeInfo, whose null name makes Supported return false. The
// rows with a polygon other than None are the same types PolyOf has cases for, so change both
// together.
constexpr std::array<TypeInfo, API_ElemType_Last + 1> BuildTable()
{
    std::array<TypeInfo, API_ElemType_Last + 1> t{};
    // The flags are plain bools in a fixed order, so two swapped arguments in a row still compile.
    auto set = [&](API_ElemTypeID id, const char* name, bool model, bool has3D, Polygon poly, bool params,
                   bool libIndex) { t[id] = TypeInfo{name, model, has3D, poly, params, libIndex}; };
    set(API_ElemType_Wall, "Wall", true, false, Polygon::Closed, false, false);
    set(API_ElemType_Window, "Window", true, false, Polygon::None, true, true);
    set(API_ElemType_Door, "Door", true, false, Polygon::None, true, true);
    set(API_ElemType_Object, "Object", true, true, Polygon::None, true, true);
    set(API_ElemType_Lamp, "Lamp", true, true, Polygon::None, true, true);
    set(API_ElemType_Slab, "Slab", true, true, Polygon::Closed, false, false);
    set(API_ElemType_Roof, "Roof", true, false, Polygon::Closed, false, false);
    set(API_ElemType_Mesh, "Mesh", true, true, Polygon::Closed, false, false);
    set(API_ElemType_Text, "Text", false, false, Polygon::None, false, false);
    set(API_ElemType_Zone, "Zone", true, false, Polygon::Closed, true, true);
    set(API_ElemType_Hatch, "Fill", false, false, Polygon::Closed, false, false);
    set(API_ElemType_Line, "Line", false, false, Polygon::None, false, false);
    set(API_ElemType_PolyLine, "Polyline", false, false, Polygon::Open, false, false);
    set(API_ElemType_Arc, "Arc", false, false, Polygon::None, false, false);
    set(API_ElemType_Circle, "Circle", false, false, Polygon::None, false, false);
    set(API_ElemType_Spline, "Spline", false, false, Polygon::None, false, false);
    set(API_ElemType_Hotspot, "Hotspot", false, false, Polygon::None, false, false);
    set(API_ElemType_CutPlane, "Section", false, false, Polygon::None, false, false);
    set(API_ElemType_Camera, "Camera", true, false, Polygon::None, false, false);
    set(API_ElemType_CamSet, "Camera Set", true, false, Polygon::None, false, false);
    set(API_ElemType_SectElem, "Section Element", false, false, Polygon::None, false, false);
    set(API_ElemType_Drawing, "Drawing", false, false, Polygon::Closed, false, false);
    set(API_ElemType_Detail, "Detail", false, false, Polygon::Closed, false, false);
    set(API_ElemType_Elevation, "Elevation", false, false, Polygon::None, false, false);
    set(API_ElemType_InteriorElevation, "Interior Elevation", false, false, Polygon::Closed, false, false);
    set(API_ElemType_Worksheet, "Worksheet", false, false, Polygon::Closed, false, false);
    return t;
}


// Element type -> {neig kind, part index}; 0 kind: no neig. Types above 45 have none.
struct NeigEntry {
    std::int32_t kind;
    std::int32_t index;
};
// Indexed directly by type number, so the position of each pair matters: type 2 has {5, 0}, that
// is kind 5 with index 0. Types 27, 28 and 36 have no neig. No kind other than 0 occurs twice,
// which makes the reverse search unambiguous.
constexpr NeigEntry kNeigTable[46] = {
    {0, 0},   {1, 1},   {5, 0},   {6, 1},   {10, 0},  {12, 0},  {13, 1},  {14, 1},  {15, 1},  {17, 1},
    {21, 1},  {27, 1},  {28, 1},  {29, 1},  {31, 1},  {32, 1},  {33, 1},  {34, 1},  {38, 1},  {40, 1},
    {42, 1},  {44, 1},  {46, 1},  {48, 1},  {50, 1},  {51, 1},  {53, 1},  {0, 0},   {0, 0},   {55, 1},
    {77, 1},  {57, 1},  {58, 1},  {88, 1},  {91, 1},  {84, 1},  {0, 0},   {97, 1},  {101, 1}, {105, 1},
    {108, 1}, {110, 1}, {112, 1}, {114, 1}, {117, 0}, {122, 1},
};

}  // namespace

namespace {

constexpr std::size_t RecordBytesBySwitch(API_ElemTypeID type)
{
    switch (type) {
    case API_ElemType_Wall: return sizeof(API_WallType);
    case API_ElemType_Window: return sizeof(API_WindowType);
    case API_ElemType_Door: return sizeof(API_DoorType);
    case API_ElemType_Object: return sizeof(API_ObjectType);
    case API_ElemType_Lamp: return sizeof(API_LampType);
    case API_ElemType_Slab: return sizeof(API_SlabType);
    case API_ElemType_Roof: return sizeof(API_RoofType);
    case API_ElemType_Mesh: return sizeof(API_MeshType);
    case API_ElemType_Text: return sizeof(API_TextType);
    case API_ElemType_Zone: return sizeof(API_ZoneType);
    case API_ElemType_Hatch: return sizeof(API_HatchType);
    case API_ElemType_Line: return sizeof(API_LineType);
    case API_ElemType_PolyLine: return sizeof(API_PolyLineType);
    case API_ElemType_Arc:
    case API_ElemType_Circle: return sizeof(API_ArcType);
    case API_ElemType_Spline: return sizeof(API_SplineType);
    case API_ElemType_Hotspot: return sizeof(API_HotspotType);
    case API_ElemType_CutPlane: return sizeof(API_CutPlaneType);
    case API_ElemType_Camera: return sizeof(API_CameraType);
    case API_ElemType_CamSet: return sizeof(API_CamSetType);
    case API_ElemType_SectElem: return sizeof(API_SectElemType);
    case API_ElemType_Drawing: return sizeof(API_DrawingType);
    case API_ElemType_Detail: return sizeof(API_DetailType);
    case API_ElemType_Elevation: return sizeof(API_ElevationType);
    case API_ElemType_InteriorElevation: return sizeof(API_InteriorElevationType);
    case API_ElemType_Worksheet: return sizeof(API_WorksheetType);
    // Also reached for number 0 and for types without a case, so a caller going by this size
    // covers the whole record rather than too little.
    default: return sizeof(API_Element);
    }
}

constexpr std::array<std::uint16_t, API_ElemType_Last + 1> BuildRecordBytes()
{
    std::array<std::uint16_t, API_ElemType_Last + 1> t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<std::uint16_t>(RecordBytesBySwitch(static_cast<API_ElemTypeID>(i)));
    return t;
}
// The sizes are narrowed to 16 bits by a cast that would silently drop the high bits: 65536 would
// be stored as 0.
static_assert(sizeof(API_Element) <= 0xFFFF);

}  // namespace

// Being constexpr, both arrays are ready before any static initializer runs, so code in other
// initializers may look types up.
constexpr std::array<TypeInfo, API_ElemType_Last + 1> TypeTables::kInfo = BuildTable();
constexpr std::array<std::uint16_t, API_ElemType_Last + 1> TypeTables::kRecordBytes = BuildRecordBytes();

bool TypeToNeig(API_ElemTypeID type, API_NeigID& kind, std::int32_t& inIndex)
{
    // The range is tested first because the table is indexed by the raw number. On false, both
    // outputs keep their old values.
    if (type < 1 || type > 45 || kNeigTable[type].kind == 0)
        return false;
    kind = static_cast<API_NeigID>(kNeigTable[type].kind);
    inIndex = kNeigTable[type].index;
    return true;
}

bool NeigToType(API_NeigID kind, API_ElemTypeID& type)
{
    for (int t = 1; t <= 45; ++t) {
        // Without the test for 0, asking for kind 0 would match the empty entry of type 27 and
        // return true.
        if (kNeigTable[t].kind != 0 && kNeigTable[t].kind == kind) {
            type = static_cast<API_ElemTypeID>(t);
            return true;
        }
    }
    return false;
}

GS::UniString TypeName(API_ElemTypeID type)
{
    if (const char* name = InfoOf(type).name)
        return GS::UniString(name, GS::CC_UTF8);
    // The number printed is the caller's own, although the lookup may have fallen back to entry 0:
    // a nameless type 99 gives "Element type 99".
    return GS::UniString(("Element type " + std::to_string(static_cast<int>(type))).c_str(), GS::CC_UTF8);
}

// The result points into the given element, so writes through it change the record, and it is
// valid only as long as that element is.
API_Polygon* PolyOf(API_Element& e)
{
    switch (e.header.typeID) {
    case API_ElemType_Wall:
    case API_ElemType_Roof:
    case API_ElemType_Drawing:
    case API_ElemType_Detail:
    case API_ElemType_Worksheet: return &e.wall.poly;
    case API_ElemType_Slab: return &e.slab.poly;
    case API_ElemType_Mesh: return &e.mesh.poly;
    case API_ElemType_Zone: return &e.zone.poly;
    case API_ElemType_Hatch: return &e.hatch.poly;
    case API_ElemType_PolyLine: return &e.polyLine.poly;
    case API_ElemType_InteriorElevation: return &e.interiorElevation.poly;
    default: return nullptr;
    }
}

// The cast selects the other overload; without it this function would call itself forever. That
// overload only reads the type and takes an address, and the result is const again.
const API_Polygon* PolyOf(const API_Element& e) { return PolyOf(const_cast<API_Element&>(e)); }

}  // namespace HostModel
