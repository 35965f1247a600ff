/*
 * Creates, checks and changes host layers by name or index, reads an attribute's name from its
 * record, and runs the host's save command. Layer work goes through one API_Attribute record: it
 * is zeroed, given the layer type and a name or index, filled by the host, altered and handed back
 * to the host's modify call. A name travels in that record as a pointer to a string owned by the
 * calling function, so the string has to outlive the host calls made with the record.
 */
#include "framework/core/VF_Attribute.hpp"

#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/DG.hpp"

#include <cstring>

VF_List<API_PenType> VF_Pens::fPens;
VF_List<API_FilltypeType> VF_Hatches::fHatches;
VF_List<API_LayerType> VF_Layers::fLayers;

namespace {

const unsigned short kEmptyText[1] = {0};

// The language number is added to the base resource id, so each interface language has its own
// string list and an index must mean the same text in all of them.
GS::UniString FrameworkString(long index)
{
    return VF_ToUniString(VF_Resource_GetString(static_cast<short>(kVF_FrameworkStrings + gVF_Language), index, false));
}

// A layer record named by the text. The Unicode name wins over the C name
// with the host, so a name reads back the same whatever characters it holds;
// the C name (cut to its field, never past it) only goes along.
void NameLayer(API_Attribute& attr, VF_String const& name, GS::UniString& uniName)
{
    // The record keeps the address of uniName, which is why the string comes from the caller and
    // must stay alive until the caller's last host call with attr.
    uniName = VF_ToUniString(name);
    const std::string cName = uniName.ToCStr(GS::CC_Default);
    CHTruncate(cName.c_str(), attr.header.name, sizeof attr.header.name);
    attr.header.uniStringNamePtr = &uniName;
}

// Reads the named layer; false when there is none.
bool GetLayerByName(VF_String const& name, API_Attribute& attr, GS::UniString& uniName)
{
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = API_AttrType_Layer;
    NameLayer(attr, name, uniName);
    return ACAPI_Attribute_Get(&attr) == NoError;
}

}  // namespace

VF_Attribute::VF_Attribute() { std::memset(&attribute, 0, sizeof attribute); }

// This copies the record but not the Unicode name it may point to, so that string must still exist
// when GetHeaderName is called.
VF_Attribute::VF_Attribute(API_Attribute const& attr) : attribute(attr) {}

GSErrCode VF_Attribute::CreateLayer(VF_String const& name, short flags, long value, int* index, API_Attribute* record)
{
    // Both optional outputs are cleared before the host is asked, so after an error the caller
    // finds index 0 and a zeroed record instead of old values.
    if (index != nullptr)
        *index = 0;
    if (record != nullptr)
        std::memset(record, 0, sizeof *record);
    API_Attribute attr;
    std::memset(&attr, 0, sizeof attr);
    GS::UniString uniName;
    attr.header.typeID = API_AttrType_Layer;
    attr.header.flags = flags;
    attr.layer.value = static_cast<std::int32_t>(value);
    NameLayer(attr, name, uniName);
    GSErrCode err = ACAPI_Attribute_Create(&attr, nullptr);
    // Only the name-exists error leads on to Modify; any other error is returned as it came.
    if (err == APIERR_ATTREXIST) {
        // The layer exists: it takes the requested flags and value.
        attr.header.flags = flags;
        attr.layer.value = static_cast<std::int32_t>(value);
        err = ACAPI_Attribute_Modify(&attr, nullptr);
    }
    if (err != NoError)
        return err;
    attr.header.uniStringNamePtr = nullptr;  // points at this function's string
    if (index != nullptr)
        *index = attr.header.index;
    if (record != nullptr)
        *record = attr;
    return NoError;
}

