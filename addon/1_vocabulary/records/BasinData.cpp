/*
 * Gives the basin record its numbered field table and two sets of built-in values, one for the
 * whole record and one for a few fields only.
 */
#include "addon/1_vocabulary/records/BasinData.hpp"

namespace Basin {

namespace {

const FieldDef<BasinData> kFields[] = {
    FShrt<BasinData>(0, &BasinData::pen3D),
    FShrt<BasinData>(1, &BasinData::material),
    FShrt<BasinData>(2, &BasinData::pen2D),
    FAttr<BasinData>(3, &BasinData::lineType),
    FShrt<BasinData>(4, &BasinData::fill),
    FShrt<BasinData>(5, &BasinData::fillPen),
    FShrt<BasinData>(6, &BasinData::fillBkgPen),
    FShrt<BasinData>(7, &BasinData::showFill),
    FAttr<BasinData>(8, &BasinData::layer),
    FStr<BasinData>(9, &BasinData::id),
    FDbl<BasinData>(10, &BasinData::level),
};

}  // namespace

FieldSpan<BasinData> BasinData::Fields() { return kFields; }

BasinData::BasinData() { Reset(); }

void BasinData::Default()
{
    pen3D = 6;
    material = 28;
    pen2D = 6;
    lineType = 1;
    fill = 65;
    fillPen = 6;
    fillBkgPen = 105;
    showFill = 1;
    layer = 1;
    id = VF_String("BASIN", VF_String::EncASCII);
    level = 1.0;
}

// Leaves the level and all other fields alone. PrefsLP::DefaultsBasin also reads the material,
// from parameter 99, so whichever of the two runs last decides it.
void BasinData::DefaultBase()
{
    showFill = 1;
    layer = 1;
    material = 28;
}

}  // namespace Basin
