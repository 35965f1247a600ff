/*
 * Lets the framework's add-ons find out about each other through marker files in the host's
 * settings folder and a test command sent to the suite. The host version is part of each marker's
 * name, so every path starts from HostVersion and markers of different host versions stay apart.
 * The add-on's marker is written and read with the record functions of the settings files, while
 * for the suite's marker only its existence is tested.
 */
#include "framework/core/VF_Comm.hpp"

#include "framework/core/VF_AddonConfig.hpp"
#include "framework/core/VF_AddonSettings.hpp"
#include "framework/core/VF_File.hpp"
#include "host/io/File.hpp"
#include "host/io/FileSystem.hpp"

namespace {

constexpr VF_String::Encoding kPlatform = VF_String::EncPlatform;
constexpr std::uint32_t kBlanks = 0x20202020u;        // four blanks: no add-on
constexpr std::uint32_t kDeveloperId = 0x4B4F5256u;   // the framework firm's developer id

// The result is built in a local and assigned at the end, so on failure the caller's location is
// unchanged.
bool SpecialFolderFile(VF_String const& name, VF_Location& location)
{
    IO::Location folder;
    if (IO::fileSystem.GetSpecialLocation(IO::FileSystem::SettingsFolderId, &folder) != NoError)
        return false;
    VF_Location loc;
    loc.Set(folder);
    loc += "/";
    loc += name;
    location = loc;
    return true;
}

VF_String VersionText(long version) { return VF_String::LongToString(version, 0); }

}  // namespace

// Gives 0 when the host does not report its release; the marker names are then built with 0.
long VF_Comm::HostVersion()
{
    API_ServerApplicationInfo info = {};
    return ACAPI_GetReleaseNumber(&info) ? info.mainVersion : 0;
}

// For version 25 the name ends in "_25.sui". AddOnsFileDelete finds the markers by that ending, so
// the two must change together.
bool VF_Comm::AddOnFileLocation(long const& hostVersion, VF_Location& location)
{
    VF_String name(sett_ADDON_SETTINGS_FILE_NAME, kPlatform);
    name += "_";
    name += VersionText(hostVersion);
    name += ".sui";
    return SpecialFolderFile(name, location);
}

bool VF_Comm::SuiteFileLocation(long const& hostVersion, VF_Location& location)
{
    VF_String name("KorvaSuite_AC", kPlatform);
    name += VersionText(hostVersion);
    name += ".sui";
    return SpecialFolderFile(name, location);
}

// Replaces an earlier marker in a fixed order: delete the old file, create an empty one, then
// write the single record into it.
bool VF_Comm::AddOnFileWrite(bool loaded)
{
    VF_Location location;
    if (!AddOnFileLocation(HostVersion(), location))
        return false;
    bool exists = false;
    unsigned long long length = 0;
    VF_File::DataLength(location, length, &exists);
    if (exists)
        VF_File::Delete(location);
    {
        // The inner block ends the life of this file object before WriteBin works on the same
        // file.
        IO::File created(static_cast<IO::Location>(location), IO::File::Create);
        if (created.GetStatus() != NoError)
            return false;
    }
    VF_List<VF_Setting> records;
    VF_Setting record;
    record.key = VF_String("KorvaSuite Loaded", kPlatform);
    record.value = VF_String(loaded ? "TRUE" : "FALSE", kPlatform);
    records.AddData(record, -1);
    VF_ByteBuffer text;
    if (!VF_AddonSettings_BuildFile(records, text))
        return false;
    return VF_File::WriteBin(location, text.Data(), static_cast<long>(text.Size()), false, true) == 0;
}

// True only for a file with exactly one record whose value is TRUE. A missing file reads as an
// empty list and so gives false, as does a damaged one.
bool VF_Comm::AddOnFileRead()
{
    VF_Location location;
    if (!AddOnFileLocation(HostVersion(), location))
        return false;
    VF_List<VF_Setting> records;
    if (!VF_AddonSettings_ReadRecords(location, records))
        return false;
    const VF_String wanted("TRUE", kPlatform);
    return records.GetCount() == 1 && records[0].value.GetLength() == wanted.GetLength() &&
           VF_String::Compare(records[0].value, 0, wanted, 0, 0) == 0;
}

void VF_Comm::AddOnFileDelete()
{
    VF_Location location;
    if (AddOnFileLocation(HostVersion(), location))
        VF_File::Delete(location);
}

// Removes the markers of all add-ons for the running host version only; those of other versions
// have another number in their ending.
void VF_Comm::AddOnsFileDelete()
{
    IO::Location special;
    if (IO::fileSystem.GetSpecialLocation(IO::FileSystem::SettingsFolderId, &special) != NoError)
        return;
    VF_Location folder;
    folder.Set(special);
    VF_List<VF_Location> files;
    folder.GetFilesInFolder(nullptr, false, &files);
    // The underscore directly before the number matters: the suite's own marker has "AC" there, as
    // in "AC25.sui", and so is not matched by "_25.sui".
    VF_String ending("_", kPlatform);
    ending += VersionText(HostVersion());
    ending += ".sui";
    for (long i = 0; i < files.GetCount(); ++i) {
        // Only the part after the last slash is compared, so folder names play no role.
        const int slash = files[i].LastIndexOf('/');
        const VF_String last = files[i].Substring(static_cast<unsigned int>(slash + 1));
        if (last.EndsWith(ending))
            VF_File::Delete(files[i]);
    }
}

// The command is tried first because an answer proves that the suite is running. When the result
// is true but answeredCommand is false, the marker file is the only evidence.
bool VF_Comm::SuiteIsLoaded(bool& answeredCommand)
{
    const API_ModulID suite = SuiteMDID();
    if (ACAPI_Command_Test(&suite, 'SUIT', 0) == NoError) {
        answeredCommand = true;
        return true;
    }
    answeredCommand = false;
    return SuiteFileExist();
}

bool VF_Comm::SuiteFileExist()
{
    VF_Location location;
    if (!SuiteFileLocation(HostVersion(), location))
        return false;
    // Opened in the mode that fails on a missing file, so the probe does not create the marker it
    // looks for.
    IO::File probe(static_cast<IO::Location>(location), IO::File::Fail);
    return probe.GetStatus() == NoError;
}

API_ModulID VF_Comm::SuiteMDID() { return API_ModulID{kDeveloperId, 0x53554954u}; }

API_ModulID VF_Comm::GetMDID(VF_Comm_AddOnsCode code)
{
    // 26 entries for the codes -3 to 22; -1 names no add-on.
    if (code < -3 || code > 22 || code == -1)
        return API_ModulID{kBlanks, kBlanks};
    // Adding 3 makes the offset start at 0: code -3 gives 0x4B500000, code 0 gives 0x4B500003 and
    // code 22 gives 0x4B500019. Offset 2, which belongs to -1, is never handed out.
    return API_ModulID{kDeveloperId, 0x4B500000u + static_cast<std::uint32_t>(code + 3)};
}
