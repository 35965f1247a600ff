#include "addon/2_sites/terrain/Constraint.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/EntityScan.hpp"
#include "addon/1_vocabulary/LargePages.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/Readout.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/ConstrDlg.hpp"
#include "addon/2_sites/terrain/SelectedSegms.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/geometry/VF_Segment2D.hpp"
#include "framework/geometry/VF_SegmentSweep.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiDatabase.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>


using namespace TerrainCommon;

namespace {

bool InFloorPlan()
{
    API_WindowInfo w;
    std::memset(&w, 0, sizeof w);
    return ACAPI_Database('GWIN', &w) == NoError && w.typeID == API_WindowType_FloorPlan;
}

// `count` copies of `value` in a vector whose block asked for large pages
// before its first write: the crossing check after an import of a million
// lines fills over 50 MiB of fresh memory.
template <class T>
void FreshFilled(std::vector<T>& v, std::size_t count, T value = T{})
{
    v.reserve(count);
    LargePages::Advise(v.data(), count * sizeof(T));
    v.assign(count, value);
}

// The first `count` lines the import holds, read in place as segments.
struct HeldLines {
    const OwnBreakLines& lines;
    std::size_t count;
    std::size_t size() const { return count; }
    VF_Segment2D operator[](std::size_t k) const { return VF_Segment2D{lines[k].begC, lines[k].endC}; }
};

// ConstraintDetail::CrossingLosers of any list of segments by number (size()
// and [k] giving a VF_Segment2D).
template <class Segs>
std::vector<std::size_t> Losers(const Segs& segs, bool indexed);

// The break lines among the heads that the user may edit, read whole.
void Candidates(VF_List<API_Elem_Head>& heads, std::vector<API_Element>& out, std::vector<long>& index)
{
    UserData ud;
    for (long i = 0; i < heads.GetCount(); ++i) {
        if (!ACAPI_Element_Filter(heads[i].guid, APIFilt_IsEditable))
            continue;
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = heads[i].guid;
        if (ACAPI_Element_Get(&e) != NoError || e.header.typeID != API_ElemType_Line)
            continue;
        if (!ud.IsEntity(EntConstraint, e.header, false))
            continue;
        out.push_back(e);
        index.push_back(i);
    }
}

}  // namespace

bool CreateBreakLine(const API_Coord& a, const API_Coord& b, const ConstraintData& record, std::int16_t story,
                     API_Elem_Head* made)
{
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.typeID = API_ElemType_Line;
    if (ACAPI_Element_GetDefaults(&e, nullptr) != NoError)
        return false;
    e.header.groupGuid = APINULLGuid;
    e.header.floorInd = story;
    e.header.layer = record.layer;
    e.line.pen = record.pen;
    e.line.ltypeInd = record.lineType;
    e.line.begC = a;
    e.line.endC = b;
    if (VF_Element::Create(e, nullptr, true) != NoError)
        return false;
    if (made != nullptr)
        *made = e.header;
    ACAPI_Element_AttachObserver(e.header.guid, 0);
    UserData ud;
    ud.Reset();
    return ud.LinkEntity(EntConstraint, e.header);
}

ConstraintCls::ConstraintCls() : record{}, changes{} {}

bool ConstraintCls::DlgHandleExit() { return RunSettingsDialog<CConstrDlg>(record, changes); }

