/*
 * Builds a tree as a depth-first table of branches and stores it in a part's array parameters.
 * RowCount bounds the size; Generate allocates zeroed arrays and starts the recursion, in which
 * Level picks the numbers for a node's n branches and Branch records each one and calls Level for
 * the next level down. Frames accumulate along the way so that Tip can track the extent of the
 * tips. Lengths are relative to a trunk of length 1. The order of the draws matters: the same
 * sequence of random values gives the same tree.
 */
#include "addon/2_sites/placed/TreeBranches.hpp"

#include "framework/core/VF_Params.hpp"
#include "framework/core/VF_String.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace TreeBranches {

namespace {

constexpr double kDeg = 0.017453292519943295;

// 1 + n + … + n^k, or -1 once it passes kMaxRows.
long SubtreeRows(long n, long k)
{
    long total = 1, power = 1;
    for (long i = 1; i <= k; ++i) {
        // Tested by division before multiplying, so the power cannot overflow however large n is.
        // An n above kMaxRows makes the quotient 0 and fails at once.
        if (power > kMaxRows / n)
            return -1;
        power *= n;
        total += power;
        if (total > kMaxRows)
            return -1;
    }
    return total;
}

struct Generator {
    const Draw& draw;
    Arrays& out;
    long n;
    long levels;
    double step;  // degrees between side branches
    // The next row to fill. It starts at 1 because row 0 is the trunk, and advances by one per
    // branch.
    long row = 1;
    // Starting from zero keeps the origin inside the box even when the tips all lie to one side of
    // it.
    double ext[5] = {0, 0, 0, 0, 0};  // highest x, lowest x, highest y, lowest y, highest z

    long Cols() const { return levels + 1; }

    // The branch runs along its frame's third axis, so the tip is that column times the length
    // plus the origin held in the fourth column.
    void Tip(double position, double azimuth, double elevation, double length, const Frame& parent, Frame& frame)
    {
        Frame m;
        TreeFrames::BranchTransform(position, azimuth, elevation, m);
        TreeFrames::Multiply(parent, m, frame);
        const double x = frame[0][2] * length + frame[0][3];
        const double y = frame[1][2] * length + frame[1][3];
        const double z = frame[2][2] * length + frame[2][3];
        ext[0] = std::max(ext[0], x);
        ext[1] = std::min(ext[1], x);
        ext[2] = std::max(ext[2], y);
        ext[3] = std::min(ext[3], y);
        ext[4] = std::max(ext[4], z);
    }

    // One branch at level v: its frame, its rows (its own and, in column v,
    // those of its whole subtree) and the levels below it.
    void Branch(bool style, long v, long subtree, double direction, double position, double azimuth,
                double elevation, double length, const Frame& parent)
    {
        Frame frame;
        Tip(position, azimuth, elevation, length, parent, frame);
        const long cols = Cols();
        // With n = 3 and 2 levels, the first branch covers rows 1 to 4 in column 1, and its
        // children then fill column 2 of rows 2 to 4. Each row thus holds the whole path from the
        // trunk to its branch; columns past its level stay 0.
        for (long r = row; r < row + subtree && r < out.rows; ++r) {
            out.position[r * cols + v] = position;
            out.azimuth[r * cols + v] = azimuth;
            out.elevation[r * cols + v] = elevation;
        }
        if (row < out.rows) {
            out.length[row] = length;
            out.level[row] = static_cast<double>(v);
        }
        ++row;
        if (v != levels)
            Level(style, length, v + 1, direction, frame);
    }

