// Plain 3D bodies of the host's model: vertices and planar faces with holes.
// Every other part of the host sees bodies only in this form; the exact
// geometry behind triangulation and solid operations stays in MeshBody.cpp and
// SolidOps.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Model3D {

struct Point2 {
    double x = 0.0;
    double y = 0.0;
};

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A planar face: the first contour is its outline, the others are holes. Each
// contour lists vertex indices counter-clockwise seen from outside the body
// (holes therefore run the other way), without repeating the first. This is
// the form a face is built in; a body keeps its faces flat (FaceList).
struct Face {
    std::vector<std::vector<std::uint32_t>> contours;
};

using ContourView = std::span<const std::uint32_t>;
class FaceList;

// A face as the body holds it: `contours[i]` is a view of contour i.
class FaceView {
public:
    class Contours {
    public:
        Contours(const FaceList* list, std::uint32_t first, std::uint32_t last) : list_(list), first_(first), last_(last) {}
        std::size_t size() const { return last_ - first_; }
        bool empty() const { return last_ == first_; }
        ContourView operator[](std::size_t i) const;
        class iterator {
        public:
            using value_type = ContourView;
            using difference_type = std::ptrdiff_t;
            iterator(const Contours* c, std::size_t i) : c_(c), i_(i) {}
            ContourView operator*() const { return (*c_)[i_]; }
            iterator& operator++()
            {
                ++i_;
                return *this;
            }
            bool operator!=(const iterator& o) const { return i_ != o.i_; }
            bool operator==(const iterator& o) const { return i_ == o.i_; }

        private:
            const Contours* c_;
            std::size_t i_;
        };
        iterator begin() const { return {this, 0}; }
        iterator end() const { return {this, size()}; }

    private:
        const FaceList* list_;
        std::uint32_t first_, last_;
    };
    explicit FaceView(Contours c) : contours(c) {}
    Contours contours;
};

// The faces of a body in flat arrays: every contour's vertex indices one after
// the other, where each contour ends, where each face's contours end. A body
// that starts with triangles (a terrain's top) keeps no ends for them: the
// first `tris_` faces are single contours of three. A terrain of millions of
// triangles costs no allocation per face and no bookkeeping per triangle.
class FaceList {
public:
    std::size_t size() const { return tris_ + faceEnds_.size(); }
    bool empty() const { return size() == 0; }
    FaceView operator[](std::size_t f) const
    {
        const auto first = static_cast<std::uint32_t>(f == 0 ? 0 : FaceEnd(f - 1));
        return FaceView(FaceView::Contours(this, first, static_cast<std::uint32_t>(FaceEnd(f))));
    }
    FaceView back() const { return (*this)[size() - 1]; }
    // The corners of the leading run of triangles, three per triangle: read
    // by passes over a terrain's top without a view per face.
    std::span<const std::uint32_t> LeadingTriangles() const { return {indices_.data(), 3 * tris_}; }

    class iterator {
    public:
        using value_type = FaceView;
        using difference_type = std::ptrdiff_t;
        iterator(const FaceList* l, std::size_t i) : l_(l), i_(i) {}
        FaceView operator*() const { return (*l_)[i_]; }
        iterator& operator++()
        {
            ++i_;
            return *this;
        }
        bool operator!=(const iterator& o) const { return i_ != o.i_; }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        const FaceList* l_;
        std::size_t i_;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

