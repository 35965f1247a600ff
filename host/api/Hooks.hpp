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
// The add-on's last ACAPI_KeepInMemory request.
bool KeptInMemory();
// The length decimals 'GPRF' answers (3 by default).
void SetLengthDecimals(std::int16_t decimals);
// 'APPL' (the application information, API_ServerApplicationInfo) and 'GPRF'
// (the working-unit preferences, API_WorkingUnitPrefs).
void RegisterSelectors();
// Back to release 25, language "INT", no companion, not kept in memory.
void Reset();

}  // namespace HostEnvironment
