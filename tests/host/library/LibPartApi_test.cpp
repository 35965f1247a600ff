/*
 * Runs the library-part calls against small libraries written to disk in a test home. Tests reach
 * a part by searching its name, which yields an index, and use that index to read or change its
 * parameters and sections. A second fixture builds new parts through the sequence of create, add
 * section and save. Results are compared with the host's own part list and with the files
 * themselves. A file the test changes directly on disk shows up after a Rescan, while a part saved
 * through the calls is expected in the list at once.
 */
#include "tests/host/library/LibraryFixture.hpp"

#include "host/api/Selectors.hpp"
#include "host/gsroot/Array.hpp"
#include "host/library/PartFile.hpp"
#include "host/library/Hooks.hpp"

#include <cstring>
#include <memory>

using namespace LibFixture;

namespace {

class LibPartApi : public LibFixture::Test {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the paths below are built on Home().
        LibFixture::Test::SetUp();
        embedded_ = Home() / "projects" / "P" / "rfs";
        lib_ = Home() / "libs" / "Site";
        fs::create_directories(embedded_);
        WritePart(lib_ / "Base.gsm", Id(1), kRootId);
        // Many tests count on this part: A is 4, B is 9, "op" is a text and "pts" a hidden 2x2
        // array. Its parent is Base's GUID with revision 7, so a parent ID can be told from Base's
        // own. The four base64 characters stand for three bytes.
        WritePart(lib_ / "sub" / "Road.gsm", Id(2), Id(1, 7),
                  "A length 0 - 4 \"Width\"\nB length 0 - 9 \"\"\nop text 0 - \"cut\" \"Role\"\n"
                  "pts real 128 2x2 1 2 3 4 \"Nodes\"\n",
                  "--- 2DSC 0 0\nLINE2 0,0,A,0\n--- PICT 0 0 base64\nAAEC\n");
        HostLibrary::SetEmbeddedFolder(embedded_);
        ASSERT_EQ(AddLibrary(lib_), NoError);
    }
    static GSErrCode AddLibrary(const fs::path& folder)
    {
        IO::Location loc(HostLibrary::PathToUni(folder));
        return ACAPI_Environment('ALIB', &loc);
    }
    // Searches by name; the location is freed here.
    static GSErrCode Search(const std::string& name, API_LibTypeID type, API_LibPart* out)
    {
        *out = {};
        out->typeID = type;
        const std::u16string u = U(name).ToUTF16();
        // No terminator is copied. The record was cleared above, so the name ends at the first
        // untouched element, provided it is shorter than docuName.
        std::copy(u.begin(), u.end(), out->docuName);
        GSErrCode err = ACAPI_LibPart_Search(out, false);
        // A search that found nothing leaves the null pointer from the clearing above, and
        // deleting that does nothing.
        delete out->location;
        out->location = nullptr;
        return err;
    }
    static std::int32_t IndexOf(const std::string& name)
    {
        API_LibPart lp;
        // The value -1 marks a failed search, which is why callers check that an index is greater
        // than 0 before relying on it.
        return Search(name, API_LibTypeObject, &lp) == NoError ? lp.index : -1;
    }
    fs::path embedded_, lib_;
};

TEST_F(LibPartApi, LibraryListPutsTheEmbeddedLibraryFirst)
{
    const fs::path other = Home() / "libs" / "Other";
    fs::create_directories(other);
    GS::Array<API_LibraryInfo> list;
    list.Push({IO::Location(HostLibrary::PathToUni(other)), {}});
    // The embedded library is given second of three. It has to come back at position 0, with the
    // other two still in their given order.
    list.Push({IO::Location(HostLibrary::PathToUni(embedded_)), {}});
    list.Push({IO::Location(HostLibrary::PathToUni(lib_)), {}});
    ASSERT_EQ(ACAPI_Environment('SLIB', &list), NoError);

    GS::Array<API_LibraryInfo> got;
    // Starts at -1 so that the 0 expected below can only have been written by the call.
    std::int32_t embeddedIndex = -1;
    ASSERT_EQ(ACAPI_Environment('GLIB', &got, &embeddedIndex), NoError);
    ASSERT_EQ(got.GetSize(), 3u);
    EXPECT_EQ(embeddedIndex, 0);
    EXPECT_EQ(got[0].location.ToUTF8(), embedded_.string());
    EXPECT_EQ(got[1].location.ToUTF8(), other.string());
    EXPECT_EQ(got[2].location.ToUTF8(), lib_.string());

    EXPECT_EQ(AddLibrary(Home() / "no such folder"), APIERR_BADPARS);
}

