// Test hooks of the interface: the environment's release, language code and
// companion switch.
#pragma once

#include <cstdint>
#include <string>

namespace HostEnvironment {

void SetRelease(std::int32_t mainVersion, std::int32_t releaseVersion = 0);
void SetLanguageCode(const std::string& code);
const std::string& LanguageCode();
void SetCompanionPresent(bool present);
bool CompanionPresent();
// Back to release 25, language "INT", no companion.
void Reset();

}  // namespace HostEnvironment
