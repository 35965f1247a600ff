// The adapters of the terrain model's placed parts. Each record goes into a
// part's parameters, the host writes the part file and reads it again, and
// the record comes back; the tables below name, for every field, the
// parameter that must hold it, so a swapped pair of names shows.
#include "addon/1_vocabulary/parts/LocalizatorLP.hpp"
#include "addon/2_sites/terrain/ContourLineLP.hpp"
#include "addon/2_sites/terrain/GradientLP.hpp"
#include "addon/2_sites/terrain/MarkerLP.hpp"
#include "addon/2_sites/terrain/SlopeRangeLP.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/records/DefaultTextFont.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "framework/ui/VF_Fonts.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/library/Library.hpp"
#include "tests/addon/StoreFixture.hpp"
#include "tests/framework/core/TextHelpers.hpp"
#include "tests/host/library/LibraryFixture.hpp"

#include <filesystem>
#include <functional>
#include <type_traits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One field of a record and the parameter that holds it.
template <typename Rec>
struct Row {
    // The number under which the adapter's ParamName gives this name; the tests compare the two
    // before any record is written.
    long index;
    const char* name;
    char type;  // 'n' number, 't' text, 'f' font name
    // A row has either the number pair or the text pair, and the other two are empty. Check type
    // before calling one, because calling an empty std::function throws.
    std::function<void(Rec&, double)> setNum;
    std::function<double(const Rec&)> getNum;
    std::function<void(Rec&, const VF_String&)> setText;
    std::function<VF_String(const Rec&)> getText;
};

// Needs an alias named Rec where it is used. The field may be an array element such as limits[0],
// whose decltype is a reference, so the reference is removed before the cast from double.
#define NUM(idx, nm, field)                                                                                   \
    Row<Rec>{idx, nm, 'n', [](Rec& r, double v) { r.field = static_cast<std::remove_reference_t<decltype(r.field)>>(v); },             \
             [](const Rec& r) { return static_cast<double>(r.field); }, nullptr, nullptr}
// The kind tells plain text from a font name: a font is replaced on reading when it is unknown, so
// it cannot be given made-up text.
#define TXT(idx, nm, field, kind)                                                                             \
    Row<Rec>{idx, nm, kind, nullptr, nullptr, [](Rec& r, const VF_String& s) { r.field = s; },               \
             [](const Rec& r) { return r.field; }}

// Writes parts with made-up parameters into a library folder of the test host and runs adapters
// against them. Part creates the file, Params fetches a handle, Store puts changed values back
// into the file; RoundTrip and MissingEach combine these for a whole table of rows.
class TerrainLPTest : public StoreFixture {
protected:
    void SetUp() override
    {
        lib_ = fs::path(host.Home()) / "libs" / "Terrain";
        VF_Fonts::Load();
        // The font has to be one the loaded list knows, or the adapters would put the default text
        // font in its place and the round trip would fail.
        font_ = VF_Fonts::fFonts.GetCount() > 0 ? VF_String(VF_Fonts::fFonts[0].head.name, VF_String::EncPlatform)
                                                  : DefaultTextFontName();
    }
    void TearDown() override
    {
        HostCalls::ClearInjections();
        StoreFixture::TearDown();
    }

