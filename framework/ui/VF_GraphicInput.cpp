/*
 * Turns optional arguments into the host's input records and runs one-point and two-point input
 * with them. The record fillers zero the record first and then set a change flag only for what the
 * caller gave, so the rest stays with the host. The input functions prepare gRubberData before
 * each host call, because the rubber callbacks read it while the call is running. On success they
 * copy the picked position and neighbour from the record to the outputs.
 */
#include "framework/ui/VF_GraphicInput.hpp"

#include <cstring>

#include "framework/core/VF_Language.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/UniString.hpp"
#include "host/os/ModifierKeys.hpp"

namespace {

// The values follow the field order of VF_RubberData: both thickness codes start at 1, the points
// and the angle at zero, and no user callback is set.
constexpr VF_RubberData kRubberReset = {{0, 0, 0}, {0, 0, 0}, 1, 1, {0, 0, 0}, {0, 0, 0}, 0.0, nullptr};

// Copies the prompt into a record's 256-byte field in the application
// encoding; the cut at 255 bytes never splits a character.
void SetPrompt(char (&field)[256], VF_String const& prompt)
{
    // An empty prompt leaves the field as it is, which is an empty text because the record fillers
    // have zeroed the record before.
    if (prompt.IsEmpty())
        return;
    const VF_CString text = prompt.ToCStr(VF_String::EncPlatform);
    if (text.Get() != nullptr)
        CHTruncate(text.Get(), field, sizeof field);
}

VF_String ResourcePrompt(short resId, short strIndex)
{
    // Either number being zero means that no prompt is wanted; the empty string then passes
    // through SetPrompt without effect.
    if (resId != 0 && strIndex != 0)
        return VF_Resource_GetString(resId, strIndex, true);
    return VF_String("", VF_String::EncPlatform);
}

// Filter flag and neighbour filter of point and line records. The results of
// the host's filter calls are not needed: a refused kind only narrows the
// filter.
void SetFilter(bool& changeFilter, API_NeigFilter& recFilter, VF_List<API_NeigID>* filter, short filterInit)
{
    // With a list, the filter is first initialised with the given code, or with 1 when none is
    // given, and then the listed kinds are set one by one. Initialising has to come first, as it
    // prepares the filter the kinds go into. Without a list the code alone decides, and with
    // neither the change flag stays false.
    if (filter != nullptr) {
        changeFilter = true;
        short code = filterInit == -1 ? 1 : filterInit;
        ACAPI_Interface('INFI', &recFilter, &code);
        for (long i = 0; i < filter->GetCount(); ++i) {
            API_NeigID kind = (*filter)[i];
            ACAPI_Interface('SNFI', &recFilter, &kind);
        }
    } else if (filterInit != -1) {
        changeFilter = true;
        short code = filterInit;
        ACAPI_Interface('INFI', &recFilter, &code);
    }
}

void SetCursors(bool& changeCursorSet, API_CursorSet& recSet, API_CursorSet* cursors)
{
    // The set is copied into the record, so the caller's cursor set is not needed after the filler
    // returns.
    if (cursors != nullptr) {
        changeCursorSet = true;
        recSet = *cursors;
    }
}

}  // namespace

VF_RubberData gRubberData = kRubberReset;

void VF_RubberData_Reset() { gRubberData = kRubberReset; }

void VF_GraphicInput_PointInit(API_GetPointType& rec, VF_String const& prompt, API_CursorSet* cursors,
                               API_Coord3D* plane1, API_Coord3D* plane2, VF_List<API_NeigID>* filter,
                               short filterInit)
{
    // Zeroing must come before the helpers: they write only what was given and rely on the change
    // flags being false otherwise.
    std::memset(&rec, 0, sizeof rec);
    SetPrompt(rec.prompt, prompt);
    SetFilter(rec.changeFilter, rec.filter, filter, filterInit);
    SetCursors(rec.changeCursorSet, rec.cursorSet, cursors);
    // The plane is changed only when both coordinates are given; a single one is ignored.
    if (plane1 != nullptr && plane2 != nullptr) {
        rec.changePlane = true;
        rec.planeCoord = *plane1;
        rec.planeCoord2 = *plane2;
    }
}

