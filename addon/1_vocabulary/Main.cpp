// The single settings store, built when the add-on is loaded, and its access
// to single fields by kind and field number.
#include "addon/1_vocabulary/Main.hpp"

#include <cstring>

// Keeps the add-on's settings records in one global object and reads or writes a single field of
// them by kind, field number and value type. Each kind's fields are numbered by a table here, by
// the record's own table, by the record's own accessors or, for slope ranges, by hand. An accessor
// first handles the kinds that answer for themselves, then lets WithTable pair the record with its
// table and run the lookup on both. Getters prepare a zero or empty result beforehand, so an
// unknown kind needs no error path. The records are shared state: a write is seen by the next
// reader at once.
Main gMain;
API_Coord gOffset = {0.0, 0.0};

namespace {

// The numbering of the kinds whose records do not number their own fields.
const FieldDef<PointData> kPointFields[] = {
    FShrt<PointData>(0, &PointData::pen),       FAttr<PointData>(1, &PointData::layer),
    FStr<PointData>(2, &PointData::codePrefix), FLng<PointData>(3, &PointData::codeNumber),
    FStr<PointData>(4, &PointData::comment),    FDbl<PointData>(5, &PointData::level),
};
// Field numbers are local to a kind: the layer is 2 here, but 1 for points, 5 for outlines and 13
// for terrains. A number therefore means nothing without its kind.
const FieldDef<ConstraintData> kConstraintFields[] = {
    FShrt<ConstraintData>(0, &ConstraintData::pen),
    FAttr<ConstraintData>(1, &ConstraintData::lineType),
    FAttr<ConstraintData>(2, &ConstraintData::layer),
};
const FieldDef<OutlineData> kOutlineFields[] = {
    FShrt<OutlineData>(0, &OutlineData::contourPen),      FShrt<OutlineData>(1, &OutlineData::fillPen),
    FShrt<OutlineData>(2, &OutlineData::fillBkgPen),      FAttr<OutlineData>(3, &OutlineData::fill),
    FAttr<OutlineData>(4, &OutlineData::contourLineType), FAttr<OutlineData>(5, &OutlineData::layer),
    FStr<OutlineData>(6, &OutlineData::id),
};
// The entry type decides which accessor reaches a field. The terrain's fill (4) is a short, while
// the outline's fill (3) is an attribute, so the same word is read with GetShrt for one kind and
// GetAttributeIndex for the other.
const FieldDef<TerrainData> kTerrainFields[] = {
    FAttr<TerrainData>(0, &TerrainData::lineType),        FShrt<TerrainData>(1, &TerrainData::contourPen),
    FShrt<TerrainData>(2, &TerrainData::ridgePen),        FShrt<TerrainData>(3, &TerrainData::show2D),
    FShrt<TerrainData>(4, &TerrainData::fill),            FShrt<TerrainData>(5, &TerrainData::fillPen),
    FShrt<TerrainData>(6, &TerrainData::fillBkgPen),      FShrt<TerrainData>(7, &TerrainData::fillContourPen),
    FAttr<TerrainData>(8, &TerrainData::topMat),          FAttr<TerrainData>(9, &TerrainData::sideMat),
    FAttr<TerrainData>(10, &TerrainData::bottomMat),      FShrt<TerrainData>(11, &TerrainData::show3D),
    FStr<TerrainData>(12, &TerrainData::id),              FAttr<TerrainData>(13, &TerrainData::layer),
    FAttr<TerrainData>(14, &TerrainData::buildingMaterial), FShrt<TerrainData>(15, &TerrainData::penOverride),
    FShrt<TerrainData>(16, &TerrainData::topMatOverride), FShrt<TerrainData>(17, &TerrainData::sideMatOverride),
    FShrt<TerrainData>(18, &TerrainData::bottomMatOverride),
};
// The depth colours (18 to 21) are not served by number.
const FieldDef<ContourLineData> kContourFields[] = {
    FDbl<ContourLineData>(0, &ContourLineData::lowest),        FDbl<ContourLineData>(1, &ContourLineData::highest),
    FDbl<ContourLineData>(2, &ContourLineData::step),          FAttr<ContourLineData>(3, &ContourLineData::layer),
    FAttr<ContourLineData>(4, &ContourLineData::lineType),     FShrt<ContourLineData>(5, &ContourLineData::pen),
    FShrt<ContourLineData>(6, &ContourLineData::show2D),       FShrt<ContourLineData>(7, &ContourLineData::show3D),
    FShrt<ContourLineData>(8, &ContourLineData::showSection),  FShrt<ContourLineData>(9, &ContourLineData::mainLines),
    FShrt<ContourLineData>(10, &ContourLineData::mainPen),     FLng<ContourLineData>(11, &ContourLineData::mainStep),
    FShrt<ContourLineData>(12, &ContourLineData::useMiddle1),  FShrt<ContourLineData>(13, &ContourLineData::useMiddle2),
    FDbl<ContourLineData>(14, &ContourLineData::depthLowest),  FDbl<ContourLineData>(15, &ContourLineData::middle1),
    FDbl<ContourLineData>(16, &ContourLineData::middle2),      FDbl<ContourLineData>(17, &ContourLineData::depthHighest),
    FShrt<ContourLineData>(22, &ContourLineData::depthPen),    FShrt<ContourLineData>(23, &ContourLineData::colourIndex2),
    FShrt<ContourLineData>(24, &ContourLineData::colourIndex4), FShrt<ContourLineData>(25, &ContourLineData::colourIndex3),
    FShrt<ContourLineData>(26, &ContourLineData::colourIndex1),
};
const FieldDef<MarkerData> kMarkerFields[] = {
    FShrt<MarkerData>(0, &MarkerData::net),          FAttr<MarkerData>(1, &MarkerData::layer),
    FShrt<MarkerData>(2, &MarkerData::type),         FDbl<MarkerData>(3, &MarkerData::size),
    FShrt<MarkerData>(4, &MarkerData::markerPen),    FDbl<MarkerData>(5, &MarkerData::textAngle),
    FShrt<MarkerData>(6, &MarkerData::textPen),      FStr<MarkerData>(7, &MarkerData::font),
    FDbl<MarkerData>(8, &MarkerData::textSize),      FShrt<MarkerData>(9, &MarkerData::italic),
    FShrt<MarkerData>(10, &MarkerData::showLevel),   FShrt<MarkerData>(11, &MarkerData::showCode),
    FShrt<MarkerData>(12, &MarkerData::showComment), FDbl<MarkerData>(13, &MarkerData::stepX),
    FDbl<MarkerData>(14, &MarkerData::stepY),        FShrt<MarkerData>(15, &MarkerData::active),
};
const FieldDef<GradientData> kGradientFields[] = {
    FShrt<GradientData>(0, &GradientData::textColour), FShrt<GradientData>(1, &GradientData::bold),
    FShrt<GradientData>(2, &GradientData::italic),     FShrt<GradientData>(3, &GradientData::underline),
    FShrt<GradientData>(4, &GradientData::kept),       FShrt<GradientData>(5, &GradientData::fontSize),
    FShrt<GradientData>(6, &GradientData::lineColour), FShrt<GradientData>(7, &GradientData::unit),
    FAttr<GradientData>(8, &GradientData::layer),      FStr<GradientData>(9, &GradientData::id),
    FDbl<GradientData>(10, &GradientData::directionX), FDbl<GradientData>(11, &GradientData::directionY),
    FDbl<GradientData>(12, &GradientData::slope),
};

// Taking the array by reference lets the compiler deduce N, so a row added to a table is counted
// without further edits. The span is built from a pointer to the table, which stays valid because
// the tables have static lifetime.
template <class T, std::size_t N>
FieldSpan<T> Span(const FieldDef<T> (&table)[N])
{
    return FieldSpan<T>(table, N);
}

// The slope-range record keeps its limits and colours in arrays, so it is
// numbered by hand: 0-5 limits, 6-12 colours, 13 show in 3D, 14 raise, 15-18
// texts and font, 19 text size, 20-22 pens and show zeros, 23 layer, 24 show in plan.
std::int16_t* SlopeShort(SlopeRangeData& r, short f)
{
    // The lower bound matters because f is signed: a negative number would otherwise index in
    // front of the array.
    if (f >= 0 && f <= 5)
        return &r.limits[f];
    // Colour numbers start at 6, so field 6 is colours[0] and field 12 is colours[6]. Changing the
    // number of limits or colours shifts these bounds and the numbers of the fields after them.
    if (f >= 6 && f <= 12)
        return &r.colours[f - 6];
    // The gaps are fields of other types: 14 and 19 are doubles, 15 to 18 texts and 23 the layer.
    // They give null here, so a short access can never reinterpret one of them.
    switch (f) {
    case 13: return &r.show3D;
    case 20: return &r.textPen;
    case 21: return &r.framePen;
    case 22: return &r.showZeros;
    case 24: return &r.show2D;
    default: return nullptr;
    }
}
double* SlopeDouble(SlopeRangeData& r, short f) { return f == 14 ? &r.raise : f == 19 ? &r.textSize : nullptr; }
VF_String* SlopeText(SlopeRangeData& r, short f)
{
    switch (f) {
    case 15: return &r.textA;
    case 16: return &r.textB;
    case 17: return &r.textC;
    case 18: return &r.font;
    default: return nullptr;
    }
}

}  // namespace

