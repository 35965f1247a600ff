#include "addon/3_import/asc/ASCGrid.hpp"

#include "addon/3_import/base/Decimal.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <bit>
#include <cmath>
#include <cstring>

namespace ASCFile {

namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\0'; }

// The bytes between fields: the blanks and ';', one look-up a byte.
constexpr std::array<bool, 256> kSeparates = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] = IsBlank(static_cast<char>(c)) || c == ';';
    return t;
}();

bool Separates(char c) { return kSeparates[static_cast<unsigned char>(c)]; }

// A number of at most 64 characters, nothing else in the field, finite.
bool ParseReal(std::string_view field, double& value)
{
    if (field.empty() || field.size() > 64)
        return false;
    const char* first = field.data();
    const char* last = field.data() + field.size();
    if (*first == '+')
        ++first;
    auto [ptr, ec] = ImportNumbers::ReadDecimal(first, last, value);
    return ec == std::errc() && ptr == last && std::isfinite(value);
}

// The field at `p` (no separator) when a number fills it: what ParseReal
// reads, the field not looked for first. The number read ends at a
// separator or the line's end within the field's 64 bytes; then `p` moves
// there. False leaves `p` for ParseReal to judge the field.
bool QuickReal(const char*& p, const char* end, double& value)
{
    const char* first = p + (*p == '+');
    const char* limit = end - p > 64 ? p + 64 : end;
    const auto [ptr, ec] = ImportNumbers::ReadDecimal(first, limit, value);
    if (ec != std::errc() || (ptr != end && !Separates(*ptr)) || !std::isfinite(value))
        return false;
    p = ptr;
    return true;
}

// How many of the eight bytes of `w` (in memory order) are digits before
// the first one that is not (8: all are). A byte below '0' borrows from the
// next one and a large one carries into it, which changes only bytes after
// the first that is no digit.
inline int LeadingDigits(std::uint64_t w)
{
    const std::uint64_t t = w - 0x3030303030303030ull;
    const std::uint64_t other = ((t + 0x7676767676767676ull) | t) & 0x8080808080808080ull;
    return other == 0 ? 8 : std::countr_zero(other) / 8;
}

