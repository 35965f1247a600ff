/*
 * Turns the add-on's rubber line and arc requests into entries of the drawing record, without
 * drawing anything itself.
 */
#include "host/api/RubberDrawing.hpp"

#include "host/api/Selectors.hpp"
#include "host/dg/NewDisplay.hpp"

namespace {

GSErrCode DrawLine(void* p1, void*, void*)
{
    const auto* rec = static_cast<const API_RubberLineType*>(p1);
    if (rec == nullptr)
        return APIERR_BADPARS;
    // The values are passed by position: both end points, then the thickness.
    HostDrawing::RecordRubberLine(
        {rec->c1.x, rec->c1.y, rec->c1.z, rec->c2.x, rec->c2.y, rec->c2.z, rec->lineThick});
    return NoError;
}

GSErrCode DrawArc(void* p1, void*, void*)
{
    const auto* rec = static_cast<const API_RubberArcType*>(p1);
    if (rec == nullptr)
        return APIERR_BADPARS;
    // The order is centre, radius, angle, ratio, begin and end angle, thickness; the values go on
    // unchecked and unconverted.
    HostDrawing::RecordRubberArc({rec->origC.x, rec->origC.y, rec->origC.z, rec->r, rec->angle, rec->ratio,
                                  rec->begAng, rec->endAng, rec->lineThick});
    return NoError;
}

}  // namespace

namespace HostRubberDrawing {

void RegisterSelectors()
{
    RegisterSelector(SelectorFamily::Interface, 'DRLI', DrawLine);
    RegisterSelector(SelectorFamily::Interface, 'DRAR', DrawArc);
}

}  // namespace HostRubberDrawing
