/*
 * Ties a host parameter handle to a shared holder, so it is disposed once the last object sharing
 * that holder is gone.
 */
#include "framework/core/ObjectData.hpp"

QD_AddParT::QD_AddParT(API_AddParType** params) : fParams(params) {}

QD_AddParT::~QD_AddParT()
{
    if (fParams != nullptr)
        ACAPI_DisposeAddParHdl(&fParams);
}

ObjectData::ObjectData(API_Element elem, std::shared_ptr<QD_AddParT> pars) : element(elem), params(std::move(pars)) {}

ObjectData::ObjectData(API_ObjectSettingsPars& settings)
    : element(settings.elemDef), params(std::make_shared<QD_AddParT>(settings.addPars))
{
    settings.addPars = nullptr;
}

ObjectData::~ObjectData() = default;
