/*
 * Gives drawing code typed access to a part's parameters and keeps a table of drawing functions by
 * part name. A Context searches the parameter handle anew on each call and answers with a fallback
 * or an empty result where name or type does not fit. The table and its counters are process-wide:
 * Register tags an entry with the module set by BeginModule, so that UnregisterModule can remove
 * that module's entries together. The version rises with changes to the table, so a caller can
 * compare it to notice them.
 */
#include "host/library/StandIn.hpp"
#include "host/types/ApiProfileImage.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace HostStandIn {

namespace {

std::vector<Entry>& Registry()
{
    static std::vector<Entry> entries;
    return entries;
}

struct Counters {
    std::uint64_t version = 0;
    std::uint64_t registrations = 0;
    std::uint32_t module = 0;  // the module registering now
};

Counters& C()
{
    static Counters c;
    return c;
}

std::int32_t RecordCount(API_AddParType** params)
{
    if (params == nullptr)
        return 0;
    // The number of records follows from the handle's size in bytes.
    return BMGetHandleSize(reinterpret_cast<GSHandle>(params)) / static_cast<GSSize>(sizeof(API_AddParType));
}

}  // namespace

Context::Context(API_AddParType** params, double a, double b, double zzyzx, std::int32_t libIndex)
    : params_(params), a_(a), b_(b), zzyzx_(zzyzx), libIndex_(libIndex)
{
}

namespace {
ProfileSource gProfileSource = nullptr;
}  // namespace

void SetProfileSource(ProfileSource source) { gProfileSource = source; }

bool Context::Profile(const char* name, std::vector<API_ProfileHatch>& hatches) const
{
    hatches.clear();
    const double index = Number(name, 0.0);
    std::vector<char> bytes;
    // A missing name reads as 0 and fails at index < 1. The upper bound keeps the cast within
    // int32, and a fraction is cut off: 2.7 asks for 2.
    if (gProfileSource == nullptr || !std::isfinite(index) || index < 1 || index > 1e9 ||
        !gProfileSource(static_cast<std::int32_t>(index), bytes))
        return false;
    return ACAPI_ProfileImage_Read(bytes.data(), bytes.size(), hatches);
}

void Context::SetDrawingScale(double denominator)
{
    drawingScale_ = std::isfinite(denominator) && denominator > 0 && denominator <= 1e7 ? denominator
                                                                                       : kDefaultDrawingScale;
}

const API_AddParType* Context::Find(const char* name) const
{
    const std::int32_t n = RecordCount(params_);
    // Comparing up to the full field size also handles a name that fills its field without a
    // terminator. Case counts, and the first match wins. The pointer leads into the handle's
    // block, so it must not be held across a change to the handle.
    for (std::int32_t i = 0; i < n; ++i)
        if (std::strncmp((*params_)[i].name, name, sizeof((*params_)[i].name)) == 0)
            return &(*params_)[i];
    return nullptr;
}

bool Context::Has(const char* name) const { return Find(name) != nullptr; }

double Context::Number(const char* name, double fallback) const
{
    const API_AddParType* p = Find(name);
    if (p == nullptr || p->typeID == APIParT_CString || p->typeMod == API_ParArray)
        return fallback;
    return p->value.real;
}

GS::UniString Context::Text(const char* name) const
{
    const API_AddParType* p = Find(name);
    if (p == nullptr || p->typeID != APIParT_CString || p->typeMod == API_ParArray)
        return {};
    GS::UniChar buf[256];
    std::memcpy(buf, p->value.uStr, sizeof buf);
    // A text that fills all 256 units is cut to 255, so the string built from the buffer cannot
    // run past it.
    buf[255] = 0;
    return GS::UniString(buf);
}

