/*
 * Turns decimal text into a double with a single multiplication or division of exact operands, and
 * hands the whole text to std::from_chars when that is not possible. One pass gathers the digits,
 * the mark and the exponent; the test after it picks between the two ways.
 */
#include "addon/3_import/base/Decimal.hpp"

#include <cstdint>

namespace ImportNumbers {

std::from_chars_result ReadDecimal(const char* first, const char* last, double& value)
{
    static constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = first;
    const bool negative = p != last && *p == '-';
    p += negative;
    std::uint64_t mantissa = 0;
    int digits = 0;      // significant digits taken into the mantissa
    int scale = 0;       // digits after the mark
    bool any = false;
    for (; p != last && *p >= '0' && *p <= '9'; ++p, any = true)
        if (mantissa != 0 || *p != '0') {
            // Past 19 digits this can wrap, which does no harm: the digit count then sends the
            // text to std::from_chars.
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
            ++digits;
        }
    if (p != last && *p == '.') {
        ++p;
        for (; p != last && *p >= '0' && *p <= '9'; ++p, any = true) {
            if (mantissa != 0 || *p != '0') {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
                ++digits;
            }
            // Zeros count here even before the first significant digit: "0.05" gives mantissa 5
            // and scale 2.
            ++scale;
        }
    }
    int exponent = 0;
    if (any && p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool minus = q != last && *q == '-';
        q += q != last && (*q == '-' || *q == '+');
        if (q != last && *q >= '0' && *q <= '9') {
            int e = 0;
            for (; q != last && *q >= '0' && *q <= '9'; ++q)
                if (e < 100000)
                    e = e * 10 + (*q - '0');
            exponent = minus ? -e : e;
            // The end moves past the exponent only when it has digits, so "5em" reads as 5 and
            // ends at the e.
            p = q;
        }
    }
    const int power = exponent - scale;
    if (!any || digits > 19 || mantissa > (std::uint64_t{1} << 53) || power < -22 || power > 22)
        return std::from_chars(first, last, value);
    double v = static_cast<double>(mantissa);
    // "-12.50" arrives as mantissa 1250 and power -2: 1250 / 100 = 12.5, negated below.
    v = power < 0 ? v / kPow10[-power] : v * kPow10[power];
    value = negative ? -v : v;
    return {p, std::errc()};
}

}  // namespace ImportNumbers
