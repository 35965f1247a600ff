/*
 * Builds retaining walls along a drawn line, registers such lines in a host part or removes them,
 * and rebuilds walls when their terrain changes. The line becomes edges in primPolys, the user
 * picks a side, arcs are cut into straight pieces, and FillAll makes the two faces with their
 * ground heights. WriteFaces then stores the faces and the line in the wall's own frame. These
 * steps share the members outline, outline3D, primPolys, otherNodes, otherPrims and side, and each
 * relies on what the one before left there. Update runs the same face building from the stored
 * line.
 */
#include "addon/2_sites/area/Obstacle.hpp"
#include "addon/2_sites/base/PartEdit.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/2_sites/area/AreaTools.hpp"
#include "addon/2_sites/area/ObstacleDlg.hpp"
#include "addon/2_sites/area/ObstacleLP.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "addon/2_sites/linear/LinearCommon.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/geometry/Mesh.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiSolidLink.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

long ObstacleCls::sObLPIdx = -1;

namespace {

constexpr double kPi = 3.14159265358979323846;
// kSame decides whether two points are one, allowing for rounding only. kMerge is far coarser and
// joins ground vertices too close together to be worth separate nodes.
constexpr double kSame = 1e-7;
constexpr double kMerge = 0.01;

bool Same(double ax, double ay, double bx, double by) { return std::fabs(ax - bx) < kSame && std::fabs(ay - by) < kSame; }

// Gives the direction from c to p in radians from 0 up to 2 pi: a point straight below c has -pi/2
// from atan2 and returns 3 pi/2. Points within 1e-5 of the centre give 0.
double Angle(API_Coord c, API_Coord p)
{
    if (std::fabs(p.x - c.x) < 1e-5 && std::fabs(p.y - c.y) < 1e-5)
        return 0.0;
    double a = std::atan2(p.y - c.y, p.x - c.x);
    return a < 0.0 ? a + 2.0 * kPi : a;
}

// Distance from (x, y) to the segment, not to its endless line. For a segment from (0, 0) to (4,
// 0) and the point (6, 0), t is 1.5, is clamped to 1, and the distance is 2. A segment without
// length counts as its start point.
double SegDist(API_Coord a, API_Coord b, double x, double y)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((x - a.x) * dx + (y - a.y) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - x, a.y + t * dy - y);
}

// Writes the registered lines (or the pick switch) of a road or plateau part
// and hands its data to its siblings.
bool ChangeHost(BaseCls& b, API_Element& host, Entities kind, VF_List<long>* counts, VF_List<VF_CoordLong>* nodes,
                long* pickSwitch)
{
    if (ACAPI_Element_Get(&host) != NoError)
        return false;
    const bool ok = AreaTools::ChangeParams(host, [&](API_ElementMemo& memo) {
        BaseIDLP lp(memo.params, kind);
        bool done = true;
        if (counts != nullptr && nodes != nullptr) {
            // No lines left is written as a single count of 0 and one row of three zeros, so that
            // both matrices still have a row.
            if (counts->GetCount() == 0) {
                VF_List<long> none;
                none.AddData(0, -1);
                long rows = 1, cols = 1;
                VF_List<double> empty;
                for (int i = 0; i < 3; ++i)
                    empty.AddData(0.0, -1);
                long r2 = 1, c2 = 3;
                done = lp.LngMatrixPar(none, rows, cols, BaseIDLP::kNodiOstacoli, 1) &&
                       lp.DblMatrixPar(empty, r2, c2, BaseIDLP::kOstacolo, 1);
            } else {
                done = lp.ostacolo(*counts, *nodes, 1);
            }
        }
        if (done && pickSwitch != nullptr)
            done = lp.LngPar(*pickSwitch, BaseIDLP::kCancellaObs, 1);
        lp.params.SetHandle(nullptr);
        return done;
    });
    // The siblings get the data only after the host part itself was changed.
    return ok && b.CopyData(host.header, kind, false);
}

bool ReadHostLines(API_Element& host, Entities kind, VF_List<long>& counts, VF_List<VF_CoordLong>& nodes)
{
    return AreaTools::ReadParams(host.header.guid, [&](API_ElementMemo& memo) {
        BaseIDLP lp(memo.params, kind);
        const bool ok = lp.ostacolo(counts, nodes, 0);
        lp.params.SetHandle(nullptr);
        return ok;
    });
}

