// The add-on loaded in a fresh host, with the helpers of the terrain tests:
// survey points and break lines made through the add-on's own creation
// functions (or its commands), the outline drawn as a rectangle and the
// terrain built through the palette commands.
#pragma once

#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/Constraint.hpp"
#include "addon/2_sites/terrain/Point.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/answers/Answers.hpp"
#include "host/api/ApiUndo.hpp"
#include "tests/addon/AddonFixture.hpp"

#include <cmath>
#include <functional>

#ifdef LANTOVA_HAVE_GEOS
#include <geos_c.h>
#endif
#include <string>
#include <vector>

class TerrainFixture : public AddonFixture {
protected:
    void SetUp() override
    {
        AddonFixture::SetUp();
        Load();
        // The built-in defaults, as the preferences would give them.
        gMain.pointData.Default();
        gMain.terrainData.Default();
        gMain.constraintData.layer = 1;
        gMain.outlineData.layer = 1;
    }

    // A survey point made as the point command makes it, one undo step.
    API_Guid Point(double x, double y, double level, std::int32_t layer = 1)
    {
        PointData r = gMain.pointData;
        r.level = level;
        r.layer = layer;
        API_Guid g = APINULLGuid;
        // As the commands make them: the add-on's own new elements.
        gIsCreating = true;
        ACAPI_CallUndoableCommand("point", [&] {
            return CreateSurveyPoint({x, y}, r, 0, &g) ? NoError : APIERR_GENERAL;
        });
        Host().EndAction();
        return g;
    }
    void Line(double x0, double y0, double x1, double y1)
    {
        ConstraintData r = gMain.constraintData;
        gIsCreating = true;
        ACAPI_CallUndoableCommand("line", [&] {
            return CreateBreakLine({x0, y0}, {x1, y1}, r, 0) ? NoError : APIERR_GENERAL;
        });
        Host().EndAction();
    }
    // The outline command with a rectangle from (x0, y0) to (x1, y1).
    void RectOutline(double x0, double y0, double x1, double y1)
    {
        HostScript::ExpectDialog(32546, {HostScript::Act::Choose(9), HostScript::Act::Click(1)});
        HostScript::ExpectPoint(x0, y0);
        HostScript::ExpectPolygon({{false, {x1, y1, 0}}});
        gMain.Outline();
        Host().EndAction();
    }
    // The terrain command, confirmed, with the alert that the terrain was built.
    void BuildTerrain(bool expectBuilt = true)
    {
        HostScript::ExpectDialog(32547, {HostScript::Act::Click(1)});
        if (expectBuilt)
            HostScript::ExpectAlert(1, -3);
        gMain.Terrain();
        Host().EndAction();
    }
    std::vector<API_Element> Elements(Entities kind, API_ElemTypeID type)
    {
        VF_List<API_Element> list;
        gMain.GetEntities(kind, type, false, list);
        std::vector<API_Element> out;
        for (long i = 0; i < list.GetCount(); ++i)
            out.push_back(list[i]);
        return out;
    }
    // The plan area of the top triangles of the mesh InitMesh read last.
    static double TopArea()
    {
        double top = 0;
        for (std::size_t f = 0; f < SurfaceFaceCount(); ++f) {
            const std::span<const API_Coord3D> o = SurfaceFaceOutline(f);
            for (std::size_t i = 0; i < o.size(); ++i) {
                const API_Coord3D& a = o[i];
                const API_Coord3D& b = o[(i + 1) % o.size()];
                top += (a.x * b.y - b.x * a.y) / 2;
            }
        }
        return std::fabs(top);
    }
#ifdef LANTOVA_HAVE_GEOS
    // GEOS's area of the polygon of closed rings: the shell, then the holes.
    static double GeosArea(const std::vector<std::vector<API_Coord>>& rings)
    {
        GEOSContextHandle_t g = GEOS_init_r();
        std::vector<GEOSGeometry*> made;
        for (const std::vector<API_Coord>& r : rings) {
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(g, static_cast<unsigned>(r.size()), 2);
            for (std::size_t i = 0; i < r.size(); ++i)
                GEOSCoordSeq_setXY_r(g, seq, static_cast<unsigned>(i), r[i].x, r[i].y);
            made.push_back(GEOSGeom_createLinearRing_r(g, seq));
        }
        GEOSGeometry* poly =
            GEOSGeom_createPolygon_r(g, made[0], made.data() + 1, static_cast<unsigned>(made.size() - 1));
        double area = 0;
        GEOSArea_r(g, poly, &area);
        GEOSGeom_destroy_r(g, poly);
        GEOS_finish_r(g);
        return area;
    }
#endif
    // A fingerprint of the whole project: every element's record, memo and
    // user data, so that "nothing changed" can be checked exactly.
    std::string Snapshot()
    {
        std::string s;
        for (auto&& [order, rec] : Host().Project().elements) {
            s.append(reinterpret_cast<const char*>(&rec.elem.header.guid), sizeof(API_Guid));
            s.append(reinterpret_cast<const char*>(&rec.elem.header.modiStamp), sizeof(std::uint64_t));
            if (rec.userData) {
                const std::vector<char> bytes = rec.userData->Bytes();
                s.append(bytes.begin(), bytes.end());
            }
        }
        return s;
    }
};
