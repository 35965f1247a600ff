/*
 * Gives the building record its numbered field table, its full and partial built-in values, and a
 * setter for short values that treats the layer apart.
 */
#include "addon/1_vocabulary/records/BuildingData.hpp"

namespace {

const FieldDef<BuildingData> kFields[] = {
    FShrt<BuildingData>(0, &BuildingData::pen3D),
    FShrt<BuildingData>(1, &BuildingData::material),
    FShrt<BuildingData>(2, &BuildingData::showRoof),
    FDbl<BuildingData>(3, &BuildingData::roofAngle),
    FShrt<BuildingData>(4, &BuildingData::roofMat),
    FShrt<BuildingData>(5, &BuildingData::fill),
    FShrt<BuildingData>(6, &BuildingData::fillPen),
    FShrt<BuildingData>(7, &BuildingData::fillBkgPen),
    FShrt<BuildingData>(8, &BuildingData::pen2D),
    FAttr<BuildingData>(9, &BuildingData::layer),
    FStr<BuildingData>(10, &BuildingData::id),
    FDbl<BuildingData>(11, &BuildingData::height),
    FShrt<BuildingData>(12, &BuildingData::resolution),
    FDbl<BuildingData>(13, &BuildingData::buildingHeight),
};

}  // namespace

FieldSpan<BuildingData> BuildingData::Fields() { return kFields; }

BuildingData::BuildingData() { Reset(); }

void BuildingData::Default()
{
    pen3D = 1;
    material = 18;
    showRoof = 0;
    // 25 degrees in radians: 25 * pi / 180.
    roofAngle = 0.4363323129985824;
    roofMat = 50;
    fill = 65;
    fillPen = 2;
    fillBkgPen = 19;
    pen2D = 1;
    layer = 1;
    id = VF_String("BUILDING", VF_String::EncASCII);
    height = 9.0;
    resolution = 6;
    buildingHeight = 0.0;
}

// Complements PrefsLP::DefaultsBuilding, which carries the other eleven fields; as the two share
// no field, they can run in either order.
void BuildingData::DefaultBase()
{
    layer = 1;
    height = 9.0;
    buildingHeight = 0.0;
}

void BuildingData::SetShrt(short f, std::int16_t v)
{
    // Field 9, the layer, is 32 bits wide and listed as FAttr, so a short value for it is widened
    // here; the other numbers go through the table.
    if (f == 9)
        layer = v;
    else
        Fields::SetShrt(*this, Fields(), f, v);
}

