// Parameters and sections of library parts, and creating parts.
#include "framework/core/VF_LibPart.hpp"

#include <cstring>
#include <filesystem>
#include <utility>

#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_Library.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/dg/DG.hpp"
#include "host/api/Selectors.hpp"

namespace {

void Release(API_LibPart& part)
{
    delete part.location;
    part.location = nullptr;
}

bool IsParams(VF_LibPartSection const& s) { return s.header.sectType == 'PARD'; }

std::filesystem::path PathOf(VF_String const& location)
{
    const VF_CString utf8 = location.ToCStr(VF_String::EncUTF8);
    return utf8.Get() != nullptr ? std::filesystem::path(utf8.Get()) : std::filesystem::path();
}

// Where a path really leads: "." and ".." taken away and every link followed,
// as far as the path exists; the rest is kept as written, normalised. A last
// name that does not exist as written is looked for ignoring case, as the
// host's file system finds it.
std::filesystem::path Resolved(VF_String const& location)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::absolute(PathOf(location), ec);
    if (ec || p.empty())
        return {};
    p = fs::weakly_canonical(p, ec);
    if (ec)
        return {};
    if (fs::exists(fs::symlink_status(p, ec)) || !p.has_filename())
        return p;
    const GS::UniString wanted(p.filename().c_str(), GS::CC_UTF8);
    for (const fs::directory_entry& e : fs::directory_iterator(p.parent_path(), ec)) {
        const GS::UniString name(e.path().filename().c_str(), GS::CC_UTF8);
        if (name.IsEqual(wanted, true))
            return fs::weakly_canonical(e.path(), ec);
    }
    return p;
}

// Whether a resolved path lies inside a resolved folder, name by name.
bool Inside(std::filesystem::path const& path, std::filesystem::path const& folder)
{
    if (path.empty() || folder.empty())
        return false;
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f)
            return false;
    return p != path.end();
}

// The add-on keeps the parts it generates beside itself and in the project's
// embedded library; replacing a part anywhere else may destroy a user's work.
// Both sides are compared where they really lead, so that neither ".." nor a
// link turns a user's part into one of the add-on's own.
bool InOwnFolders(VF_String const& path)
{
    const std::filesystem::path target = Resolved(path);
    VF_Location addOn;
    addOn.AddOnLocation(true);
    if (!addOn.IsEmpty() && Inside(target, Resolved(addOn)))
        return true;
    VF_Location embedded;
    return VF_Library::GetEmbeddedLibraryLocation(embedded) == NoError && !embedded.IsEmpty() &&
           Inside(target, Resolved(embedded));
}

// The file a record would create: its location, or the display name in that folder.
VF_Location TargetFile(API_LibPart const& part)
{
    VF_Location target;
    if (part.location == nullptr)
        return target;
    target.Set(*part.location);
    if (!target.IsFolder())
        return target;
    VF_String file = target + "/" + VF_String(part.docuName) + ".gsm";
    target.Set(file);
    return target;
}

bool MayOverwrite(API_LibPart const& part)
{
    const VF_Location target = TargetFile(part);
    if (InOwnFolders(target))
        return true;
    // Ask: "<name>: a part of this name exists already. Replace it?" with OK and Cancel.
    auto text = [](long item) {
        const VF_String s = VF_Resource_GetString(static_cast<short>(kVF_FrameworkStrings + gVF_Language), item, false);
        return GS::UniString(s.GetBuffer(), s.GetLength());
    };
    const VF_String name(part.docuName);
    const GS::UniString large = GS::UniString(name.GetBuffer(), name.GetLength()) + GS::UniString(": ") + text(86);
    return DGAlert(-2, GS::UniString(), large, GS::UniString(), text(64), text(5), GS::UniString()) == 1;
}

// Creates the part the record describes, replacing an existing file only where allowed.
GSErrCode StartPart(API_LibPart& part)
{
    GSErrCode err = ACAPI_LibPart_Create(&part);
    if (err != APIERR_NAMEALREADYUSED || !MayOverwrite(part))
        return err;
    ACAPI_Environment('OWLP', reinterpret_cast<void*>(1));
    err = ACAPI_LibPart_Create(&part);
    ACAPI_Environment('OWLP', reinterpret_cast<void*>(0));
    return err;
}

