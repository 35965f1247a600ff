/*
 * Turns polygons and node lists into the host's polygon record and answers questions about the
 * result. The Set overloads that take polygons or nodes first gather one node list per contour,
 * Build flattens those lists into the record's arrays, and Finish has the host complete and check
 * them. GetPoly cuts one contour out into another object and ends in Finish too. All of this works
 * on the handles in data_, which the destructor frees; a Build or Finish that fails leaves the
 * record freed, not half filled.
 */
#include "framework/geometry/VF_Poly2DAC.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/geometry/VF_HPoly.hpp"
#include "framework/geometry/VF_Poly.hpp"

namespace {

// Bytes per user-data entry. The same value goes to InitPolygon2DData and into the sizes of the
// tables Build allocates, so the two must change together.
constexpr std::int32_t kInfoSize = 8;

// A user-data entry: four spaces, then four zero bytes.
void FillInfo(GSHandle h, long entries)
{
    // Writes just the first four bytes of each entry; the zeros after them come from the ALLCLEAR
    // allocation in NewArray.
    for (long i = 0; i < entries; ++i)
        std::memcpy(*h + i * kInfoSize, "    ", 4);
}

template <typename T>
T** NewArray(long count)
{
    // The product is formed in 64 bits, since long may have only 32, and is tested before it is
    // narrowed to GSSize. A negative or too large count gives null, like a failed allocation.
    const long long bytes = static_cast<long long>(count) * static_cast<long long>(sizeof(T));
    if (count < 0 || bytes > INT32_MAX)
        return nullptr;
    return reinterpret_cast<T**>(BMAllocateHandle(static_cast<GSSize>(bytes), ALLCLEAR, 0));
}

// The arc chords of the trapezoid sum: every chord within 1 mm of the arc.
long ChordCount(double radius, double sweep)
{
    // Keeps the acos argument below from falling under -1 for tiny radii, which would give no
    // number.
    if (radius < 0.001)
        return 3;
    // A chord over the angle t lies radius * (1 - cos(t / 2)) from its arc at most; solving for
    // 0.001 gives the divisor. Radius 1 with a quarter turn: 1.5708 / 0.08945 + 1 = 18.56, so 18
    // chords. The added 1 keeps the count at one or more.
    return static_cast<long>(std::trunc(std::fabs(sweep) / (2.0 * std::acos(1.0 - 0.001 / radius)) + 1.0));
}

}  // namespace

VF_Poly2DAC::VF_Poly2DACSub::~VF_Poly2DACSub()
{
    nodes.Reset();
    vertexCount = 0;
    arcCount = 0;
}

VF_Poly2DAC::VF_Poly2DAC() { Geometry::InitPolygon2DData(&data_, kInfoSize, kInfoSize, kInfoSize); }

VF_Poly2DAC::VF_Poly2DAC(const VF_Poly2DAC& other)
{
    // Initialised first, because the copy takes data_ as an existing record.
    Geometry::InitPolygon2DData(&data_, kInfoSize, kInfoSize, kInfoSize);
    Geometry::CopyPolygon2DData(&data_, other.data_);
}

// An assignment cannot report a failed copy; Set with a record returns whether it worked.
VF_Poly2DAC& VF_Poly2DAC::operator=(const VF_Poly2DAC& other)
{
    if (this != &other)
        Geometry::CopyPolygon2DData(&data_, other.data_);
    return *this;
}

VF_Poly2DAC::~VF_Poly2DAC() { Geometry::FreePolygon2DData(&data_); }

bool VF_Poly2DAC::Set(Geometry::Polygon2DData const& record)
{
    return Geometry::CopyPolygon2DData(&data_, record) == NoError;
}

// Last step of Build and GetPoly, run once counts and arrays are in place. The box and the
// orientation are computed only when the status flags lack them, and the first failure skips the
// remaining steps and frees the record.
bool VF_Poly2DAC::Finish()
{
    bool ok = true;
    if (!(data_.status & Geometry::Polygon2DData_BoundBoxValid))
        ok = Geometry::GetPolygon2DDataBoundBox(&data_) == NoError;
    if (ok && !(data_.status & Geometry::Polygon2DData_Oriented))
        ok = Geometry::OrientPolygon2DData(&data_) == NoError;
    ok = ok && Geometry::CheckPolygon2DDataIntegrity(data_);
    if (!ok)
        Geometry::FreePolygon2DData(&data_);
    return ok;
}

