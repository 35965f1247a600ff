// Saving the tree of the tree dialog as a library part of its own (a copy of
// the tree part with the dialog's values, a child of the tree subtype) and
// loading the values of such a part back into the dialog.
#include "addon/2_sites/placed/TreeDlg.hpp"

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/2_sites/placed/Tree.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_DialogLibraries.hpp"
#include "host/api/Selectors.hpp"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr CodeErrs kErrSubtype = static_cast<CodeErrs>(60);
constexpr CodeErrs kErrSave = static_cast<CodeErrs>(63);
constexpr CodeErrs kErrLoad = static_cast<CodeErrs>(66);
constexpr std::uint8_t kHiddenFlag = 0x80;

VF_String Ascii(const char* s) { return VF_String(s, VF_String::EncASCII); }

std::filesystem::path Real(const VF_String& path)
{
    std::error_code ec;
    const std::filesystem::path p(VF_ToUniString(path).ToCStr(GS::CC_UTF8));
    std::filesystem::path r = std::filesystem::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : r;
}

bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    if (path.empty() || folder.empty())
        return false;
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f)
            return false;
    return p != path.end();
}

// The parts beside the add-on are its own: a tree saved over one of them
// (or under the name of one, which the libraries would then hold twice)
// would change every tree, road and wall the add-on places.
bool IsOwnPart(const VF_Location& target)
{
    VF_Location addOn;
    addOn.AddOnLocation(true);
    const std::filesystem::path own = addOn.IsEmpty() ? std::filesystem::path() : Real(addOn);
    const std::filesystem::path file = Real(target);
    if (!own.empty() && Inside(file, own))
        return true;
    const std::string stem = file.stem().string();
    if (stem.empty())
        return false;
    const long index = VF_LibPart::Index(VF_String(stem.c_str(), VF_String::EncUTF8), API_LibTypeObject);
    VF_Location existing;
    return index > 0 && VF_LibPart::Location(index, existing) && !own.empty() && Inside(Real(existing), own);
}

}  // namespace

bool CTreeDlg::SaveTreeName(VF_Location& location)
{
    VF_List<VF_Dialog_SaveOnActiveLibrariesType> types;
    types.AddData({DlgFrame::GetString(32540, 164), Ascii("gsm")}, -1);
    VF_Location chosen;
    if (!VF_Dialog::SaveOnActiveLibraries(chosen, types, nullptr))
        return false;
    location = chosen;
    return true;
}

bool CTreeDlg::SaveTreeParams(VF_List<VF_LibPartSection>& sections)
{
    for (long i = 0; i < sections.GetCount(); ++i) {
        VF_LibPartSection& s = sections[i];
        if (s.header.sectType != 'PARD' || s.data == nullptr)
            continue;
        auto** handle = reinterpret_cast<API_AddParType**>(s.data);
        VF_Params view(handle);
        TreeParams::Write(work, view);
        for (const char* hidden : {"KW_TREE_sp0", "KW_TREE_sp1", "KW_TREE_sp2", "KW_TREE_sp3"}) {
            const long k = view.GetParamIndex(hidden);
            if (k >= 0)
                (*handle)[k].flags |= kHiddenFlag;
        }
        return true;
    }
    return false;
}

void CTreeDlg::SaveTree()
{
    long treeIndex = -1;
    if (!VF_General::GetLPIdxFullLib(Ascii(kTreePart), treeIndex, true, VF_String(), API_LibTypeObject) ||
        treeIndex <= 0)
        return;
    VF_String parent;
    if (!VF_LibPart::OwnUnID(Ascii("KW_Settings_SubType"), API_LibTypeObject, parent)) {
        Errors(kErrSubtype);
        return;
    }
    VF_Location target;
    if (!SaveTreeName(target))
        return;
    if (IsOwnPart(target)) {
        Errors(kErrSave);
        return;
    }
    VF_List<VF_LibPartSection> sections;
    if (!VF_LibPart::Sections(treeIndex, sections, nullptr) || !SaveTreeParams(sections)) {
        Errors(kErrSave);
        return;
    }
    VF_LibPart::SectionRemove(sections, 'ANCS');
    const std::string stem = Real(target).stem().string();
    // The save dialog has asked already whether an existing part may be
    // replaced: the part is written without asking again.
    ACAPI_Environment('OWLP', reinterpret_cast<void*>(1));
    const bool made = VF_LibPart::Create(treeIndex, target, sections, true, false,
                                         VF_String(stem.c_str(), VF_String::EncUTF8), parent, true, nullptr, nullptr,
                                         nullptr, true, nullptr, nullptr, nullptr);
    ACAPI_Environment('OWLP', reinterpret_cast<void*>(0));
    if (!made)
        Errors(kErrSave);
}

bool CTreeDlg::LoadTree()
{
    // The parts a tree is saved as descend from the settings subtype: the
    // object settings offer those to pick from.
    VF_String parent;
    if (!VF_LibPart::OwnUnID(Ascii("KW_Settings_SubType"), API_LibTypeObject, parent)) {
        Errors(kErrSubtype);
        return false;
    }
    const VF_CString subtype = parent.ToCStr(VF_String::EncASCII);
    long index = -1;
    API_AddParType** chosen = nullptr;
    const GSErrCode err = VF_Dialog::ObjectSettings(&index, &chosen, subtype.Get(), API_ElemType_Object,
                                                    static_cast<API_ElemVariationID>('TRE2'), true);
    ACAPI_DisposeAddParHdl(&chosen);
    if (err == APIERR_CANCEL)
        return false;
    API_AddParType** params = nullptr;
    if (err != NoError || index <= 0 || !VF_LibPart::Params(index, &params, nullptr, nullptr, nullptr)) {
        ACAPI_DisposeAddParHdl(&params);
        Errors(kErrLoad);
        return false;
    }
    VF_Params view(params);
    const std::int64_t branches2 = work.branches2, levels2 = work.levels2, layer = work.layer;
    // Read checks the style, leaf type and symbol type: a part from a
    // library picks dialog entries and pictures only within their ranges.
    TreeParams::Read(view, work);
    work.branches2 = branches2;
    work.levels2 = levels2;
    work.layer = layer;
    ACAPI_DisposeAddParHdl(&params);
    return true;
}
