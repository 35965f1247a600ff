// The commands the menu and the palettes start. Commands whose work this build
// does not have yet refuse with one alert that names them and change nothing.
#include "addon/1_vocabulary/Main.hpp"

#include "addon/1_vocabulary/Layer.hpp"
#include "addon/3_import/shape/ShapeTerrain.hpp"
#include "addon/3_import/sosi/SOSILoad.hpp"
#include "addon/4_front/NotInThisBuild.hpp"

void Main::HideOperators()
{
    if (gLayer.GetIdx(0) == 1)
        return;
    bool hidden = true;
    bool locked = false;
    bool flag10 = true;
    gLayer.SetState(0, &hidden, &locked, nullptr, &flag10);
}

void Main::Update() { NotInThisBuild("Update"); }
void Main::ImportSHAPE() { ShapeImportCommand(); }
void Main::SHAPEMesh() { ShapeMeshCommand(); }
void Main::SHAPELoad() { ShapeLoadCommand(); }
void Main::ImportSOSI() { SOSIImportCommand(); }
void Main::ContourLines() { NotInThisBuild("Contour lines"); }
void Main::SlopeRanges() { NotInThisBuild("Slope ranges"); }
void Main::Polygon() { NotInThisBuild("Polygon"); }
void Main::Hatch() { NotInThisBuild("Hatch"); }
void Main::Plateaus() { NotInThisBuild("Plateaus"); }
void Main::Roads() { NotInThisBuild("Roads"); }
void Main::Sections() { NotInThisBuild("Road sections"); }
void Main::Bridges() { NotInThisBuild("Bridges"); }
void Main::SideWalks() { NotInThisBuild("Sidewalks"); }
void Main::Ditch() { NotInThisBuild("Ditches"); }
void Main::Curb() { NotInThisBuild("Curbs"); }
void Main::Railways() { NotInThisBuild("Railways"); }
void Main::Gradient() { NotInThisBuild("Gradient arrows"); }
void Main::Trees() { NotInThisBuild("Trees"); }
void Main::Basins() { NotInThisBuild("Basins"); }
void Main::Buildings() { NotInThisBuild("Buildings"); }
void Main::Walls() { NotInThisBuild("Retaining walls"); }
void Main::Obstacle() { NotInThisBuild("Obstacles"); }
void Main::Paints() { NotInThisBuild("Painted areas"); }
void Main::Calculation() { NotInThisBuild("Volume calculation"); }
void Main::Gravity() { NotInThisBuild("Gravity placement"); }
void Main::Markers() { NotInThisBuild("Markers"); }
void Main::Cameras() { NotInThisBuild("Cameras"); }
void Main::SOSIObj() { SOSIObjCommand(); }
void Main::SOSIImp() { SOSIImpCommand(); }