    void push_back(const Face& face)
    {
        for (const auto& c : face.contours)
            AddContour(c);
        EndFace();
    }
    void push_back(FaceView face)
    {
        for (ContourView c : face.contours)
            AddContour(c);
        EndFace();
    }
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        const std::uint32_t corners[3] = {a, b, c};
        AddTriangles(corners);
    }
    // Many triangles at once: `corners` holds three vertex indices for each.
    void AddTriangles(std::span<const std::uint32_t> corners)
    {
        const std::size_t n = corners.size() / 3;
        indices_.insert(indices_.end(), corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(3 * n));
        if (contourEnds_.empty() && faceEnds_.empty()) {
            tris_ += n;  // still in the leading run of triangles
            return;
        }
        const auto contours = static_cast<std::uint32_t>(ContourCount());
        const auto base = static_cast<std::uint32_t>(indices_.size() - 3 * n);
        for (std::size_t i = 0; i < n; ++i) {
            contourEnds_.push_back(base + static_cast<std::uint32_t>(3 * (i + 1)));
            faceEnds_.push_back(contours + static_cast<std::uint32_t>(i + 1));
        }
    }
    // Building a face contour by contour: AddContour for each, then EndFace.
    void AddContour(ContourView c)
    {
        indices_.insert(indices_.end(), c.begin(), c.end());
        contourEnds_.push_back(static_cast<std::uint32_t>(indices_.size()));
    }
    void EndFace() { faceEnds_.push_back(static_cast<std::uint32_t>(ContourCount())); }
    void pop_back()
    {
        if (faceEnds_.empty()) {
            --tris_;
            indices_.resize(3 * tris_);
            return;
        }
        faceEnds_.pop_back();
        contourEnds_.resize(faceEnds_.empty() ? 0 : faceEnds_.back() - tris_);
        indices_.resize(contourEnds_.empty() ? 3 * tris_ : contourEnds_.back());
    }
    void clear()
    {
        indices_.clear();
        contourEnds_.clear();
        faceEnds_.clear();
        tris_ = 0;
    }
    // Triangles come first or not at all: ends are kept for the faces after
    // them only, so only the indices are worth reserving in full.
    void reserve(std::size_t faces, std::size_t indices);

private:
    friend class FaceView::Contours;
    std::size_t ContourCount() const { return tris_ + contourEnds_.size(); }
    // One past the last contour of face `f`, and one past the last index of contour `c`.
    std::size_t FaceEnd(std::size_t f) const { return f < tris_ ? f + 1 : faceEnds_[f - tris_]; }
    std::size_t ContourEnd(std::size_t c) const { return c < tris_ ? 3 * (c + 1) : contourEnds_[c - tris_]; }
    std::vector<std::uint32_t> indices_;
    std::vector<std::uint32_t> contourEnds_;  // of the contours after the leading triangles
    std::vector<std::uint32_t> faceEnds_;     // of the faces after the leading triangles
    std::size_t tris_ = 0;
};

inline ContourView FaceView::Contours::operator[](std::size_t i) const
{
    const std::size_t c = first_ + i;
    const std::size_t begin = c == 0 ? 0 : list_->ContourEnd(c - 1);
    return ContourView(list_->indices_.data() + begin, list_->ContourEnd(c) - begin);
}

struct Body {
    std::vector<Point3> vertices;
    FaceList faces;
    // A body whose faces are an upward surface, vertical sides and a downward
    // bottom (meshes, prisms): it is swept by moving its top or bottom.
    bool heightField = false;
    // Built by the host's own mesh builder from input it checked: closed,
    // outward-oriented and free of self-intersection, so the solid operations
    // skip their own check of it. Anything else is checked.
    bool trusted = false;
};

struct Box3 {
    double xMin = 0.0, yMin = 0.0, zMin = 0.0;
    double xMax = 0.0, yMax = 0.0, zMax = 0.0;
    bool empty = true;
    void Add(const Point3& p);
    void Add(const Box3& b);
};

Box3 BoundingBox(const Body& body);

// Newell normal of a contour (not normalised); counter-clockwise seen from
// above gives a positive z.
Point3 NewellNormal(const std::vector<Point3>& vertices, ContourView contour);

// A prism over a polygon with holes (outline first) between two heights. Hole
// contours may come in any orientation; they are oriented here.
Body BuildPrism(const std::vector<std::vector<Point2>>& contours, double zBottom, double zTop);

// Chord points of a circular arc from `a` to `b` with signed sweep `angle`
// (positive counter-clockwise), excluding both ends: at least three chords,
// each with a sagitta of at most `maxSagitta`.
std::vector<Point2> ArcChordPoints(Point2 a, Point2 b, double angle, double maxSagitta = 0.001);

// Checks the body's structure: indices in range, contours of at least three
// vertices, and every directed edge used once and its reverse once (closed and
// consistently oriented). Returns an empty text when it holds.
std::string CheckClosedBody(const Body& body);

}  // namespace Model3D