bool ConstraintCls::Input(API_Coord3D& begin, API_Coord3D& end, bool beginGiven, CodeErrs& code)
{
    code = kErrNone;
    std::vector<SurveyPoint> points;
    if (!SurveyPoints(points, false))
        return false;
    API_CursorSet cursors;
    VF_CursorSet_Set(cursors, 28, 29, 30, 31, 32, 33, 34, 35);
    bool haveBegin = beginGiven;
    for (;;) {
        if (!haveBegin) {
            API_Neig neig;
            std::memset(&neig, 0, sizeof neig);
            // The readout's height probes need an undoable step; it keeps nothing.
            ReadoutHold();
            GSErrCode err = NoError;
            Undoable([&] {
                err = VF_User_Input_Point(begin, neig, Text(kPrompts, 8), &cursors, nullptr, nullptr, nullptr, -1,
                                          gReadout.rubber, nullptr, true);
                return NoError;
            });
            ReadoutReset();
            if (err != NoError) {
                if (err != APIERR_CANCEL)
                    code = static_cast<CodeErrs>(12);
                return false;
            }
            if (!IsSurveyPointNeig(neig)) {
                const SurveyPoint* p = PointAt(points, begin.x, begin.y);
                if (p == nullptr) {
                    Errors(static_cast<CodeErrs>(32));
                    continue;
                }
                begin = {p->pos.x, p->pos.y, 0};
            }
            haveBegin = true;
        }
        API_GetLineType line;
        VF_GraphicInput_LineInit(line, begin, Text(kPrompts, 9), &cursors, false, nullptr, nullptr,
                                 -1);
        ReadoutHold();
        GSErrCode err = NoError;
        Undoable([&] {
            err = ACAPI_Interface('ILIN', &line, reinterpret_cast<void*>(gReadout.rubber));
            return NoError;
        });
        ReadoutReset();
        if (err != NoError) {
            if (err != APIERR_CANCEL)
                code = static_cast<CodeErrs>(13);
            return false;
        }
        end = line.pos;
        if (!IsSurveyPointNeig(line.neig)) {
            const SurveyPoint* p = PointAt(points, end.x, end.y);
            if (p == nullptr) {
                Errors(static_cast<CodeErrs>(32));
                // A hotspot that is no survey point starts the pair again.
                if (IsHotspotNeig(line.neig) && !beginGiven)
                    haveBegin = false;
                continue;
            }
            end = {p->pos.x, p->pos.y, 0};
        }
        if (SamePlan(begin.x, begin.y, end.x, end.y))
            return false;
        if (ConstraintIntersect(begin, end, false)) {
            Errors(static_cast<CodeErrs>(33));
            continue;
        }
        return true;
    }
}

bool ConstraintCls::CreateObj(API_Coord3D& begin, API_Coord3D& end)
{
    return CreateBreakLine({begin.x, begin.y}, {end.x, end.y}, record, story_);
}

CodeErrs ConstraintCls::Create()
{
    if (!gMain.SwitchToPlan(true))
        return static_cast<CodeErrs>(42);
    gDlgCmd = 2;
    record = gMain.constraintData;
    if (DlgHandleExit())
        return kErrNone;
    gMain.SetConstraintData(record);
    if (!CurrentStory(story_))
        return kErrOperation;
    gIsCreating = true;
    bool madeAny = false;
    CodeErrs code = kErrNone;
    API_Coord3D begin{0, 0, 0}, end{0, 0, 0};
    bool beginGiven = false;
    while (Input(begin, end, beginGiven, code)) {
        if (MakeInStep([&] { return CreateObj(begin, end); }))
            madeAny = true;
        // The chain goes on from the end just reached.
        begin = end;
        beginGiven = true;
    }
    if (!madeAny)
        gIsCreating = false;
    return code;
}

CodeErrs ConstraintCls::Edit(VF_List<API_Element>& elements)
{
    if (elements.GetCount() < 1)
        return kErrOperation;
    record.layer = elements[0].header.layer;
    record.pen = elements[0].line.pen;
    record.lineType = elements[0].line.ltypeInd;
    gDlgCmd = 3;
    if (DlgHandleExit())
        return kErrNone;
    return EditUpdSettings(elements) ? kErrNone : kErrOperation;
}

bool ConstraintCls::EditUpdSettings(VF_List<API_Element>& elements)
{
    if (!AnySet(changes))
        return true;
    ACAPI_Element_DeselectAll();
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    if (changes[1])
        std::memset(&mask.line.ltypeInd, 0xFF, sizeof mask.line.ltypeInd);
    if (changes[0])
        std::memset(&mask.line.pen, 0xFF, sizeof mask.line.pen);
    if (changes[2])
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    bool ok = true;
    Undoable([&] {
        for (long i = 0; i < elements.GetCount() && ok; ++i) {
            API_Element& e = elements[i];
            e.header.layer = record.layer;
            e.line.ltypeInd = record.lineType;
            e.line.pen = record.pen;
            GS::Array<API_Guid> one;
            one.Push(e.header.guid);
            ok = ACAPI_Element_ChangeParameters(one, &e, nullptr, &mask) == NoError;
        }
        return ok ? NoError : APIERR_GENERAL;
    });
    return ok;
}

