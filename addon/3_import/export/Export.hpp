// The terrain vertex export: the points of the project's terrain mesh written
// to a text file, one point a line: two plan coordinates and the height,
// separated by TABs.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiElements.hpp"

#include <string>

class ExportCls {
public:
    ExportCls();

    // The host's file-save dialog for text files. Cancelled: flag set, true;
    // otherwise true exactly when the name ends in ".txt" (any case).
    bool AskForFile(bool& cancelled);
    // The chosen file's name after its last "/".
    void GetFileName(VF_String& name) const;
    // The export dialog, then the lines written. Cancelled in the dialog:
    // flag set, true.
    bool WriteFile(API_Element& mesh, bool& cancelled);
    // The lines, one text: every vertex of the mesh's 3D body, or the mesh's
    // polygon and level points; false when they cannot be read.
    bool FillData(std::string& text);
    // Writes the text into the chosen file, emptied first.
    bool WriteData(const std::string& text);

    // One line: the coordinates in the chosen order with the decimals.
    void AppendLine(std::string& out, double x, double y, double z) const;

    API_Element mesh;
    VF_Location file;
    short decimals;
    bool allVertices;
    bool xFirst;
};
