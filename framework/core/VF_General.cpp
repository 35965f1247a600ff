/*
 * Small services over the host project and the system, each complete in one call and keeping
 * nothing between calls. Text crosses to the host as platform-encoded bytes, and host records are
 * zeroed before the host fills them. Module data goes through a memory handle that is released
 * here after storing and after reading. The two engine functions share one name test, and the
 * document and folder launchers check their target before handing its path to the system opener.
 * Failures come back as return values; no alert is shown.
 */
#include "framework/core/VF_General.hpp"

#include "framework/core/VF_UniString.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Guid.hpp"
#include "host/io/File.hpp"
#include "host/os/Launch.hpp"

#include <cstring>

namespace {

constexpr std::uint16_t kPlatformSign = 0x6D6D;  // 'mm'
constexpr long kMaxTitle = 255;
constexpr long kMaxURLBytes = 255;
const unsigned short kEmptyText[1] = {0};

// A match at the very start has index 0, hence the test against zero and not for a positive index:
// "engine" is found in "Fast Engine" at 5, "fast" at 0.
bool NameContains(GS::UniString const& menuName, VF_String const& text)
{
    return VF_String(menuName.ToUStr()).IndexOfIgnoreCase(text, 0) >= 0;
}

// Hands one path to the system's document opener as one argument: no shell
// sees it, so quotes, semicolons and spaces in it are just characters.
void LaunchDoc(VF_String const& path)
{
    const VF_String systemPath = path.Replace(":", "/");
    const VF_CString bytes = systemPath.ToCStr(VF_String::EncPlatform);
    OS::OpenDocument(bytes.Get() != nullptr ? bytes.Get() : "");
}

bool FileExists(VF_Location const& location)
{
    if (location.IsNull())
        return false;
    // Existence is judged by opening the file object and reading its status; the object closes
    // again when the function returns.
    IO::File file(static_cast<IO::Location>(location), IO::File::Fail);
    return file.GetStatus() == NoError;
}

}  // namespace

bool VF_General::DoModuleDataStore(VF_String const& text)
{
    if (text.GetLength() == 0) {
        // Deleting when nothing is stored counts as success, since the result the caller wants is
        // already there.
        const GSErrCode err = ACAPI_ModulData_Delete(GS::UniString());
        return err == NoError || err == APIERR_NOMODULEDATA;
    }
    // Storing replaces the old data; it is not deleted first, so a failed
    // store leaves the project's coordinate offset as it was.
    const VF_CString bytes = text.ToCStr(VF_String::EncPlatform);
    if (bytes.Get() == nullptr || bytes.GetLength() == 0)
        return false;
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(bytes.GetLength()), ALLCLEAR, 0);
    if (h == nullptr)
        return false;
    std::memcpy(*h, bytes.Get(), bytes.GetLength());
    API_ModulData data;
    std::memset(&data, 0, sizeof data);
    data.dataVersion = 1;
    data.platformSign = kPlatformSign;
    data.dataHdl = h;
    const GSErrCode err = ACAPI_ModulData_Store(&data, GS::UniString());
    // The handle stays this function's own after the store, so it is released whether or not the
    // host accepted the data.
    BMKillHandle(h);
    return err == NoError;
}

bool VF_General::DoModuleDataRead(VF_String& text)
{
    // Cleared first, so every failing path below leaves the caller with the empty text and not an
    // old value.
    text = VF_String(kEmptyText);
    API_ModulData data;
    std::memset(&data, 0, sizeof data);
    if (ACAPI_ModulData_Get(&data, GS::UniString()) != NoError)
        return false;
    // The text ends at the first NUL or at the end of the handle, whatever
    // its size: a foreign project's data is read without a fixed buffer.
    bool ok = true;
    if (data.dataHdl != nullptr) {
        const GSSize size = BMGetHandleSize(data.dataHdl);
        const char* bytes = *data.dataHdl;
        GSSize n = 0;
        // The size test must come before the byte is read, because the data need not contain a
        // NUL. Six bytes holding "abc", a NUL and "xy" give n = 3; three bytes "abc" also give 3.
        while (n < size && bytes[n] != 0)
            ++n;
        VF_String read;
        // Zero bytes skip the conversion and still succeed with the empty text. Converting into a
        // separate string keeps a failed conversion out of the caller's text.
        ok = n == 0 || read.Set(bytes, static_cast<unsigned int>(n), VF_String::EncPlatform);
        if (ok && n > 0)
            text = read;
        BMKillHandle(data.dataHdl);
    }
    return ok;
}

