// Element records of the project database and the calls that create, read,
// change, list, select and delete elements. Every record here is plain data
// (no member points into its own object; variable-size data lives in memo
// handles), so the add-on may move them as raw bytes. Callers zero a record
// over its whole size before filling it; the host treats zero as "not given".
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "host/types/ApiBase.hpp"
#include "host/types/ApiErrors.hpp"
#include "host/types/ApiParams.hpp"
#include "host/gsroot/Array.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/UniString.hpp"

// ---------------------------------------------------------------------------
// Element types and variations

enum API_ElemTypeID : std::int32_t {
    API_ElemType_None = 0,  // "every type" in lists and filters
    API_ElemType_Wall = 1,
    API_ElemType_Column = 2,
    API_ElemType_Beam = 3,
    API_ElemType_Window = 4,
    API_ElemType_Door = 5,
    API_ElemType_Object = 6,
    API_ElemType_Lamp = 7,
    API_ElemType_Slab = 8,
    API_ElemType_Roof = 9,
    API_ElemType_Mesh = 10,
    API_ElemType_Dimension = 11,
    API_ElemType_RadialDimension = 12,
    API_ElemType_LevelDimension = 13,
    API_ElemType_AngleDimension = 14,
    API_ElemType_Text = 15,
    API_ElemType_Label = 16,
    API_ElemType_Zone = 17,
    API_ElemType_Hatch = 18,
    API_ElemType_Line = 19,
    API_ElemType_PolyLine = 20,
    API_ElemType_Arc = 21,
    API_ElemType_Circle = 22,
    API_ElemType_Spline = 23,
    API_ElemType_Hotspot = 24,
    API_ElemType_CutPlane = 25,
    API_ElemType_Camera = 26,
    API_ElemType_CamSet = 27,
    API_ElemType_Group = 28,
    API_ElemType_SectElem = 29,
    API_ElemType_Drawing = 30,
    API_ElemType_Picture = 31,
    API_ElemType_Detail = 32,
    API_ElemType_Elevation = 33,
    API_ElemType_InteriorElevation = 34,
    API_ElemType_Worksheet = 35,
    API_ElemType_Last = 77,  // highest number the host knows by name
};

// 0 for every element of this add-on; four-character codes ('GISS', 'TRE1' ...)
// only steer what the host's object-settings dialog offers.
enum API_ElemVariationID : std::int32_t {
    API_VariationGeneric = 0,
};

// Element-part kinds of a neighbour record ("neig"); the element-type table
// lives in host/model/ElementTypes.hpp. Only the kinds the host names are
// listed; every other number is a valid kind too.
enum API_NeigID : std::int32_t {
    API_Neig_None = 0,
    API_Neig_Wall = 1,
    API_Neig_Window = 10,
    API_Neig_Door = 12,
    API_Neig_Object = 13,
    API_Neig_Lamp = 14,
    API_Neig_Slab = 15,
    API_Neig_Roof = 17,
    API_Neig_Mesh = 21,
    API_Neig_Text = 32,
    API_Neig_Zone = 34,
    API_Neig_Hatch = 38,
    API_Neig_Line = 40,
    API_Neig_PolyLine = 42,
    API_Neig_Arc = 44,
    API_Neig_Circle = 46,
    API_Neig_Spline = 48,
    API_Neig_Hotspot = 50,
    API_Neig_SectElem = 55,
};

// ---------------------------------------------------------------------------
// The common header

struct API_Elem_Head {
    API_ElemTypeID typeID;            // first 32-bit field
    API_ElemVariationID variationID;  // second 32-bit field
    API_Guid guid;
    std::uint64_t modiStamp;  // changes on every change of record, memo, parameters, layer or story
    API_Guid groupGuid;       // null when ungrouped
    std::int32_t layer;       // layer attribute index
    std::int16_t floorInd;    // story index
    bool hasMemo;             // set by the host on reading, ignored on input
    std::uint8_t reserved0;
};
static_assert(offsetof(API_Elem_Head, variationID) == 4);
static_assert(offsetof(API_Elem_Head, modiStamp) == 24, "the stamp follows the guid");

