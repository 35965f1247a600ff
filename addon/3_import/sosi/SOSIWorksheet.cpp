// The worksheets of a SOSI drawing and the coordinate locator that ties a
// worksheet to world coordinates.
#include "addon/3_import/sosi/SOSIFile.hpp"

#include "framework/core/VF_Params.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiElements.hpp"

#include <cctype>
#include <cstring>

namespace {

// The text goes over as a C string, so it ends at the first NUL byte.
std::u16string U16(const std::string& s)
{
    return GS::UniString(s.c_str(), GS::CC_UTF8).ToUTF16();
}

// The field must hold at least 256 units: up to 255 units of text are copied and the terminator
// follows. Longer text is cut without notice.
void PutText(GS::UniChar* field, const std::string& s)
{
    const std::u16string t = U16(s);
    const std::size_t n = std::min<std::size_t>(t.size(), 255);
    for (std::size_t i = 0; i < n; ++i)
        field[i] = t[i];
    field[n] = 0;
}

// The bound of 256 keeps a field without a terminator from being read past its end.
std::u16string GetText(const GS::UniChar* field)
{
    std::u16string t;
    for (std::size_t i = 0; i < 256 && field[i] != 0; ++i)
        t += char16_t(field[i]);
    return t;
}

// False means that the list of ids could not be read. A worksheet whose details the host refuses
// is left out, and the result is still true, so a short list is no sign of failure.
bool Worksheets(std::vector<API_DatabaseInfo>& out)
{
    out.clear();
    GS::Array<API_Guid> ids;
    if (ACAPI_Database('WSLS', &ids) != NoError)
        return false;
    for (std::size_t i = 0; i < ids.GetSize(); ++i) {
        API_DatabaseInfo info{};
        info.typeID = API_WindowType_Worksheet;
        info.databaseUnId = ids[i];
        if (ACAPI_Database('DBIF', &info) == NoError)
            out.push_back(info);
    }
    return true;
}

// The first object of the current database placed from `libIndex`.
bool FirstLocator(long libIndex, API_Element& found)
{
    // The element list is that of the database current at the time, so callers switch to the
    // worksheet first. A negative index gives false before any host call.
    GS::Array<API_Guid> guids;
    if (libIndex < 0 || ACAPI_Element_GetElemList(API_ElemType_Object, &guids) != NoError)
        return false;
    for (std::size_t i = 0; i < guids.GetSize(); ++i) {
        API_Element e{};
        e.header.guid = guids[i];
        if (ACAPI_Element_Get(&e) == NoError && e.object.libInd == libIndex) {
            found = e;
            return true;
        }
    }
    return false;
}

}  // namespace

// Counts up the digits at the end of the reference and keeps their width, leading zeros included:
// "A-09" becomes "A-10" and "A-99" becomes "A-100". A reference without digits at its end gets a
// counter, so "Plan" becomes "Plan-01".
std::string SOSIFileCls::WorksheetNewRefID(const std::string& ref)
{
    std::size_t start = ref.size();
    // The cast is needed because isdigit is undefined for negative values, which the bytes of
    // UTF-8 letters are where char is signed.
    while (start > 0 && std::isdigit(static_cast<unsigned char>(ref[start - 1])))
        --start;
    if (start == ref.size())
        return ref + "-01";
    const std::string digits = ref.substr(start);
    // Add one to the digits as text: no overflow however long the run.
    std::string next = digits;
    int i = int(next.size()) - 1;
    // Carry: nines at the end turn to zeros until another digit takes the one. In "199" both nines
    // become 0 and the 1 becomes 2, giving "200".
    while (i >= 0 && next[std::size_t(i)] == '9')
        next[std::size_t(i--)] = '0';
    // i is -1 when every digit was a nine: "99" has become "00" and needs a 1 in front.
    if (i < 0)
        next.insert(next.begin(), '1');
    else
        ++next[std::size_t(i)];
    return ref.substr(0, start) + next;
}

// Gives 1 when one worksheet has both this reference and this name, 0 when none has, and -1 when
// the list cannot be read; a caller that tests for non-zero would take the failure for a match.
int SOSIFileCls::WorksheetExist(const std::string& ref, const std::string& name)
{
    std::vector<API_DatabaseInfo> list;
    if (!Worksheets(list))
        return -1;
    for (const auto& w : list)
        if (GetText(w.ref) == U16(ref) && GetText(w.name) == U16(name))
            return 1;
    return 0;
}

