/*
 * Moves the settings record, depth colours, terrain box and volumes between memory and the library
 * part's parameter list, which the base class reaches by number or by name. A table gives names to
 * the numbers this part adds, and the base class names the rest. Mode 1 writes; a read fills local
 * copies first and hands them over only once it has succeeded. DataNotSet carries the remaining
 * parameters from one part to another, relying on the same table to tell which ones to leave
 * alone.
 */
#include "addon/2_sites/terrain/ContourLineLP.hpp"

#include "host/gsroot/Memory.hpp"

namespace {

// The position in this table is the parameter number less 43: "passo" is 43, "rgb_colore" at
// position 12 is 55, "language" at position 27 is 70. Inserting or moving a name shifts the
// meaning of the numbers used below.
const char* const kNames[] = {
    "passo",           "quota_min_depth", "quota_max_depth", "main_secondary", "penna_1",        "penna_2",
    "passo_main",      "scarpate",        "contour_line",    "gradiente",      "usa_quota_media", "usa_quota_media_2",
    "rgb_colore",      "quota_media",     "quota_media_2",   "penna_depth",    "colore_1",       "colore_2",
    "colore_3",        "colore_4",        "show_section",    "BB_coor",        "flag_2d",        "flag_3d",
    "auto_update",     "quantita",        "identificatori",  "language",
};
constexpr long kFirst = 43;
constexpr long kLast = kFirst + static_cast<long>(sizeof kNames / sizeof kNames[0]) - 1;
// Catches a name added or dropped, but not two names swapped.
static_assert(kLast == 70, "indices 43 to 70");

// Must agree with the positions of the same names in kNames.
enum : long { kRgbColore = 55, kBBcoor = 64, kQuantita = 68, kIdentificatori = 69 };

// Parameters the contour settings, the box and the volumes set: never copied apart.
constexpr long kSetByData[] = {0, 1, 6, 15, 16, 28, 29, 30, 43, 44, 45, 46, 47, 48, 49, 53, 54, 55, 56,
                               57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 68, 69};

}  // namespace

const char* ContourLineLP::ParamName(long index)
{
    // Numbers outside 43 to 70 are named by the base class.
    if (index >= kFirst && index <= kLast)
        return kNames[index - kFirst];
    return BaseIDLP::ParamName(index);
}

bool ContourLineLP::Data(ContourLineData& record, short mode)
{
    const short m = mode == 1 ? 1 : 0;
    // Works on a copy, so a read that fails halfway leaves the caller's record untouched.
    ContourLineData c = record;
    // The main step passes through a long for LngPar, so any fraction is dropped on writing.
    long mainStep = static_cast<long>(c.mainStep);
    // The chain stops at the first parameter that fails, and those after it are neither read nor
    // written.
    const bool ok = DblPar(c.lowest, kQuotaMinima, m) && DblPar(c.highest, kQuotaMassima, m) && DblPar(c.step, 43, m) &&
                    ShrtPar(c.pen, 48, m) && ShrtPar(c.show2D, 65, m) && ShrtPar(c.show3D, 66, m) &&
                    ShrtPar(c.showSection, 63, m) && ShrtPar(c.mainLines, 46, m) && ShrtPar(c.mainPen, 47, m) &&
                    LngPar(mainStep, 49, m) && ShrtPar(c.useMiddle1, 53, m) && ShrtPar(c.useMiddle2, 54, m) &&
                    DblPar(c.depthLowest, 44, m) && DblPar(c.middle1, 56, m) && DblPar(c.middle2, 57, m) &&
                    DblPar(c.depthHighest, 45, m) &&
                    rgbcolore(c.depthColour[0], c.depthColour[1], c.depthColour[2], c.depthColour[3], m) &&
                    ShrtPar(c.depthPen, 58, m) && ShrtPar(c.colourIndex1, 59, m) && ShrtPar(c.colourIndex2, 60, m) &&
                    ShrtPar(c.colourIndex3, 61, m) && ShrtPar(c.colourIndex4, 62, m);
    if (!ok)
        return false;
    if (m == 0) {
        c.mainStep = mainStep;
        record = c;
    }
    return true;
}

bool ContourLineLP::rgbcolore(API_RGBColor& c1, API_RGBColor& c2, API_RGBColor& c3, API_RGBColor& c4, short mode)
{
    // Fixes the row order for both directions: row k belongs to colour k.
    API_RGBColor* colours[4] = {&c1, &c2, &c3, &c4};
    if (mode == 1) {
        VF_List<double> values;
        for (API_RGBColor* c : colours) {
            values.AddData(c->f_red, -1);
            values.AddData(c->f_green, -1);
            values.AddData(c->f_blue, -1);
        }
        long rows = 4, cols = 3;
        return DblMatrixPar(values, rows, cols, kRgbColore, 1);
    }
    if (mode != 0)
        return true;
    VF_List<double> values;
    long rows = 0, cols = 0;
    if (!DblMatrixPar(values, rows, cols, kRgbColore, 0))
        return false;
    // The array is editable in the part's settings: too few values are refused.
    if (values.GetCount() < 12)
        return false;
    // Colour k takes three values from 3 * k, so the third colour (k = 2) takes values 6, 7 and 8.
    // Values past the twelfth are ignored.
    for (long k = 0; k < 4; ++k)
        *colours[k] = API_RGBColor{values[3 * k], values[3 * k + 1], values[3 * k + 2]};
    return true;
}

