/*
 * Reads a terrain's solid links, drops dead ones, sorts the rest and rebuilds the older ones on a
 * temporary mesh. The steps build on each other: the list from Read goes through RemoveDeleted
 * into Store, and CopyTerrain relies on the order and the own marks that Store leaves in the
 * records. DeleteCopy ends the sequence whenever CopyTerrain reported a copy.
 */
#include "addon/2_sites/linear/RoadOpers.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "addon/1_vocabulary/UserData.hpp"
#include "framework/core/VF_Element.hpp"
#include "host/types/ApiErrors.hpp"

namespace RoadOpers {

namespace {

constexpr GSErrCode kNoOperators = static_cast<GSErrCode>(0x81060001);
constexpr GSErrCode kLinkExists = static_cast<GSErrCode>(0x810600DE);
constexpr GSErrCode kLinkMissing = static_cast<GSErrCode>(0x810600DF);

bool Exists(const API_Guid& guid)
{
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.guid = guid;
    return ACAPI_Element_Get(&e) == NoError;
}

}  // namespace

bool Read(const API_Guid& terrain, GS::Array<API_Guid>& operators)
{
    operators.Clear();
    const GSErrCode err = ACAPI_Element_SolidLink_GetOperators(terrain, &operators);
    // The host reports a terrain without links as an error code, but for the update it is a normal
    // state.
    if (err == kNoOperators) {
        operators.Clear();
        return true;
    }
    return err == NoError;
}

bool RemoveDeleted(const API_Guid& terrain, GS::Array<API_Guid>& operators)
{
    bool removed = false;
    for (GS::USize i = 0; i < operators.GetSize(); ++i) {
        // Null entries are passed over here and stay in the list; Store skips them.
        if (operators[i] == APINULLGuid || Exists(operators[i]))
            continue;
        const GSErrCode err = ACAPI_Element_SolidLink_Remove(terrain, operators[i]);
        if (err == NoError || err == kLinkExists || err == kLinkMissing)
            removed = true;
    }
    // The array is not changed during the walk, so the index stays valid; it is read afresh once
    // at the end.
    return !removed || Read(terrain, operators);
}

bool Store(const API_Guid& terrain, const GS::Array<API_Guid>& operators, const API_Guid own[3],
           VF_List<RoadOperData>& records)
{
    records.Reset();
    for (GS::USize i = 0; i < operators.GetSize(); ++i) {
        const API_Guid& op = operators[i];
        // With null operators skipped first, a null entry in own can never match and mark a
        // record.
        if (op == APINULLGuid)
            continue;
        RoadOperData r{};
        r.oper = op;
        GSTime time = 0;
        API_SolidOperationID operation = APISolid_Subtract;
        // A failure here leaves the records gathered so far in the list, not yet sorted.
        if (ACAPI_Element_SolidLink_GetTime(terrain, op, &time, &r.subTime) != NoError ||
            ACAPI_Element_SolidLink_GetOperation(terrain, op, &operation) != NoError ||
            ACAPI_Element_SolidLink_GetFlags(terrain, op, &r.flags) != NoError)
            return false;
        r.time = time;
        r.operation = operation;
        r.own = (op == own[0] || op == own[1] || op == own[2]) ? 1 : 0;
        records.AddData(r, -1);
    }
    Order(records);
    return true;
}

void Order(VF_List<RoadOperData>& records)
{
    // A stable sort keeps records equal in both keys in the host's order.
    std::vector<RoadOperData> v;
    for (long i = 0; i < records.GetCount(); ++i)
        v.push_back(records[i]);
    // As (time, sub-time), the records (100, 2), (100, 1), (90, 5) come out as (90, 5), (100, 1),
    // (100, 2).
    std::stable_sort(v.begin(), v.end(), [](const RoadOperData& a, const RoadOperData& b) {
        if (a.time != b.time)
            return RoadOperData::SortTime(a, b);
        return RoadOperData::SortSubTime(a, b);
    });
    for (long i = 0; i < records.GetCount(); ++i)
        records[i] = v[static_cast<std::size_t>(i)];
}

bool CopyTerrain(API_Element& terrain, const VF_List<RoadOperData>& records, API_Element& copy, bool& created)
{
    created = false;
    copy = terrain;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(terrain.header.guid, &memo, APIMemoMask_All) != NoError)
        return false;
    copy.header.guid = APINULLGuid;
    if (VF_Element::Create(copy, &memo, true) != NoError)
        return false;
    // Set before the links are made, so that a failure below still tells the caller there is a
    // mesh to delete.
    created = true;
    for (long i = 0; i < records.GetCount(); ++i) {
        const RoadOperData& r = records[i];
        // Stopping at the first own part is right only for ordered records: from A, B, own, C the
        // copy gets A and B. Without an own record it gets all the links.
        if (r.own != 0)
            break;
        if (r.oper == APINULLGuid)
            continue;
        const GSErrCode err = ACAPI_Element_SolidLink_Create(copy.header.guid, r.oper,
                                                             static_cast<API_SolidOperationID>(r.operation), r.flags);
        if (err != NoError && err != kLinkExists)
            return false;
    }
    UserData ud;
    ud.Reset();
    return ud.LinkEntity(EntTerrain, copy.header);
}

bool DeleteCopy(API_Element& copy)
{
    GS::Array<API_Guid> guids;
    guids.Push(copy.header.guid);
    return ACAPI_Element_Delete(guids) == NoError;
}

}  // namespace RoadOpers