// The body runs after the members' own constructors. Clearing by memset is allowed only while
// those records are plain data; a VF_String member would have its internals overwritten. The
// numbered accessors must not be called from here, because gMain is defined ahead of the tables
// and they may not be filled yet.
Main::Main() : selectionCount(0), editCount(0)
{
    // Placeholders until the preferences give the working defaults: zero
    // everywhere but the few values every record must start with.
    std::memset(&constraintData, 0, sizeof constraintData);
    std::memset(&contourLineData, 0, sizeof contourLineData);
    std::memset(&contourElemsData, 0, sizeof contourElemsData);
    // These records are set through Reset instead of memset, which lets them hold texts and start
    // with values other than zero.
    wallData.Reset();
    buildingData.Reset();
    basinData.Reset();
    bridgeData.Reset();
    railwayData.Reset();
}

Main::~Main() = default;

// Calls op(record, table) for a kind numbered by a table; false for the
// kinds that are not (the self-numbered ones, slope range, 17, 19, outside).
template <class Op>
static bool WithTable(Main& m, Entities kind, Op&& op)
{
    // The records have different types, so op is compiled once for each of them; this is why the
    // callers pass lambdas with auto parameters. A kind added to the numbering needs a case here,
    // or its fields read as zero and writes to it are dropped silently.
    switch (kind) {
    case EntGlobal: op(m.globalData, GlobalData::Fields()); return true;
    case EntPoint: op(m.pointData, Span(kPointFields)); return true;
    case EntConstraint: op(m.constraintData, Span(kConstraintFields)); return true;
    case EntOutline: op(m.outlineData, Span(kOutlineFields)); return true;
    case EntTerrain: op(m.terrainData, Span(kTerrainFields)); return true;
    // The numbers jump from 17 to 22 in this table, and 23 to 26 stand for colourIndex2, 4, 3 and
    // 1 in that order. Neither a row's position nor the digit in a name gives the field number.
    case EntContourLine: op(m.contourLineData, Span(kContourFields)); return true;
    case EntRoad: op(m.roadData, RoadData::Fields()); return true;
    case EntDigging: op(m.diggingData, DiggingData::Fields()); return true;
    case EntPaint: op(m.paintData, PaintData::Fields()); return true;
    case EntWall: op(m.wallData, WallData::Fields()); return true;
    case EntSideWalk: op(m.sideWalkData, SideWalkData::Fields()); return true;
    // Both marker kinds share one record, so a value set for level markers is also the value of
    // point markers.
    case EntLevelMarker:
    case EntPointMarker: op(m.markerData, Span(kMarkerFields)); return true;
    case EntObstacle: op(m.obstacleData, ObstacleData::Fields()); return true;
    case EntSection: op(m.sectionData, SectionData::Fields()); return true;
    case EntBridge: op(m.bridgeData, BridgeData::Fields()); return true;
    case EntDitch: op(m.ditchData, DitchData::Fields()); return true;
    case EntCurb: op(m.curbData, CurbData::Fields()); return true;
    case EntGradient: op(m.gradientData, Span(kGradientFields)); return true;
    default: return false;
    }
}

