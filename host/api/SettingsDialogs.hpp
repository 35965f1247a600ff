// 'OBJS' and 'SETD': the host's object-settings and tool-settings dialogs,
// answered by the scripted user.
#pragma once

namespace HostSettingsDialogs {

void RegisterSelectors();

}  // namespace HostSettingsDialogs
