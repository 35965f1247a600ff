// The test facade of the simulated host. One SimHost is one run: a fresh host
// home, a new project, the seeds and the recorders reset. It builds fixtures
// (stories, layers, databases, elements, user data, links), performs a few
// user actions (undo, redo, end of an action), and checks at tear-down that
// the run left nothing behind: no violation, no live handle created during
// the run, no open undo step. Other host components add their own resets and
// tear-down checks through AddResetHook and AddTearDownCheck. Its static
// members name the hooks, recorders and records a test needs (allocation
// failures, the call log, the answer queue, dialogs, drawing, files,
// libraries, the platform), so tests need not know which component owns them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/types/ApiAttributes.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiSolidLink.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/script/AddonLoader.hpp"
#include "host/model/Memo.hpp"
#include "host/model/Project.hpp"
#include "host/model/ShapePrims.hpp"

// What a test reaches beside the SimHost class comes in with it: the
// interface services the API headers leave to other folders (handles, files,
// dialogs, modifier keys), and each component's test hooks. Tests of the host
// may call those hooks directly; a framework test includes this header and
// the API headers (host/api, host/types) only, and names the hooks, recorders
// and records below through SimHost.
#include "host/answers/Answers.hpp"
#include "host/api/Api3DWindow.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/api/ApiSave.hpp"
#include "host/api/Hooks.hpp"
#include "host/api/Menus.hpp"
#include "host/api/ModelessWindows.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/FileDialog.hpp"
#include "host/dg/FolderDialog.hpp"
#include "host/dg/Hooks.hpp"
#include "host/dg/NewDisplay.hpp"
#include "host/dg/Pictures.hpp"
#include "host/dg/UserControls.hpp"
#include "host/gsroot/Hooks.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/io/FileSystem.hpp"
#include "host/io/Hooks.hpp"
#include "host/io/IOErrors.hpp"
#include "host/library/Hooks.hpp"
#include "host/library/Library.hpp"
#include "host/model/Hooks.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/os/Hooks.hpp"
#include "host/os/ModifierKeys.hpp"
#include "host/script/UserActions.hpp"
#include "host/types/CallLog.hpp"
#include "host/types/Report.hpp"

class SimHost {
public:
    SimHost();
    // A run in a given host home folder (the runner's); created when missing.
    explicit SimHost(const std::string& home);
    ~SimHost();
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;

    // --- Extension points of other components (registered once per process) ---
    // Called when a SimHost starts, after the project database is fresh.
    static void AddResetHook(std::function<void()> hook);
    // Appends a problem text for anything the run left behind.
    static void AddTearDownCheck(std::function<void(std::vector<std::string>& problems)> check);

    // --- Tear-down ---
    // Everything the run left behind; empty when clean. Violations the test
    // expected should be taken first (TakeViolations).
    std::vector<std::string> TearDownProblems() const;
    const std::string& Home() const { return home_; }

    // --- Records a test builds or reads, under the facade's names ---
    // An element's memo, a module's stored data, an attribute, an element as
    // the project holds them, and the key of a database.
    using MemoData = HostModel::MemoData;
    using ModuleData = HostModel::ModuleData;
    using AttributeRecord = HostModel::AttrRec;
    using ElementRecord = HostModel::ElementRec;
    using DatabaseKey = HostModel::DbKey;

    // --- Fixtures (no undo step needed, no notifications) ---
    // The project of the run (the host has one at a time).
    static HostModel::Project& Project();
    void AddStory(std::int16_t index, double level, const char* name = "");
    API_AttributeIndex AddLayer(const char* name, std::int32_t flags = 0);
    void SetLayerFlags(API_AttributeIndex layer, std::int32_t flags);
    // Creates a section-like database (with its marker element) or a worksheet.
    API_WindowInfo AddSectionDatabase(API_WindowTypeID kind = API_WindowType_Section);
    API_WindowInfo AddWorksheet(const char* name, const char* ref);

