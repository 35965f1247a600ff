// The SOSI reader's indexed steps against their plain rules on small random
// sets: the point test against stored points, the swarm filter, the joining of
// touching curves and their merging into surfaces. The plain rules here look at
// every pair; the reader must keep and drop exactly the same.
#include "addon/3_import/sosi/SOSIRead.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A small fixed generator: the sets are the same on every run.
struct Lcg {
    std::uint64_t s;
    // Draws 0 to n - 1, so n must be positive. The result comes from the upper 31 bits of the
    // state, because the low bits of a generator modulo 2^64 repeat after short cycles.
    int Below(int n)
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return int((s >> 33) % std::uint64_t(n));
    }
};

// Builds a one-file reader but leaves ImportData to the caller, since the first test still has to
// set pointDistance before it. Origin 0 0 and unit 1 let the expected coordinates be the very
// integers written in the rows.
SOSIReader Read(const std::string& body, int mode)
{
    const std::string text = ".HODE\n..TEGNSETT UTF-8\n...ORIGO-NØ 0 0\n...ENHET 1\n" + body + ".SLUTT\n";
    SOSIReader r;
    r.mode = mode;
    r.lineDistance = 0.0;
    r.AddFile("t.sos", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    r.IncludeAll();
    return r;
}

// Northing comes first in the text, while SOSIPoint3 holds the easting in x and the northing in y.
std::string Row(int n, int e) { return std::to_string(n) + " " + std::to_string(e) + "\n"; }

bool Same(const SOSIPoint3& a, const SOSIPoint3& b)
{
    return std::fabs(a.x - b.x) <= 0.001 && std::fabs(a.y - b.y) <= 0.001 && std::fabs(a.z - b.z) <= 0.001;
}

// Only listed points count: two curves that cross between their points do not touch.
bool Touch(const SOSICoords& a, const SOSICoords& b)
{
    for (const auto& p : a)
        for (const auto& q : b)
            if (Same(p, q))
                return true;
    return false;
}

// The limit is strict and height is ignored. An empty store is near nothing, so the first point
// always stays.
bool Near(const SOSIPoint3& p, const SOSICoords& stored, double d)
{
    for (const auto& q : stored)
        if ((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) < d * d)
            return true;
    return false;
}

TEST(SOSIIndex, PointAndSwarmFiltersKeepWhatThePlainRuleKeeps)
{
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        Lcg g{seed};
        // Points on a narrow band share their easting often: a search by
        // easting alone would look at nearly all of them.
        struct Prim {
            bool swarm;
            SOSICoords pts;
        };
        std::vector<Prim> prims;
        std::string body;
        for (int i = 0; i < 120; ++i) {
            Prim p{g.Below(5) == 0, {}};
            body += std::string(p.swarm ? ".SVERM " : ".PUNKT ") + std::to_string(i + 1) + ":\n..OBJTYPE P\n..NØ\n";
            for (int k = 0, n = p.swarm ? 1 + g.Below(6) : 1; k < n; ++k) {
                // Eastings are 0, 7 or 14, so with d = 2.5 only points in the same column can be
                // near. There a northing gap of 2 is near (4 < 6.25) and a gap of 3 is not (9).
                const int north = g.Below(60), east = g.Below(3) * 7;
                body += Row(north, east);
                p.pts.push_back({double(east), double(north), 0.0});
            }
            prims.push_back(p);
        }
        const double d = 2.5;
        SOSIReader r = Read(body, 2);
        r.pointDistance = d;
        r.ImportData();

        std::vector<SOSICoords> expected;
        SOSICoords stored;
        for (const auto& p : prims) {
            if (!p.swarm) {
                // A dropped point is not stored, so it cannot push out later ones. In one column,
                // northings 0, 2, 4 keep 0 and 4: 2 is too near 0, but 4 is measured against 0
                // alone.
                if (Near(p.pts[0], stored, d))
                    continue;
                stored.push_back(p.pts[0]);
                expected.push_back(p.pts);
                continue;
            }
            SOSICoords kept, out;
            for (const auto& q : p.pts) {
                if (Near(q, kept, d))
                    continue;
                // The swarm is thinned against itself first, and a point counts there even if a
                // stored point then removes it. With 0 stored and a swarm of 2, 4 in that column,
                // 2 falls to the stored 0 and 4 falls to 2, so nothing is left. Swarm points never
                // enter stored.
                kept.push_back(q);
                if (!Near(q, stored, d))
                    out.push_back(q);
            }
            // Pushed even when empty: a swarm that loses all its points still counts as a record,
            // which keeps the indexes below in step.
            expected.push_back(out);
        }
        ASSERT_EQ(r.data.size(), expected.size());
        EXPECT_LT(stored.size(), prims.size());  // some points went
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(r.data[i].coords.size(), expected[i].size()) << "record " << i;
            for (std::size_t k = 0; k < expected[i].size(); ++k)
                EXPECT_TRUE(Same(r.data[i].coords[k], expected[i][k])) << "record " << i << " point " << k;
        }
    }
}

