/*
 * Lets one table drive both the clearing and the comparing of sidewalk settings: Reset() and
 * operator== pass the same rows to the shared helpers. Default() assigns the members by hand.
 */
#include "addon/1_vocabulary/records/SideWalkData.hpp"

namespace {

// Thickness and width carry -1 where 6 and 7 would stand, but they keep their rows so that
// clearing and comparing are still handed them.
const FieldDef<SideWalkData> kFields[] = {
    FAttr<SideWalkData>(0, &SideWalkData::layer),
    FStr<SideWalkData>(1, &SideWalkData::id),
    FShrt<SideWalkData>(2, &SideWalkData::surfaceMat),
    FShrt<SideWalkData>(3, &SideWalkData::fillMat),
    FShrt<SideWalkData>(4, &SideWalkData::cutMat),
    FShrt<SideWalkData>(5, &SideWalkData::resolution),
    FDbl<SideWalkData>(-1, &SideWalkData::thickness),
    FDbl<SideWalkData>(-1, &SideWalkData::width),
    FShrt<SideWalkData>(8, &SideWalkData::show2D),
    FShrt<SideWalkData>(9, &SideWalkData::pen2D),
    FShrt<SideWalkData>(10, &SideWalkData::pen3D),
    FShrt<SideWalkData>(11, &SideWalkData::leftSide),
};

}  // namespace

FieldSpan<SideWalkData> SideWalkData::Fields() { return kFields; }

SideWalkData::SideWalkData()
{
    Reset();
    // Must follow Reset(), which clears it; a later Reset() alone leaves it at 0.
    leftSide = 1;
}

void SideWalkData::Reset()
{
    Fields::Clear(*this, Fields());
}

void SideWalkData::Default()
{
    layer = 1;
    id = VF_String("SIDEWALK", VF_String::EncASCII);
    surfaceMat = 4;
    fillMat = 7;
    cutMat = 7;
    resolution = 6;
    thickness = 0.15;
    width = 0.6;
    show2D = 1;
    pen2D = 4;
    pen3D = 4;
    leftSide = 1;
}

bool SideWalkData::operator==(const SideWalkData& o) const { return Fields::Equal(*this, o, Fields()); }
