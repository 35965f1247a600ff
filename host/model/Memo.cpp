/*
 * Converts an element's variable-length data between MemoData, which holds it in vectors, and
 * API_ElementMemo, which holds it in handles, and checks it against the counts in the element
 * itself. MemoFromApi takes in the fields a mask names, and MemoToApi hands out newly allocated
 * copies that DisposeMemo frees. MemoFromApi checks no counts or coordinates, so what it took in
 * must pass CheckAndComplete, which refuses inconsistent data, cuts surplus entries and fills in
 * missing ids and line starts.
 */
#include "host/model/Memo.hpp"

#include <cmath>
#include <cstring>

#include "host/model/ElementTypes.hpp"

namespace HostModel {

namespace {

// Takes the element count from the handle's byte size, dropping a partial element at the end. A
// null handle returns false and leaves the vector as it was, so callers can tell data that was not
// given from data given empty.
template <typename T>
bool FromHandle(T** h, std::vector<T>& out)
{
    if (h == nullptr)
        return false;
    const GSSize n = BMGetHandleSize(reinterpret_cast<GSHandle>(h));
    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) / sizeof(T) : 0;
    if (count > out.capacity()) {
        // A terrain's level points are megabytes of fresh memory.
        std::vector<T> fresh;
        // The memory is reserved in a separate vector so that it can be prepared before anything
        // is written to it. Moving it into place drops the old contents, and the assign below then
        // fits without another allocation.
        fresh.reserve(count);
        HostMemory::PrepareForWrite(fresh.data(), count * sizeof(T));
        out = std::move(fresh);
    }
    out.assign(*h, *h + count);
    return true;
}

// An empty array becomes a null handle and still counts as success; false means that the
// allocation failed. The bytes are copied as they are, so T must be a plain data type.
template <typename T>
bool ToHandle(const std::vector<T>& in, T**& out)
{
    out = nullptr;
    if (in.empty())
        return true;
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(in.size() * sizeof(T)), ALLCLEAR, 0);
    if (h == nullptr)
        return false;
    std::memcpy(*h, in.data(), in.size() * sizeof(T));
    out = reinterpret_cast<T**>(h);
    return true;
}

// A level-point array takes a buffer of its own: the one it had may be
// shared with the undo history.
template <typename T>
bool FromHandle(T** h, SharedArray<T>& out)
{
    std::vector<T> items;
    if (!FromHandle(h, items))
        return false;
    out = std::move(items);
    return true;
}

template <typename T>
bool ToHandle(const SharedArray<T>& in, T**& out)
{
    return ToHandle(in.Get(), out);
}

// Takes the pointer by reference to clear it, so that a disposed memo keeps no dangling handle.
template <typename T>
void Kill(T**& h)
{
    BMKillHandle(reinterpret_cast<GSHandle>(h));
    h = nullptr;
}

constexpr double kEps = 1e-7;
constexpr double kTwoPi = 6.283185307179586;

// The tolerance applies to each axis on its own: (0,0) and (5e-8,5e-8) are the same point. A NaN
// matches nothing.
bool Same(const API_Coord& a, const API_Coord& b) { return std::fabs(a.x - b.x) < kEps && std::fabs(a.y - b.y) < kEps; }

bool Finite(const API_Coord& c) { return std::isfinite(c.x) && std::isfinite(c.y); }