// Polygon counts of polygon elements: coordinates (with each contour's closing
// repetition, entry 0 unused), contours, arcs.
struct API_Polygon {
    std::int32_t nCoords;
    std::int32_t nSubPolys;
    std::int32_t nArcs;
    std::int32_t reserved;
};

// Level-line counts of a mesh: level-line coordinates and lines.
struct API_MeshLevel {
    std::int32_t nCoords;
    std::int32_t nSubLines;
    std::int32_t reserved[2];
};

// ---------------------------------------------------------------------------
// Per-type parts. Each begins with the header. Fields the host validates are
// noted; every other field is stored and read back unchanged.

struct API_HotspotType {
    API_Elem_Head head;
    std::int16_t pen;
    std::int16_t reserved0;
    std::int32_t reserved1;
    API_Coord pos;  // validated
    double height;  // own height
};

struct API_LineType {
    API_Elem_Head head;
    std::int16_t pen;
    std::int16_t reserved0;
    std::int32_t ltypeInd;
    API_Coord begC;  // validated
    API_Coord endC;  // validated
};

struct API_PolyLineType {
    API_Elem_Head head;
    std::int16_t pen;  // the first 16-bit field after the header
    std::int16_t reserved0;
    std::int32_t ltypeInd;
    API_Polygon poly;  // validated against the memo
};

// Arcs and circles (types 21 and 22) share this part.
struct API_ArcType {
    API_Elem_Head head;
    std::int16_t pen;
    std::int16_t reserved0;
    std::int32_t ltypeInd;
    API_Coord origC;      // centre
    double r;             // radius, > 0
    double ratio;         // axis ratio, > 0
    double angle;         // rotation of the main axis
    double begAng;        // counter-clockwise from begAng to endAng
    double endAng;
    bool whole;           // whole circle or ellipse
    bool reflected;       // stored
    std::uint8_t reserved1[6];
};

struct API_SplineType {
    API_Elem_Head head;
    std::int16_t pen;
    std::int16_t reserved0;
    std::int32_t ltypeInd;
    bool closed;      // validated against the memo
    bool autoSmooth;  // stored
    std::uint8_t reserved1[6];
};

struct API_TextType {
    API_Elem_Head head;
    std::int16_t pen;
    std::int16_t reserved0;
    std::int32_t font;  // font attribute index
    double size;        // in millimetres
    double angle;
    API_Coord loc;       // validated
    std::int32_t nLine;  // line count, written by the host from the memo
    bool nonBreaking;    // stored
    std::uint8_t reserved1[3];
};

struct API_HatchType {
    API_Elem_Head head;
    std::int16_t contPen;
    std::int16_t fillPen;
    std::int16_t fillBGPen;
    std::int16_t reserved0;
    std::int32_t fillInd;
    std::int32_t contLtype;
    std::int32_t setting1;  // stored
    std::int32_t setting2;  // stored
    API_Polygon poly;       // validated against the memo
};

struct API_SlabType {
    API_Elem_Head head;
    std::int16_t pen;
    std::int16_t sectPen;
    std::int32_t topMat;
    std::int32_t sideMat;
    std::int32_t botMat;
    double level;      // its top above its story
    double thickness;  // > 0
    API_Polygon poly;  // validated against the memo
};

struct API_MeshType {
    API_Elem_Head head;
    std::int16_t contPen;
    std::int16_t levelPen;
    std::int32_t ltypeInd;
    std::int16_t cutFillPen;
    std::int16_t cutFillBGPen;
    bool overrideCutFillPen;
    bool overrideCutFillBGPen;
    std::int16_t cutContPen;
    std::int32_t topMat;
    std::int32_t sideMat;
    std::int32_t botMat;
    bool overrideTopMat;
    bool overrideSideMat;
    bool overrideBotMat;
    std::uint8_t reserved0;
    std::int32_t buildingMat;
    std::int32_t fillInd;
    std::int32_t display1;
    std::int32_t display2;
    std::uint8_t flags;
    std::uint8_t levelLineDisplay;
    std::uint8_t reserved1[2];
    std::int32_t skirtMat;
    double level;       // base level above its story
    double skirtLevel;  // how far the bottom lies below the base level
    API_Polygon poly;   // validated against the memo
    API_MeshLevel levelLines;  // validated against the memo
};