bool ConstraintNotifyCls::EditCmd(VF_List<API_Elem_Head>& heads, Notify& notify)
{
    if (!InFloorPlan() || heads.IsEmpty())
        return true;
    std::vector<API_Element> lines;
    std::vector<long> index;
    Candidates(heads, lines, index);
    if (lines.empty())
        return true;
    std::vector<SurveyPoint> points;
    if (!SurveyPoints(points, false))
        return false;
    for (API_Element& e : lines) {
        const bool begOn = PointAt(points, e.line.begC.x, e.line.begC.y) != nullptr;
        const bool endOn = PointAt(points, e.line.endC.x, e.line.endC.y) != nullptr;
        if (begOn && endOn)
            continue;
        const API_Element* before = notify.parents.Find(e.header.guid);
        if (before == nullptr)
            continue;
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        if (!begOn) {
            e.line.begC = before->line.begC;
            std::memset(&mask.line.begC, 0xFF, sizeof mask.line.begC);
        }
        if (!endOn) {
            e.line.endC = before->line.endC;
            std::memset(&mask.line.endC, 0xFF, sizeof mask.line.endC);
        }
        ACAPI_Element_Change(&e, &mask, nullptr, 0, true);
    }
    return true;
}

bool ConstraintNotifyCls::CopyCmd(VF_List<API_Elem_Head>& heads)
{
    if (!InFloorPlan() || heads.IsEmpty())
        return true;
    std::vector<API_Element> lines;
    std::vector<long> index;
    Candidates(heads, lines, index);
    // Most batches copy no break line (each new survey point comes through
    // here): the points are read only when a line needs them.
    if (lines.empty())
        return true;
    std::vector<SurveyPoint> points;
    if (!SurveyPoints(points, false))
        return false;
    for (const API_Element& e : lines) {
        if (PointAt(points, e.line.begC.x, e.line.begC.y) != nullptr &&
            PointAt(points, e.line.endC.x, e.line.endC.y) != nullptr) {
            // A copy carries no observer: without one its later edits would
            // never reach the add-on.
            ACAPI_Element_AttachObserver(e.header.guid, 0);
            continue;
        }
        GS::Array<API_Guid> one;
        one.Push(e.header.guid);
        ACAPI_Element_Delete(one);
    }
    return true;
}

