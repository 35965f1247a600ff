// Decimal numbers as std::from_chars reads them (general format, '.' as the
// mark, a leading '-' only), answering the same value and end, but quicker
// for the numbers survey files hold: up to 19 digits whose
// integer stays within 2^53 and a power of ten within 22 take one
// multiplication or division of two exact doubles, which rounds as the full
// conversion does; every other text is left to std::from_chars. Inline: the
// grid and text readers call it once a value.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace ImportNumbers {

namespace Detail {

inline constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Eight bytes read as one little-endian word: true when each is a digit.
inline bool EightDigits(std::uint64_t w)
{
    // A byte below '0' borrows into its top bit; one above '9' carries into it.
    return (((w + 0x4646464646464646ull) | (w - 0x3030303030303030ull)) & 0x8080808080808080ull) == 0;
}
// The number of eight digit bytes (the first the most significant), in
// three multiplications: pairs of digits, then fours, then the eight.
inline std::uint64_t EightDigitsValue(std::uint64_t w)
{
    w -= 0x3030303030303030ull;
    w = w * 10 + (w >> 8);
    return (((w & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((w >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
           32;
}
inline std::uint64_t LittleEndianWord(const char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    return w;
}

}  // namespace Detail

inline std::from_chars_result ReadDecimal(const char* first, const char* last, double& value)
{
    using Detail::IsDigit;
    const char* p = first;
    const bool negative = p != last && *p == '-';
    p += negative;
    // The digits before the mark, the mark, the digits after it: one tight
    // loop each. Up to 19 digits (leading zeros counted) the integer of them
    // cannot wrap; a text of more goes to std::from_chars.
    const char* const start = p;
    const char* mark = nullptr;
    std::uint64_t mantissa = 0;
    // Eight digits at a time while eight bytes are left: the same integer
    // (modulo 2^64 too) as one at a time.
    const auto digitsOn = [&] {
        while (last - p >= 8) {
            const std::uint64_t w = Detail::LittleEndianWord(p);
            if (!Detail::EightDigits(w))
                break;
            mantissa = mantissa * 100000000u + Detail::EightDigitsValue(w);
            p += 8;
        }
        for (unsigned digit; p != last && (digit = static_cast<unsigned char>(*p - '0')) < 10; ++p)
            mantissa = mantissa * 10 + digit;
    };
    digitsOn();
    if (p != last && *p == '.') {
        mark = p++;
        digitsOn();
    }
    const long digits = (p - start) - (mark != nullptr);
    const bool any = digits > 0;
    const long scale = mark != nullptr ? p - mark - 1 : 0;  // digits after the mark
    // The exponent as written while it has at most 6 digits; a longer one
    // is left to std::from_chars, whatever the mark's place makes of it.
    long exponent = 0;
    bool longExponent = false;
    if (any && p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool minus = q != last && *q == '-';
        q += q != last && (*q == '-' || *q == '+');
        if (q != last && IsDigit(*q)) {
            long e = 0;
            for (; q != last && IsDigit(*q); ++q) {
                if (e < 100000)
                    e = e * 10 + (*q - '0');
                else
                    longExponent = true;
            }
            exponent = minus ? -e : e;
            p = q;
        }
    }
    const long power = exponent - scale;
    if (!any || longExponent || digits > 19 || mantissa > (std::uint64_t{1} << 53) || power < -22 || power > 22)
        return std::from_chars(first, last, value);
    double v = static_cast<double>(mantissa);
    v = power < 0 ? v / Detail::kPow10[-power] : v * Detail::kPow10[power];
    value = negative ? -v : v;
    return {p, std::errc()};
}

// The decimal "[-]digits[.digits]" of 1 to 16 digits at `first`, read as
// ReadDecimal reads it (the same integer, divided by the same exact power of
// ten), with `end` after its last digit or mark; false (nothing set) for a
// text of another form or more digits. What follows it is not looked at.
inline bool ReadPlainDecimal(const char* first, const char* last, double& value, const char*& end)
{
    using namespace Detail;
    const char* p = first;
    const bool negative = p != last && *p == '-';
    p += negative;
    const char* const start = p;
    std::uint64_t run = 0;
    // A run of digits from 0: eight at once where eight bytes are left, the
    // rest one by one.
    const auto digitsOn = [&] {
        run = 0;
        if (last - p >= 8) {
            const std::uint64_t w = LittleEndianWord(p);
            if (EightDigits(w)) {
                run = EightDigitsValue(w);
                p += 8;
            }
        }
        for (unsigned digit; p != last && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p)
            run = run * 10 + digit;
    };
    digitsOn();
    const std::uint64_t whole = run;
    const long integerDigits = p - start;
    long scale = 0;
    std::uint64_t fraction = 0;
    if (p != last && *p == '.') {
        const char* const after = ++p;
        digitsOn();
        fraction = run;
        scale = p - after;
    }
    // Up to 16 digits no run wraps and the power of ten is exact; the
    // mantissa within 2^53 is exact in a double.
    if (integerDigits + scale == 0 || integerDigits + scale > 16 || (p != last && (*p == 'e' || *p == 'E')))
        return false;
    const std::uint64_t mantissa = whole * static_cast<std::uint64_t>(kPow10[scale]) + fraction;
    if (mantissa > (std::uint64_t{1} << 53))
        return false;
    const double v = scale > 0 ? static_cast<double>(mantissa) / kPow10[scale] : static_cast<double>(mantissa);
    value = negative ? -v : v;
    end = p;
    return true;
}

}  // namespace ImportNumbers
