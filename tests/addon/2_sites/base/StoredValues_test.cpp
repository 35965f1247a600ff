// A site object's stored parameters and records are read as hostile: one
// value of a placed sidewalk changed as a project file or the part's own
// settings can change it, then the Update button with the sidewalk selected. Every such value must end
// the update with its alert and leave the project as it was.
#include "tests/addon/FreshPlacement.hpp"

#include "addon/1_vocabulary/UserData.hpp"
#include "framework/core/VF_Params.hpp"
#include "host/api/ApiUndo.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using FreshPlacement::ProjectText;

class StoredValuesTest : public FreshPlacement::Fixture {
protected:
    // The bowl's terrain and a 2 m sidewalk along a straight line on it.
    void SetUp() override
    {
        FreshPlacement::Fixture::SetUp();
        Play(FreshPlacement::kTerrain);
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
    static std::vector<API_Guid> Parts()
    {
        GS::Array<API_Guid> guids;
        ACAPI_Element_GetElemList(API_ElemType_Object, &guids);
        return {guids.begin(), guids.end()};
    }
    // Changes the parameters of every part of the sidewalk in one step, as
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
        Host().UserSelect(parts_);
        Host().EndAction();
        const std::string before = ProjectText();
        const std::size_t alerts = SimHost::Alerts().size();
        Play("alert 1\npalette 32400 click 6\n");
        Host().EndAction();
        EXPECT_GT(SimHost::Alerts().size(), alerts) << "the update answered success";
        EXPECT_TRUE(ProjectText() == before) << "the update changed the project";
        // Back to the sidewalk as it was made.
        ASSERT_EQ(Host().Undo(), NoError);
        Host().EndAction();
    }
}

}  // namespace
