#include "addon/3_import/dxf/DXFPairs.hpp"

#include "addon/3_import/base/Decimal.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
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

PairReader::PairReader(ByteSource source, std::string fileName, std::size_t block)
    : fileName_(std::move(fileName)), source_(std::move(source)), block_(std::max<std::size_t>(block, 1)), ended_(false)
{
    // Enough of the start for a look at the file's kind.
    while (bytes_.size() < 64 && Fill()) {
    }
    if (bytes_.substr(0, 3) == "\xEF\xBB\xBF")
        pos_ = 3;
}

bool PairReader::Fill()
{
    if (ended_ || !error_.empty())
        return false;
    // The bytes left lie in the buffer from pos_ on (growing it keeps them there).
    const std::size_t left = bytes_.size() - std::min(pos_, bytes_.size());
    if (bufferSize_ < left + block_) {
        // Room for a block behind the leftover of the one before, which is
        // shorter than a block unless one line is: the buffer seldom grows.
        const std::size_t size = std::max({left + block_, 2 * bufferSize_, 2 * block_});
        std::unique_ptr<char[], BufferFree> grown(static_cast<char*>(ImportMemory::AllocateBytes(size)),
                                                  BufferFree{size});
        if (left > 0)
            std::memcpy(grown.get(), bytes_.data() + pos_, left);
        buffer_ = std::move(grown);
        bufferSize_ = size;
    } else if (left > 0) {
        std::memmove(buffer_.get(), bytes_.data() + pos_, left);
    }
    pos_ = 0;
    std::size_t got = 0;
    std::string reason;
    if (!source_(buffer_.get() + left, bufferSize_ - left, got, reason)) {
        error_ = reason.empty() ? fileName_ + ": the file cannot be read" : reason;
        ended_ = true;
        bytes_ = {};
        return false;
    }
    got = std::min(got, bufferSize_ - left);
    ended_ = got == 0;
    bytes_ = std::string_view(buffer_.get(), left + got);
    return got > 0;
}

namespace {
// A group code of one to four plain digits, read without the library's
// parse; false for anything else (a sign, more digits, a fault).
bool ShortCode(std::string_view text, int& code)
{
    code = 0;
    if (text.empty() || text.size() > 4)
        return false;
    for (const char c : text) {
        const unsigned d = static_cast<unsigned char>(c) - unsigned{'0'};
        if (d > 9)
            return false;
        code = code * 10 + static_cast<int>(d);
    }
    return true;
}
}  // namespace

bool PairReader::NextLine(std::string_view& text)
{
    if (AtEnd())
        return false;
    std::size_t end = bytes_.find('\n', pos_);
    while (end == std::string_view::npos) {
        // The line goes on in the next block (or ends the file).
        const std::size_t seen = bytes_.size() - pos_;
        if (!Fill())
            break;
        end = bytes_.find('\n', pos_ + seen);
    }
    if (!error_.empty())
        return false;
    ++line_;
    end = std::min(end, bytes_.size());
    text = bytes_.substr(pos_, end - pos_);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    pos_ = end + 1;
    return true;
}

