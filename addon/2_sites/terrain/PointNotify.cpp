#include "addon/2_sites/terrain/PointNotify.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/EntityScan.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Database.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

using namespace TerrainCommon;

namespace {

constexpr double kTol = 1e-7;

// Positions by plan cell, so that "is there a point here" costs a few
// comparisons instead of a pass over every survey point of the site. Entries
// are ids of the caller's; a lookup visits every id whose cell lies within
// the tolerance, and the caller compares the positions itself.
class PlanIndex {
public:
    void Add(const API_Coord& c, std::uint32_t id) { cells_[Key(Cell(c.x), Cell(c.y))].push_back(id); }

    template <class Visit>
    void Near(const API_Coord& c, Visit&& visit) const
    {
        const std::int64_t x0 = Cell(c.x - kTol), x1 = Cell(c.x + kTol);
        const std::int64_t y0 = Cell(c.y - kTol), y1 = Cell(c.y + kTol);
        for (std::int64_t cx = x0; cx <= x1; ++cx)
            for (std::int64_t cy = y0; cy <= y1; ++cy) {
                auto it = cells_.find(Key(cx, cy));
                if (it != cells_.end())
                    for (std::uint32_t id : it->second)
                        visit(id);
            }
    }

private:
    // Cells of one metre: a survey rarely holds many points to the square
    // metre, and the tolerance reaches into a neighbour cell only at a border.
    static std::int64_t Cell(double v)
    {
        if (!(std::fabs(v) < 1e15))
            return 0;
        return static_cast<std::int64_t>(std::floor(v));
    }
    static std::uint64_t Key(std::int64_t cx, std::int64_t cy)
    {
        return static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(cy);
    }
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
};

struct BreakLine {
    API_Guid guid;
    API_Coord beg, end;
};

void BreakLines(std::vector<BreakLine>& out)
{
    ForEachElementWithUserData(
        API_ElemType_Line,
        [&](API_Element& e, const API_UserData&) {
            out.push_back({e.header.guid, e.line.begC, e.line.endC});
            return true;
        },
        0, [](std::size_t) {}, [](const API_UserData& record) { return UserData::IsKind(EntConstraint, record); });
}

bool In3DWindow()
{
    API_WindowTypeID kind = API_WindowType_None;
    return VF_Database::WindowType(kind) == NoError && kind == API_WindowType_3D;
}

// False when the host refuses: a copy left on its place or a line left
// dangling is a failure, said by the caller.
bool DeleteOne(const API_Guid& guid)
{
    GS::Array<API_Guid> one;
    one.Push(guid);
    return ACAPI_Element_Delete(one) == NoError;
}

// The survey points of the project with an index over their positions and
// their places by GUID.
struct Points {
    std::vector<SurveyPoint> list;
    std::vector<bool> gone;
    PlanIndex index;
    std::unordered_map<API_Guid, std::size_t, GuidHash> byGuid;

    void Read()
    {
        SurveyPoints(list, false);
        gone.assign(list.size(), false);
        for (std::size_t k = 0; k < list.size(); ++k) {
            index.Add(list[k].pos, static_cast<std::uint32_t>(k));
            byGuid.emplace(list[k].guid, k);
        }
    }
    // Whether a point other than `self` lies at the position.
    bool OtherAt(const API_Coord& c, const API_Guid& self) const
    {
        bool found = false;
        index.Near(c, [&](std::uint32_t k) {
            found = found || (!gone[k] && list[k].guid != self && SamePlan(list[k].pos.x, list[k].pos.y, c.x, c.y));
        });
        return found;
    }
    bool AnyAt(const API_Coord& c) const { return OtherAt(c, APINULLGuid); }
    void MoveTo(const API_Guid& guid, const API_Coord& c)
    {
        auto it = byGuid.find(guid);
        if (it == byGuid.end())
            return;
        // The old entry stays in its cell; lookups compare the position itself.
        list[it->second].pos = c;
        index.Add(c, static_cast<std::uint32_t>(it->second));
    }
    void Forget(const API_Guid& guid)
    {
        auto it = byGuid.find(guid);
        if (it != byGuid.end())
            gone[it->second] = true;
    }
};

}  // namespace

bool PointNotifyCls::DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, VF_List<API_Element>* before)
{
    switch (event) {
    case APINotifyElement_New: return gIsCreating ? true : CopyCmd(heads);
    case APINotifyElement_Copy: return CopyCmd(heads);
    case APINotifyElement_Edit: {
        VF_List<API_Element> none;
        return EditCmd(heads, before != nullptr ? *before : none);
    }
    case APINotifyElement_Delete: return DeleteCmd();
    default: return true;
    }
}