TEST_F(LibPartApi, NamesAreFoundWithoutCaseAndWithOrWithoutTheGsmExtension)
{
    const std::int32_t road = IndexOf("Road");
    ASSERT_GT(road, 0);
    for (const char* name : {"ROAD", "road.gsm", "Road.GSM"})
        EXPECT_EQ(IndexOf(name), road) << name;
    API_LibPart lp;
    // A foreign extension makes the name itself invalid, which is a different error from a part
    // that is not found.
    EXPECT_EQ(Search("Road.txt", API_LibTypeObject, &lp), APIERR_BADNAME);

    // By own unique ID: the same main GUID with any revision.
    lp = {};
    std::snprintf(lp.ownUnID, sizeof lp.ownUnID, "%s", Id(2, 99).c_str());
    ASSERT_EQ(ACAPI_LibPart_Search(&lp, false), NoError);
    // The caller owns the location a search hands out. This call bypasses the Search helper, so
    // the pointer is freed here.
    std::unique_ptr<IO::Location> loc(lp.location);
    EXPECT_EQ(lp.index, road);
    EXPECT_EQ(loc->ToUTF8(), (lib_ / "sub" / "Road.gsm").string());
    EXPECT_STREQ(lp.parentUnID, Id(1, 7).c_str());
    EXPECT_TRUE(lp.isPlaceable);
    EXPECT_EQ(lp.stored32, 5);
    EXPECT_EQ(lp.stored16, 3);

    EXPECT_EQ(ACAPI_LibPart_Search(&lp, true), APIERR_BADPARS);  // creating a missing part is not offered
}

TEST_F(LibPartApi, EmbeddedPartsWinAndIndicesStayWithTheirFiles)
{
    const std::int32_t road = IndexOf("Road");
    // The name matches the library's Road.gsm apart from case, but the ID differs. The file is
    // written behind the host's back, hence the Rescan.
    WritePart(embedded_ / "road.gsm", Id(3), kRootId);
    HostLibrary::Rescan();
    const std::int32_t own = IndexOf("Road");
    EXPECT_NE(own, road);

    // Removing the library makes its parts go; adding it again gives the same indices.
    GS::Array<API_LibraryInfo> none;
    // An empty list takes the site library away. The old index is then refused, not given to
    // another part.
    ASSERT_EQ(ACAPI_Environment('SLIB', &none), NoError);
    API_LibPart lp{};
    lp.index = road;
    EXPECT_EQ(ACAPI_LibPart_Get(&lp), APIERR_BADINDEX);
    ASSERT_EQ(AddLibrary(lib_), NoError);
    // While this file exists the name leads to the embedded part, so it has to go before the
    // library's Road can be found by name again.
    fs::remove(embedded_ / "road.gsm");
    HostLibrary::Rescan();
    EXPECT_EQ(IndexOf("Road"), road);
    std::int32_t num = 0;
    ASSERT_EQ(ACAPI_LibPart_GetNum(&num), NoError);
    // The count still covers the embedded part's index although its file is gone, so it is no
    // count of the parts present.
    EXPECT_GE(num, own);
}

TEST_F(LibPartApi, DamagedPartFilesAreListedAsMissingAndReportedOnce)
{
    WriteText(lib_ / "Broken.gsm", "LIBPART 1\n--- PARD 0 0\nA length 0 - 1 \"\"\n");  // truncated
    HostLibrary::Rescan();
    HostLibrary::Rescan();
    API_LibPart lp;
    // A damaged file keeps its name and an index. Only missingDef tells it from a usable part, and
    // asking for its parameters fails below.
    ASSERT_EQ(Search("Broken", API_LibTypeObject, &lp), NoError);
    EXPECT_TRUE(lp.missingDef);
    // Two scans met the same file, yet there is one note and one report line.
    ASSERT_EQ(HostLibrary::Notes().size(), 1u);
    EXPECT_NE(HostLibrary::Notes()[0].find("Broken.gsm"), std::string::npos);
    EXPECT_NE(HostLibrary::Notes()[0].find("END"), std::string::npos);
    ASSERT_EQ(HostReport::Lines().size(), 1u);
    EXPECT_EQ(ACAPI_LibPart_GetParams(lp.index, nullptr, nullptr, nullptr, nullptr), APIERR_BADINDEX);
}

// A part file over the size limit is refused from its size alone, before a
// byte of it is read (the file is sparse: nothing is on the disk).
TEST_F(LibPartApi, PartFileOverTheSizeLimitIsRefusedUnread)
{
    const fs::path big = lib_ / "Huge.gsm";
    WriteText(big, "LIBPART 1\n");
    // One byte over the limit is the smallest size to be refused.
    fs::resize_file(big, HostLibrary::kMaxPartFileBytes + 1);
    HostLibrary::Rescan();
    API_LibPart lp;
    ASSERT_EQ(Search("Huge", API_LibTypeObject, &lp), NoError);
    EXPECT_TRUE(lp.missingDef);
    // The file has no END line either, so a note about the size shows that this check came before
    // any parsing.
    ASSERT_EQ(HostLibrary::Notes().size(), 1u);
    EXPECT_NE(HostLibrary::Notes()[0].find("larger than the library-part limit"), std::string::npos)
        << HostLibrary::Notes()[0];
}

