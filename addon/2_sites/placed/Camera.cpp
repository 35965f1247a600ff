/*
 * Turns an open polyline into a chain of cameras over the terrain. Create measures the path, asks
 * for a spacing and lets Distance adjust it to a whole number of intervals; Coords then lays out
 * the positions, Heights lifts them onto the terrain, CoordsDelete drops the corners and CreateObj
 * makes the camera set and its cameras. These steps pass their results on through spacing, points
 * and vertexFlags, so they depend on this order.
 */
#include "addon/2_sites/placed/Camera.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "addon/2_sites/placed/CameraDlg.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/ApiEnvironment.hpp"
#include "host/api/Selectors.hpp"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr CodeErrs kErrClosed = static_cast<CodeErrs>(45);
constexpr CodeErrs kErrArcs = static_cast<CodeErrs>(46);
constexpr short kCameraSpacingField = 9;
constexpr double kSame = 1e-7;

bool Same(const API_Coord3D& a, double x, double y) { return TerrainCommon::SamePlan(a.x, a.y, x, y, kSame); }

}  // namespace

// Adds up straight distances between segment ends, which is the true length only because Create
// has already turned away paths with arcs.
void CameraCls::Length()
{
    pathLength = 0;
    for (long i = 0; i < primPolys.GetCount(); ++i)
        pathLength += std::hypot(primPolys[i].end.x - primPolys[i].start.x, primPolys[i].end.y - primPolys[i].start.y);
}

bool CameraCls::DlgHandleExit()
{
    CCameraDlg dlg;
    dlg.value = gMain.GetDbl(EntGlobal, kCameraSpacingField);
    double maximum = pathLength;
    const bool ok = dlg.ShowDialog(&maximum);
    if (!ok && !dlg.base.extraButton)
        return true;
    spacing = dlg.value;
    return false;
}

bool CameraCls::Distance()
{
    // The negated comparisons also reject NaN, and the last test rejects a quotient that overflows
    // when the spacing is tiny.
    if (!(spacing > 0) || !(pathLength > 0) || !std::isfinite(pathLength / spacing))
        return false;
    // Rounding down means the spacing is stretched, not shortened: a path of 10 with spacing 3
    // gives 3 intervals of 3.333. A spacing longer than the path gives 0 and is refused, and the
    // upper limit is checked before the conversion to long.
    const double n = std::trunc(pathLength / spacing);
    if (n < 1 || n > static_cast<double>(kMaxIntervals))
        return false;
    intervals = static_cast<long>(n);
    spacing = pathLength / n;
    return true;
}

// Walks the segments and carries the distance since the last camera across each corner. With
// segments of 4 and 5 and a spacing of 3, the first yields a position at 3 and leaves covered at
// 1; the second yields positions 2 and 5 from its own start. Along the path that is 0, 3, 6 and 9,
// plus the corner at 4, flagged as a vertex.
void CameraCls::Coords()
{
    points.Reset();
    vertexFlags.Reset();
    if (primPolys.IsEmpty())
        return;
    auto add = [&](double x, double y, bool vertex) {
        points.AddData(API_Coord3D{x, y, 0.0}, -1);
        vertexFlags.AddData(vertex, -1);
    };
    add(primPolys[0].start.x, primPolys[0].start.y, false);
    double covered = 0;  // distance since the last camera position
    const long count = primPolys.GetCount();
    for (long i = 0; i < count; ++i) {
        const PrimPoly& seg = primPolys[i];
        const double dx = seg.end.x - seg.start.x, dy = seg.end.y - seg.start.y;
        const double s = std::hypot(dx, dy);
        // Stays negative when no position falls on this segment; covered then grows by the whole
        // segment length.
        double last = -1;
        // Positions counted from the segment's start, k spacings on from the
        // last camera: no running sum to drift.
        for (long k = 1;; ++k) {
            const double t = static_cast<double>(k) * spacing - covered;
            if (!(t <= s))
                break;
            add(seg.start.x + dx * t / s, seg.start.y + dy * t / s, false);
            last = t;
        }
        covered = last >= 0 ? s - last : covered + s;
        const API_Coord3D& prev = points[points.GetCount() - 1];
        // A corner that coincides with the last point is not added again, so a camera position
        // landing on a corner stays unflagged and survives CoordsDelete.
        if (i + 1 < count && !Same(prev, seg.end.x, seg.end.y))
            add(seg.end.x, seg.end.y, true);
    }
    const PrimPoly& end = primPolys[count - 1];
    // Rounding can push the last position just past the end of the path, where the loop drops it;
    // the end point is then added here. If the position did land on the end, nothing is added.
    if (!Same(points[points.GetCount() - 1], end.end.x, end.end.y))
        add(end.end.x, end.end.y, false);
}

bool CameraCls::Heights()
{
    for (long i = 0; i < points.GetCount(); ++i) {
        double z = 0;
        if (!HeightPoint(points[i], z))
            return false;
        points[i].z = z;
    }
    return true;
}

// Runs after Heights, so a corner whose height cannot be read still stops the command. Only points
// is shortened: vertexFlags keeps its old length, and the two no longer match by index afterwards.
void CameraCls::CoordsDelete()
{
    VF_List<API_Coord3D> kept;
    for (long i = 0; i < points.GetCount() && i < vertexFlags.GetCount(); ++i)
        if (!vertexFlags[i])
            kept.AddData(points[i], -1);
    points = kept;
}

