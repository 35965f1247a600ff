// The host-version layer: the only code that knows where the host's records
// keep an element's type and variation and how a few host services are called
// in this host version. Everything else reads and writes type ids, variation
// ids and section parents through these accessors.
#pragma once

#include "host/types/ApiAttributes.hpp"
#include "host/types/ApiElements.hpp"
#include "host/gsroot/Array.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/UniString.hpp"

#include <memory>

class ObjectData;

namespace quendra {

struct ElementHelpers {
    static API_ElemTypeID GetTypeId(API_Element const& e) { return e.header.typeID; }
    static void SetTypeId(API_Element& e, API_ElemTypeID t) { e.header.typeID = t; }
    static API_ElemTypeID GetTypeId(API_Elem_Head const& h) { return h.typeID; }
    static void SetTypeId(API_Elem_Head& h, API_ElemTypeID t) { h.typeID = t; }
    static API_ElemVariationID GetVariationId(API_Element const& e) { return e.header.variationID; }
    static void SetVariationId(API_Element& e, API_ElemVariationID v) { e.header.variationID = v; }
    static API_ElemVariationID GetVariationId(API_Elem_Head const& h) { return h.variationID; }
    static void SetVariationId(API_Elem_Head& h, API_ElemVariationID v) { h.variationID = v; }
    // The type of the model element a section element shows.
    static API_ElemTypeID GetSectTypeId(API_Element const& e) { return e.sectElem.parentType; }
    static void SetSectTypeId(API_Element& e, API_ElemTypeID t) { e.sectElem.parentType = t; }
    static API_ElemTypeID GetTypeId(API_ParamOwnerType const& o) { return o.typeID; }
    static void SetTypeId(API_ParamOwnerType& o, API_ElemTypeID t) { o.typeID = t; }
    static API_ElemTypeID GetTypeId(API_PrimElemRef const& r) { return r.typeID; }
    static void SetTypeId(API_PrimElemRef& r, API_ElemTypeID t) { r.typeID = t; }
};

struct ToolboxHelpers {
    static API_ElemTypeID GetTypeId(API_ToolBoxItem const& t) { return t.typeID; }
    static void SetTypeId(API_ToolBoxItem& t, API_ElemTypeID id) { t.typeID = id; }
    static API_ElemVariationID GetVariationId(API_ToolBoxItem const& t) { return t.variationID; }
    static void SetVariationId(API_ToolBoxItem& t, API_ElemVariationID v) { t.variationID = v; }
};

inline API_ElemTypeID GetObjectSettingsTypeId(API_ObjectSettingsPars const& p) { return p.typeID; }
inline void SetObjectSettingsTypeId(API_ObjectSettingsPars& p, API_ElemTypeID t) { p.typeID = t; }
inline API_ElemVariationID GetObjectSettingsVariationId(API_ObjectSettingsPars const& p) { return p.variationID; }
inline void SetObjectSettingsVariationId(API_ObjectSettingsPars& p, API_ElemVariationID v) { p.variationID = v; }
inline API_ElemTypeID GetSearchTypeId(API_ElemSearchPars const& p) { return p.typeID; }
inline void SetSearchTypeId(API_ElemSearchPars& p, API_ElemTypeID t) { p.typeID = t; }

// The element type of a neig kind; 0 when the host cannot tell.
API_ElemTypeID Neig_To_ElemID(API_NeigID neigID);
// The host's display name of an element type; empty when the host cannot tell.
GS::UniString ElemID_To_Name(API_ElemTypeID typeID);
// The name of a host error code; "???" for any other value.
const char* ErrToString(int err);
// Writes the text to the report window with the alert flag set; a "%" in it
// is written as it stands.
void WriteReport_utf8_Alert(GS::UniString const& text);
// Opens the host's object settings on the library part with that own unique
// ID and answers the user's choice. Throws std::logic_error when the choice is
// cancelled or refused; the only operation of the add-on that throws.
std::shared_ptr<ObjectData> OpenLibpartBroswer(char const* uniqueID, bool samePartOnly);

GSErrCode Attribute_Delete(API_Attr_Head const& head);
// Deletes the attributes of the header's type whose indices the block holds
// (a BMAllocatePtr block; its byte size / 4 indices).
GSErrCode Attribute_DeleteMore(API_Attr_Head const& head, int* indexBlock);

// A host handle of count records of T (API_Elem_Head or API_Guid) that the
// holder owns; status 0 when usable.
template <typename T>
class ACDoublePtrGuidRaii {
public:
    explicit ACDoublePtrGuidRaii(unsigned n)
        : status(0), count(n), handle(reinterpret_cast<T**>(BMAllocateHandle(static_cast<GSSize>(n * sizeof(T)), ALLCLEAR, 0)))
    {
        if (handle == nullptr || n > 0x7FFFFFFFu / sizeof(T)) {
            status = APIERR_MEMFULL;
            count = 0;
        }
    }
    ~ACDoublePtrGuidRaii()
    {
        if (handle != nullptr)
            BMKillHandle(reinterpret_cast<GSHandle>(handle));
    }
    ACDoublePtrGuidRaii(const ACDoublePtrGuidRaii&) = delete;
    ACDoublePtrGuidRaii& operator=(const ACDoublePtrGuidRaii&) = delete;

    // Record i of the holder's handle receives guid i (the handle argument is
    // not used); a header also gets type 0. At most as many records as the
    // array holds guids are filled.
    void fill(T** unused, GS::Array<API_Guid> guids);

    int status;
    unsigned count;
    T** handle;
};

template <>
inline void ACDoublePtrGuidRaii<API_Elem_Head>::fill(API_Elem_Head**, GS::Array<API_Guid> guids)
{
    if (status != 0 || count == 0)
        return;
    for (unsigned i = 0; i < count && i < guids.GetSize(); ++i) {
        (*handle)[i].guid = guids[i];
        ElementHelpers::SetTypeId((*handle)[i], API_ElemType_None);
    }
}

template <>
inline void ACDoublePtrGuidRaii<API_Guid>::fill(API_Guid**, GS::Array<API_Guid> guids)
{
    if (status != 0 || count == 0)
        return;
    for (unsigned i = 0; i < count && i < guids.GetSize(); ++i)
        (*handle)[i] = guids[i];
}

}  // namespace quendra
