// The host's call log and failure injection. Every interface call enters here
// first: the call is logged, and an injected failure is answered before the
// call has any effect.
//
// Entering a call must stay cheap and small: the terrain reads millions of
// components in one command. Names are interned once, details are kept in one
// text arena (or, for the hottest calls, as numbers or GUID bytes formatted
// only when somebody reads the log), and the calls are packed into a stream of
// short records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/types/ApiErrors.hpp"

namespace HostGuid {
void Made(std::uint64_t state, unsigned char out[16]);
bool StateAfter(const unsigned char* raw, std::uint64_t& state);
}  // namespace HostGuid

namespace HostCalls {

struct Call {
    std::string name;    // "ACAPI_Element_Get", "ACAPI_Environment 'GLIB'", "DG::SetItemText"
    std::string detail;  // key arguments, free text
    GSErrCode result = NoError;
};

// A detail of two numbers, formatted with `format` (a string literal taking two
// long long arguments) only when the log is read or an injection looks at it.
struct NumberDetail {
    const char* format;
    long long a = 0;
    long long b = 0;
};

// A detail that is one GUID: its 16 bytes, read as the GUID's text
// ("XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX") only when the log is read or an
// injection looks at it. The element calls name their element this way.
struct GuidDetail {
    unsigned char bytes[16];
};

// Logs the call and answers the injected error for it, or NoError.
// Usage: if (GSErrCode e = HostCalls::Enter("ACAPI_X", detail)) return e;
GSErrCode Enter(std::string_view name, std::string_view detail = {});
GSErrCode Enter(std::string_view name, const NumberDetail& detail);
GSErrCode Enter(std::string_view name, const GuidDetail& detail);
// Records the result of the last entered call with that name.
void Leave(std::string_view name, GSErrCode result);

// A call's name as a number, the same for the life of the process (a clear
// of the log keeps it). A call made for every element of a large site keeps
// its number in a function-local static and enters and leaves by it: no
// lookup of its name's text on either side.
using CallId = std::uint32_t;
CallId Intern(std::string_view name);
GSErrCode Enter(CallId name, std::string_view detail);
GSErrCode Enter(CallId name, const GuidDetail& detail);
GSErrCode Enter(CallId name, const NumberDetail& detail);
void RecordResult(CallId name, GSErrCode result);

namespace Internal {
// How many names' last calls have a result other than NoError on record
// (or had one, since set back).
extern std::size_t gLastKept;
// By name's number: whether its last call has such a result on record.
extern const std::uint8_t* gKept;
}  // namespace Internal

// Leaving with NoError when the name's last call has no other result on
// record changes nothing: nearly every call leaves so, and does no more than
// these tests (one failed call of another name, kept for the rest of a
// command, does not send every other call to the log).
inline void Leave(CallId name, GSErrCode result)
{
    if (result != NoError || (Internal::gLastKept != 0 && Internal::gKept[name] != 0))
        RecordResult(name, result);
}

// The log as calls; the view is rebuilt when the log has grown since the last read.
const std::vector<Call>& Log();
void ClearLog();
// Calls logged so far (cheap).
std::size_t LogSize();
// Calls logged with this name (exact match).
std::vector<Call> CallsNamed(const std::string& name);

// Injection: calls whose name matches (and, when given, whose detail satisfies
// the predicate) fail with `error`. `skip` matching calls pass first, then
// `count` fail (count < 0: all of them).
void InjectFailure(const std::string& name, GSErrCode error, int skip = 0, int count = 1,
                   std::function<bool(const std::string& detail)> predicate = {});
void ClearInjections();

// Text of a four-character selector code: 'GLIB' -> "GLIB".
std::string SelectorText(std::uint32_t code);

// The host makes element GUIDs from one seeded stream (HostGuid): from a
// GUID the stream made, the stream's state can be found again, and from a
// state every GUID made after it: a run of GUIDs made one after the other
// (an import's new elements) can be kept as a state and a count. Whether a
// GUID belongs to a run is always checked against its bytes.
namespace GuidStream {
// How far the state moves for each GUID.
constexpr std::uint64_t kStep = 2 * 0x9E3779B97F4A7C15ull;
// The state of the stream right after it made `raw` (16 bytes as the
// interface passes a GUID), or false when the stream did not make it.
inline bool StateAfter(const unsigned char* raw, std::uint64_t& state) { return HostGuid::StateAfter(raw, state); }
// The GUID the stream makes next from `state`, as the interface passes it.
inline void Made(std::uint64_t state, unsigned char out[16]) { HostGuid::Made(state, out); }
}  // namespace GuidStream

}  // namespace HostCalls
