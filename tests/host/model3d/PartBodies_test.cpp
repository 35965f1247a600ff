// Placed library parts in the 3D model: their bodies as their stand-ins draw
// them, placed; their cuts and fills of plane terrains against closed forms;
// stand-ins that fail, which leave the element without a body and say why.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <stdexcept>

#include "host/api/Api3D.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/library/Library.hpp"
#include "host/library/StandIn.hpp"
#include "host/model/ParamBlock.hpp"
#include "host/model/Project.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/model3d/PartBodies.hpp"
#include "host/script/SimHost.hpp"
#include "tests/host/library/LibraryFixture.hpp"

namespace {

namespace fs = std::filesystem;
using HostStandIn::Context;
using HostStandIn::Sink3D;
using LibFixture::U;
constexpr double kPi = std::numbers::pi;

// --- stand-ins: a box of A x B x ZZYZX on the local origin, drawn in several ways ---

void Box(const Context& c, Sink3D& s) { s.Prism({{{0, 0}, {c.A(), 0}, {c.A(), c.B()}, {0, c.B()}}}, 0, c.ZZYZX()); }

std::vector<API_Coord3D> BoxCorners(const Context& c)
{
    const double a = c.A(), b = c.B(), z = c.ZZYZX();
    return {{0, 0, 0}, {a, 0, 0}, {a, b, 0}, {0, b, 0}, {0, 0, z}, {a, 0, z}, {a, b, z}, {0, b, z}};
}

// Counter-clockwise seen from outside: bottom, top, front, right, back, left.
const std::vector<std::vector<std::int32_t>> kBoxFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                          {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

std::vector<std::vector<std::int32_t>> Reversed(std::vector<std::vector<std::int32_t>> faces, std::size_t from)
{
    for (std::size_t f = from; f < faces.size(); ++f)
        std::reverse(faces[f].begin(), faces[f].end());
    return faces;
}

void GeneralBox(const Context& c, Sink3D& s) { s.Body(BoxCorners(c), kBoxFaces); }
void InwardBox(const Context& c, Sink3D& s) { s.Body(BoxCorners(c), Reversed(kBoxFaces, 0)); }
void MixedBox(const Context& c, Sink3D& s) { s.Body(BoxCorners(c), Reversed(kBoxFaces, 4)); }

// A box with a quarter-size box standing on it (the two touch: one solid).
void Tower(const Context& c, Sink3D& s)
{
    Box(c, s);
    s.Prism({{{0, 0}, {c.A() / 2, 0}, {c.A() / 2, c.B() / 2}, {0, c.B() / 2}}}, c.ZZYZX(), 2 * c.ZZYZX());
}

// A 1 x 1 stem 2 high under a 3 x 3 cap 1 thick: the cap's underside
// overhangs the stem's foot.
void Mushroom(const Context&, Sink3D& s)
{
    s.Prism({{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 0, 2);
    s.Prism({{{-1, -1}, {2, -1}, {2, 2}, {-1, 2}}}, 2, 3);
}

// An L-shaped profile stood upright: a post 1 wide and 3 high, an arm 3
// long and 1 thick along its top, 1 deep.
void Bracket(const Context&, Sink3D& s)
{
    s.PushRotation(1, 0, 0, kPi / 2);
    s.Prism({{{0, 0}, {1, 0}, {1, 2}, {3, 2}, {3, 3}, {0, 3}}}, 0, 1);
    s.Pop(1);
}

// A C-shaped profile stood upright (turned a quarter about x): its lower
// arm's underside lies under its upper arm's.
void Hook(const Context&, Sink3D& s)
{
    s.PushRotation(1, 0, 0, kPi / 2);
    s.Prism({{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {3, 2}, {3, 3}, {0, 3}}}, 0, 1);
    s.Pop(1);
}

// Two boxes side by side, the second moved along x by a pushed translation.
void Twin(const Context& c, Sink3D& s)
{
    Box(c, s);
    s.PushTranslation(c.A() + 1, 0, 0);
    Box(c, s);
    s.Pop(1);
}

// The body of the part "Box" with its defaults, stood on end (turned a
// quarter about y) and lifted by 5.
void ShowsBox(const Context&, Sink3D& s)
{
    s.PushTranslation(0, 0, 5);
    s.PushRotation(0, 1, 0, -kPi / 2);
    s.PartBody(U("Box"), nullptr);
}

// Two boxes in one body, one through the other.
void Crossed(const Context& c, Sink3D& s)
{
    std::vector<API_Coord3D> v = BoxCorners(c);
    std::vector<std::vector<std::int32_t>> f = kBoxFaces;
    for (std::size_t i = 0; i < 8; ++i)
        v.push_back({v[i].x + 1, v[i].y + 1, v[i].z + 0.5});
    for (const auto& face : kBoxFaces) {
        f.push_back(face);
        for (std::int32_t& k : f.back())
            k += 8;
    }
    s.Body(v, f);
}

// --- fixture ---

class PartBodiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<SimHost>();
        HostStandIn::Clear();
        Model3D::ClearCache();
        Model3D::TakeNotes();
        lib = fs::path(host->Home()) / "parts";
    }
    void TearDown() override
    {
        Model3D::SetStrictGeometry(false);
        Model3D::SetScriptBodySource(nullptr);
        HostStandIn::Clear();
        std::string all;
        for (const std::string& p : host->TearDownProblems())
            all += p + "\n";
        EXPECT_TRUE(all.empty()) << all;
        Model3D::TakeNotes();
        host.reset();
    }

    // Writes parts with parameters A, B and ZZYZX (defaults 2, 3, 1), registers
    // their stand-ins (null: none) and loads the folder.
    void Parts(const std::vector<std::pair<const char*, HostStandIn::Draw3D>>& parts)
    {
        unsigned id = 0x300;
        for (const auto& [name, draw] : parts) {
            LibFixture::WritePart(lib / (std::string(name) + ".gsm"), LibFixture::Id(++id), LibFixture::kRootId,
                                  "A length 0 - 2 \"\"\nB length 0 - 3 \"\"\nZZYZX length 0 - 1 \"\"\n");
            if (draw != nullptr)
                HostStandIn::Register(U(name), nullptr, draw);
        }
        ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    }

    struct At {
        double x = 0, y = 0, level = 0, angle = 0;
        bool mirrored = false;
        std::int16_t story = 0;
        double a = 2, b = 3, zzyzx = 1;
    };

    API_Guid Place(const char* part, const At& at, API_ElemTypeID type = API_ElemType_Object)
    {
        const HostLibrary::Part* p = HostLibrary::FindByName(U(part), HostLibrary::kTypeObject);
        EXPECT_NE(p, nullptr) << part;
        API_Element e{};
        e.header.typeID = type;
        e.header.layer = 1;
        e.header.floorInd = at.story;
        e.object.libInd = p ? p->index : 0;
        e.object.pos = {at.x, at.y};
        e.object.level = at.level;
        e.object.angle = at.angle;
        e.object.reflected = at.mirrored;
        e.object.xRatio = at.a;
        e.object.yRatio = at.b;
        const API_Guid g = host->AddElement(e);
        HostModel::ElementRec* rec = HostModel::TheProject().Find(g);
        HostModel::SetRealParam(rec->memo->params, "ZZYZX", at.zzyzx);
        rec->elem.header.modiStamp = HostModel::TheProject().NextStamp();
        return g;
    }

    // A mesh over [0, 20]^2 whose top is the plane z = h0 + gx x + gy y, its
    // bottom at -10: its volume is 400 (h(10, 10) + 10).
    API_Guid Terrain(double h0, double gx = 0, double gy = 0)
    {
        const std::vector<API_Coord> square = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}};
        std::vector<double> heights;
        for (std::size_t i = 0; i + 1 < square.size(); ++i)
            heights.push_back(h0 + gx * square[i].x + gy * square[i].y);
        const API_Guid g = host->AddPolygonElement(API_ElemType_Mesh, square, 1, heights);
        HostModel::ElementRec* rec = HostModel::TheProject().Find(g);
        rec->elem.mesh.skirtLevel = 10;
        rec->elem.header.modiStamp = HostModel::TheProject().NextStamp();
        return g;
    }

