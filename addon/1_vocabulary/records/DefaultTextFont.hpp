// The font the host's text tool would use now: the default of several
// settings records' font field.
#pragma once

#include "framework/core/VF_String.hpp"

// The name of the font attribute of the host's default text element; empty
// when the defaults or the attribute cannot be read.
VF_String DefaultTextFontName();
