/*
 * Gets the GUIDs from the host's element list, handing over a flag list that stays empty when no
 * filter is asked.
 */
#include "addon/1_vocabulary/EntityScan.hpp"

#include "framework/core/VF_Element.hpp"

namespace EntityScanDetail {

bool ListElements(API_ElemTypeID type, std::uint32_t filterBits, GS::Array<API_Guid>& guids)
{
    VF_List<unsigned int> flags;
    if (filterBits != 0)
        flags.AddData(filterBits, -1);
    return VF_Elements::GetElemsOfType(guids, type, &flags);
}

}  // namespace EntityScanDetail
