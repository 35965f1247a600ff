// The test facade of the simulated host. One SimHost is one run: a fresh host
// home, a new project, the seeds and the recorders reset. It builds fixtures
// (stories, layers, databases, elements, user data, links), performs a few
// user actions (undo, redo, end of an action), and checks at tear-down that
// the run left nothing behind: no violation, no live handle created during
// the run, no open undo step. Other host components add their own resets and
// tear-down checks through AddResetHook and AddTearDownCheck.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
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

// What a test reaches beside the SimHost class comes in with it: the scripted
// user's answer queue and actions, the violation log, the library manager's
// folders, and each component's test hooks (loaders, failure injection,
// recorders). A test includes this header and the API headers, nothing else
// of the host.
#include "host/answers/Answers.hpp"
#include "host/api/Hooks.hpp"
#include "host/dg/Hooks.hpp"
#include "host/gsroot/Hooks.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/io/Hooks.hpp"
#include "host/library/Hooks.hpp"
#include "host/library/Library.hpp"
#include "host/model/Hooks.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/os/Hooks.hpp"
#include "host/script/UserActions.hpp"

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
    // expected should be taken first (HostLog::TakeViolations).
    std::vector<std::string> TearDownProblems() const;
    const std::string& Home() const { return home_; }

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
    API_Guid AddElement(API_Element element, HostModel::MemoData memo = {},
                        const HostModel::DbKey& db = HostModel::kFloorPlan);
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
    API_Guid AddSectElem(const HostModel::DbKey& sectionDb, const API_Guid& parent);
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

    // Dialogs as the user sees them: which are open, their items' state, and
    // the modal runs with how each ended.
    using DialogState = HostDialogs::Dialog;
    using DialogItemState = HostDialogs::Item;
    using ModalRun = HostDialogs::ModalRun;
    static const DialogState* Dialog(short dialId);
    static bool DialogOpen(short dialId);
    static const DialogItemState* DialogItem(short dialId, short item);
    static const std::vector<ModalRun>& ModalRuns();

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

private:
    void Start(const std::string& home);
    std::string home_;
    std::size_t handlesBefore_ = 0;
    std::size_t pointersBefore_ = 0;
    HostAddon::EntryPoints addon_{};
    bool addonLoaded_ = false;
};
