// The steps every site object's command takes the same way, kept once so
// that a mend reaches every kind: the level of a story, making a story
// current, a new part made from its library part and parameters as the
// add-on's own and observed, its element ID, the undoable step a command
// runs in, the heights of an object's nodes on the terrain, and saying why
// nothing was made.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "framework/core/VF_Attribute.hpp"
#include "framework/core/VF_CoordLong.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiElements.hpp"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace SiteSteps {

// Makes the operators layer (where the cut and fill parts lie) visible and
// unlocked for the scope's life; its state comes back at the end. A command
// that places parts on it must not go on unless Ok(): the layer could not
// be found, made or opened, and the parts would land on the user's layer 1
// or on a locked one.
class OperatorsLayerScope {
public:
    OperatorsLayerScope();
    ~OperatorsLayerScope();
    OperatorsLayerScope(const OperatorsLayerScope&) = delete;
    OperatorsLayerScope& operator=(const OperatorsLayerScope&) = delete;
    short Index() const { return index_; }
    bool Ok() const { return saved_; }

private:
    short index_;
    bool saved_ = false;
    VF_LayerState state_{};
};

// Stands for the level of a story the host's list does not hold.
constexpr double kNoStoryLevel = 1.79769313486231e308;

// The level of the story with that index; false (and kNoStoryLevel) when the
// list cannot be read or holds no such story. A caller that gets false must
// not place anything from the level: it would stand at the end of the
// number range.
bool StoryLevel(std::int16_t floor, double& level);
// Makes the story current; false when the host refuses.
bool GoToStory(std::int16_t floor);
// The terrain mesh's own level on its story: the level a part's node heights
// are counted from and the original level its parameters keep. False when
// the story cannot be read (the part must not be made then).
bool TerrainBase(const API_Element& terrain, double& base);

// An object element of the library part from the host's object defaults:
// size 1 x 1, unturned, unmirrored, with the part's default parameters in
// `memo` (the caller's to dispose once true; false leaves the memo empty).
bool NewPart(long libIndex, API_Element& element, API_ElementMemo& memo);
// Puts a text into a memo as the element's ID.
void SetID(API_ElementMemo& memo, const VF_String& id);
// An edit writes the ID only where the user typed one: each object keeps its
// own otherwise.
inline void WriteTypedID(API_ElementMemo& memo, bool typed, const VF_String& id)
{
    if (typed)
        SetID(memo, id);
}
// Observes a part, so that the add-on hears of its changes; false when the
// host refuses.
bool Observe(const API_Guid& part);
// Whether the host makes a body for the part; false also when its 3D cannot
// be read.
bool HasBody(const API_Elem_Head& part);

// The parts among a list that have a body when it is made; Kept() is false
// once one of them has lost it, or when a part's 3D could not be read when
// it was made. An edit or update that leaves a part without the body it had
// is a failure, not a success with nothing to show or count.
class BodiesKept {
public:
    explicit BodiesKept(const std::vector<API_Guid>& parts);
    bool Kept() const;

private:
    std::vector<API_Guid> solid_;
    bool read_ = true;
};

// Whether every one of the parts has a body (a null one is passed over):
// the last step of making a band work (road, sidewalk, curb, railway, ditch,
// bridge), whose parts' bodies are whole only once they are linked. A part
// the host makes no body for is the command's failure, never a part placed
// with nothing to show or count.
bool HaveBodies(std::initializer_list<API_Guid> parts);

// Makes the element with its memo (disposed unless `disposeMemo` is false)
// as the add-on's own: the own-element flag is set (and stays set until the
// batch is delivered), the new element recorded under it and observed. False
// when the host refuses either; a part made but not observed is left for the
// step's rollback.
bool CreateOwn(API_Element& element, API_ElementMemo& memo, bool disposeMemo = true);
// A new part made from its parameters: `write` puts the part's record and
// lists into the memo's parameters through the library part's adapter LP
// (false stops), then the part is made as the add-on's own (the memo stays
// the caller's to dispose).
template <class LP, class Write>
bool CreateWith(API_Element& element, API_ElementMemo& memo, Write&& write)
{
    LP lp(memo.params);
    const bool ok = write(lp);
    memo.params = lp.params.GetHandle();
    lp.params.SetHandle(nullptr);
    return ok && CreateOwn(element, memo, false);
}

// Runs `body` as one undoable step named as the site tools' steps are; a body
// that answers an error is rolled back whole by the host, and the library
// parts it wrote are put back as they were (PartWrites).
GSErrCode Undoable(const std::function<GSErrCode()>& body);
// A command's undoable step: `body` answers the command's code, and any code
// but kErrNone fails the step, so that the host rolls back everything the
// body did before it failed. A step the host does not run answers
// kErrOperation.
CodeErrs Step(const std::function<CodeErrs()>& body);
// The same for a body that answers whether it succeeded; a failure answers
// `failure`.
CodeErrs StepOk(const std::function<bool()>& body, CodeErrs failure = kErrOperation);

// The heights on the terrain of the nodes of a site object (`object` names
// its kind in the report). A node off the terrain takes the height of the
// terrain's nearest edge, and one report-window line says how many of the
// object's nodes lie outside. False when the heights cannot be read, or
// when no node lies on the terrain: the object would stand on no ground,
// the line says it was not made, the command's alert says why, and the
// caller makes nothing.
bool GroundHeights(const char* object, API_Element& terrain, VF_List<VF_Coord3DLong>& nodes);

// The report-window line of a tree or placed object put down beyond the
// terrain (`object` names its kind): it stands at `level` of the current
// story, not on the ground.
void ReportBeyondTerrain(const char* object, const API_Coord& at, double level);

// Writes string `index` of the alert texts into the report window: why a
// command that ends without an error made nothing.
void ReportWhy(long index);
// The texts ReportWhy writes when a sidewalk or a plateau is asked for
// from a selection while the project holds no terrain.
constexpr long kNoTerrainSidewalk = 78, kNoTerrainPlateau = 79;
// The reason under the alert of a work with no node on the terrain.
constexpr long kWhollyOffTerrain = 81;

}  // namespace SiteSteps