    // A part whose parameters are the table's, plus extra lines.
    template <typename Rec>
    long Part(const char* name, const std::vector<Row<Rec>>& rows, const std::string& extra = "")
    {
        // A and B come first in the list, then one line a row: numbers start at 0 and texts empty,
        // so a value that was never written differs from the ones RoundTrip uses.
        std::string pard = "A length 0 - 1 \"\"\nB length 0 - 1 \"\"\n";
        for (const Row<Rec>& r : rows)
            pard += std::string(r.name) + (r.type == 'n' ? " real 0 - 0 \"\"\n" : " text 0 - \"\" \"\"\n");
        pard += extra;
        // The counter gives each part an id of its own, so parts made in one test do not collide.
        LibFixture::WritePart(lib_ / (std::string(name) + ".gsm"), LibFixture::Id(++parts_), LibFixture::kRootId, pard);
        HostLibrary::Rescan();
        // If the folder cannot be added, as when an earlier call has already made it active,
        // another scan looks for the new file.
        if (HostLibrary::AddActiveFolder(lib_) != NoError)
            HostLibrary::Rescan();
        return VF_LibPart::Index(name, API_LibTypeObject);
    }
    // The part's default parameters, in a handle the caller frees.
    API_AddParType** Params(const char* name)
    {
        API_AddParType** h = nullptr;
        const long index = VF_LibPart::Index(name, API_LibTypeObject);
        // EXPECT, not ASSERT, because ASSERT returns without a value and so works only in
        // functions returning void. On failure the handle may still be null.
        EXPECT_GE(index, 0) << name;
        EXPECT_TRUE(VF_LibPart::Params(index, &h, nullptr, nullptr, nullptr)) << name;
        return h;
    }
    // The handle's values become the part file's parameters; the host reads the file again.
    void Store(const char* name, API_AddParType** h)
    {
        // The index is looked up by name on each call and not kept, since every Store and every
        // new part scans the library again.
        const auto index = static_cast<std::int32_t>(VF_LibPart::Index(name, API_LibTypeObject));
        API_LibPart lp{};
        GSHandle def = nullptr;
        // Turns the parameter list into the contents of a section. The new handle def belongs to
        // this method, which releases it once the part is updated; h stays with the caller.
        ASSERT_EQ(ACAPI_LibPart_GetSect_ParamDef(&lp, h, 1, 1, &def), NoError);
        API_LibPartSection section{};
        section.sectType = 'PARD';
        ASSERT_EQ(ACAPI_LibPart_UpdateSection(index, &section, def, nullptr), NoError);
        BMKillHandle(def);
        HostLibrary::Rescan();
    }

    // Writes a record whose fields the table fills with distinct values,
    // checks each named parameter in the reloaded part, reads the record back.
    template <typename Rec, typename Write, typename Read>
    void RoundTrip(const char* name, const std::vector<Row<Rec>>& rows, Rec& record, Write write, Read read)
    {
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const Row<Rec>& r = rows[k];
            // Each number depends on the row: 10, 13, 16 and so on, 22 for row 4. Two swapped
            // parameter names therefore give two wrong values, and whole numbers survive the cast
            // to an integer field.
            if (r.type == 'n')
                r.setNum(record, 10 + 3 * static_cast<double>(k) + (k % 2 ? 0.0 : 0.0));
            else if (r.type == 'f')
                r.setText(record, font_);
            else
                r.setText(record, VF_String(("text " + std::to_string(k)).c_str(), VF_String::EncASCII));
        }
        API_AddParType** h = Params(name);
        ASSERT_TRUE(write(h, record)) << name;
        Store(name, h);
        // The written handle is dropped so that the checks below can only see what went through
        // the part file.
        ACAPI_DisposeAddParHdl(&h);

