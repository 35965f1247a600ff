// The SOSI import commands driven by the scripted user: the choice, the
// object-type lists, the results (origin, clip, worksheet locators, contour
// filter), SOSI objects with their settings step, the worksheet drawing and
// the coordinate locator.
#include "addon/3_import/sosi/SOSILoad.hpp"

#include "addon/3_import/sosi/SOSIDlg.hpp"
#include "addon/3_import/sosi/SOSIFile.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "host/answers/Answers.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/dg/Resources.hpp"
#include "host/library/Library.hpp"
#include "host/model/ParamBlock.hpp"
#include "host/types/ApiShapePrims.hpp"
#include "tests/addon/3_import/FybaDump.hpp"
#include "tests/addon/3_import/ImportFixture.hpp"
#include "tests/addon/3_import/ImportOracle.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <fstream>
#include <map>
#include <set>

using namespace HostScript;

namespace {

constexpr short kChoose = 32538, kGDL = 32539, kResult = 32540, kLocSetts = 32541, k2D = 32542, kMesh = 32543,
                kMeshResult = 32544, kArcs = 32744;

std::string Sosi(const std::string& body)
{
    return ".HODE\n..TEGNSETT UTF-8\n..TRANSPAR\n...ENHET 0.01\n" + body + ".SLUTT\n";
}

// Two contours (one closed), a spot height and a fence.
const std::string kTerrain = Sosi(
    ".KURVE 1:\n..OBJTYPE Høydekurve\n..HØYDE 100\n..NØ\n0 0\n0 1000\n1000 1000\n"
    ".KURVE 2:\n..OBJTYPE Høydekurve\n..HØYDE 105\n..NØ\n0 0\n0 3000\n3000 3000\n0 0\n"
    ".KURVE 3:\n..OBJTYPE Høydekurve\n..HØYDE 102.5\n..NØ\n500 500\n500 900\n"
    ".PUNKT 4:\n..OBJTYPE Toppunkt\n..NØH\n5000 5000 11000\n"
    ".LINJE 5:\n..OBJTYPE Gjerde\n..NØ\n0 0\n0 5000\n");

// A parameter handle made from an element's stored block, for reading.
struct Pars {
    API_AddParType** h = nullptr;
    explicit Pars(const HostModel::ParamBlock& block) { HostModel::ParamsToHandle(block, h); }
    ~Pars()
    {
        if (h != nullptr)
            ACAPI_DisposeAddParHdl(&h);
    }
    VF_Params P() const { return VF_Params(h); }
};

// The kinds of the primitives an element draws in plan.
std::vector<int> PrimTypes(const API_Elem_Head& head)
{
    static std::vector<int> types;
    types.clear();
    EXPECT_EQ(ACAPI_Element_ShapePrims(head, +[](const API_PrimElement* p, const void*, const void*, const void*) {
                  types.push_back(p->header.typeID);
                  return GSErrCode(NoError);
              }),
              NoError);
    return types;
}

double RealParam(const HostModel::ElementRec& rec, const char* name)
{
    return Pars(rec.memo->params).P().GetRealParam(name);
}

class SOSIImportTest : public ImportFixture {
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        Load();
        SOSIResetKeptSettings();
    }
    std::vector<const HostModel::ElementRec*> Of(API_ElemTypeID type)
    {
        std::vector<const HostModel::ElementRec*> out;
        for (auto&& [order, rec] : Host().Project().elements)
            if (rec.elem.header.typeID == type)
                out.push_back(&rec);
        return out;
    }
    static std::vector<std::array<double, 4>> Nodes(const HostModel::ElementRec& rec)
    {
        Pars pars(rec.memo->params);
        VF_Params p = pars.P();
        const VF_String xyz("XYZ", VF_String::EncASCII);
        std::vector<std::array<double, 4>> out(std::size_t(p.GetArrayParamDim1(xyz)));
        for (std::size_t i = 0; i < out.size(); ++i)
            for (long j = 0; j < 4; ++j)
                out[i][std::size_t(j)] = p.GetRealArrayParam(xyz, long(i), j);
        return out;
    }
    static std::string TextParam(const HostModel::ElementRec& rec, const char* name)
    {
        return Text(Pars(rec.memo->params).P().GetTextParam(VF_String(name, VF_String::EncASCII)));
    }
    long Part(const char* name) { return VF_LibPart::Index(name, API_LibTypeObject); }
};

// ---- the choice ------------------------------------------------------------

TEST_F(SOSIImportTest, EachChoiceButtonStartsItsModeAndCancelImportsNothing)
{
    const std::string file = Scratch("t.sos", kTerrain);
    struct Case {
        short button;
        short typeDialog;  // the object-type list of the mode
    };
    for (const Case c : {Case{8, kMesh}, Case{9, kGDL}, Case{7, k2D}}) {
        SCOPED_TRACE(c.button);
        ExpectDialog(kChoose, {Act::Run([](short d) { EXPECT_FALSE(DGIsItemVisible(d, 1)); }), Act::Click(c.button)});
        ExpectFiles({file});
        ExpectDialogCancel(c.typeDialog);
        gMain.ImportSOSI();
        CheckDrained("choice");
    }
    // The hidden OK reached by the host keeps the preset: terrain input.
    ExpectDialog(kChoose, {Act::HostClick(1)});
    ExpectFiles({file});
    ExpectDialogCancel(kMesh);
    gMain.ImportSOSI();
    ExpectDialogCancel(kChoose);
    gMain.ImportSOSI();
    EXPECT_TRUE(Host().Project().elements.empty());
    EXPECT_TRUE(Alerts().empty());
}

