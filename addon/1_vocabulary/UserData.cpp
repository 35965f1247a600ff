#include "addon/1_vocabulary/UserData.hpp"

#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "framework/core/VF_StringEncoding.hpp"
#include "host/gsroot/Guid.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/TextEncoding.hpp"
#include "host/gsroot/UniString.hpp"
#include "host/types/ApiBase.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>

namespace {

struct Field {
    std::size_t offset;
    std::size_t size;
};

// Current form (750 bytes).
constexpr Field kLevel{1, 26};
constexpr Field kName{27, 26};
constexpr Field kTerrainId{53, 50};
constexpr Field kContourLine{103, 50};
constexpr Field kPaintId{153, 50};
constexpr Field kResult{203, 50};
constexpr Field kFill{253, 50};
constexpr Field kCut{303, 50};
constexpr Field kAttachTerrain{353, 50};
constexpr Field kObject{403, 50};
constexpr Field kRailway{453, 50};
constexpr Field kComment{603, 50};
constexpr Field kOffsetX{653, 20};
constexpr Field kOffsetY{673, 20};
constexpr Field kTerrainLevel{693, 20};
// Unlinking empties every text field by its first byte, the reserved tail included.
constexpr std::size_t kFieldStarts[] = {1, 27, 53, 103, 153, 203, 253, 303, 353, 403, 453, 603, 653, 673, 693, 713};

// Old form (54 bytes): byte 1 is zero.
constexpr Field kOldLevel{2, 26};
constexpr Field kOldText{28, 26};

constexpr char kCodes[] = {0,   '1', '2', '3', '5', '4', 'C', 'D', '6', '7', '8', 'B', '9',
                           'E', 'F', 'G', 'H', 0,   'I', 'M', 'N', 'O', 'P', 'R', 'S'};

bool HasRecord(Entities kind) { return kind >= kFirstEntity && kind <= kLastEntity && kind != EntNoKind; }

// The text fields of each kind's current record, in writing order: where a
// field lies, the member written there and the member it is read back into.
// They are the same member except for the ditch, whose own identifier is
// written to the object field and read back as the object identifier.
struct TextField {
    Field field;
    VF_String UserData::*written;
    VF_String UserData::*read;
};
constexpr TextField Text(Field f, VF_String UserData::*m) { return {f, m, m}; }

constexpr TextField kContourLineFields[] = {Text(kContourLine, &UserData::contourLineID),
                                            Text(kAttachTerrain, &UserData::attachTerrainID)};
constexpr TextField kBandFields[] = {Text(kResult, &UserData::resultID), Text(kFill, &UserData::fillID),
                                     Text(kCut, &UserData::cutID), Text(kAttachTerrain, &UserData::attachTerrainID)};
constexpr TextField kRoadFields[] = {Text(kResult, &UserData::resultID), Text(kFill, &UserData::fillID),
                                     Text(kCut, &UserData::cutID), Text(kAttachTerrain, &UserData::attachTerrainID),
                                     Text(kObject, &UserData::objectID)};
constexpr TextField kRailwayFields[] = {Text(kResult, &UserData::resultID), Text(kFill, &UserData::fillID),
                                        Text(kCut, &UserData::cutID), Text(kAttachTerrain, &UserData::attachTerrainID),
                                        Text(kRailway, &UserData::railwayID)};
constexpr TextField kPaintFields[] = {Text(kPaintId, &UserData::paintID), Text(kAttachTerrain, &UserData::attachTerrainID)};
constexpr TextField kAttachedFields[] = {Text(kAttachTerrain, &UserData::attachTerrainID)};
constexpr TextField kSectionFields[] = {Text(kObject, &UserData::objectID)};
constexpr TextField kDitchFields[] = {Text(kResult, &UserData::resultID), Text(kCut, &UserData::cutID),
                                      Text(kAttachTerrain, &UserData::attachTerrainID),
                                      {kObject, &UserData::ditchID, &UserData::objectID}};
constexpr TextField kCurbFields[] = {Text(kResult, &UserData::curbID), Text(kAttachTerrain, &UserData::attachTerrainID)};

// Points and terrains have their own writers and readers; break lines,
// outlines and point markers hold the code alone. Level markers and slope
// maps name the terrain they follow.
std::span<const TextField> TextFields(Entities kind)
{
    switch (kind) {
    case EntContourLine: return kContourLineFields;
    case EntRoad: return kRoadFields;
    case EntRailway: return kRailwayFields;
    case EntDigging:
    case EntSideWalk:
    case EntBand19: return kBandFields;
    case EntPaint: return kPaintFields;
    case EntBuilding:
    case EntWall:
    case EntBasin:
    case EntObstacle:
    case EntBridge:
    case EntGradient:
    case EntLevelMarker:
    case EntSlopeRange: return kAttachedFields;
    case EntSection: return kSectionFields;
    case EntDitch: return kDitchFields;
    case EntCurb: return kCurbFields;
    default: return {};
    }
}

// The bytes of a field that lie inside the record, up to its first zero: a
// record from a project file may be short, long or unterminated.
std::size_t FieldLength(char const* bytes, std::size_t size, Field f)
{
    if (bytes == nullptr || f.offset >= size)
        return 0;
    const std::size_t avail = std::min(f.size, size - f.offset);
    const void* zero = std::memchr(bytes + f.offset, 0, avail);
    return zero != nullptr ? static_cast<std::size_t>(static_cast<char const*>(zero) - (bytes + f.offset)) : avail;
}

bool AsciiKept();
bool PlainAscii(std::string_view s);

VF_String ReadText(char const* bytes, std::size_t size, Field f)
{
    const std::size_t n = FieldLength(bytes, size, f);
    if (n == 0)
        return VF_String();
    // Plain ASCII (codes and numbers, mostly) becomes its units straight away.
    char const* text = bytes + f.offset;
    unsigned short units[64];
    if (n <= sizeof units / sizeof units[0] && AsciiKept() && PlainAscii(std::string_view(text, n))) {
        for (std::size_t i = 0; i < n; ++i)
            units[i] = static_cast<unsigned char>(text[i]);
        return VF_String(units, static_cast<unsigned int>(n));
    }
    return VF_String(text, static_cast<unsigned int>(n), VF_String::EncPlatform);
}

// How a field's text reads as a number: a plain decimal (an optional minus,
// digits, and optionally a point and more digits, nothing else) short
// enough to read at once, one of up to 19 significant digits that reads
// exactly by integer division, another plain decimal, or anything else.
enum class Decimal { Short, Long, Plain, Other };

// The text's shape first, then its digits. A plain decimal of at most 15 significant digits
// and 22 after the point is Short, its value in `value`: its digits and the
// power of ten are both exact doubles, so one division rounds as the full
// conversion does. One of at most 19 significant digits and 19 after the
// point is Long: its digits (exact in 64 bits) in `digits`, its count after
// the point in `after`, its sign in `negative`.
Decimal ReadDecimal(char const* text, std::size_t n, double& value, std::uint64_t& digits, int& after,
                    bool& negative)
{
    static constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    negative = text[0] == '-';
    // Digits, then optionally a point and digits to the end, taken as they
    // are read: leading zeros add nothing, and the value is of use only when
    // there are at most 19 significant digits, which fit 64 bits.
    digits = 0;
    auto digitsFrom = [&](std::size_t i) {
        for (; i < n; ++i) {
            const unsigned d = static_cast<unsigned char>(text[i]) - unsigned{'0'};
            if (d > 9)
                break;
            digits = digits * 10 + d;
        }
        return i;
    };
    const std::size_t intStart = negative ? 1 : 0;
    const std::size_t intEnd = digitsFrom(intStart);
    if (intEnd == intStart)
        return Decimal::Other;
    std::size_t fracStart = intEnd, fracEnd = intEnd;
    if (intEnd < n) {
        if (text[intEnd] != '.' || intEnd + 1 == n)
            return Decimal::Other;
        fracStart = intEnd + 1;
        fracEnd = digitsFrom(fracStart);
        if (fracEnd != n)
            return Decimal::Other;
    }
    after = static_cast<int>(fracEnd - fracStart);
    std::size_t significant = (intEnd - intStart) + (fracEnd - fracStart);
    if (significant > 15) {
        // Leading zeros are no significant digits: counted from the first
        // digit that is not zero, across the point.
        std::size_t first = intStart;
        while (first < intEnd && text[first] == '0')
            ++first;
        if (first == intEnd) {
            first = fracStart;
            while (first < fracEnd && text[first] == '0')
                ++first;
        }
        significant = first < intEnd ? (intEnd - first) + (fracEnd - fracStart) : fracEnd - first;
        if (significant > 19)
            return Decimal::Plain;
    }
    if (significant <= 15 && after <= 22) {
        const double v = static_cast<double>(digits) / kPow10[after];
        value = negative ? -v : v;
        return Decimal::Short;
    }
    return significant <= 19 && after <= 19 ? Decimal::Long : Decimal::Plain;
}

// digits / 10^after, correctly rounded (to nearest, ties to even), as the
// general reader gives it: the quotient is taken in integers to 55 or 56
// bits with its remainder, so the rounding to 53 bits sees every bit below.
// `digits` is not zero and has at most 19 decimal digits, `after` <= 19:
// the numerator (digits shifted by at most 118 bits, 55 + 64 bits wide) and
// the divisor (10^19 shifted by at most 8) fit 128 bits, and the value is a
// normal double far from the ends of the range.
double ExactQuotient(std::uint64_t digits, int after)
{
    __extension__ typedef unsigned __int128 U128;
    static constexpr std::uint64_t kPow10[20] = {1ull,
                                                 10ull,
                                                 100ull,
                                                 1000ull,
                                                 10000ull,
                                                 100000ull,
                                                 1000000ull,
                                                 10000000ull,
                                                 100000000ull,
                                                 1000000000ull,
                                                 10000000000ull,
                                                 100000000000ull,
                                                 1000000000000ull,
                                                 10000000000000ull,
                                                 100000000000000ull,
                                                 1000000000000000ull,
                                                 10000000000000000ull,
                                                 100000000000000000ull,
                                                 1000000000000000000ull,
                                                 10000000000000000000ull};
    const std::uint64_t divisor = kPow10[after];
    const int digitBits = 64 - __builtin_clzll(digits);
    const int divisorBits = 64 - __builtin_clzll(divisor);
    // The quotient of digits * 2^shift by the divisor lies in [2^54, 2^56).
    const int shift = 55 - digitBits + divisorBits;
    const U128 num = shift >= 0 ? static_cast<U128>(digits) << shift : static_cast<U128>(digits);
    const U128 den = shift >= 0 ? static_cast<U128>(divisor) : static_cast<U128>(divisor) << -shift;
    const U128 quotient = num / den;
    const bool sticky = num % den != 0;
    const auto q = static_cast<std::uint64_t>(quotient);
    const int extra = (64 - __builtin_clzll(q)) - 53;  // 2 or 3 bits below the 53
    std::uint64_t mantissa = q >> extra;
    const std::uint64_t below = q & ((std::uint64_t{1} << extra) - 1), half = std::uint64_t{1} << (extra - 1);
    if (below > half || (below == half && (sticky || (mantissa & 1) != 0)))
        ++mantissa;  // 2^53 at most: still exact
    // value = mantissa * 2^(extra - shift), the power of two exact.
    const int exponent = extra - shift;
    const std::uint64_t powBits = static_cast<std::uint64_t>(1023 + exponent) << 52;
    double pow2;
    std::memcpy(&pow2, &powBits, sizeof pow2);
    return static_cast<double>(mantissa) * pow2;
}

double ReadNumber(char const* bytes, std::size_t size, Field f)
{
    char text[32] = {};
    const std::size_t n = std::min(FieldLength(bytes, size, f), sizeof text - 1);
    // The texts this add-on writes are mostly plain decimals (levels by the
    // hundred thousand): read straight from the record, the correctly
    // rounded value the general reader gives too; a short one (a surveyed
    // level of a few decimals) by one division, a long one (the shortest
    // text of any level, up to 17 digits) by one integer division. Anything
    // else goes the general way, from a terminated copy.
    double value = 0;
    std::uint64_t digits = 0;
    int after = 0;
    bool negative = false;
    const Decimal form = n > 0 ? ReadDecimal(bytes + f.offset, n, value, digits, after, negative) : Decimal::Other;
    if (form == Decimal::Short)
        return value;
    if (form == Decimal::Long) {
        const double v = ExactQuotient(digits, after);
        return negative ? -v : v;
    }
    if (form == Decimal::Plain) {
        const auto [end, error] = std::from_chars(bytes + f.offset, bytes + f.offset + n, value);
        if (error == std::errc() && end == bytes + f.offset + n)
            return value;
    }
    if (n > 0)
        std::memcpy(text, bytes + f.offset, n);
    return VF_String::ToDouble(text);
}

void WriteBytes(char* record, Field f, char const* text)
{
    CHTruncate(text != nullptr ? text : "", record + f.offset, f.size);
}

void WriteText(char* record, Field f, VF_String const& text)
{
    if (text.IsEmpty())
        return;
    const VF_CString c = text.ToCStr(VF_String::EncPlatform);
    WriteBytes(record, f, c.Get());
}

bool FewDecimals(double value, char* out, std::size_t fieldSize);
bool ShortestFixed(double value, char* out, std::size_t fieldSize);

void WriteNumber(char* record, Field f, double value)
{
    // A level of a few decimals, or of full precision in plain digits, fits
    // the field with its end: written there once, as the general way below
    // would copy it.
    const std::size_t size = std::min<std::size_t>(f.size, 32);
    if (FewDecimals(value, record + f.offset, size) || ShortestFixed(value, record + f.offset, size))
        return;
    char text[32] = {};
    UserData::FormatNumber(value, text, std::min(f.size, sizeof text));
    // The text is ASCII and fits the field with its end: nothing to cut, so
    // it is copied as it is (a text that did not fit would be cut the usual way).
    const std::size_t n = std::strlen(text);
    if (n < f.size)
        std::memcpy(record + f.offset, text, n + 1);
    else
        WriteBytes(record, f, text);
}

// Whether a plain ASCII text in the application's encoding needs no conversion.
bool AsciiKept() { return VF_AsciiCompatible(OS::ApplicationEncoding()); }

// Bytes 1 to 127 only: one character each, and no zero that would end the text.
bool PlainAscii(std::string_view s)
{
    for (const char c : s)
        if (c <= 0)  // zero, or a byte above 127 where char is signed
            return false;
    return true;
}

// A plain ASCII text into a zeroed field: cut to fit its terminator, as a
// converted text would be (no character to split).
void WriteAscii(char* record, Field f, std::string_view text)
{
    if (!text.empty())
        std::memcpy(record + f.offset, text.data(), std::min(text.size(), f.size - 1));
}

VF_String PlatformText(std::string_view bytes)
{
    return bytes.empty() ? VF_String()
                         : VF_String(bytes.data(), static_cast<unsigned int>(bytes.size()), VF_String::EncPlatform);
}

std::string DecimalLow32(std::uint64_t value)
{
    return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFFu)));
}

