// The terrain: one host mesh tagged with the add-on's record of kind 4,
// whose outline is the terrain outline with the survey levels on its
// vertices, whose level lines are the break lines chained end to end and
// whose single-point level lines are the other survey points inside. The host
// triangulates it. TerrainCls builds it from the outline, edits the settings
// of existing terrains and turns a mesh of the user's into the terrain.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/ContourLineData.hpp"
#include "addon/1_vocabulary/records/TerrainData.hpp"
#include "addon/2_sites/terrain/ContourLine.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/geometry/VF_Segment3D.hpp"
#include "host/types/ApiElements.hpp"

#include <memory>
#include <vector>

// What the terrain asks of its contour-line object: the height range for its
// dialog, the depth-display choice, and the steps that make and update the
// contour object.
struct TerrainDepth {
    double zMin = 0;
    double zMax = 0;
    short gradiente = 0;
    bool hasContours = false;
    ContourLineData data{};
    // The contour fields the terrain dialog changed: an existing contour
    // object takes exactly these (the middle levels among them).
    ContourLineDataChg changes{};
    // Loads the terrain's contour objects and their settings.
    CodeErrs CheckDepth(API_Element& mesh);
    // After a new or edited terrain: a depth display asked for places the
    // contour object when there is none; existing ones take the choice.
    CodeErrs CreateDepthWithTe(API_Element& mesh);

private:
    std::unique_ptr<ContourLineCls> contour_;
};

class TerrainCls {
public:
    TerrainCls();
    ~TerrainCls();

    CodeErrs CreateFromOutline(API_Element& hatch);
    void Default();
    CodeErrs Edit(VF_List<API_Element>& meshes);
    void EditGetSettings(VF_List<API_Element>& meshes);
    bool EditUpdSettings(VF_List<API_Element>& meshes);
    CodeErrs AttachMesh(API_Element& mesh, bool undoable);
    bool UpdateObjects(VF_List<API_Element>& meshes, VF_List<bool>& changed);
    // The project update of the terrains: skirts deep enough, the objects
    // on them following, the contour objects refreshed.
    CodeErrs Update(VF_List<API_Element>& meshes);
    // Unlinks the elements from their terrain one after another.
    void Unlink(VF_List<API_Element>& elements);
    GSErrCode MoveBackObject(API_Guid* guid, double x, double y);
    GSErrCode MoveElement(API_Guid* guid, double dx, double dy);

    bool CosInsideOutline(bool& someVertexFree);
    // The break lines inside the outline, their ends matched to the inner
    // points or the outline's vertices (lines with an end on neither left
    // out), and which inner points they use.
    bool ConstrsInsideOutline();
    bool CreateObj(double& z, API_Element& mesh, API_ElementMemo& memo);
    void GetMinMaxZ(VF_List<API_Coord3D>& outline, double& zMin, double& zMax);
    bool DlgHandleExit(short mode, long& locator, TerrainDepth* depth);

    TerrainData record;
    unsigned char changes[19];
    VF_List<API_Coord3D> outlineCoords;
    // A break line by its ends: an index into innerPoints, or -1 less an
    // index into outlineCoords.
    struct SegmentEnds {
        std::int32_t start, end;
    };
    // The survey points inside the outline (plan position and level), the
    // break lines inside it and which inner points a break line uses:
    // working lists of one command, never zero-filled ahead of being written.
    std::vector<TerrainCommon::PointLevel> innerPoints;
    std::vector<SegmentEnds> segments;
    std::vector<bool> pointUsed;
    // The contours of outlineCoords, the outer one first (for each the index
    // after its closing point; none: one contour), and per outline point
    // whether its level is given already (points on an arc).
    std::vector<long> contourEnds;
    std::vector<bool> levelGiven;

private:
    void FillMesh(API_Element& mesh) const;
    API_Coord3D EndPoint(std::int32_t ref) const;
    // The survey points, read once per command (the dialog in between
    // changes none of them): all of them for the outline's vertices, and
    // those marked on the plan for the terrain. CosInsideOutline turns the
    // list into innerPoints: a later call reads the points again.
    const std::vector<TerrainCommon::PointLevel>& AllPoints();
    void ForgetPoints();
    std::vector<TerrainCommon::PointLevel> allPoints_;
    std::vector<bool> onPlan_;
    bool allPointsRead_ = false;
    double storyLevel_ = 0;
    std::int16_t story_ = 0;
};

