// The add-on's settings store and command hub: one record of settings per kind
// of add-on element, the element queries, the project upkeep and the commands
// the menu and palettes start. There is exactly one instance, gMain.
#pragma once

#include "addon/1_vocabulary/ElemData.hpp"
#include "addon/1_vocabulary/Entities.hpp"
#include "addon/1_vocabulary/GlobalData.hpp"
#include "addon/1_vocabulary/records/BasinData.hpp"
#include "addon/1_vocabulary/records/BridgeData.hpp"
#include "addon/1_vocabulary/records/BuildingData.hpp"
#include "addon/1_vocabulary/records/ContourLineData.hpp"
#include "addon/1_vocabulary/records/CurbData.hpp"
#include "addon/1_vocabulary/records/DiggingData.hpp"
#include "addon/1_vocabulary/records/DitchData.hpp"
#include "addon/1_vocabulary/records/GradientData.hpp"
#include "addon/1_vocabulary/records/MarkerData.hpp"
#include "addon/1_vocabulary/records/ObstacleData.hpp"
#include "addon/1_vocabulary/records/OutlineData.hpp"
#include "addon/1_vocabulary/records/PaintData.hpp"
#include "addon/1_vocabulary/records/PointData.hpp"
#include "addon/1_vocabulary/records/RailwayData.hpp"
#include "addon/1_vocabulary/records/RoadData.hpp"
#include "addon/1_vocabulary/records/SectionData.hpp"
#include "addon/1_vocabulary/records/SideWalkData.hpp"
#include "addon/1_vocabulary/records/SlopeRangeData.hpp"
#include "addon/1_vocabulary/records/TerrainData.hpp"
#include "addon/1_vocabulary/records/WallData.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiElements.hpp"

#include <cstdint>

// No language: the localizator part's own value is compared.
constexpr short kLocalizatorUnknownLanguage = -1;

struct CalculationVolume;

class Main {
public:
    Main();
    ~Main();
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // ---- Settings store: records, counters, field access, element queries ----

    // Field access by kind (0 the global record) and field number. A field is
    // reached only through the accessor of its own type; a pair the kind does
    // not define reads as 0, 0.0 or an empty text and is never written.
    std::int16_t GetShrt(Entities kind, short field) const;
    std::int32_t GetAttributeIndex(Entities kind, short field) const;
    std::int64_t GetLng(Entities kind, short field) const;
    double GetDbl(Entities kind, short field) const;
    const VF_String& GetStr(Entities kind, short field) const;
    void SetShrt(Entities kind, short field, std::int16_t value);
    void SetAttributeIndex(Entities kind, short field, std::int32_t value);
    void SetLng(Entities kind, short field, std::int64_t value);
    void SetDbl(Entities kind, short field, double value);
    void SetStr(Entities kind, short field, const VF_String& value);

    // Whole records confirmed by a dialog.
    void SetPointData(const PointData& r) { pointData = r; }
    void SetConstraintData(const ConstraintData& r) { constraintData = r; }
    void SetOutlineData(const OutlineData& r) { outlineData = r; }
    void SetTerrainData(const TerrainData& r) { terrainData = r; }
    void SetContourLineData(const ContourLineData& r) { contourLineData = r; }
    void SetContourElemsData(const ContourElemsData& r) { contourElemsData = r; }
    void SetDiggingData(const DiggingData& r) { diggingData = r; }
    void SetRoadData(const RoadData& r) { roadData = r; }
    void SetSectionData(const SectionData& r) { sectionData = r; }
    void SetPaintData(const PaintData& r) { paintData = r; }
    void SetWallData(const WallData& r) { wallData = r; }
    void SetBuildingData(const BuildingData& r) { buildingData = r; }
    void SetSideWalkData(const SideWalkData& r) { sideWalkData = r; }
    void SetBasinData(const Basin::BasinData& r) { basinData = r; }
    void SetMarkerData(const MarkerData& r) { markerData = r; }
    void SetObstacleData(const ObstacleData& r) { obstacleData = r; }
    void SetGlobalData(const GlobalData& r) { globalData = r; }
    void SetSlopeRangeData(const SlopeRangeData& r) { slopeRangeData = r; }
    void SetBridgeData(const BridgeData& r) { bridgeData = r; }
    void SetRailwayData(const RailwayData& r) { railwayData = r; }
    void SetDitchData(const DitchData& r) { ditchData = r; }
    void SetCurbData(const CurbData& r) { curbData = r; }
    void SetGradientData(const GradientData& r) { gradientData = r; }
    // The plan display of retaining walls (shown, pen, line type) into every
    // record that carries it: roads, railways, the global record, plateaus.
    void UpdateObstacleData(short& show, short& pen, short& lineType);

