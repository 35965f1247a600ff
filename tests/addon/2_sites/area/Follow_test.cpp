// Each kind that stands on a terrain, other than the linear ones, follows the
// terrain through the host's own tools: after the terrain is dragged, raised
// or given a new base level or side material, its objects equal a fresh
// placement on the changed terrain; a copied terrain leaves its objects as
// they were; copies made with the terrain are copies of their own as the kind
// copies (below); a deleted terrain takes its objects with it. One session per
// kind and step, and the same placement played on the changed terrain as the
// oracle.
#include "tests/addon/FreshPlacement.hpp"

#include "host/api/ApiUndo.hpp"

#include <cstring>
#include <iterator>
#include <map>
#include <sstream>

namespace {

using namespace FreshPlacement;

// What copying an object with its terrain leaves beside the object:
// - StandAlone: a copy of its own, linked to no terrain (a terrain's deletion
//   cannot take it) and to no other part;
// - Tied: a gradient arrow's copy goes on naming the arrow's terrain, as
//   arrows stay tied to a terrain, and goes with it;
// - Removed: a contour-line object belongs to its terrain's contour command,
//   which made it; a copy is deleted at once;
// - Plain: a tree names no terrain and is copied as any element is.
enum class Copies { StandAlone, Tied, Removed, Plain };

// A kind: the click that opens its palette and the session that places one
// object of it on the bowl.
struct Kind {
    const char* part;
    int palette;  // the main palette's button that opens the kind's palette
    const char* place;
    Copies copies = Copies::StandAlone;
    const char* copyAnswers = "";  // the copy's alerts answered
};

const Kind kKinds[] = {
    {"ZR_PLATEAU", 3, "select none\nuser hatch 8 32 18 32 18 42 8 42\nselect last\n"
                      "dialog 32553\nreal 9 104\nclick 1\nend\npalette 32402 click 3\n"},
    // Copying a retaining wall tells that retaining walls were copied.
    {"ZR_RETAINING_WALL", 4, "select none\nuser polyline 6 48 16 48\nselect last\n"
                             "dialog 32560\nreal 9 1.5\nclick 1\nend\npoint 11 46\nalert 1\npalette 32403 click 7\n",
     Copies::StandAlone, "alert 1\n"},
    {"ZR_WALL", 4, "select none\nuser polyline 36 53 50 53\nselect last\n"
                   "dialog 32550\nreal 9 1.2\nclick 1\nend\npalette 32403 click 6\n"},
    {"ZR_BASIN", 4, "select none\ndialog 32559\nclick 1\nend\npoint 30 33\npalette 32403 click 4\n"},
    {"ZR_BUILDING", 4, "select none\nuser hatch 40 32 48 32 48 40 40 40\nselect last\n"
                       "dialog 32561\nclick 1\nend\npalette 32403 click 5\n"},
    {"ZR_PAINTER", 4, "select none\nuser hatch 22 44 28 44 25 50\nselect last\n"
                      "dialog 32562\nselect 36 1\npick 28 65\ninteger 31 30\nclick 1\nend\npalette 32403 click 8\n"},
    {"ZR_slope_marker", 3, "select none\ndialog 32652\npopup 26 1\nclick 1\nend\npoint 44 46\npoint 50 48\n"
                           "palette 32402 click 11\n", Copies::Tied},
    {"ZR_CONTOURLINES", 2, "select none\ndialog 32549\nclick 1\nend\npalette 32401 click 9\n", Copies::Removed},
    // A tree takes the terrain's height where it is placed and names no
    // terrain: the terrain's tools leave it where it is.
    {"KW_TREE", 4, "select none\ndialog 32564\nclick 1\nend\npoint 30 40\ncancel\npalette 32403 click 3\n",
     Copies::Plain},
};

enum class Step { Drag, Raise, Level, Material, CopyTerrain, CopyAll, Delete };

const char* Name(Step s)
{
    switch (s) {
    case Step::Drag: return "drag";
    case Step::Raise: return "raise";
    case Step::Level: return "level";
    case Step::Material: return "material";
    case Step::CopyTerrain: return "copy terrain";
    case Step::CopyAll: return "copy all";
    case Step::Delete: return "delete";
    }
    return "?";
}

constexpr double kDx = 7, kDy = 5, kDz = 1.5, kCopyDx = 80;

// Another side material given through the terrain's own settings dialog, as
// a user edits the terrain: the dialog opens on the terrain's depth levels
// too (those of its contour object, where it has one) and gives them back.
const char* const kSideMaterial = "palette 32400 click 5\npalette 32400 click 2\nselect type 10\n"
                                  "dialog 32547\npick 22 34\nclick 1\nend\npalette 32401 click 8\n";

// The placement moved by (dx, dy): every drawn point and every click.
std::string Shifted(const std::string& script, double dx, double dy)
{
    std::istringstream in(script);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string w, head;
        words >> w;
        head = w;
        if (w == "user") {
            words >> w;
            head += " " + w;
        }
        if (head == "point" || head == "user polyline" || head == "user hatch") {
            out << head;
            double v;
            for (int i = 0; words >> v; ++i)
                out << " " << v + (i % 2 == 0 ? dx : dy);
            out << "\n";
        } else {
            out << line << "\n";
        }
    }
    return out.str();
}

