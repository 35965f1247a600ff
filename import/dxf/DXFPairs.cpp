/*
 * Reads an ASCII DXF into a Drawing. PairReader splits the bytes into pairs of group code and
 * value, ReadDrawing gathers the pairs of one entity at a time from the ENTITIES section, and
 * Convert turns them into a record whose first and count select a run in one shared point list.
 * The points of a POLYLINE arrive in later VERTEX entities, so its state is carried from one
 * Convert call to the next. Pair values are views into the caller's bytes, which must outlive the
 * reading. A fault clears the drawing and leaves the reason in error.
 */
#include "import/dxf/DXFPairs.hpp"

#include "import/base/Decimal.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace DXFFile {

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string Clip(std::string_view s) { return std::string(s.substr(0, 40)) + (s.size() > 40 ? "..." : ""); }

}  // namespace

PairReader::PairReader(std::string_view bytes, std::string fileName) : bytes_(bytes), fileName_(std::move(fileName))
{
    // A UTF-8 byte-order mark is not part of the first group code.
    if (bytes_.substr(0, 3) == "\xEF\xBB\xBF")
        bytes_.remove_prefix(3);
}

// Lines end in LF or CR LF. A last line without a line end is still delivered: end is then the
// size of the bytes, and pos_ moves past it, so the next call answers false.
bool PairReader::NextLine(std::string_view& text)
{
    if (pos_ >= bytes_.size())
        return false;
    ++line_;
    const std::size_t end = std::min(bytes_.find('\n', pos_), bytes_.size());
    text = bytes_.substr(pos_, end - pos_);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    pos_ = end + 1;
    return true;
}

// False means either the end of the bytes or a fault, which Failed() tells apart. A fault is
// final: later calls return at once, so the first message stays.
bool PairReader::Next(Pair& pair)
{
    if (!error_.empty())
        return false;
    std::string_view codeText;
    do {
        if (!NextLine(codeText))
            return false;
        codeText = Trim(codeText);
    } while (codeText.empty() && pos_ >= bytes_.size());  // blank lines at the very end only
    // The line of the group code; its value stands one line further down.
    pair.line = line_;
    int code = 0;
    auto [ptr, ec] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
    // The number must fill the whole text, so "10x" is refused although its first digits can be
    // read. A blank line with more bytes after it fails here too.
    if (codeText.empty() || ec != std::errc() || ptr != codeText.data() + codeText.size() || code < 0 || code > 1071) {
        error_ = fileName_ + ": line " + std::to_string(line_) + ": group code '" + Clip(codeText) + "' is not a number from 0 to 1071";
        return false;
    }
    std::string_view value;
    if (!NextLine(value)) {
        error_ = fileName_ + ": line " + std::to_string(line_) + ": group code " + std::to_string(code) + " has no value";
        return false;
    }
    pair.code = code;
    pair.value = value;
    return true;
}

bool IsBinaryDXF(std::string_view bytes)
{
    static constexpr std::string_view kSentinel("AutoCAD Binary DXF\r\n\x1a", 21);
    return bytes.substr(0, kSentinel.size()) == kSentinel;
}

bool ParseCoordinate(std::string_view value, double& out)
{
    value = Trim(value);
    if (value.empty() || value.size() > 64)
        return false;
    if (value.front() == '+')
        value.remove_prefix(1);
    auto [ptr, ec] = ImportNumbers::ReadDecimal(value.data(), value.data() + value.size(), out);
    // The number must use up the whole value and be finite, and the limit holds for both signs:
    // "12.5m" is not a coordinate.
    return ec == std::errc() && ptr == value.data() + value.size() && std::isfinite(out) && std::fabs(out) <= kMaxCoordinate;
}

