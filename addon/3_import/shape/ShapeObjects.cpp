/*
 * Turns the lines and polygons of a shapefile into library part objects, one per ring that is
 * kept, and fills their parameters from the table. SHAPELoad finds the prototype and runs LoadStep
 * as one undoable command. LoadStep reads the files, lets the user pick or make a part, opens the
 * part's settings, then filters, shifts and clips the rings before CreateData places the objects.
 * gParams is shared with the dialogs, and reading another part replaces it. CreateElems reads
 * partParams once, and CreateData disposes it at the end.
 */
#include "addon/3_import/shape/ShapeObjects.hpp"

#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/3_import/base/BaseFile.hpp"
#include "addon/3_import/shape/ShapeObjDlg.hpp"
#include "addon/3_import/shape/ShapeTerrain.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Library.hpp"
#include "framework/core/VF_Params.hpp"
#include "framework/core/VF_Progress.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/geometry/Polygon2DData.hpp"
#include "host/types/Report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Parameters of the part read last, or the entries of a part NewObject is making. In association
// mode 3 the `field` members chosen in the dialog live here until StoreDataFromDBFFile has used
// them, so no other part may be read in between.
std::vector<SHPParamData> gParams;

namespace {

constexpr const char* kSubtype = "GIS_SUBTYPE";
constexpr const char* kPrototype = "GIS_PROTOTYPE";
constexpr double kBig = 1.79769313486231e308;

std::string Utf8(const GS::UniChar* units, std::size_t max)
{
    std::size_t n = 0;
    while (n < max && units[n] != 0)
        ++n;
    return GS::UniString(units, static_cast<GS::USize>(n)).ToCStr(GS::CC_UTF8);
}

VF_String FromUtf8(const std::string& s)
{
    return VF_String(s.c_str(), static_cast<unsigned int>(s.size()), VF_String::EncUTF8);
}

void ToUnits(const std::string& utf8, GS::UniChar* out, std::size_t max)
{
    const GS::UniString u(utf8.c_str(), static_cast<GS::USize>(utf8.size()), GS::CC_UTF8);
    std::size_t n = std::min<std::size_t>(u.GetLength(), max - 1);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = u.ToUStr()[i];
    out[n] = 0;
}

// The library record of an index, its location released; false for a part
// that is gone or did not load.
bool PartRecord(long index, API_LibPart& lp)
{
    std::memset(static_cast<void*>(&lp), 0, sizeof lp);
    lp.index = static_cast<std::int32_t>(index);
    if (ACAPI_LibPart_Get(&lp) != NoError)
        return false;
    delete lp.location;
    lp.location = nullptr;
    return !lp.missingDef;
}

// The main part of a unique ID "{main}-{revision}".
std::string MainID(const char* unID)
{
    // For {A}-{B} the cut is found at 2, and 3 characters remain: {A}. Parts made from another
    // revision of the subtype still match that way.
    const std::string s(unID, strnlen(unID, API_UnIDLen));
    const std::size_t cut = s.find("}-{");
    return cut == std::string::npos ? s : s.substr(0, cut + 1);
}

bool IsArray(const API_AddParType& rec) { return rec.typeMod == API_ParArray; }

// The whole-number and the real reading of a cell; an empty cell reads 0.
double WholeNumber(std::string_view cell)
{
    const std::string t(cell);
    return double(std::strtoll(t.c_str(), nullptr, 10));
}

double RealNumber(std::string_view cell)
{
    const std::string t(cell);
    // A cell such as inf, nan or 1e999 does not give a finite number and counts as 0; text that
    // does not start with a number reads 0 too.
    const double v = std::strtod(t.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

long ParamCount(API_AddParType** params)
{
    return params == nullptr ? 0 : long(BMGetHandleSize(reinterpret_cast<GSHandle>(params)) / long(sizeof(API_AddParType)));
}

}  // namespace

// The code page text decides when there is one, the language byte when nothing is left of it.
// Case, blanks, hyphens and underscores do not matter: iso-8859-1 becomes ISO88591 and gives Latin
// 1.
VF_String::Encoding DBFTextEncoding(std::string_view cpg, std::uint8_t languageId)
{
    std::string c;
    for (char ch : cpg)
        if (!std::isspace(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_')
            c += char(std::toupper(static_cast<unsigned char>(ch)));
    if (c == "UTF8" || c == "65001")
        return VF_String::EncUTF8;
    if (c == "1252" || c == "CP1252" || c == "WINDOWS1252" || c == "ANSI1252")
        return VF_String::EncWindowsLatin1;
    if (c == "88591" || c == "ISO88591" || c == "LATIN1" || c == "28591")
        return VF_String::EncISOLatin1;
    if (!c.empty())
        return VF_String::EncPlatform;  // a code page the framework does not convert
    // The language byte of the ANSI code page.
    if (languageId == 0x03 || languageId == 0x57 || languageId == 0x58 || languageId == 0x59)
        return VF_String::EncWindowsLatin1;
    return VF_String::EncPlatform;
}

// Whole numbers go to whole-number parameters and nowhere else: a field with code 0 does not suit
// a length. Fields with decimals suit lengths, angles and real numbers.
bool FieldSuitsParam(short typeCode, long paramType)
{
    if (typeCode == 1)
        return paramType == APIParT_CString;
    if (typeCode == 0)
        return paramType == APIParT_Integer;
    return paramType == APIParT_Length || paramType == APIParT_Angle || paramType == APIParT_RealNum;
}

long FieldIndex(const std::vector<DBFFieldData>& fields, const std::string& name)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return long(i);
    return -1;
}

// The result is true in either case; a missing subtype shows as an empty list. Parts count when
// their parent is the subtype itself, so a part derived from such a part is left out.
bool GetGISObjects(std::vector<std::string>& names)
{
    names.clear();
    const long sub = VF_LibPart::Index(kSubtype, API_LibTypeObject);
    API_LibPart lp;
    if (sub < 0 || !PartRecord(sub, lp))
        return true;
    const std::string subID = MainID(lp.ownUnID);
    std::int32_t count = 0;
    ACAPI_LibPart_GetNum(&count);
    for (std::int32_t i = 1; i <= count; ++i) {
        if (!PartRecord(i, lp) || lp.typeID != API_LibTypeObject || MainID(lp.parentUnID) != subID)
            continue;
        const std::string name = Utf8(lp.docuName, API_UniLongNameLen);
        if (GS::UniString(name.c_str(), GS::CC_UTF8).IsEqual(GS::UniString(kPrototype), true))
            continue;
        names.push_back(name);
    }
    // std::unique drops neighbours, so equal names have to be brought together first. The sorted
    // order is also the one the part pop-ups show.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return GS::UniString(a.c_str(), GS::CC_UTF8).Compare(GS::UniString(b.c_str(), GS::CC_UTF8)) < 0;
    });
    // A part in two libraries is the same name once: the first found is used.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return true;
}

// Reads the part's parameters after the fixed ones into gParams. The list is emptied first, so an
// unknown part or a failed reading leaves it empty rather than holding the part before.
void ParametersFromLibrary(const std::string& partName)
{
    gParams.clear();
    const long index = VF_LibPart::Index(FromUtf8(partName), API_LibTypeObject);
    if (index < 0)
        return;
    API_AddParType** params = nullptr;
    double a = 0, b = 0;
    long count = 0;
    if (!VF_LibPart::Params(index, &params, &a, &b, &count)) {
        ACAPI_DisposeAddParHdl(&params);
        return;
    }
    count = std::min(count, ParamCount(params));
    for (long k = gNFixParams; k < count; ++k) {
        const API_AddParType& rec = (*params)[k];
        const std::string name(rec.name, strnlen(rec.name, sizeof rec.name));
        // XYZ takes the ring's coordinates in CreateElems, so it is no target for a field.
        if (name == "XYZ")
            continue;
        SHPParamData d;
        d.name = name;
        d.description = Utf8(rec.uDescname, 128);
        d.type = rec.typeID;
        // The value is a union: a text parameter holds characters, an array a handle and the
        // others a number. Arrays are therefore not read and keep an empty value. Angles are
        // turned from radians into degrees, pi/2 into 90.
        if (rec.typeID == APIParT_CString)
            d.text = IsArray(rec) ? std::string() : Utf8(rec.value.uStr, 256);
        else if (!IsArray(rec))
            d.value = rec.typeID == APIParT_Angle ? rec.value.real * DlgFrame::kRadToDeg : rec.value.real;
        gParams.push_back(std::move(d));
    }
    ACAPI_DisposeAddParHdl(&params);
}

VF_String ShapeCls::CellText(std::int64_t row, std::size_t column) const
{
    const std::string_view c = dbf.Cell(row, column);
    // A count of 0 would have the text read up to the next NUL.
    if (c.empty())
        return VF_String("", VF_String::EncASCII);
    return VF_String(c.data(), static_cast<unsigned int>(c.size()), textEncoding);
}

// Offers the parts that can take the whole table: for each field there must be a parameter with
// its name as description and a suiting type. With no fields the test holds for every part.
// gParams serves as scratch space here.
void ShapeCls::GetGISObjectWithFields()
{
    settings.fittingObjects.clear();
    // Entry 0 is a text and no part; choosing it makes LoadStep go on to the association dialog.
    const VF_CString first = DlgFrame::GetString(32540, 181).ToCStr(VF_String::EncUTF8);
    settings.fittingObjects.push_back(first.Get() != nullptr ? first.Get() : "");
    for (const auto& name : settings.objectNames) {
        ParametersFromLibrary(name);
        if (gParams.size() < tableFields.size())
            continue;
        bool all = true;
        for (const auto& f : tableFields) {
            const bool found = std::any_of(gParams.begin(), gParams.end(), [&](const SHPParamData& p) {
                return p.description == f.name && FieldSuitsParam(f.typeCode, p.type);
            });
            if (!found) {
                all = false;
                break;
            }
        }
        if (all)
            settings.fittingObjects.push_back(name);
    }
    gParams.clear();
}

void ShapeCls::CompensatingPolys()
{
    const double ox = gOffset.x, oy = gOffset.y;
    const bool move = std::fabs(ox) >= 1e-7 || std::fabs(oy) >= 1e-7;
    const double* w = settings.clipWindow;
    // The window is given in coordinates before the shift, so it is moved along with the rings.
    // The margin keeps vertices on its edge inside: with a window from 100 to 200 and an offset of
    // 100, x = 200 becomes 100, below the bound of 100.0000001.
    const double x0 = w[0] - ox - 1e-7, y0 = w[1] - oy - 1e-7, x1 = w[2] - ox + 1e-7, y1 = w[3] - oy + 1e-7;
    auto outside = [&](double x, double y) { return x < x0 || x > x1 || y < y0 || y > y1; };
    for (auto& s : shapes) {
        if (move) {
            s.position.x -= ox;
            s.position.y -= oy;
            for (auto& r : s.rings)
                for (auto& p : r.coords) {
                    p.x -= ox;
                    p.y -= oy;
                }
        }
        if (!settings.clip)
            continue;
        if ((s.type == 1 || s.type == 11) && outside(s.position.x, s.position.y))
            s.pointMark = 3;
        // A ring is not cut at the window: one vertex outside marks the whole ring, and CreateData
        // leaves it out.
        for (auto& r : s.rings)
            if (std::any_of(r.coords.begin(), r.coords.end(), [&](const SHPCoord3& p) { return outside(p.x, p.y); }))
                r.mark = 3;
    }
}

// Returns whether the host could work on the ring; `wrong` tells whether the result differs from
// it. A ring that crosses itself can thus succeed with `wrong` at 1, and CreateElems still builds
// the object from the ring's own coordinates.
bool RegularizeRing(const SHPPolyData& ring, short& wrong)
{
    wrong = 0;
    std::vector<API_Coord> c;
    for (const auto& p : ring.coords)
        c.push_back({p.x, p.y});
    if (c.empty())
        return false;
    // The contour has to end where it starts: an open ring of 3 vertices is passed as 4, one
    // already closed within 1e-7 as it is.
    if (std::fabs(c.back().x - c.front().x) >= 1e-7 || std::fabs(c.back().y - c.front().y) >= 1e-7)
        c.push_back(c.front());
    Geometry::Polygon2DData poly;
    Geometry::InitPolygon2DData(&poly, 0, 0, 0);
    const auto n = static_cast<Geometry::Int32>(c.size());
    // The polygon arrays count from 1, so one more entry is allocated than there are vertices;
    // ALLCLEAR leaves entry 0 at zero. contourEnds[1] is the index of the contour's last vertex.
    poly.vertices = reinterpret_cast<API_Coord**>(BMAllocateHandle(GSSize((n + 1) * sizeof(API_Coord)), ALLCLEAR, 0));
    poly.contourEnds = reinterpret_cast<Geometry::Int32**>(BMAllocateHandle(GSSize(2 * sizeof(Geometry::Int32)), ALLCLEAR, 0));
    if (poly.vertices == nullptr || poly.contourEnds == nullptr) {
        Geometry::FreePolygon2DData(&poly);
        return false;
    }
    for (Geometry::Int32 i = 0; i < n; ++i)
        (*poly.vertices)[i + 1] = c[std::size_t(i)];
    poly.nVertices = n;
    poly.nContours = 1;
    (*poly.contourEnds)[1] = n;
    GS::Array<Geometry::Polygon2DData> result;
    const GSErrCode err = Geometry::RegularizePolygon2DData(poly, nullptr, 0, 0, &result);
    bool ok = err == NoError;
    if (ok) {
        // The same ring comes back when it was regular already, in whichever
        // direction the host orients it.
        wrong = result.GetSize() == 1 && Geometry::SameContours(poly, result[0]) ? 0 : 1;
    }
    for (auto& r : result)
        Geometry::FreePolygon2DData(&r);
    Geometry::FreePolygon2DData(&poly);
    return ok;
}

// Overwrites parameters with the cells of the shape's row. A parameter that finds no field keeps
// the value it had, and so do the parameters of a shape without a row in the table. `params` must
// be the object's own copy.
void ShapeCls::StoreDataFromDBFFile(API_AddParType** params, long paramCount, std::size_t shape)
{
    const std::int64_t row = shapes[shape].row;
    if (!hasTable || row < 0 || row >= dbf.RecordCount())
        return;
    for (long k = gNFixParams; k < paramCount; ++k) {
        API_AddParType& rec = (*params)[k];
        if (IsArray(rec))
            continue;
        const std::string name(rec.name, strnlen(rec.name, sizeof rec.name));
        std::string fieldName;
        // In mode 3 the user paired parameters with fields; in the other modes the parameter's
        // description is the field's name, which is also how NewObject labels the parameters it
        // makes.
        if (settings.associationMode == 3) {
            // The association of the parameter of that name (its place in
            // the list may differ when a part hides "XYZ" among its own).
            for (const auto& p : gParams)
                if (p.name == name) {
                    fieldName = p.field;
                    break;
                }
        } else {
            fieldName = Utf8(rec.uDescname, 128);
        }
        if (fieldName.empty())
            continue;
        const long f = FieldIndex(tableFields, fieldName);
        if (f < 0)
            continue;
        const DBFFieldData& field = tableFields[std::size_t(f)];
        // The cell is found by the field's own column and not by its place in tableFields, since
        // the association dialog can sort the fields.
        if (field.column < 0 || std::size_t(field.column) >= dbf.FieldCount())
            continue;
        const std::string_view cell = dbf.Cell(row, std::size_t(field.column));
        const bool numeric = field.typeCode != 1;
        if (rec.typeID == APIParT_CString) {
            // An empty number becomes the text 0, just as it gives 0 in a number parameter; an
            // empty text cell stays empty.
            const VF_String text = numeric && cell.empty() ? VF_String("0", VF_String::EncASCII)
                                                           : CellText(row, std::size_t(field.column));
            const VF_CString utf8 = text.ToCStr(VF_String::EncUTF8);
            ToUnits(utf8.Get() != nullptr ? utf8.Get() : "", rec.value.uStr, 256);
        } else if (field.typeCode == 0) {
            rec.value.real = WholeNumber(cell);
        } else {
            rec.value.real = RealNumber(cell);
        }
    }
}

// Makes one object for a ring or line. The vertices go into XYZ, four columns a row, and the
// table's cells into the other parameters. Returns false when the ring, the parameters or the
// element fail. Exits between the copying of the parameters and Create dispose of that copy.
bool ShapeCls::CreateElems(const SHPPolyData& ring, long libIndex, API_AddParType** dialogParams, std::size_t shape,
                           bool closed)
{
    short wrong = 0;
    // Lines skip the check, so `wrong` stays 0 for them. For closed rings the size test also
    // guarantees the coords[0] that the closing row further down needs.
    if (closed && (ring.coords.size() < 2 || !RegularizeRing(ring, wrong)))
        return false;
    // The part's parameters with the user's settings, read once per import.
    if (partParams == nullptr) {
        double a = 0, b = 0;
        long count = 0;
        if (!VF_LibPart::Params(libIndex, &partParams, &a, &b, &count)) {
            ACAPI_DisposeAddParHdl(&partParams);
            return false;
        }
        count = std::min(count, ParamCount(partParams));
        VF_Params target(partParams);
        if (dialogParams != nullptr) {
            VF_Params source(dialogParams);
            // The user's settings are taken over for the fixed parameters; the ones after them are
            // left to the table. XYZ, quiota_base and language are written per object below.
            for (long k = 0; k < std::min(count, gNFixParams); ++k) {
                const std::string name((*partParams)[k].name, strnlen((*partParams)[k].name, sizeof(*partParams)[k].name));
                if (name == "XYZ" || name == "quiota_base" || name == "language")
                    continue;
                const VF_String n = FromUtf8(name);
                source.CopyParamTo(target, n, n, false, false);
            }
        }
    }
    API_AddParType** params = VF_Params(partParams).CopyParams();
    if (params == nullptr)
        return false;
    const long count = ParamCount(params);
    VF_Params target(params);
    // A closed ring gets one row more for its end: 4 vertices make 5 rows, the last with the first
    // vertex again and -1 in the fourth column, where the others have 0.
    const long rows = long(ring.coords.size()) + (closed ? 1 : 0);
    bool ok = target.ReDimArrayParam(VF_String("XYZ", VF_String::EncASCII), rows, 4, true) >= 0;
    const long xyz = target.GetParamIndex("XYZ");
    if (ok && xyz >= 0 && (*params)[xyz].value.array != nullptr) {
        // The values lie row by row in one block: column c of row i is at i * 4 + c. The pointer
        // is taken after the resizing, which may move the data.
        auto* v = reinterpret_cast<double*>(*(*params)[xyz].value.array);
        for (std::size_t i = 0; i < ring.coords.size(); ++i) {
            v[i * 4] = ring.coords[i].x;
            v[i * 4 + 1] = ring.coords[i].y;
            v[i * 4 + 2] = ring.coords[i].z;
            v[i * 4 + 3] = 0.0;
        }
        if (closed) {
            const std::size_t i = ring.coords.size();
            v[i * 4] = ring.coords[0].x;
            v[i * 4 + 1] = ring.coords[0].y;
            v[i * 4 + 2] = ring.coords[0].z;
            v[i * 4 + 3] = -1.0;
        }
    } else {
        ok = false;
    }
    if (!ok) {
        ACAPI_DisposeAddParHdl(&params);
        return false;
    }
    // A gShapeH as large as kBig counts as no height and gives 0.
    target.SetRealParam("quiota_base", gShapeH >= kBig ? 0.0 : gShapeH);
    target.SetRealParam("language", double(gVF_Language + 1));
    target.SetRealParam("sbagliato", closed ? double(wrong) : 0.0);
    StoreDataFromDBFFile(params, count, shape);

    API_Element e;
    if (!ImportElementDefaults(e, API_ElemType_Object)) {
        ACAPI_DisposeAddParHdl(&params);
        return false;
    }
    e.object.libInd = static_cast<std::int32_t>(libIndex);
    // The coordinates in XYZ are already plan coordinates, shifted by CompensatingPolys, so the
    // object itself stays at the origin.
    e.object.pos = {0.0, 0.0};
    e.object.xRatio = 1.0;
    e.object.yRatio = 1.0;
    API_ElementMemo memo;
    std::memset(static_cast<void*>(&memo), 0, sizeof memo);
    memo.params = params;
    return VF_Element::Create(e, &memo, true) == NoError;
}

void ShapeCls::CreateData(long libIndex, API_AddParType** dialogParams)
{
    createdObjects = failedObjects = 0;
    short phases = 1;
    InitPrg(phases);
    VF_String phase = DlgFrame::GetString(32540, 4);
    int steps = static_cast<int>(std::min<std::size_t>(shapes.size(), 0x7FFFFFFF));
    SetPrgPhase(phase, steps);
    PrgStepper stepper(long(shapes.size()));
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        stepper.Step(long(i + 1));
        const SHPEntityData& s = shapes[i];
        if (s.state == 1)
            continue;
        // Types 13 and 15 are the variants of 3 and 5 with heights. Points and other types make no
        // object.
        const bool open = s.type == 3 || s.type == 13;
        const bool closed = s.type == 5 || s.type == 15;
        if (!open && !closed)
            continue;
        // A shape with several rings gives several objects, and they share the shape's table row,
        // as the index passed on is the shape's.
        for (const auto& r : s.rings) {
            if (r.mark == 3)
                continue;
            if (CreateElems(r, libIndex, dialogParams, i, closed))
                ++createdObjects;
            else
                ++failedObjects;
        }
    }
    ACAPI_DisposeAddParHdl(&partParams);
    ClosePrg();
}

