// Test hooks of the operating-system stand-ins: what was launched and opened,
// and a failing URL launcher.
#pragma once

#include <string>
#include <vector>

#include "host/types/ApiErrors.hpp"

namespace HostLaunch {

// The URLs launched and the paths opened, exactly as given.
const std::vector<std::string>& URLs();
const std::vector<std::string>& Documents();
// Makes the URL launcher's start answer `error` (0 switches it off).
void FailURLLauncher(GSErrCode error);
void Clear();

}  // namespace HostLaunch
