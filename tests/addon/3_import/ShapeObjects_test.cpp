// The shapefile import as GIS objects driven by the scripted user: the
// options, the field association, a new part's name, the host's object
// settings, and the objects with their table values; and, against GDAL's
// reading of real tables, the texts the objects carry.
#include "addon/3_import/shape/ShapeObjects.hpp"

#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/3_import/shape/ShapeObjDlg.hpp"
#include "addon/3_import/shape/ShapeTerrain.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "host/answers/Answers.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/model/ParamBlock.hpp"
#include "host/types/ApiShapePrims.hpp"
#include "tests/addon/3_import/ShapeFixture.hpp"

#include <cstring>
#include <map>
#include <sstream>

using namespace HostScript;

namespace {

using namespace ShapeOracle;
constexpr short kPage = 32573;

std::string Utf8Of(const GS::UniString& s) { return s.ToCStr(GS::CC_UTF8); }

// --- what the import left in the project -----------------------------------

struct MadeObject {
    std::int32_t libIndex = 0;
    HostModel::ParamBlock params;

    const HostModel::StoredParam* Find(const char* name) const
    {
        const int i = HostModel::FindParam(params, name);
        return i < 0 ? nullptr : &params[std::size_t(i)];
    }
    double Number(const char* name) const
    {
        double v = -999;
        HostModel::GetRealParam(params, name, v);
        return v;
    }
    std::string Text(const char* name) const
    {
        const auto* p = Find(name);
        if (p == nullptr)
            return "<none>";
        std::size_t n = 0;
        while (n < 256 && p->rec.value.uStr[n] != 0)
            ++n;
        return GS::UniString(p->rec.value.uStr, GS::USize(n)).ToCStr(GS::CC_UTF8);
    }
    std::vector<double> XYZ() const
    {
        const auto* p = Find("XYZ");
        std::vector<double> v;
        if (p != nullptr)
            v.assign(reinterpret_cast<const double*>(p->arrayBytes.data()),
                     reinterpret_cast<const double*>(p->arrayBytes.data() + p->arrayBytes.size()));
        return v;
    }
};

class ShapeObjectsTest : public ShapeFixture {
protected:
    void SetUp() override
    {
        ShapeFixture::SetUp();
        // The add-on's library and the count of the fixed parameters come
        // with the first menu command.
        Load();
        OpenPalette();
        ASSERT_EQ(gNFixParams, 9);
    }

    std::vector<MadeObject> Objects()
    {
        std::vector<MadeObject> out;
        for (auto&& [order, rec] : Host().Project().elements) {
            if (rec.elem.header.typeID != API_ElemType_Object)
                continue;
            out.push_back({rec.elem.object.libInd, rec.memo->params});
        }
        return out;
    }

    static long NextLibIndex()
    {
        std::int32_t n = 0;
        ACAPI_LibPart_GetNum(&n);
        return n + 1;
    }