        h = Params(name);
        VF_Params view(h);
        for (const Row<Rec>& r : rows) {
            // Compared with the field and not with the number put in, as the field's type may have
            // changed it. This check finds names that are swapped alike in reading and writing,
            // which the comparison of the two records would miss.
            if (r.type == 'n')
                EXPECT_EQ(view.GetRealParam(r.name), r.getNum(record)) << name << " " << r.name;
            else
                EXPECT_EQ(S(view.GetTextParam(VF_String(r.name, VF_String::EncASCII))), S(r.getText(record)))
                    << name << " " << r.name;
        }
        // Starts empty, so fields the read does not fill differ from the record.
        Rec back{};
        ASSERT_TRUE(read(h, back)) << name;
        for (const Row<Rec>& r : rows) {
            if (r.type == 'n')
                EXPECT_EQ(r.getNum(back), r.getNum(record)) << name << " " << r.name;
            else
                EXPECT_EQ(S(r.getText(back)), S(r.getText(record))) << name << " " << r.name;
        }
        ACAPI_DisposeAddParHdl(&h);
    }

    // Every row's parameter left out in turn: the read fails and the record stays.
    template <typename Rec, typename Read>
    void MissingEach(const std::vector<Row<Rec>>& rows, Read read, const std::string& extra = "")
    {
        // Makes one part for each row, with all the other rows present, so the missing parameter
        // alone can cause the refusal. Parameters the read needs but the table cannot express must
        // come in extra.
        for (std::size_t skip = 0; skip < rows.size(); ++skip) {
            std::vector<Row<Rec>> some = rows;
            some.erase(some.begin() + static_cast<long>(skip));
            // The counter runs on over several calls in one test, so no part name is used twice.
            const std::string name = "Missing" + std::to_string(++missing_);
            Part(name.c_str(), some, extra);
            API_AddParType** h = Params(name.c_str());
            Rec record{};
            for (const Row<Rec>& r : rows)
                if (r.type == 'n')
                    r.setNum(record, 77);
            ASSERT_FALSE(read(h, record)) << rows[skip].name;
            for (const Row<Rec>& r : rows)
                if (r.type == 'n') {
                    EXPECT_EQ(r.getNum(record), 77) << "missing " << rows[skip].name << ", field of " << r.name;
                }
            ACAPI_DisposeAddParHdl(&h);
        }
    }

    fs::path lib_;
    VF_String font_;
    unsigned parts_ = 0;
    unsigned missing_ = 0;
};

// Both ends are included: 2 to 6 gives five names.
template <typename LP>
std::vector<std::string> Names(LP& lp, long from, long to)
{
    std::vector<std::string> out;
    for (long i = from; i <= to; ++i)
        out.push_back(lp.ParamName(i));
    return out;
}

TEST_F(TerrainLPTest, NameTablesAndTheirBases)
{
    SlopeRangeLP slope;
    EXPECT_EQ(Names(slope, 2, 6), (std::vector<std::string>{"ZZYZX", "XYZ_mask", "indici", "slopes", "P_range_1"}));
    EXPECT_EQ(Names(slope, 28, 32), (std::vector<std::string>{"legenda_offset", "legenda_angle", "mostra_zeri", "mostra_2D", "???"}));
    ContourLineLP contour;
    EXPECT_EQ(Names(contour, 42, 43), (std::vector<std::string>{"onlyCut", "passo"}));
    EXPECT_EQ(Names(contour, 68, 71), (std::vector<std::string>{"quantita", "identificatori", "language", "???"}));
    EXPECT_STREQ(contour.ParamName(28), "quota_minima");
    GradientLP gradient;
    EXPECT_EQ(Names(gradient, 50, 53), (std::vector<std::string>{"zr_text_formatUnit", "zr_direction_X", "zr_direction_Y", "???"}));
    MarkerLP level;
    EXPECT_EQ(Names(level, 20, 26), (std::vector<std::string>{"angolo_testo", "point_ref", "icsy_offset", "ipsy_offset", "zeta_offset", "Marker_Active", "???"}));
    MarkerPtLP point;
    // The point marker has its own numbering: corsivo is 16 here but 7 for the level marker, and
    // Marker_Active 19 instead of 25.
    EXPECT_EQ(Names(point, 16, 20), (std::vector<std::string>{"corsivo", "icsy_offset", "ipsy_offset", "Marker_Active", "???"}));
    LocalizatorLP loc;
    EXPECT_EQ(Names(loc, 2, 4), (std::vector<std::string>{"ZZYZX", "language", "???"}));
}

