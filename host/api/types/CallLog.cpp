#include "host/api/types/CallLog.hpp"

namespace HostCalls {

namespace {

struct Injection {
    std::string name;
    GSErrCode error;
    int skip;
    int count;
    std::function<bool(const std::string&)> predicate;
};

std::vector<Call>& TheLog()
{
    static std::vector<Call> log;
    return log;
}

std::vector<Injection>& Injections()
{
    static std::vector<Injection> list;
    return list;
}

}  // namespace

GSErrCode Enter(const std::string& name, const std::string& detail)
{
    GSErrCode injected = NoError;
    for (auto it = Injections().begin(); it != Injections().end(); ++it) {
        if (it->name != name || (it->predicate && !it->predicate(detail)))
            continue;
        if (it->skip > 0) {
            --it->skip;
            continue;
        }
        injected = it->error;
        if (it->count > 0 && --it->count == 0)
            Injections().erase(it);
        break;
    }
    TheLog().push_back({name, detail, injected});
    return injected;
}

void Leave(const std::string& name, GSErrCode result)
{
    auto& log = TheLog();
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
        if (it->name == name) {
            it->result = result;
            return;
        }
    }
}

const std::vector<Call>& Log() { return TheLog(); }
void ClearLog() { TheLog().clear(); }

std::vector<Call> CallsNamed(const std::string& name)
{
    std::vector<Call> out;
    for (const Call& c : TheLog())
        if (c.name == name)
            out.push_back(c);
    return out;
}

void InjectFailure(const std::string& name, GSErrCode error, int skip, int count,
                   std::function<bool(const std::string&)> predicate)
{
    Injections().push_back({name, error, skip, count, std::move(predicate)});
}

void ClearInjections() { Injections().clear(); }

std::string SelectorText(std::uint32_t code)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>((code >> (8 * (3 - i))) & 0xFF);
    return s;
}

}  // namespace HostCalls
