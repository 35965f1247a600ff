#include "addon/3_import/sosi/SOSIRead.hpp"

#include "addon/3_import/base/Decimal.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <queue>
#include <unordered_map>
#include <unordered_set>


namespace {

constexpr double kBig = 1.79769313486231e308;
constexpr double kTiny = 1e-7;

bool StartsWith(std::string_view s, std::string_view p)
{
    return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}

bool EndsWith(std::string_view s, std::string_view p)
{
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// One leading dot and a second character: a primitive row.
bool IsPrimWord(std::string_view w)
{
    return w.size() >= 2 && w[0] == '.' && w[1] != '.';
}

// "..NØ" or "..NØH": the letter may have been decoded to any one character, so
// the word is "..N", one non-ASCII character and an optional "H".
int FormatOfWord(std::string_view w)
{
    if (!StartsWith(w, "..N") || w.size() < 4)
        return 0;
    std::string_view rest = w.substr(3);
    int format = 1;
    if (rest.back() == 'H') {
        rest.remove_suffix(1);
        format = 3;
    }
    if (rest.empty() || static_cast<unsigned char>(rest[0]) < 0x80 || UTF8Length(rest) != 1)
        return 0;
    return format;
}

// The next word of a row from `i` on when it is a whole number of at most 15
// digits (exact in a double, as the general reading gives it); false when it
// is something else or missing.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline bool WholeNumber(std::string_view row, std::size_t& i, double& value)
{
    const std::size_t n = row.size();
    while (i < n && row[i] == ' ')
        ++i;
    const bool negative = i < n && row[i] == '-';
    i += negative;
    const std::size_t first = i;
    std::uint64_t v = 0;
    // Eight digits at a time while eight bytes are left, then one at a time
    // (to 16 digits, one more than is taken).
    while (n - i >= 8 && i - first < 16) {
        const std::uint64_t word = ImportNumbers::Detail::LittleEndianWord(row.data() + i);
        if (!ImportNumbers::Detail::EightDigits(word))
            break;
        v = v * 100000000u + ImportNumbers::Detail::EightDigitsValue(word);
        i += 8;
    }
    while (i < n && row[i] >= '0' && row[i] <= '9' && i - first < 16)
        v = v * 10 + std::uint64_t(row[i++] - '0');
    if (i == first || i - first > 15 || (i < n && row[i] != ' '))
        return false;
    value = negative ? -double(v) : double(v);
    return true;
}

// Reads "...ORIGO-NØ n e" and its kind; true when taken.
bool HeaderPair(const std::vector<std::string_view>& w, std::string_view prefix, double& x, double& y)
{
    if (w.size() < 3 || !StartsWith(w[0], prefix))
        return false;
    double a = 0.0, b = 0.0;
    if (!SOSINumber(w[1], a) || !SOSINumber(w[2], b))
        return false;
    if (StartsWith(w[0].substr(prefix.size()), "N")) {
        y = a;
        x = b;
    } else {
        x = a;
        y = b;
    }
    return true;
}

double Plan2(const SOSIPoint3& a, const SOSIPoint3& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool Same3(const SOSIPoint3& a, const SOSIPoint3& b, double tol)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

double Angle(double dx, double dy)
{
    if (std::fabs(dx) < 1e-5 && std::fabs(dy) < 1e-5)
        return 0.0;
    double a = std::atan2(dy, dx);
    if (a < 0.0)
        a += 2.0 * std::numbers::pi;
    return a;
}

// Centre of the circle through three plan points; false when they are in line.
bool Circumcentre(const SOSIPoint3& a, const SOSIPoint3& b, const SOSIPoint3& c, double& cx, double& cy)
{
    // Relative to a, so survey coordinates keep their digits.
    const double bx = b.x - a.x, by = b.y - a.y, qx = c.x - a.x, qy = c.y - a.y;
    const double d = 2.0 * (bx * qy - by * qx);
    const double scale = std::max({std::fabs(bx), std::fabs(by), std::fabs(qx), std::fabs(qy)});
    if (scale == 0.0 || std::fabs(d) <= 1e-12 * scale * scale)
        return false;
    const double b2 = bx * bx + by * by, c2 = qx * qx + qy * qy;
    cx = a.x + (qy * b2 - by * c2) / d;
    cy = a.y + (bx * c2 - qx * b2) / d;
    return true;
}

// Cell of a 3D grid of side `cell` (clamped so huge values still hash).
struct CellKey {
    std::int64_t x, y, z;
    bool operator==(const CellKey&) const = default;
};
// Mixed in unsigned arithmetic: the cells of coordinates past about 1e8
// (a millimetre grid) would overflow a signed product.
struct CellHash {
    std::size_t operator()(const CellKey& k) const
    {
        return std::hash<std::uint64_t>()(std::uint64_t(k.x) * 73856093u ^ std::uint64_t(k.y) * 19349663u ^
                                          std::uint64_t(k.z) * 83492791u);
    }
};
std::int64_t CellOf(double v, double cell)
{
    const double q = std::floor(v / cell);
    if (!(q > -4e18))
        return std::numeric_limits<std::int64_t>::min() / 2;
    if (!(q < 4e18))
        return std::numeric_limits<std::int64_t>::max() / 2;
    return static_cast<std::int64_t>(q);
}
CellKey KeyOf(const SOSIPoint3& p, double cell)
{
    return {CellOf(p.x, cell), CellOf(p.y, cell), CellOf(p.z, cell)};
}

// Thinning of a polyline by its shortest segment, indexed: a heap of segments
// keyed by length and then by position (the first of equal lengths goes
// first), with segments that no longer exist skipped when they come up.
// `closed`: the first point stays (the segment from it deletes the next point).
void ThinShortest(SOSICoords& pts, double d, bool closed)
{
    const long n = long(pts.size());
    if (n < 3 || !(d > 0.0))
        return;  // no segment is shorter than a distance of zero
    std::vector<long> next(n), prev(n);
    for (long i = 0; i < n; ++i) {
        next[i] = i + 1 < n ? i + 1 : -1;
        prev[i] = i - 1;
    }
    std::vector<char> alive(n, 1);
    long count = n;
    using Seg = std::pair<double, long>;  // length, start index
    std::priority_queue<Seg, std::vector<Seg>, std::greater<Seg>> heap;
    for (long i = 0; i + 1 < n; ++i)
        heap.push({std::sqrt(Plan2(pts[i], pts[i + 1])), i});
    while (count >= 3 && !heap.empty()) {
        const Seg s = heap.top();
        heap.pop();
        const long a = s.second;
        if (!alive[a] || next[a] < 0 || std::sqrt(Plan2(pts[a], pts[next[a]])) != s.first)
            continue;  // stale
        if (!(s.first < d))
            break;
        long del = a;
        if (closed && a == 0)
            del = next[a];
        // Unlink `del`, and push the segment that replaces the two around it.
        const long p = prev[del], q = next[del];
        alive[del] = 0;
        --count;
        if (p >= 0)
            next[p] = q;
        if (q >= 0)
            prev[q] = p;
        if (p >= 0 && q >= 0)
            heap.push({std::sqrt(Plan2(pts[p], pts[q])), p});
    }
    SOSICoords out;
    out.reserve(count);
    for (long i = 0; i >= 0 && i < n; i = next[i])
        if (alive[i])
            out.push_back(pts[i]);
    pts.swap(out);
}

// Removes the records marked, keeping the order of the others.
void EraseMarked(std::vector<SOSIData>& data, const std::vector<char>& marked)
{
    std::size_t out = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (marked[i])
            continue;
        if (out != i)
            data[out] = std::move(data[i]);
        ++out;
    }
    data.resize(out);
}

}  // namespace

bool IsSOSISeparator(const SOSIPoint3& p)
{
    return p.x == kSOSISeparator.x && p.y == kSOSISeparator.y && p.z == kSOSISeparator.z;
}

short SOSITypeOfKeyword(std::string_view k)
{
    static const char* const kSuffix[] = {"PUNKT",   "SVERM",  "LINJE", "KURVE", "BUE",  "BUEP",
                                          "SIRKEL",  "SIRKELP", "BEZIER", "TEKST", "FLATE"};
    // "BUEP" ends in neither "BUE" nor "SIRKEL", but "SIRKELP" must not be
    // taken for "SIRKEL": every suffix is tested whole against the end.
    for (short i = 0; i < 11; ++i)
        if (EndsWith(k, kSuffix[i]))
            return i;
    return kSOSINone;
}

std::vector<std::string_view> SOSIWords(std::string_view row)
{
    std::vector<std::string_view> out;
    SOSIWords(row, out);
    return out;
}

void SOSIWords(std::string_view row, std::vector<std::string_view>& out)
{
    out.clear();
    std::size_t i = 0;
    while (i < row.size()) {
        while (i < row.size() && row[i] == ' ')
            ++i;
        const std::size_t b = i;
        while (i < row.size() && row[i] != ' ')
            ++i;
        if (i > b)
            out.push_back(row.substr(b, i - b));
    }
}

bool SOSINumber(std::string_view w, double& value)
{
    // Whole numbers, the most of a file, are read straight.
    std::size_t end = 0;
    if (double v = 0.0; !w.empty() && w[0] != ' ' && WholeNumber(w, end, v) && end == w.size()) {
        value = v;
        return true;
    }
    if (w.empty() || w.size() > 64)
        return false;
    char buf[65] = {};
    std::size_t n = 0;
    for (char c : w)
        buf[n++] = c == ',' ? '.' : c;
    const char* b = buf;
    if (*b == '+')
        ++b;
    if (b == buf + n || !((*b >= '0' && *b <= '9') || *b == '-' || *b == '.'))
        return false;
    double v = 0.0;
    const auto r = std::from_chars(b, buf + n, v);
    if (r.ec != std::errc() || r.ptr != buf + n || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool SOSIIsTerrainType(std::string_view t)
{
    auto both = [&](std::string_view a, std::string_view b) {
        return t.size() >= a.size() + b.size() && StartsWith(t, a) && EndsWith(t, b);
    };
    if (both("H", "ydekurve") || both("Veggr", "pen") || both("VegkantAvkj", "rsel") || both("Innsj", "kant"))
        return true;
    static const char* const kNames[] = {"VegkantFiktiv",     "Vegdekkekant",
                                         "Vegrekkverk",       "TerrenglinjeVeg",
                                         "Forsenkningskurve", "Kystkontur",
                                         "KystkonturTekniskeAnlegg", "Forsenkningspunkt",
                                         "Toppunkt",          "Gangveikant",
                                         "GangSykkelvegkant", "Terrenglinje",
                                         "ElvBekk"};
    for (const char* n : kNames)
        if (t == n)
            return true;
    return false;
}

bool SOSIData::IsClosed() const
{
    return coords.size() >= 4 && Same3(coords.front(), coords.back(), kTiny);
}

SOSICoords SOSIArc::Points(long parts) const
{
    SOSICoords out;
    if (!Valid() || parts < 1)
        return out;
    parts = std::min(parts, 100000L);
    out.reserve(std::size_t(parts) + 1);
    for (long i = 0; i <= parts; ++i) {
        const double a = start + sweep * double(i) / double(parts);
        out.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0.0});
    }
    return out;
}

SOSIReader::SOSIReader()
{
    box[0] = box[1] = kBig;
    box[2] = box[3] = -kBig;
    for (int i = 0; i < 3; ++i) {
        contourBox[i] = kBig;
        contourBox[i + 3] = -kBig;
    }
}

void SOSIReader::AddFile(const std::string& name, const std::uint8_t* bytes, std::size_t size)
{
    AddFile(name, SOSIBytesSource(bytes, size));
}

void SOSIReader::AddFile(const std::string& name, const SOSISource& source)
{
    SOSIText text = DecodeSOSISource(source);
    for (auto& note : text.notes)
        report.push_back(name + ": " + note);
    AddRows(name, std::move(text.rows));
    files.back().charset = text.charset;
}

void SOSIReader::AddRows(const std::string& name, SOSIRows rows)
{
    files.emplace_back();
    SOSIFileData& f = files.back();
    f.name = name;
    f.rows = std::move(rows);
    ExtractData(f);
    std::stable_sort(oTypes.begin(), oTypes.end(),
                     [](const SOSIOType& a, const SOSIOType& b) { return a.name < b.name; });
}

SOSIOType* SOSIReader::FindType(std::string_view name)
{
    auto it = std::lower_bound(oTypes.begin(), oTypes.end(), name,
                               [](const SOSIOType& t, std::string_view n) { return t.name < n; });
    if (it != oTypes.end() && it->name == name)
        return &*it;
    for (auto& t : oTypes)  // unsorted while a file is indexed
        if (t.name == name)
            return &t;
    return nullptr;
}

void SOSIReader::IncludeAll(bool include)
{
    for (auto& t : oTypes)
        t.include = include;
}

void SOSIReader::ExtractData(SOSIFileData& file)
{
    const long n = long(file.rows.size());
    bool header = true, gotOrigin = false, gotUnit = false, gotMin = false, gotMax = false;
    std::unordered_set<std::string> known;
    for (const auto& t : oTypes)
        known.insert(t.name);
    std::vector<std::string_view> w, ow;
    // Every row that matters here starts with a dot: the others (coordinates)
    // are passed by. Rows come trimmed from the decoder; one that is not is
    // looked at whole.
    auto dotted = [&](long row) {
        const std::string_view s = file.rows[std::size_t(row)];
        return s.starts_with('.') || s.starts_with(' ');
    };
    long r = 0;
    while (r < n) {
        if (!dotted(r)) {
            ++r;
            continue;
        }
        SOSIWords(file.rows[r], w);
        if (header && !w.empty() && w[0] == ".HODE") {
            ++r;
            while (r < n) {
                if (!dotted(r)) {
                    ++r;
                    continue;
                }
                SOSIWords(file.rows[r], w);
                if (!w.empty() && IsPrimWord(w[0]))
                    break;
                double v = 0.0;
                if (!gotOrigin && HeaderPair(w, "...ORIGO-", file.originX, file.originY))
                    gotOrigin = true;
                else if (!gotUnit && w.size() >= 2 && w[0] == "...ENHET" && SOSINumber(w[1], v)) {
                    file.unit = v;
                    gotUnit = true;
                } else if (!gotMin && HeaderPair(w, "...MIN-", file.minX, file.minY))
                    gotMin = true;
                else if (!gotMax && HeaderPair(w, "...MAX-", file.maxX, file.maxY))
                    gotMax = true;
                ++r;
            }
            header = false;
            continue;
        }
        if (w.empty() || !IsPrimWord(w[0])) {
            ++r;
            continue;
        }
        SOSIPrim prim;
        prim.keyword = std::string(w[0]);
        if (w.size() > 1) {
            std::string_view num = w[1];
            if (!num.empty() && num.back() == ':')
                num.remove_suffix(1);
            prim.number = std::string(num);
        }
        prim.typeCode = SOSITypeOfKeyword(prim.keyword);
        // The object type is looked for only inside this primitive: a search
        // that ran on would give an untyped primitive the next one's type.
        long k = r + 1;
        for (; k < n; ++k) {
            if (!dotted(k))
                continue;
            SOSIWords(file.rows[k], ow);
            if (!ow.empty() && IsPrimWord(ow[0]))
                break;
            if (ow.size() == 2 && ow[0] == "..OBJTYPE" && prim.objType.empty())
                prim.objType = std::string(ow[1]);
        }
        if ((prim.typeCode != kSOSINone || !prim.objType.empty()) && known.insert(prim.objType).second) {
            SOSIOType t;
            t.name = prim.objType;
            t.pen = defaultPen;
            t.lineType = defaultLineType;
            t.terrainType = SOSIIsTerrainType(prim.objType);
            oTypes.push_back(std::move(t));
        }
        if (!file.prims.empty())
            file.prims.back().lastRow = r - 1;
        prim.firstRow = r;
        file.prims.push_back(std::move(prim));
        r = k;  // the rows between were only properties of this primitive
    }
    // A last object without the end row runs to the end of the file.
    if (!file.prims.empty() && file.prims.back().lastRow < 0)
        file.prims.back().lastRow = n - 1;
}

double SOSIReader::TypeDistance(const std::string& objType) const
{
    auto it = std::lower_bound(oTypes.begin(), oTypes.end(), objType,
                               [](const SOSIOType& t, const std::string& n) { return t.name < n; });
    if (it != oTypes.end() && it->name == objType && it->include && it->filterOn)
        return it->filterDistance;
    return -1.0;
}

void SOSIReader::GetPrimData(const SOSIPrim& prim, SOSIFileData& file, SOSICoords& cos,
                             PrimState& st)
{
    cos.clear();
    if (prim.firstRow < 0 || prim.firstRow > prim.lastRow || prim.lastRow >= long(file.rows.size()))
        return;
    bool coordFlag = false, objUnit = false;
    cos.reserve(std::size_t(prim.lastRow - prim.firstRow));
    // The unit and format at hand, held apart from the file's fields (which
    // the points written could alias) and taken again where a row sets them.
    double unit = file.unit;
    bool withHeight = file.format == 3;
    const bool dropFlat = heightsOnly;
    const auto settings = [&] {
        unit = objUnit ? file.objectUnit : file.unit;
        withHeight = file.format == 3;
    };
    settings();
    // A point from its numbers as written (north, east and, in the height
    // format, height).
    auto point = [&](double a, double b, double c) {
        const SOSIPoint3 p = withHeight ? SOSIPoint3{b * unit, a * unit, c * unit}
                                        : SOSIPoint3{b * unit, a * unit, st.height};
        if (dropFlat && !(p.z > kTiny))
            return;
        cos.push_back(p);
    };
    auto coordinate = [&](const std::vector<std::string_view>& w, std::size_t from) {
        if (w.size() < from + 2)
            return;
        double a = 0.0, b = 0.0, c = 0.0;
        if (!SOSINumber(w[from], a) || !SOSINumber(w[from + 1], b))
            return;
        if (withHeight && (w.size() < from + 3 || !SOSINumber(w[from + 2], c)))
            return;
        point(a, b, c);
    };
    std::vector<std::string_view> w;
    for (long r = prim.firstRow + 1; r <= prim.lastRow; ++r) {
        const std::string_view row = file.rows[std::size_t(r)];
        if (!row.starts_with('.') && !row.starts_with(' ')) {
            if (!coordFlag)
                continue;
            // A coordinate row of whole numbers, the most of a file, is read
            // straight; any other by its words.
            double a = 0.0, b = 0.0, c = 0.0;
            std::size_t at = 0;
            if (WholeNumber(row, at, a) && WholeNumber(row, at, b) && (!withHeight || WholeNumber(row, at, c))) {
                point(a, b, c);
                continue;
            }
            SOSIWords(row, w);
            coordinate(w, 0);
            continue;
        }
        SOSIWords(row, w);
        if (w.empty())
            continue;
        const std::string_view k = w[0];
        if (k[0] != '.') {
            if (coordFlag)
                coordinate(w, 0);
            continue;
        }
        if (k == "..STRENG") {
            std::string text;
            if (w.size() == 2)
                text = std::string(w[1]);
            else
                for (std::size_t i = 1; i < w.size(); ++i)
                    text += (i > 1 ? " " : "") + std::string(w[i]);
            std::size_t b = 0, e = text.size();
            if (b < e && text[b] == '"') {
                ++b;
                while (b < e && text[b] == ' ')
                    ++b;
            }
            if (e > b && text[e - 1] == '"') {
                --e;
                while (e > b && text[e - 1] == ' ')
                    --e;
            }
            st.texts.push_back(text.substr(b, e - b));
        } else if (k == "..REF") {
            std::vector<std::string> group;
            auto close = [&] {
                if (!group.empty())
                    st.refs.push_back(std::move(group));
                group.clear();
            };
            auto take = [&](std::string_view word) {
                bool closes = false;
                if (!word.empty() && word[0] == '(') {
                    close();
                    word.remove_prefix(1);
                }
                if (!word.empty() && word.back() == ')') {
                    closes = true;
                    word.remove_suffix(1);
                }
                if (!word.empty() && word[0] == ':')
                    word.remove_prefix(1);
                if (!word.empty() && word[0] != '!')
                    group.emplace_back(word);
                if (closes)
                    close();
            };
            for (std::size_t i = 1; i < w.size(); ++i) {
                if (w[i][0] == '!')
                    break;
                take(w[i]);
            }
            while (r + 1 <= prim.lastRow &&
                   (StartsWith(file.rows[r + 1], ":") || StartsWith(file.rows[r + 1], "(:"))) {
                ++r;
                for (const auto word : SOSIWords(file.rows[r])) {
                    if (word[0] == '!')
                        break;
                    take(word);
                }
            }
            if (!group.empty()) {
                for (const auto& g : group)
                    st.plainRefs.push_back(g);
                close();
            }
        } else if (k == "..RADIUS" && w.size() >= 2) {
            SOSINumber(w[1], st.radius);
        } else if (StartsWith(k, "..H") && EndsWith(k, "YDE") && w.size() >= 2) {
            SOSINumber(w[1], st.height);
        } else if (k == "...ENHET" && w.size() >= 2) {
            if (SOSINumber(w[1], file.objectUnit))
                objUnit = true;
            settings();
        } else if (const int format = FormatOfWord(k)) {
            file.format = format;
            settings();
            coordFlag = true;
            // A coordinate written on the format row itself counts.
            coordinate(w, 1);
        }
    }
}

SOSICoords SOSIReader::PrimCoords(std::size_t fileIndex, std::size_t primIndex)
{
    SOSICoords cos;
    if (fileIndex >= files.size() || primIndex >= files[fileIndex].prims.size())
        return cos;
    SOSIFileData& f = files[fileIndex];
    PrimState st;
    GetPrimData(f.prims[primIndex], f, cos, st);
    for (auto& p : cos) {
        p.x += f.originX;
        p.y += f.originY;
    }
    return cos;
}

void SOSIReader::GetPrim(SOSIPrim& prim, long fileIndex)
{
    ++examined;
    SOSIFileData& file = files[std::size_t(fileIndex)];
    SOSICoords cos;
    PrimState st;
    GetPrimData(prim, file, cos, st);
    const double own = TypeDistance(prim.objType);
    const short t = prim.typeCode;
    const std::size_t n = cos.size();
    // Kinds with fewer coordinates than their geometry needs are dropped: later
    // steps read their first points.
    static const std::size_t kNeed[] = {1, 1, 2, 2, 2, 3, 1, 3, 4, 1, 0};
    if (t >= 0 && t <= 9 && n < kNeed[t])
        return;
    if (heightsOnly && (t == kSOSILinje || t == kSOSIKurve) && n == 2 && Same3(cos[0], cos[1], kTiny))
        return;
    SOSIData rec;
    rec.keyword = prim.keyword;
    rec.number = prim.number;
    rec.typeCode = t;
    rec.objType = prim.objType;
    rec.texts = std::move(st.texts);
    rec.refs = std::move(st.refs);
    rec.radius = st.radius;
    rec.fileIndex = fileIndex;
    switch (t) {
    case kSOSIPunkt: {
        const double d = own >= 0.0 ? own : pointDistance;
        if (d >= kTiny) {
            if (NearPunkt(cos[0], d))
                return;
        }
        break;
    }
    case kSOSISverm:
        FilterPoints(cos, own >= 0.0 ? own : pointDistance);
        break;
    case kSOSILinje:
    case kSOSIKurve:
        if (!FilterPolyline(cos, own >= 0.0 ? own : lineDistance))
            return;
        break;
    case kSOSIBezier:
        if (!FilterSpline(cos, own >= 0.0 ? own : lineDistance))
            return;
        break;
    default:
        break;
    }
    rec.coords = std::move(cos);
    if (t == kSOSIBue || t == kSOSIBueP) {
        SOSIArc arc;
        if (!ArcFromBUE(rec, arc)) {
            ++rejectedArcs;
            return;
        }
    }
    if (t == kSOSIPunkt)
        AddPunkt(rec.coords[0]);
    for (const auto& num : st.plainRefs) {
        plainRefs_.emplace_back(fileIndex, num);
    }
    data.push_back(std::move(rec));
    ++stored;
}

void SOSIReader::ImportData()
{
    data.clear();
    punkts_.clear();
    punktGrids_.clear();
    plainRefs_.clear();
    examined = stored = rejectedArcs = 0;
    long selected = 0;
    for (auto& f : files)
        for (auto& p : f.prims) {
            auto* t = FindType(p.objType);
            p.selected = t && t->include && p.typeCode != kSOSINone;
            selected += p.selected;
        }
    if (selected == 0)
        return;
    for (std::size_t fi = 0; fi < files.size(); ++fi)
        for (auto& p : files[fi].prims)
            if (p.selected)
                GetPrim(p, long(fi));
    // Curves used as the plain boundary of a surface are not made on their own:
    // the first record of that number in the same file goes.
    if (!plainRefs_.empty()) {
        std::unordered_map<std::string, std::size_t> first;
        for (std::size_t i = 0; i < data.size(); ++i) {
            double v = 0.0;
            if (data[i].typeCode == kSOSIFlate || !SOSINumber(data[i].number, v))
                continue;
            first.emplace(std::to_string(data[i].fileIndex) + "/" + std::to_string(std::llround(std::fabs(v))), i);
        }
        std::vector<char> drop(data.size(), 0);
        for (const auto& [fi, num] : plainRefs_) {
            double v = 0.0;
            if (!SOSINumber(num, v))
                continue;
            auto it = first.find(std::to_string(fi) + "/" + std::to_string(std::llround(std::fabs(v))));
            if (it != first.end())
                drop[it->second] = 1;
        }
        EraseMarked(data, drop);
    }
    ImportDataFLATE();
    if (mode == 1) {
        JoinCurves();
        MergeCurvesIntoSurfaces();
    }
    ApplyInOffset();
}

void SOSIReader::ImportDataFLATE()
{
    std::vector<std::unordered_map<std::string, std::size_t>> byNumber(files.size());
    for (std::size_t fi = 0; fi < files.size(); ++fi)
        for (std::size_t i = 0; i < files[fi].prims.size(); ++i)
            byNumber[fi].emplace(files[fi].prims[i].number, i);
    for (auto& rec : data) {
        if (rec.typeCode != kSOSIFlate)
            continue;
        rec.rings.clear();
        SOSIFileData& file = files[std::size_t(rec.fileIndex)];
        PrimState st;  // the height carries from curve to curve
        for (const auto& group : rec.refs) {
            SOSICos ring;
            double d = -1.0;
            for (std::string ref : group) {
                bool reversed = false;
                if (!ref.empty() && ref[0] == '-') {
                    reversed = true;
                    ref.erase(0, 1);
                }
                auto it = byNumber[std::size_t(rec.fileIndex)].find(ref);
                if (it == byNumber[std::size_t(rec.fileIndex)].end())
                    continue;
                const SOSIPrim& curve = file.prims[it->second];
                if (curve.typeCode == kSOSIFlate)
                    continue;  // a surface is no boundary
                SOSICoords pts;
                st.refs.clear();
                st.plainRefs.clear();
                st.texts.clear();
                GetPrimData(curve, file, pts, st);
                if (reversed)
                    std::reverse(pts.begin(), pts.end());
                for (std::size_t i = 0; i < pts.size(); ++i) {
                    if (i == 0 && !ring.empty() && Plan2(ring.back(), pts[0]) <= 0.001 * 0.001)
                        continue;
                    ring.push_back(pts[i]);
                }
                const double own = TypeDistance(curve.objType);
                if (own >= 0.0)
                    d = own;
            }
            if (heightsOnly &&
                (ring.size() < 2 || (ring.size() < 4 && Same3(ring.front(), ring.back(), 0.001))))
                continue;
            FilterFlate(ring, d >= 0.0 ? d : lineDistance);
            if (ring.size() < 4 || Plan2(ring.front(), ring.back()) > kTiny * kTiny)
                continue;
            // Tell the two ends apart: the higher one moves a ten-thousandth of the
            // way to its neighbour.
            SOSIPoint3& first = ring.front();
            SOSIPoint3& last = ring.back();
            if (last.z > first.z) {
                const SOSIPoint3& before = ring[ring.size() - 2];
                last.x += (before.x - last.x) / 10000.0;
                last.y += (before.y - last.y) / 10000.0;
            } else {
                const SOSIPoint3& second = ring[1];
                first.x += (second.x - first.x) / 10000.0;
                first.y += (second.y - first.y) / 10000.0;
            }
            ring.push_back(ring.front());
            rec.rings.push_back(std::move(ring));
        }
        if (!rec.rings.empty()) {
            SOSICos& r0 = rec.rings.front();
            double low = r0[0].z;
            for (std::size_t i = 1; i < r0.size(); ++i)
                if (r0[i].z > 0.0)
                    low = std::min(low, r0[i].z);
            for (std::size_t i = 1; i < r0.size(); ++i)
                if (r0[i].z == 0.0)
                    r0[i].z = low;
        }
    }
}

// Curves that touch (0.001 in X, Y and Z) are joined in object mode: each later
// curve touching a curve's own points is appended after the separator point.
// The touching test goes through a grid of the curves' points.
void SOSIReader::JoinCurves()
{
    constexpr double tol = 0.001;
    std::unordered_map<CellKey, std::vector<std::size_t>, CellHash> grid;
    for (std::size_t i = 0; i < data.size(); ++i)
        if (data[i].typeCode == kSOSIKurve)
            for (const auto& p : data[i].coords)
                grid[KeyOf(p, tol)].push_back(i);
    std::vector<char> gone(data.size(), 0);
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (gone[i] || data[i].typeCode != kSOSIKurve)
            continue;
        const SOSICoords own = data[i].coords;
        std::vector<std::size_t> touching;
        for (const auto& p : own) {
            const CellKey k = KeyOf(p, tol);
            for (std::int64_t dx = -1; dx <= 1; ++dx)
                for (std::int64_t dy = -1; dy <= 1; ++dy)
                    for (std::int64_t dz = -1; dz <= 1; ++dz) {
                        auto it = grid.find({k.x + dx, k.y + dy, k.z + dz});
                        if (it == grid.end())
                            continue;
                        for (std::size_t j : it->second)
                            if (j > i && !gone[j] && std::find(touching.begin(), touching.end(), j) == touching.end())
                                for (const auto& q : data[j].coords)
                                    if (Same3(p, q, tol)) {
                                        touching.push_back(j);
                                        break;
                                    }
                    }
        }
        std::sort(touching.begin(), touching.end());
        for (std::size_t j : touching) {
            data[i].coords.push_back(kSOSISeparator);
            data[i].coords.insert(data[i].coords.end(), data[j].coords.begin(), data[j].coords.end());
            gone[j] = 1;
        }
    }
    EraseMarked(data, gone);
}

