/*
 * Implements the sub-palettes as one template whose kind K selects a row of a table: dialog,
 * buttons, pictures and place. Open creates the dialog, and CallBack then takes its messages: init
 * registers it with the host, update draws a button, click runs the button's command on gMain, and
 * close resets the state. Because each kind has one global instance, the callbacks find their
 * object through K. During a command both this palette and the tool palette are disabled, and they
 * are enabled again when it returns.
 */
#include "addon/4_front/SubPalettes.hpp"

#include <array>
#include <cstring>
#include <iterator>
#include <string>

#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/4_front/PalettePictures.hpp"
#include "addon/4_front/ToolsPlt.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "host/dg/Resources.hpp"

namespace {

// Stands last in each table with a null command, which MsgClick takes as the request to open the
// user guide.
constexpr const char* kManual = "Pal_Manual.jpg";

// The order is the dialog's item order: entry 0 is item 1, so Points, entry 4, is item 5. Moving
// an entry moves its command and picture to another item.
constexpr SubPltButton kInputs[] = {
    {&Main::ImportTXT, "Pal_TXT.jpg"},       {&Main::ImportDXF, "Pal_DXF.jpg"},
    {&Main::ImportSHAPE, "Pal_SHP.jpg"},     {&Main::MeshAC, "Pal_MeshAC.jpg"},
    {&Main::Points, "Pal_Point.jpg"},        {&Main::Constraints, "Pal_Constr.jpg"},
    {&Main::Outline, "Pal_Outline.jpg"},     {&Main::Terrain, "Pal_Mesh.jpg"},
    {&Main::ContourLines, "Pal_CL.jpg"},     {&Main::SlopeRanges, "Pal_Slopes.jpg"},
    {&Main::ExportTXT, "Pal_ExpTxt.jpg"},    {nullptr, kManual},
};
// The input palettes of the editions with one more importer: it follows the
// first four buttons of the common input palette.
constexpr std::array<SubPltButton, std::size(kInputs) + 1> InputsWith(SubPltButton importer)
{
    std::array<SubPltButton, std::size(kInputs) + 1> out{};
    // i reads the common table and o writes the longer one. At i = 4 the importer goes to out[4]
    // and Points to out[5], so the importer is item 5, Points becomes item 6, and 12 buttons
    // become 13.
    for (std::size_t i = 0, o = 0; i < std::size(kInputs); ++i) {
        if (i == 4)
            out[o++] = importer;
        out[o++] = kInputs[i];
    }
    return out;
}
// These arrays must live as long as the program, because kFamily keeps pointers into them.
constexpr auto kInputsSOSI = InputsWith({&Main::ImportSOSI, "Pal_SOSI.jpg"});
constexpr auto kInputsASC = InputsWith({&Main::ImportASC, "Pal_ASC.jpg"});
const SubPltButton kEarths[] = {
    {&Main::Polygon, "Pal_Poly.jpg"},        {&Main::Hatch, "Pal_Hatch.jpg"},
    {&Main::Plateaus, "Pal_Plateau.jpg"},    {&Main::Roads, "Pal_Road.jpg"},
    {&Main::Sections, "Pal_RoadSect.jpg"},   {&Main::Bridges, "Pal_Bridge.jpg"},
    {&Main::SideWalks, "Pal_Sidewalk.jpg"},  {&Main::Ditch, "Pal_Ditch.jpg"},
    {&Main::Curb, "Pal_Curb.jpg"},           {&Main::Railways, "Pal_Railway.jpg"},
    {&Main::Gradient, "Pal_Gradient.jpg"},   {nullptr, kManual},
};
const SubPltButton kUrbans[] = {
    {&Main::Polygon, "Pal_Poly.jpg"},        {&Main::Hatch, "Pal_Hatch.jpg"},
    {&Main::Trees, "Pal_Tree.jpg"},          {&Main::Basins, "Pal_Basin.jpg"},
    {&Main::Buildings, "Pal_Building.jpg"},  {&Main::Walls, "Pal_Wall.jpg"},
    {&Main::Obstacle, "Pal_Obstacle.jpg"},   {&Main::Paints, "Pal_Paint.jpg"},
    {&Main::XYZ, "Pal_XYZ.jpg"},             {nullptr, kManual},
};
const SubPltButton kSettings[] = {
    {&Main::Calculation, "Pal_Compute.jpg"}, {&Main::Gravity, "Pal_Gravity.jpg"},
    {&Main::Markers, "Pal_Marker.jpg"},      {&Main::Cameras, "Pal_Camera.jpg"},
    {&Main::Settings, "Pal_Setts.jpg"},      {nullptr, kManual},
};
const SubPltButton kSectWind[] = {{&Main::Sections, "Pal_RoadSect.jpg"}, {nullptr, kManual}};
const SubPltButton kWSWind[] = {{&Main::SOSIObj, "Pal_SOSI_XYZ.jpg"}, {&Main::SOSIImp, "Pal_SOSI_Imp.jpg"},
                                {nullptr, kManual}};

// The length comes from the array's type, so a button added to a table is counted without a number
// to keep in step.
template <std::size_t N>
constexpr short Count(const SubPltButton (&)[N])
{
    return static_cast<short>(N);
}
template <std::size_t N>
constexpr short Count(const std::array<SubPltButton, N>&)
{
    return static_cast<short>(N);
}

// The rows must stand in the order of SubPltKind, since SubPltDefinition uses the kind as the
// index; a swapped pair would give two palettes each other's dialog and buttons.
const SubPltDef kFamily[kSubPltCount] = {
    {32401, Count(kInputs), kInputs, SubPltPlace::Beside},
    {32407, Count(kInputsSOSI), kInputsSOSI.data(), SubPltPlace::Beside},
    {32575, Count(kInputsASC), kInputsASC.data(), SubPltPlace::Beside},
    {32402, Count(kEarths), kEarths, SubPltPlace::Beside},
    {32403, Count(kUrbans), kUrbans, SubPltPlace::Beside},
    {32404, Count(kSettings), kSettings, SubPltPlace::Beside},
    {32405, Count(kSectWind), kSectWind, SubPltPlace::RightEdge},
    {32406, Count(kWSWind), kWSWind, SubPltPlace::RightEdge},
};

VF_String Platform(const std::string& text) { return VF_String(text.c_str(), VF_String::EncPlatform); }

// "Pal_Road.jpg" with "_Press" gives "Pal_Road_Press.jpg".
VF_String WithSuffix(const char* picture, const char* suffix)
{
    // The suffix goes in front of the last ".jpg"; a name without that ending comes back
    // unchanged.
    std::string name(picture);
    const std::size_t dot = name.rfind(".jpg");
    if (dot != std::string::npos)
        name.insert(dot, suffix);
    return Platform(name);
}

// Three buttons keep their own pictures in every state; the XYZ button follows the editing mode.
bool SameInEveryState(int kind, short item) { return kind == kWSWindPlt && (item == 1 || item == 2); }
// Item 9 is the place of Main::XYZ in kUrbans, so the number must change if the button moves.
bool IsXYZButton(int kind, short item) { return kind == kUrbansPlt && item == 9; }
// Looked up at each draw, so a change of gIsXYEdit shows as soon as the button is redrawn.
const char* XYZPicture() { return gIsXYEdit ? "Pal_XYZ.jpg" : "Pal_XYZ1.jpg"; }

}  // namespace

