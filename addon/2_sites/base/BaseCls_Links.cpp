// The terrain data every placed part carries, the sibling flags of a triple,
// the solid links that let the cut and fill parts act on the terrain mesh,
// and the generated library part that holds the terrain's own body: the
// terrain shown alone in the 3D window, saved as an object, its scripts
// rewritten so that the body is placed from the origin and scales with A and B.
#include "addon/2_sites/base/BaseCls.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/2_sites/base/PartWrites.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Library.hpp"
#include "framework/core/VF_Attribute.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/Api3DWindow.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/ApiSolidLink.hpp"
#include "host/types/Report.hpp"

namespace {

constexpr const char* kTmpName = "tmpCL.gsm";
// The temporary part's plan script: the body's top seen from above.
constexpr const char* kPlanScript = "PROJECT2 3, 270, 2\n";
// The generated part's name: "CL" and 43 characters ending in the terrain's identifier.
constexpr unsigned int kNameLength = 45;
// The undo step of the placement: string 2 of the undo names.
constexpr short kUndoStrings = 32560;
// The host's answer when a solid link exists already; when no link does.
constexpr GSErrCode kLinkExists = static_cast<GSErrCode>(0x810600DE);
constexpr GSErrCode kLinkMissing = static_cast<GSErrCode>(0x810600DF);
constexpr GSErrCode kNoOperators = static_cast<GSErrCode>(0x81060001);

bool HasTriple(std::int32_t kind)
{
    return kind == EntRoad || kind == EntDigging || kind == EntSideWalk || kind == EntBand19 ||
           kind == EntRailway;
}

// A number as the saved script reads it: metres, every digit that makes it
// read back as the same double, a point as the decimal mark, whatever units
// and separators the user set.
VF_String ScriptNumber(double value)
{
    char text[400];
    const auto r = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed);
    *r.ptr = '\0';
    return VF_String(text, VF_String::EncASCII);
}

// The memo of a placed part, disposed on every path.
struct PartMemo {
    API_ElementMemo memo{};
    bool ok = false;
    explicit PartMemo(const API_Guid& guid)
    {
        ok = ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars) == NoError;
    }
    ~PartMemo()
    {
        if (ok)
            ACAPI_DisposeElemMemoHdls(&memo);
    }
    PartMemo(const PartMemo&) = delete;
    PartMemo& operator=(const PartMemo&) = delete;
};

}  // namespace

bool BaseCls::LibPartData(BaseLP* lp, Entities kind)
{
    if (lp == nullptr)
        return false;
    auto* id = dynamic_cast<BaseIDLP*>(lp);
    switch (kind) {
    case EntRoad:
    case EntDigging:
    case EntSideWalk:
    case EntObstacle:
    case EntBand19:
    case EntRailway:
    case EntDitch: {
        if (id == nullptr)
            return false;
        id->kind = kind;
        int material = skirtMaterial;
        return id->LngPar(material, BaseIDLP::kMeshSkirtMaterial, 1) && id->cutsennenode(cutsPoly1, cutsPoly2) &&
               id->DblPar(meshLevel, BaseIDLP::kMeshSkirt, 1) && id->DblPar(zMin, BaseIDLP::kMeshMinLevel, 1) &&
               id->DblPar(zMax, BaseIDLP::kMeshMaxLevel, 1);
    }
    case EntPaint: {
        if (id == nullptr)
            return false;
        id->kind = kind;
        int material = skirtMaterial;
        return id->LngPar(material, BaseIDLP::kMeshSkirtMaterial, 1) && id->cutsennenode(cutsPoly1, cutsPoly2);
    }
    case EntContourLine: {
        if (id == nullptr)
            return false;
        // The contour object's terrain box: its own parameter, named by its adapter.
        constexpr long kBoxIndex = 64;
        VF_List<double> box;
        for (double v : {terrainBox.xMin, terrainBox.yMin, terrainBox.xMax, terrainBox.yMax})
            box.AddData(v, -1);
        long rows = 2, cols = 2;
        return id->DblMatrixPar(box, rows, cols, kBoxIndex, 1) && id->cutsennenode(cutsPoly1, cutsPoly2);
    }
    case EntBasin:
        return id != nullptr && id->cutsennenode(cutsPoly1, cutsPoly2);
    default:
        return true;
    }
}