void SOSIReader::MergeCurvesIntoSurfaces()
{
    constexpr double tol = 0.001;
    // The curves that may join, by the cells of their points: a surface looks
    // only at the curves with a point in a cell beside one of its outer ring.
    std::unordered_map<CellKey, std::vector<std::size_t>, CellHash> grid;
    for (std::size_t j = 0; j < data.size(); ++j)
        if (data[j].typeCode == kSOSIKurve && data[j].objType != "KantUtsnitt")
            for (const auto& q : data[j].coords) {
                auto& at = grid[KeyOf(q, tol)];
                if (at.empty() || at.back() != j)
                    at.push_back(j);
            }
    std::vector<char> gone(data.size(), 0);
    std::vector<std::size_t> near;
    for (auto& s : data) {
        if (s.typeCode != kSOSIFlate || s.rings.empty())
            continue;
        const SOSICos ring0 = s.rings.front();
        std::unordered_map<CellKey, SOSICoords, CellHash> ringCells;
        near.clear();
        for (const auto& p : ring0) {
            const CellKey k = KeyOf(p, tol);
            ringCells[k].push_back(p);
            for (std::int64_t dx = -1; dx <= 1; ++dx)
                for (std::int64_t dy = -1; dy <= 1; ++dy)
                    for (std::int64_t dz = -1; dz <= 1; ++dz)
                        if (auto it = grid.find({k.x + dx, k.y + dy, k.z + dz}); it != grid.end())
                            near.insert(near.end(), it->second.begin(), it->second.end());
        }
        auto onRing = [&](const SOSIPoint3& q) {
            const CellKey k = KeyOf(q, tol);
            for (std::int64_t dx = -1; dx <= 1; ++dx)
                for (std::int64_t dy = -1; dy <= 1; ++dy)
                    for (std::int64_t dz = -1; dz <= 1; ++dz)
                        if (auto it = ringCells.find({k.x + dx, k.y + dy, k.z + dz}); it != ringCells.end())
                            for (const auto& p : it->second)
                                if (Same3(p, q, tol))
                                    return true;
            return false;
        };
        // In file order, as a scan of every curve would take them.
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        for (std::size_t j : near) {
            const SOSIData& c = data[j];
            if (gone[j])
                continue;
            const bool touches = std::any_of(c.coords.begin(), c.coords.end(), onRing);
            if (touches) {
                s.rings.front().push_back(kSOSISeparator);
                s.rings.front().insert(s.rings.front().end(), c.coords.begin(), c.coords.end());
                gone[j] = 1;
            }
        }
    }
    EraseMarked(data, gone);
}