VF_String AfterUnderscore(VF_String const& text)
{
    const int at = text.IndexOf('_');
    return at < 0 ? text : text.Substring(static_cast<unsigned int>(at) + 1);
}

GSHandle CopyToHandle(char const* bytes, std::size_t size)
{
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(size), ALLCLEAR, 0);
    if (h != nullptr && size > 0)
        std::memcpy(*h, bytes, size);
    return h;
}

// Reads the element's record: its bytes and size; false when the host has none.
GSErrCode ReadHostRecordCode(API_Elem_Head const& head, API_UserData& record)
{
    std::memset(&record, 0, sizeof record);
    const GSErrCode err = ACAPI_Element_GetUserData(&head, &record);
    if (err != NoError) {
        if (record.dataHdl != nullptr)
            BMKillHandle(record.dataHdl);
        record.dataHdl = nullptr;
    }
    return err;
}

bool ReadHostRecord(API_Elem_Head const& head, API_UserData& record)
{
    return ReadHostRecordCode(head, record) == NoError;
}

std::size_t RecordSize(API_UserData const& record)
{
    return record.dataHdl == nullptr ? 0 : static_cast<std::size_t>(std::max<GSSize>(0, BMGetHandleSize(record.dataHdl)));
}

char const* RecordBytes(API_UserData const& record) { return record.dataHdl == nullptr ? nullptr : *record.dataHdl; }

}  // namespace