    // Any element with a memo, in a database (the floor plan by default).
    // Fails the fixture (returns the null guid) when the host refuses it.
    API_Guid AddElement(API_Element element, MemoData memo = {}, const DatabaseKey& db = HostModel::kFloorPlan);
    API_Guid AddHotspot(double x, double y, API_AttributeIndex layer = 1, std::int16_t story = 0);
    API_Guid AddLine(API_Coord a, API_Coord b, API_AttributeIndex layer = 1);
    // A polygon element (polyline, hatch, slab, mesh ...) over one contour; a
    // closed contour repeats its first vertex at the end. For meshes the
    // heights give the vertex heights (one per vertex, without repetition).
    API_Guid AddPolygonElement(API_ElemTypeID type, const std::vector<API_Coord>& contour,
                               API_AttributeIndex layer = 1, const std::vector<double>& heights = {});
    // A mesh over one contour (as AddPolygonElement) with single-point level
    // lines at `levelPoints` and a skirt below its base.
    API_Guid AddMesh(const std::vector<API_Coord>& contour, const std::vector<double>& heights,
                     const std::vector<API_Coord3D>& levelPoints, double skirt = 1.0, API_AttributeIndex layer = 1);
    API_Guid AddObject(std::int32_t libInd, double x, double y, API_AttributeIndex layer = 1);
    API_Guid AddSectElem(const DatabaseKey& sectionDb, const API_Guid& parent);
    void SetUserData(const API_Guid& guid, const std::vector<char>& bytes, std::int16_t version = 2,
                     std::int16_t platformSign = 0x6D6D);
    void AddSolidLink(const API_Guid& target, const API_Guid& op, API_SolidOperationID operation,
                      std::uint32_t flags, GSTime time, std::uint32_t subTime);
    // A line type appended to the attribute table, as the host answers it
    // (its index set).
    static API_LinetypeType AddLineType(API_LtypTypeID type, double height, std::vector<API_DashItems> dashes,
                                        std::vector<API_LineItems> items = {}, double period = 0,
                                        std::int32_t flags = 0, double defineScale = 1.0,
                                        const char16_t* name = u"preview");
    void Select(const std::vector<API_Guid>& guids);
    void SetWindow(API_WindowTypeID kind, const API_Guid& databaseId = APINULLGuid);
    // The number of element records the project holds.
    std::size_t ElementCount();

    // Scripted shape primitives stand in for those of the element with that
    // guid, whether or not it exists (controls 14 to 17 and element references
    // come only this way).
    using ShapePrim = HostShapePrims::Prim;
    using ShapePrimList = HostShapePrims::PrimList;
    static constexpr std::int32_t kLineFillKind = HostShapePrims::kLineFillKind;
    static void ScriptShapePrims(const API_Guid& guid, ShapePrimList prims);
    static void ClearScriptedShapePrims();

    // A PNG file's bytes: a `width` by `height` picture of one grey `value`
    // (every channel, opaque), encoded by the host's own codec.
    static std::vector<unsigned char> GreyPng(std::uint32_t width, std::uint32_t height, unsigned char value);

    // --- The add-on ---
    // The load sequence with these entry points (the runner loads the
    // plug-in's through the same routine).
    HostAddon::LoadResult LoadAddon(const HostAddon::EntryPoints& entry);
    GSErrCode UnloadAddon();

    // --- Switches ---
    void RefuseLayerFlagChanges(bool on);
    // Placed objects may name any library index, loaded or not (the
    // library manager's defaults and checks are not consulted).
    void PlaceObjectsWithoutLibrary();

