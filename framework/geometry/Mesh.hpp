// The terrain-surface service: heights of plan points read from the host's 3D
// model of a mesh element (from its upward faces, or by cutting the mesh with
// a temporary slab), the mesh's vertices and faces without its skirt, slope
// angles, attaching elements to the terrain and keeping the skirt below it.
#pragma once

#include <cstddef>
#include <span>

#include "framework/core/VF_CoordLong.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "framework/geometry/VF_Box3D.hpp"
#include "host/api/Api3D.hpp"
#include "host/types/ApiElements.hpp"
#include "host/gsroot/Array.hpp"

using VF_Poly3D = VF_List<API_Coord3D>;

// One body of a mesh's 3D model.
struct MeshBody {
    API_BodyType body;
    VF_List<API_VertType> verts;
    VF_List<API_EdgeType> edges;

    MeshBody();
    ~MeshBody();
    void Reset();
};

class Mesh {
public:
    API_Element mesh;
    VF_List<MeshBody> bodies;
    VF_List<API_Coord3D> vertexes;
    VF_List<VF_Poly3D> pgons;
    VF_List<long> pgonsCount;
    VF_List<double> pgonsAngle;
    API_Element slab;
    // Indices of the nodes of the last HeightsPoly2 call that lie off the
    // terrain: no face holds them, and they got the height of the nearest
    // point of the terrain's edge.
    VF_List<long> missedNodes;

    Mesh();
    ~Mesh();
    void Reset();

    // The heights of the nodes on the terrain's surface (the highest face over
    // each node, linear on each face); nodes off it are listed in missedNodes.
    // False when the faces cannot be read, or the terrain has none.
    bool HeightsPoly2(API_Element& mesh, VF_List<VF_Coord3DLong>& nodes, double& lowest, double& highest);
    bool HeightsPoly(API_Element& mesh, VF_List<VF_Coord3DLong>& nodes, double& lowest, double& highest);
    // The height of one plan point on the terrain's surface: the highest of
    // its upward faces over the point. False when the faces cannot be read
    // (then `refused` is set: the host refused a read) or none holds the point.
    static bool SurfaceHeight(API_Element& mesh, API_Coord point, double& z, bool& refused);
    bool FillTriVerts(API_Element& mesh, VF_List<VF_Coord3DLong>& nodes);
    static bool AttachToMesh(API_Element& mesh, API_Element& element);
    static bool CheckSkirtLevel(API_Element& mesh, double* lowest, bool& changed);
    static bool UpdSkirtLevel(API_Element& mesh, double& level);
    static bool UpdSkirtLevel(API_Elem_Head& head, double& level);

    bool HeightsCreateSlab(VF_List<VF_Coord3DLong>& nodes, bool& created);
    // A temporary slab over everything around the mesh's outline (a frame
    // far beyond the mesh and its works, the outline as its hole), reaching
    // from above the mesh's box to far below it: subtracted (upwards) from
    // the mesh, it leaves only what lies over the terrain's own ground. False
    // (and no slab) when the mesh's outline or box cannot be read.
    static bool CreateOutsideCutter(const API_Element& mesh, API_Element& slab);
    bool HeightsCreateSlab2(API_Element& slab, VF_List<VF_Coord3DLong>& nodes, VF_Box3D& box);
    bool HeightsGetTriVerts();
    bool HeightsGetTriVerts2(API_Guid guid);
    void HeightsLessHighLevel(double& lowest, double& highest);
    bool HeightsCompute(VF_List<VF_Coord3DLong>& nodes, double& fallback);
    bool HeightsCompute1(VF_Coord3DLong& node, double& fallback);

    bool GetVertexes(API_Element& mesh, VF_List<API_Coord3D>& out);
    bool GetPgons(API_Element& mesh);
    void ComputePgonsAngle();
    void CutPgonsSkirt();
    void CutBodyVertsNotOfEdges(MeshBody& body);
    void CutBodySkirt(MeshBody& body);
    bool GetBodyPgonsVerts(long const& edge, API_Coord3D& start, API_Coord3D& end);

    // Diagnostics (face shapes, per-node lines, timings) go to the report
    // window only while this is on.
    static void SetDebugReports(bool on);
    static bool DebugReports();

    // The project closed, or another one opened: the faces kept from the last
    // query belong to it. A new project may repeat its element GUIDs and
    // stamps, so the cache cannot tell by itself.
    static void ProjectChanged();

private:
    bool ReadVerticesOf(const API_Elem_Head& head, bool timings);
};

// Reads the faces of the mesh's surface seen from above for the face-based
// height query (kept until the mesh or its operators change); false when they
// cannot be read.
bool InitMesh(API_Element mesh);
// The faces InitMesh read last: how many, and the corners of each one's outline.
std::size_t SurfaceFaceCount();
std::span<const API_Coord3D> SurfaceFaceOutline(std::size_t face);
// The height of the surface at a plan point (of the mesh InitMesh read last);
// false off the surface.
bool ZInMesh(API_Guid guid, API_Coord point, double& z);
// The height of the surface's edge point nearest to a plan point; false when
// the mesh has no faces.
bool ZNearMesh(API_Coord point, double& z);
bool isInside(std::span<const API_Coord3D> contour, API_Coord point);
API_Coord3D calc_normal(std::span<const API_Coord3D> contour);
API_Coord3D cross(API_Coord3D u, API_Coord3D w);
double calcZ(API_Coord3D a, API_Coord3D b, API_Coord3D c, API_Coord point);

// The progress window of long terrain passes.
#include "framework/core/VF_Progress.hpp"
