// Key/value settings files in the host's special folder 14: one shared by every
// add-on of the framework (type 0, it holds the interface language) and one of
// this add-on alone (type 1). Records are "$", key, ": ", value, LF, with a "#"
// after every line break inside a value; every byte on disk has its two 4-bit
// halves exchanged.
//
// A file that breaks the record rules, or is larger than kMaxSettingsFileSize,
// does not load: false, a report line, and the list is marked damaged so that
// nothing saves over the file until it loads again.
#pragma once

#include "framework/core/VF_ByteBuffer.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiErrors.hpp"

using VF_AddonSettings_Type = int;  // 1: the add-on's own file; any other value: the shared file
constexpr VF_AddonSettings_Type VF_AddonSettings_Shared = 0;
constexpr VF_AddonSettings_Type VF_AddonSettings_Own = 1;

// A settings file is a few lines of text; 16 MB is far beyond any real one
// and keeps a damaged size from asking for gigabytes.
constexpr unsigned long long kMaxSettingsFileSize = 16ull * 1024 * 1024;

struct VF_Setting {
    VF_Setting() : key("", VF_String::EncPlatform), value("", VF_String::EncPlatform) {}
    VF_String key;
    VF_String value;
};

GSErrCode VF_AddonSettings_GetLocation(VF_AddonSettings_Type type, VF_Location& location);
bool VF_AddonSettings_Load(VF_AddonSettings_Type type, bool onlyIfNeeded);
bool VF_AddonSettings_Save(VF_AddonSettings_Type type);
bool VF_AddonSettings_Get(VF_AddonSettings_Type type, VF_String key, VF_String* value, bool load);
VF_String VF_AddonSettings_Get(VF_AddonSettings_Type type, VF_String key, bool load);
bool VF_AddonSettings_GetLong(VF_AddonSettings_Type type, VF_String key, long* value, bool load);
long VF_AddonSettings_GetLong(VF_AddonSettings_Type type, VF_String key, bool load);
bool VF_AddonSettings_GetDouble(VF_AddonSettings_Type type, VF_String key, double* value, bool load);
double VF_AddonSettings_GetDouble(VF_AddonSettings_Type type, VF_String key, bool load);
bool VF_AddonSettings_Set(VF_AddonSettings_Type type, VF_String key, VF_String value, bool add);
bool VF_AddonSettings_SetLong(VF_AddonSettings_Type type, VF_String key, long value, bool add);
bool VF_AddonSettings_SetDouble(VF_AddonSettings_Type type, VF_String key, double value, bool add);
// Loads when needed, sets, saves. Nothing is saved when the load failed: the
// file may hold other add-ons' settings that this list does not.
bool VF_AddonSettings_LoadSetSave(VF_AddonSettings_Type type, VF_String key, VF_String value, bool add);
bool VF_AddonSettings_Remove(VF_AddonSettings_Type type, VF_String key);
void VF_AddonSettings_Clear(VF_AddonSettings_Type type);
long VF_AddonSettings_GetCount(VF_AddonSettings_Type type);
bool VF_AddonSettings_Get(VF_AddonSettings_Type type, long index, VF_String* key, VF_String* value);

// Destroys both lists and forgets that they were loaded (at unload).
void VF_AddonSettings_Free();

// Shared with the suite marker file, which uses the same record format.
// Reads a scrambled settings file into `list` (a missing file is empty);
// false, with a report line naming the file, when it is damaged or too large.
bool VF_AddonSettings_ReadRecords(VF_Location const& location, VF_List<VF_Setting>& list);
// Builds the scrambled file bytes of a list; false when memory runs out.
bool VF_AddonSettings_BuildFile(VF_List<VF_Setting> const& list, VF_ByteBuffer& out);
// Exchanges the two 4-bit halves of every byte (its own inverse).
void VF_AddonSettings_Scramble(char* bytes, unsigned long long count);
