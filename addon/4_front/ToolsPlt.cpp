/*
 * Runs the main tool palette: its six picture buttons, the sub-palettes they open and the
 * coordinate readout below them. A click on a group button closes the open sub-palette and opens
 * the one that suits the current window and edition, while idle messages keep it in place beside
 * the tool palette. DoWindowSetup decides by window kind which buttons work; MsgUpdate turns those
 * flags and the sub-palettes' visibility into pictures. CoordReset, run after each click, drops
 * the picked element's data and sets the readout to zero.
 */
#include "addon/4_front/ToolsPlt.hpp"

#include <cfloat>
#include <cstring>

#include "addon/4_front/Entry.hpp"
#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/4_front/PalettePictures.hpp"
#include "addon/4_front/SubPalettes.hpp"
#include "framework/core/VF_Language.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiDatabase.hpp"

CToolsPlt gCToolsPlt;

namespace {

constexpr short kAbout = 1, kInputs = 2, kEarth = 3, kUrban = 4, kSettings = 5, kUpdate = 6;
constexpr short kReadoutSwitch = 8;
constexpr short kReadoutX = 10, kReadoutY = 12, kReadoutZ = 14;

// The limits are inverted, so the first point merged by minimum and maximum sets both ends, and
// xMin > xMax marks a box that is still empty.
void EmptyBox(API_Box3D& box)
{
    box.xMin = box.yMin = box.zMin = DBL_MAX;
    box.xMax = box.yMax = box.zMax = -DBL_MAX;
}

// The current window's kind; none when the host cannot tell.
API_WindowTypeID CurrentWindow()
{
    API_WindowInfo info;
    std::memset(&info, 0, sizeof info);
    if (ACAPI_Database('GWIN', &info) != NoError)
        return API_WindowType_None;
    return info.typeID;
}

// Closes every sub-palette, then opens `plt` afresh unless it was the one
// showing (then the button only closes it).
template <class P>
void ToggleSub(P& plt, unsigned int flags)
{
    // Must be read before DoCloseSubs, after which no sub-palette is showing. A second click on
    // the same button thus closes its palette and opens nothing.
    const bool wasShowing = plt.IsOpenAndVisible();
    gCToolsPlt.DoCloseSubs();
    if (wasShowing)
        return;
    plt.Reset();
    plt.Open(flags);
}

}  // namespace

CToolsPlt::CToolsPlt()
    : teMinZ(0.0), teMaxZ(0.0), teReady(false), updEnabled(true), pltEnabled(true), inpEnabled(true),
      earthEnabled(true), urbanEnabled(true), settEnabled(true)
{
    std::memset(&teElem, 0, sizeof teElem);
    EmptyBox(teBox);
}

CToolsPlt::~CToolsPlt() { std::memset(&teElem, 0, sizeof teElem); }

bool CToolsPlt::IsVisible() const { return dialId != 0 && DGIsModelessDialogVisible(dialId); }

void CToolsPlt::DoOpen()
{
    DoReset();
    resId = kToolsPltDialog;
    width = 64;
    height = 395;
    windowFlags = kToolsPltWindows;
    handleClose = true;
    handleHide = true;
    handleDisable = false;
    VF_ToolsPlt::DoOpen(nullptr);
    CoordReset();
}

void CToolsPlt::DoInit()
{
    if (dialId == 0)
        return;
    DGEnableMessage(dialId, 0, DGMsg_Idle, 1);  // idle messages keep the sub-palettes beside it
    CoordReset();
    DGSetFocus(dialId, -1);
}

void CToolsPlt::DoShowHide()
{
    if (dialId != 0) {
        if (DGIsModelessDialogVisible(dialId)) {
            // The sub-palettes take their position from this palette, so they close before it is
            // hidden.
            DoCloseSubs();
            RedrawSubsItms();
            DoHide();
        } else {
            DoShow();
        }
    }
    // Comes after the change, because the first menu text depends on whether the palette is
    // visible now.
    DoUpdate();
}

void CToolsPlt::DoClose()
{
    DoCloseSubs();
    VF_ToolsPlt::DoClose();
}

void CToolsPlt::DoEnd()
{
    DoCloseSubs();
    VF_ToolsPlt::DoEnd();
    gCToolsPltClose = true;
}

void CToolsPlt::DoCloseSubs()
{
    ForEachSubPlt([](auto& plt) { plt.Close(); });
}

void CToolsPlt::RedrawSubsItms()
{
    if (dialId == 0)
        return;
    // Item 1 is left out: its picture is the same in every state.
    for (short i = kInputs; i <= kUpdate; ++i)
        DGRedrawItem(dialId, i);
}

