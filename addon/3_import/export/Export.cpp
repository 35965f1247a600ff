/*
 * Turns a terrain mesh into text, one point a line, and stores it in a chosen file. WriteFile
 * copies the element, runs the dialog that sets xFirst and allVertices on this object, fetches the
 * project's decimals, then has FillData build the whole text and WriteData store it. AskForFile
 * comes first, since the dialog shows the name of `file` and WriteData writes there.
 */
#include "addon/3_import/export/Export.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/3_import/base/BaseFile.hpp"
#include "addon/3_import/export/ExpDlg.hpp"
#include "framework/core/VF_File.hpp"
#include "framework/geometry/Mesh.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/api/ApiEnvironment.hpp"
#include "host/api/Selectors.hpp"

#include <charconv>
#include <cstring>

ExportCls::ExportCls() : decimals(3), allVertices(false), xFirst(true) { std::memset(&mesh, 0, sizeof mesh); }

bool ExportCls::AskForFile(bool& cancelled)
{
    cancelled = false;
    VF_Location chosen;
    if (!VF_Dialog::SaveFile(chosen, VF_String("Text Files (*.txt)", VF_String::EncASCII), VF_String("TXT", VF_String::EncASCII),
                             'TEXT', DlgFrame::GetString(32540, 3), DlgFrame::GetString(32540, 4))) {
        cancelled = true;
        return true;
    }
    // Stored before the ending is checked, so `file` holds the new choice even when the result is
    // false.
    file = chosen;
    return BaseFileCls::HasExtension(file.GetPOSIXPath(), "TXT");
}

void ExportCls::GetFileName(VF_String& name) const
{
    const VF_String path = file.GetPOSIXPath();
    const int slash = path.LastIndexOf('/');
    name = slash < 0 ? path : path.Substring(static_cast<unsigned>(slash + 1));
}

void ExportCls::AppendLine(std::string& out, double x, double y, double z) const
{
    const double first = xFirst ? x : y;
    const double second = xFirst ? y : x;
    // Held to 0 to 15 places, which also bounds the text: the largest double has 309 digits before
    // the point, so with sign, point and 15 decimals a number takes at most 326 characters of
    // `buf`.
    const int places = decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals);
    const double values[3] = {first, second, z};
    char buf[400];
    for (int k = 0; k < 3; ++k) {
        const auto r = std::to_chars(buf, buf + sizeof buf, values[k], std::chars_format::fixed, places);
        out.append(buf, r.ptr);
        out += k == 2 ? '\n' : '\t';
    }
}

bool ExportCls::FillData(std::string& text)
{
    text.clear();
    if (allVertices) {
        // The body's vertices are in the model's absolute heights already:
        // the mesh's level is in them once.
        Mesh reader;
        VF_List<API_Coord3D> vertices;
        if (!reader.GetVertexes(mesh, vertices) || vertices.GetCount() == 0)
            return false;
        // Forty characters a line is only an estimate; longer lines make the text grow.
        text.reserve(static_cast<std::size_t>(vertices.GetCount()) * 40);
        for (long i = 0; i < vertices.GetCount(); ++i)
            AppendLine(text, vertices[i].x, vertices[i].y, vertices[i].z);
        return true;
    }
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(mesh.header.guid, &memo, APIMemoMask_Polygon | APIMemoMask_MeshPolyZ | APIMemoMask_MeshLevel) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    const double level = mesh.mesh.level;
    const long nCoords = mesh.mesh.poly.nCoords;
    // The host's polygon arrays count from 1, and the last entry repeats the start of its contour,
    // so the loop stops before it: with nCoords 5, entries 1 to 4 are written.
    if (memo.coords != nullptr && nCoords >= 3)
        for (long i = 1; i < nCoords; ++i) {
            // Memo heights are relative to the mesh's level; without a list of heights the points
            // lie at that level.
            const double z = memo.meshPolyZ != nullptr ? (*memo.meshPolyZ)[i] : 0.0;
            AppendLine(text, (*memo.coords)[i].x, (*memo.coords)[i].y, z + level);
        }
    if (memo.meshLevelCoords != nullptr)
        for (long i = 0; i < mesh.mesh.levelLines.nCoords; ++i) {
            const API_Coord3D& c = (*memo.meshLevelCoords)[i].c;
            AppendLine(text, c.x, c.y, c.z + level);
        }
    ACAPI_DisposeElemMemoHdls(&memo);
    return true;
}

bool ExportCls::WriteData(const std::string& text)
{
    // The emptying write: a shorter export leaves nothing of an older file.
    return VF_File::WriteBin(file, text.data(), static_cast<long>(text.size()), true, true) == 0;
}

bool ExportCls::WriteFile(API_Element& element, bool& cancelled)
{
    cancelled = false;
    mesh = element;
    CExpDlg dlg;
    // A false result with extraButton set is no cancel: the export goes on.
    if (!dlg.ShowDialog(this) && !dlg.base.extraButton) {
        cancelled = true;
        return true;
    }
    API_WorkingUnitPrefs prefs;
    std::memset(&prefs, 0, sizeof prefs);
    if (ACAPI_Environment('GPRF', &prefs) != NoError)
        return false;
    decimals = prefs.lengthDecimals;
    std::string text;
    // The file is emptied by WriteData, so it is not touched when the points could not be read.
    return FillData(text) && WriteData(text);
}