void SOSIReader::ApplyInOffset()
{
    for (auto& rec : data) {
        const SOSIFileData& f = files[std::size_t(rec.fileIndex)];
        if (std::fabs(f.originX) < kTiny && std::fabs(f.originY) < kTiny)
            continue;
        auto shift = [&](SOSICoords& pts) {
            for (auto& p : pts)
                if (!IsSOSISeparator(p)) {
                    p.x += f.originX;
                    p.y += f.originY;
                }
        };
        shift(rec.coords);
        for (auto& r : rec.rings)
            shift(r);
    }
}

bool SOSIReader::FilterPolyline(SOSICoords& cos, double d)
{
    if (cos.size() < 2)
        return false;
    const bool closed = Same3(cos.front(), cos.back(), kTiny);
    if (closed) {
        ThinShortest(cos, d, true);
        if (cos.size() == 2 && Plan2(cos[0], cos[1]) < d * d)
            cos.pop_back();
    } else {
        const SOSIPoint3 last = cos.back();
        cos.pop_back();
        ThinShortest(cos, d, false);
        cos.push_back(last);
    }
    return cos.size() > 1;
}

bool SOSIReader::FilterFlate(SOSICoords& ring, double d)
{
    if (ring.size() < 2 || !Same3(ring.front(), ring.back(), kTiny))
        return false;
    ThinShortest(ring, d, true);
    if (ring.size() == 2 && Plan2(ring[0], ring[1]) < d * d)
        ring.pop_back();
    return ring.size() > 1;
}