// centreStatus is the status that marks an arc's centre in the given lists: 900 for lists made
// from polygons, 1 for this class's own notation. Returns false for an incomplete arc or a failed
// allocation.
bool VF_Poly2DAC::Build(const VF_List<VF_Poly2DACSub>& contours, long centreStatus)
{
    // The old polygon goes before the new one is known to be valid, so a failed build does not
    // bring it back.
    Geometry::FreePolygon2DData(&data_);
    Geometry::InitPolygon2DData(&data_, kInfoSize, kInfoSize, kInfoSize);
    // Vertices: every entry but an arc's centre and the middle point after it.
    std::vector<API_Coord> vertices(1, API_Coord{0.0, 0.0});
    std::vector<Geometry::PolyArcRec> arcs(1, Geometry::PolyArcRec{0, 0, 0.0});
    // The record's arrays count from 1, so entry 0 is filler in the vertices and arcs. Here it is
    // a real zero: contour c owns the vertices ends[c - 1] + 1 to ends[c].
    std::vector<std::int32_t> ends(1, 0);
    for (long c = 0; c < contours.GetCount(); ++c) {
        const VF_List<VF_CoordLong>& n = contours[c].nodes;
        const long count = n.GetCount();
        for (long i = 0; i < count; ++i) {
            // Any other status is a plain vertex, the closing -1 entry included.
            if (n[i].status != centreStatus) {
                vertices.push_back(n[i].c);
                continue;
            }
            if (i == 0 || i + 2 >= count) {
                Geometry::FreePolygon2DData(&data_);
                return false;  // an arc needs its start, its middle and its end
            }
            VF_Arc arc;
            // The arc is fitted through its start, end and middle points; the coordinates of the
            // centre entry are not read.
            arc.Set(n[i - 1].c, n[i + 2].c, n[i + 1].c, nullptr);
            vertices.push_back(n[i + 2].c);
            const std::int32_t j = static_cast<std::int32_t>(vertices.size() - 1);
            if (!arc.IsNull())  // three points on a line: a straight edge
                arcs.push_back({j - 1, j, arc.Sweep()});
            // With the loop's own step this passes the middle and the end, which is already
            // stored. A centre at 1 has its end at 3, and the walk goes on at 4, where a following
            // arc finds its start at 3.
            i += 2;
        }
        // A square and a triangular hole, each with its first vertex repeated, have 5 and 4
        // vertices and give the ends 0, 5, 9.
        ends.push_back(static_cast<std::int32_t>(vertices.size() - 1));
    }
    const long nv = static_cast<long>(vertices.size()) - 1;
    const long na = static_cast<long>(arcs.size()) - 1;
    const long nc = static_cast<long>(ends.size()) - 1;
    // Each handle goes straight into data_, so that one call to FreePolygon2DData releases those
    // obtained when another allocation fails. The sizes include entry 0.
    data_.vertices = NewArray<API_Coord>(nv + 1);
    data_.arcs = NewArray<Geometry::PolyArcRec>(na + 1);
    data_.contourEnds = NewArray<std::int32_t>(nc + 1);
    data_.vertexData = reinterpret_cast<GSHandle>(NewArray<char>((nv + 1) * kInfoSize));
    data_.edgeData = reinterpret_cast<GSHandle>(NewArray<char>((nv + 1) * kInfoSize));
    data_.vertexData2 = reinterpret_cast<GSHandle>(NewArray<char>((nv + 1) * kInfoSize));
    data_.contourData = reinterpret_cast<GSHandle>(NewArray<char>((nc + 1) * kInfoSize));
    if (data_.vertices == nullptr || data_.arcs == nullptr || data_.contourEnds == nullptr || data_.vertexData == nullptr ||
        data_.edgeData == nullptr || data_.vertexData2 == nullptr || data_.contourData == nullptr) {
        Geometry::FreePolygon2DData(&data_);
        return false;
    }
    data_.nVertices = static_cast<std::int32_t>(nv);
    data_.nArcs = static_cast<std::int32_t>(na);
    data_.nContours = static_cast<std::int32_t>(nc);
    std::copy(vertices.begin(), vertices.end(), *data_.vertices);
    std::copy(arcs.begin(), arcs.end(), *data_.arcs);
    std::copy(ends.begin(), ends.end(), *data_.contourEnds);
    FillInfo(data_.vertexData, nv + 1);
    FillInfo(data_.edgeData, nv + 1);
    FillInfo(data_.vertexData2, nv + 1);
    FillInfo(data_.contourData, nc + 1);
    return Finish();
}