    static API_Elem_Head Head(const API_Guid& g)
    {
        API_Elem_Head h{};
        h.guid = g;
        return h;
    }

    static double Volume(const API_Guid& g, GSErrCode* err = nullptr)
    {
        API_ElementQuantity q{};
        API_Quantities quantities{};
        quantities.elements = &q;
        const GSErrCode e = ACAPI_Element_GetQuantities(g, nullptr, &quantities, nullptr);
        if (err != nullptr)
            *err = e;
        else
            EXPECT_EQ(e, NoError);
        return q.object.volume;
    }

    static API_Box3D Bounds(const API_Guid& g, GSErrCode* err = nullptr)
    {
        API_Box3D box{};
        API_Elem_Head h = Head(g);
        const GSErrCode e = ACAPI_Database('CABO', &h, &box);
        if (err != nullptr)
            *err = e;
        else
            EXPECT_EQ(e, NoError);
        return box;
    }

    static std::int32_t BodyCount(const API_Guid& g)
    {
        API_ElemInfo3D info{};
        EXPECT_EQ(ACAPI_Element_Get3DInfo(Head(g), &info), NoError);
        return info.lastBody - info.firstBody + 1;
    }

    static std::string Text(const API_Guid& g)
    {
        char buf[37] = {};
        HostModel::ToGS(g).ConvertToString(buf);
        return buf;
    }