namespace {

// A priority queue of chords, least first: a chord's length (not negative, so
// its bits order as the numbers do) and then its first anchor, together a
// 96-bit key. Chords at or above the last one taken go to a radix heap: a
// bucket for each 4-bit digit at the highest digit in which they differ from
// it, so every push is an append and a chord moves to a lower bucket a few
// times before it is taken, in long runs through memory instead of the
// scattered steps of a binary heap; its cost per chord hardly grows with the
// chain. The rare chord shorter than the last one taken (a chain that
// doubles back) waits in a binary heap beside.
class ChordQueue {
public:
    struct Chord {
        std::uint64_t len = 0;  // bits of the length
        std::uint32_t anchor = 0;
        std::uint32_t next = 0;  // the anchor's neighbour when measured: not part of the order
        bool operator<(const Chord& o) const { return len != o.len ? len < o.len : anchor < o.anchor; }
        bool operator>(const Chord& o) const { return o < *this; }
    };

    void Push(double len, std::uint32_t anchor, std::uint32_t next)
    {
        const Chord c{std::bit_cast<std::uint64_t>(len), anchor, next};
        if (c < last_) {
            below_.push_back(c);
            std::push_heap(below_.begin(), below_.end(), std::greater<Chord>());
        } else {
            Put(c);
        }
        ++size_;
    }