    // A square (its first point repeated), a null record, a figure-eight and
    // a ring of area 0.0005, with a table of a text, a whole number and a
    // number with two decimals.
    std::string Parcels()
    {
        const Ring square{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
        const Ring eight{{20, 0}, {30, 10}, {30, 0}, {20, 20}, {20, 0}};  // lobes of 12.5 and 62.5
        const Ring tiny{{40, 0}, {40, 0.005}, {40.1, 0.005}, {40.1, 0}, {40, 0}};
        Scratch("parcels.dbf", DbfOf({{"NAME", 'C', 10, 0}, {"POP", 'N', 5, 0}, {"AREA", 'N', 8, 2}},
                                     {{"Alpha", "12", "1.50"}, {"Null", "7", "0"}, {"Beta", "", "2.25"},
                                      {"Gamma", "3", "0.00"}}));
        return Scratch("parcels.shp", PolygonFile({{square}, {}, {eight}, {tiny}}));
    }

    // The import up to the association dialog's answer, then a new part.
    void ImportAsNewPart(const std::string& shp, const std::string& partName, std::vector<DialogAction> pageChecks = {})
    {
        ExpectDialog(32530, {Act::Click(6)});
        ExpectFiles({shp});
        pageChecks.push_back(Act::Click(1));
        ExpectDialog(32571, pageChecks);
        ExpectDialog(32533, {Act::Toggle(8), Act::Click(1)});
        ExpectDialog(32534, {Act::Type(3, partName), Act::Click(1)});
        ExpectObjectSettings(NextLibIndex());
        gMain.ImportSHAPE();
    }
};

TEST_F(ShapeObjectsTest, NewPartTakesTheIncludedFieldsAndEachRingItsOwnRow)
{
    ImportAsNewPart(Parcels(), "Parcels", {Act::Run([](short) {
                                               // Three shapes, one of them without a usable ring.
                                               EXPECT_EQ(Utf8Of(DGGetItemText(kPage, 4)), "3");
                                               EXPECT_EQ(Utf8Of(DGGetItemText(kPage, 6)), "2");
                                           })});
    const long part = VF_LibPart::Index("Parcels", API_LibTypeObject);
    ASSERT_GE(part, 0);
    // The part: the fixed parameters, then a title and one parameter per
    // field, named by kind and counted per kind.
    API_AddParType** params = nullptr;
    double a, b;
    long count = 0;
    ASSERT_TRUE(VF_LibPart::Params(part, &params, &a, &b, &count));
    ASSERT_EQ(count, gNFixParams + 4);
    const char* names[] = {"C_1", "T_1", "I_1", "R_1"};
    const char* descs[] = {nullptr, "NAME", "POP", "AREA"};
    for (int k = 0; k < 4; ++k) {
        const API_AddParType& r = (*params)[gNFixParams + k];
        EXPECT_STREQ(r.name, names[k]);
        if (descs[k] != nullptr) {
            EXPECT_EQ(GS::UniString(r.uDescname, GS::USize(std::strlen(descs[k]))).ToCStr(GS::CC_UTF8), descs[k]);
        }
    }
    ACAPI_DisposeAddParHdl(&params);

    const auto objects = Objects();
    ASSERT_EQ(objects.size(), 2u);  // the tiny ring makes none
    const MadeObject& sq = objects[0];
    EXPECT_EQ(sq.libIndex, part);
    EXPECT_EQ(sq.Text("T_1"), "Alpha");
    EXPECT_EQ(sq.Number("I_1"), 12);
    EXPECT_DOUBLE_EQ(sq.Number("R_1"), 1.5);
    EXPECT_EQ(sq.Number("sbagliato"), 0);
    // Five points with the first repeated, plus the closing row marked -1.
    const auto xyz = sq.XYZ();
    ASSERT_EQ(xyz.size(), 6u * 4u);
    for (int r : {4, 5}) {
        EXPECT_EQ(xyz[std::size_t(r * 4)], xyz[0]);
        EXPECT_EQ(xyz[std::size_t(r * 4 + 1)], xyz[1]);
    }
    EXPECT_EQ(xyz[3], 0.0);
    EXPECT_EQ(xyz[23], -1.0);
    // The new part draws the nodes in plan, one line from each row to the next.
    static int lines;
    lines = 0;
    for (auto&& [order, rec] : Host().Project().elements)
        if (rec.elem.header.typeID == API_ElemType_Object) {
            ASSERT_EQ(ACAPI_Element_ShapePrims(rec.elem.header,
                                               +[](const API_PrimElement* p, const void*, const void*, const void*) {
                                                   lines += p->header.typeID == API_PrimLineID;
                                                   return GSErrCode(NoError);
                                               }),
                      NoError);
            break;
        }
    EXPECT_EQ(lines, 5);
    // The figure-eight is record 3: after the null record its row is the third.
    const MadeObject& eight = objects[1];
    EXPECT_EQ(eight.Text("T_1"), "Beta");
    EXPECT_EQ(eight.Number("I_1"), 0);  // an empty number reads 0
    EXPECT_EQ(eight.Number("sbagliato"), 1);
    // The whole import is one undo step.
    EXPECT_EQ(Host().Undo(), NoError);
    EXPECT_TRUE(Objects().empty());
}

TEST_F(ShapeObjectsTest, ReorderedFieldsKeepTheirValuesAndHeightsComeFromTheTable)
{
    const std::string shp = Parcels();
    ExpectDialog(32530, {Act::Click(6)});
    ExpectFiles({shp});
    // Heights from AREA, the one number with decimals.
    ExpectDialog(32571, {Act::Toggle(10), Act::Run([](short d) {
                             ASSERT_EQ(DGPopUpGetItemCount(d, 11), 1);
                             EXPECT_EQ(Utf8Of(DGPopUpGetItemText(d, 11, 1)), "AREA");
                         }),
                         Act::Click(1)});
    // Sorted by name, every field included: the part's parameters follow that order.
    ExpectDialog(32533, {Act::Click(5), Act::Toggle(8), Act::Click(1)});
    ExpectDialog(32534, {Act::Type(3, "Sorted"), Act::Click(1)});
    ExpectObjectSettings(NextLibIndex());
    gMain.ImportSHAPE();
    API_AddParType** params = nullptr;
    double a, b;
    long count = 0;
    ASSERT_TRUE(VF_LibPart::Params(VF_LibPart::Index("Sorted", API_LibTypeObject), &params, &a, &b, &count));
    ASSERT_EQ(count, gNFixParams + 4);
    EXPECT_STREQ((*params)[gNFixParams + 1].name, "R_1");  // AREA, NAME, POP after the title
    EXPECT_STREQ((*params)[gNFixParams + 3].name, "I_1");
    ACAPI_DisposeAddParHdl(&params);
    const auto objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_DOUBLE_EQ(objects[0].Number("R_1"), 1.5);
    EXPECT_EQ(objects[0].Text("T_1"), "Alpha");
    EXPECT_EQ(objects[0].Number("I_1"), 12);
    const auto xyz = objects[1].XYZ();
    ASSERT_FALSE(xyz.empty());
    EXPECT_DOUBLE_EQ(xyz[2], 2.25);  // the figure-eight's row
}

TEST_F(ShapeObjectsTest, ExistingPartsByDescriptionAndByChosenFields)
{
    const std::string shp = Parcels();
    ImportAsNewPart(shp, "Parcels");
    const long part = VF_LibPart::Index("Parcels", API_LibTypeObject);
    ASSERT_GE(part, 0);
    ASSERT_EQ(Host().Undo(), NoError);

    // The part now fits the table: choosing it in the options skips the association.
    ExpectDialog(32530, {Act::Click(6)});
    ExpectFiles({shp});
    ExpectDialog(32571, {Act::Run([](short d) {
                             ASSERT_EQ(DGPopUpGetItemCount(d, 7), 2);
                             EXPECT_EQ(Utf8Of(DGPopUpGetItemText(d, 7, 2)), "Parcels");
                         }),
                         Act::ChoosePopup(7, 2), Act::Click(1)});
    ExpectObjectSettings(part);
    gMain.ImportSHAPE();
    auto objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1].Text("T_1"), "Beta");
    ASSERT_EQ(Host().Undo(), NoError);

