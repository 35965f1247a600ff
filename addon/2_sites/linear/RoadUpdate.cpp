// The road update after terrain changes: the profiles, cut polygons and
// terrain levels are measured again on a copy of the terrain that carries only
// the links older than the road, so that the road never measures its own cut.
#include "addon/2_sites/linear/Road.hpp"

#include <cstring>

#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/2_sites/linear/RoadLP.hpp"
#include "addon/2_sites/linear/RoadProfile.hpp"
#include "addon/2_sites/linear/Section.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "host/api/Selectors.hpp"

namespace {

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

bool ReadElement(const API_Guid& guid, API_Element& e)
{
    std::memset(&e, 0, sizeof e);
    e.header.guid = guid;
    return ACAPI_Element_Get(&e) == NoError;
}

bool ChangeParams(API_Element& e, API_ElementMemo& memo)
{
    API_Element none;
    std::memset(&none, 0, sizeof none);
    GS::Array<API_Guid> guids;
    guids.Push(e.header.guid);
    return ACAPI_Element_ChangeParameters(guids, &e, &memo, &none) == NoError;
}

}  // namespace

bool RoadCls::UpdateRemoveOpers(API_Guid& terrainGuid) { return RoadOpers::RemoveDeleted(terrainGuid, opers); }

bool RoadCls::UpdateStoreOpers(API_Guid& terrainGuid, API_Guid& cut, API_Guid& fill, API_Guid& result)
{
    const API_Guid own[3] = {cut, fill, result};
    return RoadOpers::Store(terrainGuid, opers, own, operRecords);
}

bool RoadCls::UpdateCopyTerrain(API_Element& mesh, bool& created)
{
    return RoadOpers::CopyTerrain(mesh, operRecords, terrainCopy, created);
}

CodeErrs RoadCls::Update(API_Element& part)
{
    if (!gMain.SwitchToPlan(false))
        return static_cast<CodeErrs>(42);
    ACAPI_Element_DeselectAll();
    API_Element current;
    if (!ReadElement(part.header.guid, current))
        return kErrOperation;
    part = current;
    if (lpIndex <= 0)
        lpIndex = part.object.libInd;
    API_Guid result = APINULLGuid, cut = APINULLGuid, fill = APINULLGuid, terrainGuid = APINULLGuid;
    BaseIDLP ids(nullptr, EntRoad);
    API_Element mesh;
    if (!ids.GetAttachEntities(part, &result, &cut, &fill, nullptr, EntRoad, false) ||
        !ids.GetAttachTerrain(EntRoad, part.header, terrainGuid, false) || !ReadElement(terrainGuid, mesh))
        return kErrOperation;
    if (!RoadOpers::Read(terrainGuid, opers))
        return kErrOperation;
    // A failure anywhere in the step rolls all of it back: the road's parts,
    // its sections and the terrain's operators stay as they were.
    const CodeErrs code = SiteSteps::StepOk([&] {
        bool created = false;
        const bool ok = UpdateRemoveOpers(terrainGuid) && UpdateStoreOpers(terrainGuid, cut, fill, result) &&
                        UpdateCopyTerrain(mesh, created) && UpdateBody(part);
        const bool gone = !created || RoadOpers::DeleteCopy(terrainCopy);
        return ok && gone;
    });
    // The road's own terrain, not the copy, is the one the caller knows.
    terrain = mesh;
    return code;
}

