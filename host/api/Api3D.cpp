// The interface calls of the 3D model: element body ranges, components, bounds
// ('CABO') and quantities.
#include "host/api/Api3D.hpp"

#include <cstring>

#include "host/types/ApiEnter.hpp"
#include "host/api/Selectors.hpp"
#include "host/model/Project.hpp"
#include "host/model3d/ElementBodies.hpp"

using HostApi::Done;

namespace {

// The raw byte is tested instead of the number because a double filled with 0xFF bytes is a NaN,
// which compares unequal even to itself. Any object may be read through an unsigned char pointer,
// so the cast is allowed.
bool Asked(const double& field)
{
    return *reinterpret_cast<const unsigned char*>(&field) == 0xFF;
}

// Handler behind 'CABO'. The box is written in one assignment after every check has passed, so a
// failing call leaves the caller's box as it was.
GSErrCode CalcBounds(void* par1, void* par2, void*)
{
    auto* head = static_cast<const API_Elem_Head*>(par1);
    auto* box = static_cast<API_Box3D*>(par2);
    if (head == nullptr || box == nullptr)
        return APIERR_BADPARS;
    bool hasBody = false;
    Model3D::Box3 b;
    // ElementBox returning false means the element was not found; WasDeleted then tells a guid
    // that once existed from one that is unknown. An element that is found but has no body returns
    // true with hasBody false.
    if (!Model3D::ElementBox(head->guid, hasBody, b))
        return HostModel::TheProject().WasDeleted(head->guid) ? APIERR_DELETED : APIERR_BADID;
    if (!hasBody)
        return APIERR_NO3D;
    *box = API_Box3D{b.xMin, b.yMin, b.zMin, b.xMax, b.yMax, b.zMax};
    return NoError;
}

}  // namespace

GSErrCode ACAPI_Element_Get3DInfo(const API_Elem_Head& head, API_ElemInfo3D* info)
{
    const char* name = "ACAPI_Element_Get3DInfo";
    HOSTAPI_ENTER_GUID(name, &head.guid);
    if (info == nullptr)
        return Done(name, APIERR_BADPARS);
    // Starts as the empty range: first 0 and last -1 is how first > last says that an element has
    // no body.
    std::int32_t first = 0, last = -1;
    if (!Model3D::BodyRange(head.guid, first, last))
        return Done(name, APIERR_BADID);
    // Clears the reserved fields too. A guid that is not found returns earlier, so info is
    // untouched in that case.
    std::memset(info, 0, sizeof *info);
    info->firstBody = first;
    info->lastBody = last;
    return Done(name, NoError);
}

