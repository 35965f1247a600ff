// The Update button over a project of every kind: a terrain built from
// survey points, one object of every kind that stands on a terrain placed
// on it, then two of the terrain's points moved up and down
// and the whole project updated. Every object must then equal what placing
// it fresh on the changed terrain gives: the same session with the change
// played before the placements is the oracle.
#include "tests/addon/FreshPlacement.hpp"

#include <string>
#include <vector>

namespace {

using namespace FreshPlacement;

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
        if (StartsWith(key, part))
            return true;
    return false;
}

// What the comparison leaves out: the parts compared in plan alone, and
// after an update (not after a raise, which keeps every parameter) the
// parameters an update keeps by design.
Leave Left(bool updated)
{
    Leave leave;
    leave.placeOnly = PlaceOnly;
    leave.parameter = [updated](const std::string& key, const std::string& name) {
        if (!updated)
            return false;
        for (const auto& kept : kKeptByUpdate)
            if (StartsWith(key, kept[0]) && name == kept[1])
                return true;
        return false;
    };
    return leave;
}

// The heights compared in the project's frame after a raise: the shared
// ones, and the plateau's level, typed in the project's frame (below).
std::vector<Frame> RaisedFrames()
{
    std::vector<Frame> frames = kFrames;
    for (Frame& f : frames)
        if (std::string(f.part) == "ZR_PLATEAU")
            f.heights.push_back({"livello", 1, 0});
    return frames;
}

// One object of every kind took part.
void EveryKindTookPart(const Project& fresh)
{
    for (const char* part : {"ZR_ROAD", "ZR_PLATEAU", "ZR_SIDEWALK", "ZR_DITCH", "ZR_CURB", "ZR_RAILWAY", "ZR_BRIDGE",
                             "ZR_BASIN", "ZR_BUILDING", "ZR_PAINTER", "ZR_WALL", "ZR_RETAINING_WALL", "ZR_LEVEL_MARKER",
                             "ZR_POINT_MARKER", "ZR_slope_marker", "ZR_CONTOURLINES", "ZR_SLOPE_RANGE"}) {
        bool found = false;
        for (const auto& [key, f] : fresh)
            found = found || StartsWith(key, part);
        EXPECT_TRUE(found) << part;
    }
}

using UpdateAllTest = Fixture;

TEST_F(UpdateAllTest, UpdatedProjectEqualsEverythingPlacedFreshOnTheChangedTerrain)
{
    Play(std::string(kTerrain) + kObjects + kChange + kUpdate);
    const Project updated = Snapshot();
    Restart();
    Play(std::string(kTerrain) + kChange + kObjects);
    const Project fresh = Snapshot();
    CompareWithFresh(updated, fresh, false, Left(true));
    EveryKindTookPart(fresh);
}

// A raised terrain takes its objects along: each equals what placing it
// fresh on the raised terrain gives, without pressing Update.
TEST_F(UpdateAllTest, ObjectsOfARaisedTerrainEqualAFreshPlacementOnIt)
{
    Play(std::string(kTerrain) + kObjects + kRaise);
    const Project raised = Snapshot();
    Restart();
    // The plateau's level is typed in the project's frame: on the raised
    // terrain the same plateau is typed 1.5 higher. Typed at its old level it
    // would sit deeper in the ground, its slopes would reach further and the
    // retaining wall beside it would stand on other ground.
    std::string objects = kObjects;
    const std::string typed = "dialog 32553\nreal 9 104\n";
    ASSERT_NE(objects.find(typed), std::string::npos);
    objects.replace(objects.find(typed), typed.size(), "dialog 32553\nreal 9 105.5\n");
    Play(std::string(kTerrain) + kRaise + objects);
    const Project fresh = Snapshot();
    CompareWithFresh(raised, fresh, true, Left(false), RaisedFrames());
    EveryKindTookPart(fresh);
}

}  // namespace
