// The only translation unit of the host that includes the JSON library: the
// project file is read and written here and nowhere else.
#include "host/model/ProjectFile.hpp"

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <type_traits>
#include <unistd.h>

#include "host/gsroot/Guid.hpp"
#include "host/io/FileSystem.hpp"
#include "host/library/Library.hpp"
#include "host/model/ElementTypes.hpp"

namespace HostModel {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr const char* kFormatName = "lantova-project";
constexpr int kMaxDepth = 64;

long gFailAfter = -1;

// A refusal while reading: the path inside the document and the reason.
struct Refusal {
    std::string where;
    std::string reason;
};

[[noreturn]] void Refuse(const std::string& where, const std::string& reason) { throw Refusal{where, reason}; }

// ---------------------------------------------------------------------------
// Base64 (standard alphabet, padded; decoding is strict)

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(const void* data, std::size_t n)
{
    const auto* p = static_cast<const unsigned char*>(data);
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    for (std::size_t i = 0; i < n; i += 3) {
        const unsigned v = (p[i] << 16) | ((i + 1 < n ? p[i + 1] : 0) << 8) | (i + 2 < n ? p[i + 2] : 0);
        out.push_back(kB64[(v >> 18) & 63]);
        out.push_back(kB64[(v >> 12) & 63]);
        out.push_back(i + 1 < n ? kB64[(v >> 6) & 63] : '=');
        out.push_back(i + 2 < n ? kB64[v & 63] : '=');
    }
    return out;
}

std::vector<char> FromBase64(const std::string& s, const std::string& where)
{
    if (s.size() % 4 != 0)
        Refuse(where, "base64 text of a length that is not a multiple of 4");
    auto value = [&](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<char> out;
    out.reserve(s.size() / 4 * 3);
    for (std::size_t i = 0; i < s.size(); i += 4) {
        const bool last = i + 4 == s.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s[i + k];
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad > 0 || (v[k] = value(c)) < 0)
                Refuse(where, "not base64");
        }
        const unsigned w = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>(w >> 16));
        if (pad < 2)
            out.push_back(static_cast<char>((w >> 8) & 0xFF));
        if (pad < 1)
            out.push_back(static_cast<char>(w & 0xFF));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Text: UTF-16 is written as UTF-8 when it converts exactly, else as
// {"utf16": base64}; byte text likewise with {"bytes": base64}.

bool ValidUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = s[i];
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0 || i + n >= s.size() + (n == 0 ? 1 : 0) || (n > 0 && i + n > s.size() - 1))
            return false;
        unsigned cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            const unsigned char d = s[i + k];
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

bool Utf16ToUtf8(const std::u16string& u, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < u.size(); ++i) {
        unsigned cp = u[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= u.size() || u[i + 1] < 0xDC00 || u[i + 1] > 0xDFFF)
                return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

std::u16string Utf8ToUtf16(const std::string& s)
{
    // Only called on text nlohmann has checked as UTF-8.
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
        unsigned cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

Json U16ToJson(const std::u16string& u)
{
    std::string s;
    if (Utf16ToUtf8(u, s))
        return s;
    return Json{{"utf16", ToBase64(u.data(), u.size() * 2)}};
}

std::u16string U16FromJson(const Json& j, const std::string& where)
{
    if (j.is_string())
        return Utf8ToUtf16(j.get<std::string>());
    if (j.is_object() && j.size() == 1 && j.contains("utf16") && j["utf16"].is_string()) {
        const std::vector<char> b = FromBase64(j["utf16"].get<std::string>(), where);
        if (b.size() % 2 != 0)
            Refuse(where, "UTF-16 text of an odd byte count");
        std::u16string u(b.size() / 2, u'\0');
        std::memcpy(u.data(), b.data(), b.size());
        return u;
    }
    Refuse(where, "expected a text");
}

Json BytesTextToJson(const std::string& s)
{
    if (ValidUtf8(s))
        return s;
    return Json{{"bytes", ToBase64(s.data(), s.size())}};
}

std::string BytesTextFromJson(const Json& j, const std::string& where)
{
    if (j.is_string())
        return j.get<std::string>();
    if (j.is_object() && j.size() == 1 && j.contains("bytes") && j["bytes"].is_string()) {
        const std::vector<char> b = FromBase64(j["bytes"].get<std::string>(), where);
        return std::string(b.begin(), b.end());
    }
    Refuse(where, "expected a text");
}

// ---------------------------------------------------------------------------
// Numbers

Json Real(double v)
{
    if (std::isfinite(v))
        return v;
    return std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf";
}

double RealFrom(const Json& j, const std::string& where)
{
    if (j.is_number())
        return j.get<double>();
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s == "nan") return std::nan("");
        if (s == "inf") return HUGE_VAL;
        if (s == "-inf") return -HUGE_VAL;
    }
    Refuse(where, "expected a number");
}

long long IntFrom(const Json& j, const std::string& where, long long min, long long max)
{
    if (!j.is_number_integer())
        Refuse(where, "expected a whole number");
    long long v;
    if (j.is_number_unsigned()) {
        const auto u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(max))
            Refuse(where, "number out of range");
        v = static_cast<long long>(u);
    } else {
        v = j.get<long long>();
    }
    if (v < min || v > max)
        Refuse(where, "number out of range");
    return v;
}

unsigned long long UIntFrom(const Json& j, const std::string& where)
{
    if (!j.is_number_unsigned())
        Refuse(where, "expected a non-negative whole number");
    return j.get<unsigned long long>();
}

bool BoolFrom(const Json& j, const std::string& where)
{
    if (!j.is_boolean())
        Refuse(where, "expected true or false");
    return j.get<bool>();
}

const std::string& StringFrom(const Json& j, const std::string& where)
{
    if (!j.is_string())
        Refuse(where, "expected a text");
    return j.get_ref<const std::string&>();
}

const Json& Member(const Json& obj, const char* key, const std::string& where)
{
    if (!obj.is_object())
        Refuse(where, "expected an object");
    auto it = obj.find(key);
    if (it == obj.end())
        Refuse(where, std::string("missing \"") + key + "\"");
    return *it;
}

const Json& ArrayAt(const Json& obj, const char* key, const std::string& where)
{
    const Json& a = Member(obj, key, where);
    if (!a.is_array())
        Refuse(where + "." + key, "expected a list");
    return a;
}

// Refuses members the reader does not know, so that a misspelt or foreign
// field is never silently dropped.
void OnlyKeys(const Json& obj, std::initializer_list<const char*> keys, const std::string& where)
{
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (const char* k : keys)
            known = known || it.key() == k;
        if (!known)
            Refuse(where, "unknown field \"" + it.key() + "\"");
    }
}

std::string GuidText(const API_Guid& g)
{
    char buf[37];
    ToGS(g).ConvertToString(buf);
    return buf;
}

API_Guid GuidFrom(const Json& j, const std::string& where)
{
    const std::string& s = StringFrom(j, where);
    GS::Guid g;
    if (s.size() != 36 || !g.ConvertFromString(s.c_str()))
        Refuse(where, "not a GUID");
    return ToAPI(g);
}

// ---------------------------------------------------------------------------
// Records by named fields. Every field of a table is written by name when its
// bytes can be written exactly; the bytes no written field covers go into
// "raw" (base64 of the whole record with the written fields cleared) only when
// any of them is not zero.

enum class Kind { I8, U8, Bool, I16, U16, I32, U32, I64, U64, F64, Guid, Coord, Coord3D, U16Text, CText, Bytes };

struct Field {
    const char* name;
    std::size_t offset;
    std::size_t size;
    Kind kind;
};

