#include "addon/2_sites/base/BaseCls.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/geometry/Divide.hpp"
#include "framework/geometry/Mesh.hpp"
#include "framework/geometry/VF_Arc.hpp"
#include "framework/geometry/VF_Poly.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiDatabase.hpp"

namespace {

constexpr double kSame = 1e-7;
// The bounds a terrain has before the host gave them.
constexpr double kEmpty = 1.79769313486231e308;
// How far the cut polygons reach beyond the terrain's bounds.
constexpr double kCutsMargin = 100.0;
// Side of the probe square of a height query.
constexpr double kProbe = 0.5;
// A point this close to the terrain's outline lies on it.
constexpr double kOnEdge = 1e-6;
// How far into a quadrant the probe looks for the terrain's side.
constexpr double kInward = 1e-4;

// The bounds of the terrain mesh's own body: its outline in plan, from its
// skirt's bottom to its highest node. The host's 3D bounds of the mesh take
// in the bodies that the placed objects' cut and fill parts add to it, so a
// placement read from them would depend on the objects already on the
// terrain and differ from the same placement made first. The lowest and
// highest node of its surface (without the skirt) go to `surface`, in z.
// False when the mesh has no outline, and also (with `refused` set) when the
// host refuses its memo or its story's level: any bounds would be made up.
bool OwnMeshBox(const API_Element& mesh, API_Box3D& box, bool& refused, API_Box3D* surface = nullptr)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    refused = ACAPI_Element_GetMemo(mesh.header.guid, &memo, APIMemoMask_Polygon | APIMemoMask_MeshPolyZ |
                                                                 APIMemoMask_MeshLevel) != NoError;
    if (refused || memo.coords == nullptr) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    double base = 0.0;
    if (!SiteSteps::TerrainBase(mesh, base)) {
        refused = true;
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    const long nCoords = BMGetHandleSize(reinterpret_cast<GSHandle>(memo.coords)) / static_cast<long>(sizeof(API_Coord));
    const long nZ = memo.meshPolyZ == nullptr
                        ? 0
                        : BMGetHandleSize(reinterpret_cast<GSHandle>(memo.meshPolyZ)) / static_cast<long>(sizeof(double));
    double lowest = kEmpty, highest = -kEmpty;
    box = API_Box3D{kEmpty, kEmpty, 0, -kEmpty, -kEmpty, 0};
    // Index 0 of the polygon tables is unused.
    for (long i = 1; i < nCoords; ++i) {
        const API_Coord& c = (*memo.coords)[i];
        box.xMin = std::min(box.xMin, c.x);
        box.yMin = std::min(box.yMin, c.y);
        box.xMax = std::max(box.xMax, c.x);
        box.yMax = std::max(box.yMax, c.y);
        const double z = i < nZ ? (*memo.meshPolyZ)[i] : 0.0;
        lowest = std::min(lowest, z);
        highest = std::max(highest, z);
    }
    if (memo.meshLevelCoords != nullptr) {
        const long n =
            BMGetHandleSize(reinterpret_cast<GSHandle>(memo.meshLevelCoords)) / static_cast<long>(sizeof(API_MeshLevelCoord));
        for (long i = 0; i < n; ++i) {
            lowest = std::min(lowest, (*memo.meshLevelCoords)[i].c.z);
            highest = std::max(highest, (*memo.meshLevelCoords)[i].c.z);
        }
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    if (nCoords < 2 || box.xMin > box.xMax)
        return false;
    box.zMin = base + std::min(lowest, -mesh.mesh.skirtLevel);
    box.zMax = base + highest;
    if (surface != nullptr) {
        surface->zMin = base + lowest;
        surface->zMax = base + highest;
    }
    return true;
}

void EmptyBox(VF_Box3D& box)
{
    box.xMin = box.yMin = box.zMin = kEmpty;
    box.xMax = box.yMax = box.zMax = -kEmpty;
}

bool Same(const API_Coord& a, const API_Coord& b)
{
    return std::fabs(a.x - b.x) < kSame && std::fabs(a.y - b.y) < kSame;
}

// An element and its polygon memo, the memo freed on every path.
struct Input {
    API_Element element{};
    API_ElementMemo memo{};
    bool memoRead = false;
    ~Input()
    {
        if (memoRead)
            ACAPI_DisposeElemMemoHdls(&memo);
    }
    bool Read(const API_Guid& guid)
    {
        std::memset(&element, 0, sizeof element);
        element.header.guid = guid;
        if (ACAPI_Element_Get(&element) != NoError)
            return false;
        memoRead = ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_Polygon) == NoError;
        return memoRead && memo.coords != nullptr;
    }
    long Count() const { return static_cast<long>(BMGetHandleSize(reinterpret_cast<GSHandle>(memo.coords)) / sizeof(API_Coord)); }
};

// The polygon counts of a polyline or hatch record.
const API_Polygon* PolygonOf(const API_Element& e)
{
    switch (e.header.typeID) {
    case API_ElemType_PolyLine: return &e.polyLine.poly;
    case API_ElemType_Hatch: return &e.hatch.poly;
    default: return nullptr;
    }
}

// The contours of a polygon memo as (first, last) coordinate indices, the
// last repeating the first for a closed contour. Only what the handles hold
// is used, whatever the counts claim.
bool ReadContours(const Input& in, const API_Polygon& poly, VF_List<long>& firsts, VF_List<long>& lasts)
{
    const long coords = in.Count() - 1;  // entry 0 is unused
    const long nCoords = std::min<long>(poly.nCoords, coords);
    if (nCoords < 1)
        return false;
    long ends = 0;
    if (in.memo.pends != nullptr)
        ends = static_cast<long>(BMGetHandleSize(reinterpret_cast<GSHandle>(in.memo.pends)) / sizeof(std::int32_t)) - 1;
    const long nSub = std::min<long>(poly.nSubPolys, ends);
    if (nSub < 1) {
        firsts.AddData(1, -1);
        lasts.AddData(nCoords, -1);
        return true;
    }
    long prev = 0;
    for (long c = 1; c <= nSub; ++c) {
        const long end = (*in.memo.pends)[c];
        if (end <= prev || end > nCoords)
            return false;
        firsts.AddData(prev + 1, -1);
        lasts.AddData(end, -1);
        prev = end;
    }
    return true;
}

// The sweep of the arc that starts at coordinate i, when the arc table has one.
bool ArcAt(const Input& in, const API_Polygon& poly, long i, double& sweep)
{
    if (in.memo.parcs == nullptr)
        return false;
    const long held = static_cast<long>(BMGetHandleSize(reinterpret_cast<GSHandle>(in.memo.parcs)) / sizeof(API_PolyArc));
    const long n = std::min<long>(poly.nArcs, held);
    for (long k = 0; k < n; ++k)
        if ((*in.memo.parcs)[k].begIndex == i) {
            sweep = (*in.memo.parcs)[k].arcAngle;
            return true;
        }
    return false;
}

// Centre, radius and the point halfway along the sweep of an arc edge; false
// for a sweep that makes no arc (the edge then counts as straight).
bool ArcEdge(const API_Coord& start, const API_Coord& end, double sweep, API_Coord& centre, double& radius,
             API_Coord& mid)
{
    VF_Arc arc;
    arc.Set(start, end, sweep);
    if (arc.IsNull() || !(arc.radius > 0.0))
        return false;
    centre = arc.centre;
    radius = arc.radius;
    const double a = std::atan2(start.y - centre.y, start.x - centre.x) + sweep / 2.0;
    mid = {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
    return true;
}

void AddNode(VF_List<VF_Coord3DLong>& nodes3D, VF_List<VF_CoordLong>& nodes, const API_Coord& c, long status)
{
    nodes3D.AddData(VF_Coord3DLong{{c.x, c.y, 0.0}, status}, -1);
    nodes.AddData(VF_CoordLong{c, status}, -1);
}

// Whether the contour held in nodes[from..to] (from: the contour's leading
// node, to: its last) runs clockwise. It is measured as the closed ring that
// starts at the contour's last node, so that the leading node counts whether
// or not it was filled in.
bool RunsClockwise(VF_List<VF_CoordLong>& nodes, long from, long to)
{
    VF_List<VF_CoordLong> ring;
    VF_CoordLong closing = nodes[to];
    closing.status = 0;
    ring.AddData(closing, -1);
    for (long i = from + 1; i <= to; ++i) {
        VF_CoordLong n = nodes[i];
        if (n.status != 2)
            n.status = 0;
        ring.AddData(n, -1);
    }
    VF_Poly poly;
    poly.Set(ring, 1);
    return poly.Area() > 0.0;
}

}  // namespace

BaseCls::BaseCls()
    : skirtMaterial(0), meshLevel(0.0), zMin(0.0), zMax(0.0), closed(false), lpIndex(-1)
{
    std::memset(&terrain, 0, sizeof terrain);
    std::memset(&input, 0, sizeof input);
    std::memset(&object, 0, sizeof object);
    EmptyBox(terrainBox);
    terrainUData.Reset();
}

BaseCls::~BaseCls()
{
    std::memset(&terrain, 0, sizeof terrain);
    terrainUData.Reset();
}

bool BaseCls::CreateWithMacro(VF_String&, short, short, VF_List<CalculationVolume>*, API_Element*) { return true; }

bool BaseCls::DeleteOld(bool, bool) { return true; }

bool BaseCls::TerrainBounds(const API_Element& mesh, API_Box3D& box)
{
    // The host's 3D bounds are asked for only when the mesh gives none: they
    // build the terrain's whole model with every cut and fill of the works
    // on it, the dearest step of a placement, for a box the mesh's own
    // would replace.
    API_Box3D own{};
    bool refused = false;
    if (OwnMeshBox(mesh, own, refused)) {
        box = own;
        return true;
    }
    if (refused)
        return false;
    API_Elem_Head head = mesh.header;
    return ACAPI_Database('CABO', &head, &box) == NoError;
}

bool BaseCls::SurfaceLevels(const API_Element& mesh, double& lowest, double& highest)
{
    API_Box3D box{}, surface{};
    bool refused = false;
    if (!OwnMeshBox(mesh, box, refused, &surface))
        return false;
    lowest = surface.zMin;
    highest = surface.zMax;
    return true;
}

bool BaseCls::FillTerrainData(API_Element& mesh, bool fromPlan)
{
    std::memcpy(&terrain, &mesh, sizeof terrain);
    EmptyBox(terrainBox);
    API_Box3D box{};
    if (!TerrainBounds(mesh, box))
        return false;
    terrainBox = {box.xMin, box.yMin, box.zMin, box.xMax, box.yMax, box.zMax};
    if (!terrainUData.FromEntity(EntTerrain, mesh.header, fromPlan))
        return false;
    VF_Poly poly;
    if (!poly.Set(mesh.header, VF_Poly_Orientation_Clockwise))
        return false;
    Divide divide;
    if (!divide.ApplyIt(terrainBox, poly, kCutsMargin))
        return false;
    cutsPoly1 = divide.firstPart;
    cutsPoly2 = divide.secondPart;
    skirtMaterial = mesh.mesh.sideMat;
    meshLevel = mesh.mesh.skirtLevel;
    zMin = terrainBox.zMin;
    zMax = terrainBox.zMax;
    return true;
}

void BaseCls::MoveTerrainPolys(API_Coord& origin)
{
    for (VF_List<VF_CoordLong>* poly : {&cutsPoly1, &cutsPoly2})
        for (long i = 0; i < poly->GetCount(); ++i) {
            (*poly)[i].c.x -= origin.x;
            (*poly)[i].c.y -= origin.y;
        }
}

bool BaseCls::ProbeHeight(API_Element& mesh, double x, double y, double lowest, double highest, double& z)
{
    z = 0.0;
    // A point beyond the terrain has no height; one on its edge has. The
    // probe square must reach into the terrain from the point: pointing away
    // from an edge it would cut nothing and leave the fallback 0.
    VF_Poly plan;
    if (!plan.Set(mesh.header, VF_Poly_Orientation_Clockwise))
        return false;
    long edge = 0;
    if (plan.CoordInside(API_Coord{x, y}, edge, kOnEdge) < 0)
        return false;
    // The surface's face under the point gives its height as a cut would
    // make it; the cut itself builds the terrain's whole model again, with
    // every work on it, and is left for a point the faces cannot settle.
    // A terrain the host will not let us read has no height here either:
    // the cut would go on without the refused read.
    bool refused = false;
    if (Mesh::SurfaceHeight(mesh, {x, y}, z, refused))
        return true;
    if (refused)
        return false;
    static constexpr double kQuadrants[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    double sx = 1, sy = -1;
    for (const auto& q : kQuadrants) {
        long e = 0;
        if (plan.CoordInside(API_Coord{x + q[0] * kInward, y + q[1] * kInward}, e, 0.0) > 0) {
            sx = q[0];
            sy = q[1];
            break;
        }
    }
    // Corners in the same turning sense whichever way the square points, the
    // point itself first.
    const API_Coord3D a{x, y, 0.0}, b{x + sx * kProbe, y, 0.0}, c{x + sx * kProbe, y + sy * kProbe, 0.0},
        d{x, y + sy * kProbe, 0.0};
    const bool mirrored = sx * sy > 0;
    VF_List<VF_Coord3DLong> square;
    square.AddData(VF_Coord3DLong{a, 15}, -1);
    square.AddData(VF_Coord3DLong{mirrored ? d : b, 15}, -1);
    square.AddData(VF_Coord3DLong{c, 15}, -1);
    square.AddData(VF_Coord3DLong{mirrored ? b : d, 15}, -1);
    square.AddData(VF_Coord3DLong{a, -1}, -1);
    // The query reports the cut surface's own levels through these; the
    // caller's levels must not take them over.
    Mesh query;
    if (!query.HeightsPoly(mesh, square, lowest, highest))
        return false;
    z = square[0].c.z;
    return true;
}

bool BaseCls::HeightPoint(API_Coord& point, double& z)
{
    return ProbeHeight(terrain, point.x, point.y, zMin, zMax, z);
}

bool BaseCls::HeightPoint(API_Coord3D& point, double& z)
{
    API_Coord plan{point.x, point.y};
    return HeightPoint(plan, z);
}

bool BaseCls::UpdSkirtLevel(double& level)
{
    if (level >= 0.0 || !(meshLevel < level))
        return true;
    return Mesh::UpdSkirtLevel(terrain, level);
}

long BaseCls::GetNArcs()
{
    long n = 0;
    for (long i = 0; i < primPolys.GetCount(); ++i)
        if (primPolys[i].kind == 0)
            ++n;
    return n;
}

void BaseCls::PrimPolyReverse(VF_List<PrimPoly>& list)
{
    if (list.GetCount() == 0)
        return;
    list.Reverse();
    for (long i = 0; i < list.GetCount(); ++i) {
        const API_Coord s = list[i].start;
        list[i].start = list[i].end;
        list[i].end = s;
    }
}

bool BaseCls::PolyToData()
{
    outline3D.Reset();
    outline.Reset();
    primPolys.Reset();
    closed = false;
    Input in;
    if (!in.Read(input.guid))
        return false;
    const API_Polygon* poly = PolygonOf(in.element);
    VF_List<long> firsts, lasts;
    if (poly == nullptr || !ReadContours(in, *poly, firsts, lasts))
        return false;
    API_Coord** coords = in.memo.coords;
    const long first = firsts[0], last = lasts[0];
    AddNode(outline3D, outline, (*coords)[first], 0);
    for (long i = first; i + 1 <= last; ++i) {
        const API_Coord start = (*coords)[i], end = (*coords)[i + 1];
        if (Same(start, end))
            continue;
        PrimPoly edge{};
        edge.start = start;
        edge.end = end;
        edge.kind = 1;
        double sweep = 0.0;
        if (ArcAt(in, *poly, i, sweep) && ArcEdge(start, end, sweep, edge.centre, edge.radius, edge.middle)) {
            edge.kind = 0;
            AddNode(outline3D, outline, edge.middle, 2);
        }
        AddNode(outline3D, outline, end, 0);
        primPolys.AddData(edge, -1);
    }
    const long n = outline.GetCount();
    closed = n > 1 && Same(outline[0].c, outline[n - 1].c);
    return true;
}

bool BaseCls::HatchToData(bool reverse, bool makePrims, bool allContours, bool closeFirst, bool markEnds)
{
    outline3D.Reset();
    outline.Reset();
    primSegs.Reset();
    prims.Reset();
    Input in;
    if (!in.Read(input.guid))
        return false;
    const API_Polygon* poly = PolygonOf(in.element);
    VF_List<long> firsts, lasts;
    if (poly == nullptr || !ReadContours(in, *poly, firsts, lasts))
        return false;
    API_Coord** coords = in.memo.coords;
    VF_List<Prim> edges;
    bool measured = false;
    bool positive = true;
    long firstFrom = 0, firstTo = 0;
    for (long c = 0; c < firsts.GetCount(); ++c) {
        const long leading = outline.GetCount();
        AddNode(outline3D, outline, API_Coord{0.0, 0.0}, 0);
        for (long i = firsts[c]; i < lasts[c]; ++i) {
            const API_Coord start = (*coords)[i], end = (*coords)[i + 1];
            if (Same(start, end))
                continue;
            Prim prim{};
            prim.start = VF_Coord3DLong{{start.x, start.y, 0.0}, 0};
            prim.end = VF_Coord3DLong{{end.x, end.y, 0.0}, 0};
            prim.kind = 1;
            double sweep = 0.0, radius = 0.0;
            API_Coord centre{}, mid{};
            if (ArcAt(in, *poly, i, sweep) && ArcEdge(start, end, sweep, centre, radius, mid)) {
                prim.kind = 0;
                prim.mid = VF_Coord3DLong{{mid.x, mid.y, 0.0}, 2};
                AddNode(outline3D, outline, mid, 2);
            }
            AddNode(outline3D, outline, end, 0);
            edges.AddData(prim, -1);
            primSegs.AddData(PrimSeg{start, end, prim.kind}, -1);
        }
        const long lastNode = outline.GetCount() - 1;
        if (closeFirst) {
            outline3D[leading] = outline3D[lastNode];
            outline[leading] = outline[lastNode];
        }
        if (markEnds) {
            outline3D[lastNode].status = -1;
            outline[lastNode].status = -1;
            if (c == 0) {
                positive = RunsClockwise(outline, leading, lastNode);
                measured = true;
            }
        }
        if (c == 0) {
            firstFrom = leading;
            firstTo = lastNode;
        }
        if (!allContours)
            break;
    }

    if (reverse) {
        // The caller wants the outline counter-clockwise: the drawn
        // orientation is measured whatever the other flags, and both node
        // lists turn together so that they describe the same outline.
        const bool clockwise = measured ? positive : RunsClockwise(outline, firstFrom, firstTo);
        if (clockwise) {
            outline3D.Reverse();
            outline.Reverse();
        }
        return true;
    }
    if (makePrims) {
        if (positive) {
            prims.InsertData(edges, prims.GetCount());
        } else {
            for (long i = edges.GetCount() - 1; i >= 0; --i) {
                Prim p = edges[i];
                const VF_Coord3DLong s = p.start;
                p.start = p.end;
                p.end = s;
                prims.AddData(p, -1);
            }
        }
    }
    return true;
}

namespace {

// Writes the marked fields of a placed part and changes only those in the project.
bool ChangePlaced(API_Element& element, const API_Coord* pos, const double* level, const short* floor)
{
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    if (pos != nullptr) {
        element.object.pos = *pos;
        std::memset(&mask.object.pos, 0xFF, sizeof mask.object.pos);
    }
    if (level != nullptr) {
        element.object.level = *level;
        std::memset(&mask.object.level, 0xFF, sizeof mask.object.level);
    }
    if (floor != nullptr) {
        element.header.floorInd = *floor;
        std::memset(&mask.header.floorInd, 0xFF, sizeof mask.header.floorInd);
    }
    GS::Array<API_Guid> guids;
    guids.Push(element.header.guid);
    return ACAPI_Element_ChangeParameters(guids, &element, nullptr, &mask) == NoError;
}

}  // namespace

bool BaseCls::UpdPos(API_Element& element, API_Coord& pos) { return ChangePlaced(element, &pos, nullptr, nullptr); }

bool BaseCls::UpdLevel(API_Element& element, double& level) { return ChangePlaced(element, nullptr, &level, nullptr); }

bool BaseCls::UpdLevelFloor(API_Element& element, double& level, short floor)
{
    return ChangePlaced(element, nullptr, &level, &floor);
}

bool BaseCls::UpdPosLevel(API_Element& element, API_Coord& pos, double& level)
{
    return ChangePlaced(element, &pos, &level, nullptr);
}

bool BaseCls::UpdPosLevelFloor(API_Element& element, API_Coord& pos, double& level, short floor)
{
    return ChangePlaced(element, &pos, &level, &floor);
}

namespace {

// The siblings of one part, each read from the project.
template <typename List, typename GuidAt, typename Append>
bool AppendSiblings(List& list, long k, Entities kind, GuidAt guidAt, Append append)
{
    API_Element part = [&]() -> API_Element {
        if constexpr (std::is_same_v<List, VF_List<ElemData>>)
            return list[k].element;
        else
            return list[k];
    }();
    API_Guid ids[3] = {};
    BaseIDLP lp(nullptr, kind);
    if (!lp.GetAttachEntities(part, &ids[0], &ids[1], &ids[2], nullptr, kind, false))
        return false;
    for (const API_Guid& id : ids) {
        if (id == APINULLGuid)
            continue;
        bool listed = false;
        for (long j = 0; j < list.GetCount() && !listed; ++j)
            listed = guidAt(list, j) == id;
        if (listed)
            continue;
        API_Element sibling;
        std::memset(&sibling, 0, sizeof sibling);
        sibling.header.guid = id;
        if (ACAPI_Element_Get(&sibling) != NoError)
            return false;
        append(list, sibling);
    }
    return true;
}

}  // namespace

bool BaseCls::GetAllObjs(VF_List<API_Element>& elements, Entities kind)
{
    const long n = elements.GetCount();
    for (long k = 0; k < n; ++k)
        if (!AppendSiblings(
                elements, k, kind, [](VF_List<API_Element>& l, long j) { return l[j].header.guid; },
                [](VF_List<API_Element>& l, API_Element& e) { l.AddData(e, -1); }))
            return false;
    return true;
}

bool BaseCls::GetAllObjs(VF_List<ElemData>& elements)
{
    const long n = elements.GetCount();
    for (long k = 0; k < n; ++k) {
        const Entities kind = elements[k].kind;
        if (!AppendSiblings(
                elements, k, kind, [](VF_List<ElemData>& l, long j) { return l[j].element.header.guid; },
                [kind](VF_List<ElemData>& l, API_Element& e) {
                    ElemData d;
                    std::memset(&d, 0, sizeof d);
                    d.element = e;
                    d.kind = kind;
                    l.AddData(d, -1);
                }))
            return false;
    }
    return true;
}

bool BaseCls::StartFromPolyline(const char* part, long& cache, API_Element& polyline, API_Element& mesh,
                                CodeErrs& code)
{
    code = kErrNone;
    if (part != nullptr && !VF_General::GetLPIdxFullLib(VF_String(part, VF_String::EncASCII), cache, true,
                                                        VF_String(), API_LibTypeObject))
        return false;
    lpIndex = cache;
    input = polyline.header;
    if (!FillTerrainData(mesh, true) || !PolyToData()) {
        code = kErrOperation;
        return false;
    }
    if (closed) {
        code = static_cast<CodeErrs>(45);
        return false;
    }
    gDlgCmd = 2;
    return true;
}

bool BaseCls::NewPartAlong(API_Element& part, API_ElementMemo& memo, std::int32_t layer, const VF_String& id,
                           const VF_List<VF_Coord3DLong>& plan, VF_List<VF_Coord3DLong>& local, double& base) const
{
    if (plan.GetCount() == 0 || !SiteSteps::NewPart(static_cast<long>(lpIndex), part, memo))
        return false;
    if (!SiteSteps::TerrainBase(terrain, base)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    part.header.layer = layer;
    part.header.floorInd = terrain.header.floorInd;
    SiteSteps::SetID(memo, id);
    const API_Coord origin{plan[0].c.x, plan[0].c.y};
    local = plan;
    for (long i = 0; i < local.GetCount(); ++i) {
        local[i].c.x -= origin.x;
        local[i].c.y -= origin.y;
        local[i].c.z -= base;
    }
    part.object.pos = origin;
    part.object.level = terrain.mesh.level;
    return true;
}
