/*
 * Places survey points as hotspots and edits selected ones. Create runs the settings dialog,
 * fetches the story, then alternates Input and CreateObj until the input ends; the settings held
 * in gMain carry the advancing code number from one point to the next. Edit fills the record from
 * the first element, runs the same dialog and applies the fields flagged in changes to all the
 * elements within one undo step.
 */
#include "addon/2_sites/terrain/Point.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/Readout.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/PtDlg.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Attribute.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/api/Selectors.hpp"

#include <cstring>

using namespace TerrainCommon;

bool CreateSurveyPoint(const API_Coord& pos, const PointData& record, std::int16_t story, API_Guid* made)
{
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.typeID = API_ElemType_Hotspot;
    if (ACAPI_Element_GetDefaults(&e, nullptr) != NoError)
        return false;
    e.header.layer = record.layer;
    e.header.groupGuid = APINULLGuid;
    e.header.floorInd = story;
    e.hotspot.pen = record.pen;
    e.hotspot.pos = pos;
    // The level lives in the record only.
    e.hotspot.height = 0;
    if (VF_Element::Create(e, nullptr, true) != NoError)
        return false;
    if (made != nullptr)
        *made = e.header.guid;
    // The observer and the record both attach to an existing element, so they come after the
    // hotspot's creation, which supplies the GUID.
    ACAPI_Element_AttachObserver(e.header.guid, 0);
    UserData ud;
    ud.Reset();
    ud.level = record.level;
    ud.name = record.codePrefix;
    ud.number = record.codeNumber;
    ud.composeName = true;
    ud.comment = record.comment;
    return ud.LinkEntity(EntPoint, e.header);
}

PointCls::PointCls() : changes{}, inputPoint{0, 0, 0} {}

bool PointCls::DlgHandleExit() { return RunSettingsDialog<CPtDlg>(record, changes); }

bool PointCls::Input(CodeErrs& code)
{
    code = kErrNone;
    // Repeats only when the click lands on an existing survey point: error 31 is shown and the
    // user is asked again.
    for (;;) {
        API_Neig neig;
        std::memset(&neig, 0, sizeof neig);
        inputPoint = {0, 0, 0};
        // The palette's readout shows the terrain's height under the cursor.
        // Its height probes are elements of a moment: the input runs as an
        // undoable step of its own, which keeps nothing.
        ReadoutHold();
        GSErrCode err = NoError;
        Undoable([&] {
            err = VF_User_Input_Point(inputPoint, neig, Text(kPrompts, 7), nullptr, nullptr, nullptr, nullptr, -1,
                                      gReadout.rubber, nullptr, true);
            return NoError;
        });
        // Runs before the result is examined, so a cancelled or failed input ends the readout as
        // well.
        ReadoutReset();
        if (err != NoError) {
            // Cancelling is the normal way to finish: it returns false with kErrNone, while any
            // other error sets code 12.
            if (err != APIERR_CANCEL)
                code = static_cast<CodeErrs>(12);
            return false;
        }
        // One survey point per position.
        if (IsSurveyPointNeig(neig)) {
            Errors(static_cast<CodeErrs>(31));
            continue;
        }
        return true;
    }
}

bool PointCls::CreateObj()
{
    // Only the plan position of the click is used; the level comes from the record, not from
    // inputPoint.z.
    if (!CreateSurveyPoint({inputPoint.x, inputPoint.y}, record, story_))
        return false;
    // The number after 99999 is 0.
    record.codeNumber = (record.codeNumber + 1) % 100000;
    // Stored only after the point was made, so a refused point uses up no number. Create reloads
    // the record from gMain before the next point.
    gMain.SetPointData(record);
    return true;
}

