// A shapefile turned into terrain input: every coordinate a survey point and,
// on request, the stretches between consecutive coordinates of each part and
// ring break lines, made in one undoable step.
#pragma once

#include "addon/1_vocabulary/records/PointData.hpp"
#include "addon/3_import/shape/ShapeRead.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiParams.hpp"

#include <cstdint>
#include <string>
#include <vector>

// The lowest height of the survey points the last shapefile import made;
// unset: 1.79769313486231e308.
extern double gShapeH;

struct SHPCoord3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

// One part of a line or one ring of a polygon.
struct SHPPolyData {
    std::vector<SHPCoord3> coords;
    short mark = 0;  // 3: a coordinate lies outside the clip window
};

// One shape: its parts or rings, or its position for a point.
// Laid out in 64 bytes: an import of a million points lists a million shapes,
// each written once into fresh memory.
struct SHPEntityData {
    std::vector<SHPPolyData> rings;
    SHPCoord3 position;
    std::int64_t row = -1;  // its row in the table: the record number less one
    std::int32_t type = 0;  // the record's shape type
    short pointMark = 0;
    short state = 0;  // 1: every ring degenerate, nothing is made
};
static_assert(sizeof(SHPEntityData) == sizeof(std::vector<SHPPolyData>) + sizeof(SHPCoord3) + 16, "no padding");

struct SHPLoadData {
    // The GIS parts of the loaded libraries, sorted by name.
    std::vector<std::string> objectNames;
    // Entry 0 asks for the field association; then the GIS parts whose
    // parameters take every table field.
    std::vector<std::string> fittingObjects;
    // The table's fields as the dialogs show and order them (each keeps its
    // column in the file).
    std::vector<DBFFieldData>* fields = nullptr;
    // Index into the fitting objects after the options dialog; into the
    // object names after the association dialog.
    long chosenObject = 0;
    // 1 a new part, 2 an existing part by descriptions, 3 explicit associations.
    long associationMode = 1;
    long shapeCount = 0;
    long validCount = 0;
    long selfIntersectCount = 0;
    double extent[4] = {0, 0, 0, 0};
    bool clip = false;
    double clipWindow[4] = {0, 0, 0, 0};  // file coordinates
    double filterDistance = 0.0;
    bool heightsFromTable = false;
    long heightField = -1;
    bool breakLines = false;
    bool thinPoints = false;
    double origin[2] = {0, 0};
};

// One survey coordinate: where it comes from, and whether a clipped-away
// stretch lies before it (no break line joins across one).
struct SHPMeshCoord {
    double x = 0.0, y = 0.0, z = 0.0;
    std::int64_t shape = 0;
    std::int32_t ring = -1;  // -1 for a point shape
    bool clippedBefore = false;
};

struct SHPConstraintData {
    std::int64_t first = 0, second = 0;
    bool valid = true;
};

class ShapeCls {
public:
    // Reads the main file and, when given, its table.
    SHPReadResult ReadBytes(const std::uint8_t* shp, std::size_t shpSize, const std::uint8_t* dbf = nullptr,
                            std::size_t dbfSize = 0);

    void DataToGISStructure(bool withPoints);
    // Rings of almost no area are dropped (a polygon without any ring left is
    // not imported) and counted; rings that cross themselves are counted.
    void CheckPolys();
    void ComputeExtent();
    // Every coordinate of a shape takes the number in its row's height cell.
    void HeightsFromDBF();
    void FilterPolys();
    void FilterPoints();

    // The steps of the creation, apart for tests.
    void ExtractPoints();
    void ApplyZFilter();
    void MoveCutCoords();
    void ExtractConstraints();

    // Creates the survey points and break lines in one undoable step; false
    // when an element could not be made (counted, reported). With
    // `releaseShapes` the shapes are given back once their coordinates are
    // taken.
    bool CreatePointsConstraints(bool releaseShapes = false);

    GISCls gis;
    DBFTable dbf;
    bool hasTable = false;
    // The lists of a survey's millions take large pages (LargeVector.hpp).
    LargeVector<SHPEntityData> shapes;
    SHPLoadData settings;
    long degenerateRings = 0;
    LargeVector<SHPMeshCoord> coords;
    LargeVector<SHPConstraintData> segments;
    PointData pointData;
    std::int16_t breakPen = 0;
    std::int32_t breakLineType = 0;
    std::int32_t breakLayer = 0;
    long createdPoints = 0, createdLines = 0, failed = 0;

    // --- the import as GIS objects ---
    // The command: the file, the options, the part, its settings, the objects.
    void SHAPELoad();
    // The fitting objects of the settings from the object names.
    void GetGISObjectWithFields();
    // Makes a new GIS part from the prototype (its library index) with one
    // parameter per included field; `name` gets the part's name. False when
    // cancelled or not made.
    bool NewObject(std::string& name, long prototypeIndex);
    // One object per usable line part and polygon ring with the part of
    // `libIndex`; `dialogParams` are the values the user set for it.
    void CreateData(long libIndex, API_AddParType** dialogParams);
    bool CreateElems(const SHPPolyData& ring, long libIndex, API_AddParType** dialogParams, std::size_t shape,
                     bool closed);
    // The part's own parameters from the shape's row.
    void StoreDataFromDBFFile(API_AddParType** params, long paramCount, std::size_t shape);
    // Undoes the origin offset and marks what lies outside the clip window.
    void CompensatingPolys();
    // The decoded text of a cell.
    VF_String CellText(std::int64_t row, std::size_t column) const;

    std::vector<DBFFieldData> tableFields;
    VF_String::Encoding textEncoding = VF_String::EncPlatform;
    long createdObjects = 0, failedObjects = 0;
    API_AddParType** partParams = nullptr;  // while the objects are made
};

// The encoding of a table's texts from its code-page file (when there is one)
// and its language byte: UTF-8, Windows-1252 or ISO-8859-1 where either names
// one, else the platform's.
VF_String::Encoding DBFTextEncoding(std::string_view cpg, std::uint8_t languageId);

// A ring's regularity as the host sees it: `wrong` is 0 when the host's
// regularisation gives back the ring itself, 1 otherwise. False when the ring
// cannot be handed to the host.
bool RegularizeRing(const SHPPolyData& ring, short& wrong);

// The shapefile import command of the palette: the choice, then the import
// as terrain data or as objects.
void ShapeImportCommand();
// The import as GIS objects.
void ShapeLoadCommand();
enum class ShapeFiles { Read, Cancelled, Failed };
// Asks for the shapefile and reads it with its table (and the table's code
// page); a failure has been reported.
ShapeFiles ReadShapeFiles(ShapeCls& s);
// The import as terrain data: the file, its table, the options dialog, the
// creation.
void ShapeMeshCommand();
