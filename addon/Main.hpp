// The add-on's settings store and command hub: one record of settings per kind of
// add-on element, the element queries, the project upkeep and the commands the
// menu and palettes start. There is exactly one instance, gMain.
#pragma once

class Main {
public:
  Main();
  ~Main();

  // ---- Settings store: records, counters, field access, element queries ----

  // ---- Menu and palette commands ----
  // Hides the add-on's operators layer (after every palette click and
  // notification batch).
  void HideOperators();
  // The tool palette's Update button and readout switch.
  void Update();
  void ShowCoords();
  // The sub-palettes' commands; each reports its own errors.
  void ImportTXT();
  void ImportDXF();
  void ImportSHAPE();
  void ImportSOSI();
  void ImportASC();
  void ExportTXT();
  void MeshAC();
  void Points();
  void Constraints();
  void Outline();
  void Terrain();
  void ContourLines();
  void SlopeRanges();
  void Polygon();
  void Hatch();
  void Plateaus();
  void Roads();
  void Sections();
  void Bridges();
  void SideWalks();
  void Ditch();
  void Curb();
  void Railways();
  void Gradient();
  void Trees();
  void Basins();
  void Buildings();
  void Walls();
  void Obstacle();
  void Paints();
  void XYZ();
  void Calculation();
  void Gravity();
  void Markers();
  void Cameras();
  void Settings();
  void SOSIObj();
  void SOSIImp();
};

extern Main gMain;
