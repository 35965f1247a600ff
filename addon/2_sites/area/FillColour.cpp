#include "addon/2_sites/area/FillColour.hpp"

#include "host/api/Selectors.hpp"
#include "host/dg/UserControls.hpp"
#include "host/types/ApiAttributes.hpp"

#include <cstring>

void SetFillColour(short dialId, short item, short which, std::int16_t pen)
{
    if (pen == -1)
        return;
    if (pen == 0) {
        const int v = which == 1 ? 255 : 0;
        UC257SetColor(dialId, item, which, v, v, v);
        return;
    }
    API_Attribute attr;
    std::memset(&attr, 0, sizeof attr);
    attr.header.typeID = API_AttrType_Pen;
    attr.header.index = pen;
    if (ACAPI_Attribute_Get(&attr) != NoError)
        return;
    auto channel = [](double c) { return static_cast<int>(static_cast<long>(c * 65535.0) >> 8); };
    UC257SetColor(dialId, item, which, channel(attr.pen.rgb.f_red), channel(attr.pen.rgb.f_green),
                  channel(attr.pen.rgb.f_blue));
}
