/*
 * Plays the user's side of point, line and polygon inputs from a script. An input handler records
 * the prompt, takes a scripted answer, runs the add-on's callbacks over the cursor positions and
 * writes the result into the caller's record. One shared state links the handlers: an input begun
 * inside a rubber or vertex callback is refused, and a cancel request counts only while an input
 * runs. The filter handlers build the bit set that decides whether a hit found for a point or line
 * is reported.
 */
#include "host/api/GraphicInput.hpp"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/api/RubberDrawing.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/NewDisplay.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/answers/Answers.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/model/HitTest.hpp"

namespace {

struct State {
    // True only while a rubber, add or delete callback runs; Ask and PolyInput answer
    // APIERR_NESTING when they find it set.
    bool inRubber = false;
    // Gates 'INCA': a cancel request is noted only while this is true.
    bool inputRunning = false;
    bool cancelRequested = false;  // 'INCA' during the running input
    std::function<bool(const API_Coord3D&, API_Neig&)> hitTester;
    // Grows by one for each input whose record is accepted, even if that input is then refused or
    // cancelled.
    std::vector<std::string> prompts;
};

// Built on first use, so it does not depend on the order in which static objects of different
// files are initialised.
State& S()
{
    static State state;
    return state;
}

std::string PromptOf(const char* prompt)
{
    // The field is 256 bytes; never read past it.
    return std::string(prompt, strnlen(prompt, 256));
}

// Moves the cursor through the scripted positions, calling the rubber callback.
void MoveCursor(const HostScript::Answer& a, RubberLineInfoProc rubber, const API_Coord3D& start, int inputKind)
{
    // Without a callback the positions are skipped altogether, so the cursor watch is not called
    // either.
    if (rubber == nullptr)
        return;
    for (const API_Coord3D& c : a.cursor) {
        API_RubberLineInfo info;
        // Gives the filler field a fixed value too, since no line below sets it.
        std::memset(&info, 0, sizeof info);
        info.actCoord = c;
        info.startCoord = start;
        info.inputKind = inputKind;
        // The flag and the Begin/End pair enclose the callback alone; both are closed before the
        // cursor watch runs.
        S().inRubber = true;
        HostDrawing::BeginRubberInvocation();
        rubber(&info);
        HostDrawing::EndRubberInvocation();
        S().inRubber = false;
        if (const auto& watch = HostScript::CursorWatch())
            watch(c);
    }
}

// The scripted answer of a point or line input, or the error code to answer.
GSErrCode Ask(HostScript::Answer::Kind kind, const std::string& question, RubberLineInfoProc rubber,
              const API_Coord3D& start, int inputKind, HostScript::Answer& out)
{
    // Tested before the script is asked, so a nested input never gets as far as taking an answer.
    if (S().inRubber)
        return APIERR_NESTING;
    // The two extra kinds let the script end any input with a cancel or an error; finding no
    // answer at all counts as a cancel.
    std::optional<HostScript::Answer> a = HostScript::Take(
        {kind, HostScript::Answer::Kind::InputCancel, HostScript::Answer::Kind::InputError}, question);
    if (!a)
        return APIERR_CANCEL;
    S().inputRunning = true;
    S().cancelRequested = false;
    MoveCursor(*a, rubber, start, inputKind);
    // Runs after the last cursor position but before the input ends, so an 'INCA' made here still
    // cancels it.
    if (a->during)
        a->during();
    S().inputRunning = false;
    // Copied before the flag is cleared, because the result is chosen from the copy. A cancel wins
    // over a scripted error.
    const bool cancelled = S().cancelRequested;
    S().cancelRequested = false;
    if (cancelled || a->kind == HostScript::Answer::Kind::InputCancel)
        return APIERR_CANCEL;
    if (a->kind == HostScript::Answer::Kind::InputError)
        return a->error;
    // Written on success only; on an error the caller's answer stays as it was.
    out = *a;
    return NoError;
}

// Turns a scripted click into a position and a neighbour. The position is completed first because
// the hit test works on it; a neighbour that is not found or not admitted leaves the record
// zeroed.
void Answer(const HostScript::Answer& a, bool changePlane, const API_Coord3D& plane, bool changeFilter,
            const API_NeigFilter& filter, API_Coord3D& pos, API_Neig& neig)
{
    pos.x = a.position.x;
    pos.y = a.position.y;
    // A scripted z wins, then the input plane's, then zero: with no scripted z and a plane at z 3,
    // the position gets z 3.
    pos.z = a.hasZ ? a.position.z : (changePlane ? plane.z : 0.0);
    std::memset(&neig, 0, sizeof neig);
    // A neighbour given by the script is taken as it is, past both the hit test and the filter.
    if (a.neig) {
        neig = *a.neig;
        return;
    }
    API_Neig found;
    std::memset(&found, 0, sizeof found);
    const bool hit = S().hitTester ? S().hitTester(pos, found) : HostModel::HitTest(pos, found);
    // The filter counts only if the caller set changeFilter; otherwise any hit is taken.
    if (hit && (!changeFilter || NeigFilterAdmits(filter, found.neigID)))
        neig = found;
}

// The first parameter is the record, the second the rubber callback, which may be null. Position
// and neighbour are written only when Ask succeeds.
GSErrCode PointInput(void* p1, void* p2, void*)
{
    auto* rec = static_cast<API_GetPointType*>(p1);
    if (rec == nullptr)
        return APIERR_BADPARS;
    const std::string prompt = PromptOf(rec->prompt);
    S().prompts.push_back(prompt);
    HostScript::Answer a;
    const GSErrCode err = Ask(HostScript::Answer::Kind::Point, "point input \"" + prompt + "\"",
                              reinterpret_cast<RubberLineInfoProc>(p2), API_Coord3D{0, 0, 0}, 1, a);
    if (err != NoError)
        return err;
    Answer(a, rec->changePlane, rec->planeCoord, rec->changeFilter, rec->filter, rec->pos, rec->neig);
    return NoError;
}

// Follows the same path as PointInput, but the rubber callback also gets the record's start point,
// and the answer is the line's end.
GSErrCode LineInput(void* p1, void* p2, void*)
{
    auto* rec = static_cast<API_GetLineType*>(p1);
    if (rec == nullptr)
        return APIERR_BADPARS;
    const std::string prompt = PromptOf(rec->prompt);
    S().prompts.push_back(prompt);
    HostScript::Answer a;
    const GSErrCode err = Ask(HostScript::Answer::Kind::Line, "line input \"" + prompt + "\"",
                              reinterpret_cast<RubberLineInfoProc>(p2), rec->startCoord, 2, a);
    if (err != NoError)
        return err;
    Answer(a, rec->changePlane, rec->planeCoord, rec->changeFilter, rec->filter, rec->pos, rec->neig);
    return NoError;
}

// The polygon's vertices after the scripted steps: each click passes the
// cursor over the vertex (rubber callback), then adds it; a removal drops
// the last vertex. The host tells the add-on of both.
bool RunPolySteps(const HostScript::Answer& a, RubberLineInfoProc rubber, const API_PolyNodeProcs* procs,
                  const API_Coord3D& start, std::vector<API_Coord3D>& vertices)
{
    for (const HostScript::Answer::PolyStep& step : a.polySteps) {
        // A cancel made in one step's callbacks stops the steps after it; the step itself still
        // finishes, its add callback included.
        if (S().cancelRequested)
            return false;
        if (step.remove) {
            // A removal with no vertex left is ignored, and the add-on is not told of it.
            if (vertices.empty())
                continue;
            vertices.pop_back();
            if (procs != nullptr && procs->del != nullptr) {
                S().inRubber = true;
                procs->del();
                S().inRubber = false;
            }
            continue;
        }
        // A temporary answer with one cursor position lets MoveCursor serve a single click.
        HostScript::Answer moved;
        moved.cursor = {step.at};
        MoveCursor(moved, rubber, start, 4);
        vertices.push_back(step.at);
        if (procs != nullptr && procs->add != nullptr) {
            S().inRubber = true;
            procs->add(&step.at);
            S().inRubber = false;
        }
    }
    // Catches a cancel made during the last step, which the test at the loop's head no longer
    // sees.
    return !S().cancelRequested;
}

// Compares x and y only, each within 1e-9, so (2, 3, 0) and (2, 3, 5) are the same place.
bool SamePlace(const API_Coord3D& a, const API_Coord3D& b)
{
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9;
}

GSErrCode PolyInput(void* p1, void* p2, void* p3)
{
    auto* rec = static_cast<API_GetPolyType*>(p1);
    if (rec == nullptr || (rec->method != APIPolyGet_Polygon && rec->method != APIPolyGet_Rect))
        return APIERR_BADPARS;
    // The answer fields are cleared before anything can fail, so after a cancel or a later error
    // the caller finds zero counts and null handles.
    rec->nCoords = 0;
    rec->nArcs = 0;
    rec->coords = nullptr;
    rec->parcs = nullptr;
    const std::string prompt = PromptOf(rec->prompt);
    S().prompts.push_back(prompt);
    if (S().inRubber)
        return APIERR_NESTING;
    std::optional<HostScript::Answer> a =
        HostScript::Take({HostScript::Answer::Kind::Polygon, HostScript::Answer::Kind::InputCancel,
                          HostScript::Answer::Kind::InputError},
                         "polygon input \"" + prompt + "\"");
    if (!a)
        return APIERR_CANCEL;
    const auto rubber = reinterpret_cast<RubberLineInfoProc>(p2);
    const auto* procs = static_cast<const API_PolyNodeProcs*>(p3);
    S().inputRunning = true;
    S().cancelRequested = false;
    MoveCursor(*a, rubber, rec->startCoord, 4);
    std::vector<API_Coord3D> vertices;
    // A scripted cancel or error still plays its cursor positions above but adds no vertices.
    const bool ran = a->kind == HostScript::Answer::Kind::Polygon &&
                     RunPolySteps(*a, rubber, procs, rec->startCoord, vertices);
    S().inputRunning = false;
    const bool cancelled = S().cancelRequested;
    S().cancelRequested = false;
    if (cancelled || a->kind == HostScript::Answer::Kind::InputCancel)
        return APIERR_CANCEL;
    if (a->kind == HostScript::Answer::Kind::InputError)
        return a->error;
    if (!ran)
        return APIERR_CANCEL;
    // The polygon as the host closes it: the start, the vertices, the start again.
    std::vector<API_Coord3D> poly{rec->startCoord};
    if (rec->method == APIPolyGet_Rect) {
        // One opposite corner makes a rectangle with sides along the axes.
        if (vertices.size() != 1)
            return APIERR_BADPLANE;
        const API_Coord3D s = rec->startCoord, c = vertices[0];
        // A corner level with the start in x or y would give a rectangle without area.
        if (std::abs(c.x - s.x) < 1e-9 || std::abs(c.y - s.y) < 1e-9)
            return APIERR_BADPLANE;
        // Start (0, 0) and corner (4, 3) give (0, 0), (0, 3), (4, 3), (4, 0), and five coordinates
        // once closed.
        poly.push_back({s.x, c.y, 0});
        poly.push_back({c.x, c.y, 0});
        poly.push_back({c.x, s.y, 0});
    } else {
        // Repeated clicks on one place collapse into one corner. Start (0, 0) with clicks (0, 0),
        // (5, 0), (5, 5), (0, 0) keeps three corners: the first click equals the start, and the
        // last is dropped below as an early closing.
        for (const API_Coord3D& v : vertices)
            if (!SamePlace(v, poly.back()))
                poly.push_back(v);
        if (poly.size() > 1 && SamePlace(poly.back(), poly.front()))
            poly.pop_back();
        // Fewer than three corners enclose nothing.
        if (poly.size() < 3)
            return APIERR_BADPLANE;
    }
    // The repeated start is part of the answer, so a triangle has nCoords 4.
    poly.push_back(poly.front());
    const auto n = static_cast<std::int32_t>(poly.size());
    rec->coords = reinterpret_cast<API_Coord**>(BMAllocateHandle(static_cast<GSSize>(n * sizeof(API_Coord)), 0, 0));
    if (rec->coords == nullptr)
        return APIERR_MEMFULL;
    for (std::int32_t k = 0; k < n; ++k)
        (*rec->coords)[k] = API_Coord{poly[static_cast<std::size_t>(k)].x, poly[static_cast<std::size_t>(k)].y};
    // Set only after the handle is filled, so it stays 0 when the allocation fails.
    rec->nCoords = n;
    return NoError;
}

// 'INCA': the running input ends as cancelled once its callbacks return;
// with no input running there is nothing to cancel.
GSErrCode CancelInput(void*, void*, void*)
{
    if (S().inputRunning)
        S().cancelRequested = true;
    return NoError;
}

// Overwrites all 256 bits, so it must come before the 'SNFI' calls; kinds switched on earlier are
// lost.
GSErrCode InitFilter(void* p1, void* p2, void*)
{
    auto* filter = static_cast<API_NeigFilter*>(p1);
    if (filter == nullptr || p2 == nullptr)
        return APIERR_BADPARS;
    const short code = *static_cast<const short*>(p2);
    std::memset(filter->bits, code == APIFilterInit_All ? 0xFF : 0x00, sizeof filter->bits);
    return NoError;
}

GSErrCode SetFilter(void* p1, void* p2, void*)
{
    auto* filter = static_cast<API_NeigFilter*>(p1);
    if (filter == nullptr || p2 == nullptr)
        return APIERR_BADPARS;
    const auto kind = *static_cast<const API_NeigID*>(p2);
    // The 32 bytes hold kinds 0 to 255; anything else would index outside the array.
    if (kind < 0 || kind >= static_cast<API_NeigID>(sizeof filter->bits * 8))
        return APIERR_BADPARS;
    // Kind 10 sets bit 2 of byte 1. The OR keeps the kinds already switched on.
    filter->bits[kind / 8] = static_cast<std::uint8_t>(filter->bits[kind / 8] | (1u << (kind % 8)));
    return NoError;
}

}  // namespace