    bool Empty() const { return size_ == 0; }

    // Takes the least chord; the queue must not be empty.
    Chord Pop()
    {
        --size_;
        const bool radix = Fill();
        if (!below_.empty() && (!radix || below_.front() < buckets_[0].back())) {
            std::pop_heap(below_.begin(), below_.end(), std::greater<Chord>());
            const Chord c = below_.back();
            below_.pop_back();
            return c;
        }
        const Chord c = buckets_[0].back();
        buckets_[0].pop_back();
        if (buckets_[0].empty())
            Clear(0);
        return c;
    }

private:
    static constexpr int kDigit = 4;  // bits; 32 is a multiple, so no digit spans both parts of the key
    static constexpr int kLevels = 96 / kDigit;
    static constexpr int kBuckets = 1 + kLevels * (1 << kDigit);
    static constexpr int kWords = (kBuckets + 63) / 64;
    static_assert(kWords <= 64);

    // 0 for a chord equal to the last taken; else by the highest digit in
    // which it differs from it (lower digits, lower buckets) and its own
    // value there: a bucket's chords are all below those of the next.
    int Bucket(const Chord& c) const
    {
        int bit = 0;  // the highest one that differs
        if (c.len != last_.len)
            bit = 32 + 63 - std::countl_zero(c.len ^ last_.len);
        else if (c.anchor != last_.anchor)
            bit = 31 - std::countl_zero(c.anchor ^ last_.anchor);
        else
            return 0;
        const int level = bit / kDigit, low = level * kDigit;
        const std::uint64_t digits = low >= 32 ? c.len >> (low - 32) : std::uint64_t(c.anchor >> low);
        return 1 + level * (1 << kDigit) + int(digits & ((1u << kDigit) - 1));
    }