// ---- terrain input -----------------------------------------------------------

TEST_F(SOSIImportTest, TerrainInputThroughTheDialogsInOneUndoStep)
{
    ExpectDialog(kChoose, {Act::Click(8)});
    ExpectFiles({Scratch("t.sos", kTerrain)});
    ExpectDialog(kMesh, {Act::Run([](short d) {
                             // Only terrain types are listed; the fence waits
                             // behind check box 34.
                             const short rows = DGListGetItemCount(d, 17);
                             EXPECT_EQ(rows, 2);
                             EXPECT_EQ(DGListGetTabItemIcon(d, 17, 1, 1), 32716);
                             EXPECT_EQ(DGGetItemPicture(d, 5), 32501);
                             HostDialogs::Toggle(d, 34);
                             EXPECT_EQ(DGListGetItemCount(d, 17), 3);
                             HostDialogs::Toggle(d, 34);
                         }),
                         // Button 31 ticks the grouping of each curve's elements.
                         Act::Click(11), Act::Click(26), Act::TypeReal(22, 0.0), Act::Click(31), Act::Click(1)});
    ExpectDialog(kMeshResult, {Act::Run([](short d) {
                                   EXPECT_EQ(DGGetItemText(d, 8).ToCStr(GS::CC_UTF8), std::string("4"));
                                   EXPECT_TRUE(DGIsItemEnabled(d, 41));
                                   EXPECT_FALSE(DGIsItemEnabled(d, 43));
                                   // No worksheet with a locator: the box is off.
                                   EXPECT_FALSE(DGIsItemEnabled(d, 38));
                               }),
                               Act::Click(1)});
    gMain.ImportSOSI();
    CheckDrained("terrain");
    // Curve 1: 3 points, 2 break lines; the closed curve 2: 3 points and 3
    // break lines; curve 3: 2 and 1; the top point. The fence is not a
    // terrain type: included by "all", it is dropped on OK.
    EXPECT_EQ(Points().size(), 9u);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 6u);
    for (const auto& l : lines)
        EXPECT_TRUE(l.tagged);
    // One group per curve; the lone top point is in none.
    std::map<std::string, int> groups;
    int ungrouped = 0;
    for (auto&& [order, rec] : Host().Project().elements) {
        const API_Guid g = rec.elem.header.groupGuid;
        if (std::memcmp(&g, &APINULLGuid, sizeof g) == 0)
            ++ungrouped;
        else
            ++groups[std::string(reinterpret_cast<const char*>(&g), sizeof g)];
    }
    EXPECT_EQ(ungrouped, 1);
    EXPECT_EQ(groups.size(), 3u);
    EXPECT_EQ(Host().Undo(), NoError);
    EXPECT_TRUE(Host().Project().elements.empty());
}

// The terrain dialogs' pictures and the lists' "not imported" icon are the
// add-on's own resources, no larger than the items that show them.
TEST_F(SOSIImportTest, PicturesAndIconsFitTheirItems)
{
    for (short picture : {32501, 32524}) {
        const HostResources::ImageResource* image = HostResources::GetPicture(picture);
        ASSERT_NE(image, nullptr) << picture;
        EXPECT_EQ(image->width, 60) << picture;  // the types dialog's item; the results dialog's is larger
        EXPECT_EQ(image->height, 36) << picture;
    }
    for (short icon = 32713; icon <= 32716; ++icon) {
        const HostResources::ImageResource* image = HostResources::GetIcon(icon);
        ASSERT_NE(image, nullptr) << icon;
        EXPECT_EQ(image->width, 16) << icon;
        EXPECT_LE(image->height, 15) << icon;  // the list rows' height
    }
}

