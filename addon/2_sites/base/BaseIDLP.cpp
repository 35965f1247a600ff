/*
 * Names the shared parameters and puts the checks between the stored reals and the typed values
 * callers get. Scalar and list reads look at the raw real through the base class first, then let
 * the base class do the typed read; writes skip that check. Polygons and node lists are flattened
 * into rectangular arrays of reals and rebuilt from them. The single-element operations share one
 * member view, params: each reads the element's memo, points the view at it, works, and clears the
 * view before the memo is disposed. Links to siblings and terrain are read from the user-data
 * record, while unlinking also sets the matching parameters to -1.
 */
#include "addon/2_sites/base/BaseIDLP.hpp"

#include "addon/1_vocabulary/UserData.hpp"
#include "framework/core/VF_General.hpp"
#include "host/gsroot/Guid.hpp"

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// Position in this table is the parameter index less 3, so the order must follow the enum in the
// header: kResolArco is 34 and finds entry 31, "resol_arco". The names are the keys of the stored
// parameters, so a changed spelling or letter case no longer names the same one.
const char* const kNames[] = {
    "IDresult",          "IDcut",          "IDfill",         "IDterrain",         "operatore",
    "penna3D",           "mesh_skirt_material", "mesh_skirt", "mesh_min_level",    "mesh_max_level",
    "nodi_ostacoli",     "ostacolo",       "cuts_enne",      "cuts_node",         "change_level",
    "slope_inc_fill",    "slope_inc_cut",  "cancella_obs",   "perimetro_base_SX", "perimetro_base_DX",
    "level_material",    "cut_material",   "fill_material",  "show_2d",           "perimetro_base",
    "quota_minima",      "quota_massima",  "macro_name",     "penna_fill",        "penna_bkg_fill",
    "penna_2D",          "resol_arco",     "tlinea_obs",     "penna_obs",         "show_2D_obs",
    "original_mesh_level", "kv_curb_node", "material_cut_surf", "onlyFloorPlan",  "onlyCut",
};
// The count is 42 - 3 + 1 = 40. This catches a name added or dropped without its index, but not
// two names that changed places.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == 40, "indices 3 to 42");

// A status code read back from a real; anything a long cannot hold is refused.
bool ToStatus(double v, long& status)
{
    // Both ends are refused as well as what lies beyond them. Where long has 64 bits its largest
    // value becomes 2^63 as a double, one more than a long holds, so letting the end through would
    // overflow the cast below.
    if (!std::isfinite(v) || v >= static_cast<double>(std::numeric_limits<long>::max()) ||
        v <= static_cast<double>(std::numeric_limits<long>::min()))
        return false;
    status = static_cast<long>(v);
    return true;
}

}  // namespace

const char* BaseIDLP::ParamName(long index)
{
    // The two bounds are the first and last enum values of this class; a new shared parameter
    // after kOnlyCut has to move the upper one, or its name would be asked of the base class.
    if (index >= kIDresult && index <= kOnlyCut)
        return kNames[index - kIDresult];
    return BaseLP::ParamName(index);
}

// Within leaves out its low end and takes its high end, while Below does the opposite. Within(0,
// 5) refuses 0 and takes 5; Below(0, 5) takes 0 and refuses 5.
bool BaseIDLP::Range::Takes(double v) const
{
    switch (kind) {
    case Kind::Any: return true;
    case Kind::Above: return v > low;
    case Kind::AtLeast: return v >= low;
    case Kind::Within: return v > low && v <= high;
    case Kind::Below: return v >= low && v < high;
    }
    // Reached only if kind holds a value outside the enum; such a range takes nothing.
    return false;
}

BaseIDLP::Range BaseIDLP::ParamRange(long index)
{
    // An arc is drawn with one segment or more.
    if (index == kResolArco)
        return AtLeast(1);
    // A default Range is of kind Any, so other indices are held only to the finite and type
    // checks.
    return {};
}

// The base class is called by its qualified name on purpose: a virtual call would come back
// through DblPar of this class and recurse without end.
bool BaseIDLP::StoredTakes(long index, bool whole, double lowest, double highest)
{
    double v = 0.0;
    if (!BaseLP::DblPar(v, index, 0) || !std::isfinite(v))
        return false;
    // The type limits are compared after truncation, because the fraction is dropped on the way to
    // a whole number: 32767.9 still fits a short, 32768 does not.
    if (whole && (std::trunc(v) < lowest || std::trunc(v) > highest))
        return false;
    // The parameter's own range is tested on the real as stored, not truncated. An arc resolution
    // of 0.9 is refused and 1.9 is accepted.
    return ParamRange(index).Takes(v);
}

