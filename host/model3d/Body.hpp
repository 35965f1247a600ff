// Plain 3D bodies of the host's model: vertices and planar faces with holes.
// Every other part of the host sees bodies only in this form; the exact
// geometry behind triangulation and solid operations stays in MeshBody.cpp and
// SolidOps.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Model3D {

struct Point2 {
    double x = 0.0;
    double y = 0.0;
};

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A planar face: the first contour is its outline, the others are holes. Each
// contour lists vertex indices counter-clockwise seen from outside the body
// (holes therefore run the other way), without repeating the first.
struct Face {
    std::vector<std::vector<std::uint32_t>> contours;
};

struct Body {
    std::vector<Point3> vertices;
    std::vector<Face> faces;
    // A body whose faces are an upward surface, vertical sides and a downward
    // bottom (meshes, prisms): it is swept by moving its top or bottom.
    bool heightField = false;
};

struct Box3 {
    double xMin = 0.0, yMin = 0.0, zMin = 0.0;
    double xMax = 0.0, yMax = 0.0, zMax = 0.0;
    bool empty = true;
    void Add(const Point3& p);
    void Add(const Box3& b);
};

Box3 BoundingBox(const Body& body);

// Newell normal of a contour (not normalised); counter-clockwise seen from
// above gives a positive z.
Point3 NewellNormal(const std::vector<Point3>& vertices, const std::vector<std::uint32_t>& contour);

// A prism over a polygon with holes (outline first) between two heights. Hole
// contours may come in any orientation; they are oriented here.
Body BuildPrism(const std::vector<std::vector<Point2>>& contours, double zBottom, double zTop);

// Chord points of a circular arc from `a` to `b` with signed sweep `angle`
// (positive counter-clockwise), excluding both ends: at least three chords,
// each with a sagitta of at most `maxSagitta`.
std::vector<Point2> ArcChordPoints(Point2 a, Point2 b, double angle, double maxSagitta = 0.001);

// Checks the body's structure: indices in range, contours of at least three
// vertices, and every directed edge used once and its reverse once (closed and
// consistently oriented). Returns an empty text when it holds.
std::string CheckClosedBody(const Body& body);

}  // namespace Model3D