// Works in two steps that share the current body. Reading a body by its project-wide index makes
// it current; reading any other kind looks up its index inside that body, so a caller has to read
// the body first and its parts afterwards.
GSErrCode ACAPI_3D_GetComponent(API_Component3D* c)
{
    // The terrain reads millions of components: the call is entered and left
    // by its number, and the detail is formatted only when the log is read.
    static const HostCalls::CallId name = HostCalls::Intern("ACAPI_3D_GetComponent");
    // Null gets its own entry into the call log, because the normal entry below reads the type and
    // index out of the header.
    if (c == nullptr) {
        if (GSErrCode injected = HostCalls::Enter("ACAPI_3D_GetComponent", "null"))
            return injected;
        return Done(name, APIERR_BADPARS);
    }
    HOSTAPI_ENTER(name, (HostCalls::NumberDetail{"kind %lld, index %lld", static_cast<long long>(c->header.typeID),
                                                 static_cast<long long>(c->header.index)}));
    const std::int32_t i = c->header.index;
    // The header shares its memory with every other member of the union, so it is copied before
    // the memset and written back after it.
    const API_3DHead head = c->header;
    if (head.typeID == API_3DBody) {
        // The counts only: the body's view is made when its parts are read.
        std::int32_t vertices = 0, edges = 0, polygons = 0;
        // A bad body index returns here with the component untouched and the previous current body
        // still current.
        if (!Model3D::BodyCounts(i, vertices, edges, polygons))
            return Done(name, APIERR_BADINDEX);
        Model3D::SetCurrentBody(i);
        std::memset(c, 0, sizeof *c);
        c->header = head;
        c->body.nVert = vertices;
        c->body.nEdge = edges;
        c->body.nPgon = polygons;
        return Done(name, NoError);
    }
    // The current body may have been rebuilt since it was read: read it again.
    const Model3D::ComponentBody* b = Model3D::CurrentBodyView();
    if (b == nullptr || i < 1)
        return Done(name, APIERR_BADINDEX);
    // Indices run from 1 while the stored lists run from 0. With n = 4, index 4 becomes k = 3 and
    // passes; index 5 becomes k = 4 and fails.
    const auto k = static_cast<std::size_t>(i - 1);
    auto inRange = [&](std::size_t n) { return k < n; };
    // From here on a failing call returns a component with its header intact and everything else
    // zero.
    std::memset(c, 0, sizeof *c);
    c->header = head;
    switch (head.typeID) {
    case API_3DPolygon: {
        if (!inRange(b->PolygonCount()))
            return Done(name, APIERR_BADINDEX);
        const Model3D::ComponentBody::Polygon p = b->PolygonAt(k);
        c->pgon.firstPedg = p.firstPedg;
        c->pgon.lastPedg = p.lastPedg;
        c->pgon.iVect = p.vector;
        break;
    }
    case API_3DPolyEdge:
        if (!inRange(b->pedges.size()))
            return Done(name, APIERR_BADINDEX);
        c->pedg.pedg = b->pedges[k];
        break;
    case API_3DEdge:
        if (!inRange(b->edges.size()))
            return Done(name, APIERR_BADINDEX);
        c->edge.vert1 = b->edges[k].first;
        c->edge.vert2 = b->edges[k].second;
        break;
    case API_3DVertex: {
        if (!inRange(b->VertexCount()))
            return Done(name, APIERR_BADINDEX);
        const Model3D::Point3& v = b->Vertex(k);
        c->vert.x = v.x, c->vert.y = v.y, c->vert.z = v.z;
        break;
    }
    // Vectors are numbered like the polygons, one normal for each, so the polygon count is also
    // the limit here.
    case API_3DVector: {
        if (!inRange(b->PolygonCount()))
            return Done(name, APIERR_BADINDEX);
        const Model3D::Point3 v = b->Vector(k);
        c->vect.x = v.x, c->vect.y = v.y, c->vect.z = v.z;
        break;
    }
    default:
        return Done(name, APIERR_BADPARS);
    }
    return Done(name, NoError);
}

GSErrCode ACAPI_Element_GetQuantities(const API_Guid& guid, const API_QuantityPar*, API_Quantities* quantities,
                                      const API_QuantitiesMask* mask)
{
    const char* name = "ACAPI_Element_GetQuantities";
    HOSTAPI_ENTER_GUID(name, &guid);
    if (quantities == nullptr || quantities->elements == nullptr)
        return Done(name, APIERR_BADPARS);
    bool hasBody = false;
    double volume = 0, area = 0;
    if (!Model3D::ElementMeasures(guid, hasBody, volume, area))
        return Done(name, HostModel::TheProject().WasDeleted(guid) ? APIERR_DELETED : APIERR_BADID);
    if (!hasBody)
        return Done(name, APIERR_NO3D);
    // The union's members all have the type API_BodyQuantity, so the result goes through mesh
    // whatever the element's type is.
    API_BodyQuantity& q = quantities->elements->mesh;
    // A field that the mask does not ask for keeps the value the caller had in it. The two are
    // decided separately, so a mask can ask for the surface alone.
    if (mask == nullptr || Asked(mask->elements.mesh.volume))
        q.volume = volume;
    if (mask == nullptr || Asked(mask->elements.mesh.surface))
        q.surface = area;
    return Done(name, NoError);
}

void Register3DSelectors()
{
    RegisterSelector(SelectorFamily::Database, 'CABO', CalcBounds);
}