bool VF_General::HostProjectTitle(VF_String& title, bool* untitled)
{
    title = VF_String(kEmptyText);
    // Preset to true, so a host error or a missing location also reports the project as untitled.
    if (untitled != nullptr)
        *untitled = true;
    API_ProjectInfo info;
    std::memset(&info, 0, sizeof info);
    if (ACAPI_Environment('PROJ', &info) != NoError) {
        // The location belongs to this function on both paths. The zeroed record makes this a
        // harmless delete of null when the host set nothing.
        delete info.location;
        return false;
    }
    if (!info.untitled && info.location != nullptr) {
        VF_Location location;
        location.Set(*info.location);
        const int slash = location.LastIndexOf('/');
        // The name is what follows the last slash: in "a/b/Plan.pln" the slash is at 3, so the
        // text from 4 on is taken, extension included. Without a slash the whole location serves
        // as the name.
        VF_String name = slash >= 0 ? location.Substring(static_cast<unsigned int>(slash + 1)) : VF_String(location);
        if (static_cast<long>(name.GetLength()) > kMaxTitle)
            name = name.Substring(0, kMaxTitle);
        if (!name.IsNull())
            title = name;
        if (untitled != nullptr)
            *untitled = false;
    }
    delete info.location;
    return true;
}

short VF_General::CheckCurrentRenderingEngine(VF_String const& name)
{
    API_RendEngineID current;
    std::memset(&current, 0, sizeof current);
    if (ACAPI_Environment('GREN', &current) != NoError)
        return -1;
    GS::UniString menuName;
    EXPGetRendMenuStr(current, &menuName);
    return NameContains(menuName, name) ? 1 : 0;
}

bool VF_General::SetRenderingEngine(VF_String const& name)
{
    API_RendEngineID chosen;
    bool found = false;
    // Engine indexes start at 1. The loop stops as soon as a name matches, which keeps the
    // matching ID in chosen; another pass would overwrite it.
    for (std::int32_t i = 1; !found && i <= EXPGetRendCount(); ++i) {
        std::memset(&chosen, 0, sizeof chosen);
        if (EXPGetRendMDID(i, &chosen) != NoError)
            continue;
        GS::UniString menuName;
        EXPGetRendMenuStr(chosen, &menuName);
        found = NameContains(menuName, name);
    }
    if (!found)
        return false;
    API_RendEngineID current;
    std::memset(&current, 0, sizeof current);
    if (ACAPI_Environment('GREN', &current) != NoError)
        return false;
    // Both halves of the ID must agree. When the wanted engine is already current, the host is not
    // asked to change anything.
    if (current.developerID == chosen.developerID && current.localID == chosen.localID)
        return true;
    return ACAPI_Environment('CREN', &chosen) == NoError;
}

bool VF_General::OpenFolderByLoc(VF_Location& folder)
{
    if (!folder.IsFolder())
        return false;
    LaunchDoc(folder.GetPOSIXPath());
    return true;
}

bool VF_General::LaunchDocByLoc(VF_Location const& file)
{
    if (!FileExists(file))
        return false;
    LaunchDoc(file.GetPOSIXPath());
    return true;
}

bool VF_General::LaunchDocByPath(VF_String const& path)
{
    if (!FileExists(VF_Location(path)))
        return false;
    LaunchDoc(path);
    return true;
}

bool VF_General::LaunchURLByPath(VF_String const& url)
{
    const VF_CString bytes = url.ToCStr(VF_String::EncPlatform);
    // The count is lowered by one to leave out the terminator, so 21 bytes give a length of 20; an
    // empty result stays at 0 and does not become -1.
    long length = bytes.GetLength() > 0 ? static_cast<long>(bytes.GetLength()) - 1 : 0;
    if (length > kMaxURLBytes)
        length = kMaxURLBytes;
    unsigned char text[kMaxURLBytes + 1];  // length-prefixed
    text[0] = static_cast<unsigned char>(length);
    if (length > 0)
        std::memcpy(text + 1, bytes.Get(), static_cast<std::size_t>(length));
    ICInstance instance = nullptr;
    if (ICStart(&instance, 0x20202020) != NoError)
        return false;
    const unsigned char hint[1] = {0};
    long selStart = 0;
    long selEnd = length;
    // The selection from 0 to length covers the whole text. The result is kept so that the
    // instance is stopped before returning, on success and on failure alike.
    const GSErrCode err =
        ICLaunchURL(instance, hint, reinterpret_cast<const char*>(text + 1), length, &selStart, &selEnd);
    ICStop(instance);
    return err == NoError;
}

API_Guid VF_General::StringToGuid(VF_String const& text)
{
    GS::Guid guid;
    // Null text is turned away before the conversion; both refusals give the same null GUID, so
    // callers have one value to test.
    if (text.IsNull() || !guid.ConvertFromString(VF_ToUniString(text)))
        return APINULLGuid;
    return GSGuid2APIGuid(guid);
}
