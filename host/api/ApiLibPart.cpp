/*
 * Lets an add-on find, read, change and create library parts by translating its records, handles
 * and locations to and from HostLibrary, which holds the parts and writes their files. Creating a
 * part is a sequence: Create opens it in memory, AddSection collects its content, and Save writes
 * the file and ends the sequence. A failing section call marks the open creation, and Save then
 * refuses it. Parameter access by selector is likewise opened, read and closed. Both sequences
 * keep their progress in one process-wide state, so there is one of each at a time.
 */
#include "host/api/ApiLibPart.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/types/CallLog.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Array.hpp"
#include "host/gsroot/Guid.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/library/Library.hpp"
#include "host/library/ParamRecords.hpp"
#include "host/model/ElementOps.hpp"
#include "host/library/Hooks.hpp"

namespace {

namespace fs = std::filesystem;
using HostLibrary::Part;

// The revision half of a new part's id; Create puts a fresh GUID in front of it as the main half.
constexpr char kNullRevision[] = "{00000000-0000-0000-0000-000000000000}";

// A part between Create and Save. It exists only in memory, so giving it up leaves the disk as it
// was.
struct Creation {
    bool open = false;
    bool failed = false;      // a section could not be added: the part must not be saved
    fs::path file;
    bool existed = false;
    HostLibrary::PartFile data;
    GS::UniString name;
    API_LibTypeID type = API_LibTypeObject;
};

// State that outlives a single call: the switches, the open parameter access and the part being
// created.
struct ApiState {
    bool overwrite = false;
    bool paramAccess = false;
    std::int32_t paramLibInd = 0;
    // Chooses the source of the parameters: a null guid means the library part paramLibInd,
    // another value means the placed element with that guid.
    API_Guid paramGuid = APINULLGuid;
    Creation creation;
    GS::UniString packageLibrary;
};

ApiState& A()
{
    static ApiState s;
    return s;
}

// --- locations ---

fs::path PathOf(const IO::Location& loc)
{
    // A location without a path gives an empty result. Create, for one, then finds neither a
    // folder nor a .gsm file in it and answers APIERR_BADPARS.
    GS::UniString text;
    if (loc.ToPath(&text) != NoError)
        return {};
    return HostLibrary::UniToPath(text);
}

IO::Location LocationOf(const fs::path& p) { return IO::Location(HostLibrary::PathToUni(p)); }

// --- records ---

GS::UniString DocuName(const API_LibPart& lp)
{
    // The scan stops at the end of the array, so a name without a terminator comes back with the
    // full API_UniLongNameLen units. Create relies on this to recognise and refuse such a name.
    std::size_t n = 0;
    while (n < API_UniLongNameLen && lp.docuName[n] != 0)
        ++n;
    return GS::UniString(lp.docuName, static_cast<GS::USize>(n));
}

// Reads a fixed-size id field that may lack its terminator; at most cap characters are looked at.
std::string BoundedC(const char* text, std::size_t cap)
{
    std::size_t n = 0;
    while (n < cap && text[n] != 0)
        ++n;
    return std::string(text, n);
}

void CopyId(char* dst, const std::string& id) { CHTruncate(id.c_str(), dst, API_UnIDLen); }

// Fills the record of a part; the location is a new object the caller owns.
void FillRecord(const Part& p, API_LibPart* lp)
{
    lp->typeID = static_cast<API_LibTypeID>(p.type);
    lp->index = p.index;
    const std::u16string name = p.name.ToUTF16();
    // One unit is held back for the terminator, and the array is zeroed first, so the name ends
    // properly and no remains of an earlier, longer name follow it.
    const std::size_t n = std::min<std::size_t>(name.size(), API_UniLongNameLen - 1);
    std::fill(std::begin(lp->docuName), std::end(lp->docuName), GS::UniChar(0));
    for (std::size_t i = 0; i < n; ++i)
        lp->docuName[i] = name[i];
    lp->missingDef = p.missing;
    lp->location = new IO::Location(LocationOf(p.file));
    CopyId(lp->ownUnID, p.Data().ownId);
    CopyId(lp->parentUnID, p.Data().parentId);
    lp->isTemplate = p.Data().templ;
    lp->isPlaceable = p.Data().placeable;
    lp->stored32 = p.Data().stored32;
    lp->stored16 = p.Data().stored16;
}

// The pointer is good only until the library is scanned again, which writing a part file brings
// about; copy what is needed before that.
const Part* LivePart(std::int32_t libInd) { return HostLibrary::Get(libInd); }

GSHandle BytesToHandle(const std::string& bytes)
{
    return HostMemory::NewHandleWith(bytes.data(), static_cast<GSSize>(bytes.size()));
}

std::string HandleToBytes(GSHandle h)
{
    if (h == nullptr)
        return {};
    const GSSize n = BMGetHandleSize(h);
    std::string bytes;
    if (n <= 0)
        return bytes;
    // A part's body: its pages mapped in one go rather than one fault each.
    bytes.reserve(static_cast<std::size_t>(n));
    HostMemory::PrepareForWrite(bytes.data(), static_cast<std::size_t>(n));
    // Stays within the capacity reserved above, so the bytes land in the very buffer that was just
    // prepared instead of a new one.
    bytes.assign(*h, static_cast<std::size_t>(n));
    return bytes;
}

std::string SectText(std::uint32_t t) { return HostCalls::SelectorText(t); }

// Section content from the caller's text or data; the text wins.
std::string SectionBytes(GSHandle data, const GS::UniString* text)
{
    // The test is for a null pointer, not for empty text: an empty string still wins over the data
    // and makes an empty section.
    if (text != nullptr)
        return text->ToCStr(GS::CC_UTF8);
    return HandleToBytes(data);
}

// Parses the text into a list that is thrown away; only the verdict counts. Parameter sections
// pass through here before they are stored, so malformed text is refused at the call that brings
// it.
bool ParamTextValid(const std::string& bytes, std::string& error)
{
    std::vector<HostLibrary::ParamDef> params;
    return HostLibrary::ParseParamSection(bytes, params, error);
}

void ReportRefusal(const std::string& what) { HostLibrary::LogWrite("refused " + what); }

// --- selectors ---

GSErrCode GetLibraries(void* p1, void* p2, void*)
{
    auto* list = static_cast<GS::Array<API_LibraryInfo>*>(p1);
    auto* embeddedIndex = static_cast<std::int32_t*>(p2);
    if (list == nullptr)
        return APIERR_BADPARS;
    list->Clear();
    // The embedded library, if there is one, is pushed before the active folders, so its index is
    // 0; -1 tells the caller that there is none.
    std::int32_t embedded = -1;
    if (!HostLibrary::EmbeddedFolder().empty()) {
        embedded = 0;
        list->Push({LocationOf(HostLibrary::EmbeddedFolder()), HostLibrary::PathToUni(HostLibrary::EmbeddedFolder().filename())});
    }
    for (const fs::path& f : HostLibrary::ActiveFolders())
        list->Push({LocationOf(f), HostLibrary::PathToUni(f.filename())});
    if (embeddedIndex != nullptr)
        *embeddedIndex = embedded;
    return NoError;
}

// The given list replaces the active folders as a whole. Only the locations are used; the names in
// the records are ignored.
GSErrCode SetLibraries(void* p1, void*, void*)
{
    auto* list = static_cast<const GS::Array<API_LibraryInfo>*>(p1);
    if (list == nullptr)
        return APIERR_BADPARS;
    std::vector<fs::path> folders;
    for (const API_LibraryInfo& info : *list)
        folders.push_back(PathOf(info.location));
    return HostLibrary::SetActiveFolders(folders);
}

GSErrCode AddLibrary(void* p1, void*, void*)
{
    auto* loc = static_cast<const IO::Location*>(p1);
    if (loc == nullptr)
        return APIERR_BADPARS;
    return HostLibrary::AddActiveFolder(PathOf(*loc));
}

GSErrCode SetOverwriteSwitch(void* p1, void*, void*)
{
    // The switch travels in the pointer itself and is not an address to read: null turns it off,
    // another value turns it on.
    A().overwrite = reinterpret_cast<std::intptr_t>(p1) != 0;
    return NoError;
}

// Compares the main halves first, then the revisions. Equal ids give NoError, ids differing only
// in the revision give APIERR_NOTEQUALREVISION, and different main halves give APIERR_NOTEQUALMAIN
// whatever the revisions are. An id that does not split into two halves is a bad parameter.
GSErrCode CompareIds(void* p1, void* p2, void*)
{
    const char* a = static_cast<const char*>(p1);
    const char* b = static_cast<const char*>(p2);
    if (a == nullptr || b == nullptr)
        return APIERR_BADPARS;
    std::string ma, ra, mb, rb;
    if (!HostLibrary::SplitUniqueId(BoundedC(a, API_UnIDLen), ma, ra) ||
        !HostLibrary::SplitUniqueId(BoundedC(b, API_UnIDLen), mb, rb))
        return APIERR_BADPARS;
    if (ma != mb)
        return APIERR_NOTEQUALMAIN;
    return ra == rb ? NoError : APIERR_NOTEQUALREVISION;
}

GSErrCode OpenParams(void* p1, void*, void*)
{
    auto* owner = static_cast<const API_ParamOwnerType*>(p1);
    if (owner == nullptr)
        return APIERR_BADPARS;
    // Only a library part is checked here. An element's guid is taken as it comes and first looked
    // up when the parameters are read.
    if (owner->guid == APINULLGuid) {
        const Part* p = LivePart(owner->libInd);
        if (p == nullptr || p->missing)
            return APIERR_BADINDEX;
    }
    // Opening again while an access is open simply replaces its owner.
    A().paramAccess = true;
    A().paramLibInd = owner->libInd;
    A().paramGuid = owner->guid;
    return NoError;
}

GSErrCode GetParams(void* p1, void*, void*)
{
    auto* out = static_cast<API_GetParamsType*>(p1);
    if (!A().paramAccess) {
        HostLog::RecordViolation("ACAPI_Goodies 'GPAR'", "no parameter access is open ('OPAR')");
        return APIERR_BADPARS;
    }
    if (out == nullptr)
        return APIERR_BADPARS;
    if (A().paramGuid != APINULLGuid)
        return HostModel::ElementParams(A().paramGuid, &out->a, &out->b, &out->params);
    // The selector's record is not given the count, but the call below reports one, so it goes
    // into a local.
    std::int32_t count = 0;
    return ACAPI_LibPart_GetParams(A().paramLibInd, &out->a, &out->b, &count, &out->params);
}

GSErrCode CloseParams(void*, void*, void*)
{
    A().paramAccess = false;
    A().paramLibInd = 0;
    A().paramGuid = APINULLGuid;
    // Closing is harmless when nothing is open, since it only puts the defaults back.
    return NoError;
}

// The ancestry of a new part: its parent, then the parent's own ancestry.
std::string AncestryOf(const std::string& parentId)
{
    if (parentId.empty())
        return {};
    // Gives one id to a line, nearest ancestor first. If B descends from A, a child of B gets B's
    // id, then A's, taken from B's stored section. A parent that is not loaded still contributes
    // its own line, but the chain ends there.
    std::string text = parentId + "\n";
    const Part* parent = HostLibrary::FindByOwnId(parentId);
    if (parent != nullptr)
        if (const HostLibrary::Section* s = parent->Data().FindFirst(HostLibrary::kSectAncestry))
            text += s->bytes;
    return text;
}

bool EndsWithGsm(const fs::path& p)
{
    std::string ext = p.extension().string();
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which non-ASCII bytes can be where char is signed.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".gsm";
}

// The file of the same name in that folder, case ignored, as the platform's file system matches it.
fs::path ExistingCaseInsensitive(const fs::path& file)
{
    std::error_code ec;
    // An exact hit spares the walk through the folder. Otherwise the names are compared one by
    // one, and the path is returned as spelled on disk. An empty path means no match, or a folder
    // that could not be read.
    if (fs::exists(file, ec))
        return file;
    const GS::UniString want = HostLibrary::PathToUni(file.filename());
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (HostLibrary::PathToUni(it->path().filename()).IsEqual(want, true))
            return it->path();
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------

GSErrCode ACAPI_LibPart_Search(API_LibPart* part, bool createIfMissing)
{
    if (GSErrCode e = HostCalls::Enter("ACAPI_LibPart_Search"))
        return e;
    // Search never creates a part, so a request to do so is refused instead of being ignored.
    if (part == nullptr || createIfMissing)
        return APIERR_BADPARS;
    const GS::UniString name = DocuName(*part);
    const Part* found = nullptr;
    // A name takes precedence over the id: when one is given, ownUnID is not looked at, even if
    // the name finds nothing. The two ways also fail differently, with APIERR_BADNAME and
    // APIERR_BADID.
    if (!name.IsEmpty()) {
        found = HostLibrary::FindByName(name, part->typeID);
        if (found == nullptr)
            return APIERR_BADNAME;
    } else {
        found = HostLibrary::FindByOwnId(BoundedC(part->ownUnID, API_UnIDLen));
        // The lookup by id knows nothing of types, so the type is compared here; API_LibTypeAny
        // accepts whatever was found.
        if (found == nullptr || (part->typeID != API_LibTypeAny && found->type != part->typeID))
            return APIERR_BADID;
    }
    FillRecord(*found, part);
    return NoError;
}

GSErrCode ACAPI_LibPart_Get(API_LibPart* part)
{
    if (GSErrCode e = HostCalls::Enter("ACAPI_LibPart_Get"))
        return e;
    if (part == nullptr)
        return APIERR_BADPARS;
    const Part* p = LivePart(part->index);
    // A part whose definition is missing is still returned, with missingDef set in its record. The
    // calls that read its parameters or sections refuse it.
    if (p == nullptr)
        return APIERR_BADINDEX;
    FillRecord(*p, part);
    return NoError;
}

GSErrCode ACAPI_LibPart_GetNum(std::int32_t* count)
{
    if (GSErrCode e = HostCalls::Enter("ACAPI_LibPart_GetNum"))
        return e;
    if (count == nullptr)
        return APIERR_BADPARS;
    *count = HostLibrary::MaxIndex();
    return NoError;
}

GSErrCode ACAPI_LibPart_GetParams(std::int32_t libInd, double* a, double* b, std::int32_t* addParNum,
                                  API_AddParType*** addPars)
{
    if (GSErrCode e = HostCalls::Enter("ACAPI_LibPart_GetParams", std::to_string(libInd)))
        return e;
    const Part* p = LivePart(libInd);
    if (p == nullptr || p->missing || p->type != API_LibTypeObject)
        return APIERR_BADINDEX;
    std::vector<HostLibrary::ParamDef> params;
    double pa = 0, pb = 0;
    HostLibrary::DefaultParams(*p, params, pa, pb);  // a part without 'PARD' has no parameters
    // The handle is made before the plain outputs are written, so when that fails, a, b and the
    // count keep their old values.
    if (addPars != nullptr) {
        if (GSErrCode e = HostLibrary::ParamsToHandle(params, addPars))
            return e;
    }
    if (a) *a = pa;
    if (b) *b = pb;
    if (addParNum) *addParNum = static_cast<std::int32_t>(params.size());
    return NoError;
}

GSErrCode ACAPI_LibPart_GetSectionList(std::int32_t libInd, std::int32_t* sectionCount,
                                       API_LibPartSection*** sections)
{
    if (GSErrCode e = HostCalls::Enter("ACAPI_LibPart_GetSectionList", std::to_string(libInd)))
        return e;
    const Part* p = LivePart(libInd);
    if (p == nullptr || p->missing)
        return APIERR_BADINDEX;
    const auto& list = p->Data().sections;
    if (sectionCount)
        *sectionCount = static_cast<std::int32_t>(list.size());
    // The caller may ask for the count alone by passing null here. Otherwise the new handle holds
    // one record per section, in the order of the part, and is the caller's to dispose of.
    if (sections != nullptr) {
        auto h = reinterpret_cast<API_LibPartSection**>(
            BMAllocateHandle(static_cast<GSSize>(list.size() * sizeof(API_LibPartSection)), ALLCLEAR, 0));
        if (h == nullptr)
            return APIERR_MEMFULL;
        for (std::size_t i = 0; i < list.size(); ++i)
            (*h)[i] = {list[i].type, list[i].subIdent, list[i].version};
        *sections = h;
    }
    return NoError;
}

GSErrCode ACAPI_LibPart_GetSection(std::int32_t libInd, API_LibPartSection* section, GSHandle* data,
                                   GS::UniString* text, GS::UniString* /*password*/)
{
    const std::string detail = std::to_string(libInd) + (section ? " " + SectText(section->sectType) : "");
    if (GSErrCode e = HostCalls::Enter("ACAPI_LibPart_GetSection", detail))
        return e;
    if (section == nullptr)
        return APIERR_BADPARS;
    const Part* p = LivePart(libInd);
    if (p == nullptr || p->missing)
        return APIERR_BADINDEX;
    // Type and sub-identifier together pick the section, since a part may hold several sections of
    // one type.
    const HostLibrary::Section* s = p->Data().Find(section->sectType, section->subIdent);
    if (s == nullptr)
        return APIERR_NOLIBSECT;
    // Checked before the data handle is allocated, so a refused request leaves no handle behind.
    if (text != nullptr && !HostLibrary::IsTextSection(s->type))
        return APIERR_BADPARS;  // binary data has no text form
    if (data != nullptr) {
        *data = BytesToHandle(s->bytes);
        if (*data == nullptr)
            return APIERR_MEMFULL;
    }
    if (text != nullptr)
        *text = GS::UniString(s->bytes.c_str(), static_cast<GS::USize>(s->bytes.size()), GS::CC_UTF8);
    // The version is an output: the caller fills in only type and sub-identifier and learns the
    // version from the same record.
    section->version = s->version;
    return NoError;
}

// Replaces or adds one section of an existing part and writes the whole file again. The work is
// done on a copy, so a refusal leaves the loaded part and its file as they were.
GSErrCode ACAPI_LibPart_UpdateSection(std::int32_t libInd, const API_LibPartSection* section, GSHandle data,
                                      GS::UniString* text, GS::UniString* /*password*/)
{
    const std::string detail = std::to_string(libInd) + (section ? " " + SectText(section->sectType) : "");
    if (GSErrCode e = HostCalls::Enter("ACAPI_LibPart_UpdateSection", detail))
        return e;
    if (section == nullptr || (data == nullptr && text == nullptr))
        return APIERR_BADPARS;
    const Part* p = LivePart(libInd);
    if (p == nullptr || p->missing || p->type != API_LibTypeObject)
        return APIERR_BADINDEX;
    // Parts of the built-in library can be read but not changed.
    if (p->origin == HostLibrary::Origin::BuiltIn)
        return APIERR_READONLY;
    HostLibrary::Section s{section->sectType, section->subIdent, section->version, SectionBytes(data, text)};
    std::string error;
    if (s.type == HostLibrary::kSectParams && !ParamTextValid(s.bytes, error))
        return APIERR_BADPARS;
    HostLibrary::PartFile updated = p->Data();
    auto it = std::find_if(updated.sections.begin(), updated.sections.end(), [&](const HostLibrary::Section& x) {
        return x.type == s.type && x.subIdent == s.subIdent;
    });
    // A section of the same type and sub-identifier is replaced where it stands, so the order of
    // the others is kept; a new one goes to the end.
    if (it != updated.sections.end())
        *it = std::move(s);
    else
        updated.sections.push_back(std::move(s));
    if (!HostLibrary::ReadsBackWhole(updated))
        return APIERR_BADPARS;  // a section type the file cannot hold: the part stays as it was
    const fs::path file = p->file;  // p is gone after the rescan
    if (HostLibrary::WritePartFile(file, std::move(updated), error) != NoError)
        return APIERR_GENERAL;
    HostLibrary::LogWrite("updated " + file.string());
    return NoError;
}

// Turns a parameter handle into the text of a parameter section, with the sizes a and b written in
// as the parameters "A" and "B". The part record is not used. The resulting handle belongs to the
// caller, who usually passes it on to AddSection.
static GSErrCode ACAPI_LibPart_GetSect_ParamDef_Body(const API_LibPart* /*part*/, API_AddParType** params, double a, double b,
                                         GSHandle* paramDef)
{
    if (GSErrCode e = HostCalls::Enter("ACAPI_LibPart_GetSect_ParamDef"))
        return e;
    if (paramDef == nullptr)
        return APIERR_BADPARS;
    std::vector<HostLibrary::ParamDef> defs;
    if (HostLibrary::HandleToParams(params, defs) != NoError)
        return APIERR_BADPARS;
    // A and B carry the nominal sizes; they lead the list as the host writes it.
    auto setSize = [&](const char* name, double v, std::size_t pos) {
        auto it = std::find_if(defs.begin(), defs.end(), [&](const auto& d) { return d.name == name; });
        // A size already in the list keeps its place and becomes a single number: array dimensions
        // and texts are dropped, and a string type turns into a length so that it can carry the
        // value.
        if (it != defs.end()) {
            it->numbers.assign(1, v);
            it->dim1 = it->dim2 = 0;
            it->texts.clear();
            if (it->type == APIParT_CString)
                it->type = APIParT_Length;
            return;
        }
        HostLibrary::ParamDef d;
        d.name = name;
        d.type = APIParT_Length;
        d.numbers = {v};
        // The position is capped at the list's length, so B can be added whatever the list holds.
        // With only X given, A goes to 0 and B to 1, making A, B, X.
        defs.insert(defs.begin() + static_cast<std::ptrdiff_t>(std::min(pos, defs.size())), d);
    };
    setSize("A", a, 0);
    // B comes after A because its position 1 counts on A having been put in already.
    setSize("B", b, 1);
    const std::string text = HostLibrary::WriteParamSection(defs);
    std::string error;
    if (!ParamTextValid(text, error))
        return APIERR_BADPARS;  // a bad name, a non-finite number ...
    *paramDef = BytesToHandle(text);
    return *paramDef ? NoError : APIERR_MEMFULL;
}

static GSErrCode ACAPI_LibPart_SetDetails_ParamDef_Body(const API_LibPart* /*part*/, GSHandle paramDef,
                                            const API_LibPartDetails* details)
{
    if (GSErrCode e = HostCalls::Enter("ACAPI_LibPart_SetDetails_ParamDef"))
        return e;
    if (paramDef == nullptr || details == nullptr)
        return APIERR_BADPARS;
    // Copies the text line by line, leaving out earlier %details lines, so that calling this twice
    // still yields one such line. The last line may lack its line feed; it then runs to the end of
    // the text.
    std::string text = HandleToBytes(paramDef), kept;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t lf = text.find('\n', at);
        std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
        if (text.compare(at, 8, "%details") != 0)
            kept.append(text, at, end - at);
        at = end;
    }
    // The flags go in front of the kept text: a fixed size without automatic hotspots gives
    // "%details 1 0".
    kept = std::string("%details ") + (details->fixSize ? "1" : "0") + " " + (details->autoHotspot ? "1" : "0") +
           "\n" + kept;
    GSHandle h = BMReallocHandle(paramDef, static_cast<GSSize>(kept.size()), ALLCLEAR, 0);
    if (h == nullptr)
        return APIERR_MEMFULL;
    std::memcpy(*h, kept.data(), kept.size());
    return NoError;
}

// A failing call while a part is being created spoils the part: Save then writes nothing.
static GSErrCode SpoilOnError(GSErrCode err)
{
    if (err != NoError && A().creation.open)
        A().creation.failed = true;
    return err;
}

// The work sits in a separate body so that its early returns all pass through SpoilOnError, and an
// error exit added there later is covered as well.
GSErrCode ACAPI_LibPart_GetSect_ParamDef(const API_LibPart* part, API_AddParType** params, double a, double b,
                                         GSHandle* paramDef)
{
    return SpoilOnError(ACAPI_LibPart_GetSect_ParamDef_Body(part, params, a, b, paramDef));
}

GSErrCode ACAPI_LibPart_SetDetails_ParamDef(const API_LibPart* part, GSHandle paramDef,
                                            const API_LibPartDetails* details)
{
    return SpoilOnError(ACAPI_LibPart_SetDetails_ParamDef_Body(part, paramDef, details));
}

GSErrCode ACAPI_LibPart_Create(const API_LibPart* part)
{
    if (GSErrCode e = HostCalls::Enter("ACAPI_LibPart_Create"))
        return e;
    ApiState& s = A();
    // An open creation is not replaced silently, as that would lose the sections already
    // collected; Save has to end it first.
    if (s.creation.open) {
        HostLog::RecordViolation("ACAPI_LibPart_Create", "another part is being created and was not saved");
        return APIERR_BADPARS;
    }
    if (part == nullptr || part->location == nullptr)
        return APIERR_BADPARS;
    const GS::UniString name = DocuName(*part);
    if (name.GetLength() >= API_UniLongNameLen)
        return APIERR_BADNAME;
    const fs::path where = PathOf(*part->location);
    std::error_code ec;
    fs::path file;
    // The location may be a folder, in which case the name is required and "Door" becomes Door.gsm
    // inside it. It may also be a full .gsm path in an existing folder, and then the file name
    // counts and docuName does not.
    if (fs::is_directory(where, ec)) {
        if (name.IsEmpty())
            return APIERR_BADNAME;
        file = where / HostLibrary::UniToPath(name + GS::UniString(".gsm"));
    } else if (EndsWithGsm(where) && fs::is_directory(where.parent_path(), ec)) {
        file = where;
    } else {
        return APIERR_BADPARS;
    }
    // Tested on the final path, before the disk is searched for a file of that name.
    if (!HostLibrary::InsideWritableLibrary(file))
        return APIERR_NOLIB;
    const fs::path existing = ExistingCaseInsensitive(file);
    if (!existing.empty()) {
        if (!s.overwrite)
            return APIERR_NAMEALREADYUSED;
        // Takes over the spelling on disk, so that the old file is replaced instead of a second
        // one appearing whose name differs only in case. The part's name is derived from this path
        // further down.
        file = existing;
    }
    // An empty parent id is allowed and means the part has no ancestry; one that is given must
    // split into its two halves.
    std::string parent = BoundedC(part->parentUnID, API_UnIDLen), m, r;
    if (!parent.empty() && !HostLibrary::SplitUniqueId(parent, m, r))
        return APIERR_BADPARS;
    // Filled in a local and moved into the shared state at the very end, so a refused Create
    // leaves no creation open.
    Creation c;
    c.open = true;
    c.file = file;
    c.existed = !existing.empty();
    c.name = HostLibrary::PathToUni(file.stem());
    GS::Guid own;
    own.Generate();
    c.data.ownId = "{" + own.ToUniString().ToCStr() + "}-" + kNullRevision;
    c.data.parentId = parent;
    c.data.placeable = part->isPlaceable;
    c.data.templ = part->isTemplate;
    c.data.stored32 = part->stored32;
    c.data.stored16 = part->stored16;
    s.creation = std::move(c);
    HostLibrary::LogWrite("created " + file.string());
    return NoError;
}

GSErrCode ACAPI_LibPart_AddSection(const API_LibPartSection* section, GSHandle data, const GS::UniString* text)
{
    Creation& c = A().creation;
    const std::string detail = section ? SectText(section->sectType) : std::string();
    if (GSErrCode e = HostCalls::Enter("ACAPI_LibPart_AddSection", detail)) {
        // Marks the creation only if one is open; without one there is nothing to spoil.
        c.failed = c.open;
        return e;
    }
    if (!c.open) {
        HostLog::RecordViolation("ACAPI_LibPart_AddSection", "no part is being created");
        return APIERR_BADPARS;
    }
    if (section == nullptr || (data == nullptr && text == nullptr)) {
        c.failed = true;
        return APIERR_BADPARS;
    }
    HostLibrary::Section s{section->sectType, section->subIdent, section->version, SectionBytes(data, text)};
    std::string error;
    if (s.type == HostLibrary::kSectParams && !ParamTextValid(s.bytes, error)) {
        c.failed = true;
        return APIERR_BADPARS;
    }
    auto& list = c.data.sections;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const HostLibrary::Section& x) { return x.type == s.type && x.subIdent == s.subIdent; });
    // Adding a section of the same type and sub-identifier again replaces the earlier one, so the
    // last call wins and the file gets no duplicates.
    if (it != list.end())
        *it = std::move(s);
    else
        list.push_back(std::move(s));
    return NoError;
}