CInputsPlt gCInputsPlt;
CInputsSOSIPlt gCInputsSOSIPlt;
CInputsASCPlt gCInputsASCPlt;
CEarthsPlt gCEarthsPlt;
CUrbansPlt gCUrbansPlt;
CSettingsPlt gCSettingsPlt;
CSectWindPlt gCSectWindPlt;
CWSWindPlt gCWSWindPlt;

namespace {

// The one instance of each palette: the dialog and palette callbacks are per
// palette, so each knows its own.
template <int K>
SubPlt<K>* InstanceOf();
// The specializations must stand before the explicit instantiations at the end, which use them;
// the primary template has no body to fall back on.
template <>
CInputsPlt* InstanceOf<kInputsPlt>() { return &gCInputsPlt; }
template <>
CInputsSOSIPlt* InstanceOf<kInputsSOSIPlt>() { return &gCInputsSOSIPlt; }
template <>
CInputsASCPlt* InstanceOf<kInputsASCPlt>() { return &gCInputsASCPlt; }
template <>
CEarthsPlt* InstanceOf<kEarthsPlt>() { return &gCEarthsPlt; }
template <>
CUrbansPlt* InstanceOf<kUrbansPlt>() { return &gCUrbansPlt; }
template <>
CSettingsPlt* InstanceOf<kSettingsPlt>() { return &gCSettingsPlt; }
template <>
CSectWindPlt* InstanceOf<kSectWindPlt>() { return &gCSectWindPlt; }
template <>
CWSWindPlt* InstanceOf<kWSWindPlt>() { return &gCWSWindPlt; }

}  // namespace

// The kind must be from 0 to kSubPltCount - 1; SubPlt passes its own template argument.
SubPltDef const& SubPltDefinition(int kind) { return kFamily[kind]; }