TEST_F(LibPartApi, UniqueIdComparison)
{
    // The second argument of Id is the revision: Id(1, 0) and Id(1, 3) share the main GUID and
    // differ only there. The last case has the braces and the dash but no valid GUIDs.
    struct Case {
        std::string a, b;
        GSErrCode expected;
    };
    const Case cases[] = {
        {Id(1), Id(1), NoError},
        {Id(1, 0), Id(1, 3), APIERR_NOTEQUALREVISION},
        {Id(1), Id(2), APIERR_NOTEQUALMAIN},
        {Id(1), "{1}-{2}", APIERR_BADPARS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ACAPI_Goodies('COMP', (void*)c.a.c_str(), (void*)c.b.c_str()), c.expected) << c.a << " " << c.b;
    // Case of the hexadecimal digits does not matter.
    std::string lower = Id(0xABCDEF);
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(ch));
    EXPECT_EQ(ACAPI_Goodies('COMP', (void*)lower.c_str(), (void*)Id(0xABCDEF).c_str()), NoError);
}

TEST_F(LibPartApi, ParametersComeAsRecordsWithArraysAndTexts)
{
    const std::int32_t road = IndexOf("Road");
    double a = 0, b = 0;
    std::int32_t count = 0;
    API_AddParType** params = nullptr;
    ASSERT_EQ(ACAPI_LibPart_GetParams(road, &a, &b, &count, &params), NoError);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 9);
    ASSERT_EQ(count, 4);
    // Records come in the order of the part file: A, B, op, pts.
    const API_AddParType& op = (*params)[2];
    EXPECT_STREQ(op.name, "op");
    EXPECT_EQ(GS::UniString(op.value.uStr), U("cut"));
    EXPECT_EQ(GS::UniString(op.uDescname), U("Role"));
    const API_AddParType& pts = (*params)[3];
    EXPECT_EQ(pts.typeMod, API_ParArray);
    EXPECT_EQ(pts.flags, API_ParFlg_Hidden);
    // Two rows of two doubles make 4 * 8 = 32 bytes. Element 2 is the third number in the file, 3.
    ASSERT_EQ(BMGetHandleSize(pts.value.array), 4 * 8);
    EXPECT_EQ(reinterpret_cast<double*>(*pts.value.array)[2], 3.0);
    // The records hold an array handle of their own, so the block is given back through this call
    // and not with BMKillHandle alone.
    ACAPI_DisposeAddParHdl(&params);

    // The parameter owner gives the same block, and only while it is open.
    API_GetParamsType got{};
    EXPECT_EQ(ACAPI_Goodies('GPAR', &got), APIERR_BADPARS);
    // Asking without an open owner also leaves one violation in the host log, which is collected
    // here.
    ASSERT_EQ(HostLog::TakeViolations().size(), 1u);
    API_ParamOwnerType owner{};
    owner.libInd = road;
    ASSERT_EQ(ACAPI_Goodies('OPAR', &owner), NoError);
    ASSERT_EQ(ACAPI_Goodies('GPAR', &got, &owner), NoError);
    EXPECT_EQ(got.a, 4);
    // The handle is exactly four records long, one for each parameter of Road.
    EXPECT_EQ(BMGetHandleSize(reinterpret_cast<GSHandle>(got.params)), 4 * (GSSize)sizeof(API_AddParType));
    ACAPI_DisposeAddParHdl(&got.params);
    ASSERT_EQ(ACAPI_Goodies('CPAR', &owner), NoError);
}

