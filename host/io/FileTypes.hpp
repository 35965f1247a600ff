// The file-type registry: a type has a description, an extension, two Mac
// codes (creator and type) and an icon. Its id serves as a file-dialog filter
// and tells picture decoding what to expect (UnknownType: detect from the
// content).
#pragma once

#include <cstdint>
#include <string>

namespace FTM {

using GeneralID = std::int32_t;
using TypeID = GeneralID;
using GroupID = std::int32_t;

constexpr GeneralID UnknownType = 0;
constexpr GroupID RootGroup = 1;

using DetectProc = bool (*)(const void* data, std::int32_t size);

class FileType {
public:
    FileType(const char* description, const char* extension, std::uint32_t macCreator, std::uint32_t macType,
             short iconId, DetectProc detect = nullptr, const char* mimeType = nullptr, bool visible = true);

    std::string description;  // application encoding as given
    std::string extension;    // without the dot
    std::uint32_t macCreator;
    std::uint32_t macType;
    short iconId;
    std::string mimeType;
    bool visible;
};

// A named manager through which a module registers its types.
class FileTypeManager {
public:
    explicit FileTypeManager(const char* name);
    // Registers the type in `group`; answers its id (never UnknownType).
    GeneralID AddType(const FileType& type, GroupID group = RootGroup);
    const std::string& GetName() const { return name_; }

private:
    std::string name_;
};

// The registered type of an id, null for UnknownType and unknown ids.
const FileType* GetType(GeneralID id);

}  // namespace FTM

namespace HostFileTypes {

std::size_t Count();
void Reset();

}  // namespace HostFileTypes
