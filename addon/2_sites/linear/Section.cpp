/*
 * Creates, edits and updates road cross-sections, which are objects of the road's library part
 * told apart by one parameter. Create sets up the object tool and leaves the road's identifier in
 * gRdSection; when the object is placed, the notification handler writes that identifier into its
 * user data. Update follows the link the other way, carries the section's heights to the road and
 * runs the road's own update. Edit applies only flagged settings to the chosen sections.
 * Parameters are read and written through RoadLP, whose last argument is 0 to read and 1 to write.
 */
#include "addon/2_sites/linear/Section.hpp"

#include <cstring>

#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/linear/Road.hpp"
#include "addon/2_sites/linear/RoadLP.hpp"
#include "addon/2_sites/linear/SectDlg.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "host/api/Selectors.hpp"



namespace {

constexpr long kSezione = RoadLP::kSezione;
constexpr long kFlagChanged = 67;

// Owns an element's parameter memo for one scope. The memo is cleared first because the destructor
// disposes of its handles even when reading failed. Copying is forbidden, as two owners would
// dispose of the same handles.
struct Memo {
    API_ElementMemo memo;
    bool ok = false;
    explicit Memo(const API_Guid& guid)
    {
        std::memset(&memo, 0, sizeof memo);
        ok = ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars) == NoError;
    }
    ~Memo() { ACAPI_DisposeElemMemoHdls(&memo); }
    Memo(const Memo&) = delete;
    Memo& operator=(const Memo&) = delete;
};

// Looks the element up by guid alone, so the rest of the structure is cleared first. False means
// that the host did not find or could not give it.
bool ReadElement(const API_Guid& guid, API_Element& e)
{
    std::memset(&e, 0, sizeof e);
    e.header.guid = guid;
    return ACAPI_Element_Get(&e) == NoError;
}

// 1 a section, 0 not, -1 unreadable.
int SectionState(const API_Element& e, long roadIndex)
{
    // Type and library index are tested first, so other objects cost no memo read and cannot end
    // as unreadable.
    if (e.header.typeID != API_ElemType_Object || e.object.libInd != roadIndex)
        return 0;
    Memo m(e.header.guid);
    if (!m.ok)
        return -1;
    RoadLP lp(m.memo.params);
    short s = 0;
    if (!lp.ShrtPar(s, kSezione, 0))
        return -1;
    return s != 0 ? 1 : 0;
}

bool Change(API_Element& e, API_ElementMemo& memo, const API_Element* mask)
{
    // Without a mask the cleared one is used: no field of the element changes, only the parameters
    // in the memo. A caller that wants the layer changed must pass a mask.
    API_Element none;
    std::memset(&none, 0, sizeof none);
    GS::Array<API_Guid> guids;
    guids.Push(e.header.guid);
    return ACAPI_Element_ChangeParameters(guids, &e, &memo, mask != nullptr ? mask : &none) == NoError;
}

}  // namespace

// Unflagged fields keep the target's own value. With only flag 8 set, for example, the grid pen is
// copied while font, sizes and other pens stay as they were.
void SectionDataChg::FillParams(SectionData& target, const SectionData& source) const
{
    const unsigned char* f = flags.flag;
    if (f[1]) target.bottomLevel = source.bottomLevel;
    if (f[2]) target.straightPen = source.straightPen;
    if (f[3]) target.curvePen = source.curvePen;
    if (f[4]) target.terrainPen = source.terrainPen;
    if (f[5]) target.leaderLineType = source.leaderLineType;
    if (f[6]) target.leaderPen = source.leaderPen;
    if (f[7]) target.gridLineType = source.gridLineType;
    if (f[8]) target.gridPen = source.gridPen;
    if (f[9]) target.font = source.font;
    if (f[10]) target.textSize = source.textSize;
    if (f[11]) target.textPen = source.textPen;
    if (f[12]) target.showPlan = source.showPlan;
    if (f[13]) target.showLeft = source.showLeft;
    if (f[14]) target.showRight = source.showRight;
    if (f[15]) target.flipLeft = source.flipLeft;
    if (f[16]) target.flipRight = source.flipRight;
}

SectionCls::SectionCls()
{
    data.Default();
    changes.flags.Clear();
}

// True tells the caller to stop, false to go on. A cancel gives true; an OK gives false with the
// new data and flags; the extra button also gives false, but with both unchanged.
bool SectionCls::DlgHandleExit()
{
    CSectDlg dlg;
    if (!dlg.ShowDialog(&data)) {
        // The extra button leaves the record and the mask as they were.
        return !dlg.base.extraButton;
    }
    changes.flags = dlg.changes;
    return false;
}