template <typename T>
constexpr Kind KindOf()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) return Kind::Bool;
    else if constexpr (std::is_same_v<U, API_Guid>) return Kind::Guid;
    else if constexpr (std::is_same_v<U, API_Coord>) return Kind::Coord;
    else if constexpr (std::is_same_v<U, API_Coord3D>) return Kind::Coord3D;
    else if constexpr (std::is_same_v<U, double>) return Kind::F64;
    else if constexpr (std::is_array_v<U>) {
        using E = std::remove_extent_t<U>;
        if constexpr (std::is_same_v<E, GS::UniChar> || std::is_same_v<E, char16_t>) return Kind::U16Text;
        else if constexpr (std::is_same_v<E, char>) return Kind::CText;
        else return Kind::Bytes;
    } else if constexpr (std::is_enum_v<U>) {
        return sizeof(U) == 4 ? Kind::I32 : Kind::Bytes;
    } else if constexpr (std::is_integral_v<U>) {
        if constexpr (sizeof(U) == 1) return std::is_signed_v<U> ? Kind::I8 : Kind::U8;
        else if constexpr (sizeof(U) == 2) return std::is_signed_v<U> ? Kind::I16 : Kind::U16;
        else if constexpr (sizeof(U) == 4) return std::is_signed_v<U> ? Kind::I32 : Kind::U32;
        else return std::is_signed_v<U> ? Kind::I64 : Kind::U64;
    } else {
        return Kind::Bytes;
    }
}

