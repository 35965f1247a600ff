/*
 * Gives the terrain settings their two starting states: zeros and empty text from the constructor,
 * working values from Default().
 */
#include "addon/1_vocabulary/records/TerrainData.hpp"

TerrainData::TerrainData()
    : lineType(0), contourPen(0), ridgePen(0), show2D(0), fill(0), fillPen(0), fillBkgPen(0), fillContourPen(0),
      topMat(0), sideMat(0), bottomMat(0), show3D(0), id(), layer(0), buildingMaterial(0), penOverride(0),
      topMatOverride(0), sideMatOverride(0), bottomMatOverride(0)
{
}

TerrainData::~TerrainData() = default;

void TerrainData::Default()
{
    lineType = 1;
    contourPen = 53;
    ridgePen = 73;
    // In this field 1 is the value that hides the triangles, not a plain "on"; show3D below
    // follows the same rule.
    show2D = 1;
    fill = 38;
    fillPen = 113;
    fillBkgPen = 133;
    fillContourPen = 93;
    topMat = 95;
    sideMat = 33;
    bottomMat = 33;
    show3D = 1;
    id = VF_String("TERRAIN", VF_String::EncASCII);
    layer = 1;
    buildingMaterial = 1;
    // 1 overrides the fill pen alone, while the three material overrides stay off.
    penOverride = 1;
    topMatOverride = 0;
    sideMatOverride = 0;
    bottomMatOverride = 0;
}
