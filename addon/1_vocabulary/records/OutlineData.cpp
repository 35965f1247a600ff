/*
 * Starts outline and hatch records with every number zero and the identifier empty, so no field
 * begins uninitialised.
 */
#include "addon/1_vocabulary/records/OutlineData.hpp"

OutlineData::OutlineData() : contourPen(0), fillPen(0), fillBkgPen(0), fill(0), contourLineType(0), layer(0), id() {}

OutlineData::~OutlineData() = default;

HatchData::HatchData()
    : floorInd(0), layer(0), contourPen(0), fillPen(0), fillBkgPen(0), fill(0), contourLineType(0), id()
{
}
