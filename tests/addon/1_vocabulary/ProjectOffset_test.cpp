// The project's offset text: every double comes back exactly, and a text that
// is not one this add-on could have written is refused whole.
#include "addon/1_vocabulary/ProjectOffset.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

TEST(ProjectOffsetTest, NumbersReadBackExactlyInTheirShortestText)
{
    // Survey eastings and northings with their fractions, values with no
    // short decimal form, and the extremes of the range.
    const double values[] = {538440.38291, 1455383.49408, 1000.5, -20.25, 0.1 + 0.2, 1.0 / 3.0, 6543217.123456789,
                             -0.0, 1e-9, 4.9e-324, 1.7976931348623157e308, -123456789012.5};
    for (double v : values) {
        SCOPED_TRACE(v);
        const std::string text = ProjectOffset::Number(v);
        double back = 0;
        ASSERT_TRUE(ProjectOffset::ReadNumber(text, back)) << text;
        EXPECT_EQ(back, v);
        EXPECT_EQ(std::signbit(back), std::signbit(v));
        // The C library's reader agrees.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v);
    }
    EXPECT_EQ(ProjectOffset::Number(538440.38291), "538440.38291");
    EXPECT_EQ(ProjectOffset::Number(1000.5), "1000.5");
}

TEST(ProjectOffsetTest, TextOfAnOffsetAndAShapeHeightReadsBackTheSame)
{
    API_Coord offset{0, 0};
    double h = 0;
    const std::string text = ProjectOffset::Text({1000.5, -20.25}, 12);
    EXPECT_EQ(text, "OFFSET DATA   X: 1000.5 Y: -20.25   SHAPE HEIGHT    H: 12");
    ASSERT_TRUE(ProjectOffset::Parse(text, offset, h));
    EXPECT_EQ(offset.x, 1000.5);
    EXPECT_EQ(offset.y, -20.25);
    EXPECT_EQ(h, 12);

    const std::string unset = ProjectOffset::Text({538440.38291, 1455383.49408}, kShapeHeightUnset);
    EXPECT_EQ(unset, "OFFSET DATA   X: 538440.38291 Y: 1455383.49408   SHAPE HEIGHT    H: *****");
    ASSERT_TRUE(ProjectOffset::Parse(unset, offset, h));
    EXPECT_EQ(offset.x, 538440.38291);
    EXPECT_EQ(offset.y, 1455383.49408);
    EXPECT_FALSE(ProjectOffset::ShapeHeightSet(h));

    // Nothing to keep: no offset, no shape height.
    EXPECT_EQ(ProjectOffset::Text({0, 5e-8}, kShapeHeightUnset), "");
    EXPECT_NE(ProjectOffset::Text({0, 0}, 0.0), "");
}

TEST(ProjectOffsetTest, TextsOfOtherWritersAreReadAndMalformedOnesRefusedWhole)
{
    struct Case {
        const char* text;
        bool ok;
        double x, y, h;
    };
    const double unset = kShapeHeightUnset;
    const Case cases[] = {
        // Decimal commas, blanks, a plus sign and an exponent are numbers.
        {"OFFSET DATA   X: 1000,500 Y: -20,250   SHAPE HEIGHT    H: 12,000", true, 1000.5, -20.25, 12},
        {"OFFSET DATA   X:   7  Y: +3   SHAPE HEIGHT    H: 1.5e+2  ", true, 7, 3, 150},
        {"OFFSET DATA   X: 1 Y: 2   SHAPE HEIGHT    H: *****", true, 1, 2, unset},
        // A part that is not one number.
        {"OFFSET DATA   X: 12abc Y: 3   SHAPE HEIGHT    H: *****", false, 0, 0, 0},
        {"OFFSET DATA   X:  Y: 3   SHAPE HEIGHT    H: *****", false, 0, 0, 0},
        {"OFFSET DATA   X: 1.2.3 Y: 3   SHAPE HEIGHT    H: *****", false, 0, 0, 0},
        {"OFFSET DATA   X: 1,2 Y: 3.4,5   SHAPE HEIGHT    H: *****", false, 0, 0, 0},
        {"OFFSET DATA   X: ++1 Y: 3   SHAPE HEIGHT    H: *****", false, 0, 0, 0},
        {"OFFSET DATA   X: 0x10 Y: 3   SHAPE HEIGHT    H: *****", false, 0, 0, 0},
        {"OFFSET DATA   X: 1 Y: 3   SHAPE HEIGHT    H: ****", false, 0, 0, 0},
        // No infinities, NaNs or numbers beyond the doubles.
        {"OFFSET DATA   X: nan Y: 3   SHAPE HEIGHT    H: *****", false, 0, 0, 0},
        {"OFFSET DATA   X: 1 Y: inf   SHAPE HEIGHT    H: *****", false, 0, 0, 0},
        {"OFFSET DATA   X: 1 Y: 3   SHAPE HEIGHT    H: 1e999", false, 0, 0, 0},
        // Markers missing or out of order.
        {"", false, 0, 0, 0},
        {"OFFSET DATA   X: 1 Y: 3", false, 0, 0, 0},
        {"OFFSET DATA   Y: 1 X: 2   SHAPE HEIGHT    H: 1", false, 0, 0, 0},
        {"OFFSET DATA      SHAPE HEIGHT    H: 1 X: 1 Y: 2", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        API_Coord offset{-1, -1};
        double h = -1;
        ASSERT_EQ(ProjectOffset::Parse(c.text, offset, h), c.ok);
        if (!c.ok) {
            // Refused whole: nothing of it was taken.
            EXPECT_EQ(offset.x, -1);
            EXPECT_EQ(offset.y, -1);
            EXPECT_EQ(h, -1);
            continue;
        }
        EXPECT_EQ(offset.x, c.x);
        EXPECT_EQ(offset.y, c.y);
        EXPECT_EQ(h, c.h);
    }
}

}  // namespace
