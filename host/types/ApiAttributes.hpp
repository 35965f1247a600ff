// Attributes of the project: pens, layers, line types, fills, materials,
// profiles, fonts and building materials. Indices count from 1 per type.
#pragma once

#include <cstdint>

#include "host/types/ApiBase.hpp"
#include "host/types/ApiErrors.hpp"
#include "host/gsroot/Array.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/UniString.hpp"

enum API_AttrTypeID : std::int32_t {
    API_AttrType_None = 0,
    API_AttrType_Pen = 1,
    API_AttrType_Layer = 2,
    API_AttrType_Linetype = 3,
    API_AttrType_Filltype = 4,
    API_AttrType_Material = 6,
    API_AttrType_Profile = 9,
    API_AttrType_Font = 10,
    API_AttrType_BuildingMaterial = 11,
};

using API_AttributeIndex = std::int32_t;

// Layer flags (header flags of a layer).
constexpr std::int32_t APILay_Hidden = 0x0001;
constexpr std::int32_t APILay_Locked = 0x0002;
// Line-type flag (header flags of a line type).
constexpr std::int32_t APILine_ScaleIndependent = 0x0002;

struct API_Attr_Head {
    API_AttrTypeID typeID;
    API_AttributeIndex index;
    std::int32_t flags;
    std::int32_t reserved0;
    char name[256];                    // C text in the application encoding
    GS::UniString* uniStringNamePtr;   // optional; wins over name when given
    std::int32_t reserved[4];
};

struct API_RGBColor {
    double f_red;  // 0 ... 1
    double f_green;
    double f_blue;
};

struct API_PenType {
    API_Attr_Head head;
    API_RGBColor rgb;
    double width;
};

struct API_LayerType {
    API_Attr_Head head;
    std::int32_t value;  // the 32-bit value right after the header
    std::int32_t reserved[3];
};

enum API_LtypTypeID : std::int32_t {
    API_LtypSolid = 0,
    API_LtypDashed = 1,
    API_LtypSymbol = 2,
};

struct API_LinetypeType {
    API_Attr_Head head;
    double defineScale;
    double period;
    double height;
    API_LtypTypeID type;
    std::int32_t nItems;
};

struct API_FilltypeType {
    API_Attr_Head head;
    std::int32_t kind;  // kind code
    std::int32_t reserved0;
    std::uint8_t bitPat[8];
    double hatchAngle;
    double hatchSpacing;  // line fills: distance between the fill lines (0: the host's default)
};

struct API_MaterialType {
    API_Attr_Head head;
    API_RGBColor surfaceRGB;
    std::int32_t fillInd;
    std::int32_t reserved0;
};

struct API_ProfileType {
    API_Attr_Head head;
    std::int32_t reserved[8];
};

struct API_FontType {
    API_Attr_Head head;
    std::int32_t kind;
    std::int32_t reserved0;
};

struct API_BuildingMaterialType {
    API_Attr_Head head;
    std::int32_t cutFill;
    std::int32_t cutMaterial;
    std::int32_t reserved[4];
};

union API_Attribute {
    API_Attr_Head header;
    API_PenType pen;
    API_LayerType layer;
    API_LinetypeType linetype;
    API_FilltypeType filltype;
    API_MaterialType material;
    API_ProfileType profile;
    API_FontType font;
    API_BuildingMaterialType buildingMaterial;
    char raw[512];
};
static_assert(sizeof(API_Attribute) == 512);

// Definitions of a line type: dash items or symbol items.
struct API_DashItems {
    double dash;
    double gap;
};

enum API_LtypItemID : std::int32_t {
    API_LtypItem_Separator = 1,
    API_LtypItem_CenterDot = 2,
    API_LtypItem_CenterLine = 3,
    API_LtypItem_Dot = 4,
    API_LtypItem_RightAngle = 5,
    API_LtypItem_Parallel = 6,
    API_LtypItem_Line = 7,
    API_LtypItem_Circle = 8,
    API_LtypItem_Arc = 9,
};

struct API_LineItems {
    API_LtypItemID itemType;
    std::int32_t reserved0;
    double itemCenterOffs;  // position
    double itemLength;
    API_Coord itemBegPos;   // begin point, or the centre of circles and arcs
    API_Coord itemEndPos;
    double itemRadius;
    double itemBegAngle;
    double itemEndAngle;
};

struct API_AttributeDef {
    API_DashItems** ltype_dashItems;
    API_LineItems** ltype_lineItems;
    GSHandle profile_extension;  // a profile's vector-image extension, when it has one
    void* reserved[4];
};

// By index, or by name when the index is 0 (exact UTF-16 comparison).
GSErrCode ACAPI_Attribute_Get(API_Attribute* attribute);
GSErrCode ACAPI_Attribute_GetNum(API_AttrTypeID type, API_AttributeIndex* count);
// Takes the next free index; an existing name answers APIERR_ATTREXIST with
// that attribute's index in the record.
GSErrCode ACAPI_Attribute_Create(API_Attribute* attribute, API_AttributeDef* defs);
GSErrCode ACAPI_Attribute_Modify(API_Attribute* attribute, API_AttributeDef* defs);
GSErrCode ACAPI_Attribute_Delete(const API_Attr_Head& head);
// Deletes the attributes of the header's type whose indices the pointer block
// holds (BMAllocatePtr; its byte size / 4 indices).
GSErrCode ACAPI_Attribute_DeleteMore(const API_Attr_Head& head, const std::int32_t* indexBlock);
GSErrCode ACAPI_Attribute_DeleteMore(API_AttrTypeID type, const GS::Array<API_AttributeIndex>& indices);
GSErrCode ACAPI_Attribute_GetDef(API_AttrTypeID type, API_AttributeIndex index, API_AttributeDef* defs);
GSErrCode ACAPI_DisposeAttrDefsHdls(API_AttributeDef* defs);