VF_String UserGuideAddress()
{
    const VF_Location doc =
        VF_General::DocLoc(Platform(kAddonName), kAddonVersion1, kAddonVersion2, VF_String("", VF_String::EncPlatform));
    return VF_String("file://", VF_String::EncPlatform) + VF_String(doc);
}

template <int K>
void SubPlt<K>::Reset()
{
    // Only forgets the dialog and does not close it, so it belongs after the close. A fresh state
    // counts as enabled.
    state = SubPltState{0, 0, true, 0};
}

template <int K>
bool SubPlt<K>::IsOpenAndVisible() const
{
    return state.dialId != 0 && DGIsModelessDialogVisible(state.dialId);
}

template <int K>
void SubPlt<K>::Open(unsigned int flags)
{
    // Stored before the dialog is made, because the init message reads the flags from here to
    // register the window. For a palette that is already open the new flags are kept but not
    // registered again.
    state.openFlags = flags;
    if (state.dialId != 0) {
        Update();
        return;
    }
    state.dialId = DGModelessInit(ACAPI_GetOwnResModule(), Def().resId, ACAPI_GetOwnResModule(), CallBack,
                                  reinterpret_cast<DGUserData>(&state), 0);
    // No dialog was made, so the palette simply stays closed.
    if (state.dialId == 0)
        return;
    // Placed before it is shown, so that it does not appear elsewhere first and then jump.
    SetPosition();
    DGShowModelessDialog(state.dialId, 0);
    Update();
}

template <int K>
void SubPlt<K>::Close()
{
    // The close message resets the state too; a palette the user closed is 0 already.
    if (state.dialId != 0)
        DGModelessClose(state.dialId);
    // Also runs when no dialog was open, so the flags and the enabled state return to their
    // defaults in either case.
    Reset();
}

template <int K>
void SubPlt<K>::SetPosition()
{
    if (state.dialId == 0 || gCToolsPlt.dialId == 0)
        return;
    short h = 0, v = 0;
    DGGetDialogClientPosition(gCToolsPlt.dialId, &h, &v);
    // With the tool palette's client area at (100, 200) and 64 wide, Beside gives (166, 223) from
    // a fixed step, while RightEdge gives (162, 223) from the measured width.
    if (Def().place == SubPltPlace::Beside) {
        DGSetDialogFramePosition(state.dialId, static_cast<short>(h + 66), static_cast<short>(v + 23));
    } else {
        short width = 0, height = 0;
        DGGetDialogClientSize(gCToolsPlt.dialId, &width, &height);
        DGSetDialogFramePosition(state.dialId, static_cast<short>(h + width - 2), static_cast<short>(v + 23));
    }
}

template <int K>
void SubPlt<K>::Update()
{
    if (state.dialId == 0)
        return;
    // Help indexes start at 1 and languages at 0, so language 0 uses help index 1.
    for (short i = 1; i <= Def().count; ++i)
        DGSetItemHelpIndex(state.dialId, i, static_cast<short>(gVF_Language + 1));
}

template <int K>
void SubPlt<K>::ShowHide()
{
    // A closed palette stays closed: this switches the visibility of an existing dialog and never
    // creates one.
    if (state.dialId == 0)
        return;
    if (DGIsModelessDialogVisible(state.dialId))
        DGHideModelessDialog(state.dialId);
    else
        DGShowModelessDialog(state.dialId, 0);
    Update();
}

template <int K>
void SubPlt<K>::ShowHideMsg(bool hide)
{
    if (state.dialId == 0)
        return;
    if (hide) {
        if (DGIsModelessDialogVisible(state.dialId))
            DGHideModelessDialog(state.dialId);
    } else {
        DGShowModelessDialog(state.dialId, 0);
    }
    Update();
}

template <int K>
void SubPlt<K>::EnableDisable(bool enable)
{
    if (state.dialId == 0)
        return;
    // The flag is set before the redraws below, because MsgUpdate chooses between the normal and
    // the disabled picture by it.
    state.enabled = enable;
    DGSetItemEnable(state.dialId, 0, enable);
    for (short i = 1; i <= Def().count; ++i)
        DGRedrawItem(state.dialId, i);
}

template <int K>
VF_String SubPlt<K>::GetImg(short item) const
{
    // Items count from 1 and the table from 0; an item outside the table gets an empty name.
    if (item < 1 || item > Def().count)
        return VF_String("", VF_String::EncPlatform);
    if (IsXYZButton(K, item))
        return Platform(XYZPicture());
    return Platform(Def().buttons[item - 1].picture);
}

template <int K>
VF_String SubPlt<K>::GetImgPressed(short item) const
{
    if (item < 1 || item > Def().count)
        return VF_String("", VF_String::EncPlatform);
    // The XYZ button has no pressed picture but does have a disabled one: with gIsXYEdit off it is
    // "Pal_XYZ1_Dis.jpg".
    if (SameInEveryState(K, item) || IsXYZButton(K, item))
        return GetImg(item);
    return WithSuffix(Def().buttons[item - 1].picture, "_Press");
}

