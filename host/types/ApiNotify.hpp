// Element, tool-change and project notifications. Element events of one user
// action (or of one add-on callback) are delivered as one batch after the
// action: a begin marker, one event per element with its net effect, an end
// marker.
#pragma once

#include <cstdint>

#include "host/types/ApiElements.hpp"
#include "host/types/ApiErrors.hpp"

enum API_ElementDBEventID : std::int32_t {
    APINotifyElement_EndEvents = -2,
    APINotifyElement_BeginEvents = -1,
    APINotifyElement_None = 0,
    APINotifyElement_New = 1,
    APINotifyElement_Copy = 2,
    APINotifyElement_Change = 3,
    APINotifyElement_Edit = 4,
    APINotifyElement_Delete = 5,
    APINotifyElement_Undo = 6,
    APINotifyElement_Redo = 7,
};

struct API_NotifyElementType {
    API_ElementDBEventID notifID;
    std::int32_t reserved0;
    API_Elem_Head elemHead;  // after the event; for a delete, as it was
    std::int32_t reserved[4];
};

using APIElementEventHandlerProc = GSErrCode(const API_NotifyElementType* elemType);
using APIToolChangeHandlerProc = GSErrCode(const API_ToolBoxItem* newToolbox);

// Project events (mask bits and the event passed to the handler).
enum API_NotifyEventID : std::int32_t {
    APINotify_New = 0x00000001,
    APINotify_NewAndReset = 0x00000002,
    APINotify_Open = 0x00000004,
    APINotify_PreSave = 0x00000008,
    APINotify_Close = 0x00000020,
    APINotify_ConvertUnId = 0x00000100,
    APINotify_ChangeWindow = 0x00080000,
    APINotify_UnitsChanged = 0x00800000,
};
using APIProjectEventHandlerProc = GSErrCode(API_NotifyEventID notifID, std::int32_t param);

// Edit transformations ('DRAG', 'ELEV', 'MIRR', 'ROTZ', 'RSIZ', 'STRE', 'VSTR';
// 'GENE' for other geometry changes).
using API_EditCmdID = std::int32_t;

struct API_ActTranPars {
    API_EditCmdID typeID;
    std::int32_t reserved0;
    double theDisp_x;
    double theDisp_y;
    double theDispZ;
    API_Coord theOrigo;
    API_Coord theAxeBase;
    API_Coord theAxeDir;
    double theCosA;
    double theSinA;
    double theRatio;
    std::int32_t reserved[4];
};

// type null: every element type.
GSErrCode ACAPI_Notify_CatchNewElement(const API_ToolBoxItem* elemType, APIElementEventHandlerProc* handler);
GSErrCode ACAPI_Notify_InstallElementObserver(APIElementEventHandlerProc* handler);
GSErrCode ACAPI_Notify_CatchToolChange(APIToolChangeHandlerProc* handler);
GSErrCode ACAPI_Notify_CatchProjectEvent(std::int32_t eventMask, APIProjectEventHandlerProc* handler);
// During a change or edit event: the element before its first change in the
// batch (record only); during a copy event: the source element.
GSErrCode ACAPI_Notify_GetParentElement(API_Element* element, API_ElementMemo* memo, std::uint64_t mask,
                                        API_UserData* userData);
GSErrCode ACAPI_Notify_GetTranParams(API_ActTranPars* actTranPars);
