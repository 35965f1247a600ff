// The host's library manager: which library folders are loaded, the parts in
// them (object parts are ".gsm" files, picture parts image files), their
// library indices, and writing part files safely. The interface calls in
// host/api/ApiLibPart.* sit on top of this.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/types/ApiErrors.hpp"
#include "host/gsroot/UniString.hpp"
#include "host/library/PartFile.hpp"

namespace HostLibrary {

namespace fs = std::filesystem;

constexpr std::int32_t kTypeAny = 0;
constexpr std::int32_t kTypeObject = 4;
constexpr std::int32_t kTypePicture = 11;

enum class Origin { Embedded, Active, BuiltIn };

struct Part {
    std::int32_t index = 0;     // from 1; tied to the file path for the whole run
    fs::path file;
    GS::UniString name;         // display name: the file name without ".gsm", or with its extension for pictures
    std::int32_t type = 0;      // kTypeObject or kTypePicture
    bool missing = false;       // the file did not parse: listed, but counts as absent
    Origin origin = Origin::Active;
    // Parsed contents, shared with the library's cache of parsed files (a
    // generated part's body is large); null for pictures and missing parts.
    std::shared_ptr<const PartFile> contents;
    std::uint64_t revision = 0; // changes when the file is read again after a change; 0 for pictures

    // The parsed contents; an empty part for pictures and missing parts.
    const PartFile& Data() const;
};

// --- Libraries ---
// Forgets the libraries, the parts, the indices and the notes (a fresh run).
void Reset();
// The project's embedded library; an empty path for none.
void SetEmbeddedFolder(const fs::path& folder);
const fs::path& EmbeddedFolder();
const std::vector<fs::path>& ActiveFolders();
// APIERR_BADPARS for a folder that does not exist.
GSErrCode AddActiveFolder(const fs::path& folder);
GSErrCode SetActiveFolders(const std::vector<fs::path>& folders);
// The add-on's built-in library: searched last, never listed, read-only.
void SetBuiltInFolder(const fs::path& folder);
const fs::path& BuiltInFolder();
// Reads the folders again (after files changed on disk behind the host's back),
// and loads the stand-in modules they hold that are not loaded yet.
void Rescan();
// Changes when a scan finds other parts, or parts whose files changed: what was
// drawn from the parts may have changed.
std::uint64_t Generation();
// Writes a line to the notes and the report window, once per run.
void NoteOnce(const std::string& line);

// --- Parts ---
// First match in the order embedded, active, built-in; case ignored. A part
// with the missing-definition flag is still returned (the caller decides).
// type kTypeAny matches both kinds; for objects a trailing ".gsm" is ignored.
const Part* FindByName(const GS::UniString& name, std::int32_t type);
// Same main GUID, any revision; null for a malformed ID.
const Part* FindByOwnId(const std::string& uniqueId);
const Part* Get(std::int32_t index);
std::int32_t MaxIndex();
// Every part present, in search order.
const std::vector<Part>& Parts();
// True when the path lies inside the embedded or an active library.
bool InsideWritableLibrary(const fs::path& path);

// The part's parameters from its 'PARD' section, with a and b (the values of A
// and B, 0 when absent). False when the part has none or it does not parse.
bool DefaultParams(const Part& part, std::vector<ParamDef>& params, double& a, double& b);

// Writes a part file through a temporary file renamed over the target only when
// everything was written, so a failure never leaves a half-written part; then
// takes the part into the libraries as a scan would find it (the part given
// is kept as its contents, not read back from the file). APIERR_GENERAL with
// `error` set on failure.
GSErrCode WritePartFile(const fs::path& file, PartFile part, std::string& error);

// Path texts between the host's UTF-16 strings and the file system (UTF-8 on disk).
GS::UniString PathToUni(const fs::path& p);
fs::path UniToPath(const GS::UniString& s);

}  // namespace HostLibrary
