// The coordinate readout of the tool palette and the XYZ command.
#include "addon/4_front/Coords.hpp"

#include <cstring>

#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Layer.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Readout.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "addon/4_front/ToolsPlt.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/geometry/SegmentTools.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiDatabase.hpp"

namespace {

// The largest finite double. TeData uses it with both signs as the bounds of a box that holds
// nothing yet.
constexpr double kEmpty = 1.79769313486231e308;

GS::UniString UndoName()
{
    return VF_ToUniString(VF_Resource_GetString(static_cast<short>(32560 + gVF_Language), 2));
}

// A window type that cannot be read comes back as 0 rather than as the floor plan set at the
// start, so a failed read is not taken for a plan window.
API_WindowTypeID CurrentWindow()
{
    API_WindowTypeID kind = API_WindowType_FloorPlan;
    if (VF_Database::WindowType(kind) != NoError)
        return static_cast<API_WindowTypeID>(0);
    return kind;
}

}  // namespace

// Prepares the readout for one input. Each early return leaves teReady false, and CoordsRubber
// then shows the cursor as the host gives it. Of several terrains only the first in the list is
// followed.
void CToolsPlt::CoordHdl()
{
    teReady = false;
    teOutline.Clear();
    if (CurrentWindow() != API_WindowType_FloorPlan)
        return;
    VF_List<API_Element> terrains;
    if (!gMain.GetEntities(EntTerrain, API_ElemType_Mesh, false, terrains) || terrains.GetCount() == 0)
        return;
    API_Element mesh = terrains[0];
    // The readout follows the terrain's story for the input; the user's story
    // comes back at CoordReset. A story that cannot be read cannot come back:
    // the readout then stays off and the story stays.
    std::int16_t current = 0;
    if (!TerrainCommon::CurrentStory(current))
        return;
    // Set before the remaining steps, which can only clear it: a failed story change, TeData or
    // outline each turns the readout off, and the later steps still run.
    teReady = true;
    if (current != mesh.header.floorInd) {
        API_StoryCmdType story;
        std::memset(&story, 0, sizeof story);
        story.action = API_StoryGoTo;
        story.index = mesh.header.floorInd;
        if (ACAPI_Environment('CSTO', &story) != NoError) {
            teReady = false;
        } else {
            // Noted only once the story has really changed, with the story to go back to. When the
            // terrain is on the current story neither field is touched here.
            storyMoved = true;
            storyBefore = current;
        }
    }
    if (!TeData(mesh))
        teReady = false;
    if (!teOutline.Set(mesh.header, VF_Poly_Orientation_Clockwise))
        teReady = false;
}

// Keeps a copy of the mesh and its height range for TeZCoord, which runs on later cursor moves
// when the caller's element is gone.
bool CToolsPlt::TeData(API_Element& mesh)
{
    std::memcpy(&teElem, &mesh, sizeof teElem);
    // Minimum above maximum marks the box as empty until the host's box replaces it; it stays so
    // when that call fails.
    teBox.xMin = teBox.yMin = teBox.zMin = kEmpty;
    teBox.xMax = teBox.yMax = teBox.zMax = -kEmpty;
    API_Box3D box;
    std::memset(&box, 0, sizeof box);
    if (ACAPI_Database('CABO', &mesh.header, &box) != NoError)
        return false;
    teBox = box;
    UserData record;
    if (!record.FromEntity(EntTerrain, mesh.header, true))
        return false;
    teMinZ = box.zMin;
    teMaxZ = box.zMax;
    return true;
}

bool CToolsPlt::TeZCoord(API_Coord3D& point, double& z)
{
    // The terrain's levels stay as they are for the next cursor move.
    return BaseCls::ProbeHeight(teElem, point.x, point.y, teMinZ, teMaxZ, z);
}

// Called during the input with the current cursor. Inside the outline of a ready terrain z is
// replaced by the probed height; elsewhere the cursor keeps its own z.
void CoordsRubber(API_RubberLineInfo const* info)
{
    if (info == nullptr)
        return;
    API_Coord3D cursor = info->actCoord;
    if (gCToolsPlt.teReady && IsPointInsidePoly(gCToolsPlt.teOutline, cursor)) {
        double z = 0.0;
        gCToolsPlt.TeZCoord(cursor, z);
        cursor.z = z;
    }
    gCToolsPlt.CoordSet(cursor);
}

