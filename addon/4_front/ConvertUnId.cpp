#include "addon/4_front/ConvertUnId.hpp"

#include "addon/1_vocabulary/EntityScan.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "addon/2_sites/base/PartEdit.hpp"
#include "addon/2_sites/linear/Section.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_Params.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/Report.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

namespace {

VF_String Text(short list, long index)
{
    return VF_Resource_GetString(static_cast<short>(list + gVF_Language), index);
}

// The elements of a type whose record is of the kind and in the old form.
// Only the old form is converted: a current record read as an old one would
// lose its level (the old form's fields start a byte later).
std::vector<API_Element> OldRecords(API_ElemTypeID type, Entities kind)
{
    std::vector<API_Element> out;
    ForEachElementWithUserData(
        type,
        [&](API_Element& e, const API_UserData&) {
            out.push_back(e);
            return true;
        },
        0, [](std::size_t) {},
        [&](const API_UserData& r) { return r.dataVersion == UserData::kOldVersion && UserData::IsKind(kind, r); });
    return out;
}

// An old terrain identifier: the mesh's unique identifier, an underscore and
// a stamp. False when it is not of that form.
bool SplitOldTerrainId(VF_String const& id, std::uint32_t& unId, VF_String& stamp)
{
    const int at = id.IndexOf('_');
    if (at <= 0 || at > 10)
        return false;
    std::uint64_t value = 0;
    for (int i = 0; i < at; ++i) {
        const unsigned short c = id.UCharAt(static_cast<unsigned int>(i));
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value == 0 || value > 0xFFFFFFFFull)
        return false;
    unId = static_cast<std::uint32_t>(value);
    stamp = id.Substring(static_cast<unsigned int>(at) + 1);
    return true;
}

// The mesh's polygon stored again without arcs.
bool DropArcs(API_Element& mesh)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(mesh.header.guid, &memo, APIMemoMask_Polygon) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    if (memo.parcs != nullptr) {
        BMKillHandle(reinterpret_cast<GSHandle>(memo.parcs));
        memo.parcs = nullptr;
    }
    mesh.mesh.poly.nArcs = 0;
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    const GSErrCode err = ACAPI_Element_Change(&mesh, &mask, &memo, APIMemoMask_Polygon, true);
    ACAPI_DisposeElemMemoHdls(&memo);
    return err == NoError;
}

// The site objects' library parts, in the order they are looked for, and
// the kind each one's objects are; bridges are passed over.
struct PartKind {
    const char* name;
    Entities kind;
};
constexpr PartKind kParts[] = {
    {"ZR_BASIN", EntBasin},          {"ZR_BUILDING", EntBuilding},
    {"ZR_CONTOURLINES", EntContourLine}, {"ZR_PLATEAU", EntDigging},
    {"ZR_SLOPED_PLATEAU", EntDigging}, {"ZR_RETAINING_WALL", EntObstacle},
    {"ZR_PAINTER", EntPaint},        {"ZR_ROAD", EntRoad},
    {"ZR_SIDEWALK", EntSideWalk},    {"ZR_WALL", EntWall},
    {"ZR_LEVEL_MARKER", EntLevelMarker}, {"ZR_POINT_MARKER", EntPointMarker},
    {"ZR_SLOPE_RANGE", EntSlopeRange}, {"ZR_BRIDGE", EntNoKind},
};
constexpr std::size_t kRoadPart = 7;

// An element of the current database read by its GUID; false when it
// cannot be read (it is passed over then).
bool Read(const API_Guid& guid, API_Element& e)
{
    std::memset(&e, 0, sizeof e);
    e.header.guid = guid;
    return ACAPI_Element_Get(&e) == NoError;
}

// Every object of the current database that can be read.
std::vector<API_Element> ReadObjects()
{
    GS::Array<API_Guid> guids;
    VF_Elements::GetElemsOfType(guids, API_ElemType_Object, nullptr);
    std::vector<API_Element> out;
    for (GS::USize n = 0; n < guids.GetSize(); ++n)
        if (API_Element e; Read(guids[n], e))
            out.push_back(e);
    return out;
}

