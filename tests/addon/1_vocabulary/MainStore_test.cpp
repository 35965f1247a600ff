/*
 * Checks that the store's numbered access, by kind and field number, reaches the right member with
 * the right type. One table of type letters drives the work: FillAll writes a value of its own
 * into each listed field, ExpectAll reads every field back through all five accessors, and a sweep
 * of wrong writes between two such readings shows that nothing moved. The other tests set or read
 * members directly where the numbering is irregular, and check the values a new store starts with
 * and the setters that take a whole record.
 */
#include "addon/1_vocabulary/Main.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Field types by kind and number, transcribed from the store's tables:
// S short, A attribute, L long, D double, T text, '-' no field.
const std::map<int, std::string> kTable = {
    {0, "SSSSDDDSDDTTSSSS"},
    {1, "SATLTD"},
    {2, "SAA"},
    {3, "SSSAAAT"},
    {4, "ASSSSSSSAAASTAASSSS"},
    {5, "DDDAASSSSSSLSSDDDD----SSSSS"},
    {6, "ADDDDTSSSSSSSSSSDDDD"},
    {7, "SDADDTSSSDSSSSSSSDD"},
    {8, "SATDSS"},
    {9, "SSSDSSSSSATDSD"},
    {10, "SSDTSSSSATDS"},
    {11, "ATSSSS--SSSS"},
    {12, "SSSASSSSATD"},
    {13, "SASDSDSTDSSSSDDS"},
    {14, "SASDSDSTDSSSSDDS"},
    {15, "DDDSSSSSSSTA"},
    {16, "ADSSSSSSSTDSSSSSS"},
    {18, "SSSSSSSSSSSSSSDTTTTDSSSAS"},
    {20, "SSSSDTSSSSATDSSDDDDSSSSDD"},
    {21, "ADDDDTSSSSSSSSSSSSDDSSDDS"},
    {22, "SDSDDDDDSDSDDDSSSSSATSS"},
    {23, "SSSDDDDSSSTA"},
    {24, "SSSSSSSSATDDD"},
};

// Kinds without a row and numbers past a row's end count as gaps: kind 17 has no row, and kind 2
// has three letters, so its field 3 gives '-'.
char TypeOf(int kind, int field)
{
    auto it = kTable.find(kind);
    if (it == kTable.end() || field < 0 || field >= static_cast<int>(it->second.size()))
        return '-';
    return it->second[field];
}

VF_String Text(const std::string& s) { return VF_String(s.c_str(), VF_String::EncASCII); }
std::string Str(const VF_String& s)
{
    if (s.IsEmpty())
        return {};
    return s.ToCStr(VF_String::EncASCII).Get();
}

// The step of 40 exceeds the longest row, 27 fields in kind 5, so no two kinds share a value. The
// range runs from 1000 to 1972 (kind 24, field 12): it fits a 16-bit short and never equals the 0
// of an unanswered read or the 7 of a wrong write.
int Value(int kind, int field) { return 1000 + kind * 40 + field; }

// Writes a distinct value into every defined field through its own accessor.
void FillAll(Main& m)
{
    for (const auto& [kind, types] : kTable)
        for (int f = 0; f < static_cast<int>(types.size()); ++f) {
            const Entities k = static_cast<Entities>(kind);
            // Field 0 gets 1000 + 13 * 40 = 1520 under either number. With a value of its own,
            // kind 14 would overwrite what kind 13 had just stored.
            const int v = Value(kind == 14 ? 13 : kind, f);  // 13 and 14 are one record
            // A '-' matches no case, so the gaps in kinds 5 and 11 are passed over.
            switch (types[f]) {
            case 'S': m.SetShrt(k, f, static_cast<std::int16_t>(v)); break;
            case 'A': m.SetAttributeIndex(k, f, v); break;
            case 'L': m.SetLng(k, f, v); break;
            // The half is exact in binary, so the reading can be compared for equality, and a real
            // that passed through an integer on the way would lose it.
            case 'D': m.SetDbl(k, f, v + 0.5); break;
            case 'T': m.SetStr(k, f, Text(std::to_string(v))); break;
            }
        }
}