VF_String GuidText(API_Guid const& guid)
{
    char text[37] = {};
    APIGuid2GSGuid(guid).ConvertToString(text);
    return VF_String(text, VF_String::EncPlatform);
}

UserData::UserData() { Reset(); }

UserData::~UserData() = default;

namespace {

// Most members are null already when a record is read: only the others are emptied.
void ToNull(VF_String& s)
{
    if (!s.IsNull())
        s.SetToNullString();
}

}  // namespace

void UserData::Reset()
{
    for (VF_String UserData::*m : {&UserData::name, &UserData::comment, &UserData::terrainID, &UserData::contourLineID,
                                   &UserData::paintID, &UserData::resultID, &UserData::fillID, &UserData::cutID,
                                   &UserData::attachTerrainID, &UserData::objectID, &UserData::railwayID,
                                   &UserData::curbID, &UserData::ditchID})
        ToNull(this->*m);
    number = 0;
    level = 0;
    composeName = false;
    terrainGuid = APINULLGuid;
    terrainStamp = 0;
    offsetX = 0;
    offsetY = 0;
    terrainLevel = 0;
}

bool UserData::IsKind(Entities kind, API_UserData const& record)
{
    return HasRecord(kind) && RecordSize(record) > 0 && RecordBytes(record)[0] == kCodes[kind];
}