// Joining and merging by every pair, on the records the drawing mode keeps
// as they are.
void PlainJoinAndMerge(std::vector<SOSIData>& data)
{
    // Taken records are only marked, so indexes stay valid until the end.
    std::vector<char> gone(data.size(), 0);
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (gone[i] || data[i].typeCode != kSOSIKurve)
            continue;
        // A copy from before any joining, so joining does not chain. If A touches B and B touches
        // C, but A does not touch C, A takes B and C stays separate.
        const auto own = data[i].coords;
        for (std::size_t j = i + 1; j < data.size(); ++j)
            if (!gone[j] && data[j].typeCode == kSOSIKurve && Touch(own, data[j].coords)) {
                data[i].coords.push_back(kSOSISeparator);
                data[i].coords.insert(data[i].coords.end(), data[j].coords.begin(), data[j].coords.end());
                gone[j] = 1;
            }
    }
    for (auto& s : data) {
        if (s.typeCode != kSOSIFlate || s.rings.empty())
            continue;
        // Again a copy, so a curve that touches only an already merged curve is not drawn in.
        const auto ring0 = s.rings.front();
        for (std::size_t j = 0; j < data.size(); ++j) {
            const SOSIData& c = data[j];
            // Curves listed before the surface count too, and the first surface to touch one takes
            // it. A joined curve goes in whole if any of its parts touches, and the type tested is
            // that of the record which took the others.
            if (gone[j] || c.typeCode != kSOSIKurve || c.objType == "KantUtsnitt" || !Touch(c.coords, ring0))
                continue;
            s.rings.front().push_back(kSOSISeparator);
            s.rings.front().insert(s.rings.front().end(), c.coords.begin(), c.coords.end());
            gone[j] = 1;
        }
    }
    std::vector<SOSIData> kept;
    for (std::size_t i = 0; i < data.size(); ++i)
        if (!gone[i])
            kept.push_back(std::move(data[i]));
    data.swap(kept);
}

TEST(SOSIIndex, JoiningAndMergingTakeWhatThePlainRuleTakes)
{
    std::size_t joined = 0, merged = 0;  // the sets must show both at work
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        Lcg g{seed};
        std::string body;
        // Loose curves on a small lattice, so that many touch.
        for (int i = 1; i <= 40; ++i) {
            body += ".KURVE " + std::to_string(i) + ":\n..OBJTYPE " + (g.Below(6) == 0 ? "KantUtsnitt" : "K") +
                    "\n..NØ\n";
            for (int k = 0, n = 2 + g.Below(2); k < n; ++k)
                body += Row(g.Below(12), g.Below(12));
        }
        // Surfaces whose outer ring is a closed curve of their own.
        for (int s = 0; s < 3; ++s) {
            // Corners reach at most 8 + 3 = 11, so the squares lie on the same 12 by 12 lattice as
            // the loose curves and can share points with them.
            const int n = g.Below(9), e = g.Below(9), w = 1 + g.Below(3);
            body += ".KURVE " + std::to_string(100 + s) + ":\n..OBJTYPE R\n..NØ\n" + Row(n, e) + Row(n + w, e) +
                    Row(n + w, e + w) + Row(n, e + w) + Row(n, e);
            body += ".FLATE " + std::to_string(200 + s) + ":\n..OBJTYPE F\n..REF :" + std::to_string(100 + s) +
                    "\n..NØ\n" + Row(n, e);
        }
        SOSIReader objects = Read(body, 1), drawing = Read(body, 2);
        objects.ImportData();
        drawing.ImportData();
        // Mode 1 has joined and merged inside the reader; the plain rule now does the same to the
        // mode 2 records, so both lists should match in order and size.
        PlainJoinAndMerge(drawing.data);
        ASSERT_EQ(objects.data.size(), drawing.data.size());
        for (std::size_t i = 0; i < drawing.data.size(); ++i) {
            const SOSIData& a = objects.data[i];
            const SOSIData& b = drawing.data[i];
            ASSERT_EQ(a.number, b.number);
            ASSERT_EQ(a.coords.size(), b.coords.size()) << "record " << a.number;
            ASSERT_EQ(a.rings.size(), b.rings.size()) << "record " << a.number;
            for (std::size_t k = 0; k < a.rings.size(); ++k)
                ASSERT_EQ(a.rings[k].size(), b.rings[k].size()) << "record " << a.number << " ring " << k;
            // Each join or merge adds a separator, so these counts, taken from the reader's own
            // result, show that the comparison did not pass merely because nothing touched.
            joined += std::count_if(a.coords.begin(), a.coords.end(), IsSOSISeparator);
            if (!a.rings.empty())
                merged += std::count_if(a.rings[0].begin(), a.rings[0].end(), IsSOSISeparator);
        }
    }
    EXPECT_GT(joined, 0u);
    EXPECT_GT(merged, 0u);
}

}  // namespace
