// The numeric fields of the object and terrain dialogs against their range
// tables: OK with a value outside the range keeps the dialog open and the
// alert names the field; a value inside closes it.
#include "addon/2_sites/area/BuildingCls.hpp"
#include "addon/2_sites/area/ObstacleDlg.hpp"
#include "addon/2_sites/area/PaintCls.hpp"
#include "addon/2_sites/area/PlateauDlg.hpp"
#include "addon/2_sites/area/WallDlg.hpp"
#include "addon/2_sites/linear/BridgeDlg.hpp"
#include "addon/2_sites/linear/CurbDlg.hpp"
#include "addon/2_sites/linear/DitchDlg.hpp"
#include "addon/2_sites/linear/RailwayDlg.hpp"
#include "addon/2_sites/linear/RoadDlg.hpp"
#include "addon/2_sites/linear/SWDlg.hpp"
#include "addon/2_sites/placed/TreeDlg.hpp"
#include "addon/2_sites/terrain/CLDlg.hpp"
#include "addon/2_sites/terrain/GradientDlg.hpp"
#include "addon/2_sites/terrain/MarkDlg.hpp"
#include "addon/2_sites/terrain/OutDlg.hpp"

#include "tests/addon/SettingsDialogFixture.hpp"

#include <functional>
#include <string>
#include <vector>

using namespace HostScript;