// Checks the polygon arrays against the element's counts and completes the ids. Coordinates count
// from 1, with entry 0 a filler, and contour c runs from pends[c-1]+1 to pends[c]. A closed square
// with a triangular hole has 5 + 4 = 9 coordinates, 2 contours and pends 0, 5, 9, so the hole is
// entries 6 to 9.
GSErrCode CheckPolygon(API_Element& e, MemoData& m, Polygon kind)
{
    API_Polygon& poly = *PolyOf(e);
    // Held in 64 bits so that adding 1 to the largest 32-bit count cannot overflow.
    const std::int64_t nc = poly.nCoords, ns = poly.nSubPolys, na = poly.nArcs;
    if (nc < 2 || ns < 1 || na < 0 || ns > nc)
        return APIERR_BADPOLY;
    if (static_cast<std::int64_t>(m.coords.size()) < nc + 1 || static_cast<std::int64_t>(m.pends.size()) < ns + 1 ||
        static_cast<std::int64_t>(m.parcs.size()) < na)
        return APIERR_BADPOLY;
    // Arrays that are too short were refused above; longer ones are cut, so from here on the sizes
    // agree with the counts.
    m.coords.resize(static_cast<std::size_t>(nc + 1));
    m.pends.resize(static_cast<std::size_t>(ns + 1));
    m.parcs.resize(static_cast<std::size_t>(na));
    m.coords[0] = API_Coord{0, 0};
    if (m.pends[0] != 0 || m.pends[static_cast<std::size_t>(ns)] != nc)
        return APIERR_BADPOLY;
    for (std::int64_t i = 1; i <= nc; ++i)
        if (!Finite(m.coords[static_cast<std::size_t>(i)]))
            return APIERR_BADPOLY;
    for (std::int64_t c = 1; c <= ns; ++c) {
        const std::int32_t first = m.pends[static_cast<std::size_t>(c - 1)] + 1;
        const std::int32_t last = m.pends[static_cast<std::size_t>(c)];
        if (last <= first)
            return APIERR_BADPOLY;
        const bool closed = Same(m.coords[first], m.coords[last]);
        if (kind == Polygon::Closed && !closed)
            return APIERR_BADPOLY;
        // distinct vertices: the closing repetition does not count
        int distinct = 0;
        // In a closed square of 5 entries the last repeats the first, which leaves 4 to look at. A
        // contour A, B, A has only 2 distinct vertices: enough for an open polygon, too few for a
        // closed one.
        const std::int32_t end = closed ? last - 1 : last;
        for (std::int32_t i = first; i <= end; ++i) {
            bool seen = false;
            for (std::int32_t j = first; j < i && !seen; ++j)
                seen = Same(m.coords[i], m.coords[j]);
            // Three distinct vertices satisfy either kind, so the pairwise search stops early even
            // on a contour with thousands of points.
            if (!seen && ++distinct >= 3)
                break;
        }
        if (distinct < (kind == Polygon::Open ? 2 : 3))
            return APIERR_BADPOLY;
    }
    for (const API_PolyArc& a : m.parcs) {
        // An arc bends exactly one edge, from a vertex to the next one in the array.
        if (a.begIndex < 1 || a.endIndex != a.begIndex + 1 || a.endIndex > nc)
            return APIERR_BADPOLY;
        for (std::int64_t c = 1; c < ns; ++c)  // an arc may not join two contours
            if (a.begIndex == m.pends[static_cast<std::size_t>(c)])
                return APIERR_BADPOLY;
        // The sign of the angle is free, but a nearly straight arc and a full turn or more are
        // refused. Written as a negated test so that a NaN fails too.
        if (!(std::fabs(a.arcAngle) > 1e-5 && std::fabs(a.arcAngle) < kTwoPi))
            return APIERR_BADPOLY;
    }
    // Ids: kept when given in full, else numbered afresh. Entry 0 holds the
    // highest vertex id; a closing vertex repeats its contour's first id.
    if (m.vertexIDs.size() < static_cast<std::size_t>(nc + 1)) {
        // The square with a triangular hole gets 1 2 3 4 1 for its first contour and 5 6 7 5 for
        // its second, and entry 0 becomes 7.
        m.vertexIDs.assign(static_cast<std::size_t>(nc + 1), 0);
        std::uint32_t next = 0;
        for (std::int64_t c = 1; c <= ns; ++c) {
            const std::int32_t first = m.pends[static_cast<std::size_t>(c - 1)] + 1;
            const std::int32_t last = m.pends[static_cast<std::size_t>(c)];
            for (std::int32_t i = first; i <= last; ++i)
                m.vertexIDs[i] = (i == last && Same(m.coords[first], m.coords[last])) ? m.vertexIDs[first] : ++next;
        }
        m.vertexIDs[0] = next;
    }
    m.vertexIDs.resize(static_cast<std::size_t>(nc + 1));
    if (m.edgeIDs.size() < static_cast<std::size_t>(nc + 1)) {
        // Edge ids follow the coordinate index, 1 to nc, with entry 0 left at 0; unlike vertex
        // ids, a closing entry gets a number of its own.
        m.edgeIDs.assign(static_cast<std::size_t>(nc + 1), 0);
        for (std::int64_t i = 1; i <= nc; ++i)
            m.edgeIDs[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
    }
    m.edgeIDs.resize(static_cast<std::size_t>(nc + 1));
    if (m.contourIDs.size() < static_cast<std::size_t>(ns + 1)) {
        m.contourIDs.assign(static_cast<std::size_t>(ns + 1), 0);
        for (std::int64_t c = 1; c <= ns; ++c)
            m.contourIDs[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(c);
    }
    m.contourIDs.resize(static_cast<std::size_t>(ns + 1));
    return NoError;
}

// Checks a mesh's heights, one per polygon coordinate and counted from 1 like them, and then its
// level lines, whose coordinates count from 0.
GSErrCode CheckMesh(API_Element& e, MemoData& m)
{
    const std::int64_t nc = e.mesh.poly.nCoords;
    if (static_cast<std::int64_t>(m.meshPolyZ.size()) < nc + 1)
        return APIERR_BADPOLY;
    m.meshPolyZ.resize(static_cast<std::size_t>(nc + 1));
    for (std::int64_t i = 1; i <= nc; ++i)
        if (!std::isfinite(m.meshPolyZ[static_cast<std::size_t>(i)]))
            return APIERR_BADPOLY;
    const std::int64_t lc = e.mesh.levelLines.nCoords, ls = e.mesh.levelLines.nSubLines;
    // Points without lines, or lines without points, make no sense, so both counts are zero or
    // neither is.
    if (lc < 0 || ls < 0 || (lc == 0) != (ls == 0))
        return APIERR_BADPOLY;
    if (static_cast<std::int64_t>(m.meshLevelCoords.size()) < lc)
        return APIERR_BADPOLY;
    m.meshLevelCoords.resize(static_cast<std::size_t>(lc));
    if (ls == 0) {
        // Without level lines the end array is still one entry long, the leading 0.
        m.meshLevelEnds.assign(1, 0);
        return NoError;
    }
    if (static_cast<std::int64_t>(m.meshLevelEnds.size()) < ls + 1)
        return APIERR_BADPOLY;
    m.meshLevelEnds.resize(static_cast<std::size_t>(ls + 1));
    if (m.meshLevelEnds[0] != 0 || m.meshLevelEnds[static_cast<std::size_t>(ls)] != lc)
        return APIERR_BADPOLY;
    // Ends must rise strictly, so that each line has at least one point. Two lines of 3 and 4
    // points have ends 0, 3, 7 and a point count of 7.
    for (std::int64_t l = 1; l <= ls; ++l)
        if (m.meshLevelEnds[static_cast<std::size_t>(l)] <= m.meshLevelEnds[static_cast<std::size_t>(l - 1)])
            return APIERR_BADPOLY;
    for (const API_MeshLevelCoord& c : m.meshLevelCoords)
        if (!std::isfinite(c.c.x) || !std::isfinite(c.c.y) || !std::isfinite(c.c.z))
            return APIERR_BADPOLY;
    return NoError;
}

GSErrCode CheckText(API_Element& e, MemoData& m)
{
    if (!m.hasText)
        return APIERR_BADPARS;
    // Line starts are always derived from the content, replacing those already in the memo.
    // "ab\ncd" gives 0 and 3, so two lines; an empty text has one line, and a newline at the end
    // adds an empty last line.
    m.textLineStarts.assign(1, 0);
    for (std::size_t i = 0; i < m.textContent.size(); ++i)
        if (m.textContent[i] == '\n')
            m.textLineStarts.push_back(static_cast<std::int32_t>(i + 1));
    e.text.nLine = static_cast<std::int32_t>(m.textLineStarts.size());
    return Finite(e.text.loc) ? NoError : APIERR_BADPARS;
}

}  // namespace

// The two flags are tested beside the contents because a text or parameter list that was given but
// is empty still counts as data. An array added to MemoData needs a test here, or a memo holding
// nothing else would pass for empty.
bool IsEmpty(const MemoData& d)
{
    return d.infoString.empty() && d.coords.empty() && d.pends.empty() && d.parcs.empty() && d.vertexIDs.empty() &&
           d.edgeIDs.empty() && d.contourIDs.empty() && d.edgeSides.empty() && d.edgeAttrs.empty() &&
           d.meshPolyZ.empty() && d.meshLevelCoords.empty() && d.meshLevelEnds.empty() && d.bezierDirs.empty() &&
           d.textContent.empty() && !d.hasText && d.textLineStarts.empty() && d.params.empty() && !d.hasParams;
}

// One constant object, built on the first call, serves every caller, so the reference stays good
// after the call.
const MemoData& MemoSlot::Empty()
{
    static const MemoData empty;
    return empty;
}

// Merges into d: a field that the mask leaves out, or whose handle is null, keeps its old value.
// The arrays that go with polygon coordinates are the exception, since old arcs and ids would
// refer to vertices that new coordinates have replaced.
bool MemoFromApi(const API_ElementMemo& memo, std::uint64_t mask, MemoData& d)
{
    // Polygons and splines share this array, so either mask bit brings it in.
    if (MaskHas(mask, APIMemoMask_Polygon) || MaskHas(mask, APIMemoMask_Spline))
        FromHandle(memo.coords, d.coords);
    if (MaskHas(mask, APIMemoMask_Polygon)) {
        FromHandle(memo.pends, d.pends);
        if (!FromHandle(memo.parcs, d.parcs) && memo.coords != nullptr)
            d.parcs.clear();  // a new polygon without arcs drops the old ones
        // Cleared ids are numbered afresh by CheckPolygon.
        if (!FromHandle(memo.vertexIDs, d.vertexIDs) && memo.coords != nullptr)
            d.vertexIDs.clear();
        if (!FromHandle(memo.edgeIDs, d.edgeIDs) && memo.coords != nullptr)
            d.edgeIDs.clear();
        if (!FromHandle(memo.contourIDs, d.contourIDs) && memo.coords != nullptr)
            d.contourIDs.clear();
        if (!FromHandle(memo.edgeSides, d.edgeSides) && memo.coords != nullptr)
            d.edgeSides.clear();
        if (!FromHandle(memo.edgeAttrs, d.edgeAttrs) && memo.coords != nullptr)
            d.edgeAttrs.clear();
    }
    if (MaskHas(mask, APIMemoMask_MeshPolyZ))
        FromHandle(memo.meshPolyZ, d.meshPolyZ);
    if (MaskHas(mask, APIMemoMask_MeshLevel)) {
        FromHandle(memo.meshLevelCoords, d.meshLevelCoords);
        FromHandle(memo.meshLevelEnds, d.meshLevelEnds);
    }
    if (MaskHas(mask, APIMemoMask_Spline))
        FromHandle(memo.bezierDirs, d.bezierDirs);
    if (MaskHas(mask, APIMemoMask_Text) && memo.textContent != nullptr) {
        const GSSize n = BMGetHandleSize(memo.textContent);
        // The search for the terminator is bounded by the handle's size, so text without one is
        // read no further than its handle.
        d.textContent.assign(*memo.textContent, strnlen(*memo.textContent, static_cast<std::size_t>(n > 0 ? n : 0)));
        d.hasText = true;
    }
    if (MaskHas(mask, APIMemoMask_AddPars) && memo.params != nullptr) {
        if (!ParamsFromHandle(memo.params, d.params))
            return false;
        d.hasParams = true;
    }
    if (MaskHas(mask, APIMemoMask_ElemInfoString) && memo.elemInfoString != nullptr)
        d.infoString = memo.elemInfoString->ToUTF16();
    return true;
}

// Hands out copies that the caller must free with DisposeMemo. The memo must come in cleared:
// handles already in the requested fields would be overwritten, and a failure disposes every
// field, not just those set here.
GSErrCode MemoToApi(const MemoData& d, API_ElemTypeID type, std::uint64_t mask, API_ElementMemo& memo)
{
    const TypeInfo& info = InfoOf(type);
    bool ok = true;
    if (info.polygon != Polygon::None && MaskHas(mask, APIMemoMask_Polygon)) {
        ok = ok && ToHandle(d.coords, memo.coords) && ToHandle(d.pends, memo.pends) && ToHandle(d.parcs, memo.parcs) &&
             ToHandle(d.vertexIDs, memo.vertexIDs) && ToHandle(d.edgeIDs, memo.edgeIDs) &&
             ToHandle(d.contourIDs, memo.contourIDs) && ToHandle(d.edgeSides, memo.edgeSides) &&
             ToHandle(d.edgeAttrs, memo.edgeAttrs);
    }
    if (type == API_ElemType_Mesh && MaskHas(mask, APIMemoMask_MeshPolyZ))
        ok = ok && ToHandle(d.meshPolyZ, memo.meshPolyZ);
    if (type == API_ElemType_Mesh && MaskHas(mask, APIMemoMask_MeshLevel))
        ok = ok && ToHandle(d.meshLevelCoords, memo.meshLevelCoords) && ToHandle(d.meshLevelEnds, memo.meshLevelEnds);
    if (type == API_ElemType_Spline && MaskHas(mask, APIMemoMask_Spline))
        ok = ok && ToHandle(d.coords, memo.coords) && ToHandle(d.bezierDirs, memo.bezierDirs);
    if (type == API_ElemType_Text && MaskHas(mask, APIMemoMask_Text) && d.hasText) {
        // One byte more than the text, for its terminator, so an empty text still gets a handle,
        // where an empty array would get none.
        GSHandle h = BMAllocateHandle(static_cast<GSSize>(d.textContent.size() + 1), ALLCLEAR, 0);
        ok = ok && h != nullptr;
        if (h != nullptr)
            std::memcpy(*h, d.textContent.c_str(), d.textContent.size() + 1);
        memo.textContent = h;
        ok = ok && ToHandle(d.textLineStarts, memo.textLineStarts);
    }
    if (info.params && MaskHas(mask, APIMemoMask_AddPars) && ok)
        ok = ParamsToHandle(d.params, memo.params) == NoError;
    if (MaskHas(mask, APIMemoMask_ElemInfoString) && ok)
        memo.elemInfoString = new GS::UniString(GS::UniString::FromUTF16(d.infoString));
    // All or nothing: after a failed allocation the caller gets an error and an empty memo.
    if (!ok) {
        DisposeMemo(memo);
        return APIERR_MEMFULL;
    }
    return NoError;
}

void DisposeMemo(API_ElementMemo& memo)
{
    Kill(memo.coords);
    Kill(memo.pends);
    Kill(memo.parcs);
    Kill(memo.vertexIDs);
    Kill(memo.edgeIDs);
    Kill(memo.contourIDs);
    Kill(memo.edgeSides);
    Kill(memo.edgeAttrs);
    Kill(memo.meshPolyZ);
    Kill(memo.meshLevelCoords);
    Kill(memo.meshLevelEnds);
    Kill(memo.bezierDirs);
    Kill(memo.textContent);
    Kill(memo.textLineStarts);
    // Each parameter may own handles of its own. They go first, because they can be reached only
    // through the parameter array.
    if (memo.params != nullptr) {
        const GSSize n = BMGetHandleSize(reinterpret_cast<GSHandle>(memo.params)) /
                         static_cast<GSSize>(sizeof(API_AddParType));
        for (GSSize i = 0; i < n; ++i) {
            API_AddParType& p = (*memo.params)[i];
            // Only a parameter with both dimensions set is taken to hold an array handle; for the
            // others this member is left alone.
            if (p.dim1 != 0 && p.dim2 != 0)
                BMKillHandle(p.value.array);
            BMKillHandle(p.valueDescs);
        }
        Kill(memo.params);
    }
    delete memo.elemInfoString;
    memo.elemInfoString = nullptr;
}

namespace {
// Every type but the survey's points and lines, whose checks need none of
// this frame.
[[gnu::noinline]] GSErrCode CheckAndCompleteOthers(API_Element& e, MemoData& m)
{
    const TypeInfo& info = InfoOf(e.header.typeID);
    // Runs before the checks by type, so that CheckMesh compares its heights with a vertex count
    // that has already been tested.
    if (info.polygon != Polygon::None) {
        if (GSErrCode err = CheckPolygon(e, m, info.polygon))
            return err;
    }
    switch (e.header.typeID) {
    case API_ElemType_Mesh: return CheckMesh(e, m);
    case API_ElemType_Text: return CheckText(e, m);
    case API_ElemType_Line:
        if (!Finite(e.line.begC) || !Finite(e.line.endC))
            return APIERR_BADPARS;
        return Same(e.line.begC, e.line.endC) ? APIERR_BADPOLY : NoError;
    case API_ElemType_Arc:
    case API_ElemType_Circle:
        // Radius and ratio are tested as "not greater than zero" so that a NaN is refused along
        // with zero and negatives.
        if (!(e.arc.r > 0) || !(e.arc.ratio > 0) || !Finite(e.arc.origC) || !std::isfinite(e.arc.begAng) ||
            !std::isfinite(e.arc.endAng) || !std::isfinite(e.arc.angle))
            return APIERR_BADPARS;
        return NoError;
    case API_ElemType_Spline:
        // Each spline point needs its own direction entry.
        if (m.coords.size() < 2 || m.bezierDirs.size() != m.coords.size())
            return APIERR_BADPOLY;
        return NoError;
    case API_ElemType_Hotspot: return Finite(e.hotspot.pos) ? NoError : APIERR_BADPARS;
    case API_ElemType_Object:
    case API_ElemType_Lamp:
        if (!Finite(e.object.pos) || !std::isfinite(e.object.angle) || !std::isfinite(e.object.level))
            return APIERR_BADPARS;
        return NoError;
    case API_ElemType_Slab: return e.slab.thickness > 0 ? NoError : APIERR_BADPARS;
    case API_ElemType_SectElem: return e.sectElem.parentGuid == APINULLGuid ? APIERR_BADPARS : NoError;
    default: return NoError;
    }
}
}  // namespace

// Returns NoError when the element and its memo agree. Both may be altered on the way: surplus
// entries are cut, ids are filled in and a text's line count is set.
GSErrCode CheckAndComplete(API_Element& e, MemoData& m)
{
    // A survey's points and lines, made by the hundred thousand, have no
    // polygon and are checked here (as below) without the others' frame.
    switch (e.header.typeID) {
    case API_ElemType_Hotspot: return Finite(e.hotspot.pos) ? NoError : APIERR_BADPARS;
    case API_ElemType_Line:
        if (!Finite(e.line.begC) || !Finite(e.line.endC))
            return APIERR_BADPARS;
        // Ends within the tolerance on both axes make a line without length, as from (0,0) to
        // (5e-8,0), which is reported as bad geometry and not as a bad parameter.
        return Same(e.line.begC, e.line.endC) ? APIERR_BADPOLY : NoError;
    default: return CheckAndCompleteOthers(e, m);
    }
}

}  // namespace HostModel