bool UserData::ReadPointLevel(API_UserData const& record, double& level)
{
    char const* bytes = RecordBytes(record);
    if (bytes == nullptr)
        return false;
    const std::size_t size = RecordSize(record);
    if (size == 0 || bytes[0] != kCodes[EntPoint])
        return false;
    level = ReadNumber(bytes, size, kLevel);
    return true;
}

char UserData::CodeChar(Entities kind) { return HasRecord(kind) ? kCodes[kind] : 0; }

namespace {

// The integer nearest to x as the rounding mode has it, for |x| below 2^52:
// the sum's last place is the units, so the addition rounds and the
// subtraction is exact. What nearbyint gives (but a zero's sign), without a
// call into the library for every digit a level is tried with.
double NearestInteger(double x)
{
    constexpr double kTwo52 = 4503599627370496.0;
    return x >= 0 ? (x + kTwo52) - kTwo52 : (x - kTwo52) + kTwo52;
}

// The eight decimal digits of n below 10^8 (zeros in front) as eight bytes,
// the first digit first: the halves of four digits, their halves of two and
// those of one are split in the lanes of one 64-bit word, each quotient by a
// product exact for its range (10486 / 2^20 for 100 below 10^4, 103 / 2^10
// for 10 below 100).
void EightDigits(char* at, std::uint32_t n)
{
    const std::uint64_t halves = (n / 10000) | (static_cast<std::uint64_t>(n % 10000) << 32);
    const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Full;
    const std::uint64_t pairs = hundreds | ((halves - 100 * hundreds) << 16);
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
    const std::uint64_t digits = tens | ((pairs - 10 * tens) << 8);
    const std::uint64_t text = digits + 0x3030303030303030ull;
    std::memcpy(at, &text, sizeof text);
}

// The four decimal digits of n below 10^4 (zeros in front) as four bytes,
// the first digit first, the same way as EightDigits.
std::uint32_t FourDigits(std::uint32_t n)
{
    const std::uint32_t hundreds = (n * 5243) >> 19;  // n / 100 below 43699
    const std::uint32_t pairs = hundreds | ((n - 100 * hundreds) << 16);
    const std::uint32_t tens = ((pairs * 103) >> 10) & 0x000F000Fu;
    return (tens | ((pairs - 10 * tens) << 8)) + 0x30303030u;
}

constexpr std::uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
                                   10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000,
                                   1000000000000000, 10000000000000000, 100000000000000000, 1000000000000000000,
                                   10000000000000000000u};

// The text of a number of a whole part and `decimals` decimals (at most 19,
// their integer `part`): the sign, the whole part (a zero at least), the
// point and the decimals, written in place with its end when that fits
// `fieldSize`. False otherwise, and nothing is written. The text is put
// together around its point in blocks of four or eight digits, then copied
// out in a few moves of fixed size.
bool PutFixed(std::uint32_t whole, std::uint64_t part, int decimals, bool negative, char* out, std::size_t fieldSize)
{
    int wholeDigits = 1;
    while (wholeDigits < 10 && whole >= kTens[wholeDigits])
        ++wholeDigits;
    const std::size_t length = (negative ? 1u : 0u) + static_cast<std::size_t>(wholeDigits) +
                               (decimals > 0 ? 1u + static_cast<std::size_t>(decimals) : 0u);
    if (length + 1 > fieldSize)
        return false;
    char text[64];
    char* const point = text + 32;
    // The decimals first, then the point and the whole part: the blocks in
    // front of each may cover the places of what is written after them.
    if (decimals > 0) {
        if (decimals <= 4) {
            const std::uint32_t four = FourDigits(static_cast<std::uint32_t>(part));
            std::memcpy(point + 1 + decimals - 4, &four, sizeof four);
        } else {
            for (char* end = point + 1 + decimals; end > point + 1; end -= 8) {
                EightDigits(end - 8, static_cast<std::uint32_t>(part % 100000000));
                part /= 100000000;
            }
        }
        *point = '.';
    }
    if (whole < 10000) {
        const std::uint32_t four = FourDigits(whole);
        std::memcpy(point - 4, &four, sizeof four);
    } else {
        EightDigits(point - 8, whole % 100000000);
        if (wholeDigits > 8)
            EightDigits(point - 16, whole / 100000000);
    }
    char* p = point - wholeDigits;
    if (negative)
        *--p = '-';
    // At most 31 bytes: two moves of 16, 8, 4 or 2 that overlap, or one byte.
    const auto moves = [&](auto block) {
        constexpr std::size_t n = sizeof block;
        std::memcpy(&block, p, n);
        std::memcpy(out, &block, n);
        std::memcpy(&block, p + length - n, n);
        std::memcpy(out + length - n, &block, n);
    };
    struct Sixteen {
        std::uint64_t a, b;
    };
    if (length >= 16)
        moves(Sixteen{});
    else if (length >= 8)
        moves(std::uint64_t{});
    else if (length >= 4)
        moves(std::uint32_t{});
    else if (length >= 2)
        moves(std::uint16_t{});
    else
        out[0] = p[0];
    out[length] = 0;
    return true;
}

