/*
 * Keeps the pen fields and the fill preview of the area dialogs in step. PenChanged and PenTracked
 * copy a pen between its number field and its pen control, and a plan pen also goes through
 * FillColour to recolour the fill's contour. The dialog items themselves hold the state.
 */
#include "addon/2_sites/area/AreaDlg.hpp"

#include <cstring>

#include "addon/1_vocabulary/DlgBase.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/UserControls.hpp"
#include "host/types/ApiAttributes.hpp"

namespace AreaDlg {

void FillColour(short dialId, short item, short which, long pen)
{
    // 65535 is -1 read as an unsigned 16-bit number, so both forms mean that the colour stays as
    // it is.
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
    // Scales a 0 to 1 component to 16 bits and keeps the upper byte: 1.0 gives 65535 and then 255,
    // 0.5 gives 32767 and then 127.
    auto part = [](double f) { return static_cast<int>(static_cast<long>(f * 65535.0) >> 8); };
    UC257SetColor(dialId, item, which, part(a.pen.rgb.f_red), part(a.pen.rgb.f_green), part(a.pen.rgb.f_blue));
}

std::int16_t Shrt(short dialId, short item) { return static_cast<std::int16_t>(DGGetItemValLong(dialId, item)); }
std::int32_t Long(short dialId, short item) { return static_cast<std::int32_t>(DGGetItemValLong(dialId, item)); }
void Put(short dialId, short item, long value) { DGSetItemValLong(dialId, item, value); }

void PenChanged(short dialId, short item, const PenItems& items)
{
    if (item == items.pen3DEdit)
        DlgFrame::CopyValue(dialId, items.pen3DEdit, items.pen3D);
    if (item == items.pen2DEdit)
        DlgFrame::CopyValue(dialId, items.pen2DEdit, items.pen2D);
    // The colour is read from the number field even when the pen control changed; this relies on
    // PenTracked having copied the control's pen there.
    if (item == items.pen2DEdit || item == items.pen2D)
        FillColour(dialId, items.fill, 2, Shrt(dialId, items.pen2DEdit));
}

// The opposite direction of PenChanged: the control leads and the number field follows. The
// contour is recoloured during tracking, so the preview does not wait for the final change.
void PenTracked(short dialId, short item, const PenItems& items)
{
    if (item == items.pen3D)
        DlgFrame::CopyValue(dialId, items.pen3D, items.pen3DEdit);
    if (item == items.pen2D) {
        DlgFrame::CopyValue(dialId, items.pen2D, items.pen2DEdit);
        FillColour(dialId, items.fill, 2, Shrt(dialId, items.pen2D));
    }
}

}  // namespace AreaDlg
