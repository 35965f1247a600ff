// The entry points, the menu and the add-on core's state from loading to
// unloading.
#include "addon/4_front/Entry.hpp"
#include "addon/2_sites/area/AreaNotify.hpp"
#include "addon/2_sites/area/AreaUpdate.hpp"
#include "addon/2_sites/base/DRSWNotify.hpp"
#include "addon/2_sites/linear/Bridge.hpp"
#include "addon/2_sites/linear/Section.hpp"
#include "addon/2_sites/terrain/Constraint.hpp"
#include "addon/2_sites/terrain/Gradient.hpp"
#include "addon/2_sites/terrain/PointNotify.hpp"
#include "addon/2_sites/terrain/ContourLine.hpp"
#include "addon/2_sites/terrain/TerrainNotify.hpp"

#include <cstring>

#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/Layer.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/3_import/sosi/SOSIFile.hpp"
#include "addon/4_front/Coords.hpp"
#include "addon/4_front/ProjectNotify.hpp"
#include "addon/4_front/SubPalettes.hpp"
#include "addon/4_front/ToolsPlt.hpp"
#include "framework/core/VF_Comm.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Library.hpp"
#include "framework/geometry/SegmentationData.hpp"
#include "framework/ui/VF_DlgLanguage.hpp"
#include "framework/ui/VF_Fonts.hpp"
#include "framework/ui/VF_ToolsPlt.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/DG.hpp"
#include "host/types/ApiParams.hpp"


namespace {

// Stays false until a menu choice has run to its end, so a choice that stops because the
// preferences part is not found leaves the one-time library work to the next one.
bool sMenuFirstCallDone = false;

VF_String Platform(const char* text) { return VF_String(text, VF_String::EncPlatform); }
// The current language picks the string list: with gVF_Language at 3, the text comes from list
// 32713. Read the language before calling this, or the text follows the language read earlier.
VF_String FrameworkText(long index) { return VF_Resource_GetString(static_cast<short>(32710 + gVF_Language), index); }

// The parameter count of "GIS_SUBTYPE": the parameters every GIS part
// inherits; 0 when the part is missing or unreadable.
long GisSubtypeParamCount()
{
    const long index = VF_LibPart::Index("GIS_SUBTYPE", API_LibTypeObject);
    if (index <= 0)
        return 0;
    API_AddParType** params = nullptr;
    long count = 0;
    if (!VF_LibPart::Params(index, &params, nullptr, nullptr, &count))
        return 0;
    // The parameters were fetched only for their count; the handle has to be released here, since
    // nothing else keeps it.
    ACAPI_DisposeAddParHdl(&params);
    return count;
}

void ResetSubPalettes()
{
    ForEachSubPlt([](auto& plt) { plt.Reset(); });
}

}  // namespace

// Both values go back together, because the parameter count is taken only in the menu handler's
// first-call branch: clearing the flag makes the next choice count again, and until then the count
// is 0.
void ResetMenuFirstCall()
{
    sMenuFirstCallDone = false;
    gNFixParams = 0;
}

void ShowAbout()
{
    const VF_String info = FrameworkText(26) + " " + kAddonVersionText + "  " + FrameworkText(27) + " " +
                           kAddonReleaseDate;
    VF_ToolsPlt::CmdAbout(Platform(kAddonName), kAddonVersion1, kAddonVersion2, 0, Platform(kAddonDisplayName),
                          Platform(kAddonMaker), Platform(kAddonReleaseDate), kMenuBase, kAboutPicture, info);
}

extern "C" {

// Declines on a null environment or any server application other than 1. The file is deleted
// before that test, so this happens even when the add-on then declines; Initialize writes the file
// again when the suite is loaded.
API_AddonType CheckEnvironment(API_EnvirParams* envir)
{
    VF_Comm::AddOnFileDelete();
    if (envir == nullptr || envir->serverInfo.serverApplication != 1)
        return APIAddon_DontRegister;
    envir->addOnInfo.name = GS::UniString(kAddonDisplayName);
    envir->addOnInfo.description = GS::UniString(kAddonName);
    return APIAddon_Preload;
}

GSErrCode RegisterInterface(void)
{
    gIsACNorvegian = false;
    gIsACAustrian = IsHostAustrian();
    VF_Language_Read(true);
    // The language must have been read by now, because it decides which language's menu is
    // registered: language 3 gives kMenuBase + 3.
    const GSErrCode err = ACAPI_Register_Menu(static_cast<short>(kMenuBase + gVF_Language), 0, 0, 0);
    if (err != NoError)
        return err;
    return ACAPI_Register_BuiltInLibrary();
}

GSErrCode Initialize(void)
{
    gShowForceDlg = true;
    gIsACNorvegian = false;
    gIsACAustrian = IsHostAustrian();
    VF_Fonts::Load();
    gCToolsPlt.DoReset();
    InstallReadout();
    ResetSubPalettes();
    gIsXYEdit = true;
    gSegmentation = SegmentationData{true, 1.0, 36};
    SOSIResetKeptSettings();
    ResetMenuFirstCall();
    bool answered = false;
    if (VF_Comm::SuiteIsLoaded(answered))
        VF_Comm::AddOnFileWrite(true);

    // Every handler is installed even after a failure, so that the menus that
    // could be installed work; the first failure is the one reported.
    static const APIMenuCommandProc kHandlers[kLanguageCount] = {
        MenuCommandHandler_ITA, MenuCommandHandler_INT, MenuCommandHandler_FRA, MenuCommandHandler_GER,
        MenuCommandHandler_ESP, MenuCommandHandler_JAP, MenuCommandHandler_RUS};
    GSErrCode firstFailure = NoError;
    for (short i = 0; i < kLanguageCount; ++i) {
        // Menu number and table position belong together: i = 3 ties kMenuBase + 3 to the GER
        // handler, which in turn acts only on menu 32503. The table therefore has to keep the
        // order of the language numbers.
        const GSErrCode err = ACAPI_Install_MenuHandler(static_cast<short>(kMenuBase + i), kHandlers[i]);
        if (err != NoError && firstFailure == NoError)
            firstFailure = err;
    }
    // Leaving here skips everything below, so after a failed menu handler no element, project or
    // tool event is registered and the palette is not updated.
    if (firstFailure != NoError)
        return firstFailure;

    // The element kinds that keep themselves consistent take their slots.
    InstallConstraintNotify();
    InstallPointNotify();
    InstallBandNotify();
    InstallAreaNotify();
    InstallSectionNotify();
    InstallTerrainNotify();
    InstallBasinBuildingPaintNotify();
    InstallContourLineNotify();
    InstallGradientNotify();
    InstallBridgeNotify();
    // The slots above are filled before this registration, so the first element event already
    // finds them. The null first argument asks for new elements of every type. From here on a
    // failure ends the start-up at once, and the registrations made before it stay in place.
    if (GSErrCode err = ACAPI_Notify_CatchNewElement(nullptr, Notify_Element_Proc))
        return err;
    if (GSErrCode err = ACAPI_Notify_InstallElementObserver(Notify_Element_Proc))
        return err;
    // The mask -1 has every bit set, so the handler is called for all project events.
    if (GSErrCode err = ACAPI_Notify_CatchProjectEvent(-1, Notify_Project_Proc))
        return err;
    if (GSErrCode err = ACAPI_Notify_CatchToolChange(Notify_ToolChange_Proc))
        return err;
    // Break lines that lost a point while the add-on was not there to see it.
    CleanBreakLinesAtLoad();

    gCToolsPlt.DoUpdate();
    return NoError;
}

GSErrCode FreeData(void)
{
    SOSIResetKeptSettings();
    gCToolsPlt.DoClose();
    // Counterpart of the menu's first item, which sets the flag to false after opening the
    // palette.
    gCToolsPltClose = true;
    VF_Comm::AddOnFileDelete();
    return NoError;
}

}  // extern "C"

