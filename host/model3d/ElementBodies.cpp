// Element bodies over the project database, with the solid links applied.
#include "host/model3d/ElementBodies.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <span>
#include <unordered_map>

#include "host/gsroot/Violations.hpp"
#include "host/model/ElementTypes.hpp"
#include "host/model/ParamBlock.hpp"
#include "host/model/Project.hpp"
#include "host/model3d/MeshBody.hpp"
#include "host/model3d/PartBodies.hpp"
#include "host/model3d/SolidOps.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/model3d/TopPatch.hpp"

namespace Model3D {
namespace {

const Body& NoBody()
{
    static const Body kEmpty;
    return kEmpty;
}

struct OwnEntry {
    std::string key;
    bool hasBody = false;
    // Shared with the results and views made of it while it stays unchanged.
    std::shared_ptr<const Body> body;
    const Body& Get() const { return body ? *body : NoBody(); }
    // A mesh's body: its first `topFaces` faces are the top triangles, its
    // bottom lies at `zBottom`.
    std::size_t topFaces = 0;
    double zBottom = 0.0;
    // Finds top triangles in plan (trusted bodies only). Made on the first
    // probe that needs it, not with the body: most bodies are read and never
    // probed, and a terrain's index costs a pass over all its triangles.
    mutable std::unique_ptr<TopIndex> index;
    const TopIndex* Index() const
    {
        if (!index && topFaces > 0 && body && body->trusted)
            index = std::make_unique<TopIndex>(*body, topFaces);
        return index.get();
    }
};

// An element's body after its links: the own body itself when there are
// none (shared, not copied), and its measures once asked for.
struct ResultEntry {
    std::string key;
    bool hasBody = false;
    std::shared_ptr<const Body> body;
    double volume = 0.0;
    double area = 0.0;
    bool measured = false;
    std::unique_ptr<ComponentBody> view;
    Box3 box;
    bool boxMade = false;
};

// The element's last two results: a probe links an operator, reads the
// result and unlinks it again, and the result without the probe is wanted
// again at once.
struct ResultSlots {
    ResultEntry slot[2];
    int last = 0;
};

struct State {
    std::unordered_map<GS::Guid, OwnEntry> own;
    std::unordered_map<GS::Guid, ResultSlots> results;
    std::unordered_map<GS::Guid, Body> scripted;
    std::uint64_t scriptedVersion = 0;
    bool naturalOrder = false;
    std::int32_t current = 0;
    const ComponentBody* currentView = nullptr;
    std::vector<std::string> notes;
    bool probeShortcut = true;
    std::size_t probeShortcuts = 0;
    bool strict = false;
};

State& S()
{
    static State s;
    return s;
}

void Note(const std::string& text) { S().notes.push_back(text); }

// Something the model had to leave out (a body, an operator): a note, and in
// strict-geometry mode a violation too.
void Problem(const std::string& text)
{
    Note(text);
    if (S().strict)
        HostLog::RecordViolation("3D model", text);
}

bool IsPlacedPart(const HostModel::ElementRec& rec)
{
    return rec.elem.header.typeID == API_ElemType_Object || rec.elem.header.typeID == API_ElemType_Lamp;
}

// A new project may reuse the GUIDs and stamps of the last one (the GUID
// seed starts again): drop what was cached for another project.
void ForgetOtherProjects()
{
    static std::uint64_t lastGeneration = 0;
    const std::uint64_t generation = HostModel::TheProject().generation;
    if (generation != lastGeneration)
        ClearCache();
    lastGeneration = generation;
}

double StoryLevel(std::int16_t index)
{
    const HostModel::Story* story = HostModel::TheProject().FindStory(index);
    return story ? story->level : 0.0;
}

std::string OwnKey(const HostModel::ElementRec& rec)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%llu/%.17g/%llu", static_cast<unsigned long long>(rec.elem.header.modiStamp),
                  StoryLevel(rec.elem.header.floorInd), static_cast<unsigned long long>(S().scriptedVersion));
    // A placed part's body also follows its stand-in and its library part.
    return IsPlacedPart(rec) ? buf + ("/" + PartSourcesKey()) : std::string(buf);
}