// A result of 0 can be a stored zero or a field the kind does not have as a short; the caller
// cannot tell them apart.
std::int16_t Main::GetShrt(Entities kind, short field) const
{
    // The helpers take a mutable record because the setters use them too; the cast lets this const
    // getter share them.
    Main& m = const_cast<Main&>(*this);
    if (kind == EntBuilding) return buildingData.GetShrt(field);
    if (kind == EntBasin) return basinData.GetShrt(field);
    if (kind == EntRailway) return railwayData.GetShrt(field);
    if (kind == EntSlopeRange) {
        const std::int16_t* p = SlopeShort(m.slopeRangeData, field);
        return p != nullptr ? *p : 0;
    }
    std::int16_t v = 0;
    // When no table matches, the lambda does not run and v keeps its 0, so the returned bool can
    // be ignored.
    WithTable(m, kind, [&](auto& r, auto t) { v = Fields::GetShrt(r, t, field); });
    return v;
}

void Main::SetShrt(Entities kind, short field, std::int16_t value)
{
    if (kind == EntBuilding) return buildingData.SetShrt(field, value);
    if (kind == EntBasin) return basinData.SetShrt(field, value);
    if (kind == EntRailway) return railwayData.SetShrt(field, value);
    if (kind == EntSlopeRange) {
        // Field 8 of a slope range, for example, resolves to colours[2] and is overwritten there.
        // A number that is no short yields null and the write is skipped.
        if (std::int16_t* p = SlopeShort(slopeRangeData, field))
            *p = value;
        return;
    }
    WithTable(*this, kind, [&](auto& r, auto t) { Fields::SetShrt(r, t, field, value); });
}

