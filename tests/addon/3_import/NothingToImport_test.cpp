// Inputs that give nothing to import, or less than the file holds, are said
// in the report window: an empty survey file, rows without a point, a SOSI
// file without objects, a shapefile without shapes and one whose records are
// malformed or cut short.
// Nothing is created for an input that gives nothing. Also the progress of
// the terrain's vertex export, whose phase is named from the localized list.
#include "addon/3_import/text/TextFile.hpp"

#include "addon/3_import/shape/ShapeTerrain.hpp"
#include "host/api/Progress.hpp"
#include "host/types/Report.hpp"
#include "tests/addon/3_import/ImportFixture.hpp"
#include "tests/addon/3_import/ImportOracle.hpp"

#include <cstring>

using namespace HostScript;

namespace {

namespace fs = std::filesystem;

class NothingToImportTest : public ImportFixture {
protected:
    std::string Report() const
    {
        std::string text;
        for (const HostReport::Line& l : HostReport::Lines())
            text += l.text + "\n";
        return text;
    }
};

TEST_F(NothingToImportTest, AnEmptySurveyFileIsSaidAndCreatesNothing)
{
    gOffset = {5, 6};
    for (const char* bytes : {"", "\n\n", "  \t\r\n  \n"}) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        HostReport::Clear();
        // No options or results dialog: there is nothing to set or show.
        ExpectFiles({Scratch("empty.txt", bytes)});
        gMain.ImportTXT();
        EXPECT_NE(Report().find("empty.txt: the file is empty; nothing was imported."), std::string::npos) << Report();
        EXPECT_TRUE(Points().empty());
        EXPECT_TRUE(Alerts().empty());
        EXPECT_DOUBLE_EQ(gOffset.x, 5);
        EXPECT_DOUBLE_EQ(gOffset.y, 6);
    }
}

TEST_F(NothingToImportTest, RowsWithoutAPointAreSaidAndCreateNothing)
{
    ExpectFiles({Scratch("words.txt", "north;east;height\nno;numbers;here\n")});
    ExpectDialog(32568, {Act::Click(1)});  // the options; no results dialog follows
    gMain.ImportTXT();
    EXPECT_NE(Report().find("words.txt: no row holds a point with the chosen options; nothing was imported."),
              std::string::npos)
        << Report();
    EXPECT_TRUE(Points().empty());
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(NothingToImportTest, ASOSIFileWithoutObjectsIsSaidAndCreatesNothing)
{
    for (const char* bytes : {"", ".HODE\n..TEGNSETT UTF-8\n.SLUTT\n"}) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        HostReport::Clear();
        ExpectDialog(32538, {Act::Click(7)});  // 2D drawing; no object-type list follows
        ExpectFiles({Scratch("none.sos", bytes)});
        gMain.ImportSOSI();
        EXPECT_NE(Report().find("none.sos: no SOSI object in the file; nothing was imported."), std::string::npos)
            << Report();
        EXPECT_TRUE(Host().Project().elements.empty());
        EXPECT_TRUE(Alerts().empty());
    }
}

// --- shapefiles built by hand ---

void PutBE(std::vector<std::uint8_t>& b, std::int32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(std::uint8_t(std::uint32_t(v) >> s));
}
void PutLE(std::vector<std::uint8_t>& b, std::int32_t v)
{
    for (int s = 0; s <= 24; s += 8)
        b.push_back(std::uint8_t(std::uint32_t(v) >> s));
}
void PutD(std::vector<std::uint8_t>& b, double d)
{
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int s = 0; s < 64; s += 8)
        b.push_back(std::uint8_t(u >> s));
}
// The 100-byte header of a file of z points.
std::vector<std::uint8_t> Header()
{
    std::vector<std::uint8_t> b;
    PutBE(b, 9994);
    for (int i = 0; i < 5; ++i)
        PutBE(b, 0);
    PutBE(b, 50);
    PutLE(b, 1000);
    PutLE(b, 11);
    for (int i = 0; i < 8; ++i)
        PutD(b, 0);
    return b;
}
void PointZ(std::vector<std::uint8_t>& b, int number, double x, double y, double z)
{
    PutBE(b, number);
    PutBE(b, 18);
    PutLE(b, 11);
    for (double v : {x, y, z, 0.0})
        PutD(b, v);
}
// A polyline record whose point count runs past its content.
void BadLine(std::vector<std::uint8_t>& b, int number)
{
    PutBE(b, number);
    PutBE(b, (4 + 32 + 8 + 4) / 2);
    PutLE(b, 3);
    for (int i = 0; i < 4; ++i)
        PutD(b, 0);
    PutLE(b, 1);
    PutLE(b, 1000000);
    PutLE(b, 0);
}