// Derives both node lists from primPolys: three edges give four nodes, each edge's start and then
// the last end. All heights go back to 0, so HeightsNew has to run afterwards, and an arc leaves
// just its end points here.
void Rebuild(ObstacleCls& o)
{
    o.outline.Reset();
    o.outline3D.Reset();
    for (long i = 0; i < o.primPolys.GetCount(); ++i) {
        o.outline.AddData(VF_CoordLong{o.primPolys[i].start, 0}, -1);
        o.outline3D.AddData(VF_Coord3DLong{{o.primPolys[i].start.x, o.primPolys[i].start.y, 0.0}, 0}, -1);
    }
    if (o.primPolys.GetCount() > 0) {
        const API_Coord e = o.primPolys[o.primPolys.GetCount() - 1].end;
        o.outline.AddData(VF_CoordLong{e, 0}, -1);
        o.outline3D.AddData(VF_Coord3DLong{{e.x, e.y, 0.0}, 0}, -1);
    }
}

}  // namespace

// Removes the whole line that holds the picked node. Nodes are counted from 1 through all lines in
// a row: with counts 3 and 2 a pick of 4 skips the first line, leaves start at 3 and deletes the
// two nodes of the second.
bool RemoveRegisteredLine(VF_List<long>& counts, VF_List<VF_CoordLong>& nodes, long picked)
{
    long total = 0;
    for (long k = 0; k < counts.GetCount(); ++k)
        total += counts[k];
    // A pick outside the lines leaves both lists untouched.
    if (picked < 1 || picked > total)
        return false;
    long sum = 0, start = 0;
    for (long k = 0; k < counts.GetCount(); ++k) {
        sum += counts[k];
        if (sum >= picked) {
            // The index stays the same because the list closes up after each deletion. The count
            // is removed afterwards, as it bounds this loop.
            for (long i = 0; i < counts[k]; ++i)
                nodes.DeleteData(start);
            counts.DeleteData(k);
            return true;
        }
        start += counts[k];
    }
    return false;
}

ObstacleCls::ObstacleCls() : hostKind(EntGlobal), pickedIndex(0), side(true), thickness(0.5)
{
    data.Default();
    std::memset(mask, 0, sizeof mask);
    std::memset(&hostPart, 0, sizeof hostPart);
}

bool ObstacleCls::FindPart()
{
    return VF_General::GetLPIdxFullLib(VF_String("ZR_RETAINING_WALL", VF_String::EncASCII), sObLPIdx, true, VF_String(),
                                       API_LibTypeObject);
}

// Returns true to stop. After OK the change flags are in mask; the extra button also lets the
// command go on, but leaves mask as it was.
bool ObstacleCls::DlgHandleExit(bool editing)
{
    CObstacleDlg dlg;
    // This is the same stored thickness that FillAll builds with.
    dlg.thickness = gMain.GetDbl(EntGlobal, 6);
    if (dlg.ShowDialog(&data, editing)) {
        std::memcpy(mask, dlg.changes.flag, sizeof mask);
        return false;
    }
    return !dlg.base.extraButton;
}

// Stores new defaults without building a wall; a cancel leaves the old ones in place.
void ObstacleCls::Default()
{
    gDlgCmd = 1;
    data = gMain.obstacleData;
    if (!DlgHandleExit(false))
        gMain.SetObstacleData(data);
}

// Lets the user point at the side the body takes and sets side from it. False means no side was
// given, with inputError telling a failed input from a cancel. Both create commands pass
// keepOrder, so the line keeps the order in which it was drawn.
bool ObstacleCls::InputDirection(bool keepOrder, bool& inputError)
{
    inputError = false;
    if (outline.GetCount() < 2)
        return false;
    API_Coord3D p{};
    API_Neig neig{};
    // The arrow shows the user which side the wall's body will take.
    Linear::ArmSideArrow(outline[0].c, outline[1].c);
    const GSErrCode err = VF_User_Input_Point(p, neig, TerrainCommon::Text(TerrainCommon::kPrompts, 10), nullptr,
                                              nullptr, nullptr, nullptr, 0, Linear::SideArrow, nullptr, true);
    if (err != NoError) {
        inputError = err != APIERR_CANCEL;
        return false;
    }
    const API_Coord p0 = outline[0].c, p1 = outline[1].c;
    // The cross product with the line's first segment decides, true meaning left. For a segment
    // from (0, 0) to (1, 0) the point (0, 1) gives 1 and so true, while (0, -1) gives -1. A point
    // exactly on the line counts as right.
    side = (p.y - p0.y) * (p1.x - p0.x) - (p.x - p0.x) * (p1.y - p0.y) > 0.0;
    if (!keepOrder && side) {
        outline.Reverse();
        outline3D.Reverse();
    }
    return true;
}