// Every section can be written: checked before a part is started, so that a
// section without content cannot leave a part half-made.
bool AllWritable(VF_List<VF_LibPartSection>& sections, API_AddParType** params)
{
    for (long i = 0; i < sections.GetCount(); ++i) {
        VF_LibPartSection& s = sections[i];
        if (IsParams(s) ? (params == nullptr && s.data == nullptr) : (s.data == nullptr && s.text == nullptr))
            return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parameters and sections

bool VF_LibPart::Params(long const& index, API_AddParType*** params, double* a, double* b, long* count)
{
    const std::int32_t libInd = static_cast<std::int32_t>(index);
    if (a != nullptr || b != nullptr || count != nullptr) {
        double pa = 0, pb = 0;
        std::int32_t n = 0;
        API_AddParType** h = nullptr;
        if (ACAPI_LibPart_GetParams(libInd, &pa, &pb, &n, &h) != NoError)
            return false;
        ACAPI_DisposeAddParHdl(&h);
        if (a) *a = pa;
        if (b) *b = pb;
        if (count) *count = n;
    }
    API_ParamOwnerType owner;
    std::memset(static_cast<void*>(&owner), 0, sizeof owner);
    owner.libInd = libInd;
    if (ACAPI_Goodies('OPAR', &owner) != NoError)
        return false;
    API_GetParamsType got;
    std::memset(static_cast<void*>(&got), 0, sizeof got);
    bool ok = ACAPI_Goodies('GPAR', &got, &owner) == NoError;
    // An owner the host will not close leaves its parameter session open:
    // what was read in it is not taken.
    ok = ACAPI_Goodies('CPAR', &owner) == NoError && ok;
    if (ok && params != nullptr)
        *params = got.params;
    else
        ACAPI_DisposeAddParHdl(&got.params);
    return ok;
}

namespace {

// One section of the part as a VF_LibPartSection: a parameter section from
// the part's parameters (a and b set from it), any other from its text
// where it has one, else its bytes; a and b are those of the parameter
// section read before it. False when the section cannot be read.
bool ReadSection(long index, API_LibPartSection header, double& a, double& b, VF_String* password,
                 VF_List<VF_LibPartSection>& into, bool wantText = true)
{
    const std::int32_t libInd = static_cast<std::int32_t>(index);
    if (header.sectType == 'PARD') {
        API_AddParType** params = nullptr;
        if (!VF_LibPart::Params(index, &params, &a, &b, nullptr)) {
            ACAPI_DisposeAddParHdl(&params);
            return false;
        }
        into.AddData(VF_LibPartSection(header, reinterpret_cast<char**>(params), nullptr, a, b), -1);
        ACAPI_DisposeAddParHdl(&params);
        return true;
    }
    GS::UniString pass = password ? VF_ToUniString(*password) : GS::UniString();
    GSHandle data = nullptr;
    GS::UniString text;
    bool withText = wantText &&
                    ACAPI_LibPart_GetSection(libInd, &header, &data, &text, password ? &pass : nullptr) == NoError;
    if (!withText) {
        BMKillHandle(data);
        data = nullptr;
        if (ACAPI_LibPart_GetSection(libInd, &header, &data, nullptr, password ? &pass : nullptr) != NoError) {
            BMKillHandle(data);
            return false;
        }
    }
    // Added empty and then given the data and text read: the list stores a
    // copy of what it is given, and a body's data and text are large.
    into.AddData(VF_LibPartSection(), -1);
    VF_LibPartSection& s = into[into.GetCount() - 1];
    s.header = header;
    s.a = a;
    s.b = b;
    s.data = data;
    if (withText)
        s.text = new GS::UniString(std::move(text));
    return true;
}

}  // namespace

bool VF_LibPart::Sections(long index, VF_List<VF_LibPartSection>& sections, VF_String* password)
{
    return Sections(index, sections, password, [](unsigned int) { return true; });
}

bool VF_LibPart::Sections(long index, VF_List<VF_LibPartSection>& sections, VF_String* password,
                          const std::function<bool(unsigned int)>& withText)
{
    sections.Reset();
    std::int32_t n = 0;
    API_LibPartSection** headers = nullptr;
    if (ACAPI_LibPart_GetSectionList(static_cast<std::int32_t>(index), &n, &headers) != NoError)
        return false;
    double a = 0, b = 0;
    for (std::int32_t i = 0; i < n; ++i)
        ReadSection(index, (*headers)[i], a, b, password, sections, withText((*headers)[i].sectType));
    BMKillHandle(reinterpret_cast<GSHandle>(headers));
    return true;
}

bool VF_LibPart::Section(long index, unsigned int type, VF_LibPartSection& section, int* error, VF_String* password)
{
    if (error)
        *error = 0;
    // Only the section asked for is read (a part's body may be large), with
    // the a and b of a parameter section before it, as in the whole list.
    std::int32_t n = 0;
    API_LibPartSection** headers = nullptr;
    bool found = false;
    if (ACAPI_LibPart_GetSectionList(static_cast<std::int32_t>(index), &n, &headers) == NoError) {
        double a = 0, b = 0;
        bool sawParams = false;
        for (std::int32_t i = 0; i < n && !found; ++i) {
            const API_LibPartSection header = (*headers)[i];
            if (header.sectType != type && (header.sectType != 'PARD' || sawParams))
                continue;
            VF_List<VF_LibPartSection> one;
            const bool read = ReadSection(index, header, a, b, password, one);
            sawParams = sawParams || (header.sectType == 'PARD' && read);
            if (read && header.sectType == type) {
                section = one[0];
                found = true;
            }
        }
        BMKillHandle(reinterpret_cast<GSHandle>(headers));
    }
    if (!found && error)
        *error = kVF_GeneralFailure;
    return found;
}

void VF_LibPart::SectionRemove(VF_List<VF_LibPartSection>& sections, unsigned int type)
{
    for (long i = 0; i < sections.GetCount(); ++i)
        if (sections[i].header.sectType == type) {
            sections.DeleteData(i);
            return;
        }
}

void VF_LibPart::SectionData(VF_LibPartSection& section, VF_List<VF_String>& lines, bool withLineFeeds)
{
    lines.Reset();
    section.GetText().SplitLines(lines, true, true);
    if (withLineFeeds)
        for (long i = 0; i < lines.GetCount(); ++i)
            lines[i] += "\n";
}

bool VF_LibPart::SectionAdd(VF_LibPartSection& section)
{
    // A section as read holds both its bytes and their text (a text set
    // since clears the bytes): the bytes go as they were read, without
    // narrowing a text as long as a body back to them, and a byte that is no
    // character of the text stays what it was.
    if (section.data != nullptr)
        return ACAPI_LibPart_AddSection(&section.header, section.data, nullptr) == NoError;
    if (section.text != nullptr)
        return ACAPI_LibPart_AddSection(&section.header, nullptr, section.text) == NoError;
    return false;
}

bool VF_LibPart::SectionUpd(long index, VF_LibPartSection& section, API_LibPartDetails* details, VF_String* password)
{
    if (section.data == nullptr && section.text == nullptr)
        return false;
    const std::int32_t libInd = static_cast<std::int32_t>(index);
    GS::UniString pass = password ? VF_ToUniString(*password) : GS::UniString();
    if (!IsParams(section)) {
        GSHandle data = section.text == nullptr ? section.data : nullptr;
        return ACAPI_LibPart_UpdateSection(libInd, &section.header, data, section.text,
                                           password ? &pass : nullptr) == NoError;
    }
    API_LibPart part;
    if (!LibPart(index, part))
        return false;
    Release(part);
    GSHandle def = nullptr;
    bool ok = ACAPI_LibPart_GetSect_ParamDef(&part, reinterpret_cast<API_AddParType**>(section.data), section.a,
                                             section.b, &def) == NoError;
    if (ok && details != nullptr)
        ok = ACAPI_LibPart_SetDetails_ParamDef(&part, def, details) == NoError;
    if (ok)
        ok = ACAPI_LibPart_UpdateSection(libInd, &section.header, def, nullptr, password ? &pass : nullptr) == NoError;
    BMKillHandle(def);
    return ok;
}

bool VF_LibPart::SectionUpd_Text(long index, unsigned int type, VF_List<VF_String>& lines,
                                 API_LibPartDetails* details, short subIdent, VF_String* password)
{
    VF_LibPartSection section(type, lines, 0.0, 0.0, subIdent, 0);
    return SectionUpd(index, section, details, password);
}

// ---------------------------------------------------------------------------
// Creation

bool VF_LibPart::SetDocuName(API_LibPart& part, VF_String const& name)
{
    // A longer name would be cut into another part's name: refuse it instead.
    if (name.GetLength() >= API_UniLongNameLen)
        return false;
    std::memset(part.docuName, 0, sizeof part.docuName);
    for (unsigned int i = 0; i < name.GetLength(); ++i)
        part.docuName[i] = name.UCharAt(i);
    return true;
}

bool VF_LibPart::SetSections(API_LibPart& part, VF_List<VF_LibPartSection>& sections, API_AddParType** params,
                             double* a, double* b, bool defaultDetails, API_LibPartDetails* details,
                             VF_String* /*password*/)
{
    for (long i = 0; i < sections.GetCount(); ++i) {
        VF_LibPartSection& s = sections[i];
        if (!IsParams(s)) {
            if (!SectionAdd(s))
                return false;
            continue;
        }
        API_AddParType** from = params != nullptr ? params : reinterpret_cast<API_AddParType**>(s.data);
        GSHandle def = nullptr;
        if (ACAPI_LibPart_GetSect_ParamDef(&part, from, a ? *a : s.a, b ? *b : s.b, &def) != NoError)
            return false;
        API_LibPartDetails defaults;
        std::memset(static_cast<void*>(&defaults), 0, sizeof defaults);
        defaults.fixSize = true;
        defaults.autoHotspot = true;
        API_LibPartDetails* use = defaultDetails ? &defaults : details;
        GSErrCode err = use != nullptr ? ACAPI_LibPart_SetDetails_ParamDef(&part, def, use) : NoError;
        if (err == NoError)
            err = ACAPI_LibPart_AddSection(&s.header, def, nullptr);
        BMKillHandle(def);
        if (err != NoError)
            return false;
    }
    return true;
}

bool VF_LibPart::Create(API_LibPart& part, VF_List<VF_LibPartSection>& sections, API_AddParType** params, double* a,
                        double* b, bool defaultDetails, API_LibPartDetails* details, long* index,
                        VF_String* password)
{
    if (index)
        *index = -1;
    if (!AllWritable(sections, params) || StartPart(part) != NoError) {
        Release(part);
        return false;
    }
    // Save closes the part in any case; the host writes nothing once a section
    // call has failed, so a failure never leaves a half-written part behind.
    const bool written = SetSections(part, sections, params, a, b, defaultDetails, details, password);
    const bool saved = ACAPI_LibPart_Save(&part) == NoError;
    if (written && saved) {
        if (index)
            *index = part.index;
        return true;
    }
    Release(part);
    return false;
}

bool VF_LibPart::Create(long const& parentIndex, VF_Location const& location, VF_List<VF_LibPartSection>& sections,
                        bool placeable, bool templateFlag, VF_String const& docuName, VF_String const& parentUnID,
                        bool setParent, API_AddParType** params, double* a, double* b, bool defaultDetails,
                        API_LibPartDetails* details, long* index, VF_String* password)
{
    API_LibPart parent;
    if (!LibPart(parentIndex, parent))
        return false;
    Release(parent);

    API_LibPart part;
    std::memset(static_cast<void*>(&part), 0, sizeof part);
    part.typeID = API_LibTypeObject;
    part.stored32 = parent.stored32;
    part.stored16 = parent.stored16;
    part.isPlaceable = placeable;
    part.isTemplate = templateFlag;

    VF_Location where;
    where.Set(location);
    VF_String name = docuName;
    if (name.IsEmpty()) {
        const int slash = location.LastIndexOf('/');
        const VF_String last = location.Substring(static_cast<unsigned int>(slash + 1));
        const int dot = last.LastIndexOf('.');
        name = dot < 0 ? last : last.Substring(0, static_cast<unsigned int>(dot));
        where.Set(slash < 0 ? VF_String("", VF_String::EncPlatform) : location.Substring(0, static_cast<unsigned int>(slash)));
    }
    if (!SetDocuName(part, name))
        return false;
    if (setParent) {
        if (!parentUnID.IsEmpty()) {
            VF_CString id = parentUnID.ToCStr(VF_String::EncPlatform);
            if (id.Get() == nullptr || std::strlen(id.Get()) >= API_UnIDLen)
                return false;  // cannot be a unique ID, and must not run past the field
            std::strcpy(part.parentUnID, id.Get());
        } else {
            std::memcpy(part.parentUnID, parent.ownUnID, sizeof part.parentUnID);
        }
    }
    part.location = new IO::Location(static_cast<IO::Location>(where));
    const bool ok = Create(part, sections, params, a, b, defaultDetails, details, index, password);
    if (ok)
        Release(part);  // the failure path has released it already
    return ok;
}

bool VF_LibPart::SetPlaceable(VF_String const& name, bool placeable, VF_String* password)
{
    API_LibPart part;
    if (!LibPart(name, API_LibTypeObject, part))
        return false;
    VF_List<VF_LibPartSection> sections;
    const bool read = Sections(part.index, sections, password);
    Release(part);
    return read && Recreate(name, placeable, sections, password);
}

bool VF_LibPart::Recreate(VF_String const& name, bool placeable, VF_List<VF_LibPartSection>& sections,
                          VF_String* password)
{
    API_LibPart part;
    if (!LibPart(name, API_LibTypeObject, part))
        return false;
    part.isPlaceable = placeable;
    const bool ok = Create(part, sections, nullptr, nullptr, nullptr, true, nullptr, nullptr, password);
    if (ok)
        Release(part);
    return ok;
}
