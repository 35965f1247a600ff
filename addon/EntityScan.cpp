#include "addon/EntityScan.hpp"

#include "framework/core/VF_Element.hpp"
#include "host/gsroot/Memory.hpp"

#include <cstring>

void ForEachElementWithUserData(API_ElemTypeID type,
                                const std::function<bool(API_Element&, const API_UserData&)>& visit,
                                std::uint32_t filterBits, const std::function<void(std::size_t)>& listed)
{
    GS::Array<API_Guid> guids;
    VF_List<unsigned int> flags;
    if (filterBits != 0)
        flags.AddData(filterBits, -1);
    VF_Elements::GetElemsOfType(guids, type, &flags);
    if (listed)
        listed(guids.GetSize());
    // One element record for the whole scan: the host fills it whole on every
    // read, so it is cleared once rather than per element (a large project
    // has hundreds of thousands of them).
    API_Element element;
    std::memset(&element, 0, sizeof element);
    for (GS::USize i = 0; i < guids.GetSize(); ++i) {
        element.header.guid = guids[i];
        if (ACAPI_Element_Get(&element) != NoError)
            continue;
        API_UserData record;
        std::memset(&record, 0, sizeof record);
        if (ACAPI_Element_GetUserData(&element.header, &record) != NoError) {
            if (record.dataHdl != nullptr)
                BMKillHandle(record.dataHdl);
            continue;
        }
        const bool more = visit(element, record);
        BMKillHandle(record.dataHdl);
        if (!more)
            return;
    }
}
