// The shortcuts to the host's tools and the commands whose bodies live with
// their importers.
#include "addon/1_vocabulary/Main.hpp"

#include "addon/1_vocabulary/Layer.hpp"
#include "addon/3_import/shape/ShapeTerrain.hpp"
#include "addon/3_import/sosi/SOSILoad.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/Report.hpp"

#include <cstring>

namespace {

void CurrentTool(API_ElemTypeID type)
{
    API_ToolBoxItem tool;
    std::memset(&tool, 0, sizeof tool);
    tool.typeID = type;
    tool.variationID = API_VariationGeneric;
    ACAPI_Environment('STBX', &tool);
}

}  // namespace

void Main::HideOperators()
{
    // Hiding the layer only changes what the user sees, after the command
    // has done its work: a refusal cannot fail the command any more, so the
    // report window says what is left to do.
    VF_LayerState hidden;
    hidden.hidden = true;
    hidden.flag10 = true;
    if (gLayer.GetIdx(0) == 1 || !gLayer.SetOperators(hidden))
        ACAPI_WriteReport("The layer %s of the cut and fill parts could not be hidden; hide it in the layer settings.",
                          false, kOperatorsLayerName);
}

// The shortcuts to the host's tools that draw the inputs of the objects: the
// polyline tool, drawing with pen 1, and the hatch tool.
void Main::Polygon()
{
    API_Element polyline;
    std::memset(&polyline, 0, sizeof polyline);
    polyline.header.typeID = API_ElemType_PolyLine;
    polyline.header.variationID = API_VariationGeneric;
    if (ACAPI_Element_GetDefaults(&polyline, nullptr) == NoError) {
        polyline.polyLine.pen = 1;
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        std::memset(&mask.polyLine.pen, 0xFF, sizeof mask.polyLine.pen);
        ACAPI_Element_ChangeDefaults(&polyline, nullptr, &mask);
    }
    CurrentTool(API_ElemType_PolyLine);
}

void Main::Hatch() { CurrentTool(API_ElemType_Hatch); }

void Main::ImportSHAPE() { ShapeImportCommand(); }
void Main::SHAPEMesh() { ShapeMeshCommand(); }
void Main::SHAPELoad() { ShapeLoadCommand(); }
void Main::ImportSOSI() { SOSIImportCommand(); }
void Main::SOSIObj() { SOSIObjCommand(); }
void Main::SOSIImp() { SOSIImpCommand(); }
