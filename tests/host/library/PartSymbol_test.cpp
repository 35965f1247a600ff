// The 2D symbols of placed parts: drawn through the 2D sink in plan
// coordinates, their hotspots picked by graphic input with their numbers,
// and where a symbol comes from when a part has no stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "host/answers/Answers.hpp"
#include "host/api/GraphicInput.hpp"
#include "host/api/Selectors.hpp"
#include "host/library/Hooks.hpp"
#include "host/script/SimHost.hpp"
#include "host/types/ApiShapePrims.hpp"
#include "tests/host/library/LibraryFixture.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<API_PrimElement> gPrims;
std::vector<std::vector<API_Coord>> gPolygons;  // the coordinates (from 1) of each polygon
std::vector<API_PrimHatchBorder> gBorders;

GSErrCode Keep(const API_PrimElement* prim, const void* par1, const void*, const void*)
{
    gPrims.push_back(*prim);
    if (prim->header.typeID == API_PrimPolyID) {
        const auto* c = static_cast<const API_Coord*>(par1);
        gPolygons.emplace_back(c + 1, c + 1 + prim->poly.nCoords);
    } else if (prim->header.typeID == API_PrimCtrl_HatchBorderBeginID) {
        gBorders.push_back(*static_cast<const API_PrimHatchBorder*>(par1));
    }
    return NoError;
}

std::vector<API_PrimElement> PrimsOf(const API_Guid& guid)
{
    gPrims.clear();
    gPolygons.clear();
    gBorders.clear();
    API_Elem_Head head{};
    head.guid = guid;
    EXPECT_EQ(ACAPI_Element_ShapePrims(head, Keep), NoError);
    return gPrims;
}

void ThreeSpots(const HostStandIn::Context&, HostStandIn::Sink2D& sink)
{
    sink.Hotspot({1, 0});
    sink.Hotspot({0, 1});
    sink.Hotspot({2, 2});
    sink.Text({0, 0}, GS::UniString("T", GS::CC_UTF8), 2.5, std::numbers::pi / 6);
    sink.Line({0, 0}, {1, 0}, 0);
    sink.Line({0, 0}, {0, 1}, 3);
}

class PartSymbolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib_ = fs::path(host_.Home()) / "symbols";
        HostStandIn::Clear();
    }
    void TearDown() override
    {
        HostStandIn::Clear();
        EXPECT_TRUE(host_.TearDownProblems().empty());
    }

    // A part of that name in the test's library, its index.
    std::int32_t Part(const std::string& name, const std::string& sections = "", unsigned id = 1)
    {
        LibFixture::WritePart(lib_ / (name + ".gsm"), LibFixture::Id(id), LibFixture::kRootId,
                              "A length 0 - 1 \"\"\nB length 0 - 1 \"\"\n", sections);
        HostLibrary::Rescan();
        if (HostLibrary::ActiveFolders().empty())
            EXPECT_EQ(HostLibrary::AddActiveFolder(lib_), NoError);
        const HostLibrary::Part* p = HostLibrary::FindByName(LibFixture::U(name), HostLibrary::kTypeObject);
        EXPECT_NE(p, nullptr);
        return p ? p->index : 0;
    }

    // A part placed turned a quarter and mirrored: local (x, y) lands on
    // (x0 - y, y0 - x).
    API_Guid PlaceTurnedAndMirrored(std::int32_t libInd, double x0, double y0, std::int16_t pen)
    {
        API_Element o{};
        o.header.typeID = API_ElemType_Object;
        o.header.layer = 1;
        o.object.libInd = libInd;
        o.object.pos = {x0, y0};
        o.object.angle = std::numbers::pi / 2;
        o.object.reflected = true;
        o.object.xRatio = o.object.yRatio = 1;
        o.object.pen = pen;
        return host_.AddElement(o);
    }

    SimHost host_;
    fs::path lib_;
};

TEST_F(PartSymbolTest, APickOnAPartsHotspotAnswersThePartAndTheHotspotsNumber)
{
    HostStandIn::Register(LibFixture::U("Spots"), ThreeSpots, nullptr);
    const API_Guid part = PlaceTurnedAndMirrored(Part("Spots"), 10, 20, 7);
    const API_Guid hotspot = host_.AddHotspot(30, 30);
    struct Case {
        double x, y;
        API_NeigID kind;
        std::int32_t index;
    };
    for (const Case& c : {Case{8.0009, 18, API_Neig_Object, 3}, Case{9, 20, API_Neig_Object, 2},
                          Case{10, 19.0005, API_Neig_Object, 1}, Case{10.0011, 19, API_Neig_None, 0},
                          Case{30, 30, API_Neig_Hotspot, 1}}) {
        API_GetPointType rec;
        std::memset(&rec, 0, sizeof rec);
        HostScript::ExpectPoint(c.x, c.y);
        ASSERT_EQ(ACAPI_Interface('IPOI', &rec, nullptr), NoError);
        EXPECT_EQ(rec.neig.neigID, c.kind) << c.x << ", " << c.y;
        if (c.kind == API_Neig_None)
            continue;
        EXPECT_EQ(rec.neig.inIndex, c.index) << c.x << ", " << c.y;
        EXPECT_TRUE(rec.neig.guid == (c.kind == API_Neig_Object ? part : hotspot));
    }
}

