/*
 * Moves painted-area data between C++ records and the parameter list of a library object. The
 * areas are stored as parallel arrays, one row per area, with the outlines packed in a node count
 * array and a padded coordinate matrix. HatchesData splits the areas into these arrays and joins
 * them again, using nodescoordinates and the one-column accessors. Data handles the plain
 * settings, DataNotSet copies the remaining parameters to another list, and SetOrigine works on a
 * placed element. In the accessors mode 1 writes and mode 0 reads, and the parameter handle has to
 * be set beforehand.
 */
#include "addon/2_sites/area/PaintLP.hpp"

#include <cmath>
#include <cstring>
#include <limits>

#include "host/gsroot/Memory.hpp"

namespace {

// The order is fixed: entry i is the name of parameter kFirst + i, so index 45 gives kNames[2],
// "mat". A new name needs kLast raised with it, which the assertion below checks.
const char* const kNames[] = {"nodes",   "coordinates", "mat",    "retino",  "penna_retino", "sfondo_retino",
                              "penna",   "offset_Z",    "origine", "show_ID", "dislivello"};
constexpr long kFirst = 43, kLast = 53;
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kLast - kFirst + 1);

// The parameters the painted-area settings and areas set: never copied apart.
constexpr long kSetByData[] = {0, 1, 6, 9, 15, 16, 26, 28, 29, 30, 34, 43, 44, 45, 46, 47, 48, 49, 51, 52, 53};

// A count or status read back from a real; anything outside what a 32-bit
// value holds is refused.
bool ToWhole(double v, long& out)
{
    // The finite test is needed because a NaN would pass the size comparison. The limit itself,
    // 2147483647, is refused too.
    if (!std::isfinite(v) || std::fabs(v) >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return false;
    // The cast drops the fraction towards zero, so 2.9 becomes 2.
    out = static_cast<long>(v);
    return true;
}

// Treats an attribute as a matrix of one column with a row per area. The sizes found by a read
// stay local, so callers go by the length of values.
template <typename T>
bool Column(BaseLP& lp, VF_List<T>& values, long index, short mode)
{
    long rows = values.GetCount(), cols = 1;
    if (mode == 1)
        return lp.ShrtMatrixPar(values, rows, cols, index, 1);
    return lp.ShrtMatrixPar(values, rows, cols, index, mode);
}

}  // namespace

PaintInfo::PaintInfo() : fill(0), pen(0), fillPen(0), fillBkgPen(0), material(0), levelDifference(0.0) {}

PaintInfo::~PaintInfo() { outline.Reset(); }

// Answers for indexes 43 to 53 and passes all others to the base class.
const char* PaintLP::ParamName(long index)
{
    if (index >= kFirst && index <= kLast)
        return kNames[index - kFirst];
    return BaseIDLP::ParamName(index);
}

bool PaintLP::mat(VF_List<short>& values, short mode) { return Column(*this, values, kMat, mode); }
bool PaintLP::retino(VF_List<short>& values, short mode) { return Column(*this, values, kRetino, mode); }
bool PaintLP::retino(VF_List<int>& values, short mode) { return Column(*this, values, kRetino, mode); }
bool PaintLP::pennaretino(VF_List<short>& values, short mode) { return Column(*this, values, kPennaRetino, mode); }
bool PaintLP::sfondoretino(VF_List<short>& values, short mode) { return Column(*this, values, kSfondoRetino, mode); }
bool PaintLP::penna(VF_List<short>& values, short mode) { return Column(*this, values, kPenna, mode); }

bool PaintLP::dislivello(VF_List<double>& values, short mode)
{
    long rows = values.GetCount(), cols = 1;
    return DblMatrixPar(values, rows, cols, kDislivello, mode);
}

// The origin is stored as one row of two values, x then y. A failed read leaves origin unchanged,
// and a mode other than 0 or 1 does nothing and returns true.
bool PaintLP::origine(API_Coord& origin, short mode)
{
    if (mode == 1) {
        VF_List<double> values;
        values.AddData(origin.x, -1);
        values.AddData(origin.y, -1);
        long rows = 1, cols = 2;
        return DblMatrixPar(values, rows, cols, kOrigine, 1);
    }
    if (mode != 0)
        return true;
    VF_List<double> values;
    long rows = 0, cols = 0;
    if (!DblMatrixPar(values, rows, cols, kOrigine, 0) || values.GetCount() < 2)
        return false;
    origin = {values[0], values[1]};
    return true;
}

