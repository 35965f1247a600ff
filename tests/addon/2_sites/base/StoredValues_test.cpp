// A site object's stored parameters and records are read as hostile: one
// value of a placed object changed as a project file or the part's own
// settings can change it, then the Update button (a sidewalk) or the
// object's edit (the area kinds) with the object selected. Every such value
// must end the command with its alert and leave the project as it was.
#include "tests/addon/FreshPlacement.hpp"

#include "addon/1_vocabulary/UserData.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "host/api/ApiUndo.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using FreshPlacement::ProjectText;

// The bowl's terrain, and the parts an object placed on it is made of.
class StoredValuesBase : public FreshPlacement::Fixture {
protected:
    void SetUp() override
    {
        FreshPlacement::Fixture::SetUp();
        Play(FreshPlacement::kTerrain);
        Host().EndAction();
    }
    static std::vector<API_Guid> Parts()
    {
        GS::Array<API_Guid> guids;
        ACAPI_Element_GetElemList(API_ElemType_Object, &guids);
        return {guids.begin(), guids.end()};
    }
    // Plays `script` with the object's parts selected: it must end with an
    // alert and leave the project as it was; the object is then as it was
    // made again.
    void ExpectRefused(const std::string& script)
    {
        Host().UserSelect(parts_);
        Host().EndAction();
        const std::string before = ProjectText();
        const std::size_t alerts = SimHost::Alerts().size();
        Play(script);
        Host().EndAction();
        EXPECT_GT(SimHost::Alerts().size(), alerts) << "the command answered success";
        EXPECT_TRUE(ProjectText() == before) << "the command changed the project";
        ASSERT_EQ(Host().Undo(), NoError);
        Host().EndAction();
    }
    // Changes the parameters of every part of the object in one step, as
    // the part's settings would.
    void Change(const std::function<void(VF_Params&)>& edit)
    {
        ACAPI_CallUndoableCommand(GS::UniString("edit"), [&] {
            for (const API_Guid& g : parts_) {
                API_Element e{};
                e.header.guid = g;
                API_ElementMemo memo{};
                EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
                EXPECT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
                VF_Params params(memo.params);
                edit(params);
                memo.params = params.GetHandle();
                params.SetHandle(nullptr);
                GS::Array<API_Guid> one;
                one.Push(g);
                API_Element mask{};
                EXPECT_EQ(ACAPI_Element_ChangeParameters(one, &e, &memo, &mask), NoError);
                ACAPI_DisposeElemMemoHdls(&memo);
            }
            return NoError;
        });
        Host().EndAction();
    }
    // Rewrites the record of every part of the sidewalk.
    void Record(const std::function<void(UserData&)> edit)
    {
        ACAPI_CallUndoableCommand(GS::UniString("record"), [&] {
            for (const API_Guid& g : parts_) {
                API_Element e{};
                e.header.guid = g;
                EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
                UserData ud;
                EXPECT_TRUE(ud.FromEntity(EntSideWalk, e.header, false));
                edit(ud);
                EXPECT_TRUE(ud.LinkEntity(EntSideWalk, e.header));
            }
            return NoError;
        });
        Host().EndAction();
    }
    std::vector<API_Guid> parts_;
};

class StoredValuesTest : public StoredValuesBase {
protected:
    // A 2 m sidewalk along a straight line on the bowl.
    void SetUp() override
    {
        StoredValuesBase::SetUp();
        Play("palette 32400 click 3\n"
             "user polyline 10 30 40 30\n"
             "select last\n"
             "dialog 32552\nreal 9 2\nclick 1\nend\n"
             "point 20 32\n"
             "palette 32402 click 7\n"
             "select none\n");
        Host().EndAction();
        for (const API_Guid& g : Parts())
            parts_.push_back(g);
        ASSERT_EQ(parts_.size(), 3u) << "the sidewalk's cut, fill and result parts";
    }
};