bool PointNotifyCls::EditCmd(VF_List<API_Elem_Head>& heads, VF_List<API_Element>& before)
{
    if (heads.IsEmpty())
        return true;
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    Points points;
    points.Read();
    std::vector<BreakLine> lines;
    BreakLines(lines);

    // The survey points among the heads, each with where it was.
    struct Moved {
        API_Element now;
        API_Coord was;
    };
    std::vector<Moved> moved;
    UserData ud;
    for (long i = 0; i < heads.GetCount() && i < before.GetCount(); ++i) {
        // A head without its state before the edit cannot be put back or followed.
        if (before[i].header.guid != heads[i].guid)
            continue;
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = heads[i].guid;
        if (ACAPI_Element_Get(&e) != NoError || e.header.typeID != API_ElemType_Hotspot)
            continue;
        if (!ud.IsEntity(EntPoint, e.header, false))
            continue;
        moved.push_back({e, before[i].hotspot.pos});
    }

    // A point moved onto another goes back. Putting one back can make a place
    // taken again, so the scan starts over after every point put back.
    for (std::size_t m = 0; m < moved.size();) {
        Moved& p = moved[m];
        if (!points.OtherAt(p.now.hotspot.pos, p.now.header.guid)) {
            ++m;
            continue;
        }
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        std::memset(&mask.hotspot.pos, 0xFF, sizeof mask.hotspot.pos);
        p.now.hotspot.pos = p.was;
        if (ACAPI_Element_Change(&p.now, &mask, nullptr, 0, true) == NoError)
            points.MoveTo(p.now.header.guid, p.was);
        moved.erase(moved.begin() + static_cast<std::ptrdiff_t>(m));
        m = 0;
    }
    if (moved.empty() || lines.empty())
        return true;

    // Break lines follow: an end that lay on a moved point's old position
    // takes its new one (the first moved point in head order that matches).
    PlanIndex was;
    for (std::size_t m = 0; m < moved.size(); ++m)
        was.Add(moved[m].was, static_cast<std::uint32_t>(m));
    auto movedAt = [&](const API_Coord& c) {
        std::size_t best = std::numeric_limits<std::size_t>::max();
        was.Near(c, [&](std::uint32_t m) {
            if (m < best && SamePlan(moved[m].was.x, moved[m].was.y, c.x, c.y))
                best = m;
        });
        return best;
    };
    for (const BreakLine& l : lines) {
        const std::size_t b = movedAt(l.beg), e = movedAt(l.end);
        if (b >= moved.size() && e >= moved.size())
            continue;
        API_Element line;
        std::memset(&line, 0, sizeof line);
        line.header.guid = l.guid;
        if (ACAPI_Element_Get(&line) != NoError)
            continue;
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        if (b < moved.size()) {
            line.line.begC = moved[b].now.hotspot.pos;
            std::memset(&mask.line.begC, 0xFF, sizeof mask.line.begC);
        }
        if (e < moved.size()) {
            line.line.endC = moved[e].now.hotspot.pos;
            std::memset(&mask.line.endC, 0xFF, sizeof mask.line.endC);
        }
        ACAPI_Element_Change(&line, &mask, nullptr, 0, true);
    }
    return true;
}

bool PointNotifyCls::CopyCmd(VF_List<API_Elem_Head>& heads)
{
    if (heads.IsEmpty())
        return true;
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    std::vector<API_Elem_Head> candidates;
    UserData ud;
    for (long i = 0; i < heads.GetCount(); ++i) {
        if (!ACAPI_Element_Filter(heads[i].guid, APIFilt_IsEditable))
            continue;
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = heads[i].guid;
        if (ACAPI_Element_Get(&e) != NoError || e.header.typeID != API_ElemType_Hotspot)
            continue;
        if (ud.IsEntity(EntPoint, e.header, false))
            candidates.push_back(e.header);
    }
    if (candidates.empty())
        return true;
    Points points;
    points.Read();
    for (API_Elem_Head& head : candidates) {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = head.guid;
        if (ACAPI_Element_Get(&e) != NoError || !ud.IsEntity(EntPoint, head, false))
            continue;
        // One survey point per position. A copy deleted here no longer holds
        // its place: of two copies on one free place the first stays.
        if (points.OtherAt(e.hotspot.pos, head.guid)) {
            if (!DeleteOne(head.guid))
                return false;
            points.Forget(head.guid);
            continue;
        }
        // Copies carry no observer of their own.
        ACAPI_Element_AttachObserver(head.guid, 0);
        const double level = ud.level;
        PointData& store = gMain.pointData;
        UserData record;
        record.Reset();
        record.name = store.codePrefix;
        record.comment = store.comment;
        record.number = store.codeNumber;
        record.composeName = true;
        record.level = level;
        if (!record.LinkEntity(EntPoint, head))
            return false;
        store.codeNumber = (store.codeNumber + 1) % 100000;
    }
    return true;
}

bool PointNotifyCls::DeleteCmd()
{
    // A deletion seen from the 3D window is cleaned at the next one in the plan.
    if (In3DWindow())
        return true;
    std::vector<BreakLine> lines;
    BreakLines(lines);
    if (lines.empty())
        return true;
    Points points;
    points.Read();
    bool ok = true;
    for (const BreakLine& l : lines)
        if ((!points.AnyAt(l.beg) || !points.AnyAt(l.end)) && !DeleteOne(l.guid))
            ok = false;
    return ok;
}

void InstallPointNotify()
{
    gNotifyHandlers[SlotPoint] = [](API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify& notify) {
        if (event != APINotifyElement_Edit)
            return PointNotifyCls().DoIt(event, heads, nullptr);
        // The states before the edit, paired with the heads by position; a
        // head the collector kept none for gets an empty element.
        VF_List<API_Element> before;
        API_Element none;
        std::memset(&none, 0, sizeof none);
        for (long i = 0; i < heads.GetCount(); ++i) {
            const API_Element* parent = notify.parents.Find(heads[i].guid);
            before.AddData(parent != nullptr ? *parent : none, -1);
        }
        return PointNotifyCls().DoIt(event, heads, &before);
    };
}

void CleanBreakLinesAtLoad()
{
    Undoable([] {
        VF_List<API_Elem_Head> none;
        return PointNotifyCls().DoIt(APINotifyElement_Delete, none, nullptr) ? NoError : APIERR_GENERAL;
    });
}
