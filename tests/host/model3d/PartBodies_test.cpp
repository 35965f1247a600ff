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
        HostModel::SetRealParam(rec->memo.params, "ZZYZX", at.zzyzx);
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
