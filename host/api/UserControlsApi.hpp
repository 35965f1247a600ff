// The 'SUCC' selector over the dialog manager's user controls.
#pragma once

namespace HostUserControlsApi {

void RegisterSelectors();

}  // namespace HostUserControlsApi
