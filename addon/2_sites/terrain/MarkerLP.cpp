/*
 * Moves marker settings, height grids, points and texts between C++ records and the parameters of
 * two kinds of library part, one for level markers and one for point markers. ParamName ties each
 * parameter number to its name, and the other methods use the same numbers with the typed helpers
 * such as DblPar and DblMatrixPar. The mode argument sets the direction: 1 writes to the
 * parameters and 0 reads from them. Reads go into local copies first, so a failed read leaves the
 * caller's data as it was.
 */
#include "addon/2_sites/terrain/MarkerLP.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/base/FontName.hpp"

namespace {

// The position in the table fixes the parameter number: entry 0 is number 3, so "livello" at entry
// 5 is number 8. Inserting or reordering a name shifts the numbers that Data and the enum below
// spell out.
const char* const kLevelNames[] = {
    "tipo",        "marker_size",     "font",         "size",        "corsivo",      "livello",
    "passo_X",     "passo_Y",         "matrice",      "livello_singolo", "codice",   "commenti",
    "show_level",  "show_code",       "show_comment", "penna_marker", "penna_testo", "angolo_testo",
    "point_ref",   "icsy_offset",     "ipsy_offset",  "zeta_offset", "Marker_Active",
};
static_assert(sizeof kLevelNames / sizeof kLevelNames[0] == 23, "indices 3 to 25");

const char* const kPointNames[] = {
    "tipo",        "marker_size", "font",         "size",         "coordinates",  "codice",
    "commenti",    "show_level",  "show_code",    "show_comment", "penna_marker", "penna_testo",
    "angolo_testo", "corsivo",    "icsy_offset",  "ipsy_offset",  "Marker_Active",
};
static_assert(sizeof kPointNames / sizeof kPointNames[0] == 17, "indices 3 to 19");

// The first two belong to the level table and the rest to the point table, which is why 8 appears
// twice: "livello" in one, "codice" in the other.
enum : long { kLivello = 8, kPointRef = 21, kCoordinates = 7, kCodice = 8, kCommenti = 9, kIcsy = 17, kIpsy = 18 };

}  // namespace

const char* MarkerLP::ParamName(long index)
{
    if (index >= 3 && index <= 25)
        return kLevelNames[index - 3];
    return BaseLP::ParamName(index);
}

// Any mode other than 1 reads here, while the matrix methods below do nothing and return true for
// modes other than 0 and 1.
bool MarkerLP::Data(MarkerData& record, short mode)
{
    const short m = mode == 1 ? 1 : 0;
    MarkerData c = record;
    // The chain stops at the first parameter that fails, so a failed write can leave the earlier
    // ones already set.
    const bool ok = ShrtPar(c.type, 3, m) && DblPar(c.size, 4, m) && ShrtPar(c.markerPen, 18, m) &&
                    DblPar(c.textAngle, 20, m) && ShrtPar(c.textPen, 19, m) && StrPar(c.font, 5, m) &&
                    DblPar(c.textSize, 6, m) && ShrtPar(c.italic, 7, m) && ShrtPar(c.active, 25, m);
    if (!ok)
        return false;
    if (m == 0) {
        CheckFontName(c.font);
        record = c;
    }
    return true;
}

bool MarkerLP::livello(VF_List<double>& levels, long& rows, long& cols, short mode)
{
    // With 3 rows and 4 columns the list must hold exactly 12 values.
    if (mode == 1) {
        // A grid whose counts the list does not fill is not written.
        if (rows < 0 || cols < 0 || levels.GetCount() != rows * cols)
            return false;
        return DblMatrixPar(levels, rows, cols, kLivello, 1);
    }
    if (mode != 0)
        return true;
    VF_List<double> read;
    long r = 0, c = 0;
    if (!DblMatrixPar(read, r, c, kLivello, 0) || read.GetCount() != r * c)
        return false;
    // The grid is added after whatever the list already holds, but rows and cols describe only the
    // grid just read, so pass an empty list to keep them in step.
    levels.InsertData(read, levels.GetCount());
    rows = r;
    cols = c;
    return true;
}