TEST_F(TerrainLPTest, SlopeRangeRecordRoundTrips)
{
    using Rec = SlopeRangeData;
    // The rows need not follow the numbering, as penna_testo (27) before penna_frame (26) shows;
    // each carries its own index.
    const std::vector<Row<Rec>> rows = {
        NUM(6, "P_range_1", limits[0]),   NUM(7, "P_range_2", limits[1]),  NUM(8, "P_range_3", limits[2]),
        NUM(9, "P_range_4", limits[3]),   NUM(10, "P_range_5", limits[4]), NUM(11, "P_range_6", limits[5]),
        NUM(12, "color_1", colours[0]),   NUM(13, "color_2", colours[1]),  NUM(14, "color_3", colours[2]),
        NUM(15, "color_4", colours[3]),   NUM(16, "color_5", colours[4]),  NUM(17, "color_6", colours[5]),
        NUM(18, "color_7", colours[6]),   NUM(19, "mostra_3D", show3D),    NUM(20, "alzatore", raise),
        TXT(21, "text_A", textA, 't'),    TXT(22, "text_B", textB, 't'),   TXT(23, "text_C", textC, 't'),
        TXT(24, "font_family", font, 'f'), NUM(25, "size", textSize),      NUM(27, "penna_testo", textPen),
        NUM(26, "penna_frame", framePen), NUM(30, "mostra_zeri", showZeros), NUM(31, "mostra_2D", show2D),
    };
    // Ties the table to the adapter first, so a wrong row shows up as a name and not as a puzzling
    // value later.
    SlopeRangeLP probe;
    for (const auto& r : rows)
        EXPECT_STREQ(probe.ParamName(r.index), r.name);
    Part("ZR_SLOPE_T", rows);
    Rec record;
    record.layer = 5;
    // The flag chooses the direction: true writes the record into the parameters and false reads
    // it out of them. The other adapters use 1 and 0 for the same.
    RoundTrip("ZR_SLOPE_T", rows, record, [](API_AddParType** h, Rec& r) { return SlopeRangeLP(h).Data(r, true); },
              [](API_AddParType** h, Rec& r) { return SlopeRangeLP(h).Data(r, false); });
    MissingEach(rows, [](API_AddParType** h, Rec& r) { return SlopeRangeLP(h).Data(r, false); });
}

TEST_F(TerrainLPTest, ContourLineRecordRoundTrips)
{
    using Rec = ContourLineData;
    const std::vector<Row<Rec>> rows = {
        NUM(28, "quota_minima", lowest),        NUM(29, "quota_massima", highest),
        NUM(43, "passo", step),                 NUM(48, "penna_2", pen),
        NUM(65, "flag_2d", show2D),             NUM(66, "flag_3d", show3D),
        NUM(63, "show_section", showSection),   NUM(46, "main_secondary", mainLines),
        NUM(47, "penna_1", mainPen),            NUM(49, "passo_main", mainStep),
        NUM(53, "usa_quota_media", useMiddle1), NUM(54, "usa_quota_media_2", useMiddle2),
        NUM(44, "quota_min_depth", depthLowest), NUM(56, "quota_media", middle1),
        NUM(57, "quota_media_2", middle2),      NUM(45, "quota_max_depth", depthHighest),
        NUM(58, "penna_depth", depthPen),       NUM(59, "colore_1", colourIndex1),
        NUM(60, "colore_2", colourIndex2),      NUM(61, "colore_3", colourIndex3),
        NUM(62, "colore_4", colourIndex4),
    };
    ContourLineLP probe;
    for (const auto& r : rows)
        EXPECT_STREQ(probe.ParamName(r.index), r.name);
    // The colours are an array of four rows of three, which a row of the table cannot express, so
    // the parameter is passed as an extra line to both helpers. In MissingEach it keeps the row
    // left out the only thing absent.
    const std::string rgb = "rgb_colore real 0 4x3 0 0 0 0 0 0 0 0 0 0 0 0 \"\"\n";
    Part("ZR_CONTOUR_T", rows, rgb);
    Rec record{};
    // Every colour differs from the others, and so do its components: colour 1 is 0.1, 0.3 and
    // 0.8, so an exchange of rows or of red and blue is found.
    for (int k = 0; k < 4; ++k)
        record.depthColour[k] = API_RGBColor{0.1 * k, 0.2 + 0.1 * k, 0.9 - 0.1 * k};
    RoundTrip("ZR_CONTOUR_T", rows, record, [](API_AddParType** h, Rec& r) { return ContourLineLP(h).Data(r, 1); },
              [&](API_AddParType** h, Rec& r) {
                  // RoundTrip compares only the table's rows, so the colours are checked inside
                  // the read step, against the record that was written.
                  const bool ok = ContourLineLP(h).Data(r, 0);
                  for (int k = 0; k < 4; ++k) {
                      EXPECT_EQ(r.depthColour[k].f_red, record.depthColour[k].f_red);
                      EXPECT_EQ(r.depthColour[k].f_blue, record.depthColour[k].f_blue);
                  }
                  return ok;
              });
    MissingEach(rows, [](API_AddParType** h, Rec& r) { return ContourLineLP(h).Data(r, 0); }, rgb);
}

