// Each linear kind placed on a terrain follows it: after the terrain is
// dragged with the host's own tools, every part equals the part a fresh
// placement from the moved line gives on the moved terrain (position, level
// and its edge and axis rows); a deleted terrain takes the parts of both
// placements with it.
#include "tests/addon/2_sites/linear/LinearFixture.hpp"

#include "addon/2_sites/terrain/TerrainNotify.hpp"
#include "host/gsroot/Memory.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

using HostScript::Act::Click;

constexpr double kExact = 1e-9;

struct Kind {
    const char* part;
    short dialog;
    void (Main::*command)();
    bool sidePoint;  // the command asks for the side of the line
};

const Kind kKinds[] = {
    {"ZR_SIDEWALK", 32552, &Main::SideWalks, true},
    {"ZR_DITCH", 32650, &Main::Ditch, false},
    {"ZR_BRIDGE", 32579, &Main::Bridges, false},
    {"ZR_RAILWAY", 32580, &Main::Railways, false},
    {"ZR_CURB", 32651, &Main::Curb, true},
};

// The parameters that hold the object's shape: its edges and axis, the
// polygons that cut the terrain where it leaves it, the terrain's lowest level,
// and the terrain profiles along both edges.
const std::string kGeometry[] = {"perimetro_base", "perimetro_base_SX", "perimetro_base_DX", "kv_curb_node",
                                  "cuts_node",      "mesh_min_level",    "road_SX",           "road_DX"};

class FollowTest : public LinearFixture {
protected:
    // Places the kind from the line (10, 15)-(30, 17) moved by (dx, dy); the
    // parts it made.
    std::vector<API_Element> Place(const Kind& k, double dx, double dy)
    {
        std::vector<API_Guid> before;
        for (const API_Element& e : Parts(k.part))
            before.push_back(e.header.guid);
        SelectOnly({Polyline({{10 + dx, 15 + dy}, {30 + dx, 17 + dy}})});
        HostScript::ExpectDialog(k.dialog, {Click(1)});
        if (k.sidePoint)
            HostScript::ExpectPoint(20 + dx, 19 + dy);
        (gMain.*k.command)();
        Host().EndAction();
        std::vector<API_Element> made;
        for (const API_Element& e : Parts(k.part))
            if (std::find(before.begin(), before.end(), e.header.guid) == before.end())
                made.push_back(e);
        return made;
    }
    // Every numeric parameter of a part, scalars and arrays, by name.
    std::map<std::string, std::vector<double>> Numeric(const API_Guid& g)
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
    // The part's role in its object, so parts of two placements pair up.
    std::string Role(const API_Element& e)
    {
        return Text(e.header.guid, "operatore") + "/" + std::to_string(static_cast<int>(Number(e.header.guid, "onlyCut")));
    }
};

TEST_F(FollowTest, EveryKindEqualsAFreshPlacementAfterItsTerrainIsDragged)
{
    constexpr double dx = 3, dy = 2;
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.part);
        API_Element terrain = Terrain();
        // A terrain made by the add-on is observed from the start.
        ASSERT_EQ(ACAPI_Element_AttachObserver(terrain.header.guid, 0), NoError);
        std::vector<API_Element> placed = Place(k, 0, 0);
        ASSERT_FALSE(placed.empty());
        SelectOnly({terrain.header.guid});
        ASSERT_EQ(Host().UserDragSelection(dx, dy), NoError);
        Host().EndAction();
        std::vector<API_Element> fresh = Place(k, dx, dy);
        ASSERT_EQ(fresh.size(), placed.size());
        for (const API_Element& p : placed) {
            const API_Element now = Get(p.header.guid);
            const API_Element* twin = nullptr;
            for (const API_Element& f : fresh)
                if (Role(f) == Role(now))
                    twin = &f;
            ASSERT_NE(twin, nullptr) << Role(now);
            EXPECT_NEAR(now.object.pos.x, twin->object.pos.x, kExact);
            EXPECT_NEAR(now.object.pos.y, twin->object.pos.y, kExact);
            EXPECT_NEAR(now.object.level, twin->object.level, kExact);
            const auto a = Numeric(now.header.guid), b = Numeric(twin->header.guid);
            for (const auto& [name, values] : a) {
                if (std::find(std::begin(kGeometry), std::end(kGeometry), name) == std::end(kGeometry))
                    continue;
                const auto other = b.find(name);
                ASSERT_NE(other, b.end()) << name;
                ASSERT_EQ(values.size(), other->second.size()) << name;
                for (std::size_t i = 0; i < values.size(); ++i)
                    EXPECT_NEAR(values[i], other->second[i], kExact) << name << "[" << i << "] of " << Role(now);
            }
        }
        SelectOnly({terrain.header.guid});
        ASSERT_EQ(Host().UserDeleteSelection(), NoError);
        Host().EndAction();
        EXPECT_TRUE(Parts(k.part).empty()) << "the terrain's deletion leaves parts of it";
    }
}

}  // namespace
