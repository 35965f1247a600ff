// The element and tool-change handlers that Initialize installs. Until the
// element-event collector is part of the add-on they accept every event and
// do nothing with it.
#pragma once

#include "host/api/types/ApiNotify.hpp"

GSErrCode Notify_Element_Proc(const API_NotifyElementType* elemType);
GSErrCode Notify_ToolChange_Proc(const API_ToolBoxItem* newToolbox);