TEST_F(StoredValuesTest, AnUnfitStoredValueFailsTheUpdateAndChangesNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto real = [](const char* name, double v) {
        return [name, v](VF_Params& p) { EXPECT_NE(p.SetRealParam(name, v), -1) << name; };
    };
    // A value of the second node of an edge: x, y, status, level.
    auto node = [](const char* name, long column, double v) {
        return [name, column, v](VF_Params& p) {
            EXPECT_NE(p.SetRealArrayParam(name, 1, column, v), -1) << name;
        };
    };
    const char* const nobody = "6E6F626F-6479-4865-7265-000000000001";
    struct Row {
        const char* what;
        std::function<void(VF_Params&)> params;
        std::function<void(UserData&)> record;
    };
    const std::vector<Row> rows = {
        {"thickness not a number", real("thck", nan), {}},
        {"thickness infinite", real("thck", inf), {}},
        {"thickness of 0", real("thck", 0.0), {}},
        {"thickness below 0", real("thck", -0.15), {}},
        {"no segment to an arc", real("resol_arco", 0.0), {}},
        {"more segments than a count holds", real("resol_arco", 1e12), {}},
        {"a material past any index", real("level_material", 1e300), {}},
        {"an edge node's x not a number", node("perimetro_base_SX", 0, nan), {}},
        {"an edge node's level infinite", node("perimetro_base_DX", 3, -inf), {}},
        {"an edge node's status past a count", node("perimetro_base_SX", 2, 1e30), {}},
        {"the terrain named nothing", {}, [&](UserData& u) { u.attachTerrainID = VF_String(nobody, VF_String::EncASCII); }},
        {"the cut part named nothing", {}, [&](UserData& u) { u.cutID = VF_String(nobody, VF_String::EncASCII); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.params)
            Change(row.params);
        if (row.record)
            Record(row.record);
        ExpectRefused("alert 1\npalette 32400 click 6\n");
    }
}

// One object of each area kind placed on the bowl, and the values of its
// parts out of their ranges: its edit (the object selected, its button
// pressed) reads them before its dialog opens, and must fail there.
struct AreaKind {
    const char* what;
    const char* part;   // its library part
    const char* place;  // with the palette open
    const char* dialog;
    const char* button;
    bool told;  // a change of its parameters is told to the user
};

const AreaKind kAreaKinds[] = {
    {"plateau", "ZR_PLATEAU",
     "palette 32400 click 3\nuser hatch 8 32 18 32 18 42 8 42\nselect last\n"
     "dialog 32553\nreal 9 104\nclick 1\nend\npalette 32402 click 3\n",
     "32553", "palette 32402 click 3\n", false},
    {"wall", "ZR_WALL",
     "palette 32400 click 4\nuser polyline 36 53 50 53\nselect last\n"
     "dialog 32550\nreal 9 1.2\nclick 1\nend\npalette 32403 click 6\n",
     "32550", "palette 32403 click 6\n", false},
    {"retaining wall", "ZR_RETAINING_WALL",
     "palette 32400 click 4\nuser polyline 6 48 16 48\nselect last\n"
     "dialog 32560\nreal 9 1.5\nclick 1\nend\npoint 11 46\nalert 1\npalette 32403 click 7\n",
     "32560", "palette 32403 click 7\n", true},
    {"basin", "ZR_BASIN", "palette 32400 click 4\ndialog 32559\nclick 1\nend\npoint 30 33\npalette 32403 click 4\n",
     "32559", "palette 32403 click 4\n", false},
    {"building", "ZR_BUILDING",
     "palette 32400 click 4\nuser hatch 40 32 48 32 48 40 40 40\nselect last\n"
     "dialog 32561\nclick 1\nend\npalette 32403 click 5\n",
     "32561", "palette 32403 click 5\n", false},
    {"painted area", "ZR_PAINTER",
     "palette 32400 click 4\nuser hatch 22 44 28 44 25 50\nselect last\n"
     "dialog 32562\nselect 36 1\npick 28 65\ninteger 31 30\nclick 1\nend\npalette 32403 click 8\n",
     "32562", "palette 32403 click 8\n", false},
};

class AreaStoredValuesTest : public StoredValuesBase, public ::testing::WithParamInterface<int> {};

TEST_P(AreaStoredValuesTest, AnUnfitValueFailsTheObjectsEditAndChangesNothing)
{
    const AreaKind& kind = kAreaKinds[GetParam()];
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto real = [](const char* name, double v) {
        return [name, v](VF_Params& p) { EXPECT_NE(p.SetRealParam(name, v), -1) << name; };
    };
    // The first value of a list.
    auto first = [](const char* name, double v) {
        return [name, v](VF_Params& p) { EXPECT_NE(p.SetRealArrayParam(name, 0, 0, v), -1) << name; };
    };
    struct Row {
        const char* kind;
        const char* what;
        std::function<void(VF_Params&)> params;
    };
    const std::vector<Row> rows = {
        {"plateau", "a flat cut slope", real("slope_angle_cut", 0.0)},
        {"plateau", "a fill slope past upright", real("slope_angle_fill", 2.0)},
        {"plateau", "a cut extension below 0", real("slope_inc_cut", -1.0)},
        {"plateau", "a fill extension not a number", real("slope_inc_fill", nan)},
        {"wall", "a thickness of 0", real("spessore", 0.0)},
        {"wall", "a height below 0", real("ZZYZX", -1.0)},
        {"wall", "a thickness infinite", real("spessore", inf)},
        {"retaining wall", "a height of 0", real("ZZYZX", 0.0)},
        {"retaining wall", "a flat left slope", real("slope_SX_fill", 0.0)},
        {"retaining wall", "a right slope past upright", real("slope_DX_fill", 1.6)},
        {"retaining wall", "no segment to an arc", real("resol_arco", 0.0)},
        {"basin", "a depth not a number", real("negative_level", nan)},
        {"basin", "a switch past what a short holds", real("show_fill", 1e9)},
        {"building", "an upright roof", real("angolo_falda", 1.5707963267948966)},
        {"building", "a roof leaning below flat", real("angolo_falda", -0.1)},
        {"building", "a height below the ground", real("acca_palazzo", -1.0)},
        {"painted area", "an area's fill past what a short holds", first("retino", 1e6)},
        {"painted area", "an area's count not a number", first("nodes", nan)},
        {"painted area", "an offset infinite", real("offset_Z", -inf)},
    };
    Play(kind.place);
    Play("select none\n");
    Host().EndAction();
    const long part = VF_LibPart::Index(kind.part, API_LibTypeObject);
    for (const API_Guid& g : Parts()) {
        API_Element e{};
        e.header.guid = g;
        if (ACAPI_Element_Get(&e) == NoError && e.object.libInd == part)
            parts_.push_back(g);
    }
    ASSERT_FALSE(parts_.empty()) << "nothing was placed";
    // As placed, its edit reads its values and opens its dialog.
    Host().UserSelect(parts_);
    Host().EndAction();
    const std::size_t alerts = SimHost::Alerts().size();
    Play(std::string("dialog ") + kind.dialog + "\nclick 2\nend\n" + kind.button);
    Host().EndAction();
    ASSERT_EQ(SimHost::Alerts().size(), alerts) << "the object's edit fails as placed";
    for (const Row& row : rows) {
        if (std::string(row.kind) != kind.what)
            continue;
        SCOPED_TRACE(row.what);
        if (kind.told)
            HostScript::ExpectAlert(1);
        Change(row.params);
        ExpectRefused(std::string("alert 1\n") + kind.button);
    }
}

INSTANTIATE_TEST_SUITE_P(AreaKinds, AreaStoredValuesTest, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = kAreaKinds[info.param].what;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

}  // namespace