    // Explicit associations: POP's row set to no field keeps the part's value;
    // the text row may only take text fields.
    ExpectDialog(32530, {Act::Click(6)});
    ExpectFiles({shp});
    ExpectDialog(32571, {Act::Click(1)});
    ExpectDialog(32533, {Act::Choose(12), Act::Run([](short d) {
                             // Rows: the title, NAME, POP, AREA; the title takes no field.
                             ASSERT_EQ(DGListGetItemCount(d, 17), 4);
                             EXPECT_EQ(Utf8Of(DGListGetTabItemText(d, 17, 3, 3)), "POP");
                             EXPECT_EQ(Utf8Of(DGListGetTabItemText(d, 17, 1, 3)), "");
                         }),
                         Act::ListSelect(17, 3), Act::ChoosePopup(14, 1), Act::Run([](short d) {
                             EXPECT_EQ(Utf8Of(DGListGetTabItemText(d, 17, 3, 3)), "----");
                         }),
                         Act::Click(1)});
    ExpectObjectSettings(part);
    gMain.ImportSHAPE();
    objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].Text("T_1"), "Alpha");
    EXPECT_EQ(objects[0].Number("I_1"), 0);
    EXPECT_DOUBLE_EQ(objects[0].Number("R_1"), 1.5);
}

TEST_F(ShapeObjectsTest, NameDialogRefusesTakenEmptyAndPathNames)
{
    const std::string shp = Parcels();
    ExpectDialog(32530, {Act::Click(6)});
    ExpectFiles({shp});
    ExpectDialog(32571, {Act::Click(1)});
    ExpectDialog(32533, {Act::Click(1)});
    // Each refused name shows the alert and keeps the dialog open; a name of
    // blanks is a name.
    std::vector<DialogAction> acts;
    for (const char* refused : {"", "GIS_SUBTYPE", "gis_subtype", "lib/Parcels", "Parcels.gsm"}) {
        acts.push_back(Act::Type(3, refused));
        acts.push_back(Act::Click(1));
    }
    acts.push_back(Act::Type(3, "  "));
    acts.push_back(Act::Click(1));
    ExpectDialog(32534, acts);
    for (int i = 0; i < 5; ++i)
        ExpectAlert(1);
    ExpectSettingsCancel();
    gMain.ImportSHAPE();
    EXPECT_GE(VF_LibPart::Index("  ", API_LibTypeObject), 0);
    EXPECT_TRUE(Objects().empty());  // the settings were cancelled
}

