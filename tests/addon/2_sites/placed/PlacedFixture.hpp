// The add-on loaded in a fresh host with its site library active, and the
// terrains the placed-object tests stand things on: a plane
// z = 5 + 0.1 x + 0.2 y over (0, 0)-(40, 30), and a cone whose apex stands
// over (20, 15).
#pragma once

#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/model3d/Hooks.hpp"
#include "tests/addon/AddonFixture.hpp"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

class PlacedFixture : public AddonFixture {
protected:
    void SetUp() override
    {
        AddonFixture::SetUp();
        Model3D::ClearCache();
        Load();
        ASSERT_EQ(HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library"), NoError);
    }

    static double Plane(double x, double y) { return 5.0 + 0.1 * x + 0.2 * y; }
    static constexpr double kApex = 20.0, kConeSlope = 0.5;
    static double Cone(double x, double y) { return kApex - kConeSlope * std::hypot(x - 20, y - 15); }

    // The report window's lines written about one kind ("Tree:", "Object:").
    static std::vector<std::string> ReportedAbout(const std::string& kind)
    {
        std::vector<std::string> lines;
        for (const SimHost::ReportLine& l : SimHost::ReportLines())
            if (l.text.rfind(kind, 0) == 0)
                lines.push_back(l.text);
        return lines;
    }

    API_Element Element(const API_Guid& guid)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = guid;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e;
    }
    void InStep(const std::function<void()>& body)
    {
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
            body();
            return NoError;
        });
    }
    API_Element Tag(const API_Guid& g)
    {
        API_Element e = Element(g);
        InStep([&] {
            UserData ud;
            ud.terrainGuid = g;
            EXPECT_TRUE(ud.LinkEntity(EntTerrain, e.header));
        });
        Host().EndAction();
        return Element(g);
    }
    // The plane terrain, on a story of its own when `story` is given.
    API_Element PlaneTerrain(std::int16_t story = 0)
    {
        const std::vector<API_Coord> outline = {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
        std::vector<double> heights;
        for (std::size_t i = 0; i + 1 < outline.size(); ++i)
            heights.push_back(Plane(outline[i].x, outline[i].y));
        const API_Guid g = Host().AddMesh(outline, heights, {}, 3.0);
        if (story != 0) {
            SimHost::Project().Find(g)->elem.header.floorInd = story;
            Model3D::ClearCache();
        }
        return Tag(g);
    }
    // The cone: its apex a level point, its corners on the cone, so that
    // the triangles run from the apex to the corners and every point on
    // those edges lies on the cone.
    API_Element ConeTerrain()
    {
        const std::vector<API_Coord> outline = {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
        std::vector<double> heights;
        for (std::size_t i = 0; i + 1 < outline.size(); ++i)
            heights.push_back(Cone(outline[i].x, outline[i].y));
        return Tag(Host().AddMesh(outline, heights, {{20, 15, kApex}}, 3.0));
    }
    // An open (or closed) polyline through the points.
    API_Guid Polyline(const std::vector<API_Coord>& pts)
    {
        return Host().AddPolygonElement(API_ElemType_PolyLine, pts);
    }
    std::vector<API_Element> OfType(API_ElemTypeID type)
    {
        GS::Array<API_Guid> guids;
        ACAPI_Element_GetElemList(type, &guids, API_VariationGeneric, 0);
        std::vector<API_Element> out;
        for (GS::USize i = 0; i < guids.GetSize(); ++i)
            out.push_back(Element(guids[i]));
        return out;
    }
    long PartIndex(const char* name) { return VF_LibPart::Index(name, API_LibTypeObject); }
    // A number parameter of a placed part.
    double Number(const API_Guid& g, const char* name)
    {
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
        VF_Params p(memo.params);
        const double v = p.GetRealParam(name);
        ACAPI_DisposeElemMemoHdls(&memo);
        return v;
    }
    std::vector<double> Numbers(const API_Guid& g, const char* name, long& d1, long& d2)
    {
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
        VF_Params p(memo.params);
        VF_List<double> list;
        d1 = d2 = 0;
        p.GetSetMatrixDoubleParam(list, d1, d2, VF_String(name, VF_String::EncASCII), 0);
        ACAPI_DisposeElemMemoHdls(&memo);
        std::vector<double> out;
        for (long i = 0; i < list.GetCount(); ++i)
            out.push_back(list[i]);
        return out;
    }
};
