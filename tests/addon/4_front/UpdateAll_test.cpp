// The Update button over a project of every kind: a terrain built from
// survey points, one object of every kind that stands on a terrain placed
// on it, then two of the terrain's points moved up and down
// and the whole project updated. Every object must then equal what placing
// it fresh on the changed terrain gives: the same session with the change
// played before the placements is the oracle.
#include "tests/addon/AddonFixture.hpp"

#include "host/api/ApiLibPart.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/library/Library.hpp"
#include "host/library/StandIn.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/script/Session.hpp"
#include "standins/AreaStandIns.hpp"
#include "standins/BandStandIns.hpp"
#include "standins/LinearStandIns.hpp"
#include "standins/RoadStandIns.hpp"
#include "standins/TerrainAreaStandIns.hpp"
#include "standins/TerrainStandIns.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kExact = 1e-9;

// The bowl of the example data (7 x 7 survey points over (0, 0)-(60, 60))
// imported, its outline drawn and the terrain made.
const char* const kTerrain = R"(
menu 32501 1
palette 32400 click 2
file data/bowl.txt
dialog 32568
popup 20 4
type 22 ,
popup 16 6
real 24 0.5
integer 33 4
pick 36 1
click 1
end
dialog 32569
real 21 0
real 23 0
click 1
end
palette 32401 click 1
dialog 32546
choose 9
pick 23 1
click 1
end
point -1 -1
polygon 61 61
palette 32401 click 7
dialog 32547
pick 45 1
click 1
end
alert 1
palette 32401 click 8
)";

// One object of every kind that stands on a terrain, apart from each other.
// The bridge reads its heights from the terrain as the other objects have
// shaped it, so it is placed after the linear objects, as the update meets it.
const char* const kObjects = R"(
palette 32400 click 3
user polyline 5 8 55 8
select last
dialog 32554
real 9 6
choose 47
click 1
end
palette 32402 click 4
select none
user hatch 8 32 18 32 18 42 8 42
select last
dialog 32553
real 9 104
click 1
end
palette 32402 click 3
select none
select none
user polyline 5 14 55 14
select last
dialog 32552
real 9 2
click 1
end
point 30 16
palette 32402 click 7
select none
user polyline 57 20 57 50
select last
dialog 32650
real 17 2
click 1
end
palette 32402 click 8
select none
user polyline 5 57 30 57
select last
dialog 32651
click 1
end
point 10 55
palette 32402 click 9
select none
user polyline 8 22 22 22
select last
dialog 32580
real 9 8
click 1
end
palette 32402 click 10
select none
dialog 32652
popup 26 1
click 1
end
point 44 46
point 50 48
palette 32402 click 11
select none
user polyline 38 22 52 22
select last
dialog 32579
real 12 5
click 1
end
palette 32402 click 6
palette 32400 click 4
dialog 32559
click 1
end
point 30 33
palette 32403 click 4
user hatch 40 32 48 32 48 40 40 40
select last
dialog 32561
click 1
end
palette 32403 click 5
select none
user hatch 22 44 28 44 25 50
select last
dialog 32562
select 36 1
pick 28 65
integer 31 30
click 1
end
palette 32403 click 8
select none
user polyline 36 53 50 53
select last
dialog 32550
real 9 1.2
click 1
end
palette 32403 click 6
select none
user polyline 6 48 16 48
select last
dialog 32560
real 9 1.5
click 1
end
point 11 46
alert 1
palette 32403 click 7
select none
palette 32400 click 5
select type 10
dialog 32551
click 1
end
point 44 27
point 20 52
cancel
palette 32404 click 3
select none
dialog 32551
click 1
end
palette 32404 click 3
palette 32400 click 2
dialog 32549
click 1
end
palette 32401 click 9
dialog 32548
click 1
end
palette 32401 click 10
)";

// The terrain changed where the notifications do not follow: one of its
// points raised, another lowered.
const char* const kChange = R"(
select type 10
user meshpoint 50 30 1.5
user meshpoint 20 20 -1
select none
)";