// Contours of a polygon memo (coordinates from 1, each contour closed by a
// repetition of its first vertex), arcs as chords.
std::vector<std::vector<Point2>> PlanContours(const HostModel::MemoData& m)
{
    std::vector<std::vector<Point2>> out;
    for (std::size_t c = 1; c < m.pends.size(); ++c) {
        const std::int32_t begin = m.pends[c - 1] + 1, end = m.pends[c];
        std::vector<Point2> contour;
        for (std::int32_t j = begin; j < end && j < static_cast<std::int32_t>(m.coords.size()); ++j) {
            const Point2 a{m.coords[j].x, m.coords[j].y};
            contour.push_back(a);
            for (const API_PolyArc& arc : m.parcs)
                if (arc.begIndex == j && j + 1 < static_cast<std::int32_t>(m.coords.size())) {
                    const Point2 b{m.coords[j + 1].x, m.coords[j + 1].y};
                    for (const Point2& p : ArcChordPoints(a, b, arc.arcAngle))
                        contour.push_back(p);
                }
        }
        out.push_back(std::move(contour));
    }
    return out;
}

bool MeshOwnBody(const HostModel::ElementRec& rec, OwnEntry& own)
{
    const API_MeshType& mesh = rec.elem.mesh;
    const HostModel::MemoData& m = rec.memo;
    MeshInput in;
    in.baseZ = StoryLevel(rec.elem.header.floorInd) + mesh.level;
    in.skirt = mesh.skirtLevel;
    for (std::size_t c = 1; c < m.pends.size(); ++c) {
        std::vector<MeshNode> contour;
        for (std::int32_t j = m.pends[c - 1] + 1; j < m.pends[c] && j < static_cast<std::int32_t>(m.coords.size()); ++j)
            contour.push_back({m.coords[j].x, m.coords[j].y,
                               j < static_cast<std::int32_t>(m.meshPolyZ.size()) ? m.meshPolyZ[j] : 0.0});
        in.contours.push_back(std::move(contour));
    }
    // The level coordinates are read where the memo keeps them.
    static_assert(offsetof(API_MeshLevelCoord, c) == 0 && offsetof(API_Coord3D, x) == 0 &&
                      offsetof(API_Coord3D, y) == sizeof(double) && offsetof(API_Coord3D, z) == 2 * sizeof(double),
                  "a level coordinate starts with its x, y and height");
    in.levelNodes = {m.meshLevelCoords.data(), sizeof(API_MeshLevelCoord), m.meshLevelCoords.size()};
    in.levelEnds = m.meshLevelEnds;
    MeshBuildResult r = BuildMeshBody(in);
    for (const std::string& n : r.notes)
        Note("mesh: " + n);
    if (!r.ok) {
        Note("mesh without body: " + r.error);
        return false;
    }
    own.body = std::make_shared<const Body>(std::move(r.body));
    own.topFaces = r.topTriangles;
    own.zBottom = in.baseZ - in.skirt;
    return true;
}

bool SlabOwnBody(const HostModel::ElementRec& rec, Body& body)
{
    const API_SlabType& slab = rec.elem.slab;
    const double top = StoryLevel(rec.elem.header.floorInd) + slab.level;
    const auto contours = PlanContours(rec.memo);
    if (contours.empty() || contours[0].size() < 3 || !(slab.thickness > 0))
        return false;
    body = BuildPrism(contours, top - slab.thickness, top);
    return true;
}

std::string ElementLabel(const HostModel::ElementRec& rec)
{
    char guid[37] = {};
    HostModel::ToGS(rec.elem.header.guid).ConvertToString(guid);
    return std::string(HostModel::InfoOf(rec.elem.header.typeID).name) + " {" + guid + "}";
}

bool PartOwnBody(const HostModel::ElementRec& rec, OwnEntry& own)
{
    const API_ObjectType& o = rec.elem.object;
    API_AddParType** params = nullptr;
    if (HostModel::ParamsToHandle(rec.memo->params, params) != NoError) {
        Problem(ElementLabel(rec) + " has no body: its parameters cannot be read");
        return false;
    }
    Placement at;
    at.x = o.pos.x, at.y = o.pos.y;
    at.z = StoryLevel(rec.elem.header.floorInd) + o.level;
    at.angle = o.angle;
    at.mirrored = o.reflected;
    PartBodyResult r = PlacedPartBody(o.libInd, params, o.xRatio, o.yRatio, at);
    HostParams::Dispose(&params);
    if (!r.problem.empty())
        Problem(ElementLabel(rec) + " has no body: " + r.problem);
    if (!r.hasBody)
        return false;
    own.body = std::make_shared<const Body>(std::move(r.body));
    return true;
}

