#include "addon/4_front/ConvertUnId.hpp"

#include "addon/1_vocabulary/EntityScan.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/Report.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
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

struct Conversion {
    API_Guid planDb = APINULLGuid;
    // The old and the new identifier of every terrain, in the same order:
    // what the objects on a terrain will be converted by.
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
        return NoError;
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
    // The contour objects of the converted terrains name them by their new
    // identifiers only once they are drawn again.
    VF_List<API_Element> meshes;
    if (gMain.GetEntities(EntTerrain, API_ElemType_Mesh, false, meshes))
        for (long i = 0; i < meshes.GetCount(); ++i) {
            UserData ud;
            if (ud.IsEntityNew(EntTerrain, meshes[i]) && gMain.TerrainHasPreview(meshes[i]))
                gMain.MakeUpdPreview(meshes[i], nullptr);
        }
}