std::string Place(const Kind& k, double dx = 0, double dy = 0)
{
    // The settings palette first, so that the kind's palette opens whichever
    // palette was open before.
    return "palette 32400 click 5\npalette 32400 click " + std::to_string(k.palette) + "\n" +
           Shifted(k.place, dx, dy);
}

// The key of the n-th object of the same part and role.
std::string Nth(const std::string& key, std::size_t n) { return key.substr(0, key.rfind('#') + 1) + std::to_string(n); }

// The copies that copying the placed objects by kCopyDx leaves, as the
// kind copies (above): each keeps its parameters; a stand-alone copy is its
// result part alone (the copy of a cut or fill part is deleted) with its links
// cleared.
Project Copied(const Project& placed, Copies copies)
{
    Project out;
    if (copies == Copies::Removed)
        return out;
    const bool alone = copies == Copies::StandAlone;
    for (const auto& [key, p] : placed) {
        if (alone && (key.find("/cut#") != std::string::npos || key.find("/fill#") != std::string::npos))
            continue;
        Placed copy = p;
        copy.x += kCopyDx;
        for (const char* id : {"IDterrain", "IDcut", "IDfill", "IDresult"}) {
            const auto link = copy.numbers.find(id);
            if (alone && link != copy.numbers.end())
                link->second.assign(link->second.size(), -1.0);
        }
        out[Nth(key, 1)] = copy;
    }
    return out;
}

// The parameters that hold places in plan in an object's own frame, per part:
// each with its stride and the places of x and y in a row. A drag moves such
// an object as a whole and keeps them, where a fresh placement writes them in
// the project's frame with the object at the origin; both are compared in the
// project's frame.
struct PlanRows {
    const char* part;
    const char* name;
    std::size_t stride;
    std::vector<std::size_t> x, y;
};
const PlanRows kPlanRows[] = {{"ZR_CONTOURLINES", "BB_coor", 2, {0}, {1}},
                              {"ZR_CONTOURLINES", "cuts_node", 6, {0, 3}, {1, 4}}};

// The objects of a part turned to the project's frame (above).
void InPlan(Project& project, const char* part)
{
    bool listed = false;
    for (const PlanRows& r : kPlanRows)
        listed = listed || std::string(r.part) == part;
    if (!listed)
        return;
    for (auto& [key, p] : project) {
        for (const PlanRows& r : kPlanRows) {
            const auto values = p.numbers.find(r.name);
            if (std::string(r.part) != part || values == p.numbers.end())
                continue;
            for (std::size_t i = 0; i < values->second.size(); ++i) {
                const std::size_t at = i % r.stride;
                if (std::find(r.x.begin(), r.x.end(), at) != r.x.end())
                    values->second[i] += p.x;
                if (std::find(r.y.begin(), r.y.end(), at) != r.y.end())
                    values->second[i] += p.y;
            }
        }
        p.x = p.y = 0;
    }
}