void ConstraintNotifyCls::Intersects()
{
    // The lines an import made in this batch: taken by every run, used only
    // in a run for the add-on's own new elements (a later batch must read
    // what a user may have moved since).
    OwnBreakLines own = gOwnBreakLines.Take();
    if (!gIsCreating)
        own.Clear();
    if (!InFloorPlan())
        return;
    // Only each break line's ends are kept from the scan: after an import of
    // a million lines, whole element records would be half a gigabyte held
    // for two coordinates each. The GUIDs of the few that cross are found by
    // a second scan, in the same order, rather than held for every line.
    // The lines the add-on holds are taken from it, not read back.
    PlanSwitch plan(false);
    if (!plan.Ok())
        return;
    API_Element element;
    std::memset(&element, 0, sizeof element);
    // One record handle for both scans: the host refills the one it is given.
    struct Record : API_UserData {
        Record() { std::memset(static_cast<API_UserData*>(this), 0, sizeof(API_UserData)); }
        ~Record()
        {
            if (dataHdl != nullptr)
                BMKillHandle(dataHdl);
        }
    } record;
    // The ends of the listed line when it is a break line that can be read.
    const auto read = [&](const API_Guid& guid, VF_Segment2D& s) {
        if (own.Next(guid, s.start, s.end))
            return true;
        element.header.guid = guid;
        if (ACAPI_Element_GetUserData(&element.header, &record) != NoError ||
            !UserData::IsKind(EntConstraint, record) || ACAPI_Element_Get(&element) != NoError)
            return false;
        s = VF_Segment2D{element.line.begC, element.line.endC};
        return true;
    };
    // While every line read is one the add-on holds, in its order, the
    // lines are those it holds: they are read in place, and a list of their
    // own (32 bytes a line, fresh) is made only once another line comes.
    std::vector<VF_Segment2D> segs;
    bool copying = false;
    {
        GS::Array<API_Guid> guids;
        EntityScanDetail::ListElements(API_ElemType_Line, 0, guids);
        VF_Segment2D s;
        for (GS::USize i = 0; i < guids.GetSize(); ++i) {
            const std::size_t held = own.Taken();
            if (!read(guids[i], s))
                continue;
            if (!copying && own.Taken() != held + 1) {
                copying = true;
                segs.reserve(guids.GetSize());
                LargePages::Advise(segs.data(), guids.GetSize() * sizeof(VF_Segment2D));
                for (std::size_t k = 0; k < held; ++k)
                    segs.push_back(VF_Segment2D{own[k].begC, own[k].endC});
            }
            if (copying)
                segs.push_back(s);
        }
    }
    const HeldLines held{own, own.Taken()};
    if ((copying ? segs.size() : held.size()) < 2)
        return;
    // Only lines the import holds, which its reader kept where none crosses
    // another as asked here: the check would find nothing.
    if (!copying && own.NoneCrossed())
        return;
    const std::vector<std::size_t> losers =
        copying ? ConstraintDetail::CrossingLosers(segs, true) : Losers(held, true);
    if (losers.empty())
        return;
    // A line found at a loser's place must have its ends too: a read that
    // failed in one scan only would shift the places, and no other line
    // may go.
    std::vector<VF_Segment2D> lost;
    lost.reserve(losers.size());
    for (std::size_t j : losers)
        lost.push_back(copying ? segs[j] : held[j]);
    std::vector<VF_Segment2D>().swap(segs);
    std::vector<API_Guid> guids;
    guids.reserve(losers.size());
    {
        GS::Array<API_Guid> listed;
        EntityScanDetail::ListElements(API_ElemType_Line, 0, listed);
        own.Rewind();
        std::size_t at = 0, next = 0;
        VF_Segment2D s;
        for (GS::USize i = 0; i < listed.GetSize() && next < losers.size(); ++i) {
            if (!read(listed[i], s) || at++ != losers[next])
                continue;
            const VF_Segment2D& was = lost[next++];
            if (std::memcmp(&was.start, &s.start, sizeof s.start) == 0 &&
                std::memcmp(&was.end, &s.end, sizeof s.end) == 0)
                guids.push_back(listed[i]);
        }
    }
    for (const API_Guid& g : guids) {
        GS::Array<API_Guid> one;
        one.Push(g);
        ACAPI_Element_Delete(one);
    }
}

