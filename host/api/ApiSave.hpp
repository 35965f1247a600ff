// The host's save command ('SAVE' of the automation family): the file types and
// the save record. Requests are recorded so tests can see what was asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/types/ApiErrors.hpp"
#include "host/io/Location.hpp"

enum API_FTypeID : std::int32_t {
    APIFType_None = 0,
    APIFType_PlanFile = 1,
    APIFType_Object3DView = 17,  // the 3D view saved as a library part
    APIFType_PNGFile = 22,
    APIFType_BMPFile = 23,
    APIFType_TIFFFile = 24,
    APIFType_JPEGFile = 25,
    APIFType_GIFFile = 26,
};

struct API_FileSavePars {
    API_FTypeID fileTypeID;
    std::int32_t reserved0;
    IO::Location* file;
    char reserved[48];
};

namespace HostSave {

struct Request {
    API_FTypeID type;
    std::string path;
    bool withOptions;
    std::string error;  // why a file was not written
};

const std::vector<Request>& Requests();
void Reset();
void RegisterSelectors();

}  // namespace HostSave
