// The font name read from a placed part, made one the project knows.
#pragma once

#include "framework/core/VF_String.hpp"

// Cuts the name to 255 platform bytes (never inside a character); a name the
// project's fonts do not hold becomes the host's default text font, unless
// that cannot be read.
void CheckFontName(VF_String& name);
