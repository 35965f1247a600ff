// The byte form of a profile's vector image: the tag "PVI1", the number of
// hatch items, then for each its box (four doubles), its number of contours
// and for each contour its number of vertices and their x and y (doubles).
// Counts are 32-bit; everything is in the machine's byte order, as the host
// keeps its other records.
#include "host/types/ApiProfileImage.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr char kTag[4] = {'P', 'V', 'I', '1'};

template <typename T>
void Put(std::vector<char>& out, const T& v)
{
    const char* p = reinterpret_cast<const char*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

struct Reader {
    const char* p;
    std::size_t left;
    template <typename T>
    bool Get(T& v)
    {
        if (left < sizeof v)
            return false;
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
        left -= sizeof v;
        return true;
    }
    bool Real(double& v) { return Get(v) && std::isfinite(v); }
    // A count of items of at least `itemSize` bytes each, no more than the bytes left hold.
    bool Count(std::uint32_t& n, std::size_t itemSize) { return Get(n) && n <= left / itemSize; }
};

}  // namespace

std::vector<char> ACAPI_ProfileImage_Write(const std::vector<API_ProfileHatch>& hatches)
{
    std::vector<char> out(kTag, kTag + sizeof kTag);
    Put(out, static_cast<std::uint32_t>(hatches.size()));
    for (const API_ProfileHatch& h : hatches) {
        API_Box box{0, 0, 0, 0};
        bool first = true;
        for (const auto& contour : h.contours)
            for (const API_Coord& c : contour) {
                box.xMin = first ? c.x : std::min(box.xMin, c.x);
                box.yMin = first ? c.y : std::min(box.yMin, c.y);
                box.xMax = first ? c.x : std::max(box.xMax, c.x);
                box.yMax = first ? c.y : std::max(box.yMax, c.y);
                first = false;
            }
        Put(out, box);
        Put(out, static_cast<std::uint32_t>(h.contours.size()));
        for (const auto& contour : h.contours) {
            Put(out, static_cast<std::uint32_t>(contour.size()));
            for (const API_Coord& c : contour) {
                Put(out, c.x);
                Put(out, c.y);
            }
        }
    }
    return out;
}

bool ACAPI_ProfileImage_Read(const void* bytes, std::size_t size, std::vector<API_ProfileHatch>& hatches)
{
    hatches.clear();
    Reader r{static_cast<const char*>(bytes), bytes == nullptr ? 0 : size};
    char tag[sizeof kTag];
    std::uint32_t count = 0;
    // The smallest hatch: its box and a contour count.
    if (!r.Get(tag) || std::memcmp(tag, kTag, sizeof kTag) != 0 || !r.Count(count, 4 * sizeof(double) + 4))
        return false;
    std::vector<API_ProfileHatch> out(count);
    for (API_ProfileHatch& h : out) {
        std::uint32_t contours = 0;
        if (!r.Real(h.box.xMin) || !r.Real(h.box.yMin) || !r.Real(h.box.xMax) || !r.Real(h.box.yMax) ||
            !r.Count(contours, 4))
            return false;
        h.contours.resize(contours);
        for (auto& contour : h.contours) {
            std::uint32_t n = 0;
            if (!r.Count(n, 2 * sizeof(double)))
                return false;
            contour.resize(n);
            for (API_Coord& c : contour)
                if (!r.Real(c.x) || !r.Real(c.y))
                    return false;
        }
    }
    if (r.left != 0)
        return false;
    hatches = std::move(out);
    return true;
}
