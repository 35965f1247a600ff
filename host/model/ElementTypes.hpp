// What the host knows about each element type: its display name, its neig
// kind, where it may live, and which memo members and record parts it has.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/types/ApiElements.hpp"
#include "host/gsroot/UniString.hpp"

namespace HostModel {

enum class Polygon { None, Closed, Open };  // polylines may be open

struct TypeInfo {
    const char* name = nullptr;  // null: the host does not support the type
    bool model = false;          // a model element of the floor plan (shown in 3D)
    bool has3D = false;          // can carry a body and take part in solid links
    Polygon polygon = Polygon::None;
    bool params = false;         // parameters in the memo (placed library parts)
    bool libIndex = false;       // a library index in the record
};

namespace TypeTables {
// By type number; entry 0 is an unknown type's. Both are constants (no
// initialization at run time): making an element asks for them several times.
extern const std::array<TypeInfo, API_ElemType_Last + 1> kInfo;
extern const std::array<std::uint16_t, API_ElemType_Last + 1> kRecordBytes;
inline bool Known(API_ElemTypeID type) { return static_cast<std::uint32_t>(type) <= API_ElemType_Last; }
}  // namespace TypeTables

// The bytes of an element record its type's own part reaches (the header
// included); the whole record for types without a part of their own.
inline std::size_t RecordBytesOf(API_ElemTypeID type)
{
    return TypeTables::kRecordBytes[TypeTables::Known(type) ? type : 0];
}

// Types 1 ... API_ElemType_Last; unknown numbers give an empty info.
inline const TypeInfo& InfoOf(API_ElemTypeID type) { return TypeTables::kInfo[TypeTables::Known(type) ? type : 0]; }
inline bool Supported(API_ElemTypeID type) { return InfoOf(type).name != nullptr; }

// The element-type to neig table: false for types without a neig.
bool TypeToNeig(API_ElemTypeID type, API_NeigID& kind, std::int32_t& inIndex);
// The reverse ('NTOE'); false for a kind the table lacks.
bool NeigToType(API_NeigID kind, API_ElemTypeID& type);
// Display name for 'GETN'; a generic name for types without support.
GS::UniString TypeName(API_ElemTypeID type);

// The polygon counts of a record, or null for types without a polygon.
API_Polygon* PolyOf(API_Element& element);
const API_Polygon* PolyOf(const API_Element& element);

}  // namespace HostModel
