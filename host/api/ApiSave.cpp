#include "host/api/ApiSave.hpp"

#include "host/api/Save3DView.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/model/ProjectStore.hpp"

namespace HostSave {

namespace {

std::vector<Request>& TheRequests()
{
    static std::vector<Request> requests;
    return requests;
}

GSErrCode Save(void* par1, void* par2, void* /*par3*/)
{
    auto* pars = static_cast<API_FileSavePars*>(par1);
    if (pars == nullptr || pars->file == nullptr) {
        HostLog::RecordViolation("ACAPI_Automate 'SAVE'", "no save record or no location");
        return APIERR_BADPARS;
    }
    TheRequests().push_back({pars->fileTypeID, pars->file->ToUTF8(), par2 != nullptr, {}});
    if (pars->fileTypeID == APIFType_PlanFile) {
        // The project file; a failed write leaves any old file whole.
        std::string error;
        if (!HostModel::SaveProject(pars->file->ToUTF8(), error)) {
            TheRequests().back().error = error;
            return APIERR_GENERAL;
        }
        return NoError;
    }
    if (pars->fileTypeID == APIFType_Object3DView) {
        // The shown bodies as a library part; a failed write leaves no file.
        std::string error;
        const GSErrCode err = Save3DView(pars->file->ToUTF8(), error);
        if (err != NoError)
            TheRequests().back().error = error;
        return err;
    }
    // Other file types cannot be written by this host: saying so beats a silent success.
    HostLog::RecordViolation("ACAPI_Automate 'SAVE'",
                             "file type " + std::to_string(pars->fileTypeID) + " cannot be written by this host");
    return APIERR_NOTSUPPORTED;
}

}  // namespace

const std::vector<Request>& Requests() { return TheRequests(); }
void Reset() { TheRequests().clear(); }

void RegisterSelectors() { RegisterSelector(SelectorFamily::Automate, 'SAVE', Save); }

}  // namespace HostSave
