/*
 * Reads and changes the flag word of layers through the host's attribute calls. The operators
 * layer is found by its name and made when the project lacks it; other layers are reached by
 * attribute index. To work on elements of closed layers, SetVisibleUnlock saves each layer's flags
 * in a list and opens the layer, and SetState with that list puts the flags back afterwards.
 */
#include "addon/1_vocabulary/Layer.hpp"

#include <cstring>

#include "host/types/ApiAttributes.hpp"

Layer gLayer;

namespace {

constexpr std::int32_t kHidden = 0x0001;
constexpr std::int32_t kLocked = 0x0002;
constexpr std::int32_t kFlag4 = 0x0004;
constexpr std::int32_t kFlag10 = 0x0010;
constexpr std::int32_t kStateBits = kHidden | kLocked | kFlag4 | kFlag10;

bool ReadLayer(short index, API_Attribute& attr)
{
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = API_AttrType_Layer;
    attr.header.index = index;
    return ACAPI_Attribute_Get(&attr) == NoError;
}

GSErrCode ReadOperatorsLayerCode(API_Attribute& attr)
{
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = API_AttrType_Layer;
    // The copy stops one short of the buffer, so the zero from memset always ends the name.
    std::strncpy(attr.header.name, kOperatorsLayerName, sizeof attr.header.name - 1);
    return ACAPI_Attribute_Get(&attr);
}

bool ReadOperatorsLayer(API_Attribute& attr) { return ReadOperatorsLayerCode(attr) == NoError; }

VF_LayerState StateOf(std::int32_t flags)
{
    VF_LayerState s;
    s.hidden = (flags & kHidden) != 0;
    s.locked = (flags & kLocked) != 0;
    s.flag4 = (flags & kFlag4) != 0;
    s.flag10 = (flags & kFlag10) != 0;
    return s;
}

// The reverse of StateOf for the four state bits.
std::int32_t BitsOf(VF_LayerState const& s)
{
    return (s.hidden ? kHidden : 0) | (s.locked ? kLocked : 0) | (s.flag4 ? kFlag4 : 0) | (s.flag10 ? kFlag10 : 0);
}

// The four state bits change; any other bit of the layer stays as it is.
// A layer already in the wanted state is not written: the state is asked for
// after every user action, and each write is an attribute change the host
// keeps for undo.
bool WriteWord(API_Attribute& attr, std::int32_t flags)
{
    if (attr.header.flags == flags)
        return true;
    attr.header.flags = flags;
    return ACAPI_Attribute_Modify(&attr, nullptr) == NoError;
}

bool WriteBits(API_Attribute& attr, VF_LayerState const& s)
{
    // With flags 0x0103 and only `locked` wanted, the state bits are cleared to 0x0100 and the
    // result is 0x0102.
    return WriteWord(attr, (attr.header.flags & ~kStateBits) | BitsOf(s));
}

// Saves a layer once and then opens it. For two elements on a layer with flags 3, the first saves
// 3 and writes 0; the second finds the entry and returns. Saving again would record the opened
// state and lose the 3.
void SaveAndOpen(std::int32_t layer, VF_List<LayerState>& states)
{
    for (long i = 0; i < states.GetCount(); ++i)
        if (states[i].index == layer)
            return;
    API_Attribute attr;
    if (!ReadLayer(static_cast<short>(layer), attr))
        return;
    const VF_LayerState s = StateOf(attr.header.flags);
    LayerState saved{static_cast<short>(layer), s.hidden, s.locked, s.flag4, s.flag10, attr.header.flags};
    // Zero clears the whole word, not just the four state bits, which is why the entry also keeps
    // the full flags.
    WriteWord(attr, 0);
    states.AddData(saved, -1);
}

}  // namespace

Layer::Layer() = default;
Layer::~Layer() = default;

int Layer::CreateAll()
{
    return VF_Attribute::CreateLayer(VF_String(kOperatorsLayerName, VF_String::EncPlatform), kOperatorsLayerFlags, 0,
                                     nullptr, nullptr);
}