#define LP_FIELD(Rec, path) \
    Field { #path, offsetof(Rec, path), sizeof(std::declval<Rec&>().path), KindOf<decltype(std::declval<Rec&>().path)>() }

template <typename T>
T Load(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool AllZero(const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// The field's value, or null when its bytes cannot be written exactly by name.
std::optional<Json> FieldToJson(const char* p, const Field& f)
{
    switch (f.kind) {
    case Kind::I8: return Json(Load<std::int8_t>(p));
    case Kind::U8: return Json(Load<std::uint8_t>(p));
    case Kind::Bool: {
        const auto b = Load<std::uint8_t>(p);
        if (b > 1)
            return std::nullopt;
        return Json(b == 1);
    }
    case Kind::I16: return Json(Load<std::int16_t>(p));
    case Kind::U16: return Json(Load<std::uint16_t>(p));
    case Kind::I32: return Json(Load<std::int32_t>(p));
    case Kind::U32: return Json(Load<std::uint32_t>(p));
    case Kind::I64: return Json(Load<std::int64_t>(p));
    case Kind::U64: return Json(Load<std::uint64_t>(p));
    case Kind::F64: {
        const double v = Load<double>(p);
        if (!std::isfinite(v))
            return std::nullopt;
        return Json(v);
    }
    case Kind::Guid: return Json(GuidText(Load<API_Guid>(p)));
    case Kind::Coord: {
        const auto c = Load<API_Coord>(p);
        if (!std::isfinite(c.x) || !std::isfinite(c.y))
            return std::nullopt;
        return Json::array({c.x, c.y});
    }
    case Kind::Coord3D: {
        const auto c = Load<API_Coord3D>(p);
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
            return std::nullopt;
        return Json::array({c.x, c.y, c.z});
    }
    case Kind::U16Text: {
        const std::size_t n = f.size / 2;
        std::u16string u(n, u'\0');
        std::memcpy(u.data(), p, f.size);
        const std::size_t len = u.find(u'\0');
        if (len == std::u16string::npos)
            return std::nullopt;
        for (std::size_t i = len; i < n; ++i)
            if (u[i] != 0)
                return std::nullopt;
        std::string s;
        if (!Utf16ToUtf8(u.substr(0, len), s))
            return std::nullopt;
        return Json(s);
    }
    case Kind::CText: {
        const std::size_t len = strnlen(p, f.size);
        if (len == f.size || !AllZero(p + len, f.size - len))
            return std::nullopt;
        const std::string s(p, len);
        if (!ValidUtf8(s))
            return std::nullopt;
        return Json(s);
    }
    case Kind::Bytes: return Json(ToBase64(p, f.size));
    }
    return std::nullopt;
}

template <typename T>
void StoreInt(char* p, const Json& j, const std::string& where)
{
    const T v = static_cast<T>(IntFrom(j, where, static_cast<long long>(std::numeric_limits<T>::min()),
                                       static_cast<long long>(std::numeric_limits<T>::max())));
    std::memcpy(p, &v, sizeof v);
}

void FieldFromJson(char* p, const Field& f, const Json& j, const std::string& where)
{
    switch (f.kind) {
    case Kind::I8: StoreInt<std::int8_t>(p, j, where); return;
    case Kind::U8: StoreInt<std::uint8_t>(p, j, where); return;
    case Kind::Bool: *p = BoolFrom(j, where) ? 1 : 0; return;
    case Kind::I16: StoreInt<std::int16_t>(p, j, where); return;
    case Kind::U16: StoreInt<std::uint16_t>(p, j, where); return;
    case Kind::I32: StoreInt<std::int32_t>(p, j, where); return;
    case Kind::U32: StoreInt<std::uint32_t>(p, j, where); return;
    case Kind::I64: StoreInt<std::int64_t>(p, j, where); return;
    case Kind::U64: {
        const std::uint64_t v = UIntFrom(j, where);
        std::memcpy(p, &v, sizeof v);
        return;
    }
    case Kind::F64: {
        const double v = RealFrom(j, where);
        std::memcpy(p, &v, sizeof v);
        return;
    }
    case Kind::Guid: {
        const API_Guid g = GuidFrom(j, where);
        std::memcpy(p, &g, sizeof g);
        return;
    }
    case Kind::Coord:
    case Kind::Coord3D: {
        const std::size_t n = f.kind == Kind::Coord ? 2 : 3;
        if (!j.is_array() || j.size() != n)
            Refuse(where, "expected " + std::to_string(n) + " coordinates");
        for (std::size_t i = 0; i < n; ++i) {
            const double v = RealFrom(j[i], where);
            std::memcpy(p + i * 8, &v, 8);
        }
        return;
    }
    case Kind::U16Text: {
        const std::u16string u = Utf8ToUtf16(StringFrom(j, where));
        if ((u.size() + 1) * 2 > f.size)
            Refuse(where, "text too long for its field");
        std::memcpy(p, u.data(), u.size() * 2);
        return;
    }
    case Kind::CText: {
        const std::string& s = StringFrom(j, where);
        if (s.size() + 1 > f.size)
            Refuse(where, "text too long for its field");
        std::memcpy(p, s.data(), s.size());
        return;
    }
    case Kind::Bytes: {
        const std::vector<char> b = FromBase64(StringFrom(j, where), where);
        if (b.size() != f.size)
            Refuse(where, "expected " + std::to_string(f.size) + " bytes");
        std::memcpy(p, b.data(), b.size());
        return;
    }
    }
}

// Writes the fields of `rec` (size n) into `out` by name, plus "raw".
void RecordToJson(const void* rec, std::size_t n, const std::vector<Field>& fields, Json& out)
{
    const char* p = static_cast<const char*>(rec);
    std::vector<char> rest(p, p + n);
    for (const Field& f : fields) {
        std::optional<Json> v = FieldToJson(p + f.offset, f);
        if (!v)
            continue;
        out[f.name] = std::move(*v);
        std::memset(rest.data() + f.offset, 0, f.size);
    }
    if (!AllZero(rest.data(), n))
        out["raw"] = ToBase64(rest.data(), n);
}

// Reads a record written by RecordToJson; `extra` names members the caller
// reads itself. Unknown members are refused.
void RecordFromJson(void* rec, std::size_t n, const std::vector<Field>& fields, const Json& in,
                    const std::string& where, std::initializer_list<const char*> extra = {})
{
    if (!in.is_object())
        Refuse(where, "expected an object");
    char* p = static_cast<char*>(rec);
    std::memset(p, 0, n);
    if (auto it = in.find("raw"); it != in.end()) {
        const std::vector<char> b = FromBase64(StringFrom(*it, where + ".raw"), where + ".raw");
        if (b.size() != n)
            Refuse(where + ".raw", "expected " + std::to_string(n) + " bytes");
        std::memcpy(p, b.data(), n);
    }
    for (auto it = in.begin(); it != in.end(); ++it) {
        const std::string& key = it.key();
        if (key == "raw")
            continue;
        const Field* f = nullptr;
        for (const Field& c : fields)
            if (key == c.name)
                f = &c;
        if (f == nullptr) {
            bool known = false;
            for (const char* e : extra)
                known = known || key == e;
            if (!known)
                Refuse(where, "unknown field \"" + key + "\"");
            continue;
        }
        FieldFromJson(p + f->offset, *f, *it, where + "." + key);
    }
}

// ---------------------------------------------------------------------------
// Field tables

const std::vector<Field>& HeaderFields()
{
    static const std::vector<Field> f = {
        LP_FIELD(API_Element, header.typeID),  LP_FIELD(API_Element, header.variationID),
        LP_FIELD(API_Element, header.guid),    LP_FIELD(API_Element, header.modiStamp),
        LP_FIELD(API_Element, header.groupGuid), LP_FIELD(API_Element, header.layer),
        LP_FIELD(API_Element, header.floorInd),
    };
    return f;
}

#define LP_POLY(part) LP_FIELD(API_Element, part.poly.nCoords), LP_FIELD(API_Element, part.poly.nSubPolys), \
                      LP_FIELD(API_Element, part.poly.nArcs)

const std::vector<Field>& PartFields(API_ElemTypeID type)
{
    using E = API_Element;
    static const std::vector<Field> none;
    static const std::vector<Field> hotspot = {LP_FIELD(E, hotspot.pen), LP_FIELD(E, hotspot.pos),
                                               LP_FIELD(E, hotspot.height)};
    static const std::vector<Field> line = {LP_FIELD(E, line.pen), LP_FIELD(E, line.ltypeInd),
                                            LP_FIELD(E, line.begC), LP_FIELD(E, line.endC)};
    static const std::vector<Field> polyLine = {LP_FIELD(E, polyLine.pen), LP_FIELD(E, polyLine.ltypeInd),
                                                LP_POLY(polyLine)};
    static const std::vector<Field> arc = {LP_FIELD(E, arc.pen),    LP_FIELD(E, arc.ltypeInd),  LP_FIELD(E, arc.origC),
                                           LP_FIELD(E, arc.r),      LP_FIELD(E, arc.ratio),     LP_FIELD(E, arc.angle),
                                           LP_FIELD(E, arc.begAng), LP_FIELD(E, arc.endAng),    LP_FIELD(E, arc.whole),
                                           LP_FIELD(E, arc.reflected)};
    static const std::vector<Field> spline = {LP_FIELD(E, spline.pen), LP_FIELD(E, spline.ltypeInd),
                                              LP_FIELD(E, spline.closed), LP_FIELD(E, spline.autoSmooth)};
    static const std::vector<Field> text = {LP_FIELD(E, text.pen),  LP_FIELD(E, text.font),
                                            LP_FIELD(E, text.size), LP_FIELD(E, text.angle),
                                            LP_FIELD(E, text.loc),  LP_FIELD(E, text.nLine),
                                            LP_FIELD(E, text.nonBreaking)};
    static const std::vector<Field> hatch = {LP_FIELD(E, hatch.contPen),   LP_FIELD(E, hatch.fillPen),
                                             LP_FIELD(E, hatch.fillBGPen), LP_FIELD(E, hatch.fillInd),
                                             LP_FIELD(E, hatch.contLtype), LP_FIELD(E, hatch.setting1),
                                             LP_FIELD(E, hatch.setting2),  LP_POLY(hatch)};
    static const std::vector<Field> slab = {LP_FIELD(E, slab.pen),    LP_FIELD(E, slab.sectPen),
                                            LP_FIELD(E, slab.topMat), LP_FIELD(E, slab.sideMat),
                                            LP_FIELD(E, slab.botMat), LP_FIELD(E, slab.level),
                                            LP_FIELD(E, slab.thickness), LP_POLY(slab)};
    static const std::vector<Field> mesh = {
        LP_FIELD(E, mesh.contPen),        LP_FIELD(E, mesh.levelPen),          LP_FIELD(E, mesh.ltypeInd),
        LP_FIELD(E, mesh.cutFillPen),     LP_FIELD(E, mesh.cutFillBGPen),      LP_FIELD(E, mesh.overrideCutFillPen),
        LP_FIELD(E, mesh.overrideCutFillBGPen), LP_FIELD(E, mesh.cutContPen),  LP_FIELD(E, mesh.topMat),
        LP_FIELD(E, mesh.sideMat),        LP_FIELD(E, mesh.botMat),            LP_FIELD(E, mesh.overrideTopMat),
        LP_FIELD(E, mesh.overrideSideMat), LP_FIELD(E, mesh.overrideBotMat),   LP_FIELD(E, mesh.buildingMat),
        LP_FIELD(E, mesh.fillInd),        LP_FIELD(E, mesh.display1),          LP_FIELD(E, mesh.display2),
        LP_FIELD(E, mesh.flags),          LP_FIELD(E, mesh.levelLineDisplay),  LP_FIELD(E, mesh.skirtMat),
        LP_FIELD(E, mesh.level),          LP_FIELD(E, mesh.skirtLevel),        LP_POLY(mesh),
        LP_FIELD(E, mesh.levelLines.nCoords), LP_FIELD(E, mesh.levelLines.nSubLines)};
    static const std::vector<Field> object = {
        LP_FIELD(E, object.libInd),     LP_FIELD(E, object.pos),          LP_FIELD(E, object.angle),
        LP_FIELD(E, object.level),      LP_FIELD(E, object.xRatio),       LP_FIELD(E, object.yRatio),
        LP_FIELD(E, object.stored1),    LP_FIELD(E, object.stored2),      LP_FIELD(E, object.pen),
        LP_FIELD(E, object.ltypeInd),   LP_FIELD(E, object.mat),          LP_FIELD(E, object.useObjMat),
        LP_FIELD(E, object.useObjPens), LP_FIELD(E, object.useObjLtypes), LP_FIELD(E, object.useObjMaterials),
        LP_FIELD(E, object.reflected),  LP_FIELD(E, object.useObjSectAttrs), LP_FIELD(E, object.options),
        LP_FIELD(E, object.switch1),    LP_FIELD(E, object.setting1),     LP_FIELD(E, object.scale1),
        LP_FIELD(E, object.scale2)};
    static const std::vector<Field> window = {LP_FIELD(E, window.libInd), LP_FIELD(E, window.owner),
                                              LP_FIELD(E, window.pos)};
    static const std::vector<Field> zone = {LP_FIELD(E, zone.libInd), LP_POLY(zone)};
    static const std::vector<Field> polyElem = {LP_POLY(wall)};
    static const std::vector<Field> marker = {LP_FIELD(E, cutPlane.databaseId), LP_POLY(cutPlane)};
    static const std::vector<Field> sectElem = {LP_FIELD(E, sectElem.parentGuid), LP_FIELD(E, sectElem.parentType)};
    static const std::vector<Field> camera = {
        LP_FIELD(E, camera.pos),      LP_FIELD(E, camera.cameraZ),  LP_FIELD(E, camera.target),
        LP_FIELD(E, camera.targetZ),  LP_FIELD(E, camera.distance), LP_FIELD(E, camera.stored0),
        LP_FIELD(E, camera.prevCam),  LP_FIELD(E, camera.nextCam),  LP_FIELD(E, camera.camSetGuid),
        LP_FIELD(E, camera.stored1),  LP_FIELD(E, camera.stored2),  LP_FIELD(E, camera.stored3)};
    static const std::vector<Field> camSet = {LP_FIELD(E, camSet.name), LP_FIELD(E, camSet.stored0),
                                              LP_FIELD(E, camSet.stored1), LP_FIELD(E, camSet.stored2),
                                              LP_FIELD(E, camSet.stored3)};
    switch (type) {
    case API_ElemType_Hotspot: return hotspot;
    case API_ElemType_Line: return line;
    case API_ElemType_PolyLine: return polyLine;
    case API_ElemType_Arc:
    case API_ElemType_Circle: return arc;
    case API_ElemType_Spline: return spline;
    case API_ElemType_Text: return text;
    case API_ElemType_Hatch: return hatch;
    case API_ElemType_Slab: return slab;
    case API_ElemType_Mesh: return mesh;
    case API_ElemType_Object:
    case API_ElemType_Lamp: return object;
    case API_ElemType_Window:
    case API_ElemType_Door: return window;
    case API_ElemType_Zone: return zone;
    case API_ElemType_Wall:
    case API_ElemType_Roof:
    case API_ElemType_Drawing:
    case API_ElemType_Detail:
    case API_ElemType_Worksheet: return polyElem;
    case API_ElemType_CutPlane:
    case API_ElemType_Elevation:
    case API_ElemType_InteriorElevation: return marker;
    case API_ElemType_SectElem: return sectElem;
    case API_ElemType_Camera: return camera;
    case API_ElemType_CamSet: return camSet;
    default: return none;
    }
}

std::vector<Field> ElementFields(API_ElemTypeID type)
{
    std::vector<Field> f = HeaderFields();
    const std::vector<Field>& part = PartFields(type);
    f.insert(f.end(), part.begin(), part.end());
    // header.hasMemo is the host's answer on reading, never stored.
    return f;
}

const std::vector<Field>& AttributeFields(API_AttrTypeID type)
{
    using A = API_Attribute;
#define LP_AHEAD LP_FIELD(A, header.flags), LP_FIELD(A, header.name)
    static const std::vector<Field> pen = {LP_AHEAD, LP_FIELD(A, pen.rgb.f_red), LP_FIELD(A, pen.rgb.f_green),
                                           LP_FIELD(A, pen.rgb.f_blue), LP_FIELD(A, pen.width)};
    static const std::vector<Field> layer = {LP_AHEAD, LP_FIELD(A, layer.value)};
    static const std::vector<Field> ltype = {LP_AHEAD, LP_FIELD(A, linetype.defineScale), LP_FIELD(A, linetype.period),
                                             LP_FIELD(A, linetype.height), LP_FIELD(A, linetype.type),
                                             LP_FIELD(A, linetype.nItems)};
    static const std::vector<Field> fill = {LP_AHEAD, LP_FIELD(A, filltype.kind), LP_FIELD(A, filltype.bitPat),
                                            LP_FIELD(A, filltype.hatchAngle), LP_FIELD(A, filltype.hatchSpacing)};
    static const std::vector<Field> material = {LP_AHEAD, LP_FIELD(A, material.surfaceRGB.f_red),
                                                LP_FIELD(A, material.surfaceRGB.f_green),
                                                LP_FIELD(A, material.surfaceRGB.f_blue), LP_FIELD(A, material.fillInd)};
    static const std::vector<Field> font = {LP_AHEAD, LP_FIELD(A, font.kind)};
    static const std::vector<Field> bmat = {LP_AHEAD, LP_FIELD(A, buildingMaterial.cutFill),
                                            LP_FIELD(A, buildingMaterial.cutMaterial)};
    static const std::vector<Field> other = {LP_AHEAD};
#undef LP_AHEAD
    switch (type) {
    case API_AttrType_Pen: return pen;
    case API_AttrType_Layer: return layer;
    case API_AttrType_Linetype: return ltype;
    case API_AttrType_Filltype: return fill;
    case API_AttrType_Material: return material;
    case API_AttrType_Font: return font;
    case API_AttrType_BuildingMaterial: return bmat;
    default: return other;
    }
}

const std::vector<Field>& ParamFields(bool text, bool array)
{
    using P = API_AddParType;
#define LP_PHEAD LP_FIELD(P, typeID), LP_FIELD(P, typeMod), LP_FIELD(P, index), LP_FIELD(P, flags), \
                 LP_FIELD(P, name), LP_FIELD(P, uDescname), LP_FIELD(P, dim1), LP_FIELD(P, dim2)
    static const std::vector<Field> real = {LP_PHEAD, LP_FIELD(P, value.real)};
    static const std::vector<Field> str = {LP_PHEAD, LP_FIELD(P, value.uStr)};
    static const std::vector<Field> arr = {LP_PHEAD};
#undef LP_PHEAD
    return array ? arr : text ? str : real;
}

// ---------------------------------------------------------------------------
// Arrays of small structures, each entry a list of its fields

template <typename T, typename F>
Json List(const std::vector<T>& v, F f)
{
    Json a = Json::array();
    for (const T& x : v)
        a.push_back(f(x));
    return a;
}

std::vector<double> Reals(const Json& j, std::size_t n, const std::string& where)
{
    if (!j.is_array() || j.size() != n)
        Refuse(where, "expected a list of " + std::to_string(n) + " numbers");
    std::vector<double> r(n);
    for (std::size_t i = 0; i < n; ++i)
        r[i] = RealFrom(j[i], where);
    return r;
}

template <typename T, typename F>
void ListFrom(const Json& parent, const char* key, std::vector<T>& out, const std::string& where, F f)
{
    out.clear();
    auto it = parent.find(key);
    if (it == parent.end())
        return;
    const std::string w = where + "." + key;
    if (!it->is_array())
        Refuse(w, "expected a list");
    out.reserve(it->size());
    for (std::size_t i = 0; i < it->size(); ++i)
        out.push_back(f((*it)[i], w + "[" + std::to_string(i) + "]"));
}

template <typename T>
Json IntList(const std::vector<T>& v)
{
    return List(v, [](T x) { return Json(x); });
}

template <typename T>
void IntListFrom(const Json& parent, const char* key, std::vector<T>& out, const std::string& where)
{
    ListFrom(parent, key, out, where, [](const Json& j, const std::string& w) {
        return static_cast<T>(IntFrom(j, w, static_cast<long long>(std::numeric_limits<T>::min()),
                                      static_cast<long long>(std::numeric_limits<T>::max())));
    });
}

// ---------------------------------------------------------------------------
// Memos

Json ParamsToJson(const ParamBlock& block)
{
    Json a = Json::array();
    for (const StoredParam& sp : block) {
        Json p = Json::object();
        API_AddParType rec = sp.rec;
        // value.array and valueDescs are null in the host's copy; pointers are never written.
        rec.valueDescs = nullptr;
        if (sp.IsArray())
            rec.value.array = nullptr;
        RecordToJson(&rec, sizeof rec, ParamFields(rec.typeID == APIParT_CString, sp.IsArray()), p);
        if (sp.IsArray())
            p["array"] = ToBase64(sp.arrayBytes.data(), sp.arrayBytes.size());
        if (sp.hasDescs)
            p["descs"] = ToBase64(sp.descBytes.data(), sp.descBytes.size());
        a.push_back(std::move(p));
    }
    return a;
}

ParamBlock ParamsFromJson(const Json& a, const std::string& where)
{
    if (!a.is_array())
        Refuse(where, "expected a list");
    ParamBlock block;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string w = where + "[" + std::to_string(i) + "]";
        const Json& p = a[i];
        if (!p.is_object())
            Refuse(w, "expected an object");
        const bool isArray = p.contains("array");
        const bool isText = p.contains("typeID") && p["typeID"].is_number_integer() &&
                            p["typeID"].get<long long>() == APIParT_CString;
        StoredParam sp;
        RecordFromJson(&sp.rec, sizeof sp.rec, ParamFields(isText, isArray), p, w, {"array", "descs"});
        if (sp.IsArray() != isArray)
            Refuse(w, "array data does not match the dimensions");
        if (isArray)
            sp.arrayBytes = FromBase64(StringFrom(p["array"], w + ".array"), w + ".array");
        if (p.contains("descs")) {
            sp.hasDescs = true;
            sp.descBytes = FromBase64(StringFrom(p["descs"], w + ".descs"), w + ".descs");
        }
        sp.rec.valueDescs = nullptr;
        if (isArray)
            sp.rec.value.array = nullptr;
        block.push_back(std::move(sp));
    }
    return block;
}

Json MemoToJson(const MemoData& m)
{
    Json j = Json::object();
    auto coord = [](const API_Coord& c) { return Json::array({Real(c.x), Real(c.y)}); };
    if (!m.coords.empty()) j["coords"] = List(m.coords, coord);
    if (!m.pends.empty()) j["pends"] = IntList(m.pends);
    if (!m.parcs.empty())
        j["parcs"] = List(m.parcs, [](const API_PolyArc& a) { return Json::array({a.begIndex, a.endIndex, Real(a.arcAngle)}); });
    if (!m.vertexIDs.empty()) j["vertexIDs"] = IntList(m.vertexIDs);
    if (!m.edgeIDs.empty()) j["edgeIDs"] = IntList(m.edgeIDs);
    if (!m.contourIDs.empty()) j["contourIDs"] = IntList(m.contourIDs);
    if (!m.edgeSides.empty())
        j["edgeSides"] = List(m.edgeSides, [](const API_EdgeSide& e) { return Json::array({Real(e.angle), e.kind, e.reserved}); });
    if (!m.edgeAttrs.empty())
        j["edgeAttrs"] = List(m.edgeAttrs, [](const API_EdgeAttr& e) { return Json::array({e.pen, e.flags}); });
    if (!m.meshPolyZ.empty()) j["meshPolyZ"] = List(m.meshPolyZ, [](double z) { return Real(z); });
    if (!m.meshLevelCoords.empty())
        j["meshLevelCoords"] = List(m.meshLevelCoords.Get(), [](const API_MeshLevelCoord& c) {
            return Json::array({Real(c.c.x), Real(c.c.y), Real(c.c.z), c.vertexID, c.reserved});
        });
    if (!m.meshLevelEnds.empty()) j["meshLevelEnds"] = IntList(m.meshLevelEnds.Get());
    if (!m.bezierDirs.empty())
        j["bezierDirs"] = List(m.bezierDirs, [](const API_SplineDir& d) {
            return Json::array({Real(d.lenPrev), Real(d.lenNext), Real(d.dirAng)});
        });
    if (m.hasText) j["text"] = BytesTextToJson(m.textContent);
    if (!m.textLineStarts.empty()) j["textLineStarts"] = IntList(m.textLineStarts);
    if (m.hasParams) j["params"] = ParamsToJson(m.params);
    if (!m.infoString.empty()) j["infoString"] = U16ToJson(m.infoString);
    return j;
}

MemoData MemoFromJson(const Json& j, const std::string& where)
{
    if (!j.is_object())
        Refuse(where, "expected an object");
    OnlyKeys(j, {"coords", "pends", "parcs", "vertexIDs", "edgeIDs", "contourIDs", "edgeSides", "edgeAttrs",
                 "meshPolyZ", "meshLevelCoords", "meshLevelEnds", "bezierDirs", "text", "textLineStarts", "params",
                 "infoString"},
             where);
    MemoData m;
    ListFrom(j, "coords", m.coords, where, [](const Json& e, const std::string& w) {
        const auto r = Reals(e, 2, w);
        return API_Coord{r[0], r[1]};
    });
    IntListFrom(j, "pends", m.pends, where);
    ListFrom(j, "parcs", m.parcs, where, [](const Json& e, const std::string& w) {
        if (!e.is_array() || e.size() != 3)
            Refuse(w, "expected [begin, end, angle]");
        return API_PolyArc{static_cast<std::int32_t>(IntFrom(e[0], w, INT32_MIN, INT32_MAX)),
                           static_cast<std::int32_t>(IntFrom(e[1], w, INT32_MIN, INT32_MAX)), RealFrom(e[2], w)};
    });
    IntListFrom(j, "vertexIDs", m.vertexIDs, where);
    IntListFrom(j, "edgeIDs", m.edgeIDs, where);
    IntListFrom(j, "contourIDs", m.contourIDs, where);
    ListFrom(j, "edgeSides", m.edgeSides, where, [](const Json& e, const std::string& w) {
        if (!e.is_array() || e.size() != 3)
            Refuse(w, "expected [angle, kind, reserved]");
        return API_EdgeSide{RealFrom(e[0], w), static_cast<std::int32_t>(IntFrom(e[1], w, INT32_MIN, INT32_MAX)),
                            static_cast<std::int32_t>(IntFrom(e[2], w, INT32_MIN, INT32_MAX))};
    });
    ListFrom(j, "edgeAttrs", m.edgeAttrs, where, [](const Json& e, const std::string& w) {
        if (!e.is_array() || e.size() != 2)
            Refuse(w, "expected [pen, flags]");
        return API_EdgeAttr{static_cast<std::int32_t>(IntFrom(e[0], w, INT32_MIN, INT32_MAX)),
                            static_cast<std::int32_t>(IntFrom(e[1], w, INT32_MIN, INT32_MAX))};
    });
    ListFrom(j, "meshPolyZ", m.meshPolyZ, where, [](const Json& e, const std::string& w) { return RealFrom(e, w); });
    ListFrom(j, "meshLevelCoords", m.meshLevelCoords.Edit(), where, [](const Json& e, const std::string& w) {
        if (!e.is_array() || e.size() != 5)
            Refuse(w, "expected [x, y, z, vertex id, reserved]");
        API_MeshLevelCoord c{};
        c.c = {RealFrom(e[0], w), RealFrom(e[1], w), RealFrom(e[2], w)};
        c.vertexID = static_cast<std::int32_t>(IntFrom(e[3], w, INT32_MIN, INT32_MAX));
        c.reserved = static_cast<std::int32_t>(IntFrom(e[4], w, INT32_MIN, INT32_MAX));
        return c;
    });
    IntListFrom(j, "meshLevelEnds", m.meshLevelEnds.Edit(), where);
    ListFrom(j, "bezierDirs", m.bezierDirs, where, [](const Json& e, const std::string& w) {
        const auto r = Reals(e, 3, w);
        return API_SplineDir{r[0], r[1], r[2]};
    });
    if (j.contains("text")) {
        m.hasText = true;
        m.textContent = BytesTextFromJson(j["text"], where + ".text");
    }
    IntListFrom(j, "textLineStarts", m.textLineStarts, where);
    if (j.contains("params")) {
        m.hasParams = true;
        m.params = ParamsFromJson(j["params"], where + ".params");
    }
    if (j.contains("infoString"))
        m.infoString = U16FromJson(j["infoString"], where + ".infoString");
    return m;
}

// ---------------------------------------------------------------------------
// Databases

Json DbToJson(const DbKey& k) { return Json{{"kind", static_cast<int>(k.kind)}, {"id", GuidText(k.id)}}; }

DbKey DbFromJson(const Json& j, const std::string& where)
{
    if (!j.is_object())
        Refuse(where, "expected an object");
    OnlyKeys(j, {"kind", "id"}, where);
    DbKey k;
    k.kind = static_cast<API_WindowTypeID>(IntFrom(Member(j, "kind", where), where + ".kind", 1, 64));
    k.id = GuidFrom(Member(j, "id", where), where + ".id");
    return k;
}

// Library folders under the host home are written relative to it, so the
// same session gives the same bytes in any home.
std::string LibraryPathText(const fs::path& p)
{
    const fs::path home = fs::path(HostHome::Path()).lexically_normal();
    const fs::path rel = p.lexically_normal().lexically_relative(home);
    if (!rel.empty() && *rel.begin() != "..")
        return "home:" + rel.generic_string();
    return p.generic_string();
}

fs::path LibraryPathFrom(const std::string& s)
{
    if (s.rfind("home:", 0) == 0)
        return fs::path(HostHome::Path()) / s.substr(5);
    return fs::path(s);
}

// ---------------------------------------------------------------------------
// The document

Json ProjectToJson(const Project& p)
{
    Json doc = Json::object();
    doc["format"] = kFormatName;
    doc["version"] = kProjectFileVersion;
    doc["untitled"] = p.untitled;

    Json stories = Json::array();
    for (const Story& s : p.stories)
        stories.push_back(Json{{"index", s.index}, {"level", Real(s.level)}, {"name", U16ToJson(s.name)}});
    doc["stories"] = std::move(stories);
    doc["currentStory"] = p.currentStory;

    Json window = Json::object();
    RecordToJson(&p.window, sizeof p.window, {LP_FIELD(API_WindowInfo, typeID), LP_FIELD(API_WindowInfo, databaseUnId)},
                 window);
    doc["window"] = std::move(window);
    doc["currentDatabase"] = DbToJson(p.currentDb);

    Json dbs = Json::array();
    for (const Database& d : p.databases)
        dbs.push_back(Json{{"database", DbToJson(d.key)},
                           {"name", U16ToJson(d.name)},
                           {"ref", U16ToJson(d.ref)},
                           {"marker", GuidText(d.marker)}});
    doc["databases"] = std::move(dbs);

    Json attrs = Json::array();
    for (const auto& [type, table] : p.attributes.tables) {
        Json entries = Json::array();
        for (const AttrRec& a : table) {
            Json e = Json::object();
            API_Attribute rec = a.attr;
            rec.header.uniStringNamePtr = nullptr;  // a pointer is never written
            rec.header.typeID = API_AttrType_None;  // the table says it
            rec.header.index = 0;                   // the position says it
            e["name"] = U16ToJson(a.name);
            if (a.deleted)
                e["deleted"] = true;
            Json r = Json::object();
            RecordToJson(&rec, sizeof rec, AttributeFields(static_cast<API_AttrTypeID>(type)), r);
            e["record"] = std::move(r);
            if (!a.dashItems.empty())
                e["dashItems"] = List(a.dashItems, [](const API_DashItems& d) { return Json::array({Real(d.dash), Real(d.gap)}); });
            if (!a.lineItems.empty())
                e["lineItems"] = ToBase64(a.lineItems.data(), a.lineItems.size() * sizeof(API_LineItems));
            if (a.hasProfileExtension)
                e["profileExtension"] = ToBase64(a.profileExtension.data(), a.profileExtension.size());
            entries.push_back(std::move(e));
        }
        attrs.push_back(Json{{"type", type}, {"entries", std::move(entries)}});
    }
    doc["attributes"] = std::move(attrs);

    Json elements = Json::array();
    std::set<GS::Guid> deadOperators;
    for (auto&& [order, rec] : p.elements) {
        Json e = Json::object();
        e["order"] = order;
        e["unId"] = rec.unId;
        e["database"] = DbToJson(rec.db);
        API_Element elem = ElemOf(rec);
        elem.header.hasMemo = false;
        Json r = Json::object();
        RecordToJson(&elem, sizeof elem, ElementFields(elem.header.typeID), r);
        e["record"] = std::move(r);
        e["memo"] = MemoToJson(rec.memo);
        if (rec.userData) {
            const UserDataRec& u = *rec.userData;
            e["userData"] = Json{{"version", u.version},
                                 {"platformSign", u.platformSign},
                                 {"flags", u.flags},
                                 {"data", ToBase64(u.Bytes().data(), u.Size())}};
        }
        elements.push_back(std::move(e));
    }
    doc["elements"] = std::move(elements);

    Json links = Json::array();
    for (const SolidLink& l : p.links.All()) {
        if (p.Find(l.op) == nullptr)
            deadOperators.insert(ToGS(l.op));
        links.push_back(Json{{"target", GuidText(l.target)},
                             {"operator", GuidText(l.op)},
                             {"operation", static_cast<std::int32_t>(l.operation)},
                             {"flags", l.flags},
                             {"time", l.time},
                             {"subTime", l.subTime}});
    }
    doc["links"] = std::move(links);
    // Deleted operators stay listed by their targets' links; naming them lets
    // the reader tell a dead operator from a dangling reference.
    Json dead = Json::array();
    for (const GS::Guid& g : deadOperators)
        dead.push_back(GuidText(ToAPI(g)));
    doc["deadOperators"] = std::move(dead);

    Json modules = Json::array();
    for (const auto& [name, md] : p.moduleData)
        modules.push_back(Json{{"name", U16ToJson(name)},
                               {"version", md.version},
                               {"platformSign", md.platformSign},
                               {"data", ToBase64(md.bytes.data(), md.bytes.size())}});
    doc["moduleData"] = std::move(modules);

    Json libs = Json::array();
    for (const fs::path& f : HostLibrary::ActiveFolders())
        libs.push_back(LibraryPathText(f));
    doc["libraries"] = std::move(libs);

    Json defaults = Json::array();
    for (const auto& [key, d] : p.defaults) {
        Json r = Json::object();
        API_Element elem = d.elem;
        elem.header.hasMemo = false;
        RecordToJson(&elem, sizeof elem, ElementFields(static_cast<API_ElemTypeID>(key.first)), r);
        defaults.push_back(Json{{"type", key.first}, {"variation", key.second}, {"record", std::move(r)},
                                {"memo", MemoToJson(d.memo)}});
    }
    doc["defaults"] = std::move(defaults);
    Json toolbox = Json::object();
    RecordToJson(&p.toolbox, sizeof p.toolbox,
                 {LP_FIELD(API_ToolBoxItem, typeID), LP_FIELD(API_ToolBoxItem, variationID)}, toolbox);
    doc["toolbox"] = std::move(toolbox);

    Json lastUnIds = Json::array();
    for (const auto& [db, id] : p.lastUnId)
        lastUnIds.push_back(Json{{"database", DbToJson(db)}, {"last", id}});
    doc["counters"] = Json{{"nextOrder", p.nextOrder}, {"stamp", p.stampCounter}, {"lastUnIds", std::move(lastUnIds)}};
    doc["zoom"] = Json::array({Real(p.zoomBox.xMin), Real(p.zoomBox.yMin), Real(p.zoomBox.xMax), Real(p.zoomBox.yMax)});
    doc["currentEngine"] = p.currentEngine;
    return doc;
}

void CheckDepth(const std::string& text)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                Refuse("byte " + std::to_string(i), "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        } else if (c == ']' || c == '}')
            --depth;
    }
}

void ProjectFromJson(const Json& doc, Project& p, bool& oldProject)
{
    const std::string root = "project";
    if (!doc.is_object())
        Refuse(root, "expected an object");
    OnlyKeys(doc, {"format", "version", "untitled", "oldProject", "stories", "currentStory", "window",
                   "currentDatabase", "databases", "attributes", "elements", "links", "deadOperators", "moduleData",
                   "libraries", "defaults", "toolbox", "counters", "zoom", "currentEngine"},
             root);
    if (StringFrom(Member(doc, "format", root), "format") != kFormatName)
        Refuse("format", "not a project file of this host");
    const long long version = IntFrom(Member(doc, "version", root), "version", LLONG_MIN, LLONG_MAX);
    if (version != kProjectFileVersion)
        Refuse("version", "version " + std::to_string(version) + " is not " + std::to_string(kProjectFileVersion));
    p.untitled = BoolFrom(Member(doc, "untitled", root), "untitled");
    oldProject = doc.contains("oldProject") && BoolFrom(doc["oldProject"], "oldProject");

    // stories
    const Json& stories = ArrayAt(doc, "stories", root);
    if (stories.empty())
        Refuse("stories", "a project has at least one story");
    for (std::size_t i = 0; i < stories.size(); ++i) {
        const std::string w = "stories[" + std::to_string(i) + "]";
        OnlyKeys(stories[i], {"index", "level", "name"}, w);
        Story s;
        s.index = static_cast<std::int16_t>(IntFrom(Member(stories[i], "index", w), w + ".index", INT16_MIN, INT16_MAX));
        s.level = RealFrom(Member(stories[i], "level", w), w + ".level");
        s.name = U16FromJson(Member(stories[i], "name", w), w + ".name");
        if (p.FindStory(s.index) != nullptr)
            Refuse(w + ".index", "story " + std::to_string(s.index) + " appears twice");
        p.stories.push_back(std::move(s));
    }
    p.currentStory = static_cast<std::int16_t>(IntFrom(Member(doc, "currentStory", root), "currentStory", INT16_MIN, INT16_MAX));
    if (p.FindStory(p.currentStory) == nullptr)
        Refuse("currentStory", "no such story");

    // databases
    const Json& dbs = ArrayAt(doc, "databases", root);
    for (std::size_t i = 0; i < dbs.size(); ++i) {
        const std::string w = "databases[" + std::to_string(i) + "]";
        OnlyKeys(dbs[i], {"database", "name", "ref", "marker"}, w);
        Database d;
        d.key = DbFromJson(Member(dbs[i], "database", w), w + ".database");
        d.name = U16FromJson(Member(dbs[i], "name", w), w + ".name");
        d.ref = U16FromJson(Member(dbs[i], "ref", w), w + ".ref");
        d.marker = GuidFrom(Member(dbs[i], "marker", w), w + ".marker");
        if (d.key.kind == API_WindowType_FloorPlan || d.key.kind == API_WindowType_3D || d.key.id == APINULLGuid)
            Refuse(w + ".database", "not a drawing database");
        if (p.FindDatabase(d.key) != nullptr)
            Refuse(w + ".database", "database appears twice");
        p.databases.push_back(std::move(d));
    }
    const Json& window = Member(doc, "window", root);
    RecordFromJson(&p.window, sizeof p.window,
                   {LP_FIELD(API_WindowInfo, typeID), LP_FIELD(API_WindowInfo, databaseUnId)}, window, "window");
    if (!p.DatabaseExists(DbKey{p.window.typeID, p.window.databaseUnId}))
        Refuse("window", "no such window");
    p.currentDb = DbFromJson(Member(doc, "currentDatabase", root), "currentDatabase");
    if (!p.DatabaseExists(p.currentDb))
        Refuse("currentDatabase", "no such database");

    // attributes
    const Json& attrs = ArrayAt(doc, "attributes", root);
    for (std::size_t t = 0; t < attrs.size(); ++t) {
        const std::string w = "attributes[" + std::to_string(t) + "]";
        OnlyKeys(attrs[t], {"type", "entries"}, w);
        const auto type = static_cast<std::int32_t>(IntFrom(Member(attrs[t], "type", w), w + ".type", 1, 11));
        if (p.attributes.tables.count(type) != 0)
            Refuse(w + ".type", "attribute type appears twice");
        std::vector<AttrRec>& table = p.attributes.tables[type];
        const Json& entries = ArrayAt(attrs[t], "entries", w);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string we = w + ".entries[" + std::to_string(i) + "]";
            const Json& e = entries[i];
            OnlyKeys(e, {"name", "deleted", "record", "dashItems", "lineItems", "profileExtension"}, we);
            AttrRec a;
            a.name = U16FromJson(Member(e, "name", we), we + ".name");
            a.deleted = e.contains("deleted") && BoolFrom(e["deleted"], we + ".deleted");
            RecordFromJson(&a.attr, sizeof a.attr, AttributeFields(static_cast<API_AttrTypeID>(type)),
                           Member(e, "record", we), we + ".record");
            a.attr.header.uniStringNamePtr = nullptr;
            a.attr.header.typeID = static_cast<API_AttrTypeID>(type);
            a.attr.header.index = static_cast<API_AttributeIndex>(i + 1);
            ListFrom(e, "dashItems", a.dashItems, we, [](const Json& d, const std::string& wd) {
                const auto r = Reals(d, 2, wd);
                return API_DashItems{r[0], r[1]};
            });
            if (e.contains("lineItems")) {
                const std::vector<char> b = FromBase64(StringFrom(e["lineItems"], we + ".lineItems"), we + ".lineItems");
                if (b.size() % sizeof(API_LineItems) != 0)
                    Refuse(we + ".lineItems", "not a whole number of line items");
                a.lineItems.resize(b.size() / sizeof(API_LineItems));
                std::memcpy(a.lineItems.data(), b.data(), b.size());
            }
            if (e.contains("profileExtension")) {
                a.hasProfileExtension = true;
                a.profileExtension = FromBase64(StringFrom(e["profileExtension"], we + ".profileExtension"),
                                                we + ".profileExtension");
            }
            table.push_back(std::move(a));
        }
    }
    if (!p.attributes.LayerExists(1))
        Refuse("attributes", "the project has no layer 1");

    // elements
    const Json& elements = ArrayAt(doc, "elements", root);
    std::uint64_t lastOrder = 0;
    std::set<std::pair<DbKey, std::uint32_t>> unIds;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::string w = "elements[" + std::to_string(i) + "]";
        const Json& e = elements[i];
        OnlyKeys(e, {"order", "unId", "database", "record", "memo", "userData"}, w);
        ElementRec rec;
        rec.order = UIntFrom(Member(e, "order", w), w + ".order");
        if (rec.order <= lastOrder)
            Refuse(w + ".order", "elements are not in creation order");
        lastOrder = rec.order;
        rec.unId = static_cast<std::uint32_t>(IntFrom(Member(e, "unId", w), w + ".unId", 0, UINT32_MAX));
        rec.db = DbFromJson(Member(e, "database", w), w + ".database");
        if (!p.DatabaseExists(rec.db) || rec.db.kind == API_WindowType_3D)
            Refuse(w + ".database", "no such database");
        const Json& r = Member(e, "record", w);
        if (!r.is_object() || !r.contains("header.typeID"))
            Refuse(w + ".record", "missing \"header.typeID\"");
        const auto type = static_cast<API_ElemTypeID>(
            IntFrom(r["header.typeID"], w + ".record.header.typeID", INT32_MIN, INT32_MAX));
        if (!Supported(type))
            Refuse(w + ".record.header.typeID", "element type " + std::to_string(type) + " is not supported");
        RecordFromJson(&rec.elem, sizeof rec.elem, ElementFields(type), r, w + ".record");
        rec.elem.header.hasMemo = false;
        const API_Guid guid = rec.elem.header.guid;
        if (guid == APINULLGuid)
            Refuse(w + ".record.header.guid", "the null GUID");
        if (p.byGuid.count(ToGS(guid)) != 0)
            Refuse(w + ".record.header.guid", "duplicate GUID " + GuidText(guid));
        if (!p.attributes.LayerExists(rec.elem.header.layer))
            Refuse(w + ".record.header.layer", "no such layer");
        if (p.FindStory(rec.elem.header.floorInd) == nullptr)
            Refuse(w + ".record.header.floorInd", "no such story");
        if (rec.unId != 0 && !unIds.insert({rec.db, rec.unId}).second)
            Refuse(w + ".unId", "unique id appears twice in its database");
        rec.memo = MemoFromJson(Member(e, "memo", w), w + ".memo");
        // The counts of the record must fit its memo: check a copy, keep the stored form.
        {
            API_Element probe = ElemOf(rec);
            MemoData probeMemo = rec.memo;
            if (PolyOf(probe) != nullptr || type == API_ElemType_Mesh || type == API_ElemType_Text ||
                type == API_ElemType_Spline) {
                if (CheckAndComplete(probe, probeMemo) != NoError)
                    Refuse(w + ".memo", "the memo does not match the record's counts");
            }
        }
        if (e.contains("userData")) {
            const std::string wu = w + ".userData";
            const Json& u = e["userData"];
            OnlyKeys(u, {"version", "platformSign", "flags", "data"}, wu);
            const auto version = static_cast<std::int16_t>(IntFrom(Member(u, "version", wu), wu + ".version", INT16_MIN, INT16_MAX));
            const auto platformSign = static_cast<std::int16_t>(
                IntFrom(Member(u, "platformSign", wu), wu + ".platformSign", INT16_MIN, INT16_MAX));
            const auto flags = static_cast<std::int32_t>(IntFrom(Member(u, "flags", wu), wu + ".flags", INT32_MIN, INT32_MAX));
            const std::string& data = StringFrom(Member(u, "data", wu), wu + ".data");
            if (data.size() / 4 * 3 > kMaxUserDataBytes + 2)
                Refuse(wu + ".data", "user data over 1 MB");
            const std::vector<char> bytes = FromBase64(data, wu + ".data");
            if (bytes.size() > kMaxUserDataBytes)
                Refuse(wu + ".data", "user data over 1 MB");
            rec.userData.emplace(version, platformSign, flags, bytes);
        }
        const std::uint64_t order = rec.order;
        const std::int32_t typeOf = rec.elem.header.typeID;
        SetSpan(rec);
        ElementRec* placed = &p.elements.Put(p.elements.end(), order, std::move(rec));
        p.byGuid.Put(ToGS(guid), placed);
        p.byType[typeOf].Add(order, placed);
    }
    // links between the elements: markers open their databases, section elements name model elements
    for (const Database& d : p.databases)
        if (d.marker != APINULLGuid && p.Find(d.marker) == nullptr)
            Refuse("databases", "marker " + GuidText(d.marker) + " is not an element");

    // solid links
    const Json& deadList = ArrayAt(doc, "deadOperators", root);
    std::set<GS::Guid> dead;
    for (std::size_t i = 0; i < deadList.size(); ++i) {
        const API_Guid g = GuidFrom(deadList[i], "deadOperators[" + std::to_string(i) + "]");
        if (p.Find(g) != nullptr)
            Refuse("deadOperators[" + std::to_string(i) + "]", "a live element");
        dead.insert(ToGS(g));
        p.deletedGuids.insert(ToGS(g));
    }
    const Json& links = ArrayAt(doc, "links", root);
    std::vector<SolidLink> all;
    std::set<std::pair<GS::Guid, GS::Guid>> pairs;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const std::string w = "links[" + std::to_string(i) + "]";
        const Json& l = links[i];
        OnlyKeys(l, {"target", "operator", "operation", "flags", "time", "subTime"}, w);
        SolidLink s;
        s.target = GuidFrom(Member(l, "target", w), w + ".target");
        s.op = GuidFrom(Member(l, "operator", w), w + ".operator");
        const auto op = IntFrom(Member(l, "operation", w), w + ".operation", INT32_MIN, INT32_MAX);
        if (op != APISolid_Subtract && op != APISolid_Add && op != APISolid_SubtractDown)
            Refuse(w + ".operation", "not a solid operation");
        s.operation = static_cast<API_SolidOperationID>(op);
        s.flags = static_cast<std::uint32_t>(IntFrom(Member(l, "flags", w), w + ".flags", 0, UINT32_MAX));
        s.time = static_cast<GSTime>(IntFrom(Member(l, "time", w), w + ".time", INT32_MIN, INT32_MAX));
        s.subTime = static_cast<std::uint32_t>(IntFrom(Member(l, "subTime", w), w + ".subTime", 0, UINT32_MAX));
        if (p.Find(s.target) == nullptr)
            Refuse(w + ".target", "dangling link: no element " + GuidText(s.target));
        if (p.Find(s.op) == nullptr && dead.count(ToGS(s.op)) == 0)
            Refuse(w + ".operator", "dangling link: no element " + GuidText(s.op));
        if (!pairs.insert({ToGS(s.target), ToGS(s.op)}).second)
            Refuse(w, "the pair is linked twice");
        all.push_back(s);
    }
    p.links.SetAll(std::move(all));

    // module data
    const Json& modules = ArrayAt(doc, "moduleData", root);
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const std::string w = "moduleData[" + std::to_string(i) + "]";
        const Json& m = modules[i];
        OnlyKeys(m, {"name", "version", "platformSign", "data"}, w);
        ModuleData md;
        const std::u16string name = U16FromJson(Member(m, "name", w), w + ".name");
        md.version = static_cast<std::int32_t>(IntFrom(Member(m, "version", w), w + ".version", INT32_MIN, INT32_MAX));
        md.platformSign = static_cast<std::uint16_t>(IntFrom(Member(m, "platformSign", w), w + ".platformSign", 0, 65535));
        md.bytes = FromBase64(StringFrom(Member(m, "data", w), w + ".data"), w + ".data");
        if (!p.moduleData.emplace(name, std::move(md)).second)
            Refuse(w + ".name", "module data appears twice");
    }

    const Json& libs = ArrayAt(doc, "libraries", root);
    for (std::size_t i = 0; i < libs.size(); ++i)
        StringFrom(libs[i], "libraries[" + std::to_string(i) + "]");

    // tool defaults
    const Json& defaults = ArrayAt(doc, "defaults", root);
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        const std::string w = "defaults[" + std::to_string(i) + "]";
        const Json& d = defaults[i];
        OnlyKeys(d, {"type", "variation", "record", "memo"}, w);
        const auto type = static_cast<std::int32_t>(IntFrom(Member(d, "type", w), w + ".type", 1, API_ElemType_Last));
        const auto var = static_cast<std::int32_t>(IntFrom(Member(d, "variation", w), w + ".variation", INT32_MIN, INT32_MAX));
        Defaults def;
        RecordFromJson(&def.elem, sizeof def.elem, ElementFields(static_cast<API_ElemTypeID>(type)),
                       Member(d, "record", w), w + ".record");
        def.memo = MemoFromJson(Member(d, "memo", w), w + ".memo");
        if (!p.defaults.emplace(std::make_pair(type, var), std::move(def)).second)
            Refuse(w, "defaults appear twice");
    }
    RecordFromJson(&p.toolbox, sizeof p.toolbox,
                   {LP_FIELD(API_ToolBoxItem, typeID), LP_FIELD(API_ToolBoxItem, variationID)},
                   Member(doc, "toolbox", root), "toolbox");

    const Json& counters = Member(doc, "counters", root);
    OnlyKeys(counters, {"nextOrder", "stamp", "lastUnIds"}, "counters");
    p.nextOrder = UIntFrom(Member(counters, "nextOrder", "counters"), "counters.nextOrder");
    if (p.nextOrder <= lastOrder)
        Refuse("counters.nextOrder", "not above the last element's order");
    p.stampCounter = UIntFrom(Member(counters, "stamp", "counters"), "counters.stamp");
    const Json& lastUnIds = ArrayAt(counters, "lastUnIds", "counters");
    for (std::size_t i = 0; i < lastUnIds.size(); ++i) {
        const std::string w = "counters.lastUnIds[" + std::to_string(i) + "]";
        OnlyKeys(lastUnIds[i], {"database", "last"}, w);
        p.lastUnId[DbFromJson(Member(lastUnIds[i], "database", w), w + ".database")] =
            static_cast<std::uint32_t>(IntFrom(Member(lastUnIds[i], "last", w), w + ".last", 0, UINT32_MAX));
    }
    for (auto&& [order, rec] : p.elements) {
        auto it = p.lastUnId.find(rec.db);
        if (rec.unId != 0 && (it == p.lastUnId.end() || it->second < rec.unId))
            Refuse("counters.lastUnIds", "below an element's unique id");
    }
    const auto zoom = Reals(Member(doc, "zoom", root), 4, "zoom");
    p.zoomBox = {zoom[0], zoom[1], zoom[2], zoom[3]};
    p.currentEngine = static_cast<std::int32_t>(IntFrom(Member(doc, "currentEngine", root), "currentEngine", INT32_MIN, INT32_MAX));
}

}  // namespace