    std::unique_ptr<SimHost> host;
    fs::path lib;
};

}  // namespace

TEST_F(PartBodiesTest, PlacedPartsGetTheirStandInsSolidsMirroredTurnedAndLiftedToTheirStoryAndLevel)
{
    Parts({{"Box", Box}, {"GeneralBox", GeneralBox}, {"InwardBox", InwardBox}, {"MixedBox", MixedBox},
           {"Tower", Tower}, {"Twin", Twin}, {"ShowsBox", ShowsBox}});
    host->AddStory(1, 3.0);
    struct Case {
        const char* part;
        At at;
        API_Box3D box;  // expected, absolute
        double volume;
    };
    // A 2 x 3 x 1 box at (10, 20), 0.5 above story 1 (at 3): local (x, y)
    // goes to (x, y), (-y, x) turned a quarter, (-x, y) mirrored, (-y, -x) both.
    const Case cases[] = {
        {"Box", {10, 20, 0.5, 0, false, 1}, {10, 20, 3.5, 12, 23, 4.5}, 6},
        {"Box", {10, 20, 0.5, kPi / 2, false, 1}, {7, 20, 3.5, 10, 22, 4.5}, 6},
        {"Box", {10, 20, 0.5, 0, true, 1}, {8, 20, 3.5, 10, 23, 4.5}, 6},
        {"Box", {10, 20, 0.5, kPi / 2, true, 1}, {7, 18, 3.5, 10, 20, 4.5}, 6},
        // General bodies, faces drawn inwards or some of them the wrong way round.
        {"GeneralBox", {10, 20, 0.5, kPi / 2, true, 1}, {7, 18, 3.5, 10, 20, 4.5}, 6},
        {"InwardBox", {0, 0, 0}, {0, 0, 0, 2, 3, 1}, 6},
        {"MixedBox", {0, 0, 0, 0, true}, {-2, 0, 0, 0, 3, 1}, 6},
        // Two touching solids become one; two apart stay two shells of one body.
        {"Tower", {0, 0, 0}, {0, 0, 0, 2, 3, 2}, 6 + 1.5},
        {"Twin", {0, 0, 0}, {0, 0, 0, 5, 3, 1}, 12},
        // Another part's body under a rotation about y: x -> z, z -> -x.
        {"ShowsBox", {0, 0, 0}, {-1, 0, 5, 0, 3, 7}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const API_Guid g = Place(c.part, c.at);
        EXPECT_EQ(BodyCount(g), 1);
        const API_Box3D b = Bounds(g);
        EXPECT_NEAR(b.xMin, c.box.xMin, 1e-12);
        EXPECT_NEAR(b.yMin, c.box.yMin, 1e-12);
        EXPECT_NEAR(b.zMin, c.box.zMin, 1e-12);
        EXPECT_NEAR(b.xMax, c.box.xMax, 1e-12);
        EXPECT_NEAR(b.yMax, c.box.yMax, 1e-12);
        EXPECT_NEAR(b.zMax, c.box.zMax, 1e-12);
        EXPECT_NEAR(Volume(g), c.volume, 1e-9);
    }
    // A lamp is placed the same way.
    const API_Guid lamp = Place("Box", {1, 1, 2}, API_ElemType_Lamp);
    EXPECT_NEAR(Bounds(lamp).zMax, 3, 1e-12);
    EXPECT_TRUE(Model3D::TakeNotes().empty());
}

// A part linked to a plane terrain changes its volume by a closed form: 'SSUU'
// takes the prism above the part's bottom over its outline (area times the
// plane's height over the outline's centroid, less the bottom), 'SSUD' the
// prism below its top, 'SADD' adds what lies outside the terrain.
TEST_F(PartBodiesTest, CutsAndFillsOfPlaneTerrainsMatchClosedForms)
{
    Parts({{"Box", Box}, {"GeneralBox", GeneralBox}, {"Tower", Tower}, {"Mushroom", Mushroom},
           {"Bracket", Bracket}});
    host->AddStory(1, 3.0);
    struct Case {
        const char* name;
        const char* part;
        double gx, gy;  // the terrain's gradient; it is 10 high at the origin
        API_SolidOperationID op;
        At at;
        double delta;  // the terrain's change of volume (filled in below from the centroid)
    };
    const double area = 6;  // of a 2 x 3 footprint
    std::vector<Case> cases = {
        {"box cut", "Box", 0, 0, APISolid_Subtract, {5, 5, 7}, -area * (10 - 7)},
        {"general body cut", "GeneralBox", 0, 0, APISolid_Subtract, {5, 5, 7}, -area * (10 - 7)},
        {"two solids cut", "Tower", 0, 0, APISolid_Subtract, {5, 5, 7}, -area * (10 - 7)},
        // The stem's column from 7 up, and the cap's overhang from 9 up.
        {"overhang cut", "Mushroom", 0, 0, APISolid_Subtract, {5, 5, 7}, -(1 * 3 + 8 * 1)},
        // The post's column from 7 up, the arm beyond it from 9 up.
        {"cantilever cut", "Bracket", 0, 0, APISolid_Subtract, {5, 5, 7}, -(1 * 3 + 2 * 1)},
        {"general body cut downwards", "GeneralBox", 0, 0, APISolid_SubtractDown, {5, 5, 5}, -area * (6 + 10)},
        // Everything under the cap's top at 3 goes.
        {"overhang cut downwards", "Mushroom", 0, 0, APISolid_SubtractDown, {5, 5, 0}, -9 * (3 + 10)},
        {"box on an upper story", "Box", 0, 0, APISolid_Subtract, {5, 5, 4, 0, false, 1}, -area * (10 - 7)},
        {"box cut downwards", "Box", 0, 0, APISolid_SubtractDown, {5, 5, 5}, -area * (6 + 10)},
        {"fill above the surface", "Box", 0, 0, APISolid_Add, {5, 5, 9, 0, false, 0, 2, 3, 3}, area * (12 - 10)},
        {"fill below the bottom", "Box", 0, 0, APISolid_Add, {5, 5, -11, 0, false, 0, 2, 3, 3}, area * (-10 + 11)},
        {"fill inside", "Box", 0, 0, APISolid_Add, {5, 5, 2}, 0},
        // On a tilted plane: turned, mirrored, or both; the centroid decides.
        {"tilted, turned and mirrored", "Box", 0.1, 0.05, APISolid_Subtract, {10, 8, 9, kPi / 6, true}, NAN},
        {"tilted, general body", "GeneralBox", 0.1, 0.05, APISolid_Subtract, {10, 8, 9, kPi / 6, true}, NAN},
        {"tilted fill", "Box", 0.1, 0.05, APISolid_Add, {12, 12, 11, 3.5, false, 0, 2, 3, 5}, NAN},
    };
    for (Case& c : cases) {
        if (!std::isnan(c.delta))
            continue;
        // The centroid (1, 1.5) of the local footprint, mirrored, turned, moved.
        const double lx = c.at.mirrored ? -1 : 1, ly = 1.5;
        const double cx = c.at.x + lx * std::cos(c.at.angle) - ly * std::sin(c.at.angle);
        const double cy = c.at.y + lx * std::sin(c.at.angle) + ly * std::cos(c.at.angle);
        const double h = 10 + c.gx * cx + c.gy * cy;
        c.delta = c.op == APISolid_Add ? area * (c.at.level + c.at.zzyzx - h) : -area * (h - c.at.level);
    }
    GSTime time = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const API_Guid terrain = Terrain(10, c.gx, c.gy);
        const double before = 400 * (10 + 10 * c.gx + 10 * c.gy + 10);
        ASSERT_NEAR(Volume(terrain), before, 1e-9);
        const API_Guid part = Place(c.part, c.at);
        host->AddSolidLink(terrain, part, c.op, 1, time++, 0);
        EXPECT_NEAR(Volume(terrain), before + c.delta, 1e-8);
        // The bounds are those of the result: a fill reaching out of the
        // terrain widens them.
        const API_Box3D box = Bounds(terrain);
        const double top = 10 + 20 * c.gx + 20 * c.gy;
        const bool fill = c.op == APISolid_Add;
        EXPECT_NEAR(box.zMin, fill ? std::min(-10.0, c.at.level) : -10.0, 1e-12);
        EXPECT_NEAR(box.zMax, fill ? std::max(top, c.at.level + c.at.zzyzx) : top, 1e-12);
        // The operator keeps its own body.
        const std::string name = c.part;
        const double own = name == "Mushroom"  ? 2 + 9
                           : name == "Bracket" ? 3 + 2
                                               : area * c.at.zzyzx * (name == "Tower" ? 1.25 : 1.0);
        EXPECT_NEAR(Volume(part), own, 1e-9);
    }
    for (const std::string& n : Model3D::TakeNotes())
        ADD_FAILURE() << n;
}

