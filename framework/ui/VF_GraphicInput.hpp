// Point and line input in the plan: fills the host's input records (prompt,
// neighbour filter, cursor set, plane), runs the host's input and keeps the
// shared record gRubberData that the rubber-line and cursor callbacks read.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiElements.hpp"
#include "host/api/GraphicInput.hpp"

using VF_RubberProc = void (*)(API_RubberLineInfo const*);

struct VF_RubberData {
    API_Coord3D startPoint;        // start of the rubber line (the first pick of a line input)
    API_Coord3D secondStartPoint;  // start of the second rubber line
    int lineThick;                 // thickness code of the first line and of the cursor glyphs
    int secondLineThick;
    API_Coord3D boxCorner1;  // the box a rectangle rubber moves
    API_Coord3D boxCorner2;
    double angle;  // radians: direction of a rotated rectangle's sides
    VF_RubberProc userProc;  // chained after the rubber line is drawn; null: none
};

extern VF_RubberData gRubberData;

// Puts gRubberData back into its state at load.
void VF_RubberData_Reset();

enum VF_ModKeyCodes {
    VF_ModKey_Shift = 0,
    VF_ModKey_Control = 1,
    VF_ModKey_Option = 2,
    VF_ModKey_Command = 3,
    VF_ModKey_CapsLock = 4,
};

// Record fillers. Null pointers and -1 as the filter code mean "not given".
void VF_GraphicInput_PointInit(API_GetPointType& rec, VF_String const& prompt, API_CursorSet* cursors,
                               API_Coord3D* plane1, API_Coord3D* plane2, VF_List<API_NeigID>* filter,
                               short filterInit);
void VF_GraphicInput_PointInit(API_GetPointType& rec, short resId, short strIndex, API_CursorSet* cursors,
                               API_Coord3D* plane1, API_Coord3D* plane2, VF_List<API_NeigID>* filter,
                               short filterInit);
void VF_GraphicInput_LineInit(API_GetLineType& rec, API_Coord3D const& start, VF_String const& prompt,
                              API_CursorSet* cursors, bool feedbackOff, API_Coord3D* plane,
                              VF_List<API_NeigID>* filter, short filterInit);
void VF_GraphicInput_LineInit(API_GetLineType& rec, API_Coord3D const& start, short resId, short strIndex,
                              API_CursorSet* cursors, bool feedbackOff, API_Coord3D* plane,
                              VF_List<API_NeigID>* filter, short filterInit);
void VF_GraphicInput_ArcInit(API_GetArcType& rec, API_Coord3D const& centre, API_Coord3D const& start,
                             VF_String const& prompt, API_CursorSet* cursors, bool feedbackOff, bool startGiven);
void VF_GraphicInput_ArcInit(API_GetArcType& rec, API_Coord3D const& centre, API_Coord3D const& start, short resId,
                             short strIndex, API_CursorSet* cursors, bool feedbackOff, bool startGiven);
void VF_GraphicInput_PolyInit(API_GetPolyType& rec, API_Coord3D const& start, API_PolyGetMethod method,
                              VF_String const& prompt, API_CursorSet* cursors, bool feedbackOff, API_Coord3D* plane);
void VF_GraphicInput_PolyInit(API_GetPolyType& rec, API_Coord3D const& start, API_PolyGetMethod method, short resId,
                              short strIndex, API_CursorSet* cursors, bool feedbackOff, API_Coord3D* plane);

// Asks for a point. Answers the host's error code unchanged (its cancel code
// when the user cancels); on an error the outputs stay zero.
GSErrCode VF_User_Input_Point(API_Coord3D& point, API_Neig& neig, VF_String const& prompt, API_CursorSet* cursors,
                              API_Coord3D* plane1, API_Coord3D* plane2, VF_List<API_NeigID>* filter,
                              short filterInit, VF_RubberProc rubber, VF_RubberProc user, bool reset);
// Asks for two points: the first by point input, the second by line input
// from it. A failure at the second point keeps the first pick.
GSErrCode VF_User_Input_Line(API_Coord3D& point1, API_Coord3D& point2, API_Neig& neig1, API_Neig& neig2,
                             VF_String const& prompt1, API_CursorSet* cursors1, API_Coord3D* plane1a,
                             API_Coord3D* plane1b, VF_List<API_NeigID>* filter1, short filterInit1,
                             VF_RubberProc rubber1, VF_RubberProc user1, VF_String const& prompt2,
                             API_CursorSet* cursors2, bool feedbackOff2, API_Coord3D* plane2,
                             VF_List<API_NeigID>* filter2, short filterInit2, VF_RubberProc rubber2,
                             VF_RubberProc user2, bool reset);

bool VF_User_Input_IsModKeyStateOn(VF_ModKeyCodes key);

void VF_CursorSet_Set(API_CursorSet& set, API_CursorFormID c1, API_CursorFormID c2, API_CursorFormID c3,
                      API_CursorFormID c4, API_CursorFormID c5, API_CursorFormID c6, API_CursorFormID c7,
                      API_CursorFormID c8);
