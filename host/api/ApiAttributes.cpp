// The attribute calls of the host interface over the project's tables.
#include "host/types/ApiAttributes.hpp"

#include <algorithm>
#include <cstring>

#include "host/types/ApiEnter.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/library/StandIn.hpp"
#include "host/model/ElementOps.hpp"
#include "host/model/Project.hpp"
#include "host/model/Undo.hpp"

using namespace HostModel;
using HostApi::Done;

namespace HostModel {
// Test switch: refuse layer-flag changes (the host's own refusal of a layer switch).
bool gRefuseLayerFlagChanges = false;
}  // namespace HostModel

namespace {

// Parts read the profiles their parameters name from the project's table.
bool ProfileExtension(std::int32_t index, std::vector<char>& extension)
{
    const AttrRec* rec = TheProject().attributes.Get(API_AttrType_Profile, index);
    // On false the caller's extension is left as it was. The flag decides, not the length: a
    // profile stored with an empty extension still returns true.
    if (rec == nullptr || rec->deleted || !rec->hasProfileExtension)
        return false;
    extension = rec->profileExtension;
    return true;
}

// The comma expression runs SetProfileSource while static objects are initialised, and the
// constant exists only to carry that call. It is never read, hence the attribute.
[[maybe_unused]] const bool kProfileSourceSet = (HostStandIn::SetProfileSource(ProfileExtension), true);

// Guards the calls that take an attribute type before they touch the tables.
// ACAPI_Attribute_GetDef uses a narrower test of its own, as it serves two types only.
bool KnownType(API_AttrTypeID t)
{
    switch (t) {
    case API_AttrType_Pen:
    case API_AttrType_Layer:
    case API_AttrType_Linetype:
    case API_AttrType_Filltype:
    case API_AttrType_Material:
    case API_AttrType_Profile:
    case API_AttrType_Font:
    case API_AttrType_BuildingMaterial: return true;
    default: return false;
    }
}

// The name the caller gave: the UTF-16 name when given, else the C name in the
// application encoding (the field is cut at its size).
std::u16string NameOf(const API_Attr_Head& head)
{
    // A UTF-16 string that is given but empty yields an empty name; the C name is not tried as a
    // fallback.
    if (head.uniStringNamePtr != nullptr)
        return head.uniStringNamePtr->ToUTF16();
    // One byte longer than the field and zeroed, so a name that fills the field without a
    // terminator still ends.
    char name[sizeof head.name + 1] = {};
    std::memcpy(name, head.name, sizeof head.name);
    return GS::UniString(name).ToUTF16();
}

// Hands a stored record to the caller with its name in both forms: in full through the caller's
// UTF-16 string if there is one, and cut to the field as a C name.
void FillOut(const AttrRec& rec, API_Attribute& out)
{
    // The caller's string pointer is saved first because the assignment overwrites the whole
    // struct with the stored one, where that pointer is null.
    GS::UniString* uni = out.header.uniStringNamePtr;
    out = rec.attr;
    const GS::UniString name = GS::UniString::FromUTF16(rec.name);
    const std::string c = name.ToCStr(GS::CC_Default);
    CHTruncate(c.c_str(), out.header.name, sizeof out.header.name);
    out.header.uniStringNamePtr = uni;
    if (uni != nullptr)
        *uni = name;
}

// Called before the table changes, in creating, modifying and deleting alike. While a fixture is
// active no undo note is made.
void NoteAttributeChange()
{
    if (!FixtureActive())
        Undo::NoteAttributes();
}

// Copies the contents of the handles into the record, and the caller keeps the handles. A null
// defs or a null handle leaves the stored list as it is, so modifying a line type without
// definitions keeps its dashes.
void StoreDefs(AttrRec& rec, const API_AttributeDef* defs)
{
    if (defs == nullptr)
        return;
    auto take = [](auto** h, auto& vec) {
        using T = std::remove_reference_t<decltype(**h)>;
        if (h == nullptr)
            return;
        // The handle's size is in bytes and the division drops an incomplete last item: 20 bytes
        // of 8-byte items give 2. A size of zero or less gives an empty list.
        const GSSize n = BMGetHandleSize(reinterpret_cast<GSHandle>(h));
        vec.assign(*h, *h + (n > 0 ? static_cast<std::size_t>(n) / sizeof(T) : 0));
    };
    take(defs->ltype_dashItems, rec.dashItems);
    take(defs->ltype_lineItems, rec.lineItems);
    if (defs->profile_extension != nullptr) {
        const GSSize n = BMGetHandleSize(defs->profile_extension);
        rec.profileExtension.assign(*defs->profile_extension, *defs->profile_extension + (n > 0 ? n : 0));
        // Set even if the handle held no bytes, which keeps an empty extension distinct from none.
        rec.hasProfileExtension = true;
    }
}

}  // namespace