void CToolsPlt::EnableDisableXYZ(bool enable)
{
    if (dialId == 0)
        return;
    // Items 7 to 14 are the readout block, with the switch at 8 and the values at 10, 12 and 14.
    for (short i = 7; i <= 14; ++i)
        DGSetItemEnable(dialId, i, enable);
}

void CToolsPlt::DoEnableDisable(bool enable)
{
    if (dialId == 0)
        return;
    // Overrides the buttons' own flags in MsgUpdate without changing them, so the choice made for
    // the window kind survives a running command.
    pltEnabled = enable;
    for (short i = 1; i <= 6; ++i)
        DGSetItemEnable(dialId, i, enable);
    EnableDisableXYZ(enable);
    RedrawSubsItms();
}

void CToolsPlt::DoUpdate()
{
    const bool visible = IsVisible();
    // Each language has its own string list and menu. Item 1 takes string 2 while the palette is
    // visible and string 1 otherwise; items 2 to 4 take strings 3 to 5.
    for (short l = 0; l < kLanguageCount; ++l) {
        const short list = static_cast<short>(kMenuStrings + l);
        const short menu = static_cast<short>(kMenuBase + l);
        VF_Menu_SetText(menu, 1, VF_Resource_GetString(list, visible ? 2 : 1));
        for (short item = 2; item <= 4; ++item)
            VF_Menu_SetText(menu, item, VF_Resource_GetString(list, item + 1));
    }
    if (dialId != 0) {
        for (short i = 1; i <= 14; ++i)
            DGSetItemHelpIndex(dialId, i, static_cast<short>(gVF_Language + 1));
        // DoInit also calls CoordReset, so a refresh of an open palette drops the picked element's
        // data too.
        DoInit();
    }
    ForEachSubPlt([](auto& plt) { plt.Update(); });
}

// A section window leaves the earth and update buttons working, a worksheet the input button
// alone, and other windows all five. The palette is shown or hidden along with this only while
// gIsACNorvegian is off.
void CToolsPlt::DoWindowSetup()
{
    if (dialId == 0)
        return;
    DoCloseSubs();
    RedrawSubsItms();
    const API_WindowTypeID window = CurrentWindow();
    if (window == API_WindowType_Section) {
        updEnabled = true;
        earthEnabled = true;
        inpEnabled = urbanEnabled = settEnabled = false;
        RedrawSubsItms();
        EnableDisableXYZ(false);
        if (!gIsACNorvegian && !IsVisible())
            DoShow();
    } else if (window == API_WindowType_Worksheet) {
        inpEnabled = true;
        updEnabled = earthEnabled = urbanEnabled = settEnabled = false;
        EnableDisableXYZ(false);
        if (!gIsACNorvegian && IsVisible())
            DoHide();
        RedrawSubsItms();
    } else {
        updEnabled = inpEnabled = earthEnabled = urbanEnabled = settEnabled = true;
        EnableDisableXYZ(true);
        if (!gIsACNorvegian && !IsVisible())
            DoShow();
        RedrawSubsItms();
    }
    DGRedrawDialog(dialId);
}

short CToolsPlt::MsgClick(short item, long long)
{
    switch (item) {
    case kAbout: {
        DGMousePosData mouse{};
        DGGetMousePosition(dialId, &mouse);
        DoCloseSubs();
        RedrawSubsItms();
        // The modifiers must equal the chord exactly. The first such click switches gIsACNorvegian
        // on, so later input clicks open the SOSI palette; with the flag already on, the click
        // shows the about box.
        if (mouse.modifiers == kSOSIChord && !gIsACNorvegian)
            gIsACNorvegian = true;
        else
            ShowAbout();
        break;
    }
    case kInputs:
        if (inpEnabled) {
            // The worksheet is tested first, so it wins over both edition flags; its palette is
            // registered for worksheets alone, the others for the tool palette's own windows.
            if (CurrentWindow() == API_WindowType_Worksheet)
                ToggleSub(gCWSWindPlt, APIPalFlag_Worksheet);
            else if (gIsACNorvegian)
                ToggleSub(gCInputsSOSIPlt, kToolsPltWindows);
            else if (gIsACAustrian)
                ToggleSub(gCInputsASCPlt, kToolsPltWindows);
            else
                ToggleSub(gCInputsPlt, kToolsPltWindows);
        }
        RedrawSubsItms();
        break;
    case kEarth:
        if (earthEnabled) {
            if (CurrentWindow() == API_WindowType_Section)
                ToggleSub(gCSectWindPlt, APIPalFlag_Section);
            else
                ToggleSub(gCEarthsPlt, kToolsPltWindows);
        }
        RedrawSubsItms();
        break;
    case kUrban:
        if (urbanEnabled)
            ToggleSub(gCUrbansPlt, kToolsPltWindows);
        RedrawSubsItms();
        break;
    case kSettings:
        if (settEnabled)
            ToggleSub(gCSettingsPlt, kToolsPltWindows);
        RedrawSubsItms();
        break;
    case kUpdate:
        if (updEnabled) {
            DoCloseSubs();
            RedrawSubsItms();
            gMain.Update();
        }
        break;
    default:
        RedrawSubsItms();
        break;
    }
    // Reached by each case, also when the button was disabled, so a click always ends with the
    // picked data dropped.
    CoordReset();
    gMain.HideOperators();
    return 0;
}

