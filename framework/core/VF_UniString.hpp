// The framework's strings to and from the host's UTF-16 strings, length kept
// (embedded null characters included). A null string becomes the empty host
// string; the empty host string becomes an empty, not a null, string.
#pragma once

#include "framework/core/VF_String.hpp"
#include "host/gsroot/UniString.hpp"

GS::UniString VF_ToUniString(VF_String const& text);
VF_String VF_FromUniString(GS::UniString const& text);
