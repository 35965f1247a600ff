// Layers and attribute names: creating or updating a layer by name, checking
// that a layer can take new elements (asking the user to show and unlock it),
// a layer's state flags by name, and the framework's static attribute lists.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiAttributes.hpp"
#include "host/api/ApiSave.hpp"

class VF_Location;
class VF_Dialog_Draw;
struct VF_Rect;
struct VF_Color;
namespace DG {
class ListBoxUpdateEventArg;
class UserItemUpdateEventArg;
}  // namespace DG

// A typed view of a filled host attribute record.
class VF_Attribute {
public:
    VF_Attribute();
    explicit VF_Attribute(API_Attribute const& attribute);

    // Creates the layer or updates the existing one of that name (flags and
    // value); its index and record when asked for.
    static GSErrCode CreateLayer(VF_String const& name, short flags, long value, int* index, API_Attribute* record);
    // True when the layer can be used; a hidden or locked layer is shown and
    // unlocked when the user agrees.
    static bool CheckLayer(int index);

    // Previews drawn into dialog items (the user-interface kit defines
    // them). A null rectangle stands for the target's own, moved to (0, 0).
    static void PreviewPen(VF_Dialog_Draw const& target, API_RGBColor const& pen, VF_Rect const* rect);
    static void PreviewFillType(VF_Dialog_Draw const& target, unsigned char const* pattern, VF_Color const& frame,
                                VF_Color const& fore, VF_Color const& back, VF_Rect const* rect);
    // The host's error, with nothing drawn, when the definition cannot be read.
    static GSErrCode PreviewLineType(VF_Dialog_Draw const& target, API_LinetypeType const& lineType,
                                     VF_Color const& colour, VF_Rect const* rect);
    static void DlgPenPreview(DG::ListBoxUpdateEventArg const& arg, API_RGBColor const& pen, VF_Rect const* rect);
    static void DlgPenPreview(DG::UserItemUpdateEventArg const& arg, API_RGBColor const& pen, VF_Rect const* rect);
    static void DlgFillTypePreview(DG::ListBoxUpdateEventArg const& arg, API_FilltypeType const& fill,
                                   VF_Rect const* rect);
    static GSErrCode DlgLineTypePreview(DG::ListBoxUpdateEventArg const& arg, API_LinetypeType const& lineType,
                                        VF_Rect const* rect);

    // The attribute's name: the empty text for an index below 1.
    VF_String GetHeaderName() const;

    API_Attribute attribute;
};

// Four flags of a layer: hidden (0x0001), locked (0x0002), 0x0004 and 0x0010.
class VF_LayerState {
public:
    VF_LayerState();
    VF_LayerState GetFromName(VF_String const& name);
    void SetFromName(VF_String const& name);

    bool hidden;
    bool locked;
    bool flag4;
    bool flag10;
};

// Attribute lists kept for the add-on's lifetime; no operation of the
// framework fills the pen, fill and layer lists.
struct VF_Pens {
    static VF_List<API_PenType> fPens;
};
struct VF_Hatches {
    static VF_List<API_FilltypeType> fHatches;
};
struct VF_Layers {
    static VF_List<API_LayerType> fLayers;
};

// Saves the project into a file through the host's save command. Kinds 1 to 4
// pass the option block of that kind with the command; kind 0 passes none.
class VF_DoSaveAC {
public:
    // Size of one format option block; the add-on only ever saves with kind 0.
    static constexpr int OptionBlockSize = 64;

    VF_DoSaveAC();
    ~VF_DoSaveAC();
    VF_DoSaveAC(VF_DoSaveAC const&) = delete;
    VF_DoSaveAC& operator=(VF_DoSaveAC const&) = delete;

    GSErrCode Save(API_FTypeID const& type, VF_Location const& location);

    short kind;
    char options[4][OptionBlockSize];
};
