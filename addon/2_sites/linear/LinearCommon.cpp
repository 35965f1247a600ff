/*
 * Holds the plan geometry and the side prompt that the linear tools share. For a side pick, the
 * first segment is put into two file-wide points, which the arrow callback and the final
 * left-or-right test both read, so they must be set before the input starts. ToPlan and ToLocal
 * are exact inverses, and LevelAcross copies heights from one edge of a band to the other.
 */
#include "addon/2_sites/linear/LinearCommon.hpp"

#include <cmath>
#include <cstring>

#include "addon/1_vocabulary/Layer.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "framework/ui/VF_Window.hpp"
#include "host/api/RubberDrawing.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/types/ApiDatabase.hpp"

namespace Linear {

namespace {

constexpr short kPromptList = 32530;
constexpr long kSidePrompt = 10;
constexpr double kFlat = 1e-4;

// The first segment of the input while the side is asked for.
API_Coord gP0{}, gP1{};

void Rubber(API_Coord a, API_Coord b)
{
    API_RubberLineType line;
    std::memset(&line, 0, sizeof line);
    line.c1 = API_Coord3D{a.x, a.y, 0.0};
    line.c2 = API_Coord3D{b.x, b.y, 0.0};
    ACAPI_Interface('DRLI', &line);
}

}  // namespace

bool LeftOf(const API_Coord& p0, const API_Coord& p1, const API_Coord& q)
{
    // For p0 (0,0), p1 (10,0) and q (3,2) this is 10 * 2 - 0 * 3 = 20, so q is on the left.
    return (p1.x - p0.x) * (q.y - p0.y) - (p1.y - p0.y) * (q.x - p0.x) > 0.0;
}

// An arrow from the first node across the first segment towards the cursor:
// its shaft to 1.1 s from the segment's line, its head a triangle 0.4 s wide
// with its tip at 1.5 s.
void SideArrow(const API_RubberLineInfo* info)
{
    if (info == nullptr)
        return;
    const double s = VF_Window::GetScale();
    double dx = gP1.x - gP0.x, dy = gP1.y - gP0.y;
    const double l = std::hypot(dx, dy);
    // A first segment shorter than kFlat has no usable direction, and dividing by its length below
    // would blow up.
    if (s <= 0.0 || l < kFlat)
        return;
    dx /= l;
    dy /= l;
    // The left normal; turned round when the cursor is on the right.
    double nx = -dy, ny = dx;
    if (!LeftOf(gP0, gP1, API_Coord{info->actCoord.x, info->actCoord.y})) {
        nx = -nx;
        ny = -ny;
    }
    // Both arguments are multiples of s. With s = 2, a segment running along +x from the origin
    // and the cursor above it, the shaft ends at (0, 2.2) and the tip is at (0, 3).
    auto at = [&](double across, double along) {
        return API_Coord{gP0.x + nx * across * s + dx * along * s, gP0.y + ny * across * s + dy * along * s};
    };
    Rubber(gP0, at(1.1, 0.0));
    Rubber(at(1.1, -0.2), at(1.1, 0.2));
    Rubber(at(1.1, 0.2), at(1.5, 0.0));
    Rubber(at(1.5, 0.0), at(1.1, -0.2));
}

void ArmSideArrow(API_Coord p0, API_Coord p1)
{
    gP0 = p0;
    gP1 = p1;
}

int AskSide(const VF_List<VF_CoordLong>& nodes, bool& left)
{
    if (nodes.GetCount() < 2)
        return -1;
    // The callback receives only the cursor's information, so the segment reaches it through these
    // globals.
    gP0 = nodes[0].c;
    gP1 = nodes[1].c;
    API_Coord3D point{};
    API_Neig neig;
    std::memset(&neig, 0, sizeof neig);
    const GSErrCode err =
        VF_User_Input_Point(point, neig, VF_Resource_GetString(static_cast<short>(kPromptList + gVF_Language), kSidePrompt),
                            nullptr, nullptr, nullptr, nullptr, -1, SideArrow, nullptr, true);
    if (err == APIERR_CANCEL)
        return 0;
    if (err != NoError)
        return -1;
    left = LeftOf(gP0, gP1, API_Coord{point.x, point.y});
    return 1;
}

void ToPlan(const API_Element& part, VF_List<VF_Coord3DLong>& nodes)
{
    const double a = part.object.angle, c = std::cos(a), s = std::sin(a);
    for (long i = 0; i < nodes.GetCount(); ++i) {
        double x = nodes[i].c.x, y = nodes[i].c.y;
        // Mirroring comes before turning, and ToLocal undoes the steps in reverse. Node (2,1),
        // mirrored, turned by 90 degrees and placed at (10,5), becomes (-2,1), then (-1,-2), then
        // (9,3). Heights stay as they are.
        if (part.object.reflected)
            x = -x;
        if (a != 0.0) {
            const double rx = x * c - y * s, ry = x * s + y * c;
            x = rx;
            y = ry;
        }
        nodes[i].c.x = x + part.object.pos.x;
        nodes[i].c.y = y + part.object.pos.y;
    }
}

void ToLocal(const API_Element& part, VF_List<VF_Coord3DLong>& nodes)
{
    const double a = part.object.angle, c = std::cos(a), s = std::sin(a);
    for (long i = 0; i < nodes.GetCount(); ++i) {
        double x = nodes[i].c.x - part.object.pos.x, y = nodes[i].c.y - part.object.pos.y;
        if (a != 0.0) {
            const double rx = x * c + y * s, ry = -x * s + y * c;
            x = rx;
            y = ry;
        }
        if (part.object.reflected)
            x = -x;
        nodes[i].c.x = x;
        nodes[i].c.y = y;
    }
}

void LevelAcross(const VF_List<VF_Coord3DLong>& reference, VF_List<VF_Coord3DLong>& other)
{
    const long n = reference.GetCount();
    // Without a reference the heights in other are left untouched.
    if (n == 0)
        return;
    for (long k = 0; k < other.GetCount(); ++k) {
        const API_Coord3D q = other[k].c;
        double best = 1e300, z = reference[0].c.z;
        if (n == 1) {
            other[k].c.z = z;
            continue;
        }
        for (long i = 0; i + 1 < n; ++i) {
            const API_Coord3D a = reference[i].c, b = reference[i + 1].c;
            const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
            // Two coinciding reference nodes give t = 0 instead of a division by zero.
            double t = l2 > 0.0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / l2 : 0.0;
            // A node beyond a segment's end takes that end's height; the slope is not extended.
            t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
            const double px = a.x + t * dx, py = a.y + t * dy;
            const double d = std::hypot(q.x - px, q.y - py);
            // The small margin lets the earlier segment win when two are equally near, as at a
            // shared corner.
            if (d < best - 1e-12) {
                best = d;
                // Between heights 2 and 4, a node projecting at t = 0.3 gets 2.6.
                z = a.z + t * (b.z - a.z);
            }
        }
        other[k].c.z = z;
    }
}

}  // namespace Linear
