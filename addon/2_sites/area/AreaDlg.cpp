#include "addon/2_sites/area/AreaDlg.hpp"

#include <cstring>

#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"
#include "host/types/ApiAttributes.hpp"

namespace AreaDlg {

void FillColour(short dialId, short item, short which, long pen)
{
    if (pen == -1 || pen == 65535)
        return;
    if (pen == 0) {
        const int v = which == 1 ? 255 : 0;
        UC257SetColor(dialId, item, which, v, v, v);
        return;
    }
    API_Attribute a;
    std::memset(&a, 0, sizeof a);
    a.header.typeID = API_AttrType_Pen;
    a.header.index = static_cast<API_AttributeIndex>(pen);
    if (ACAPI_Attribute_Get(&a) != NoError)
        return;
    auto part = [](double f) { return static_cast<int>(static_cast<long>(f * 65535.0) >> 8); };
    UC257SetColor(dialId, item, which, part(a.pen.rgb.f_red), part(a.pen.rgb.f_green), part(a.pen.rgb.f_blue));
}

std::int16_t Shrt(short dialId, short item) { return static_cast<std::int16_t>(DGGetItemValLong(dialId, item)); }
std::int32_t Long(short dialId, short item) { return static_cast<std::int32_t>(DGGetItemValLong(dialId, item)); }
void Put(short dialId, short item, long value) { DGSetItemValLong(dialId, item, value); }

}  // namespace AreaDlg