    // Brings the least chord of the radix heap to bucket 0; false when it is empty.
    bool Fill()
    {
        if (!buckets_[0].empty())
            return true;
        if (summary_ == 0)
            return false;
        const int word = std::countr_zero(summary_);
        const int i = word * 64 + std::countr_zero(used_[word]);
        std::vector<Chord>& from = buckets_[std::size_t(i)];
        last_ = *std::min_element(from.begin(), from.end());
        Clear(i);
        for (const Chord& c : from)
            Put(c);  // always into a lower bucket
        from.clear();
        return true;
    }

    void Put(const Chord& c)
    {
        const int b = Bucket(c);
        buckets_[std::size_t(b)].push_back(c);
        used_[b / 64] |= std::uint64_t(1) << (b % 64);
        summary_ |= std::uint64_t(1) << (b / 64);
    }

    void Clear(int b)
    {
        used_[b / 64] &= ~(std::uint64_t(1) << (b % 64));
        if (used_[b / 64] == 0)
            summary_ &= ~(std::uint64_t(1) << (b / 64));
    }

    std::array<std::vector<Chord>, kBuckets> buckets_;
    std::uint64_t used_[kWords] = {};  // a bit for each bucket that holds a chord
    std::uint64_t summary_ = 0;        // a bit for each word of those that is not 0
    std::vector<Chord> below_;
    Chord last_;
    std::size_t size_ = 0;
};

}  // namespace

bool SOSIReader::FilterSpline(SOSICoords& cos, double d)
{
    if (cos.empty())
        return false;
    // The chain padded with its first and last point: its anchors lie at
    // 1, 4, 7 ... with a control point on each side. While more than eight
    // points are left, the shortest chord between neighbouring anchors (the
    // first of equal ones) loses its first anchor and the two points beside
    // it, while that chord is shorter than d. Each anchor's three points are
    // its own, so one pass over a queue of chords (stale ones skipped) finds
    // what repeated scans would, and the points are dropped once at the end.
    // The padding is only counted, never copied, and the points left are
    // moved down in place: a long chain costs no second and third copy of
    // itself in fresh memory.
    const std::size_t n = cos.size();
    const std::size_t m = n + 2;
    // Padded point i: the first point twice, then the chain, then its last again.
    const auto padded = [&](std::size_t i) -> const SOSIPoint3& { return cos[i == 0 ? 0 : std::min(i - 1, n - 1)]; };
    const std::size_t anchors = (m - 2) / 3 + 1;  // anchor k at 1 + 3k < m
    // Anchors are counted in 32 bits; a chain longer than that is left as it is.
    if (anchors >= std::numeric_limits<std::uint32_t>::max())
        return cos.size() > 3;
    // Per anchor: its plan position, copied in so that the chords taken in
    // the order of their lengths read one compact list and not the chain as
    // well, and its neighbours left (the last anchor has no chord; an anchor
    // dropped has no previous one). Filled in once, in order, so it is not
    // cleared first.
    struct Link {
        double x, y;
        std::uint32_t next, prev;
    };
    constexpr std::uint32_t kGone = std::numeric_limits<std::uint32_t>::max();
    const auto links = std::make_unique_for_overwrite<Link[]>(anchors);
    const std::uint32_t end = std::uint32_t(anchors);
    for (std::uint32_t k = 0; k < end; ++k) {
        const SOSIPoint3& p = padded(1 + 3 * std::size_t(k));
        links[k] = {p.x, p.y, k + 1, k == 0 ? end : k - 1};
    }
    if (m > 8 && d > 0.0) {
        ChordQueue queue;
        // A chord shorter than d joins the queue; longer ones (and lengths
        // that are no number) never go. A chord in the queue is stale once
        // its anchor is gone or has another neighbour.
        const auto chord = [&](std::uint32_t k) {
            const Link& l = links[k];
            const Link& o = links[l.next];
            const double dx = l.x - o.x, dy = l.y - o.y;
            const double len = std::sqrt(dx * dx + dy * dy);  // as Plan2 of the points
            if (len < d)
                queue.Push(len, k, l.next);
        };
        for (std::uint32_t k = 0; k + 1 < end; ++k)
            chord(k);
        std::size_t left = m;
        while (left > 8 && !queue.Empty()) {
            const ChordQueue::Chord c = queue.Pop();
            const std::uint32_t k = c.anchor;
            Link& l = links[k];
            if (l.prev == kGone || l.next != c.next || l.next >= end)
                continue;  // stale
            left -= 3;
            const std::uint32_t before = l.prev, after = l.next;
            l.prev = kGone;
            if (after < end)
                links[after].prev = before;
            if (before < end) {
                links[before].next = after;
                if (after < end)
                    chord(before);
            }
        }
    }
    // What is left, less its first and its last point (the padding, or the
    // point before the first anchor left when the first ones went). Padded
    // point i > 0 is cos[i - 1], and each one kept lands at or below it.
    std::size_t kept = 0;
    bool first = true;
    for (std::size_t i = 0; i + 1 < m; ++i) {
        if (links[i / 3].prev == kGone)
            continue;
        if (!first)
            cos[kept++] = cos[i - 1];
        first = false;
    }
    cos.resize(kept);
    return cos.size() > 3;
}

