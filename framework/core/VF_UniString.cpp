/*
 * Both conversions settle the empty case first, then hand over buffer and explicit length
 * together, so no terminating null decides the size.
 */
#include "framework/core/VF_UniString.hpp"

GS::UniString VF_ToUniString(VF_String const& text)
{
    if (text.GetBuffer() == nullptr || text.GetLength() == 0)
        return GS::UniString();
    return GS::UniString(text.GetBuffer(), text.GetLength());
}

VF_String VF_FromUniString(GS::UniString const& text)
{
    if (text.IsEmpty())
        return VF_String("", VF_String::EncPlatform);
    return VF_String(text.ToUStr(), text.GetLength());
}
