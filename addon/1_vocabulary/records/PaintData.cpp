/*
 * Defines the painted-area record by a table of its six fields. Unlike the records built on
 * FieldRecord, it has no access by number of its own; clearing and comparison pass the table to
 * the shared helpers, and a number missing from it would escape both.
 */
#include "addon/1_vocabulary/records/PaintData.hpp"

namespace {

const FieldDef<PaintData> kFields[] = {
    FShrt<PaintData>(0, &PaintData::show2D),
    FAttr<PaintData>(1, &PaintData::layer),
    FStr<PaintData>(2, &PaintData::id),
    FDbl<PaintData>(3, &PaintData::offset),
    FShrt<PaintData>(4, &PaintData::resolution),
    FShrt<PaintData>(5, &PaintData::showID),
};

}  // namespace

FieldSpan<PaintData> PaintData::Fields() { return kFields; }

PaintData::PaintData() { Reset(); }

void PaintData::Reset()
{
    Fields::Clear(*this, Fields());
}

void PaintData::Default()
{
    show2D = 1;
    layer = 1;
    id = VF_String("COLOURED AREA", VF_String::EncASCII);
    offset = 0.01;
    resolution = 6;
    showID = 0;
}

bool PaintData::operator==(const PaintData& o) const { return Fields::Equal(*this, o, Fields()); }
