// Every command that makes, edits or brings up to date a site object, in one
// table: each row plays the command as a session script, first as it goes,
// then once for every interface call it makes with the host refusing that
// call (the first call of a kind, then the second ... until the command makes
// no more calls of that kind). Each refusal must end the command with an
// alert, and leave the project's elements, links and records, and the library
// parts the add-on wrote, exactly as they were. One test per row, so that the
// rows run side by side.
//
// A kind of call the command makes many times over (the 3D model's
// components read one by one, the records and elements of every part) is
// refused at its first calls, at a spread of calls across the rest and at
// its last: a refusal in the middle of a run of identical reads exercises the
// same check as one next to it. A kind a row lists as still slipping through
// is refused until the first refusal that slips: the rest would tell nothing
// the list does not say.
//
// A refusal at the end of the batch that follows the command (hiding the
// layer of the cut and fill parts) comes after the command's work, which it
// can no longer fail: it passes when it leaves the project exactly as the
// command makes it and the report window says what was left undone. Every
// play starts the host's GUIDs from one seed, so that the project the command
// makes reads the same each time.
#include "host/gsroot/Guid.hpp"
#include "tests/addon/FreshPlacement.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// What a row does after the input is drawn and selected.
enum class Kind { Create, Edit, Update };

struct Row {
    const char* name;
    Kind kind;
    // The input drawn and selected on the road example's terrain, over
    // (0, 0)-(40, 30), with the command's palette opened.
    const char* input;
    // The command that makes the object from the selected input.
    const char* create;
    // The calls a refusal of which the command still does not fail as it
    // should (found by this table and not mended yet), by name, separated by
    // "|". A refusal of any other call that slips through fails the row, and
    // so does a call listed here that no longer slips through.
    const char* unmended = "";
    // For an edit, the command that edits the selected object; for an
    // update, the command that follows the raised terrain where it is not the
    // Update button.
    const char* edit = "";
    // The alerts the command shows as it goes (a part of their texts each,
    // separated by "|"): a refusal must show another to count as alerted.
    const char* shows = "";
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

using FreshPlacement::ProjectText;

// The names or texts of a row's list, separated by "|".
std::vector<std::string> Split(const char* list)
{
    std::vector<std::string> out;
    for (std::string rest = list; !rest.empty();) {
        const std::size_t bar = rest.find('|');
        out.push_back(rest.substr(0, bar));
        rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
    }
    return out;
}

// The alerts that are none of those a row's command shows as it goes.
std::set<std::string> Unexpected(const std::set<std::string>& alerts, const char* shows)
{
    const std::vector<std::string> expected = Split(shows);
    std::set<std::string> out;
    for (const std::string& a : alerts)
        if (std::none_of(expected.begin(), expected.end(),
                         [&](const std::string& text) { return a.find(text) != std::string::npos; }))
            out.insert(a);
    return out;
}

std::vector<API_Guid> Selection()
{
    const auto it = SimHost::Project().selection.find(HostModel::kFloorPlan);
    return it == SimHost::Project().selection.end() ? std::vector<API_Guid>{} : it->second;
}

// The calls a refusal of which changes nothing the project keeps, so that a
// command goes on without them: the interface's texts, the report window's
// lines, a dialog's own pen and material controls, the cursor's feedback, a
// point input's snap filter (the point is the one clicked either way), and
// the release of memory and of a closing progress window's registration (the
// window is gone either way).
const std::set<std::string> kPassedOver = {
    "ACAPI_Resource_GetLocUStr", "ACAPI_GetOwnResModule",  "ACAPI_WriteReport",        "ACAPI_Interface 'SUCC'",
    "ACAPI_Interface 'INCA'",    "ACAPI_Interface 'DRLI'", "ACAPI_DisposeElemMemoHdls", "ACAPI_DisposeAddParHdl",
    "ACAPI_UnregisterModelessWindow", "ACAPI_Interface 'INFI'", "ACAPI_Interface 'SNFI'",
};

// The interface calls of the log by name, counted.
std::map<std::string, int> CallCounts()
{
    std::map<std::string, int> counts;
    for (const SimHost::LoggedCall& c : SimHost::CallLog())
        if (c.name.rfind("ACAPI_", 0) == 0 && kPassedOver.count(c.name) == 0)
            ++counts[c.name];
    return counts;
}

// Which of `count` calls of one kind are refused: all of a few; of many, the
// first ones, a spread across the rest and the last.
std::vector<int> Refused(int count)
{
    constexpr int kAll = 12, kFirst = 4, kSpread = 4;
    std::vector<int> refused;
    for (int n = 1; n <= count && (count <= kAll || n <= kFirst); ++n)
        refused.push_back(n);
    if (count > kAll) {
        for (int k = 1; k <= kSpread; ++k)
            refused.push_back(kFirst + (count - kFirst) * k / (kSpread + 1));
        refused.push_back(count);
    }
    return refused;
}

class FailureInjectionTest : public FreshPlacement::Fixture, public ::testing::WithParamInterface<Row> {
protected:
    // Plays a script and answers the alerts it showed (their titles and
    // texts); with `clean` every script error and violation fails the test.
    // The answers it left unused are dropped.
    std::set<std::string> PlayCounting(const std::string& script, bool clean)
    {
        HostSession::Session session(Host(), LANTOVA_SOURCE_DIR "/examples");
        std::vector<std::string> errors;
        EXPECT_TRUE(session.Parse(script, errors)) << (errors.empty() ? "" : errors.front());
        session.Run();
        std::set<std::string> alerts;
        for (const HostScript::AlertRecord& a : HostScript::Alerts())
            alerts.insert(a.title + ": " + a.large);
        HostScript::Reset();
        const std::vector<SimHost::Violation> violations = SimHost::TakeViolations();
        if (clean) {
            for (const std::string& e : session.ScriptErrors())
                ADD_FAILURE() << e;
            for (const SimHost::Violation& v : violations)
                ADD_FAILURE() << v.call << ": " << v.reason;
        }
        return alerts;
    }
};

constexpr const char* kOpen = "project open data/road_example.json\n"
                              "menu 32501 1\n";
// The sub-palettes of the tool palette: earthworks (its buttons 3 plateaus,
// 6 bridges, 7 sidewalks, 8 ditches, 9 curbs, 10 railways), urban (3 trees,
// 4 basins, 5 buildings, 6 walls, 7 retaining walls, 8 painted areas) and
// settings (2 objects set onto the terrain, 4 camera paths).
#define EARTHWORKS "palette 32400 click 3\n"
#define URBAN "palette 32400 click 4\n"
#define SETTINGS "palette 32400 click 5\n"

TEST_P(FailureInjectionTest, EveryRefusedCallFailsTheCommandWithAnAlertAndChangesNothing)
{
    const Row& row = GetParam();
    PlayCounting(std::string(kOpen) + row.input, true);
    std::string command = row.create;
    if (row.kind != Kind::Create) {
        // The object made first, then selected whole for its edit or update.
        std::vector<API_Guid> before;
        for (const auto& [order, e] : SimHost::Project().elements)
            before.push_back(e.elem.header.guid);
        PlayCounting(row.create, true);
        std::vector<API_Guid> made;
        for (const auto& [order, e] : SimHost::Project().elements)
            if (e.elem.header.typeID == API_ElemType_Object &&
                std::find(before.begin(), before.end(), e.elem.header.guid) == before.end())
                made.push_back(e.elem.header.guid);
        ASSERT_FALSE(made.empty()) << "the command made nothing to " << (row.kind == Kind::Edit ? "edit" : "update");
        // An update follows the terrain, raised by 1 m under the object.
        if (row.kind == Kind::Update)
            PlayCounting("select type 10\nuser elevate 1\nselect none\n", true);
        Host().UserSelect(made);
        command = row.kind == Kind::Edit || *row.edit != '\0' ? row.edit : "palette 32400 click 6\n";
    }
    const std::vector<API_Guid> selected = Selection();
    Host().EndAction();
    const std::string project = ProjectText();
    const FreshPlacement::PartTexts parts = FreshPlacement::WrittenParts();

    // As it goes: the calls it makes and the project it makes, then undone
    // (the parts it wrote put back by hand: the host's undo leaves them).
    constexpr std::uint64_t kSeed = 0x5EED;
    SimHost::ClearCallLog();
    SimHost::ClearReport();
    HostGuid::SetSeed(kSeed);
    const std::set<std::string> told = PlayCounting(command, true);
    const std::set<std::string> unexpected = Unexpected(told, row.shows);
    EXPECT_TRUE(unexpected.empty()) << "the command as it goes showed an alert: " << *unexpected.begin();
    for (const std::string& text : Split(row.shows))
        EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                                [&](const std::string& a) { return a.find(text) != std::string::npos; }))
            << "the command as it goes did not show the alert " << text;
    const std::map<std::string, int> calls = CallCounts();
    ASSERT_FALSE(calls.empty());
    const std::string made = ProjectText();
    ASSERT_TRUE(made != project) << "the command changed nothing";
    std::set<std::string> reported;
    for (const SimHost::ReportLine& line : SimHost::ReportLines())
        reported.insert(line.text);
    ASSERT_EQ(Host().Undo(), NoError);
    Host().EndAction();
    FreshPlacement::RestoreParts(parts);
    ASSERT_TRUE(ProjectText() == project) << "undo did not bring the project back";

    // Each refusal that does not fail the command as it should, by call.
    std::map<std::string, std::string> faults;
    const std::vector<std::string> list = Split(row.unmended);
    const std::set<std::string> known(list.begin(), list.end());
    for (const auto& [name, count] : calls)
        for (const int n : Refused(count)) {
            if (known.count(name) != 0 && faults.count(name) != 0)
                break;
            Host().UserSelect(selected);
            Host().EndAction();
            SimHost::ClearCallLog();
            SimHost::InjectCallFailure(name, APIERR_GENERAL, n - 1, 1);
            SimHost::ClearReport();
            HostGuid::SetSeed(kSeed);
            const bool alerted = !Unexpected(PlayCounting(command, false), row.shows).empty();
            // A run that never came to the n-th call (the terrain's faces
            // read once are not read again) refused nothing.
            const bool refused = SimHost::CallsNamed(name).size() >= static_cast<std::size_t>(n);
            SimHost::ClearCallFailures();
            Host().EndAction();
            SimHost::TakeViolations();
            const std::string text = ProjectText();
            const bool same = text == project;
            bool said = false;
            for (const SimHost::ReportLine& line : SimHost::ReportLines())
                said = said || reported.count(line.text) == 0;
            const bool passedOver = !alerted && said && text == made;
            if (refused && !passedOver && (!alerted || !same))
                faults[name] += " #" + std::to_string(n) + (same ? " quiet" : alerted ? " kept" : " quiet+kept");
            if (!same) {
                // Back to where the next refusal starts from: the parts put
                // back, and the elements where the command kept them.
                FreshPlacement::RestoreParts(parts);
                if (ProjectText() != project) {
                    Host().Undo();
                    Host().EndAction();
                }
                ASSERT_TRUE(ProjectText() == project) << "the project could not be brought back after " << name;
            }
        }
    for (const auto& [name, which] : faults)
        if (known.count(name) == 0)
            ADD_FAILURE() << name << " (of " << calls.at(name) << "):" << which;
    for (const std::string& name : known)
        EXPECT_TRUE(faults.count(name) != 0) << name << " no longer slips through: take it off the row's list";
}

