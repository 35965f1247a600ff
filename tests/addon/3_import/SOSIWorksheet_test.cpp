// The SOSI drawing's worksheets and the coordinate locator.
#include "addon/3_import/sosi/SOSIFile.hpp"

#include "framework/core/VF_LibPart.hpp"
#include "host/api/Selectors.hpp"
#include "host/model/ParamBlock.hpp"
#include "tests/addon/3_import/ImportFixture.hpp"

namespace {

TEST(SOSIWorksheetRef, NextReferenceIds)
{
    // The trailing run of digits counts up at its own width, so 007 gives 008 and A99 grows to
    // A100; a name without digits gets -01 appended. The twenty nines lie beyond the range of a
    // 64-bit integer, so the carry must not depend on one.
    const std::pair<const char*, const char*> cases[] = {
        {"SOSI-09", "SOSI-10"}, {"A99", "A100"}, {"WS", "WS-01"}, {"007", "008"}, {"", "-01"},
        {"X99999999999999999999", "X100000000000000000000"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SOSIFileCls::WorksheetNewRefID(in), out) << in;
}

class SOSIWorksheetTest : public ImportFixture {};

TEST_F(SOSIWorksheetTest, TheWorksheetIsFoundRenamedOrMadeAndTakesTheDrawing)
{
    Host().AddWorksheet("Old name", "SOSI-01");
    SOSIFileCls sosi;
    // A match needs both the reference ID and the name, which lets the checks after the rename
    // tell the old name from the new one.
    EXPECT_EQ(SOSIFileCls::WorksheetExist("SOSI-01", "Old name"), 1);
    bool existed = false;
    // SOSI-01 is already there under another name, so the call reports it as existing and renames
    // it instead of adding a second worksheet.
    ASSERT_TRUE(sosi.CreateWorkSheet(existed, "SOSI-01", "Kart"));
    EXPECT_TRUE(existed);
    EXPECT_EQ(SOSIFileCls::WorksheetExist("SOSI-01", "Kart"), 1);
    EXPECT_EQ(SOSIFileCls::WorksheetExist("SOSI-01", "Old name"), 0);
    ASSERT_TRUE(sosi.CreateWorkSheet(existed, "SOSI-02", "Ny"));
    EXPECT_FALSE(existed);
    API_WindowInfo win{};
    // Creating the worksheet also made it the current database; its databaseUnId is kept in win to
    // recognise the drawn element below.
    ASSERT_EQ(ACAPI_Database('GDAT', &win), NoError);
    EXPECT_EQ(win.typeID, API_WindowType_Worksheet);
    // A drawing made now lands in that worksheet.
    const std::string text = ".HODE\n...ENHET 1\n.KURVE 1:\n..OBJTYPE K\n..NØ\n0 0\n10 10\n.SLUTT\n";
    sosi.importMode = 2;
    sosi.reader.mode = 2;
    sosi.reader.AddFile("a.sos", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    sosi.reader.IncludeAll();
    sosi.reader.ImportData();
    bool created = false;
    ASSERT_TRUE(sosi.CreateData(created));
    int inSheet = 0;
    // Kind and id must both match, so an element drawn on the floor plan would not be counted; the
    // one KURVE gives one element.
    for (auto&& [order, rec] : Host().Project().elements)
        inSheet += rec.db.kind == API_WindowType_Worksheet && rec.db.id == win.databaseUnId;
    EXPECT_EQ(inSheet, 1);
}

TEST_F(SOSIWorksheetTest, TheLocatorGivesWorldLessPlan)
{
    Load();
    const long part = VF_LibPart::Index("SOSI_COORDINATE_LOCATOR", API_LibTypeObject);
    ASSERT_GE(part, 0);
    const API_WindowInfo sheet = Host().AddWorksheet("Kart", "SOSI-01");
    // A worksheet without a locator object, which the list must leave out: the size expected below
    // is 1, not 2.
    Host().AddWorksheet("Empty", "SOSI-02");
    API_Element e{};
    e.header.typeID = API_ElemType_Object;
    e.header.layer = 1;
    e.object.libInd = std::int32_t(part);
    e.object.pos = {10, 20};
    const API_Guid g = Host().AddElement(e, {}, HostModel::DbKey{API_WindowType_Worksheet, sheet.databaseUnId});
    HostModel::ElementRec* rec = Host().Project().Find(g);
    ASSERT_NE(rec, nullptr);
    ASSERT_TRUE(HostModel::SetRealParam(rec->memo->params, "X_origo_mondo", 500));
    ASSERT_TRUE(HostModel::SetRealParam(rec->memo->params, "Y_origo_mondo", 700));
    SOSIFileCls sosi;
    sosi.importMode = 0;
    // FillWorksheets picks out the locator by this library index, so it is set before the call.
    sosi.locatorIndex = part;
    sosi.FillWorksheets();
    ASSERT_EQ(sosi.worksheets.size(), 1u);
    // World origin less the object's place in plan: 500 - 10 = 490 and 700 - 20 = 680.
    const API_Coord o = sosi.GetWSObjOffset(0);
    EXPECT_DOUBLE_EQ(o.x, 490);
    EXPECT_DOUBLE_EQ(o.y, 680);
    // The current database is back where it was.
    API_WindowInfo win{};
    ASSERT_EQ(ACAPI_Database('GDAT', &win), NoError);
    EXPECT_EQ(win.typeID, API_WindowType_FloorPlan);
    // Drawing mode lists none.
    sosi.importMode = 2;
    // Filling again drops the entry from the first call, and asking for index 0 of the empty list
    // gives a zero offset.
    sosi.FillWorksheets();
    EXPECT_TRUE(sosi.worksheets.empty());
    EXPECT_DOUBLE_EQ(sosi.GetWSObjOffset(0).x, 0);
}

}  // namespace
