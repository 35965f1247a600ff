// The SOSI importer in the project: the chosen files read through the host's
// file services into the reader, one layer per imported object type, and the
// records made into elements in one undoable step: as terrain input (survey
// points and break lines, the rest drawn) or as a 2D drawing into the current
// window (plan or worksheet).
#pragma once

#include "addon/3_import/base/BaseFile.hpp"
#include "addon/3_import/sosi/SOSIRead.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/ApiParams.hpp"

#include <string>
#include <vector>

struct SOSILayer {
    std::string name;
    int index = 1;
};

// The display values every SOSI object of an import takes, kept from one
// import to the next while the add-on runs.
struct SOSIObjDefaults {
    std::string stile = "POLYLINE", dato, objectType;
    bool show2D = true;
    short contPen = 4, fillPen = 4, backPen = 19, fillType = 65;
    std::string detLevel3D = "Wireframe 3D model", topSurfaceStyle = "All Ridges Sharp";
    short pen3D = 1, topMaterial = 18, sideMaterial = 18, bottomMaterial = 18;
    bool shadow = false, oneMaterial = false;

    void Reset() { *this = SOSIObjDefaults(); }
};

// Kept while the add-on runs: the object-type choices of earlier imports
// (sorted by name), the object display values and the arc segmentation.
extern std::vector<SOSIOType> gSOSIOTypes;
extern SOSIObjDefaults gSOSIObjDefaults;
extern long gNArcDiv;   // parts of an arc whose radius is above gRlim
extern double gRlim;
extern long gNArcDivR;  // parts of a smaller arc
// The add-on's start and end: forget all of them.
void SOSIResetKeptSettings();

// The reader's texts (UTF-8) as the framework's strings, and back.
VF_String SOSIString(const std::string& utf8);
std::string SOSIUtf8(const VF_String& text);

// One node of a SOSI object: plan X, Y, height and its status (-1 ends a contour).
struct SOSINode {
    double x = 0.0, y = 0.0, z = 0.0;
    double status = 0.0;
};

class SOSIFileCls : public BaseFileCls {
public:
    SOSIFileCls();
    ~SOSIFileCls() override;
    void Reset() override;

    // --- the import's steps ---
    // The file dialog: several files in drawing mode, else one. Always true;
    // `cancelled` tells whether the user chose nothing.
    bool AskForFile(bool& cancelled);
    // Reads the chosen files (not again when coming back from the results
    // dialog), then the object-type dialog of the import mode. False when a
    // file cannot be read (reported) or the dialog is cancelled (`cancelled`).
    bool ReadFile(bool& cancelled);
    // Converts the included types and measures them: counts, extent, clip
    // window = extent, the worksheets with a locator.
    void Prepare();
    // Empties what Prepare made, for another pass through the type dialog.
    void EmptyImported();
    // The arc segmentation dialog when the data hold arcs, circles or splines.
    bool CheckForArcs();
    // The host's object settings on the SOSI object part; false on Cancel or
    // failure (reported).
    bool AskForObject();

    // Kept choices of object types: applied to a list when a type dialog
    // opens, and stored from the importer's list when one is confirmed.
    static void GlobalsToLocal(std::vector<SOSIOType>& types);
    void LocalToGlobals() const;

    // The nodes of one object from its coordinates (separators end contours):
    // closed, cleaned of doubled nodes and snapped as the object expects.
    static std::vector<SOSINode> ObjectNodes(const SOSICoords& coords, API_Coord offset);

    // Reads and indexes the files in order; false with the reason (the file's
    // name and the fault) when one cannot be read.
    bool ReadFiles(const std::vector<VF_Location>& locations, std::string& error);

    // One layer per included object type, found by name or made.
    void CreateLayers();
    // Makes every record in one undoable step; `created` tells whether any
    // element was made. False when a record could not be made: the records
    // that failed are counted in `failedPrims` and reported. With `consume`
    // each record is emptied once it has been made, for a caller that makes
    // them only once: a large file's points then go as their elements come
    // rather than staying beside all of them.
    bool CreateData(bool& created, bool consume = false);

