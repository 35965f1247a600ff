// The add-on's own layers. Only one exists: the operators layer, which holds
// the cut and fill parts that act on the terrain and is normally hidden. The
// class also makes the layers of given elements visible and unlocked for the
// time a command works on them, and puts them back afterwards.
#pragma once

#include <cstdint>

#include "framework/core/VF_Attribute.hpp"
#include "framework/core/VF_List.hpp"
#include "host/types/ApiElements.hpp"

// The operators layer's name and the flags it is created with (hidden, 0x10).
constexpr const char* kOperatorsLayerName = "ZR_Operators";
constexpr short kOperatorsLayerFlags = 17;

// The saved state of one layer. The whole flag word is kept so that a restore
// gives the layer back every bit it had, not only the four the add-on knows.
struct LayerState {
    short index;
    bool hidden;
    bool locked;
    bool flag4;
    bool flag10;
    std::int32_t flags;
};

class Layer {
public:
    Layer();
    ~Layer();

    // Makes sure the operators layer exists with its creation flags; the host's error code.
    int CreateAll();
    // The attribute index of the layer at list index 0 (found by name, created
    // when missing); 1 (no layer of the add-on) for any other list index or
    // when the layer can be neither found nor created.
    short GetIdx(short listIndex);

    // List index 0: the operators layer's state before the call, and the layer
    // takes the given flags (null counts as false). Other indexes: a zero state.
    VF_LayerState SetState(int listIndex, bool* hidden, bool* locked, bool* flag4, bool* flag10);
    // List index 0: the operators layer; otherwise the layer with that attribute index.
    void SetState(short index, VF_LayerState& state);
    // The operators layer takes the four state flags of `wanted`; `before`
    // (when given) takes its state. False when the layer cannot be read or
    // changed.
    bool SetOperators(const VF_LayerState& wanted, VF_LayerState* before = nullptr);
    // List index 0 only: the operators layer's state (all false when it does not exist).
    void GetState(short listIndex, VF_LayerState& state);
    // Gives every saved layer its saved flag word back, in list order.
    void SetState(VF_List<LayerState>& states);

    // The state of the layer with that attribute index (zero when it cannot be
    // read); the layer becomes visible and unlocked (flag word 0).
    VF_LayerState SetVisibleUnlock(short index);
    // The layers of the elements become visible and unlocked; their former
    // states are appended to the list (one entry per layer). A layer that
    // cannot be read is left alone and not listed, so the restore never
    // touches it. With `clear` the list is emptied first.
    void SetVisibleUnlock(VF_List<API_Element>& elements, VF_List<LayerState>& states, bool clear);
    void SetVisibleUnlock(VF_List<API_Elem_Head>& heads, VF_List<LayerState>& states, bool clear);
};

extern Layer gLayer;