const OwnEntry& Own(const HostModel::ElementRec& rec)
{
    const GS::Guid g = HostModel::ToGS(rec.elem.header.guid);
    OwnEntry& e = S().own[g];
    const std::string key = OwnKey(rec);
    if (e.key == key)
        return e;
    e.key = key;
    e.body.reset();
    e.topFaces = 0;
    e.index.reset();
    auto it = S().scripted.find(g);
    if (it != S().scripted.end()) {
        e.body = std::make_shared<const Body>(it->second);
        e.hasBody = true;
    } else if (rec.elem.header.typeID == API_ElemType_Mesh) {
        e.hasBody = MeshOwnBody(rec, e);
    } else if (rec.elem.header.typeID == API_ElemType_Slab) {
        Body slab;
        e.hasBody = SlabOwnBody(rec, slab);
        if (e.hasBody)
            e.body = std::make_shared<const Body>(std::move(slab));
    } else if (IsPlacedPart(rec)) {
        e.hasBody = PartOwnBody(rec, e);
    } else {
        e.hasBody = false;
    }
    return e;
}

const OwnEntry& NoOwnBody()
{
    static const OwnEntry kNoBody;
    return kNoBody;
}

bool InModel(const HostModel::ElementRec& rec)
{
    return rec.db == HostModel::kFloorPlan && HostModel::InfoOf(rec.elem.header.typeID).has3D;
}

Operation OperationOf(API_SolidOperationID op)
{
    switch (op) {
    case APISolid_Add: return Operation::Add;
    case APISolid_SubtractDown: return Operation::SubtractDown;
    default: return Operation::SubtractUp;
    }
}

// A probe: the last operator is a slab subtracted downwards whose outline
// frames the whole terrain above its top, so that only the terrain under the
// slab's holes is left. The triangles near the holes, closed into a patch,
// then give the same solid as the whole terrain: the rest of the terrain lies
// under the slab, whatever the operators before it did. False when the case
// does not apply or the patch cannot be used; `r` is then left alone.
bool ProbeShortcut(const OwnEntry& own, const std::vector<const HostModel::ElementRec*>& ops,
                   const std::vector<HostModel::SolidLink>& links, const std::vector<OperatorBody>& operators,
                   SolidResult& r)
{
    if (!S().probeShortcut || own.topFaces == 0 || !own.Get().trusted || !own.Get().heightField || ops.empty())
        return false;
    const HostModel::ElementRec& slab = *ops.back();
    if (links.back().operation != APISolid_SubtractDown || slab.elem.header.typeID != API_ElemType_Slab ||
        S().scripted.count(HostModel::ToGS(slab.elem.header.guid)) != 0 || operators.back().body == nullptr ||
        operators.back().body->faces.empty())
        return false;
    const auto contours = PlanContours(slab.memo);
    if (contours.size() < 2)
        return false;
    const Body& body = own.Get();
    const Box3 box = BoundingBox(body);
    const double slabTop = StoryLevel(slab.elem.header.floorInd) + slab.elem.slab.level;
    if (!(slabTop >= box.zMax) || !ContourFramesBox(contours[0], {box.xMin, box.yMin, box.xMax, box.yMax}))
        return false;
    PlanBox holes{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (std::size_t c = 1; c < contours.size(); ++c)
        for (const Point2& q : contours[c]) {
            holes.xMin = std::min(holes.xMin, q.x), holes.xMax = std::max(holes.xMax, q.x);
            holes.yMin = std::min(holes.yMin, q.y), holes.yMax = std::max(holes.yMax, q.y);
        }
    const TopIndex* index = own.Index();
    if (index == nullptr)
        return false;
    // Every triangle that meets the holes' box is taken, so the patch's own
    // walls stay clear of the holes. Two rims meeting at a vertex: a wider box.
    Body patch;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::vector<std::uint32_t> triangles = index->Meeting(holes);
        if (triangles.empty())
            return false;
        if (PatchBody(body, triangles, own.zBottom, patch))
            break;
        patch = Body{};
        for (std::uint32_t f : triangles)
            for (std::uint32_t v : body.faces[f].contours[0]) {
                const Point3& q = body.vertices[v];
                holes.xMin = std::min(holes.xMin, q.x), holes.xMax = std::max(holes.xMax, q.x);
                holes.yMin = std::min(holes.yMin, q.y), holes.yMax = std::max(holes.yMax, q.y);
            }
    }
    if (patch.faces.empty())
        return false;
    SolidResult cut = ApplySolidOperations(patch, operators, &box);
    if (!cut.ok)
        return false;
    r = std::move(cut);
    ++S().probeShortcuts;
    return true;
}

