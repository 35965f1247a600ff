/*
 * Holds the start values of the add-on's shared state and asks the host for its language code to
 * tell whether it is the Austrian edition.
 */
#include "addon/1_vocabulary/AddonState.hpp"

#include "host/api/ApiEnvironment.hpp"
#include "host/api/Selectors.hpp"

#include <cstring>

API_Guid gRdSection = APINULLGuid;
bool gIsACAustrian = false;
bool gIsACNorvegian = false;
bool gShowForceDlg = false;
bool gIsXYEdit = false;
bool gCToolsPltClose = false;
long gNFixParams = 0;

bool IsHostAustrian()
{
    API_ServerApplicationInfo info;
    std::memset(&info, 0, sizeof info);
    // A failed query counts as not Austrian.
    if (ACAPI_Environment('APPL', &info) != NoError)
        return false;
    return std::strncmp(info.languageCode, "AUT", sizeof info.languageCode) == 0;
}