TEST_F(LibPartApi, SectionsAreListedReadAndUpdated)
{
    const std::int32_t road = IndexOf("Road");
    std::int32_t n = 0;
    API_LibPartSection** headers = nullptr;
    ASSERT_EQ(ACAPI_LibPart_GetSectionList(road, &n, &headers), NoError);
    // The ancestry section is listed as well, though the section text passed to WritePart in SetUp
    // does not contain it.
    ASSERT_EQ(n, 4);
    EXPECT_EQ((*headers)[0].sectType, 'PARD');
    EXPECT_EQ((*headers)[1].sectType, 'ANCS');
    EXPECT_EQ((*headers)[2].sectType, '2DSC');
    EXPECT_EQ((*headers)[3].sectType, 'PICT');
    BMKillHandle(reinterpret_cast<GSHandle>(headers));

    API_LibPartSection pict{'PICT', 0, 0};
    GSHandle data = nullptr;
    GS::UniString text;
    // The pictured section holds bytes, so asking for it as text is an error; the next call passes
    // no text pointer and gets the data.
    EXPECT_EQ(ACAPI_LibPart_GetSection(road, &pict, &data, &text), APIERR_BADPARS);  // binary has no text
    ASSERT_EQ(ACAPI_LibPart_GetSection(road, &pict, &data, nullptr), NoError);
    EXPECT_EQ(BMGetHandleSize(data), 3);
    BMKillHandle(data);
    // The same header serves twice: first to show that the section is absent, later to add it.
    API_LibPartSection none{'3DSC', 0, 0};
    EXPECT_EQ(ACAPI_LibPart_GetSection(road, &none, &data, nullptr), APIERR_NOLIBSECT);

    // Replacing the parameters changes A and B; a new section is appended.
    GS::UniString pard = U("A length 0 - 7.5 \"\"\nB length 0 - 0.25 \"\"\n");
    API_LibPartSection pardHead{'PARD', 0, 0};
    ASSERT_EQ(ACAPI_LibPart_UpdateSection(road, &pardHead, nullptr, &pard), NoError);
    // The second line starts like a section header in the part file. It has to come back as text
    // and must not split the section.
    GS::UniString script = U("PRISM_ 4, 1\n--- tricky line\n");
    ASSERT_EQ(ACAPI_LibPart_UpdateSection(road, &none, nullptr, &script), NoError);
    double a = 0, b = 0;
    ASSERT_EQ(ACAPI_LibPart_GetParams(road, &a, &b, nullptr, nullptr), NoError);
    EXPECT_EQ(a, 7.5);
    EXPECT_EQ(b, 0.25);
    ASSERT_EQ(ACAPI_LibPart_GetSection(road, &none, nullptr, &text), NoError);
    EXPECT_EQ(text, script);
    EXPECT_EQ(IndexOf("Road"), road);

    // The word "oops" stands where a number belongs, so the new definition is refused before it
    // can replace the current one.
    GS::UniString garbage = U("A length 0 - oops \"\"\n");
    EXPECT_EQ(ACAPI_LibPart_UpdateSection(road, &pardHead, nullptr, &garbage), APIERR_BADPARS);
}

TEST_F(LibPartApi, BuiltInLibraryIsSearchedLastAndReadOnly)
{
    const fs::path builtIn = Home() / "addons" / "pkg";
    WritePart(builtIn / "Prefs.gsm", Id(9), kRootId);
    // Registering takes no arguments, so the folder has to be known beforehand.
    HostLibPartApi::SetPackageLibraryFolder(HostLibrary::PathToUni(builtIn));
    ASSERT_EQ(ACAPI_Register_BuiltInLibrary(), NoError);
    const std::int32_t prefs = IndexOf("prefs");
    ASSERT_GT(prefs, 0);
    GS::UniString text = U("x\n");
    API_LibPartSection head{'2DSC', 0, 0};
    EXPECT_EQ(ACAPI_LibPart_UpdateSection(prefs, &head, nullptr, &text), APIERR_READONLY);
    GS::Array<API_LibraryInfo> list;
    std::int32_t embeddedIndex = -1;
    ASSERT_EQ(ACAPI_Environment('GLIB', &list, &embeddedIndex), NoError);
    // The two are the embedded library and the site library.
    EXPECT_EQ(list.GetSize(), 2u);  // never listed
}

// Helpers for the order the calls need: Start, then AddText as often as wanted, then Save. Neither
// AddText nor Save names the part, because the host holds one open part between Start and Save.
class LibPartCreate : public LibPartApi {
protected:
    // Starts a part named `name` in `folder`.
    GSErrCode Start(const fs::path& folder, const std::string& name, const std::string& parent)
    {
        API_LibPart lp{};
        lp.typeID = API_LibTypeObject;
        const std::u16string u = U(name).ToUTF16();
        std::copy(u.begin(), u.end(), lp.docuName);
        std::snprintf(lp.parentUnID, sizeof lp.parentUnID, "%s", parent.c_str());
        lp.isPlaceable = true;
        IO::Location loc(HostLibrary::PathToUni(folder));
        // The location lives only until this function returns, so the open part cannot rely on the
        // pointer afterwards.
        lp.location = &loc;
        return ACAPI_LibPart_Create(&lp);
    }
    GSErrCode AddText(std::uint32_t type, const std::string& text)
    {
        API_LibPartSection head{type, 0, 0};
        GS::UniString t = U(text);
        return ACAPI_LibPart_AddSection(&head, nullptr, &t);
    }
    GSErrCode Save(API_LibPart* lp)
    {
        *lp = {};
        GSErrCode err = ACAPI_LibPart_Save(lp);
        // Save hands the location to the caller. On a failure the pointer is still null from the
        // clearing above, so the delete does no harm.
        delete lp->location;
        lp->location = nullptr;
        return err;
    }
};

