/*
 * Converts parameter blocks between the API's handle of records and the host's own vector of
 * StoredParam. On the way in, the bytes behind each record's array and value-list handles are
 * copied into vectors and the pointers cleared; on the way out, fresh handles are allocated and
 * filled from those vectors. The lookup and number accessors work on the stored form alone.
 */
#include "host/model/ParamBlock.hpp"

#include <cstring>

namespace HostModel {

namespace {

std::vector<char> HandleBytes(GSHandle h)
{
    if (h == nullptr)
        return {};
    const GSSize n = BMGetHandleSize(h);
    if (n <= 0)
        return {};
    return std::vector<char>(*h, *h + n);
}

// Only ever sets ok to false, so the caller must start it as true. Empty bytes still ask for a
// handle of size zero.
GSHandle BytesToHandle(const std::vector<char>& bytes, bool& ok)
{
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(bytes.size()), ALLCLEAR, 0);
    if (h == nullptr) {
        ok = false;
        return nullptr;
    }
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

}  // namespace

bool ParamsFromHandle(API_AddParType** handle, ParamBlock& out)
{
    out.clear();
    if (handle == nullptr)
        return true;
    const GSSize size = BMGetHandleSize(reinterpret_cast<GSHandle>(handle));
    // With records of 100 bytes, a size of 300 gives three parameters and 250 is refused, leaving
    // the block empty.
    if (size < 0 || size % static_cast<GSSize>(sizeof(API_AddParType)) != 0)
        return false;
    const GSSize count = size / static_cast<GSSize>(sizeof(API_AddParType));
    out.reserve(static_cast<std::size_t>(count));
    for (GSSize i = 0; i < count; ++i) {
        const API_AddParType& src = (*handle)[i];
        StoredParam p;
        p.rec = src;
        p.rec.valueDescs = nullptr;
        // The two dimensions decide what is an array, whatever typeMod said; typeMod is then set
        // to agree.
        if (p.IsArray()) {
            p.rec.typeMod = API_ParArray;
            p.arrayBytes = HandleBytes(src.value.array);
            p.rec.value.array = nullptr;
        }
        // The flag keeps an empty value list apart from none, since both leave descBytes empty.
        if (src.valueDescs != nullptr) {
            p.hasDescs = true;
            p.descBytes = HandleBytes(src.valueDescs);
        }
        out.push_back(std::move(p));
    }
    return true;
}

GSErrCode ParamsToHandle(const ParamBlock& block, API_AddParType**& out)
{
    out = nullptr;
    if (block.empty())
        return NoError;
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(block.size() * sizeof(API_AddParType)), ALLCLEAR, 0);
    if (h == nullptr)
        return APIERR_MEMFULL;
    auto** params = reinterpret_cast<API_AddParType**>(h);
    bool ok = true;
    for (std::size_t i = 0; i < block.size() && ok; ++i) {
        API_AddParType& dst = (*params)[i];
        dst = block[i].rec;
        dst.value.array = block[i].IsArray() ? nullptr : dst.value.array;
        dst.valueDescs = nullptr;
        if (block[i].IsArray())
            dst.value.array = BytesToHandle(block[i].arrayBytes, ok);
        if (ok && block[i].hasDescs)
            dst.valueDescs = BytesToHandle(block[i].descBytes, ok);
    }
    // Records not reached are still zero from ALLCLEAR, so the partly built block holds no stray
    // pointers when disposed of.
    if (!ok) {
        HostParams::Dispose(&params);
        return APIERR_MEMFULL;
    }
    out = params;
    return NoError;
}

int FindParam(const ParamBlock& block, const char* name)
{
    // The comparison stops at the field's size, so a name filling it needs no terminator; the
    // first match wins.
    for (std::size_t i = 0; i < block.size(); ++i)
        if (std::strncmp(block[i].rec.name, name, sizeof block[i].rec.name) == 0)
            return static_cast<int>(i);
    return -1;
}

bool SetRealParam(ParamBlock& block, const char* name, double value)
{
    const int i = FindParam(block, name);
    if (i < 0 || block[i].IsArray() || block[i].rec.typeID == APIParT_CString)
        return false;
    block[i].rec.value.real = value;
    return true;
}

bool GetRealParam(const ParamBlock& block, const char* name, double& value)
{
    const int i = FindParam(block, name);
    if (i < 0 || block[i].IsArray() || block[i].rec.typeID == APIParT_CString)
        return false;
    value = block[i].rec.value.real;
    return true;
}

}  // namespace HostModel