    void Level(bool style, double parentLength, long v, double direction, const Frame& parent)
    {
        // The angle is negative in this style. Flipping it once, at level 2, makes it positive for
        // this level and those below: -30 becomes 30.
        if (style && v == 2)
            direction = -direction;
        const long subtree = v >= levels ? 1 : SubtreeRows(n, levels - v);
        const double L = parentLength;
        // The main branch continues the parent from its tip.
        const double mainLength = style && v > 1 ? L / 2 : (style && v == 1 ? L / 16 : 2 * L / 3);
        // 350 degrees plus up to 20, so the azimuth stays within 10 degrees of zero.
        const double mainAzimuth = 6.1086523819801535 + draw() * 0.3490658503988655;
        const double mainElevation =
            style && v == 2 ? 90 * kDeg : (direction - 10) * kDeg + draw() * 20 * kDeg;
        Branch(style, v, subtree, direction, L, mainAzimuth, mainElevation, mainLength, parent);
        if (n < 2)
            return;
        for (long j = 0; j <= n - 2; ++j) {
            // Drawn even where it goes unused, so each side branch takes three draws in either
            // style.
            const double u = draw();
            double position = L / 3 + u * (2 * L / 3);
            // Evenly spaced along the trunk: with n = 4 and L = 1 the positions are 1/3, 5/9 and
            // 7/9, while the lengths below shrink from 1/4 over 3/16 to 1/8, leading to the main
            // branch's 1/16.
            if (style && v == 1)
                position = L / 3 + static_cast<double>(j) * (2 * L / 3) / static_cast<double>(n - 1);
            else if (style)
                position = u * (2 * L / 3);
            // Side branches are spread around the parent with up to 10 degrees of jitter either
            // way: n = 4 gives about 90, 180 and 270 degrees.
            const double azimuth = (static_cast<double>(j + 1) * step - 10) * kDeg + draw() * 20 * kDeg;
            const double elevation = (direction - 10) * kDeg + draw() * 20 * kDeg;
            double length = 2 * L / 3;
            if (style && v == 1)
                length = L / 4 - static_cast<double>(j) * (3 * L / 16) / static_cast<double>(n - 1);
            else if (style)
                length = L / 2;
            Branch(style, v, subtree, direction, position, azimuth, elevation, length, parent);
        }
    }
};

}  // namespace

bool RowCount(long n, long levels, long& rows)
{
    // The level cap matters for n = 1, where each level adds a single row and kMaxRows alone would
    // admit 4095 levels of recursion.
    if (n < 1 || levels < 1 || levels > kMaxLevels)
        return false;
    const long r = SubtreeRows(n, levels);
    if (r < 0)
        return false;
    rows = r;
    return true;
}

double LibraryDraw() { return static_cast<double>(std::rand()) * 4.656612873077393e-10; }

bool Generate(long n, long levels, double angleDegrees, const Draw& draw, Arrays& out)
{
    long rows = 0;
    if (!RowCount(n, levels, rows))
        return false;
    out = Arrays{};
    out.rows = rows;
    out.levels = levels;
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(levels + 1);
    out.position.assign(cells, 0.0);
    out.azimuth.assign(cells, 0.0);
    out.elevation.assign(cells, 0.0);
    out.length.assign(static_cast<std::size_t>(rows), 0.0);
    out.level.assign(static_cast<std::size_t>(rows), 0.0);
    out.length[0] = 1.0;
    Generator g{draw, out, n, levels, 360.0 / static_cast<double>(n)};
    Frame identity;
    TreeFrames::Identity(identity);
    g.Level(angleDegrees < 0, 1.0, 1, angleDegrees, identity);
    out.maxHeight = g.ext[4];
    out.box[0][0] = g.ext[1];
    out.box[0][1] = g.ext[3];
    out.box[1][0] = g.ext[0];
    out.box[1][1] = g.ext[2];
    return true;
}

namespace {

bool Matrix(VF_Params& params, const char* name, const std::vector<double>& values, long d1, long d2)
{
    VF_List<double> list;
    for (double v : values)
        list.AddData(v, -1);
    return params.GetSetMatrixDoubleParam(list, d1, d2, VF_String(name, VF_String::EncASCII), 1);
}

}  // namespace

bool Write(const Arrays& a, long n, double angleDegrees, VF_Params& params)
{
    const long cols = a.levels + 1;
    // The chain stops at the first matrix that fails, so the counts below are written only when
    // all six were accepted.
    bool ok = Matrix(params, "spostamento", a.position, a.rows, cols) &&
              Matrix(params, "alfa", a.azimuth, a.rows, cols) && Matrix(params, "beta", a.elevation, a.rows, cols) &&
              Matrix(params, "lunghezza", a.length, a.rows, 1) && Matrix(params, "ciclo", a.level, a.rows, 1) &&
              Matrix(params, "XY_box", {a.box[0][0], a.box[0][1], a.box[1][0], a.box[1][1]}, 2, 2);
    if (!ok)
        return false;
    params.SetRealParam("enne_rami", static_cast<double>(n));
    params.SetRealParam("enne_cicli", static_cast<double>(a.levels));
    params.SetRealParam("angolo", angleDegrees * kDeg);
    params.SetRealParam("max_height", a.maxHeight);
    return true;
}

}  // namespace TreeBranches