// The number of eight digit bytes, the first the highest (zero bytes count
// as leading zeros).
inline std::uint64_t EightDigits(std::uint64_t w)
{
    w = ((w & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
    w = ((w & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    return static_cast<std::uint32_t>(((w & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32);
}

// The first `n` (1 to 7) digits of `w` as a number.
inline std::uint64_t FirstDigits(std::uint64_t w, int n) { return EightDigits(w << (8 * (8 - n))); }

inline constexpr std::uint64_t kTens[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The field at `p` (no separator) when it is what grids hold nearly always:
// an optional '-', digits, an optional '.' and digits, ended by a separator
// or the line's end, at most 19 digits of value up to 2^53 and at most 22
// after the mark. Its value is ReadDecimal's, by the same one division;
// `p` moves to its end. False leaves `p` for QuickReal to judge the field.
// Up to 7 digits before and after the mark are taken eight bytes at a time
// where the file's bytes reach 16 bytes on (`limit` is where they end).
inline bool PlainReal(const char*& p, const char* end, const char* limit, double& value)
{
    const char* q = p;
    const bool negative = *q == '-';
    q += negative;
    std::uint64_t mantissa = 0;
    long scale = 0;
    std::uint64_t w;
    int whole;
    if (limit - q >= 16 && (std::memcpy(&w, q, 8), whole = LeadingDigits(w)) < 8) {
        q += whole;
        if (*q != '.') {
            mantissa = whole == 0 ? 0 : FirstDigits(w, whole);
        } else {
            std::uint64_t f;
            std::memcpy(&f, q + 1, 8);
            const int after = LeadingDigits(f);
            if (after == 8)
                return false;
            if (whole > 0 && after > 0 && whole + after <= 8) {
                // Both runs of digits side by side in one word, read at once.
                mantissa = EightDigits(((w << (8 * (8 - whole))) >> (8 * after)) | (f << (8 * (8 - after))));
            } else {
                mantissa = whole == 0 ? 0 : FirstDigits(w, whole);
                if (after > 0)
                    mantissa = mantissa * kTens[after] + FirstDigits(f, after);
            }
            q += 1 + after;
            scale = after;
        }
        // At most 14 digits: within 2^53 and the table of powers.
        if (whole + scale == 0 || q > end || (q != end && !Separates(*q)))
            return false;
    } else {
        const char* const start = q;
        for (unsigned digit; q != end && (digit = static_cast<unsigned char>(*q - '0')) < 10; ++q)
            mantissa = mantissa * 10 + digit;
        long digits = q - start;
        if (q != end && *q == '.') {
            const char* const after = ++q;
            for (unsigned digit; q != end && (digit = static_cast<unsigned char>(*q - '0')) < 10; ++q)
                mantissa = mantissa * 10 + digit;
            scale = q - after;
            digits += scale;
        }
        if (digits == 0 || digits > 19 || scale > 22 || mantissa > (std::uint64_t{1} << 53) ||
            (q != end && !Separates(*q)))
            return false;
    }
    double v = static_cast<double>(mantissa);
    if (scale != 0)
        v /= ImportNumbers::Detail::kPow10[scale];
    value = negative ? -v : v;
    p = q;
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return true;
}

// Walks the bytes line by line and field by field without copying them.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    long long Line() const { return line_; }
    // The next line's fields' span; false at the end.
    bool NextLine(std::string_view& text)
    {
        if (AtEnd())
            return false;
        ++line_;
        const std::size_t end = std::min(bytes_.find('\n', pos_), bytes_.size());
        text = bytes_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }
    std::size_t Pos() const { return pos_; }
    void Seek(std::size_t pos, long long line) { pos_ = pos; line_ = line; }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    long long line_ = 0;
};

bool NextField(std::string_view& line, std::string_view& field)
{
    std::size_t i = 0;
    while (i < line.size() && Separates(line[i]))
        ++i;
    if (i == line.size())
        return false;
    std::size_t j = i;
    while (j < line.size() && !Separates(line[j]))
        ++j;
    field = line.substr(i, j - i);
    line.remove_prefix(j);
    return true;
}

bool Fail(const std::string& fileName, long long line, const std::string& fault, Grid& grid, std::string& error)
{
    error = fileName + ": " + (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + fault;
    grid = Grid();
    return false;
}

enum Key { kNcols, kNrows, kXll, kYll, kCellSize, kNoData, kKeyCount };

}  // namespace

namespace {

bool Header(Cursor& cursor, const std::string& fileName, Grid& grid, std::string& error)
{
    double values[kKeyCount] = {};
    bool seen[kKeyCount] = {};
    bool xCentre = false;
    bool yCentre = false;

    // Header: every line whose first field starts with a letter.
    std::string_view text;
    for (;;) {
        const std::size_t lineStart = cursor.Pos();
        const long long lineNo = cursor.Line();
        if (!cursor.NextLine(text))
            break;
        std::string_view rest = text;
        std::string_view key;
        if (!NextField(rest, key))
            continue;  // empty lines in the header are harmless
        if (!std::isalpha(static_cast<unsigned char>(key[0]))) {
            cursor.Seek(lineStart, lineNo);
            break;
        }
        int k = -1;
        if (EqualsNoCase(key, "ncols")) k = kNcols;
        else if (EqualsNoCase(key, "nrows")) k = kNrows;
        else if (EqualsNoCase(key, "xllcorner")) k = kXll;
        else if (EqualsNoCase(key, "xllcenter")) { k = kXll; xCentre = true; }
        else if (EqualsNoCase(key, "yllcorner")) k = kYll;
        else if (EqualsNoCase(key, "yllcenter")) { k = kYll; yCentre = true; }
        else if (EqualsNoCase(key, "cellsize")) k = kCellSize;
        else if (EqualsNoCase(key, "nodata_value")) k = kNoData;
        if (k < 0)
            return Fail(fileName, cursor.Line(), "unknown header key '" + std::string(key.substr(0, 40)) + "'", grid, error);
        if (seen[k])
            return Fail(fileName, cursor.Line(), "header key '" + std::string(key) + "' given twice", grid, error);
        std::string_view value;
        std::string_view extra;
        if (!NextField(rest, value) || !ParseReal(value, values[k]) || NextField(rest, extra))
            return Fail(fileName, cursor.Line(), "header key '" + std::string(key) + "' has no single number", grid, error);
        seen[k] = true;
        ++grid.headerLines;
    }
    static const char* const names[] = {"ncols", "nrows", "xllcorner or xllcenter", "yllcorner or yllcenter", "cellsize"};
    for (int k = 0; k < kNoData; ++k)
        if (!seen[k])
            return Fail(fileName, 0, std::string("header has no ") + names[k], grid, error);
    for (int k : {kNcols, kNrows}) {
        if (values[k] < 1 || values[k] > static_cast<double>(kMaxGridCells) || values[k] != std::floor(values[k]))
            return Fail(fileName, 0, std::string(names[k]) + " must be a whole number from 1 to 2^31", grid, error);
    }
    grid.ncols = static_cast<std::int64_t>(values[kNcols]);
    grid.nrows = static_cast<std::int64_t>(values[kNrows]);
    if (grid.ncols * grid.nrows > kMaxGridCells)
        return Fail(fileName, 0, "ncols x nrows is beyond 2^31 cells", grid, error);
    if (!(values[kCellSize] > 0.0))
        return Fail(fileName, 0, "cellsize must be greater than 0", grid, error);
    grid.cellSize = values[kCellSize];
    grid.xllCorner = xCentre ? values[kXll] - grid.cellSize / 2 : values[kXll];
    grid.yllCorner = yCentre ? values[kYll] - grid.cellSize / 2 : values[kYll];
    grid.hasNoData = seen[kNoData];
    grid.noData = values[kNoData];
    return true;
}

}  // namespace

bool ReadHeader(std::string_view bytes, const std::string& fileName, Grid& grid, std::string& error, std::size_t* dataStart)
{
    grid = Grid();
    error.clear();
    Cursor cursor(bytes);
    if (!Header(cursor, fileName, grid, error))
        return false;
    if (dataStart != nullptr)
        *dataStart = cursor.Pos();
    return true;
}

bool ReadGridValues(std::string_view bytes, const std::string& fileName, Grid& grid, std::string& error,
                    const std::function<void(std::span<const GridValue>)>& cells,
                    const std::function<bool(long long)>& line)
{
    grid = Grid();
    error.clear();
    Cursor cursor(bytes);
    if (!Header(cursor, fileName, grid, error))
        return false;
    std::string_view text;

    // Values: a stream row by row from the top, handed on in runs so that
    // the caller's work per value is not a call through `cells`.
    constexpr std::size_t kRun = 1024;
    GridValue run[kRun];
    std::size_t held = 0;
    const auto handOn = [&] {
        if (held > 0)
            cells(std::span<const GridValue>(run, held));
        held = 0;
    };
    const char* const limit = bytes.data() + bytes.size();
    const std::int64_t expected = grid.ncols * grid.nrows;
    const bool hasNoData = grid.hasNoData;
    const double noData = grid.noData;
    std::int64_t n = 0;
    bool stopped = false;
    while (cursor.NextLine(text)) {
        const char* p = text.data();
        const char* const end = p + text.size();
        for (;;) {
            while (p != end && Separates(*p))
                ++p;
            if (p == end)
                break;
            double z = 0.0;
            if (!PlainReal(p, end, limit, z) && !QuickReal(p, end, z)) {
                // Not a plain number up to a separator: the field as a whole
                // decides.
                const char* q = p;
                while (q != end && !Separates(*q))
                    ++q;
                const std::string_view field(p, static_cast<std::size_t>(q - p));
                p = q;
                if (!ParseReal(field, z))
                    return Fail(fileName, cursor.Line(), "value '" + std::string(field.substr(0, 40)) + "' is not a number", grid, error);
            }
            if (n == expected)
                return Fail(fileName, cursor.Line(), "long grid: more than ncols x nrows = " + std::to_string(expected) + " values", grid, error);
            if (!hasNoData || z != noData) {
                run[held++] = {n, z};
                if (held == kRun)
                    handOn();
            }
            ++n;
        }
        if (line && !line(cursor.Line())) {
            stopped = true;
            break;
        }
    }
    handOn();
    if (n < expected && !stopped)
        return Fail(fileName, 0, "short grid: " + std::to_string(n) + " values of ncols x nrows = " + std::to_string(expected), grid, error);
    grid.cellsRead = n;
    return true;
}

bool ReadGrid(std::string_view bytes, const std::string& fileName, Grid& grid, std::string& error)
{
    // The cells kept never outnumber the values in the file, so memory
    // follows the file, not the header.
    std::vector<GridCell> cells;
    const bool ok = ReadGridValues(bytes, fileName, grid, error, [&](std::span<const GridValue> values) {
        for (const GridValue& v : values)
            cells.push_back({v.n / grid.ncols, v.n % grid.ncols, v.z});
    }, {});
    if (ok)
        grid.cells = std::move(cells);
    return ok;
}

}  // namespace ASCFile
