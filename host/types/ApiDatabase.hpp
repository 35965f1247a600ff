// Windows and databases, stories, project information, module data and the
// rendering-engine list of the project.
#pragma once

#include <cstdint>

#include "host/types/ApiBase.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiErrors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/UniString.hpp"

namespace IO {
class Location;
}

// ---------------------------------------------------------------------------
// Windows and databases ('GWIN', 'GDAT', 'CDAT' in ACAPI_Database; 'CHWD' in
// ACAPI_Automate). The visible window and the current database are separate
// states: 'CDAT' changes only the database.

enum API_WindowTypeID : std::int32_t {
    API_WindowType_None = 0,
    API_WindowType_FloorPlan = 1,
    API_WindowType_Section = 2,
    API_WindowType_3D = 4,
    API_WindowType_Elevation = 10,
    API_WindowType_InteriorElevation = 11,
    API_WindowType_Worksheet = 12,
};

struct API_WindowInfo {
    API_WindowTypeID typeID;
    std::int32_t reserved0;
    API_Guid databaseUnId;  // null for the single floor-plan or 3D database
    std::int32_t reserved[4];
};

// 'DBIF' answers it; 'WSNW' creates a worksheet from it; 'DBRN' renames one.
struct API_DatabaseInfo {
    API_WindowTypeID typeID;
    std::int32_t reserved0;
    API_Guid databaseUnId;
    GS::UniChar name[256];
    GS::UniChar ref[256];  // reference id
    std::int32_t reserved[4];
};

// ---------------------------------------------------------------------------
// Stories ('GSTO', 'CSTO' in ACAPI_Environment)

struct API_StoryType {
    std::int16_t index;
    std::int16_t reserved0;
    std::int32_t reserved1;
    double level;
    GS::UniChar uName[64];
};

struct API_StoryInfo {
    std::int16_t firstStory;
    std::int16_t lastStory;
    std::int16_t actStory;
    std::int16_t reserved0;
    API_StoryType** data;  // lastStory - firstStory + 1 entries; the caller frees it (BMKillHandle)
    std::int32_t reserved[4];
};

enum API_StoryCmdID : std::int32_t {
    API_StoryGoTo = 0,  // make a story current
};

struct API_StoryCmdType {
    API_StoryCmdID action;
    std::int16_t index;
    std::int16_t reserved0;
    std::int32_t reserved[4];
};

// ---------------------------------------------------------------------------
// Project information ('PROJ' in ACAPI_Environment)

struct API_ProjectInfo {
    bool untitled;
    std::uint8_t reserved0[7];
    IO::Location* location;  // the project file; the caller deletes it; null while untitled
    std::int32_t reserved[4];
};

// ---------------------------------------------------------------------------
// Module data: per name, saved with the project, never undone.

struct API_ModulData {
    std::int32_t dataVersion;
    std::uint16_t platformSign;
    std::uint16_t reserved0;
    GSHandle dataHdl;  // Get hands out a copy the caller frees; Store keeps a copy
    std::int32_t reserved[4];
};

GSErrCode ACAPI_ModulData_Store(const API_ModulData* data, const GS::UniString& name = GS::UniString());
GSErrCode ACAPI_ModulData_Get(API_ModulData* data, const GS::UniString& name = GS::UniString());
GSErrCode ACAPI_ModulData_Delete(const GS::UniString& name = GS::UniString());

// ---------------------------------------------------------------------------
// Rendering engines ('GREN', 'CREN' in ACAPI_Environment take an
// API_RendEngineID*). Engines count from 1.

struct API_RendEngineID {
    std::uint32_t developerID;
    std::uint32_t localID;
    std::uint32_t reserved[2];
};
static_assert(sizeof(API_RendEngineID) == 16);

std::int32_t EXPGetRendCount();
GSErrCode EXPGetRendMDID(std::int32_t index, API_RendEngineID* id);
// The menu name of an engine.
GSErrCode EXPGetRendMenuStr(const API_RendEngineID& id, GS::UniString* name);

// Registers the selectors of the project database (called from InitSelectors).
void RegisterProjectSelectors();
