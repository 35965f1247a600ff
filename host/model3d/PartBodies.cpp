// Placed parts' bodies: the 3D sink a stand-in draws into, and the check and
// union of what it drew.
#include "host/model3d/PartBodies.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#include "host/library/BodySection.hpp"
#include "host/library/ParamRecords.hpp"
#include "host/library/Script.hpp"
#include "host/model3d/SolidOps.hpp"

namespace Model3D {

namespace {

// A stand-in draws into the host's memory from parameters that came from a
// project file: one part's body stops at a million vertices (24 MB as
// doubles, and the exact meshes of the solid operations take about ten times
// that), its faces at eight million corners.
constexpr std::size_t kMaxVertices = 1'000'000;
constexpr std::size_t kMaxCorners = 8'000'000;
// A part may show another part, which may show another ...; a part that
// shows itself would never end.
constexpr int kMaxPartDepth = 8;
// Transformations a drawing may stack up (a loop that pushes without popping).
constexpr std::size_t kMaxStack = 10'000;

ScriptBodySource& Source()
{
    static ScriptBodySource s = nullptr;
    return s;
}

// x' = m[r][0] x + m[r][1] y + m[r][2] z + m[r][3], row r.
struct Affine {
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    Point3 Apply(double x, double y, double z) const
    {
        return {m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3], m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3],
                m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3]};
    }
    // This transformation after `inner`: (this * inner)(p) = this(inner(p)).
    Affine Then(const Affine& inner) const
    {
        Affine r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) {
                double v = j == 3 ? m[i][3] : 0.0;
                for (int k = 0; k < 3; ++k)
                    v += m[i][k] * inner.m[k][j];
                r.m[i][j] = v;
            }
        return r;
    }
    double Determinant() const
    {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    }
    // z comes only from z and x, y not from z: prisms stay upright.
    bool KeepsVertical() const { return m[0][2] == 0 && m[1][2] == 0 && m[2][0] == 0 && m[2][1] == 0; }
    bool Finite() const
    {
        for (const auto& row : m)
            for (double v : row)
                if (!std::isfinite(v))
                    return false;
        return true;
    }
};

Affine PlacementOf(const Placement& at)
{
    const double c = std::cos(at.angle), s = std::sin(at.angle), mx = at.mirrored ? -1.0 : 1.0;
    Affine a;
    a.m[0][0] = c * mx, a.m[0][1] = -s, a.m[0][3] = at.x;
    a.m[1][0] = s * mx, a.m[1][1] = c, a.m[1][3] = at.y;
    a.m[2][3] = at.z;
    return a;
}

// One solid the drawing emitted, in absolute coordinates.
struct Piece {
    Body body;
};

std::string Quoted(const GS::UniString& name) { return "'" + std::string(name.ToCStr(GS::CC_UTF8)) + "'"; }

std::string PartLabel(const HostLibrary::Part& part) { return "library part " + Quoted(part.name); }

class Collector;

// Draws `part` into the sink: its stand-in, else the script-body source.
void DrawPart(const HostLibrary::Part& part, API_AddParType** params, double a, double b, Collector& sink);

class Collector : public HostStandIn::Sink3D {
public:
    explicit Collector(const Affine& placement) { stack_.push_back(placement); }

    void Prism(const HostStandIn::Contours& contours, double bottom, double top) override
    {
        if (Failed())
            return;
        if (!std::isfinite(bottom) || !std::isfinite(top) || bottom == top)
            return Fail("a prism without a finite height");
        if (bottom > top)
            std::swap(bottom, top);
        if (contours.empty())
            return Fail("a prism without an outline");
        std::vector<std::vector<Point2>> local;
        std::size_t n = 0;
        for (const auto& c : contours) {
            if (c.size() < 3)
                return Fail("a prism contour of fewer than three vertices");
            std::vector<Point2> pts;
            pts.reserve(c.size());
            for (const API_Coord& p : c) {
                if (!std::isfinite(p.x) || !std::isfinite(p.y))
                    return Fail("a prism vertex that is not a finite number");
                pts.push_back({p.x, p.y});
            }
            n += pts.size();
            local.push_back(std::move(pts));
        }
        if (!Room(2 * n, 8 * n))
            return;
        Model3D::Body body = BuildPrism(local, bottom, top);
        const Affine& m = stack_.back();
        Place(body, m);
        body.heightField = m.KeepsVertical();
        pieces_.push_back({std::move(body)});
    }