// Objects and lamps (types 6 and 7): a placed library part.
struct API_ObjectType {
    API_Elem_Head head;
    std::int32_t libInd;  // library index, validated
    std::int32_t reserved0;
    API_Coord pos;        // validated
    double angle;
    double level;         // elevation above its story
    double xRatio;        // size a, kept equal to the parameter A
    double yRatio;        // size b, kept equal to the parameter B
    double stored1;
    double stored2;
    std::int16_t pen;
    std::int16_t reserved1;
    std::int32_t ltypeInd;
    std::int32_t mat;
    bool useObjMat;       // own material
    bool useObjPens;
    bool useObjLtypes;
    bool useObjMaterials;
    bool reflected;       // mirrored
    bool useObjSectAttrs;
    std::uint8_t options[6];
    bool switch1;
    std::uint8_t reserved2[3];
    std::int32_t setting1;
    double scale1;
    double scale2;
};
using API_LampType = API_ObjectType;

// Windows and doors: a library part in a wall.
struct API_WindowType {
    API_Elem_Head head;
    std::int32_t libInd;
    std::int32_t reserved0;
    API_Guid owner;  // owner wall
    API_Coord pos;
};
using API_DoorType = API_WindowType;

struct API_ZoneType {
    API_Elem_Head head;
    std::int32_t libInd;  // the stamp's library part
    std::int32_t reserved0;
    API_Polygon poly;  // validated against the memo
};

// Walls, roofs, drawings, details and worksheet markers are kept with their
// polygon only.
struct API_PolyElemType {
    API_Elem_Head head;
    API_Polygon poly;
};
using API_WallType = API_PolyElemType;
using API_RoofType = API_PolyElemType;
using API_DrawingType = API_PolyElemType;
using API_DetailType = API_PolyElemType;
using API_WorksheetType = API_PolyElemType;

// Cut-plane, elevation and interior-elevation markers (25, 33, 34): each opens
// its own database.
struct API_MarkerType {
    API_Elem_Head head;
    API_Guid databaseId;  // validated: set by the host on creation when null
    API_Polygon poly;     // interior elevations only
};
using API_CutPlaneType = API_MarkerType;
using API_ElevationType = API_MarkerType;
using API_InteriorElevationType = API_MarkerType;

// A section element shows one model element inside a section-like database.
struct API_SectElemType {
    API_Elem_Head head;
    API_Guid parentGuid;         // validated
    API_ElemTypeID parentType;   // validated
    std::int32_t reserved0;
};

struct API_CameraType {
    API_Elem_Head head;
    API_Coord pos;
    double cameraZ;
    API_Coord target;
    double targetZ;
    double distance;
    std::int16_t stored0;
    std::int16_t reserved0;
    std::int32_t reserved1;
    API_Guid prevCam;
    API_Guid nextCam;
    API_Guid camSetGuid;
    double stored1;
    double stored2;
    double stored3;
};

struct API_CamSetType {
    API_Elem_Head head;
    GS::UniChar name[64];
    std::int16_t stored0;
    std::uint8_t stored1;
    std::uint8_t reserved0;
    std::int32_t stored2;
    std::uint8_t stored3;
    std::uint8_t reserved1[7];
};

union API_Element {
    API_Elem_Head header;
    API_WallType wall;
    API_WindowType window;
    API_DoorType door;
    API_ObjectType object;
    API_LampType lamp;
    API_SlabType slab;
    API_RoofType roof;
    API_MeshType mesh;
    API_TextType text;
    API_ZoneType zone;
    API_HatchType hatch;
    API_LineType line;
    API_PolyLineType polyLine;
    API_ArcType arc;
    API_ArcType circle;
    API_SplineType spline;
    API_HotspotType hotspot;
    API_CutPlaneType cutPlane;
    API_CameraType camera;
    API_CamSetType camSet;
    API_SectElemType sectElem;
    API_DrawingType drawing;
    API_DetailType detail;
    API_ElevationType elevation;
    API_InteriorElevationType interiorElevation;
    API_WorksheetType worksheet;
    char raw[512];  // fixes the size; later element kinds fit in it
};
static_assert(sizeof(API_Element) == 512, "an element record is 512 bytes");
static_assert(std::is_trivially_copyable_v<API_Element>);

