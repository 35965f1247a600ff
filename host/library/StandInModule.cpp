#include "host/library/StandInModule.hpp"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <bit>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <system_error>

#include "host/gsroot/Violations.hpp"
#include "host/library/Library.hpp"
#include "host/library/StandIn.hpp"

namespace HostLibrary {

namespace fs = std::filesystem;

namespace {

// What the dynamic loader holds, for the process's life: a module's code may
// be referred to by what it left with the C++ runtime (destructors of its
// statics), so a handle is never closed; loading the same path again in a
// later run uses it as it is.
struct Loaded {
    void* handle = nullptr;
    HostStandIn::ModuleRegistration registration = nullptr;
};

struct ProcessModules {
    std::map<std::string, Loaded> byPath;
    std::map<std::string, std::uint32_t> ids;  // stable per path, from 1
};

ProcessModules& P()
{
    static ProcessModules p;
    return p;
}

struct RunModules {
    std::vector<ModuleState> modules;
    std::map<std::string, std::size_t> index;
    bool strict = false;
};

RunModules& R()
{
    static RunModules r;
    return r;
}

std::uint32_t IdOf(const std::string& key)
{
    auto [it, inserted] = P().ids.emplace(key, static_cast<std::uint32_t>(P().ids.size() + 1));
    return it->second;
}

#if defined(__x86_64__)
constexpr std::uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr std::uint16_t kMachine = EM_386;
#else
#error "the machine code of this architecture is not known"
#endif
constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kByteOrder = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

std::string ReadHead(const fs::path& file, std::vector<unsigned char>& head, std::uint64_t& size)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return "not a regular file";
    size = fs::file_size(file, ec);
    if (ec)
        return "cannot read the file";
    std::ifstream in(file, std::ios::binary);
    head.assign(kModuleHeadBytes, 0);
    if (!in)
        return "cannot read the file";
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return {};
}

// Opens the module and finds its registration function; an empty text on success.
std::string Open(const std::string& key, Loaded& out)
{
    auto it = P().byPath.find(key);
    if (it != P().byPath.end()) {
        out = it->second;
        return {};
    }
    dlerror();
    // Every symbol is bound now, so a module built against another host fails
    // here rather than in the middle of drawing a part.
    void* handle = dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        return std::string("cannot be loaded: ") + (why ? why : "unknown reason");
    }
    Loaded l;
    l.handle = handle;
    l.registration =
        reinterpret_cast<HostStandIn::ModuleRegistration>(dlsym(handle, HostStandIn::kModuleRegistrationSymbol));
    P().byPath[key] = l;
    out = l;
    return {};
}

// Runs the registration function; an empty text when it registered something.
std::string Register(const Loaded& l, std::uint32_t id, std::uint64_t& registrations)
{
    if (l.registration == nullptr)
        return std::string("has no registration function ") + HostStandIn::kModuleRegistrationSymbol;
    const std::uint64_t before = HostStandIn::RegistrationCount();
    std::string problem;
    HostStandIn::BeginModule(id);
    try {
        l.registration();
    } catch (const std::exception& e) {
        problem = std::string("its registration function failed: ") + e.what();
    } catch (...) {
        problem = "its registration function failed";
    }
    HostStandIn::EndModule();
    registrations = HostStandIn::RegistrationCount() - before;
    if (!problem.empty()) {
        // Half a registration is no registration: the parts it named fall
        // back to having no stand-in.
        HostStandIn::UnregisterModule(id);
        registrations = 0;
        return problem;
    }
    return registrations == 0 ? "registers no stand-in" : std::string();
}

void Report(const ModuleState& m)
{
    const std::string line = "stand-in module " + m.file.string() + ": " + m.problem;
    NoteOnce(line);
    if (R().strict)
        HostLog::RecordViolation("stand-in module", line);
}

}  // namespace

std::string CheckModuleHeader(std::span<const unsigned char> head, std::uint64_t fileSize)
{
    using Header = ElfW(Ehdr);
    using ProgramHeader = ElfW(Phdr);
    if (head.size() < SELFMAG || std::memcmp(head.data(), ELFMAG, SELFMAG) != 0)
        return "not a shared library (no ELF header)";
    if (head.size() < sizeof(Header) || fileSize < sizeof(Header))
        return "shorter than an ELF header";
    if (head[EI_CLASS] != kClass || head[EI_DATA] != kByteOrder || head[EI_VERSION] != EV_CURRENT)
        return "built for another word size, byte order or ELF version";
    Header h;
    std::memcpy(&h, head.data(), sizeof h);
    if (h.e_type != ET_DYN)
        return "not a shared library (ELF type " + std::to_string(h.e_type) + ")";
    if (h.e_machine != kMachine)
        return "built for another machine (ELF machine " + std::to_string(h.e_machine) + ")";
    if (h.e_ehsize != sizeof(Header) || h.e_phentsize != sizeof(ProgramHeader) || h.e_phnum == 0 ||
        h.e_phnum == PN_XNUM)
        return "malformed ELF header (sizes or program-header count)";
    // 64-bit sums: a huge offset must not wrap round to look small.
    const std::uint64_t tableBytes = std::uint64_t(h.e_phnum) * sizeof(ProgramHeader);
    if (h.e_phoff > fileSize || tableBytes > fileSize - h.e_phoff)
        return "program headers lie beyond the end of the file";
    return {};
}

void LoadModules(const std::vector<fs::path>& files)
{
    for (const fs::path& file : files) {
        const std::string key = file.lexically_normal().string();
        if (R().index.count(key) != 0)
            continue;
        R().index[key] = R().modules.size();
        ModuleState m;
        m.file = file;
        std::vector<unsigned char> head;
        std::uint64_t size = 0;
        m.problem = ReadHead(file, head, size);
        if (m.problem.empty())
            m.problem = CheckModuleHeader(head, size);
        Loaded l;
        if (m.problem.empty())
            m.problem = Open(key, l);
        if (m.problem.empty())
            m.problem = Register(l, IdOf(key), m.registrations);
        m.registered = m.problem.empty();
        R().modules.push_back(m);
        if (!m.registered)
            Report(m);
    }
}

void UnloadModules()
{
    for (const ModuleState& m : R().modules)
        if (m.registered)
            HostStandIn::UnregisterModule(IdOf(m.file.lexically_normal().string()));
    R() = RunModules();
}

std::vector<ModuleState> Modules() { return R().modules; }

void SetStrictModules(bool on) { R().strict = on; }

}  // namespace HostLibrary