// Outlines of different length share one matrix: each area is a row of x, y, status triples,
// padded to the longest outline. Counts {4, 3} give m = 4 and a matrix of 2 rows and 12 columns,
// the last triple of row 2 being zeros. The counts tell real nodes from padding.
bool PaintLP::nodescoordinates(VF_List<long>& counts, VF_List<VF_CoordLong>& nodes, short mode)
{
    if (mode == 1) {
        long a = counts.GetCount(), one = 1;
        long m = 0, total = 0;
        for (long k = 0; k < a; ++k) {
            if (counts[k] < 0)
                return false;
            m = counts[k] > m ? counts[k] : m;
            total += counts[k];
        }
        // The counts must account for exactly the nodes given; otherwise nodes[at + i] below could
        // run past the end.
        if (total != nodes.GetCount())
            return false;
        // The counts are written first, so a failure in the coordinate write leaves the new counts
        // beside the old matrix.
        if (!LngMatrixPar(counts, a, one, kNodes, 1))
            return false;
        VF_List<double> values;
        for (long k = 0, at = 0; k < a; at += counts[k], ++k)
            for (long i = 0; i < m; ++i) {
                VF_CoordLong node{};
                if (i < counts[k])
                    node = nodes[at + i];
                values.AddData(node.c.x, -1);
                values.AddData(node.c.y, -1);
                values.AddData(static_cast<double>(node.status), -1);
            }
        long rows = a, cols = 3 * m;
        return DblMatrixPar(values, rows, cols, kCoordinates, 1);
    }
    if (mode != 0)
        return false;
    // Both arrays are checked against each other before anything is kept: a
    // user can edit them apart in the object's settings.
    VF_List<long> read;
    long a = 0, one = 0;
    if (!LngMatrixPar(read, a, one, kNodes, 0))
        return false;
    VF_List<double> values;
    long rows = 0, cols = 0;
    if (!DblMatrixPar(values, rows, cols, kCoordinates, 0))
        return false;
    // The counts must form one column with as many rows as the matrix, and the matrix must be
    // complete, since the index below is computed from cols.
    if (one != 1 || read.GetCount() != a || rows != a || values.GetCount() != rows * cols)
        return false;
    // A row holds cols / 3 triples; a larger count would read into the next area's row.
    for (long k = 0; k < a; ++k)
        if (read[k] < 0 || read[k] > cols / 3)
            return false;
    VF_List<VF_CoordLong> found;
    for (long k = 0; k < a; ++k)
        for (long i = 0; i < read[k]; ++i) {
            // Three values per node: with 12 columns, node 2 of area 1 starts at 1 * 12 + 3 * 2 =
            // 18.
            const long at = k * cols + 3 * i;
            VF_CoordLong node{};
            node.c = {values[at], values[at + 1]};
            if (!ToWhole(values[at + 2], node.status))
                return false;
            found.AddData(node, -1);
        }
    // Reached only when every node was read, so a failure changes neither output. The counts are
    // appended while nodes is replaced, so callers pass counts empty, as HatchesData does.
    counts.InsertData(read, counts.GetCount());
    nodes = found;
    return true;
}

// Fetches the element's parameters, writes the origin into them and, with store set, applies them
// to the element. Any handle set earlier on params is dropped, so the caller has to set it again
// afterwards.
bool PaintLP::SetOrigine(API_Element& element, API_Coord& origin, bool store)
{
    params.SetHandle(nullptr);
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(element.header.guid, &memo, APIMemoMask_AddPars) != NoError)
        return false;
    // Only borrowed: the memo owns this handle, and params may use it only until the memo is
    // disposed.
    params.SetHandle(memo.params);
    bool ok = origine(origin, 1);
    if (ok && store) {
        GS::Array<API_Guid> guids;
        guids.Push(element.header.guid);
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        ok = ACAPI_Element_ChangeParameters(guids, &element, &memo, &mask) == NoError;
    }
    // Detached before the memo is freed, or params would keep a handle to released memory.
    params.SetHandle(nullptr);
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok;
}

