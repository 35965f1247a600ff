// Holders of a placed object's record and its parameter handle, shared by
// the host-version layer's object-settings browser and its callers.
#pragma once

#include "host/types/ApiElements.hpp"

#include <memory>

// Owns one host parameter handle and disposes it with the host.
class QD_AddParT {
public:
    explicit QD_AddParT(API_AddParType** params);
    ~QD_AddParT();
    QD_AddParT(const QD_AddParT&) = delete;
    QD_AddParT& operator=(const QD_AddParT&) = delete;

    API_AddParType** Get() const { return fParams; }

private:
    API_AddParType** fParams;
};

class ObjectData {
public:
    ObjectData(API_Element element, std::shared_ptr<QD_AddParT> params);
    // Keeps the settings' default element and takes over their parameter
    // handle (the settings' field is cleared, so it is disposed once).
    explicit ObjectData(API_ObjectSettingsPars& settings);
    ~ObjectData();

    API_Element element;
    std::shared_ptr<QD_AddParT> params;
};