    // Element queries: they append to the list they are given. The selection
    // forms answer false only when the selection cannot be read; GetEntities
    // only when it cannot leave the 3D window.
    bool SelectedEntities(Entities kind, API_ElemTypeID type, bool onlyEditable, bool planFrom3D,
                          VF_List<API_Element>& out, bool clear);
    bool SelectedEntities(Entities kind, API_ElemTypeID type, bool onlyEditable, bool planFrom3D,
                          VF_List<API_Elem_Head>& out, bool clear);
    bool SelectedEntities(Entities kind, API_ElemTypeID type, bool onlyEditable, bool planFrom3D,
                          VF_List<ElemData>& out, bool clear);
    bool GetEntities(Entities kind, API_ElemTypeID type, bool planFrom3D, VF_List<API_Element>& out);
    bool GetEntities(Entities kind, API_ElemTypeID type, bool planFrom3D, VF_List<API_Elem_Head>& out);
    bool GetEntities(Entities kind, API_ElemTypeID type, bool planFrom3D, VF_List<ElemData>& out);
    // Selected objects of a library part that carry no painted-area record.
    bool SelectedPaints(bool onlyEditable, bool planFrom3D, long libIndex, VF_List<API_Element>& out, bool clear);
    // The object tool's defaults, and putting them back (the memo is always released).
    bool GetActiveObject(API_Element& element, API_ElementMemo& memo);
    bool RestoreActiveObject(API_Element& element, API_ElementMemo& memo);
    bool SwitchToPlan(bool deselect);
    bool SwitchTo3D(bool deselect);

    // ---- Project upkeep ----
    // Brings the project into the state the rest of the add-on expects: when
    // the palette opens, when a project is created or opened, and when the
    // survey-point palette is shown. Runs every upkeep step this build has.
    void UpdateProjectData();
    // Observers do not survive a reopened project: attaches one to every
    // element of the add-on again.
    void AttachObserverEntities();
    // Deletes the auxiliary slabs ("DE30 Slab") and the hidden layer
    // ("Lantova Hidden") that earlier versions left in projects.
    void RemoveZRSlabs();
    // Puts the framework's library folder beside the add-on in place of
    // every folder of that name among the project's libraries.
    void ReloadLibrary();
    // Places or replaces the contour object of a terrain, with the volumes
    // to show (none: it keeps those it shows). False when the terrain, the
    // object's settings or the new part cannot be read or made; a failed
    // placement is taken back whole.
    bool MakeUpdPreview(API_Element& mesh, VF_List<CalculationVolume>* volumes);
    // Whether a contour object of the terrain exists.
    bool TerrainHasPreview(API_Element& mesh);
    // Moves railways of the old slope model (their slope extensions kept in
    // the old parameters) to the current one; the tracks are left as they are.
    void UpdateToNewRoad();
    void UpdateToNewRailway();

    // ---- Defaults: the preferences part, the user's preferences file, the localizator ----
    // Every record from the preferences file laid over the preferences part,
    // else from the built-in values; at every opening of the tool palette.
    void InitDefaults();
    // The records as the user's new defaults (the preferences file); error 49 on failure.
    void StoreSettings();
    // The preferences part's own values into the file and the records; error 49 on failure.
    void LoadSettings();
    // The interface language into the localizator part when it changed since
    // `previousLanguage` (kLocalizatorUnknownLanguage: whenever the part holds
    // another); nothing is written when the part holds it already.
    void UpdLocalizator(short previousLanguage);

    // Records, by value; code that knows a kind reads its record directly.
    PointData pointData;
    ConstraintData constraintData;
    OutlineData outlineData;
    TerrainData terrainData;
    ContourLineData contourLineData;
    ContourElemsData contourElemsData;
    DiggingData diggingData;
    RoadData roadData;
    SectionData sectionData;
    PaintData paintData;
    WallData wallData;
    BuildingData buildingData;
    SideWalkData sideWalkData;
    Basin::BasinData basinData;
    MarkerData markerData;
    ObstacleData obstacleData;
    GlobalData globalData;
    SlopeRangeData slopeRangeData;
    BridgeData bridgeData;
    RailwayData railwayData;
    DitchData ditchData;
    CurbData curbData;
    GradientData gradientData;
    long selectionCount;  // elements selected when the current command started
    long editCount;       // objects the current command edits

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
    // The two shapefile imports: terrain data, GIS objects.
    void SHAPEMesh();
    void SHAPELoad();
    void ImportSOSI();
    void ImportASC();
    void ExportTXT();
    // The result step of an import that reads and asks in one: shows the
    // results dialog on the importer; true when the user cancelled it.
    bool DlgHandleExitResult(void* importer);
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
    // Does what Markers does.
    void SlopePercent();
    void Gravity();
    void Markers();
    void Cameras();
    void Settings();
    void ShowInfos();
    void SOSIObj();
    void SOSIImp();
};

extern Main gMain;

// ---- The project's coordinate offset (kept in the project's module data) ----
// The origin the text and grid imports subtract; point markers store it negated.
extern API_Coord gOffset;
