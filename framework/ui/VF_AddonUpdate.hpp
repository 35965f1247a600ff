// The update check: at most every 14 days, or when the user asks, a versions
// file is downloaded from the update server, the add-on's own version line is
// compared with its lines, and a modeless result dialog (32755) reports the
// result; its buttons open the firm's web pages. Also the automatic-check
// setting with its check mark in the seven language menus, and the parser of
// the whole versions file.
#pragma once

#include "framework/core/VF_General.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"

struct VF_AddonUpdate_Addon {
    VF_AddonUpdate_Addon();
    VF_AddonUpdate_Addon(VF_AddonUpdate_Addon const& other) = default;
    VF_AddonUpdate_Addon& operator=(VF_AddonUpdate_Addon const& other) = default;

    VF_String name;
    VF_String version;
    unsigned short v1, v2, v3, v4;
    unsigned short release;
    VF_String date;         // YYYYMMDD
    VF_String dateWritten;  // as in the line
    bool edu;
    VF_List<short> languages;  // indexes 0 to 6
    VF_String text;
    bool se;
    bool suite;
};

struct VF_AddonUpdate_Library {
    VF_AddonUpdate_Library() : suite(true) {}
    VF_String name;
    VF_String date;
    VF_String dateWritten;
    VF_String text;
    bool suite;
};

struct VF_AddonUpdate_Message {
    VF_String firstDate;
    VF_String lastDate;
    VF_String text;
    VF_String link;
};

constexpr short kVF_AddonUpdate_Dialog = 32755;
// Framework string list of the update check's texts.
constexpr short kVF_AddonUpdate_Strings = 32710;
// The host release this build serves; part of the last-check key and the page query.
constexpr short kVF_AddonUpdate_Release = 25;
// A versions file larger than this is not read: the real one is a few kilobytes.
constexpr unsigned long long kVF_AddonUpdate_MaxVersionsFile = 1024 * 1024;

bool VF_AddonUpdate_AutoUpdate(long unused, VF_String const& versionLine, VF_String const& libraryName);
bool VF_AddonUpdate_CheckForUpdate(long unused, bool askedByUser, VF_String const& versionLine,
                                   VF_String const& libraryName);
bool VF_AddonUpdate_CheckForBoxUpdates(bool unused);
bool VF_AddonUpdate_SwitchAutoUpdateValue(short menu, short item);
bool VF_AddonUpdate_SetMenuUpdateCheck(short menu, short item);

bool VF_AddonUpdate_ReadVersionsFile(VF_List<VF_AddonUpdate_Message>& messages, VF_List<VF_AddonUpdate_Addon>& addons,
                                     VF_List<VF_AddonUpdate_Library>& libraries);
// The parser behind ReadVersionsFile, over text already read.
void VF_AddonUpdate_ParseVersions(VF_String const& text, VF_List<VF_AddonUpdate_Message>& messages,
                                  VF_List<VF_AddonUpdate_Addon>& addons, VF_List<VF_AddonUpdate_Library>& libraries);
void VF_AddonUpdate_SplitAddonVersion(VF_String line, VF_AddonUpdate_Addon& addon);
void VF_AddonUpdate_SplitLibVersion(VF_String line, VF_AddonUpdate_Library& library);
short VF_AddonUpdate_CheckVersionFormat(VF_List<VF_String>& tokens);
void VF_AddonUpdate_FormatDate(VF_String& date);
VF_String VF_AddonUpdate_ReadText(long& index, VF_List<VF_String>& lines);
// The tokens of a line: runs of spaces and tabs separate them.
void VF_AddonUpdate_Tokens(VF_String const& line, VF_List<VF_String>& tokens);

int VF_AddonUpdate_UpdateCallBack(VF_URL_Message message, double progress, void* user);
short VF_AddonUpdate_ResultUpdate_Handler(short message, short dialId, short item, long long userData,
                                          long long msgData);
void VF_AddonUpdate_ResultUpdateInit(short dialId);

// The update server (the versions file, the updates page) and the firm's home
// page; tests point them at a server of their own.
extern char const* gVF_AddonUpdate_Server;
extern char const* gVF_AddonUpdate_HomePage;
// Forgets the module state (tests; the add-on's unload).
void VF_AddonUpdate_Reset();