TEST_F(ShapeObjectsTest, AssociationDialogOrdersFieldsAndRefusesOkWithoutParts)
{
    Scratch("t.dbf", DbfOf({{"A", 'C', 4, 0}, {"B", 'N', 6, 2}, {"C", 'N', 4, 0}, {"D", 'C', 4, 0}},
                           {{"a", "1.00", "1", "d"}}));
    const std::string shp = Scratch("t.shp", PolygonFile({{{{0, 0}, {0, 5}, {5, 5}, {5, 0}, {0, 0}}}}));
    ExpectDialog(32530, {Act::Click(6)});
    ExpectFiles({shp});
    ExpectDialog(32571, {Act::Click(1)});
    auto rows = [](short d) {
        std::string s;
        for (short r = 1; r <= DGListGetItemCount(d, 7); ++r)
            s += Utf8Of(DGListGetTabItemText(d, 7, r, 2));
        return s;
    };
    ExpectDialog(32533, {Act::Click(6), Act::Run([&](short d) { EXPECT_EQ(rows(d), "ADCB"); }),
                         // Only a click in the first column includes a field.
                         Act::ListClickCell(7, 4, 2), Act::ListClickCell(7, 3, 1), Act::Click(4),
                         Act::Run([&](short d) { EXPECT_EQ(rows(d), "CADB"); }), Act::Click(5),
                         Act::Run([&](short d) { EXPECT_EQ(rows(d), "ABCD"); }),
                         // No GIS part is loaded: modes 2 and 3 have no part to take.
                         Act::Choose(9), Act::Click(1), Act::Click(2)});
    gMain.ImportSHAPE();
    EXPECT_TRUE(Objects().empty());
}

// Attributes against GDAL's reading of the same tables, code pages included:
// the objects of one shape follow one another and carry the shape's row, so
// their texts, runs taken once, are GDAL's texts of the features that make
// objects (lines, and polygons not below 0.001 in area, in file units).
TEST_F(ShapeObjectsTest, TextsEqualWhatGdalReads)
{
    int status = 0;
    ImportOracle::Run("ogrinfo --version >/dev/null 2>&1", status);
    if (status != 0)
        ORACLE_MISSING("ogrinfo", "gdal-bin");
    struct Case {
        const char* dir;
        const char* stem;
        const char* field;  // a text field to compare
    };
    for (const Case& c : {Case{"fiona", "coutwildrnp", "NAME"}, Case{"shapelib", "csah", "NAME"},
                          Case{"fiona", "gre", "name_ru"}, Case{"r-sf", "nc", "NAME"}}) {
        SCOPED_TRACE(c.stem);
        const std::string shp = CopySample(c.dir, c.stem);
        const std::string out = ImportOracle::Run(std::string("ogrinfo -ro -q -geom=NO -sql \"SELECT ") + c.field +
                                                      ", OGR_GEOMETRY, OGR_GEOM_AREA FROM " + c.stem + "\" '" +
                                                      shp + "' 2>/dev/null",
                                                  status);
        std::vector<std::string> wanted;
        std::istringstream lines(out);
        std::string value, geometry;
        auto take = [&](const std::string& line, const std::string& key, std::string& into) {
            if (line.rfind(key, 0) != 0)
                return false;
            into = line.substr(key.size());
            return true;
        };
        for (std::string line; std::getline(lines, line);) {
            std::string area;
            if (line.rfind("OGRFeature", 0) == 0) {
                value.clear();
                geometry.clear();
            } else if (take(line, std::string("  ") + c.field + " (String) = ", value) ||
                       take(line, "  OGR_GEOMETRY (String) = ", geometry)) {
            } else if (take(line, "  OGR_GEOM_AREA (Real) = ", area)) {
                const bool keep = geometry.find("LINESTRING") != std::string::npos ||
                                  (geometry.find("POLYGON") != std::string::npos && std::stod(area) >= 0.001);
                if (value == "(null)")
                    value.clear();  // GDAL's word for a blank cell
                if (keep && (wanted.empty() || wanted.back() != value))
                    wanted.push_back(value);
            }
        }
        ASSERT_FALSE(wanted.empty());
        ImportAsNewPart(shp, std::string("Part_") + c.stem);
        std::string param;
        for (const auto& p : gParams)
            if (p.description == c.field)
                param = p.name;
        ASSERT_FALSE(param.empty());
        std::vector<std::string> seen;
        for (const auto& o : Objects()) {
            const std::string t = o.Text(param.c_str());
            if (seen.empty() || seen.back() != t)
                seen.push_back(t);
        }
        EXPECT_EQ(seen, wanted);
        ASSERT_EQ(Host().Undo(), NoError);
    }
}

}  // namespace