// What the creations still let slip: the layer reads, the terrain's list of
// operators (which the host answers for a terrain without any as it answers
// a refusal); all but the linear works of three parts also the window read,
// the selection's filter, the record reads and the library search of the
// notifications that follow.
#define BAND_CREATE_SLIPS "ACAPI_Attribute_Get|ACAPI_Element_SolidLink_GetOperators"
#define CREATE_READS                                                                                           \
    BAND_CREATE_SLIPS "|ACAPI_Database 'GWIN'|ACAPI_Element_Filter|ACAPI_Element_GetUserData|ACAPI_LibPart_Search"
// All but the curb's also an element read.
#define SLIPS CREATE_READS "|ACAPI_Element_Get"

// What the edits still let slip: the layer read (of the dialogs' layer
// check); those that write their parts through the shared edit (curb, bridge
// and the area kinds) leave the notifications that follow nothing more to
// read, the others also the selection's filter of them.
#define WRITTEN_READS "ACAPI_Attribute_Get"
#define EDIT_READS WRITTEN_READS "|ACAPI_Element_Filter"
// The kinds of three parts (road, sidewalk, railway, ditch) make their
// operators' layer usable while they write: the layer's own state is
// restored after, so a refusal of it changes what the user sees, not the
// project.
#define LAYER_SLIPS "|ACAPI_Attribute_Modify"
// What the updates still let slip: as the edits, and the terrain's
// operators; the window, element and record reads and the library search of
// all but the road's and the sidewalk's.
#define UPDATE_READS EDIT_READS "|ACAPI_Element_SolidLink_GetOperators"
#define UPDATE_SLIPS \
    UPDATE_READS "|ACAPI_Database 'GWIN'|ACAPI_Element_Get|ACAPI_Element_GetUserData|ACAPI_LibPart_Search"