std::int32_t Main::GetAttributeIndex(Entities kind, short field) const
{
    // Only the two attribute accessors test the range themselves; the others leave an outside kind
    // to the default case of WithTable.
    if (kind < kFirstEntity || kind > kLastEntity)
        return 0;
    if (kind == EntBuilding) return buildingData.GetAttributeIndex(field);
    if (kind == EntBasin) return basinData.GetAttributeIndex(field);
    if (kind == EntRailway) return railwayData.GetAttributeIndex(field);
    // The slope range has a single attribute, its layer. The pens 20 and 21 are shorts and read as
    // 0 here.
    if (kind == EntSlopeRange) return field == 23 ? slopeRangeData.layer : 0;
    std::int32_t v = 0;
    WithTable(const_cast<Main&>(*this), kind, [&](auto& r, auto t) { v = Fields::GetAttr(r, t, field); });
    return v;
}

void Main::SetAttributeIndex(Entities kind, short field, std::int32_t value)
{
    if (kind < kFirstEntity || kind > kLastEntity)
        return;
    if (kind == EntBuilding) return buildingData.SetAttributeIndex(field, value);
    if (kind == EntBasin) return basinData.SetAttributeIndex(field, value);
    if (kind == EntRailway) return railwayData.SetAttributeIndex(field, value);
    if (kind == EntSlopeRange) {
        // Must name the same number as GetAttributeIndex, since no table ties the two together.
        if (field == 23)
            slopeRangeData.layer = value;
        return;
    }
    WithTable(*this, kind, [&](auto& r, auto t) { Fields::SetAttr(r, t, field, value); });
}