    // --- User actions ---
    // The end of a top-level action: the notification batch is delivered.
    void EndAction();
    // The user's selection in the current database: a grouped element brings
    // its whole group unless groups are suspended.
    void UserSelect(const std::vector<API_Guid>& guids);
    void UserDeselectAll();
    // The host's own tools on the selection, each one undo step and one action
    // (copy, edit and delete events). Copy answers the copies' guids.
    std::vector<API_Guid> UserCopySelection(double dx, double dy);
    GSErrCode UserDragSelection(double dx, double dy, double dz = 0);
    // Rotates the selection about a point by an angle (radians, counter-clockwise).
    GSErrCode UserRotateSelection(double ox, double oy, double angle);
    GSErrCode UserDeleteSelection();
    GSErrCode Undo();
    GSErrCode Redo();

    // The user's edit tools on the selection (edit events with the
    // transformation; elements on locked layers are passed over). The stretch
    // tool has no stretch box here: it moves like a drag.
    GSErrCode UserEditSelection(const API_EditPars& pars, const char* stepName);
    GSErrCode UserElevateSelection(double dz);
    GSErrCode UserRotateSelection(API_Coord origin, double angle);
    GSErrCode UserMirrorSelection(API_Coord a, API_Coord b);
    GSErrCode UserResizeSelection(API_Coord origin, double ratio);
    GSErrCode UserStretchSelection(double dx, double dy);
    // The settings dialog of the selection, confirmed: every selected element
    // (not on a locked layer) moves to the layer and, when `pen` is not 0,
    // takes the pen (change events, one undo step).
    GSErrCode UserChangeSelectionSettings(API_AttributeIndex layer, std::int16_t pen = 0);
    // The mesh tool's level edit: every point of the selected meshes (outline
    // vertex or inner level point) standing within 1e-6 of `at` in plan is
    // raised by `dz` (change events, one undo step). APIERR_BADPARS when no
    // selected mesh has a point there.
    GSErrCode UserRaiseMeshPoint(API_Coord at, double dz);

    // Drawing with the host's tools: the current defaults of the type, the
    // current story and database; one undo step and one new event each.
    // Each answers the new element's guid (null when the host refused it,
    // with `error` set when given).
    API_Guid UserDrawHotspot(API_Coord pos, GSErrCode* error = nullptr);
    API_Guid UserDrawLine(API_Coord a, API_Coord b, GSErrCode* error = nullptr);
    API_Guid UserDrawPolyline(const std::vector<API_Coord>& points, GSErrCode* error = nullptr);
    API_Guid UserDrawArc(API_Coord centre, double radius, double begAngle, double endAngle,
                         GSErrCode* error = nullptr);
    API_Guid UserDrawText(API_Coord pos, const std::string& utf8, GSErrCode* error = nullptr);
    // Closed polygons: the contour without its closing repetition.
    API_Guid UserDrawHatch(const std::vector<API_Coord>& contour, GSErrCode* error = nullptr);
    API_Guid UserDrawSlab(const std::vector<API_Coord>& contour, GSErrCode* error = nullptr);
    API_Guid UserDrawMesh(const std::vector<API_Coord>& contour, const std::vector<double>& heights,
                          GSErrCode* error = nullptr);
    // The armed object tool: the object defaults' library part (or `libInd`
    // when given) at a position.
    API_Guid UserPlaceObject(API_Coord pos, std::int32_t libInd = 0, GSErrCode* error = nullptr);

    // Windows, stories, units (each queues its project event).
    GSErrCode UserSwitchWindow(API_WindowTypeID kind, const API_Guid& databaseId = APINULLGuid);
    GSErrCode UserChangeStory(std::int16_t index);
    void UserChangeUnits();

    // The project (with the project events).
    void UserNewProject(bool reset = false);
    bool UserOpenProject(const std::string& path, std::string& error);
    bool UserSaveProject(const std::string& name, std::string& error);
    bool UserSaveProjectAs(const std::string& path, std::string& error);
    void UserCloseProject();