void Main::ShowCoords()
{
    ACAPI_Element_DeselectAll();
    gCToolsPlt.CoordHdl();
    // The point entered is not used afterwards: the input runs for the sake of CoordsRubber, which
    // fills the readout meanwhile.
    ACAPI_CallUndoableCommand(UndoName(), [] {
        API_Coord3D point{0.0, 0.0, 0.0};
        API_Neig neig;
        std::memset(&neig, 0, sizeof neig);
        VF_User_Input_Point(point, neig, VF_String(), nullptr, nullptr, nullptr, nullptr, -1, CoordsRubber, nullptr,
                            true);
        return NoError;
    });
    gCToolsPlt.CoordReset();
}

void Main::XYZ()
{
    // Assumed failed until the last element has been changed; an early return from the undoable
    // step therefore still reports the error.
    gCodeErr = kErrOperation;
    VF_List<ElemData> buildings, sidewalks, plateaus, roads, railways;
    const std::pair<Entities, VF_List<ElemData>*> queries[] = {
        {EntBuilding, &buildings}, {EntSideWalk, &sidewalks}, {EntDigging, &plateaus},
        {EntRoad, &roads},         {EntRailway, &railways},
    };
    for (const auto& [kind, list] : queries)
        if (!GetEntities(kind, API_ElemType_Object, true, *list)) {
            Errors(kErrNoTerrain);
            return;
        }
    // Buildings stay out of this list: GetAllObjs and the layer change below are for the other
    // four kinds only.
    VF_List<ElemData> parts;
    for (VF_List<ElemData>* list : {&sidewalks, &plateaus, &roads, &railways})
        parts.InsertData(*list, parts.GetCount());
    if (parts.GetCount() == 0 && buildings.GetCount() == 0)
        return;

    // Started in the 3D window: the changes are made in the floor plan, and
    // the 3D window comes back however the command ends.
    const bool from3D = CurrentWindow() == API_WindowType_3D;
    if (from3D && VF_Database::SwitchTo(API_WindowType_FloorPlan) != NoError) {
        Errors(kErrOperation);
        return;
    }
    // Every exit from here on must call this, or a command started in 3D would end in the floor
    // plan.
    auto finish = [from3D] {
        if (from3D && VF_Database::SwitchTo(API_WindowType_3D) == NoError) {
            bool onlyChanged = false;
            ACAPI_Automate('RBLD', &onlyChanged);
        }
    };
    if (!BaseCls::GetAllObjs(parts)) {
        finish();
        Errors(kErrOperation);
        return;
    }
    VF_List<LayerState> layers;
    VF_List<API_Element> elements;
    for (long i = 0; i < parts.GetCount(); ++i)
        elements.AddData(parts[i].element, -1);
    // Taken before the buildings are added, so the layers are restored exactly when they were
    // changed. With no parts and two buildings, elements ends with two entries but this stays
    // false.
    const bool anyParts = elements.GetCount() > 0;
    if (anyParts)
        gLayer.SetVisibleUnlock(elements, layers, true);
    for (long i = 0; i < buildings.GetCount(); ++i)
        elements.AddData(buildings[i].element, -1);
    // Flipped once per run, before the step reads it, so all elements get the same new value and
    // the next run applies the opposite one.
    gIsXYEdit = !gIsXYEdit;
    ACAPI_CallUndoableCommand(UndoName(), [&elements] {
        BaseIDLP lp;
        for (long i = 0; i < elements.GetCount(); ++i)
            if (!lp.SetChangeLevel(elements[i], gIsXYEdit))
                return NoError;
        gCodeErr = kErrNone;
        return NoError;
    });
    if (anyParts)
        gLayer.SetState(layers);
    finish();
    Errors(gCodeErr);
}

// Connects the shared readout hooks to the palette, so that other inputs can show coordinates
// through gReadout. What hold prepares, a moved story included, is undone by reset.
void InstallReadout()
{
    gReadout.hold = [] { gCToolsPlt.CoordHdl(); };
    gReadout.reset = [] { gCToolsPlt.CoordReset(); };
    gReadout.rubber = CoordsRubber;
}
