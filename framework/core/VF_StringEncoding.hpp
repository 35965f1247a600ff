// What the string conversions know of the platform's encodings and share
// with their callers.
#pragma once

#include "host/gsroot/TextEncoding.hpp"

// Whether the encoding reads and writes the characters 1 to 127 as those very
// bytes, both ways: plain ASCII text in it then needs no conversion.
bool VF_AsciiCompatible(OS::TextEncoding encoding);