namespace {

// A contour's node list in notation 2 ending with its first vertex once.
void ContourNodes(const VF_Poly& poly, VF_List<VF_CoordLong>& nodes)
{
    poly.GetCoordLongList(nodes, 2);
    const long n = nodes.GetCount();
    // Only an exact repetition is dropped. Left in, it would reach Build as one more vertex and
    // add an edge of zero length.
    if (n >= 2 && nodes[n - 1].status == -1 && nodes[n - 2].status == 3015 &&
        nodes[n - 1].c.x == nodes[n - 2].c.x && nodes[n - 1].c.y == nodes[n - 2].c.y)
        nodes.DeleteLast();  // the contour ended with an arc: drop the extra closing entry
}

}  // namespace

bool VF_Poly2DAC::Set(VF_Poly const& poly)
{
    VF_List<VF_Poly2DACSub> contours;
    contours.SetSize(1, false);
    ContourNodes(poly, contours[0].nodes);
    return Build(contours, 900);
}

bool VF_Poly2DAC::Set(VF_HPoly const& poly)
{
    VF_List<VF_Poly2DACSub> contours;
    contours.SetSize(poly.GetCount(), false);
    for (long c = 0; c < poly.GetCount() && c < contours.GetCount(); ++c) {
        ContourNodes(poly[c], contours[c].nodes);
        contours[c].vertexCount = poly[c].vertices.GetCount() + 1;
        contours[c].arcCount = poly[c].arcs.GetCount();
    }
    return Build(contours, 900);
}

bool VF_Poly2DAC::Set(VF_List<VF_CoordLong> const& nodes)
{
    // Every run ended by a -1 entry is one contour.
    VF_List<VF_Poly2DACSub> contours;
    long runStart = 0;
    // The last node ends a run even without -1. Statuses 0 0 0 -1 0 0 -1 give the runs 0 to 3 and
    // 4 to 6.
    for (long i = 0; i < nodes.GetCount(); ++i)
        if (nodes[i].status == -1 || i == nodes.GetCount() - 1) {
            contours.SetSize(contours.GetCount() + 1, true);
            VF_List<VF_CoordLong>& run = contours[contours.GetCount() - 1].nodes;
            run.SetSize(i - runStart + 1, false);
            for (long k = runStart; k <= i && k - runStart < run.GetCount(); ++k)
                run[k - runStart] = nodes[k];
            runStart = i + 1;
        }
    return Build(contours, 1);
}

