#include "framework/core/VF_Database.hpp"

#include "host/api/Selectors.hpp"

#include <cstring>

namespace VF_Database {

GSErrCode WindowType(API_WindowTypeID& kind)
{
    API_WindowInfo info;
    std::memset(&info, 0, sizeof info);
    const GSErrCode err = ACAPI_Database('GWIN', &info);
    kind = err == NoError ? info.typeID : API_WindowType_None;
    return err;
}

GSErrCode Current(API_WindowInfo& info)
{
    std::memset(&info, 0, sizeof info);
    return ACAPI_Database('GDAT', &info);
}

GSErrCode Restore(const API_WindowInfo& info)
{
    API_WindowInfo copy = info;
    return ACAPI_Database('CDAT', &copy);
}

GSErrCode SwitchTo(API_WindowTypeID kind)
{
    API_WindowInfo info;
    std::memset(&info, 0, sizeof info);
    info.typeID = kind;
    return ACAPI_Database('CDAT', &info);
}

}  // namespace VF_Database
