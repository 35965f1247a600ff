// UTF-16 literals to VF_String and back, for readable expectations.
#pragma once

#include "framework/core/VF_String.hpp"

#include <string>

inline VF_String U(const char16_t* text) { return VF_String(reinterpret_cast<const unsigned short*>(text)); }

// The text of a string; "<null>" for the null string.
inline std::u16string S(const VF_String& s)
{
    if (s.IsNull())
        return u"<null>";
    return std::u16string(reinterpret_cast<const char16_t*>(s.GetBuffer()), s.GetLength());
}