void CToolsPlt::MsgChange(short item, long long)
{
    if (item != kReadoutSwitch)
        return;
    gMain.ShowCoords();
    // The switch works as a push button: it is set back to 0 once ShowCoords returns.
    if (dialId != 0)
        DGSetItemValLong(dialId, kReadoutSwitch, 0);
}

// Runs on the idle messages that DoInit turns on, so a visible sub-palette follows when the tool
// palette is moved.
void CToolsPlt::MsgNULL()
{
    ForEachSubPlt([](auto& plt) {
        if (plt.IsOpenAndVisible())
            plt.SetPosition();
    });
}

void CToolsPlt::MsgUpdate(short item, long long msgData)
{
    static const char* const kPictures[] = {"Pal_About.jpg", "Pal_Input.jpg",    "Pal_Earth.jpg",
                                            "Pal_Urban.jpg", "Pal_Settings.jpg", "Pal_Update.jpg"};
    if (item < kAbout || item > kUpdate)
        return;
    // The pictures follow the item numbers: item 2, kInputs, takes kPictures[1].
    std::string name = kPictures[item - 1];
    bool enabled = true;
    bool pressed = false;
    switch (item) {
    case kInputs:
        enabled = inpEnabled;
        // The input button can open any of four palettes, so it looks pressed while one of them is
        // visible.
        pressed = gCInputsPlt.IsOpenAndVisible() || gCInputsSOSIPlt.IsOpenAndVisible() ||
                  gCWSWindPlt.IsOpenAndVisible() || gCInputsASCPlt.IsOpenAndVisible();
        break;
    case kEarth:
        enabled = earthEnabled;
        pressed = gCEarthsPlt.IsOpenAndVisible() || gCSectWindPlt.IsOpenAndVisible();
        break;
    case kUrban:
        enabled = urbanEnabled;
        pressed = gCUrbansPlt.IsOpenAndVisible();
        break;
    case kSettings:
        enabled = settEnabled;
        pressed = gCSettingsPlt.IsOpenAndVisible();
        break;
    case kUpdate: enabled = updEnabled; break;
    default: break;
    }
    const std::size_t dot = name.rfind(".jpg");
    // Here disabled wins over pressed, unlike in the sub-palettes: a disabled input button gives
    // "Pal_Input_Dis.jpg" even while its palette is open.
    if (item != kAbout && (!pltEnabled || !enabled))
        name.insert(dot, "_Dis");
    else if (pressed)
        name.insert(dot, "_Press");
    DrawPalettePicture(dialId, item, msgData, VF_String(name.c_str(), VF_String::EncPlatform));
}

void CToolsPlt::CoordReset()
{
    // Takes the host back to the story noted in storyBefore; the flag is then cleared so that
    // later resets leave the story alone.
    if (storyMoved) {
        API_StoryCmdType story;
        std::memset(&story, 0, sizeof story);
        story.action = API_StoryGoTo;
        story.index = storyBefore;
        ACAPI_Environment('CSTO', &story);
        storyMoved = false;
    }
    std::memset(&teElem, 0, sizeof teElem);
    EmptyBox(teBox);
    teMinZ = teMaxZ = 0.0;
    teReady = false;
    teOutline.Clear();
    // The test comes after the clearing, so a hidden or closed palette also loses its picked data;
    // only the host call and the readout need it visible.
    if (!IsVisible())
        return;
    ACAPI_Interface('INCA');
    DGSetItemValLong(dialId, kReadoutSwitch, 0);
    CoordSet(API_Coord3D{0.0, 0.0, 0.0});
}

void CToolsPlt::CoordSet(API_Coord3D const& coord)
{
    if (dialId == 0)
        return;
    // The unit is asked for on each call, so the reset sent when the project's units change
    // rewrites the zeros in the new unit.
    DGUnitData unit{};
    DGGetUnit(&unit);
    DGSetItemText(dialId, kReadoutX, DGDoubleToStringUnit(&unit, coord.x, 6));
    DGSetItemText(dialId, kReadoutY, DGDoubleToStringUnit(&unit, coord.y, 6));
    DGSetItemText(dialId, kReadoutZ, DGDoubleToStringUnit(&unit, coord.z, 6));
}