    // --- Handles and allocation failures (the handle registry) ---
    static std::size_t LiveHandles();
    static std::size_t LivePointers();
    // The k-th allocation from now (1 = the next) fails; 0 switches it off.
    // Reallocations count as allocations.
    static void FailNthAllocation(long k);
    // Every allocation of more than `bytes` fails; negative switches it off.
    static void FailAllocationsAbove(long long bytes);
    // Every reallocation moves the block, to catch stale pointers into handles.
    static void MoveBlocksOnRealloc(bool on);
    // Allocations and reallocations seen so far.
    static long AllocationCount();
    static void ResetAllocationHooks();

    // --- Violations (mistakes of the add-on the host recorded) ---
    using Violation = HostLog::Violation;
    // Removes and returns them: a test that expects a violation takes it.
    static std::vector<Violation> TakeViolations();
    static void ClearViolations();

    // --- The call log and failure injection of the interface calls ---
    using LoggedCall = HostCalls::Call;
    static const std::vector<LoggedCall>& CallLog();
    // Calls logged with this name ("ACAPI_Element_Get", "ACAPI_Database 'CDAT'").
    static std::vector<LoggedCall> CallsNamed(const std::string& name);
    static void ClearCallLog();
    // Calls of that name fail with `error`: `skip` matching calls pass first,
    // then `count` fail (count < 0: all of them).
    static void InjectCallFailure(const std::string& name, GSErrCode error, int skip = 0, int count = 1);
    static void ClearCallFailures();

    // --- The report window ---
    using ReportLine = HostReport::Line;
    static const std::vector<ReportLine>& ReportLines();
    // The texts of the lines written with the alert flag.
    static std::vector<std::string> ReportAlerts();
    static void ClearReport();

    // --- The scripted user's answer queue ---
    // Every question the host asks takes the next answer, first in first out;
    // a question nobody answered is a violation naming it.
    using DialogAction = HostScript::DialogAction;
    using AnswerKind = HostScript::Answer::Kind;
    using PolyStep = HostScript::Answer::PolyStep;
    using AlertRecord = HostScript::AlertRecord;

    // The user's actions inside a modal dialog.
    struct Act {
        static DialogAction Click(short item) { return HostScript::Act::Click(item); }
        static DialogAction HostClick(short item) { return HostScript::Act::HostClick(item); }
        static DialogAction Type(short item, const std::string& utf8) { return HostScript::Act::Type(item, utf8); }
        static DialogAction TypeReal(short item, double value) { return HostScript::Act::TypeReal(item, value); }
        static DialogAction TypeLong(short item, long value) { return HostScript::Act::TypeLong(item, value); }
        static DialogAction Toggle(short item) { return HostScript::Act::Toggle(item); }
        static DialogAction Choose(short radioItem) { return HostScript::Act::Choose(radioItem); }
        static DialogAction ChoosePopup(short item, short entry) { return HostScript::Act::ChoosePopup(item, entry); }
        static DialogAction Pick(short item, long value) { return HostScript::Act::Pick(item, value); }
        static DialogAction ListSelect(short item, short row) { return HostScript::Act::ListSelect(item, row); }
        static DialogAction ListClickCell(short item, short row, short field)
        {
            return HostScript::Act::ListClickCell(item, row, field);
        }
        static DialogAction ListDoubleClick(short item, short row)
        {
            return HostScript::Act::ListDoubleClick(item, row);
        }
        static DialogAction ClickUserItem(short item) { return HostScript::Act::ClickUserItem(item); }
        static DialogAction Resize(short dx, short dy) { return HostScript::Act::Resize(dx, dy); }
        static DialogAction Redraw(short item) { return HostScript::Act::Redraw(item); }
        static DialogAction Idle(int count) { return HostScript::Act::Idle(count); }
        // Modifier keys as OS::ModifierKey bits.
        static DialogAction Modifiers(unsigned keys) { return HostScript::Act::Modifiers(keys); }
        static DialogAction Run(std::function<void(short dialId)> code)
        {
            return HostScript::Act::Run(std::move(code));
        }
    };