// Replaces each arc, kind 0, by n straight pieces and copies other edges as they are. The number
// comes from the stored defaults, so a create command must save the dialog's data before calling
// this. At least one piece is made, which is then the chord.
void ObstacleCls::ToSegments()
{
    const short n = std::max<short>(gMain.obstacleData.resolution, 1);
    VF_List<PrimPoly> out;
    for (long i = 0; i < primPolys.GetCount(); ++i) {
        const PrimPoly& e = primPolys[i];
        if (e.kind != 0) {
            out.AddData(e, -1);
            continue;
        }
        const double a0 = Angle(e.centre, e.start), a1 = Angle(e.centre, e.end);
        // The arc's middle point tells its sense: when it lies left of the chord from start to
        // end, the arc runs clockwise. From (-1, 0) over (0, 1) to (1, 0) the product is 2, so
        // clockwise.
        const double cross = (e.end.x - e.start.x) * (e.middle.y - e.start.y) - (e.end.y - e.start.y) * (e.middle.x - e.start.x);
        const bool clockwise = cross > 0.0;
        double sweep = clockwise ? a0 - a1 : a1 - a0;
        // An arc that passes angle 0 gives a negative difference: counterclockwise from 3 pi/2 to
        // pi/2 it is -pi, which becomes a sweep of pi.
        if (sweep < 0.0)
            sweep += 2.0 * kPi;
        // The step carries the sense as its sign: a clockwise half circle in 4 pieces steps by
        // -pi/4.
        const double step = (clockwise ? -sweep : sweep) / n;
        API_Coord from = e.start;
        for (short k = 1; k <= n; ++k) {
            // The last piece ends on the arc's exact end and not on a computed point, so the next
            // edge joins without a gap.
            const API_Coord to = k == n ? e.end
                                        : API_Coord{e.centre.x + e.radius * std::cos(a0 + k * step),
                                                    e.centre.y + e.radius * std::sin(a0 + k * step)};
            PrimPoly piece{};
            piece.start = from;
            piece.end = to;
            piece.kind = 1;
            out.AddData(piece, -1);
            from = to;
        }
    }
    primPolys = out;
    // The node lists still describe the arcs at this point and have to follow the new edges.
    Rebuild(*this);
}

// Turns a chain of edges into its nodes, one more than there are edges, at height 0. Each edge is
// taken to start where the previous one ends; an empty chain gives no nodes.
void ObstacleCls::Causeway(const VF_List<PrimPoly>& edges, VF_List<VF_Coord3DLong>& nodes)
{
    nodes.Reset();
    if (edges.GetCount() == 0)
        return;
    nodes.AddData(VF_Coord3DLong{{edges[0].start.x, edges[0].start.y, 0.0}, 0}, -1);
    for (long i = 0; i < edges.GetCount(); ++i)
        nodes.AddData(VF_Coord3DLong{{edges[i].end.x, edges[i].end.y, 0.0}, 0}, -1);
}

// Builds both faces of the wall from the current line, side and stored thickness: the base face at
// a gap of 0.001 and the other face at the thickness. False means a face came out empty or the
// ground could not be read.
bool ObstacleCls::FillAll()
{
    thickness = gMain.GetDbl(EntGlobal, 6);
    double gap = 0.001;
    VF_List<PrimPoly> base;
    Parallel(side, gap, base, true);
    // The result of the call that was given true is turned round, here or below for the other
    // face. HeightsNew counts on both faces running the same way.
    if (side)
        PrimPolyReverse(base);
    if (base.GetCount() == 0)
        return false;
    // From here on primPolys is the base face and no longer the drawn line, which WriteFaces
    // stores from outline.
    primPolys = base;
    VF_List<PrimPoly> other;
    Parallel(!side, thickness, other, true);
    if (!side)
        PrimPolyReverse(other);
    if (other.GetCount() == 0)
        return false;
    otherPrims = other;
    Causeway(primPolys, outline3D);
    Causeway(otherPrims, otherNodes);
    if (!HeightsNew(true))
        return false;
    // Runs last because it copies the heights, and any nodes added to the base face, over to the
    // other face.
    UpdParallel();
    return true;
}

