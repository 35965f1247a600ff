#include "addon/2_sites/placed/Gravity.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Readout.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Params.hpp"
#include "framework/geometry/VF_Poly.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/api/Selectors.hpp"

#include <cstring>

namespace {

constexpr CodeErrs kErrPlan = static_cast<CodeErrs>(42);
constexpr CodeErrs kErrInput = static_cast<CodeErrs>(12);

// The plan position of an object or lamp.
API_Coord Position(const API_Element& e) { return e.object.pos; }

// The level an element stands at when its story is `story` and the terrain
// is at `height`: elevations are kept above the element's story. False when
// the story's level cannot be read.
bool LevelOnStory(double height, std::int16_t story, double& level)
{
    double storyLevel = 0;
    if (!SiteSteps::StoryLevel(story, storyLevel))
        return false;
    level = height - storyLevel;
    return true;
}

}  // namespace

bool GravityCls::HeightPoint(API_Coord3D& point, double& z, bool onTerrain)
{
    if (!onTerrain) {
        z = 0;
        return true;
    }
    return BaseCls::HeightPoint(point, z);
}

CodeErrs GravityCls::Create(API_Element* ground)
{
    if (!gMain.SwitchToPlan(true))
        return kErrPlan;
    VF_Poly outline;
    if (ground != nullptr) {
        if (!SiteSteps::GoToStory(ground->header.floorInd))
            return kErrPlan;
        if (!FillTerrainData(*ground, true) || !outline.Set(ground->header, VF_Poly_Orientation_Keep))
            return kErrOperation;
    }
    // The object the user picks, with its parameters, on the object tool's
    // other settings.
    long index = -1;
    API_AddParType** params = nullptr;
    const GSErrCode settings =
        VF_Dialog::ObjectSettings(&index, &params, "", API_ElemType_Object, API_VariationGeneric, false);
    if (settings != NoError || index <= 0 || params == nullptr) {
        ACAPI_DisposeAddParHdl(&params);
        return settings == APIERR_CANCEL ? kErrNone : kErrOperation;
    }
    API_Element chosen;
    std::memset(&chosen, 0, sizeof chosen);
    chosen.header.typeID = API_ElemType_Object;
    if (ACAPI_Element_GetDefaults(&chosen, nullptr) != NoError) {
        ACAPI_DisposeAddParHdl(&params);
        return kErrOperation;
    }
    chosen.header.typeID = API_ElemType_Object;
    chosen.object.libInd = static_cast<std::int32_t>(index);
    {
        VF_Params view(params);
        if (view.GetParamIndex("A") >= 0)
            chosen.object.xRatio = view.GetRealParam("A");
        if (view.GetParamIndex("B") >= 0)
            chosen.object.yRatio = view.GetRealParam("B");
    }
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.params = params;
    // The placement point of the chosen object lies this far from its origin.
    const API_Coord offset = chosen.object.pos;
    // Every object set down in one step: a failure takes back the ones
    // placed before it too.
    const CodeErrs code = SiteSteps::Step([&]() -> CodeErrs {
        for (;;) {
            API_Coord3D point{0, 0, 0};
            API_Neig neig;
            std::memset(&neig, 0, sizeof neig);
            ReadoutHold();
            const GSErrCode err = VF_User_Input_Point(point, neig, TerrainCommon::Text(TerrainCommon::kPrompts, 5),
                                                      nullptr, nullptr, nullptr, nullptr, -1, gReadout.rubber, nullptr,
                                                      true);
            ReadoutReset();
            if (err != NoError)
                return err == APIERR_CANCEL ? kErrNone : kErrInput;
            // A point beyond the terrain has no ground to stand on: the object
            // keeps the level it has without a terrain, and the user is told.
            long edge = -1;
            const bool beyond = ground != nullptr && outline.CoordInside({point.x, point.y}, edge, 1e-7) != 1;
            API_Element e = chosen;
            double z = 0;
            if (!HeightPoint(point, z, ground != nullptr && !beyond))
                return kErrOperation;
            if (ground != nullptr && !beyond) {
                e.header.floorInd = ground->header.floorInd;
                if (!LevelOnStory(z, ground->header.floorInd, e.object.level))
                    return kErrOperation;
            }
            e.object.pos = {point.x - offset.x, point.y - offset.y};
            API_ElementMemo copy;
            std::memset(&copy, 0, sizeof copy);
            copy.params = memo.params;
            if (VF_Element::Create(e, &copy, false) != NoError)
                return kErrOperation;
            if (beyond)
                SiteSteps::ReportBeyondTerrain("Object", {point.x, point.y}, e.object.level);
        }
    });
    ACAPI_DisposeElemMemoHdls(&memo);
    return code;
}

bool GravityCls::Indexes(VF_List<API_Element>& elements)
{
    indexes.Reset();
    for (long i = 0; i < elements.GetCount(); ++i)
        indexes.AddData(-1, -1);
    for (long t = 0; t < terrains.GetCount(); ++t) {
        VF_Poly outline;
        if (!outline.Set(terrains[t].header, VF_Poly_Orientation_Keep))
            return false;
        for (long i = 0; i < elements.GetCount(); ++i) {
            if (indexes[i] != -1)
                continue;
            long edge = -1;
            if (outline.CoordInside(Position(elements[i]), edge, 1e-7) == 1)
                indexes[i] = t;
        }
    }
    return true;
}

bool GravityCls::Heights(VF_List<API_Element>& elements)
{
    heights.Reset();
    for (long i = 0; i < elements.GetCount(); ++i)
        heights.AddData(0.0, -1);
    for (long t = 0; t < terrains.GetCount(); ++t) {
        bool read = false;
        for (long i = 0; i < elements.GetCount(); ++i) {
            if (indexes[i] != t)
                continue;
            if (!read && !FillTerrainData(terrains[t], true))
                return false;
            read = true;
            API_Coord3D p{elements[i].object.pos.x, elements[i].object.pos.y, 0};
            if (!BaseCls::HeightPoint(p, heights[i]))
                return false;
        }
    }
    return true;
}

CodeErrs GravityCls::Edit(VF_List<API_Element>& elements)
{
    if (ACAPI_Element_DeselectAll() != NoError)
        return kErrOperation;
    if (!gMain.SwitchToPlan(true))
        return kErrPlan;
    terrains.Reset();
    if (!gMain.GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains))
        return kErrOperation;
    if (!Indexes(elements))
        return kErrOperation;
    bool ok = false;
    TerrainCommon::Undoable([&] {
        ok = Heights(elements);
        for (long i = 0; ok && i < elements.GetCount(); ++i) {
            if (indexes[i] < 0)
                continue;
            API_Element e = elements[i];
            // The elevation is kept above the element's story, as creation
            // keeps it: the same object stands at the same height either way.
            ok = LevelOnStory(heights[i], e.header.floorInd, e.object.level);
            if (!ok)
                break;
            API_Element mask;
            API_ELEM_MASK_CLEAR(mask);
            API_ELEM_MASK_SET(mask, object, level);
            ok = ACAPI_Element_Change(&e, &mask, nullptr, 0, true) == NoError;
        }
        return ok ? NoError : APIERR_GENERAL;
    });
    return ok ? kErrNone : kErrOperation;
}