// The target must be a different object, since its record is freed before this one is read. A
// contour number out of range leaves the target untouched; a later failure leaves it freed.
bool VF_Poly2DAC::GetPoly(long const& contour, VF_Poly2DAC& target) const
{
    if (contour < 1 || contour > data_.nContours || data_.contourEnds == nullptr || data_.vertices == nullptr)
        return false;
    // With the ends 0, 5, 9, contour 2 has from = 5 and to = 9: four vertices, 6 to 9, which
    // become 1 to 4. Arc indices shift by the same 5.
    const std::int32_t from = (*data_.contourEnds)[contour - 1], to = (*data_.contourEnds)[contour];
    const long nv = to - from;
    Geometry::Polygon2DData& t = target.data_;
    Geometry::FreePolygon2DData(&t);
    Geometry::InitPolygon2DData(&t, data_.vertexDataSize, data_.edgeDataSize, data_.contourDataSize);
    std::vector<Geometry::PolyArcRec> arcs(1, Geometry::PolyArcRec{0, 0, 0.0});
    for (std::int32_t a = 1; data_.arcs != nullptr && a <= data_.nArcs; ++a) {
        const Geometry::PolyArcRec& r = (*data_.arcs)[a];
        if (r.begIndex > from && r.endIndex <= to)
            arcs.push_back({r.begIndex - from, r.endIndex - from, r.arcAngle});
    }
    t.vertices = NewArray<API_Coord>(nv + 1);
    t.arcs = NewArray<Geometry::PolyArcRec>(static_cast<long>(arcs.size()));
    // Only entry 1 is written below; entry 0 keeps the zero of the cleared allocation, as the
    // start of contour 1.
    t.contourEnds = NewArray<std::int32_t>(2);
    if (t.vertices == nullptr || t.arcs == nullptr || t.contourEnds == nullptr) {
        Geometry::FreePolygon2DData(&t);
        return false;
    }
    for (long i = 1; i <= nv; ++i)
        (*t.vertices)[i] = (*data_.vertices)[from + i];
    std::copy(arcs.begin(), arcs.end(), *t.arcs);
    (*t.contourEnds)[1] = static_cast<std::int32_t>(nv);
    t.nVertices = static_cast<std::int32_t>(nv);
    t.nArcs = static_cast<std::int32_t>(arcs.size() - 1);
    t.nContours = 1;
    // User data of the contour's vertices, edges and the contour itself.
    auto slice = [](GSHandle src, std::int32_t size, long first, long count) -> GSHandle {
        if (src == nullptr || size <= 0)
            return nullptr;
        GSHandle h = reinterpret_cast<GSHandle>(NewArray<char>((count + 1) * size));
        if (h == nullptr)
            return nullptr;
        // The handle's size counts the unused entry 0 as well, so the last readable index is
        // available - 1. Entries the source does not have stay zero.
        const long available = BMGetHandleSize(src) / size;
        for (long i = 1; i <= count && first + i < available; ++i)
            std::memcpy(*h + i * size, *src + (first + i) * size, static_cast<std::size_t>(size));
        return h;
    };
    t.vertexData = slice(data_.vertexData, data_.vertexDataSize, from, nv);
    t.edgeData = slice(data_.edgeData, data_.edgeDataSize, from, nv);
    t.vertexData2 = slice(data_.vertexData2, data_.vertexDataSize, from, nv);
    // Starting at contour - 1 makes entry 1 of the new table the source entry of this contour.
    t.contourData = slice(data_.contourData, data_.contourDataSize, contour - 1, 1);
    return target.Finish();
}

// Adds the signed trapezoid under every edge, positive where x grows. The square (0,0), (0,1),
// (1,1), (1,0) gives 1 from its top edge and 0 from the others, so it is clockwise. All contours
// go into one sum, which makes this the sign of the net area; an empty record or a zero area gives
// false.
bool VF_Poly2DAC::IsClockwise()
{
    if (data_.nVertices < 1 || data_.vertices == nullptr)
        return false;
    const API_Coord* v = *data_.vertices;
    // Shifting y does not change the sum over a closed contour, whose x steps add up to zero, but
    // it keeps the products small.
    const double y0 = v[1].y;  // local origin for survey coordinates
    double sum = 0.0;
    long contour = 1;
    for (std::int32_t j = 1; j < data_.nVertices; ++j) {
        if (data_.contourEnds != nullptr && contour <= data_.nContours && j == (*data_.contourEnds)[contour]) {
            ++contour;  // no edge from one contour's closing vertex to the next contour
            continue;
        }
        const Geometry::PolyArcRec* arc = data_.arcs != nullptr ? Geometry::FindArc(*data_.arcs, data_.nArcs, j) : nullptr;
        if (arc == nullptr) {
            sum += (v[j + 1].x - v[j].x) * (v[j + 1].y + v[j].y - 2.0 * y0) / 2.0;
            continue;
        }
        VF_Arc a;
        a.Set(v[j], v[j + 1], arc->arcAngle);
        const long n = a.IsNull() ? 1 : ChordCount(a.radius, a.Sweep());
        API_Coord prev = v[j];
        for (long i = 1; i <= n; ++i) {
            // The last chord ends on the stored vertex, not on a computed point, so the chain of
            // edges has no rounding gap.
            const API_Coord q = (i == n) ? v[j + 1] : a.Coord(a.begAng + a.Sweep() * i / n);
            sum += (q.x - prev.x) * (q.y + prev.y - 2.0 * y0) / 2.0;
            prev = q;
        }
    }
    return sum > 0.0;
}