void SectionCls::Default()
{
    // The number is 1 here, 2 in Create and 3 in Edit, and is set before the dialog opens.
    gDlgCmd = 1;
    data = gMain.sectionData;
    if (!DlgHandleExit())
        gMain.SetSectionData(data);
}

// An unreadable element counts as no section here, unlike in GetSections, where it fails the call.
bool SectionCls::IsSection(API_Element& element, long roadIndex) { return SectionState(element, roadIndex) == 1; }

bool SectionCls::GetSections(VF_List<API_Element>& elements, long roadIndex)
{
    if (elements.IsEmpty())
        return true;
    PlanSwitch plan;
    if (!plan.Ok())
        return false;
    // Results are gathered apart, so a failure halfway leaves the caller's list as it was.
    VF_List<API_Element> kept;
    for (long i = 0; i < elements.GetCount(); ++i) {
        const int s = SectionState(elements[i], roadIndex);
        if (s < 0)
            return false;
        if (s == 1)
            kept.AddData(elements[i], -1);
    }
    elements = kept;
    return true;
}

bool SectionCls::GetSections(GS::Array<API_Guid>& guids, long roadIndex)
{
    VF_List<API_Element> elements;
    for (GS::USize i = 0; i < guids.GetSize(); ++i) {
        API_Element e;
        // A guid that cannot be read is dropped without an error, but an object of the road part
        // whose parameters cannot be read fails the whole call, and guids then keeps its old
        // content.
        if (ReadElement(guids[i], e))
            elements.AddData(e, -1);
    }
    if (!GetSections(elements, roadIndex))
        return false;
    guids.Clear();
    for (long i = 0; i < elements.GetCount(); ++i)
        guids.Push(elements[i].header.guid);
    return true;
}

bool SectionCls::OfRoad(const API_Guid& roadResult, long roadIndex, VF_List<API_Element>& out)
{
    out.Reset();
    GS::Array<API_Guid> guids;
    VF_Elements::GetElemsOfType(guids, API_ElemType_Object, nullptr);
    if (!GetSections(guids, roadIndex))
        return false;
    for (GS::USize i = 0; i < guids.GetSize(); ++i) {
        API_Element e;
        UserData ud;
        // A section without a readable record fails the search instead of being passed over. The
        // list may then be partly filled, so callers must use it only after true.
        if (!ReadElement(guids[i], e) || !ud.FromEntity(EntSection, e.header, false))
            return false;
        if (VF_General::StringToGuid(ud.objectID) == roadResult)
            out.AddData(e, -1);
    }
    return true;
}

CodeErrs SectionCls::Create(API_Element& roadPart)
{
    ACAPI_Element_DeselectAll();
    if (!gMain.SwitchToPlan(true))
        return static_cast<CodeErrs>(42);
    gDlgCmd = 2;
    data = gMain.sectionData;
    // Leaving the dialog is not an error, and nothing has been stored yet.
    if (DlgHandleExit())
        return kErrNone;
    // Stored before the tool is set up, so the settings stay the defaults for the next section
    // even if a later step fails.
    gMain.SetSectionData(data);

    // A host without fonts gives no font name: the part keeps an empty one.
    if (data.font.IsNull())
        data.font = VF_String("", VF_String::EncASCII);
    // The section starts from the road's own parameters; the settings and the section mark are
    // then written over them.
    Memo m(roadPart.header.guid);
    if (!m.ok)
        return kErrOperation;
    RoadLP lp(m.memo.params);
    short one = 1, unchanged = 0;
    long original = roadPart.header.guid == APINULLGuid ? -1 : 0;
    double language = RoadTool::LanguageValue();
    if (!lp.Data(data, 1) || !lp.ShrtPar(one, kSezione, 1) || !lp.LngPar(original, RoadLP::kIDoriginal, 1) ||
        !lp.ShrtPar(unchanged, kFlagChanged, 1) || !lp.DblPar(language, RoadLP::kLanguage, 1))
        return kErrOperation;
    API_Element templ = roadPart;
    templ.header.layer = data.layer;
    UserData ud;
    if (!ud.FromEntity(EntRoad, roadPart.header, false))
        return kErrOperation;
    // The placed section does not exist yet, so the road's identifier waits in this global until
    // the notification handler reads it. The handler does not clear it: several sections placed in
    // a row go to the same road.
    gRdSection = VF_General::StringToGuid(ud.objectID);
    API_Element mask;
    // Every setting of the object and its layer; the header's identity is the host's.
    std::memset(&mask, 0, sizeof mask);
    std::memset(reinterpret_cast<char*>(&mask.object) + sizeof(API_Elem_Head), 0xFF,
                sizeof mask.object - sizeof(API_Elem_Head));
    API_ELEM_MASK_SET(mask, header, layer);
    // Nothing is placed here; the settings go to the object tool for the user's next placement.
    if (VF_Element::SetToolBoxItemAndParams(roadPart.object.libInd, lp.params.GetHandle(), &templ, &mask,
                                            API_ElemType_Object, static_cast<API_ElemVariationID>(0)) != NoError)
        return kErrOperation;
    return kErrNone;
}

