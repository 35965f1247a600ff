// Small helpers for tests that handle VF_String values.
#pragma once

#include "framework/core/VF_String.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

// A string's text, or nothing for the null string.
inline std::optional<std::u16string> Text(VF_String const& s)
{
    if (s.IsNull())
        return std::nullopt;
    return std::u16string(reinterpret_cast<char16_t const*>(s.GetBuffer()), s.GetLength());
}

inline VF_String Str(char16_t const* text)
{
    return text == nullptr ? VF_String() : VF_String(reinterpret_cast<unsigned short const*>(text));
}

// Readable form for failure messages: the null string prints as <null>.
inline std::string Show(std::optional<std::u16string> const& t)
{
    if (!t)
        return "<null>";
    std::string out = "'";
    for (char16_t c : *t) {
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out + "'";
}

// Checks the string's invariants (terminator at length, capacity room) and
// returns its text.
inline std::optional<std::u16string> Checked(VF_String const& s)
{
    if (!s.IsNull()) {
        EXPECT_GE(s.GetCapacity(), s.GetLength() + 1);
        EXPECT_EQ(s.GetBuffer()[s.GetLength()], 0) << "terminator missing";
        for (unsigned int i = 0; i < s.GetLength(); ++i)
            EXPECT_NE(s.GetBuffer()[i], 0) << "0 unit inside the text at " << i;
    } else {
        EXPECT_EQ(s.GetLength(), 0u);
    }
    return Text(s);
}

using OptText = std::optional<std::u16string>;
inline const OptText kNull = std::nullopt;
