/*
 * Keeps the registered file types in one process-wide list that every FileTypeManager adds to,
 * whatever its name. An id is the type's position plus one, and it holds until Reset empties the
 * list.
 */
#include "host/io/FileTypes.hpp"

#include <vector>

namespace {

std::vector<FTM::FileType>& Types()
{
    static std::vector<FTM::FileType> types;
    return types;
}

}  // namespace

namespace FTM {

FileType::FileType(const char* desc, const char* ext, std::uint32_t creator, std::uint32_t type, short icon,
                   DetectProc, const char* mime, bool vis)
    : description(desc != nullptr ? desc : ""),
      extension(ext != nullptr ? ext : ""),
      macCreator(creator),
      macType(type),
      iconId(icon),
      mimeType(mime != nullptr ? mime : ""),
      visible(vis)
{
}

FileTypeManager::FileTypeManager(const char* name) : name_(name != nullptr ? name : "") {}

GeneralID FileTypeManager::AddType(const FileType& type, GroupID)
{
    Types().push_back(type);
    // The size after the push is the new id: the first type gets 1, which leaves 0 for
    // UnknownType.
    return static_cast<GeneralID>(Types().size());
}

const FileType* GetType(GeneralID id)
{
    if (id < 1 || id > static_cast<GeneralID>(Types().size()))
        return nullptr;
    // Points into the list itself, so the pointer holds only until the next AddType or Reset.
    return &Types()[static_cast<std::size_t>(id - 1)];
}

}  // namespace FTM

namespace HostFileTypes {

std::size_t Count() { return Types().size(); }
void Reset() { Types().clear(); }

}  // namespace HostFileTypes