void ExpectAll(const Main& m)
{
    for (const auto& [kind, types] : kTable)
        for (int f = 0; f < static_cast<int>(types.size()); ++f) {
            SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(f));
            const Entities k = static_cast<Entities>(kind);
            const int v = Value(kind == 14 ? 13 : kind, f);
            const char t = types[f];
            // Each field is asked through all five accessors; the four that do not fit its type
            // must answer 0 or an empty text.
            EXPECT_EQ(m.GetShrt(k, f), t == 'S' ? v : 0);
            EXPECT_EQ(m.GetAttributeIndex(k, f), t == 'A' ? v : 0);
            EXPECT_EQ(m.GetLng(k, f), t == 'L' ? v : 0);
            // The railway's reals accessor also answers its two track shorts.
            const double dbl = t == 'D' ? v + 0.5 : (kind == 21 && (f == 20 || f == 21)) ? v : 0.0;
            EXPECT_EQ(m.GetDbl(k, f), dbl);
            EXPECT_EQ(Str(m.GetStr(k, f)), t == 'T' ? std::to_string(v) : "");
        }
}

TEST(MainStoreTest, EachFieldIsReachedOnlyThroughTheAccessorOfItsType)
{
    Main m;
    FillAll(m);
    ExpectAll(m);
    // Writes through the wrong accessor, to missing numbers and to kinds
    // without records change nothing.
    for (int kind = -2; kind <= 26; ++kind)
        for (int f = -1; f <= 30; ++f) {
            // The sweep goes beyond the table on both sides, and also meets the kinds inside it
            // that have no row, 17 and 19.
            const Entities k = static_cast<Entities>(kind);
            const char t = TypeOf(kind, f);
            if (t != 'S' && !(kind == 9 && f == 9))  // a building's layer also takes a short
                m.SetShrt(k, f, 7);
            if (t != 'A')
                m.SetAttributeIndex(k, f, 7);
            if (t != 'L')
                m.SetLng(k, f, 7);
            // This includes the two railway shorts that GetDbl answers: they can be read as reals
            // but not written as such.
            if (t != 'D')
                m.SetDbl(k, f, 7.25);
            if (t != 'T')
                m.SetStr(k, f, Text("junk"));
            if (t == '-') {
                EXPECT_EQ(m.GetShrt(k, f), 0);
                EXPECT_EQ(m.GetAttributeIndex(k, f), 0);
                EXPECT_EQ(m.GetLng(k, f), 0);
                EXPECT_EQ(m.GetDbl(k, f), kind == 21 && (f == 20 || f == 21) ? m.GetShrt(k, f) : 0.0);
                EXPECT_TRUE(m.GetStr(k, f).IsEmpty());
            }
        }
    // A wrong write that got through would have left 7, 7.25 or "junk" in place of a value from
    // 1000 up, so a second full reading finds it.
    ExpectAll(m);
}

