// libFuzzer entry point: the session-script parser on any bytes (parsing
// only; a script that parses is not run). The corpus in
// corpus/session_script is replayed as an ordinary test.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/script/Session.hpp"
#include "host/script/SimHost.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SimHost* host = new SimHost();
    HostSession::Session session(*host, host->Home());
    std::vector<std::string> errors;
    session.Parse(std::string(reinterpret_cast<const char*>(data), size), errors);
    return 0;
}