namespace {

// One entity's pairs, gathered until the next group code 0.
struct Gathered {
    std::string type;
    std::vector<Pair> pairs;
};

// Callers may pass error itself as the message; assigning a string to itself leaves it intact.
// Clearing the drawing keeps half-read entities from reaching the caller.
bool Fail(const std::string& message, Drawing& drawing, std::string& error)
{
    error = message;
    drawing.Clear();
    return false;
}

bool Coordinate(const Pair& p, const std::string& fileName, double& out, std::string& error)
{
    if (ParseCoordinate(p.value, out))
        return true;
    // The pair holds the line of its group code, so the message adds 1 to name the line of the
    // value.
    error = fileName + ": line " + std::to_string(p.line + 1) + ": value '" + Clip(Trim(p.value)) + "' of group code " +
            std::to_string(p.code) + " is not a coordinate";
    return false;
}

// A value that cannot be read counts as 0, so unlike a coordinate a bad flag does not fail the
// drawing.
int Flags(const Pair& p)
{
    int v = 0;
    const std::string_view s = Trim(p.value);
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// The POLYLINE whose VERTEX records follow.
struct OpenPolyline {
    bool open = false;
    bool kept = false;  // meshes and polyface meshes are read and dropped
    bool flat = false;  // a 2D polyline: every vertex at the polyline's elevation
    double z = 0;
    // The record's place in the drawing's entities; it has a meaning only while kept is true, as
    // no record is made otherwise.
    std::size_t index = 0;
};

// The numbers of the layer names met, the last one at hand: entities mostly
// come in runs of one layer.
class LayerNames {
public:
    // Holds a reference to the drawing's layer list, which must outlive this object. A layer's
    // number is its index in that list, so names may only be appended while it is in use.
    explicit LayerNames(std::vector<std::string>& names) : names_(names) {}
    std::uint32_t Of(std::string_view name)
    {
        if (last_ < names_.size() && names_[last_] == name)
            return last_;
        const auto it = numbers_.find(std::string(name));
        if (it != numbers_.end())
            return last_ = it->second;
        last_ = static_cast<std::uint32_t>(names_.size());
        names_.emplace_back(name);
        numbers_.emplace(names_.back(), last_);
        return last_;
    }

private:
    std::vector<std::string>& names_;
    std::unordered_map<std::string, std::uint32_t> numbers_;
    // Starts beyond any index, so the first call fails the size test instead of reading an empty
    // list.
    std::uint32_t last_ = 0xFFFFFFFFu;
};

// Names match exactly, case included. For an unknown type kind is left unset, so callers must test
// the result before they use it.
bool KindOf(const std::string& type, EntityKind& kind)
{
    static const std::pair<const char*, EntityKind> kinds[] = {
        {"POINT", EntityKind::kPoint},           {"LINE", EntityKind::kLine},     {"POLYLINE", EntityKind::kPolyline},
        {"LWPOLYLINE", EntityKind::kLwPolyline}, {"SPLINE", EntityKind::kSpline}, {"3DFACE", EntityKind::kFace},
    };
    for (const auto& [name, k] : kinds)
        if (type == name) {
            kind = k;
            return true;
        }
    return false;
}

// Turns one gathered entity into a record (or into nothing); false on a bad value.
bool Convert(const Gathered& g, const std::string& fileName, Drawing& out, LayerNames& names, OpenPolyline& polyline,
             std::string& error)
{
    const bool isVertex = g.type == "VERTEX";
    EntityRecord e;
    const bool supported = KindOf(g.type, e.kind);
    const bool list = supported && (e.kind == EntityKind::kLwPolyline || e.kind == EntityKind::kSpline);
    // An entity that names no layer belongs to layer "0".
    std::string_view layer = "0";
    bool paperSpace = false;
    int flags = 0;
    double extrusion[3] = {0, 0, 1};
    double elevation = 0;
    std::array<double, 3> corner[4] = {};
    // Set by the x value alone; it tells a face with three corners from one with four.
    bool hasCorner[4] = {};
    // A list's points go straight to the drawing's list; dropped again if the
    // entity is.
    const std::size_t first = out.points.size();
    for (const Pair& p : g.pairs) {
        double v = 0;
        switch (p.code) {
        case 8: layer = Trim(p.value); break;
        case 67: paperSpace = Flags(p) == 1; break;
        case 60: e.invisible = Flags(p) != 0; break;
        case 70: flags = Flags(p); break;
        case 38:
            if (!Coordinate(p, fileName, elevation, error)) return false;
            break;
        case 210: case 220: case 230:
            // Codes 210, 220 and 230 map to the indices 0, 1 and 2.
            if (!Coordinate(p, fileName, extrusion[(p.code - 210) / 10], error)) return false;
            break;
        case 10: case 11: case 12: case 13:
            if (!Coordinate(p, fileName, v, error)) return false;
            if (list) {
                // Code 10 starts a new point of the list. Codes 11 to 13 are checked for a valid
                // number and then ignored, so a spline keeps its control points and not its fit
                // points.
                if (p.code == 10) out.points.push_back({v, 0, 0});
            } else {
                corner[p.code - 10][0] = v;
                hasCorner[p.code - 10] = true;
            }
            break;
        case 20: case 21: case 22: case 23: case 30: case 31: case 32: case 33: {
            if (!Coordinate(p, fileName, v, error)) return false;
            // The tens give the axis and the last digit the corner: code 31 is axis 2 (z) of
            // corner 1.
            const int axis = p.code / 10 - 1;
            if (list) {
                // A y or z that comes before the first x of this entity has no point to go to;
                // without the test against first it would change the last point of an earlier
                // entity.
                if (p.code % 10 == 0 && out.points.size() > first) out.points.back()[static_cast<std::size_t>(axis)] = v;
            } else {
                corner[p.code % 10][static_cast<std::size_t>(axis)] = v;
            }
            break;
        }
        default: break;
        }
    }
    const auto drop = [&]() {
        out.points.resize(first);
        return true;
    };
    // Handled before the polyline state is reset, so that the polyline stays open for its next
    // vertex. A vertex outside a kept polyline is dropped without an error.
    if (isVertex) {
        // Face records of a polyface mesh (128 without 64) are no vertices.
        if (polyline.open && polyline.kept && !((flags & 128) && !(flags & 64))) {
            std::array<double, 3> pt = corner[0];
            if (polyline.flat)
                pt[2] = polyline.z;
            out.points.push_back(pt);
            // The points of a record must lie in one unbroken run. They do, because any entity
            // other than a VERTEX closes the polyline before it can add points of its own.
            ++out.entities[polyline.index].count;
        }
        return true;
    }
    // Any other entity ends the open polyline, whether or not a SEQEND came first.
    polyline = OpenPolyline();
    // Other entities are read for their faults only.
    if (!supported || paperSpace)
        return drop();
    e.first = first;
    // A mesh or tilted LWPOLYLINE dropped further down has its layer numbered already, so the list
    // may hold a layer that no record uses.
    e.layer = names.Of(layer);
    switch (e.kind) {
    case EntityKind::kPoint:
        out.points.push_back(corner[0]);
        break;
    case EntityKind::kLine:
        out.points.push_back(corner[0]);
        out.points.push_back(corner[1]);
        break;
    case EntityKind::kFace:
        // A face counts as visible whatever its code 60 says.
        e.invisible = false;
        for (int k = 0; k < 3; ++k)
            out.points.push_back(corner[k]);
        // A face has four points in the list; one with three corners repeats its third.
        out.points.push_back(hasCorner[3] ? corner[3] : corner[2]);
        break;
    case EntityKind::kLwPolyline:
        // The vertices are given in the plane set by the extrusion. Only when it points straight
        // up are their x and y also those of the drawing, so tilted and mirrored ones are dropped.
        if (extrusion[0] != 0 || extrusion[1] != 0 || extrusion[2] <= 0)
            return drop();
        // Done after all pairs are read, since the elevation may come after the first vertices.
        for (std::size_t k = first; k < out.points.size(); ++k)
            out.points[k][2] = elevation;
        e.closed = flags & 1;
        break;
    case EntityKind::kSpline:
        e.closed = flags & 1;
        break;
    case EntityKind::kPolyline:
        e.closed = flags & 1;
        polyline.open = true;
        // Bits 16 and 64 mark meshes, bit 8 a 3D polyline. Flags of 9 (8 + 1) give a closed
        // polyline that is kept and takes the z of each vertex.
        polyline.kept = !(flags & (16 | 64));
        polyline.flat = !(flags & 8);
        polyline.z = corner[0][2];
        // Taken before the push, so it is the index the new record will get. The record starts
        // with its count unset here and gains one for each vertex, hence the return before the
        // common end.
        polyline.index = out.entities.size();
        if (polyline.kept)
            out.entities.push_back(e);
        return true;
    }
    e.count = out.points.size() - first;
    out.entities.push_back(e);
    return true;
}

}  // namespace

const char* KindName(EntityKind kind)
{
    switch (kind) {
    case EntityKind::kPoint: return "POINT";
    case EntityKind::kLine: return "LINE";
    case EntityKind::kPolyline: return "POLYLINE";
    case EntityKind::kLwPolyline: return "LWPOLYLINE";
    case EntityKind::kSpline: return "SPLINE";
    case EntityKind::kFace: return "3DFACE";
    }
    return "";
}

bool ReadDrawing(std::string_view bytes, const std::string& fileName, Drawing& drawing, std::string& error)
{
    drawing.Clear();
    error.clear();
    if (IsBinaryDXF(bytes))
        return Fail(fileName + ": binary DXF is not read; save the drawing as ASCII DXF", drawing, error);
    // Room for the points a drawing of this size usually holds (a vertex
    // takes 24 bytes and more): the list seldom has to move.
    drawing.points.reserve(bytes.size() / 24 + 16);
    PairReader reader(bytes, fileName);
    Pair p;
    bool inSection = false, sectionNamed = false, inEntities = false, sawEntities = false;
    Gathered current;
    OpenPolyline polyline;
    LayerNames names(drawing.layers);
    // Converts the gathered entity, if there is one, and empties it, so a second call in a row
    // does nothing.
    auto flush = [&]() -> bool {
        if (!inEntities || current.type.empty())
            return true;
        const bool ok = Convert(current, fileName, drawing, names, polyline, error);
        current.type.clear();
        current.pairs.clear();  // its room serves the next entity
        return ok;
    };
    while (reader.Next(p)) {
        if (p.code == 0) {
            // The previous entity must be converted first: ENDSEC below clears inEntities, and
            // flush would then skip the section's last entity.
            if (!flush())
                return Fail(error, drawing, error);
            const std::string_view name = Trim(p.value);
            if (name == "EOF")
                break;
            if (name == "SECTION") { inSection = true; sectionNamed = false; continue; }
            if (name == "ENDSEC") { inSection = false; inEntities = false; continue; }
            if (inEntities)
                current.type = std::string(name.substr(0, 32));
            continue;
        }
        // Only the first code 2 after SECTION is the section's name; later ones belong to its
        // content.
        if (inSection && !sectionNamed && p.code == 2) {
            sectionNamed = true;
            inEntities = Trim(p.value) == "ENTITIES";
            sawEntities = sawEntities || inEntities;
            continue;
        }
        if (inEntities && !current.type.empty())
            current.pairs.push_back(p);
    }
    // Checked before the last flush, so a broken pair is reported instead of a fault in the entity
    // it cut short.
    if (reader.Failed())
        return Fail(reader.Error(), drawing, error);
    // Catches the last entity of a file that stops without ENDSEC or EOF.
    if (!flush())
        return Fail(error, drawing, error);
    // An ENTITIES section without entities is no fault and gives an empty drawing.
    if (!sawEntities)
        return Fail(fileName + ": the drawing has no ENTITIES section", drawing, error);
    return true;
}

// Copies the records into entities that own their points and texts, so they stay valid after the
// local drawing is gone. On failure the list is left empty.
bool ReadEntities(std::string_view bytes, const std::string& fileName, std::vector<Entity>& entities, std::string& error)
{
    entities.clear();
    Drawing drawing;
    if (!ReadDrawing(bytes, fileName, drawing, error))
        return false;
    for (const EntityRecord& r : drawing.entities) {
        const auto pts = drawing.Points(r);
        entities.push_back({KindName(r.kind), drawing.layers[r.layer], r.closed, r.invisible, {pts.begin(), pts.end()}});
    }
    return true;
}

}  // namespace DXFFile