// Looks the worksheet up by its reference alone: one found under another name is renamed, and a
// new one is made when there is none. Either way its window is then brought up. `existed` stays
// true when the rename or the switch fails, so read it together with the result.
bool SOSIFileCls::CreateWorkSheet(bool& existed, const std::string& ref, const std::string& name)
{
    existed = false;
    std::vector<API_DatabaseInfo> list;
    if (!Worksheets(list))
        return false;
    API_DatabaseInfo target{};
    for (const auto& w : list)
        if (GetText(w.ref) == U16(ref)) {
            target = w;
            existed = true;
            break;
        }
    if (existed) {
        if (GetText(target.name) != U16(name)) {
            PutText(target.name, name);
            if (ACAPI_Database('DBRN', &target) != NoError)
                return false;
        }
    } else {
        // Only type, name and reference are set here; the id that the window switch below needs
        // comes back in `target` from the host call.
        target = API_DatabaseInfo{};
        target.typeID = API_WindowType_Worksheet;
        PutText(target.name, name);
        PutText(target.ref, ref);
        if (ACAPI_Database('WSNW', &target) != NoError)
            return false;
    }
    API_WindowInfo win{};
    win.typeID = API_WindowType_Worksheet;
    win.databaseUnId = target.databaseUnId;
    return ACAPI_Automate('CHWD', &win) == NoError;
}

// Lists the worksheets that hold a locator object. `worksheets` and `worksheetTitles` grow
// together, so a position in one is valid in the other and is the index GetWSObjOffset takes.
void SOSIFileCls::FillWorksheets()
{
    worksheets.clear();
    worksheetTitles.clear();
    if (importMode == 2 || locatorIndex < 0)
        return;
    API_WindowInfo current{};
    std::vector<API_DatabaseInfo> list;
    // The loop changes the current database, so the one to go back to is noted before it starts.
    if (ACAPI_Database('GDAT', &current) != NoError || !Worksheets(list))
        return;
    for (const auto& w : list) {
        API_WindowInfo win{};
        win.typeID = API_WindowType_Worksheet;
        win.databaseUnId = w.databaseUnId;
        if (ACAPI_Database('CDAT', &win) != NoError)
            continue;
        API_Element e{};
        if (FirstLocator(locatorIndex, e)) {
            worksheets.push_back(win);
            const std::u16string title = GetText(w.ref) + u" - " + GetText(w.name);
            worksheetTitles.push_back(GS::UniString::FromUTF16(title).ToCStr(GS::CC_UTF8));
        }
    }
    ACAPI_Database('CDAT', &current);
}

// Any failure gives (0, 0), which a caller cannot tell from a true zero offset. The index refers
// to the list FillWorksheets made last.
API_Coord SOSIFileCls::GetWSObjOffset(std::size_t index)
{
    API_Coord offset{0.0, 0.0};
    if (index >= worksheets.size())
        return offset;
    API_WindowInfo current{};
    if (ACAPI_Database('GDAT', &current) != NoError)
        return offset;
    API_WindowInfo win = worksheets[index];
    if (ACAPI_Database('CDAT', &win) != NoError)
        return offset;
    API_Element e{};
    if (FirstLocator(locatorIndex, e)) {
        API_ElementMemo memo{};
        if (ACAPI_Element_GetMemo(e.header.guid, &memo, APIMemoMask_AddPars) == NoError && memo.params != nullptr) {
            VF_Params params(memo.params);
            // With a world X of 6500 and the locator at x = 20 the offset is 6480, and 6500 - 6480
            // is 20 again. Both parameters must be read, else the offset stays zero in both
            // directions.
            double wx = 0.0, wy = 0.0;
            // The data's origin is the world point less the plan point, so that
            // a world point lands where the locator stands.
            if (params.GetSetDoubleParam(wx, VF_String("X_origo_mondo", VF_String::EncASCII), 0) &&
                params.GetSetDoubleParam(wy, VF_String("Y_origo_mondo", VF_String::EncASCII), 0))
                offset = {wx - e.object.pos.x, wy - e.object.pos.y};
        }
        // The memo's handles belong to the caller and are let go whether or not the parameters
        // were found.
        ACAPI_DisposeElemMemoHdls(&memo);
    }
    // Reached with or without a locator, so the user's database is current again.
    ACAPI_Database('CDAT', &current);
    return offset;
}
