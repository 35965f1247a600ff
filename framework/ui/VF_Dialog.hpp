// The framework's dialog services over the host's dialog manager: alerts and
// questions, texts and numbers read from dialog items, the colour picker, the
// About window and the arc segmentation dialog.
#pragma once

#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/types/ApiAttributes.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiParams.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Pictures.hpp"
#include "host/io/FileTypes.hpp"

struct VF_Dialog_SaveOnActiveLibrariesType;

class VF_Dialog {
public:
    // Alert kinds: -1 error, -2 question, -3 information.
    // A message with the one localized button.
    static void ShowAlert(short kind, VF_String const& title, VF_String const& large, VF_String const& small);
    // A question with up to three buttons; answers the pressed one, 1 to 3.
    static short ShowCondition(short kind, VF_String const& title, VF_String const& large, VF_String const& small,
                               VF_String const& button1, VF_String const& button2, VF_String const& button3);

    static VF_String GetText(short dialId, short item);
    // Index 0: the selected entry.
    static VF_String GetPopupText(short dialId, short item, short index);
    static VF_String LongToString(int value, short format);
    static VF_String DoubleToString(double value, short format);
    static VF_String DoubleToStringUnit(DGUnitData const* unit, double value, short format);
    // The system colour picker from `colour`; true (and the chosen colour)
    // when the user confirms.
    static bool SystemColor(API_RGBColor& colour, VF_String* title);

    // The modal About window (dialog 32730). Answers 10, 11 or 12 after a
    // click on the picture with modifier keys, else 1 when it ended with 1
    // and 2 otherwise.
    static short About(VF_String const& name, VF_Location* docLocation, long value, VF_String const& version,
                       VF_String const& maker, VF_String const& date, short picture1, short picture2,
                       VF_String const& info);
    // System file dialogs. Each answers true when the user confirmed; on
    // cancel the out arguments stay as they were. A null type list offers
    // no filter; an empty title keeps the host's own.
    static bool OpenFile(VF_Location& file, VF_Location const* folder, VF_String const& title,
                         VF_List<FTM::GeneralID>* types, long* typeIndex);
    static bool OpenFile(VF_Location& file, char const* description, char const* extension, long typeCode,
                         VF_String const& title, VF_Location const* folder);
    static bool OpenFiles(VF_List<VF_Location>& files, VF_Location const* folder, VF_String const& title,
                          VF_List<FTM::GeneralID>* types, long* typeIndex);
    static bool SaveFile(VF_Location& file, VF_Location const* proposed, VF_Location const* folder,
                         VF_String const& title, VF_List<FTM::GeneralID>* types, long* typeIndex);
    static bool SaveFile(VF_Location& file, VF_String const& description, VF_String const& extension, long typeCode,
                         VF_String const& title, VF_String const& defaultPath);
    // The same with a panel whose pop-up jumps to the folder of a loaded library.
    static bool SaveFileLibs(VF_Location& file, VF_Location const* proposed, VF_Location const* folder,
                             VF_String const& title, VF_List<FTM::GeneralID>* types);
    static bool OpenFileLibs(VF_Location& file, VF_Location const* folder, VF_String const& title,
                             VF_List<FTM::GeneralID>* types);

    // The host's object-settings dialog for the parts descending from
    // `subtype` (null: through the tool-settings dialog). The index and the
    // parameter handle go in and out; the call takes a given handle over and
    // hands the chosen part's new one back. With `restore` the host's
    // defaults of the type are put back afterwards. The selection is kept.
    static GSErrCode ObjectSettings(long* index, API_AddParType*** params, char const* subtype, API_ElemTypeID type,
                                    API_ElemVariationID variation, bool restore);
    static GSErrCode ObjectSettings(long* index, API_AddParType*** params, API_ElemTypeID type,
                                    API_ElemVariationID variation, bool restore);
    static GSErrCode ObjectSettings(long* index, API_AddParType*** params, API_ElemTypeID type,
                                    API_ElemVariationID variation, bool restore, API_Element* element);
    // The host's tool-settings dialog from a starting element, memo and mask
    // (each may be null); the result goes to `element` and `memo` (the
    // caller then owns the memo's handles).
    static GSErrCode ElementSettings(API_Element* element, API_ElementMemo* memo, API_ElemTypeID type,
                                     API_ElemVariationID variation, API_Element* startElement,
                                     API_ElementMemo* startMemo, API_Element const* mask, bool restore);
    static GSErrCode ElementSettings(API_Element* element, API_ElementMemo* memo, char const* subtype,
                                     API_ElemTypeID type, API_ElemVariationID variation, API_Element* startElement,
                                     API_ElementMemo* startMemo, API_Element const* mask, bool restore);

    // A new file in one of the loaded libraries (the embedded one left out):
    // the user picks the library, types the name and picks the type; true
    // with the full path when confirmed.
    static bool SaveOnActiveLibraries(VF_Location& location, VF_List<VF_Dialog_SaveOnActiveLibrariesType>& types,
                                      VF_Location const* proposed);

    // A library part of the loaded libraries (only descendants of `subtype`
    // when given), chosen in a folder tree; index and name go in and out.
    static bool SelectLibPartFromLoadedLibraries(long* index, VF_String* name, char* subtype, bool followAncestry);
    // A picture file of the loaded libraries, of one format (0 BMP, 1 GIF,
    // 2 JPEG, 3 PICT, 4 TIFF, 5 PNG) or any (-1); index and name go in and
    // out, and the picture, when asked for, is read from its file as PICT
    // (the caller frees its handle).
    static bool SelectImageFromLoadedLibraries(long* index, VF_String* name, API_PictureHandle* picture, long kind);

    // The sentence shown when a document cannot be opened.
    static VF_String SetPrefixString(VF_String const& subject, bool firstForm, VF_String const& leadIn,
                                     bool lowerCase);
};

// The user data of the About window's callback.
struct VF_Dialog_AboutData {
    VF_String name;
    VF_String docLocation;
    short picture1 = 0;
    short picture2 = 0;
    short result = 0;  // set by a click on the picture
    long value = 0;
    VF_String version;
    VF_String maker;
    VF_String date;
    VF_String info;
};

short VF_Dialog_AboutCallBack(short message, short dialId, short item, DGUserData userData, DGMessageData msgData);

// The arc segmentation dialog's record; the caller owns it.
struct VF_Dialog_ArcSegmentationData {
    long nArcDiv;      // segments of an arc whose radius is above rLim (item 6)
    double rLim;       // radius limit (item 10)
    long nArcDivR;     // segments of an arc whose radius is rLim or less (item 12)
    bool optionOn;     // the check box (item 13)
    bool optionShown;  // offer the check box
};

short VF_Dialog_ArcSegmentationCallBack(short message, short dialId, short item, DGUserData userData,
                                        DGMessageData msgData);

// A string of the framework's list in the current interface language.
VF_String VF_FrameworkString(long index);
