/*
 * Maps the ditch's field numbers to its members and supplies the built-in defaults. The
 * constructor clears the record through the table, so a ditch has no size until Default() or a
 * caller sets one. Access by number and comparison come from FieldRecord and work on the same
 * table.
 */
#include "addon/1_vocabulary/records/DitchData.hpp"

namespace {

// Rows follow the members' order, not their numbers: the row at position 6 holds field 8, and
// field 6 comes after it. A field number therefore cannot serve as an index into this array.
const FieldDef<DitchData> kFields[] = {
    FShrt<DitchData>(0, &DitchData::beside),
    FDbl<DitchData>(1, &DitchData::distance),
    FShrt<DitchData>(2, &DitchData::simpleSection),
    FDbl<DitchData>(3, &DitchData::topWidth),
    FDbl<DitchData>(4, &DitchData::bottomWidth),
    FDbl<DitchData>(5, &DitchData::depth),
    FShrt<DitchData>(8, &DitchData::fullResult),
    FDbl<DitchData>(6, &DitchData::leftAngle),
    FDbl<DitchData>(7, &DitchData::rightAngle),
    FDbl<DitchData>(9, &DitchData::wallThickness),
    FShrt<DitchData>(10, &DitchData::profileIndex),
    FShrt<DitchData>(14, &DitchData::edgePen),
    FShrt<DitchData>(15, &DitchData::pen3D),
    FShrt<DitchData>(16, &DitchData::surfaceMat),
    FShrt<DitchData>(17, &DitchData::cutMat),
    FShrt<DitchData>(18, &DitchData::resolution),
    FAttr<DitchData>(19, &DitchData::layer),
    FStr<DitchData>(20, &DitchData::id),
    FDbl<DitchData>(11, &DitchData::sectionLeft),
    FDbl<DitchData>(12, &DitchData::sectionRight),
    FDbl<DitchData>(13, &DitchData::sectionBottom),
    FShrt<DitchData>(21, &DitchData::resolutionFromRoad),
    FShrt<DitchData>(22, &DitchData::roadResolution),
};

}  // namespace

FieldSpan<DitchData> DitchData::Fields() { return kFields; }

DitchData::DitchData() { Reset(); }

void DitchData::Default()
{
    beside = 1;
    distance = 0.0;
    simpleSection = 1;
    topWidth = 3.0;
    bottomWidth = 1.0;
    depth = 1.0;
    fullResult = 0;
    // Pi/3 in radians, 60 degrees on both banks.
    leftAngle = 1.0471975511965976;
    rightAngle = 1.0471975511965976;
    wallThickness = 0.05;
    profileIndex = 0;
    edgePen = 4;
    pen3D = 4;
    surfaceMat = 6;
    cutMat = 77;
    resolution = 6;
    layer = 1;
    id = VF_String("DITCH", VF_String::EncASCII);
    // These agree with the simple section above: -1.5 to 1.5 spans the topWidth of 3.0, and -1.0
    // lies at the depth of 1.0.
    sectionLeft = -1.5;
    sectionRight = 1.5;
    sectionBottom = -1.0;
    resolutionFromRoad = 0;
    roadResolution = 1;
}
