#include "framework/ui/VF_Window.hpp"

#include <cmath>
#include <cstring>

#include "host/api/types/ApiDatabase.hpp"
#include "host/api/Selectors.hpp"

double VF_Window::GetScale()
{
    API_WindowInfo info;
    std::memset(&info, 0, sizeof info);
    if (ACAPI_Database('GWIN', &info) != NoError)
        return 0.0;
    // The 3D window's scale comes from its own settings, which this host does
    // not offer yet: no scale.
    if (info.typeID == API_WindowType_3D)
        return 0.0;
    API_Box box;
    std::memset(&box, 0, sizeof box);
    if (ACAPI_Database('GZOM', &box) != NoError)
        return 0.0;
    return std::fabs(box.xMax - box.xMin) * 0.025;
}
