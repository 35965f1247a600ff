#include "host/api/GraphicInput.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "host/api/RubberDrawing.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/NewDisplay.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/answers/Answers.hpp"

namespace {

struct State {
    bool inRubber = false;
    bool inputRunning = false;
    bool cancelRequested = false;  // 'INCA' during the running input
    std::function<bool(const API_Coord3D&, API_Neig&)> hitTester;
    std::vector<std::string> prompts;
};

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
    if (rubber == nullptr)
        return;
    for (const API_Coord3D& c : a.cursor) {
        API_RubberLineInfo info;
        std::memset(&info, 0, sizeof info);
        info.actCoord = c;
        info.startCoord = start;
        info.inputKind = inputKind;
        S().inRubber = true;
        HostDrawing::BeginRubberInvocation();
        rubber(&info);
        HostDrawing::EndRubberInvocation();
        S().inRubber = false;
    }
}

// The scripted answer of a point or line input, or the error code to answer.
GSErrCode Ask(HostScript::Answer::Kind kind, const std::string& question, RubberLineInfoProc rubber,
              const API_Coord3D& start, int inputKind, HostScript::Answer& out)
{
    if (S().inRubber)
        return APIERR_NESTING;
    std::optional<HostScript::Answer> a = HostScript::Take(
        {kind, HostScript::Answer::Kind::InputCancel, HostScript::Answer::Kind::InputError}, question);
    if (!a)
        return APIERR_CANCEL;
    S().inputRunning = true;
    S().cancelRequested = false;
    MoveCursor(*a, rubber, start, inputKind);
    if (a->during)
        a->during();
    S().inputRunning = false;
    const bool cancelled = S().cancelRequested;
    S().cancelRequested = false;
    if (cancelled || a->kind == HostScript::Answer::Kind::InputCancel)
        return APIERR_CANCEL;
    if (a->kind == HostScript::Answer::Kind::InputError)
        return a->error;
    out = *a;
    return NoError;
}

void Answer(const HostScript::Answer& a, bool changePlane, const API_Coord3D& plane, bool changeFilter,
            const API_NeigFilter& filter, API_Coord3D& pos, API_Neig& neig)
{
    pos.x = a.position.x;
    pos.y = a.position.y;
    pos.z = a.hasZ ? a.position.z : (changePlane ? plane.z : 0.0);
    std::memset(&neig, 0, sizeof neig);
    if (a.neig) {
        neig = *a.neig;
        return;
    }
    API_Neig found;
    std::memset(&found, 0, sizeof found);
    if (S().hitTester && S().hitTester(pos, found) && (!changeFilter || NeigFilterAdmits(filter, found.neigID)))
        neig = found;
}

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

// 'INCA': the running input ends as cancelled once its callbacks return;
// with no input running there is nothing to cancel.
GSErrCode CancelInput(void*, void*, void*)
{
    if (S().inputRunning)
        S().cancelRequested = true;
    return NoError;
}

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
    if (kind < 0 || kind >= static_cast<API_NeigID>(sizeof filter->bits * 8))
        return APIERR_BADPARS;
    filter->bits[kind / 8] = static_cast<std::uint8_t>(filter->bits[kind / 8] | (1u << (kind % 8)));
    return NoError;
}

}  // namespace

bool NeigFilterAdmits(const API_NeigFilter& filter, API_NeigID kind)
{
    if (kind < 0 || kind >= static_cast<API_NeigID>(sizeof filter.bits * 8))
        return false;
    return (filter.bits[kind / 8] >> (kind % 8)) & 1u;
}

namespace HostInput {

void SetHitTester(std::function<bool(const API_Coord3D&, API_Neig&)> tester) { S().hitTester = std::move(tester); }
const std::vector<std::string>& Prompts() { return S().prompts; }

void RegisterSelectors()
{
    RegisterSelector(SelectorFamily::Interface, 'IPOI', PointInput);
    RegisterSelector(SelectorFamily::Interface, 'ILIN', LineInput);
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