bool PairReader::General(Pair& pair)
{
    if (!error_.empty())
        return false;
    std::string_view codeText;
    do {
        if (!NextLine(codeText))
            return false;
        codeText = Trim(codeText);
    } while (codeText.empty() && AtEnd());  // blank lines at the very end only
    pair.line = line_;
    // A code of up to four digits is read here; anything else (a sign, more
    // digits, a fault) by the library's parse and its checks.
    int code = 0;
    bool read = ShortCode(codeText, code);
    if (!read) {
        code = 0;
        const auto [ptr, ec] = std::from_chars(codeText.data(), codeText.data() + codeText.size(), code);
        read = !codeText.empty() && ec == std::errc() && ptr == codeText.data() + codeText.size();
    }
    if (!read || code < 0 || code > 1071) {
        error_ = fileName_ + ": line " + std::to_string(line_) + ": group code '" + Clip(codeText) + "' is not a number from 0 to 1071";
        return false;
    }
    std::string_view value;
    if (!NextLine(value)) {
        if (error_.empty())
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
    // Most values have no blank about them: no trimming then.
    if (value.empty() || value.front() == ' ' || value.front() == '\t' || value.back() == ' ' || value.back() == '\t' ||
        value.back() == '\r')
        value = Trim(value);
    if (value.empty() || value.size() > 64)
        return false;
    if (value.front() == '+')
        value.remove_prefix(1);
    auto [ptr, ec] = ImportNumbers::ReadDecimal(value.data(), value.data() + value.size(), out);
    return ec == std::errc() && ptr == value.data() + value.size() && std::isfinite(out) && std::fabs(out) <= kMaxCoordinate;
}

namespace {

bool Fail(const std::string& message, Drawing& drawing, std::string& error)
{
    error = message;
    drawing.Clear();
    return false;
}

// The coordinates of a drawing mostly read "[-]digits[.digits]", nothing
// about them: read here inline, to the value ParseCoordinate gives. False
// for any other text, left to ParseCoordinate.
inline bool PlainCoordinate(std::string_view value, double& out)
{
    const char* const last = value.data() + value.size();
    const char* end = nullptr;
    double v = 0;
    if (!ImportNumbers::ReadPlainDecimal(value.data(), last, v, end) || end != last || std::fabs(v) > kMaxCoordinate)
        return false;
    out = v;
    return true;
}

[[gnu::noinline]] bool CoordinateFault(const Pair& p, const std::string& fileName, std::string& error);

inline bool Coordinate(const Pair& p, const std::string& fileName, double& out, std::string& error)
{
    if (PlainCoordinate(p.value, out) || ParseCoordinate(p.value, out))
        return true;
    return CoordinateFault(p, fileName, error);
}

bool CoordinateFault(const Pair& p, const std::string& fileName, std::string& error)
{
    error = fileName + ": line " + std::to_string(p.line + 1) + ": value '" + Clip(Trim(p.value)) + "' of group code " +
            std::to_string(p.code) + " is not a coordinate";
    return false;
}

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
    std::size_t index = 0;
};

// The numbers of the layer names met, the last one at hand: entities mostly
// come in runs of one layer.
class LayerNames {
public:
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
    std::uint32_t last_ = 0xFFFFFFFFu;
};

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

// Turns the pairs of one entity, as they come, into a record (or into
// nothing): a list's points go straight to the drawing's list and are
// dropped again if the entity is.
class EntityBuilder {
public:
    EntityBuilder(Drawing& out, const std::string& fileName) : out_(out), names_(out.layers), fileName_(fileName) {}

    void Begin(std::string_view type)
    {
        active_ = true;
        isVertex_ = type == "VERTEX";
        supported_ = KindOf(std::string(type), e_.kind);
        list_ = supported_ && (e_.kind == EntityKind::kLwPolyline || e_.kind == EntityKind::kSpline);
        layer_ = "0";
        paperSpace_ = false;
        e_.invisible = false;
        e_.closed = false;
        flags_ = 0;
        extrusion_[0] = extrusion_[1] = 0;
        extrusion_[2] = 1;
        elevation_ = 0;
        for (int k = 0; k < 4; ++k) {
            corner_[k] = {};
            hasCorner_[k] = false;
        }
        first_ = out_.plan.size();
        heightsFirst_ = out_.heights.size();
    }
    bool Active() const { return active_; }
    // The pairs 10 and 20, as Take takes them: a list's next vertex, or
    // any other entity's first point.
    void Vertex(double x, double y)
    {
        if (list_) {
            out_.plan.push_back({x, y});
            if (e_.kind == EntityKind::kSpline)
                out_.heights.push_back(0);
        } else {
            corner_[0][0] = x;
            corner_[0][1] = y;
            hasCorner_[0] = true;
        }
    }

    // False on a bad value.
    bool Take(const Pair& p, std::string& error)
    {
        double v = 0;
        switch (p.code) {
        case 8: layer_.assign(Trim(p.value)); break;
        case 67: paperSpace_ = Flags(p) == 1; break;
        case 60: e_.invisible = Flags(p) != 0; break;
        case 70: flags_ = Flags(p); break;
        case 38:
            if (!Coordinate(p, fileName_, elevation_, error)) return false;
            break;
        case 210: case 220: case 230:
            if (!Coordinate(p, fileName_, extrusion_[(p.code - 210) / 10], error)) return false;
            break;
        case 10: case 11: case 12: case 13:
            if (!Coordinate(p, fileName_, v, error)) return false;
            if (list_) {
                if (p.code == 10) {
                    out_.plan.push_back({v, 0});
                    if (e_.kind == EntityKind::kSpline)
                        out_.heights.push_back(0);
                }
            } else {
                corner_[p.code - 10][0] = v;
                hasCorner_[p.code - 10] = true;
            }
            break;
        case 20: case 21: case 22: case 23: case 30: case 31: case 32: case 33: {
            if (!Coordinate(p, fileName_, v, error)) return false;
            const auto axis = static_cast<std::size_t>(p.code / 10 - 1);
            if (list_) {
                // An LWPOLYLINE's points lie at its elevation.
                if (p.code == 20 && out_.plan.size() > first_)
                    out_.plan.back()[1] = v;
                else if (p.code == 30 && e_.kind == EntityKind::kSpline && out_.heights.size() > heightsFirst_)
                    out_.heights.back() = v;
            } else {
                corner_[p.code % 10][axis] = v;
            }
            break;
        }
        default: break;
        }
        return true;
    }

    // The entity's record, once its pairs are all taken.
    void End()
    {
        if (!active_)
            return;
        active_ = false;
        if (isVertex_) {
            // Face records of a polyface mesh (128 without 64) are no vertices.
            if (polyline_.open && polyline_.kept && !((flags_ & 128) && !(flags_ & 64))) {
                out_.plan.push_back({corner_[0][0], corner_[0][1]});
                if (!polyline_.flat)
                    out_.heights.push_back(corner_[0][2]);
                ++out_.entities[polyline_.index].count;
            }
            return;
        }
        polyline_ = OpenPolyline();
        // Other entities are read for their faults only.
        if (!supported_ || paperSpace_)
            return Drop();
        EntityRecord e = e_;
        e.first = first_;
        e.layer = names_.Of(layer_);
        e.heights = heightsFirst_;
        e.elevation = 0;
        const auto push = [&](const std::array<double, 3>& p) {
            out_.plan.push_back({p[0], p[1]});
            out_.heights.push_back(p[2]);
        };
        switch (e.kind) {
        case EntityKind::kPoint:
            push(corner_[0]);
            break;
        case EntityKind::kLine:
            push(corner_[0]);
            push(corner_[1]);
            break;
        case EntityKind::kFace:
            e.invisible = false;
            for (int k = 0; k < 3; ++k)
                push(corner_[k]);
            push(hasCorner_[3] ? corner_[3] : corner_[2]);
            break;
        case EntityKind::kLwPolyline:
            if (extrusion_[0] != 0 || extrusion_[1] != 0 || extrusion_[2] <= 0)
                return Drop();
            e.heights = EntityRecord::kAtElevation;
            e.elevation = elevation_;
            e.closed = flags_ & 1;
            break;
        case EntityKind::kSpline:
            e.closed = flags_ & 1;
            break;
        case EntityKind::kPolyline:
            e.closed = flags_ & 1;
            polyline_.open = true;
            polyline_.kept = !(flags_ & (16 | 64));
            polyline_.flat = !(flags_ & 8);
            polyline_.index = out_.entities.size();
            if (polyline_.flat) {
                e.heights = EntityRecord::kAtElevation;
                e.elevation = corner_[0][2];
            }
            if (polyline_.kept)
                out_.entities.push_back(e);
            return;
        }
        e.count = out_.plan.size() - first_;
        out_.entities.push_back(e);
    }

private:
    void Drop()
    {
        out_.plan.resize(first_);
        out_.heights.resize(heightsFirst_);
    }

    Drawing& out_;
    LayerNames names_;
    const std::string& fileName_;
    OpenPolyline polyline_;
    bool active_ = false;
    bool isVertex_ = false;
    bool supported_ = false;
    bool list_ = false;
    EntityRecord e_;
    std::string layer_;
    bool paperSpace_ = false;
    int flags_ = 0;
    double extrusion_[3] = {0, 0, 1};
    double elevation_ = 0;
    std::array<double, 3> corner_[4] = {};
    bool hasCorner_[4] = {};
    std::size_t first_ = 0;
    std::size_t heightsFirst_ = 0;
};

// The ENTITIES section's entities from the pairs.
bool ReadPairs(PairReader& reader, std::size_t sizeHint, const std::string& fileName, Drawing& drawing, std::string& error)
{
    drawing.Clear();
    error.clear();
    if (IsBinaryDXF(reader.Head()))
        return Fail(fileName + ": binary DXF is not read; save the drawing as ASCII DXF", drawing, error);
    // Room for the points a drawing of this size usually holds (a vertex
    // takes 24 bytes and more): the list seldom has to move.
    drawing.plan.reserve(sizeHint / 24 + 16);
    Pair p;
    bool inSection = false, sectionNamed = false, inEntities = false, sawEntities = false;
    EntityBuilder entity(drawing, fileName);
    for (;;) {
        // The points of the entities, most of a drawing, in pairs of pairs.
        if (inEntities && entity.Active())
            for (double x, y; reader.QuickVertex(x, y);)
                entity.Vertex(x, y);
        if (!reader.Next(p))
            break;
        if (p.code == 0) {
            entity.End();
            const std::string_view name = Trim(p.value);
            if (name == "EOF")
                break;
            if (name == "SECTION") { inSection = true; sectionNamed = false; continue; }
            if (name == "ENDSEC") { inSection = false; inEntities = false; continue; }
            if (inEntities && !name.empty())
                entity.Begin(name.substr(0, 32));
            continue;
        }
        if (inSection && !sectionNamed && p.code == 2) {
            sectionNamed = true;
            inEntities = Trim(p.value) == "ENTITIES";
            sawEntities = sawEntities || inEntities;
            continue;
        }
        if (inEntities && entity.Active() && !entity.Take(p, error))
            return Fail(error, drawing, error);
    }
    if (reader.Failed())
        return Fail(reader.Error(), drawing, error);
    entity.End();
    if (!sawEntities)
        return Fail(fileName + ": the drawing has no ENTITIES section", drawing, error);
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
    PairReader reader(bytes, fileName);
    return ReadPairs(reader, bytes.size(), fileName, drawing, error);
}

bool ReadDrawing(const ByteSource& source, std::size_t sizeHint, const std::string& fileName, Drawing& drawing,
                 std::string& error)
{
    PairReader reader(source, fileName);
    return ReadPairs(reader, sizeHint, fileName, drawing, error);
}

bool ReadEntities(std::string_view bytes, const std::string& fileName, std::vector<Entity>& entities, std::string& error)
{
    entities.clear();
    Drawing drawing;
    if (!ReadDrawing(bytes, fileName, drawing, error))
        return false;
    for (const EntityRecord& r : drawing.entities) {
        entities.push_back({KindName(r.kind), drawing.layers[r.layer], r.closed, r.invisible, {}});
        for (std::size_t k = 0; k < r.count; ++k)
            entities.back().points.push_back(drawing.Point(r, k));
    }
    return true;
}

}  // namespace DXFFile
