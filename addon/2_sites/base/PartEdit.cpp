/*
 * Carries an edit of placed parts from the floor plan to one undo step. EditParts clears the
 * selection, reads the settings and runs the dialog before the step opens, so leaving the dialog
 * writes nothing. Inside the step the write callback can use WritePart on a PartMemo, which owns
 * the memo it read, and NoteWritten, which records the results in gPartsInLine. A false from the
 * callback fails the whole step.
 */
#include "addon/2_sites/base/PartEdit.hpp"

#include <cstring>

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/types/ApiDatabase.hpp"

namespace SiteEdit {

PartMemo::PartMemo(const API_Guid& guid)
{
    element.header.guid = guid;
    // Each call runs only if the one before it succeeded; when the element cannot be read, the
    // memo is still zeroed for the destructor.
    ok = ACAPI_Element_Get(&element) == NoError &&
         ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars | APIMemoMask_ElemInfoString) == NoError &&
         memo.params != nullptr;
}

PartMemo::~PartMemo() { ACAPI_DisposeElemMemoHdls(&memo); }

bool WritePart(PartMemo& part, const EditedFields& fields, const std::function<bool(API_AddParType**&)>& params)
{
    // Starts empty, so that an element field not marked below keeps the value the host has for it.
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    if (fields.layerChanged) {
        part.element.header.layer = fields.layer;
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    }
    if (fields.penChanged) {
        part.element.object.pen = fields.pen3D;
        std::memset(&mask.object.pen, 0xFF, sizeof mask.object.pen);
    }
    if (fields.more)
        fields.more(part.element, mask);
    SiteSteps::WriteTypedID(part.memo, fields.idChanged, fields.id);
    if (!params(part.memo.params))
        return false;
    GS::Array<API_Guid> guids;
    guids.Push(part.element.header.guid);
    // Must be built before the change, because it records which parts have a body now; the && then
    // asks Kept() only after the host accepted the change.
    const SiteSteps::BodiesKept bodies({part.element.header.guid});
    return ACAPI_Element_ChangeParameters(guids, &part.element, &part.memo, &mask) == NoError && bodies.Kept();
}

bool NoteWritten(VF_List<API_Element>& parts)
{
    for (long i = 0; i < parts.GetCount(); ++i) {
        API_Element now;
        std::memset(&now, 0, sizeof now);
        // Read again by guid, since the header in the list may date from before the write.
        now.header.guid = parts[i].header.guid;
        if (ACAPI_Element_Get(&now) != NoError)
            return false;
        gPartsInLine.Note(now.header);
    }
    return true;
}

CodeErrs EditParts(const std::function<bool()>& read, const std::function<bool()>& cancelled,
                   const std::function<bool()>& write)
{
    PlanSwitch plan;
    if (!plan.Ok())
        return static_cast<CodeErrs>(42);
    if (ACAPI_Element_DeselectAll() != NoError || !read())
        return kErrOperation;
    gDlgCmd = 3;
    if (cancelled())
        return kErrNone;
    return SiteSteps::StepOk(write);
}

}  // namespace SiteEdit