bool ContourLineLP::BBcoor(VF_Box3D& box)
{
    VF_List<double> values;
    // This order makes the first row the minimum corner and the second the maximum corner.
    for (double v : {box.xMin, box.yMin, box.xMax, box.yMax})
        values.AddData(v, -1);
    long rows = 2, cols = 2;
    return DblMatrixPar(values, rows, cols, kBBcoor, 1);
}

bool ContourLineLP::Volumes(VF_List<CalculationVolume>& volumes, short mode)
{
    if (mode == 1) {
        VF_List<double> numbers;
        VF_List<VF_String> texts;
        for (long k = 0; k < volumes.GetCount(); ++k) {
            numbers.AddData(volumes[k].cutVolume, -1);
            numbers.AddData(volumes[k].fillVolume, -1);
            texts.AddData(volumes[k].objectName, -1);
            texts.AddData(volumes[k].TerrainId(), -1);
        }
        // An empty list is written as one row of zeros and empty texts, so both arrays keep a row.
        // Reading that back gives one volume, not an empty list.
        if (volumes.GetCount() == 0) {
            numbers.AddData(0.0, -1);
            numbers.AddData(0.0, -1);
            texts.AddData(VF_String(), -1);
            texts.AddData(VF_String(), -1);
        }
        // Two values per volume: three volumes give six numbers and so three rows.
        long rows = numbers.GetCount() / 2, cols = 2;
        if (!DblMatrixPar(numbers, rows, cols, kQuantita, 1))
            return false;
        // Set again because DblMatrixPar takes both sizes by reference, as the reads below show.
        rows = texts.GetCount() / 2;
        cols = 2;
        return StrMatrixPar(texts, rows, cols, kIdentificatori, 1);
    }
    if (mode != 0)
        return true;
    VF_List<double> numbers;
    VF_List<VF_String> texts;
    long rows = 0, cols = 0, textRows = 0, textCols = 0;
    if (!DblMatrixPar(numbers, rows, cols, kQuantita, 0) || !StrMatrixPar(texts, textRows, textCols, kIdentificatori, 0))
        return false;
    // Both arrays are editable apart: they must describe the same rows.
    if (cols != 2 || textCols != 2 || rows != textRows || numbers.GetCount() != rows * 2 ||
        texts.GetCount() != rows * 2)
        return false;
    VF_List<CalculationVolume> read;
    for (long r = 0; r < rows; ++r) {
        CalculationVolume v;
        v.cutVolume = numbers[2 * r];
        v.fillVolume = numbers[2 * r + 1];
        v.objectName = texts[2 * r];
        v.SetTerrainId(texts[2 * r + 1]);
        read.AddData(v, -1);
    }
    volumes = read;
    return true;
}

bool ContourLineLP::DataNotSet(ContourLineLP& target, bool noVolumes)
{
    // Volumes go through their own method, since the loop below skips 68 and 69; this also checks
    // that the two arrays match.
    if (!noVolumes) {
        VF_List<CalculationVolume> volumes;
        if (!Volumes(volumes, 0) || !target.Volumes(volumes, 1))
            return false;
    }
    API_AddParType** handle = params.GetHandle();
    if (handle == nullptr)
        return false;
    // The handle carries no count, so it comes from the size in bytes divided by that of one
    // entry.
    const long count = static_cast<long>(BMGetHandleSize(reinterpret_cast<GSHandle>(handle)) /
                                         static_cast<long>(sizeof(API_AddParType)));
    for (long i = 0; i < count; ++i) {
        VF_String name = params.GetParamName(i);
        bool skip = false;
        // Matching is by name, not by position in the list. Of 43 to 70, only 50, 51, 52, 67 and
        // 70 are missing from kSetByData and so get copied.
        for (long k : kSetByData)
            skip = skip || VF_String::Compare(name, 0, VF_String(ParamName(k), VF_String::EncASCII), 0, 0) == 0;
        if (skip)
            continue;
        bool isArray = false, isText = false;
        if (params.GetParamType(i, isArray, isText) < 0)
            return false;
        // Each value is read from this part and written to the target under the same name, in the
        // form its type asks for. The first failure ends the copy, and parameters already written
        // to the target stay.
        bool ok = false;
        if (isArray && isText) {
            VF_List<VF_String> values;
            long rows = 0, cols = 0;
            ok = StrMatrixParName(values, rows, cols, name, 0) &&
                 target.StrMatrixParName(values, rows, cols, name, 1);
        } else if (isArray) {
            VF_List<double> values;
            long rows = 0, cols = 0;
            ok = DblMatrixParName(values, rows, cols, name, 0) &&
                 target.DblMatrixParName(values, rows, cols, name, 1);
        } else if (isText) {
            VF_String value;
            ok = StrParName(value, name, 0) && target.StrParName(value, name, 1);
        } else {
            // Whatever is neither array nor text travels as a double, whole numbers included.
            double value = 0.0;
            ok = DblParName(value, name, 0) && target.DblParName(value, name, 1);
        }
        if (!ok)
            return false;
    }
    return true;
}