template <int K>
VF_String SubPlt<K>::GetImgDisable(short item) const
{
    if (item < 1 || item > Def().count)
        return VF_String("", VF_String::EncPlatform);
    if (SameInEveryState(K, item))
        return GetImg(item);
    if (IsXYZButton(K, item))
        return WithSuffix(XYZPicture(), "_Dis");
    return WithSuffix(Def().buttons[item - 1].picture, "_Dis");
}

template <int K>
void SubPlt<K>::MsgUpdate(short item, long long msgData)
{
    if (item < 1 || item > Def().count)
        return;
    // Pressed is tested before enabled: the whole palette is disabled during a command, yet the
    // button that started it must still look pressed.
    const VF_String name =
        item == state.pressed ? GetImgPressed(item) : (state.enabled ? GetImg(item) : GetImgDisable(item));
    DrawPalettePicture(state.dialId, item, msgData, name);
}

template <int K>
void SubPlt<K>::MsgClick(short item)
{
    // Both palettes are disabled first, so that another button cannot start a second command while
    // this one runs.
    gCToolsPlt.DoEnableDisable(false);
    EnableDisable(false);
    state.pressed = item;
    if (item >= 1 && item <= Def().count) {
        // Turns the button from its disabled picture, drawn by EnableDisable, to its pressed one
        // before the command takes over.
        if (state.dialId != 0)
            DGRedrawItem(state.dialId, item);
        const SubPltButton& button = Def().buttons[item - 1];
        // A reason an earlier command gave and never showed is none of this one's.
        ErrorsBecause(0);
        if (button.command != nullptr)
            (gMain.*button.command)();
        else
            VF_General::LaunchURLByPath(UserGuideAddress());
    }
    // Cleared before the palette is enabled, whose redraws then show the normal picture. If the
    // command led to the palette being closed, dialId is 0 and EnableDisable returns at once.
    state.pressed = 0;
    EnableDisable(true);
    gCToolsPlt.DoEnableDisable(true);
    gCToolsPlt.CoordReset();
}

template <int K>
short SubPlt<K>::CallBack(short message, short dialId, short item, DGUserData userData, DGMessageData msgData)
{
    SubPlt<K>* self = InstanceOf<K>();
    (void)userData;
    switch (message) {
    case DGMsg_Init:
        // Paired with the unregistering in the close message; the flags tell the host in which
        // window kinds the palette belongs.
        ACAPI_RegisterModelessWindow(dialId, Control_CallBack, static_cast<std::int32_t>(self->state.openFlags),
                                     APINULLGuid);
        self->state.dialId = dialId;
        // Each button takes 50 pixels of height, less one at the end: 12 buttons give 599, 2 give
        // 99.
        DGSetDialogClientSize(dialId, 49, static_cast<short>(50 * Def().count - 1), 0, true);
        return 0;
    case DGMsg_Close:
        self->Update();
        ACAPI_UnregisterModelessWindow(dialId);
        // This is how a palette closed by the user becomes closed for the rest of the code: dialId
        // returns to 0.
        self->Reset();
        return 0;
    case DGMsg_Click:
        // Item -1 is not a button; it is handed back before MsgClick could disable the palettes
        // for it.
        if (item == -1)
            return -1;
        self->MsgClick(item);
        return 0;
    case DGMsg_Update:
        self->MsgUpdate(item, static_cast<long long>(msgData));
        return 0;
    default:
        return 0;
    }
}

template <int K>
GSErrCode SubPlt<K>::Control_CallBack(std::int32_t dialId, API_PaletteMessageID message, long long)
{
    SubPlt<K>* self = InstanceOf<K>();
    // The host's request is met by closing the dialog, whose close message then unregisters it and
    // resets the state. Other host messages are not acted on.
    if (message == APIPalMsg_Close && self->state.dialId != 0 && self->state.dialId == dialId)
        DGModelessClose(static_cast<short>(dialId));
    return NoError;
}

// The member bodies are in this source file, so other files link to these instantiations. A new
// kind needs a line here, a table row, an InstanceOf and a place in ForEachSubPlt.
template class SubPlt<kInputsPlt>;
template class SubPlt<kInputsSOSIPlt>;
template class SubPlt<kInputsASCPlt>;
template class SubPlt<kEarthsPlt>;
template class SubPlt<kUrbansPlt>;
template class SubPlt<kSettingsPlt>;
template class SubPlt<kSectWindPlt>;
template class SubPlt<kWSWindPlt>;