// Change masks: a zeroed API_Element with the fields to change marked. A
// field is marked when its first byte is 0xFF; these helpers fill it whole.
#define API_ELEM_MASK_CLEAR(mask) BNZeroMemory(&(mask), sizeof(API_Element))
#define API_ELEM_MASK_SETFULL(mask) __builtin_memset(&(mask), 0xFF, sizeof(API_Element))
#define API_ELEM_MASK_SET(mask, part, field) \
    __builtin_memset(&((mask).part.field), 0xFF, sizeof((mask).part.field))
#define API_ELEM_MASK_CHECK(mask, part, field) \
    (*reinterpret_cast<const unsigned char*>(&((mask).part.field)) == 0xFF)

// ---------------------------------------------------------------------------
// Memos: the variable-size data of an element. Every member is owned by the
// memo's holder and released with ACAPI_DisposeElemMemoHdls.

// A mesh level-line point.
struct API_MeshLevelCoord {
    API_Coord3D c;
    std::int32_t vertexID;
    std::int32_t reserved;
};

// A spline control point's direction record.
struct API_SplineDir {
    double lenPrev;  // incoming handle length
    double lenNext;  // outgoing handle length
    double dirAng;   // direction angle
};

// Per-edge records stored with a polygon and read back unchanged.
struct API_EdgeSide {
    double angle;
    std::int32_t kind;
    std::int32_t reserved;
};
static_assert(sizeof(API_EdgeSide) == 16);
struct API_EdgeAttr {
    std::int32_t pen;
    std::int32_t flags;
};
static_assert(sizeof(API_EdgeAttr) == 8);

struct API_ElementMemo {
    // polygon (mask bit 0x0001); coordinates and ids count from 1, entry 0 unused
    API_Coord** coords;          // also the control points of a spline (from 0, mask bit 0x0008)
    std::int32_t** pends;        // contour ends: entry 0 = 0, entry c = index of contour c's closing vertex
    API_PolyArc** parcs;
    std::uint32_t** vertexIDs;   // entry 0 holds the highest id
    std::uint32_t** edgeIDs;
    std::uint32_t** contourIDs;
    API_EdgeSide** edgeSides;
    API_EdgeAttr** edgeAttrs;
    // mesh (0x0002 heights, 0x0004 level lines)
    double** meshPolyZ;                    // entry i = height of vertex i
    API_MeshLevelCoord** meshLevelCoords;  // from 0
    std::int32_t** meshLevelEnds;          // running counts, entry 0 = 0
    // spline (0x0008)
    API_SplineDir** bezierDirs;  // one per control point
    // text (0x0010): UTF-8 content, lines joined by LF, and the start offset of each line
    char** textContent;
    std::int32_t** textLineStarts;
    // parameters of placed library parts (0x0020)
    API_AddParType** params;
    // the element ID text (0x0040)
    GS::UniString* elemInfoString;
    void* reserved[8];  // members the host never fills stay null
};
static_assert(std::is_trivially_copyable_v<API_ElementMemo>);

constexpr std::uint64_t APIMemoMask_Polygon = 0x0001;
constexpr std::uint64_t APIMemoMask_MeshPolyZ = 0x0002;
constexpr std::uint64_t APIMemoMask_MeshLevel = 0x0004;
constexpr std::uint64_t APIMemoMask_Spline = 0x0008;
constexpr std::uint64_t APIMemoMask_Text = 0x0010;
constexpr std::uint64_t APIMemoMask_AddPars = 0x0020;
constexpr std::uint64_t APIMemoMask_ElemInfoString = 0x0040;
constexpr std::uint64_t APIMemoMask_Reserved = 0x40000000;  // never filled
constexpr std::uint64_t APIMemoMask_All = 0;                // 0 reads every member