bool BaseCls::AssignUnID(API_Element& part, API_Guid& result, API_Guid& cut, API_Guid& fill, short kind)
{
    PartMemo m(part.header.guid);
    if (!m.ok)
        return false;
    BaseIDLP lp(m.memo.params, kind);
    auto flag = [](const API_Guid& g) -> long { return g == APINULLGuid ? -1 : 0; };
    long r = flag(result), c = flag(cut), f = flag(fill);
    bool ok = true;
    if (HasTriple(kind))
        ok = lp.LngPar(r, BaseIDLP::kIDresult, 1) && lp.LngPar(c, BaseIDLP::kIDcut, 1) &&
             lp.LngPar(f, BaseIDLP::kIDfill, 1);
    else if (kind == EntDitch)
        ok = lp.LngPar(r, BaseIDLP::kIDresult, 1) && lp.LngPar(c, BaseIDLP::kIDcut, 1);
    lp.params.SetHandle(nullptr);
    if (!ok)
        return false;
    GS::Array<API_Guid> guids;
    guids.Push(part.header.guid);
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    return ACAPI_Element_ChangeParameters(guids, &part, &m.memo, &mask) == NoError;
}

bool BaseCls::CreateLink(API_Guid& cut, API_Guid& fill)
{
    GSErrCode err = ACAPI_Element_SolidLink_Create(terrain.header.guid, cut, APISolid_Subtract, 1);
    if (err != NoError && err != kLinkExists)
        return false;
    err = ACAPI_Element_SolidLink_Create(terrain.header.guid, fill, APISolid_Add, 1);
    return err == NoError || err == kLinkExists;
}

bool BaseCls::RemoveLinks(API_Element& element)
{
    GS::Array<API_Guid> operators;
    const GSErrCode err = ACAPI_Element_SolidLink_GetOperators(element.header.guid, &operators);
    if (err != NoError && err != kNoOperators)
        return false;
    for (GS::USize i = 0; i < operators.GetSize(); ++i) {
        if (operators[i] == APINULLGuid)
            continue;
        const GSErrCode r = ACAPI_Element_SolidLink_Remove(element.header.guid, operators[i]);
        if (r != NoError && r != kLinkMissing)
            return false;
    }
    return true;
}

void BaseCls::CreateLPName(VF_String& name) { name = LPName(terrainUData.GetTerrainIDNoSep()); }

VF_String BaseCls::LPName(VF_String id)
{
    const unsigned int room = kNameLength - 2;
    // An identifier longer than the room keeps its end, which tells terrains apart.
    if (id.GetLength() > room)
        id = id.Substring(id.GetLength() - room);
    return VF_String("CL", VF_String::EncASCII) +
           VF_String::RepeatedSequence(VF_String("0", VF_String::EncASCII), static_cast<long>(room - id.GetLength())) +
           id;
}

bool BaseCls::CreateLPTmp2DSect()
{
    const long index = VF_LibPart::Index(kTmpName, API_LibTypeObject);
    if (index <= 0)
        return false;
    VF_List<VF_String> lines;
    lines.AddData(VF_String(kPlanScript, VF_String::EncASCII), -1);
    return VF_LibPart::SectionUpd_Text(index, '2DSC', lines, nullptr, 0, nullptr);
}

