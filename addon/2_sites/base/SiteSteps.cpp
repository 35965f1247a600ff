/*
 * Gives the site commands their common way to place, check and roll back parts. NewPart prepares
 * an element and its memo, the caller fills in parameters and ID, and CreateOwn makes the part
 * under gIsCreating and observes it; HaveBodies and BodiesKept then ask the host's 3D data whether
 * the parts have bodies. StepOk goes through Step to Undoable, where an error code makes the host
 * roll back the elements while the PartWrites guard restores the library files. Stories and
 * terrain supply the levels and node heights for this work.
 */
#include "addon/2_sites/base/SiteSteps.hpp"

#include "addon/2_sites/base/PartWrites.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Layer.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_String.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/api/Api3D.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/Report.hpp"

#include <cstring>

namespace SiteSteps {

OperatorsLayerScope::OperatorsLayerScope() : index_(gLayer.GetIdx(0))
{
    // Index 1 is what the lookup answers when the layer can be neither read
    // nor made: the cut and fill parts would lie on the user's own layer.
    if (index_ == 1)
        return;
    // On failure saved_ stays false, which makes Ok() false and keeps the destructor from writing
    // back a state that was never read.
    saved_ = gLayer.SetOperators(VF_LayerState(), &state_);
}

OperatorsLayerScope::~OperatorsLayerScope()
{
    // The layer's state is what the user sees, not the command's work: a
    // refusal to put it back does not fail the command, and the report
    // window says so (the end of the batch hides the layer again).
    if (saved_ && !gLayer.SetOperators(state_))
        ACAPI_WriteReport("The layer %s of the cut and fill parts could not be put back as it was.", false,
                          kOperatorsLayerName);
}

bool StoryLevel(std::int16_t floor, double& level)
{
    level = kNoStoryLevel;
    if (VF_Database::StoryLevel(floor, level))
        return true;
    // Set again because the failed lookup may have written to the level.
    level = kNoStoryLevel;
    return false;
}

bool GoToStory(std::int16_t floor)
{
    API_StoryCmdType cmd;
    std::memset(&cmd, 0, sizeof cmd);
    cmd.action = API_StoryGoTo;
    cmd.index = floor;
    return ACAPI_Environment('CSTO', &cmd) == NoError;
}

bool TerrainBase(const API_Element& terrain, double& base)
{
    double story = 0.0;
    if (!StoryLevel(terrain.header.floorInd, story))
        return false;
    // A mesh level of 0.5 on a story at 3.0 gives a base of 3.5.
    base = terrain.mesh.level + story;
    return true;
}

bool NewPart(long libIndex, API_Element& element, API_ElementMemo& memo)
{
    // Both are cleared before the first possible return, so a caller that gets false from the
    // defaults call holds no stray memo pointers.
    std::memset(&element, 0, sizeof element);
    std::memset(&memo, 0, sizeof memo);
    element.header.typeID = API_ElemType_Object;
    element.header.variationID = API_VariationGeneric;
    if (ACAPI_Element_GetDefaults(&element, nullptr) != NoError)
        return false;
    if (!VF_LibPart::Params(libIndex, &memo.params, nullptr, nullptr, nullptr) || memo.params == nullptr) {
        // The parameters may be partly filled when the call fails; they are released, and the memo
        // is zeroed so that a second disposal finds nothing.
        ACAPI_DisposeElemMemoHdls(&memo);
        std::memset(&memo, 0, sizeof memo);
        return false;
    }
    // The defaults carry whatever the object tool was last set to, so the library part, angle,
    // mirroring and sizes are all overwritten.
    element.object.libInd = static_cast<std::int32_t>(libIndex);
    element.object.angle = 0.0;
    element.object.reflected = false;
    element.object.xRatio = 1.0;
    element.object.yRatio = 1.0;
    element.object.stored1 = 0.0;
    element.object.stored2 = 0.0;
    return true;
}

void SetID(API_ElementMemo& memo, const VF_String& id)
{
    // The memo must be zeroed or filled by the host beforehand, since its old text is deleted
    // here; the new text belongs to the memo and goes when the memo is disposed of.
    delete memo.elemInfoString;
    memo.elemInfoString = new GS::UniString(VF_ToUniString(id));
}

bool Observe(const API_Guid& part) { return ACAPI_Element_AttachObserver(part, 0) == NoError; }

bool HasBody(const API_Elem_Head& part)
{
    API_ElemInfo3D info{};
    // An empty body range has its first index above its last: 1 to 0 means no body, 5 to 5 means
    // one.
    return ACAPI_Element_Get3DInfo(part, &info) == NoError && info.firstBody <= info.lastBody;
}

bool HaveBodies(std::initializer_list<API_Guid> parts)
{
    for (const API_Guid& g : parts) {
        API_Elem_Head head{};
        head.guid = g;
        if (g != APINULLGuid && !HasBody(head))
            return false;
    }
    return true;
}

BodiesKept::BodiesKept(const std::vector<API_Guid>& parts)
{
    for (const API_Guid& g : parts) {
        if (g == APINULLGuid)
            continue;
        API_Elem_Head head{};
        head.guid = g;
        API_ElemInfo3D info{};
        // A failed read makes Kept() false for good, whereas a part read without a body is just
        // left out of solid_ and cannot fail the check later.
        if (ACAPI_Element_Get3DInfo(head, &info) != NoError)
            read_ = false;
        else if (info.firstBody <= info.lastBody)
            solid_.push_back(g);
    }
}

bool BodiesKept::Kept() const
{
    if (!read_)
        return false;
    for (const API_Guid& g : solid_) {
        API_Elem_Head head{};
        head.guid = g;
        if (!HasBody(head))
            return false;
    }
    return true;
}

bool CreateOwn(API_Element& element, API_ElementMemo& memo, bool disposeMemo)
{
    // Set before the host call, so that the flag already holds while the element is being made;
    // only a refused creation clears it here.
    gIsCreating = true;
    element.header.guid = APINULLGuid;
    if (VF_Element::Create(element, &memo, disposeMemo) != NoError) {
        gIsCreating = false;
        return false;
    }
    // Recorded before it is observed, so the new guid is known under the flag even when Observe
    // fails.
    gIsCreating.Record(element.header.guid);
    return Observe(element.header.guid);
}

GSErrCode Undoable(const std::function<GSErrCode()>& body)
{
    // The step's name is string 2 of this resource number plus the language: with gVF_Language at
    // 1, resource 32561.
    constexpr short kUndoNames = 32560;
    // The host rolls back the elements of a step that fails, not the library
    // parts it wrote: those are put back here.
    PartWrites parts;
    const GSErrCode err = ACAPI_CallUndoableCommand(
        VF_ToUniString(VF_Resource_GetString(static_cast<short>(kUndoNames + gVF_Language), 2)), body);
    // Without Keep() the guard restores the files in its destructor, which runs on return and thus
    // after the host has ended the step.
    if (err == NoError)
        parts.Keep();
    return err;
}

CodeErrs Step(const std::function<CodeErrs()>& body)
{
    // Stays a failure unless the body runs and sets it.
    CodeErrs code = kErrOperation;
    const GSErrCode err = Undoable([&]() -> GSErrCode {
        code = body();
        return code == kErrNone ? NoError : APIERR_GENERAL;
    });
    // Handles a step the host fails although the body answered kErrNone; otherwise the body's own
    // code is passed on, so a specific error is not replaced by the general one.
    return err != NoError && code == kErrNone ? kErrOperation : code;
}

CodeErrs StepOk(const std::function<bool()>& body, CodeErrs failure)
{
    return Step([&] { return body() ? kErrNone : failure; });
}

bool GroundHeights(const char* object, API_Element& terrain, VF_List<VF_Coord3DLong>& nodes)
{
    Mesh query;
    double lowest = 0, highest = 0;
    if (!query.HeightsPoly2(terrain, nodes, lowest, highest))
        return false;
    // With 10 nodes, 3 missed gives a report line and true, and 10 missed gives false. An empty
    // list that the query accepts has 0 missed and returns true before the comparison with the
    // total.
    const long outside = query.missedNodes.GetCount(), all = nodes.GetCount();
    if (outside == 0)
        return true;
    if (outside >= all) {
        ACAPI_WriteReport("%s: none of its %ld nodes lies on the terrain; it was not made.", false, object, all);
        ErrorsBecause(kWhollyOffTerrain);
        return false;
    }
    ACAPI_WriteReport("%s: %ld of its %ld nodes lie outside the terrain; they took the height of the terrain's "
                      "nearest edge.",
                      false, object, outside, all);
    return true;
}

void ReportBeyondTerrain(const char* object, const API_Coord& at, double level)
{
    ACAPI_WriteReport("%s: placed outside the terrain at (%.2f, %.2f); it keeps the level %.2f of the current story.",
                      false, object, at.x, at.y, level);
}

void ReportWhy(long index)
{
    constexpr short kAlerts = 32520;
    const VF_CString text = DlgFrame::GetString(kAlerts, index).ToCStr(VF_String::EncUTF8);
    // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
    // stands; a null conversion is replaced because %s needs a valid pointer.
    ACAPI_WriteReport("%s", false, text.Get() != nullptr ? text.Get() : "");
}

}  // namespace SiteSteps