// Mode 1 writes the areas, mode 0 replaces them with what the object holds, and other modes are
// refused.
bool PaintLP::HatchesData(VF_List<PaintInfo>& areas, short mode)
{
    if (mode == 1) {
        VF_List<long> counts;
        VF_List<VF_CoordLong> nodes;
        VF_List<int> fills;
        VF_List<short> pens, fillPens, bkgPens, materials;
        VF_List<double> levels;
        for (long k = 0; k < areas.GetCount(); ++k) {
            const PaintInfo& p = areas[k];
            counts.AddData(p.outline.GetCount(), -1);
            nodes.InsertData(p.outline, nodes.GetCount());
            fills.AddData(p.fill, -1);
            pens.AddData(p.pen, -1);
            fillPens.AddData(p.fillPen, -1);
            bkgPens.AddData(p.fillBkgPen, -1);
            materials.AddData(p.material, -1);
            levels.AddData(p.levelDifference, -1);
        }
        // Stops at the first write that fails; arrays written before it keep their new values.
        return nodescoordinates(counts, nodes, 1) && retino(fills, 1) && penna(pens, 1) &&
               pennaretino(fillPens, 1) && sfondoretino(bkgPens, 1) && mat(materials, 1) && dislivello(levels, 1);
    }
    if (mode != 0)
        return false;
    // Cleared before reading, so a failed read leaves the list empty and not with its former
    // areas.
    areas.Reset();
    VF_List<long> counts;
    VF_List<VF_CoordLong> nodes;
    VF_List<int> fills;
    VF_List<short> pens, fillPens, bkgPens, materials;
    VF_List<double> levels;
    if (!nodescoordinates(counts, nodes, 0) || !retino(fills, 0) || !penna(pens, 0) || !pennaretino(fillPens, 0) ||
        !sfondoretino(bkgPens, 0) || !mat(materials, 0) || !dislivello(levels, 0))
        return false;
    // One value of every attribute for each area, or the arrays do not
    // describe these areas.
    const long a = counts.GetCount();
    // Longer arrays are accepted and their extra values ignored; only a missing value makes the
    // read fail.
    if (fills.GetCount() < a || pens.GetCount() < a || fillPens.GetCount() < a || bkgPens.GetCount() < a ||
        materials.GetCount() < a || levels.GetCount() < a)
        return false;
    // The nodes of all areas lie in one flat list, and at is where the current area starts: with
    // counts {4, 3} area 0 takes nodes 0 to 3 and area 1 starts at 4.
    for (long k = 0, at = 0; k < a; at += counts[k], ++k) {
        PaintInfo p;
        for (long i = 0; i < counts[k]; ++i)
            p.outline.AddData(nodes[at + i], -1);
        p.fill = fills[k];
        p.pen = pens[k];
        p.fillPen = fillPens[k];
        p.fillBkgPen = bkgPens[k];
        p.material = materials[k];
        p.levelDifference = levels[k];
        areas.AddData(p, -1);
    }
    return true;
}

// Mode 1 writes and any other mode reads. Only show2D, offset, resolution and showID pass through
// here; the record's layer and id are not touched.
bool PaintLP::Data(PaintData& record, short mode)
{
    const short m = mode == 1 ? 1 : 0;
    // Reading goes into a copy, so a failure halfway leaves the caller's record as it was.
    PaintData c = record;
    const bool ok = ShrtPar(c.show2D, kShow2d, m) && DblPar(c.offset, kOffsetZ, m) &&
                    ShrtPar(c.resolution, kResolArco, m) && ShrtPar(c.showID, kShowID, m);
    if (ok && m == 0)
        record = c;
    return ok;
}

// Copies by name every parameter not listed in kSetByData. It stops at the first failure, and
// parameters copied up to then stay in target.
bool PaintLP::DataNotSet(PaintLP& target, bool)
{
    API_AddParType** handle = params.GetHandle();
    if (handle == nullptr)
        return false;
    // The handle carries no count of its own, so the number of parameters is its size in bytes
    // divided by the size of one entry.
    const long count = static_cast<long>(BMGetHandleSize(reinterpret_cast<GSHandle>(handle)) /
                                         static_cast<long>(sizeof(API_AddParType)));
    for (long i = 0; i < count; ++i) {
        VF_String name = params.GetParamName(i);
        bool skip = false;
        // Compares names and not positions, because i counts the entries of this object's list
        // while k is an index for ParamName.
        for (long k : kSetByData)
            skip = skip || VF_String::Compare(name, 0, VF_String(ParamName(k), VF_String::EncASCII), 0, 0) == 0;
        if (skip)
            continue;
        bool isArray = false, isText = false;
        if (params.GetParamType(i, isArray, isText) < 0)
            return false;
        bool ok = false;
        if (isArray && isText) {
            VF_List<VF_String> values;
            long rows = 0, cols = 0;
            // The sizes filled in by the read are passed on to the write, so the target array gets
            // the same shape.
            ok = StrMatrixParName(values, rows, cols, name, 0) && target.StrMatrixParName(values, rows, cols, name, 1);
        } else if (isArray) {
            VF_List<double> values;
            long rows = 0, cols = 0;
            ok = DblMatrixParName(values, rows, cols, name, 0) && target.DblMatrixParName(values, rows, cols, name, 1);
        } else if (isText) {
            VF_String value;
            ok = StrParName(value, name, 0) && target.StrParName(value, name, 1);
        } else {
            double value = 0.0;
            ok = DblParName(value, name, 0) && target.DblParName(value, name, 1);
        }
        if (!ok)
            return false;
    }
    return true;
}