std::vector<double> Context::Numbers(const char* name) const
{
    const API_AddParType* p = Find(name);
    if (p == nullptr || p->typeID == APIParT_CString)
        return {};
    if (p->typeMod != API_ParArray)
        return {p->value.real};
    if (p->value.array == nullptr)
        return {};
    // Widened to 64 bits before multiplying, so two large dimensions do not overflow. The handle's
    // real size then limits the list: 3 × 4 declared with 80 bytes present gives 10 numbers.
    const std::int64_t n = std::int64_t(p->dim1) * p->dim2;
    const std::int64_t have = BMGetHandleSize(p->value.array) / std::int64_t(sizeof(double));
    const double* v = reinterpret_cast<const double*>(*p->value.array);
    return std::vector<double>(v, v + (n < have ? n : have));
}

std::vector<GS::UniString> Context::Texts(const char* name) const
{
    const API_AddParType* p = Find(name);
    if (p == nullptr || p->typeID != APIParT_CString)
        return {};
    if (p->typeMod != API_ParArray)
        return {Text(name)};
    if (p->value.array == nullptr || p->dim1 < 0 || p->dim2 < 0)
        return {};
    // Zero-terminated texts back to back; an unterminated last one ends at
    // the handle's end rather than beyond it.
    const std::int64_t n = std::int64_t(p->dim1) * p->dim2;
    const std::int64_t units = BMGetHandleSize(p->value.array) / std::int64_t(sizeof(GS::UniChar));
    const GS::UniChar* u = reinterpret_cast<const GS::UniChar*>(*p->value.array);
    std::vector<GS::UniString> out;
    std::int64_t at = 0;
    // For "ab" and "c" the units are a b 0 c 0: the first text ends at 2, the next starts at 3 and
    // ends at 4. Two zeros in a row give an empty text, and fewer than n texts come back if the
    // handle runs out first.
    for (std::int64_t k = 0; k < n && at < units; ++k) {
        std::int64_t end = at;
        while (end < units && u[end] != 0)
            ++end;
        out.emplace_back(u + at, static_cast<GS::USize>(end - at));
        at = end + 1;
    }
    return out;
}

std::int32_t Context::Dim1(const char* name) const
{
    const API_AddParType* p = Find(name);
    // An absent name gives 0 as well, so a caller that has to tell the cases apart asks Has.
    return p ? p->dim1 : 0;
}

std::int32_t Context::Dim2(const char* name) const
{
    const API_AddParType* p = Find(name);
    return p ? p->dim2 : 0;
}

void Register(const GS::UniString& partName, Draw2D draw2D, Draw3D draw3D)
{
    ++C().version;
    ++C().registrations;
    // A known name is overwritten in place and passes to the module now registering, so removing
    // its former module later leaves the entry alone.
    for (Entry& e : Registry())
        if (e.partName.IsEqual(partName, true)) {
            e.draw2D = draw2D;
            e.draw3D = draw3D;
            e.module = C().module;
            return;
        }
    Registry().push_back({partName, draw2D, draw3D, C().module});
}

void Unregister(const GS::UniString& partName)
{
    auto& r = Registry();
    for (auto it = r.begin(); it != r.end(); ++it)
        if (it->partName.IsEqual(partName, true)) {
            // The erase invalidates the iterator, so the loop has to end here.
            r.erase(it);
            ++C().version;
            return;
        }
}

const Entry* Find(const GS::UniString& partName)
{
    // The pointer leads into the table's vector, and a later Register, Unregister or Clear may
    // invalidate it.
    for (const Entry& e : Registry())
        if (e.partName.IsEqual(partName, true))
            return &e;
    return nullptr;
}

void Clear()
{
    Registry().clear();
    ++C().version;
}

std::uint64_t Version() { return C().version; }

void BeginModule(std::uint32_t module) { C().module = module; }
// Goes back to 0 and not to a module set earlier, so Begin and End pairs do not nest.
void EndModule() { C().module = 0; }
std::uint64_t RegistrationCount() { return C().registrations; }

void UnregisterModule(std::uint32_t module)
{
    // 0 tags the entries registered outside a Begin and End pair; without this test they would all
    // be removed.
    if (module == 0)
        return;
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(), [&](const Entry& e) { return e.module == module; }), r.end());
    ++C().version;
}

}  // namespace HostStandIn