namespace {

// The saved view's 3D script (the section's text) rewritten so that the body
// is placed from the origin and scales with A and B; every line ends in a
// line feed.
void RewriteSavedScript(VF_LibPartSection& section, VF_String const& name, const VF_Box3D& box,
                        VF_List<VF_String>& lines)
{
    VF_List<VF_String> read;
    VF_LibPart::SectionData(section, read, false);
    // The text after the last line feed is no line of the script.
    if (read.GetCount() > 0 && read[read.GetCount() - 1].IsEmpty())
        read.DeleteData(read.GetCount() - 1);

    const VF_String tmp(kTmpName, VF_String::EncASCII);
    bool renamed = false;
    for (long i = 0; i < read.GetCount(); ++i) {
        VF_String line = read[i];
        if (!renamed) {
            const int at = line.IndexOf(tmp);
            if (at >= 0) {
                line = line.Substring(0, static_cast<unsigned int>(at)) + name + ".gsm" +
                       line.Substring(static_cast<unsigned int>(at) + tmp.GetLength());
                renamed = true;
            }
        }
        if (line.IndexOfIgnoreCase(VF_String("ADDZ", VF_String::EncASCII)) >= 0)
            continue;
        lines.AddData(line, -1);
    }
    const double w = std::fabs(box.xMax - box.xMin);
    const double h = std::fabs(box.yMax - box.yMin);
    struct Rewrite {
        const char* key;
        VF_String line;
    };
    const Rewrite rewrites[] = {
        {"MULX", VF_String("MULX A/", VF_String::EncASCII) + ScriptNumber(w)},
        {"MULY", VF_String("MULY B/", VF_String::EncASCII) + ScriptNumber(h)},
        {"ADDX", VF_String("ADDX ", VF_String::EncASCII) + ScriptNumber(-box.xMin)},
        {"ADDY", VF_String("ADDY ", VF_String::EncASCII) + ScriptNumber(-box.yMin)},
        {"BINARY", VF_String("BINARY 0,1", VF_String::EncASCII)},
    };
    for (const Rewrite& r : rewrites)
        for (long i = 0; i < lines.GetCount(); ++i)
            if (lines[i].IndexOfIgnoreCase(VF_String(r.key, VF_String::EncASCII)) >= 0) {
                lines[i] = r.line;
                break;
            }
    for (long i = 0; i < lines.GetCount(); ++i)
        lines[i] += "\n";
}

enum class Ready { Done, Failed, StepByStep };

// The saved view's sections as the generated part takes them: its plan
// script, its 3D script rewritten, every other section as it is (the body
// copied as the bytes it is, not read as text). The saved part itself is
// left as the host wrote it: the generated part is written from these
// sections, so the body is written once more, not twice (the saved part
// rewritten, then the generated part made from it).
Ready ReadySections(long index, VF_String const& name, const VF_Box3D& box, VF_List<VF_LibPartSection>& sections)
{
    if (index <= 0)
        return Ready::Failed;
    const auto scripts = [](unsigned int type) { return type == '2DSC' || type == '3DSC'; };
    if (!VF_LibPart::Sections(index, sections, nullptr, scripts))
        return Ready::StepByStep;
    long plan = -1, script = -1;
    for (long i = 0; i < sections.GetCount(); ++i) {
        if (sections[i].header.sectType == '2DSC' && plan < 0)
            plan = i;
        if (sections[i].header.sectType == '3DSC' && script < 0)
            script = i;
    }
    // A part without these scripts is left to the steps one by one, which
    // report it as they always have.
    if (plan < 0 || script < 0)
        return Ready::StepByStep;
    VF_List<VF_String> lines;
    RewriteSavedScript(sections[script], name, box, lines);
    VF_List<VF_String> planLine;
    planLine.AddData(VF_String(kPlanScript, VF_String::EncASCII), -1);
    // As the section update writes them: sub-identifier 0, version 0.
    sections[plan] = VF_LibPartSection('2DSC', planLine, 0.0, 0.0, 0, 0);
    sections[script] = VF_LibPartSection('3DSC', lines, 0.0, 0.0, 0, 0);
    return Ready::Done;
}

}  // namespace