// Finds the attribute by index, or by name when the index is 0, and overwrites the caller's struct
// with the stored record. On an error the struct is left as it was.
GSErrCode ACAPI_Attribute_Get(API_Attribute* attribute)
{
    const char* name = "ACAPI_Attribute_Get";
    HOSTAPI_ENTER(name, attribute ? std::to_string(attribute->header.typeID) + " " +
                                        std::to_string(attribute->header.index)
                                  : "null");
    if (attribute == nullptr || !KnownType(attribute->header.typeID))
        return Done(name, APIERR_BADPARS);
    const Attributes& attrs = TheProject().attributes;
    API_AttributeIndex index = attribute->header.index;
    // Index 0 belongs to no attribute: here it asks for a search by name, and from FindByName it
    // means that nothing matched.
    if (index == 0) {
        const std::u16string wanted = NameOf(attribute->header);
        if (wanted.empty())
            return Done(name, APIERR_BADNAME);
        index = attrs.FindByName(attribute->header.typeID, wanted);
        if (index == 0)
            return Done(name, APIERR_BADNAME);
    }
    const AttrRec* rec = attrs.Get(attribute->header.typeID, index);
    if (rec == nullptr)
        return Done(name, APIERR_BADINDEX);
    // Deleted attributes stay in the table under their index with a mark, so they can be told from
    // an index that was never used.
    if (rec->deleted)
        return Done(name, APIERR_DELETED);
    FillOut(*rec, *attribute);
    return Done(name, NoError);
}

GSErrCode ACAPI_Attribute_GetNum(API_AttrTypeID type, API_AttributeIndex* count)
{
    const char* name = "ACAPI_Attribute_GetNum";
    HOSTAPI_ENTER(name, std::to_string(type));
    if (count == nullptr || !KnownType(type))
        return Done(name, APIERR_BADPARS);
    *count = TheProject().attributes.Count(type);
    return Done(name, NoError);
}

// Checks the type and the name first and changes the table only after that, so a refused call
// leaves neither an undo note nor a new record.
GSErrCode ACAPI_Attribute_Create(API_Attribute* attribute, API_AttributeDef* defs)
{
    const char* name = "ACAPI_Attribute_Create";
    HOSTAPI_ENTER(name, attribute ? std::to_string(attribute->header.typeID) : "null");
    if (attribute == nullptr || !KnownType(attribute->header.typeID))
        return Done(name, APIERR_BADPARS);
    const std::u16string attrName = NameOf(attribute->header);
    // The length counts UTF-16 units, so a character outside the basic plane counts as two.
    if (attrName.empty() || attrName.size() > 255)
        return Done(name, APIERR_BADNAME);
    Attributes& attrs = TheProject().attributes;
    if (API_AttributeIndex existing = attrs.FindByName(attribute->header.typeID, attrName)) {
        // The caller gets the index of the attribute that holds the name along with the error, and
        // can go on with that one.
        attribute->header.index = existing;
        return Done(name, APIERR_ATTREXIST);
    }
    NoteAttributeChange();
    AttrRec rec;
    rec.attr = *attribute;
    // The string belongs to the caller and may be gone after the call, so the table must not keep
    // its address. The name lives in rec.name alone, and the C field is cleared so that no second
    // copy can disagree with it.
    rec.attr.header.uniStringNamePtr = nullptr;
    std::memset(rec.attr.header.name, 0, sizeof rec.attr.header.name);
    rec.name = attrName;
    StoreDefs(rec, defs);
    const API_AttributeIndex index = attrs.Add(attribute->header.typeID, std::move(rec));
    // Reads the new record back from the table, because the local one has been moved from.
    FillOut(*attrs.Get(attribute->header.typeID, index), *attribute);
    return Done(name, NoError);
}

