/*
 * Holds the field table and built-in defaults of the cross-section settings. Fields() hands the
 * table to the generic record code, which can then reach a member by number. The constructor goes
 * through Reset(), so the values listed in Default() need a call of their own.
 */
#include "addon/1_vocabulary/records/SectionData.hpp"

#include "addon/1_vocabulary/records/DefaultTextFont.hpp"

namespace {

// The numbers run from 0 to 16 in the order of the struct's members. A new member needs a row here
// as well as a line in Default(), or code that walks this table passes it by.
const FieldDef<SectionData> kFields[] = {
    FAttr<SectionData>(0, &SectionData::layer),
    FDbl<SectionData>(1, &SectionData::bottomLevel),
    FShrt<SectionData>(2, &SectionData::straightPen),
    FShrt<SectionData>(3, &SectionData::curvePen),
    FShrt<SectionData>(4, &SectionData::terrainPen),
    FShrt<SectionData>(5, &SectionData::leaderLineType),
    FShrt<SectionData>(6, &SectionData::leaderPen),
    FShrt<SectionData>(7, &SectionData::gridLineType),
    FShrt<SectionData>(8, &SectionData::gridPen),
    FStr<SectionData>(9, &SectionData::font),
    FDbl<SectionData>(10, &SectionData::textSize),
    FShrt<SectionData>(11, &SectionData::textPen),
    FShrt<SectionData>(12, &SectionData::showPlan),
    FShrt<SectionData>(13, &SectionData::showLeft),
    FShrt<SectionData>(14, &SectionData::showRight),
    FShrt<SectionData>(15, &SectionData::flipLeft),
    FShrt<SectionData>(16, &SectionData::flipRight),
};

}  // namespace

FieldSpan<SectionData> SectionData::Fields() { return kFields; }

SectionData::SectionData() { Reset(); }

void SectionData::Default()
{
    layer = 1;
    bottomLevel = 0.0;
    straightPen = 7;
    curvePen = 20;
    terrainPen = 4;
    leaderLineType = 4;
    leaderPen = 63;
    gridLineType = 1;
    gridPen = 1;
    font = DefaultTextFontName();
    textSize = 2.0;
    textPen = 1;
    showPlan = 0;
    showLeft = 1;
    showRight = 1;
    flipLeft = 0;
    flipRight = 0;
}
