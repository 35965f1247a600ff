/*
 * Maps the slope-range record and the terrain's faces to the numbered parameters of the library
 * part. Names are looked up by index, the faces go out as matrices, and Data moves the settings in
 * either direction through one list of calls.
 */
#include "addon/2_sites/terrain/SlopeRangeLP.hpp"

#include "addon/2_sites/base/FontName.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

// The order is the index: entry 0 is parameter 3, so parameter 12 is entry 9, color_1. The
// assertion below catches a wrong number of names, not a wrong order.
const char* const kNames[] = {
    "XYZ_mask",  "indici",    "slopes",      "P_range_1",   "P_range_2",   "P_range_3",      "P_range_4",
    "P_range_5", "P_range_6", "color_1",     "color_2",     "color_3",     "color_4",        "color_5",
    "color_6",   "color_7",   "mostra_3D",   "alzatore",    "text_A",      "text_B",         "text_C",
    "font_family", "size",    "penna_frame", "penna_testo", "legenda_offset", "legenda_angle", "mostra_zeri",
    "mostra_2D",
};
constexpr long kFirst = 3;
constexpr long kLast = kFirst + static_cast<long>(sizeof kNames / sizeof kNames[0]) - 1;
static_assert(kLast == 31, "indices 3 to 31");

}  // namespace

const char* SlopeRangeLP::ParamName(long index)
{
    if (index >= kFirst && index <= kLast)
        return kNames[index - kFirst];
    return BaseLP::ParamName(index);
}

void SlopeRangeLP::PgonsToDouble(VF_List<VF_Poly3D>& polygons, long const& rows, VF_List<double>& out)
{
    // Grown once to its size, zeros where a polygon has no vertex; each
    // polygon then writes its own vertices only, so the cost is the matrix's
    // size and the vertices', never an append per value.
    const long n = polygons.GetCount(), base = out.GetCount();
    if (rows <= 0 || n <= 0)
        return;
    // Computed in long long because long can be 32 bits wide; a size beyond its range leaves out
    // unchanged.
    const long long size = static_cast<long long>(base) + 3LL * rows * n;
    if (size > std::numeric_limits<long>::max())
        return;
    out.SetSize(static_cast<long>(size), true);
    if (out.GetCount() != static_cast<long>(size))
        return;
    // Starts behind whatever out already held, so the values are appended.
    double* v = out.GetData() + base;
    for (long k = 0; k < n; ++k) {
        const long count = std::min(polygons[k].GetCount(), rows);
        for (long i = 0; i < count; ++i) {
            const API_Coord3D c = polygons[k][i];
            // Row by row, three values per polygon: with n = 2, vertex 1 of polygon 1 starts at 3
            // * (1 * 2 + 1) = 9.
            double* at = v + 3 * (static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(k));
            at[0] = c.x;
            at[1] = c.y;
            at[2] = c.z;
        }
    }
}

// The polygon with the most vertices sets the row count. Polygons of 4 and 3 vertices give 4 rows
// of 6 columns, the last row ending in three zeros.
bool SlopeRangeLP::XYZmask(VF_List<VF_Poly3D>& polygons)
{
    long rows = 0;
    for (long k = 0; k < polygons.GetCount(); ++k)
        rows = polygons[k].GetCount() > rows ? polygons[k].GetCount() : rows;
    VF_List<double> values;
    PgonsToDouble(polygons, rows, values);
    long cols = 3 * polygons.GetCount();
    return DblMatrixPar(values, rows, cols, 3, 1);
}

bool SlopeRangeLP::indici(VF_List<long>& indices)
{
    long rows = indices.GetCount(), cols = 1;
    return LngMatrixPar(indices, rows, cols, 4, 1);
}

bool SlopeRangeLP::slopes(VF_List<double>& values)
{
    long rows = values.GetCount(), cols = 1;
    return DblMatrixPar(values, rows, cols, 5, 1);
}

bool SlopeRangeLP::Data(SlopeRangeData& record, bool write)
{
    const short m = write ? 1 : 0;
    // Work goes through a copy, so a read that fails halfway cannot leave the caller's record half
    // filled.
    SlopeRangeData c = record;
    bool ok = true;
    for (long k = 0; k < 6 && ok; ++k)
        ok = ShrtPar(c.limits[k], 6 + k, m);
    for (long k = 0; k < 7 && ok; ++k)
        ok = ShrtPar(c.colours[k], 12 + k, m);
    // The && chain stops at the first parameter that fails. Indices 28 and 29, the legend's offset
    // and angle, are not handled here.
    ok = ok && ShrtPar(c.show3D, 19, m) && DblPar(c.raise, 20, m) && StrPar(c.textA, 21, m) &&
         StrPar(c.textB, 22, m) && StrPar(c.textC, 23, m) && StrPar(c.font, 24, m) && DblPar(c.textSize, 25, m) &&
         ShrtPar(c.textPen, 27, m) && ShrtPar(c.framePen, 26, m) && ShrtPar(c.showZeros, 30, m) &&
         ShrtPar(c.show2D, 31, m);
    if (!ok)
        return false;
    if (!write) {
        // Only a font name read from a placed part is checked, before it reaches the record.
        CheckFontName(c.font);
        record = c;
    }
    return true;
}