TEST_F(LibPartCreate, NewPartInheritsTheParentsAncestry)
{
    ASSERT_EQ(Start(embedded_, "Tree", Id(2)), NoError);
    ASSERT_EQ(AddText('PARD', "A length 0 - 3 \"\"\n"), NoError);
    API_LibPart lp;
    ASSERT_EQ(Save(&lp), NoError);
    EXPECT_EQ(IndexOf("tree"), lp.index);
    const HostLibrary::Part* p = HostLibrary::Get(lp.index);
    ASSERT_NE(p, nullptr);
    std::string m, r;
    ASSERT_TRUE(HostLibrary::SplitUniqueId(p->Data().ownId, m, r));
    // A new part starts with the zero revision, while its main GUID is made by the host and not
    // checked.
    EXPECT_EQ(r, "00000000-0000-0000-0000-000000000000");
    const HostLibrary::Section* ancs = p->Data().FindFirst(HostLibrary::kSectAncestry);
    ASSERT_NE(ancs, nullptr);
    // The list runs from the nearest ancestor outwards: first the parent, Road, then what Road's
    // own ancestry holds, which is Id(1, 7).
    EXPECT_EQ(ancs->bytes, Id(2) + "\n" + Id(1, 7) + "\n");
}

TEST_F(LibPartCreate, ExistingPartNeedsTheOverwriteSwitchAndKeepsItsIndex)
{
    const std::int32_t road = IndexOf("Road");
    EXPECT_EQ(Start(lib_ / "sub", "ROAD", Id(1)), APIERR_NAMEALREADYUSED);
    // The switch travels in the pointer argument itself: 1 turns it on, 0 turns it off.
    ASSERT_EQ(ACAPI_Environment('OWLP', (void*)1), NoError);
    ASSERT_EQ(Start(lib_ / "sub", "ROAD", Id(1)), NoError);
    // Turned off again before Save, which shows that the switch is consulted when the part is
    // started.
    ASSERT_EQ(ACAPI_Environment('OWLP', (void*)0), NoError);
    API_LibPart lp;
    ASSERT_EQ(Save(&lp), NoError);
    EXPECT_EQ(lp.index, road);
    EXPECT_TRUE(fs::exists(lib_ / "sub" / "Road.gsm"));  // the file the name matched, not a second one
    // Where the file system ignores case, both names exist and are one file, which equivalent
    // accepts. Where it does not, the first operand is false and equivalent is not called on a
    // missing file.
    EXPECT_FALSE(fs::exists(lib_ / "sub" / "ROAD.gsm") && !fs::equivalent(lib_ / "sub" / "ROAD.gsm", lib_ / "sub" / "Road.gsm"));
}

TEST_F(LibPartCreate, PartsOutsideTheLibrariesAreRefused)
{
    // The folder exists, so the refusal below is due to its lying outside every library and not to
    // a bad path.
    fs::create_directories(Home() / "elsewhere");
    EXPECT_EQ(Start(Home() / "elsewhere", "Tree", Id(1)), APIERR_NOLIB);
    EXPECT_EQ(Start(embedded_, std::string(300, 'x'), Id(1)), APIERR_BADNAME);
}

TEST_F(LibPartCreate, AFailedSectionMeansNothingIsWritten)
{
    const std::string before = [&] { std::ifstream in(lib_ / "Base.gsm"); return std::string(std::istreambuf_iterator<char>(in), {}); }();
    ASSERT_EQ(ACAPI_Environment('OWLP', (void*)1), NoError);
    ASSERT_EQ(Start(lib_, "Base", kRootId), NoError);
    ASSERT_EQ(AddText('2DSC', "x\n"), NoError);
    // The first section has already been accepted. The failure hits the second, and Save then has
    // to refuse the whole part.
    HostCalls::InjectFailure("ACAPI_LibPart_AddSection", APIERR_MEMFULL);
    EXPECT_EQ(AddText('3DSC', "y\n"), APIERR_MEMFULL);
    API_LibPart lp;
    EXPECT_EQ(Save(&lp), APIERR_GENERAL);
    const std::string after = [&] { std::ifstream in(lib_ / "Base.gsm"); return std::string(std::istreambuf_iterator<char>(in), {}); }();
    EXPECT_EQ(after, before);

    // So does a failed parameter definition while the part is open.
    ASSERT_EQ(Start(lib_, "Fresh", kRootId), NoError);
    GSHandle def = nullptr;
    API_LibPart none{};
    HostCalls::InjectFailure("ACAPI_LibPart_GetSect_ParamDef", APIERR_MEMFULL);
    EXPECT_EQ(ACAPI_LibPart_GetSect_ParamDef(&none, nullptr, 1, 1, &def), APIERR_MEMFULL);
    EXPECT_EQ(Save(&lp), APIERR_GENERAL);
    EXPECT_FALSE(fs::exists(lib_ / "Fresh.gsm"));

    // A write that breaks off leaves the old file and no temporary behind.
    ASSERT_EQ(Start(lib_, "Base", kRootId), NoError);
    HostLibrary::FailWrites(1, 10);
    EXPECT_EQ(Save(&lp), APIERR_GENERAL);
    const std::string again = [&] { std::ifstream in(lib_ / "Base.gsm"); return std::string(std::istreambuf_iterator<char>(in), {}); }();
    EXPECT_EQ(again, before);
    // Part files end in .gsm and the folders here have no extension, so a leftover with another
    // extension would be noticed.
    for (const auto& e : fs::directory_iterator(lib_))
        EXPECT_EQ(e.path().extension(), e.is_directory() ? "" : ".gsm") << e.path();
}

