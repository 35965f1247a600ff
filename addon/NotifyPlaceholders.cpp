/*
 * Both handlers leave their argument unread and report success.
 */
#include "addon/NotifyPlaceholders.hpp"

GSErrCode Notify_Element_Proc(const API_NotifyElementType*) { return NoError; }
GSErrCode Notify_ToolChange_Proc(const API_ToolBoxItem*) { return NoError; }
