// The accessors a record numbered by a field table answers, written once: a
// record derives from FieldRecord<itself> and gives its table as a static
// Fields(); a record whose field needs other handling declares that accessor
// itself, which hides the one here.
#pragma once

#include "addon/1_vocabulary/FieldTable.hpp"

#include <cstdint>

template <class T>
struct FieldRecord {
    // Every number 0, every text empty.
    void Reset() { Fields::Clear(Self(), T::Fields()); }
    std::int16_t GetShrt(short f) const { return Fields::GetShrt(Self(), T::Fields(), f); }
    void SetShrt(short f, std::int16_t v) { Fields::SetShrt(Self(), T::Fields(), f, v); }
    std::int32_t GetAttributeIndex(short f) const { return Fields::GetAttr(Self(), T::Fields(), f); }
    void SetAttributeIndex(short f, std::int32_t v) { Fields::SetAttr(Self(), T::Fields(), f, v); }
    std::int64_t GetLng(short f) const { return Fields::GetLng(Self(), T::Fields(), f); }
    double GetDbl(short f) const { return Fields::GetDbl(Self(), T::Fields(), f); }
    void SetDbl(short f, double v) { Fields::SetDbl(Self(), T::Fields(), f, v); }
    const VF_String& GetStr(short f) const { return Fields::GetStr(Self(), T::Fields(), f); }
    void SetStr(short f, const VF_String& v) { Fields::SetStr(Self(), T::Fields(), f, v); }
    // Every field equal, reals within 1e-7.
    friend bool operator==(const T& a, const T& b) { return Fields::Equal(a, b, T::Fields()); }

private:
    const T& Self() const { return static_cast<const T&>(*this); }
    T& Self() { return static_cast<T&>(*this); }
};