void SOSIReader::FilterPoints(SOSICoords& cos, double d) const
{
    if (d < kTiny)
        return;
    const double d2 = d * d;
    std::unordered_map<CellKey, SOSICoords, CellHash> kept;
    SOSICoords out;
    for (const auto& p : cos) {
        const CellKey k{CellOf(p.x, d), CellOf(p.y, d), 0};
        bool near = false;
        for (std::int64_t dx = -1; dx <= 1 && !near; ++dx)
            for (std::int64_t dy = -1; dy <= 1 && !near; ++dy) {
                auto it = kept.find({k.x + dx, k.y + dy, 0});
                if (it != kept.end())
                    for (const auto& q : it->second)
                        if (Plan2(p, q) < d2) {
                            near = true;
                            break;
                        }
            }
        if (near)
            continue;
        kept[k].push_back(p);
        // Against the stored points.
        const bool nearPunkt = NearPunkt(p, d);
        if (!nearPunkt)
            out.push_back(p);
    }
    cos.swap(out);
}

namespace {

// Cells of a plan grid in one key; cells that share a key only cost a test more.
std::uint64_t PlanCell(std::int64_t cx, std::int64_t cy)
{
    return std::uint64_t(cx) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(cy);
}

}  // namespace

bool SOSIReader::NearPunkt(const SOSIPoint3& p, double d) const
{
    if (punkts_.empty())
        return false;
    auto grid = std::find_if(punktGrids_.begin(), punktGrids_.end(), [&](const PunktGrid& g) { return g.cell == d; });
    if (grid == punktGrids_.end()) {
        PunktGrid g;
        g.cell = d;
        for (std::size_t i = 0; i < punkts_.size(); ++i)
            g.cells[PlanCell(CellOf(punkts_[i].x, d), CellOf(punkts_[i].y, d))].push_back(i);
        punktGrids_.push_back(std::move(g));
        grid = punktGrids_.end() - 1;
    }
    const std::int64_t cx = CellOf(p.x, d), cy = CellOf(p.y, d);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            if (auto it = grid->cells.find(PlanCell(cx + dx, cy + dy)); it != grid->cells.end())
                for (std::size_t i : it->second)
                    if (Plan2(punkts_[i], p) < d * d)
                        return true;
    return false;
}

void SOSIReader::AddPunkt(const SOSIPoint3& p)
{
    punkts_.push_back(p);
    for (auto& g : punktGrids_)
        g.cells[PlanCell(CellOf(p.x, g.cell), CellOf(p.y, g.cell))].push_back(punkts_.size() - 1);
}

void SOSIReader::ComputeBox()
{
    box[0] = box[1] = kBig;
    box[2] = box[3] = -kBig;
    for (int i = 0; i < 3; ++i) {
        contourBox[i] = kBig;
        contourBox[i + 3] = -kBig;
    }
    constantCurves = 0;
    if (data.empty()) {
        lowestLevel = kBig;
        highestLevel = -kBig;
        return;
    }
    auto widen = [&](const SOSIPoint3& p) {
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x);
        box[3] = std::max(box[3], p.y);
    };
    for (const auto& rec : data) {
        const short t = rec.typeCode;
        if (t < 0 || t > 10)
            continue;
        if (mode == 1 && (t == kSOSIPunkt || t == kSOSISverm || t == kSOSITekst))
            continue;
        switch (t) {
        case kSOSIPunkt:
        case kSOSITekst:
            if (!rec.coords.empty())
                widen(rec.coords[0]);
            break;
        case kSOSISverm:
        case kSOSILinje:
            for (const auto& p : rec.coords)
                widen(p);
            break;
        case kSOSIKurve: {
            bool constant = !rec.coords.empty();
            const SOSIPoint3* prev = nullptr;
            for (const auto& p : rec.coords) {
                if (IsSOSISeparator(p))
                    continue;
                widen(p);
                if (prev && std::fabs(prev->z - p.z) > kTiny)
                    constant = false;
                prev = &p;
            }
            if (constant && prev) {
                ++constantCurves;
                for (const auto& p : rec.coords) {
                    if (IsSOSISeparator(p))
                        continue;
                    contourBox[0] = std::min(contourBox[0], p.x);
                    contourBox[1] = std::min(contourBox[1], p.y);
                    contourBox[2] = std::min(contourBox[2], p.z);
                    contourBox[3] = std::max(contourBox[3], p.x);
                    contourBox[4] = std::max(contourBox[4], p.y);
                    contourBox[5] = std::max(contourBox[5], p.z);
                }
            }
            break;
        }
        case kSOSIBue:
        case kSOSIBueP:
        case kSOSISirkel:
        case kSOSISirkelP: {
            SOSIArc arc;
            if ((t <= kSOSIBueP ? ArcFromBUE(rec, arc) : CircleOf(rec, arc)))
                for (const auto& p : arc.Points(36))
                    widen(p);
            break;
        }
        case kSOSIBezier:
            for (const auto& p : SplineCosByNSubs(rec, 36))
                widen(p);
            break;
        case kSOSIFlate:
            for (const auto& r : rec.rings)
                for (const auto& p : r)
                    if (!IsSOSISeparator(p))
                        widen(p);
            break;
        default:
            break;
        }
    }
    lowestLevel = contourBox[2];
    highestLevel = contourBox[5];
}

void SOSIReader::FilterKurve()
{
    if (!contourFilterOn)
        return;
    // A negative step counts by its size; the levels are tested by arithmetic,
    // so no list of levels is made however small the step.
    const double step = std::fabs(levelStep);
    auto keep = [&](double z) {
        if (step >= kTiny) {
            if (lowestLevel > highestLevel + kTiny)
                return false;
            if (z < lowestLevel - kTiny || z > highestLevel + kTiny)
                return false;
            const double k = std::round((z - lowestLevel) / step);
            const double level = lowestLevel + k * step;
            return std::fabs(level - z) <= kTiny && level <= highestLevel + kTiny;
        }
        if (std::fabs(lowestLevel - contourBox[2]) < kTiny && std::fabs(highestLevel - contourBox[5]) < kTiny)
            return true;
        return !(z < lowestLevel || z > highestLevel);
    };
    std::vector<char> drop(data.size(), 0);
    for (std::size_t i = 0; i < data.size(); ++i) {
        const SOSIData& rec = data[i];
        if (rec.typeCode == kSOSIKurve && !rec.coords.empty()) {
            bool constant = true;
            for (std::size_t k = 1; k < rec.coords.size() && constant; ++k)
                constant = std::fabs(rec.coords[k].z - rec.coords[k - 1].z) <= kTiny;
            if (constant)
                drop[i] = !keep(rec.coords[0].z);
        }
    }
    EraseMarked(data, drop);
}