// A slab one of whose holes is a mesh's own outline, vertex for vertex, and
// whose outer contour frames the mesh's box: in plan it meets the mesh's body
// along its outline at most (the frame a calculation puts round a terrain).
bool FramesMesh(const HostModel::ElementRec& mesh, const Box3& box, const HostModel::ElementRec& op)
{
    const HostModel::MemoData& m = mesh.memo;
    if (mesh.elem.header.typeID != API_ElemType_Mesh || op.elem.header.typeID != API_ElemType_Slab ||
        m.pends.size() < 2 || S().scripted.count(HostModel::ToGS(op.elem.header.guid)) != 0)
        return false;
    std::vector<Point2> outline;
    for (std::int32_t j = m.pends[0] + 1; j < m.pends[1] && j < static_cast<std::int32_t>(m.coords.size()); ++j)
        outline.push_back({m.coords[j].x, m.coords[j].y});
    const auto contours = PlanContours(op.memo);
    if (outline.size() < 3 || contours.size() < 2 ||
        !ContourFramesBox(contours[0], {box.xMin, box.yMin, box.xMax, box.yMax}))
        return false;
    auto same = [](const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; };
    for (std::size_t c = 1; c < contours.size(); ++c)
        if (contours[c].size() == outline.size() &&
            (std::equal(outline.begin(), outline.end(), contours[c].begin(), same) ||
             std::equal(outline.rbegin(), outline.rend(), contours[c].begin(), same)))
            return true;
    return false;
}

ResultEntry* Result(const API_Guid& guid)
{
    ForgetOtherProjects();
    HostModel::Project& p = HostModel::TheProject();
    const HostModel::ElementRec* rec = p.Find(guid);
    if (rec == nullptr)
        return nullptr;
    const OwnEntry& own = InModel(*rec) ? Own(*rec) : NoOwnBody();
    std::string key = OwnKey(*rec);
    std::vector<const HostModel::ElementRec*> ops;
    std::vector<HostModel::SolidLink> links;
    if (own.hasBody)
        for (const HostModel::SolidLink& l : p.links.LinksOfTarget(guid)) {
            const HostModel::ElementRec* op = p.Find(l.op);
            if (op == nullptr || !InModel(*op))
                continue;  // a deleted operator contributes nothing
            char guidText[37] = {};
            HostModel::ToGS(l.op).ConvertToString(guidText);
            char buf[192];
            std::snprintf(buf, sizeof buf, "|%s:%s:%d:%d:%u", guidText, OwnKey(*op).c_str(),
                          static_cast<int>(l.operation), static_cast<int>(l.time), l.subTime);
            key += buf;
            ops.push_back(op);
            links.push_back(l);
        }
    ResultSlots& slots = S().results[HostModel::ToGS(guid)];
    for (int k : {slots.last, 1 - slots.last})
        if (slots.slot[k].key == key && !key.empty()) {
            slots.last = k;
            return &slots.slot[k];
        }
    slots.last = 1 - slots.last;
    ResultEntry& e = slots.slot[slots.last];
    e = ResultEntry{};
    e.key = key;
    if (!own.hasBody)
        return &e;
    e.hasBody = true;
    if (ops.empty()) {
        e.body = own.body;
        return &e;
    }
    // The operators' own bodies stay in their entries while the result is
    // made: Own() of one operator never rebuilds another's.
    std::vector<std::shared_ptr<const Body>> opBodies;
    opBodies.reserve(ops.size());
    std::vector<OperatorBody> operators;
    for (std::size_t k = 0; k < ops.size(); ++k) {
        const OwnEntry& o = Own(*ops[k]);
        opBodies.push_back(o.hasBody ? o.body : nullptr);
    }
    const Box3 box = BoundingBox(own.Get());
    for (std::size_t k = 0; k < ops.size(); ++k)
        operators.push_back({OperationOf(links[k].operation), opBodies[k] ? opBodies[k].get() : &NoBody(),
                             FramesMesh(*rec, box, *ops[k])});
    SolidResult r;
    if (!ProbeShortcut(own, ops, links, operators, r))
        r = ApplySolidOperations(own.Get(), operators, nullptr, own.topFaces);
    for (const std::string& n : r.notes)
        Problem("solid operations on " + ElementLabel(*rec) + ": " + n);
    e.body = std::make_shared<const Body>(std::move(r.body));
    e.volume = r.volume;
    e.area = r.area;
    e.measured = r.ok;
    return &e;
}

}  // namespace