TEST(MainStoreTest, MarkersShareOneRecordAndKindsWithoutRecordsGiveNothing)
{
    Main m;
    m.SetShrt(EntLevelMarker, 2, 4);
    EXPECT_EQ(m.GetShrt(EntPointMarker, 2), 4);
    // Two named kinds without a record, then one number past the last kind and one below the
    // first.
    for (Entities k : {EntNoKind, EntBand19, static_cast<Entities>(25), static_cast<Entities>(-1)}) {
        m.SetShrt(k, 0, 3);
        EXPECT_EQ(m.GetShrt(k, 0), 0);
        // Bound as references so that the addresses can be compared: texts returned by value would
        // be two separate objects, and the check below would fail.
        const VF_String& a = m.GetStr(k, 0);
        const VF_String& b = m.GetStr(k, 99);
        EXPECT_EQ(&a, &b) << "one stable empty text";
        EXPECT_TRUE(a.IsEmpty());
    }
    // The global record has no attribute field, and attribute access refuses kind 0.
    EXPECT_EQ(m.GetAttributeIndex(EntGlobal, 0), 0);
    // Contour colour numbers are not in field order.
    m.contourLineData.colourIndex1 = 11;
    m.contourLineData.colourIndex2 = 12;
    m.contourLineData.colourIndex3 = 13;
    m.contourLineData.colourIndex4 = 14;
    // Numbers 23, 24, 25 and 26 stand for colours 2, 4, 3 and 1; four different values make any
    // swap visible.
    EXPECT_EQ(m.GetShrt(EntContourLine, 23), 12);
    EXPECT_EQ(m.GetShrt(EntContourLine, 24), 14);
    EXPECT_EQ(m.GetShrt(EntContourLine, 25), 13);
    EXPECT_EQ(m.GetShrt(EntContourLine, 26), 11);
    // The road's cut and fill depths and extensions by their numbers, not their order.
    m.roadData.cutExtension = 18;
    m.roadData.cutDepth = 16;
    // Each value equals the number of its field, so exchanging the two would read 16 where 18 is
    // due.
    EXPECT_EQ(m.GetDbl(EntRoad, 18), 18);
    EXPECT_EQ(m.GetDbl(EntRoad, 16), 16);
}

TEST(MainStoreTest, ConstructedStoreHoldsPlaceholders)
{
    Main m;
    EXPECT_EQ(m.GetShrt(EntGlobal, 12), 1);
    EXPECT_EQ(m.GetShrt(EntGlobal, 13), 1);
    EXPECT_EQ(m.GetShrt(EntGlobal, 14), 2);
    EXPECT_EQ(m.GetShrt(EntGlobal, 15), 2);
    EXPECT_EQ(m.GetShrt(EntGlobal, 7), 0);
    EXPECT_EQ(m.GetShrt(EntSideWalk, 11), 1);
    EXPECT_EQ(m.GetShrt(EntSlopeRange, 24), 1);
    EXPECT_EQ(m.GetShrt(EntCurb, 0), 1);
    EXPECT_EQ(m.GetShrt(EntGradient, 0), 5);
    EXPECT_EQ(m.GetShrt(EntGradient, 5), 3);
    EXPECT_EQ(m.GetShrt(EntGradient, 6), 5);
    // Pairs of a kind and the number of one of its attribute fields. Each number must stay an 'A'
    // position in kTable, because any other position reads 0 as well and would prove nothing. Kind
    // 14 is left out since it shares the record of 13.
    const std::pair<int, int> layers[] = {{1, 1},  {2, 2},  {3, 5},  {4, 13}, {5, 3},  {6, 0},  {7, 2},  {8, 1},
                                          {9, 9},  {10, 8}, {11, 0}, {12, 8}, {13, 1}, {15, 11}, {16, 0}, {18, 23},
                                          {20, 10}, {21, 0}, {22, 19}, {23, 11}, {24, 8}};
    for (auto [kind, field] : layers)
        EXPECT_EQ(m.GetAttributeIndex(static_cast<Entities>(kind), field), 0) << kind;
    EXPECT_EQ(m.selectionCount, 0);
    EXPECT_EQ(m.editCount, 0);
    EXPECT_EQ(m.railwayData, RailwayData());
}

TEST(MainStoreTest, WholeRecordSettersCopyEveryField)
{
    Main m;
    RoadData road;
    road.Default();
    m.SetRoadData(road);
    EXPECT_EQ(m.roadData, road);
    EXPECT_EQ(Str(m.GetStr(EntRoad, 5)), "ROAD");
    RailwayData rail;
    rail.Default();
    m.SetRailwayData(rail);
    // Field 20 is one of the railway's shorts, read here through the reals accessor, hence 1.0.
    EXPECT_EQ(m.GetDbl(EntRailway, 20), 1.0);
    EXPECT_EQ(m.GetShrt(EntRailway, 18), 0);
    EXPECT_EQ(m.GetDbl(EntRailway, 22), 1.435);
}

}  // namespace