bool SectionCls::EditGetSettings(VF_List<API_Element>& sections)
{
    if (sections.IsEmpty())
        return false;
    // Only the first section supplies the values shown, however many are chosen. The others get
    // just the fields changed afterwards.
    Memo m(sections[0].header.guid);
    if (!m.ok)
        return false;
    RoadLP lp(m.memo.params);
    if (!lp.Data(data, 0))
        return false;
    // The layer comes from the element's header, not from the parameters just read.
    data.layer = sections[0].header.layer;
    return true;
}

bool SectionCls::EditUpdSettings(VF_List<API_Element>& sections)
{
    // An OK without changes ends here, so no section is rewritten.
    if (!changes.flags.Any())
        return true;
    ACAPI_Element_DeselectAll();
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    if (changes.flags.flag[0])
        API_ELEM_MASK_SET(mask, header, layer);
    for (long i = 0; i < sections.GetCount(); ++i) {
        API_Element e;
        if (!ReadElement(sections[i].header.guid, e))
            return false;
        // Set in every case, but it takes effect only if the mask names the layer. Sections on
        // layers 4, 5 and 6 stay there when just a pen was changed.
        e.header.layer = data.layer;
        Memo m(e.header.guid);
        if (!m.ok)
            return false;
        RoadLP lp(m.memo.params);
        // Each section's own settings are read and only flagged fields laid over them, so
        // differences between the chosen sections survive.
        SectionData own;
        if (!lp.Data(own, 0))
            return false;
        changes.FillParams(own, data);
        double language = RoadTool::LanguageValue();
        if (!lp.Data(own, 1) || !lp.DblPar(language, RoadLP::kLanguage, 1))
            return false;
        // Change sends the memo, so it must carry the handle with the edited parameters.
        m.memo.params = lp.params.GetHandle();
        if (!Change(e, m.memo, &mask))
            return false;
    }
    return true;
}

CodeErrs SectionCls::Edit(VF_List<API_Element>& sections)
{
    PlanSwitch plan;
    if (!plan.Ok())
        return kErrNone;
    if (!EditGetSettings(sections))
        return kErrOperation;
    gDlgCmd = 3;
    if (DlgHandleExit())
        return kErrNone;
    bool ok = false;
    RoadTool::Undoable([&]() -> GSErrCode {
        ok = EditUpdSettings(sections);
        return NoError;
    });
    return ok ? kErrNone : kErrOperation;
}

