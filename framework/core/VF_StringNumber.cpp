// Numbers in text: the forgiving parsers the importers and dialogs use (they
// never fail; "no number" is the type's largest value) and the formatters.
#include "framework/core/VF_String.hpp"

#include "host/gsroot/UniString.hpp"

#include <cfloat>
#include <charconv>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits into a magnitude that stops growing at `limit`, so
// long digit runs saturate instead of overflowing.
unsigned long ReadDigits(char const* p, unsigned long limit)
{
    unsigned long value = 0;
    for (; IsDigit(*p); ++p) {
        const unsigned long digit = static_cast<unsigned long>(*p - '0');
        value = (value > (limit - digit) / 10) ? limit : value * 10 + digit;
    }
    return value;
}

// Significant decimal magnitude of digits "int.frac" (position of the first
// non-zero digit relative to the decimal point), for deciding between
// overflow and underflow when the value is out of the double range.
long long Magnitude(std::string_view intDigits, std::string_view fracDigits)
{
    const std::size_t firstInt = intDigits.find_first_not_of('0');
    if (firstInt != std::string_view::npos)
        return static_cast<long long>(intDigits.size() - firstInt);
    const std::size_t firstFrac = fracDigits.find_first_not_of('0');
    if (firstFrac != std::string_view::npos)
        return -static_cast<long long>(firstFrac);
    return LLONG_MIN / 2;  // zero
}

// The text printed with a format, sized to fit (no fixed buffer to overrun).
VF_String Printed(char const* format, ...) __attribute__((format(printf, 1, 2)));

VF_String Printed(char const* format, ...)
{
    char small[208];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    VF_String result;
    if (n < 0) {
        va_end(again);
        return result;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        va_end(again);
        result.Set(small, static_cast<unsigned int>(n), VF_String::EncPlatform);
        return result;
    }
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    va_end(again);
    result.Set(big.data(), static_cast<unsigned int>(n), VF_String::EncPlatform);
    return result;
}

bool IsSpace(unsigned short u) { return u == ' '; }
bool IsDigitUnit(unsigned short u) { return u >= '0' && u <= '9'; }

// Skips leading spaces, one optional sign and spaces again; returns the rest.
template <class Ch>
Ch const* SkipSignAndSpaces(Ch const* p)
{
    while (IsSpace(static_cast<unsigned short>(*p)))
        ++p;
    if (*p == '+' || *p == '-') {
        ++p;
        while (IsSpace(static_cast<unsigned short>(*p)))
            ++p;
    }
    return p;
}

template <class Ch>
bool IntegerText(Ch const* p)
{
    p = SkipSignAndSpaces(p);
    if (*p == 0)
        return false;
    for (; *p != 0; ++p)
        if (!IsDigitUnit(static_cast<unsigned short>(*p)))
            return false;
    return true;
}

template <class Ch>
int NumberText(Ch const* p)
{
    p = SkipSignAndSpaces(p);
    if (*p == 0)
        return 0;
    bool mark = false;
    for (; *p != 0; ++p) {
        const unsigned short u = static_cast<unsigned short>(*p);
        if (IsDigitUnit(u))
            continue;
        if ((u == '.' || u == ',') && !mark && IsDigitUnit(static_cast<unsigned short>(p[1]))) {
            mark = true;
            continue;
        }
        return 0;
    }
    return mark ? 2 : 1;
}

}  // namespace

long VF_String::ToLong(char const* text)
{
    if (text == nullptr || *text == 0)
        return 0;
    char const* p = text;
    bool negative = false;
    if (!IsDigit(*p)) {
        for (;; ++p) {
            if (*p == 0)
                return LONG_MAX;
            if (IsDigit(*p))
                break;
            if (*p == '-') {
                if (!IsDigit(p[1]))
                    return 0;
                negative = true;
                ++p;
                break;
            }
        }
    }
    if (negative) {
        const unsigned long magnitude = ReadDigits(p, static_cast<unsigned long>(LONG_MAX) + 1);
        return magnitude > static_cast<unsigned long>(LONG_MAX) ? LONG_MIN : -static_cast<long>(magnitude);
    }
    return static_cast<long>(ReadDigits(p, LONG_MAX));
}

unsigned long VF_String::ToULong(char const* text)
{
    if (text == nullptr || *text == 0)
        return 0;
    char const* p = text;
    while (!IsDigit(*p)) {
        if (*p == 0)
            return ULONG_MAX;
        ++p;
    }
    return ReadDigits(p, ULONG_MAX);
}

