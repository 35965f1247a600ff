/*
 * Converts parameter lists between ParamDef, with UTF-8 texts and values in vectors, and a handle
 * of API_AddParType records, with UTF-16 texts in fixed fields. A single value sits inside its
 * record, while an array's values sit in a handle of their own that the record points to. Both
 * directions share one layout for text arrays: the texts back to back, a zero unit after each.
 * Writing trusts its input, whereas reading checks types, dimensions and handle sizes before it
 * uses the values.
 */
#include "host/library/ParamRecords.hpp"

#include <cstring>

#include "host/gsroot/UniString.hpp"

namespace HostLibrary {

namespace {

std::u16string Utf8ToUtf16(const std::string& s)
{
    return GS::UniString(s.c_str(), static_cast<GS::USize>(s.size()), GS::CC_UTF8).ToUTF16();
}

std::string Utf16ToUtf8(const GS::UniChar* units, std::size_t count)
{
    return GS::UniString(units, static_cast<GS::USize>(count)).ToCStr(GS::CC_UTF8);
}

// Copies at most cap - 1 units and a terminator.
void PutUnits(GS::UniChar* dst, std::size_t cap, const std::u16string& s)
{
    // A cap of 128 keeps a text of 127 units whole and cuts one of 128 to 127, leaving room for
    // the zero. The cap must be at least 1.
    const std::size_t n = s.size() < cap ? s.size() : cap - 1;
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = s[i];
    dst[n] = 0;
}

std::size_t BoundedLength(const GS::UniChar* s, std::size_t cap)
{
    std::size_t n = 0;
    while (n < cap && s[n] != 0)
        ++n;
    return n;
}

// Either sign is enough: the array mark with bad dimensions still counts as an array, so that
// HandleToParams refuses it instead of reading a single value.
bool IsArrayRecord(const API_AddParType& r)
{
    return r.typeMod == API_ParArray || (r.dim1 != 0 && r.dim2 != 0);
}

}  // namespace

// The result stays null unless every record was built.
GSErrCode ParamsToHandle(const std::vector<ParamDef>& params, API_AddParType*** out)
{
    *out = nullptr;
    const GSSize size = static_cast<GSSize>(params.size() * sizeof(API_AddParType));
    auto h = reinterpret_cast<API_AddParType**>(BMAllocateHandle(size, ALLCLEAR, 0));
    if (h == nullptr)
        return APIERR_MEMFULL;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const ParamDef& p = params[i];
        API_AddParType& r = (*h)[i];
        r.typeID = static_cast<API_AddParID>(p.type);
        r.index = static_cast<std::int16_t>(i);
        r.flags = p.flags;
        // Names are ASCII by construction, so the application encoding holds them unchanged.
        CHTruncate(GS::UniString(p.name.c_str(), GS::CC_UTF8).ToCStr().c_str(), r.name, sizeof r.name);
        PutUnits(r.uDescname, 128, Utf8ToUtf16(p.description));
        if (p.dim1 == 0) {
            if (p.type == APIParT_CString)
                PutUnits(r.value.uStr, 256, p.texts.empty() ? std::u16string() : Utf8ToUtf16(p.texts[0]));
            else
                r.value.real = p.numbers.empty() ? 0.0 : p.numbers[0];
            continue;
        }
        r.typeMod = API_ParArray;
        r.dim1 = p.dim1;
        r.dim2 = p.dim2;
        // Sized by the values p holds, not by dim1 × dim2: with fewer values than that,
        // HandleToParams refuses the record.
        GSHandle values = nullptr;
        if (p.type == APIParT_CString) {
            std::u16string all;
            // "AB" and "C" become A B 0 C 0, five units; an empty text is a lone zero.
            for (const std::string& t : p.texts) {
                all += Utf8ToUtf16(t);
                all += char16_t(0);
            }
            values = BMAllocateHandle(static_cast<GSSize>(all.size() * sizeof(GS::UniChar)), ALLCLEAR, 0);
            if (values != nullptr && !all.empty())
                std::memcpy(*values, all.data(), all.size() * sizeof(GS::UniChar));
        } else {
            values = BMAllocateHandle(static_cast<GSSize>(p.numbers.size() * sizeof(double)), ALLCLEAR, 0);
            if (values != nullptr && !p.numbers.empty())
                std::memcpy(*values, p.numbers.data(), p.numbers.size() * sizeof(double));
        }
        if (values == nullptr) {
            HostParams::Dispose(&h);
            return APIERR_MEMFULL;
        }
        (*h)[i].value.array = values;
    }
    *out = h;
    return NoError;
}

