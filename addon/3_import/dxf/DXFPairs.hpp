// Low-level reader of ASCII DXF: group-code pairs, and the coordinates of the
// entities a terrain is made from as plain records. It makes no points or
// lines; the DXF importer does.
#pragma once

#include "addon/3_import/base/Decimal.hpp"
#include "addon/3_import/base/LargeVector.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace DXFFile {

struct Pair {
    int code = 0;
    std::string_view value;  // the value line without its line end; points into the file's bytes
    long long line = 0;      // line of the group code, from 1
};

// Coordinates beyond this, and values that are not finite, are refused where
// they are read, so no later sum overflows.
inline constexpr double kMaxCoordinate = 1e15;

// The bytes of a file in blocks: up to `room` bytes into `into`, their
// number in `got` (0 at the end); false on a read fault, with the reason in
// `error`.
using ByteSource = std::function<bool(char* into, std::size_t room, std::size_t& got, std::string& error)>;

// Reads (code, value) pairs from the file's bytes; lines end in LF or CR LF.
// The bytes come whole, or from a source in blocks through one buffer that
// holds a block and the line being read (a longer line grows it): a large
// drawing is never in memory at once.
class PairReader {
public:
    PairReader(std::string_view bytes, std::string fileName);
    PairReader(ByteSource source, std::string fileName, std::size_t block = std::size_t{1} << 20);
    // False at the end of the bytes or on a fault; Failed() tells which. A
    // pair's value stays valid until the next call.
    bool Next(Pair& pair) { return (pos_ < bytes_.size() && error_.empty() && Quick(pair)) || General(pair); }
    // The next two pairs when they are a vertex of a list as most writers
    // put it, whole in the bytes at hand: "10", a coordinate, "20", a
    // coordinate, each code with blanks before it at most, each value a plain
    // decimal ("[-]digits[.digits]", up to 16 digits) ending its line: read in
    // one go, to the values and lines Next would give. False, with nothing
    // read, for anything else.
    bool QuickVertex(double& x, double& y)
    {
        if (pos_ >= bytes_.size() || !error_.empty())
            return false;
        const char* const stop = bytes_.data() + bytes_.size();
        const char* c = bytes_.data() + pos_;
        if (!CoordinatePair(c, stop, '1', x) || !CoordinatePair(c, stop, '2', y))
            return false;
        line_ += 4;
        pos_ = static_cast<std::size_t>(c - bytes_.data());
        return true;
    }
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    long long Line() const { return line_; }
    // The first bytes of the file (for a look at its kind).
    std::string_view Head() const { return bytes_.substr(0, 64); }

private:
    // Most pairs lie whole in the bytes at hand with a code of a few digits:
    // read inline in one go, as the general reading would read them. False
    // for anything else (a line that goes on past the bytes at hand, a blank
    // or faulty code), left to the general reading from the same place.
    bool Quick(Pair& pair)
    {
        const char* const data = bytes_.data();
        const char* const stop = data + bytes_.size();
        // The code line byte by byte (it is short): blanks, one to four
        // digits, blanks or CRs, its LF.
        const char* c = data + pos_;
        while (c != stop && (*c == ' ' || *c == '\t'))
            ++c;
        int code = 0;
        const char* const digits = c;
        for (unsigned d; c != stop && c - digits < 5 && (d = static_cast<unsigned char>(*c) - unsigned{'0'}) < 10; ++c)
            code = code * 10 + static_cast<int>(d);
        const std::ptrdiff_t count = c - digits;
        while (c != stop && (*c == ' ' || *c == '\t' || *c == '\r'))
            ++c;
        if (count < 1 || count > 4 || code > 1071 || c == stop || *c != '\n' || c + 1 == stop)
            return false;
        const char* const valueBegin = c + 1;
        const auto* const valueEnd =
            static_cast<const char*>(std::memchr(valueBegin, '\n', static_cast<std::size_t>(stop - valueBegin)));
        if (valueEnd == nullptr)
            return false;
        std::size_t length = static_cast<std::size_t>(valueEnd - valueBegin);
        length -= length > 0 && valueEnd[-1] == '\r';
        line_ += 2;
        pair.line = line_ - 1;
        pair.code = code;
        pair.value = std::string_view(valueBegin, length);
        pos_ = static_cast<std::size_t>(valueEnd + 1 - data);
        return true;
    }
    // One pair "<tens>0" and a plain coordinate from `c` on, each line ended
    // by LF or CR LF; `c` then after it.
    static bool CoordinatePair(const char*& c, const char* stop, char tens, double& value)
    {
        const char* p = c;
        while (p != stop && *p == ' ')
            ++p;
        if (stop - p < 3 || p[0] != tens || p[1] != '0')
            return false;
        p += 2;
        p += *p == '\r';
        if (p == stop || *p != '\n')
            return false;
        const char* end = nullptr;
        if (!ImportNumbers::ReadPlainDecimal(p + 1, stop, value, end) || end == stop)
            return false;
        end += *end == '\r';
        if (end == stop || *end != '\n' || std::fabs(value) > kMaxCoordinate)
            return false;
        c = end + 1;
        return true;
    }
    bool General(Pair& pair);
    bool NextLine(std::string_view& text);
    // Moves what is left of the buffer to its start and reads the next
    // block behind it; false at the end or on a fault.
    bool Fill();
    bool AtEnd() { return pos_ >= bytes_.size() && !Fill(); }
    std::string_view bytes_;
    std::string fileName_;
    std::size_t pos_ = 0;
    long long line_ = 0;
    std::string error_;
    ByteSource source_;
    // Not cleared when made or grown: the source fills what is read. In
    // large pages (a block and its leftover fit one): the first read into
    // fresh small pages cost a fault each, most of reading a small drawing.
    struct BufferFree {
        std::size_t bytes;
        void operator()(char* p) const noexcept { ImportMemory::FreeBytes(p, bytes); }
    };
    std::unique_ptr<char[], BufferFree> buffer_;
    std::size_t bufferSize_ = 0;
    std::size_t block_ = 0;
    bool ended_ = true;
};

