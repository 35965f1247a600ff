// 'SUCC': the add-on turns a user item into an attribute control or a pop-up
// user control. The control model lives in the dialog manager; this side
// answers whether a picked attribute index exists in the project.
#include <cstdint>

#include "host/types/ApiAttributes.hpp"
#include "host/api/Selectors.hpp"
#include "host/api/UserControlsApi.hpp"
#include "host/dg/UserControls.hpp"
#include "host/model/Project.hpp"

namespace {

// par1: the 8-byte record; kind 5 also takes the callback (par2) and the
// style (par3, as an integer).
GSErrCode SetUserControlCallback(void* p1, void* p2, void* p3)
{
    const auto* rec = static_cast<const API_UCCallbackType*>(p1);
    if (rec == nullptr)
        return APIERR_BADPARS;
    UC257CallBackProc callback = nullptr;
    short style = 0;
    if (rec->type == APIUserControlType_PopUp) {
        callback = reinterpret_cast<UC257CallBackProc>(p2);
        style = static_cast<short>(reinterpret_cast<std::intptr_t>(p3));
    }
    return HostUserControls::Install(rec->type, rec->dialogID, rec->itemID, callback, style) ? NoError
                                                                                                 : APIERR_BADPARS;
}

}  // namespace

namespace HostUserControlsApi {

void RegisterSelectors()
{
    RegisterSelector(SelectorFamily::Interface, 'SUCC', SetUserControlCallback);
    HostUserControls::SetAttributeChecker([](std::int32_t type, long index) {
        const HostModel::AttrRec* rec =
            HostModel::TheProject().attributes.Get(static_cast<API_AttrTypeID>(type),
                                                   static_cast<API_AttributeIndex>(index));
        return rec != nullptr && !rec->deleted;
    });
}

}  // namespace HostUserControlsApi
