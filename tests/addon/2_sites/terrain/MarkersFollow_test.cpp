// Level markers, point markers and slope maps after the user drags, turns,
// raises, copies, re-pens or deletes their terrain with the host's own
// tools: every one equals what placing it fresh on the changed terrain gives
// (position, level and every numeric parameter within 1e-9). The oracle is
// the same session with the terrain's change played before the placements,
// at the picked points the change carries along. A point marker shows the
// story's survey points, which no terrain edit moves: it stays as it is. A
// copied terrain gets none of the objects; a deleted one takes its level
// markers and slope maps with it. A net of level markers is laid out again
// around its reference point, carried by the change.
#include "tests/addon/AddonFixture.hpp"
#include "tests/addon/FreshPlacement.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/library/Library.hpp"
#include "host/library/StandIn.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/script/Session.hpp"
#include "standins/TerrainStandIns.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using FreshPlacement::kExact;
using FreshPlacement::kTerrain;

// Two level markers picked at the given points, the point markers of the
// survey points and a slope map.
std::string Objects(const std::vector<std::pair<double, double>>& picks)
{
    std::string s = "dialog 32548\nclick 1\nend\npalette 32401 click 10\n"
                    "palette 32400 click 5\nselect type 10\ndialog 32551\nclick 1\nend\n";
    for (const auto& [x, y] : picks)
        s += "point " + std::to_string(x) + " " + std::to_string(y) + "\n";
    s += "cancel\npalette 32404 click 3\nselect none\ndialog 32551\nclick 1\nend\npalette 32404 click 3\n";
    return s;
}

using Move = std::function<std::pair<double, double>(double, double)>;

struct Change {
    const char* name;
    const char* script;  // played with the terrain selected
    Move move;           // where the change takes a point of the plan
    bool gone;           // the terrain is deleted
};

const std::pair<double, double> kPicks[] = {{44, 27}, {20.5, 52.25}};

const Change kChanges[] = {
    {"drag", "user drag 5 3\n", [](double x, double y) { return std::pair{x + 5, y + 3}; }, false},
    {"turn", "user rotate 30 30 90\n", [](double x, double y) { return std::pair{60 - y, x}; }, false},
    {"raise", "user elevate 1.5\n", [](double x, double y) { return std::pair{x, y}; }, false},
    {"pen", "user settings 1 5\n", [](double x, double y) { return std::pair{x, y}; }, false},
    // The copy is a terrain of its own, with nothing on it.
    {"copy", "user copy 0 80\n", [](double x, double y) { return std::pair{x, y}; }, false},
    {"delete", "user delete\n", [](double x, double y) { return std::pair{x, y}; }, true},
};

const char* const kParts[] = {"ZR_LEVEL_MARKER", "ZR_POINT_MARKER", "ZR_SLOPE_RANGE"};

struct Placed {
    double x = 0, y = 0, level = 0;
    std::map<std::string, std::vector<double>> numbers;
};

