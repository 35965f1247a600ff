// The DXF importer: the ENTITIES section of an ASCII drawing read into survey
// points and break lines. The user picks the layers to read and those whose
// lines become break lines; vertices that meet are merged, a break-line
// segment crossing one stored before it is left out, and each DXF layer
// becomes a host layer of its name.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/3_import/base/BaseFile.hpp"
#include "addon/3_import/base/CellIndex.hpp"
#include "addon/3_import/base/LargeVector.hpp"
#include "addon/3_import/dxf/DXFPairs.hpp"
#include "framework/core/VF_String.hpp"
#include "framework/geometry/VF_Segment2D.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <vector>

struct DXFFileLayer {
    VF_String name;
    std::string key;  // the name's bytes with ASCII letters in lower case
    bool import = false;
    bool breakLines = false;
    long hostLayer = 0;
};

// Millions of these are held at once: 32-bit numbers keep them small.
struct DXFFilePoint {
    double x = 0, y = 0, z = 0;
    std::int32_t layer = 0;
    std::int32_t group = 0;  // a vertex's group; a POINT's 0, or -1 once it lies on a vertex
};

struct DXFFileConstraint {
    double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
    std::int32_t layer = 0;
    std::int32_t group = 0;
};

// The layer and group of the entries of a list, held once for each run of
// entries alike: the vertices and segments of a polyline come one after
// another with the same two, so a list of millions keeps a few runs instead
// of eight bytes an entry.
class DXFFileRuns {
public:
    struct Run {
        std::uint32_t first = 0;  // its first entry
        std::int32_t layer = 0;
        std::int32_t group = 0;
    };
    void clear()
    {
        runs_.clear();
        Forget();
    }
    // The next entry of the list, number `at`, has this layer and group.
    void Note(std::size_t at, std::int32_t layer, std::int32_t group)
    {
        if (runs_.empty() || layer != lastLayer_ || group != lastGroup_)
            Start(at, layer, group);
    }
    // The run of entry `k` (one noted).
    const Run& Of(std::size_t k) const
    {
        if (k - from_ < until_ - from_)
            return runs_[hint_];
        return Find(k);
    }

private:
    const Run& Find(std::size_t k) const;
    void Start(std::size_t at, std::int32_t layer, std::int32_t group);
    void Forget() { hint_ = from_ = until_ = 0; }

    std::vector<Run> runs_;
    std::int32_t lastLayer_ = 0, lastGroup_ = 0;  // the last run's
    // The run last asked and its entries from_ .. until_ - 1: lists are
    // mostly read in order, so the next asked is mostly in it.
    mutable std::size_t hint_ = 0, from_ = 0, until_ = 0;
};

// The vertices stored: their coordinates, with the layer and group in runs.
// An entry reads as a point record.
class DXFFileVertices {
public:
    struct Co {
        double x = 0, y = 0, z = 0;
    };
    using Iterator = ImportMemory::IndexIterator<DXFFileVertices, DXFFilePoint>;

    std::size_t size() const { return co_.size(); }
    bool empty() const { return co_.empty(); }
    // Room for n vertices, its pages mapped from the end on another thread
    // (LargePages::FillFromEnd): a reader reserves what it is about to write.
    void reserve(std::size_t n)
    {
        co_.reserve(n);
        LargePages::FillFromEnd(co_.data(), n * sizeof(Co));
    }
    void clear()
    {
        co_.clear();
        runs_.clear();
    }
    void push_back(const DXFFilePoint& p)
    {
        runs_.Note(co_.size(), p.layer, p.group);
        co_.push_back({p.x, p.y, p.z});
    }
    DXFFilePoint operator[](std::size_t k) const
    {
        const Co& c = co_[k];
        const DXFFileRuns::Run& r = runs_.Of(k);
        return {c.x, c.y, c.z, r.layer, r.group};
    }
    // The coordinates alone, without a look at the runs.
    const Co& At(std::size_t k) const { return co_[k]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, co_.size()}; }

private:
    LargeVector<Co> co_;
    DXFFileRuns runs_;
};

// The segments stored. Both ends of a segment are stored vertices, so a
// segment keeps only their numbers (a seventh of the room of its record),
// its layer and group in runs; it is read as a record with the vertices'
// coordinates.
class DXFFileSegments {
public:
    struct Ends {
        std::uint32_t a = 0, b = 0;  // the vertices at its ends
    };
    using Iterator = ImportMemory::IndexIterator<DXFFileSegments, DXFFileConstraint>;