class AreaFollowTest : public Fixture {
protected:
    // The terrain's base level raised by kDz, as a change of the terrain's
    // settings through the host's API leaves it.
    void ChangeLevel()
    {
        GS::Array<API_Guid> meshes;
        ASSERT_EQ(ACAPI_Element_GetElemList(API_ElemType_Mesh, &meshes), NoError);
        ASSERT_EQ(meshes.GetSize(), 1u);
        ACAPI_CallUndoableCommand(GS::UniString("settings"), [&] {
            API_Element e{};
            e.header.guid = meshes[0];
            EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
            API_Element mask{};
            e.mesh.level += kDz;
            std::memset(&mask.mesh.level, 0xFF, sizeof mask.mesh.level);
            EXPECT_EQ(ACAPI_Element_Change(&e, &mask, nullptr, 0, true), NoError);
            return NoError;
        });
        Host().EndAction();
    }
    // The terrain changed by the step. The delete step copies the terrain
    // and its objects first (unless `copied`: the project holds the copies
    // already), then deletes the terrain the objects were placed on.
    void Change(Step s, const Kind& k, bool copied = false)
    {
        switch (s) {
        case Step::Drag: Play("select type 10\nuser drag " + std::to_string(kDx) + " " + std::to_string(kDy) + "\n"); break;
        case Step::Raise: Play("select type 10\nuser elevate " + std::to_string(kDz) + "\n"); break;
        case Step::Level: ChangeLevel(); break;
        case Step::Material: Play(kSideMaterial); break;
        case Step::CopyTerrain: Play("select type 10\nuser copy " + std::to_string(kCopyDx) + " 0\n"); break;
        case Step::CopyAll: Play(std::string("select all\n") + k.copyAnswers + "user copy " + std::to_string(kCopyDx) + " 0\n");
            break;
        case Step::Delete: {
            if (!copied)
                Change(Step::CopyAll, k);
            GS::Array<API_Guid> meshes;
            ASSERT_EQ(ACAPI_Element_GetElemList(API_ElemType_Mesh, &meshes), NoError);
            ASSERT_EQ(meshes.GetSize(), 2u);
            Host().UserSelect({meshes[0]});
            EXPECT_EQ(Host().UserDeleteSelection(), NoError);
            Host().EndAction();
            break;
        }
        }
        Play("select none\n");
    }
    // The objects of one kind only.
    Project Of(const Kind& k, const Project& all)
    {
        Project out;
        for (const auto& [key, p] : all)
            if (StartsWith(key, k.part))
                out[key] = p;
        return out;
    }
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.part; }

