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

#include "host/api/types/ApiAttributes.hpp"
#include "host/api/types/ApiDatabase.hpp"
#include "host/api/types/ApiElements.hpp"
#include "host/api/types/ApiSolidLink.hpp"
#include "host/model/Memo.hpp"
#include "host/model/Project.hpp"

class SimHost {
public:
    SimHost();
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
    HostModel::Project& Project();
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
    API_Guid AddObject(std::int32_t libInd, double x, double y, API_AttributeIndex layer = 1);
    API_Guid AddSectElem(const HostModel::DbKey& sectionDb, const API_Guid& parent);
    void SetUserData(const API_Guid& guid, const std::vector<char>& bytes, std::int16_t version = 2,
                     std::int16_t platformSign = 0x6D6D);
    void AddSolidLink(const API_Guid& target, const API_Guid& op, API_SolidOperationID operation,
                      std::uint32_t flags, GSTime time, std::uint32_t subTime);
    void Select(const std::vector<API_Guid>& guids);
    void SetWindow(API_WindowTypeID kind, const API_Guid& databaseId = APINULLGuid);

    // --- Switches ---
    void RefuseLayerFlagChanges(bool on);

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
    GSErrCode UserDeleteSelection();
    GSErrCode Undo();
    GSErrCode Redo();

private:
    std::string home_;
    std::size_t handlesBefore_ = 0;
    std::size_t pointersBefore_ = 0;
};