// The old objects named their parts, their terrain and their road by the
// elements' unique identifiers, held in integer parameters.
enum IdParam { kIdTerrain, kIdResult, kIdFill, kIdCut, kIdOriginal, kIdParams };
constexpr const char* kIdNames[kIdParams] = {"IDterrain", "IDresult", "IDfill", "IDcut", "IDoriginal"};

std::vector<IdParam> IdParamsOf(Entities kind)
{
    switch (kind) {
    case EntRoad: return {kIdTerrain, kIdResult, kIdFill, kIdCut, kIdOriginal};
    case EntDigging:
    case EntSideWalk: return {kIdTerrain, kIdResult, kIdFill, kIdCut};
    case EntSection: return {kIdOriginal};
    default: return {kIdTerrain};
    }
}

bool MarkerKind(Entities kind) { return kind == EntLevelMarker || kind == EntPointMarker || kind == EntSlopeRange; }

struct Conversion {
    API_Guid planDb = APINULLGuid;
    // The old and the new identifier of every terrain, in the same order:
    // what the contour objects and painted areas on a terrain are converted by.
    VF_List<VF_String> oldTerrainIds, newTerrainIds;
    std::string failure;

    GSErrCode Fail(const char* what, const API_Element& e)
    {
        const VF_CString guid = GuidText(e.header.guid).ToCStr(VF_String::EncASCII);
        failure = std::string(what) + " " + (guid.Get() != nullptr ? guid.Get() : "");
        return APIERR_GENERAL;
    }

    GSErrCode Run()
    {
        UserData ud;
        for (API_Element& e : OldRecords(API_ElemType_Hotspot, EntPoint)) {
            // Level and name as they were; the old form has no comment.
            if (!ud.IsEntityOld(EntPoint, e) || !ud.LinkEntityNew(EntPoint, e))
                return Fail("survey point", e);
        }
        for (const auto& [type, kind, what] : {std::tuple{API_ElemType_Line, EntConstraint, "break line"},
                                               std::tuple{API_ElemType_Hatch, EntOutline, "terrain outline"}})
            for (API_Element& e : OldRecords(type, kind)) {
                ud.Reset();
                if (!ud.LinkEntityNew(kind, e))
                    return Fail(what, e);
            }
        for (API_Element& e : OldRecords(API_ElemType_Mesh, EntTerrain))
            if (!Terrain(e))
                return Fail("terrain", e);
        if (const GSErrCode err = Objects(); err != NoError)
            return err;
        return ViewSections();
    }

    // The floor plan's site objects, each known by its library part. A
    // missing part ends the pass: the objects after it stay as they are.
    GSErrCode Objects()
    {
        // A project without objects needs none of the parts.
        std::vector<API_Element> objects = ReadObjects();
        if (objects.empty())
            return NoError;
        long indices[std::size(kParts)];
        for (std::size_t i = 0; i < std::size(kParts); ++i)
            if (!VF_General::GetLPIdxFullLib(VF_String(kParts[i].name, VF_String::EncASCII), indices[i], true,
                                             VF_String(), API_LibTypeObject))
                return NoError;
        for (API_Element& e : objects) {
            Entities kind = EntNoKind;
            for (std::size_t i = 0; i < std::size(kParts) && kind == EntNoKind; ++i)
                if (e.object.libInd == indices[i])
                    kind = kParts[i].kind;
            if (kind == EntRoad && SectionCls::IsSection(e, indices[kRoadPart]))
                kind = EntSection;
            if (kind != EntNoKind && !Object(e, kind))
                return Fail("site object", e);
        }
        return NoError;
    }

    // The GUID an identifier parameter names: null for -1 and for a number
    // that names no element. False when the parameter cannot be read.
    bool IdGuid(VF_Params& params, IdParam which, API_Guid& guid) const
    {
        long value = -1;
        if (!params.GetSetLongParam(value, VF_String(kIdNames[which], VF_String::EncASCII), 0))
            return false;
        guid = APINULLGuid;
        if (value > 0 && static_cast<unsigned long>(value) <= 0xFFFFFFFFul &&
            ACAPI_Element_UnIdToGuid(planDb, static_cast<std::uint32_t>(value), &guid) != NoError)
            guid = APINULLGuid;
        return true;
    }

