/*
 * Checks how settings records for contour lines, slope ranges, markers, points and terrains get
 * default values and pass selected fields on. A mask record holds numbered flags, and its
 * FillParams copies flagged fields from a source into a target, while the layer stays behind even
 * when flagged. Default fills a record with starting values, some read from the host, so the
 * marker test changes the host's text tool first and then calls Default again.
 */
#include "addon/1_vocabulary/records/ContourLineData.hpp"
#include "addon/1_vocabulary/records/MarkerData.hpp"
#include "addon/1_vocabulary/records/PointData.hpp"
#include "addon/1_vocabulary/records/SlopeRangeData.hpp"
#include "addon/1_vocabulary/records/TerrainData.hpp"
#include "framework/ui/VF_Fonts.hpp"
#include "tests/addon/StoreFixture.hpp"

#include <cstring>

namespace {

TEST(TerrainRecordsTest, ContourMaskSkipsLayerAndLineTypeAndFollowsTheNumbers)
{
    ContourLineData target, source;
    // Both records start as zeros, so a non-zero field in the target can only have come through
    // the mask.
    std::memset(&target, 0, sizeof target);
    std::memset(&source, 0, sizeof source);
    source.layer = 7;
    source.lineType = 8;
    source.colourIndex1 = 1;
    source.colourIndex4 = 4;
    source.depthColour[2] = {0.5, 0.25, 1};
    ContourLineDataChg mask;
    mask.flags[3] = mask.flags[4] = 1;
    // Flags 3 and 4 are set, yet layer 7 and line type 8 must not arrive: the target keeps 0 in
    // both.
    mask.FillParams(target, source);
    EXPECT_EQ(target.layer, 0);
    EXPECT_EQ(target.lineType, 0);
    mask.flags[26] = 1;  // colour index 1 has number 26
    mask.flags[20] = 1;  // the third colour as a whole
    // Flags add up between calls. Colour index 4 has no flag set, so it stays 0 although the
    // source holds 4.
    mask.FillParams(target, source);
    EXPECT_EQ(target.colourIndex1, 1);
    EXPECT_EQ(target.colourIndex4, 0);
    EXPECT_EQ(target.depthColour[2].f_green, 0.25);
}

TEST(TerrainRecordsTest, SlopeRangeMaskNeverCopiesTheLayer)
{
    SlopeRangeData source;
    source.Default();
    source.layer = 9;
    SlopeRangeData target;
    SlopeRangeDataChg mask;
    std::memset(mask.flags, 1, sizeof mask.flags);
    mask.FillParams(target, source);
    EXPECT_EQ(target.layer, 0);
    EXPECT_EQ(target.limits[5], 30);
    EXPECT_EQ(target.colours[6], 20);
    EXPECT_EQ(target.raise, 0.03);
    // The legend font is the host's default text font.
    EXPECT_STREQ(target.font.ToCStr(VF_String::EncUTF8).Get(), VF_Fonts::GetDefaultFontName().ToCStr(VF_String::EncUTF8).Get());
    SlopeRangeData copy;
    // Plain assignment, unlike the mask, does carry the layer across.
    copy = source;
    EXPECT_EQ(copy.layer, 9);
    EXPECT_EQ(copy.show2D, 1);
    EXPECT_EQ(SlopeRangeData().show2D, 1);
}

class MarkerDefaultsTest : public StoreFixture {};

TEST_F(MarkerDefaultsTest, MarkerMaskSkipsTheLayerAndDefaultsTakeTheTextToolFont)
{
    MarkerData d;
    d.Default();
    EXPECT_TRUE(d.font.IsEmpty());  // the text tool's font index names no font yet
    API_Element text, elemMask;
    std::memset(&text, 0, sizeof text);
    text.header.typeID = API_ElemType_Text;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&text, nullptr), NoError);
    text.text.font = 2;
    // Only the font is marked as changed, so the text tool's other defaults stay as they were.
    API_ELEM_MASK_CLEAR(elemMask);
    API_ELEM_MASK_SET(elemMask, text, font);
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    ASSERT_EQ(ACAPI_Element_ChangeDefaults(&text, &memo, &elemMask), NoError);
    // The font is looked up when Default runs, so the record needs a second call to turn index 2
    // into "Serif".
    d.Default();
    EXPECT_EQ(d.type, 3);
    EXPECT_EQ(d.stepY, 10.0);
    EXPECT_STREQ(d.font.ToCStr(VF_String::EncASCII).Get(), "Serif");
    MarkerData dst;
    MarkerDataChg mask;
    mask.flags[1] = 1;
    mask.FillParams(dst, d);
    EXPECT_EQ(dst.layer, 0);
    mask.flags[7] = 1;
    mask.FillParams(dst, d);
    EXPECT_EQ(VF_String::Compare(dst.font, 0, d.font, 0, 0), 0);

    PointData p;
    p.Default();
    EXPECT_EQ(p.pen, 4);
    EXPECT_EQ(p.codeNumber, 1);
    TerrainData t;
    // Construction alone leaves this pen at 0; the starting pens come from Default.
    EXPECT_EQ(t.contourPen, 0);
    t.Default();
    EXPECT_EQ(t.fillBkgPen, 133);
}

}  // namespace