// ---------------------------------------------------------------------------
// Neighbour records, selection, toolbox and other element-typed records

struct API_Neig {
    API_NeigID neigID;
    std::int32_t inIndex;       // element-part index (edge, hotspot number)
    API_Guid guid;
    std::int32_t elemPartType;  // 1: the pick is not on an edge
    std::int32_t elemPartIndex;
    std::int8_t holeSel;
    std::int8_t reserved0[3];
    std::int32_t reserved[3];
};
static_assert(sizeof(API_Neig) == 48, "a neighbour record is 48 bytes");
static_assert(offsetof(API_Neig, guid) == 8 && offsetof(API_Neig, holeSel) == 32);

enum API_SelTypeID : std::int32_t {
    API_SelEmpty = 0,
    API_SelElems = 1,
};

struct API_SelectionInfo {
    API_SelTypeID typeID;
    std::int32_t sel_nElem;          // selected elements
    std::int32_t sel_nElemEdit;      // of them on unlocked layers
    std::int32_t reserved0;
    GSHandle marquee;                // small handle the caller frees (BMKillHandle)
    std::int32_t reserved[4];
};

struct API_ToolBoxItem {
    API_ElemTypeID typeID;
    API_ElemVariationID variationID;
    std::int32_t reserved[4];
};

struct API_ElemSearchPars {
    API_ElemTypeID typeID;
    std::int32_t filterBits;
    API_Coord3D loc;
    API_Guid guid;
    std::int32_t reserved[4];
};

// The parameter owner of 'OPAR': a library index, or an element.
struct API_ParamOwnerType {
    std::int32_t libInd;
    API_ElemTypeID typeID;
    API_ElemVariationID variationID;
    std::int32_t reserved0;
    API_Guid guid;
    std::int32_t reserved[4];
};

// An element reference in a list of shape primitives.
struct API_PrimElemRef {
    API_Guid guid;
    API_ElemTypeID typeID;
    std::int32_t reserved[3];
};

// The record of the host's object-settings dialog.
struct API_ObjectSettingsPars {
    API_ElemTypeID typeID;
    API_ElemVariationID variationID;
    API_Element elemDef;   // the chosen element
    API_Element elemMask;
    API_AddParType** addPars;  // a new handle the caller owns after OK
    char subtypeID[128];       // limit the choice to descendants of this unique ID
    std::int32_t reserved[4];
};

// User data of an element: any size up to 1 MB.
struct API_UserData {
    std::int16_t dataVersion;
    std::int16_t platformSign;  // the add-on uses 0x6D6D
    std::int32_t flags;
    GSHandle dataHdl;
};

constexpr std::size_t API_MaxUserDataSize = 1024 * 1024;

// Element filter bits (ACAPI_Element_Filter, ACAPI_Element_GetElemList).
constexpr std::uint32_t APIFilt_IsEditable = 0x0001;   // on an unlocked layer
constexpr std::uint32_t APIFilt_OnVisLayer = 0x0002;   // on a visible layer
constexpr std::uint32_t APIFilt_OnActFloor = 0x0004;   // on the current story

using API_ToolCmdID = std::int32_t;  // four-character code: 'GRUP', 'PSUS' ...

// ---------------------------------------------------------------------------
// Element calls

// Fills the record of the element header.guid names.
GSErrCode ACAPI_Element_Get(API_Element* element);
// New copies of the memo members the mask selects (0 = all).
GSErrCode ACAPI_Element_GetMemo(const API_Guid& guid, API_ElementMemo* memo, std::uint64_t mask = APIMemoMask_All);
// Creates in the current database; writes back guid, stamp and the filled record.
GSErrCode ACAPI_Element_Create(API_Element* element, API_ElementMemo* memo);
// Marked fields and the memo members memoMask selects replace the element's.
GSErrCode ACAPI_Element_Change(API_Element* element, const API_Element* mask, const API_ElementMemo* memo,
                               std::uint64_t memoMask, bool withDelete);