// Reads ground heights for both faces and, when vertices is set, also adds a node to the base face
// wherever a ground vertex lies on it. Both faces need at least two nodes.
bool ObstacleCls::HeightsNew(bool vertices)
{
    const long nb = outline3D.GetCount(), no = otherNodes.GetCount();
    if (nb < 2 || no < 2)
        return false;
    VF_List<VF_Coord3DLong> ring;
    for (long i = 0; i < nb; ++i)
        ring.AddData(outline3D[i], -1);
    // The other face is walked backwards so that the two faces form one ring, closed by repeating
    // the first node. With three nodes each, the ring holds seven.
    for (long j = no - 1; j >= 0; --j)
        ring.AddData(otherNodes[j], -1);
    ring.AddData(outline3D[0], -1);
    if (!SiteSteps::GroundHeights("Retaining wall", terrain, ring))
        return false;
    for (long i = 0; i < nb; ++i)
        outline3D[i].c.z = ring[i].c.z;
    // The second pass ends here: it only renews the base face's heights, so the call to itself
    // goes one level deep.
    if (!vertices)
        return true;
    // Undoes the backward walk: with three nodes on each face, node 0 of the other face is found
    // at ring index 5.
    for (long j = 0; j < no; ++j)
        otherNodes[j].c.z = ring[nb + (no - 1 - j)].c.z;
    // Nodes of equal index then share the base face's height, so their own ground height remains
    // only where the other face has more nodes.
    for (long i = 0; i < no && i < nb; ++i)
        otherNodes[i].c.z = outline3D[i].c.z;
    Mesh cut;
    if (!cut.FillTriVerts(terrain, ring))
        return false;
    VF_List<API_Coord3D> verts = cut.vertexes;
    CosRemove(verts);
    VF_List<long> edgeOf;
    // No ground vertex on the face is a normal result: the heights read above are already
    // complete.
    if (!CosLocate(verts, edgeOf))
        return true;
    CosAdd(verts, edgeOf, outline3D, primPolys);
    // Every node of the base face, the new ones too, takes its height from
    // this read: a wall built without it must not be kept.
    return HeightsNew(false);
}

// Merges vertices that lie within 0.01 in both x and y. The first keeps its place and takes the
// greater height: (1, 1, 2.0) and (1.005, 1, 2.3) become (1, 1, 2.3).
void ObstacleCls::CosRemove(VF_List<API_Coord3D>& verts)
{
    for (long i = 0; i < verts.GetCount(); ++i)
        for (long j = i + 1; j < verts.GetCount();) {
            if (std::fabs(verts[i].x - verts[j].x) < kMerge && std::fabs(verts[i].y - verts[j].y) < kMerge) {
                verts[i].z = std::max(verts[i].z, verts[j].z);
                // j stays where it is, as the next vertex has moved into its place.
                verts.DeleteData(j);
            } else {
                ++j;
            }
        }
}

// Finds the base face edge on which each vertex lies. edgeOf runs parallel to verts, with -1 for a
// vertex off the face or on an existing node; when two edges fit, the first one wins. Returns
// whether at least one vertex was placed.
bool ObstacleCls::CosLocate(const VF_List<API_Coord3D>& verts, VF_List<long>& edgeOf)
{
    edgeOf.Reset();
    bool any = false;
    for (long v = 0; v < verts.GetCount(); ++v) {
        long at = -1;
        // A vertex on a node the face has already would only repeat it.
        bool existing = false;
        for (long i = 0; i < outline3D.GetCount() && !existing; ++i)
            existing = Same(verts[v].x, verts[v].y, outline3D[i].c.x, outline3D[i].c.y);
        for (long e = 0; e < primPolys.GetCount() && at < 0 && !existing; ++e)
            if (SegDist(primPolys[e].start, primPolys[e].end, verts[v].x, verts[v].y) <= kSame)
                at = e;
        edgeOf.AddData(at, -1);
        any = any || at >= 0;
    }
    return any;
}

// Splits edges at the vertices assigned to them and rebuilds the nodes to match. An edge from (0,
// 0) to (10, 0) with vertices at x = 7 and x = 3 becomes the pieces 0 to 3, 3 to 7 and 7 to 10.
// Vertices marked -1 are left out.
void ObstacleCls::CosAdd(const VF_List<API_Coord3D>& verts, const VF_List<long>& edgeOf, VF_List<VF_Coord3DLong>& nodes,
                         VF_List<PrimPoly>& edges)
{
    // Looks up heights in the old nodes by position, giving 0 where no node matches.
    auto heightAt = [&nodes](API_Coord p) {
        for (long i = 0; i < nodes.GetCount(); ++i)
            if (Same(p.x, p.y, nodes[i].c.x, nodes[i].c.y))
                return nodes[i].c.z;
        return 0.0;
    };
    VF_List<PrimPoly> newEdges;
    VF_List<double> startZ, endZ;
    for (long e = 0; e < edges.GetCount(); ++e) {
        const PrimPoly edge = edges[e];
        std::vector<ObstacleCos> on;
        for (long v = 0; v < verts.GetCount(); ++v)
            if (edgeOf[v] == e)
                on.push_back({verts[v].x, verts[v].y, verts[v].z,
                              std::hypot(verts[v].x - edge.start.x, verts[v].y - edge.start.y)});
        // Vertices arrive in any order and must be sorted along the edge, or the pieces would run
        // back and forth.
        std::sort(on.begin(), on.end(), [](const ObstacleCos& a, const ObstacleCos& b) { return a.dist < b.dist; });
        // The edge's own end closes the chain. It is added after the sorting, so its distance of 0
        // plays no part.
        on.push_back({edge.end.x, edge.end.y, heightAt(edge.end), 0.0});
        API_Coord from = edge.start;
        double fromZ = heightAt(edge.start);
        for (const ObstacleCos& c : on) {
            PrimPoly piece{};
            piece.start = from;
            piece.end = {c.x, c.y};
            piece.kind = 1;
            newEdges.AddData(piece, -1);
            startZ.AddData(fromZ, -1);
            endZ.AddData(c.z, -1);
            from = piece.end;
            fromZ = c.z;
        }
    }
    // The old nodes may be cleared only now, since heightAt reads them through a reference during
    // the loop above.
    nodes.Reset();
    // Each piece gives its start and the last one also its end, so a joint appears once and there
    // is again one node more than edges.
    for (long e = 0; e < newEdges.GetCount(); ++e)
        nodes.AddData(VF_Coord3DLong{{newEdges[e].start.x, newEdges[e].start.y, startZ[e]}, 0}, -1);
    if (newEdges.GetCount() > 0) {
        const long last = newEdges.GetCount() - 1;
        nodes.AddData(VF_Coord3DLong{{newEdges[last].end.x, newEdges[last].end.y, endZ[last]}, 0}, -1);
    }
    edges = newEdges;
}

