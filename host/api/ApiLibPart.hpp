// Library parts and libraries of the host interface: searching and reading
// parts, their parameters and sections, creating and saving parts, and the
// library list ('GLIB', 'SLIB', 'ALIB', 'OWLP' in ACAPI_Environment; 'COMP',
// 'OPAR', 'GPAR', 'CPAR' in ACAPI_Goodies).
#pragma once

#include <cstdint>

#include "host/types/ApiBase.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiErrors.hpp"
#include "host/types/ApiParams.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/UniString.hpp"
#include "host/io/Location.hpp"

enum API_LibTypeID : std::int32_t {
    API_LibTypeAny = 0,
    API_LibTypeObject = 4,
    API_LibTypePicture = 11,
};

constexpr int API_UniLongNameLen = 256;  // display name capacity with the terminator
constexpr int API_UnIDLen = 128;         // unique-ID text capacity with the terminator

struct API_LibPart {
    API_LibTypeID typeID;              // set before a search; 0 matches any
    std::int32_t index;                // library index, from 1
    GS::UniChar docuName[API_UniLongNameLen];  // display name
    bool missingDef;                   // the part's file did not load: treat as absent
    std::uint8_t reserved0[7];
    IO::Location* location;            // the caller owns it after search, get and save
    char ownUnID[API_UnIDLen];         // "{main}-{revision}"
    char parentUnID[API_UnIDLen];
    bool isTemplate;
    bool isPlaceable;
    std::uint8_t reserved1[2];
    std::int32_t stored32;             // kept with the part, copied to parts made from it
    std::int16_t stored16;
    std::int16_t reserved2;
    std::int32_t reserved[4];
};

// One library in the list of 'GLIB' and 'SLIB'.
struct API_LibraryInfo {
    IO::Location location;
    GS::UniString name;
};

struct API_LibPartSection {
    std::uint32_t sectType;  // four-character code, 'PARD', '2DSC' ...
    std::int16_t subIdent;
    std::int16_t version;
};

// Object details kept with the parameter definition: two flags (bytes 0 and 2).
struct API_LibPartDetails {
    bool fixSize;
    bool reserved0;
    bool autoHotspot;
    bool reserved1;
    std::int32_t reserved[15];
};

// The answer of 'GPAR': the owner's actual parameters in a new handle the caller owns.
struct API_GetParamsType {
    double a;
    double b;
    API_AddParType** params;
    std::int32_t reserved[8];
};

GSErrCode ACAPI_LibPart_Search(API_LibPart* part, bool createIfMissing);
GSErrCode ACAPI_LibPart_Get(API_LibPart* part);
// The highest library index given out so far.
GSErrCode ACAPI_LibPart_GetNum(std::int32_t* count);
GSErrCode ACAPI_LibPart_GetParams(std::int32_t libInd, double* a, double* b, std::int32_t* addParNum,
                                  API_AddParType*** addPars);
// Section headers in file order, in a handle the caller frees with BMKillHandle.
GSErrCode ACAPI_LibPart_GetSectionList(std::int32_t libInd, std::int32_t* sectionCount,
                                       API_LibPartSection*** sections);
// The section's bytes in a new handle and, for text sections when asked, its text.
GSErrCode ACAPI_LibPart_GetSection(std::int32_t libInd, API_LibPartSection* section, GSHandle* data,
                                   GS::UniString* text, GS::UniString* password = nullptr);
// Replaces (or adds) the section of that type and sub-ident and rewrites the part.
GSErrCode ACAPI_LibPart_UpdateSection(std::int32_t libInd, const API_LibPartSection* section, GSHandle data,
                                      GS::UniString* text, GS::UniString* password = nullptr);
// A parameter-definition handle (the 'PARD' text) from a parameter array with a and b.
GSErrCode ACAPI_LibPart_GetSect_ParamDef(const API_LibPart* part, API_AddParType** params, double a, double b,
                                         GSHandle* paramDef);
GSErrCode ACAPI_LibPart_SetDetails_ParamDef(const API_LibPart* part, GSHandle paramDef,
                                            const API_LibPartDetails* details);
// Starts a new part at a folder or a ".gsm" path inside the embedded or an active library.
GSErrCode ACAPI_LibPart_Create(const API_LibPart* part);
GSErrCode ACAPI_LibPart_AddSection(const API_LibPartSection* section, GSHandle data, const GS::UniString* text);
// Writes the started part and loads it; fills index and location (a new object
// when the record holds none, else the record's object is set in place).
GSErrCode ACAPI_LibPart_Save(API_LibPart* part);
// Loads the add-on package's library folder as the built-in library.
GSErrCode ACAPI_Register_BuiltInLibrary();

// Test hooks and the host's own wiring.
namespace HostLibPartApi {

// Registers the library selectors (called from InitSelectors).
void RegisterLibrarySelectors();
// Forgets the overwrite switch, an open parameter access and a started part.
void Reset();
bool OverwriteSwitch();
bool ParamAccessOpen();
bool CreationPending();
// The folder ACAPI_Register_BuiltInLibrary loads (the add-on package's library).
void SetPackageLibraryFolder(const GS::UniString& folder);

}  // namespace HostLibPartApi