// A part attached to the terrain (the part the target, the terrain swept
// down the operator) keeps what lies above the surface: its top less the
// plane's height over its outline's centroid, times its area.
TEST_F(PartBodiesTest, APartAttachedToATerrainLosesWhatLiesBelowTheSurface)
{
    Parts({{"Box", Box}});
    struct Case {
        double gx, gy;
        At at;
    };
    const Case cases[] = {
        {0, 0, {5, 5, 9, 0, false, 0, 2, 3, 3}},
        {0.1, 0.05, {12, 6, 8, 2.0, true, 0, 2, 3, 6}},
    };
    GSTime time = 1;
    for (const Case& c : cases) {
        const API_Guid terrain = Terrain(10, c.gx, c.gy);
        const API_Guid part = Place("Box", c.at);
        host->AddSolidLink(part, terrain, APISolid_SubtractDown, 1, time++, 0);
        const double lx = c.at.mirrored ? -1 : 1, ly = 1.5;
        const double cx = c.at.x + lx * std::cos(c.at.angle) - ly * std::sin(c.at.angle);
        const double cy = c.at.y + lx * std::sin(c.at.angle) + ly * std::cos(c.at.angle);
        EXPECT_NEAR(Volume(part), 6 * (c.at.level + c.at.zzyzx - (10 + c.gx * cx + c.gy * cy)), 1e-9);
        EXPECT_NEAR(Volume(terrain), 400 * (10 + 10 * c.gx + 10 * c.gy + 10), 1e-9);  // the operator stays whole
    }
    EXPECT_TRUE(Model3D::TakeNotes().empty());
}

