// Low-level reader of ASCII DXF: group-code pairs, and the coordinates of the
// entities a terrain is made from as plain records. It makes no points or
// lines; the DXF importer does.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace DXFFile {

struct Pair {
    int code = 0;
    std::string_view value;  // the value line without its line end; points into the file's bytes
    long long line = 0;      // line of the group code, from 1
};

// Reads (code, value) pairs from the file's bytes; lines end in LF or CR LF.
class PairReader {
public:
    PairReader(std::string_view bytes, std::string fileName);
    // False at the end of the bytes or on a fault; Failed() tells which.
    bool Next(Pair& pair);
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    long long Line() const { return line_; }

private:
    bool NextLine(std::string_view& text);
    std::string_view bytes_;
    std::string fileName_;
    std::size_t pos_ = 0;
    long long line_ = 0;
    std::string error_;
};

// A binary DXF starts with this sentinel; it is refused, not read.
bool IsBinaryDXF(std::string_view bytes);

// Coordinates beyond this, and values that are not finite, are refused where
// they are read, so no later sum overflows.
inline constexpr double kMaxCoordinate = 1e15;
bool ParseCoordinate(std::string_view value, double& out);

struct Entity {
    std::string type;   // POINT, LINE, LWPOLYLINE, POLYLINE, SPLINE (control points), 3DFACE
    std::string layer;  // "0" when the entity names none
    bool closed = false;
    bool invisible = false;  // group 60 other than 0 (3DFACE: edge flags, not read)
    std::vector<std::array<double, 3>> points;
};

// The model-space entities of the ENTITIES section. POLYLINE meshes and
// polyface meshes, LWPOLYLINEs with an extrusion other than +Z, and polyface
// face records are left out. On a fault returns false with `error` naming the
// file and the fault and leaves `entities` empty.
bool ReadEntities(std::string_view bytes, const std::string& fileName, std::vector<Entity>& entities, std::string& error);

}  // namespace DXFFile
