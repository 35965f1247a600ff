// The quick decimal reader answers exactly what std::from_chars answers:
// value (to the bit) and end, on the forms survey files hold, on the edges
// of its quick path and on texts that are no numbers.
#include "addon/3_import/base/Decimal.hpp"

#include <gtest/gtest.h>

#include "tests/addon/3_import/RandomDecimal.hpp"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

// The text in a failure message: a long one cut short.
std::string Shown(const std::string& text)
{
    return text.size() <= 60 ? text : text.substr(0, 30) + "..." + text.substr(text.size() - 20) + " (" +
                                          std::to_string(text.size()) + " bytes)";
}

void ExpectSame(const std::string& text)
{
    double ours = 12345, theirs = 12345;
    const char* b = text.data();
    const char* e = b + text.size();
    const auto o = ImportNumbers::ReadDecimal(b, e, ours);
    const auto t = std::from_chars(b, e, theirs);
    EXPECT_EQ(o.ec, t.ec) << Shown(text);
    EXPECT_EQ(o.ptr - b, t.ptr - b) << Shown(text);
    if (t.ec == std::errc()) {
        EXPECT_EQ(std::memcmp(&ours, &theirs, sizeof ours), 0) << Shown(text) << ": " << ours << " vs " << theirs;
    }
}

TEST(Decimal, AnswersAsFromChars)
{
    for (const char* text :
         {"0", "-0", "0.0", "1", "-1", "6543210.123", "-6543210.123", "0.1", "0.3", ".5", "-.5", "5.", "1.e5", "1e5",
          "1E-5", "1e+22", "1e22", "1e23", "1e-22", "1e-23", "123456789012345678", "1234567890123456789",
          "12345678901234567890", "9007199254740992", "9007199254740993", "9007199254740993.0", "0.000000000000000000001",
          "1.7976931348623157e308", "1e400", "1e-400", "4.9e-324", "1e99999999999", "0e99999", "1e", "1e+", "1e-x",
          "12,5", "1.2.3", "", "-", ".", "-.", "e5", "+1", "inf", "-nan", "nan", "  1", "1 ", "0x10", "00012.5000",
          "500123.4567e-3", "3.141592653589793238462643383279"})
        ExpectSame(text);
    // Many places after the mark against an exponent too long to be read
    // exactly: the two must not be taken to cancel.
    const std::string places = "0." + std::string(99999, '0') + "1";
    for (const char* exponent : {"e100000", "e100001", "e1000000", "e999999", "e-1000000", "e0000000000100000"})
        ExpectSame(places + exponent);
}

TEST(Decimal, AnswersAsFromCharsOnSurveyCoordinates)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-1e7, 1e7);
    char buf[64];
    for (int k = 0; k < 20000; ++k) {
        const double v = value(random);
        for (const char* format : {"%.1f", "%.3f", "%.6f", "%.9f", "%.17g", "%.4e"}) {
            std::snprintf(buf, sizeof buf, format, v);
            ExpectSame(buf);
        }
    }
}

TEST(Decimal, AnswersAsFromCharsOnGeneratedDecimals)
{
    // Texts of every shape the quick path weighs: 1 to 21 digits (past 2^53
    // and past 19 digits), leading and trailing zeros, the mark anywhere or
    // nowhere, exponents around the reach of the table of powers, signs.
    std::mt19937_64 random(42);
    std::string text;
    for (int k = 0; k < 2000000; ++k) {
        ImportTests::RandomDecimal(random, text, 3, 3);
        ExpectSame(text);
        if (HasFailure())
            return;
    }
}

}  // namespace