// One kind per test, so that the kinds run side by side.
class AreaFollowKindTest : public AreaFollowTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(AreaFollowKindTest, EqualsAFreshPlacementOnItsChangedTerrain)
{
    const Step steps[] = {Step::Drag,        Step::Raise,   Step::Level, Step::Material,
                          Step::CopyTerrain, Step::CopyAll, Step::Delete};
    {
        const Kind& k = GetParam();
        const bool attached = k.copies != Copies::Plain;
        // The placement on the terrain as it was, taken in the first step's
        // project before its change: the oracle of the steps that leave the
        // objects where they are.
        Project placed;
        // The fresh placements by the terrain they stand on: a raise and a
        // new base level both lift the terrain's level by kDz and leave the
        // same terrain, so they share one.
        const auto terrainOf = [](Step s) { return s == Step::Level ? Step::Raise : s; };
        std::map<Step, Project> freshOn;
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            const Step s = steps[i];
            SCOPED_TRACE(std::string(k.part) + " " + Name(s));
            const bool follows =
                attached && (s == Step::Drag || s == Step::Raise || s == Step::Level || s == Step::Material);
            // The deletion goes on in the project the copy left: the
            // terrain and its objects copied.
            const bool copied = s == Step::Delete && i > 0 && steps[i - 1] == Step::CopyAll;
            if (!copied) {
                // Each step's project torn down (with the fixture's checks)
                // before the next; the fixture's own project serves the first.
                if (i > 0)
                    Restart();
                Play(kTerrain);
                Play(Place(k));
                if (i == 0)
                    placed = Of(k, Snapshot());
            }
            Change(s, k, copied);
            Project changed = Of(k, Snapshot());
            Project fresh = placed;
            if (follows) {
                if (freshOn.count(terrainOf(s)) == 0) {
                    Restart();
                    Play(kTerrain);
                    Change(terrainOf(s), k);
                    Play(s == Step::Drag ? Place(k, kDx, kDy) : Place(k));
                    freshOn[terrainOf(s)] = Of(k, Snapshot());
                }
                fresh = freshOn[terrainOf(s)];
            }
            ASSERT_FALSE(fresh.empty()) << "nothing placed";
            if (s == Step::CopyAll || s == Step::Delete) {
                const Project copies = Copied(fresh, k.copies);
                // A terrain's deletion takes its own objects, and the copies
                // that go on naming it.
                if (s == Step::Delete && attached)
                    fresh.clear();
                if (s == Step::CopyAll || k.copies != Copies::Tied)
                    for (const auto& [key, p] : copies)
                        fresh[fresh.count(Nth(key, 0)) != 0 ? key : Nth(key, 0)] = p;
            }
            if (s == Step::Drag) {
                InPlan(changed, k.part);
                InPlan(fresh, k.part);
            }
            Leave leave;
            // A tree's branches are drawn at random: its place and level alone.
            leave.parameter = [attached](const std::string&, const std::string&) { return !attached; };
            // The other side material reaches what a fresh placement writes
            // into the kinds that carry the terrain's skirt: the step changed
            // the field the objects read.
            const bool skirted = std::string(k.part) == "ZR_PLATEAU" || std::string(k.part) == "ZR_RETAINING_WALL" ||
                                 std::string(k.part) == "ZR_PAINTER";
            if (s == Step::Material && skirted) {
                for (const auto& [key, p] : fresh) {
                    const auto before = placed.find(key);
                    if (before != placed.end()) {
                        EXPECT_NE(p.numbers.at("mesh_skirt_material"), before->second.numbers.at("mesh_skirt_material"))
                            << key << " kept its skirt material";
                    }
                }
            }
            CompareWithFresh(changed, fresh, follows && (s == Step::Raise || s == Step::Level), leave);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, AreaFollowKindTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.part); });

}  // namespace

namespace {

// A terrain turned or mirrored takes its gradient arrows along rigidly: the
// slope between the arrow's two points stays what it was.
TEST_F(AreaFollowTest, AGradientArrowKeepsItsSlopeWhenItsTerrainTurnsOrMirrors)
{
    const Kind& arrow = kKinds[6];
    ASSERT_STREQ(arrow.part, "ZR_slope_marker");
    for (const char* edit : {"user rotate 30 30 30\n", "user mirror 35 0 35 60\n"}) {
        SCOPED_TRACE(edit);
        Restart();
        Play(kTerrain);
        Play(Place(arrow));
        const Project placed = Snapshot();
        Play(std::string("select type 10\n") + edit + "select none\n");
        const Project turned = Snapshot();
        ASSERT_EQ(placed.count("ZR_slope_marker/result#0"), 1u);
        ASSERT_EQ(turned.count("ZR_slope_marker/result#0"), 1u);
        EXPECT_NEAR(turned.at("ZR_slope_marker/result#0").numbers.at("zr_slope")[0],
                    placed.at("ZR_slope_marker/result#0").numbers.at("zr_slope")[0], kExact);
    }
}

}  // namespace