// A value with at most four decimals and below 1e9 (the levels of files
// written with a few decimals): its text from the integer of its last
// decimal place, without the general shortest-text search. The text is the
// one that search finds: the fewest decimals whose integer divided back
// gives the value exactly, at most 13 significant digits, and two decimal
// texts of 15 digits or fewer never read as the same double. False for
// any other value (and for zero, whose sign the search keeps); nothing is
// written then.
//
// One product tells them all: below 1e13 the product by 10^4 is within a
// hundredth of the exact one, so a value that k decimals give back exactly
// has 10^(4-k) times their integer as its integer of four decimals, which
// gives it back too; and one that four decimals give back with an integer
// ending in a zero is given back by one decimal fewer. The fewest decimals
// are then the four less the integer's zeros at its end.
bool FewDecimals(double value, char* out, std::size_t fieldSize)
{
    if (!(std::fabs(value) < 1e9) || value == 0)
        return false;
    const double scaled = NearestInteger(value * 10000);
    if (scaled / 10000 != value)
        return false;
    const auto units = static_cast<std::uint64_t>(std::fabs(scaled));
    auto part = static_cast<std::uint32_t>(units % 10000);
    int decimals = part == 0 ? 0 : 4;
    while (decimals > 0 && part % 10 == 0) {
        part /= 10;
        --decimals;
    }
    return PutFixed(static_cast<std::uint32_t>(units / 10000), part, decimals, value < 0, out, fieldSize);
}

// The fewest decimals d with 10^d above 2^k: enough for every value of k
// binary places, since two neighbouring doubles then lie more than one
// step of the last decimal apart.
constexpr int EnoughDecimals(int k) { return ((k * 78913) >> 18) + 1; }
constexpr bool EnoughDecimalsHolds()
{
    for (int k = 23; k <= 60; ++k) {
        const int d = EnoughDecimals(k);
        std::uint64_t ten = 1;
        for (int i = 0; i < d - 1; ++i)
            ten *= 10;
        // 10^(d-1) < 2^k < 10^d
        if (!(ten < (std::uint64_t{1} << k) && (d >= 20 || ten * 10 > (std::uint64_t{1} << k))))
            return false;
    }
    return true;
}
static_assert(EnoughDecimalsHolds());

// The shortest text that reads back as the value, in plain digits: what
// std::to_chars writes in its fixed form, found with integers alone for
// values from 2^-8 to below 2^30 (levels and offsets of full precision, as
// a shapefile's come). The value is m / 2^k exactly; a text of d decimals
// with integer q reads back as it when q / 10^d lies within half a step of
// m on either side (the half-way ends included when m is even, as reading
// rounds to even), that is when 2 |m 10^d - q 2^k| <= 10^d. The nearest q
// of d decimals is the best of them, and a text of d decimals that reads
// back makes one of d + 1; so the fewest decimals are found by going down
// from enough of them while the nearest q still reads back, and that q is
// the closest text of those decimals (a tie goes to the even one, as the
// library rounds it). A mantissa that is a power of two has a narrower
// step below than above: left to the library, as is every value outside
// the range. False then, and nothing is written.
bool ShortestFixed(double value, char* out, std::size_t fieldSize)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int k = 1075 - static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (k < 23 || k > 60 || fraction == 0)
        return false;
    const std::uint64_t m = fraction | (std::uint64_t{1} << 52);
    const std::uint64_t one = std::uint64_t{1} << k;
    const std::uint64_t half = one >> 1;
    const bool even = (m & 1) == 0;
    // The nearest integer of d decimals, and whether it reads back. It is
    // below 10 x 2^53, the product below 2^117.
    const auto nearest = [&](int d, std::uint64_t& q) {
        const unsigned __int128 product = static_cast<unsigned __int128>(m) * kTens[d];
        q = static_cast<std::uint64_t>(product >> k);
        const std::uint64_t rest = static_cast<std::uint64_t>(product) & (one - 1);
        std::uint64_t off = rest;
        if (rest > half || (rest == half && (q & 1) != 0)) {
            ++q;
            off = one - rest;
        }
        return even ? 2 * off <= kTens[d] : 2 * off < kTens[d];
    };
    int d = EnoughDecimals(k);
    std::uint64_t q = 0;
    if (!nearest(d, q))
        return false;
    std::uint64_t shorter = 0;
    while (d > 0 && nearest(d - 1, shorter)) {
        q = shorter;
        --d;
    }
    const std::uint64_t whole = q / kTens[d];
    return whole >> 32 == 0 && PutFixed(static_cast<std::uint32_t>(whole), q - whole * kTens[d], d, (bits >> 63) != 0, out, fieldSize);
}

}  // namespace