TEST_F(SOSIImportTest, ContourFilterKeepsTheLevelsOfItsStep)
{
    struct Case {
        bool tick;
        double low, high, step;
        std::set<double> kept;  // heights of the survey points left (the top point at 110 is no contour)
    };
    const Case cases[] = {
        // Ticking alone keeps every contour: the heights start at the data's range.
        {true, -1, -1, 0, {100, 102.5, 105, 110}},
        {true, 100, 110, 5, {100, 105, 110}},
        {true, 101, 106, 0, {102.5, 105, 110}},
        // A negative step counts by its size; a step too small to list the
        // levels is no hang.
        {true, 100, 110, -5, {100, 105, 110}},
        {true, 100, 1e9, 1e-12, {100, 102.5, 105, 110}},
        {false, -1, -1, 0, {100, 102.5, 105, 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " " + std::to_string(c.step));
        ExpectDialog(kChoose, {Act::Click(8)});
        ExpectFiles({Scratch("t.sos", kTerrain)});
        ExpectDialog(kMesh, {Act::Click(11), Act::Click(1)});
        std::vector<DialogAction> acts;
        if (c.tick)
            acts.push_back(Act::Toggle(41));
        acts.push_back(Act::Run([](short d) {
            EXPECT_DOUBLE_EQ(DGGetItemValDouble(d, 43), 100.0);
            EXPECT_DOUBLE_EQ(DGGetItemValDouble(d, 45), 105.0);
        }));
        if (c.low >= 0) {
            acts.push_back(Act::TypeReal(43, c.low));
            acts.push_back(Act::TypeReal(45, c.high));
            acts.push_back(Act::TypeReal(47, c.step));
        }
        acts.push_back(Act::Click(1));
        ExpectDialog(kMeshResult, acts);
        gMain.ImportSOSI();
        CheckDrained("filter");
        std::set<double> heights;
        for (const auto& p : Points())
            heights.insert(p.z);
        EXPECT_EQ(heights, c.kept);
        Host().Undo();
    }
}

TEST_F(SOSIImportTest, BackReturnsToTheTypesKeepingTheFilterFlagAndCancelChangesNothing)
{
    ExpectDialog(kChoose, {Act::Click(8)});
    ExpectFiles({Scratch("t.sos", kTerrain)});
    ExpectDialog(kMesh, {Act::Click(11), Act::Click(1)});
    ExpectDialog(kMeshResult, {Act::Toggle(41), Act::Click(15)});
    ExpectDialog(kMesh, {Act::Run([](short d) {
                             // The choices of the first showing are there again.
                             EXPECT_EQ(DGListGetTabItemIcon(d, 17, 1, 1), 32713);
                         }),
                         Act::Click(1)});
    ExpectDialog(kMeshResult, {Act::Run([](short d) {
                                   EXPECT_TRUE(DGGetCheckBoxState(d, 41));
                                   EXPECT_TRUE(DGIsItemEnabled(d, 43));
                                   EXPECT_FALSE(DGGetCheckBoxState(d, 29));
                               }),
                               Act::Click(2)});
    gMain.ImportSOSI();
    CheckDrained("back");
    EXPECT_TRUE(Host().Project().elements.empty());
    EXPECT_DOUBLE_EQ(gOffset.x, 0.0);
}

// ---- the object-type lists ------------------------------------------------------

TEST_F(SOSIImportTest, TypeChoicesAreKeptBetweenImportsByExactName)
{
    const std::string first = Scratch("a.sos", Sosi(".KURVE 1:\n..OBJTYPE Bygning\n..NØ\n0 0\n0 100\n"
                                                      ".KURVE 2:\n..OBJTYPE DekTeig\n..NØ\n0 0\n0 100\n"));
    const std::string second = Scratch("b.sos", Sosi(".KURVE 1:\n..OBJTYPE bygning\n..NØ\n0 0\n0 100\n"
                                                       ".KURVE 2:\n..OBJTYPE Bygning\n..NØ\n0 0\n0 100\n"));
    ExpectDialog(kChoose, {Act::Click(7)});
    ExpectFiles({first});
    ExpectDialog(k2D, {Act::Run([](short d) {
                           // Rows sorted by name: Bygning, DekTeig (red).
                           EXPECT_EQ(DGListGetTabItemText(d, 16, 2, 2).ToCStr(GS::CC_UTF8), std::string("DekTeig"));
                           const auto* list = HostDialogs::FindItem(d, 16);
                           ASSERT_NE(list, nullptr);
                       }),
                       // Include Bygning, give it its own pen 7.
                       Act::ListClickCell(16, 1, 1), Act::ListClickCell(16, 1, 3), Act::TypeLong(6, 7),
                       Act::Click(1)});
    ExpectDialogCancel(kResult);
    gMain.ImportSOSI();
    CheckDrained("first");
    ASSERT_EQ(gSOSIOTypes.size(), 2u);
    EXPECT_EQ(gSOSIOTypes[0].name, "Bygning");
    EXPECT_TRUE(gSOSIOTypes[0].ownPen);
    EXPECT_EQ(gSOSIOTypes[0].pen, 7);

    ExpectDialog(kChoose, {Act::Click(7)});
    ExpectFiles({second});
    ExpectDialog(k2D, {Act::Run([](short d) {
                           // "Bygning" comes back with its pen; "bygning" starts afresh.
                           EXPECT_EQ(DGListGetTabItemText(d, 16, 1, 2).ToCStr(GS::CC_UTF8), std::string("Bygning"));
                           EXPECT_EQ(DGListGetTabItemIcon(d, 16, 1, 3), 32713);
                           EXPECT_EQ(DGListGetTabItemText(d, 16, 1, 5).ToCStr(GS::CC_UTF8), std::string("7"));
                           EXPECT_EQ(DGListGetTabItemIcon(d, 16, 2, 1), 32716);
                       }),
                       Act::Click(2)});
    gMain.ImportSOSI();
    CheckDrained("second");
}

TEST_F(SOSIImportTest, ListButtonsColumnsAndEditorsFollowTheSelectedRow)
{
    const std::string file = Scratch("a.sos", Sosi(".KURVE 1:\n..OBJTYPE A\n..NØ\n0 0\n0 100\n"
                                                     ".KURVE 2:\n..OBJTYPE B\n..NØ\n0 0\n0 100\n"));
    ExpectDialog(kChoose, {Act::Click(9)});
    ExpectFiles({file});
    ExpectDialog(kGDL, {Act::Run([](short d) {
        auto placed = [d](short field) { return HostDialogs::FindItem(d, 16)->tabs[std::size_t(field - 1)].dialItem; };
        // Pens of nothing included change nothing.
        HostDialogs::Click(d, 12);
        EXPECT_EQ(DGListGetTabItemIcon(d, 16, 1, 3), 32716);
        // A click in the pen column of an excluded type does nothing; the
        // include column always inverts.
        HostDialogs::ListClickCell(d, 16, 1, 3);
        EXPECT_EQ(DGListGetTabItemIcon(d, 16, 1, 3), 32716);
        HostDialogs::ListClickCell(d, 16, 1, 1);
        EXPECT_EQ(DGListGetTabItemIcon(d, 16, 1, 1), 32713);
        HostDialogs::ListClickCell(d, 16, 1, 3);  // own pen for A
        EXPECT_EQ(placed(5), 6);
        HostDialogs::TypeLong(d, 6, 9);
        EXPECT_EQ(DGGetItemValLong(d, 5), 9);
        // B has no own pen: the editors leave the row, so typing cannot
        // change B's pen behind the user's back.
        HostDialogs::ListSelect(d, 16, 2);
        EXPECT_EQ(placed(5), 0);
        EXPECT_EQ(placed(6), 0);
        // The default pen reaches every type without its own.
        HostDialogs::TypeLong(d, 23, 3);
        EXPECT_EQ(DGListGetTabItemText(d, 16, 1, 5).ToCStr(GS::CC_UTF8), std::string("9"));
        EXPECT_EQ(DGListGetTabItemText(d, 16, 2, 5).ToCStr(GS::CC_UTF8), std::string("3"));
        // All types: the first press includes all, the second excludes all.
        HostDialogs::Click(d, 10);
        EXPECT_EQ(DGListGetTabItemIcon(d, 16, 2, 1), 32713);
        HostDialogs::Click(d, 11);
        EXPECT_EQ(DGListGetTabItemIcon(d, 16, 1, 1), 32716);
        // Resizing keeps the name column's start and moves the rest.
        HostDialogs::Resize(d, 40, 20);
        short b = 0, e = 0;
        DGListGetTabFieldBounds(d, 16, 2, &b, &e);
        EXPECT_EQ(b, 37);
        EXPECT_EQ(e, 217);
        DGListGetTabFieldBounds(d, 16, 8, &b, &e);
        EXPECT_EQ(b, 362);
    }),
                        Act::Click(2)});
    gMain.ImportSOSI();
    CheckDrained("list");
    EXPECT_TRUE(gSOSIOTypes.empty());  // Cancel keeps nothing
}

TEST_F(SOSIImportTest, TerrainListBreakLineAndLineTypeColumns)
{
    ExpectDialog(kChoose, {Act::Click(8)});
    ExpectFiles({Scratch("t.sos", kTerrain)});
    ExpectDialog(kMesh, {Act::Run([](short d) {
                             auto placed = [d] { return HostDialogs::FindItem(d, 17)->tabs[9].dialItem; };
                             // Not included: every flag column shows "does not apply".
                             EXPECT_EQ(DGListGetTabItemIcon(d, 17, 1, 2), 32715);
                             HostDialogs::ListClickCell(d, 17, 1, 1);
                             // Included without break lines: the line-type column
                             // still does not apply, yet a click sets its flag.
                             EXPECT_EQ(DGListGetTabItemIcon(d, 17, 1, 2), 32714);
                             EXPECT_EQ(DGListGetTabItemIcon(d, 17, 1, 8), 32715);
                             HostDialogs::ListClickCell(d, 17, 1, 8);
                             EXPECT_EQ(placed(), 0);
                             // Break lines on: the own line type shows set and its
                             // control sits on the row.
                             HostDialogs::ListClickCell(d, 17, 1, 2);
                             EXPECT_EQ(DGListGetTabItemIcon(d, 17, 1, 8), 32713);
                             EXPECT_EQ(placed(), 8);
                             // The all-line-types button sets the flag at its first
                             // press (set here already) and clears it at the next.
                             HostDialogs::Click(d, 28);
                             EXPECT_EQ(DGListGetTabItemIcon(d, 17, 1, 8), 32713);
                             HostDialogs::Click(d, 28);
                             EXPECT_EQ(DGListGetTabItemIcon(d, 17, 1, 8), 32714);
                             // Item 31 flips the group box, which the importer takes only on OK.
                             HostDialogs::Click(d, 31);
                             EXPECT_TRUE(DGGetCheckBoxState(d, 30));
                         }),
                         Act::Click(2)});
    gMain.ImportSOSI();
    CheckDrained("columns");
}

// ---- SOSI objects ------------------------------------------------------------------

TEST(SOSIObjectNodes, ClosingDoublesSnappingAndStatus)
{
    struct Case {
        const char* what;
        SOSICoords in;
        std::vector<std::array<double, 4>> out;
    };
    const Case cases[] = {
        {"closed in plan and height: the last node ends the contour",
         {{0, 0, 1}, {10, 0, 2}, {0, 0, 1}}, {{0, 0, 1, 0}, {10, 0, 2, 0}, {0, 0, 1, -1}}},
        {"closed in plan only: a copy of the first is appended",
         {{0, 0, 1}, {10, 0, 2}, {0, 0, 5}}, {{0, 0, 1, 0}, {10, 0, 2, 0}, {0, 0, 5, 0}, {0, 0, 1, 0}}},
        {"a doubled node goes; joined curves keep their contour end",
         {{0, 0, 1}, {0.005, 0, 1}, {10, 0, 2}, kSOSISeparator, {10, 0.001, 2}, {20, 0, 3}},
         {{0.005, 0, 1, 0}, {10, 0, 2, -1}, {10, 0, 2, 0}, {20, 0, 3, 0}}},
        {"all at one height: every status 0",
         {{0, 0, 0}, {10, 0, 0}, kSOSISeparator, {20, 0, 0}, {0, 0, 0}},
         {{0, 0, 0, 0}, {10, 0, 0, 0}, {20, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto nodes = SOSIFileCls::ObjectNodes(c.in, {0, 0});
        ASSERT_EQ(nodes.size(), c.out.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            EXPECT_NEAR(nodes[i].x, c.out[i][0], 1e-9) << i;
            EXPECT_NEAR(nodes[i].y, c.out[i][1], 1e-9) << i;
            EXPECT_NEAR(nodes[i].z, c.out[i][2], 1e-9) << i;
            EXPECT_EQ(nodes[i].status, c.out[i][3]) << i;
        }
    }
    // Far-out and non-finite coordinates find their cells without overflow:
    // the nodes stay as they are, only near ones snap.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const auto far = SOSIFileCls::ObjectNodes({{7.1e17, 0, 1}, {7.1e17, 0.005, 1}, {-inf, 1, 2}, {nan, 2, inf}, {0, 3, 4}},
                                              {0, 0});
    ASSERT_EQ(far.size(), 4u);
    EXPECT_EQ(far[0].x, 7.1e17);
    EXPECT_EQ(far[1].x, -inf);
    EXPECT_TRUE(std::isnan(far[2].x));
    EXPECT_EQ(far[3].y, 3.0);
    // The offset moves the plan position only.
    const auto moved = SOSIFileCls::ObjectNodes({{100, 200, 3}, {110, 200, 3}}, {100, 200});
    EXPECT_DOUBLE_EQ(moved[1].x, 10.0);
    EXPECT_DOUBLE_EQ(moved[1].z, 3.0);
}

TEST_F(SOSIImportTest, ObjectsModeMakesSOSIObjectsWithTheSettingsKept)
{
    const long part = Part("SOSI OBJECT");
    ASSERT_GE(part, 0);
    const std::string file = Scratch("o.sos", Sosi(
        ".KURVE 1:\n..OBJTYPE Bygning\n..NØH\n0 0 100\n0 1000 100\n1000 1000 100\n0 0 300\n"
        ".BUE 2:\n..OBJTYPE Mur\n..RADIUS 10\n..NØ\n0 0\n1000 1000\n"
        ".PUNKT 3:\n..OBJTYPE Mur\n..NØ\n0 0\n"
        ".TEKST 4:\n..OBJTYPE Navn\n..STRENG \"x\"\n..NØ\n0 0\n"));
    for (int run = 0; run < 2; ++run) {
        ExpectDialog(kChoose, {Act::Click(9)});
        ExpectFiles({file});
        ExpectDialog(kGDL, {Act::Click(10), Act::TypeReal(21, 0.0), Act::Click(1)});
        ExpectDialog(kResult, {Act::Click(1)});
        ExpectDialog(kArcs, {Act::TypeLong(6, 8), Act::Click(1)});
        if (run == 0) {
            // The settings show the kept values; "show_2D" 2 reads back as false.
            ExpectObjectSettings(part, {{"show_2D", "2"}, {"dato", "2024"}});
        } else {
            ExpectObjectSettings(part);
        }
        gMain.ImportSOSI();
        CheckDrained("objects");
        if (run == 0) {
            EXPECT_FALSE(gSOSIObjDefaults.show2D);
            EXPECT_EQ(gSOSIObjDefaults.dato, "2024");
            EXPECT_EQ(gNArcDiv, 8);
        }
    }
    // Each run: the curve and the arc; no point or text objects.
    const auto objs = Of(API_ElemType_Object);
    ASSERT_EQ(objs.size(), 4u);
    const auto curve = Nodes(*objs[2]);
    EXPECT_EQ(TextParam(*objs[2], "OBJECTTYPE"), "Bygning");
    EXPECT_EQ(TextParam(*objs[2], "dato"), "2024");
    // Closed in plan, not in height: a closing node is appended.
    ASSERT_EQ(curve.size(), 5u);
    EXPECT_DOUBLE_EQ(curve[4][0], curve[0][0]);
    EXPECT_DOUBLE_EQ(curve[4][2], 1.0);
    EXPECT_DOUBLE_EQ(curve[3][2], 3.0);
    EXPECT_EQ(RealParam(*objs[2], "used_by_Lantova"), 1.0);
    // The arc in 8 parts (its radius is above the limit).
    EXPECT_EQ(Nodes(*objs[3]).size(), 9u);
    EXPECT_EQ(PrimTypes(objs[3]->elem.header), std::vector<int>(8, API_PrimLineID));  // drawn node to node
    EXPECT_EQ(objs[3]->elem.header.layer, objs[1]->elem.header.layer);
    EXPECT_EQ(TextParam(*objs[0], "dato"), "2024") << gSOSIObjDefaults.dato;
}

TEST_F(SOSIImportTest, ObjectsModeStopsWhenTheUserCancelsOrThePartLacksAParameter)
{
    const std::string file = Scratch("o.sos", Sosi(".KURVE 1:\n..OBJTYPE A\n..NØ\n0 0\n0 100\n"));
    ExpectDialog(kChoose, {Act::Click(9)});
    ExpectFiles({file});
    ExpectDialog(kGDL, {Act::Click(10), Act::Click(1)});
    ExpectDialog(kResult, {Act::Click(1)});
    ExpectSettingsCancel();
    gMain.ImportSOSI();
    CheckDrained("cancel");
    EXPECT_TRUE(Of(API_ElemType_Object).empty());
    EXPECT_TRUE(Alerts().empty());

    // A part that lacks one of the display parameters, found before the
    // add-on's own: alert 10 and no settings dialog.
    const std::filesystem::path lib = std::filesystem::path(Host().Home()) / "older";
    std::filesystem::create_directories(lib);
    {
        std::ifstream in(LANTOVA_SOURCE_DIR "/library/SOSI OBJECT.gsm");
        std::ofstream out(lib / "SOSI OBJECT.gsm");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("use_1_material ", 0) != 0)
                out << line << "\n";
    }
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    ExpectDialog(kChoose, {Act::Click(9)});
    ExpectFiles({file});
    ExpectDialog(kGDL, {Act::Click(10), Act::Click(1)});
    ExpectDialog(kResult, {Act::Click(1)});
    ExpectAlert(1, -1);
    gMain.ImportSOSI();
    CheckDrained("lacking part");
    EXPECT_TRUE(Of(API_ElemType_Object).empty());
}

// ---- drawing into a worksheet --------------------------------------------------------------

TEST_F(SOSIImportTest, DrawingNamesANewWorksheetAndAsksBeforeReplacingOne)
{
    const std::string file = Scratch("d.sos", Sosi(".KURVE 1:\n..OBJTYPE A\n..NØ\n0 0\n0 100\n100 100\n"));
    Host().AddWorksheet("SOSI drawing", "SOSI-01");
    ExpectDialog(kChoose, {Act::Click(7)});
    ExpectFiles({file});
    ExpectDialog(k2D, {Act::Run([](short d) {
                           // The defaults are taken, counted on past the one that exists.
                           EXPECT_EQ(DGGetItemText(d, 27).ToCStr(GS::CC_UTF8), std::string("SOSI-02"));
                           EXPECT_EQ(DGGetItemText(d, 29).ToCStr(GS::CC_UTF8), std::string("SOSI drawing"));
                       }),
                       Act::Click(10), Act::Click(1)});
    ExpectDialog(kResult, {Act::Run([](short d) { EXPECT_FALSE(DGIsItemVisible(d, 37)); }), Act::Click(1)});
    gMain.ImportSOSI();
    CheckDrained("new sheet");
    ASSERT_EQ(SOSIFileCls::WorksheetExist("SOSI-02", "SOSI drawing"), 1);
    EXPECT_EQ(Of(API_ElemType_PolyLine).size(), 1u);

    // The same reference and name again: asked once; "Replace" empties it first.
    for (short answer : {1, 2}) {
        ExpectDialog(kChoose, {Act::Click(7)});
        ExpectFiles({file});
        ExpectDialog(k2D, {Act::Type(27, "SOSI-02"), Act::Click(10), Act::Click(1)});
        ExpectAlert(answer, -2);
        ExpectDialog(kResult, {Act::Click(1)});
        gMain.ImportSOSI();
        CheckDrained("again");
    }
    // Added once, then replaced: one polyline in the sheet (plus the first
    // sheet's none).
    EXPECT_EQ(Of(API_ElemType_PolyLine).size(), 1u);
}

TEST_F(SOSIImportTest, WorksheetImportAlwaysTakesTheOriginShown)
{
    gOffset = {1000, 2000};
    ExpectFiles({Scratch("d.sos", Sosi(".KURVE 1:\n..OBJTYPE A\n..NØ\n500000 300000\n500000 400000\n"))});
    ExpectDialog(k2D, {Act::Click(10), Act::Type(27, "K-1"), Act::Type(29, "Kart"), Act::Click(1)});
    // The extent's corner typed as 0, 0 moves the origin onto it.
    ExpectDialog(kResult, {Act::TypeReal(19, 0), Act::TypeReal(20, 0), Act::Click(1)});
    gMain.SOSIImp();
    CheckDrained("worksheet import");
    EXPECT_DOUBLE_EQ(gOffset.x, 3000.0);
    EXPECT_DOUBLE_EQ(gOffset.y, 5000.0);
    ASSERT_EQ(SOSIFileCls::WorksheetExist("K-1", "Kart"), 1);
    const auto made = Of(API_ElemType_PolyLine);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->db.kind, API_WindowType_Worksheet);
    EXPECT_DOUBLE_EQ(made[0]->memo->coords[1].x, 0.0);
}

// A real zoning plan drawn through the dialogs: every curve drawn lies where
// libfyba reads that curve, end to end, and each surface is one fill.
TEST_F(SOSIImportTest, ZoningPlanDrawnWhereFybaReadsItsCurves)
{
#ifdef LANTOVA_FYBA_DUMP
    const std::string dumper = LANTOVA_FYBA_DUMP;
#else
    const std::string dumper;
#endif
    if (dumper.empty() || !std::filesystem::exists(dumper))
        ORACLE_MISSING("libfyba's dumper fyba_dump (built when libfyba is installed)", "libfyba-dev");
    const std::string file = (std::filesystem::path(LANTOVA_SHARED_DIR) / "data/sosi/sosi.js/Regplan.sos").string();
    int status = 0;
    const auto dump = Fyba::ParseDump(ImportOracle::Run(dumper + " '" + file + "' 2>/dev/null", status));
    std::vector<std::pair<API_Coord, API_Coord>> curves;  // first and last point of each KURVE
    std::size_t surfaces = 0;
    for (const auto& [number, g] : dump) {
        surfaces += g.keyword == ".FLATE";
        if (g.keyword == ".KURVE" && g.points.size() >= 2)
            curves.push_back({{std::stod(g.points.front()[0]), std::stod(g.points.front()[1])},
                              {std::stod(g.points.back()[0]), std::stod(g.points.back()[1])}});
    }
    ASSERT_GT(curves.size(), 40u);
    ASSERT_GT(surfaces, 0u);
    ExpectDialog(kChoose, {Act::Click(7)});
    ExpectFiles({file});
    ExpectDialog(k2D, {Act::Click(10), Act::TypeReal(21, 0.0), Act::Click(1)});
    ExpectDialog(kResult, {Act::Click(1)});
    gMain.ImportSOSI();
    CheckDrained("zoning plan");
    // The curves that bound surfaces went into the fills.
    EXPECT_EQ(Of(API_ElemType_Hatch).size(), surfaces);
    const auto polylines = Of(API_ElemType_PolyLine);
    ASSERT_FALSE(polylines.empty());
    auto near = [](API_Coord a, API_Coord b) { return std::fabs(a.x - b.x) < 0.001 && std::fabs(a.y - b.y) < 0.001; };
    for (const auto* rec : polylines) {
        const auto& c = rec->memo->coords;
        ASSERT_GE(c.size(), 3u);
        const API_Coord first = c[1], last = c.back();
        const bool found = std::any_of(curves.begin(), curves.end(),
                                       [&](const auto& k) { return near(k.first, first) && near(k.second, last); });
        EXPECT_TRUE(found) << first.x << " " << first.y;
    }
    // Every element sits on the layer of its object type, not the default one.
    for (const auto* rec : polylines)
        EXPECT_NE(rec->elem.header.layer, 1);
}

// ---- worksheet locators in the results ------------------------------------------------

TEST_F(SOSIImportTest, ResultsOfferTheOriginOfAWorksheetLocator)
{
    const long part = Part("SOSI_COORDINATE_LOCATOR");
    ASSERT_GE(part, 0);
    auto addLocator = [&](const char* name, const char* ref, double px, double wx) {
        const API_WindowInfo sheet = Host().AddWorksheet(name, ref);
        API_Element e{};
        e.header.typeID = API_ElemType_Object;
        e.header.layer = 1;
        e.object.libInd = std::int32_t(part);
        e.object.pos = {px, 0};
        const API_Guid g = Host().AddElement(e, {}, HostModel::DbKey{API_WindowType_Worksheet, sheet.databaseUnId});
        HostModel::ElementRec* rec = Host().Project().Find(g);
        HostModel::SetRealParam(rec->memo->params, "X_origo_mondo", wx);
        HostModel::SetRealParam(rec->memo->params, "Y_origo_mondo", 0);
    };
    addLocator("First", "W1", 10, 500);
    addLocator("Second", "W2", 0, 1000);
    gOffset = {7, 7};
    ExpectDialog(kChoose, {Act::Click(9)});
    ExpectFiles({Scratch("o.sos", Sosi(".KURVE 1:\n..OBJTYPE A\n..NØ\n0 200000\n0 300000\n"))});
    ExpectDialog(kGDL, {Act::Click(10), Act::Click(1)});
    ExpectDialog(kResult, {Act::Run([](short d) {
                               EXPECT_TRUE(DGGetCheckBoxState(d, 37));
                               EXPECT_EQ(DGPopUpGetItemText(d, 38, 2).ToCStr(GS::CC_UTF8), std::string("W2 - Second"));
                               EXPECT_FALSE(DGIsItemEnabled(d, 19));
                               // The first locator: origin 500 - 10.
                               EXPECT_DOUBLE_EQ(DGGetItemValDouble(d, 19), 2000.0 - 490.0);
                               HostDialogs::ChoosePopup(d, 38, 2);
                               EXPECT_DOUBLE_EQ(DGGetItemValDouble(d, 19), 2000.0 - 1000.0);
                               // Off: back to the origin the dialog opened with.
                               HostDialogs::Toggle(d, 37);
                               EXPECT_DOUBLE_EQ(DGGetItemValDouble(d, 19), 2000.0 - 7.0);
                               EXPECT_TRUE(DGIsItemEnabled(d, 19));
                           }),
                           Act::Click(2)});
    gMain.ImportSOSI();
    CheckDrained("locators");
    EXPECT_DOUBLE_EQ(gOffset.x, 7.0);
}

// ---- the coordinate locator command -----------------------------------------------------

TEST_F(SOSIImportTest, LocatorIsPlacedOnceThenEditedThroughItsSettings)
{
    const long part = Part("SOSI_COORDINATE_LOCATOR");
    ASSERT_GE(part, 0);
    // In the floor plan the command does nothing.
    gMain.SOSIObj();
    EXPECT_TRUE(Of(API_ElemType_Object).empty());

    const API_WindowInfo sheet = Host().AddWorksheet("Kart", "SOSI-01");
    API_WindowInfo win = sheet;
    ASSERT_EQ(ACAPI_Automate('CHWD', &win), NoError);
    ExpectObjectSettings(part, {{"X_origo_mondo", "500"}, {"stile", "fet"}});
    ExpectPoint(10, 20);
    gMain.SOSIObj();
    CheckDrained("place");
    auto objs = Of(API_ElemType_Object);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_DOUBLE_EQ(objs[0]->elem.object.pos.x, 10.0);
    EXPECT_EQ(RealParam(*objs[0], "used_by_Lantova"), 1.0);
    // It draws its marker: a ringed cross with a hotspot in the middle.
    EXPECT_EQ(PrimTypes(objs[0]->elem.header),
              (std::vector<int>{API_PrimArcID, API_PrimLineID, API_PrimLineID, API_PrimPointID}));

    // A second one in the same worksheet: alert 69.
    ExpectAlert(1, -1);
    gMain.SOSIObj();
    CheckDrained("second");
    EXPECT_EQ(Of(API_ElemType_Object).size(), 1u);

    // Selected: its settings; an unknown style shows both boxes and is
    // stored as bold and italic; typing a pen moves its control.
    Host().Select({objs[0]->elem.header.guid});
    ExpectDialog(kLocSetts, {Act::Run([](short d) {
                                 EXPECT_DOUBLE_EQ(DGGetItemValDouble(d, 5), 500.0);
                                 EXPECT_TRUE(DGGetCheckBoxState(d, 25));
                                 EXPECT_TRUE(DGGetCheckBoxState(d, 26));
                                 HostDialogs::TypeLong(d, 15, 12);
                                 EXPECT_EQ(DGGetItemValLong(d, 16), 12);
                             }),
                             Act::TypeReal(7, 700), Act::Click(1)});
    gMain.SOSIObj();
    CheckDrained("edit");
    objs = Of(API_ElemType_Object);
    EXPECT_EQ(RealParam(*objs[0], "Y_origo_mondo"), 700.0);
    EXPECT_EQ(RealParam(*objs[0], "gs_cont_pen"), 12.0);
    EXPECT_EQ(TextParam(*objs[0], "stile"), "grassetto e corsivo");
    // Cancel changes nothing.
    ExpectDialog(kLocSetts, {Act::TypeReal(7, 1), Act::Click(2)});
    gMain.SOSIObj();
    EXPECT_EQ(RealParam(*Of(API_ElemType_Object)[0], "Y_origo_mondo"), 700.0);
}

TEST(SOSILocatorStyle, BoxesAndNamesRoundTrip)
{
    const std::pair<const char*, std::pair<bool, bool>> cases[] = {
        {"normale", {false, false}}, {"grassetto", {true, false}}, {"corsivo", {false, true}},
        {"grassetto e corsivo", {true, true}}, {"", {true, true}}};
    for (const auto& [name, boxes] : cases) {
        bool b = false, i = false;
        SOSIStyleBoxes(VF_String(name, VF_String::EncASCII), b, i);
        EXPECT_EQ(std::make_pair(b, i), boxes) << name;
    }
    EXPECT_EQ(SOSIStyleOf(true, false).ToCStr(VF_String::EncUTF8).Get(), std::string("grassetto"));
}

}  // namespace
