// The host's current selection as lists of headers and full element records,
// with filters by element type and library part, and selecting lists of
// elements in the host.
#pragma once

#include "framework/core/VF_List.hpp"
#include "host/types/ApiElements.hpp"

struct API_PictureHandle;
struct API_3DWindowInfo;
struct API_3DProjectionInfo;
struct API_RendEffects;
struct API_RendImage;
struct API_3DStyle;
enum API_FTypeID : std::int32_t;

class VF_Selection {
public:
    // Renders the 3D view into a picture of file type 22 to 26 with the given
    // settings (each optional), putting every setting and the current window
    // back whatever happens; with `addMime` the older-form MIME text goes in front.
    static bool GetPhotorenderingImage(API_PictureHandle& picture, API_FTypeID type, API_3DWindowInfo* window,
                                       API_3DProjectionInfo* projection, API_RendEffects* effects,
                                       API_RendImage* image, API_3DStyle* style, bool addMime);

    // Appends the selected elements that pass the filters (type 0: every
    // type; libIndex above 0: only windows, doors, objects and lamps of that
    // part); true also for an empty selection, false when the host refuses
    // the window, the selection or one of its elements.
    bool GetSelected(bool reset, API_ElemTypeID const& type, bool editableOnly, bool planFrom3D, long libIndex);
    // In section, elevation and interior-elevation windows, the model
    // elements behind the selected section elements.
    bool Get2DSelected(bool reset, API_ElemTypeID const& type, bool editableOnly, long libIndex);

    static bool GetSelected(VF_List<API_Elem_Head>& heads, bool reset, API_ElemTypeID const& type, bool editableOnly,
                            bool planFrom3D, long libIndex);
    static bool GetSelected(VF_List<API_Element>& elements, bool reset, API_ElemTypeID const& type, bool editableOnly,
                            bool planFrom3D, long libIndex);
    // -1 when the selection cannot be read.
    static long GetNSelected(bool reset, API_ElemTypeID const& type, bool editableOnly, bool planFrom3D,
                             long libIndex);

    static bool Select(VF_List<API_Element>& elements, bool add);
    static bool Select(VF_List<API_Elem_Head>& heads, bool add);
    static bool SelectPriv(API_Elem_Head const& head, bool add);

    // A new handle of neighbour records (the caller frees it); headers
    // without a neighbour kind are left out.
    static bool ToNeigsPriv(VF_List<API_Neig>& neigs, API_Neig*** handle);
    static bool ToNeigsPriv(VF_List<API_Element>& elements, API_Neig*** handle);
    static bool ToNeigsPriv(VF_List<API_Elem_Head>& heads, API_Neig*** handle);

    VF_List<API_Elem_Head> headers;
    VF_List<API_Element> elements;

private:
    void Append(API_Element const& element);
};
