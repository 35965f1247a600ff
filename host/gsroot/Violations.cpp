/*
 * Keeps violations in one process-wide list, in the order recorded; the list is built on first
 * use, so even code running during static initialisation can record.
 */
#include "host/gsroot/Violations.hpp"

namespace HostLog {

namespace {
std::vector<Violation>& Log()
{
    static std::vector<Violation> log;
    return log;
}
}  // namespace

void RecordViolation(const std::string& call, const std::string& reason)
{
    Log().push_back({call, reason});
}

const std::vector<Violation>& Violations() { return Log(); }

std::vector<Violation> TakeViolations()
{
    std::vector<Violation> out;
    out.swap(Log());
    return out;
}

void ClearViolations() { Log().clear(); }

}  // namespace HostLog