void UserData::FormatNumber(double value, char* out, std::size_t fieldSize)
{
    if (out == nullptr || fieldSize == 0)
        return;
    out[0] = 0;
    if (FewDecimals(value, out, fieldSize) || ShortestFixed(value, out, fieldSize))
        return;
    // "%g" alone keeps six digits: a survey easting of 6543217.5 would come back
    // as 6543220, and "%.1g" writes a level of 100 as "1e+02". The shortest
    // text that reads back exactly, plain digits where they fit; when nothing
    // exact fits the field, the most digits that fit.
    if (VF_String::ShortestDecimal(value, out, fieldSize))
        return;
    char best[40] = {};
    for (int precision = 1; precision <= 17; ++precision) {
        char text[40];
        const int n = std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (n <= 0 || static_cast<std::size_t>(n) + 1 > fieldSize)
            break;
        std::memcpy(best, text, static_cast<std::size_t>(n) + 1);
        if (VF_String::ToDouble(text) == value)
            break;
    }
    std::memcpy(out, best, std::strlen(best) + 1);
}

void UserData::WriteRecord(Entities kind, char* record) const
{
    if (!HasRecord(kind))
        return;
    record[0] = kCodes[kind];
    switch (kind) {
    case EntPoint: {
        WriteNumber(record, kLevel, level);
        if (composeName) {
            const VF_String prefix = name.GetLength() > 20 ? name.Substring(0, 20) : name;
            const VF_CString c = prefix.ToCStr(VF_String::EncPlatform);
            std::string text = c.Get() != nullptr ? c.Get() : "";
            text += DecimalLow32(static_cast<std::uint64_t>(number)).substr(0, 5);
            WriteBytes(record, kName, text.c_str());
        } else {
            WriteText(record, kName, name);
        }
        WriteText(record, kComment, comment);
        break;
    }
    case EntTerrain: {
        const VF_CString guid = GuidText(terrainGuid).ToCStr(VF_String::EncPlatform);
        std::string text = guid.Get() != nullptr ? std::string(guid.Get()).substr(0, 48) : std::string();
        text += '_';
        // The last three digits of the stamp; a shorter text leaves zero bytes,
        // so the identifier then ends at the underscore.
        const std::string stamp = DecimalLow32(terrainStamp);
        if (stamp.size() >= 3)
            text += stamp.substr(stamp.size() - 3);
        WriteBytes(record, kTerrainId, text.c_str());
        WriteNumber(record, kOffsetX, offsetX);
        WriteNumber(record, kOffsetY, offsetY);
        WriteNumber(record, kTerrainLevel, terrainLevel);
        break;
    }
    default:
        for (const TextField& f : TextFields(kind))
            WriteText(record, f.field, this->*f.written);
        break;
    }
}

void UserData::ClearPointRecord(char* record)
{
    // The code, level and name lie one after the other: two clears of sizes
    // known here, which the compiler writes out as a few wide stores.
    static_assert(kLevel.offset == 1 && kName.offset == kLevel.offset + kLevel.size);
    std::memset(record, 0, kName.offset + kName.size);
    std::memset(record + kComment.offset, 0, kComment.size);
}

void UserData::WritePointRecord(char* record, double level, std::string_view name, bool composeName,
                                std::int64_t number, std::string_view comment)
{
    if (!AsciiKept() || !PlainAscii(name) || !PlainAscii(comment)) {
        UserData data;
        data.name = PlatformText(name);
        data.level = level;
        data.composeName = composeName;
        data.number = number;
        data.comment = PlatformText(comment);
        data.WriteRecord(EntPoint, record);
        return;
    }
    record[0] = kCodes[EntPoint];
    WriteNumber(record, kLevel, level);
    if (composeName) {
        // The prefix's first 20 characters, then the first five of the
        // number's: at most 25, so the text fits the field as it is.
        static_assert(20 + 5 < kName.size);
        char* const text = record + kName.offset;
        const std::size_t prefix = std::min<std::size_t>(name.size(), 20);
        if (prefix > 0)
            std::memcpy(text, name.data(), prefix);
        const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(number)));
        char* const at = text + prefix;
        if (low >= 0 && low < 100000) {
            // An own numbering's numbers (below 100000) written whole: four
            // digits in one word, the zeros in front of a shorter number
            // shifted out of it (zeros land after it, in the zeroed field).
            const auto n = static_cast<std::uint32_t>(low);
            std::uint32_t four = 0;
            if (n >= 10000) {
                *at = static_cast<char>('0' + n / 10000);
                four = FourDigits(n % 10000);
                std::memcpy(at + 1, &four, sizeof four);
            } else {
                const unsigned digits = 1u + (n >= 10) + (n >= 100) + (n >= 1000);
                four = FourDigits(n) >> (8 * (4 - digits));
                std::memcpy(at, &four, sizeof four);
            }
        } else {
            char digits[16];
            const std::size_t n = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, low).ptr - digits);
            std::memcpy(at, digits, std::min<std::size_t>(n, 5));
        }
    } else {
        WriteAscii(record, kName, name);
    }
    WriteAscii(record, kComment, comment);
}

