// The import and export commands: survey points from text files and ASCII
// grids, survey points and break lines from DXF drawings, and a terrain's
// vertices written to a text file.
#include "addon/1_vocabulary/Main.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/3_import/asc/ASCFile.hpp"
#include "addon/3_import/base/ResultDlg.hpp"
#include "addon/3_import/dxf/DXFFile.hpp"
#include "addon/3_import/export/Export.hpp"
#include "addon/3_import/text/TextFile.hpp"
#include "framework/ui/VF_Dialog.hpp"

namespace {

// Asks for the file until one of the kind's extension is chosen; false when
// the user cancelled. The refusal says which extension the import takes.
bool ChooseFile(BaseFileCls& importer, CodeErrs wrongExtension)
{
    constexpr short kAlerts = 32520;
    constexpr long kTitle = 54, kTakes = 77;
    bool cancelled = false;
    for (;;) {
        const bool ok = importer.AskForFile(cancelled);
        if (cancelled)
            return false;
        if (ok)
            return true;
        const VF_String extension =
            VF_String(".", VF_String::EncASCII) + VF_String(importer.KindExtension(), VF_String::EncASCII).ToLowerCase();
        VF_Dialog::ShowAlert(-1, DlgFrame::GetString(kAlerts, kTitle), DlgFrame::GetString(kAlerts, wrongExtension),
                             DlgFrame::GetString(kAlerts, kTakes).Replace(VF_String("^1", VF_String::EncASCII),
                                                                          extension));
    }
}

// The text and grid imports: options and reading, results, read again on
// request, then creation. The project's offset changes only when points are
// created, so backing out leaves it as it was.
template <class Importer>
void ImportPoints(FileKind kind)
{
    Importer importer;
    gCodeErr = kErrNone;
    if (!gMain.SwitchToPlan(true)) {
        Errors(static_cast<CodeErrs>(42));
        return;
    }
    importer.fileKind = kind;
    if (!ChooseFile(importer, static_cast<CodeErrs>(2)))
        return;
    importer.SetPointData(gMain.pointData);
    importer.OriginFromOffset();
    for (;;) {
        bool cancelled = false;
        if (!importer.ReadFile(cancelled) || cancelled)
            return;
        for (int k = 0; k < 4; ++k)
            importer.clip[k] = importer.extent[k];
        CResultDlg dlg;
        const bool ok = dlg.ShowDialog(&importer);
        if (!ok && !dlg.base.extraButton)
            return;
        if (!importer.readAgain)
            break;
        importer.Reset();
    }
    gOffset = importer.origin;
    if (!importer.CreatePoints())
        Errors(kErrOperation);
}

}  // namespace

void Main::ImportTXT() { ImportPoints<TextFileCls>(kFileText); }
void Main::ImportASC() { ImportPoints<ASCFile::ASCFileCls>(kFileGrid); }

void Main::ImportDXF()
{
    DXFFileCls importer;
    bool cancelled = false;
    gCodeErr = kErrNone;
    if (!gMain.SwitchToPlan(true)) {
        Errors(static_cast<CodeErrs>(42));
        return;
    }
    importer.fileKind = kFileDXF;
    if (!ChooseFile(importer, static_cast<CodeErrs>(3)))
        return;
    importer.SetPointData(gMain.pointData);
    importer.breakPen = gMain.constraintData.pen;
    importer.breakLineType = gMain.constraintData.lineType;
    importer.breakLayer = gMain.constraintData.layer;
    if (!importer.ReadFile(cancelled, gCodeErr)) {
        if (gCodeErr != kErrNone)
            Errors(static_cast<CodeErrs>(8));
        return;
    }
    if (cancelled)
        return;
    if (!importer.CreatePointsConstraints())
        Errors(kErrOperation);
}

void Main::ExportTXT()
{
    ExportCls exporter;
    gCodeErr = kErrNone;
    selectionCount = 0;
    editCount = 0;
    if (!SwitchToPlan(true)) {
        Errors(static_cast<CodeErrs>(42));
        return;
    }
    VF_List<API_Element> terrains;
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains)) {
        Errors(kErrNoTerrain);
        return;
    }
    if (terrains.GetCount() != 1) {
        Errors(static_cast<CodeErrs>(52));
        return;
    }
    ACAPI_Element_DeselectAll();
    bool cancelled = false;
    for (;;) {
        const bool ok = exporter.AskForFile(cancelled);
        if (cancelled)
            return;
        if (ok)
            break;
        Errors(static_cast<CodeErrs>(4));
    }
    if (!exporter.WriteFile(terrains[0], cancelled)) {
        Errors(static_cast<CodeErrs>(7));
        return;
    }
    if (!cancelled)
        VF_Dialog::ShowAlert(-3, VF_String(), VF_String(), DlgFrame::GetString(32540, 231));
}