// Makes a part from the prototype with one parameter for each included field. gParams is the plan
// for it: a title, then the fields in the order the association dialog left them. Returns false
// without a message when the name dialog is cancelled, and with one when the part could not be
// made.
bool ShapeCls::NewObject(std::string& name, long prototypeIndex)
{
    ShapeNameDlg nameDlg;
    if (!nameDlg.ShowDialog())
        return false;
    name = nameDlg.name;
    gParams.clear();
    {
        SHPParamData title;
        title.type = APIParT_Title;
        const VF_CString t = DlgFrame::GetString(32540, 182).ToCStr(VF_String::EncUTF8);
        title.description = t.Get() != nullptr ? t.Get() : "";
        gParams.push_back(title);
    }
    for (const auto& f : tableFields) {
        if (!f.selected)
            continue;
        SHPParamData d;
        d.type = f.typeCode == 1 ? APIParT_CString : f.typeCode == 0 ? APIParT_Integer : APIParT_RealNum;
        d.description = f.name;
        gParams.push_back(d);
    }
    VF_List<VF_LibPartSection> sections;
    long sub = VF_LibPart::Index(kSubtype, API_LibTypeObject);
    VF_Location library;
    bool ok = sub >= 0 && VF_LibPart::Sections(prototypeIndex, sections, nullptr) &&
              VF_Library::GetEmbeddedLibraryLocation(library) == NoError;
    VF_LibPart::SectionRemove(sections, 'ANCS');
    // The prototype's parameters, grown below, take the place of the parameter
    // section's data when the part is made.
    API_AddParType** params = nullptr;
    double a = 0, b = 0;
    long have = 0;
    for (long i = 0; ok && params == nullptr && i < sections.GetCount(); ++i)
        if (sections[i].header.sectType == 'PARD') {
            params = reinterpret_cast<API_AddParType**>(sections[i].GetDataCopy());
            a = sections[i].a;
            b = sections[i].b;
            have = ParamCount(params);
        }
    ok = ok && params != nullptr;
    if (ok) {
        // The fixed parameters stay; one parameter per entry follows, named
        // by its kind and a counter per kind.
        const long keep = std::min(have, gNFixParams);
        // The records after the fixed ones are about to be overwritten, so the handles they own
        // are freed first. Clearing the pointers keeps the dispose at the end from freeing them
        // again should the resizing fail.
        for (long k = keep; k < have; ++k) {
            API_AddParType& r = (*params)[k];
            if (IsArray(r) && r.value.array != nullptr)
                BMKillHandle(r.value.array);
            if (r.valueDescs != nullptr)
                BMKillHandle(r.valueDescs);
            r.value.array = nullptr;
            r.valueDescs = nullptr;
            r.typeMod = 0;
        }
        // With 5 fixed records, a title and 3 fields the handle gets 9 records, and the entries
        // take the indices 5 to 8.
        const long total = keep + long(gParams.size());
        // The result goes to a variable of its own: if the resizing fails, `params` still holds
        // the old handle for the dispose below.
        GSHandle grown = BMReallocHandle(reinterpret_cast<GSHandle>(params),
                                         GSSize(total * long(sizeof(API_AddParType))), 0, 0);
        ok = grown != nullptr;
        if (ok) {
            params = reinterpret_cast<API_AddParType**>(grown);
            int counters[16] = {};
            for (std::size_t e = 0; e < gParams.size(); ++e) {
                SHPParamData& d = gParams[e];
                API_AddParType& r = (*params)[keep + long(e)];
                std::memset(static_cast<void*>(&r), 0, sizeof r);
                r.typeID = static_cast<API_AddParID>(d.type);
                r.index = static_cast<std::int16_t>(keep + long(e));
                const char* prefix = d.type == APIParT_Integer   ? "I_"
                                     : d.type == APIParT_Length  ? "L_"
                                     : d.type == APIParT_Angle   ? "A_"
                                     : d.type == APIParT_RealNum ? "R_"
                                     : d.type == APIParT_CString ? "T_"
                                                                 : "C_";
                // Names are numbered per type: a title, a text and two decimal fields become C_1,
                // T_1, R_1 and R_2. The field's name goes into the description, where
                // StoreDataFromDBFFile looks for it.
                d.name = prefix + std::to_string(++counters[d.type & 15]);
                std::snprintf(r.name, sizeof r.name, "%s", d.name.c_str());
                ToUnits(d.description, r.uDescname, 128);
            }
        }
    }
    long made = -1;
    if (ok) {
        // The new part descends from the subtype, as the parts the user picks.
        ok = VF_LibPart::Create(prototypeIndex, library, sections, true, false, FromUtf8(name), VF_LibPart::OwnUnID(sub),
                                true, params, &a, &b, true, nullptr, &made, nullptr);
    }
    ACAPI_DisposeAddParHdl(&params);
    if (!ok) {
        Errors(static_cast<CodeErrs>(63));
        return false;
    }
    return true;
}