void UserData::ReadFields(Entities kind, char const* bytes, std::size_t size, bool splitName)
{
    switch (kind) {
    case EntPoint: {
        level = ReadNumber(bytes, size, kLevel);
        name = ReadText(bytes, size, kName);
        if (splitName) {
            // Trailing decimal digits are the number, the text before them the prefix.
            unsigned int end = name.GetLength();
            unsigned int start = end;
            while (start > 0 && name.UCharAt(start - 1) >= '0' && name.UCharAt(start - 1) <= '9')
                --start;
            std::int64_t value = 0;
            for (unsigned int i = start; i < end; ++i) {
                const int digit = name.UCharAt(i) - '0';
                value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
            }
            number = value;
            if (start < end)
                name = start == 0 ? VF_String() : name.Substring(0, start);
        }
        comment = ReadText(bytes, size, kComment);
        break;
    }
    case EntTerrain:
        terrainID = ReadText(bytes, size, kTerrainId);
        offsetX = ReadNumber(bytes, size, kOffsetX);
        offsetY = ReadNumber(bytes, size, kOffsetY);
        terrainLevel = ReadNumber(bytes, size, kTerrainLevel);
        break;
    default:
        for (const TextField& f : TextFields(kind))
            this->*f.read = ReadText(bytes, size, f.field);
        break;
    }
}

bool UserData::ReadRecord(Entities kind, char const* bytes, std::size_t size)
{
    Reset();
    if (!HasRecord(kind) || bytes == nullptr || size == 0 || bytes[0] != kCodes[kind])
        return false;
    ReadFields(kind, bytes, size, false);
    return true;
}

void UserData::ReadFromRecord(Entities kind, char const* bytes, std::size_t size)
{
    Reset();
    // The curb is read like every other kind that names its terrain: without
    // its terrain link it would neither follow a moved terrain nor go with a
    // deleted one.
    if (!HasRecord(kind))
        return;
    ReadFields(kind, bytes, size, true);
}

void UserData::WriteOldRecord(Entities kind, char* record)
{
    if (!HasRecord(kind) || kind == EntSection || kind == EntCurb)
        return;
    record[0] = kCodes[kind];
    switch (kind) {
    case EntPoint:
        WriteNumber(record, kOldLevel, level);
        WriteText(record, kOldText, name);
        comment = VF_String();
        break;
    case EntTerrain:
        WriteText(record, kOldText, terrainID);
        offsetX = offsetY = terrainLevel = 0;
        break;
    case EntContourLine: WriteText(record, kOldText, contourLineID); break;
    case EntPaint: WriteText(record, kOldText, paintID); break;
    default: break;
    }
}

bool UserData::ReadOldRecord(Entities kind, char const* bytes, std::size_t size)
{
    Reset();
    if (!HasRecord(kind) || kind == EntSection || kind == EntCurb)
        return false;
    if (bytes == nullptr || size == 0 || bytes[0] != kCodes[kind])
        return false;
    switch (kind) {
    case EntPoint:
        level = ReadNumber(bytes, size, kOldLevel);
        name = ReadText(bytes, size, kOldText);
        break;
    case EntTerrain: terrainID = ReadText(bytes, size, kOldText); break;
    case EntContourLine: contourLineID = ReadText(bytes, size, kOldText); break;
    case EntPaint: paintID = ReadText(bytes, size, kOldText); break;
    default: break;
    }
    return true;
}

// --- host side ---

bool UserData::Store(API_Elem_Head const& head, char const* bytes, std::size_t size, std::int16_t version)
{
    API_UserData record;
    std::memset(&record, 0, sizeof record);
    record.dataVersion = version;
    record.platformSign = kPlatformSign;
    record.flags = 0;
    record.dataHdl = CopyToHandle(bytes, size);
    if (record.dataHdl == nullptr)
        return false;
    const GSErrCode err = ACAPI_Element_SetUserData(&head, &record);
    BMKillHandle(record.dataHdl);
    return err == NoError;
}

bool UserData::LinkEntity(Entities kind, API_Elem_Head& head)
{
    char record[kSize] = {};
    WriteRecord(kind, record);
    PlanSwitch plan(true);
    if (!plan.Ok() || !Store(head, record, kSize, kVersion))
        return false;
    // The batch that tells of a part the add-on made then knows its record
    // without reading it back (an import notes its points and lines itself).
    if (gIsCreating && head.typeID == API_ElemType_Object)
        gIsCreating.Wrote(head.guid, kind);
    return true;
}

bool UserData::LinkEntities(Entities kind, API_Element& cut, API_Element& fill, API_Element& result,
                            API_Element& terrain, VF_String const& id, bool deleteFirst)
{
    (void)deleteFirst;
    Reset();
    resultID = GuidText(result.header.guid);
    fillID = GuidText(fill.header.guid);
    cutID = GuidText(cut.header.guid);
    attachTerrainID = GuidText(terrain.header.guid);
    objectID = id;
    return LinkEntity(kind, cut.header) && LinkEntity(kind, fill.header) && LinkEntity(kind, result.header);
}

bool UserData::LinkEntities(Entities kind, API_Element& cut, API_Element& fill, API_Element& result,
                            API_Element& terrain, bool deleteFirst)
{
    return LinkEntities(kind, cut, fill, result, terrain, VF_String(), deleteFirst);
}