// Shared body of the short, long and int reads. The limits come from T, so a stored 40000 is
// refused for a short but accepted for an int. On a refused read the caller's value is not
// touched.
template <typename T>
bool BaseIDLP::WholePar(T& value, long index, short mode)
{
    if (mode != 1 && !StoredTakes(index, true, static_cast<double>(std::numeric_limits<T>::min()),
                                  static_cast<double>(std::numeric_limits<T>::max())))
        return false;
    // Only short has a reader of its own; for int and long the type of value picks the matching
    // LngPar overload of the base class.
    if constexpr (std::is_same_v<T, short>)
        return BaseLP::ShrtPar(value, index, mode);
    else
        return BaseLP::LngPar(value, index, mode);
}

bool BaseIDLP::ShrtPar(short& value, long index, short mode) { return WholePar(value, index, mode); }

bool BaseIDLP::LngPar(long& value, long index, short mode) { return WholePar(value, index, mode); }

bool BaseIDLP::LngPar(int& value, long index, short mode) { return WholePar(value, index, mode); }

bool BaseIDLP::AttributeIndexPar(int& value, long index, short mode)
{
    // An attribute index is held to the limits of an int before the base class turns the stored
    // value into one.
    if (mode != 1 && !StoredTakes(index, true, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
        return false;
    return BaseLP::AttributeIndexPar(value, index, mode);
}

bool BaseIDLP::DblPar(double& value, long index, short mode)
{
    // With whole set to false the two limits are ignored, so the zeros carry no meaning here.
    if (mode != 1 && !StoredTakes(index, false, 0, 0))
        return false;
    return BaseLP::DblPar(value, index, mode);
}

bool BaseIDLP::DblMatrixPar(VF_List<double>& values, long& rows, long& cols, long index, short mode)
{
    // Modes other than 0 go straight to the base class, with no finite check on the values.
    if (mode != 0)
        return BaseLP::DblMatrixPar(values, rows, cols, index, mode);
    // What was read is appended only when every value is finite.
    VF_List<double> read;
    long r = 0, c = 0;
    if (!BaseLP::DblMatrixPar(read, r, c, index, 0))
        return false;
    for (long i = 0; i < read.GetCount(); ++i)
        if (!std::isfinite(read[i]))
            return false;
    // The list is appended to, but rows and cols describe only the array just read. A caller
    // passing a list that already holds values must add its own offset.
    values.InsertData(read, values.GetCount());
    rows = r;
    cols = c;
    return true;
}

// Reads the list as reals before any typed read, since a value already narrowed to a short or long
// no longer shows that it did not fit. One bad value refuses the whole list; an empty list passes.
bool BaseIDLP::StoredListTakes(long index, double lowest, double highest)
{
    VF_List<double> read;
    long r = 0, c = 0;
    if (!BaseLP::DblMatrixPar(read, r, c, index, 0))
        return false;
    for (long i = 0; i < read.GetCount(); ++i)
        if (!std::isfinite(read[i]) || std::trunc(read[i]) < lowest || std::trunc(read[i]) > highest)
            return false;
    return true;
}

bool BaseIDLP::ShrtMatrixPar(VF_List<short>& values, long& rows, long& cols, long index, short mode)
{
    if (mode == 0 && !StoredListTakes(index, std::numeric_limits<short>::min(), std::numeric_limits<short>::max()))
        return false;
    return BaseLP::ShrtMatrixPar(values, rows, cols, index, mode);
}

bool BaseIDLP::ShrtMatrixPar(VF_List<int>& values, long& rows, long& cols, long index, short mode)
{
    // The limits are those of a short although the list holds ints, so a stored 40000 is refused
    // in this form too.
    if (mode == 0 && !StoredListTakes(index, std::numeric_limits<short>::min(), std::numeric_limits<short>::max()))
        return false;
    return BaseLP::ShrtMatrixPar(values, rows, cols, index, mode);
}

bool BaseIDLP::LngMatrixPar(VF_List<long>& values, long& rows, long& cols, long index, short mode)
{
    // Counts and indices are 32-bit wherever they are stored.
    if (mode == 0 &&
        !StoredListTakes(index, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()))
        return false;
    return BaseLP::LngMatrixPar(values, rows, cols, index, mode);
}

// Stored as two arrays: one column of node counts, and a table whose row i holds node i of each
// polygon, three columns (x, y, status) per polygon. Counts of 3 and 4 give a table of 4 rows and
// 6 columns, the first polygon's last row being padding.
bool BaseIDLP::ostacolo(VF_List<long>& counts, VF_List<VF_CoordLong>& nodes, short mode)
{
    if (mode == 1) {
        // The longest polygon sets the number of rows, and the sum of the counts must match the
        // node list, or nodes[starts[k] + i] below would run past its end or leave nodes
        // unwritten.
        const long n = counts.GetCount();
        long m = 0;
        long total = 0;
        for (long k = 0; k < n; ++k) {
            if (counts[k] < 0)
                return false;
            m = counts[k] > m ? counts[k] : m;
            total += counts[k];
        }
        if (total != nodes.GetCount())
            return false;
        // Where each polygon starts in the node list.
        VF_List<long> starts;
        // The step adds counts[k] before k moves on, so counts 3, 4 and 5 give starts 0, 3 and 7.
        for (long k = 0, at = 0; k < n; at += counts[k], ++k)
            starts.AddData(at, -1);
        VF_List<double> values;
        for (long i = 0; i < m; ++i)
            for (long k = 0; k < n; ++k) {
                // Polygons shorter than the longest write zero nodes here, which keeps the table
                // rectangular; reading skips them by the counts.
                VF_CoordLong node{};
                if (i < counts[k])
                    node = nodes[starts[k] + i];
                values.AddData(node.c.x, -1);
                values.AddData(node.c.y, -1);
                values.AddData(static_cast<double>(node.status), -1);
            }
        long rows = n, cols = 1;
        if (!LngMatrixPar(counts, rows, cols, kNodiOstacoli, 1))
            return false;
        rows = m;
        cols = 3 * n;
        return DblMatrixPar(values, rows, cols, kOstacolo, 1);
    }

    // Reading: both arrays are checked against each other before anything is
    // appended, since a user can edit them apart in the part's settings.
    VF_List<long> read;
    long rows = 0, cols = 0;
    if (!LngMatrixPar(read, rows, cols, kNodiOstacoli, 0))
        return false;
    // A single count of 0 stands for no polygons, so the node table is not read and nodes is left
    // as it was.
    if (read.GetCount() == 1 && read[0] == 0) {
        counts.Reset();
        return true;
    }
    if (cols != 1)
        return false;
    VF_List<double> values;
    long m = 0, width = 0;
    if (!DblMatrixPar(values, m, width, kOstacolo, 0))
        return false;
    const long n = read.GetCount();
    // Three columns per polygon are required, and the number of values must fill the table, so
    // that the index worked out below stays inside it.
    if (width != 3 * n || values.GetCount() != m * width)
        return false;
    for (long k = 0; k < n; ++k)
        if (read[k] < 0 || read[k] > m)
            return false;
    VF_List<VF_CoordLong> found;
    for (long k = 0; k < n; ++k)
        for (long i = 0; i < read[k]; ++i) {
            // Rows lie one after another. With two polygons the width is 6, so node 2 of polygon 1
            // starts at 2 * 6 + 3 = 15.
            const long at = i * width + 3 * k;
            VF_CoordLong node{};
            node.c.x = values[at];
            node.c.y = values[at + 1];
            if (!ToStatus(values[at + 2], node.status))
                return false;
            found.AddData(node, -1);
        }
    // Both lists grow only here, once every node has converted, so a refused status leaves the
    // caller's lists as they were.
    counts.InsertData(read, counts.GetCount());
    nodes.InsertData(found, nodes.GetCount());
    return true;
}

// Same padding scheme as the obstacles, for exactly two polygons: one row with both counts, then
// six columns, the first polygon in 0 to 2 and the second in 3 to 5. With 4 and 6 nodes the table
// has 6 rows, and the first polygon's columns are zero in the last two.
bool BaseIDLP::cutsennenode(VF_List<VF_CoordLong>& first, VF_List<VF_CoordLong>& second)
{
    const long p = first.GetCount();
    const long q = second.GetCount();
    VF_List<long> enne;
    enne.AddData(p, -1);
    enne.AddData(q, -1);
    long rows = 1, cols = 2;
    if (!LngMatrixPar(enne, rows, cols, kCutsEnne, 1))
        return false;
    const long m = p > q ? p : q;
    VF_List<double> values;
    for (long i = 0; i < m; ++i)
        for (VF_List<VF_CoordLong>* poly : {&first, &second}) {
            VF_CoordLong node{};
            if (i < poly->GetCount())
                node = (*poly)[i];
            values.AddData(node.c.x, -1);
            values.AddData(node.c.y, -1);
            values.AddData(static_cast<double>(node.status), -1);
        }
    rows = m;
    cols = 6;
    return DblMatrixPar(values, rows, cols, kCutsNode, 1);
}

// The four perimeter methods differ only in the index they pass here. The stored column order is
// x, y, status, z, with the status before the height, so writing and reading must change together.
bool BaseIDLP::NodeRows(VF_List<VF_Coord3DLong>& nodes, long index, short mode)
{
    if (mode == 1) {
        VF_List<double> values;
        for (long i = 0; i < nodes.GetCount(); ++i) {
            values.AddData(nodes[i].c.x, -1);
            values.AddData(nodes[i].c.y, -1);
            values.AddData(static_cast<double>(nodes[i].status), -1);
            values.AddData(nodes[i].c.z, -1);
        }
        long rows = nodes.GetCount(), cols = 4;
        return DblMatrixPar(values, rows, cols, index, 1);
    }
    if (mode != 0)
        return true;
    VF_List<double> values;
    long rows = 0, cols = 0;
    if (!DblMatrixPar(values, rows, cols, index, 0))
        return false;
    // Four reals a node; an array of another width is not a node list.
    if (cols != 4 || values.GetCount() != rows * cols)
        return false;
    VF_List<VF_Coord3DLong> found;
    for (long i = 0; i < rows; ++i) {
        VF_Coord3DLong node{};
        // Node i starts at value 4 * i, so node 2 takes values 8 to 11.
        node.c.x = values[4 * i];
        node.c.y = values[4 * i + 1];
        if (!ToStatus(values[4 * i + 2], node.status))
            return false;
        node.c.z = values[4 * i + 3];
        found.AddData(node, -1);
    }
    // Appended in one go after the loop, so a bad status in a late row adds none of the earlier
    // nodes.
    nodes.InsertData(found, nodes.GetCount());
    return true;
}

bool BaseIDLP::perimetrobaseSX(VF_List<VF_Coord3DLong>& nodes, short mode)
{
    return NodeRows(nodes, kPerimetroBaseSX, mode);
}

bool BaseIDLP::perimetrobaseDX(VF_List<VF_Coord3DLong>& nodes, short mode)
{
    return NodeRows(nodes, kPerimetroBaseDX, mode);
}

bool BaseIDLP::perimetrobase(VF_List<VF_Coord3DLong>& nodes, short mode)
{
    return NodeRows(nodes, kPerimetroBase, mode);
}

bool BaseIDLP::paramnodes(VF_List<VF_Coord3DLong>& nodes, short mode)
{
    return NodeRows(nodes, kKvCurbNode, mode);
}

namespace {

// The memo of an element, disposed on every path.
class Memo {
public:
    explicit Memo(const API_Guid& guid) { ok = ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars) == NoError; }
    ~Memo()
    {
        // Only a memo that was read is given back to the host.
        if (ok)
            ACAPI_DisposeElemMemoHdls(&memo);
    }
    // Two copies would each dispose the same handles.
    Memo(const Memo&) = delete;
    Memo& operator=(const Memo&) = delete;
    API_ElementMemo memo{};
    bool ok = false;
};

}  // namespace

// The writes reach only the memo in memory; the element changes when ChangeParameters accepts it,
// so a failed write leaves the placed part untouched. Any handle the adapter held before is
// dropped, on failure too: set it again before reading parameters directly.
template <typename Writes>
bool BaseIDLP::Change(API_Element& element, Writes writes)
{
    params.SetHandle(nullptr);
    Memo m(element.header.guid);
    if (!m.ok)
        return false;
    params.SetHandle(m.memo.params);
    bool ok = writes();
    if (ok) {
        GS::Array<API_Guid> guids;
        guids.Push(element.header.guid);
        API_Element mask{};
        ok = ACAPI_Element_ChangeParameters(guids, &element, &m.memo, &mask) == NoError;
    }
    // The view must not outlive the memo it points at.
    params.SetHandle(nullptr);
    return ok;
}

// The caller's resol is replaced only by a checked read, so it can hold a default beforehand. A
// stored value below 1 fails.
bool BaseIDLP::GetResol(API_Element& element, short& resol)
{
    params.SetHandle(nullptr);
    Memo m(element.header.guid);
    if (!m.ok)
        return false;
    params.SetHandle(m.memo.params);
    short read = resol;
    const bool ok = ShrtPar(read, kResolArco, 0);
    params.SetHandle(nullptr);
    if (ok)
        resol = read;
    return ok;
}

// Goes by the adapter's own kind member, which must be set when the adapter is built; with the
// default 0 the outcome is whatever kind has that number.
bool BaseIDLP::GetOperator(API_Element& element, VF_String& role)
{
    params.SetHandle(nullptr);
    role = VF_String("", VF_String::EncASCII);
    // Railways are triples too: without their role a copied railway would lose
    // its parts and unlinking would delete its result part.
    switch (kind) {
    case EntRoad:
    case EntDigging:
    case EntSideWalk:
    case EntBand19:
    case EntRailway:
    case EntDitch:
    case EntCurb:
        break;
    default:
        // Kinds without a role succeed with an empty text, and their memo is not read.
        return true;
    }
    Memo m(element.header.guid);
    if (!m.ok)
        return false;
    params.SetHandle(m.memo.params);
    bool ok = false;
    // Ditches and curbs are told apart by the onlyCut switch, not by a role text. 0 gives
    // "result"; any other value leaves the role empty, so callers should compare with "result"
    // rather than look for "cut".
    if (kind == EntDitch || kind == EntCurb) {
        short onlyCut = 0;
        ok = ShrtPar(onlyCut, kOnlyCut, 0);
        if (ok && onlyCut == 0)
            role = VF_String("result", VF_String::EncASCII);
    } else {
        VF_String read;
        ok = StrPar(read, kOperatore, 0);
        if (ok)
            role = read;
    }
    params.SetHandle(nullptr);
    return ok;
}

// Changes parameters only: the terrain link in the user-data record stays, unlike in
// UnlinkAttachTerrain.
bool BaseIDLP::UnlinkAttachTerrainNoUData(API_Element& element)
{
    return Change(element, [this] {
        long none = -1;
        VF_String empty("", VF_String::EncASCII);
        return LngPar(none, kIDterrain, 1) && StrPar(empty, kMacroName, 1);
    });
}

bool BaseIDLP::SetChangeLevel(API_Element& element, short value)
{
    // The value is captured by reference because ShrtPar takes a non-const reference, and a copy
    // inside this lambda would be const.
    return Change(element, [this, &value] { return ShrtPar(value, kChangeLevel, 1); });
}

bool BaseIDLP::SetChangeLevel(API_Element& element, bool flag)
{
    // The sense is inverted: true stores 0 and false stores 1. The cast is needed, since a plain
    // int would fit the short and bool overloads equally well and the call would be ambiguous.
    return SetChangeLevel(element, static_cast<short>(flag ? 0 : 1));
}

bool BaseIDLP::InvertChangeLevel(API_Element& element)
{
    return Change(element, [this] {
        short level = 0;
        if (!ShrtPar(level, kChangeLevel, 0))
            return false;
        // Only 1 turns into 0; any other stored value, such as 2, becomes 1.
        level = level == 1 ? 0 : 1;
        return ShrtPar(level, kChangeLevel, 1);
    });
}

bool BaseIDLP::SetMeshSkirtMater(API_Element& element, short& value)
{
    return Change(element, [this, &value] { return ShrtPar(value, kMeshSkirtMaterial, 1); });
}

bool BaseIDLP::SetMeshSkirt(API_Element& element, double& value)
{
    return Change(element, [this, &value] { return DblPar(value, kMeshSkirt, 1); });
}

bool BaseIDLP::SetShow2D(API_Element& element, short value)
{
    return Change(element, [this, &value] { return ShrtPar(value, kShow2d, 1); });
}

bool BaseIDLP::ResetMacroName(API_Element& element)
{
    return Change(element, [this] {
        VF_String empty("", VF_String::EncASCII);
        return StrPar(empty, kMacroName, 1);
    });
}

bool BaseIDLP::GetAttachTerrain(Entities kind, API_Elem_Head& head, API_Guid& terrain, bool planFrom3D)
{
    // Cleared first, so a failed call leaves a null guid and not the caller's earlier one.
    terrain = API_Guid{};
    params.SetHandle(nullptr);
    Memo m(head.guid);
    if (!m.ok)
        return false;
    UserData record;
    if (!record.FromEntity(kind, head, planFrom3D))
        return false;
    terrain = VF_General::StringToGuid(record.attachTerrainID);
    return true;
}

// The link is kept twice, as a parameter and in the user-data record, and both are changed here,
// the parameter first.
bool BaseIDLP::UnlinkAttachTerrain(Entities kind, API_Element& element)
{
    if (!Change(element, [this] {
            long none = -1;
            return LngPar(none, kIDterrain, 1);
        }))
        return false;
    UserData record;
    if (!record.FromEntity(kind, element.header, false))
        return false;
    // A guid in text form takes 36 characters, plus one for the closing zero.
    char text[37] = {};
    GS::Guid().ConvertToString(text);
    record.attachTerrainID = VF_String(text, VF_String::EncASCII);
    return record.LinkEntity(kind, element.header);
}

bool BaseIDLP::GetAttachEntitiesDitch(API_Element& element, API_Guid* result, API_Guid* cut, Entities kind,
                                      bool planFrom3D)
{
    return GetAttachEntities(element, result, cut, nullptr, nullptr, kind, planFrom3D);
}

// Each output pointer may be null when the caller does not need it. The role comes from the
// parameters, the links from the user-data record, and the outputs are cleared before anything can
// fail.
bool BaseIDLP::GetAttachEntities(API_Element& element, API_Guid* result, API_Guid* cut, API_Guid* fill,
                                 VF_String* role, Entities kind, bool planFrom3D)
{
    for (API_Guid* g : {result, cut, fill})
        if (g != nullptr)
            *g = API_Guid{};
    params.SetHandle(nullptr);
    Memo m(element.header.guid);
    if (!m.ok)
        return false;
    if (role != nullptr) {
        params.SetHandle(m.memo.params);
        VF_String read;
        const bool ok = StrPar(read, kOperatore, 0);
        // The view is cleared before the failure return too, because the memo goes away when the
        // method ends.
        params.SetHandle(nullptr);
        if (!ok)
            return false;
        *role = read;
    }
    UserData record;
    if (!record.FromEntity(kind, element.header, planFrom3D))
        return false;
    if (result != nullptr)
        *result = VF_General::StringToGuid(record.resultID);
    if (cut != nullptr)
        *cut = VF_General::StringToGuid(record.cutID);
    if (fill != nullptr)
        *fill = VF_General::StringToGuid(record.fillID);
    return true;
}

bool BaseIDLP::UnlinkAttachEntities(API_Element& element, Entities kind)
{
    if (!Change(element, [this] {
            long none = -1;
            // The chain stops at the first write that fails, and then none of the four links is
            // stored as cut.
            return LngPar(none, kIDresult, 1) && LngPar(none, kIDcut, 1) && LngPar(none, kIDfill, 1) &&
                   LngPar(none, kIDterrain, 1);
        }))
        return false;
    UserData record;
    return record.DetachEntity(kind, element);
}

bool BaseIDLP::SetMeshSkirtMaterLevel(API_Element& element, API_Element& mesh, bool material, bool level)
{
    if (!material && !level)
        return true;
    return Change(element, [this, &mesh, material, level] {
        int mat = mesh.mesh.sideMat;
        double skirt = mesh.mesh.skirtLevel;
        // Each half counts as done when its flag is off, so material alone writes the skirt
        // material and leaves the skirt level as it is.
        return (!material || LngPar(mat, kMeshSkirtMaterial, 1)) && (!level || DblPar(skirt, kMeshSkirt, 1));
    });
}
