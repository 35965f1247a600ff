// Settings records are reached by field number: the settings store's generic
// access, the dialogs' change flags and the records' own accessors all name a
// field by it. A record describes its fields once, as a table of numbers,
// types and members; the accessors, the reset and the comparison walk it, so
// a field is reached only through the accessor of its own type.
#pragma once

#include "framework/core/VF_String.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <type_traits>
#include <utility>

enum class FieldType { Shrt, Attr, Lng, Dbl, Str };

template <class T>
struct FieldDef {
    short no;  // -1: a member without a field number (reset and compared only)
    FieldType type;
    std::int16_t T::*s = nullptr;
    std::int32_t T::*a = nullptr;
    std::int64_t T::*l = nullptr;
    double T::*d = nullptr;
    VF_String T::*t = nullptr;
};

template <class T>
using FieldSpan = std::span<const FieldDef<T>>;

// The slot of a definition that holds the member of a field of type K.
template <FieldType K, class T>
constexpr auto SlotOf()
{
    if constexpr (K == FieldType::Shrt)
        return &FieldDef<T>::s;
    else if constexpr (K == FieldType::Attr)
        return &FieldDef<T>::a;
    else if constexpr (K == FieldType::Lng)
        return &FieldDef<T>::l;
    else if constexpr (K == FieldType::Dbl)
        return &FieldDef<T>::d;
    else
        return &FieldDef<T>::t;
}

template <FieldType K, class T, class V>
constexpr FieldDef<T> MakeField(short no, V T::*m)
{
    FieldDef<T> f{no, K};
    f.*SlotOf<K, T>() = m;
    return f;
}

template <class T>
constexpr FieldDef<T> FShrt(short no, std::int16_t T::*m) { return MakeField<FieldType::Shrt>(no, m); }
template <class T>
constexpr FieldDef<T> FAttr(short no, std::int32_t T::*m) { return MakeField<FieldType::Attr>(no, m); }
template <class T>
constexpr FieldDef<T> FLng(short no, std::int64_t T::*m) { return MakeField<FieldType::Lng>(no, m); }
template <class T>
constexpr FieldDef<T> FDbl(short no, double T::*m) { return MakeField<FieldType::Dbl>(no, m); }
template <class T>
constexpr FieldDef<T> FStr(short no, VF_String T::*m) { return MakeField<FieldType::Str>(no, m); }

namespace Fields {

// The empty text that text accessors answer for a field a record lacks: one
// unchanging object that outlives every call.
const VF_String& EmptyText();

template <class T>
const FieldDef<T>* Find(FieldSpan<T> table, short no, FieldType type)
{
    if (no < 0)
        return nullptr;
    for (const FieldDef<T>& f : table)
        if (f.no == no)
            return f.type == type ? &f : nullptr;
    return nullptr;
}

// The value of field `no` when the table has it with type K; zero or the
// empty text otherwise.
template <FieldType K, class T>
auto Get(const T& r, FieldSpan<T> table, short no)
{
    using V = std::remove_reference_t<decltype(r.*(std::declval<FieldDef<T>>().*SlotOf<K, T>()))>;
    const FieldDef<T>* f = Find(table, no, K);
    if constexpr (K == FieldType::Str)
        return std::cref(f != nullptr ? r.*(f->*SlotOf<K, T>()) : EmptyText());
    else
        return f != nullptr ? r.*(f->*SlotOf<K, T>()) : V{};
}
// Sets field `no` when the table has it with type K.
template <FieldType K, class T, class V>
void Set(T& r, FieldSpan<T> table, short no, const V& v)
{
    if (const FieldDef<T>* f = Find(table, no, K))
        r.*(f->*SlotOf<K, T>()) = v;
}

template <class T>
std::int16_t GetShrt(const T& r, FieldSpan<T> table, short no) { return Get<FieldType::Shrt>(r, table, no); }
template <class T>
void SetShrt(T& r, FieldSpan<T> table, short no, std::int16_t v) { Set<FieldType::Shrt>(r, table, no, v); }
template <class T>
std::int32_t GetAttr(const T& r, FieldSpan<T> table, short no) { return Get<FieldType::Attr>(r, table, no); }
template <class T>
void SetAttr(T& r, FieldSpan<T> table, short no, std::int32_t v) { Set<FieldType::Attr>(r, table, no, v); }
template <class T>
std::int64_t GetLng(const T& r, FieldSpan<T> table, short no) { return Get<FieldType::Lng>(r, table, no); }
template <class T>
void SetLng(T& r, FieldSpan<T> table, short no, std::int64_t v) { Set<FieldType::Lng>(r, table, no, v); }
template <class T>
double GetDbl(const T& r, FieldSpan<T> table, short no) { return Get<FieldType::Dbl>(r, table, no); }
template <class T>
void SetDbl(T& r, FieldSpan<T> table, short no, double v) { Set<FieldType::Dbl>(r, table, no, v); }
template <class T>
const VF_String& GetStr(const T& r, FieldSpan<T> table, short no) { return Get<FieldType::Str>(r, table, no).get(); }
template <class T>
void SetStr(T& r, FieldSpan<T> table, short no, const VF_String& v) { Set<FieldType::Str>(r, table, no, v); }

// The member of field definition `f` copied from one record to another.
template <class T>
void Copy(T& to, const T& from, const FieldDef<T>& f)
{
    switch (f.type) {
    case FieldType::Shrt: to.*(f.s) = from.*(f.s); break;
    case FieldType::Attr: to.*(f.a) = from.*(f.a); break;
    case FieldType::Lng: to.*(f.l) = from.*(f.l); break;
    case FieldType::Dbl: to.*(f.d) = from.*(f.d); break;
    case FieldType::Str: to.*(f.t) = from.*(f.t); break;
    }
}

// Every field zero, every text empty.
template <class T>
void Clear(T& r, FieldSpan<T> table)
{
    for (const FieldDef<T>& f : table) {
        switch (f.type) {
        case FieldType::Shrt: r.*(f.s) = 0; break;
        case FieldType::Attr: r.*(f.a) = 0; break;
        case FieldType::Lng: r.*(f.l) = 0; break;
        case FieldType::Dbl: r.*(f.d) = 0; break;
        case FieldType::Str: r.*(f.t) = VF_String(); break;
        }
    }
}

bool SameText(const VF_String& a, const VF_String& b);

// Every field equal, reals within 1e-7.
template <class T>
bool Equal(const T& x, const T& y, FieldSpan<T> table)
{
    for (const FieldDef<T>& f : table) {
        switch (f.type) {
        case FieldType::Shrt: if (x.*(f.s) != y.*(f.s)) return false; break;
        case FieldType::Attr: if (x.*(f.a) != y.*(f.a)) return false; break;
        case FieldType::Lng: if (x.*(f.l) != y.*(f.l)) return false; break;
        case FieldType::Dbl: if (!(std::fabs(x.*(f.d) - y.*(f.d)) < 1e-7)) return false; break;
        case FieldType::Str: if (!SameText(x.*(f.t), y.*(f.t))) return false; break;
        }
    }
    return true;
}

}  // namespace Fields