namespace {

ResultEntry* Measured(const API_Guid& guid)
{
    ResultEntry* e = Result(guid);
    if (e != nullptr && e->hasBody && !e->measured) {
        const Measures m = MeasureBody(*e->body);
        e->volume = m.volume;
        e->area = m.area;
        e->measured = true;
    }
    return e;
}

}  // namespace

bool ElementResult(const API_Guid& guid, ResultBody& out)
{
    const ResultEntry* e = Measured(guid);
    if (e == nullptr)
        return false;
    out.hasBody = e->hasBody;
    out.body = e->body ? *e->body : Body{};
    out.volume = e->volume;
    out.area = e->area;
    out.measured = e->measured;
    return true;
}

bool ElementMeasures(const API_Guid& guid, bool& hasBody, double& volume, double& area)
{
    const ResultEntry* e = Measured(guid);
    if (e == nullptr)
        return false;
    hasBody = e->hasBody;
    volume = e->volume;
    area = e->area;
    return true;
}

bool ElementBox(const API_Guid& guid, bool& hasBody, Box3& box)
{
    ResultEntry* e = Result(guid);
    if (e == nullptr)
        return false;
    if (!e->boxMade) {
        e->box = e->body ? BoundingBox(*e->body) : Box3{};
        e->boxMade = true;
    }
    hasBody = e->hasBody && e->body && !e->body->vertices.empty();
    box = e->box;
    return true;
}

std::shared_ptr<const Body> ElementBody(const API_Guid& guid)
{
    const ResultEntry* e = Result(guid);
    return e != nullptr && e->hasBody ? e->body : nullptr;
}

namespace {

// The records that may carry a body, in creation order, from the project's
// lists by type: the many elements without a body (points, lines, texts) are
// not walked to number the bodies.
std::vector<const HostModel::ElementRec*> ModelRecords()
{
    std::vector<const HostModel::ElementRec*> out;
    const HostModel::Project& p = HostModel::TheProject();
    for (const auto& [type, list] : p.byType)
        if (HostModel::InfoOf(static_cast<API_ElemTypeID>(type)).has3D)
            list.ForEach([&](const HostModel::ElementRec& rec) { out.push_back(&rec); });
    std::sort(out.begin(), out.end(),
              [](const HostModel::ElementRec* a, const HostModel::ElementRec* b) { return a->order < b->order; });
    return out;
}

}  // namespace

bool BodyRange(const API_Guid& guid, std::int32_t& first, std::int32_t& last)
{
    ForgetOtherProjects();
    HostModel::Project& p = HostModel::TheProject();
    const HostModel::ElementRec* target = p.Find(guid);
    if (target == nullptr)
        return false;
    std::int32_t next = 1;
    for (const HostModel::ElementRec* rec : ModelRecords()) {
        if (rec->order >= target->order)
            break;
        if (InModel(*rec) && Own(*rec).hasBody)
            ++next;
    }
    first = next;
    last = InModel(*target) && Own(*target).hasBody ? next : next - 1;
    return true;
}

