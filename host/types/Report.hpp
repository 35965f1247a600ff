// The host's report window: one line per call, formatted like printf in the C
// locale without a length limit. With the alert flag the host also shows the
// text in an information alert; until alerts are answered from the dialog
// queue, that alert is recorded.
#pragma once

#include <string>
#include <vector>

void ACAPI_WriteReport(const char* format, bool withAlert, ...) __attribute__((format(printf, 1, 3)));

namespace HostReport {

struct Line {
    std::string text;
    bool withAlert = false;
};

// What ACAPI_WriteReport records, for the host's own notes: not logged.
void Write(std::string text, bool withAlert);

const std::vector<Line>& Lines();
// The texts of the lines written with the alert flag.
std::vector<std::string> Alerts();
void Clear();

}  // namespace HostReport