namespace {

// Adds nothing to the fixture and only gives the suite its own name. The functions below each open
// one dialog and return what ShowDialog returns: true when OK takes the values, false when the
// dialog ends without them.
class DialogRangesTest : public SettingsDialogFixture {};

bool ShowSidewalk()
{
    SideWalkData d{};
    // Default supplies the other sizes, so the one value a row types is the only one to be
    // refused. The row with width 2.5 shows that everything else passes.
    d.Default();
    d.layer = 1;
    CSWDlg dlg;
    return dlg.ShowDialog(&d, false, false);
}

// Sets its values by hand instead of calling Default. They have to be acceptable as they stand, or
// the row that types a step of 0.5 could not close the dialog.
bool ShowContour()
{
    ContourLineData c{};
    c.layer = 1;
    c.highest = 30;
    c.step = 1;
    c.mainStep = 5;
    c.mainLines = 1;
    CCLDlg dlg;
    return dlg.ShowDialog(&c, nullptr, nullptr, false);
}

// Each dialog opened on its kind's defaults, on a layer that exists.
template <class Data, class Dlg, class... Args>
bool Show(Args... args)
{
    // The record lives on this stack frame and the dialog gets a pointer to it, which holds for as
    // long as ShowDialog runs. The caller names Data and Dlg; the other arguments are deduced and
    // passed on in order. This suits only a dialog whose ShowDialog takes that pointer first and
    // which needs no members set beforehand.
    Data d;
    d.Default();
    d.layer = 1;
    Dlg dlg;
    return dlg.ShowDialog(&d, args...);
}
bool ShowRoad() { return Show<RoadData, CRoadDlg>(true, false); }
// Cannot go through Show: the record is passed itself, not by pointer, and the dialog has members
// to fill first.
bool ShowRailway()
{
    RailwayData d;
    d.Default();
    d.layer = 1;
    CRailwayDlg dlg;
    // The dialog holds these three itself, so they are set before it opens. Gauge and tie spacing
    // repeat the record's defaults; the width is given here.
    dlg.width = 4, dlg.gauge = d.gauge, dlg.tieSpacing = d.tieSpacing;
    return dlg.ShowDialog(d, true, false);
}
bool ShowCurb() { return Show<CurbData, CCurbDlg>(false); }
bool ShowDitch() { return Show<DitchData, CDitchDlg>(false, false); }
// The left sidewalk is switched on and the right one off, so the row that types 0 into the left
// walkway's width meets a walkway that exists.
bool ShowBridge()
{
    BridgeData d;
    d.Default();
    d.layer = 1;
    d.sidewalkLeft = 1;
    d.sidewalkRight = 0;
    CBridgeDlg dlg;
    return dlg.ShowDialog(d, false);
}
bool ShowWall() { return Show<WallData, CWallDlg>(); }
bool ShowRetaining()
{
    ObstacleData d;
    d.Default();
    d.layer = 1;
    CObstacleDlg dlg;
    // The thickness is set on the dialog, not in the record, so Default does not cover it.
    dlg.thickness = 0.5;
    return dlg.ShowDialog(&d, false);
}
bool ShowPlateau() { return Show<DiggingData, CPlateauDlg>(false, false); }
bool ShowBuilding()
{
    // Two null double pointers and four flags follow the record; the casts make the deduced
    // argument type double*.
    return Show<BuildingData, CBuildDlg>(static_cast<double*>(nullptr), static_cast<double*>(nullptr), true, false,
                                         false, false);
}
bool ShowPaint() { return Show<PaintData, CPaintDlg>(); }
bool ShowMarker() { return Show<MarkerData, CMarkDlg>(false, false, false); }
// Also filled by hand without Default, so each number set here must lie within its range for the
// row with height 12 to be taken.
bool ShowTree()
{
    TreeData d;
    d.layer = 1;
    d.height = 6, d.trunk = 0.3, d.resolution = 8;
    d.branches = d.branches2 = 3, d.levels = d.levels2 = 3;
    CTreeDlg dlg;
    return dlg.ShowDialog(&d);
}
bool ShowGradient()
{
    GradientData d;
    d.layer = 1;
    d.fontSize = 3;
    CGradientDlg dlg;
    return dlg.ShowDialog(&d);
}
bool ShowOutline()
{
    // Works on a copy, so setting the layer leaves the record in gMain as it was.
    OutlineData d = gMain.outlineData;
    d.layer = 1;
    COutDlg dlg;
    // The starting angle goes in as radians, 30 * pi / 180 or about 0.524, whereas the rows type
    // degrees such as 45 and 200.
    return dlg.ShowDialog(true, false, &d, 2.0, 30.0 * 3.141592653589793 / 180, true);
}

// Each row is one complete run: script the input, open the dialog, then compare the return value,
// the number of new alerts and the last alert's text. The rows share one list of alerts, so their
// checks work on differences.
TEST_F(DialogRangesTest, OutOfRangeValuesKeepTheDialogOpenAndTheAlertNamesTheField)
{
    // The resource and item numbers say which dialog is expected and which of its fields is typed
    // into. The value is a double even for integer edits and is cast to long when whole is set.
    struct Row {
        const char* what;
        short resource;
        std::function<bool()> show;
        short item;
        double value;
        bool whole;  // an integer edit
        const char* field;  // "" when the value is taken
    };
    // Several rows sit on a limit to show whether it belongs to the range: a road fill slope of 90
    // is taken and 95 refused, a ditch bottom width of 0 is taken while a top width of 0 is
    // refused. One field name may serve several items, as "Slopes" does for cut and fill.
    const Row rows[] = {
        {"sidewalk width 0", 32552, ShowSidewalk, 9, 0, false, "Width"},
        {"sidewalk width -4", 32552, ShowSidewalk, 9, -4, false, "Width"},
        {"sidewalk thickness 0", 32552, ShowSidewalk, 11, 0, false, "Thickness"},
        {"sidewalk width 2.5", 32552, ShowSidewalk, 9, 2.5, false, ""},
        {"contour step 0", 32549, ShowContour, 15, 0, false, "Step"},
        {"contour step -5", 32549, ShowContour, 15, -5, false, "Step"},
        {"contour main lines every 0th level", 32549, ShowContour, 27, 0, true, "Every n-th level"},
        {"contour step 0.5", 32549, ShowContour, 15, 0.5, false, ""},
        {"road width 0", 32554, ShowRoad, 9, 0, false, "Width"},
        {"road arc resolution 0", 32554, ShowRoad, 12, 0, true, "Arc resolution"},
        {"road cut slope 0", 32554, ShowRoad, 16, 0, false, "Slopes"},
        {"road fill slope 95", 32554, ShowRoad, 21, 95, false, "Slopes"},
        {"road cut extension -1", 32554, ShowRoad, 25, -1, false, "Cut extension"},
        {"road fill slope 90", 32554, ShowRoad, 21, 90, false, ""},
        {"railway gauge 0", 32580, ShowRailway, 11, 0, false, "Gauge"},
        {"railway tie spacing -1", 32580, ShowRailway, 13, -1, false, "Tie spacing"},
        {"railway fill slope -30", 32580, ShowRailway, 25, -30, false, "Slopes"},
        {"railway fill extension -2", 32580, ShowRailway, 31, -2, false, "Fill extension"},
        {"railway width 4", 32580, ShowRailway, 9, 4, false, ""},
        {"curb height 0", 32651, ShowCurb, 10, 0, false, "Height"},
        {"curb top -0.1", 32651, ShowCurb, 12, -0.1, false, "Top width"},
        {"curb right angle 120", 32651, ShowCurb, 16, 120, false, "Right angle"},
        {"curb resolution 0", 32651, ShowCurb, 32, 0, true, "Resolution"},
        {"curb left angle 80", 32651, ShowCurb, 14, 80, false, ""},
        {"ditch top width 0", 32650, ShowDitch, 17, 0, false, "Top width"},
        {"ditch bottom width -1", 32650, ShowDitch, 18, -1, false, "Bottom width"},
        {"ditch depth 0", 32650, ShowDitch, 19, 0, false, "Depth"},
        {"ditch left angle 0", 32650, ShowDitch, 21, 0, false, "Left angle"},
        {"ditch resolution 0", 32650, ShowDitch, 45, 0, true, "Resolution"},
        {"ditch bottom width 0", 32650, ShowDitch, 18, 0, false, ""},
        {"bridge thickness 0", 32579, ShowBridge, 10, 0, false, "Thickness"},
        {"bridge width -3", 32579, ShowBridge, 12, -3, false, "Width"},
        {"bridge left walkway width 0", 32579, ShowBridge, 23, 0, false, "Width"},
        {"bridge gauge 1.5", 32579, ShowBridge, 59, 1.5, false, ""},
        {"wall height 0", 32550, ShowWall, 9, 0, false, "Height"},
        {"wall thickness -0.2", 32550, ShowWall, 11, -0.2, false, "Thickness"},
        {"wall arc resolution 0", 32550, ShowWall, 16, 0, true, "Arc resolution"},
        {"retaining wall height -1", 32560, ShowRetaining, 9, -1, false, "Height"},
        {"retaining wall face 100", 32560, ShowRetaining, 13, 100, false, "Face angles"},
        {"retaining wall arc resolution 0", 32560, ShowRetaining, 17, 0, true, "Arc resolution"},
        {"plateau cut slope 0", 32553, ShowPlateau, 19, 0, false, "Slopes"},
        {"plateau fill extension -1", 32553, ShowPlateau, 27, -1, false, "Fill extension"},
        {"plateau arc resolution 0", 32553, ShowPlateau, 15, 0, true, "Arc resolution"},
        {"plateau cut slope 45", 32553, ShowPlateau, 19, 45, false, ""},
        {"building resolution 0", 32561, ShowBuilding, 11, 0, true, "Resolution"},
        {"painted area resolution -2", 32562, ShowPaint, 12, -2, true, "Resolution"},
        {"level marker size 0", 32551, ShowMarker, 17, 0, false, "Marker size"},
        {"level marker text size -1", 32551, ShowMarker, 33, -1, false, "Text size"},
        {"tree height 0", 32564, ShowTree, 9, 0, false, "Height"},
        {"tree trunk -0.1", 32564, ShowTree, 13, -0.1, false, "Trunk"},
        {"tree height 12", 32564, ShowTree, 9, 12, false, ""},
        {"gradient arrow text size 0", 32652, ShowGradient, 16, 0, true, "Text size"},
        {"outline band width 0", 32546, ShowOutline, 13, 0, false, "Band width"},
        {"outline angle 0", 32546, ShowOutline, 15, 0, false, "Angle"},
        {"outline angle 200", 32546, ShowOutline, 15, 200, false, "Angle"},
        {"outline angle 45", 32546, ShowOutline, 15, 45, false, ""},
    };
    for (const Row& r : rows) {
        const bool refused = *r.field != '\0';
        // The script has to be in place before the dialog opens. After a refused value the click
        // leaves the dialog open with no input left, and autoCancel then ends it, so show returns
        // false instead of waiting.
        ExpectDialog(r.resource,
                     {r.whole ? Act::TypeLong(r.item, static_cast<long>(r.value)) : Act::TypeReal(r.item, r.value),
                      Act::Click(1)},
                     /*autoCancel=*/true);
        // Announced before show runs, because the alert comes up while the dialog is still open.
        if (refused)
            ExpectAlert(1);
        // Alerts pile up from row to row, so the count is taken just before the run. The first
        // three rows add one each, and the fourth, a sidewalk width of 2.5, must add none.
        const std::size_t alerts = Alerts().size();
        EXPECT_EQ(r.show(), !refused) << r.what;
        // Fatal, unlike the check before it: the text check below reads the last alert, which must
        // exist and belong to this row.
        ASSERT_EQ(Alerts().size(), alerts + (refused ? 1 : 0)) << r.what;
        // The quotation marks are part of the text looked for, so the alert must quote the field's
        // whole name; a longer name that merely contains it does not match.
        if (refused)
            EXPECT_NE(Alerts().back().large.find(std::string("“") + r.field + "”"), std::string::npos)
                << r.what << ": " << Alerts().back().large;
    }
}

}  // namespace