TEST_F(PartSymbolTest, PenZeroIsThePartsPenAndTextsTurnWithThePart)
{
    HostStandIn::Register(LibFixture::U("Spots"), ThreeSpots, nullptr);
    const std::vector<API_PrimElement> prims = PrimsOf(PlaceTurnedAndMirrored(Part("Spots"), 10, 20, 7));
    ASSERT_EQ(prims.size(), 6u);
    EXPECT_EQ(prims[0].header.pen, 7);  // hotspots in the part's pen
    const API_PrimText& t = prims[3].text;
    EXPECT_EQ(t.head.pen, 7);
    // Mirrored, the text reads the other way round, then it turns with the part.
    EXPECT_NEAR(t.angle, std::numbers::pi / 2 - std::numbers::pi / 6, 1e-12);
    EXPECT_EQ(prims[4].header.pen, 7);
    EXPECT_EQ(prims[5].header.pen, 3);
}

// Without a stand-in the symbol section draws the part; without one, a 2D
// script of the script subset; without either, nothing, and the notes say so
// once, as they do for a script outside the subset.
TEST_F(PartSymbolTest, WithoutAStandInTheSymbolSectionAndThenTheScriptSubsetDraw)
{
    const std::string saved = "--- 2DSC 0 0\nPROJECT2 3, 270, 2\n--- 3DSC 0 0\nBINARY 3, 1\n--- BODY 1 0\n"
                              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                              "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";
    const std::int32_t savedPart = Part("Saved", saved, 1);
    const std::int32_t both = Part("Both", "--- SYMB 0 0\nline 0 0 1 0 3\n" + saved, 2);
    const std::int32_t bare = Part("Bare", "", 3);
    const std::int32_t odd = Part("Odd", "--- 2DSC 0 0\nPROJECT2 3, 270, 2\nLINE2 0, 0, 1, 1\n", 4);
    HostLibrary::TakeNotes();

    // The cube's top face, placed: local (x, y) lands on (10 - y, 20 - x).
    const std::vector<API_PrimElement> prims = PrimsOf(PlaceTurnedAndMirrored(savedPart, 10, 20, 7));
    ASSERT_EQ(prims.size(), 5u);
    EXPECT_EQ(prims[0].header.typeID, API_PrimCtrl_HatchBorderBeginID);
    ASSERT_EQ(gPolygons.size(), 1u);
    const std::vector<API_Coord> want{{10, 20}, {10, 19}, {9, 19}, {9, 20}, {10, 20}};
    ASSERT_EQ(gPolygons[0].size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(gPolygons[0][i].x, want[i].x, 1e-12);
        EXPECT_NEAR(gPolygons[0][i].y, want[i].y, 1e-12);
    }
    EXPECT_EQ(gBorders[0].contPen, 7);
    EXPECT_EQ(gBorders[0].fillPen, 7);

    const std::vector<API_PrimElement> symbol = PrimsOf(PlaceTurnedAndMirrored(both, 0, 0, 7));
    ASSERT_EQ(symbol.size(), 1u);
    EXPECT_EQ(symbol[0].header.typeID, API_PrimLineID);
    EXPECT_TRUE(HostLibrary::TakeNotes().empty());

    EXPECT_TRUE(PrimsOf(PlaceTurnedAndMirrored(bare, 0, 0, 7)).empty());
    EXPECT_TRUE(PrimsOf(PlaceTurnedAndMirrored(odd, 0, 0, 7)).empty());
    PrimsOf(PlaceTurnedAndMirrored(odd, 5, 0, 7));
    const std::vector<std::string> notes = HostLibrary::TakeNotes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], "Bare.gsm: no stand-in, no symbol and no 2D script; the part is not drawn");
    EXPECT_EQ(notes[1], "Odd.gsm: 2D script line 2: 'LINE2' is not in the 2D script subset; the part is not drawn");
}

}  // namespace