// Reads the bit by the same byte and bit split as SetFilter, so the two must change together. A
// kind outside 0 to 255 is not admitted.
bool NeigFilterAdmits(const API_NeigFilter& filter, API_NeigID kind)
{
    if (kind < 0 || kind >= static_cast<API_NeigID>(sizeof filter.bits * 8))
        return false;
    return (filter.bits[kind / 8] >> (kind % 8)) & 1u;
}

namespace HostInput {

void SetHitTester(std::function<bool(const API_Coord3D&, API_Neig&)> tester) { S().hitTester = std::move(tester); }
// Refers to the live list: later inputs add to it and Reset empties it.
const std::vector<std::string>& Prompts() { return S().prompts; }

void RegisterSelectors()
{
    RegisterSelector(SelectorFamily::Interface, 'IPOI', PointInput);
    RegisterSelector(SelectorFamily::Interface, 'ILIN', LineInput);
    RegisterSelector(SelectorFamily::Interface, 'IPOL', PolyInput);
    RegisterSelector(SelectorFamily::Interface, 'INFI', InitFilter);
    RegisterSelector(SelectorFamily::Interface, 'SNFI', SetFilter);
    RegisterSelector(SelectorFamily::Interface, 'INCA', CancelInput);
    HostRubberDrawing::RegisterSelectors();
}

void Reset()
{
    S().inRubber = false;
    S().inputRunning = false;
    S().cancelRequested = false;
    S().prompts.clear();
}

}  // namespace HostInput
