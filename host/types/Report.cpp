#include "host/types/Report.hpp"

#include "host/types/CallLog.hpp"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace HostReport {

namespace {

std::vector<Line>& TheLines()
{
    static std::vector<Line> lines;
    return lines;
}

// Formats in the C locale whatever locale the process has.
std::string FormatC(const char* format, va_list args)
{
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t previous = uselocale(cLocale);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<std::size_t>(n));
    }
    uselocale(previous);
    return out;
}

}  // namespace

const std::vector<Line>& Lines() { return TheLines(); }

std::vector<std::string> Alerts()
{
    std::vector<std::string> out;
    for (const Line& l : TheLines())
        if (l.withAlert)
            out.push_back(l.text);
    return out;
}

void Clear() { TheLines().clear(); }

void Write(std::string text, bool withAlert) { TheLines().push_back({std::move(text), withAlert}); }

}  // namespace HostReport

void ACAPI_WriteReport(const char* format, bool withAlert, ...)
{
    HostCalls::Enter("ACAPI_WriteReport", withAlert ? "alert" : "");
    if (format == nullptr)
        return;
    va_list args;
    // The interface fixes a bool before the variable arguments; both compilers
    // pass it as a promoted int, which clang flags as undefined.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
    va_start(args, withAlert);
#ifdef __clang__
#pragma clang diagnostic pop
#endif
    std::string text = HostReport::FormatC(format, args);
    va_end(args);
    HostReport::Write(std::move(text), withAlert);
}