std::int64_t Main::GetLng(Entities kind, short field) const
{
    // The two pairs repeat the FLng rows of the point and contour tables by hand. A new FLng row
    // there stays unreachable until it is added both here and in SetLng.
    if (kind == EntPoint && field == 3) return pointData.codeNumber;
    if (kind == EntContourLine && field == 11) return contourLineData.mainStep;
    return 0;
}

void Main::SetLng(Entities kind, short field, std::int64_t value)
{
    if (kind == EntPoint && field == 3)
        pointData.codeNumber = value;
    else if (kind == EntContourLine && field == 11)
        contourLineData.mainStep = value;
}

double Main::GetDbl(Entities kind, short field) const
{
    Main& m = const_cast<Main&>(*this);
    if (kind == EntBuilding) return buildingData.GetDbl(field);
    if (kind == EntBasin) return basinData.GetDbl(field);
    if (kind == EntRailway) return railwayData.GetDbl(field);
    if (kind == EntSlopeRange) {
        // Only 14 (raise) and 19 (text size) give a pointer; asking for limit 2 as a double gives
        // 0.0, because the limits are shorts.
        const double* p = SlopeDouble(m.slopeRangeData, field);
        return p != nullptr ? *p : 0.0;
    }
    double v = 0.0;
    WithTable(m, kind, [&](auto& r, auto t) { v = Fields::GetDbl(r, t, field); });
    return v;
}

void Main::SetDbl(Entities kind, short field, double value)
{
    if (kind == EntBuilding) return buildingData.SetDbl(field, value);
    if (kind == EntBasin) return basinData.SetDbl(field, value);
    if (kind == EntRailway) return railwayData.SetDbl(field, value);
    if (kind == EntSlopeRange) {
        if (double* p = SlopeDouble(slopeRangeData, field))
            *p = value;
        return;
    }
    WithTable(*this, kind, [&](auto& r, auto t) { Fields::SetDbl(r, t, field, value); });
}

// For a slope range the reference points into the live record, so a later SetStr or
// SetSlopeRangeData changes the text the caller is holding. Copy it when the old text must
// survive.
const VF_String& Main::GetStr(Entities kind, short field) const
{
    Main& m = const_cast<Main&>(*this);
    if (kind == EntBuilding) return buildingData.GetStr(field);
    if (kind == EntBasin) return basinData.GetStr(field);
    if (kind == EntRailway) return railwayData.GetStr(field);
    if (kind == EntSlopeRange) {
        const VF_String* p = SlopeText(m.slopeRangeData, field);
        return p != nullptr ? *p : Fields::EmptyText();
    }
    // Starting from the shared empty text means the function has something to refer to when no
    // table matches; a local empty string would be gone on return.
    const VF_String* v = &Fields::EmptyText();
    WithTable(m, kind, [&](auto& r, auto t) { v = &Fields::GetStr(r, t, field); });
    return *v;
}

void Main::SetStr(Entities kind, short field, const VF_String& value)
{
    if (kind == EntBuilding) return buildingData.SetStr(field, value);
    if (kind == EntBasin) return basinData.SetStr(field, value);
    if (kind == EntRailway) return railwayData.SetStr(field, value);
    if (kind == EntSlopeRange) {
        // The text is assigned into the record, so the caller keeps its own string.
        if (VF_String* p = SlopeText(slopeRangeData, field))
            *p = value;
        return;
    }
    WithTable(*this, kind, [&](auto& r, auto t) { Fields::SetStr(r, t, field, value); });
}
