#include "host/library/StandIn.hpp"

#include <cstring>

namespace HostStandIn {

namespace {

std::vector<Entry>& Registry()
{
    static std::vector<Entry> entries;
    return entries;
}

std::int32_t RecordCount(API_AddParType** params)
{
    if (params == nullptr)
        return 0;
    return BMGetHandleSize(reinterpret_cast<GSHandle>(params)) / static_cast<GSSize>(sizeof(API_AddParType));
}

}  // namespace

Context::Context(API_AddParType** params, double a, double b, double zzyzx, std::int32_t libIndex)
    : params_(params), a_(a), b_(b), zzyzx_(zzyzx), libIndex_(libIndex)
{
}

const API_AddParType* Context::Find(const char* name) const
{
    const std::int32_t n = RecordCount(params_);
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
    const std::int64_t n = std::int64_t(p->dim1) * p->dim2;
    const std::int64_t have = BMGetHandleSize(p->value.array) / std::int64_t(sizeof(double));
    const double* v = reinterpret_cast<const double*>(*p->value.array);
    return std::vector<double>(v, v + (n < have ? n : have));
}

std::int32_t Context::Dim1(const char* name) const
{
    const API_AddParType* p = Find(name);
    return p ? p->dim1 : 0;
}

std::int32_t Context::Dim2(const char* name) const
{
    const API_AddParType* p = Find(name);
    return p ? p->dim2 : 0;
}

void Register(const GS::UniString& partName, Draw2D draw2D, Draw3D draw3D)
{
    for (Entry& e : Registry())
        if (e.partName.IsEqual(partName, true)) {
            e.draw2D = draw2D;
            e.draw3D = draw3D;
            return;
        }
    Registry().push_back({partName, draw2D, draw3D});
}

void Unregister(const GS::UniString& partName)
{
    auto& r = Registry();
    for (auto it = r.begin(); it != r.end(); ++it)
        if (it->partName.IsEqual(partName, true)) {
            r.erase(it);
            return;
        }
}

const Entry* Find(const GS::UniString& partName)
{
    for (const Entry& e : Registry())
        if (e.partName.IsEqual(partName, true))
            return &e;
    return nullptr;
}

void Clear() { Registry().clear(); }

}  // namespace HostStandIn