GSErrCode ACAPI_LibPart_Save(API_LibPart* part)
{
    if (GSErrCode e = HostCalls::Enter("ACAPI_LibPart_Save"))
        return e;
    ApiState& s = A();
    if (!s.creation.open) {
        HostLog::RecordViolation("ACAPI_LibPart_Save", "no part is being created");
        return APIERR_BADPARS;
    }
    // The creation is taken out of the shared state before it is judged. Whatever happens from
    // here on, the sequence is over and a new Create is possible; a failed Save cannot be
    // repeated.
    Creation c = std::move(s.creation);
    s.creation = Creation();
    if (c.failed) {
        // A part missing some of its sections would load as something it is not.
        ReportRefusal(c.file.string() + ": a section could not be added, nothing was written");
        return APIERR_GENERAL;
    }
    // An ancestry section supplied by the caller is kept as it is. One is made here only for a
    // part that names a parent.
    if (c.data.FindFirst(HostLibrary::kSectAncestry) == nullptr && !c.data.parentId.empty())
        c.data.sections.push_back({HostLibrary::kSectAncestry, 0, 0, AncestryOf(c.data.parentId)});
    if (!HostLibrary::ReadsBackWhole(c.data)) {
        // Its file would not read back as this part (a section type the file
        // cannot hold): a part it would replace is kept.
        ReportRefusal(c.file.string() + ": the part would not read back from its file, nothing was written");
        return APIERR_GENERAL;
    }
    std::string error;
    // Copied because the next call moves the data away, and the id is needed afterwards to find
    // the part as it was loaded from its new file.
    const std::string ownId = c.data.ownId;
    if (HostLibrary::WritePartFile(c.file, std::move(c.data), error) != NoError) {
        ReportRefusal(error);
        return APIERR_GENERAL;
    }
    HostLibrary::LogWrite("saved " + c.file.string());
    const Part* p = HostLibrary::FindByOwnId(ownId);
    if (p == nullptr)
        return APIERR_GENERAL;
    // The record is optional. When given, it receives the index and id under which the part is now
    // loaded. An existing location object is overwritten in place; otherwise a new one is made,
    // which the caller owns.
    if (part != nullptr) {
        part->index = p->index;
        part->typeID = API_LibTypeObject;
        CopyId(part->ownUnID, p->Data().ownId);
        if (part->location != nullptr)
            *part->location = LocationOf(p->file);
        else
            part->location = new IO::Location(LocationOf(p->file));
    }
    return NoError;
}