class MarkersFollowTest : public AddonFixture {
protected:
    void SetUp() override
    {
        AddonFixture::SetUp();
        Load();
        Model3D::ClearCache();
        ASSERT_EQ(HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library"), NoError);
        RegisterTerrainStandIns();
    }
    void TearDown() override
    {
        HostStandIn::Clear();
        AddonFixture::TearDown();
    }
    void Play(const std::string& script)
    {
        HostSession::Session session(Host(), LANTOVA_SOURCE_DIR "/examples");
        std::vector<std::string> errors;
        ASSERT_TRUE(session.Parse(script, errors)) << (errors.empty() ? "" : errors.front());
        session.Run();
        for (const std::string& e : session.ScriptErrors())
            ADD_FAILURE() << e;
    }
    static std::string PartName(long index)
    {
        API_LibPart lp{};
        lp.index = static_cast<std::int32_t>(index);
        if (ACAPI_LibPart_Get(&lp) != NoError)
            return "?";
        delete lp.location;
        return GS::UniString(lp.docuName).ToCStr(GS::CC_UTF8);
    }
    static std::map<std::string, std::vector<double>> Numeric(const API_Guid& g)
    {
        std::map<std::string, std::vector<double>> out;
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
        const long n = memo.params == nullptr ? 0 : BMGetHandleSize(reinterpret_cast<GSHandle>(memo.params)) /
                                                         static_cast<long>(sizeof(API_AddParType));
        for (long i = 0; i < n; ++i) {
            const API_AddParType& p = (*memo.params)[i];
            if (p.typeID == APIParT_CString || p.typeID == APIParT_Title || p.typeID == APIParT_Separator)
                continue;
            std::vector<double>& v = out[p.name];
            if (p.typeMod == API_ParArray) {
                const double* values = reinterpret_cast<const double*>(*p.value.array);
                v.assign(values, values + static_cast<long>(p.dim1) * p.dim2);
            } else {
                v.push_back(p.value.real);
            }
        }
        ACAPI_DisposeElemMemoHdls(&memo);
        return out;
    }
    // The markers and slope maps by part, in the order of their place in plan.
    std::map<std::string, std::vector<Placed>> Snapshot()
    {
        std::map<std::string, std::vector<Placed>> out;
        GS::Array<API_Guid> guids;
        ACAPI_Element_GetElemList(API_ElemType_Object, &guids);
        for (const API_Guid& g : guids) {
            API_Element e{};
            e.header.guid = g;
            if (ACAPI_Element_Get(&e) != NoError)
                continue;
            const std::string part = PartName(e.object.libInd);
            if (std::find(std::begin(kParts), std::end(kParts), part) == std::end(kParts))
                continue;
            out[part].push_back({e.object.pos.x, e.object.pos.y, e.object.level, Numeric(g)});
        }
        for (auto& [part, list] : out)
            std::sort(list.begin(), list.end(), [](const Placed& a, const Placed& b) {
                return std::make_pair(std::round(a.x * 1e3), std::round(a.y * 1e3)) <
                       std::make_pair(std::round(b.x * 1e3), std::round(b.y * 1e3));
            });
        return out;
    }
};

void Compare(const std::map<std::string, std::vector<Placed>>& followed,
             const std::map<std::string, std::vector<Placed>>& fresh)
{
    for (const char* part : kParts) {
        SCOPED_TRACE(part);
        const auto a = followed.find(part), b = fresh.find(part);
        const std::size_t na = a == followed.end() ? 0 : a->second.size();
        const std::size_t nb = b == fresh.end() ? 0 : b->second.size();
        ASSERT_EQ(na, nb);
        for (std::size_t i = 0; i < na; ++i) {
            const Placed &u = a->second[i], &f = b->second[i];
            EXPECT_NEAR(u.x, f.x, kExact);
            EXPECT_NEAR(u.y, f.y, kExact);
            EXPECT_NEAR(u.level, f.level, kExact);
            for (const auto& [name, values] : f.numbers) {
                const auto other = u.numbers.find(name);
                ASSERT_NE(other, u.numbers.end()) << name;
                ASSERT_EQ(other->second.size(), values.size()) << name;
                for (std::size_t k = 0; k < values.size(); ++k)
                    if (std::fabs(other->second[k] - values[k]) > kExact) {
                        ADD_FAILURE() << name << "[" << k << "] " << other->second[k] << ", fresh " << values[k];
                        break;
                    }
            }
        }
    }
}

TEST_F(MarkersFollowTest, EachEqualsAFreshPlacementAfterItsTerrainChanges)
{
    std::vector<std::pair<double, double>> picks(std::begin(kPicks), std::end(kPicks));
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.name);
        if (&c != kChanges) {
            TearDown();
            SetUp();
        }
        Play(std::string(kTerrain) + Objects(picks) + "select type 10\n" + c.script + "select none\n");
        const auto followed = Snapshot();
        TearDown();
        SetUp();
        std::map<std::string, std::vector<Placed>> fresh;
        if (c.gone) {
            // Only the point markers, which belong to the survey points, stay.
            Play(std::string(kTerrain) + Objects(picks));
            fresh["ZR_POINT_MARKER"] = Snapshot()["ZR_POINT_MARKER"];
        } else if (std::string(c.name) == "copy") {
            Play(std::string(kTerrain) + Objects(picks));
            fresh = Snapshot();
        } else {
            std::vector<std::pair<double, double>> moved;
            for (const auto& [x, y] : picks)
                moved.push_back(c.move(x, y));
            Play(std::string(kTerrain) + "select type 10\n" + c.script + "select none\n" + Objects(moved));
            fresh = Snapshot();
        }
        ASSERT_EQ(fresh["ZR_LEVEL_MARKER"].size(), c.gone ? 0u : 2u);
        ASSERT_EQ(fresh["ZR_POINT_MARKER"].size(), 1u);
        ASSERT_EQ(fresh["ZR_SLOPE_RANGE"].size(), c.gone ? 0u : 1u);
        Compare(followed, fresh);
    }
}