// A part the host writes is taken into the parts where a scan of the
// libraries finds it, without one: new parts between their neighbours by
// name, in deeper folders, before and after the others of their library, a
// rewritten part in its own place; a file the scan would not list as it is
// (a linked folder on the way) is found by a scan.
TEST_F(LibPartCreate, WrittenPartsStandWhereAScanListsThem)
{
    // Makes one line for each part, in list order, with index, path, name, origin, state, ID and
    // section count. Comparing two such lists therefore checks the position of the parts as well
    // as their content.
    auto listing = [] {
        std::vector<std::string> out;
        for (const HostLibrary::Part& p : HostLibrary::Parts())
            out.push_back(std::to_string(p.index) + " " + p.file.string() + " " + p.name.ToCStr(GS::CC_UTF8) + " " +
                          std::to_string(static_cast<int>(p.origin)) + (p.missing ? " missing " : " ") +
                          p.Data().ownId + " " + std::to_string(p.Data().sections.size()));
        return out;
    };
    // A neighbour for the new parts: "A" has to be placed before it and "Z" after it.
    WritePart(embedded_ / "M.gsm", Id(3), kRootId);
    fs::create_directories(lib_ / "sub" / "deeper");
    // The link makes the folder "sub" reachable by a second path, which the last case writes
    // through.
    fs::create_directory_symlink(lib_ / "sub", lib_ / "linked");
    HostLibrary::Rescan();
    ASSERT_EQ(ACAPI_Environment('OWLP', (void*)1), NoError);
    const struct {
        fs::path folder;
        const char* name;
    } cases[] = {
        {embedded_, "A"},          {embedded_, "Z"},   {lib_, "0first"},       {lib_, "Middle"},
        {lib_ / "sub", "Road"},    {lib_, "zz_last"},  {lib_ / "sub" / "deeper", "Deep"},
        {lib_ / "sub", "rest"},      {lib_, "sub"},  {lib_ / "linked", "ViaLink"},
    };
    // Parts from earlier rounds stay, so each new one is placed among more neighbours than the one
    // before.
    for (const auto& c : cases) {
        ASSERT_EQ(Start(c.folder, c.name, kRootId), NoError) << c.name;
        ASSERT_EQ(AddText('2DSC', std::string("LINE2 0,0,1,") + c.name + "\n"), NoError);
        API_LibPart lp;
        ASSERT_EQ(Save(&lp), NoError) << c.name;
        EXPECT_EQ(IndexOf(c.name), lp.index) << c.name;
        // Taken before the Rescan. Afterwards the list would already be the scanned one and the
        // comparison would prove nothing.
        const std::vector<std::string> written = listing();
        HostLibrary::Rescan();
        EXPECT_EQ(written, listing()) << "after " << c.name;
    }
    ASSERT_EQ(ACAPI_Environment('OWLP', (void*)0), NoError);
}

