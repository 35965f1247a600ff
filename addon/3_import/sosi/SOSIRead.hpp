// Reading SOSI files: the header and the index of primitives of each file, the
// object types found, the primitives of the chosen types turned into records
// with coordinates in metres, their thinning, extent and level filter, and the
// geometry of arcs, circles and Bezier chains.
//
// Everything works on rows already decoded to UTF-8 (SOSIText.hpp), held in
// memory, so nothing here reads past what a file holds.
#pragma once

#include "addon/3_import/sosi/SOSIText.hpp"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

struct SOSIPoint3 {
    double x = 0.0;  // east
    double y = 0.0;  // north
    double z = 0.0;  // height
};

using SOSICoords = std::vector<SOSIPoint3, SOSIAllocator<SOSIPoint3>>;

// Joined curves carry this point between their parts.
inline constexpr SOSIPoint3 kSOSISeparator{999.0, 999.0, 999.0};
bool IsSOSISeparator(const SOSIPoint3& p);

// Primitive type codes, by keyword suffix.
enum SOSIType : short {
    kSOSINone = -1,
    kSOSIPunkt = 0,
    kSOSISverm = 1,
    kSOSILinje = 2,
    kSOSIKurve = 3,
    kSOSIBue = 4,
    kSOSIBueP = 5,
    kSOSISirkel = 6,
    kSOSISirkelP = 7,
    kSOSIBezier = 8,
    kSOSITekst = 9,
    kSOSIFlate = 10
};

short SOSITypeOfKeyword(std::string_view keyword);

struct SOSIPrim {
    std::string keyword;  // ".KURVE"
    std::string number;   // "12" of ".KURVE 12:"
    short typeCode = kSOSINone;
    std::string objType;
    long firstRow = -1;
    long lastRow = -1;
    bool selected = false;
};

struct SOSIFileData {
    std::string name;
    SOSICharset charset = SOSICharset::Guessed;
    SOSIRows rows;
    double originX = 0.0, originY = 0.0;
    double minX = 0.0, minY = 0.0;
    double maxX = 0.0, maxY = 0.0;
    double unit = 1.0;
    double objectUnit = 1.0;
    int format = -1;  // 1 north-east, 3 north-east-height
    std::vector<SOSIPrim> prims;
};

using SOSIRefs = std::vector<std::string>;  // numbers as written; a leading "-" means reversed
using SOSICos = SOSICoords;  // one ring

struct SOSIData {
    std::string keyword;
    std::string number;
    short typeCode = kSOSINone;
    std::string objType;
    SOSICoords coords;
    std::vector<SOSICos> rings;  // surfaces only
    std::vector<std::string> texts;
    std::vector<SOSIRefs> refs;
    double radius = 0.0;
    long fileIndex = -1;

    bool IsClosed() const;
};

struct SOSIOType {
    std::string name;
    bool include = false;
    bool ownPen = false;
    short pen = 1;
    bool filterOn = false;
    double filterDistance = 0.001;
    bool asBreakLines = false;
    bool ownLineType = false;
    short lineType = 1;
    bool terrainType = false;
    long index = -1;
};

// An arc as one centre, radius, start angle and signed sweep (counter-clockwise
// positive): the element drawn and the points sampled come from this one form.
struct SOSIArc {
    double cx = 0.0, cy = 0.0, r = 0.0;
    double start = 0.0;  // angle of the first point, [0, 2π)
    double sweep = 0.0;  // 2π for a circle
    bool Valid() const { return r > 0.0 && sweep != 0.0; }
    // The first point, `parts` - 1 inner points and the last, with z 0.
    SOSICoords Points(long parts) const;
};

// Direction of a Bezier anchor: the control points before and after it.
struct SOSIBezierDir {
    double inX = 0.0, inY = 0.0;
    double outX = 0.0, outY = 0.0;
};

// The Nordic object types that make terrain (contours, shore lines, road edges ...).
bool SOSIIsTerrainType(std::string_view objType);

// Splits a row into words at blanks; runs of blanks are one separator, tabs are
// part of words.
std::vector<std::string_view> SOSIWords(std::string_view row);
// The same into `out`, whose room is reused from row to row.
void SOSIWords(std::string_view row, std::vector<std::string_view>& out);

