/*
 * Computes unit normals and angles from cross products, with a fixed zero result for degenerate
 * input.
 */
#include "host/geometry/Vector3D.hpp"

#include <cmath>

namespace Geometry {

API_Coord3D NormVector3D(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c)
{
    const API_Coord3D u = {b.x - a.x, b.y - a.y, b.z - a.z};
    const API_Coord3D v = {c.x - a.x, c.y - a.y, c.z - a.z};
    // With a at the origin, b = (1,0,0) and c = (0,1,0) give (0,0,1); swapping b and c flips the
    // sign.
    API_Coord3D n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len == 0.0)
        return {0.0, 0.0, 0.0};
    return {n.x / len, n.y / len, n.z / len};
}

double GetVectors3DAngle(const API_Coord3D& u, const API_Coord3D& v)
{
    // atan2 of |u × v| and u · v keeps full precision near 0 and π.
    const API_Coord3D c = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double cross = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    const double dot = u.x * v.x + u.y * v.y + u.z * v.z;
    // Parallel vectors also have a zero cross, but their non-zero dot takes them on to atan2,
    // giving 0 or π.
    if (cross == 0.0 && dot == 0.0)
        return 0.0;
    return std::atan2(cross, dot);
}

}  // namespace Geometry