    static void ExpectDialog(short resource, std::vector<DialogAction> actions, bool autoCancel = false);
    // The user presses the cancelling item 2.
    static void ExpectDialogCancel(short resource);
    static void ExpectAlert(short button, std::optional<short> kind = std::nullopt,
                            std::optional<std::string> largeText = std::nullopt);
    // A point pick; `cursor` holds the positions the cursor passes first.
    static void ExpectPoint(double x, double y, std::vector<API_Coord3D> cursor = {});
    static void ExpectPoint3D(double x, double y, double z, std::vector<API_Coord3D> cursor = {});
    static void ExpectPointOn(double x, double y, const API_Neig& neig, std::vector<API_Coord3D> cursor = {});
    // A point pick during which the user also does something else.
    static void ExpectPointDuring(double x, double y, std::function<void()> during,
                                  std::vector<API_Coord3D> cursor = {});
    // The end point of a line input.
    static void ExpectLine(double x, double y, std::vector<API_Coord3D> cursor = {});
    // The vertices of a polygon input after its start point, with removals
    // of the last vertex among them.
    static void ExpectPolygon(std::vector<PolyStep> steps, std::vector<API_Coord3D> cursor = {});
    // The user cancels a point, line or polygon input.
    static void ExpectCancel(std::vector<API_Coord3D> cursor = {});
    static void ExpectInputError(std::int32_t code);
    static void ExpectColour(unsigned short red, unsigned short green, unsigned short blue);
    static void ExpectColourCancel();
    // A file dialog's chosen files; `panelActions` act on its first panel first.
    static void ExpectFiles(std::vector<std::string> utf8Paths, short filter = 0,
                            std::vector<DialogAction> panelActions = {});
    static void ExpectFilesCancel();
    static void ExpectFolder(const std::string& utf8Path);
    static void ExpectFolderCancel();
    // OK in the host's object-settings and tool-settings dialogs, with edits.
    static void ExpectObjectSettings(long libIndex,
                                     std::vector<std::pair<std::string, std::string>> parameterEdits = {},
                                     std::function<void(API_Element&)> elementEdit = {});
    static void ExpectToolSettings(std::function<void(API_Element&)> elementEdit = {});
    // A host settings dialog answered with an error: cancel by default.
    static void ExpectSettingsCancel(std::int32_t error = APIERR_CANCEL);

    // Answers left in the queue, of one kind or of any.
    static std::size_t PendingAnswers();
    static std::size_t PendingAnswers(AnswerKind kind);
    static void ClearAnswers();
    // The alerts shown so far, with their texts and the answer given.
    static const std::vector<AlertRecord>& Alerts();

    // --- The host's user interface: dialogs, palettes, menus ---
    // Back to no dialog, palette, menu, answer or modifier key; and the
    // violations for what a finished run must not leave behind (answers left
    // in the queue, an open progress window, a modal dialog still running).
    static void ResetUserInterface();
    static void CheckUserInterfaceClean(const std::string& context);

    // Dialogs as the user sees them: which are open, their items' state, and
    // the modal runs with how each ended.
    using DialogState = HostDialogs::Dialog;
    using DialogItemState = HostDialogs::Item;
    using ModalRun = HostDialogs::ModalRun;
    static const DialogState* Dialog(short dialId);
    static bool DialogOpen(short dialId);
    static const DialogItemState* DialogItem(short dialId, short item);
    static const std::vector<ModalRun>& ModalRuns();

    // The resource registry: the add-on's resource folder, or fixtures.
    using DialogResource = HostResources::DialogResource;
    using DialogItemResource = HostResources::DialogItem;
    using MenuResource = HostResources::MenuResource;
    // False when the folder has no international block.
    static bool LoadResources(const std::string& folder);
    // An empty registry that counts as loaded.
    static void ClearResources();
    static void SetResourceString(short listNumber, short index, const GS::UniString& text);
    static void AddDialogResource(const DialogResource& dialog);
    static void AddMenuResource(const MenuResource& menu);