// A binary DXF starts with this sentinel; it is refused, not read.
bool IsBinaryDXF(std::string_view bytes);

bool ParseCoordinate(std::string_view value, double& out);

// The entities a terrain is made from.
enum class EntityKind : std::uint8_t { kPoint, kLine, kPolyline, kLwPolyline, kSpline, kFace };
// POINT, LINE, POLYLINE, LWPOLYLINE, SPLINE, 3DFACE.
const char* KindName(EntityKind kind);

// One entity of a drawing: its points lie in the drawing's one list of
// points, so a drawing of millions of vertices makes no million lists; the
// heights of the points of a polyline at one elevation are that elevation.
struct EntityRecord {
    static constexpr std::size_t kAtElevation = static_cast<std::size_t>(-1);
    EntityKind kind = EntityKind::kPoint;
    bool closed = false;
    bool invisible = false;    // group 60 other than 0 (3DFACE: edge flags, not read)
    std::uint32_t layer = 0;   // the name's number in the drawing's layers
    std::size_t first = 0;     // its points: first .. first + count - 1 in the plan
    std::size_t count = 0;
    std::size_t heights = kAtElevation;  // where its points' heights start, or at `elevation`
    double elevation = 0;
};

struct Drawing {
    std::vector<EntityRecord> entities;
    std::vector<std::string> layers;  // each name the entities give, once; "0" when one names none
    LargeVector<std::array<double, 2>> plan;  // x and y of every point
    LargeVector<double> heights;              // z of the points of entities with their own heights
    // The k-th point of the entity.
    std::array<double, 3> Point(const EntityRecord& e, std::size_t k) const
    {
        const std::array<double, 2>& p = plan[e.first + k];
        return {p[0], p[1], e.heights == EntityRecord::kAtElevation ? e.elevation : heights[e.heights + k]};
    }
    void Clear()
    {
        entities.clear();
        layers.clear();
        plan.clear();
        heights.clear();
    }
};

// The model-space entities of the ENTITIES section. POLYLINE meshes and
// polyface meshes, LWPOLYLINEs with an extrusion other than +Z, and polyface
// face records are left out. On a fault returns false with `error` naming the
// file and the fault and leaves `drawing` empty.
bool ReadDrawing(std::string_view bytes, const std::string& fileName, Drawing& drawing, std::string& error);
// The same from a source of blocks; `sizeHint`, the file's length, sizes the
// list of points.
bool ReadDrawing(const ByteSource& source, std::size_t sizeHint, const std::string& fileName, Drawing& drawing,
                 std::string& error);

// The same reading with each entity's own copy of its points and names, for
// a look at a few entities.
struct Entity {
    std::string type;
    std::string layer;
    bool closed = false;
    bool invisible = false;
    std::vector<std::array<double, 3>> points;
};
bool ReadEntities(std::string_view bytes, const std::string& fileName, std::vector<Entity>& entities, std::string& error);

}  // namespace DXFFile