// What the area rows still let slip: the shared reads of the creations
// (layer, element, record and parameter owner), without the 3D body, the
// terrain's operators and the library search, which not every area command
// leaves unchecked; the updates also the window read.
#define AREA_READS "ACAPI_Attribute_Get|ACAPI_Element_Get|ACAPI_Element_GetUserData|ACAPI_Goodies 'CPAR'"
// The plateau also lets the project's list and its terrain's memo and story
// reads slip.
#define AREA_SLIPS AREA_READS "|ACAPI_Element_GetElemList|ACAPI_Element_GetMemo|ACAPI_Environment 'GSTO'"

// The temporary library part a command saves the terrain's 3D view into (the
// contour object's, the basin builder's): the views and windows it switches,
// the defaults it borrows and the part's reading.
#define TMP_PART_SLIPS                                                                                       \
    "|ACAPI_Automate 'CHWD'|ACAPI_Automate 'RBLD'|ACAPI_Automate 'SA3D'|ACAPI_Element_ChangeDefaults|"       \
    "ACAPI_Element_DeselectAll|ACAPI_Environment 'CP3D'|ACAPI_Environment 'GTBX'|"                          \
    "ACAPI_Goodies 'GPAR'|ACAPI_Goodies 'OPAR'|ACAPI_LibPart_GetParams|ACAPI_LibPart_GetSection|"            \
    "ACAPI_LibPart_GetSectionList"