// A cut and a fill that overlap: in link order the fill lands in the cut
// (nothing lost), the other way round the cut takes part of the fill too.
TEST_F(PartBodiesTest, TwoOperatorsApplyInLinkOrder)
{
    Parts({{"Box", Box}});
    const API_Guid terrain = Terrain(10);
    // Cut: 5 x 5 from z = 8 up. Fill: 4 x 5 from z = 9 to 12, half over the cut.
    const API_Guid cut = Place("Box", {5, 5, 8, 0, false, 0, 5, 5, 1});
    const API_Guid fill = Place("Box", {8, 5, 9, 0, false, 0, 4, 5, 3});
    host->AddSolidLink(terrain, cut, APISolid_Subtract, 1, 10, 0);
    host->AddSolidLink(terrain, fill, APISolid_Add, 1, 10, 1);
    // 8000 - 5 x 5 x 2 + 4 x 5 x 3 - the fill inside what is left (2 x 5 x 1).
    EXPECT_NEAR(Volume(terrain), 8000 - 50 + 60 - 10, 1e-9);

    HostModel::TheProject().links.Remove(terrain, fill);
    host->AddSolidLink(terrain, fill, APISolid_Add, 1, 5, 0);
    // 8000 + the fill outside the terrain (4 x 5 x 2) - the cut's column
    // through terrain and fill (5 x 5 x 2 and 2 x 5 x 2 above the terrain).
    EXPECT_NEAR(Volume(terrain), 8000 + 40 - 50 - 20, 1e-9);
}

