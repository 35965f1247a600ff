// SOSI records made into the project: survey points and break lines as
// terrain input, each drawing kind, one fill with holes per surface, layers by
// object type, the clip window (a surface whole or not at all), counted
// failures and one undo step.
#include "addon/3_import/sosi/SOSIFile.hpp"

#include "host/io/Hooks.hpp"
#include "host/types/CallLog.hpp"
#include "host/types/Report.hpp"
#include "tests/addon/3_import/ImportFixture.hpp"

#include <algorithm>
#include <map>
#include <numbers>
#include <sstream>

namespace {

class SOSIFileTest : public ImportFixture {
protected:
    // Reads a file written to the scratch folder, includes every type (and
    // marks `breakType` for break lines) and reads its records.
    void Load(SOSIFileCls& sosi, const std::string& text, short mode, const std::string& breakType = "")
    {
        sosi.importMode = mode;
        sosi.reader.mode = mode;
        sosi.reader.lineDistance = 0.0;
        sosi.reader.heightsOnly = false;
        sosi.pointData.Default();
        std::string error;
        const VF_Location loc(VF_String(Scratch("in.sos", text).c_str(), VF_String::EncUTF8));
        ASSERT_TRUE(sosi.ReadFiles({loc}, error)) << error;
        sosi.reader.IncludeAll();
        if (SOSIOType* t = sosi.reader.FindType(breakType))
            t->asBreakLines = true;
        sosi.reader.ImportData();
        sosi.reader.ComputeBox();
    }
    std::map<API_ElemTypeID, std::vector<const HostModel::ElementRec*>> Made()
    {
        std::map<API_ElemTypeID, std::vector<const HostModel::ElementRec*>> out;
        for (auto&& [order, rec] : Host().Project().elements)
            out[rec.elem.header.typeID].push_back(&rec);
        return out;
    }
};

std::string Sosi(const std::string& body)
{
    return ".HODE\n..TEGNSETT UTF-8\n..TRANSPAR\n...ORIGO-NØ 1000 2000\n...ENHET 0.01\n" + body + ".SLUTT\n";
}

const std::string kContours = ".KURVE 1:\n..OBJTYPE Høydekurve\n..HØYDE 40\n..NØ\n0 0\n0 100\n100 100\n"
                              ".KURVE 2:\n..OBJTYPE Høydekurve\n..HØYDE 45\n..NØ\n0 0\n0 300\n300 300\n0 0\n";

TEST_F(SOSIFileTest, TerrainInputMakesSurveyPointsAndBreakLinesInOneUndoStep)
{
    SOSIFileCls sosi;
    Load(sosi, Sosi(kContours + ".PUNKT 3:\n..OBJTYPE Toppunkt\n..NØH\n50 50 4800\n"
                                ".LINJE 4:\n..OBJTYPE Gjerde\n..NØ\n0 0\n0 500\n"),
         0, "Høydekurve");
    bool created = false;
    ASSERT_TRUE(sosi.CreateData(created));
    EXPECT_TRUE(created);
    const auto points = Points();
    const auto lines = Lines();
    // Curve 1: 3 points, 2 break lines; the closed curve 2: 3 points, 3 break
    // lines; the point; the fence is a plain line, no break line.
    ASSERT_EQ(points.size(), 7u);
    EXPECT_DOUBLE_EQ(points[0].x, 2000.0);
    EXPECT_DOUBLE_EQ(points[0].y, 1000.0);
    EXPECT_DOUBLE_EQ(points[0].z, 40.0);
    EXPECT_DOUBLE_EQ(points[6].z, 48.0);
    ASSERT_EQ(lines.size(), 6u);
    int tagged = 0;
    for (const auto& l : lines)
        tagged += l.tagged;
    EXPECT_EQ(tagged, 5);
    // Every element on the layer of its object type.
    API_Attribute attr{};
    attr.header.typeID = API_AttrType_Layer;
    GS::UniString name("H\xC3\xB8ydekurve", GS::CC_UTF8);
    attr.header.uniStringNamePtr = &name;
    ASSERT_EQ(ACAPI_Attribute_Get(&attr), NoError);
    EXPECT_EQ(attr.header.index, points[0].layer);
    EXPECT_NE(points[0].layer, points[6].layer);
    EXPECT_EQ(Host().Undo(), NoError);
    EXPECT_TRUE(Host().Project().elements.empty());
}

TEST_F(SOSIFileTest, DrawingMakesEveryKindAndOneFillWithHolesPerSurface)
{
    SOSIFileCls sosi;
    Load(sosi,
         Sosi(".KURVE 1:\n..OBJTYPE Vei\n..NØ\n0 0\n0 100\n100 100\n"
              ".BUEP 2:\n..OBJTYPE Grense\n..NØ\n0 0\n100 100\n0 200\n"
              ".SIRKEL 3:\n..OBJTYPE Kum\n..RADIUS 2\n..NØ\n500 500\n"
              ".BEZIER 4:\n..OBJTYPE Bekk\n..NØ\n0 0\n0 100\n100 100\n100 0\n"
              ".TEKST 5:\n..OBJTYPE Navn\n..STRENG \"Valbjørg\"\n..STRENG \"vatnet\"\n..NØ\n10 10\n"
              ".SVERM 6:\n..OBJTYPE Sverm\n..NØ\n1 1\n2 2\n"
              ".KURVE 10:\n..OBJTYPE Kant\n..NØ\n0 0\n0 1000\n1000 1000\n1000 0\n0 0\n"
              ".KURVE 11:\n..OBJTYPE Kant\n..NØ\n100 100\n100 200\n200 200\n100 100\n"
              ".FLATE 12:\n..OBJTYPE Vann\n..REF :10 (:11)\n..NØ\n50 50\n"),
         2);
    bool created = false;
    ASSERT_TRUE(sosi.CreateData(created));
    auto made = Made();
    EXPECT_EQ(made[API_ElemType_PolyLine].size(), 3u);  // curves 1, 10 and 11 stay: no plain boundary
    ASSERT_EQ(made[API_ElemType_Arc].size(), 1u);
    ASSERT_EQ(made[API_ElemType_Circle].size(), 1u);
    EXPECT_DOUBLE_EQ(made[API_ElemType_Circle][0]->elem.arc.r, 2.0);
    EXPECT_DOUBLE_EQ(made[API_ElemType_Circle][0]->elem.arc.origC.x, 2005.0);
    ASSERT_EQ(made[API_ElemType_Spline].size(), 1u);
    EXPECT_EQ(made[API_ElemType_Spline][0]->memo->coords.size(), 2u);
    ASSERT_EQ(made[API_ElemType_Text].size(), 1u);
    EXPECT_EQ(made[API_ElemType_Text][0]->memo->textContent, "Valbjørg\nvatnet");
    // The host's line starts count UTF-8 bytes: "Valbjørg" is 9 of them.
    EXPECT_EQ(made[API_ElemType_Text][0]->memo->textLineStarts, (std::vector<std::int32_t>{0, 10}));
    EXPECT_EQ(made[API_ElemType_Hotspot].size(), 2u);
    ASSERT_EQ(made[API_ElemType_Hatch].size(), 1u);
    EXPECT_EQ(made[API_ElemType_Hatch][0]->elem.hatch.poly.nSubPolys, 2);
    // The arc through its three points: from (2000, 1000) over (2001, 1001) to (2002, 1000).
    const API_ArcType& arc = made[API_ElemType_Arc][0]->elem.arc;
    EXPECT_NEAR(arc.origC.x, 2001.0, 1e-9);
    EXPECT_NEAR(arc.origC.y, 1000.0, 1e-9);
    EXPECT_NEAR(arc.begAng, 0.0, 1e-9);
    EXPECT_NEAR(arc.endAng, std::numbers::pi, 1e-9);
    EXPECT_NEAR(arc.r, 1.0, 1e-9);
}

TEST_F(SOSIFileTest, ClipWindowSkipsQuietlyAndFailuresAreCounted)
{
    SOSIFileCls sosi;
    Load(sosi, Sosi(kContours), 2);
    sosi.clipOn = true;
    sosi.clip[0] = 1999;
    sosi.clip[1] = 999;
    sosi.clip[2] = 2001.5;
    sosi.clip[3] = 1001.5;  // curve 1 inside, curve 2 reaches out
    bool created = false;
    ASSERT_TRUE(sosi.CreateData(created));
    EXPECT_EQ(Made()[API_ElemType_PolyLine].size(), 1u);
    EXPECT_EQ(sosi.failedPrims, 0);
    EXPECT_TRUE(HostReport::Lines().empty());

    EXPECT_EQ(Host().Undo(), NoError);
    sosi.clipOn = false;
    HostCalls::InjectFailure("ACAPI_Element_Create", APIERR_GENERAL, 0, 1);
    EXPECT_FALSE(sosi.CreateData(created));
    EXPECT_TRUE(created);
    EXPECT_EQ(sosi.failedPrims, 1);
    ASSERT_FALSE(HostReport::Lines().empty());
    EXPECT_NE(HostReport::Lines().back().text.find("1 of 2"), std::string::npos);
}

TEST_F(SOSIFileTest, ASurfaceWhoseOutlineLeavesTheClipWindowIsSkippedWhole)
{
    // Surface 12 (outline 10, hole 11) lies inside the window; surface 14
    // has the same hole but an outline (13) that reaches out.
    SOSIFileCls sosi;
    Load(sosi,
         Sosi(".KURVE 10:\n..OBJTYPE Kant\n..NØ\n0 0\n0 1000\n1000 1000\n1000 0\n0 0\n"
              ".KURVE 11:\n..OBJTYPE Kant\n..NØ\n100 100\n100 200\n200 200\n100 100\n"
              ".KURVE 13:\n..OBJTYPE Kant\n..NØ\n0 0\n0 1500\n1000 1500\n1000 0\n0 0\n"
              ".FLATE 12:\n..OBJTYPE Vann\n..REF :10 (:11)\n..NØ\n50 50\n"
              ".FLATE 14:\n..OBJTYPE Vann\n..REF :13 (:11)\n..NØ\n50 50\n"),
         2);
    sosi.clipOn = true;
    sosi.clip[0] = 1999;
    sosi.clip[1] = 999;
    sosi.clip[2] = 2011;
    sosi.clip[3] = 1011;
    bool created = false;
    ASSERT_TRUE(sosi.CreateData(created));
    auto made = Made();
    ASSERT_EQ(made[API_ElemType_Hatch].size(), 1u);
    EXPECT_EQ(made[API_ElemType_Hatch][0]->elem.hatch.poly.nSubPolys, 2);
    EXPECT_EQ(made[API_ElemType_PolyLine].size(), 2u);  // curve 13 reaches out too
    EXPECT_EQ(sosi.failedPrims, 0);
}

// A command that empties each record once it is made makes the very elements
// that making them and keeping the records does, in either mode, and leaves
// no record holding points.
TEST_F(SOSIFileTest, RecordsEmptiedAsTheyAreMadeMakeTheSameElements)
{
    const std::string text =
        Sosi(kContours + ".PUNKT 3:\n..OBJTYPE Toppunkt\n..NØH\n50 50 4800\n"
                         ".LINJE 4:\n..OBJTYPE Gjerde\n..NØ\n0 0\n0 500\n"
                         ".SIRKEL 5:\n..OBJTYPE Kum\n..RADIUS 2\n..NØ\n500 500\n"
                         ".TEKST 6:\n..OBJTYPE Navn\n..STRENG \"Valbjørg\"\n..NØ\n10 10\n"
                         ".SVERM 7:\n..OBJTYPE Sverm\n..NØ\n1 1\n2 2\n"
                         ".KURVE 10:\n..OBJTYPE Kant\n..NØ\n0 0\n0 1000\n1000 1000\n1000 0\n0 0\n"
                         ".KURVE 11:\n..OBJTYPE Kant\n..NØ\n100 100\n100 200\n200 200\n100 100\n"
                         ".FLATE 12:\n..OBJTYPE Vann\n..REF :10 (:11)\n..NØ\n50 50\n");
    // Everything made, in the order made; GUIDs aside.
    auto madeNow = [&] {
        std::ostringstream out;
        out.precision(17);
        for (const MadePoint& p : Points())
            out << "P " << p.x << ' ' << p.y << ' ' << p.z << ' ' << p.code << ' ' << p.comment << ' ' << p.layer
                << ' ' << p.pen << '\n';
        for (const MadeLine& l : Lines())
            out << "L " << l.x1 << ' ' << l.y1 << ' ' << l.x2 << ' ' << l.y2 << ' ' << l.layer << ' ' << l.tagged
                << '\n';
        for (auto&& [order, rec] : Host().Project().elements) {
            out << "E " << int(rec.elem.header.typeID) << ' ' << rec.elem.header.layer;
            for (const API_Coord& c : rec.memo->coords)
                out << ' ' << c.x << ',' << c.y;
            out << ' ' << rec.memo->textContent << '\n';
        }
        return out.str();
    };
    for (short mode : {0, 2}) {
        SCOPED_TRACE(mode);
        std::string kept;
        for (bool consume : {false, true}) {
            SOSIFileCls sosi;
            Load(sosi, text, mode, "Høydekurve");
            bool created = false;
            ASSERT_TRUE(sosi.CreateData(created, consume));
            EXPECT_TRUE(created);
            EXPECT_EQ(sosi.failedPrims, 0);
            bool emptied = true;
            for (const SOSIData& rec : sosi.reader.data)
                emptied = emptied && rec.coords.empty() && rec.rings.empty();
            EXPECT_EQ(emptied, consume);
            if (!consume)
                kept = madeNow();
            else
                EXPECT_EQ(madeNow(), kept);
            EXPECT_EQ(Host().Undo(), NoError);
        }
        EXPECT_GE(std::count(kept.begin(), kept.end(), '\n'), 12);  // something of every kind was made
    }
}

TEST_F(SOSIFileTest, UnreadableFileNamesItself)
{
    SOSIFileCls sosi;
    std::string error;
    const VF_Location loc(VF_String("/no/such/file.sos", VF_String::EncUTF8));
    EXPECT_FALSE(sosi.ReadFiles({loc}, error));
    EXPECT_NE(error.find("file.sos"), std::string::npos);
}

// The file is read twice (its character set, then its rows): a failure in
// either read leaves nothing of it behind, not a part.
TEST_F(SOSIFileTest, FailedReadLeavesNothingOfTheFile)
{
    const std::string first = Scratch("a.sos", Sosi(".PUNKT 1:\n..OBJTYPE A\n..NØH\n1 2 3\n"));
    const std::string second = Scratch("b.sos", Sosi(".PUNKT 1:\n..OBJTYPE B\n..NØH\n1 2 3\n"));
    for (int skip : {0, 1, 2}) {
        SCOPED_TRACE(skip);
        SOSIFileCls sosi;
        std::string error;
        HostIO::InjectFailure(HostIO::Op::Read, second, APIERR_GENERAL, skip);
        EXPECT_FALSE(sosi.ReadFiles({VF_Location(VF_String(first.c_str(), VF_String::EncUTF8)),
                                     VF_Location(VF_String(second.c_str(), VF_String::EncUTF8))},
                                    error));
        EXPECT_NE(error.find("b.sos: reading failed"), std::string::npos) << error;
        ASSERT_EQ(sosi.reader.files.size(), 1u);
        ASSERT_EQ(sosi.reader.oTypes.size(), 1u);
        EXPECT_EQ(sosi.reader.oTypes[0].name, "A");
    }
}

}  // namespace