// A generated part written over the one an earlier command made: the check
// of whether the add-on may replace it.
#define OVERWRITE_SLIPS "|ACAPI_Environment 'OWLP'"
// The contour object a change of the terrain's works regenerates: its
// observer and its language written after it is made (in a step of its own)
// are not the command's.
#define CONTOUR_SLIPS "|ACAPI_CallUndoableCommand|ACAPI_Element_AttachObserver|ACAPI_Element_ChangeParameters"

// Each kind's input (drawn and selected) and the command that makes it.
#define PLATEAU_INPUT "user hatch 8 8 18 8 18 18 8 18\nselect last\n"
#define PLATEAU "dialog 32553\nreal 9 9\nclick 1\nend\npalette 32402 click 3\n"
#define BASIN "dialog 32559\nclick 1\nend\npoint 10 10\npalette 32403 click 4\n"
#define BUILDING_INPUT "user hatch 22 8 30 8 30 16 22 16\nselect last\n"
#define BUILDING "dialog 32561\nclick 1\nend\npalette 32403 click 5\n"
#define PAINT_INPUT "user hatch 5 5 15 5 15 15 5 15\nselect last\n"
#define PAINT "dialog 32562\nselect 36 1\npick 28 65\ninteger 31 30\nclick 1\nend\npalette 32403 click 8\n"
// A retaining wall along a line, its body on the side of the click; its
// alert reminds of the retaining walls among the new elements.
#define RETAINING_INPUT "user polyline 5 20 15 20\nselect last\n"
#define RETAINING "dialog 32560\nreal 9 1.5\nclick 1\nend\npoint 10 18\nalert 1\npalette 32403 click 7\n"
#define REMINDER "Retaining walls were among"
#define TREE "dialog 32564\nclick 1\nend\npoint 10 10\ncancel\npalette 32403 click 3\n"
#define GRAVITY "objects KW_TREE\npoint 15 25\ncancel\npalette 32404 click 2\n"
// The inputs and creations the road, railway and ditch rows share.
#define ROAD_LINE "user polyline 4 12 36 14\nselect last\n"
#define ROAD "dialog 32554\nreal 9 6\nchoose 47\nclick 1\nend\npalette 32402 click 4\n"
#define RAILWAY_LINE "user polyline 22 16 34 16\nselect last\n"
#define RAILWAY "dialog 32580\nreal 9 8\nchoose 53\ntoggle 59\nclick 1\nend\npalette 32402 click 10\n"
#define DITCH_LINE "user polyline 37 3 37 27\nselect last\n"
#define DITCH "dialog 32650\nreal 17 2\nclick 1\nend\npalette 32402 click 8\n"

