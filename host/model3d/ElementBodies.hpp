// Bodies of the project's elements: each element's own body (mesh, slab, a
// scripted body), the solid links applied in link order, the body indices of
// the whole 3D model and the component view the interface hands out. Results
// are cached per element, keyed by the stamps of the element and of its
// operators, the link list and the story levels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/types/ApiBase.hpp"
#include "host/model3d/Body.hpp"

namespace Model3D {

// A body ready for component reads: vertices sorted (descending z, then x,
// then y, unless the natural order is switched on), each edge once, polygons
// with signed edge lists (0 between contours) and one unit normal each.
//
// The view keeps what the body does not hold already: the vertex order, the
// edges and the signed edge lists. Vertices and normals are read through to
// the body it shares, so a terrain of millions of triangles is not held twice.
struct ComponentBody {
    std::shared_ptr<const Body> body;
    std::vector<std::uint32_t> order;                          // view vertex k (from 0) -> body vertex
    std::vector<std::pair<std::int32_t, std::int32_t>> edges;  // vertex indices from 1
    std::vector<std::int32_t> pedges;
    std::vector<std::int32_t> polygonEnds;  // pedges before polygon k ends: polygon k is (ends[k-1], ends[k]]

    struct Polygon {
        std::int32_t firstPedg = 0, lastPedg = 0;  // from 1, inclusive; first > last: no edges
        std::int32_t vector = 0;                   // from 1
    };
    std::size_t VertexCount() const { return order.size(); }
    std::size_t PolygonCount() const { return polygonEnds.size(); }
    // k from 0, in range.
    const Point3& Vertex(std::size_t k) const { return body->vertices[order[k]]; }
    Polygon PolygonAt(std::size_t k) const;
    // The unit normal of polygon k (from 0); polygon k's vector is k + 1.
    Point3 Vector(std::size_t k) const;
};

struct ResultBody {
    bool hasBody = false;
    Body body;
    double volume = 0.0;
    double area = 0.0;
    bool measured = false;
};

// The element's body after its links; hasBody false when it has none.
// Unknown elements answer false.
bool ElementResult(const API_Guid& guid, ResultBody& out);
// The bounding box of the element's body after its links, without measuring
// or copying it; hasBody false when it has no body or an empty one.
bool ElementBox(const API_Guid& guid, bool& hasBody, Box3& box);

// Volume and area of the element's body after its links, without copying the
// body; hasBody false when it has none.
bool ElementMeasures(const API_Guid& guid, bool& hasBody, double& volume, double& area);

// The element's body after its links as the model holds it: neither
// measured, copied nor made into a component view (a terrain saved as a part
// needs none of these). Null when it has none or is unknown.
std::shared_ptr<const Body> ElementBody(const API_Guid& guid);

// First and last body index of the element (first > last when it has none).
bool BodyRange(const API_Guid& guid, std::int32_t& first, std::int32_t& last);
// The component view of body `index` (from 1); null when out of range.
const ComponentBody* BodyAt(std::int32_t index);
// The counts of body `index` (from 1) without making its view where the body
// tells them (a closed body built by the host holds each edge in two faces);
// false when out of range.
bool BodyCounts(std::int32_t index, std::int32_t& vertices, std::int32_t& edges, std::int32_t& polygons);

// The body the last body read made current (0: none).
void SetCurrentBody(std::int32_t index);
std::int32_t CurrentBody();
// The component view of the current body, null when there is none; cheap
// while the project has not changed since the body was read.
const ComponentBody* CurrentBodyView();

ComponentBody MakeComponentBody(std::shared_ptr<const Body> body, bool naturalOrder);

}  // namespace Model3D