    // The user in an open (modeless) dialog; false when the item cannot take it.
    static bool ClickDialogItem(short dialId, short item);
    static bool SelectTreeNode(short dialId, short item, int node);
    static bool SelectListViewItem(short dialId, short item, short pos);
    static bool DoubleClickListViewItem(short dialId, short item, short pos);
    static std::vector<short> OpenDialogs();
    // The idle message every open modeless dialog gets between user actions.
    static void IdleModelessDialogs();

    // The user-control state of a dialog item; null when it is none.
    using UserControlState = HostUserControls::Control;
    static const UserControlState* UserControl(short dialId, short item);

    // Palettes: the user's click and the host's messages, the registration.
    static bool UserPaletteClick(short dialId, short item, unsigned modifierKeys = 0);
    static GSErrCode UserPaletteMessage(short dialId, API_PaletteMessageID message);
    static GSErrCode SendPaletteMessage(std::int32_t referenceID, API_PaletteMessageID message);
    static bool PaletteRegistered(std::int32_t referenceID);

    // Menu items as the user sees them (text in UTF-8, flags).
    static std::string MenuItemText(short menuResId, short item);
    static std::int32_t MenuItemFlags(short menuResId, short item);

    // The file dialogs shown, in order.
    using FileDialogRecord = HostFileDialogs::Shown;
    static const std::vector<FileDialogRecord>& FileDialogs();
    static void ClearFileDialogs();

    // The host's folder-choice dialog: its own answers and the titles shown.
    static void ExpectFolderChoice(const std::string& utf8Path);
    static void ExpectFolderChoiceCancel();
    static std::size_t PendingFolderChoices();
    static const std::vector<GS::UniString>& FolderChoiceTitles();
    static void ResetFolderChoices();

    // --- Drawing recorders ---
    // What drawing calls put into a dialog item, keyed by item, row and tab field.
    using DrawOp = HostDrawing::DrawOp;
    using DisplayKey = HostDrawing::DisplayKey;
    static const std::vector<DrawOp>& DisplayList(short dialId, short item, short row = 0, short tabField = 0);
    static const std::map<DisplayKey, std::vector<DrawOp>>& DisplayLists();
    static void ClearDisplayLists();
    // Drawing contexts alive now (each must be released before its drawing call returns).
    static int OpenDrawingContexts();

    // Rubber lines drawn by the add-on's callback during graphic input, one
    // invocation per call of the callback.
    using RubberLine = HostDrawing::API_RubberLine;
    using RubberInvocation = HostDrawing::RubberInvocation;
    static void BeginRubberInvocation();
    static void EndRubberInvocation();
    static const std::vector<RubberInvocation>& RubberInvocations();

    // Images drawn into dialog items, and the bytes an item's image holds.
    using DrawnImage = HostDrawnImage;
    static const std::vector<DrawnImage>& DrawnImages();
    static void ClearDrawnImages();
    static std::vector<unsigned char> ItemImage(short dialId, short item);
    // A picture conversion the host does not provide answers these bytes.
    static void RegisterPictureConversion(API_PictureFormat from, API_PictureFormat to,
                                          const std::vector<unsigned char>& result);
    static void RegisterMimeConversion(const std::string& from, const std::string& to,
                                       const std::vector<unsigned char>& result);

    // --- The 3D window and the 3D model ---
    using Window3DState = Host3DWindow::State;
    static Window3DState& Window3D();
    // Drops every cached body.
    static void ClearBodyCache();
    static void SetNaturalVertexOrder(bool on);
    // Notes of the 3D model (left-out points and operators).
    static std::vector<std::string> TakeModel3DNotes();

