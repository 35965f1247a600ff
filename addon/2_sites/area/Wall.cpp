/*
 * Creates, edits and updates wall parts that follow a terrain. Creation takes a polyline and a
 * mesh, asks for the settings, computes the heights along the outline and places the part with its
 * first node as origin. Updating reads the stored outline back, recomputes the heights on the
 * terrain as it now is and attaches the wall again. Both paths share outline3D, which must be in
 * plan coordinates when HeightsNew runs and relative to the part when it is stored. The
 * notification class unlinks copied walls from their terrain.
 */
#include "addon/2_sites/area/Wall.hpp"
#include "addon/2_sites/base/PartEdit.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/2_sites/area/AreaTools.hpp"
#include "addon/2_sites/area/WallDlg.hpp"
#include "addon/2_sites/area/WallLP.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiSolidLink.hpp"

#include <cstring>

// Shared by all WallCls objects. StartFromPolyline receives it together with the part name, and
// has to run before CreateObj passes it to NewPart.
long WallCls::sWaLPIdx = -1;

WallCls::WallCls()
{
    data.Default();
    std::memset(mask, 0, sizeof mask);
}

// True means the user backed out and the caller should stop. OK and the extra button both return
// false, but only OK copies the change flags; after the extra button mask keeps what it held,
// which is all zeros from the constructor on.
bool WallCls::DlgHandleExit()
{
    CWallDlg dlg;
    if (dlg.ShowDialog(&data)) {
        std::memcpy(mask, dlg.changes.flag, sizeof mask);
        return false;
    }
    return !dlg.base.extraButton;
}

void WallCls::Default()
{
    data = gMain.wallData;
    gDlgCmd = 1;
    if (!DlgHandleExit())
        gMain.SetWallData(data);
}

bool WallCls::HeightsNew() { return SiteSteps::GroundHeights("Wall", terrain, outline3D); }

CodeErrs WallCls::CreateFromPolyline(API_Element& polyline, API_Element& mesh)
{
    CodeErrs code = kErrNone;
    if (!StartFromPolyline("ZR_WALL", sWaLPIdx, polyline, mesh, code))
        return code;
    data = gMain.wallData;
    // Backing out of the dialog is no error, and the stored defaults stay as they were.
    if (DlgHandleExit())
        return kErrNone;
    gMain.SetWallData(data);
    return SiteSteps::StepOk([&] { return HeightsNew() && CreateObj(); });
}

bool WallCls::CreateObj()
{
    API_Element e;
    API_ElementMemo memo;
    if (outline3D.GetCount() < 2 || !SiteSteps::NewPart(sWaLPIdx, e, memo)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    // The first node becomes the part's position and the outline is made relative to it: nodes
    // (10, 5) and (14, 5) turn into (0, 0) and (4, 0) at position (10, 5). The origin is a copy,
    // since the loop changes node 0 first.
    const API_Coord origin{outline3D[0].c.x, outline3D[0].c.y};
    for (long i = 0; i < outline3D.GetCount(); ++i) {
        outline3D[i].c.x -= origin.x;
        outline3D[i].c.y -= origin.y;
    }
    e.header.floorInd = terrain.header.floorInd;
    e.header.layer = data.layer;
    e.object.pos = origin;
    e.object.level = terrain.mesh.level;
    e.object.pen = data.pen3D;
    SiteSteps::SetID(memo, data.id);
    long idTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    double original = 0.0;
    const bool ok = SiteSteps::TerrainBase(terrain, original) &&
                    SiteSteps::CreateWith<WallLP>(e, memo,
                                                  [&](WallLP& lp) {
                                                      return lp.perimetrobase(outline3D, 1) &&
                                                             lp.LngPar(idTerrain, BaseIDLP::kIDterrain, 1) &&
                                                             lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1) &&
                                                             lp.Data(data, 1);
                                                  }) &&
                    AreaTools::TagAndAttach(EntWall, e, terrain);
    object = e;
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok;
}

// The 8 and 9 handed on below are the flag numbers that CWallDlg::GetItems gives the layer and the
// ID, so the two places must change together.
CodeErrs WallCls::Edit(VF_List<API_Element>& walls)
{
    // The layer and the ID are the element's; every other field is a parameter.
    return SiteEdit::EditRecords<WallLP>(walls, data, mask, sizeof mask, {8, -1, 9}, [&] { return DlgHandleExit(); });
}

bool WallCls::Update(API_Element& wall)
{
    outline3D.Reset();
    API_Element e = wall;
    if (ACAPI_Element_Get(&e) != NoError)
        return false;
    BaseIDLP id(nullptr, EntWall);
    API_Guid terrainGuid{};
    if (!id.GetAttachTerrain(EntWall, e.header, terrainGuid, false))
        return false;
    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.guid = terrainGuid;
    if (ACAPI_Element_Get(&mesh) != NoError || !FillTerrainData(mesh, false))
        return false;
    // The old link comes off before the wall is changed; AttachToMesh at the end makes the new
    // one.
    if (!AreaTools::RemoveTerrainLink(e, mesh))
        return false;
    // The wall stands at its terrain's level, which may have changed.
    API_Element mask;
    // This local mask selects element fields and hides the member mask of change flags. Only the
    // level is marked.
    std::memset(&mask, 0, sizeof mask);
    e.object.level = mesh.mesh.level;
    API_ELEM_MASK_SET(mask, object, level);
    const bool ok = AreaTools::ChangeParams(
        e,
        [&](API_ElementMemo& memo) {
            WallLP lp(memo.params);
            bool done = lp.perimetrobase(outline3D, 0) && outline3D.GetCount() > 0;
            for (long i = 0; done && i < outline3D.GetCount(); ++i) {
                const API_Coord p = AreaTools::ToPlan(e, API_Coord{outline3D[i].c.x, outline3D[i].c.y});
                outline3D[i].c.x = p.x;
                outline3D[i].c.y = p.y;
            }
            // Heights are looked up in plan coordinates, hence the conversion of the nodes before
            // this call and the one back to the part's own system after it.
            done = done && HeightsNew();
            for (long i = 0; done && i < outline3D.GetCount(); ++i) {
                const API_Coord p = AreaTools::ToPart(e, API_Coord{outline3D[i].c.x, outline3D[i].c.y});
                outline3D[i].c.x = p.x;
                outline3D[i].c.y = p.y;
            }
            double story = 0.0;
            done = done && SiteSteps::StoryLevel(e.header.floorInd, story);
            // The stored level counts the story in: a mesh level of 0.5 on a story at 3.0 gives
            // 3.5. If the story lookup failed, done is false and the value is not written.
            double original = terrain.mesh.level + story;
            done = done && lp.perimetrobase(outline3D, 1) && lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1);
            // Reached on success and failure alike, so that lp gives up the handle it took from
            // memo before it goes out of scope.
            lp.params.SetHandle(nullptr);
            return done;
        },
        &mask);
    return ok && Mesh::AttachToMesh(mesh, e);
}

bool WallNotifyCls::DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads)
{
    // Events other than copies count as handled and return true.
    return !AreaTools::IsCopy(event) || CopyCmd(heads);
}

bool WallNotifyCls::CopyCmd(VF_List<API_Elem_Head>& heads)
{
    if (heads.GetCount() == 0)
        return true;
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    return AreaTools::ForEachCopy(EntWall, heads, [](API_Element& e) { return AreaTools::UnlinkCopy(EntWall, e); });
}