// The result is made again when the target, an operator or the operator's
// stand-in changes, and only then.
TEST_F(PartBodiesTest, ResultsFollowChangesOfTargetOperatorAndStandIn)
{
    Parts({{"Box", Box}});
    const API_Guid terrain = Terrain(10);
    const API_Guid part = Place("Box", {5, 5, 7});
    host->AddSolidLink(terrain, part, APISolid_Subtract, 1, 1, 0);
    EXPECT_NEAR(Volume(terrain), 8000 - 18, 1e-9);

    auto change = [](const API_Guid& g, const std::function<void(API_Element&)>& edit) {
        HostModel::ElementRec* rec = HostModel::TheProject().Find(g);
        API_Element e = HostModel::ElemOf(*rec);
        edit(e);
        ASSERT_TRUE(HostModel::StoreElem(*rec, e));
        rec->elem.header.modiStamp = HostModel::TheProject().NextStamp();
    };
    change(part, [](API_Element& e) { e.object.level = 8; });
    EXPECT_NEAR(Volume(terrain), 8000 - 12, 1e-9);
    // Half as deep a box from the stand-in: B / 2.
    HostStandIn::Register(U("Box"), nullptr, [](const Context& c, Sink3D& s) {
        s.Prism({{{0, 0}, {c.A(), 0}, {c.A(), c.B() / 2}, {0, c.B() / 2}}}, 0, c.ZZYZX());
    });
    EXPECT_NEAR(Volume(terrain), 8000 - 6, 1e-9);
    // The terrain one higher: its top and bottom both move.
    change(terrain, [](API_Element& e) { e.mesh.level = 1; });
    EXPECT_NEAR(Volume(terrain), 8000 - 9, 1e-9);
    EXPECT_NEAR(Bounds(terrain).zMax, 11, 1e-12);
}