// Answers the attribute index of the operators layer, creating it if needed; every other case,
// failures included, falls back to layer 1.
short Layer::GetIdx(short listIndex)
{
    if (listIndex != 0)
        return 1;
    API_Attribute attr;
    const GSErrCode read = ReadOperatorsLayerCode(attr);
    if (read == NoError)
        return static_cast<short>(attr.header.index);
    // Only a layer the project does not hold is made: a refused read is no
    // missing layer, and making it again would give the existing layer its
    // creation flags back.
    if (read != APIERR_BADNAME)
        return 1;
    int index = 0;
    if (VF_Attribute::CreateLayer(VF_String(kOperatorsLayerName, VF_String::EncPlatform), kOperatorsLayerFlags, 0,
                                  &index, nullptr) != NoError ||
        index < 1)
        return 1;
    return static_cast<short>(index);
}

// A null pointer counts as false, so that flag is cleared rather than left alone. The answer is
// the state before the change, or a default one for a list index other than 0.
VF_LayerState Layer::SetState(int listIndex, bool* hidden, bool* locked, bool* flag4, bool* flag10)
{
    VF_LayerState before;
    if (listIndex != 0)
        return before;
    GetState(0, before);
    VF_LayerState wanted;
    wanted.hidden = hidden != nullptr && *hidden;
    wanted.locked = locked != nullptr && *locked;
    wanted.flag4 = flag4 != nullptr && *flag4;
    wanted.flag10 = flag10 != nullptr && *flag10;
    SetState(static_cast<short>(0), wanted);
    return before;
}

bool Layer::SetOperators(const VF_LayerState& wanted, VF_LayerState* before)
{
    API_Attribute attr;
    if (!ReadOperatorsLayer(attr))
        return false;
    // Filled before the write, so the caller has the old state even when the write fails; a failed
    // read leaves it untouched.
    if (before != nullptr)
        *before = StateOf(attr.header.flags);
    return WriteBits(attr, wanted);
}

// Index 0 stands for the operators layer, any other value is a layer's own attribute index.
void Layer::SetState(short index, VF_LayerState& state)
{
    API_Attribute attr;
    const bool read = index == 0 ? ReadOperatorsLayer(attr) : ReadLayer(index, attr);
    if (read)
        WriteBits(attr, state);
}

// A list index other than 0 leaves `state` as the caller passed it; an unreadable layer resets it
// to the default.
void Layer::GetState(short listIndex, VF_LayerState& state)
{
    if (listIndex != 0)
        return;
    API_Attribute attr;
    state = ReadOperatorsLayer(attr) ? StateOf(attr.header.flags) : VF_LayerState();
}

// Restores the full saved words, and passes over a layer that can no longer be read. The list
// itself is not emptied.
void Layer::SetState(VF_List<LayerState>& states)
{
    for (long i = 0; i < states.GetCount(); ++i) {
        API_Attribute attr;
        if (ReadLayer(states[i].index, attr))
            WriteWord(attr, states[i].flags);
    }
}

VF_LayerState Layer::SetVisibleUnlock(short index)
{
    API_Attribute attr;
    if (!ReadLayer(index, attr))
        return VF_LayerState();
    const VF_LayerState before = StateOf(attr.header.flags);
    WriteWord(attr, 0);
    return before;
}

// With `clear` false, new layers join those saved by earlier calls, whose entries keep their first
// flags, so one restore covers them all.
void Layer::SetVisibleUnlock(VF_List<API_Element>& elements, VF_List<LayerState>& states, bool clear)
{
    if (clear)
        states.Reset();
    for (long i = 0; i < elements.GetCount(); ++i)
        SaveAndOpen(elements[i].header.layer, states);
}

void Layer::SetVisibleUnlock(VF_List<API_Elem_Head>& heads, VF_List<LayerState>& states, bool clear)
{
    if (clear)
        states.Reset();
    for (long i = 0; i < heads.GetCount(); ++i)
        SaveAndOpen(heads[i].layer, states);
}
