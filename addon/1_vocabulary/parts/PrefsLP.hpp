// The adapter of the preferences part "ZR_PREFS": its parameters 3 to 254 are
// the defaults of every kind of object, and the preferences file mirrors them
// under the same names. One operation per kind moves that kind's settings
// record into the parameters (mode 1) or out of them (mode 0).
#pragma once

#include "addon/1_vocabulary/GlobalData.hpp"
#include "addon/1_vocabulary/parts/BaseLP.hpp"
#include "addon/1_vocabulary/records/BasinData.hpp"
#include "addon/1_vocabulary/records/BridgeData.hpp"
#include "addon/1_vocabulary/records/BuildingData.hpp"
#include "addon/1_vocabulary/records/ContourLineData.hpp"
#include "addon/1_vocabulary/records/CurbData.hpp"
#include "addon/1_vocabulary/records/DiggingData.hpp"
#include "addon/1_vocabulary/records/DitchData.hpp"
#include "addon/1_vocabulary/records/GradientData.hpp"
#include "addon/1_vocabulary/records/MarkerData.hpp"
#include "addon/1_vocabulary/records/ObstacleData.hpp"
#include "addon/1_vocabulary/records/OutlineData.hpp"
#include "addon/1_vocabulary/records/PaintData.hpp"
#include "addon/1_vocabulary/records/PointData.hpp"
#include "addon/1_vocabulary/records/RailwayData.hpp"
#include "addon/1_vocabulary/records/RoadData.hpp"
#include "addon/1_vocabulary/records/SectionData.hpp"
#include "addon/1_vocabulary/records/SideWalkData.hpp"
#include "addon/1_vocabulary/records/SlopeRangeData.hpp"
#include "addon/1_vocabulary/records/TerrainData.hpp"
#include "addon/1_vocabulary/records/WallData.hpp"
#include "host/types/ApiAttributes.hpp"

class PrefsLP : public BaseLP {
public:
    static constexpr long kFirst = 3;
    static constexpr long kLast = 254;

    PrefsLP() = default;
    explicit PrefsLP(API_AddParType** handle) : BaseLP(handle) {}

    const char* ParamName(long index) override;

    // Mode 1 writes the record into the parameters; mode 0 reads them and
    // changes the record only when every parameter could be read. True when
    // every access succeeded; in mode 1 the parameters written before a
    // failure keep their new values.
    bool DefaultsPoint(PointData& r, short mode);
    bool DefaultsConstraint(ConstraintData& r, short mode);
    bool DefaultsOutline(OutlineData& r, short mode);
    bool DefaultsContourLine(ContourLineData& r, short mode);
    bool DefaultsTerrain(TerrainData& r, short mode);
    bool DefaultsDigging(DiggingData& r, short mode);
    bool DefaultsSidewalk(SideWalkData& r, short mode);
    bool DefaultsRoad(RoadData& r, short mode);
    bool DefaultsDitch(DitchData& r, short mode);
    bool DefaultsCurb(CurbData& r, short mode);
    bool DefaultsGradient(GradientData& r, short mode);
    bool DefaultsSection(SectionData& r, short mode);
    bool DefaultsBasin(Basin::BasinData& r, short mode);
    bool DefaultsBuilding(BuildingData& r, short mode);
    bool DefaultsPaint(PaintData& r, short mode);
    bool DefaultsWall(WallData& r, short mode);
    bool DefaultsBridge(BridgeData& r, short mode);
    bool DefaultsRailway(RailwayData& r, short mode);
    bool DefaultsObstacle(ObstacleData& r, short mode);
    bool DefaultsMarker(MarkerData& r, short mode);
    bool DefaultsSlope(SlopeRangeData& r, short mode);
    bool DefaultsGlobal(GlobalData& r, short mode);

    // The four depth-band colours as the 4 x 3 real matrix `show_depth_RGB`;
    // any mode but 0 and 1 does nothing and succeeds.
    bool showdepthRGB(API_RGBColor& c1, API_RGBColor& c2, API_RGBColor& c3, API_RGBColor& c4, short mode);

    // The parameter of the last access that failed; -1 before any failure.
    long lastFailure = -1;
};
