/*
 * Creates, removes and queries solid operation links, each joining a target element to an operator
 * element in the project's link table. Create and Remove check their arguments, then require an
 * undo scope, and note the links for undo before changing the table. The queries need no undo
 * scope and read the same table, either by pair or from one end.
 */
#include "host/types/ApiSolidLink.hpp"

#include "host/types/ApiEnter.hpp"
#include "host/model/ElementOps.hpp"
#include "host/model/ElementTypes.hpp"
#include "host/model/Undo.hpp"

using namespace HostModel;
using HostApi::Done;

namespace {

std::string Pair(const API_Guid& t, const API_Guid& o) { return HostApi::GuidText(t) + " " + HostApi::GuidText(o); }

}  // namespace

GSErrCode ACAPI_Element_SolidLink_Create(const API_Guid& target, const API_Guid& op, API_SolidOperationID operation,
                                         std::uint32_t linkFlags)
{
    const char* name = "ACAPI_Element_SolidLink_Create";
    HOSTAPI_ENTER(name, Pair(target, op) + " " + HostCalls::SelectorText(static_cast<std::uint32_t>(operation)) +
                            " " + std::to_string(linkFlags));
    Project& p = TheProject();
    const ElementRec* t = p.Find(target);
    const ElementRec* o = p.Find(op);
    // Both ends must exist and differ, so an element cannot operate on itself. The null tests also
    // protect the dereferences in the checks below.
    if (t == nullptr || o == nullptr || target == op)
        return Done(name, APIERR_BADID);
    if (!InfoOf(t->elem.header.typeID).has3D || !InfoOf(o->elem.header.typeID).has3D)
        return Done(name, APIERR_BADELEMENTTYPE);
    // Both elements must be in the floor plan database; one found elsewhere gets the same answer
    // as a missing one.
    if (!(t->db == kFloorPlan) || !(o->db == kFloorPlan))
        return Done(name, APIERR_BADID);
    if (operation != APISolid_Subtract && operation != APISolid_Add && operation != APISolid_SubtractDown)
        return Done(name, APIERR_BADPARS);
    // A pair holds one link at most. A second Create for the same target and operator fails even
    // if its operation or flags differ, so changing them takes a Remove first.
    if (p.links.Find(target, op) != nullptr)
        return Done(name, APIERR_LINKEXIST);
    if (GSErrCode err = RequireUndoScope(name))
        return Done(name, err);
    // Must come before the table changes, so that what is noted is the state undo has to return
    // to. Nothing is noted while a fixture is active.
    if (!FixtureActive())
        Undo::NoteLinks();
    p.links.Add(target, op, operation, linkFlags);
    return Done(name, NoError);
}

GSErrCode ACAPI_Element_SolidLink_Remove(const API_Guid& target, const API_Guid& op)
{
    const char* name = "ACAPI_Element_SolidLink_Remove";
    HOSTAPI_ENTER(name, Pair(target, op));
    Project& p = TheProject();
    // Tested ahead of the undo scope, so a missing link answers APIERR_LINKNOTEXIST even outside
    // an undoable command.
    if (p.links.Find(target, op) == nullptr)
        return Done(name, APIERR_LINKNOTEXIST);
    if (GSErrCode err = RequireUndoScope(name))
        return Done(name, err);
    if (!FixtureActive())
        Undo::NoteLinks();
    p.links.Remove(target, op);
    return Done(name, NoError);
}

GSErrCode ACAPI_Element_SolidLink_GetOperators(const API_Guid& target, GS::Array<API_Guid>* operators)
{
    const char* name = "ACAPI_Element_SolidLink_GetOperators";
    HOSTAPI_ENTER(name, HostApi::GuidText(target));
    if (operators == nullptr)
        return Done(name, APIERR_BADPARS);
    // Cleared first, so the caller's earlier entries never mix with the answer.
    operators->Clear();
    for (const SolidLink& l : TheProject().links.LinksOfTarget(target))
        operators->Push(l.op);
    // Finding no operators counts as an error: the caller gets an empty array together with
    // APIERR_GENERAL.
    return Done(name, operators->IsEmpty() ? APIERR_GENERAL : NoError);
}

GSErrCode ACAPI_Element_SolidLink_GetTargets(const API_Guid& op, GS::Array<API_Guid>* targets)
{
    const char* name = "ACAPI_Element_SolidLink_GetTargets";
    HOSTAPI_ENTER(name, HostApi::GuidText(op));
    if (targets == nullptr)
        return Done(name, APIERR_BADPARS);
    targets->Clear();
    for (const API_Guid& t : TheProject().links.TargetsOf(op))
        targets->Push(t);
    return Done(name, targets->IsEmpty() ? APIERR_GENERAL : NoError);
}

GSErrCode ACAPI_Element_SolidLink_GetTime(const API_Guid& target, const API_Guid& op, GSTime* linkTime,
                                          std::uint32_t* linkSubTime)
{
    const char* name = "ACAPI_Element_SolidLink_GetTime";
    HOSTAPI_ENTER(name, Pair(target, op));
    const SolidLink* l = TheProject().links.Find(target, op);
    if (l == nullptr)
        return Done(name, APIERR_LINKNOTEXIST);
    // Each output is optional. With both null the call still tells whether the link exists.
    if (linkTime != nullptr)
        *linkTime = l->time;
    if (linkSubTime != nullptr)
        *linkSubTime = l->subTime;
    return Done(name, NoError);
}

GSErrCode ACAPI_Element_SolidLink_GetOperation(const API_Guid& target, const API_Guid& op,
                                               API_SolidOperationID* operation)
{
    const char* name = "ACAPI_Element_SolidLink_GetOperation";
    HOSTAPI_ENTER(name, Pair(target, op));
    const SolidLink* l = TheProject().links.Find(target, op);
    if (l == nullptr)
        return Done(name, APIERR_LINKNOTEXIST);
    if (operation != nullptr)
        *operation = l->operation;
    return Done(name, NoError);
}

GSErrCode ACAPI_Element_SolidLink_GetFlags(const API_Guid& target, const API_Guid& op, std::uint32_t* linkFlags)
{
    const char* name = "ACAPI_Element_SolidLink_GetFlags";
    HOSTAPI_ENTER(name, Pair(target, op));
    const SolidLink* l = TheProject().links.Find(target, op);
    if (l == nullptr)
        return Done(name, APIERR_LINKNOTEXIST);
    if (linkFlags != nullptr)
        *linkFlags = l->flags;
    return Done(name, NoError);
}