// An unreadable layer gives an alert and false, a layer that is neither hidden nor locked gives
// true at once, and otherwise the result depends on the user's answer and on the host accepting
// the change.
bool VF_Attribute::CheckLayer(int index)
{
    API_Attribute attr;
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = API_AttrType_Layer;
    attr.header.index = index;
    if (ACAPI_Attribute_Get(&attr) != NoError) {
        DGAlert(-1, GS::UniString(), FrameworkString(30), GS::UniString(), FrameworkString(64), GS::UniString(),
                GS::UniString());
        return false;
    }
    if ((attr.header.flags & (APILay_Hidden | APILay_Locked)) == 0)
        return true;
    const short answer = DGAlert(-2, GS::UniString(), FrameworkString(29), GS::UniString(), FrameworkString(9),
                                 FrameworkString(5), GS::UniString());
    // Only the second button refuses; any other answer goes on to change the layer.
    if (answer == 2)
        return false;
    // Both bits are cleared together while the other flags stay as the host reported them.
    attr.header.flags &= ~(APILay_Hidden | APILay_Locked);
    attr.header.uniStringNamePtr = nullptr;
    return ACAPI_Attribute_Modify(&attr, nullptr) == NoError;
}

VF_String VF_Attribute::GetHeaderName() const
{
    const API_Attr_Head& head = attribute.header;
    if (head.index < 1)
        return VF_String(kEmptyText);
    if (head.uniStringNamePtr != nullptr)
        return VF_String(head.uniStringNamePtr->ToUStr());
    // The name field may be filled to its last byte, so the copy is one byte longer and gets its
    // own terminator.
    char name[sizeof head.name + 1];
    std::memcpy(name, head.name, sizeof head.name);
    name[sizeof head.name] = 0;
    return VF_String(name, VF_String::EncPlatform);
}

VF_LayerState::VF_LayerState() : hidden(false), locked(false), flag4(false), flag10(false) {}

// Refills this object and also returns a copy of it. A missing layer leaves all four members
// false, which looks the same as a layer with none of these flags. Flags of 0x0013, for example,
// set hidden, locked and flag10 but not flag4.
VF_LayerState VF_LayerState::GetFromName(VF_String const& name)
{
    hidden = locked = flag4 = flag10 = false;
    API_Attribute attr;
    GS::UniString uniName;
    if (GetLayerByName(name, attr, uniName)) {
        const std::int32_t f = attr.header.flags;
        hidden = (f & 0x0001) != 0;
        locked = (f & 0x0002) != 0;
        flag4 = (f & 0x0004) != 0;
        flag10 = (f & 0x0010) != 0;
    }
    return *this;
}

void VF_LayerState::SetFromName(VF_String const& name)
{
    API_Attribute attr;
    GS::UniString uniName;
    // Reading the layer first fills the record with its present data, so that only the flags
    // differ when it goes back. A name without a layer changes nothing and creates nothing.
    if (!GetLayerByName(name, attr, uniName))
        return;
    // Exactly the four bits of the state; every other flag bit is cleared.
    std::int32_t f = 0;
    if (hidden)
        f |= 0x0001;
    if (locked)
        f |= 0x0002;
    if (flag4)
        f |= 0x0004;
    if (flag10)
        f |= 0x0010;
    // With locked and flag10 set, for example, f is 0x0012 here.
    attr.header.flags = f;
    ACAPI_Attribute_Modify(&attr, nullptr);
}

VF_DoSaveAC::VF_DoSaveAC() : kind(0)
{
    std::memset(options, 0, sizeof options);
}

VF_DoSaveAC::~VF_DoSaveAC()
{
    kind = 0;
    std::memset(options, 0, sizeof options);
}

GSErrCode VF_DoSaveAC::Save(API_FTypeID const& type, VF_Location const& location)
{
    // The parameter block takes a pointer to the location, so this local copy has to live until
    // the host command returns.
    IO::Location file = location;
    API_FileSavePars pars;
    std::memset(&pars, 0, sizeof pars);
    pars.fileTypeID = type;
    pars.file = &file;
    // Kinds count from 1 and the blocks from 0: kind 1 passes options[0] and kind 4 passes
    // options[3]. Any kind outside 1 to 4 passes a null pointer.
    void* formatOptions = (kind >= 1 && kind <= 4) ? options[kind - 1] : nullptr;
    return ACAPI_Automate('SAVE', &pars, formatOptions);
}