// A part the host writes is taken into the library as it stands, not read
// back from its file: it must be what its file reads as, sections the writer
// escapes or encodes included. A part whose file would not read back is not
// written over the old one; written all the same by the library, it is
// listed as missing, as a scan lists it.
TEST_F(LibPartCreate, WrittenPartIsWhatItsFileReadsAs)
{
    // Parses the file from disk without touching the host's list, and returns false if it does not
    // read as a part.
    const auto fileReadsAs = [](const fs::path& file, HostLibrary::PartFile& read) {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        return HostLibrary::ParsePartFile(text, read, error);
    };
    // The length is given because the data starts with a NUL, which would end a plain C string at
    // once. The nine bytes also include a header mark, a line break and a backslash.
    const std::string binary("\0\x01--- \xff\n\\", 9);
    // A failed ASSERT inside the lambda leaves only the lambda, not the test around it.
    const auto start = [&](const char* name, std::uint32_t binaryType) {
        ASSERT_EQ(Start(embedded_, name, Id(2)), NoError) << name;
        ASSERT_EQ(AddText('PARD', "A length 0 - 3 \"\"\n"), NoError);
        // The text combines a line like a header, a leading backslash, a CR LF and a last line
        // without an end, each of which has to survive the file format.
        ASSERT_EQ(AddText('3DSC', "--- not a section\n\\back\r\nno line end"), NoError);
        GSHandle data = BMAllocateHandle(static_cast<GSSize>(binary.size()), ALLCLEAR, 0);
        std::memcpy(*data, binary.data(), binary.size());
        API_LibPartSection head{binaryType, 3, 1};
        ASSERT_EQ(ACAPI_LibPart_AddSection(&head, data, nullptr), NoError);
        // Freed before Save, so the open part must not depend on this handle.
        BMKillHandle(data);
    };
    start("Escaped", 'GIFF');
    API_LibPart lp;
    ASSERT_EQ(Save(&lp), NoError);
    const HostLibrary::Part* p = HostLibrary::Get(lp.index);
    ASSERT_NE(p, nullptr);
    HostLibrary::PartFile read;
    ASSERT_TRUE(fileReadsAs(p->file, read));
    EXPECT_FALSE(p->missing);
    EXPECT_EQ(p->Data(), read);

    // A section updated in place: the part again as its file reads.
    GS::UniString text = U("\\--- twice escaped\n");
    API_LibPartSection head{'2DSC', 0, 0};
    ASSERT_EQ(ACAPI_LibPart_UpdateSection(lp.index, &head, nullptr, &text), NoError);
    // Fetched again by index, since the pointer was obtained before the update changed the part.
    p = HostLibrary::Get(lp.index);
    ASSERT_TRUE(fileReadsAs(p->file, read));
    EXPECT_EQ(p->Data(), read);
    // The literal holds one backslash. The escaping used in the file may neither add one nor take
    // this one away.
    EXPECT_EQ(p->Data().Find('2DSC', 0)->bytes, "\\--- twice escaped\n");

    // A section type the file cannot hold: the part already there stays.
    const fs::path file = p->file;
    // A copy, because the same entry is compared with it after the failed save.
    const HostLibrary::PartFile before = p->Data();
    ASSERT_EQ(ACAPI_Environment('OWLP', (void*)1), NoError);
    // Header fields are separated by spaces, as in "--- 2DSC 0 0", so a type with a space in it
    // would not read back as one field.
    start("Escaped", '2D C');
    ASSERT_EQ(ACAPI_Environment('OWLP', (void*)0), NoError);
    EXPECT_EQ(Save(&lp), APIERR_GENERAL);
    ASSERT_TRUE(fileReadsAs(file, read));
    EXPECT_EQ(read, before);
    EXPECT_EQ(HostLibrary::FindByName(U("Escaped"), HostLibrary::kTypeObject)->Data(), before);

    // Written all the same, it is listed as the reader finds its file.
    HostLibrary::PartFile odd = before;
    odd.sections.push_back({HostLibrary::SectionCode("2D C"), 0, 0, "x\n"});
    std::string error;
    // Called directly, the library's writer reports success even for this part; only the listing
    // shows that the file is unusable.
    ASSERT_EQ(HostLibrary::WritePartFile(embedded_ / "Odd.gsm", odd, error), NoError) << error;
    const HostLibrary::Part* listed = HostLibrary::FindByName(U("Odd"), HostLibrary::kTypeObject);
    ASSERT_NE(listed, nullptr);
    EXPECT_FALSE(fileReadsAs(listed->file, read));
    EXPECT_TRUE(listed->missing);
    EXPECT_EQ(listed->Data(), HostLibrary::PartFile());
}

