/*
 * Moves settings between a tree record and a part's parameters, by parameter name. Read turns
 * missing, mistyped or non-finite numbers into 0 and ends with Clamp, so the range-bound fields
 * are valid afterwards. Write goes the other way, silently passing over parameters that the part
 * lacks or holds in another type, and can limit itself to the fields flagged as changed. Angles
 * are degrees in the record and radians in the part.
 */
#include "addon/2_sites/placed/TreeData.hpp"

#include "framework/core/VF_Params.hpp"

#include <cmath>

namespace TreeParams {

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

VF_String Name(const char* name) { return VF_String(name, VF_String::EncASCII); }

// A number parameter, 0 when the part lacks it.
double Number(VF_Params& params, const char* name)
{
    // The index is looked up first, so the type tests are asked only about a parameter that
    // exists.
    if (params.GetParamIndex(name) < 0 || params.IsTextParam(Name(name)) || params.IsArrayParam(Name(name)))
        return 0.0;
    const double v = params.GetRealParam(name);
    return std::isfinite(v) ? v : 0.0;
}

// Truncated toward zero and kept within what the field can hold.
std::int64_t Whole(double v)
{
    // The negated test also catches NaN, for which both comparisons are false. The bound lies
    // below 2^53, up to which a double holds each whole number exactly, and well inside the 64-bit
    // range of the cast.
    if (!(v > -9.0e15 && v < 9.0e15))
        return 0;
    return static_cast<std::int64_t>(v);
}

std::int16_t Short(double v)
{
    // A value that does not fit becomes 0, not the nearest limit: 40000 gives 0, which Clamp then
    // turns into 1 for the style.
    const std::int64_t w = Whole(v);
    return w < -32768 || w > 32767 ? std::int16_t{0} : static_cast<std::int16_t>(w);
}

VF_String Text(VF_Params& params, const char* name)
{
    if (params.GetParamIndex(name) < 0 || !params.IsTextParam(Name(name)))
        return VF_String();
    VF_String value;
    params.GetSetStringParam(value, Name(name), 0);
    return value;
}

void SetNumber(VF_Params& params, const char* name, double value)
{
    if (params.GetParamIndex(name) >= 0 && !params.IsTextParam(Name(name)) && !params.IsArrayParam(Name(name)))
        params.SetRealParam(name, value);
}

void SetText(VF_Params& params, const char* name, const VF_String& value)
{
    if (params.GetParamIndex(name) >= 0 && params.IsTextParam(Name(name)))
        params.SetTextParam(Name(name), value);
}

}  // namespace

void Clamp(TreeData& r)
{
    if (r.style < kTreeStyleFirst || r.style > kTreeStyleLast)
        r.style = kTreeStyleFirst;
    // The fallback is 0 and not the first value of the range, because -1 stands for a custom leaf
    // part.
    if (r.leafType < kTreeLeafFirst || r.leafType > kTreeLeafLast)
        r.leafType = 0;
    if (r.symbolType < kTreeSymbolFirst || r.symbolType > kTreeSymbolLast)
        r.symbolType = kTreeSymbolFirst;
}

