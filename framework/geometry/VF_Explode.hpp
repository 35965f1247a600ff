// Explosion of host elements into the 2D primitives the host draws for them
// (points, lines, arcs, texts, polylines, triangles, polygons), kept in typed
// lists. Each record carries the element kind it came from, the primitive
// kind, and the host's control section it arrived in.
//
// The host hands primitives to a plain callback, so the exploder at work is
// reached through the global gVFExplode. Exploders nest: constructing one
// makes it current, destroying it gives the callback back to the exploder
// that was current before it, and an explosion always runs on the exploder it
// was asked of.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiBase.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiShapePrims.hpp"

// The primitive kind of a record.
enum VF_Prim_Belong : int {
    VF_Prim_Belong_None = 0,
    VF_Prim_Belong_Point = 2,
    VF_Prim_Belong_Line = 3,
    VF_Prim_Belong_Arc = 4,
    VF_Prim_Belong_Text = 5,
    VF_Prim_Belong_PLine = 6,
    VF_Prim_Belong_TriangleEdge = 7,  // a line from a triangle's edge
    VF_Prim_Belong_Poly = 8,          // a polygon, or a line or arc cut from one
};

// The host control section a record was made in.
enum VF_Prim_Type : int {
    VF_Prim_Type_None = 0,
    VF_Prim_Type_HatchBorder = 1,  // controls 10 to 11 (wins over every other section)
    VF_Prim_Type_HatchLines = 2,   // controls 12 to 13
    VF_Prim_Type_Section2 = 3,     // controls 16 to 17
    VF_Prim_Type_Section = 4,      // controls 14 to 15
};

struct VF_Explode_Point {
    API_ElemTypeID elemType;
    VF_Prim_Belong belong;
    VF_Prim_Type type;
    API_PrimPoint prim;
};

struct VF_Explode_Hotspot {
    API_ElemTypeID elemType;
    VF_Prim_Belong belong;
    VF_Prim_Type type;
    API_PrimPoint prim;
};

struct VF_Explode_Line {
    API_ElemTypeID elemType;
    VF_Prim_Belong belong;
    VF_Prim_Type type;
    API_PrimLine prim;
    // True for a line the host delivered; for a line cut from a polygon the
    // first byte of the hatch-border record current at the time.
    bool flag;
};

struct VF_Explode_Arc {
    API_ElemTypeID elemType;
    VF_Prim_Belong belong;
    VF_Prim_Type type;
    API_PrimArc prim;  // always counter-clockwise from begAng to endAng
    bool flag;         // as in VF_Explode_Line
};

struct VF_Explode_Text {
    API_ElemTypeID elemType;
    VF_Prim_Belong belong;
    VF_Prim_Type type;
    API_PrimText prim;
    VF_String text;

    VF_Explode_Text();
    VF_Explode_Text(API_ElemTypeID const& elemType, VF_Prim_Belong const& belong, VF_Prim_Type const& type,
                    API_PrimText const& prim, VF_String const& text);
};

struct VF_Explode_PLine {
    API_ElemTypeID elemType;
    VF_Prim_Belong belong;
    VF_Prim_Type type;
    API_PrimPLine prim;
    bool flag;         // always true
    long firstCoord;   // index of its first coordinate in the polyline coordinate list
};

struct VF_Explode_Poly {
    API_ElemTypeID elemType;
    VF_Prim_Belong belong;
    VF_Prim_Type type;
    API_PrimPoly prim;                // header and counts n (coordinates), c (contours), arcs
    API_PrimHatchBorder hatchBorder;  // the border record current when it came
    // Where its data begin in the shared lists: coordinates 0 … n at
    // firstCoord … firstCoord + n, contour ends 0 … c at firstEnd … firstEnd + c,
    // its arcs from firstArc.
    long firstCoord;
    long firstEnd;
    long firstArc;
};

class VF_Explode {
public:
    VF_Explode();
    explicit VF_Explode(bool splitPolys);
    ~VF_Explode();
    VF_Explode(VF_Explode const&) = delete;
    VF_Explode& operator=(VF_Explode const&) = delete;

    // Element kind 0, context cleared, every list emptied, splitting off,
    // every collect flag on.
    void Reset();

    // Explode into the lists (which are not emptied first); the host's result.
    GSErrCode SingleElement(API_Elem_Head const& head);
    GSErrCode SingleElement(API_Element const& element);
    // The result of the last element's explosion (0 for an empty list).
    GSErrCode MoreElements(VF_List<API_Elem_Head>& heads);
    GSErrCode MoreElements(VF_List<API_Element>& elements);

    // The record makers behind the host callback.
    void Point(API_PrimElement const* prim);
    void Line(API_PrimElement const* prim, VF_Prim_Belong belong, bool flag);
    void Arc(API_PrimElement const* prim, VF_Prim_Belong belong, bool flag);
    void Text(API_PrimElement const* prim, void const* par1);
    void Poly(API_PrimElement const* prim, void const* par1, void const* par2, void const* par3);
    void PolySubPrims(API_PrimElement const* prim, VF_Explode_Poly& poly);
    GSErrCode RefID(API_PrimElemRef const* ref);

    // The context tag a record made now gets.
    VF_Prim_Type CurrentType() const;
    // The callback's dispatch of one primitive; controls change the context.
    void Element(API_PrimElement const* prim, void const* par1, void const* par2, void const* par3);

    // --- state ---
    API_ElemTypeID elemType;  // 0 outside an explosion
    unsigned char inHatchBorder;
    unsigned char inHatchLines;
    unsigned char inSection;   // controls 14 to 15
    unsigned char inSection2;  // controls 16 to 17
    API_PrimHatchBorder hatchBorder;  // all zero outside a hatch border

    VF_List<VF_Explode_Hotspot> hotspots;  // never filled by the explosion
    VF_List<VF_Explode_Point> points;
    VF_List<VF_Explode_Line> lines;
    VF_List<VF_Explode_Arc> arcs;
    VF_List<VF_Explode_Text> texts;
    VF_List<VF_Explode_PLine> plines;
    VF_List<VF_Explode_Poly> polys;
    VF_List<API_Coord> polyCoords;
    VF_List<long> polyEnds;
    VF_List<API_PolyArc> polyArcs;
    VF_List<API_Coord> plineCoords;

    bool splitPolys;  // also break every polygon into line and arc records
    bool getHotspots;
    bool getPoints;
    bool getLines;
    bool getArcs;
    bool getTexts;
    bool getPLines;
    bool getTriangles;
    bool getPolys;

private:
    void ClearContext();
    GSErrCode Explode(API_Elem_Head const& head);

    VF_Explode* previous;  // the exploder current when this one was made
};

// The exploder the host callback works on; null when none is alive.
extern VF_Explode* gVFExplode;

// The callback handed to the host: dispatches to the current exploder and
// always answers 0 (go on).
GSErrCode VF_Explode_Element(API_PrimElement const* prim, void const* par1, void const* par2, void const* par3);