    // The new identifier of an old terrain identifier; empty when no
    // converted terrain had it.
    VF_String NewTerrainId(VF_String const& oldId) const
    {
        for (long i = 0; i < oldTerrainIds.GetCount(); ++i)
            if (oldTerrainIds[i].GetLength() == oldId.GetLength() &&
                VF_String::Compare(oldTerrainIds[i], 0, oldId, 0, oldId.GetLength()) == 0)
                return newTerrainIds[i];
        return VF_String();
    }

    // One object's record in the current form. True when it was converted
    // or passed over (not in the old form, parameters unreadable, its
    // terrain not converted); false only when its new record was refused.
    bool Object(API_Element& e, Entities kind)
    {
        UserData ud;
        // A cross-section had no record of its own in the old form; one that
        // has a current record already names its road by GUID, where its
        // parameter holds no unique identifier any more.
        if (kind == EntSection ? ud.IsEntityNew(EntSection, e) : !ud.IsEntityOld(kind, e))
            return true;
        if (MarkerKind(kind)) {
            ud.Reset();
            return ud.LinkEntityNew(kind, e);
        }
        const VF_String ownOldId = kind == EntContourLine ? ud.contourLineID : ud.paintID;
        SiteEdit::PartMemo m(e.header.guid);
        if (!m.ok)
            return true;
        VF_Params params(m.memo.params);
        API_Guid ids[kIdParams] = {};
        for (const IdParam which : IdParamsOf(kind))
            if (!IdGuid(params, which, ids[which]))
                return true;
        ud.Reset();
        switch (kind) {
        case EntContourLine:
        case EntPaint: {
            // The generated part is named after the terrain it shows: its
            // GUID and the stamp of the object's old identifier.
            const int at = ownOldId.IndexOf('_');
            const VF_String stamp = at < 0 ? VF_String() : ownOldId.Substring(static_cast<unsigned int>(at) + 1);
            VF_String name = BaseCls::LPName(GuidText(ids[kIdTerrain]) + stamp);
            if (!params.GetSetStringParam(name, VF_String("macro_name", VF_String::EncASCII), 1))
                return true;
            m.memo.params = params.GetHandle();
            GS::Array<API_Guid> one;
            one.Push(e.header.guid);
            API_Element mask;
            std::memset(&mask, 0, sizeof mask);
            if (ACAPI_Element_ChangeParameters(one, &e, &m.memo, &mask) != NoError || ACAPI_Element_Get(&e) != NoError)
                return true;
            const VF_String newId = NewTerrainId(ownOldId);
            if (newId.IsEmpty())
                return true;
            (kind == EntContourLine ? ud.contourLineID : ud.paintID) = newId;
            ud.attachTerrainID = GuidText(ids[kIdTerrain]);
            break;
        }
        case EntSection: ud.objectID = GuidText(ids[kIdOriginal]); break;
        default:
            ud.attachTerrainID = GuidText(ids[kIdTerrain]);
            if (kind == EntRoad || kind == EntDigging || kind == EntSideWalk) {
                ud.resultID = GuidText(ids[kIdResult]);
                ud.fillID = GuidText(ids[kIdFill]);
                ud.cutID = GuidText(ids[kIdCut]);
            }
            if (kind == EntRoad)
                ud.objectID = GuidText(ids[kIdOriginal]);
            break;
        }
        return ud.LinkEntityNew(kind, e);
    }