bool BaseCls::CreateLPTmp3DSect(VF_String& name)
{
    const long index = VF_LibPart::Index(kTmpName, API_LibTypeObject);
    if (index <= 0)
        return false;
    VF_LibPartSection section;
    int error = 0;
    if (!VF_LibPart::Section(index, '3DSC', section, &error, nullptr))
        return false;
    VF_List<VF_String> lines;
    RewriteSavedScript(section, name, terrainBox, lines);
    return VF_LibPart::SectionUpd_Text(index, '3DSC', lines, nullptr, 0, nullptr);
}

bool BaseCls::CreateLPTmp(VF_String& name, VF_Location& location)
{
    readyTmp.sections.Reset();
    readyTmp.ownUnID = VF_String();
    VF_Selection::SelectPriv(terrain.header, true);
    VF_Location folder;
    if (VF_Library::GetEmbeddedLibraryLocation(folder) != NoError) {
        ACAPI_Element_DeselectAll();
        return false;
    }
    location = VF_Location(folder.GetPOSIXPath() + "/" + kTmpName);
    SiteSteps::WillWritePart(location);
    if (ACAPI_Automate('SS3D', nullptr, nullptr) != NoError) {
        ACAPI_Element_DeselectAll();
        return false;
    }
    // The terrain seen from straight above in a parallel view, saved as an
    // object. A save that fails leaves an older body (or none) in the file:
    // nothing may be built on it.
    bool saved = false, restored = true;
    API_3DProjectionInfo kept{};
    if (ACAPI_Environment('GP3D', &kept, nullptr) == NoError) {
        API_3DProjectionInfo top{};
        top.azimuth = 270.0;
        top.elevation = 240.0;
        top.viewCone = 35.0;
        top.projectionMode = 3;
        const double identity[12] = {1, 2.4492935982947064e-16, 0, 0, -2.4492935982947064e-16, 1, 0, 0,
                                     0, 0, 1, 1.6e-16};
        std::memcpy(top.transformation, identity, sizeof identity);
        std::memcpy(top.inverse, identity, sizeof identity);
        top.inverse[1] = -identity[1];
        top.inverse[4] = -identity[4];
        if (ACAPI_Environment('CP3D', &top, nullptr) == NoError) {
            // A model not rebuilt may show the terrain as it was before
            // the command changed it: its view is no body to save.
            bool regenerate = true;
            if (ACAPI_Automate('RBLD', &regenerate, nullptr) == NoError) {
                VF_DoSaveAC save;
                saved = save.Save(APIFType_Object3DView, location) == NoError;
            }
            restored = ACAPI_Environment('CP3D', &kept, nullptr) == NoError;
        }
    }
    // The user's view, window and selection come back whatever happened;
    // what the host will not put back is no failure of the command's work,
    // and the report window says so.
    restored = ACAPI_Automate('SA3D', nullptr, nullptr) == NoError && restored;
    API_WindowInfo plan;
    std::memset(&plan, 0, sizeof plan);
    plan.typeID = API_WindowType_FloorPlan;
    restored = ACAPI_Automate('CHWD', &plan, nullptr) == NoError && restored;
    restored = ACAPI_Element_DeselectAll() == NoError && restored;
    if (!restored)
        ACAPI_WriteReport("The 3D window's view, the floor plan or the selection could not be brought back as they "
                          "were after the terrain's view was saved.",
                          false);
    if (!saved)
        return false;
    const long index = VF_LibPart::Index(kTmpName, API_LibTypeObject);
    const Ready ready = ReadySections(index, name, terrainBox, readyTmp.sections);
    // The unique ID is the one the part was saved with: a part saved over
    // it since has another, and its sections are then read again. A part
    // the host will not find just after writing it is no part to build on.
    if (ready == Ready::Done)
        readyTmp.ownUnID = VF_LibPart::OwnUnID(index);
    if (readyTmp.ownUnID.IsEmpty())
        readyTmp.sections.Reset();
    if (ready != Ready::StepByStep)
        return ready == Ready::Done && !readyTmp.ownUnID.IsEmpty();
    if (!CreateLPTmp2DSect() || !CreateLPTmp3DSect(name))
        return false;
    VF_String tmp(kTmpName, VF_String::EncASCII);
    return VF_LibPart::SetPlaceable(tmp, false, nullptr);
}