void VF_GraphicInput_PointInit(API_GetPointType& rec, short resId, short strIndex, API_CursorSet* cursors,
                               API_Coord3D* plane1, API_Coord3D* plane2, VF_List<API_NeigID>* filter,
                               short filterInit)
{
    VF_GraphicInput_PointInit(rec, ResourcePrompt(resId, strIndex), cursors, plane1, plane2, filter, filterInit);
}

void VF_GraphicInput_LineInit(API_GetLineType& rec, API_Coord3D const& start, VF_String const& prompt,
                              API_CursorSet* cursors, bool feedbackOff, API_Coord3D* plane,
                              VF_List<API_NeigID>* filter, short filterInit)
{
    std::memset(&rec, 0, sizeof rec);
    SetPrompt(rec.prompt, prompt);
    rec.startCoord = start;
    rec.disableDefaultFeedback = feedbackOff;
    SetFilter(rec.changeFilter, rec.filter, filter, filterInit);
    SetCursors(rec.changeCursorSet, rec.cursorSet, cursors);
    // Unlike point input, a line record takes its plane from a single coordinate.
    if (plane != nullptr) {
        rec.changePlane = true;
        rec.planeCoord = *plane;
    }
}

void VF_GraphicInput_LineInit(API_GetLineType& rec, API_Coord3D const& start, short resId, short strIndex,
                              API_CursorSet* cursors, bool feedbackOff, API_Coord3D* plane,
                              VF_List<API_NeigID>* filter, short filterInit)
{
    VF_GraphicInput_LineInit(rec, start, ResourcePrompt(resId, strIndex), cursors, feedbackOff, plane, filter,
                             filterInit);
}

void VF_GraphicInput_ArcInit(API_GetArcType& rec, API_Coord3D const& centre, API_Coord3D const& start,
                             VF_String const& prompt, API_CursorSet* cursors, bool feedbackOff, bool startGiven)
{
    std::memset(&rec, 0, sizeof rec);
    SetPrompt(rec.prompt, prompt);
    rec.origo = centre;
    rec.disableDefaultFeedback = feedbackOff;
    rec.startCoordGiven = startGiven;
    // Without the flag the start argument is ignored and the record's start stays zero, so a
    // caller may then pass any coordinate.
    if (startGiven)
        rec.startCoord = start;
    SetCursors(rec.changeCursorSet, rec.cursorSet, cursors);
}

void VF_GraphicInput_ArcInit(API_GetArcType& rec, API_Coord3D const& centre, API_Coord3D const& start, short resId,
                             short strIndex, API_CursorSet* cursors, bool feedbackOff, bool startGiven)
{
    VF_GraphicInput_ArcInit(rec, centre, start, ResourcePrompt(resId, strIndex), cursors, feedbackOff, startGiven);
}

// Polygon records get no neighbour filter here; the input method is passed on unchanged.
void VF_GraphicInput_PolyInit(API_GetPolyType& rec, API_Coord3D const& start, API_PolyGetMethod method,
                              VF_String const& prompt, API_CursorSet* cursors, bool feedbackOff, API_Coord3D* plane)
{
    std::memset(&rec, 0, sizeof rec);
    SetPrompt(rec.prompt, prompt);
    rec.startCoord = start;
    rec.method = method;
    rec.disableDefaultFeedback = feedbackOff;
    SetCursors(rec.changeCursorSet, rec.cursorSet, cursors);
    if (plane != nullptr) {
        rec.changePlane = true;
        rec.planeCoord = *plane;
    }
}

void VF_GraphicInput_PolyInit(API_GetPolyType& rec, API_Coord3D const& start, API_PolyGetMethod method, short resId,
                              short strIndex, API_CursorSet* cursors, bool feedbackOff, API_Coord3D* plane)
{
    VF_GraphicInput_PolyInit(rec, start, method, ResourcePrompt(resId, strIndex), cursors, feedbackOff, plane);
}

GSErrCode VF_User_Input_Point(API_Coord3D& point, API_Neig& neig, VF_String const& prompt, API_CursorSet* cursors,
                              API_Coord3D* plane1, API_Coord3D* plane2, VF_List<API_NeigID>* filter,
                              short filterInit, VF_RubberProc rubber, VF_RubberProc user, bool reset)
{
    // The reset must come before the callback is stored, since it clears userProc too. Without a
    // reset and without a new callback, the userProc of an earlier input stays in force.
    if (reset)
        VF_RubberData_Reset();
    if (user != nullptr)
        gRubberData.userProc = user;
    // The outputs are cleared before the host is called, so an early return cannot leave values
    // from an earlier pick in them.
    point = {0, 0, 0};
    std::memset(&neig, 0, sizeof neig);
    API_GetPointType rec;
    VF_GraphicInput_PointInit(rec, prompt, cursors, plane1, plane2, filter, filterInit);
    const GSErrCode err = ACAPI_Interface('IPOI', &rec, reinterpret_cast<void*>(rubber));
    if (err != NoError)
        return err;
    point = rec.pos;
    neig = rec.neig;
    return NoError;
}