namespace {

// The result entry of body `index` (from 1), null when out of range.
ResultEntry* ResultAt(std::int32_t index, const OwnEntry** own = nullptr)
{
    if (index < 1)
        return nullptr;
    ForgetOtherProjects();
    std::int32_t next = 1;
    for (const HostModel::ElementRec* rec : ModelRecords()) {
        const OwnEntry& o = InModel(*rec) ? Own(*rec) : NoOwnBody();
        if (!o.hasBody)
            continue;
        if (next++ == index) {
            if (own != nullptr)
                *own = &o;
            return Result(rec->elem.header.guid);
        }
    }
    return nullptr;
}

std::size_t HalfEdges(const Body& body)
{
    std::size_t n = 0;
    for (FaceView f : body.faces)
        for (ContourView c : f.contours)
            n += c.size();
    return n;
}

// The edges the body's view would number, counted without making the view:
// each pair of vertices joined by a contour once, looked up among the pairs
// met at its lower vertex as the view does.
std::size_t DistinctEdges(const Body& body)
{
    const std::size_t n = body.vertices.size();
    std::vector<std::uint32_t> start(n + 2, 0);
    std::size_t halfEdges = 0;
    for (FaceView f : body.faces)
        for (ContourView c : f.contours)
            for (std::size_t i = 0; i < c.size(); ++i) {
                ++start[static_cast<std::size_t>(std::min(c[i], c[(i + 1) % c.size()])) + 1];
                ++halfEdges;
            }
    for (std::size_t v = 1; v < start.size(); ++v)
        start[v] += start[v - 1];
    std::vector<std::uint32_t> other(halfEdges);
    std::vector<std::uint32_t> used(start.begin(), start.end() - 1);
    std::size_t edges = 0;
    for (FaceView f : body.faces)
        for (ContourView c : f.contours)
            for (std::size_t i = 0; i < c.size(); ++i) {
                const auto [lo, hi] = std::minmax(c[i], c[(i + 1) % c.size()]);
                const std::uint32_t* first = other.data() + start[lo];
                const std::uint32_t* last = other.data() + used[lo];
                if (std::find(first, last, hi) == last) {
                    other[used[lo]++] = hi;
                    ++edges;
                }
            }
    return edges;
}

}  // namespace

const ComponentBody* BodyAt(std::int32_t index)
{
    const OwnEntry* own = nullptr;
    ResultEntry* e = ResultAt(index, &own);
    if (e == nullptr)
        return nullptr;
    if (!e->view) {
        e->view = std::make_unique<ComponentBody>(
            MakeComponentBody(e->body ? e->body : std::make_shared<const Body>(), S().naturalOrder));
        // Faces read one by one are read for heights, and a probe of the same
        // terrain under the cursor tends to follow: its top is indexed now,
        // with the view, rather than in the probe's first move.
        own->Index();
    }
    return e->view.get();
}

bool BodyCounts(std::int32_t index, std::int32_t& vertices, std::int32_t& edges, std::int32_t& polygons)
{
    ResultEntry* e = ResultAt(index);
    if (e == nullptr)
        return false;
    const Body& body = e->body ? *e->body : NoBody();
    vertices = static_cast<std::int32_t>(body.vertices.size());
    polygons = static_cast<std::int32_t>(body.faces.size());
    if (e->view) {
        edges = static_cast<std::int32_t>(e->view->edges.size());
    } else if (body.trusted) {
        // Closed and consistently oriented: every edge lies in two faces,
        // once each way.
        edges = static_cast<std::int32_t>(HalfEdges(body) / 2);
    } else {
        // The view is made when the body's parts are read, not for a count.
        edges = static_cast<std::int32_t>(DistinctEdges(body));
    }
    return true;
}

ComponentBody::Polygon ComponentBody::PolygonAt(std::size_t k) const
{
    Polygon p;
    p.firstPedg = (k == 0 ? 0 : polygonEnds[k - 1]) + 1;
    p.lastPedg = polygonEnds[k];
    p.vector = static_cast<std::int32_t>(k + 1);
    return p;
}

Point3 ComponentBody::Vector(std::size_t k) const
{
    Point3 nrm;
    const auto add = [&](ContourView c) {
        const Point3 cn = NewellNormal(body->vertices, c);
        nrm.x += cn.x, nrm.y += cn.y, nrm.z += cn.z;
    };
    // A leading triangle's corners are read in place, without a view of its face.
    if (const std::span<const std::uint32_t> triangles = body->faces.LeadingTriangles(); 3 * k < triangles.size())
        add(triangles.subspan(3 * k, 3));
    else
        for (ContourView c : body->faces[k].contours)
            add(c);
    const double len = std::sqrt(nrm.x * nrm.x + nrm.y * nrm.y + nrm.z * nrm.z);
    if (len > 0)
        nrm = {nrm.x / len, nrm.y / len, nrm.z / len};
    return nrm;
}

