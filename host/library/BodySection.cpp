#include "host/library/BodySection.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "host/gsroot/Memory.hpp"
#include "host/library/PartFile.hpp"

namespace HostLibrary {

namespace {

// The words of a line into `words`, which keeps its room from line to line:
// a terrain's section is millions of lines.
void SplitWords(std::string_view s, std::vector<std::string_view>& words)
{
    words.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r')
            ++i;
        if (i > start)
            words.push_back(s.substr(start, i - start));
    }
}

// The vertex numbers of one contour: the words after the line's first.
bool ParseIndices(const std::vector<std::string_view>& words, std::size_t vertexCount, ScriptBody& b, std::string& why)
{
    for (std::size_t k = 1; k < words.size(); ++k) {
        const std::string_view w = words[k];
        std::uint64_t i = 0;
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), i);
        if (ec != std::errc() || end != w.data() + w.size() || i < 1 || i > vertexCount) {
            why = "'" + std::string(w) + "' is not a vertex of the body";
            return false;
        }
        b.indices.push_back(static_cast<std::uint32_t>(i - 1));
    }
    if (words.size() < 4) {
        why = "a contour needs three vertices or more";
        return false;
    }
    b.contourEnds.push_back(static_cast<std::uint32_t>(b.indices.size()));
    return true;
}

// `v` into `at` as std::to_chars writes it (the shortest text that reads
// back as the same double, fixed unless scientific is shorter), made from
// integers where the value is a decimal of at most six places below 1e9, as
// coordinates are: shortest-text formatting is the largest share of writing
// a terrain's millions of numbers.
char* WriteNumber(char* at, char* end, double v)
{
    const double size = std::fabs(v);
    if (!(size >= 1 && size < 1e9))
        return std::to_chars(at, end, v).ptr;
    // Below 1e9 two doubles lie less than 1e-6 apart, so at most one decimal
    // of six places reads back as `v`, and it is then the shortest: the one
    // with fewer places, if any, is the same decimal.
    const auto micro = static_cast<std::int64_t>(std::llround(size * 1e6));
    if (static_cast<double>(micro) / 1e6 != size)
        return std::to_chars(at, end, v).ptr;
    std::int64_t whole = micro / 1000000, fraction = micro % 1000000;
    int places = 6;
    if (fraction == 0) {
        places = 0;
        // A whole number with enough trailing zeros is shorter in scientific
        // form ("1e+05"): left to the library.
        std::int64_t w = whole;
        int digits = 0, zeros = 0;
        for (bool trailing = true; w > 0; w /= 10, ++digits) {
            trailing = trailing && w % 10 == 0;
            zeros += trailing ? 1 : 0;
        }
        const int significant = digits - zeros;
        if (significant + (significant > 1 ? 1 : 0) + 4 < digits)
            return std::to_chars(at, end, v).ptr;
    } else {
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
    }
    if (v < 0)
        *at++ = '-';
    at = std::to_chars(at, end, whole).ptr;
    if (places > 0) {
        *at++ = '.';
        char* const last = at + places;
        for (char* p = last; p-- > at; fraction /= 10)
            *p = static_cast<char>('0' + fraction % 10);
        at = last;
    }
    return at;
}

}  // namespace