// A part written again in one write, the file's size unchanged, gives its
// new body at the very next read: the cached bodies follow the library, not
// a count of its writes.
TEST_F(PartBodiesTest, APartRewrittenInOneWriteGivesItsNewBodyAtOnce)
{
    Parts({{"Scripted", nullptr}});
    // The 3D script names the box's width: "W <digit>".
    Model3D::SetScriptBodySource([](const HostLibrary::Part& part, const Context& c, Sink3D& s, std::string& error) {
        const HostLibrary::Section* script = part.Data().FindFirst(HostLibrary::kSect3D);
        if (script == nullptr || script->bytes.size() < 3) {
            error = "no width";
            return false;
        }
        const double w = script->bytes[2] - '0';
        s.Prism({{{0, 0}, {w, 0}, {w, c.B()}, {0, c.B()}}}, 0, c.ZZYZX());
        return true;
    });
    auto rewrite = [&](const char* script) {
        const HostLibrary::Part* p = HostLibrary::FindByName(U("Scripted"), HostLibrary::kTypeObject);
        ASSERT_NE(p, nullptr);
        HostLibrary::PartFile data = p->Data();
        const fs::path file = p->file;
        std::erase_if(data.sections, [](const HostLibrary::Section& x) { return x.type == HostLibrary::kSect3D; });
        data.sections.push_back({HostLibrary::kSect3D, 0, 0, script});
        std::string error;
        ASSERT_EQ(HostLibrary::WritePartFile(file, data, error), NoError) << error;
    };
    rewrite("W 4\n");
    const API_Guid placed = Place("Scripted", {1, 1, 0});
    EXPECT_NEAR(Volume(placed), 4 * 3, 1e-9);
    rewrite("W 5\n");
    EXPECT_NEAR(Volume(placed), 5 * 3, 1e-9);
    rewrite("W 4\n");
    EXPECT_NEAR(Volume(placed), 4 * 3, 1e-9);
}

// An operator whose underside overlaps itself in plan cannot be swept: it is
// left out with a note (a violation in strict mode), while it still adds.
TEST_F(PartBodiesTest, AnOperatorFoldedOverItselfIsNotSweptButStillAdds)
{
    Parts({{"Hook", Hook}});
    Model3D::SetStrictGeometry(true);
    const API_Guid terrain = Terrain(10);
    // Standing at z 8 to 11: its upper arm (3 long, 1 deep, 1 thick) is the
    // part above the surface at 10.
    const API_Guid hook = Place("Hook", {5, 5, 8});
    EXPECT_NEAR(Volume(hook), 7, 1e-9);
    host->AddSolidLink(terrain, hook, APISolid_Subtract, 1, 1, 0);
    EXPECT_NEAR(Volume(terrain), 8000, 1e-9);
    const std::vector<std::string> notes = Model3D::TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("Mesh {" + Text(terrain) + "}: operator 1 left out: its sweep cannot be built"),
              std::string::npos)
        << notes[0];
    EXPECT_EQ(HostLog::TakeViolations().size(), 1u);
    HostModel::TheProject().links.Remove(terrain, hook);
    host->AddSolidLink(terrain, hook, APISolid_Add, 1, 2, 0);
    EXPECT_NEAR(Volume(terrain), 8000 + 3 * 1 * 1, 1e-9);
}

