/*
 * Starts a survey point at zero and empty; Default() then sets the code prefix and number 1.
 */
#include "addon/1_vocabulary/records/PointData.hpp"

PointData::PointData() : pen(0), layer(0), codePrefix(), codeNumber(0), level(0), comment() {}

PointData::~PointData() = default;

void PointData::Default()
{
    pen = 4;
    layer = 1;
    codePrefix = VF_String("Point", VF_String::EncASCII);
    codeNumber = 1;
    level = 0;
    comment = VF_String();
}
