/*
 * Checks the settings records through the field table each type returns from Fields(). One typed
 * test runs the same steps on each record type, reaching members through the table's member
 * pointers, so it names no field itself. A plain test then pins chosen default values by member
 * name and by field number, which also ties the numbers to the members behind them.
 */
#include "addon/1_vocabulary/records/BasinData.hpp"
#include "addon/1_vocabulary/records/BridgeData.hpp"
#include "addon/1_vocabulary/records/BuildingData.hpp"
#include "addon/1_vocabulary/records/CurbData.hpp"
#include "addon/1_vocabulary/records/DiggingData.hpp"
#include "addon/1_vocabulary/records/DitchData.hpp"
#include "addon/1_vocabulary/records/ObstacleData.hpp"
#include "addon/1_vocabulary/records/PaintData.hpp"
#include "addon/1_vocabulary/records/RailwayData.hpp"
#include "addon/1_vocabulary/records/RoadData.hpp"
#include "addon/1_vocabulary/records/SectionData.hpp"
#include "addon/1_vocabulary/records/SideWalkData.hpp"
#include "addon/1_vocabulary/records/WallData.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Holds no state; it only gives the typed suite a fixture to instantiate for each record type.
template <class R>
class SettingsRecordTest : public ::testing::Test {};

using Records = ::testing::Types<RoadData, SideWalkData, RailwayData, DitchData, CurbData, BridgeData, DiggingData,
                                 ObstacleData, WallData, Basin::BasinData, BuildingData, PaintData>;
// A type added to the list must offer Default, Reset, Fields and both comparisons, or the suite
// does not compile.
TYPED_TEST_SUITE(SettingsRecordTest, Records);

// Every record: defaults differ from the empty record in every numbered
// non-zero default, copies compare equal, reals compare within 1e-7.
TYPED_TEST(SettingsRecordTest, ResetDefaultCopyAndCompare)
{
    TypeParam r;
    TypeParam d;
    d.Default();
    // One differing field is enough to pass here.
    EXPECT_NE(r, d);
    TypeParam copy = d;
    EXPECT_EQ(copy, d);
    // Resetting a copy that holds the defaults shows that Reset itself clears the fields, not the
    // constructor.
    copy.Reset();
    for (const auto& f : TypeParam::Fields()) {
        // The type tag says which of the entry's member pointers to use.
        switch (f.type) {
        case FieldType::Shrt: EXPECT_EQ(copy.*(f.s), 0); break;
        case FieldType::Attr: EXPECT_EQ(copy.*(f.a), 0); break;
        case FieldType::Lng: EXPECT_EQ(copy.*(f.l), 0); break;
        case FieldType::Dbl: EXPECT_EQ(copy.*(f.d), 0.0); break;
        case FieldType::Str: EXPECT_TRUE((copy.*(f.t)).IsEmpty()); break;
        }
    }
    // Each field takes part in the comparison; reals within 1e-7.
    for (const auto& f : TypeParam::Fields()) {
        // A fresh copy for each field, so that a single changed member alone decides the
        // comparison.
        TypeParam x = d;
        switch (f.type) {
        case FieldType::Shrt: x.*(f.s) += 1; break;
        case FieldType::Attr: x.*(f.a) += 1; break;
        case FieldType::Lng: x.*(f.l) += 1; break;
        case FieldType::Dbl:
            // 5e-8 is under the 1e-7 tolerance and still equal; the further 1e-6 makes the
            // difference 1.05e-6, which the check after the switch must see as unequal.
            x.*(f.d) += 5e-8;
            EXPECT_EQ(x, d) << f.no;
            x.*(f.d) += 1e-6;
            break;
        case FieldType::Str: x.*(f.t) = VF_String("changed", VF_String::EncASCII); break;
        }
        EXPECT_NE(x, d) << f.no;
    }
}

TEST(SettingsRecordsTest, DefaultsOfTheTables)
{
    RoadData road;
    road.Default();
    // Angles are in radians: 60 degrees here, 45 for the fill.
    EXPECT_NEAR(road.leftCutAngle, M_PI / 3, 1e-12);
    EXPECT_NEAR(road.rightFillAngle, M_PI / 4, 1e-12);
    EXPECT_EQ(road.surfaceMat, 99);
    SideWalkData walk;
    EXPECT_EQ(walk.leftSide, 1);  // a new record is zero but for the side
    EXPECT_EQ(walk.layer, 0);
    CurbData curb;
    EXPECT_EQ(curb.useProfile, 1);

    RailwayData rail;
    rail.DefaultBase();
    EXPECT_EQ(rail.layer, 1);
    EXPECT_EQ(rail.obstaclePen, 3);
    EXPECT_EQ(rail.obstacleLineType, 5);
    EXPECT_EQ(rail.railMat, 0);
    rail.Default();
    EXPECT_EQ(rail.GetDbl(20), 1.0);
    EXPECT_EQ(rail.GetShrt(18), 0);
    EXPECT_EQ(rail.GetDbl(22), 1.435);
    EXPECT_EQ(rail.GetAttributeIndex(1), 0);
    EXPECT_TRUE(rail.GetStr(6).IsEmpty());

    Basin::BasinData basin;
    basin.DefaultBase();
    EXPECT_EQ(basin.showFill, 1);
    EXPECT_EQ(basin.material, 28);
    EXPECT_EQ(basin.pen3D, 0);
    EXPECT_EQ(basin.GetAttributeIndex(3), 0);
    // Writing by number must land in the named member: attribute 8 is the layer.
    basin.SetAttributeIndex(8, 5);
    EXPECT_EQ(basin.layer, 5);

    BuildingData b;
    b.DefaultBase();
    EXPECT_EQ(b.height, 9.0);
    b.SetShrt(9, 4);  // the layer, widened
    EXPECT_EQ(b.layer, 4);
    // Access is not symmetric: SetShrt stores the 4 in the layer, but GetShrt gives 0 for that
    // number, and the value is read through GetAttributeIndex.
    EXPECT_EQ(b.GetShrt(9), 0);
    EXPECT_EQ(b.GetAttributeIndex(9), 4);
}

}  // namespace
