// Button pictures of the palettes: the picture library part of a name drawn
// into a user item when the dialog manager asks for it.
#pragma once

#include <string>

#include "framework/core/VF_String.hpp"

// Looks the picture part up and draws it into the item; a missing picture
// leaves the button without an image (and is not reported).
void DrawPalettePicture(short dialId, short item, long long msgData, VF_String const& name);

// The picture last drawn into an item ("" when none was found), as the user sees it.
std::string DrawnPalettePicture(short dialId, short item);
void ForgetPalettePictures();
