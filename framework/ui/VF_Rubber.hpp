// Ready-made rubber-line callbacks for point and line input: rubber shapes
// from the stored start point to the cursor, and small glyphs beside the
// cursor sized by the window's scale so that they keep their size on screen.
// Each is passed as the rubber callback (or chained as the user callback) of
// VF_User_Input_Point or VF_User_Input_Line.
#pragma once

#include "host/api/GraphicInput.hpp"

void VF_Rubber_Line(API_RubberLineInfo const* info);
void VF_Rubber_Lines(API_RubberLineInfo const* info);
void VF_Rubber_Line_Horizontal(API_RubberLineInfo const* info);
void VF_Rubber_Line_Vertical(API_RubberLineInfo const* info);
void VF_Rubber_Line_Horz_Vert(API_RubberLineInfo const* info);
void VF_Rubber_Right_Triangle_Small_Legs(API_RubberLineInfo const* info);
void VF_Rubber_Rectangle(API_RubberLineInfo const* info);
void VF_Rubber_Rectangle_Translate(API_RubberLineInfo const* info);
void VF_Rubber_Rectangle_Rotate(API_RubberLineInfo const* info);

void VF_Cursor_Plus(API_RubberLineInfo const* info);
void VF_Cursor_DoublePlus(API_RubberLineInfo const* info);
void VF_Cursor_Minus(API_RubberLineInfo const* info);
void VF_Cursor_Cross(API_RubberLineInfo const* info);
void VF_Cursor_Parallel(API_RubberLineInfo const* info);
void VF_Cursor_LinesConvergent(API_RubberLineInfo const* info);
void VF_Cursor_ArrowUp(API_RubberLineInfo const* info);
void VF_Cursor_ArrowDown(API_RubberLineInfo const* info);
void VF_Cursor_NumberOne(API_RubberLineInfo const* info);
void VF_Cursor_NumberTwo(API_RubberLineInfo const* info);
void VF_Cursor_PolyClose(API_RubberLineInfo const* info);
void VF_Cursor_PolyOpen(API_RubberLineInfo const* info);
void VF_Cursor_Arc(API_RubberLineInfo const* info);