TEST_F(LibPartCreate, ParameterDefinitionIsBuiltFromRecordsWithDetails)
{
    API_AddParType** params = nullptr;
    ASSERT_EQ(ACAPI_LibPart_GetParams(IndexOf("Road"), nullptr, nullptr, nullptr, &params), NoError);
    GSHandle def = nullptr;
    API_LibPart lp{};
    // The two numbers replace A and B of the records: the records say 4 and 9, the definition says
    // 11 and 12.
    ASSERT_EQ(ACAPI_LibPart_GetSect_ParamDef(&lp, params, 11, 12, &def), NoError);
    API_LibPartDetails details{};
    details.fixSize = true;
    details.autoHotspot = true;
    ASSERT_EQ(ACAPI_LibPart_SetDetails_ParamDef(&lp, def, &details), NoError);
    // Built with the handle's size, because the text in a handle need not end in a zero.
    const std::string text(*def, BMGetHandleSize(def));
    // Searching backwards from position 0 can match only at the start. The details therefore stand
    // before the first parameter, and the two flags set above appear as "1 1".
    EXPECT_EQ(text.rfind("%details 1 1\nA length 0 - 11 ", 0), 0u) << text;
    std::vector<HostLibrary::ParamDef> parsed;
    std::string error;
    ASSERT_TRUE(HostLibrary::ParseParamSection(text, parsed, error)) << error;
    ASSERT_EQ(parsed.size(), 4u);
    EXPECT_EQ(parsed[1].numbers[0], 12);
    EXPECT_EQ(parsed[3].numbers, (std::vector<double>{1, 2, 3, 4}));
    BMKillHandle(def);

    // A record with a non-finite value cannot become a definition.
    (*params)[0].value.real = 0.0 / 0.0;
    (*params)[0].name[0] = ' ';
    EXPECT_EQ(ACAPI_LibPart_GetSect_ParamDef(&lp, params, 1, 1, &def), APIERR_BADPARS);
    ACAPI_DisposeAddParHdl(&params);
}

void Draw2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    // For Road this runs from (0, 0) to (4, 0): A is 4, and asking for the array "pts" as a single
    // number gives the fallback 0.
    sink.Line({0, 0}, {ctx.A(), ctx.Number("pts")}, 1);
    // Element 3 is the last value of the 2x2 array, 4.
    sink.Hotspot({ctx.Numbers("pts")[3], 0});
}

// Keeps the points of lines and hotspots in drawing order and ignores the other shapes, so a
// drawing can be checked as a plain list of coordinates.
struct Recorder : HostStandIn::Sink2D {
    std::vector<API_Coord> points;
    void Line(API_Coord a, API_Coord b, std::int32_t) override { points.push_back(a); points.push_back(b); }
    void Arc(API_Coord, double, double, double, std::int32_t) override {}
    void Polygon(const HostStandIn::Contours&, const HostStandIn::FillAttributes&) override {}
    void Hotspot(API_Coord at) override { points.push_back(at); }
    void Text(API_Coord, const GS::UniString&, double, double, std::int32_t) override {}
};

TEST_F(LibPartApi, StandInsAreFoundByPartNameAndReadTheParameters)
{
    HostStandIn::Register(U("Road"), Draw2D, nullptr);
    const HostStandIn::Entry* e = HostStandIn::Find(U("ROAD"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->draw3D, nullptr);
    // Base is a part in the library, but nothing was registered under its name.
    EXPECT_EQ(HostStandIn::Find(U("Base")), nullptr);

    API_AddParType** params = nullptr;
    double a = 0;
    ASSERT_EQ(ACAPI_LibPart_GetParams(IndexOf("Road"), &a, nullptr, nullptr, &params), NoError);
    HostStandIn::Context ctx(params, a, 0, 0, IndexOf("Road"));
    EXPECT_EQ(ctx.Text("op"), U("cut"));
    EXPECT_EQ(ctx.Dim1("pts"), 2);
    Recorder rec;
    e->draw2D(ctx, rec);
    // Two points from the line and one from the hotspot.
    ASSERT_EQ(rec.points.size(), 3u);
    EXPECT_EQ(rec.points[1].x, 4);
    EXPECT_EQ(rec.points[1].y, 0);  // an array is no scalar: the fallback
    EXPECT_EQ(rec.points[2].x, 4);
    // The context was built on this block, so it is released only after the drawing.
    ACAPI_DisposeAddParHdl(&params);
}

}  // namespace

namespace {

TEST_F(LibPartApi, FixtureLibraryLoadsAllButItsDamagedPart)
{
    const fs::path trb = fs::path(LANTOVA_SOURCE_DIR) / "tests" / "data" / "TRB_Library";
    ASSERT_EQ(AddLibrary(trb), NoError);
    int objects = 0, pictures = 0;
    for (const HostLibrary::Part& p : HostLibrary::Parts()) {
        // Skips the parts of the fixture's own site library, which are in the same list.
        if (p.file.string().rfind(trb.string(), 0) != 0)
            continue;
        // Compares two truth values, so it fails both when a good part is missing and when the
        // damaged one is not.
        EXPECT_EQ(p.missing, p.file.filename() == "Damaged.gsm") << p.file;
        (p.type == HostLibrary::kTypeObject ? objects : pictures)++;
    }
    // The damaged file is counted too, under the type it is listed with, so the two counts cover
    // seven files.
    EXPECT_EQ(objects, 6);
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(HostLibrary::TakeNotes().size(), 1u);
}

}  // namespace