namespace TerrainDetail {
// The outline's edges by horizontal bands: a point is tested only against the
// edges whose height range (widened by the tolerance) reaches its band, and
// by distance only against those whose box (widened by the test's reach)
// holds it; `boxes` false tests every edge of the band by distance. A coarse
// grid over the outline answers a point in a cell that no edge's box reaches
// at once: such a cell lies wholly inside or wholly outside.
class OutlineIndex {
public:
    // `ends`: the index after each contour's closing point; none: one contour.
    OutlineIndex(const VF_List<API_Coord3D>& poly, const std::vector<long>& ends);
    // 1 inside, 0 on an edge, -1 outside.
    int Where(double x, double y, bool boxes = true) const;

private:
    struct Edge {
        double x0, x1, y0, y1;
        long from;
    };
    static Edge MakeEdge(const API_Coord3D& a, const API_Coord3D& b, long from);
    std::size_t Band(double y) const;
    int Tested(double x, double y, bool boxes) const;
    // The grid cell of a coordinate, or -1 off the grid (a NaN too).
    long Column(double x) const;
    long Row(double y) const;
    void MakeGrid();
    const VF_List<API_Coord3D>& poly_;
    double y0_ = 0, y1_ = 0, step_ = 0;
    std::vector<Edge> edges_;
    std::vector<std::vector<std::uint32_t>> bands_;
    // Per cell, row by row: 1 inside, -1 outside, 0 reached by an edge's box.
    double gx0_ = 0, gy0_ = 0, gw_ = 0, gh_ = 0, perW_ = 0, perH_ = 0;
    long columns_ = 0, rows_ = 0;
    std::vector<signed char> cells_;
};

// The first entry of `points` within 5e-5 of (x, y) in x and in y, or -1:
// through a grid, with the same answer as a scan in list order. `P` is any
// record with plan coordinates x and y; the points stay the caller's.
template <class P>
class PointMatcher {
public:
    PointMatcher(const P* points, std::size_t count);
    long Find(double x, double y) const;
    long FindPlain(double x, double y) const;
    // Brings toward the cache what a later Find(x, y) reads: the bucket of
    // its cell (`stage` 0), then, once that is near, the bucket's entries
    // (1), then the point of the cell's first entry (2). Long runs of
    // lookups then do not each wait on memory. Changes no answer.
    void Prefetch(double x, double y, int stage) const;
    // The side of a block in cells, as a power of two (for tests).
    int BlockBits() const { return blockBits_; }

private:
    // A point's index and a tag of its cell: a lookup reads the points of
    // its own cell only.
    struct Entry {
        std::uint32_t index, tag;
    };
    // The entries' block: one of megabytes on large pages (see Terrain.cpp).
    struct EntriesFree {
        std::size_t count = 0;
        void operator()(Entry* entries) const noexcept;
    };
    static std::int64_t Cell(double v);
    static std::uint32_t Tag(std::int64_t cx, std::int64_t cy);
    std::size_t Bucket(std::int64_t cx, std::int64_t cy) const;
    // Counts the points per bucket into start_ for blocks of 2^bits cells a
    // side over `box` (x0, x1, y0, y1); answers the mean length of the
    // bucket a point's lookup reads.
    double Count(int bits, const double (&box)[4]);
    const P* points_;
    std::size_t count_;
    // The points by square blocks of cells, each block's points in one
    // bucket in list order; bucket b holds entries_[start_[b], start_[b + 1]).
    std::unique_ptr<Entry[], EntriesFree> entries_;
    std::vector<std::uint32_t> start_;
    int shift_ = 63;
    int blockBits_ = 0;
    // Blocks row by row over the points' box (columns_ > 0), else hashed.
    std::int64_t blockX0_ = 0, blockY0_ = 0, columns_ = 0, rows_ = 0;
};
}  // namespace TerrainDetail
