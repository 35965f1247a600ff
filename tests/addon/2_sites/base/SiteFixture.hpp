// A terrain on a plane for the site-object base's tests: a rectangular
// terrain mesh whose every vertex lies on z = 5 + 0.1 x + 0.2 y (so every
// height the terrain gives is that plane's), polygon elements with arcs,
// and the add-on's site parts from its library folder.
#pragma once

#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Params.hpp"
#include "host/model3d/Hooks.hpp"
#include "tests/addon/StoreFixture.hpp"

#include <cmath>
#include <string>
#include <vector>

class SiteFixture : public StoreFixture {
protected:
    static double Plane(double x, double y) { return 5.0 + 0.1 * x + 0.2 * y; }

    void SetUp() override { Model3D::ClearCache(); }
    void TearDown() override
    {
        HostCalls::ClearInjections();
        StoreFixture::TearDown();
    }

    // The terrain mesh over (0, 0) - (40, 30), tagged as a terrain, with level
    // points on the plane where asked (the user can raise them).
    API_Element Terrain(double skirt = 3.0, const std::vector<API_Coord>& levelPoints = {})
    {
        const std::vector<API_Coord> outline = {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
        std::vector<double> heights;
        for (std::size_t i = 0; i + 1 < outline.size(); ++i)
            heights.push_back(Plane(outline[i].x, outline[i].y));
        std::vector<API_Coord3D> levels;
        for (const API_Coord& p : levelPoints)
            levels.push_back({p.x, p.y, Plane(p.x, p.y)});
        const API_Guid g = host.AddMesh(outline, heights, levels, skirt);
        API_Element e = Element(g);
        InStep([&] {
            UserData ud;
            ud.terrainGuid = g;
            EXPECT_TRUE(ud.LinkEntity(EntTerrain, e.header));
        });
        return Element(g);
    }

    // A polyline or hatch of closed or open contours with arcs (start index, sweep).
    API_Guid Polygon(API_ElemTypeID type, const std::vector<std::vector<API_Coord>>& contours,
                     const std::vector<std::pair<int, double>>& arcs = {})
    {
        API_Element e{};
        e.header.typeID = type;
        e.header.layer = 1;
        HostModel::MemoData memo;
        memo.coords.push_back({0, 0});
        memo.pends.push_back(0);
        for (const auto& c : contours) {
            memo.coords.insert(memo.coords.end(), c.begin(), c.end());
            memo.pends.push_back(static_cast<std::int32_t>(memo.coords.size() - 1));
        }
        for (const auto& [at, sweep] : arcs)
            memo.parcs.push_back(API_PolyArc{at, at + 1, sweep});
        API_Polygon poly{static_cast<std::int32_t>(memo.coords.size() - 1), static_cast<std::int32_t>(contours.size()),
                         static_cast<std::int32_t>(arcs.size()), 0};
        if (type == API_ElemType_Hatch)
            e.hatch.poly = poly;
        else
            e.polyLine.poly = poly;
        return host.AddElement(e, std::move(memo));
    }

    // The add-on's own library folder, active, so its parts can be placed.
    void SiteLibrary()
    {
        ASSERT_EQ(HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library"), NoError);
    }
    long PartIndex(const char* name) { return VF_LibPart::Index(name, API_LibTypeObject); }

    // --- placed parts ---
    struct Triple {
        API_Element cut, fill, result;
    };

    // A placed part of the add-on's library with its role, its observer attached.
    API_Element PlacePart(const char* part, const char* role, double x, double y, API_AttributeIndex layer = 1)
    {
        const long index = PartIndex(part);
        EXPECT_GT(index, 0) << part;
        const API_Guid g = host.AddObject(static_cast<std::int32_t>(index), x, y, layer);
        if (role != nullptr)
            SetText(g, "operatore", role);
        EXPECT_EQ(ACAPI_Element_AttachObserver(g, 0), NoError);
        return Element(g);
    }
    // A cut, fill and result part of one object on the terrain, linked as the
    // tools link them: sibling flags, user-data records, solid links.
    Triple PlaceTriple(Entities kind, const char* part, API_Element& terrain, double x = 10, double y = 10,
                       API_AttributeIndex cutLayer = 1)
    {
        Triple t{PlacePart(part, "cut", x, y, cutLayer), PlacePart(part, "fill", x, y, cutLayer),
                 PlacePart(part, "result", x, y)};
        InStep([&] {
            BaseCls b;
            b.terrain = terrain;
            for (API_Element* e : {&t.cut, &t.fill, &t.result})
                EXPECT_TRUE(b.AssignUnID(*e, t.result.header.guid, t.cut.header.guid, t.fill.header.guid,
                                         static_cast<short>(kind)));
            UserData ud;
            EXPECT_TRUE(ud.LinkEntities(kind, t.cut, t.fill, t.result, terrain, false));
            EXPECT_TRUE(b.CreateLink(t.cut.header.guid, t.fill.header.guid));
        });
        host.EndAction();
        return {Element(t.cut.header.guid), Element(t.fill.header.guid), Element(t.result.header.guid)};
    }
    // A ditch's cut and result parts, paired.
    std::pair<API_Element, API_Element> PlaceDitch(API_Element& terrain)
    {
        API_Element cut = PlacePart("ZR_DITCH", nullptr, 10, 10);
        API_Element result = PlacePart("ZR_DITCH", nullptr, 10, 10);
        SetNumber(cut.header.guid, "onlyCut", 1);
        InStep([&] {
            BaseCls b;
            API_Guid none = APINULLGuid;
            for (API_Element* e : {&cut, &result})
                EXPECT_TRUE(b.AssignUnID(*e, result.header.guid, cut.header.guid, none, EntDitch));
            UserData ud;
            EXPECT_TRUE(ud.LinkDitchEntities(EntDitch, cut, result, terrain, VF_String("D", VF_String::EncASCII), false));
        });
        host.EndAction();
        return {Element(cut.header.guid), Element(result.header.guid)};
    }

    // --- parameters of placed parts, read from a fresh memo ---
    template <typename F>
    void WithParams(const API_Guid& guid, bool store, F body)
    {
        API_ElementMemo memo{};
        ASSERT_EQ(ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars), NoError);
        VF_Params params(memo.params);
        body(params);
        if (store)
            InStep([&] {
                API_Element e = Element(guid);
                API_Element mask{};
                GS::Array<API_Guid> guids;
                guids.Push(guid);
                EXPECT_EQ(ACAPI_Element_ChangeParameters(guids, &e, &memo, &mask), NoError);
            });
        ACAPI_DisposeElemMemoHdls(&memo);
    }
    double Number(const API_Guid& guid, const char* name)
    {
        double v = 0.0;
        WithParams(guid, false, [&](VF_Params& p) {
            EXPECT_TRUE(p.GetSetDoubleParam(v, VF_String(name, VF_String::EncASCII), 0)) << name;
        });
        return v;
    }
    std::string Text(const API_Guid& guid, const char* name)
    {
        VF_String v;
        WithParams(guid, false, [&](VF_Params& p) {
            EXPECT_TRUE(p.GetSetStringParam(v, VF_String(name, VF_String::EncASCII), 0)) << name;
        });
        const VF_CString c = v.ToCStr(VF_String::EncUTF8);
        return c.Get() != nullptr ? c.Get() : "";
    }
    void SetNumber(const API_Guid& guid, const char* name, double value)
    {
        WithParams(guid, true, [&](VF_Params& p) {
            EXPECT_TRUE(p.GetSetDoubleParam(value, VF_String(name, VF_String::EncASCII), 1)) << name;
        });
    }
    void SetText(const API_Guid& guid, const char* name, const char* value)
    {
        WithParams(guid, true, [&](VF_Params& p) {
            VF_String v(value, VF_String::EncASCII);
            EXPECT_TRUE(p.GetSetStringParam(v, VF_String(name, VF_String::EncASCII), 1)) << name;
        });
    }
    // The sibling links a part's record names: result, cut, fill.
    std::vector<API_Guid> Links(const API_Element& part, Entities kind)
    {
        UserData ud;
        EXPECT_TRUE(ud.FromEntity(kind, part.header, false));
        return {VF_General::StringToGuid(ud.resultID), VF_General::StringToGuid(ud.cutID),
                VF_General::StringToGuid(ud.fillID), VF_General::StringToGuid(ud.attachTerrainID)};
    }
    bool Exists(const API_Guid& guid)
    {
        API_Element e{};
        e.header.guid = guid;
        return ACAPI_Element_Get(&e) == NoError;
    }
};