CodeErrs SectionCls::Update(API_Element& section)
{
    CodeErrs code = kErrOperation;
    // Every way out but success fails the step, so that the host takes back
    // whatever it changed before the failure (the road, the section).
    RoadTool::Undoable([&]() -> GSErrCode {
        // The inner lambda lets each failure be a plain return: code is still kErrOperation then,
        // and the window guard has already run when the result is tested.
        const auto step = [&] {
            PlanSwitch plan;
            if (!plan.Ok())
                return;
            // A section placed in a section window lives in that window's
            // database: it is read, changed and deleted there, while its road
            // lives in the plan. The road's update shows the plan, so the
            // window the user worked in is shown again at the end.
            API_WindowInfo where, shown;
            std::memset(&shown, 0, sizeof shown);
            if (VF_Database::Current(where) != NoError || ACAPI_Database('GWIN', &shown) != NoError)
                return;
            const bool inPlan = where.typeID == API_WindowType_FloorPlan;
            struct Back {
                const API_WindowInfo& where;
                API_WindowInfo shown;
                bool away = false;
                // Runs on every way out. A window other than the plan is shown again; if the plan
                // was shown but another database was current, only that database is restored.
                ~Back()
                {
                    if (shown.typeID != API_WindowType_FloorPlan)
                        ACAPI_Automate('CHWD', &shown);
                    else if (away)
                        VF_Database::Restore(where);
                }
            } back{where, shown};
            API_Element sect;
            if (!ReadElement(section.header.guid, sect))
                return;
            Memo sm(sect.header.guid);
            if (!sm.ok)
                return;
            UserData ud;
            // Only a section whose record names a road that is gone is removed;
            // an unreadable record is a failure, not a lost link.
            if (!ud.IsEntity(EntSection, sect.header, false))
                return;
            RoadLP slp(sm.memo.params);
            short unchanged = 0;
            if (!slp.ShrtPar(unchanged, kFlagChanged, 1))
                return;
            sm.memo.params = slp.params.GetHandle();
            // Outside the plan the section must be written now, before the switch to the plan's
            // database. In the plan it waits and is written after the road.
            if (!inPlan && !Change(sect, sm.memo, nullptr))
                return;
            const auto removeSection = [&] {
                GS::Array<API_Guid> guids;
                guids.Push(sect.header.guid);
                // Only a successful deletion counts as success; otherwise the step fails.
                if (ACAPI_Element_Delete(guids) == NoError)
                    code = kErrNone;
            };
            const API_Guid roadGuid = VF_General::StringToGuid(ud.objectID);
            if (roadGuid == APINULLGuid) {
                removeSection();
                return;
            }
            if (!inPlan) {
                if (VF_Database::SwitchTo(API_WindowType_FloorPlan) != NoError)
                    return;
                // Set only after the switch succeeded, so the guard never restores a database that
                // was not left.
                back.away = true;
            }
            API_Element road;
            if (!ReadElement(roadGuid, road)) {
                // The section has to be deleted in its own database, so that one is made current
                // first. Clearing the mark keeps the guard from restoring it a second time.
                if (back.away && VF_Database::Restore(where) != NoError)
                    return;
                back.away = false;
                removeSection();
                return;
            }
            Memo rm(road.header.guid);
            if (!rm.ok)
                return;
            RoadLP rlp(rm.memo.params);
            VF_List<VF_Coord3DLong> sl, sr, rl, rr;
            if (!slp.perimetrobaseSX(sl, 0) || !slp.perimetrobaseDX(sr, 0) || !rlp.perimetrobaseSX(rl, 0) ||
                !rlp.perimetrobaseDX(rr, 0))
                return;
            // Only heights are taken over; x and y stay the road's. Points are paired by index up
            // to the shorter list: with 5 points in the section and 4 in the road, indices 0 to 3
            // are copied and the fifth is ignored.
            for (long i = 0; i < sl.GetCount() && i < rl.GetCount(); ++i)
                rl[i].c.z = sl[i].c.z;
            for (long i = 0; i < sr.GetCount() && i < rr.GetCount(); ++i)
                rr[i].c.z = sr[i].c.z;
            double language = RoadTool::LanguageValue();
            if (!rlp.perimetrobaseSX(rl, 1) || !rlp.perimetrobaseDX(rr, 1) || !rlp.ShrtPar(unchanged, kFlagChanged, 1) ||
                !rlp.DblPar(language, RoadLP::kLanguage, 1))
                return;
            // The lists were changed in memory only; they reach the road through this handle and
            // the call that follows.
            rm.memo.params = rlp.params.GetHandle();
            if (!Change(road, rm.memo, nullptr) || (inPlan && !Change(sect, sm.memo, nullptr)))
                return;
            if (!CopyData(road.header, EntRoad, false))
                return;
            RoadCls roadTool;
            // A library index already set on this object is preferred; without one, the road's own
            // part index serves.
            roadTool.lpIndex = lpIndex > 0 ? lpIndex : road.object.libInd;
            // The road's update decides the final result: if it fails, the heights written above
            // are taken back with the rest of the step.
            code = roadTool.Update(road);
        };
        step();
        return code == kErrNone ? NoError : APIERR_GENERAL;
    });
    return code;
}

void InstallSectionNotify()
{
    gNotifyHandlers[SlotSection] = [](API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify&) {
        if (event != APINotifyElement_New || heads.IsEmpty())
            return true;
        bool objects = false;
        // Stops at the first object, a cheap test that spares the library search for other new
        // elements.
        for (long i = 0; i < heads.GetCount() && !objects; ++i)
            objects = heads[i].typeID == API_ElemType_Object;
        // Without a placed object, or without the road part, nothing new is a
        // section: the other kinds' handlers still run.
        if (!objects)
            return true;
        const long index = VF_LibPart::Index("ZR_ROAD", API_LibTypeObject);
        if (index <= 0)
            return true;
        PlanSwitch plan;
        if (!plan.Ok())
            return false;
        for (long i = 0; i < heads.GetCount(); ++i) {
            API_Element e;
            // Elements that are unreadable or not sections are skipped one by one and do not fail
            // the notification.
            if (!ReadElement(heads[i].guid, e) || SectionState(e, index) != 1)
                continue;
            // Comes before the record test, so copied sections are observed as well as new ones.
            ACAPI_Element_AttachObserver(e.header.guid, 0);
            UserData ud;
            if (ud.IsEntity(EntSection, e.header, false))
                continue;  // a copy of a section keeps its road
            ud.Reset();
            // Without a road waiting in gRdSection the record is still written, but with an empty
            // identifier.
            ud.objectID = gRdSection == APINULLGuid ? VF_String() : GuidText(gRdSection);
            ud.LinkEntity(EntSection, e.header);
        }
        return true;
    };
}