    void Body(const std::vector<API_Coord3D>& vertices, const std::vector<std::vector<std::int32_t>>& faces) override
    {
        if (Failed())
            return;
        std::size_t corners = 0;
        for (const auto& f : faces)
            corners += f.size();
        if (!Room(vertices.size(), corners))
            return;
        Model3D::Body body;
        body.vertices.reserve(vertices.size());
        for (const API_Coord3D& v : vertices) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                return Fail("a body vertex that is not a finite number");
            body.vertices.push_back({v.x, v.y, v.z});
        }
        if (faces.empty())
            return Fail("a body without faces");
        std::vector<std::uint32_t> contour;
        for (const auto& f : faces) {
            if (f.size() < 3)
                return Fail("a body face of fewer than three vertices");
            contour.clear();
            for (std::int32_t i : f) {
                if (i < 0 || static_cast<std::size_t>(i) >= vertices.size())
                    return Fail("a body face naming a vertex it does not have");
                contour.push_back(static_cast<std::uint32_t>(i));
            }
            body.faces.AddContour(contour);
            body.faces.EndFace();
        }
        Place(body, stack_.back());
        pieces_.push_back({std::move(body)});
    }

    void PushTranslation(double dx, double dy, double dz) override
    {
        Affine t;
        t.m[0][3] = dx, t.m[1][3] = dy, t.m[2][3] = dz;
        Push(t);
    }

    void PushScale(double sx, double sy, double sz) override
    {
        if (!Failed() && (sx == 0 || sy == 0 || sz == 0))
            return Fail("a scale of zero, which flattens the body");
        Affine t;
        t.m[0][0] = sx, t.m[1][1] = sy, t.m[2][2] = sz;
        Push(t);
    }

    void PushRotation(double ax, double ay, double az, double angle) override
    {
        const double len = std::sqrt(ax * ax + ay * ay + az * az);
        if (!Failed() && !(len > 0 && std::isfinite(len)))
            return Fail("a rotation about no axis");
        ax /= len, ay /= len, az /= len;
        const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
        Affine t;  // Rodrigues' rotation about the unit axis
        t.m[0][0] = c + ax * ax * k, t.m[0][1] = ax * ay * k - az * s, t.m[0][2] = ax * az * k + ay * s;
        t.m[1][0] = ay * ax * k + az * s, t.m[1][1] = c + ay * ay * k, t.m[1][2] = ay * az * k - ax * s;
        t.m[2][0] = az * ax * k - ay * s, t.m[2][1] = az * ay * k + ax * s, t.m[2][2] = c + az * az * k;
        Push(t);
    }

    void Pop(std::int32_t count) override
    {
        if (Failed())
            return;
        if (count < 0 || static_cast<std::size_t>(count) > stack_.size() - base_)
            return Fail("pops transformations it did not push");
        stack_.resize(stack_.size() - static_cast<std::size_t>(count));
    }

    void PartBody(const GS::UniString& partName, API_AddParType** params) override
    {
        if (Failed())
            return;
        const HostLibrary::Part* part = HostLibrary::FindByName(partName, HostLibrary::kTypeObject);
        if (part == nullptr || part->missing)
            return Fail("asks for the body of " + Quoted(partName) + ", which is not a loaded library part");
        if (depth_ >= kMaxPartDepth)
            return Fail("shows parts nested deeper than " + std::to_string(kMaxPartDepth) + " (a part showing itself?)");
        // The part drawn draws in the frame the caller set up; what it
        // pushes it may pop, and what it leaves is dropped.
        const std::size_t base = base_, size = stack_.size();
        base_ = size;
        ++depth_;
        DrawPart(*part, params, NAN, NAN, *this);
        --depth_;
        base_ = base;
        if (stack_.size() > size)
            stack_.resize(size);
    }

    void Fail(const std::string& why)
    {
        if (problem_.empty())
            problem_ = why;
    }
    bool Failed() const { return !problem_.empty(); }
    const std::string& Problem() const { return problem_; }
    std::vector<Piece>& Pieces() { return pieces_; }

private:
    void Push(const Affine& t)
    {
        if (Failed())
            return;
        if (stack_.size() >= kMaxStack)
            return Fail("stacks more than " + std::to_string(kMaxStack) + " transformations");
        const Affine m = stack_.back().Then(t);
        if (!m.Finite())
            return Fail("a transformation that is not finite");
        stack_.push_back(m);
    }

    bool Room(std::size_t vertices, std::size_t corners)
    {
        vertices_ += vertices;
        corners_ += corners;
        if (vertices_ > kMaxVertices || corners_ > kMaxCorners) {
            Fail("draws more than " + std::to_string(kMaxVertices) + " vertices or " + std::to_string(kMaxCorners) +
                 " face corners");
            return false;
        }
        return true;
    }

    // Moves the body into place; a transformation that mirrors turns every
    // face round, so that faces keep running counter-clockwise from outside.
    static void Place(Model3D::Body& body, const Affine& m)
    {
        for (Point3& p : body.vertices)
            p = m.Apply(p.x, p.y, p.z);
        if (m.Determinant() >= 0)
            return;
        FaceList turned;
        std::vector<std::uint32_t> c;
        for (FaceView f : body.faces) {
            for (ContourView contour : f.contours) {
                c.assign(contour.begin(), contour.end());
                std::reverse(c.begin() + 1, c.end());
                turned.AddContour(c);
            }
            turned.EndFace();
        }
        body.faces = std::move(turned);
    }

    std::vector<Affine> stack_;
    std::size_t base_ = 1;  // the transformations below this one are not the drawing's to pop
    int depth_ = 0;
    std::vector<Piece> pieces_;
    std::size_t vertices_ = 0, corners_ = 0;
    std::string problem_;
};