void VF_Poly2DAC::GetCoordLongList(VF_List<VF_CoordLong>& nodes) const
{
    nodes.Reset();
    if (data_.nVertices < 1 || data_.vertices == nullptr)
        return;
    const API_Coord* v = *data_.vertices;
    // A placeholder for the first vertex, filled in at the end.
    nodes.AddData({{0.0, 0.0}, 0}, -1);
    for (std::int32_t j = 1; j < data_.nVertices; ++j) {
        const Geometry::PolyArcRec* arc = data_.arcs != nullptr ? Geometry::FindArc(*data_.arcs, data_.nArcs, j) : nullptr;
        if (arc != nullptr) {
            VF_Arc a;
            a.Set(v[j], v[j + 1], arc->arcAngle);
            // A null arc adds no centre or middle, leaving a straight edge. Otherwise the entries
            // follow the order Build expects with centre status 1.
            if (!a.IsNull()) {
                nodes.AddData({a.centre, 1}, -1);
                nodes.AddData({a.Coord(a.begAng + a.Sweep() / 2.0), 2}, -1);
            }
        }
        nodes.AddData({v[j + 1], 0}, -1);
    }
    const long last = nodes.GetCount() - 1;
    // Copied before the status changes, so the first entry keeps status 0 while both ends of the
    // list hold exactly the same point.
    nodes[0] = nodes[last];
    nodes[last].status = -1;
}

bool VF_Poly2DAC::Equals(VF_Poly2DAC const& other)
{
    const Geometry::Polygon2DData& a = data_;
    const Geometry::Polygon2DData& b = other.data_;
    if (a.nContours != b.nContours || a.nVertices != b.nVertices || a.nArcs != b.nArcs)
        return false;
    for (std::int32_t c = 1; c <= a.nContours; ++c)
        if ((*a.contourEnds)[c] != (*b.contourEnds)[c])
            return false;
    // Two records without vertices match here, before the vertex handles are dereferenced.
    if (a.nVertices == 0)
        return true;
    const double eps = 1e-7;
    // Every vertex of this record lies near some vertex of the other, wherever it stands.
    std::vector<API_Coord> sorted(*b.vertices + 1, *b.vertices + b.nVertices + 1);
    std::sort(sorted.begin(), sorted.end(), [](const API_Coord& p, const API_Coord& q) { return p.x < q.x; });
    for (std::int32_t i = 1; i <= a.nVertices; ++i) {
        const API_Coord p = (*a.vertices)[i];
        // Sorting by x limits the distance tests to the points within eps of p.x on either side.
        auto it = std::lower_bound(sorted.begin(), sorted.end(), p.x - eps,
                                   [](const API_Coord& q, double x) { return q.x < x; });
        bool found = false;
        for (; it != sorted.end() && it->x <= p.x + eps && !found; ++it)
            found = (it->x - p.x) * (it->x - p.x) + (it->y - p.y) * (it->y - p.y) <= eps * eps;
        if (!found)
            return false;
    }
    auto near = [eps](const API_Coord& p, const API_Coord& q) {
        return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) <= eps * eps;
    };
    for (std::int32_t k = 1; k <= a.nArcs; ++k) {
        const Geometry::PolyArcRec& r = (*a.arcs)[k];
        // The vertex counts are equal by now, so this range test covers the indices into both
        // records.
        if (r.begIndex < 1 || r.endIndex > b.nVertices)
            return false;
        const API_Coord a0 = (*a.vertices)[r.begIndex], a1 = (*a.vertices)[r.endIndex];
        const API_Coord b0 = (*b.vertices)[r.begIndex], b1 = (*b.vertices)[r.endIndex];
        const bool same = near(a0, b0) && near(a1, b1);
        const bool swapped = near(a0, b1) && near(a1, b0);
        if (!same && !swapped)
            return false;
        // The bulge too: an arc joining the same points the other way is another polygon.
        if (const Geometry::PolyArcRec* o = Geometry::FindArc(*b.arcs, b.nArcs, r.begIndex)) {
            // An arc stored from its other end turns the opposite way: 1.57 here must be -1.57
            // there.
            const double expected = same ? r.arcAngle : -r.arcAngle;
            if (std::fabs(o->arcAngle - expected) > 1e-7)
                return false;
        }
    }
    return true;
}