    // --- worksheets and the coordinate locator ---
    // Finds the worksheet of that reference ID (renaming it when its name
    // differs) or makes it, and makes it current; `existed` tells which.
    bool CreateWorkSheet(bool& existed, const std::string& ref, const std::string& name);
    // The worksheets that hold a locator (none in drawing mode).
    void FillWorksheets();
    // The origin the locator of a listed worksheet gives: its world
    // coordinates less its plan position; (0, 0) without one.
    API_Coord GetWSObjOffset(std::size_t index);
    // 1 when a worksheet has both, 0 when none has, -1 when they cannot be listed.
    static int WorksheetExist(const std::string& ref, const std::string& name);
    // SOSI-09 -> SOSI-10, A99 -> A100, WS -> WS-01, 007 -> 008.
    static std::string WorksheetNewRefID(const std::string& ref);

    SOSIReader reader;
    long locatorIndex;  // library index of "SOSI_COORDINATE_LOCATOR", -1 unknown
    long objectIndex;   // library index of "SOSI OBJECT", -1 unknown
    std::vector<API_WindowInfo> worksheets;
    std::vector<std::string> worksheetTitles;  // "reference - name" of each, UTF-8
    short importMode;   // 0 terrain input, 1 library-part objects, 2 drawing
    std::vector<VF_Location> locations;
    bool filesRead;
    bool allTypes;             // terrain mode: every type listed and kept, not only terrain types
    bool newWorksheet;         // drawing goes into the worksheet named in the settings
    bool keepWorksheetContent; // an existing worksheet keeps what it holds
    bool groupElements;
    std::int16_t breakPen;
    std::int32_t breakLineType;
    std::int32_t breakLayer;
    std::int16_t defaultPen;
    std::int32_t defaultLineType;
    std::vector<SOSILayer> layers;
    long failedPrims;
    long createdElements;

private:
    // Creates the element (the host takes its memo over) and counts it; a memo
    // that could not be filled is thrown away instead.
    bool Made(API_Element& e, API_ElementMemo* memo, bool filled = true);
    // Counts an element the terrain maker made and keeps it with the curve's.
    bool Kept(bool made, const API_Guid& guid);
    bool InitData();
    bool CreatePrim(const SOSIData& rec);
    bool InsideClip(const SOSICoords& pts) const;
    // How many of a surface's rings, from the first, lie inside the clip
    // window: a surface is taken up to its first ring that leaves it.
    std::size_t RingsInside(const std::vector<SOSICos>& rings) const;
    bool Hotspot(const SOSIPoint3& p);
    bool SurveyPoint(const SOSIPoint3& p);
    bool BreakLine(const SOSIPoint3& a, const SOSIPoint3& b);
    bool Line(const SOSIPoint3& a, const SOSIPoint3& b);
    bool Polyline(const SOSICoords& pts);
    bool Arc(const SOSIArc& arc, bool circle);
    bool Spline(const SOSIData& rec);
    bool Text(const SOSIData& rec);
    bool Hatch(const std::vector<SOSICos>& rings);
    bool Object(const SOSICoords& coords, const std::string& objType);
    bool ObjectOfRecord(const SOSIData& rec);
    bool ArcObject(const SOSIData& rec, const SOSIArc& arc);
    bool PrepareObjectTemplate();

    int layer_ = 1;
    std::int16_t pen_ = 1;
    std::int32_t lineType_ = 1;
    bool asBreakLines_ = false;
    API_Element hotspot_{}, line_{}, arc_{}, circle_{}, text_{}, polyline_{}, spline_{}, hatch_{};
    API_Element object_{};
    API_AddParType** objectParams_ = nullptr;  // the part's parameters as the settings step left them
    ImportElementMaker maker_;
    std::vector<API_Guid> made_;  // the elements of the current curve
};
