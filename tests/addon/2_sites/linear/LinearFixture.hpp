// The add-on loaded in a fresh host with its site parts and the linear
// parts' stand-ins, a terrain on a plane (every height it gives is the
// plane's) or a flat one, polylines, and the parts' parameters read back.
#pragma once

#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "host/api/Api3D.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/library/Library.hpp"
#include "host/model/Project.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/types/ApiSolidLink.hpp"
#include "standins/BandStandIns.hpp"
#include "standins/LinearStandIns.hpp"
#include "tests/addon/AddonFixture.hpp"

#include <string>
#include <vector>

class LinearFixture : public AddonFixture {
protected:
    static double Plane(double x, double y) { return 5.0 + 0.1 * x + 0.2 * y; }

    void SetUp() override
    {
        AddonFixture::SetUp();
        Load();
        Model3D::ClearCache();
        ASSERT_EQ(HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library"), NoError);
        RegisterBandStandIns();
        RegisterLinearStandIns();
        gMain.sideWalkData.Default();
        gMain.curbData.Default();
        gMain.bridgeData.Default();
        gMain.ditchData.Default();
        gMain.railwayData.Default();
        // A band 6 m wide drawn along its axis.
        gMain.SetDbl(EntGlobal, 5, 6.0);
        gMain.SetShrt(EntGlobal, 15, 2);
        gMain.SetDbl(EntGlobal, 4, gMain.sideWalkData.width);
    }
    void TearDown() override
    {
        for (const char* part : {"ZR_ROAD", "ZR_RAILWAY", "ZR_SIDEWALK", "ZR_CURB", "ZR_DITCH", "ZR_BRIDGE"})
            HostStandIn::Unregister(GS::UniString(part));
        AddonFixture::TearDown();
    }

    API_Element Get(const API_Guid& g)
    {
        API_Element e{};
        e.header.guid = g;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e;
    }
    // A terrain over (0, 0)-(40, 30), tagged; on the plane, or flat at `flat`.
    API_Element Terrain(bool plane = true, double flat = 10.0)
    {
        const std::vector<API_Coord> outline = {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
        std::vector<double> heights;
        for (std::size_t i = 0; i + 1 < outline.size(); ++i)
            heights.push_back(plane ? Plane(outline[i].x, outline[i].y) : flat);
        const API_Guid g = Host().AddMesh(outline, heights, {}, 3.0);
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
            UserData ud;
            ud.terrainGuid = g;
            API_Elem_Head head = Get(g).header;
            EXPECT_TRUE(ud.LinkEntity(EntTerrain, head));
            return NoError;
        });
        Host().EndAction();
        return Get(g);
    }
    API_Guid Polyline(const std::vector<API_Coord>& points)
    {
        return Host().AddPolygonElement(API_ElemType_PolyLine, points);
    }
    // The placed objects of a library part.
    std::vector<API_Element> Parts(const char* name)
    {
        const long index = VF_LibPart::Index(name, API_LibTypeObject);
        std::vector<API_Element> out;
        GS::Array<API_Guid> guids;
        ACAPI_Element_GetElemList(API_ElemType_Object, &guids);
        for (const API_Guid& g : guids) {
            const API_Element e = Get(g);
            if (e.object.libInd == index)
                out.push_back(e);
        }
        return out;
    }
    // A parameter of a placed part: its numbers, or its text.
    std::vector<double> Numbers(const API_Guid& g, const char* name)
    {
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
        VF_Params p(memo.params);
        VF_List<double> values;
        long rows = 0, cols = 0;
        std::vector<double> out;
        if (p.GetSetMatrixDoubleParam(values, rows, cols, VF_String(name, VF_String::EncASCII), 0))
            for (long i = 0; i < values.GetCount(); ++i)
                out.push_back(values[i]);
        ACAPI_DisposeElemMemoHdls(&memo);
        return out;
    }
    double Number(const API_Guid& g, const char* name)
    {
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
        VF_Params p(memo.params);
        double v = std::nan("");
        if (!p.GetSetDoubleParam(v, VF_String(name, VF_String::EncASCII), 0)) {
            short s = 0;
            if (p.GetSetShortParam(s, VF_String(name, VF_String::EncASCII), 0))
                v = s;
        }
        ACAPI_DisposeElemMemoHdls(&memo);
        return v;
    }
    // Writes numbers into a part's parameters in one step, each as a real or,
    // where the parameter is a short, as that.
    void SetNumbers(const API_Guid& g, const std::vector<std::pair<const char*, double>>& values)
    {
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
            API_ElementMemo memo{};
            EXPECT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
            VF_Params p(memo.params);
            for (const auto& [name, value] : values) {
                double v = value;
                short s = static_cast<short>(value);
                EXPECT_TRUE(p.GetSetDoubleParam(v, VF_String(name, VF_String::EncASCII), 1) ||
                            p.GetSetShortParam(s, VF_String(name, VF_String::EncASCII), 1))
                    << name;
            }
            API_Element e = Get(g), mask{};
            GS::Array<API_Guid> guids;
            guids.Push(g);
            EXPECT_EQ(ACAPI_Element_ChangeParameters(guids, &e, &memo, &mask), NoError);
            ACAPI_DisposeElemMemoHdls(&memo);
            return NoError;
        });
        Host().EndAction();
    }
    // Writes cells (row, column, value) of an array parameter of a part in
    // one step, as stored data that no command wrote.
    struct Cell {
        int row, col;
        double value;
    };
    void SetCells(const API_Guid& g, const char* name, const std::vector<Cell>& cells)
    {
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
            API_ElementMemo memo{};
            EXPECT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
            VF_Params params(memo.params);
            for (const Cell& c : cells)
                EXPECT_NE(params.SetRealArrayParam(name, c.row, c.col, c.value), -1);
            memo.params = params.GetHandle();
            params.SetHandle(nullptr);
            GS::Array<API_Guid> one;
            one.Push(g);
            API_Element e = Get(g), mask{};
            EXPECT_EQ(ACAPI_Element_ChangeParameters(one, &e, &memo, &mask), NoError);
            ACAPI_DisposeElemMemoHdls(&memo);
            return NoError;
        });
        Host().EndAction();
    }
    // Only these elements selected.
    void SelectOnly(const std::vector<API_Guid>& guids)
    {
        ACAPI_Element_DeselectAll();
        Host().Select(guids);
    }
    std::string Text(const API_Guid& g, const char* name)
    {
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
        VF_Params p(memo.params);
        VF_String s;
        p.GetSetStringParam(s, VF_String(name, VF_String::EncASCII), 0);
        ACAPI_DisposeElemMemoHdls(&memo);
        return s.ToCStr(VF_String::EncUTF8).Get();
    }
    // Node rows (x, y, status, z) of a part brought to the plan (the part
    // stands unturned where it was placed).
    std::vector<API_Coord3D> PlanNodes(const API_Element& part, const char* name)
    {
        const std::vector<double> v = Numbers(part.header.guid, name);
        std::vector<API_Coord3D> out;
        for (std::size_t i = 0; i + 3 < v.size(); i += 4)
            out.push_back({v[i] + part.object.pos.x, v[i + 1] + part.object.pos.y, v[i + 3]});
        return out;
    }
    static double TerrainVolume(const API_Guid& g)
    {
        API_ElementQuantity q{};
        API_Quantities quantities{};
        quantities.elements = &q;
        EXPECT_EQ(ACAPI_Element_GetQuantities(g, nullptr, &quantities, nullptr), NoError);
        return q.mesh.volume;
    }
    // The solid links whose operator is `op` and target `target`.
    static bool Linked(const API_Guid& target, const API_Guid& op)
    {
        GS::Array<API_Guid> operators;
        if (ACAPI_Element_SolidLink_GetOperators(target, &operators) != NoError)
            return false;
        for (const API_Guid& g : operators)
            if (g == op)
                return true;
        return false;
    }
};