// Makes the camera set first, since each camera stores its ID, then one camera for each point but
// the last.
bool CameraCls::CreateObj()
{
    API_DisplayOptions before;
    std::memset(&before, 0, sizeof before);
    if (ACAPI_Environment('GDOP', &before) != NoError)
        return false;
    API_DisplayOptions shown = before;
    shown.cameraDisplay = 2;
    if (ACAPI_Environment('CDOP', &shown) != NoError)
        return false;
    std::vector<API_Guid> made;
    // Common way out once the display option has been changed: deletes whatever was made, the set
    // included, puts the option back and returns false.
    auto fail = [&] {
        if (!made.empty()) {
            GS::Array<API_Guid> guids;
            for (const API_Guid& g : made)
                guids.Push(g);
            ACAPI_Element_Delete(guids);
        }
        ACAPI_Environment('CDOP', &before);
        return false;
    };

    API_Element set;
    std::memset(&set, 0, sizeof set);
    set.header.typeID = API_ElemType_CamSet;
    if (ACAPI_Element_GetDefaults(&set, nullptr) != NoError)
        return fail();
    set.header.typeID = API_ElemType_CamSet;
    set.header.floorInd = terrain.header.floorInd;
    const GS::UniString name = VF_ToUniString(TerrainCommon::Text(TerrainCommon::kUndoNames, 1));
    std::memset(set.camSet.name, 0, sizeof set.camSet.name);
    // Stops one character short of the array, so a long name is cut but still ends in the zero
    // left by the memset.
    for (std::size_t i = 0; i < name.GetLength() && i + 1 < sizeof set.camSet.name / sizeof set.camSet.name[0]; ++i)
        set.camSet.name[i] = name[static_cast<GS::USize>(i)];
    set.camSet.stored0 = 1;
    set.camSet.stored1 = 0;
    set.camSet.stored2 = 10;
    set.camSet.stored3 = 1;
    if (VF_Element::Create(set, nullptr, false) != NoError)
        return fail();
    made.push_back(set.header.guid);

    API_Element defaults;
    std::memset(&defaults, 0, sizeof defaults);
    defaults.header.typeID = API_ElemType_Camera;
    if (ACAPI_Element_GetDefaults(&defaults, nullptr) != NoError)
        return fail();
    // The host's default heights serve as offsets above the ground: with a default camera height
    // of 1.7, a point at 12.0 puts the camera at 13.7.
    const double h = defaults.camera.cameraZ, t = defaults.camera.targetZ;
    API_Guid previous = APINULLGuid;
    // The last point is only a target, so four points give three cameras.
    for (long i = 0; i + 1 < points.GetCount(); ++i) {
        API_Element cam = defaults;
        cam.header.typeID = API_ElemType_Camera;
        cam.header.floorInd = terrain.header.floorInd;
        cam.camera.pos = {points[i].x, points[i].y};
        cam.camera.cameraZ = points[i].z + h;
        cam.camera.target = {points[i + 1].x, points[i + 1].y};
        cam.camera.targetZ = points[i + 1].z + t;
        cam.camera.distance = spacing;
        cam.camera.stored0 = 0;
        // The chain is built backwards: each camera names the one before it, while the next does
        // not exist yet when this one is made.
        cam.camera.prevCam = previous;
        cam.camera.nextCam = APINULLGuid;
        cam.camera.camSetGuid = set.header.guid;
        cam.camera.stored1 = 2.0;
        cam.camera.stored2 = 1.0;
        cam.camera.stored3 = 1.5707963267948966;
        if (VF_Element::Create(cam, nullptr, false) != NoError)
            return fail();
        made.push_back(cam.header.guid);
        previous = cam.header.guid;
    }
    // The display option was needed while the cameras were made; the user's
    // own setting comes back, or the step fails and the host takes it back.
    return ACAPI_Environment('CDOP', &before) == NoError;
}

CodeErrs CameraCls::Create(API_Element& polyline, API_Element& ground)
{
    input = polyline.header;
    if (!FillTerrainData(ground, true) || !PolyToData())
        return kErrOperation;
    if (closed)
        return kErrClosed;
    if (GetNArcs() >= 1)
        return kErrArcs;
    Length();
    // A path without length has nowhere to put a second camera.
    if (!(pathLength > kSame))
        return kErrOperation;
    gDlgCmd = 2;
    if (DlgHandleExit())
        return kErrNone;
    if (!(spacing > 0))
        return kErrOperation;
    // Stored before Distance stretches it, so the next run offers the spacing the user chose, 3
    // and not 3.333.
    gMain.SetDbl(EntGlobal, kCameraSpacingField, spacing);
    if (!Distance())
        return kErrOperation;
    Coords();
    // The cameras and the rebuilt model in one step: any failure takes back
    // every camera made before it.
    return SiteSteps::StepOk([&] {
        if (!Heights())
            return false;
        CoordsDelete();
        return CreateObj() && ACAPI_Automate('RBLD', nullptr, nullptr) == NoError;
    });
}