bool MarkerLP::pointref(API_Coord& point, short mode)
{
    // The point is stored as one row of two values, x then y.
    if (mode == 1) {
        VF_List<double> values;
        values.AddData(point.x, -1);
        values.AddData(point.y, -1);
        long rows = 1, cols = 2;
        return DblMatrixPar(values, rows, cols, kPointRef, 1);
    }
    if (mode != 0)
        return true;
    VF_List<double> values;
    long rows = 0, cols = 0;
    // Values beyond the first two are ignored.
    if (!DblMatrixPar(values, rows, cols, kPointRef, 0) || values.GetCount() < 2)
        return false;
    point = {values[0], values[1]};
    return true;
}

const char* MarkerPtLP::ParamName(long index)
{
    if (index >= 3 && index <= 19)
        return kPointNames[index - 3];
    return BaseLP::ParamName(index);
}

bool MarkerPtLP::Data(MarkerData& record, short mode)
{
    const short m = mode == 1 ? 1 : 0;
    MarkerData c = record;
    const bool ok = ShrtPar(c.type, 3, m) && DblPar(c.size, 4, m) && ShrtPar(c.markerPen, 13, m) &&
                    DblPar(c.textAngle, 15, m) && ShrtPar(c.textPen, 14, m) && StrPar(c.font, 5, m) &&
                    DblPar(c.textSize, 6, m) && ShrtPar(c.italic, 16, m) && ShrtPar(c.showLevel, 10, m) &&
                    ShrtPar(c.showComment, 12, m) && ShrtPar(c.showCode, 11, m) && ShrtPar(c.active, 19, m);
    if (!ok)
        return false;
    // Only a write touches the two offsets, which get the negated gOffset: an x of 500 is stored
    // as -500. A read does not bring them back into the record.
    if (m == 1) {
        double x = -gOffset.x, y = -gOffset.y;
        return DblPar(x, kIcsy, 1) && DblPar(y, kIpsy, 1);
    }
    CheckFontName(c.font);
    record = c;
    return true;
}

bool MarkerPtLP::coordinates(VF_List<API_Coord3D>& points, short mode)
{
    // Each point becomes a row of x, y, z, so two points give six values in 2 rows and 3 columns.
    if (mode == 1) {
        VF_List<double> values;
        for (long k = 0; k < points.GetCount(); ++k) {
            values.AddData(points[k].x, -1);
            values.AddData(points[k].y, -1);
            values.AddData(points[k].z, -1);
        }
        long rows = points.GetCount(), cols = 3;
        return DblMatrixPar(values, rows, cols, kCoordinates, 1);
    }
    if (mode != 0)
        return true;
    VF_List<double> values;
    long rows = 0, cols = 0;
    if (!DblMatrixPar(values, rows, cols, kCoordinates, 0))
        return false;
    // Three values a point: anything else is not a point list.
    if (values.GetCount() % 3 != 0)
        return false;
    // Six values give points starting at k = 0 and k = 3, added after those already in the list.
    for (long k = 0; k + 2 < values.GetCount(); k += 3)
        points.AddData(API_Coord3D{values[k], values[k + 1], values[k + 2]}, -1);
    return true;
}

// Shared by codice and commenti, which differ only in the parameter number; each text takes one
// row of a single column, and a read appends to the list.
bool MarkerPtLP::Texts(VF_List<VF_String>& texts, long index, short mode)
{
    if (mode == 1) {
        long rows = texts.GetCount(), cols = 1;
        return StrMatrixPar(texts, rows, cols, index, 1);
    }
    if (mode != 0)
        return true;
    VF_List<VF_String> read;
    long rows = 0, cols = 0;
    if (!StrMatrixPar(read, rows, cols, index, 0))
        return false;
    texts.InsertData(read, texts.GetCount());
    return true;
}

bool MarkerPtLP::codice(VF_List<VF_String>& codes, short mode) { return Texts(codes, kCodice, mode); }

bool MarkerPtLP::commenti(VF_List<VF_String>& comments, short mode) { return Texts(comments, kCommenti, mode); }