// Each element takes the marked fields of defElem; with a memo also its
// parameters and information string.
GSErrCode ACAPI_Element_ChangeParameters(const GS::Array<API_Guid>& guids, const API_Element* defElem,
                                         const API_ElementMemo* defMemo, const API_Element* mask);
GSErrCode ACAPI_Element_Delete(const GS::Array<API_Guid>& guids);
// Element guids of a type (0 = all) in the current database, creation order.
GSErrCode ACAPI_Element_GetElemList(API_ElemTypeID type, GS::Array<API_Guid>* guids,
                                    API_ElemVariationID variation = API_VariationGeneric,
                                    std::uint32_t filterBits = 0);
// True when every flag holds; no flag: the element exists in the current database.
bool ACAPI_Element_Filter(const API_Guid& guid, std::uint32_t filterBits,
                          API_ElemVariationID variation = API_VariationGeneric, const API_Guid& reserved = APINULLGuid);
// 'GRUP' groups the listed elements; 'PSUS' toggles group suspension.
GSErrCode ACAPI_Element_Tool(const GS::Array<API_Guid>& guids, API_ToolCmdID cmd, void* par = nullptr);
GSErrCode ACAPI_Element_UnIdToGuid(const API_Guid& databaseId, std::uint32_t unId, API_Guid* guid);
// The unique id of an element in its database (fixtures and old-project conversion).
GSErrCode ACAPI_Element_GuidToUnId(const API_Guid& guid, std::uint32_t* unId);

// Defaults per (type, variation).
GSErrCode ACAPI_Element_GetDefaults(API_Element* element, API_ElementMemo* memo);
GSErrCode ACAPI_Element_ChangeDefaults(API_Element* element, API_ElementMemo* memo, const API_Element* mask);

// Selection.
GSErrCode ACAPI_Selection_Get(API_SelectionInfo* info, GS::Array<API_Neig>* neigs, bool onlyEditable,
                              bool ignorePartialSelection = true, std::int32_t relation = 0);
GSErrCode ACAPI_Element_Select(const GS::Array<API_Neig>& neigs, bool add);
// The handle form: nItems neighbour records in a handle the caller keeps.
GSErrCode ACAPI_Element_Select(API_Neig** neigHdl, std::int32_t nItems, bool add);
GSErrCode ACAPI_Element_DeselectAll();

// User data (floor-plan database only, or the element's own drawing database).
GSErrCode ACAPI_Element_GetUserData(const API_Elem_Head* head, API_UserData* userData, std::uint32_t mask = 0);
GSErrCode ACAPI_Element_SetUserData(const API_Elem_Head* head, const API_UserData* userData);
GSErrCode ACAPI_Element_DeleteUserData(const API_Elem_Head* head);

// Observers: marks an element for change, edit and delete events.
GSErrCode ACAPI_Element_AttachObserver(const API_Guid& guid, std::uint32_t flags = 0);
GSErrCode ACAPI_Element_DetachObserver(const API_Guid& guid);

// Ownership.
GSErrCode ACAPI_DisposeElemMemoHdls(API_ElementMemo* memo);

// ---------------------------------------------------------------------------
// Edits: 'DRAG', 'ELEV', 'MIRR', 'ROTZ', 'RSIZ', 'STRE' (moves like 'DRAG'),
// 'VSTR' (moves like 'ELEV').

struct API_EditPars {
    std::int32_t typeID;  // the edit code
    bool withDelete;      // true moves; false copies (the copies' guids come back in the neigs)
    std::uint8_t reserved0[3];
    API_Coord3D origC;  // rotation and resize centre
    API_Coord3D begC;
    API_Coord3D endC;
    API_Coord3D endC2;
    std::int32_t reserved[4];
};

// Transforms the listed elements; the neigs then hold the guids after the edit.
GSErrCode ACAPI_Element_Edit(GS::Array<API_Neig>* neigs, const API_EditPars& pars);
