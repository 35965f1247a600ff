// Level and point markers. A level marker ("ZR_LEVEL_MARKER") stands on the
// terrain: a single one carries the terrain's height at its position, a net
// carries a grid of heights over the terrain's plan bounds. A point marker
// ("ZR_POINT_MARKER") carries every survey point of its story with its
// level, code and comment.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/MarkerData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "framework/geometry/VF_Poly.hpp"
#include "host/types/ApiElements.hpp"

#include <cstdint>

// The value of a grid point that lies outside the terrain or has no height.
constexpr double kNoLevel = -9999999999.0;

class MarkerCls : public BaseCls {
public:
    MarkerCls();
    ~MarkerCls();

    // True when the user cancelled.
    bool DlgHandleExit(bool levelOnly, bool editing, bool pointsOnly);

    CodeErrs CreateOnTerrain(API_Element& mesh);
    CodeErrs SingleMarker();
    CodeErrs NetMarker();
    bool SingleCreate();
    bool NetCreate(VF_Poly& outline);
    // Lays the grid out around the picked point and, when `ask`, asks
    // whether to place it; `declined` tells a no from a grid that cannot be
    // laid out.
    bool NetData(bool* declined = nullptr, bool ask = true);
    bool NetLevels(VF_Poly& outline);

    CodeErrs CreateOnPoints();
    bool PointsCreate();

    CodeErrs Edit(VF_List<API_Element>& levelMarkers, VF_List<API_Element>& pointMarkers);
    bool EditGetSettings(VF_List<API_Element>& levelMarkers, VF_List<API_Element>& pointMarkers);
    bool EditUpdSettings(VF_List<API_Element>& levelMarkers, VF_List<API_Element>& pointMarkers);

    // Recomputes one level marker on the terrain; a marker that has left the
    // terrain is deleted, and `deleted` says so.
    CodeErrs Update(API_Element& mesh, API_Element& marker, bool* deleted = nullptr);
    bool UpdPos(API_Element& element);

    // The terrain's plan outline; a point on an edge or inside is accepted.
    bool Outline(VF_Poly& outline);
    static bool Accepted(const VF_Poly& outline, const API_Coord& p);
    // "P 00012": the name, a space when it is not empty, the number in at
    // least five digits.
    static VF_String PointCode(const VF_String& name, std::int64_t number);

    MarkerData mkData;
    MarkerDataChg mkChg;
    API_Coord3D pickPoint;
    VF_List<API_Coord3D> markerPoints;
    VF_List<VF_String> markerCodes;
    VF_List<VF_String> markerComments;
    API_Coord netOrigin;
    std::int64_t netColumns;
    std::int64_t netRows;
    VF_List<double> netLevels;

private:
    bool Offsets(double& x, double& y, double& z);
    bool WriteLevelParams(API_ElementMemo& memo, bool net);
    bool CreateLevelMarker(bool net, VF_Poly* outline);
};

// Level markers follow an edited terrain: the markers naming it go where
// `edit` (when given) takes it, single markers take its height there and nets
// are laid out again around their moved reference point. A marker naming no
// terrain takes the height of the terrain under it on its story. Markers
// beyond the terrain are left for the update command. The markers in
// `edited` had the user's edit with the terrain and are not moved again.
bool MarkersFollowTerrain(API_Element& mesh, const API_EditPars* edit = nullptr,
                          const GS::Array<API_Guid>* edited = nullptr);