GSErrCode ACAPI_Register_BuiltInLibrary()
{
    if (GSErrCode e = HostCalls::Enter("ACAPI_Register_BuiltInLibrary"))
        return e;
    // SetPackageLibraryFolder must have been called first; without a folder there is nothing to
    // register.
    if (A().packageLibrary.IsEmpty())
        return APIERR_GENERAL;
    HostLibrary::SetBuiltInFolder(HostLibrary::UniToPath(A().packageLibrary));
    return NoError;
}

namespace HostLibPartApi {

// Until this has run, the handlers above cannot be reached by selector. Library management goes to
// the Environment family, id comparison and parameter access to Goodies.
void RegisterLibrarySelectors()
{
    RegisterSelector(SelectorFamily::Environment, 'GLIB', GetLibraries);
    RegisterSelector(SelectorFamily::Environment, 'SLIB', SetLibraries);
    RegisterSelector(SelectorFamily::Environment, 'ALIB', AddLibrary);
    RegisterSelector(SelectorFamily::Environment, 'OWLP', SetOverwriteSwitch);
    RegisterSelector(SelectorFamily::Goodies, 'COMP', CompareIds);
    RegisterSelector(SelectorFamily::Goodies, 'OPAR', OpenParams);
    RegisterSelector(SelectorFamily::Goodies, 'GPAR', GetParams);
    RegisterSelector(SelectorFamily::Goodies, 'CPAR', CloseParams);
}

void Reset()
{
    // Drops an unsaved creation and an open parameter access along with the switches. The package
    // folder is cleared too, so it has to be set again before the built-in library can be
    // registered.
    A() = ApiState();
}

bool OverwriteSwitch() { return A().overwrite; }
bool ParamAccessOpen() { return A().paramAccess; }
bool CreationPending() { return A().creation.open; }
void SetPackageLibraryFolder(const GS::UniString& folder) { A().packageLibrary = folder; }

}  // namespace HostLibPartApi
