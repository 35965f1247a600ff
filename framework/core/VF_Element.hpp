// The framework's operations on host elements: creation (also from the 3D
// window), the element behind a neighbour record (VF_Neig builds the record
// from a header), information strings, lengths, change masks and merges,
// toolbox defaults and deep copies of memos. Every element the add-on creates
// goes through VF_Element::Create.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiElements.hpp"
#include "host/gsroot/Array.hpp"

// The framework's own failure beside the host's error codes.
constexpr GSErrCode VF_GeneralFailure = -7003;

class VF_Element {
public:
    static GSErrCode Create(API_Element& element, API_ElementMemo* memo, bool disposeMemo);
    static GSErrCode NeigToElement(API_Neig const& neig, API_Element& element, API_ElementMemo* memo);
    static VF_String GetInfoString(API_Element const& element);
    // The same into `info`; false (and `info` empty) when the host refuses
    // the read: an empty ID must not be taken for the element's own.
    static bool GetInfoString(API_Element const& element, VF_String& info);
    // Built in the geometry layer, which measures polygons and splines.
    static double Lenght(API_Element& element, bool allContours, bool* failed);
    static void SetMask(API_Element const& a, API_Element const& b, API_Element& mask);
    static void SetElement(API_Element const& a, API_Element const& b, API_Element& target);
    static GSErrCode SetToolBoxItemAndParams(long libIndex, API_AddParType** params, API_Element* element,
                                             API_Element* mask, API_ElemTypeID type, API_ElemVariationID variation);
    static void CopyMemo_17_22(API_ElementMemo const& source, API_ElementMemo& target);

    // Releases everything a memo owns.
    static void ReleaseMemo(API_ElementMemo& memo);

    // Told the identifier of every element Create makes (null: nobody), so the
    // add-on can tell its own new elements from the user's in notifications.
    using CreatedHook = void (*)(API_Guid const& guid);
    static void SetCreatedHook(CreatedHook hook);
};

class VF_Elements {
public:
    // The elements of the type that pass every filter; false (and `guids`
    // as the host left it) when the host refuses the list.
    static bool GetElemsOfType(GS::Array<API_Guid>& guids, API_ElemTypeID type, VF_List<unsigned int>* flags);
    static GSErrCode ToolCommand(VF_List<API_Elem_Head>* heads, API_ToolCmdID const& cmd);
    static GSErrCode ChangeParams(VF_List<API_Element>& elements, API_Element& defaults, API_Element& mask);
    static GSErrCode Delete(VF_List<API_Elem_Head>& heads);
};