    // --- Files and the host home ---
    using FileOp = HostIO::Op;
    // The current host home folder, the add-on's own file in it, and a fresh
    // empty home (made current).
    static std::string HomeFolder();
    static std::string AddonFile();
    static std::string MakeFreshHome();
    // Calls of `op` on `path` (empty: any path) fail with `error`: `skip`
    // calls pass first, then `count` fail (< 0: all).
    static void InjectFileFailure(FileOp op, const std::string& path, GSErrCode error, int skip = 0, int count = 1);
    // After `bytes` bytes read or written through one open file on `path`,
    // the transfer stops: short when `error` is 0, failing with it otherwise.
    static void InjectFileByteLimit(FileOp op, const std::string& path, std::uint64_t bytes,
                                    GSErrCode error = NoError);
    static void ResetFileHooks();
    // Files open now, and every open and close so far ("open <mode> <path>", "close <path>").
    static std::vector<std::string> OpenFiles();
    static const std::vector<std::string>& FileOpenCloseRecord();

    // --- Libraries ---
    using LibraryPart = HostLibrary::Part;
    using LibrarySection = HostLibrary::Section;
    // The codes of a part's 3D script and of its stored body.
    static constexpr std::uint32_t kSection3D = HostLibrary::kSect3D;
    static constexpr std::uint32_t kSectionBody = HostLibrary::kSectBody;
    // Forgets the libraries, parts, indices and notes.
    static void ResetLibraries();
    // The project's embedded library (an empty path for none) and the active ones.
    static void SetEmbeddedLibrary(const std::filesystem::path& folder);
    // APIERR_BADPARS for a folder that does not exist.
    static GSErrCode AddActiveLibrary(const std::filesystem::path& folder);
    static GSErrCode SetActiveLibraries(const std::vector<std::filesystem::path>& folders);
    static const std::vector<std::filesystem::path>& ActiveLibraries();
    // Reads the folders again after files changed on disk.
    static void RescanLibraries();
    // By name (case ignored; type 4 objects, 11 pictures, 0 both) and by index.
    static const LibraryPart* FindLibraryPart(const GS::UniString& name, std::int32_t type);
    static const LibraryPart* LibraryPartAt(std::int32_t index);
    // Parts created, updated and saved ("<action> <path>"), and the notes on
    // refused part files.
    static const std::vector<std::string>& LibraryWriteLog();
    static std::vector<std::string> TakeLibraryNotes();
    // The library-part calls' state: an open parameter access, a started part.
    static void ResetLibraryPartCalls();
    static bool LibraryParamAccessOpen();
    static bool LibraryPartCreationPending();
    static void ClearScriptStandIns();

    // --- The platform: launcher, clock, run loop, HTTP, environment, saving ---
    // URLs launched and documents opened, exactly as given.
    static const std::vector<std::string>& LaunchedURLs();
    static const std::vector<std::string>& OpenedDocuments();
    // The URL launcher answers `error` (0 switches it off).
    static void FailURLLauncher(GSErrCode error);
    static void ClearLaunches();
    static std::uint64_t ClockMs();
    static void AdvanceClockMs(std::uint64_t ms);
    // Seconds since 1970 at clock time 0, and now.
    static void SetClockEpochSeconds(std::int64_t seconds);
    static std::int64_t SecondsSince1970();
    // Runs the run loop until nothing scheduled before the call is left (or
    // the step or real-time limit); answers the steps run.
    static long RunUntilIdle(long maxSteps = 10000000, long maxRealMs = 30000);
    static bool RunLoopIdle();
    // A stalled transfer lets the clock jump to the next timer.
    static void JumpTimersWhenStalled(bool on);
    static const std::vector<std::string>& HttpRequests();
    static long LiveHttpStreams();
    static void SetCompanionPresent(bool present);
    // Back to release 25, language "INT", no companion.
    static void ResetEnvironment();
    // The plan and view files the add-on asked the host to save.
    using SaveRequest = HostSave::Request;
    static const std::vector<SaveRequest>& SaveRequests();
    static void ClearSaveRequests();

private:
    void Start(const std::string& home);
    std::string home_;
    std::size_t handlesBefore_ = 0;
    std::size_t pointersBefore_ = 0;
    HostAddon::EntryPoints addon_{};
    bool addonLoaded_ = false;
};