// The digits are collected and converted once, correctly rounded and without
// depending on the C library's locale; the exponent saturates, so a huge
// exponent costs nothing and gives infinity or zero.
double VF_String::ToDouble(char const* text)
{
    if (text == nullptr || *text == 0)
        return 0;
    char const* p = text;
    bool negative = false;
    if (!IsDigit(*p)) {
        for (;; ++p) {
            if (*p == 0)
                return DBL_MAX;
            if (IsDigit(*p) || *p == ',' || *p == '.')
                break;
            if (*p == '-') {
                negative = true;
                ++p;
                break;
            }
        }
    }
    // The digit runs are read in place; the number text for the conversion is
    // built on the stack unless the runs are long (reading survey levels by
    // the million allocates nothing).
    char const* const intStart = p;
    while (IsDigit(*p))
        ++p;
    const std::string_view intDigits(intStart, static_cast<std::size_t>(p - intStart));
    std::string_view fracDigits;
    if (*p == ',' || *p == '.') {
        if (!IsDigit(p[1]))
            return DBL_MAX;
        char const* const fracStart = ++p;
        while (IsDigit(*p))
            ++p;
        fracDigits = std::string_view(fracStart, static_cast<std::size_t>(p - fracStart));
    }
    long exponent = 0;
    if (p[0] == 'e' && (p[1] == '+' || p[1] == '-')) {
        const long e = ToLong(p + 2);
        if (e >= 1)
            exponent = p[1] == '+' ? e : -e;
    }
    // Beyond any double's reach even for a long digit run; keeps the text short.
    const long cap = 400000 + static_cast<long>(intDigits.size() + fracDigits.size());
    if (exponent > cap)
        exponent = cap;
    if (exponent < -cap)
        exponent = -cap;
    const std::size_t length = std::max<std::size_t>(intDigits.size(), 1) + std::max<std::size_t>(fracDigits.size(), 1) + 24;
    char small[128];
    std::string large;
    char* number = small;
    if (length > sizeof small) {
        large.resize(length);
        number = large.data();
    }
    char* q = number;
    auto put = [&q](std::string_view digits) {
        if (digits.empty()) {
            *q++ = '0';
        } else {
            std::memcpy(q, digits.data(), digits.size());
            q += digits.size();
        }
    };
    put(intDigits);
    *q++ = '.';
    put(fracDigits);
    *q++ = 'e';
    q = std::to_chars(q, number + length, exponent).ptr;
    double value = 0;
    const auto [end, error] = std::from_chars(number, q, value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        const long long magnitude = Magnitude(intDigits, fracDigits);
        value = (magnitude > LLONG_MIN / 4 && magnitude + exponent > 0) ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

bool VF_String::IsIntegerNumber(char const* text) { return text != nullptr && IntegerText(text); }

bool VF_String::IsIntegerNumber(VF_String const& text) { return !text.IsNull() && IntegerText(text.GetBuffer()); }

int VF_String::IsNumber(char const* text) { return text == nullptr ? 0 : NumberText(text); }

int VF_String::IsNumber(VF_String const& text) { return text.IsNull() ? 0 : NumberText(text.GetBuffer()); }

VF_String VF_String::LongToString(long const& value, unsigned int width)
{
    if (width == 0)
        return Printed("%ld", value);
    if (width > INT_MAX)
        return VF_String();
    return Printed("%*ld", static_cast<int>(width), value);
}

bool VF_String::ShortestDecimal(double value, char* out, std::size_t size)
{
    if (out == nullptr || size == 0)
        return false;
    out[0] = 0;
    if (size == 1)
        return false;
    char* const last = out + size - 1;
    auto r = std::to_chars(out, last, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        r = std::to_chars(out, last, value);
    if (r.ec != std::errc()) {
        out[0] = 0;
        return false;
    }
    *r.ptr = 0;
    return true;
}

VF_String VF_String::ExactDecimal(double value)
{
    // Every double's shortest text fits: at most 24 characters ("-2.2250738585072014e-308").
    char text[32];
    ShortestDecimal(value, text, sizeof text);
    return Printed("%s", text);
}

// Without chosen decimals a number is shown in its general form, six
// significant digits ("%g"): what a dialog or a report shows a reader.
// Texts that must read back as the same value (records, settings) are
// written with ShortestDecimal instead.
VF_String VF_String::DoubleToString(double value, unsigned int width, unsigned int decimals)
{
    if (width > INT_MAX || decimals > INT_MAX)
        return VF_String();
    const int w = static_cast<int>(width);
    const int d = static_cast<int>(decimals);
    if (decimals == 0)
        return width == 0 ? Printed("%g", value) : Printed("%*g", w, value);
    return width == 0 ? Printed("%.*f", d, value) : Printed("%*.*f", w, d, value);
}

VF_String VF_String::DoubleToString(double value, int decimals)
{
    if (decimals < 0)
        return Printed("%g", value);
    return Printed("%.*f", decimals, value);
}

VF_String VF_String::Format(char const* format, ...)
{
    VF_String result;
    if (format == nullptr)
        return result;
    // Report lines are cut at 2047 bytes, on a whole character.
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char text[2048];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return result;
    }
    if (static_cast<std::size_t>(n) < sizeof text) {
        va_end(again);
        result.Set(text, 0, EncPlatform);
        return result;
    }
    std::vector<char> full(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(full.data(), full.size(), format, again);
    va_end(again);
    CHTruncate(full.data(), text, sizeof text);
    result.Set(text, 0, EncPlatform);
    return result;
}