bool ParseBodySection(std::string_view text, std::vector<ScriptBody>& bodies, std::string& error)
{
    bodies.clear();
    std::vector<ScriptBody> out(1);
    std::size_t vertices = 0, number = 0;
    std::vector<std::string_view> w;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        ++number;
        SplitWords(line, w);
        if (w.empty())
            continue;
        ScriptBody& b = out.back();
        if (w[0] == "v") {
            if (w.size() != 4)
                return fail("a vertex takes x, y and z");
            if (++vertices > kMaxScriptVertices)
                return fail("more than " + std::to_string(kMaxScriptVertices) + " vertices");
            double c[3];
            for (int k = 0; k < 3; ++k) {
                const auto [end, ec] = std::from_chars(w[k + 1].data(), w[k + 1].data() + w[k + 1].size(), c[k]);
                if (ec != std::errc() || end != w[k + 1].data() + w[k + 1].size() || !std::isfinite(c[k]))
                    return fail("'" + std::string(w[k + 1]) + "' is not a finite number");
            }
            b.vertices.push_back({c[0], c[1], c[2]});
        } else if (w[0] == "f" || w[0] == "h") {
            if (w[0] == "h" && b.faceEnds.empty())
                return fail("a hole needs a face before it");
            if (b.indices.size() + (w.size() - 1) > kMaxScriptCorners)
                return fail("more than " + std::to_string(kMaxScriptCorners) + " face corners");
            std::string why;
            if (!ParseIndices(w, b.vertices.size(), b, why))
                return fail(why);
            if (w[0] == "f")
                b.faceEnds.push_back(static_cast<std::uint32_t>(b.contourEnds.size()));
            else
                b.faceEnds.back() = static_cast<std::uint32_t>(b.contourEnds.size());
        } else if (w[0] == "body" && w.size() == 1) {
            if (out.size() >= kMaxBodiesPerSection)
                return fail("more than " + std::to_string(kMaxBodiesPerSection) + " bodies");
            out.emplace_back();
        } else {
            return fail("unknown line");
        }
    }
    for (ScriptBody& b : out)
        if (!b.vertices.empty() || !b.faceEnds.empty())
            bodies.push_back(std::move(b));
    return true;
}

std::string WriteBodySection(const std::vector<ScriptBody>& bodies)
{
    std::string out;
    // Room for the whole text at once: a terrain's section is tens of
    // megabytes, and growing it step by step copies it over and over. A
    // vertex line is at most 3 x 24 + 5 bytes, a corner 11; room reserved
    // and never written costs nothing.
    std::size_t room = 0;
    for (const ScriptBody& b : bodies)
        room += 5 + 77 * b.vertices.size() + 11 * b.indices.size() + 2 * b.contourEnds.size();
    out.reserve(room);
    // The room is mapped a piece at a time as the text reaches it: the room
    // is about twice what a terrain's text takes, and mapping it all at once
    // cleared as many pages again for nothing.
    constexpr std::size_t kPiece = std::size_t{1} << 22;
    constexpr std::size_t kLongestLine = 77;  // a vertex line; face lines are mapped ahead by corner
    std::size_t mapped = 0;
    auto mapAhead = [&](std::size_t need) {
        if (out.size() + need <= mapped)
            return;
        const std::size_t to = std::min(room, std::max(mapped + kPiece, out.size() + need));
        if (to > mapped) {
            HostMemory::PrepareForWrite(out.data() + mapped, to - mapped);
            mapped = to;
        }
    };
    // Each line is made in a small buffer, the numbers formatted straight
    // into it, and appended whole: millions of lines, each a single append
    // rather than one for every word and space.
    constexpr std::size_t kLine = 256;
    constexpr std::size_t kLongestCorner = 11;  // a space and a 32-bit number
    char line[kLine];
    char* at = line;
    auto flush = [&] {
        out.append(line, static_cast<std::size_t>(at - line));
        at = line;
    };
    auto num = [&](double v) { at = WriteNumber(at, line + kLine, v); };
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        const ScriptBody& b = bodies[k];
        if (k > 0)
            out += "body\n";
        for (const API_Coord3D& p : b.vertices) {
            mapAhead(kLongestLine);
            *at++ = 'v';
            *at++ = ' ';
            num(p.x);
            *at++ = ' ';
            num(p.y);
            *at++ = ' ';
            num(p.z);
            *at++ = '\n';
            flush();
        }
        std::uint32_t contour = 0;
        for (const std::uint32_t faceEnd : b.faceEnds) {
            for (bool outline = true; contour < faceEnd; ++contour, outline = false) {
                const std::uint32_t begin = contour == 0 ? 0 : b.contourEnds[contour - 1];
                mapAhead(2 + kLongestCorner * static_cast<std::size_t>(b.contourEnds[contour] - begin));
                *at++ = outline ? 'f' : 'h';
                for (std::uint32_t i = begin; i < b.contourEnds[contour]; ++i) {
                    // A face of many corners is appended a buffer at a time.
                    if (at + kLongestCorner + 1 > line + kLine)
                        flush();
                    *at++ = ' ';
                    at = std::to_chars(at, line + kLine, b.indices[i] + 1).ptr;
                }
                *at++ = '\n';
                flush();
            }
        }
    }
    return out;
}

}  // namespace HostLibrary