bool UserData::LinkCurbEntities(Entities kind, API_Element& curb, API_Element& terrain, VF_String const& id,
                                bool deleteFirst)
{
    (void)deleteFirst;
    Reset();
    resultID = GuidText(curb.header.guid);
    attachTerrainID = GuidText(terrain.header.guid);
    curbID = id;
    return LinkEntity(kind, curb.header);
}

bool UserData::LinkDitchEntities(Entities kind, API_Element& cut, API_Element& result, API_Element& terrain,
                                 VF_String const& id, bool deleteFirst)
{
    (void)deleteFirst;
    Reset();
    resultID = GuidText(result.header.guid);
    cutID = GuidText(cut.header.guid);
    attachTerrainID = GuidText(terrain.header.guid);
    ditchID = id;
    return LinkEntity(kind, cut.header) && LinkEntity(kind, result.header);
}

bool UserData::LinkEntityNew(Entities kind, API_Element& element)
{
    if (kind != EntPoint && kind != EntTerrain)
        return LinkEntity(kind, element.header);
    // Survey points and terrains keep the texts as read: the name is not
    // composed again and the terrain identifier is not rebuilt from a GUID.
    char record[kSize] = {};
    record[0] = kCodes[kind];
    if (kind == EntPoint) {
        WriteNumber(record, kLevel, level);
        WriteText(record, kName, name);
        WriteText(record, kComment, comment);
    } else {
        WriteText(record, kTerrainId, terrainID);
        WriteNumber(record, kOffsetX, offsetX);
        WriteNumber(record, kOffsetY, offsetY);
        WriteNumber(record, kTerrainLevel, terrainLevel);
    }
    return Store(element.header, record, kSize, kVersion);
}

bool UserData::LinkEntityOld(Entities kind, API_Element& element)
{
    char record[kOldSize] = {};
    WriteOldRecord(kind, record);
    return Store(element.header, record, kOldSize, kOldVersion);
}

bool UserData::UnlinkEntity(API_Elem_Head& head)
{
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    API_UserData record;
    if (!ReadHostRecord(head, record))
        return false;
    // An old 54-byte record is unlinked within its own length.
    const std::size_t size = RecordSize(record);
    char* bytes = record.dataHdl != nullptr ? *record.dataHdl : nullptr;
    if (size > 0)
        bytes[0] = '0';
    for (std::size_t start : kFieldStarts)
        if (start < size)
            bytes[start] = 0;
    const GSErrCode err = ACAPI_Element_SetUserData(&head, &record);
    if (record.dataHdl != nullptr)
        BMKillHandle(record.dataHdl);
    return err == NoError;
}

bool UserData::DetachEntity(Entities kind, API_Element& element)
{
    Reset();
    const VF_String null = GuidText(APINULLGuid);
    resultID = null;
    fillID = null;
    cutID = null;
    attachTerrainID = null;
    return LinkEntity(kind, element.header);
}

bool UserData::IsEntity(Entities kind, API_UserData const& record)
{
    return ReadRecord(kind, RecordBytes(record), RecordSize(record));
}

bool UserData::IsEntity(Entities kind, API_Elem_Head const& head, bool planFrom3D)
{
    return ReadEntity(kind, head, planFrom3D) == EntityRead::Yes;
}

UserData::EntityRead UserData::ReadEntity(Entities kind, API_Elem_Head const& head, bool planFrom3D)
{
    Reset();
    API_UserData record;
    {
        PlanSwitch plan(planFrom3D);
        if (!plan.Ok())
            return EntityRead::Unread;
        const GSErrCode err = ReadHostRecordCode(head, record);
        if (err == APIERR_NOUSERDATA)
            return EntityRead::No;
        if (err != NoError)
            return EntityRead::Unread;
    }
    const bool found = IsEntity(kind, record);
    BMKillHandle(record.dataHdl);
    return found ? EntityRead::Yes : EntityRead::No;
}

bool UserData::FromEntity(Entities kind, API_Elem_Head const& head, bool planFrom3D)
{
    Reset();
    API_UserData record;
    {
        PlanSwitch plan(planFrom3D);
        if (!plan.Ok() || !ReadHostRecord(head, record))
            return false;
    }
    ReadFromRecord(kind, RecordBytes(record), RecordSize(record));
    BMKillHandle(record.dataHdl);
    return true;
}

bool UserData::IsEntityNew(Entities kind, API_Element const& element)
{
    Reset();
    API_UserData record;
    if (!ReadHostRecord(element.header, record))
        return false;
    const bool found = IsEntity(kind, record);
    BMKillHandle(record.dataHdl);
    return found;
}

bool UserData::IsEntityOld(Entities kind, API_Element const& element)
{
    Reset();
    API_UserData record;
    if (!ReadHostRecord(element.header, record))
        return false;
    const bool found = ReadOldRecord(kind, RecordBytes(record), RecordSize(record));
    BMKillHandle(record.dataHdl);
    return found;
}

VF_String UserData::GetTerrainIDID() const
{
    const int at = terrainID.IndexOf('_');
    return at < 0 ? terrainID : terrainID.Substring(0, static_cast<unsigned int>(at));
}

VF_String UserData::GetTerrainIDTime() const { return AfterUnderscore(terrainID); }

VF_String UserData::GetTerrainIDNoSep() const
{
    const int at = terrainID.IndexOf('_');
    return at < 0 ? terrainID : GetTerrainIDID() + AfterUnderscore(terrainID);
}

VF_String UserData::GetContourLineIDTime() const { return AfterUnderscore(contourLineID); }

VF_String UserData::GetPaintIDTime() const { return AfterUnderscore(paintID); }