void Read(VF_Params& p, TreeData& r)
{
    r.height = Number(p, "ZZYZX");
    r.angle = Number(p, "angolo") * kRadToDeg;
    r.trunk = Number(p, "tronco");
    r.branches = Whole(Number(p, "enne_rami"));
    r.levels = Whole(Number(p, "enne_cicli"));
    r.material = Whole(Number(p, "mat"));
    r.leafMaterial = Whole(Number(p, "mat_foglie"));
    r.doubled = Whole(Number(p, "doppio"));
    r.symbolType = Whole(Number(p, "tipo_simbolo"));
    static const char* const pens[4] = {"penna_chioma", "penna_bordo", "penna_ombra", "penna_ombra_2"};
    // One parameter fills both copies, so the two controls of a pen start out equal.
    for (int i = 0; i < 4; ++i)
        r.pens[i] = r.pens2[i] = Whole(Number(p, pens[i]));
    r.sun = Whole(Number(p, "sole"));
    r.shadowDirection = Number(p, "verso_ombra") * kRadToDeg;
    r.d = Whole(Number(p, "D"));
    r.name = Text(p, "nome");
    r.f = Number(p, "F");
    r.textPen = r.textPen2 = Whole(Number(p, "penna_font"));
    r.font = Text(p, "E");
    r.resolution = Whole(Number(p, "risoluzione"));
    r.style = Short(Number(p, "stile"));
    r.customTrunk = Text(p, "ramo_custom");
    r.leafType = Short(Number(p, "tipo_foglia"));
    r.customLeaf = Text(p, "foglia_custom");
    // Must follow the assignments above: a part without stile reads as 0, outside 1 to 4, and ends
    // up as 1.
    Clamp(r);
}

void Write(const TreeData& r, VF_Params& p, const TreeDataChg* flags)
{
    // Without flags each field is written. With them a field is written if flag a or its partner b
    // is set; b = -1 means there is no partner.
    auto on = [&](int a, int b = -1) {
        return flags == nullptr || flags->flag[a] != 0 || (b >= 0 && flags->flag[b] != 0);
    };
    static const char* const pens[4] = {"penna_chioma", "penna_bordo", "penna_ombra", "penna_ombra_2"};
    // For i = 2, flag 11 or 15 writes penna_ombra, in both cases from pens[2], so a change has to
    // be in pens and not only in pens2.
    for (int i = 0; i < 4; ++i)
        if (on(9 + i, 13 + i))
            SetNumber(p, pens[i], static_cast<double>(r.pens[i]));
    if (on(24))
        SetNumber(p, "ZZYZX", r.height);
    if (on(26))
        SetNumber(p, "tronco", r.trunk);
    if (on(4))
        SetNumber(p, "mat", static_cast<double>(r.material));
    if (on(5))
        SetNumber(p, "mat_foglie", static_cast<double>(r.leafMaterial));
    if (on(6))
        SetNumber(p, "doppio", static_cast<double>(r.doubled));
    if (on(8))
        SetNumber(p, "tipo_simbolo", static_cast<double>(r.symbolType));
    if (on(17))
        SetNumber(p, "sole", static_cast<double>(r.sun));
    // 30 degrees is written as about 0.5236. The sign is kept, since a negative angle selects the
    // second growth style.
    if (on(25))
        SetNumber(p, "angolo", r.angle * kDegToRad);
    if (on(27))
        SetNumber(p, "verso_ombra", r.shadowDirection * kDegToRad);
    if (on(18))
        SetNumber(p, "D", static_cast<double>(r.d));
    if (on(29))
        SetText(p, "nome", r.name);
    if (on(28))
        SetNumber(p, "F", r.f);
    if (on(19, 20))
        SetNumber(p, "penna_font", static_cast<double>(r.textPen));
    if (on(30))
        SetText(p, "E", r.font);
    if (on(21))
        SetNumber(p, "risoluzione", static_cast<double>(r.resolution));
    if (on(22))
        SetNumber(p, "stile", static_cast<double>(r.style));
    if (on(31))
        SetText(p, "ramo_custom", r.customTrunk);
    if (on(23))
        SetNumber(p, "tipo_foglia", static_cast<double>(r.leafType));
    if (on(32))
        SetText(p, "foglia_custom", r.customLeaf);
    // TreeBranches::Write sets these two counts as well. They must match the arrays, so
    // ModificaTree regenerates the branches whenever one of flags 0 to 3 is set.
    if (on(0, 1))
        SetNumber(p, "enne_rami", static_cast<double>(r.branches));
    if (on(2, 3))
        SetNumber(p, "enne_cicli", static_cast<double>(r.levels));
}

}  // namespace TreeParams
