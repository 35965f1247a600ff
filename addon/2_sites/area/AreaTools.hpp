// What the area tools (basins, buildings, painted areas, plateaus, walls and
// retaining walls) share: the level of a story, the frames of a placed part,
// a new object from the host's defaults, its creation while the add-on marks
// its own new elements, its record and terrain link, its element ID and the
// change of one placed part's parameters (an edit of several parts goes
// through the site kinds' shared edit).
#pragma once

#include <cstdint>
#include <functional>

#include "addon/2_sites/base/SiteSteps.hpp"
#include "addon/1_vocabulary/Entities.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "framework/core/VF_CoordLong.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiNotify.hpp"

namespace AreaTools {

using SiteSteps::GoToStory;
using SiteSteps::Undoable;

// A node in a part's own frame brought to the plan (mirrored, turned, moved)
// and back.
API_Coord ToPlan(const API_Element& part, API_Coord c);
API_Coord ToPart(const API_Element& part, API_Coord c);

// Gives a new part the kind's record naming its terrain and lets the terrain
// cut it.
bool TagAndAttach(Entities kind, API_Element& part, API_Element& terrain);
// The element ID text of a placed element, read from its memo.
bool ElementID(const API_Guid& guid, VF_String& id);
// Reads a placed part's parameters and hands them to `read`; false when they
// cannot be read or `read` says so.
bool ReadParams(const API_Guid& part, const std::function<bool(API_ElementMemo& memo)>& read);
// A part's own record read from its parameters through its part adapter.
template <class LP, class Data>
bool ReadData(const API_Guid& part, Data& data)
{
    return ReadParams(part, [&](API_ElementMemo& memo) {
        LP lp(memo.params);
        const bool ok = lp.Data(data, 0);
        lp.params.SetHandle(nullptr);
        return ok;
    });
}
// Reads a placed part's parameters, lets `edit` change them and writes them
// back with the element as `mask` says (null: the parameters only).
bool ChangeParams(API_Element& part, const std::function<bool(API_ElementMemo& memo)>& edit,
                  API_Element* mask = nullptr);
// The edit of a kind's selected parts, from the plan's database: `read`
// takes the first part's settings, `cancelled` shows the dialog and answers
// whether the user left it, `write` changes the parts in one undoable step.
// With `rebuildInPlan` the model is rebuilt in the plan after a change and
// the 3D window comes back as it was; without it the 3D window, where it was
// the visible one, comes back rebuilt unless the change failed.
CodeErrs EditFlow(const std::function<bool()>& read, const std::function<bool()>& cancelled,
                  const std::function<bool()>& write, bool rebuildInPlan);
// Whether a notification is a copy the kinds' handlers treat: a copy, or a
// new element the add-on did not make itself.
bool IsCopy(API_ElementDBEventID event);
// Walks the editable parts of the kind among `heads` (other elements are
// passed over): each is observed again and handed to `unlink`, the first
// failure ends the walk.
bool ForEachCopy(Entities kind, VF_List<API_Elem_Head>& heads, const std::function<bool(API_Element& part)>& unlink);
// ForEachCopy in the plan's database, the 3D window shown again after it
// where it was the visible one; false also when the plan cannot be reached.
bool ForEachCopyInPlan(Entities kind, VF_List<API_Elem_Head>& heads,
                       const std::function<bool(API_Element& part)>& unlink);
// A copy's terrain link and the links it took over from its original, dropped.
bool UnlinkCopy(Entities kind, API_Element& part);
// Removes the link in which the terrain cuts the part; a missing link counts as removed.
bool RemoveTerrainLink(API_Element& part, API_Element& terrain);
// Deletes elements by guid.
bool Delete(const API_Guid& guid);
// Whether the visible window is the 3D window; the switches both ways.
bool In3D();
bool ToPlanDatabase();
void Back3D(bool rebuild);
void Rebuild();

// The step of an object that cuts the terrain: `body`, then the terrain's
// contour object and its volumes brought up to date in the same step, so
// that undo takes both back; either failing fails the step. `terrain` is
// read once `body` has run.
CodeErrs StepWithVolumes(const std::function<bool()>& body, API_Element& terrain);

// The 1e-7 rule of levels: a level below it is kept as a depth.
constexpr double kSame = 1e-7;

}  // namespace AreaTools
