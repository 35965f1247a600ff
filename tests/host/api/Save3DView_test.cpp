// Saving the 3D view as a library part: the saved part's 3D script gives back
// the shown result bodies vertex for vertex, its 2D script draws their top
// view, and a save that cannot be done leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/api/Api3DWindow.hpp"
#include "host/api/ApiSave.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/library/Library.hpp"
#include "host/library/ParamRecords.hpp"
#include "host/library/Script.hpp"
#include "host/model/Project.hpp"
#include "host/model3d/ElementBodies.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/script/SimHost.hpp"
#include "host/types/ApiShapePrims.hpp"
#include "host/types/ApiSolidLink.hpp"

namespace {

namespace fs = std::filesystem;

class Save3DViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Model3D::ClearCache();
        Host3DWindow::Reset();
        HostSave::Reset();
    }
    void TearDown() override
    {
        Model3D::TakeNotes();
        std::string all;
        for (const std::string& p : host_.TearDownProblems())
            all += p + "\n";
        EXPECT_TRUE(all.empty()) << all;
    }

    GSErrCode Save(const fs::path& where)
    {
        IO::Location file(where.string().c_str());
        API_FileSavePars pars;
        std::memset(&pars, 0, sizeof pars);
        pars.fileTypeID = APIFType_Object3DView;
        pars.file = &file;
        return ACAPI_Automate('SAVE', &pars);
    }

    // A 40 × 30 terrain on the plane z = 100 + 0.1 x + 0.05 y with a level
    // point at its middle, and a 2 × 2 slab whose body cuts a pit into it.
    API_Guid Terrain()
    {
        const std::vector<API_Coord> outline{{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
        std::vector<double> heights;
        for (std::size_t i = 0; i + 1 < outline.size(); ++i)
            heights.push_back(100 + 0.1 * outline[i].x + 0.05 * outline[i].y);
        return host_.AddMesh(outline, heights, {{20, 15, 100 + 2 + 0.75}}, 1.0);
    }
    API_Guid Slab(double x, double y, double top)
    {
        const API_Guid g = host_.AddPolygonElement(API_ElemType_Slab, {{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}, {x, y}});
        HostModel::ElementRec* rec = host_.Project().Find(g);
        rec->elem.slab.level = top;
        rec->elem.slab.thickness = 1;
        return g;
    }

    // The bodies the 3D model shows for an element, as plain data.
    static std::vector<const Model3D::Body*> BodiesOf(const API_Guid& guid)
    {
        std::vector<const Model3D::Body*> out;
        std::int32_t first = 0, last = -1;
        EXPECT_TRUE(Model3D::BodyRange(guid, first, last));
        for (std::int32_t i = first; i <= last; ++i)
            out.push_back(Model3D::BodyAt(i)->body.get());
        return out;
    }

    static void ExpectSame(const HostLibrary::ScriptBody& saved, const Model3D::Body& shown)
    {
        ASSERT_EQ(saved.vertices.size(), shown.vertices.size());
        for (std::size_t i = 0; i < shown.vertices.size(); ++i) {
            EXPECT_EQ(saved.vertices[i].x, shown.vertices[i].x) << i;
            EXPECT_EQ(saved.vertices[i].y, shown.vertices[i].y) << i;
            EXPECT_EQ(saved.vertices[i].z, shown.vertices[i].z) << i;
        }
        ASSERT_EQ(saved.faceEnds.size(), shown.faces.size());
        std::size_t contour = 0, corner = 0;
        for (Model3D::FaceView f : shown.faces) {
            for (Model3D::ContourView c : f.contours) {
                for (const std::uint32_t v : c)
                    ASSERT_EQ(saved.indices[corner++], v);
                ASSERT_EQ(saved.contourEnds[contour++], corner);
            }
        }
    }

    // The saved part as the library loaded it, and its parameters.
    const HostLibrary::Part* Loaded(const char* name, double& a, double& b, double& zzyzx, API_AddParType**& params)
    {
        const HostLibrary::Part* part = HostLibrary::FindByName(GS::UniString(name, GS::CC_UTF8), HostLibrary::kTypeObject);
        EXPECT_NE(part, nullptr);
        if (part == nullptr)
            return nullptr;
        std::vector<HostLibrary::ParamDef> defs;
        EXPECT_TRUE(HostLibrary::DefaultParams(*part, defs, a, b));
        for (const HostLibrary::ParamDef& d : defs)
            if (d.name == "ZZYZX")
                zzyzx = d.numbers[0];
        EXPECT_EQ(HostLibrary::ParamsToHandle(defs, &params), NoError);
        return part;
    }

    SimHost host_;
};

TEST_F(Save3DViewTest, TheSavedPartGivesBackTheShownResultBodiesAndDrawsTheirTopView)
{
    const API_Guid mesh = Terrain();
    const API_Guid pit = Slab(10, 10, 101.5);
    const API_Guid other = Slab(50, 0, 100);  // shown only when everything is
    host_.AddSolidLink(mesh, pit, APISolid_Subtract, 1, 10, 1);
    host_.Select({mesh});
    ASSERT_EQ(ACAPI_Automate('SS3D'), NoError);
    const fs::path file = HostLibrary::EmbeddedFolder() / "tmpCL.gsm";
    ASSERT_EQ(Save(file), NoError);

    double a = 0, b = 0, zzyzx = 0;
    API_AddParType** params = nullptr;
    const HostLibrary::Part* part = Loaded("tmpCL", a, b, zzyzx, params);  // loaded at once
    ASSERT_NE(part, nullptr);
    const std::vector<const Model3D::Body*> shown = BodiesOf(mesh);
    ASSERT_EQ(shown.size(), 1u);
    // The result, cut: the pit's floor lies on the slab's bottom.
    EXPECT_TRUE(std::any_of(shown[0]->vertices.begin(), shown[0]->vertices.end(),
                            [](const Model3D::Point3& v) { return v.z == 100.5 && v.x >= 10 && v.x <= 12; }));
    const Model3D::Box3 box = Model3D::BoundingBox(*shown[0]);
    EXPECT_EQ(a, box.xMax - box.xMin);
    EXPECT_EQ(b, box.yMax - box.yMin);
    EXPECT_EQ(zzyzx, box.zMax - box.zMin);
    EXPECT_EQ(part->Data().FindFirst(HostLibrary::kSect3D)->bytes,
              "! 3D view saved as tmpCL.gsm\nMULX 1\nMULY 1\nMULZ 1\nADDX 0\nADDY 0\nADDZ 0\nBINARY 3, 1\nDEL TOP\n");
    EXPECT_EQ(part->Data().FindFirst(HostLibrary::kSect2D)->bytes, "PROJECT2 3, 270, 2\n");

    const HostStandIn::Context context(params, a, b, zzyzx, part->index);
    std::vector<HostLibrary::ScriptBody> saved;
    std::string error;
    ASSERT_TRUE(HostLibrary::ScriptBody3D(part->Data(), context, saved, error)) << error;
    ASSERT_EQ(saved.size(), 1u);
    ExpectSame(saved[0], *shown[0]);

    // Placed at the origin, the part's symbol is the top view: its polygons
    // cover the terrain's outline once, the pit's floor included.
    API_Element o{};
    o.header.typeID = API_ElemType_Object;
    o.header.layer = 1;
    o.object.libInd = part->index;
    o.object.xRatio = a;
    o.object.yRatio = b;
    const API_Guid placed = host_.AddElement(o);
    static double area;
    static int polygons;
    area = 0;
    polygons = 0;
    API_Elem_Head head{};
    head.guid = placed;
    ASSERT_EQ(ACAPI_Element_ShapePrims(head,
                                       [](const API_PrimElement* p, const void* par1, const void*, const void*) -> GSErrCode {
                                           if (p->header.typeID != API_PrimPolyID)
                                               return NoError;
                                           const auto* c = static_cast<const API_Coord*>(par1);
                                           for (int i = 1; i < p->poly.nCoords; ++i)
                                               area += (c[i].x * c[i + 1].y - c[i + 1].x * c[i].y) / 2;
                                           ++polygons;
                                           return NoError;
                                       }),
              NoError);
    EXPECT_GT(polygons, 2);
    EXPECT_NEAR(area, 40 * 30, 1e-9);

    // Placed, the part shows in 3D the body its script keeps: the terrain's.
    const std::vector<const Model3D::Body*> placedBodies = BodiesOf(placed);
    ASSERT_EQ(placedBodies.size(), 1u);
    ExpectSame(saved[0], *placedBodies[0]);

    // Everything shown again: every body, in creation order; the operator
    // slab shows its own body, the placed part its script's.
    ASSERT_EQ(ACAPI_Automate('SA3D'), NoError);
    ASSERT_EQ(Save(file), NoError);
    part = HostLibrary::FindByName(GS::UniString("tmpCL", GS::CC_UTF8), HostLibrary::kTypeObject);
    ASSERT_TRUE(HostLibrary::ScriptBody3D(part->Data(), context, saved, error)) << error;
    ASSERT_EQ(saved.size(), 4u);
    ExpectSame(saved[0], *shown[0]);
    ExpectSame(saved[1], *BodiesOf(pit)[0]);
    ExpectSame(saved[2], *BodiesOf(other)[0]);
    ExpectSame(saved[3], *placedBodies[0]);
    HostParams::Dispose(&params);
}

TEST_F(Save3DViewTest, ASaveThatCannotBeDoneLeavesNoFileAndSaysWhy)
{
    const fs::path file = HostLibrary::EmbeddedFolder() / "empty.gsm";
    EXPECT_EQ(Save(file), APIERR_NO3D);  // nothing shown has a body
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(HostSave::Requests().back().error, "nothing shown in the 3D window has a body");

    Terrain();
    const fs::path nowhere = fs::path(host_.Home()) / "no such folder" / "view.gsm";
    EXPECT_EQ(Save(nowhere), APIERR_GENERAL);
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
    EXPECT_FALSE(HostSave::Requests().back().error.empty());

    const fs::path builtIn = fs::path(host_.Home()) / "builtin";
    fs::create_directories(builtIn);
    HostLibrary::SetBuiltInFolder(builtIn);
    EXPECT_EQ(Save(builtIn / "view.gsm"), APIERR_READONLY);
    EXPECT_TRUE(fs::is_empty(builtIn));
    EXPECT_TRUE(HostLog::TakeViolations().empty());
}

// The add-on's sequence around a save: keep the projection, set a parallel
// top view, rebuild, save, put the projection back, show everything again.
// The window's settings read back as set and change no geometry: the part
// saved under the top view holds what the one saved under the user's view does.
TEST_F(Save3DViewTest, TheWindowsSettingsReadBackAndChangeNothingSaved)
{
    const API_Guid mesh = Terrain();
    host_.Select({mesh});
    ASSERT_EQ(ACAPI_Automate('SS3D'), NoError);
    API_3DWindowInfo window{};
    window.scale = 250;
    window.hSize = 640;
    ASSERT_EQ(ACAPI_Environment('CW3D', &window), NoError);
    API_3DWindowInfo windowBack{};
    ASSERT_EQ(ACAPI_Environment('GW3D', &windowBack), NoError);
    EXPECT_EQ(std::memcmp(&window, &windowBack, sizeof window), 0);

    const fs::path userView = HostLibrary::EmbeddedFolder() / "user.gsm";
    ASSERT_EQ(Save(userView), NoError);
    API_3DProjectionInfo kept{};
    ASSERT_EQ(ACAPI_Environment('GP3D', &kept), NoError);
    API_3DProjectionInfo top{};
    top.azimuth = 270;
    top.elevation = 240;
    top.viewCone = 35;
    top.projectionMode = 3;
    for (int i = 0; i < 3; ++i)
        top.transformation[i * 4 + i] = top.inverse[i * 4 + i] = 1;
    ASSERT_EQ(ACAPI_Environment('CP3D', &top), NoError);
    const std::int32_t rebuilds = host_.Project().rebuildCount;
    bool regenerate = true;
    ASSERT_EQ(ACAPI_Automate('RBLD', &regenerate), NoError);
    EXPECT_EQ(host_.Project().rebuildCount, rebuilds + 1);
    const fs::path topView = HostLibrary::EmbeddedFolder() / "tmpCL.gsm";
    ASSERT_EQ(Save(topView), NoError);
    API_3DProjectionInfo back{};
    ASSERT_EQ(ACAPI_Environment('GP3D', &back), NoError);
    EXPECT_EQ(std::memcmp(&back, &top, sizeof top), 0);
    ASSERT_EQ(ACAPI_Environment('CP3D', &kept), NoError);
    ASSERT_EQ(ACAPI_Automate('SA3D'), NoError);
    EXPECT_FALSE(Host3DWindow::Current().showsSelection);

    const HostLibrary::Part* a = HostLibrary::FindByName(GS::UniString("user", GS::CC_UTF8), HostLibrary::kTypeObject);
    const HostLibrary::Part* b = HostLibrary::FindByName(GS::UniString("tmpCL", GS::CC_UTF8), HostLibrary::kTypeObject);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Data().Find(HostLibrary::kSectBody, 1)->bytes, b->Data().Find(HostLibrary::kSectBody, 1)->bytes);
    EXPECT_EQ(a->Data().FindFirst(HostLibrary::kSectParams)->bytes, b->Data().FindFirst(HostLibrary::kSectParams)->bytes);

    // A selection without a body (nothing selected) shows nothing to save.
    host_.UserDeselectAll();
    ASSERT_EQ(ACAPI_Automate('SS3D'), NoError);
    EXPECT_EQ(Save(HostLibrary::EmbeddedFolder() / "nothing.gsm"), APIERR_NO3D);
}

}  // namespace