// The whole terrain raised: the notifications take its objects along.
const char* const kRaise = R"(
select type 10
user elevate 1.5
select none
)";

// The whole project brought up to date, the forced-update question answered
// yes (the retaining wall's update tells that retaining walls changed).
const char* const kUpdate = R"(
dialog 32574
click 1
end
alert 1
palette 32400 click 6
)";

// Parts whose parameters are not compared, only their place in plan:
// - railways: the Update button has no update of theirs (a selected railway
//   part answers "nothing to update"); the terrain's own notifications carry
//   them along with a moved or raised terrain, and their command rebuilds
//   them after its points changed;
// - slope maps: the update reads the terrain's faces again, but those faces
//   carry the cuts of the railway above, left as it was, and the split of the
//   surface into faces depends on the order in which the objects cut the
//   terrain (the same surface gives 307 faces one way, 309 the other); slope
//   maps on the terrain alone are compared in MarkersFollow_test;
// - basins: the update keeps the water level the user chose on the terrain as
//   it was, which a fresh placement takes anew.
const char* const kPlaceOnly[] = {"ZR_RAILWAY", "ZR_SLOPE_RANGE", "ZR_BASIN"};

// Parameters an update keeps by design where a fresh placement differs:
// - the building's height above its lowest terrain point (`acca_palazzo`) is
//   the user's choice and stays; a new building's dialog offers the height
//   just above the highest terrain point under the outline, on the changed
//   terrain 3.601 against the 3.201 chosen before. The top (`ZZYZX`) is the
//   same: the update lifts it above the highest point as well;
// - the building's outline heights: a new building writes them 0, the update
//   writes each node's terrain height.
const char* const kKeptByUpdate[][2] = {{"ZR_BUILDING", "acca_palazzo"}, {"ZR_BUILDING", "perimetro_base"}};


bool PlaceOnly(const std::string& key)
{
    for (const char* part : kPlaceOnly)
        if (key.rfind(std::string(part) + "/", 0) == 0)
            return true;
    return false;
}

struct Placed {
    double x = 0, y = 0, level = 0;
    std::map<std::string, std::vector<double>> numbers;
};