CodeErrs PointCls::Create()
{
    if (!gMain.SwitchToPlan(true))
        return static_cast<CodeErrs>(42);
    gDlgCmd = 2;
    record = gMain.pointData;
    // A true result ends the command before the dialog's values reach gMain, and it is not
    // reported as an error.
    if (DlgHandleExit())
        return kErrNone;
    gMain.SetPointData(record);
    // Without a story entry no point could stand on a story: say so and make nothing.
    if (!CurrentStory(story_))
        return kErrOperation;
    // Must be set before the first point is made: while it is true, PointNotifyCls ignores new
    // elements. Otherwise CopyCmd would treat each placed point as a copy, link a new record to it
    // and advance the code number again.
    gIsCreating = true;
    bool madeAny = false;
    CodeErrs code = kErrNone;
    bool more = Input(code);
    while (more) {
        record = gMain.pointData;
        // A failed layer check or a refused point is skipped, and the input carries on with the
        // next click.
        if (VF_Attribute::CheckLayer(record.layer) && MakeInStep([&] { return CreateObj(); }))
            madeAny = true;
        more = Input(code);
    }
    // An input that made nothing must not leave the next user's elements ignored.
    if (!madeAny)
        gIsCreating = false;
    return code;
}

bool PointCls::EditGetSettings(VF_List<API_Element>& elements)
{
    if (elements.GetCount() < 1)
        return false;
    // The first element supplies the dialog's starting values for the whole selection; the others
    // may differ, which is why EditUpdSettings applies only flagged fields.
    const API_Element& e = elements[0];
    record.layer = e.header.layer;
    record.pen = e.hotspot.pen;
    UserData ud;
    if (!ud.FromEntity(EntPoint, e.header, false))
        return false;
    record.level = ud.level;
    record.codeNumber = ud.number;
    record.codePrefix = ud.name;
    record.comment = ud.comment;
    return true;
}

CodeErrs PointCls::Edit(VF_List<API_Element>& elements)
{
    if (!EditGetSettings(elements))
        return kErrOperation;
    gDlgCmd = 3;
    if (DlgHandleExit())
        return kErrNone;
    bool ok = false;
    // The error returned from the step makes a failure partway through undo the elements already
    // changed; ok carries the outcome past the step.
    Undoable([&] {
        ok = EditUpdSettings(elements);
        return ok ? NoError : APIERR_GENERAL;
    });
    if (!ok)
        return kErrOperation;
    bool flag = false;
    ACAPI_Automate('RBLD', &flag);
    return kErrNone;
}

bool PointCls::EditUpdSettings(VF_List<API_Element>& elements)
{
    // With nothing flagged this succeeds at once, and the selection stays as it is.
    if (!AnySet(changes))
        return true;
    ACAPI_Element_DeselectAll();
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    // Bytes of 0xFF in the mask mark a field for the host to apply. The loop copies pen and layer
    // into every element regardless, but an unmarked one has no effect: with only the pen flagged,
    // each point keeps its own layer.
    if (changes[0])
        std::memset(&mask.hotspot.pen, 0xFF, sizeof mask.hotspot.pen);
    if (changes[1])
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    const bool recordChanged = changes[2] || changes[3] || changes[4] || changes[5];
    for (long i = 0; i < elements.GetCount(); ++i) {
        API_Element& e = elements[i];
        e.header.layer = record.layer;
        e.hotspot.pen = record.pen;
        if (recordChanged) {
            // Each element's own record is read back first and only flagged fields are
            // overwritten. With just the level changed, every point keeps its code and comment.
            UserData ud;
            if (!ud.FromEntity(EntPoint, e.header, false))
                return false;
            ud.composeName = true;
            if (changes[2])
                ud.name = record.codePrefix;
            if (changes[3])
                ud.number = record.codeNumber;
            if (changes[4])
                ud.comment = record.comment;
            if (changes[5])
                ud.level = record.level;
            if (!ud.LinkEntity(EntPoint, e.header))
                return false;
        }
        GS::Array<API_Guid> one;
        one.Push(e.header.guid);
        if (ACAPI_Element_ChangeParameters(one, &e, nullptr, &mask) != NoError)
            return false;
    }
    return true;
}