class ShapeNothingTest : public NothingToImportTest {
protected:
    // The shapefile with any table beside it: the rows are not read here.
    std::string Shapefile(const std::vector<std::uint8_t>& shp)
    {
        CopyIn(ImportOracle::kData / "shp/shapelib/masspntz.dbf", "cut.dbf");
        return Scratch("cut.shp", std::string(shp.begin(), shp.end()));
    }
};

TEST_F(ShapeNothingTest, AFileWithoutShapesIsSaidAndCreatesNothing)
{
    if (!fs::exists(ImportOracle::kData / "shp/shapelib/masspntz.dbf"))
        GTEST_SKIP() << "the shared sample data (../shared/data/shp) is missing";
    ExpectDialog(32530, {Act::Click(5)});
    ExpectFiles({Shapefile(Header())});
    gMain.ImportSHAPE();  // no options dialog: nothing to set options for
    EXPECT_NE(Report().find("cut.shp: the file holds no shapes; nothing was imported."), std::string::npos)
        << Report();
    EXPECT_TRUE(Points().empty());
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(ShapeNothingTest, MalformedAndCutRecordsAreSaidAndTheRestImported)
{
    if (!fs::exists(ImportOracle::kData / "shp/shapelib/masspntz.dbf"))
        GTEST_SKIP() << "the shared sample data (../shared/data/shp) is missing";
    auto shp = Header();
    PointZ(shp, 1, 10, 20, 100);
    BadLine(shp, 2);
    PointZ(shp, 3, 30, 40, 101);
    PointZ(shp, 4, 50, 60, 102);
    shp.resize(shp.size() - 5);  // the last record is cut short
    ExpectDialog(32530, {Act::Click(5)});
    ExpectFiles({Shapefile(shp)});
    ExpectDialog(32572, {Act::TypeReal(7, 0.0), Act::Click(1)});
    gMain.ImportSHAPE();
    const std::string report = Report();
    EXPECT_NE(report.find("cut.shp: 1 malformed records were left out."), std::string::npos) << report;
    EXPECT_NE(report.find("cut.shp: record 4 runs past the end of the file; it and anything after it were not read."),
              std::string::npos)
        << report;
    ASSERT_EQ(Points().size(), 2u);
    EXPECT_DOUBLE_EQ(Points()[1].z, 101);
}

TEST_F(NothingToImportTest, TheVertexExportsProgressIsNamedInTheInterfaceLanguage)
{
    const API_Guid mesh = Host().AddMesh({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}, {1, 2, 3, 4},
                                         {{5, 5, 2}, {15, 12, 3}}, 2.0);
    std::vector<char> record(UserData::kSize, 0);
    UserData().WriteRecord(EntTerrain, record.data());
    Host().SetUserData(mesh, record);
    ExpectFiles({Scratch("vertices.txt", "")});
    ExpectDialog(32567, {Act::Choose(14), Act::Click(1)});  // every vertex
    ExpectAlert(1);
    gMain.ExportTXT();
    ASSERT_GE(HostProgress::TimesOpened(), 1);
    const HostProgress::Window& w = HostProgress::Current();
    ASSERT_FALSE(w.phases.empty());
    for (const HostProgress::Phase& p : w.phases) {
        EXPECT_EQ(p.name, "Terrain points");
        ASSERT_FALSE(p.values.empty());
        EXPECT_EQ(p.values.back(), p.steps);
    }
}

}  // namespace