// Whatever a stand-in does wrong, its element has no body, the note names the
// element, the part and the fault (a violation in strict mode), and a terrain
// it is linked to stays whole.
TEST_F(PartBodiesTest, StandInsThatFailGiveNoBodyAndANoteNamingTheElement)
{
    struct Case {
        const char* part;
        HostStandIn::Draw3D draw;
        const char* why;
    };
    const Case cases[] = {
        {"Throws", [](const Context&, Sink3D&) { throw std::runtime_error("no good"); }, "its stand-in failed: no good"},
        {"ThrowsAnything", [](const Context&, Sink3D&) { throw 7; }, "its stand-in failed"},
        {"Open", [](const Context& c, Sink3D& s) { s.Body(BoxCorners(c), {kBoxFaces.begin(), kBoxFaces.end() - 1}); },
         "not closed"},
        {"Crossed", Crossed, "intersects itself"},
        {"AsksForNothing", [](const Context&, Sink3D& s) { s.PartBody(U("Nowhere"), nullptr); },
         "asks for the body of 'Nowhere'"},
        {"ShowsItself", [](const Context&, Sink3D& s) { s.PartBody(U("ShowsItself"), nullptr); }, "nested deeper"},
        {"NotANumber", [](const Context&, Sink3D& s) { s.Prism({{{0, 0}, {NAN, 0}, {1, 1}}}, 0, 1); },
         "not a finite number"},
        {"BadIndex", [](const Context& c, Sink3D& s) { s.Body(BoxCorners(c), {{0, 1, 99}}); }, "does not have"},
        {"PopsTooMany", [](const Context&, Sink3D& s) { s.Pop(1); }, "pops transformations it did not push"},
        {"Flattens", [](const Context& c, Sink3D& s) { s.PushScale(1, 1, 0); Box(c, s); }, "scale of zero"},
        {"NoStandIn", nullptr, "has no stand-in and no script the host reads"},
    };
    std::vector<std::pair<const char*, HostStandIn::Draw3D>> parts;
    for (const Case& c : cases)
        parts.emplace_back(c.part, c.draw);
    parts.emplace_back("DrawsNothing", [](const Context&, Sink3D&) {});
    Parts(parts);
    Model3D::SetStrictGeometry(true);
    const API_Guid terrain = Terrain(10);
    std::vector<API_Guid> placed;
    for (const Case& c : cases) {
        placed.push_back(Place(c.part, {5, 5, 7}));
        host->AddSolidLink(terrain, placed.back(), APISolid_Subtract, 1, static_cast<GSTime>(placed.size()), 0);
    }
    const API_Guid nothing = Place("DrawsNothing", {5, 5, 7});
    EXPECT_NEAR(Volume(terrain), 8000, 1e-9);
    const std::vector<std::string> notes = Model3D::TakeNotes();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].part);
        EXPECT_EQ(BodyCount(placed[k]), 0);
        GSErrCode err = NoError;
        Bounds(placed[k], &err);
        EXPECT_EQ(err, APIERR_NO3D);
        Volume(placed[k], &err);
        EXPECT_EQ(err, APIERR_NO3D);
        const std::string element = "Object {" + Text(placed[k]) + "}";
        const std::string part = std::string("library part '") + cases[k].part + "'";
        EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [&](const std::string& n) {
                      return n.find(element) != std::string::npos && n.find(part) != std::string::npos &&
                             n.find(cases[k].why) != std::string::npos;
                  }),
                  1);
    }
    // A part that draws no solid simply has none, and nothing is said.
    EXPECT_EQ(BodyCount(nothing), 0);
    EXPECT_EQ(notes.size(), std::size(cases));
    EXPECT_EQ(HostLog::TakeViolations().size(), std::size(cases));
}

// A part without a stand-in takes its body from the script-body source when
// one is set; the source's error is the note when it gives none.
TEST_F(PartBodiesTest, PartsWithoutStandInTakeTheirBodyFromTheScriptSource)
{
    Parts({{"Scripted", nullptr}, {"Unreadable", nullptr}});
    Model3D::SetScriptBodySource([](const HostLibrary::Part& part, const Context& c, Sink3D& s, std::string& error) {
        if (!part.name.IsEqual(U("Scripted"), true)) {
            error = "statement LOOP is not read";
            return false;
        }
        Box(c, s);
        return true;
    });
    const API_Guid scripted = Place("Scripted", {1, 1, 0});
    const API_Guid unreadable = Place("Unreadable", {1, 1, 0});
    EXPECT_NEAR(Volume(scripted), 6, 1e-9);
    EXPECT_EQ(BodyCount(unreadable), 0);
    const std::vector<std::string> notes = Model3D::TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("its scripts give no body: statement LOOP is not read"), std::string::npos) << notes[0];
}
