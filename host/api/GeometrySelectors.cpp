/*
 * Triangulates the contour of an element memo for the 'TRIP' selector. The handler checks the
 * handles' sizes and the contour's closure, copies the corners into a ring without the closing
 * point, and returns the triangles in a new handle. The result pointer is nulled once the
 * arguments pass and set again only on success.
 */
#include "host/api/GeometrySelectors.hpp"

#include <cmath>
#include <cstring>
#include <vector>

#include "host/types/ApiElements.hpp"
#include "host/api/Selectors.hpp"
#include "host/geometry/Triangulation.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/Violations.hpp"

namespace {

// Shifts give the code a fixed value, while that of a multi-character literal is up to the
// compiler.
constexpr std::uint32_t kTRIP = ('T' << 24) | ('R' << 16) | ('I' << 8) | 'P';

GSErrCode Triangulate(void* par1, void* par2, void*)
{
    auto* memo = static_cast<API_ElementMemo*>(par1);
    auto* out = static_cast<API_Coord***>(par2);
    if (memo == nullptr || out == nullptr || memo->coords == nullptr || memo->pends == nullptr) {
        HostLog::RecordViolation("ACAPI_Goodies 'TRIP'", "missing memo, coordinates, contour ends or result pointer");
        return APIERR_BADPARS;
    }
    *out = nullptr;
    const long long coordBytes = BMGetHandleSize(reinterpret_cast<GSHandle>(memo->coords));
    const long long pendBytes = BMGetHandleSize(reinterpret_cast<GSHandle>(memo->pends));
    if (pendBytes < static_cast<long long>(2 * sizeof(std::int32_t)))
        return APIERR_BADPOLY;
    const std::int32_t last = (*memo->pends)[1];
    // Coordinates count from 1, so the handle must hold last + 1 entries. For a square, pends is
    // {0, 5} and coords needs six entries, 0 to 5.
    if (last < 2 || static_cast<long long>(last + 1) * static_cast<long long>(sizeof(API_Coord)) > coordBytes)
        return APIERR_BADPOLY;
    const API_Coord* c = *memo->coords;
    if (std::fabs(c[1].x - c[last].x) >= 1e-7 || std::fabs(c[1].y - c[last].y) >= 1e-7)
        return APIERR_BADPOLY;  // not closed
    // Takes corners 1 to last - 1, leaving out the repeated closing point: four corners for the
    // square.
    std::vector<API_Coord> ring(c + 1, c + last);
    std::vector<API_Coord> triangles;
    if (GSErrCode err = HostGeometry::TriangulateSimplePolygon(ring, triangles))
        return err;
    const long long bytes = static_cast<long long>(triangles.size()) * static_cast<long long>(sizeof(API_Coord));
    if (bytes > INT32_MAX)
        return APIERR_MEMFULL;
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(bytes), ALLCLEAR, 0);
    if (h == nullptr)
        return APIERR_MEMFULL;
    // An empty vector's data may be null, which memcpy must not be given.
    if (bytes > 0)
        std::memcpy(*h, triangles.data(), static_cast<std::size_t>(bytes));
    *out = reinterpret_cast<API_Coord**>(h);
    return NoError;
}

}  // namespace

void RegisterGeometrySelectors()
{
    RegisterSelector(SelectorFamily::Goodies, kTRIP, Triangulate);
}