// Replaces the whole stored struct, not just the fields that differ, so callers should start from
// the result of ACAPI_Attribute_Get. The attribute is found by index alone; the name is taken as
// the new name.
GSErrCode ACAPI_Attribute_Modify(API_Attribute* attribute, API_AttributeDef* defs)
{
    const char* name = "ACAPI_Attribute_Modify";
    HOSTAPI_ENTER(name, attribute ? std::to_string(attribute->header.typeID) + " " +
                                        std::to_string(attribute->header.index)
                                  : "null");
    if (attribute == nullptr || !KnownType(attribute->header.typeID))
        return Done(name, APIERR_BADPARS);
    Attributes& attrs = TheProject().attributes;
    AttrRec* rec = attrs.Get(attribute->header.typeID, attribute->header.index);
    if (rec == nullptr)
        return Done(name, APIERR_BADINDEX);
    if (rec->deleted)
        return Done(name, APIERR_DELETED);
    // The switch bites only if the flags really differ; renaming a layer with its flags unchanged
    // still goes through.
    if (attribute->header.typeID == API_AttrType_Layer && gRefuseLayerFlagChanges &&
        attribute->header.flags != rec->attr.header.flags)
        return Done(name, APIERR_REFUSEDCMD);
    std::u16string newName = NameOf(attribute->header);
    // An empty name means that the attribute keeps the one it has.
    if (newName.empty())
        newName = rec->name;
    if (newName.size() > 255)
        return Done(name, APIERR_BADNAME);
    const API_AttributeIndex other = attrs.FindByName(attribute->header.typeID, newName);
    // An unchanged name finds the attribute itself, which is no conflict; only a hit with another
    // index is.
    if (other != 0 && other != attribute->header.index)
        return Done(name, APIERR_ATTREXIST);
    NoteAttributeChange();
    // The record is fetched again after the undo note, so the writes below do not rely on a
    // pointer taken before it.
    rec = attrs.Get(attribute->header.typeID, attribute->header.index);
    rec->attr = *attribute;
    rec->attr.header.uniStringNamePtr = nullptr;
    std::memset(rec->attr.header.name, 0, sizeof rec->attr.header.name);
    rec->name = newName;
    StoreDefs(*rec, defs);
    FillOut(*rec, *attribute);
    return Done(name, NoError);
}

namespace {

// Shared by the single and the multiple delete. The attribute is only marked as deleted and keeps
// its place, so the indices of the others do not shift.
GSErrCode DeleteOne(API_AttrTypeID type, API_AttributeIndex index)
{
    Project& p = TheProject();
    AttrRec* rec = p.attributes.Get(type, index);
    if (rec == nullptr)
        return APIERR_BADINDEX;
    if (rec->deleted)
        return APIERR_DELETED;
    // Layer 1 has to stay, since it takes over the elements of every layer that is deleted.
    if (type == API_AttrType_Layer && index == 1)
        return APIERR_REFUSEDPAR;
    NoteAttributeChange();
    p.attributes.Get(type, index)->deleted = true;
    if (type == API_AttrType_Layer) {
        // the elements of a deleted layer move to layer 1
        for (auto&& [order, el] : p.elements) {
            if (el.elem.header.layer != index)
                continue;
            // The change is noted while the element still has its old layer; the record is then
            // looked up by guid for writing.
            NoteElementChange(el.elem.header.guid);
            ElementRec* live = p.Find(el.elem.header.guid);
            live->elem.header.layer = 1;
            live->elem.header.modiStamp = p.NextStamp();
        }
    }
    return NoError;
}

}  // namespace

GSErrCode ACAPI_Attribute_Delete(const API_Attr_Head& head)
{
    const char* name = "ACAPI_Attribute_Delete";
    HOSTAPI_ENTER(name, std::to_string(head.typeID) + " " + std::to_string(head.index));
    if (!KnownType(head.typeID))
        return Done(name, APIERR_BADPARS);
    return Done(name, DeleteOne(head.typeID, head.index));
}