namespace {

// The undoable body of the import; false when it ended early.
void LoadStep(ShapeCls& s, long prototypeIndex)
{
    // The list of parts must be there before GetGISObjectWithFields narrows it down and before the
    // association dialog offers it.
    GetGISObjects(s.settings.objectNames);
    if (!gMain.SwitchToPlan(true))
        return;
    if (ReadShapeFiles(s) != ShapeFiles::Read)
        return;
    s.DataToGISStructure(false);
    s.CheckPolys();
    s.ComputeExtent();
    s.GetGISObjectWithFields();
    s.settings.filterDistance = 25.0;
    CSHPLoadDlg options;
    const bool confirmed = options.ShowDialog(&s.settings);
    if (!confirmed && !options.base.extraButton)
        return;
    gOffset = {s.settings.origin[0], s.settings.origin[1]};
    if (s.settings.heightsFromTable && s.settings.heightField >= 0)
        s.HeightsFromDBF();

    std::string partName;
    if (s.settings.chosenObject > 0 && std::size_t(s.settings.chosenObject) < s.settings.fittingObjects.size()) {
        partName = s.settings.fittingObjects[std::size_t(s.settings.chosenObject)];
        // A fitting part takes the fields named by its parameters' descriptions.
        s.settings.associationMode = 2;
    } else {
        ShapeAssociateDlg assoc;
        if (!assoc.ShowDialog(&s.settings))
            return;
        if (s.settings.associationMode == 1) {
            if (!s.NewObject(partName, prototypeIndex))
                return;
        } else {
            // From here on chosenObject counts within objectNames, as the association dialog set
            // it; -1 means that no part was selected.
            if (s.settings.chosenObject < 0 || std::size_t(s.settings.chosenObject) >= s.settings.objectNames.size())
                return;
            partName = s.settings.objectNames[std::size_t(s.settings.chosenObject)];
        }
    }
    // Looked up by name at this point, because NewObject may just have added the part.
    long libIndex = VF_LibPart::Index(FromUtf8(partName), API_LibTypeObject);
    if (libIndex < 0) {
        Errors(static_cast<CodeErrs>(49));
        return;
    }
    API_AddParType** dialogParams = nullptr;
    const long subIndex = VF_LibPart::Index(kSubtype, API_LibTypeObject);
    const VF_CString subID = VF_LibPart::OwnUnID(subIndex).ToCStr(VF_String::EncPlatform);
    const GSErrCode err = VF_Dialog::ObjectSettings(&libIndex, &dialogParams, subID.Get(), API_ElemType_Object,
                                                    static_cast<API_ElemVariationID>('GISS'), false);
    if (err == APIERR_CANCEL) {
        ACAPI_DisposeAddParHdl(&dialogParams);
        return;
    }
    VF_String docuName;
    if (err != NoError || libIndex < 0 || !VF_LibPart::DocuName(libIndex, docuName)) {
        ACAPI_DisposeAddParHdl(&dialogParams);
        Errors(static_cast<CodeErrs>(49));
        return;
    }
    // CompensatingPolys has to come before CreateData, which writes the coordinates as they are
    // and skips the rings marked here.
    s.FilterPolys();
    s.CompensatingPolys();
    s.CreateData(libIndex, dialogParams);
    ACAPI_DisposeAddParHdl(&dialogParams);
    if (s.failedObjects > 0)
        ACAPI_WriteReport("Shapefile import: %ld objects made, %ld parts or rings made none.", false, s.createdObjects,
                          s.failedObjects);
    ACAPI_Automate('ZOOM');
}

}  // namespace

void ShapeCls::SHAPELoad()
{
    long prototype = -1;
    if (!VF_General::GetLPIdxFullLib(VF_String(kPrototype, VF_String::EncASCII), prototype, true,
                                     VF_String("", VF_String::EncASCII), API_LibTypeObject))
        return;
    // An early end of LoadStep is no error to the host: the command reports NoError in either
    // case.
    ACAPI_CallUndoableCommand(VF_ToUniString(ImportUndoName()), [&]() -> GSErrCode {
        LoadStep(*this, prototype);
        return NoError;
    });
}

void ShapeLoadCommand()
{
    // A fresh object for the command, so its settings and shapes do not carry over to the next
    // import; gParams and gOffset are global and do.
    ShapeCls s;
    s.SHAPELoad();
}