// A null handle reads as an empty list. When a record is refused, out still holds those before it,
// so go by the return code.
GSErrCode HandleToParams(API_AddParType** handle, std::vector<ParamDef>& out)
{
    out.clear();
    if (handle == nullptr)
        return NoError;
    const GSSize size = BMGetHandleSize(reinterpret_cast<GSHandle>(handle));
    if (size % static_cast<GSSize>(sizeof(API_AddParType)) != 0)
        return APIERR_BADPARS;
    const GSSize count = size / static_cast<GSSize>(sizeof(API_AddParType));
    for (GSSize i = 0; i < count; ++i) {
        const API_AddParType& r = (*handle)[i];
        ParamDef p;
        // The type decides which member of the value is read, so an unknown one is refused first.
        if (ParamTypeName(r.typeID) == nullptr)
            return APIERR_BADPARS;
        p.type = r.typeID;
        p.flags = r.flags;
        // One byte longer than the field, so a name that fills it still ends in a zero.
        char name[sizeof r.name + 1] = {};
        std::memcpy(name, r.name, sizeof r.name);
        p.name = GS::UniString(name).ToCStr(GS::CC_UTF8);
        p.description = Utf16ToUtf8(r.uDescname, BoundedLength(r.uDescname, 127));
        if (!IsArrayRecord(r)) {
            if (p.type == APIParT_CString)
                p.texts.push_back(Utf16ToUtf8(r.value.uStr, BoundedLength(r.value.uStr, 255)));
            else
                p.numbers.push_back(r.value.real);
        } else {
            if (r.dim1 < 1 || r.dim2 < 1 || r.value.array == nullptr)
                return APIERR_BADPARS;
            // Multiplied in 64 bits, so that large dimensions do not overflow before the size
            // checks.
            const std::int64_t n = std::int64_t(r.dim1) * r.dim2;
            const std::int64_t bytes = BMGetHandleSize(r.value.array);
            p.dim1 = r.dim1;
            p.dim2 = r.dim2;
            if (p.type == APIParT_CString) {
                const GS::UniChar* u = reinterpret_cast<const GS::UniChar*>(*r.value.array);
                std::size_t units = static_cast<std::size_t>(bytes / 2), at = 0;
                for (std::int64_t k = 0; k < n; ++k) {
                    // The test of at comes first because units - at would wrap around once at has
                    // passed the end.
                    const std::size_t len = at < units ? BoundedLength(u + at, units - at) : 0;
                    // No zero was found inside the handle. In A B 0 C 0 a third text would start
                    // at 5, equal to units, and is refused.
                    if (at + len >= units)
                        return APIERR_BADPARS;  // the texts run past the handle
                    p.texts.push_back(Utf16ToUtf8(u + at, len < 255 ? len : 255));
                    // Moves on by the full length even where the text was cut to 255 units, so the
                    // next one starts after its zero.
                    at += len + 1;
                }
            } else {
                // A 2 × 3 array needs 48 bytes; a larger handle is accepted and the rest ignored.
                if (n * std::int64_t(sizeof(double)) > bytes)
                    return APIERR_BADPARS;
                const double* v = reinterpret_cast<const double*>(*r.value.array);
                p.numbers.assign(v, v + n);
            }
        }
        out.push_back(std::move(p));
    }
    return NoError;
}

}  // namespace HostLibrary