ComponentBody MakeComponentBody(std::shared_ptr<const Body> shared, bool naturalOrder)
{
    ComponentBody out;
    out.body = std::move(shared);
    const Body& body = *out.body;
    const std::size_t n = body.vertices.size();
    std::vector<std::uint32_t>& order = out.order;
    order.resize(n);
    if (naturalOrder) {
        std::iota(order.begin(), order.end(), 0u);
    } else {
        // Sorted with their coordinates beside them: the comparisons read
        // one array in order rather than the body's vertices by index.
        struct Key {
            Point3 p;
            std::uint32_t vertex;
        };
        std::vector<Key> keys(n);
        for (std::size_t i = 0; i < n; ++i)
            keys[i] = {body.vertices[i], static_cast<std::uint32_t>(i)};
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            const Point3 &p = a.p, &q = b.p;
            if (p.z != q.z)
                return p.z > q.z;
            if (p.x != q.x)
                return p.x < q.x;
            return p.y < q.y;
        });
        for (std::size_t i = 0; i < n; ++i)
            order[i] = keys[i].vertex;
    }
    std::vector<std::int32_t> newIndex(n);
    for (std::size_t i = 0; i < n; ++i)
        newIndex[order[i]] = static_cast<std::int32_t>(i + 1);
    // Edges numbered in the order the faces first use them. Each edge is
    // looked up among the edges already met at its lower vertex: room for
    // them is laid out per vertex from a first count, so no table of all
    // edges is hashed.
    // A terrain's top triangles lead its faces: they are read from their
    // flat array of corners, without a view of each face.
    const std::span<const std::uint32_t> triangles = body.faces.LeadingTriangles();
    const std::size_t leading = triangles.size() / 3;
    std::vector<std::uint32_t> start(n + 2, 0);
    std::size_t halfEdges = 3 * leading, separators = 0;
    for (std::size_t k = 0; k < triangles.size(); k += 3) {
        const std::int32_t a = newIndex[triangles[k]], b = newIndex[triangles[k + 1]], c = newIndex[triangles[k + 2]];
        ++start[static_cast<std::size_t>(std::min(a, b)) + 1];
        ++start[static_cast<std::size_t>(std::min(b, c)) + 1];
        ++start[static_cast<std::size_t>(std::min(c, a)) + 1];
    }
    for (std::size_t k = leading; k < body.faces.size(); ++k) {
        const FaceView f = body.faces[k];
        separators += f.contours.size() > 0 ? f.contours.size() - 1 : 0;
        for (ContourView c : f.contours)
            for (std::size_t i = 0; i < c.size(); ++i) {
                const std::int32_t a = newIndex[c[i]], b = newIndex[c[(i + 1) % c.size()]];
                ++start[static_cast<std::size_t>(std::min(a, b)) + 1];
                ++halfEdges;
            }
    }
    for (std::size_t v = 1; v < start.size(); ++v)
        start[v] += start[v - 1];
    struct Slot {
        std::int32_t other, edge;
    };
    std::vector<Slot> slots(halfEdges);
    std::vector<std::uint32_t> used(start.begin(), start.end() - 1);
    out.pedges.reserve(halfEdges + separators);
    out.edges.reserve(halfEdges / 2);
    out.polygonEnds.reserve(body.faces.size());
    // The signed edge from view vertex a to b, numbered when first met.
    const auto edgeOf = [&](std::int32_t a, std::int32_t b) {
        const auto [lo, hi] = std::minmax(a, b);
        const auto l = static_cast<std::size_t>(lo);
        for (std::uint32_t s = start[l]; s < used[l]; ++s)
            if (slots[s].other == hi) {
                const std::int32_t edge = slots[s].edge;
                return out.edges[static_cast<std::size_t>(edge - 1)].first == a ? edge : -edge;
            }
        out.edges.emplace_back(a, b);
        const auto edge = static_cast<std::int32_t>(out.edges.size());
        slots[used[l]++] = {hi, edge};
        return edge;
    };
    for (std::size_t k = 0; k < triangles.size(); k += 3) {
        const std::int32_t a = newIndex[triangles[k]], b = newIndex[triangles[k + 1]], c = newIndex[triangles[k + 2]];
        out.pedges.push_back(edgeOf(a, b));
        out.pedges.push_back(edgeOf(b, c));
        out.pedges.push_back(edgeOf(c, a));
        out.polygonEnds.push_back(static_cast<std::int32_t>(out.pedges.size()));
    }
    for (std::size_t k = leading; k < body.faces.size(); ++k) {
        const FaceView f = body.faces[k];
        for (std::size_t c = 0; c < f.contours.size(); ++c) {
            if (c > 0)
                out.pedges.push_back(0);
            const ContourView contour = f.contours[c];
            for (std::size_t i = 0; i < contour.size(); ++i)
                out.pedges.push_back(edgeOf(newIndex[contour[i]], newIndex[contour[(i + 1) % contour.size()]]));
        }
        out.polygonEnds.push_back(static_cast<std::int32_t>(out.pedges.size()));
    }
    return out;
}