const Row kRows[] = {
    {"SidewalkCreate", Kind::Create, EARTHWORKS "user polyline 4 4 36 4\nselect last\n",
     "dialog 32552\nreal 9 2\nclick 1\nend\npoint 20 6\npalette 32402 click 7\n",
     BAND_CREATE_SLIPS LAYER_SLIPS},
    {"CurbCreate", Kind::Create, EARTHWORKS "user polyline 4 26 20 26 36 22\nselect last\n",
     "dialog 32651\nclick 1\nend\npoint 10 24\npalette 32402 click 9\n", CREATE_READS},
    {"BridgeCreate", Kind::Create, EARTHWORKS "user polyline 4 18 16 18\nselect last\n",
     "dialog 32579\nreal 12 5\nclick 1\nend\npalette 32402 click 6\n", SLIPS},
    {"WallCreate", Kind::Create, URBAN "user polyline 5 20 15 20\nselect last\n",
     "dialog 32550\nreal 9 1.2\nclick 1\nend\npalette 32403 click 6\n", SLIPS},
    {"SidewalkEdit", Kind::Edit, EARTHWORKS "user polyline 4 4 36 4\nselect last\n",
     "dialog 32552\nreal 9 2\nclick 1\nend\npoint 20 6\npalette 32402 click 7\n",
     EDIT_READS LAYER_SLIPS,
     "dialog 32552\nreal 11 0.3\nclick 1\nend\npalette 32402 click 7\n"},
    {"CurbEdit", Kind::Edit, EARTHWORKS "user polyline 4 26 20 26 36 22\nselect last\n",
     "dialog 32651\nclick 1\nend\npoint 10 24\npalette 32402 click 9\n",
     WRITTEN_READS,
     "dialog 32651\ninteger 25 3\nclick 1\nend\npalette 32402 click 9\n"},
    {"RoadCreate", Kind::Create, EARTHWORKS ROAD_LINE, ROAD, BAND_CREATE_SLIPS LAYER_SLIPS},
    {"RailwayCreate", Kind::Create, EARTHWORKS RAILWAY_LINE, RAILWAY, BAND_CREATE_SLIPS LAYER_SLIPS},
    {"DitchCreate", Kind::Create, EARTHWORKS DITCH_LINE, DITCH, BAND_CREATE_SLIPS LAYER_SLIPS},
    {"RoadEdit", Kind::Edit, EARTHWORKS ROAD_LINE, ROAD, EDIT_READS LAYER_SLIPS "|ACAPI_Element_DeselectAll", "dialog 32554\nreal 16 40\nclick 1\nend\npalette 32402 click 4\n"},
    {"RailwayEdit", Kind::Edit, EARTHWORKS RAILWAY_LINE, RAILWAY, EDIT_READS LAYER_SLIPS,
     "select none\nselect at 22 20\ndialog 32580\nreal 20 40\nclick 1\nend\npalette 32402 click 10\n"},
    {"DitchEdit", Kind::Edit, EARTHWORKS DITCH_LINE, DITCH, EDIT_READS LAYER_SLIPS, "dialog 32650\nreal 19 0.8\nclick 1\nend\npalette 32402 click 8\n"},
    {"BridgeEdit", Kind::Edit, EARTHWORKS "user polyline 4 18 16 18\nselect last\n",
     "dialog 32579\nreal 12 5\nclick 1\nend\npalette 32402 click 6\n",
     "",
     "dialog 32579\nreal 12 6\nclick 1\nend\npalette 32402 click 6\n"},
    {"RoadUpdate", Kind::Update, EARTHWORKS ROAD_LINE, ROAD,
     UPDATE_READS LAYER_SLIPS "|ACAPI_Database 'GWIN'|ACAPI_Element_DeselectAll|ACAPI_Element_Get|ACAPI_Element_GetElemList|"
     "ACAPI_Element_GetMemo"},
    {"SidewalkUpdate", Kind::Update, EARTHWORKS "user polyline 4 4 36 4\nselect last\n",
     "dialog 32552\nreal 9 2\nclick 1\nend\npoint 20 6\npalette 32402 click 7\n",
     UPDATE_READS LAYER_SLIPS "|ACAPI_LibPart_Search"},
    {"BridgeUpdate", Kind::Update, EARTHWORKS "user polyline 4 18 16 18\nselect last\n",
     "dialog 32579\nreal 12 5\nclick 1\nend\npalette 32402 click 6\n", UPDATE_SLIPS},
    {"WallUpdate", Kind::Update, URBAN "user polyline 5 20 15 20\nselect last\n",
     "dialog 32550\nreal 9 1.2\nclick 1\nend\npalette 32403 click 6\n", UPDATE_SLIPS},
    // The area kinds, over the terrain's plane (heights 5 + 0.1 x + 0.2 y).
    {"PlateauEdit", Kind::Edit, EARTHWORKS PLATEAU_INPUT, PLATEAU, EDIT_READS LAYER_SLIPS,
     "dialog 32553\nreal 9 9.5\nclick 1\nend\npalette 32402 click 3\n"},
    {"WallEdit", Kind::Edit, URBAN "user polyline 5 20 15 20\nselect last\n",
     "dialog 32550\nreal 9 1.2\nclick 1\nend\npalette 32403 click 6\n", WRITTEN_READS,
     "dialog 32550\nreal 9 2\nclick 1\nend\npalette 32403 click 6\n"},
    {"BasinEdit", Kind::Edit, URBAN, BASIN, WRITTEN_READS "|ACAPI_Database 'GWIN'|ACAPI_Element_DeselectAll", "dialog 32559\ninteger 16 5\nclick 1\nend\npalette 32403 click 4\n"},
    {"BuildingEdit", Kind::Edit, URBAN BUILDING_INPUT, BUILDING, WRITTEN_READS "|ACAPI_Database 'GWIN'|ACAPI_Element_DeselectAll|ACAPI_Element_SolidLink_GetOperators",
     "dialog 32561\ntoggle 17\nclick 1\nend\npalette 32403 click 5\n"},
    {"PaintCreate", Kind::Create, URBAN PAINT_INPUT, PAINT, "ACAPI_Attribute_Get|ACAPI_Automate 'CHWD'|ACAPI_Automate 'RBLD'|ACAPI_Automate 'SA3D'|"
     "ACAPI_Database 'GWIN'|ACAPI_Element_ChangeDefaults|ACAPI_Element_DeselectAll|"
     "ACAPI_Element_Filter|ACAPI_Element_Get|ACAPI_Element_GetElemList|"
     "ACAPI_Element_GetUserData|ACAPI_Element_SolidLink_GetOperators|ACAPI_Environment 'CP3D'|"
     "ACAPI_Environment 'GTBX'|"
     "ACAPI_Goodies 'CPAR'|ACAPI_Goodies 'GPAR'|ACAPI_Goodies 'OPAR'|"
     "ACAPI_LibPart_GetParams|ACAPI_LibPart_GetSection|ACAPI_LibPart_GetSectionList"},
    {"PaintEdit", Kind::Edit, URBAN PAINT_INPUT, PAINT, WRITTEN_READS "|ACAPI_Automate 'RBLD'|ACAPI_Database 'GWIN'|ACAPI_Element_DeselectAll",
     "dialog 32562\nselect 36 1\ninteger 31 40\nclick 1\nend\npalette 32403 click 8\n"},
    // Plateaus and basins are made on the terrain and regenerate its contour
    // object (the basin through its builder part).
    {"PlateauCreate", Kind::Create, EARTHWORKS PLATEAU_INPUT, PLATEAU,
     AREA_SLIPS "|ACAPI_Element_SolidLink_GetOperators" LAYER_SLIPS TMP_PART_SLIPS CONTOUR_SLIPS},
    {"PlateauUpdate", Kind::Update, EARTHWORKS PLATEAU_INPUT, PLATEAU,
     AREA_SLIPS "|ACAPI_Database 'GWIN'|ACAPI_Element_Filter|ACAPI_Element_SolidLink_GetOperators" LAYER_SLIPS
     TMP_PART_SLIPS CONTOUR_SLIPS OVERWRITE_SLIPS},
    {"BasinCreate", Kind::Create, URBAN, BASIN,
     "ACAPI_Attribute_Get|ACAPI_Element_SolidLink_GetOperators|ACAPI_Goodies 'CPAR'" TMP_PART_SLIPS},
    {"BasinUpdate", Kind::Update, URBAN, BASIN,
     AREA_READS "|ACAPI_Database 'GWIN'|ACAPI_Element_Filter" TMP_PART_SLIPS OVERWRITE_SLIPS},
    {"RetainingWallCreate", Kind::Create, URBAN RETAINING_INPUT, RETAINING, SLIPS, "", REMINDER},
    // The edit reads the ID from the part's memo, not through the database.
    {"RetainingWallEdit", Kind::Edit, URBAN RETAINING_INPUT, RETAINING,
     "ACAPI_Attribute_Get|ACAPI_Database 'GWIN'|ACAPI_Element_Filter|ACAPI_Element_Get|ACAPI_Element_GetUserData",
     "dialog 32560\nreal 9 2\nclick 1\nend\nalert 1\npalette 32403 click 7\n", REMINDER},
    // The retaining wall's update regenerates the terrain's contour object
    // in its own step: the temporary part of the terrain's 3D view, the
    // terrain's memo and story reads, and the contour object's placement.
    {"RetainingWallUpdate", Kind::Update, URBAN RETAINING_INPUT, RETAINING,
     "ACAPI_Attribute_Get|ACAPI_Database 'GWIN'|ACAPI_Element_Filter|ACAPI_Element_Get|ACAPI_Element_GetElemList|"
     "ACAPI_Element_GetUserData|ACAPI_Element_SolidLink_GetOperators|ACAPI_Element_GetMemo|"
     "ACAPI_Environment 'GSTO'|ACAPI_Goodies 'CPAR'|ACAPI_Element_ChangeParameters" TMP_PART_SLIPS
     "|ACAPI_CallUndoableCommand|ACAPI_Element_AttachObserver",
     "alert 1\npalette 32400 click 6\n", REMINDER},
    {"BuildingCreate", Kind::Create, URBAN BUILDING_INPUT, BUILDING, SLIPS},
    {"BuildingUpdate", Kind::Update, URBAN BUILDING_INPUT, BUILDING,
     "ACAPI_Attribute_Get|ACAPI_Database 'GWIN'|ACAPI_Element_Filter|ACAPI_Element_Get|"
     "ACAPI_Element_GetUserData|ACAPI_Element_SolidLink_GetOperators|ACAPI_LibPart_Search"},
    // The painted area's body is made again in a temporary part of the
    // terrain's 3D view.
    {"PaintUpdate", Kind::Update, URBAN PAINT_INPUT, PAINT,
     "ACAPI_Database 'GWIN'|ACAPI_Element_Filter|ACAPI_Element_Get|"
     "ACAPI_Element_GetUserData|ACAPI_Element_Select|ACAPI_Goodies 'CPAR'|"
     "ACAPI_Environment 'OWLP'|ACAPI_Goodies 'GPAR'|ACAPI_Goodies 'OPAR'|"
     "ACAPI_LibPart_GetParams|ACAPI_LibPart_GetSection|ACAPI_LibPart_GetSectionList"},
    // What is placed on the terrain: trees, objects set onto it (then set
    // onto it again once it is raised) and a camera path.
    {"TreeCreate", Kind::Create, URBAN, TREE, "ACAPI_Attribute_Get|ACAPI_Database 'CABO'|ACAPI_Database 'GWIN'|"
     "ACAPI_Element_Filter|ACAPI_Element_Get|ACAPI_Element_GetDefaults|ACAPI_Element_GetElemList|"
     "ACAPI_Element_GetMemo|ACAPI_Element_GetUserData|ACAPI_Element_SolidLink_GetOperators|"
     "ACAPI_Environment 'GSTO'|ACAPI_LibPart_Search"},
    {"TreeEdit", Kind::Edit, URBAN, TREE, "ACAPI_LibPart_Search",
     "dialog 32564\ninteger 21 4\nclick 1\nend\npalette 32403 click 3\n"},
    {"GravityCreate", Kind::Create, SETTINGS, GRAVITY, "ACAPI_Attribute_Get|ACAPI_Database 'CABO'|ACAPI_Database 'GWIN'|ACAPI_Element_DeselectAll|"
     "ACAPI_Element_Filter|ACAPI_Element_Get|ACAPI_Element_GetDefaults|ACAPI_Element_GetElemList|"
     "ACAPI_Element_GetMemo|ACAPI_Element_GetUserData|ACAPI_Element_Select|"
     "ACAPI_Element_SolidLink_GetOperators|ACAPI_Environment 'GSTO'|ACAPI_LibPart_Search"},
    {"GravityUpdate", Kind::Update, SETTINGS, GRAVITY, "ACAPI_Element_SolidLink_GetOperators",
     "palette 32404 click 2\n"},
    {"CameraCreate", Kind::Create, SETTINGS "user polyline 5 5 15 5\nselect last\n",
     "dialog 32558\nreal 8 10\nclick 1\nend\npalette 32404 click 4\n", "ACAPI_Attribute_Get|ACAPI_Database 'GWIN'|ACAPI_Element_SolidLink_GetOperators"},
};

INSTANTIATE_TEST_SUITE_P(SiteCommands, FailureInjectionTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