TEST_F(TerrainLPTest, GradientRecordRoundTripsAndAMissingSlopeChangesNothing)
{
    using Rec = GradientData;
    // The slope has the lowest number but stands last; MissingEach leaves it out as well, with the
    // other nine present, and expects all ten number fields unchanged.
    const std::vector<Row<Rec>> rows = {
        NUM(45, "zr_text_color", textColour), NUM(47, "zr_text_bold", bold),
        NUM(48, "zr_text_italic", italic),    NUM(49, "zr_text_underline", underline),
        NUM(46, "zr_font_size", fontSize),    NUM(44, "zr_line_color", lineColour),
        NUM(50, "zr_text_formatUnit", unit),  NUM(51, "zr_direction_X", directionX),
        NUM(52, "zr_direction_Y", directionY), NUM(43, "zr_slope", slope),
    };
    GradientLP probe;
    for (const auto& r : rows)
        EXPECT_STREQ(probe.ParamName(r.index), r.name);
    Part("ZR_GRADIENT_T", rows);
    Rec record;
    record.kept = 9;
    RoundTrip("ZR_GRADIENT_T", rows, record, [](API_AddParType** h, Rec& r) { return GradientLP(h).Data(r, 1); },
              [](API_AddParType** h, Rec& r) { return GradientLP(h).Data(r, 0); });
    MissingEach(rows, [](API_AddParType** h, Rec& r) { return GradientLP(h).Data(r, 0); });
}

TEST_F(TerrainLPTest, MarkerRecordsRoundTripAndPointMarkersStoreTheOffset)
{
    using Rec = MarkerData;
    // Both kinds of marker share one record type but not one numbering, so each needs its own
    // table. The three show fields have a parameter only in the point marker.
    const std::vector<Row<Rec>> level = {
        NUM(3, "tipo", type),           NUM(4, "marker_size", size),   NUM(18, "penna_marker", markerPen),
        NUM(20, "angolo_testo", textAngle), NUM(19, "penna_testo", textPen), TXT(5, "font", font, 'f'),
        NUM(6, "size", textSize),       NUM(7, "corsivo", italic),     NUM(25, "Marker_Active", active),
    };
    const std::vector<Row<Rec>> point = {
        NUM(3, "tipo", type),           NUM(4, "marker_size", size),     NUM(13, "penna_marker", markerPen),
        NUM(15, "angolo_testo", textAngle), NUM(14, "penna_testo", textPen), TXT(5, "font", font, 'f'),
        NUM(6, "size", textSize),       NUM(16, "corsivo", italic),      NUM(10, "show_level", showLevel),
        NUM(12, "show_comment", showComment), NUM(11, "show_code", showCode), NUM(19, "Marker_Active", active),
    };
    MarkerLP levelProbe;
    for (const auto& r : level)
        EXPECT_STREQ(levelProbe.ParamName(r.index), r.name);
    MarkerPtLP pointProbe;
    for (const auto& r : point)
        EXPECT_STREQ(pointProbe.ParamName(r.index), r.name);

    Part("ZR_LEVEL_T", level);
    Rec record;
    record.stepX = 4;
    RoundTrip("ZR_LEVEL_T", level, record, [](API_AddParType** h, Rec& r) { return MarkerLP(h).Data(r, 1); },
              [](API_AddParType** h, Rec& r) {
                  r.stepX = 4;
                  return MarkerLP(h).Data(r, 0);
              });
    MissingEach(level, [](API_AddParType** h, Rec& r) { return MarkerLP(h).Data(r, 0); });

    // Not fields of the record: the point marker's write fills these two from gOffset, so the part
    // must have them although no row names them.
    const std::string offsets = "icsy_offset real 0 - 0 \"\"\nipsy_offset real 0 - 0 \"\"\n";
    Part("ZR_POINT_T", point, offsets);
    // The offset is stored with its sign reversed, 100 as -100 and -50 as 50; two different
    // amounts also show an exchange of x and y.
    gOffset = {100, -50};
    RoundTrip("ZR_POINT_T", point, record, [](API_AddParType** h, Rec& r) { return MarkerPtLP(h).Data(r, 1); },
              [](API_AddParType** h, Rec& r) {
                  // Looked at in the read step, when the handle comes from the reloaded part, so
                  // the offsets have been through the file too.
                  VF_Params view(h);
                  EXPECT_EQ(view.GetRealParam("icsy_offset"), -100);
                  EXPECT_EQ(view.GetRealParam("ipsy_offset"), 50);
                  return MarkerPtLP(h).Data(r, 0);
              });
    // The offset is global and would otherwise carry over into later tests.
    gOffset = {0, 0};
    MissingEach(point, [](API_AddParType** h, Rec& r) { return MarkerPtLP(h).Data(r, 0); }, offsets);
}