void SetScriptedBody(const API_Guid& guid, const Body& body)
{
    S().currentView = nullptr;
    S().scripted[HostModel::ToGS(guid)] = body;
    ++S().scriptedVersion;
}

void ClearScriptedBodies()
{
    S().currentView = nullptr;
    S().scripted.clear();
    ++S().scriptedVersion;
}

void SetNaturalVertexOrder(bool on)
{
    S().currentView = nullptr;
    if (S().naturalOrder != on)
        for (auto& [g, slots] : S().results)
            for (ResultEntry& e : slots.slot)
                e.view.reset();
    S().naturalOrder = on;
}

void SetStrictGeometry(bool on) { S().strict = on; }

void SetProbeShortcut(bool on)
{
    S().probeShortcut = on;
}

std::size_t ProbeShortcutsTaken()
{
    return S().probeShortcuts;
}

void ClearCache()
{
    S().own.clear();
    S().results.clear();
    ForgetPatchStates();
    S().current = 0;
    S().currentView = nullptr;
}

void SetCurrentBody(std::int32_t index)
{
    S().current = index;
    S().currentView = nullptr;
}

namespace {

// Changes whenever an element, a link or a story level may have changed. Read
// on every component call, so it is a handful of counters, not a text.
struct ProjectSignature {
    std::uint64_t stamps = 0;
    std::size_t elements = 0, deleted = 0;
    std::uint64_t links = 0;
    std::uint64_t scripted = 0;
    std::uint64_t standIns = 0, library = 0;
    ScriptBodySource source = nullptr;
    bool naturalOrder = false;
    std::vector<std::pair<std::int16_t, double>> stories;

    // Whether the project still matches `last`; when not, `last` becomes
    // the project's signature now. Read in place: nothing is built while the
    // project stays the same, as on all but the first of a body's reads.
    static bool Refresh(ProjectSignature& last, const State& state)
    {
        const HostModel::Project& p = HostModel::TheProject();
        const std::uint64_t stamps = p.stampCounter;
        const std::size_t elements = p.elements.size(), deleted = p.deletedGuids.size();
        const std::uint64_t links = p.links.Version(), scripted = state.scriptedVersion;
        const std::uint64_t standIns = HostStandIn::Version(), library = HostLibrary::Generation();
        const ScriptBodySource source = GetScriptBodySource();
        const bool natural = state.naturalOrder;
        bool same = stamps == last.stamps && elements == last.elements && deleted == last.deleted &&
                    links == last.links && scripted == last.scripted && standIns == last.standIns &&
                    library == last.library && source == last.source && natural == last.naturalOrder &&
                    p.stories.size() == last.stories.size();
        for (std::size_t i = 0; same && i < p.stories.size(); ++i)
            same = p.stories[i].index == last.stories[i].first && p.stories[i].level == last.stories[i].second;
        if (same)
            return true;
        last.stamps = stamps, last.elements = elements, last.deleted = deleted, last.links = links;
        last.scripted = scripted, last.standIns = standIns, last.library = library, last.source = source;
        last.naturalOrder = natural;
        last.stories.clear();
        for (const HostModel::Story& st : p.stories)
            last.stories.emplace_back(st.index, st.level);
        return false;
    }
};

ProjectSignature& CurrentSignature()
{
    static ProjectSignature s;
    return s;
}

}  // namespace

const ComponentBody* CurrentBodyView()
{
    // Asked once for every component read: a terrain's heights read millions.
    State& s = S();
    if (s.current < 1)
        return nullptr;
    const bool same = ProjectSignature::Refresh(CurrentSignature(), s);
    if (s.currentView == nullptr || !same)
        s.currentView = BodyAt(s.current);
    return s.currentView;
}

std::int32_t CurrentBody()
{
    return S().current;
}

std::vector<std::string> TakeNotes()
{
    std::vector<std::string> out;
    out.swap(S().notes);
    return out;
}

}  // namespace Model3D
