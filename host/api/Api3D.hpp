// The 3D model as the add-on reads it: an element's bodies, their components
// (bodies, polygons, polygon edges, edges, vertices, normal vectors), bounds
// and quantities. Coordinates are absolute: story elevation + element level +
// local z.
#pragma once

#include <cstdint>

#include "host/types/ApiBase.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiErrors.hpp"

enum API_3DTypeID : std::int32_t {
    API_3DBody = 1,
    API_3DPolygon = 2,
    API_3DPolyEdge = 3,  // signed edge index; 0 between two contours
    API_3DEdge = 4,
    API_3DVertex = 5,
    API_3DVector = 6,
};

struct API_3DHead {
    API_3DTypeID typeID;
    std::int32_t index;  // from 1; within the current body for every kind but bodies
    std::int32_t reserved[2];
};

struct API_BodyType {
    API_3DHead head;
    std::int32_t nVert;
    std::int32_t nEdge;
    std::int32_t nPgon;
    std::int32_t reserved[5];
};

struct API_PgonType {
    API_3DHead head;
    std::int32_t firstPedg;  // polygon-edge indices of the polygon, inclusive
    std::int32_t lastPedg;
    std::int32_t iVect;      // normal vector index; negative: the vector reversed
    std::int32_t reserved[5];
};

struct API_PedgType {
    API_3DHead head;
    std::int32_t pedg;  // signed edge index, negative: runs from vert2 to vert1; 0 ends a contour
    std::int32_t reserved[3];
};

struct API_EdgeType {
    API_3DHead head;
    std::int32_t vert1;
    std::int32_t vert2;
    std::int32_t reserved[2];
};

struct API_VertType {
    API_3DHead head;
    double x;
    double y;
    double z;
};

struct API_VectType {
    API_3DHead head;
    double x;
    double y;
    double z;
};

union API_Component3D {
    API_3DHead header;
    API_BodyType body;
    API_PgonType pgon;
    API_PedgType pedg;
    API_EdgeType edge;
    API_VertType vert;
    API_VectType vect;
};

struct API_ElemInfo3D {
    std::int32_t firstBody;  // first > last: the element has no body
    std::int32_t lastBody;
    std::int32_t reserved[6];
};

// The body indices of an element: they run over the project's whole 3D model.
GSErrCode ACAPI_Element_Get3DInfo(const API_Elem_Head& head, API_ElemInfo3D* info);
// Reads one component; reading a body makes it the current body.
GSErrCode ACAPI_3D_GetComponent(API_Component3D* component);

// Quantities of an element's result body, measured exactly.
struct API_QuantityPar {
    double minOpeningSize;  // accepted, not needed
    std::int32_t reserved[8];
};

struct API_BodyQuantity {
    double volume;
    double surface;
    double reserved[6];
};

union API_ElementQuantity {
    API_BodyQuantity mesh;
    API_BodyQuantity slab;
    API_BodyQuantity object;
};

struct API_Quantities {
    API_ElementQuantity* elements;
    void* reserved[4];
};

// A field is asked for when its first byte is 0xFF; a null mask asks for all.
struct API_QuantitiesMask {
    API_ElementQuantity elements;
    std::int32_t reserved[8];
};

GSErrCode ACAPI_Element_GetQuantities(const API_Guid& guid, const API_QuantityPar* params,
                                      API_Quantities* quantities, const API_QuantitiesMask* mask);

void Register3DSelectors();