// Carries the base face's nodes over to the other face, each moved by the thickness at right
// angles to its edge and keeping its height. A moved point that meets an existing node only sets
// that node's height; one that falls on an edge becomes a new node there; the rest are dropped.
void ObstacleCls::UpdParallel()
{
    VF_List<API_Coord3D> moved;
    for (long e = 0; e < primPolys.GetCount(); ++e) {
        const PrimPoly& edge = primPolys[e];
        double dx = edge.end.x - edge.start.x, dy = edge.end.y - edge.start.y;
        const double l = std::hypot(dx, dy);
        // An edge without length has no normal, and dividing by its length would give no usable
        // point.
        if (l <= kSame)
            continue;
        // The normal towards the body's side: left of the line when the side flag is set.
        double nx = -dy / l, ny = dx / l;
        if (!side) {
            nx = -nx;
            ny = -ny;
        }
        const double d = thickness + 0.0;
        // Node e is the start of edge e, which holds because the nodes and edges of the base face
        // are rebuilt together. An edge from (0, 0) to (4, 0) with side set and a thickness of 0.5
        // gives (0, 0.5).
        moved.AddData(API_Coord3D{edge.start.x + nx * d, edge.start.y + ny * d, outline3D[e].c.z}, -1);
        // The last node starts no edge, so it is added from the end of the last one.
        if (e + 1 == primPolys.GetCount())
            moved.AddData(API_Coord3D{edge.end.x + nx * d, edge.end.y + ny * d, outline3D[e + 1].c.z}, -1);
    }
    for (long m = 0; m < moved.GetCount();) {
        bool found = false;
        for (long j = 0; j < otherNodes.GetCount() && !found; ++j)
            if (Same(moved[m].x, moved[m].y, otherNodes[j].c.x, otherNodes[j].c.y)) {
                otherNodes[j].c.z = moved[m].z;
                found = true;
            }
        if (found)
            moved.DeleteData(m);
        else
            ++m;
    }
    VF_List<long> edgeOf;
    bool any = false;
    for (long m = 0; m < moved.GetCount(); ++m) {
        long at = -1;
        // The tolerance is wider than kSame because these points were computed from the normal and
        // carry its rounding.
        for (long e = 0; e < otherPrims.GetCount() && at < 0; ++e)
            if (SegDist(otherPrims[e].start, otherPrims[e].end, moved[m].x, moved[m].y) <= 1e-6)
                at = e;
        edgeOf.AddData(at, -1);
        any = any || at >= 0;
    }
    if (any)
        CosAdd(moved, edgeOf, otherNodes, otherPrims);
}

// Writes both faces, the line and the terrain's level into the wall's parameters. All points must
// already be in the wall's own frame. When an existing wall is rewritten, its terrain mark, side
// and settings are left as they stand.
bool ObstacleCls::WriteFaces(API_Element& wall, API_ElementMemo& memo, bool creating)
{
    // The body lies left of the line when side is set, so the other face is then the left one and
    // the base face the right one.
    VF_List<VF_Coord3DLong>& left = side ? otherNodes : outline3D;
    VF_List<VF_Coord3DLong>& right = side ? outline3D : otherNodes;
    ObstacleLP lp(memo.params);
    double original = 0.0;
    bool ok = SiteSteps::TerrainBase(terrain, original);
    long idTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    long aSinistra = side ? 1 : 0;
    ok = ok && lp.perimetrobaseSX(left, 1) && lp.perimetrobaseDX(right, 1);
    if (creating)
        ok = ok && lp.LngPar(idTerrain, BaseIDLP::kIDterrain, 1);
    // The line is stored on each write, since Update reads it back to build the faces anew.
    ok = ok && lp.originale(outline, 1);
    if (creating)
        ok = ok && lp.LngPar(aSinistra, ObstacleLP::kASinistra, 1) && lp.Data(data, 1);
    ok = ok && lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1) && LibPartData(&lp, EntObstacle);
    // The handle goes back to the memo whether or not the writing succeeded, so the caller can
    // dispose of it in both cases.
    memo.params = lp.params.GetHandle();
    lp.params.SetHandle(nullptr);
    (void)wall;
    return ok;
}

