// What the shapefile import as GIS objects shares with its dialogs: the
// parameter list of one GIS part and the lookups of the GIS parts.
#pragma once

#include <string>
#include <vector>

struct DBFFieldData;

// One parameter of a GIS part after the fixed ones.
struct SHPParamData {
    std::string name;
    std::string description;
    long type = 0;  // the host's parameter kind: 1 integer, 2 length, 3 angle, 4 real, 12 text, 15 title ...
    double value = 0.0;  // an angle in degrees
    std::string text;
    std::string field;  // the table field chosen for it; empty for none
};

// The parameters of the GIS part last looked at (or of the new part).
extern std::vector<SHPParamData> gParams;

// The names of the GIS parts of the loaded libraries (those whose parent is
// "GIS_SUBTYPE", the prototype left out), sorted.
bool GetGISObjects(std::vector<std::string>& names);
// gParams from the part's parameters after the fixed ones ("XYZ" left out);
// empty when the part's parameters cannot be read.
void ParametersFromLibrary(const std::string& partName);
// Whether a table field of the type code fits a parameter kind.
bool FieldSuitsParam(short typeCode, long paramType);
// The index of the first field of that name; -1 when none.
long FieldIndex(const std::vector<DBFFieldData>& fields, const std::string& name);