// One failure does not stop the rest, and the first error is the one returned. For material
// indices 5, 5, 7 that all exist, the second 5 gives APIERR_DELETED, 7 is still deleted, and the
// call returns APIERR_DELETED.
GSErrCode ACAPI_Attribute_DeleteMore(API_AttrTypeID type, const GS::Array<API_AttributeIndex>& indices)
{
    const char* name = "ACAPI_Attribute_DeleteMore";
    HOSTAPI_ENTER(name, std::to_string(type) + " " + std::to_string(indices.GetSize()));
    if (!KnownType(type))
        return Done(name, APIERR_BADPARS);
    GSErrCode first = NoError;
    for (API_AttributeIndex i : indices) {
        const GSErrCode err = DeleteOne(type, i);
        if (err != NoError && first == NoError)
            first = err;
    }
    return Done(name, first);
}

// Turns a memory block of indices into an array and passes it on; of the head only the type is
// used. A null block gives an empty list, which deletes nothing and succeeds for a known type.
GSErrCode ACAPI_Attribute_DeleteMore(const API_Attr_Head& head, const std::int32_t* indexBlock)
{
    GS::Array<API_AttributeIndex> indices;
    if (indexBlock != nullptr) {
        // No count is passed, so it is worked out from the block's size: 12 bytes hold 3 indices.
        // The block must therefore be one whose size BMGetPtrSize can tell.
        const GSSize size = BMGetPtrSize(reinterpret_cast<GSPtr>(const_cast<std::int32_t*>(indexBlock)));
        for (GSSize i = 0; i < size / 4; ++i)
            indices.Push(indexBlock[i]);
    }
    return ACAPI_Attribute_DeleteMore(head.typeID, indices);
}

// Copies the stored definitions into new handles that then belong to the caller, who frees them
// with ACAPI_DisposeAttrDefsHdls. A profile sets only the extension field and a line type only the
// two item lists.
GSErrCode ACAPI_Attribute_GetDef(API_AttrTypeID type, API_AttributeIndex index, API_AttributeDef* defs)
{
    const char* name = "ACAPI_Attribute_GetDef";
    HOSTAPI_ENTER(name, std::to_string(type) + " " + std::to_string(index));
    if (defs == nullptr || (type != API_AttrType_Linetype && type != API_AttrType_Profile))
        return Done(name, APIERR_BADPARS);
    const AttrRec* rec = TheProject().attributes.Get(type, index);
    if (rec == nullptr)
        return Done(name, APIERR_BADINDEX);
    if (rec->deleted)
        return Done(name, APIERR_DELETED);
    // An empty list counts as success and gives a null handle, so false can only mean that memory
    // ran out.
    auto give = [](const auto& vec, auto**& out) -> bool {
        using T = typename std::remove_reference_t<decltype(vec)>::value_type;
        out = nullptr;
        if (vec.empty())
            return true;
        GSHandle h = BMAllocateHandle(static_cast<GSSize>(vec.size() * sizeof(T)), ALLCLEAR, 0);
        if (h == nullptr)
            return false;
        std::memcpy(*h, vec.data(), vec.size() * sizeof(T));
        out = reinterpret_cast<T**>(h);
        return true;
    };
    if (type == API_AttrType_Profile) {
        if (!rec->hasProfileExtension)
            return Done(name, APIERR_BADID);
        defs->profile_extension = BMAllocateHandle(static_cast<GSSize>(rec->profileExtension.size()), ALLCLEAR, 0);
        if (defs->profile_extension == nullptr)
            return Done(name, APIERR_MEMFULL);
        if (!rec->profileExtension.empty())
            std::memcpy(*defs->profile_extension, rec->profileExtension.data(), rec->profileExtension.size());
        return Done(name, NoError);
    }
    if (!give(rec->dashItems, defs->ltype_dashItems) || !give(rec->lineItems, defs->ltype_lineItems)) {
        ACAPI_DisposeAttrDefsHdls(defs);
        return Done(name, APIERR_MEMFULL);
    }
    return Done(name, NoError);
}

// The fields are set to null after the handles are freed, so the struct keeps no address of
// released memory. A null defs is accepted as nothing to do.
GSErrCode ACAPI_DisposeAttrDefsHdls(API_AttributeDef* defs)
{
    if (defs == nullptr)
        return NoError;
    BMKillHandle(reinterpret_cast<GSHandle>(defs->ltype_dashItems));
    BMKillHandle(reinterpret_cast<GSHandle>(defs->ltype_lineItems));
    BMKillHandle(defs->profile_extension);
    defs->ltype_dashItems = nullptr;
    defs->ltype_lineItems = nullptr;
    defs->profile_extension = nullptr;
    return NoError;
}