TEST_F(TerrainLPTest, UnknownFontsBecomeTheDefaultTextFont)
{
    // The unknown font is the parameter's default, so it is there without any record being
    // written. The other 23 parameters of the slope table follow, because the read fails if one is
    // missing.
    std::string pard = "font_family text 0 - \"No Such Font\" \"\"\n";
    for (const char* n : {"P_range_1", "P_range_2", "P_range_3", "P_range_4", "P_range_5", "P_range_6", "color_1",
                          "color_2", "color_3", "color_4", "color_5", "color_6", "color_7", "mostra_3D", "alzatore",
                          "size", "penna_testo", "penna_frame", "mostra_zeri", "mostra_2D"})
        pard += std::string(n) + " real 0 - 1 \"\"\n";
    for (const char* n : {"text_A", "text_B", "text_C"})
        pard += std::string(n) + " text 0 - \"\" \"\"\n";
    // The record type is spelled out because an empty list of rows gives the compiler nothing to
    // deduce it from.
    Part<SlopeRangeData>("ZR_FONT_T", {}, pard);
    // The text tool names font 2, "Serif", as the default text font.
    API_Element text, elemMask;
    std::memset(&text, 0, sizeof text);
    // The type must be set before the call, as it tells the host which tool's defaults to fetch.
    text.header.typeID = API_ElemType_Text;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&text, nullptr), NoError);
    text.text.font = 2;
    // Only the font is marked in the mask, so the text tool's other defaults stay as they were
    // fetched.
    API_ELEM_MASK_CLEAR(elemMask);
    API_ELEM_MASK_SET(elemMask, text, font);
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    ASSERT_EQ(ACAPI_Element_ChangeDefaults(&text, &memo, &elemMask), NoError);
    API_AddParType** h = Params("ZR_FONT_T");
    SlopeRangeData record;
    ASSERT_TRUE(SlopeRangeLP(h).Data(record, false));
    // The read succeeds in spite of the unknown name; only the font is replaced.
    EXPECT_EQ(S(record.font), u"Serif");
    // A known font stays.
    VF_Params(h).SetTextParam(VF_String("font_family", VF_String::EncASCII), font_);
    // The same handle is read again after the change in memory, without Store. The record still
    // holds Serif, so the font must really come from the parameter this time.
    ASSERT_TRUE(SlopeRangeLP(h).Data(record, false));
    EXPECT_EQ(S(record.font), S(font_));
    ACAPI_DisposeAddParHdl(&h);
}

}  // namespace