std::string WriteProjectText(const Project& project)
{
    // Dumped with an indent so that a person (or a diff) can read it; strings
    // are checked as UTF-8 above, so the dump never throws on text.
    return ProjectToJson(project).dump(1) + "\n";
}

bool ReadProjectText(const std::string& text, Project& out, std::string& error, ProjectFileInfo* info)
{
    try {
        CheckDepth(text);
        Json doc;
        try {
            doc = Json::parse(text);
        } catch (const Json::parse_error& e) {
            Refuse("byte " + std::to_string(e.byte), "not a JSON document (malformed or truncated)");
        }
        Project p;
        // The rendering engines are the host's, not the project's.
        p.engines = out.engines;
        bool old = false;
        ProjectFromJson(doc, p, old);
        if (p.currentEngine < 1 || p.currentEngine > static_cast<std::int32_t>(p.engines.size()))
            p.currentEngine = 1;
        out = std::move(p);
        if (info != nullptr) {
            info->oldProject = old;
            info->libraries.clear();
            for (const Json& l : doc["libraries"])
                info->libraries.push_back(LibraryPathFrom(l.get<std::string>()).string());
        }
        return true;
    } catch (const Refusal& r) {
        error = r.where + ": " + r.reason;
    } catch (const Json::exception& e) {
        error = std::string("project: ") + e.what();
    } catch (const std::exception& e) {
        error = std::string("project: ") + e.what();
    }
    return false;
}

bool WriteProjectFile(const Project& project, const std::string& path, std::string& error)
{
    std::string text;
    try {
        text = WriteProjectText(project);
    } catch (const std::exception& e) {
        error = std::string("cannot write the project: ") + e.what();
        return false;
    }
    const fs::path target(path);
    const fs::path temp = target.parent_path() / (target.filename().string() + ".saving");
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    const long failAfter = gFailAfter;
    gFailAfter = -1;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create " + temp.string();
            return false;
        }
        const std::size_t n = failAfter >= 0 ? std::min<std::size_t>(failAfter, text.size()) : text.size();
        out.write(text.data(), static_cast<std::streamsize>(n));
        out.flush();
        if (!out || failAfter >= 0) {
            out.close();
            fs::remove(temp, ec);
            error = "writing " + temp.string() + " failed";
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = "cannot replace " + target.string();
        return false;
    }
    return true;
}

bool ReadProjectFile(const std::string& path, Project& out, std::string& error, ProjectFileInfo* info)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    if (!ReadProjectText(buf.str(), out, error, info)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

void FailNextProjectWrite(long afterBytes) { gFailAfter = afterBytes; }

}  // namespace HostModel