bool RoadCls::UpdateBody(API_Element& part)
{
    if (!FillTerrainData(terrainCopy, false))
        return false;
    Memo m(part.header.guid);
    if (!m.ok)
        return false;
    RoadLP lp(m.memo.params);
    leftPts.Reset();
    rightPts.Reset();
    leftProfile.Reset();
    rightProfile.Reset();
    if (!lp.perimetrobaseSX(leftPts, 0) || !lp.perimetrobaseDX(rightPts, 0) || !lp.roadSX(leftProfile, 0) ||
        !lp.roadDX(rightProfile, 0) || leftPts.IsEmpty() || rightPts.IsEmpty())
        return false;
    partLeft_ = leftPts;
    partRight_ = rightPts;

    const RoadProfile::Frame frame = RoadProfile::Frame::Of(part);
    RoadProfile::Reverse(rightPts);
    frame.ToPlan(leftPts);
    frame.ToPlan(rightPts);
    frame.ToPlan(leftProfile);
    frame.ToPlan(rightProfile);
    if (!HeightsTerrain())
        return false;
    // The cut polygons, like the profiles, go back into the part's own frame:
    // a turned or mirrored part would otherwise cut the terrain elsewhere.
    frame.ToPart(cutsPoly1);
    frame.ToPart(cutsPoly2);
    RoadProfile::Reverse(rightPts);
    frame.ToPart(leftProfile);
    frame.ToPart(rightProfile);

    double storyLevel = 0.0;
    if (!RoadTool::StoryLevel(part.header.floorInd, storyLevel))
        return false;
    double meshLevelAbs = terrain.mesh.level + storyLevel;
    double language = RoadTool::LanguageValue();
    if (!lp.roadSX(leftProfile, 1) || !lp.roadDX(rightProfile, 1) || !lp.cutsennenode(cutsPoly1, cutsPoly2) ||
        !lp.DblPar(meshLevel, BaseIDLP::kMeshSkirt, 1) ||
        !lp.DblPar(meshLevelAbs, BaseIDLP::kOriginalMeshLevel, 1) || !lp.DblPar(language, RoadLP::kLanguage, 1))
        return false;
    m.memo.params = lp.params.GetHandle();
    if (!ChangeParams(part, m.memo))
        return false;
    if (!CopyData(part.header, EntRoad, false))
        return false;
    return UpdatePlanSections(part) && UpdateSectSections(part);
}

bool RoadCls::WriteSection(const API_Guid& section, API_Element& /*part*/)
{
    API_Element e;
    if (!ReadElement(section, e))
        return false;
    Memo m(section);
    if (!m.ok)
        return false;
    RoadLP lp(m.memo.params);
    // The section draws from the road's edges and profiles as the road part
    // keeps them: all four in the part's own frame.
    long unchanged = 0;
    double language = RoadTool::LanguageValue();
    if (!lp.perimetrobaseSX(partLeft_, 1) || !lp.perimetrobaseDX(partRight_, 1) || !lp.roadSX(leftProfile, 1) ||
        !lp.roadDX(rightProfile, 1) || !lp.LngPar(unchanged, 67, 1) || !lp.DblPar(language, RoadLP::kLanguage, 1))
        return false;
    m.memo.params = lp.params.GetHandle();
    return ChangeParams(e, m.memo);
}

bool RoadCls::UpdatePlanSections(API_Element& part)
{
    VF_List<API_Element> sections;
    if (!SectionCls::OfRoad(part.header.guid, lpIndex, sections))
        return true;
    for (long i = 0; i < sections.GetCount(); ++i)
        if (!WriteSection(sections[i].header.guid, part))
            return false;
    return true;
}

bool RoadCls::UpdateSectSections(API_Element& part)
{
    // A cross-section placed in a section window lives in that window's own
    // database, apart from the plan: each one is written there.
    GS::Array<API_Guid> markers;
    if (ACAPI_Element_GetElemList(API_ElemType_CutPlane, &markers, static_cast<API_ElemVariationID>(0), 0) !=
            NoError ||
        markers.IsEmpty())
        return true;
    bool ok = true;
    for (GS::USize i = 0; i < markers.GetSize() && ok; ++i) {
        API_Element marker;
        ok = ReadElement(markers[i], marker);
        if (!ok)
            break;
        API_WindowInfo db;
        std::memset(&db, 0, sizeof db);
        db.typeID = API_WindowType_Section;
        db.databaseUnId = marker.cutPlane.databaseId;
        ok = VF_Database::Restore(db) == NoError;
        if (!ok)
            break;
        ACAPI_Element_DeselectAll();
        VF_List<API_Element> sections;
        ok = SectionCls::OfRoad(part.header.guid, lpIndex, sections);
        for (long k = 0; k < sections.GetCount() && ok; ++k)
            ok = WriteSection(sections[k].header.guid, part);
        if (ok && !sections.IsEmpty()) {
            bool regenerate = true;
            ACAPI_Automate('RBLD', &regenerate, nullptr);
        }
        // The markers are the plan's: the next one is read from there.
        if (VF_Database::SwitchTo(API_WindowType_FloorPlan) != NoError)
            ok = false;
    }
    VF_Database::SwitchTo(API_WindowType_FloorPlan);
    return ok;
}