// A net of heights every 15 m picked at the given point (the net's question
// answered yes).
std::string Net(double x, double y)
{
    return "palette 32400 click 5\nselect type 10\ndialog 32551\nclick 1\nend\npoint " + std::to_string(x) + " " +
           std::to_string(y) + "\nalert 1\npalette 32404 click 3\nselect none\n";
}

TEST_F(MarkersFollowTest, ANetIsLaidOutAgainAroundItsCarriedReferencePoint)
{
    for (const Change& c : kChanges) {
        if (c.gone || std::string(c.name) == "copy" || std::string(c.name) == "pen")
            continue;
        SCOPED_TRACE(c.name);
        if (&c != kChanges) {
            TearDown();
            SetUp();
        }
        auto asNet = [] {
            gMain.markerData.net = 1;
            gMain.markerData.stepX = 15;
            gMain.markerData.stepY = 15;
        };
        // The store's settings are read when the palette opens: the net is
        // asked for once the terrain is made.
        Play(kTerrain);
        asNet();
        Play(Net(24, 31) + "select type 10\n" + c.script + "select none\n");
        const auto followed = Snapshot();
        TearDown();
        SetUp();
        const auto [x, y] = c.move(24, 31);
        Play(std::string(kTerrain) + "select type 10\n" + c.script + "select none\n");
        asNet();
        Play(Net(x, y));
        const auto fresh = Snapshot();
        ASSERT_EQ(fresh.count("ZR_LEVEL_MARKER"), 1u);
        ASSERT_EQ(fresh.at("ZR_LEVEL_MARKER").size(), 1u);
        ASSERT_EQ(fresh.at("ZR_LEVEL_MARKER")[0].numbers.at("matrice").at(0), 1.0);
        Compare(followed, fresh);
    }
}

// Level markers that cannot follow their raised terrain (the host refuses
// the second marker's change) are taken back together, and the user hears
// of it: an alert, and both markers as they stood before.
TEST_F(MarkersFollowTest, MarkersThatCannotFollowAreTakenBackAndAlerted)
{
    std::vector<std::pair<double, double>> picks(std::begin(kPicks), std::end(kPicks));
    Play(std::string(kTerrain) + Objects(picks));
    const auto before = Snapshot();
    ASSERT_EQ(before.at("ZR_LEVEL_MARKER").size(), 2u);
    HostScript::Reset();
    SimHost::InjectCallFailure("ACAPI_Element_ChangeParameters", APIERR_GENERAL, 1, -1);
    Play("select type 10\nalert 1\nuser elevate 1.5\nselect none\n");
    SimHost::ClearCallFailures();
    ASSERT_EQ(HostScript::Alerts().size(), 1u);
    EXPECT_EQ(HostScript::Alerts()[0].large, "An element or record could not be created, changed or read.");
    auto after = Snapshot();
    std::map<std::string, std::vector<Placed>> markers{{"ZR_LEVEL_MARKER", after["ZR_LEVEL_MARKER"]}};
    std::map<std::string, std::vector<Placed>> was{{"ZR_LEVEL_MARKER", before.at("ZR_LEVEL_MARKER")}};
    Compare(markers, was);
}

}  // namespace
