/*
 * Builds host parameter blocks from plain definitions and reads packed arrays back out of them.
 * The builder functions fill a ParamDef, and Make turns a list of these into one zeroed handle of
 * records, with a further handle for each array value. Strings and Values decode such an array
 * handle from a record. The caller owns the block and gives it to Free, which also releases the
 * handles its records hold.
 */
#include "tests/framework/core/ParamBlock.hpp"

#include <cstring>

namespace TestParams {

// The type must not be APIParT_CString, because Make would then read the first text, and none is
// set here.
ParamDef Number(const std::string& name, double value, API_AddParID type)
{
    ParamDef s;
    s.name = name;
    s.type = type;
    s.numbers = {value};
    return s;
}

ParamDef Text(const std::string& name, const std::u16string& value)
{
    ParamDef s;
    s.name = name;
    s.type = APIParT_CString;
    s.texts = {value};
    return s;
}

ParamDef Numbers(const std::string& name, int dim1, int dim2, std::vector<double> values)
{
    ParamDef s;
    s.name = name;
    s.dim1 = dim1;
    s.dim2 = dim2;
    s.numbers = std::move(values);
    return s;
}

ParamDef Texts(const std::string& name, int dim1, int dim2, std::vector<std::u16string> values)
{
    ParamDef s;
    s.name = name;
    s.type = APIParT_CString;
    s.dim1 = dim1;
    s.dim2 = dim2;
    s.texts = std::move(values);
    return s;
}

// The explicit vector selects the other overload; passing the list on as it is would call this one
// again.
API_AddParType** Make(std::initializer_list<ParamDef> defs) { return Make(std::vector<ParamDef>(defs)); }

API_AddParType** Make(const std::vector<ParamDef>& defs)
{
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(defs.size() * sizeof(API_AddParType)), ALLCLEAR, 0);
    auto** params = reinterpret_cast<API_AddParType**>(h);
    for (std::size_t k = 0; k < defs.size(); ++k) {
        const ParamDef& s = defs[k];
        API_AddParType& rec = (*params)[k];
        rec.typeID = s.type;
        rec.index = static_cast<std::int16_t>(k);
        // The last byte is left alone, so the cleared block ends even a cut name with a zero.
        std::strncpy(rec.name, s.name.c_str(), sizeof rec.name - 1);
        rec.dim1 = s.dim1;
        rec.dim2 = s.dim2;
        // Both dimensions must be nonzero for an array; 3 by 0 is stored as a scalar from the
        // first value alone.
        const bool array = s.dim1 != 0 && s.dim2 != 0;
        rec.typeMod = array ? API_ParArray : 0;
        if (!array) {
            if (s.type == APIParT_CString)
                std::memcpy(rec.value.uStr, s.texts[0].data(), s.texts[0].size() * 2);
            else
                rec.value.real = s.numbers[0];
            continue;
        }
        if (s.type == APIParT_CString) {
            std::u16string packed;
            // Each text keeps its own terminator: "a" and "bc" become a, 0, b, c, 0, which is 5
            // units or 10 bytes.
            for (const auto& t : s.texts) {
                packed += t;
                packed.push_back(0);
            }
            GSHandle a = BMAllocateHandle(static_cast<GSSize>(packed.size() * 2), ALLCLEAR, 0);
            std::memcpy(*a, packed.data(), packed.size() * 2);
            (*params)[k].value.array = a;
        } else {
            GSHandle a = BMAllocateHandle(static_cast<GSSize>(s.numbers.size() * 8), ALLCLEAR, 0);
            std::memcpy(*a, s.numbers.data(), s.numbers.size() * 8);
            (*params)[k].value.array = a;
        }
    }
    return params;
}

void Free(API_AddParType** handle)
{
    if (handle == nullptr)
        return;
    const long n = BMGetHandleSize(reinterpret_cast<GSHandle>(handle)) / static_cast<long>(sizeof(API_AddParType));
    for (long k = 0; k < n; ++k) {
        API_AddParType& rec = (*handle)[k];
        // A scalar holds its number or text in the value itself, so only records with both
        // dimensions set have an array handle to release.
        if (rec.dim1 != 0 && rec.dim2 != 0 && rec.value.array != nullptr)
            BMKillHandle(rec.value.array);
        if (rec.valueDescs != nullptr)
            BMKillHandle(rec.valueDescs);
    }
    // The block goes last, since the handles above are reached through its records.
    BMKillHandle(reinterpret_cast<GSHandle>(handle));
}

std::u16string RawUnits(const API_AddParType& rec)
{
    if (rec.value.array == nullptr)
        return {};
    const auto n = static_cast<std::size_t>(BMGetHandleSize(rec.value.array)) / 2;
    return std::u16string(reinterpret_cast<const char16_t*>(*rec.value.array), n);
}

std::vector<std::u16string> Strings(const API_AddParType& rec)
{
    std::vector<std::u16string> out;
    std::u16string cur;
    for (char16_t c : RawUnits(rec)) {
        // A zero closes a text even when it is empty, so a, 0, 0 gives "a" and "". Units after the
        // last zero are dropped.
        if (c == 0) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    return out;
}

std::vector<double> Values(const API_AddParType& rec)
{
    if (rec.value.array == nullptr)
        return {};
    const auto n = static_cast<std::size_t>(BMGetHandleSize(rec.value.array)) / 8;
    const auto* d = reinterpret_cast<const double*>(*rec.value.array);
    return std::vector<double>(d, d + n);
}

}  // namespace TestParams