void MenuCommandHandler(const API_MenuParams* params, short const& menuResId)
{
    // Every installed handler sees every choice: only the chosen menu's own
    // handler acts, and it acts before looking for the preferences part so
    // that the other six show nothing.
    if (params == nullptr || params->menuItemRef.menuResID != menuResId)
        return;
    DGResetDialogRectangles();
    VF_Language_Read(true);
    long prefs = -1;
    // The language was read just above, so the text passed along is in the current language. A
    // failed lookup returns before the first-call work and before any item runs.
    if (!VF_General::GetLPIdxFullLib(Platform("ZR_PREFS"), prefs, true, FrameworkText(85), API_LibTypeObject))
        return;
    // Without this the host may unload the add-on after the command, and the first-call flag, the
    // palette object and the other globals would be lost between two choices.
    ACAPI_KeepInMemory(true);
    if (!sMenuFirstCallDone) {
        VF_Library::Load(true);
        // The localizator part lives in the library folder just loaded. The
        // language was read a moment ago, so no earlier value can tell
        // whether it changed: the part's own value decides.
        gMain.UpdLocalizator(kLocalizatorUnknownLanguage);
        // Counted after the library is loaded, because the part is looked up by name among the
        // loaded parts; if it is not there, the count is 0.
        gNFixParams = GisSubtypeParamCount();
    }
    switch (params->menuItemRef.itemIndex) {
    case 1:
        // Only the first opening creates the layers and sets up project data and defaults around
        // DoOpen; later choices just toggle the palette's visibility.
        if (gCToolsPlt.firstOpen) {
            gLayer.CreateAll();
            gMain.UpdateProjectData();
            gCToolsPlt.DoOpen();
            gCToolsPltClose = false;
            VF_Library::Load(true);
            gMain.InitDefaults();
        } else {
            gCToolsPlt.DoShowHide();
        }
        break;
    case 2: {
        // Saved before the dialog, because reading the language again overwrites gVF_Language.
        // After a change from 1 to 3, UpdLocalizator is given 1 while the global already holds 3.
        const short before = static_cast<short>(gVF_Language);
        if (VF_Dlg_Language(Platform(kAddonDisplayName))) {
            VF_Language_Read(true);
            gCToolsPlt.DoUpdate();
            gMain.UpdLocalizator(before);
        }
        break;
    }
    case 3: ShowAbout(); break;
    default: break;
    }
    // Set after every item, including About, so the first choice does the one-time work whichever
    // item it was.
    sMenuFirstCallDone = true;
}

namespace {

// The host's callback carries no menu number of its own to compare with, so each wrapper below
// supplies one. The result is NoError even when the command did nothing.
GSErrCode Handle(const API_MenuParams* params, short menu)
{
    MenuCommandHandler(params, menu);
    return NoError;
}

}  // namespace

GSErrCode MenuCommandHandler_ITA(const API_MenuParams* params) { return Handle(params, 32500); }
GSErrCode MenuCommandHandler_INT(const API_MenuParams* params) { return Handle(params, 32501); }
GSErrCode MenuCommandHandler_FRA(const API_MenuParams* params) { return Handle(params, 32502); }
GSErrCode MenuCommandHandler_GER(const API_MenuParams* params) { return Handle(params, 32503); }
GSErrCode MenuCommandHandler_ESP(const API_MenuParams* params) { return Handle(params, 32504); }
GSErrCode MenuCommandHandler_JAP(const API_MenuParams* params) { return Handle(params, 32505); }
GSErrCode MenuCommandHandler_RUS(const API_MenuParams* params) { return Handle(params, 32506); }