bool SOSIReader::ArcFromBUE(const SOSIData& rec, SOSIArc& arc)
{
    arc = SOSIArc();
    const auto& c = rec.coords;
    double cx = 0.0, cy = 0.0, r = 0.0;
    SOSIPoint3 p0, pn;
    if (rec.typeCode == kSOSIBueP) {
        if (c.size() < 3)
            return false;
        p0 = c[0];
        pn = c[2];
        if (!Circumcentre(c[0], c[1], c[2], cx, cy))
            return false;
        r = std::sqrt((p0.x - cx) * (p0.x - cx) + (p0.y - cy) * (p0.y - cy));
        const double a0 = Angle(p0.x - cx, p0.y - cy);
        const double a1 = Angle(c[1].x - cx, c[1].y - cy);
        const double a2 = Angle(pn.x - cx, pn.y - cy);
        // Counter-clockwise sweeps from the first angle to the others; the arc
        // through the middle point runs the way that meets it before the end.
        auto ccw = [](double from, double to) {
            double s = to - from;
            while (s < 0.0)
                s += 2.0 * std::numbers::pi;
            return s;
        };
        const double toMid = ccw(a0, a1), toEnd = ccw(a0, a2);
        arc.cx = cx;
        arc.cy = cy;
        arc.r = r;
        arc.start = a0;
        if (toEnd < 1e-5 || 2.0 * std::numbers::pi - toEnd < 1e-5)
            return false;
        arc.sweep = toMid < toEnd ? toEnd : toEnd - 2.0 * std::numbers::pi;
        return arc.Valid();
    }
    if (rec.typeCode != kSOSIBue || c.size() < 2)
        return false;
    p0 = c.front();
    pn = c.back();
    const double R = rec.radius;
    const double mx = 0.5 * (p0.x + pn.x), my = 0.5 * (p0.y + pn.y);
    const double hx = pn.x - mx, hy = pn.y - my;
    const double h = std::sqrt(hx * hx + hy * hy);
    if (h < 1e-9)
        return false;
    const double absR = std::fabs(R);
    // A radius that cannot reach both ends: a rounding of half a per cent is
    // taken as a half circle, anything shorter is refused.
    if (absR < h * (1.0 - 0.005))
        return false;
    const double off = absR > h ? std::sqrt(absR * absR - h * h) : 0.0;
    // Left of the direction first -> last for a radius of zero or more, right below.
    const double lx = -hy / h, ly = hx / h;
    const double side = R >= 0.0 ? 1.0 : -1.0;
    cx = mx + side * off * lx;
    cy = my + side * off * ly;
    r = std::max(absR, h);
    const double a0 = Angle(p0.x - cx, p0.y - cy);
    const double a1 = Angle(pn.x - cx, pn.y - cy);
    double sweep = a1 - a0;
    while (sweep > std::numbers::pi)
        sweep -= 2.0 * std::numbers::pi;
    while (sweep < -std::numbers::pi)
        sweep += 2.0 * std::numbers::pi;
    // A half circle: the sign of the radius decides the way round, as it
    // decides the side of the centre for a shorter arc.
    if (off == 0.0)
        sweep = R >= 0.0 ? std::numbers::pi : -std::numbers::pi;
    if (std::fabs(sweep) < 1e-5)
        return false;
    arc.cx = cx;
    arc.cy = cy;
    arc.r = r;
    arc.start = a0;
    arc.sweep = sweep;
    return true;
}

bool SOSIReader::CircleOf(const SOSIData& rec, SOSIArc& arc)
{
    arc = SOSIArc();
    const auto& c = rec.coords;
    if (rec.typeCode == kSOSISirkel) {
        if (c.empty() || std::fabs(rec.radius) <= 0.0)
            return false;
        arc.cx = c[0].x;
        arc.cy = c[0].y;
        arc.r = std::fabs(rec.radius);
    } else if (rec.typeCode == kSOSISirkelP) {
        if (c.size() < 3 || !Circumcentre(c[0], c[1], c[2], arc.cx, arc.cy))
            return false;
        arc.r = std::sqrt((c[0].x - arc.cx) * (c[0].x - arc.cx) + (c[0].y - arc.cy) * (c[0].y - arc.cy));
    } else {
        return false;
    }
    arc.start = 0.0;
    arc.sweep = 2.0 * std::numbers::pi;
    return arc.Valid();
}

void SOSIReader::SplineFromBEZIER(const SOSIData& rec, SOSICoords& anchors,
                                  std::vector<SOSIBezierDir>& dirs)
{
    anchors.clear();
    dirs.clear();
    const auto& c = rec.coords;
    const std::size_t n = c.size();
    for (std::size_t k = 0; k < n; k += 3) {
        anchors.push_back({c[k].x, c[k].y, 0.0});
        const SOSIPoint3& in = k == 0 ? c[k] : c[k - 1];
        const SOSIPoint3& out = k + 1 < n ? c[k + 1] : c[k];
        dirs.push_back({in.x, in.y, out.x, out.y});
    }
}

SOSICoords SOSIReader::SplineCosByNSubs(const SOSIData& rec, long parts)
{
    SOSICoords anchors;
    std::vector<SOSIBezierDir> dirs;
    SplineFromBEZIER(rec, anchors, dirs);
    SOSICoords out;
    if (anchors.empty())
        return out;
    if (anchors.size() == 1 || parts < 1) {
        out.push_back(anchors.front());
        return out;
    }
    parts = std::min(parts, 100000L);
    // The chain sampled finely, then divided by arc length.
    auto at = [&](std::size_t seg, double t) {
        const SOSIPoint3& a = anchors[seg];
        const SOSIPoint3& b = anchors[seg + 1];
        const double c1x = dirs[seg].outX, c1y = dirs[seg].outY;
        const double c2x = dirs[seg + 1].inX, c2y = dirs[seg + 1].inY;
        const double u = 1.0 - t;
        return SOSIPoint3{u * u * u * a.x + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * b.x,
                          u * u * u * a.y + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * b.y, 0.0};
    };
    constexpr int kFine = 64;
    SOSICoords fine;
    std::vector<double> len;
    fine.push_back(anchors.front());
    len.push_back(0.0);
    for (std::size_t s = 0; s + 1 < anchors.size(); ++s)
        for (int i = 1; i <= kFine; ++i) {
            fine.push_back(at(s, double(i) / kFine));
            len.push_back(len.back() + std::sqrt(Plan2(fine[fine.size() - 2], fine.back())));
        }
    const double total = len.back();
    out.push_back(anchors.front());
    std::size_t j = 1;
    for (long i = 1; i < parts; ++i) {
        const double target = total * double(i) / double(parts);
        while (j + 1 < len.size() && len[j] < target)
            ++j;
        const double span = len[j] - len[j - 1];
        const double f = span > 0.0 ? (target - len[j - 1]) / span : 0.0;
        out.push_back({fine[j - 1].x + f * (fine[j].x - fine[j - 1].x), fine[j - 1].y + f * (fine[j].y - fine[j - 1].y),
                       0.0});
    }
    out.push_back(anchors.back());
    return out;
}
