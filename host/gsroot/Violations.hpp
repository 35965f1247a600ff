// The host's violation log: mistakes of the add-on (wrong database, double free,
// unanswered question ...) that the host answers with its usual error code and
// also records, so that a test fails at tear-down unless it expected them.
#pragma once

#include <string>
#include <vector>

namespace HostLog {

struct Violation {
    std::string call;
    std::string reason;
};

void RecordViolation(const std::string& call, const std::string& reason);
const std::vector<Violation>& Violations();
// Removes and returns the recorded violations (tests that expect one take it).
std::vector<Violation> TakeViolations();
void ClearViolations();

}  // namespace HostLog