bool BaseCls::CreateLPFinal(VF_String const& name)
{
    const long index = VF_LibPart::Index(kTmpName, API_LibTypeObject);
    if (index <= 0)
        return false;
    VF_Location tmpLocation;
    if (!VF_LibPart::Location(index, tmpLocation))
        return false;
    const VF_String path = tmpLocation.GetPOSIXPath();
    const int slash = path.LastIndexOf('/');
    const VF_String folder = slash < 0 ? VF_String("", VF_String::EncASCII)
                                       : path.Substring(0, static_cast<unsigned int>(slash));
    double a = std::fabs(terrainBox.xMax - terrainBox.xMin);
    double b = std::fabs(terrainBox.yMax - terrainBox.yMin);
    bool held = readyTmp.sections.GetCount() > 0;
    if (held) {
        const VF_String own = VF_LibPart::OwnUnID(index);
        if (own.IsEmpty())
            return false;
        held = own.GetLength() == readyTmp.ownUnID.GetLength() &&
               VF_String::Compare(own, 0, readyTmp.ownUnID, 0, own.GetLength()) == 0;
    }
    // A part saved over since is made ready as the saved view is; one the
    // steps wrote holds its scripts rewritten already.
    VF_List<VF_LibPartSection> read;
    if (!held) {
        const Ready ready = ReadySections(index, name, terrainBox, read);
        if (ready == Ready::Failed || (ready == Ready::StepByStep && !VF_LibPart::Sections(index, read, nullptr)))
            return false;
    }
    long created = -1;
    SiteSteps::WillWritePart(VF_Location(folder + "/" + name + ".gsm"));
    // The temporary part stands as the parent record the new part's stored
    // values come from; the new part gets no ancestry of its own.
    const bool made = VF_LibPart::Create(index, VF_Location(folder), held ? readyTmp.sections : read, true, false,
                                         name, VF_String(), false, nullptr, &a, &b, true, nullptr, &created, nullptr);
    readyTmp.sections.Reset();
    readyTmp.ownUnID = VF_String();
    return made;
}

bool BaseCls::CreateLP(short /*kind*/, bool flag, short a, short b, VF_List<CalculationVolume>* volumes,
                       API_Element* element)
{
    // The parts are written before the step that places them: a step that
    // fails, or one the host will not run, takes them back with it.
    SiteSteps::PartWrites parts;
    ACAPI_Element_DeselectAll();
    API_Element active;
    API_ElementMemo activeMemo;
    std::memset(&active, 0, sizeof active);
    std::memset(&activeMemo, 0, sizeof activeMemo);
    bool ok = gMain.GetActiveObject(active, activeMemo);
    if (ok) {
        VF_String name;
        VF_Location location;
        CreateLPName(name);
        ok = CreateLPTmp(name, location) && CreateLPFinal(name);
        if (ok) {
            bool failed = false;
            const VF_String undo = VF_Resource_GetString(kUndoStrings, 2);
            // A part half made, or made beside an old one it was to replace,
            // is taken back whole with the step; a step the host will not
            // run has made nothing.
            const GSErrCode stepped = ACAPI_CallUndoableCommand(VF_ToUniString(undo), [&]() -> GSErrCode {
                failed = !CreateWithMacro(name, a, b, volumes, element) || !DeleteOld(flag, volumes != nullptr);
                return failed ? APIERR_GENERAL : NoError;
            });
            ok = !failed && stepped == NoError;
        }
        if (!gMain.RestoreActiveObject(active, activeMemo))
            ACAPI_WriteReport("The object tool's settings could not be put back as they were.", false);
    }
    if (ok)
        parts.Keep();
    bool regenerate = true;
    if (ACAPI_Automate('RBLD', &regenerate, nullptr) != NoError)
        ACAPI_WriteReport("The model could not be rebuilt: the 3D window shows it as it was.", false);
    return ok;
}