class UpdateAllTest : public AddonFixture {
protected:
    void SetUp() override
    {
        AddonFixture::SetUp();
        Load();
        Model3D::ClearCache();
        ASSERT_EQ(HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library"), NoError);
        RegisterBandStandIns();
        RegisterAreaStandIns();
        RegisterTerrainAreaStandIns();
        RegisterRoadStandIns();
        RegisterTerrainStandIns();
        RegisterLinearStandIns();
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
    static std::map<std::string, std::vector<double>> Numeric(const API_Guid& g, std::string& role)
    {
        std::map<std::string, std::vector<double>> out;
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
        const long n = memo.params == nullptr ? 0 : BMGetHandleSize(reinterpret_cast<GSHandle>(memo.params)) /
                                                         static_cast<long>(sizeof(API_AddParType));
        for (long i = 0; i < n; ++i) {
            const API_AddParType& p = (*memo.params)[i];
            if (std::string(p.name) == "operatore" && p.typeMod != API_ParArray)
                role = GS::UniString(p.value.uStr).ToCStr(GS::CC_UTF8);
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
    // Every placed object by its part, its role and its place in plan.
    std::map<std::string, Placed> Snapshot()
    {
        std::map<std::string, std::vector<Placed>> byPart;
        GS::Array<API_Guid> guids;
        ACAPI_Element_GetElemList(API_ElemType_Object, &guids);
        for (const API_Guid& g : guids) {
            API_Element e{};
            e.header.guid = g;
            if (ACAPI_Element_Get(&e) != NoError)
                continue;
            std::string role;
            Placed p;
            p.numbers = Numeric(g, role);
            p.x = e.object.pos.x;
            p.y = e.object.pos.y;
            p.level = e.object.level;
            byPart[PartName(e.object.libInd) + "/" + role].push_back(p);
        }
        std::map<std::string, Placed> out;
        for (auto& [key, list] : byPart) {
            std::sort(list.begin(), list.end(), [](const Placed& a, const Placed& b) {
                return std::make_pair(std::round(a.x * 1e3), std::round(a.y * 1e3)) <
                       std::make_pair(std::round(b.x * 1e3), std::round(b.y * 1e3));
            });
            for (std::size_t i = 0; i < list.size(); ++i)
                out[key + "#" + std::to_string(i)] = list[i];
        }
        return out;
    }
};

// How a raised object's heights are compared with a fresh placement's: a
// raise lifts the object's level and keeps its parameters in its own frame,
// where a fresh placement on the raised terrain reads the raise into them.
// Per part: the parameters that hold heights in the object's frame (each
// with its stride and the height's place in a row; a stride 1 for single
// values), compared absolute as value + level, less original_mesh_level for
// the parts whose bodies measure from it. Everything else, and the level of
// the parts not listed, is compared as it is.
struct Height {
    const char* name;
    std::size_t stride, at;
};
struct Frame {
    const char* part;
    bool fromOriginal;
    std::vector<Height> heights;
};
const std::vector<Height> kBand = {{"perimetro_base_SX", 4, 3}, {"perimetro_base_DX", 4, 3}, {"road_DX", 3, 2},
                                   {"road_SX", 3, 2},           {"mesh_min_level", 1, 0},    {"mesh_max_level", 1, 0}};
const Frame kFrames[] = {
    {"ZR_ROAD", false, kBand},
    {"ZR_SIDEWALK", false, kBand},
    {"ZR_PLATEAU",
     false,
     {{"perimetro_base", 4, 3}, {"mesh_min_level", 1, 0}, {"mesh_max_level", 1, 0}, {"livello", 1, 0}}},
    {"ZR_RETAINING_WALL",
     true,
     {{"perimetro_base_SX", 4, 3}, {"perimetro_base_DX", 4, 3}, {"mesh_min_level", 1, 0}, {"mesh_max_level", 1, 0}}},
    {"ZR_WALL", true, {{"perimetro_base", 4, 3}}},
    {"ZR_BUILDING", true, {{"ZZYZX", 1, 0}}},
    // Their bodies and traced lines come from the terrain's body they carry,
    // which the raise lifts with them.
    {"ZR_CONTOURLINES", false, {{"quota_minima", 1, 0}, {"quota_massima", 1, 0}}},
    {"ZR_PAINTER", false, {{"quota_minima", 1, 0}, {"quota_massima", 1, 0}}},
};

bool StartsWith(const std::string& key, const char* part) { return key.rfind(std::string(part) + "/", 0) == 0; }

const Frame* FrameOf(const std::string& key)
{
    for (const Frame& f : kFrames)
        if (StartsWith(key, f.part))
            return &f;
    return nullptr;
}

double Original(const Placed& p)
{
    const auto o = p.numbers.find("original_mesh_level");
    return o == p.numbers.end() || o->second.empty() ? 0.0 : o->second[0];
}

// Compares every object of a changed project with the same object placed
// fresh on the changed terrain; `raised`: the terrain was raised, and heights
// are compared in the project's frame (above).
void CompareWithFresh(const std::map<std::string, Placed>& updated, const std::map<std::string, Placed>& fresh,
                      bool raised = false)
{
    for (const auto& [key, p] : updated)
        if (fresh.count(key) == 0)
            ADD_FAILURE() << key << " is in the updated project only";
    for (const auto& [key, f] : fresh) {
        SCOPED_TRACE(key);
        const auto u = updated.find(key);
        if (u == updated.end()) {
            ADD_FAILURE() << key << " is in the fresh project only";
            continue;
        }
        EXPECT_NEAR(u->second.x, f.x, kExact);
        EXPECT_NEAR(u->second.y, f.y, kExact);
        if (PlaceOnly(key))
            continue;
        const Frame* frame = raised ? FrameOf(key) : nullptr;
        if (frame == nullptr)
            EXPECT_NEAR(u->second.level, f.level, kExact);
        const auto base = [frame](const Placed& p) {
            return frame == nullptr ? 0.0 : p.level - (frame->fromOriginal ? Original(p) : 0.0);
        };
        for (const auto& [name, values] : f.numbers) {
            bool faulty = false;
            for (const auto& kept : kKeptByUpdate)
                faulty = faulty || (!raised && StartsWith(key, kept[0]) && name == kept[1]);
            if (faulty || (frame != nullptr && frame->fromOriginal && name == "original_mesh_level"))
                continue;
            const Height* height = nullptr;
            if (frame != nullptr)
                for (const Height& h : frame->heights)
                    if (name == h.name)
                        height = &h;
            const auto other = u->second.numbers.find(name);
            ASSERT_NE(other, u->second.numbers.end()) << name;
            if (values.size() != other->second.size()) {
                ADD_FAILURE() << name << ": " << other->second.size() << " values, fresh " << values.size();
                continue;
            }
            for (std::size_t i = 0; i < values.size(); ++i) {
                const bool h = height != nullptr && i % height->stride == height->at;
                const double ours = other->second[i] + (h ? base(u->second) : 0.0);
                const double theirs = values[i] + (h ? base(f) : 0.0);
                if (std::fabs(ours - theirs) > kExact) {
                    ADD_FAILURE() << name << "[" << i << "] " << ours << ", fresh " << theirs;
                    break;
                }
            }
        }
    }
    // One object of every kind took part.
    for (const char* part : {"ZR_ROAD", "ZR_PLATEAU", "ZR_SIDEWALK", "ZR_DITCH", "ZR_CURB", "ZR_RAILWAY", "ZR_BRIDGE",
                             "ZR_BASIN", "ZR_BUILDING", "ZR_PAINTER", "ZR_WALL", "ZR_RETAINING_WALL", "ZR_LEVEL_MARKER",
                             "ZR_POINT_MARKER", "ZR_slope_marker", "ZR_CONTOURLINES", "ZR_SLOPE_RANGE"}) {
        bool found = false;
        for (const auto& [n, f] : fresh)
            found = found || n.rfind(std::string(part) + "/", 0) == 0;
        EXPECT_TRUE(found) << part;
    }
}

TEST_F(UpdateAllTest, UpdatedProjectEqualsEverythingPlacedFreshOnTheChangedTerrain)
{
    Play(std::string(kTerrain) + kObjects + kChange + kUpdate);
    const std::map<std::string, Placed> updated = Snapshot();
    TearDown();
    SetUp();
    Play(std::string(kTerrain) + kChange + kObjects);
    CompareWithFresh(updated, Snapshot());
}

// A raised terrain takes its objects along: each equals what placing it
// fresh on the raised terrain gives, without pressing Update.
TEST_F(UpdateAllTest, ObjectsOfARaisedTerrainEqualAFreshPlacementOnIt)
{
    Play(std::string(kTerrain) + kObjects + kRaise);
    const std::map<std::string, Placed> raised = Snapshot();
    TearDown();
    SetUp();
    // The plateau's level is typed in the project's frame: on the raised
    // terrain the same plateau is typed 1.5 higher. Typed at its old level it
    // would sit deeper in the ground, its slopes would reach further and the
    // retaining wall beside it would stand on other ground.
    std::string objects = kObjects;
    const std::string typed = "dialog 32553\nreal 9 104\n";
    ASSERT_NE(objects.find(typed), std::string::npos);
    objects.replace(objects.find(typed), typed.size(), "dialog 32553\nreal 9 105.5\n");
    Play(std::string(kTerrain) + kRaise + objects);
    CompareWithFresh(raised, Snapshot(), true);
}

}  // namespace