// A word as a number: '.' or ',' as decimal mark, finite values only.
bool SOSINumber(std::string_view word, double& value);

class SOSIReader {
    SOSIMemory::Tenant tenant_;  // first: it goes after the lists below

public:
    // Settings of the import.
    int mode = -1;                // 0 terrain input, 1 library-part objects, 2 drawing
    bool heightsOnly = false;     // terrain: points without height are dropped
    double pointDistance = 0.0;   // filter distance of points and swarms
    double lineDistance = 0.1;    // filter distance of lines, curves, splines, rings
    short defaultPen = 1;
    short defaultLineType = 1;
    bool contourFilterOn = false;
    double levelStep = 0.0;
    double lowestLevel = 0.0, highestLevel = 0.0;

    // Results.
    std::vector<SOSIFileData> files;
    std::vector<SOSIOType> oTypes;  // all files' object types, sorted by name
    std::vector<SOSIData> data;
    std::vector<std::string> report;  // lines for the report window
    long examined = 0, stored = 0;
    long rejectedArcs = 0;            // arcs whose radius cannot reach their end points
    long constantCurves = 0;
    double box[4];         // min X, min Y, max X, max Y of everything read
    double contourBox[6];  // min X, Y, Z, max X, Y, Z of the constant-height curves

    SOSIReader();

    // Decodes and indexes one file, appending it to the file list; its object
    // types join the list (sorted again).
    void AddFile(const std::string& name, const std::uint8_t* bytes, std::size_t size);
    // The same read from a source block by block (DecodeSOSISource).
    void AddFile(const std::string& name, const SOSISource& source);
    void AddRows(const std::string& name, SOSIRows rows);

    SOSIOType* FindType(std::string_view name);
    void IncludeAll(bool include = true);

    // The coordinates of one primitive of a file as read, in metres with the
    // file's origin added; no filter applies.
    SOSICoords PrimCoords(std::size_t fileIndex, std::size_t primIndex);

    // Builds the data from the primitives of the included types of every file.
    void ImportData();
    void ComputeBox();
    void FilterKurve();

    // Filters on a list of coordinates; `d` is the distance.
    static bool FilterPolyline(SOSICoords& cos, double d);
    static bool FilterFlate(SOSICoords& ring, double d);
    static bool FilterSpline(SOSICoords& cos, double d);
    // Swarm: thinned among themselves, then against the stored points.
    void FilterPoints(SOSICoords& cos, double d) const;

    // Geometry of a record.
    static bool ArcFromBUE(const SOSIData& rec, SOSIArc& arc);
    static bool CircleOf(const SOSIData& rec, SOSIArc& arc);
    static void SplineFromBEZIER(const SOSIData& rec, SOSICoords& anchors,
                                 std::vector<SOSIBezierDir>& dirs);
    static SOSICoords SplineCosByNSubs(const SOSIData& rec, long parts);

private:
    struct PrimState {
        double height = 0.0;
        double radius = 0.0;
        std::vector<std::string> texts;
        std::vector<SOSIRefs> refs;
        std::vector<std::string> plainRefs;  // the open group at the end of a ..REF
    };
    void ExtractData(SOSIFileData& file);
    void GetPrim(SOSIPrim& prim, long fileIndex);
    void GetPrimData(const SOSIPrim& prim, SOSIFileData& file, SOSICoords& cos, PrimState& st);
    void ImportDataFLATE();
    void JoinCurves();
    void MergeCurvesIntoSurfaces();
    void ApplyInOffset();
    double TypeDistance(const std::string& objType) const;  // < 0 when none

    // A stored PUNKT lies closer than `d` in plan.
    bool NearPunkt(const SOSIPoint3& p, double d) const;
    void AddPunkt(const SOSIPoint3& p);
    // The stored PUNKT first coordinates, and for each distance they were
    // tested with a grid of cells of that size over them, made when first
    // asked for: the distances are few (the types' own and the import's).
    std::vector<SOSIPoint3> punkts_;
    struct PunktGrid {
        double cell = 0.0;
        std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells;
    };
    mutable std::vector<PunktGrid> punktGrids_;
    std::vector<std::pair<long, std::string>> plainRefs_;  // file, number
};