    explicit DXFFileSegments(const DXFFileVertices& vertices) : vertices_(&vertices) {}
    DXFFileSegments(const DXFFileSegments&) = delete;
    DXFFileSegments& operator=(const DXFFileSegments&) = delete;

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    DXFFileConstraint operator[](std::size_t k) const
    {
        const Ends& l = ends_[k];
        const DXFFileVertices::Co& a = vertices_->At(l.a);
        const DXFFileVertices::Co& b = vertices_->At(l.b);
        const DXFFileRuns::Run& r = runs_.Of(k);
        return {a.x, a.y, a.z, b.x, b.y, b.z, r.layer, r.group};
    }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, ends_.size()}; }

private:
    friend class DXFFileCls;
    const DXFFileVertices* vertices_;
    LargeVector<Ends> ends_;
    DXFFileRuns runs_;
};

class DXFFileCls : public BaseFileCls {
public:
    DXFFileCls();
    ~DXFFileCls() override;

    // The reading with its dialogs (layers, results). False on failure with
    // `code` set when the user is to be told (the reason is in the report).
    bool ReadFile(bool& cancelled, CodeErrs& code);
    bool CreatePointsConstraints();

    // --- host-free parts, also for tests and benchmarks ---
    // Parses the drawing and lists the layers of its supported entities.
    bool Parse(std::string_view bytes, std::string& error);
    // The same from a source of the file's blocks, `sizeHint` its length.
    bool Parse(const DXFFile::ByteSource& source, std::size_t sizeHint, std::string& error);
    // Stores the entities of the imported layers with the options held.
    // Overlapped, the segments that cross are left out on a thread of
    // their own, and `segments` and `segmentsRetained` are final only
    // after SettleSegments (the points and vertices are at once).
    void ReadEntities(bool overlapped = false);
    // Waits for the segments of an overlapped reading.
    void SettleSegments();
    // Empties what ReadEntities stored (the counts and the extent too).
    void ClearRead();

    // Stores of the format as specified: every vertex and segment compared
    // with all stored ones. Off (the default), hash grids give the same
    // result in time that grows with the data, not its square.
    bool plainStores = false;

    std::int16_t breakPen;
    std::int32_t breakLineType;
    std::int32_t breakLayer;
    double vertexDistance;
    long segmentsRead;
    long segmentsRetained;
    double scale;
    bool metric;
    std::vector<DXFFileLayer> layers;
    LargeVector<DXFFilePoint> points;
    DXFFileVertices vertices;
    DXFFileSegments segments{vertices};
    bool grouping;
    long groupCounter;

    // The final group of a vertex or segment group number.
    long GroupOf(long group) const;

private:
    struct Index;
    using V3 = std::array<double, 3>;

    bool LayersCreate(std::string& error);
    // The layers of the drawing read.
    bool ListLayers(std::string& error);
    void ReadPoint(const V3& p, std::int32_t layer);
    void ReadLine(const V3& a, const V3& b, std::int32_t layer);
    void Read3DFace(const std::vector<V3>& corners, std::int32_t layer);
    void StoreVtxs(std::vector<V3>& vtxs, std::int32_t layer, bool closed, bool breakLines);
    // Thins the list: the shortest segment below the vertex distance loses a
    // vertex until none is left; true when the list is degenerate.
    bool FilterPolyline(std::vector<V3>& vtxs, bool closed);
    // Stores a vertex or merges it with a stored one (whose coordinates it
    // then takes); answers the stored vertex's number.
    std::uint32_t StoreConstraintCo(DXFFilePoint& v);
    // A break-line segment between two stored vertices.
    void StoreConstraint(std::uint32_t a, std::uint32_t b, std::int32_t layer, std::int32_t group);
    // Leaves out each stored segment that crosses one kept before it,
    // compared in cells of `cell` whose `window` is held in a plain array.
    void KeepUncrossedSegments(double cell, const CellWindow& window);
    // Whether segments a and b (a stored first) cross, both as the host
    // will have them: moved by the origin.
    bool Crosses(const VF_Segment2D& a, const VF_Segment2D& b) const;
    void CutPointsOfConstraints();
    std::int32_t NewGroup();
    void Join(long from, long to);

    DXFFile::Drawing drawing_;
    std::vector<std::int32_t> layerOfName_;  // a layer name's number in `layers`
    std::vector<V3> entityPoints_;           // the entity being stored, in metres
    std::vector<std::uint32_t> ids_;         // the vertex numbers of the polyline being stored
    std::vector<long> groupParent_;
    Index* index_ = nullptr;
    // The origin the segments kept were compared at; their lines are known
    // not to cross when made at the same one.
    API_Coord comparedAt_ = {0.0, 0.0};
    // The crossing filter of an overlapped reading while it runs, and the
    // segments stored before it (the count the progress is set up for).
    std::future<void> uncrossed_;
    std::size_t segmentsStored_ = 0;
};