    // The road cross-sections placed in the section, elevation and interior
    // elevation views: each view's database made current in turn, the floor
    // plan current again afterwards.
    GSErrCode ViewSections()
    {
        std::vector<std::pair<API_Element, API_WindowTypeID>> views;
        for (const auto& [type, view] : {std::pair{API_ElemType_CutPlane, API_WindowType_Section},
                                         std::pair{API_ElemType_Elevation, API_WindowType_Elevation},
                                         std::pair{API_ElemType_InteriorElevation, API_WindowType_InteriorElevation}}) {
            GS::Array<API_Guid> markers;
            VF_Elements::GetElemsOfType(markers, type, nullptr);
            for (GS::USize n = 0; n < markers.GetSize(); ++n)
                if (API_Element marker; Read(markers[n], marker))
                    views.emplace_back(marker, view);
        }
        long roadIndex = -1;
        if (views.empty() || !VF_General::GetLPIdxFullLib(VF_String("ZR_ROAD", VF_String::EncASCII), roadIndex,
                                                          false, VF_String(), API_LibTypeObject))
            return NoError;
        API_WindowInfo plan;
        std::memset(&plan, 0, sizeof plan);
        plan.typeID = API_WindowType_FloorPlan;
        for (auto& [marker, view] : views) {
            API_WindowInfo db;
            std::memset(&db, 0, sizeof db);
            db.typeID = view;
            db.databaseUnId = marker.cutPlane.databaseId;
            if (VF_Database::Restore(db) != NoError)
                continue;
            const bool ok = SectionsHere(roadIndex);
            VF_Database::Restore(plan);
            if (!ok)
                return Fail("cross-section of the view", marker);
        }
        return NoError;
    }

    bool SectionsHere(long roadIndex)
    {
        ACAPI_Element_DeselectAll();
        VF_List<API_Element> objects;
        for (const API_Element& e : ReadObjects())
            objects.AddData(e, -1);
        if (!SectionCls::GetSections(objects, roadIndex))
            return true;
        for (long i = 0; i < objects.GetCount(); ++i)
            if (!Object(objects[i], EntSection))
                return false;
        return true;
    }

    bool Terrain(API_Element& mesh)
    {
        UserData ud;
        std::uint32_t unId = 0;
        VF_String stamp;
        API_Guid guid = APINULLGuid;
        if (!ud.IsEntityOld(EntTerrain, mesh) || !SplitOldTerrainId(ud.terrainID, unId, stamp) ||
            ACAPI_Element_UnIdToGuid(planDb, unId, &guid) != NoError)
            return false;
        const VF_String oldId = ud.terrainID;
        const VF_String newId = GuidText(guid) + "_" + stamp;
        oldTerrainIds.AddData(oldId, -1);
        newTerrainIds.AddData(newId, -1);
        ud.Reset();
        ud.terrainID = newId;
        return ud.LinkEntityNew(EntTerrain, mesh) && DropArcs(mesh);
    }
};

}  // namespace

void Notify_Project_ConvertUnID()
{
    if (VF_Database::SwitchTo(API_WindowType_FloorPlan) != NoError)
        return;
    API_WindowInfo plan;
    std::memset(&plan, 0, sizeof plan);
    if (VF_Database::Current(plan) != NoError)
        return;
    long prefs = -1;
    if (!VF_General::GetLPIdxFullLib(VF_String("ZR_PREFS", VF_String::EncASCII), prefs, true, Text(32710, 85),
                                     API_LibTypeObject))
        return;
    Conversion conversion;
    conversion.planDb = plan.databaseUnId;
    const GSErrCode err = ACAPI_CallUndoableCommand(VF_ToUniString(Text(32560, 2)), [&] { return conversion.Run(); });
    if (err != NoError)
        ACAPI_WriteReport("The add-on's elements of this project are in an old form that could not be converted (%s); "
                          "the project was left as it was opened.",
                          false, conversion.failure.empty() ? "the host refused the step" : conversion.failure.c_str());
    gMain.ReloadLibrary();
    // The contour objects now name their converted terrains by the new
    // identifiers: each terrain's is drawn again from the current terrain.
    // One undo step for all of them, after the conversion's.
    VF_List<API_Element> meshes;
    std::vector<API_Element> drawn;
    if (gMain.GetEntities(EntTerrain, API_ElemType_Mesh, false, meshes))
        for (long i = 0; i < meshes.GetCount(); ++i) {
            UserData ud;
            if (ud.IsEntityNew(EntTerrain, meshes[i]) && gMain.TerrainHasPreview(meshes[i]))
                drawn.push_back(meshes[i]);
        }
    if (!drawn.empty())
        ACAPI_CallUndoableCommand(VF_ToUniString(Text(32560, 2)), [&] {
            for (API_Element& mesh : drawn)
                gMain.MakeUpdPreview(mesh, nullptr);
            return NoError;
        });
}
