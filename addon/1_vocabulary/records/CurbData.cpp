/*
 * Ties each curb setting to a field number in one table, which Reset and the comparison both hand
 * to the shared Fields helpers. A number left out of the table would be neither cleared by the
 * constructor nor compared.
 */
#include "addon/1_vocabulary/records/CurbData.hpp"

namespace {

const FieldDef<CurbData> kFields[] = {
    FAttr<CurbData>(11, &CurbData::layer),
    FStr<CurbData>(10, &CurbData::id),
    FShrt<CurbData>(2, &CurbData::material),
    FShrt<CurbData>(1, &CurbData::profileIndex),
    FShrt<CurbData>(0, &CurbData::useProfile),
    FShrt<CurbData>(9, &CurbData::resolution),
    FShrt<CurbData>(7, &CurbData::pen2D),
    FShrt<CurbData>(8, &CurbData::pen3D),
    FDbl<CurbData>(6, &CurbData::height),
    FDbl<CurbData>(3, &CurbData::topWidth),
    FDbl<CurbData>(4, &CurbData::leftAngle),
    FDbl<CurbData>(5, &CurbData::rightAngle),
};

}  // namespace

FieldSpan<CurbData> CurbData::Fields() { return kFields; }

CurbData::CurbData()
{
    // Reset has to run first: it zeroes useProfile too and would undo the 1.
    Reset();
    useProfile = 1;
}

void CurbData::Reset()
{
    // Before :: the name lookup skips functions, so Fields::Clear reaches the shared helper while
    // Fields() calls the member above.
    Fields::Clear(*this, Fields());
}

void CurbData::Default()
{
    layer = 1;
    id = VF_String("CURB", VF_String::EncASCII);
    material = 6;
    profileIndex = 0;
    useProfile = 1;
    resolution = 6;
    pen2D = 4;
    pen3D = 4;
    height = 0.2;
    topWidth = 0.1;
    // Pi/2, a right angle in radians, on both sides.
    leftAngle = 1.5707963267948966;
    rightAngle = 1.5707963267948966;
}

bool CurbData::operator==(const CurbData& o) const { return Fields::Equal(*this, o, Fields()); }