namespace {

template <class Segs>
std::vector<std::size_t> Losers(const Segs& segs, bool indexed)
{
    const std::size_t n = segs.size();
    std::vector<bool> gone(n, false);
    auto crosses = [&](std::size_t i, std::size_t j) {
        API_Coord x;
        return segs[i].IntersectNoExt(segs[j], x) != 0;
    };
    if (!indexed || n < 64) {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n && !gone[i]; ++j)
                if (!gone[j] && crosses(i, j))
                    gone[j] = true;
    } else {
        // A uniform grid over the segments' extent: only segments that share
        // a cell can cross. Cells list the survivors met so far.
        double x0 = segs[0].start.x, y0 = segs[0].start.y, x1 = x0, y1 = y0, total = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const VF_Segment2D& s = segs[k];
            x0 = std::min({x0, s.start.x, s.end.x});
            x1 = std::max({x1, s.start.x, s.end.x});
            y0 = std::min({y0, s.start.y, s.end.y});
            y1 = std::max({y1, s.start.y, s.end.y});
            // A root of the squares: hypot's care for overflow took a tenth of
            // the check after an import; it is asked only when the plain form
            // overflows. The cell's size only sizes the grid.
            const double dx = s.end.x - s.start.x, dy = s.end.y - s.start.y;
            const double length = std::sqrt(dx * dx + dy * dy);
            total += std::isfinite(length) ? length : std::hypot(dx, dy);
        }
        const double extent = std::max(x1 - x0, y1 - y0);
        double cell = std::max(total / static_cast<double>(n), extent / 4096.0);
        if (!(cell > 0))
            cell = 1;
        // Any rule that never orders two coordinates the other way round
        // will do to find a cell, as every segment's cells come by the same
        // rule: a product, not four divisions a segment in each pass.
        const double perCell = 1 / cell;
        const auto nx = static_cast<std::int64_t>((x1 - x0) * perCell) + 1;
        const auto ny = static_cast<std::int64_t>((y1 - y0) * perCell) + 1;
        // Cells are numbered in tiles of 8 by 8, so that a line's neighbours
        // across X are as near in memory as those across Y.
        const std::int64_t tilesY = (ny + 7) / 8;
        struct Span {
            std::int64_t cx0, cx1, cy0, cy1;
        };
        auto spanOf = [&](const VF_Segment2D& s) {
            const double tol = 1e-7;
            const auto cx0 = static_cast<std::int64_t>((std::min(s.start.x, s.end.x) - tol - x0) * perCell);
            const auto cx1 = static_cast<std::int64_t>((std::max(s.start.x, s.end.x) + tol - x0) * perCell);
            const auto cy0 = static_cast<std::int64_t>((std::min(s.start.y, s.end.y) - tol - y0) * perCell);
            const auto cy1 = static_cast<std::int64_t>((std::max(s.start.y, s.end.y) + tol - y0) * perCell);
            return Span{std::max<std::int64_t>(cx0, 0), std::min(cx1, nx - 1), std::max<std::int64_t>(cy0, 0),
                        std::min(cy1, ny - 1)};
        };
        // visit(cell's number, its column, its row) for each cell of the span.
        auto cellsOf = [&](const Span& b, auto&& visit) {
            for (std::int64_t cx = b.cx0; cx <= b.cx1; ++cx)
                for (std::int64_t cy = b.cy0; cy <= b.cy1; ++cy)
                    visit((((cx >> 3) * tilesY + (cy >> 3)) << 6) | ((cx & 7) << 3) | (cy & 7), cx, cy);
        };
        // A cell is found by its number where the grid is not much larger
        // than its entries, else through a table of the cells in use.
        std::size_t entries = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const VF_Segment2D& s = segs[k];
            const Span b = spanOf(s);
            if (b.cx1 >= b.cx0 && b.cy1 >= b.cy0)
                entries += static_cast<std::size_t>((b.cx1 - b.cx0 + 1) * (b.cy1 - b.cy0 + 1));
        }
        // Long segments over a fine grid (frames round a survey of short
        // lines) would fill it beyond the memory at hand: the sweep finds the
        // pairs that meet in room that grows with the segments alone.
        if (entries > 32 * n + (std::size_t{1} << 25)) {
            std::vector<VF_Segment2D> copied;
            if constexpr (!std::is_same_v<Segs, std::vector<VF_Segment2D>>) {
                copied.reserve(n);
                for (std::size_t k = 0; k < n; ++k)
                    copied.push_back(segs[k]);
            }
            const std::vector<VF_Segment2D>* all = &copied;
            if constexpr (std::is_same_v<Segs, std::vector<VF_Segment2D>>)
                all = &segs;
            const std::vector<char> keep = VF_SegmentSweep::KeepFirstUncrossed(*all, [&](std::uint32_t i, std::uint32_t j) {
                return crosses(i, j);
            });
            std::vector<std::size_t> out;
            for (std::size_t j = 0; j < n; ++j)
                if (!keep[j])
                    out.push_back(j);
            return out;
        }
        const auto cells = static_cast<std::uint64_t>((nx + 7) / 8) * static_cast<std::uint64_t>(tilesY) * 64;
        const bool dense = cells <= 2 * static_cast<std::uint64_t>(entries) + 4096;
        // One pass in list order: a segment goes when it crosses a survivor
        // before it (the survivors' own places are settled by then), else it
        // joins the survivors listed in its cells. A segment that goes is
        // never listed, and the search of its cells stops at its first
        // crossing. (Counting each cell's entries, placing every segment and
        // then searching took three passes over the grid's memory.)
        constexpr std::uint32_t kNone = UINT32_MAX;
        // head[k]: the survivor listed last in cell k (or in the table's
        // place k), kNone when none. A survivor has a link for each cell of
        // its span, in the order the cells are visited, naming the survivor
        // listed before it there: its links start at firstLink[i].
        std::vector<std::uint32_t> head;
        std::vector<std::int64_t> keys;  // the table: a cell's number + 1, 0 where free
        std::size_t mask = 0;
        if (dense) {
            FreshFilled(head, static_cast<std::size_t>(cells), kNone);
        } else {
            std::size_t room = 16;
            while (room < 2 * entries)
                room *= 2;
            FreshFilled(keys, room);
            FreshFilled(head, room, kNone);
            mask = room - 1;
        }
        // The place of a cell, added when `add` and absent; SIZE_MAX when absent.
        auto place = [&](std::int64_t c, bool add) -> std::size_t {
            if (dense)
                return static_cast<std::size_t>(c);
            std::size_t h = static_cast<std::size_t>(static_cast<std::uint64_t>(c) * 0x9E3779B97F4A7C15ull >> 20) & mask;
            for (;; h = (h + 1) & mask) {
                if (keys[h] == c + 1)
                    return h;
                if (keys[h] == 0) {
                    if (!add)
                        return SIZE_MAX;
                    keys[h] = c + 1;
                    return h;
                }
            }
        };
        std::vector<std::uint32_t> links;
        links.reserve(entries);
        LargePages::Advise(links.data(), entries * sizeof(std::uint32_t));
        std::unique_ptr<std::uint32_t[]> firstLink(new std::uint32_t[n]);  // written for each survivor
        LargePages::Advise(firstLink.get(), n * sizeof(std::uint32_t));
        for (std::size_t j = 0; j < n; ++j) {
            const Span at = spanOf(segs[j]);
            bool crossed = false;
            cellsOf(at, [&](std::int64_t c, std::int64_t cx, std::int64_t cy) {
                if (crossed)
                    return;
                const std::size_t k = place(c, false);
                if (k == SIZE_MAX)
                    return;
                for (std::uint32_t i = head[k]; i != kNone;) {
                    // The survivor's span finds its link in this cell, and
                    // the pair is tested in the first cell the two share,
                    // not again in the others.
                    const Span other = spanOf(segs[i]);
                    const std::uint32_t before =
                        links[firstLink[i] + static_cast<std::size_t>((cx - other.cx0) * (other.cy1 - other.cy0 + 1) +
                                                                      (cy - other.cy0))];
                    if (cx == std::max(at.cx0, other.cx0) && cy == std::max(at.cy0, other.cy0) && crosses(i, j)) {
                        crossed = true;
                        return;
                    }
                    i = before;
                }
            });
            if (crossed) {
                gone[j] = true;
                continue;
            }
            firstLink[j] = static_cast<std::uint32_t>(links.size());
            cellsOf(at, [&](std::int64_t c, std::int64_t, std::int64_t) {
                const std::size_t k = place(c, true);
                links.push_back(head[k]);
                head[k] = static_cast<std::uint32_t>(j);
            });
        }
    }
    std::vector<std::size_t> out;
    for (std::size_t j = 0; j < n; ++j)
        if (gone[j])
            out.push_back(j);
    return out;
}

}  // namespace

namespace ConstraintDetail {

std::vector<std::size_t> CrossingLosers(const std::vector<VF_Segment2D>& segs, bool indexed)
{
    return Losers(segs, indexed);
}

}  // namespace ConstraintDetail

void InstallConstraintNotify()
{
    gNotifyHandlers[SlotConstraintEdit] = [](API_ElementDBEventID, VF_List<API_Elem_Head>& heads, Notify& notify) {
        return ConstraintNotifyCls().EditCmd(heads, notify);
    };
    gNotifyHandlers[SlotConstraintCopy] = [](API_ElementDBEventID, VF_List<API_Elem_Head>& heads, Notify&) {
        return ConstraintNotifyCls().CopyCmd(heads);
    };
    gNotifyHandlers[SlotConstraintIntersects] = [](API_ElementDBEventID, VF_List<API_Elem_Head>& heads, Notify&) {
        // The check reads the project's break lines, not the group, and runs
        // last: the group's heads go first, so that an import's million heads
        // are not held beside the check's lists at the command's peak.
        heads.Reset();
        ConstraintNotifyCls().Intersects();
        return true;
    };
}