// Places the wall built by FillAll and attaches it to the terrain. With an element in from, the
// wall takes over its settings, otherwise those of data. Afterwards the faces and the line are in
// the wall's own frame and no longer in the plan.
bool ObstacleCls::CreateObj(API_Element* from)
{
    API_Element e;
    API_ElementMemo memo;
    if (!SiteSteps::NewPart(sObLPIdx, e, memo)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    if (from != nullptr) {
        // The library index of the new part must outlast the copy of the whole element.
        const std::int32_t lib = e.object.libInd;
        e = *from;
        e.object.libInd = lib;
    } else {
        e.header.layer = data.layer;
        e.object.pen = data.pen3D;
        SiteSteps::SetID(memo, data.id);
    }
    const VF_List<VF_Coord3DLong>& right = side ? outline3D : otherNodes;
    // The right face's first node becomes the wall's origin: with the origin at (10, 4) a node at
    // (12, 5) is stored as (2, 1). Faces, line and terrain polygons all have to make this same
    // shift.
    const API_Coord origin{right[0].c.x, right[0].c.y};
    API_Coord neg{origin.x, origin.y};
    MoveTerrainPolys(neg);
    for (VF_List<VF_Coord3DLong>* l : {&outline3D, &otherNodes})
        for (long i = 0; i < l->GetCount(); ++i) {
            (*l)[i].c.x -= origin.x;
            (*l)[i].c.y -= origin.y;
        }
    for (long i = 0; i < outline.GetCount(); ++i) {
        outline[i].c.x -= origin.x;
        outline[i].c.y -= origin.y;
    }
    e.header.floorInd = terrain.header.floorInd;
    e.object.pos = origin;
    e.object.level = terrain.mesh.level;
    bool ok = WriteFaces(e, memo, true);
    if (ok) {
        // Attaching comes second because it needs the element that the placing has made.
        ok = SiteSteps::CreateOwn(e, memo, false) && AreaTools::TagAndAttach(EntObstacle, e, terrain);
        object = e;
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok;
}

// Builds a free-standing wall from a polyline. A missing library part and a cancel end with
// kErrNone, while a failed side input gives code 35.
CodeErrs ObstacleCls::CreateFromPolyline(API_Element& polyline, API_Element& mesh)
{
    if (!FindPart())
        return kErrNone;
    CodeErrs code = kErrNone;
    if (!StartFromPolyline(nullptr, sObLPIdx, polyline, mesh, code))
        return code;
    data = gMain.obstacleData;
    if (DlgHandleExit(false))
        return kErrNone;
    // Has to come before ToSegments, which takes the number of arc pieces from the stored
    // defaults.
    gMain.SetObstacleData(data);
    bool inputError = false;
    if (!InputDirection(true, inputError))
        return inputError ? static_cast<CodeErrs>(35) : kErrNone;
    ToSegments();
    return SiteSteps::StepOk([&] { return FillAll() && CreateObj(nullptr); });
}

// Builds a wall along a polyline and registers that line in a host part, both in one step. The
// host is written only after the wall was placed.
CodeErrs ObstacleCls::CreateAttachObstacle(API_Element& polyline, API_Element& mesh, API_Element& host, Entities kind)
{
    if (!FindPart())
        return kErrNone;
    hostPart = host;
    hostKind = kind;
    input = polyline.header;
    if (!FillTerrainData(mesh, true))
        return kErrOperation;
    if (!PolyToData())
        return kErrNoTerrain;
    // Closed lines are turned down here, before the dialog.
    if (closed)
        return static_cast<CodeErrs>(45);
    gDlgCmd = 2;
    data = gMain.obstacleData;
    if (DlgHandleExit(false))
        return kErrNone;
    gMain.SetObstacleData(data);
    bool inputError = false;
    if (!InputDirection(true, inputError))
        return inputError ? static_cast<CodeErrs>(35) : kErrNone;
    VF_List<API_Elem_Head> none;
    VF_Selection::Select(none, false);
    ToSegments();
    return AreaTools::StepWithVolumes([&] {
        if (!FillAll() || !CreateObj(nullptr))
            return false;
        // CreateObj left the line relative to the wall's origin, so it is taken from the polyline
        // again in plan coordinates. The host is fetched again too, so that the conversion uses
        // its present position.
        input = polyline.header;
        if (!PolyToData() || ACAPI_Element_Get(&hostPart) != NoError)
            return false;
        // The line is kept in the host part's own frame, so that it follows
        // the part when the part is moved, turned or mirrored.
        VF_List<VF_CoordLong> line;
        for (long i = 0; i < outline.GetCount(); ++i)
            line.AddData(VF_CoordLong{AreaTools::ToPart(hostPart, outline[i].c), outline[i].status}, -1);
        VF_List<long> counts;
        VF_List<VF_CoordLong> nodes;
        if (!ReadHostLines(hostPart, hostKind, counts, nodes))
            return false;
        // Counts and nodes must grow together: a line of 2 nodes added to one of 3 gives the
        // counts 3 and 2 and five nodes. RemoveRegisteredLine depends on this match.
        counts.AddData(line.GetCount(), -1);
        nodes.InsertData(line, nodes.GetCount());
        return ChangeHost(*this, hostPart, hostKind, &counts, &nodes, nullptr);
    }, terrain);
}

// Asks for a point until one on the host part is picked or the input ends. A cancel returns false
// with no error code, a failed input false with 38.
bool ObstacleCls::InputObstacle(CodeErrs& code)
{
    code = kErrNone;
    pickedIndex = 0;
    for (;;) {
        API_Coord3D p{};
        API_Neig neig{};
        const GSErrCode err = VF_User_Input_Point(p, neig, TerrainCommon::Text(TerrainCommon::kPrompts, 11), nullptr,
                                                  nullptr, nullptr, nullptr, 0, nullptr, nullptr, true);
        if (err != NoError) {
            if (err != APIERR_CANCEL)
                code = static_cast<CodeErrs>(38);
            return false;
        }
        if (neig.guid == hostPart.header.guid) {
            // The index of the picked point within the part is what RemoveRegisteredLine takes as
            // its node number.
            pickedIndex = neig.inIndex;
            return true;
        }
        // A point on another element is reported, and the loop asks again.
        Errors(static_cast<CodeErrs>(39));
    }
}

// Lets the user pick one of the host part's registered lines and removes it. The host's pick
// switch is on only while the user picks; the lines were read before, so the switch does not
// affect them.
CodeErrs ObstacleCls::DetachObstacle(API_Element& host, Entities kind)
{
    hostPart = host;
    hostKind = kind;
    VF_List<long> counts;
    VF_List<VF_CoordLong> nodes;
    if (ACAPI_Element_Get(&hostPart) != NoError || !ReadHostLines(hostPart, kind, counts, nodes))
        return static_cast<CodeErrs>(40);
    if (counts.GetCount() == 0)
        return static_cast<CodeErrs>(37);
    // Preset to the failure code, so the early exits in the step below need not set it.
    CodeErrs code = static_cast<CodeErrs>(40);
    AreaTools::Undoable([&]() -> GSErrCode {
        long on = 1, off = 0;
        if (!ChangeHost(*this, hostPart, hostKind, nullptr, nullptr, &on))
            return APIERR_GENERAL;
        // The view is rebuilt after each turn of the switch, so that the user picks on the changed
        // part and then sees it restored.
        ACAPI_Automate('RBLD', nullptr, nullptr);
        CodeErrs pickCode = kErrNone;
        const bool picked = InputObstacle(pickCode);
        // The switch goes back before the pick is judged, so a cancelled pick restores the host as
        // well.
        const bool back = ChangeHost(*this, hostPart, hostKind, nullptr, nullptr, &off);
        ACAPI_Automate('RBLD', nullptr, nullptr);
        if (!picked) {
            code = back ? kErrNone : (pickCode != kErrNone ? pickCode : static_cast<CodeErrs>(40));
            return back ? NoError : APIERR_GENERAL;
        }
        // An index the host part does not have changes nothing.
        if (!back || !RemoveRegisteredLine(counts, nodes, pickedIndex))
            return APIERR_GENERAL;
        // The host gets the shortened lists only when the switch is back and the pick matched a
        // line.
        if (!ChangeHost(*this, hostPart, hostKind, &counts, &nodes, nullptr))
            return APIERR_GENERAL;
        code = kErrNone;
        return NoError;
    });
    return code;
}

CodeErrs ObstacleCls::Edit(VF_List<API_Element>& walls)
{
    // The layer, the 3D pen and the ID are the element's; every other field
    // is a parameter.
    const CodeErrs code = SiteEdit::EditRecords<ObstacleLP>(walls, data, mask, sizeof mask, {11, 3, 10},
                                                            [&] { return DlgHandleExit(true); });
    // The edited walls reach the end of the batch, which reminds the user of
    // the retaining walls among the changed elements.
    for (long i = 0; i < walls.GetCount(); ++i)
        gPartsInLine.Forget(walls[i].header.guid);
    return code;
}

// Rebuilds a wall on its linked terrain as that terrain is now. The stored line goes from the
// wall's frame to the plan, the faces are built there, and everything returns to the wall's frame
// before it is written.
CodeErrs ObstacleCls::Update(API_Element& wall)
{
    PlanSwitch plan(true);
    if (!plan.Ok())
        return static_cast<CodeErrs>(42);
    API_Element e = wall;
    BaseIDLP id(nullptr, EntObstacle);
    API_Guid terrainGuid{};
    if (ACAPI_Element_Get(&e) != NoError || !id.GetAttachTerrain(EntObstacle, e.header, terrainGuid, false))
        return kErrOperation;
    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.guid = terrainGuid;
    if (ACAPI_Element_Get(&mesh) != NoError || !FillTerrainData(mesh, false))
        return kErrOperation;
    return AreaTools::StepWithVolumes([&] {
        // The old link goes first, and the wall is attached again at the end, once its new faces
        // are written.
        if (!AreaTools::RemoveTerrainLink(e, mesh))
            return false;
        // The wall stands at its terrain's level, which may have changed.
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        e.object.level = mesh.mesh.level;
        // Level is the one element field selected; the other changes are in the parameters.
        API_ELEM_MASK_SET(mask, object, level);
        const bool done = AreaTools::ChangeParams(
            e,
            [&](API_ElementMemo& memo) {
                ObstacleLP lp(memo.params);
                VF_List<VF_CoordLong> line;
                long aSinistra = 0;
                const bool read = lp.originale(line, 0) && lp.LngPar(aSinistra, ObstacleLP::kASinistra, 0) &&
                                  line.GetCount() >= 2;
                lp.params.SetHandle(nullptr);
                // FillAll and WriteFaces both depend on the side, so it is restored from the wall
                // before either runs.
                side = aSinistra == 1;
                // The line back in the plan, the faces rebuilt there at today's
                // thickness, then everything back into the wall's own frame: the
                // wall keeps its position, turn and mirror whatever its faces became.
                primPolys.Reset();
                // Four stored nodes give three straight edges. Arcs were already cut when the wall
                // was made, so ToSegments is not needed again.
                for (long i = 0; read && i + 1 < line.GetCount(); ++i) {
                    PrimPoly edge{};
                    edge.start = AreaTools::ToPlan(e, line[i].c);
                    edge.end = AreaTools::ToPlan(e, line[i + 1].c);
                    edge.kind = 1;
                    primPolys.AddData(edge, -1);
                }
                if (!read)
                    return false;
                // Gives outline the line in plan coordinates, before FillAll replaces primPolys
                // with the base face.
                Rebuild(*this);
                if (!FillAll())
                    return false;
                for (VF_List<VF_Coord3DLong>* l : {&outline3D, &otherNodes})
                    for (long i = 0; i < l->GetCount(); ++i) {
                        const API_Coord p = AreaTools::ToPart(e, API_Coord{(*l)[i].c.x, (*l)[i].c.y});
                        (*l)[i].c.x = p.x;
                        (*l)[i].c.y = p.y;
                    }
                for (long i = 0; i < outline.GetCount(); ++i)
                    outline[i].c = AreaTools::ToPart(e, outline[i].c);
                // The terrain polygons that WriteFaces may use have to be in the same frame as the
                // faces.
                for (VF_List<VF_CoordLong>* poly : {&cutsPoly1, &cutsPoly2})
                    for (long i = 0; i < poly->GetCount(); ++i)
                        (*poly)[i].c = AreaTools::ToPart(e, (*poly)[i].c);
                return WriteFaces(e, memo, false);
            },
            &mask);
        return done && Mesh::AttachToMesh(mesh, e);
    }, terrain);
}

// Events other than copying are answered with true and change nothing.
bool ObstacleNotifyCls::DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads)
{
    return !AreaTools::IsCopy(event) || CopyCmd(heads);
}

bool ObstacleNotifyCls::CopyCmd(VF_List<API_Elem_Head>& heads)
{
    if (heads.GetCount() == 0)
        return true;
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    // A copied wall is cut loose from what its original was linked to, one copy at a time and with
    // the plan switched in.
    return AreaTools::ForEachCopy(EntObstacle, heads,
                                  [](API_Element& e) { return AreaTools::UnlinkCopy(EntObstacle, e); });
}