GSErrCode VF_User_Input_Line(API_Coord3D& point1, API_Coord3D& point2, API_Neig& neig1, API_Neig& neig2,
                             VF_String const& prompt1, API_CursorSet* cursors1, API_Coord3D* plane1a,
                             API_Coord3D* plane1b, VF_List<API_NeigID>* filter1, short filterInit1,
                             VF_RubberProc rubber1, VF_RubberProc user1, VF_String const& prompt2,
                             API_CursorSet* cursors2, bool feedbackOff2, API_Coord3D* plane2,
                             VF_List<API_NeigID>* filter2, short filterInit2, VF_RubberProc rubber2,
                             VF_RubberProc user2, bool reset)
{
    if (reset)
        VF_RubberData_Reset();
    if (user1 != nullptr)
        gRubberData.userProc = user1;
    // Both picks are cleared at the start; a failure at the first point therefore leaves all four
    // outputs zero.
    point1 = point2 = {0, 0, 0};
    std::memset(&neig1, 0, sizeof neig1);
    std::memset(&neig2, 0, sizeof neig2);

    API_GetPointType first;
    VF_GraphicInput_PointInit(first, prompt1, cursors1, plane1a, plane1b, filter1, filterInit1);
    GSErrCode err = ACAPI_Interface('IPOI', &first, reinterpret_cast<void*>(rubber1));
    if (err != NoError)
        return err;
    point1 = first.pos;
    neig1 = first.neig;

    // The rubber line of the second pick starts at the first one, so the point can be stored only
    // now. Without a second rubber callback the shared start point is left alone.
    if (rubber2 != nullptr)
        gRubberData.startPoint = point1;
    // With no second callback, the one set for the first pick stays active during the second.
    if (user2 != nullptr)
        gRubberData.userProc = user2;
    API_GetLineType second;
    VF_GraphicInput_LineInit(second, point1, prompt2, cursors2, feedbackOff2, plane2, filter2, filterInit2);
    err = ACAPI_Interface('ILIN', &second, reinterpret_cast<void*>(rubber2));
    if (err != NoError)
        return err;
    point2 = second.pos;
    neig2 = second.neig;
    return NoError;
}

bool VF_User_Input_IsModKeyStateOn(VF_ModKeyCodes key)
{
    // An event created without a source carries the modifier state of the moment, so the answer
    // describes the keys at the time of this call. The flags hold one bit per key: with Shift
    // alone held, bit 17 (0x20000) is set and only the Shift query answers true.
    const CGEventFlags flags = CGEventGetFlags(CGEventCreate(nullptr));
    switch (key) {
    case VF_ModKey_Shift: return (flags & (1ull << 17)) != 0;
    case VF_ModKey_Control: return (flags & (1ull << 18)) != 0;
    case VF_ModKey_Option: return (flags & (1ull << 19)) != 0;
    case VF_ModKey_Command: return (flags & (1ull << 20)) != 0;
    case VF_ModKey_CapsLock: return (flags & (1ull << 16)) != 0;
    }
    // Reached only with a value outside the enumeration, which counts as a key that is not held.
    return false;
}

void VF_CursorSet_Set(API_CursorSet& set, API_CursorFormID c1, API_CursorFormID c2, API_CursorFormID c3,
                      API_CursorFormID c4, API_CursorFormID c5, API_CursorFormID c6, API_CursorFormID c7,
                      API_CursorFormID c8)
{
    std::memset(&set, 0, sizeof set);
    // The order of the arguments is the order of the slots: c1 goes to slot 0 and c8 to slot 7.
    // Anything else in the set stays zero.
    const API_CursorFormID forms[8] = {c1, c2, c3, c4, c5, c6, c7, c8};
    for (int i = 0; i < 8; ++i)
        set.slots[i] = forms[i];
}