// The bodies of a part's 3D script, as far as the host reads scripts (the
// subset a part saved from the 3D view keeps to): each body goes to the sink
// on its own, so bodies that meet are united rather than refused as one
// self-intersecting solid. The sink takes faces without holes only.
bool ScriptSubsetBody(const HostLibrary::Part& part, const HostStandIn::Context& context, HostStandIn::Sink3D& sink,
                      std::string& error)
{
    std::vector<HostLibrary::ScriptBody> bodies;
    if (!HostLibrary::ScriptBody3D(part.Data(), context, bodies, error))
        return false;
    for (const HostLibrary::ScriptBody& body : bodies) {
        std::vector<std::vector<std::int32_t>> faces;
        faces.reserve(body.FaceCount());
        std::uint32_t contour = 0;
        for (const std::uint32_t faceEnd : body.faceEnds) {
            if (faceEnd != contour + 1 || contour >= body.contourEnds.size()) {
                error = "a face of its body has a hole";
                return false;
            }
            const std::uint32_t begin = contour == 0 ? 0 : body.contourEnds[contour - 1];
            const std::uint32_t end = body.contourEnds[contour];
            if (begin > end || end > body.indices.size()) {
                error = "a face of its body lies outside its index list";
                return false;
            }
            faces.emplace_back(body.indices.begin() + begin, body.indices.begin() + end);
            contour = faceEnd;
        }
        sink.Body(body.vertices, faces);
    }
    return true;
}

void DrawPart(const HostLibrary::Part& part, API_AddParType** params, double a, double b, Collector& sink)
{
    API_AddParType** defaults = nullptr;
    if (params == nullptr) {
        std::vector<HostLibrary::ParamDef> defs;
        double da = 0, db = 0;
        HostLibrary::DefaultParams(part, defs, da, db);
        if (HostLibrary::ParamsToHandle(defs, &defaults) != NoError)
            return sink.Fail(PartLabel(part) + ": its parameters cannot be read");
        params = defaults;
    }
    // Sizes not given come from the parameters A and B.
    const HostStandIn::Context probe(params, 0, 0, 0, part.index);
    if (std::isnan(a))
        a = probe.Number("A");
    if (std::isnan(b))
        b = probe.Number("B");
    const HostStandIn::Context context(params, a, b, probe.Number("ZZYZX"), part.index);
    try {
        const HostStandIn::Entry* standIn = HostStandIn::Find(part.name);
        if (standIn != nullptr) {
            if (standIn->draw3D != nullptr)
                standIn->draw3D(context, sink);
        } else if (Source() != nullptr) {
            std::string error;
            if (!Source()(part, context, sink, error))
                sink.Fail(PartLabel(part) + " has no stand-in and its scripts give no body: " + error);
        } else {
            std::string error;
            if (!ScriptSubsetBody(part, context, sink, error))
                sink.Fail(PartLabel(part) + " has no stand-in and no script the host reads (" + error + ")");
        }
    } catch (const std::exception& e) {
        sink.Fail(PartLabel(part) + ": its stand-in failed: " + e.what());
    } catch (...) {
        sink.Fail(PartLabel(part) + ": its stand-in failed");
    }
    HostParams::Dispose(&defaults);
}

}  // namespace

void SetScriptBodySource(ScriptBodySource source) { Source() = source; }
ScriptBodySource GetScriptBodySource() { return Source(); }

PartBodyResult PlacedPartBody(std::int32_t libIndex, API_AddParType** params, double a, double b,
                              const Placement& at)
{
    PartBodyResult r;
    const HostLibrary::Part* part = HostLibrary::Get(libIndex);
    if (part == nullptr || part->missing || part->type != HostLibrary::kTypeObject) {
        r.problem = "library index " + std::to_string(libIndex) + " names no loaded library part";
        return r;
    }
    Collector sink(PlacementOf(at));
    DrawPart(*part, params, a, b, sink);
    if (sink.Failed()) {
        r.problem = sink.Problem();
        // A failure inside a part it shows is still this part's failure.
        if (r.problem.rfind("library part ", 0) != 0)
            r.problem = PartLabel(*part) + ": " + r.problem;
        return r;
    }
    std::vector<Piece>& pieces = sink.Pieces();
    if (pieces.empty())
        return r;  // a part drawn without a body (a 2D-only part)
    std::vector<Body> solids;
    solids.reserve(pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        Body& body = pieces[k].body;
        const bool heightField = body.heightField;
        if (std::string why = ValidateSolid(body); !why.empty()) {
            r.problem = PartLabel(*part) + ": solid " + std::to_string(k + 1) + " it draws is not valid: " + why;
            return r;
        }
        body.heightField = heightField && body.heightField;
        solids.push_back(std::move(body));
    }
    if (std::string why = CombineSolids(solids, r.body); !why.empty()) {
        r.problem = PartLabel(*part) + ": " + why;
        return r;
    }
    r.hasBody = true;
    return r;
}

std::string PartSourcesKey()
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%llu/%llu/%p", static_cast<unsigned long long>(HostStandIn::Version()),
                  static_cast<unsigned long long>(HostLibrary::Generation()), reinterpret_cast<void*>(Source()));
    return buf;
}

}  // namespace Model3D
