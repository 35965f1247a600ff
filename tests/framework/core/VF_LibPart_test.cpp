/*
 * Checks the search, reading, creation and changing of library parts through VF_LibPart,
 * VF_Library and VF_General, on real part files and a simulated host. The fixture offers three
 * places: the project's embedded library, a user's library and a library beside the add-on that
 * becomes active when loaded. Tests find a part's index by name, take its sections, change or
 * re-create the part, and then look at the host's record or at the file. Dialog and alert answers
 * must be queued before the call that shows them. Files written after set-up are seen once the
 * libraries are rescanned.
 */
#include "framework/core/VF_General.hpp"
#include "host/script/SimHost.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Library.hpp"
#include "framework/core/VF_Params.hpp"
#include "tests/framework/core/LibPartFixture.hpp"

using namespace PartFiles;
namespace fs = std::filesystem;

namespace {

VF_String S(const char* text) { return VF_String(text, VF_String::EncPlatform); }

std::string U8(VF_String const& s)
{
    // Null and empty strings are kept apart in failure messages and comparisons.
    if (s.IsNull())
        return "<null>";
    VF_CString c = s.ToCStr(VF_String::EncUTF8);
    return c.Get() ? std::string(c.Get()) : std::string();
}

// The project's embedded library, one user library, and the framework's
// fixture library copied beside the add-on (not active until loaded).
class VFLibPart : public LibPartFixture {
protected:
    // The order matters: the base class provides the home folder, the embedded folder must exist
    // before the host is told of it, and Bench.gsm must be written before its library is made
    // active. Bench has A 0.5, B 1.5 and a pen, and a 2D script with both kinds of lines ended by
    // CR LF, which the section tests rely on.
    void SetUp() override
    {
        LibPartFixture::SetUp();
        SimHost::ClearAnswers();
        addOnFolder_ = fs::path(SimHost::AddonFile()).parent_path();
        trb_ = addOnFolder_ / "TRB_Library";
        fs::copy(fs::path(LANTOVA_SOURCE_DIR) / "tests" / "data" / "TRB_Library", trb_, fs::copy_options::recursive);
        embedded_ = Home() / "projects" / "P" / "rfs";
        user_ = Home() / "libs" / "User";
        fs::create_directories(embedded_);
        WritePart(user_ / "Bench.gsm", Id(0x51), kRootId,
                  "A length 0 - 0.5 \"\"\nB length 0 - 1.5 \"\"\ncolore pen 0 - 4 \"Pen\"\n",
                  "--- 2DSC 0 0\nline one\r\nline two\r\n--- 3DSC 0 0\nBLOCK A, B, 1\n");
        SimHost::SetEmbeddedLibrary(embedded_);
        ASSERT_EQ(SimHost::AddActiveLibrary(user_), NoError);
    }
    void TearDown() override
    {
        // A queued answer that was not used means an expected dialog or alert did not appear, so
        // it fails the test. The rest is cleared to keep it from answering a later test.
        EXPECT_EQ(SimHost::PendingAnswers(), 0u);
        SimHost::ClearAnswers();
        LibPartFixture::TearDown();
    }
    // An ASSERT in a helper ends the helper and not the calling test.
    void LoadFixture() { ASSERT_TRUE(VF_Library::Load(true)); }
    // Binary mode keeps line ends as they are, so two results compare byte for byte.
    static std::string Text(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path addOnFolder_, trb_, embedded_, user_;
};

TEST_F(VFLibPart, NamesLoseOnlyTheirLastExtension)
{
    LoadFixture();
    const long tmp = VF_LibPart::Index("tmpCL", API_LibTypeObject);
    const long site = VF_LibPart::Index("Site.v2.gsm", API_LibTypeObject);
    // Both indices must be real first: two failed lookups would both give -1 and make the table
    // below agree by accident.
    ASSERT_GT(tmp, 0);
    ASSERT_GT(site, 0);
    struct Case {
        const char* name;
        long expected;
    };
    // One extension is cut before the search, whatever it is: "tmpCL.txt" becomes "tmpCL" and is
    // found. "Site.v2.gsm" becomes "Site.v2", the part's name, but "Site.v2" itself is cut to
    // "Site".
    const Case cases[] = {
        {"tmpCL.gsm", tmp}, {"TMPCL", tmp}, {"tmpCL.txt", tmp}, {"Site.v2.gsm", site},
        {"Site.v2", -1},  // looks for "Site"
        {"nothing", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VF_LibPart::Index(c.name, API_LibTypeObject), c.expected) << c.name;

    struct LocCase {
        std::string path;
        bool found;
    };
    // For a location just the last name counts, and the folders need not exist. Cutting ".tmpCL"
    // at its last dot leaves no name, so nothing is found.
    const LocCase locations[] = {
        {"/anywhere/Folder/tmpCL.gsm", true}, {"tmpCL", true}, {"/anywhere/.tmpCL", false}, {"/x/Site.v2.gsm", true},
    };
    for (const LocCase& c : locations) {
        VF_Location loc;
        loc.Set(S(c.path.c_str()));
        EXPECT_EQ(VF_LibPart::Exist(loc, API_LibTypeObject), c.found) << c.path;
    }
    VF_Location file;
    // The given path serves as a name to search for; the answer is where the loaded part really
    // is.
    file.Set(S("/somewhere/else/tmpCL.gsm"));
    VF_Location where;
    ASSERT_TRUE(VF_LibPart::Location(file, API_LibTypeObject, where));
    EXPECT_EQ(U8(where), std::string((trb_ / "tmpCL.gsm").c_str()));
}

TEST_F(VFLibPart, PartsWithMissingDefinitionsCountAsAbsent)
{
    LoadFixture();
    API_LibPart part;
    // A part the host lists but cannot describe fully must look missing by name, by index and by
    // id alike, and a failed search must leave location null.
    EXPECT_EQ(VF_LibPart::Search(S("Damaged"), API_LibTypeObject, part), kVF_GeneralFailure);
    EXPECT_EQ(part.location, nullptr);
    EXPECT_FALSE(VF_LibPart::LibPart("Damaged.gsm", API_LibTypeObject, part));
    EXPECT_EQ(VF_LibPart::Index("Damaged", API_LibTypeObject), -1);
    EXPECT_FALSE(VF_LibPart::LibPart("{7A100006-0000-4000-8000-00000000F006}-{00000000-0000-0000-0000-000000000000}", part));
    // The index is taken from the host directly, since VF_LibPart::Index gives -1 for this part.
    const long broken = SimHost::FindLibraryPart(U("Damaged"), 4)->index;
    EXPECT_FALSE(VF_LibPart::Exist(broken));
    EXPECT_TRUE(VF_LibPart::DocuName(broken).IsNull());
    // The damaged part's notes and report are dropped here so that they do not stay on after the
    // test.
    SimHost::TakeLibraryNotes();
    SimHost::ClearReport();
}

TEST_F(VFLibPart, AncestryFollowsParentsAndIgnoresRevisions)
{
    LoadFixture();
    // The ids are writable arrays because IsSuccessor takes a plain char pointer. The digits after
    // the dash are the revision: the tree's ends in 5, and still has to match.
    char object[] = "{7A100001-0000-4000-8000-00000000A001}-{00000000-0000-0000-0000-000000000000}";
    char tree[] = "{7A100002-0000-4000-8000-00000000B002}-{00000000-0000-0000-0000-000000000005}";
    struct Case {
        char* unID;
        const char* name;
        bool parentOnly;
        bool is;
    };
    // The question is whether the named part descends from the id. Pine comes from Tree and Tree
    // from Object, so Pine is a successor of Object over two steps, but not when just the direct
    // parent may count.
    const Case cases[] = {
        {object, "TRB_Tree", true, true},    // the parent differs from the part only in its revision
        {object, "TRB_Pine", true, false},   // a grandchild is no child
        {object, "TRB_Pine", false, true},
        {tree, "TRB_Pine", true, true},
        {tree, "TRB_Object", false, false},  // walks up to the root without meeting it
        {object, "TRB_Object", false, false},  // a part does not descend from itself
    };
    for (const Case& c : cases) {
        // Starting from the opposite of the expected answer shows that the call really sets it.
        bool is = !c.is;
        EXPECT_TRUE(VF_LibPart::IsSuccessor(c.unID, S(c.name), is, c.parentOnly)) << c.name;
        EXPECT_EQ(is, c.is) << c.name << " parentOnly " << c.parentOnly;
    }
    bool is = true;
    // The return value says whether the question could be answered, is holds the answer. For a
    // part that is not loaded both are false.
    EXPECT_FALSE(VF_LibPart::IsSuccessor(object, S("Nothing"), is, false));
    EXPECT_FALSE(is);
}

TEST_F(VFLibPart, AncestryInACircleEnds)
{
    // Egg names Hen as its parent and Hen names Egg, while the id asked for is neither. The walk
    // from Egg would go round for ever unless it notices the circle; the answer is then a valid
    // "no".
    WritePart(user_ / "Egg.gsm", Id(0x61), Id(0x62));
    WritePart(user_ / "Hen.gsm", Id(0x62), Id(0x61));
    // The two files were added to a library that is already active, so the host has to scan again
    // to see them.
    SimHost::RescanLibraries();
    char other[] = "{00000099-0000-4000-8000-000000000000}-{00000000-0000-0000-0000-000000000000}";
    bool is = true;
    EXPECT_TRUE(VF_LibPart::IsSuccessor(other, S("Egg"), is, false));
    EXPECT_FALSE(is);
}

TEST_F(VFLibPart, LibrariesListTheEmbeddedLibraryFirst)
{
    LoadFixture();
    VF_List<VF_Location> libraries;
    ASSERT_TRUE(VF_Library::Libraries(libraries));
    ASSERT_EQ(libraries.GetCount(), 3);
    EXPECT_EQ(U8(libraries[0]), std::string(embedded_.c_str()));
    EXPECT_EQ(U8(libraries[1]), std::string(user_.c_str()));
    EXPECT_EQ(U8(libraries[2]), std::string(trb_.c_str()));
    VF_Location embedded;
    ASSERT_EQ(VF_Library::GetEmbeddedLibraryLocation(embedded), 0);
    EXPECT_TRUE(VF_LibPart::IsEmbedded(embedded));

    // A project without an embedded library is no error: the code stays 0 and the location is
    // null.
    SimHost::SetEmbeddedLibrary({});
    VF_Location none;
    EXPECT_EQ(VF_Library::GetEmbeddedLibraryLocation(none), 0);
    EXPECT_TRUE(none.IsNull());
}

TEST_F(VFLibPart, LoadPrefersTheFolderBesideTheAddOn)
{
    // A library of the same name elsewhere does not stand in for the one beside the add-on.
    const fs::path stray = Home() / "old" / "trb_library";
    WritePart(stray / "Stale.gsm", Id(0x71), kRootId);
    ASSERT_EQ(SimHost::AddActiveLibrary(stray), NoError);
    ASSERT_TRUE(VF_Library::Load(true));
    // The host's list has the user's library, the stray one and the one just loaded; the embedded
    // library is not counted in it.
    ASSERT_EQ(SimHost::ActiveLibraries().size(), 3u);
    EXPECT_EQ(SimHost::ActiveLibraries().back(), trb_);
    ASSERT_TRUE(VF_Library::Load(true));  // already there: nothing added
    EXPECT_EQ(SimHost::ActiveLibraries().size(), 3u);

    fs::remove_all(trb_);
    // With the folder beside the add-on gone, Load has nothing to do and still reports success.
    SimHost::SetActiveLibraries({user_});
    EXPECT_TRUE(VF_Library::Load(false));  // no folder beside the add-on: nothing to add
    EXPECT_EQ(SimHost::ActiveLibraries().size(), 1u);
}

TEST_F(VFLibPart, MissingPartShowsTheFolderDialogOnceThenTheAlertWhenAsked)
{
    long index = 0;
    SimHost::ExpectFolderChoiceCancel();
    // The third argument asks for the alert. With false, a missing part leads to the folder dialog
    // alone, and index is -1 after the cancel.
    EXPECT_FALSE(VF_General::GetLPIdxFullLib(S("Nothing"), index, false, VF_String(), API_LibTypeObject));
    EXPECT_EQ(index, -1);
    ASSERT_EQ(SimHost::FolderChoiceTitles().size(), 1u);
    EXPECT_EQ(SimHost::FolderChoiceTitles()[0], U("LantovaPlus: Choose a library folder"));
    EXPECT_TRUE(SimHost::Alerts().empty());

    // A cancelled search is not remembered: the same missing part brings up the dialog again, now
    // followed by the alert.
    SimHost::ExpectFolderChoiceCancel();
    SimHost::ExpectAlert(1, -1);
    EXPECT_FALSE(VF_General::GetLPIdxFullLib(S("Nothing"), index, true, VF_String(), API_LibTypeObject));
    ASSERT_EQ(SimHost::Alerts().size(), 1u);
    EXPECT_EQ(SimHost::Alerts()[0].large, "A library part the command needs is not in the loaded libraries.");

    // Found beside the add-on: nothing is shown. Found in the chosen folder: the dialog once.
    EXPECT_TRUE(VF_General::GetLPIdxFullLib(S("TRB_Tree"), index, true, VF_String(), API_LibTypeObject));
    EXPECT_GT(index, 0);
    const fs::path chosen = Home() / "chosen";
    WritePart(chosen / "Lamp.gsm", Id(0x81), kRootId);
    SimHost::ExpectFolderChoice(chosen.string());
    EXPECT_TRUE(VF_General::GetLPIdxFullLibNoCheckLibs(S("Lamp"), index, true, VF_String(), API_LibTypeObject));
    // The three titles are the two cancelled dialogs and the one that chose the folder with Lamp;
    // the lookup of TRB_Tree added none.
    EXPECT_EQ(SimHost::FolderChoiceTitles().size(), 3u);
}

// A search the host refuses is no missing part: the lookup ends there, with
// the alert, and neither loads a library nor asks for a folder.
TEST_F(VFLibPart, ARefusedSearchEndsTheLookupWithoutChangingTheLibraries)
{
    const std::size_t libraries = SimHost::ActiveLibraries().size();
    long index = 0;
    // Bench is loaded, so it is the refusal and not a missing part that ends this lookup. No
    // folder answer is queued, because no dialog may come.
    SimHost::InjectCallFailure("ACAPI_LibPart_Search", APIERR_GENERAL, 0, 1);
    SimHost::ExpectAlert(1, -1);
    EXPECT_FALSE(VF_General::GetLPIdxFullLib(S("Bench"), index, true, VF_String(), API_LibTypeObject));
    SimHost::ClearCallFailures();
    EXPECT_EQ(index, -1);
    EXPECT_EQ(SimHost::Alerts().size(), 1u);
    EXPECT_TRUE(SimHost::FolderChoiceTitles().empty());
    EXPECT_EQ(SimHost::ActiveLibraries().size(), libraries);
    // Once the failure is cleared, the same call finds the part, which shows that the refusal left
    // nothing behind.
    EXPECT_TRUE(VF_General::GetLPIdxFullLib(S("Bench"), index, true, VF_String(), API_LibTypeObject));
}

// The parameters of an owner the host will not close are not taken.
TEST_F(VFLibPart, ParametersOfAnOwnerLeftOpenAreNotTaken)
{
    const long bench = VF_LibPart::Index("Bench", API_LibTypeObject);
    API_AddParType** params = nullptr;
    // Closing the owner is the last host step, so the parameters have already been fetched when it
    // fails. The call must give them up, report false and leave the caller's pointer null.
    SimHost::InjectCallFailure("ACAPI_Goodies 'CPAR'", APIERR_GENERAL, 0, 1);
    EXPECT_FALSE(VF_LibPart::Params(bench, &params, nullptr, nullptr, nullptr));
    SimHost::ClearCallFailures();
    EXPECT_EQ(params, nullptr);
    ASSERT_TRUE(VF_LibPart::Params(bench, &params, nullptr, nullptr, nullptr));
    EXPECT_NE(params, nullptr);
    // After a successful call the parameters belong to the caller.
    ACAPI_DisposeAddParHdl(&params);
}

TEST_F(VFLibPart, SectionsCarryTheParameterSizesAndFollowAParameterUpdate)
{
    const long bench = VF_LibPart::Index("Bench", API_LibTypeObject);
    VF_List<VF_LibPartSection> sections;
    ASSERT_TRUE(VF_LibPart::Sections(bench, sections, nullptr));
    ASSERT_EQ(sections.GetCount(), 4);  // PARD, ANCS, 2DSC, 3DSC
    for (long i = 0; i < sections.GetCount(); ++i) {
        // The sizes are the part's A and B and are repeated on every section, scripts included.
        EXPECT_EQ(sections[i].a, 0.5);
        EXPECT_EQ(sections[i].b, 1.5);
    }
    // The first section is the parameter block: one record each for A, B and colore.
    EXPECT_EQ(BMGetHandleSize(sections[0].data), 3 * (GSSize)sizeof(API_AddParType));

    VF_LibPartSection pard = sections[0];
    reinterpret_cast<API_AddParType*>(*pard.data)[2].value.real = 8;
    // The new sizes are set on the section, not in its records, where A and B still say 0.5 and
    // 1.5. Reading back 2 and 3 shows that the section's a and b win on writing.
    pard.a = 2;
    pard.b = 3;
    ASSERT_TRUE(VF_LibPart::SectionUpd(bench, pard, nullptr, nullptr));
    double a = 0, b = 0;
    long count = 0;
    API_AddParType** params = nullptr;
    ASSERT_TRUE(VF_LibPart::Params(bench, &params, &a, &b, &count));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ((*params)[2].value.real, 8);
    ACAPI_DisposeAddParHdl(&params);

    VF_LibPartSection script;
    int error = 1;
    // error is set to 0 on success, which is why it starts at 1; a missing section type gives
    // false and kVF_GeneralFailure.
    ASSERT_TRUE(VF_LibPart::Section(bench, '2DSC', script, &error, nullptr));
    EXPECT_EQ(error, 0);
    VF_List<VF_String> lines;
    VF_LibPart::SectionData(script, lines, true);
    ASSERT_GE(lines.GetCount(), 2);
    // The file's lines end in CR LF. The split drops the CR and keeps the newline on each line.
    EXPECT_EQ(U8(lines[0]), "line one\n");
    EXPECT_EQ(U8(lines[1]), "line two\n");

    EXPECT_FALSE(VF_LibPart::Section(bench, 'PICT', script, &error, nullptr));
    EXPECT_EQ(error, kVF_GeneralFailure);
    const long before = sections.GetCount();
    // Removing a type that is not in the list changes nothing.
    VF_LibPart::SectionRemove(sections, 'PICT');
    EXPECT_EQ(sections.GetCount(), before);
    VF_LibPart::SectionRemove(sections, 'ANCS');
    EXPECT_EQ(sections.GetCount(), before - 1);

    // A text update replaces the script; the part keeps its index.
    VF_List<VF_String> newScript;
    newScript.AddData(S("PROJECT2 3, 270, 2\n"), -1);
    ASSERT_TRUE(VF_LibPart::SectionUpd_Text(bench, '2DSC', newScript, nullptr, 0, nullptr));
    ASSERT_TRUE(VF_LibPart::Section(bench, '2DSC', script, &error, nullptr));
    EXPECT_EQ(U8(script.GetText()), "PROJECT2 3, 270, 2\n");
    EXPECT_EQ(VF_LibPart::Index("Bench", API_LibTypeObject), bench);
}

TEST_F(VFLibPart, SectionCopiesAreDeepAndTextWinsWhenAdded)
{
    VF_List<VF_String> lines;
    lines.AddData(S("a"), -1);
    lines.AddData(S("b\n"), -1);
    VF_LibPartSection s('2DSC', lines, 1.0, 2.0, 0, 0);
    EXPECT_EQ(U8(s.GetText()), "ab\n");
    GSHandle bytes = BMAllocateHandle(3, ALLCLEAR, 0);
    std::memcpy(*bytes, "xyz", 3);
    VF_LibPartSection bin;
    ASSERT_TRUE(bin.Set_BinData('PICT', bytes, 0, 0, 0, 0));
    BMKillHandle(bytes);
    VF_LibPartSection copy = bin;
    EXPECT_NE(copy.data, bin.data);
    EXPECT_EQ(U8(copy.GetText()), "xyz");
    // Assignment to itself must keep the bytes; releasing the old handle first would destroy the
    // source.
    copy = copy;
    EXPECT_EQ(U8(copy.GetText()), "xyz");
    char** dup = copy.GetDataCopy();
    EXPECT_EQ(BMGetHandleSize(dup), 3);
    BMKillHandle(dup);
}

// A parameter section's arrays belong to the section: they outlive the handle
// the section was read from, every copy has its own, and a part re-created from
// the sections keeps them.
TEST_F(VFLibPart, ParameterSectionsOwnTheirArrays)
{
    // Array values are given row by row and indexed from zero: of 1 2 3 4 in the 2x2 array, row 1
    // column 1 is 4 and row 1 column 0 is 3.
    WritePart(embedded_ / "Grid.gsm", Id(0x52), kRootId,
              "A length 0 - 1 \"\"\nB length 0 - 2 \"\"\nXYZ real 0 2x2 1 2 3 4 \"Nodes\"\n"
              "nomi text 0 1x2 \"ab\" \"cd\" \"Names\"\n");
    SimHost::RescanLibraries();
    const long grid = VF_LibPart::Index("Grid", API_LibTypeObject);
    ASSERT_GT(grid, 0);
    // Reads through a view of the section's own handle, so it fails if the arrays went away with
    // something else.
    auto check = [](VF_LibPartSection& pard, const char* what) {
        ASSERT_EQ(pard.header.sectType, static_cast<unsigned int>('PARD')) << what;
        VF_Params view(reinterpret_cast<API_AddParType**>(pard.data));
        EXPECT_EQ(view.GetRealArrayParam(S("XYZ"), 1, 1), 4) << what;
        EXPECT_EQ(U8(view.GetTextArrayParam(S("nomi"), 0, 1)), "cd") << what;
    };
    // Declared outside the block so that it outlives the list it is copied from.
    VF_LibPartSection copy;
    {
        VF_List<VF_LibPartSection> sections;
        ASSERT_TRUE(VF_LibPart::Sections(grid, sections, nullptr));
        check(sections[0], "read");
        copy = sections[0];
        const auto* from = reinterpret_cast<API_AddParType*>(*sections[0].data);
        const auto* to = reinterpret_cast<API_AddParType*>(*copy.data);
        // Different array handles show that the copy goes deeper than the parameter records. With
        // shared handles the list's end would take the copy's arrays along.
        EXPECT_NE(from[2].value.array, to[2].value.array);
    }
    check(copy, "copy after the source went");
    // The copied handle carries its own arrays, so it is released with the parameter call and not
    // as a plain handle.
    char** taken = copy.GetDataCopy();
    auto** params = reinterpret_cast<API_AddParType**>(taken);
    EXPECT_EQ(ACAPI_DisposeAddParHdl(&params), NoError);

    ASSERT_TRUE(VF_LibPart::SetPlaceable(S("Grid"), false, nullptr));
    API_AddParType** now = nullptr;
    // The part has been made again, so its index is looked up anew.
    ASSERT_TRUE(VF_LibPart::Params(VF_LibPart::Index("Grid", API_LibTypeObject), &now, nullptr, nullptr, nullptr));
    VF_Params view(now);
    EXPECT_EQ(view.GetRealArrayParam(S("XYZ"), 1, 0), 3);
    EXPECT_EQ(U8(view.GetTextArrayParam(S("nomi"), 0, 0)), "ab");
    ACAPI_DisposeAddParHdl(&now);
}

// A part made again from its own sections keeps each section's bytes as
// they were, a byte that is no UTF-8 character (a Latin-1 accent in a
// script's comment) and a long body among them.
TEST_F(VFLibPart, APartMadeAgainFromItsSectionsKeepsTheirBytes)
{
    const std::string script = "! caf\xE9 au lait\nBLOCK A, B, 1\n";
    // The 2000 lines make 30,890 bytes, long enough to show a body that is cut short on the way.
    std::string body;
    for (int i = 0; i < 2000; ++i)
        body += "VERT " + std::to_string(i) + ", 0, 0\n";
    WritePart(embedded_ / "Latin.gsm", Id(0x53), kRootId, "A length 0 - 1 \"\"\nB length 0 - 1 \"\"\n",
              "--- 3DSC 0 0\n" + script + "--- BODY 1 0\n" + body);
    SimHost::RescanLibraries();
    // Looks up the index on each call, because the part is re-created between the comparisons. A
    // part or section that is missing yields "(none)", which differs from both expected texts.
    auto bytes = [](std::uint32_t type) {
        const long index = VF_LibPart::Index("Latin", API_LibTypeObject);
        const SimHost::LibraryPart* part = SimHost::LibraryPartAt(static_cast<std::int32_t>(index));
        const SimHost::LibrarySection* s = part != nullptr ? part->Data().FindFirst(type) : nullptr;
        return s != nullptr ? s->bytes : std::string("(none)");
    };
    // Confirms the bytes before the change, so that a later difference can be put down to the
    // re-creation.
    ASSERT_EQ(bytes(SimHost::kSection3D), script);
    ASSERT_TRUE(VF_LibPart::SetPlaceable(S("Latin"), false, nullptr));
    EXPECT_EQ(bytes(SimHost::kSection3D), script);
    EXPECT_EQ(bytes(SimHost::kSectionBody), body);
}

TEST_F(VFLibPart, CreatesAPartFromAParentInTheLocationsFolder)
{
    const long bench = VF_LibPart::Index("Bench", API_LibTypeObject);
    VF_List<VF_LibPartSection> sections;
    ASSERT_TRUE(VF_LibPart::Sections(bench, sections, nullptr));
    // Bench's own ancestry is taken out; the new part's parent is to be Bench itself, whose index
    // is passed to Create.
    VF_LibPart::SectionRemove(sections, 'ANCS');
    const fs::path folder = embedded_ / "Folder";
    fs::create_directories(folder);
    SimHost::RescanLibraries();
    VF_Location loc;
    // The location names the file here, so the name argument stays null and the part becomes
    // "Tree".
    loc.Set(S((folder / "Tree.gsm").c_str()));
    long index = 0;
    // These sizes replace the 0.5 and 1.5 that the sections brought from Bench.
    double a = 4, b = 5;
    ASSERT_TRUE(VF_LibPart::Create(bench, loc, sections, true, false, VF_String(), VF_String(), true, nullptr, &a, &b,
                                   true, nullptr, &index, nullptr));
    ASSERT_GT(index, 0);
    const SimHost::LibraryPart* tree = SimHost::LibraryPartAt(static_cast<std::int32_t>(index));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->file, folder / "Tree.gsm");
    EXPECT_EQ(tree->name, U("Tree"));
    EXPECT_EQ(tree->Data().parentId, Id(0x51));
    EXPECT_EQ(tree->Data().stored32, 5);
    EXPECT_TRUE(tree->Data().placeable);
    double ta = 0, tb = 0;
    ASSERT_TRUE(VF_LibPart::Params(index, nullptr, &ta, &tb, nullptr));
    EXPECT_EQ(ta, 4);
    EXPECT_EQ(tb, 5);
    bool is = false;
    // A writable copy of the id is needed for the char pointer that IsSuccessor takes.
    char benchId[128];
    std::snprintf(benchId, sizeof benchId, "%s", Id(0x51).c_str());
    ASSERT_TRUE(VF_LibPart::IsSuccessor(benchId, S("Tree"), is, true));
    EXPECT_TRUE(is);

    // The placeable switch re-creates the part in place, in the project's own library without asking.
    ASSERT_TRUE(VF_LibPart::SetPlaceable(S("Tree.gsm"), false, nullptr));
    ASSERT_NE(SimHost::FindLibraryPart(U("Tree"), 4), nullptr);
    EXPECT_FALSE(SimHost::FindLibraryPart(U("Tree"), 4)->Data().placeable);
    EXPECT_EQ(VF_LibPart::Index("Tree", API_LibTypeObject), index);

    // A part that is not loaded is refused before anything is written: the last entry of the write
    // log does not mention it.
    EXPECT_FALSE(VF_LibPart::SetPlaceable(S("NotLoaded"), false, nullptr));
    EXPECT_TRUE(SimHost::LibraryWriteLog().back().find("NotLoaded") == std::string::npos);
}

TEST_F(VFLibPart, ReplacingAUsersPartAsksFirst)
{
    const long bench = VF_LibPart::Index("Bench", API_LibTypeObject);
    VF_List<VF_LibPartSection> sections;
    ASSERT_TRUE(VF_LibPart::Sections(bench, sections, nullptr));
    const std::string before = Text(user_ / "Bench.gsm");
    VF_Location loc;
    // Here the location is a folder and the name is passed apart from it.
    loc.Set(S(user_.c_str()));

    SimHost::ExpectAlert(2, -2);  // Cancel
    EXPECT_FALSE(VF_LibPart::Create(bench, loc, sections, true, false, S("Bench"), VF_String(), false, nullptr,
                                    nullptr, nullptr, true, nullptr, nullptr, nullptr));
    // Cancelling must leave the file untouched to the byte, so the question has to come before any
    // writing. The alert names the part at stake.
    EXPECT_EQ(Text(user_ / "Bench.gsm"), before);
    ASSERT_EQ(SimHost::Alerts().size(), 1u);
    EXPECT_NE(SimHost::Alerts()[0].large.find("Bench"), std::string::npos);

    SimHost::ExpectAlert(1, -2);  // OK
    long index = 0;
    EXPECT_TRUE(VF_LibPart::Create(bench, loc, sections, false, false, S("Bench"), VF_String(), false, nullptr,
                                   nullptr, nullptr, true, nullptr, &index, nullptr));
    // Replacing keeps the index, so references to the old part lead to the new one.
    EXPECT_EQ(index, bench);
    EXPECT_NE(Text(user_ / "Bench.gsm"), before);
}

// The guard looks at where the file really is: a way through the add-on's own
// folders by ".." or by a link still ends at the user's part, so it asks.
TEST_F(VFLibPart, AUsersPartReachedThroughOwnFoldersStillAsks)
{
    const long bench = VF_LibPart::Index("Bench", API_LibTypeObject);
    VF_List<VF_LibPartSection> sections;
    ASSERT_TRUE(VF_LibPart::Sections(bench, sections, nullptr));
    const std::string before = Text(user_ / "Bench.gsm");
    fs::create_directory_symlink(user_, embedded_ / "Linked");
    struct Case {
        const char* what;
        fs::path folder;
        const char* name;
    };
    // embedded_ is three levels below the home folder, so three ".." lead back to it. In the last
    // case ".." must be taken after the link: Linked leads to libs/User, its parent is libs, and
    // User is found there. Shortening the text alone would give a folder inside the embedded
    // library and skip the question.
    const Case cases[] = {
        {"'..' in the location", embedded_ / ".." / ".." / ".." / "libs" / "User", "Bench"},
        {"'..' in the name", embedded_, "../../../libs/User/Bench"},
        {"a link in the location", embedded_ / "Linked", "Bench"},
        {"a link and '..'", embedded_ / "Linked" / ".." / "User", "Bench"},
    };
    std::size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VF_Location loc;
        loc.Set(S(c.folder.c_str()));
        SimHost::ExpectAlert(2, -2);  // Cancel
        EXPECT_FALSE(VF_LibPart::Create(bench, loc, sections, true, false, S(c.name), VF_String(), false, nullptr,
                                        nullptr, nullptr, true, nullptr, nullptr, nullptr));
        // The count must grow by exactly one for each case: no path slips through and none is
        // asked about twice.
        EXPECT_EQ(SimHost::Alerts().size(), ++asked);
        EXPECT_EQ(Text(user_ / "Bench.gsm"), before);
    }

    // A way that stays inside the project's own library is still its own: no question.
    fs::create_directories(embedded_ / "Folder");
    SimHost::RescanLibraries();
    VF_Location own;
    own.Set(S((embedded_ / "Folder").c_str()));
    ASSERT_TRUE(VF_LibPart::Create(bench, own, sections, true, false, S("Tree"), VF_String(), false, nullptr, nullptr,
                                   nullptr, true, nullptr, nullptr, nullptr));
    // This path has a ".." too but ends in the same folder of the embedded library. Tree is
    // already there and is replaced without a question, so the count of alerts stays at four.
    own.Set(S((embedded_ / "Folder" / ".." / "Folder").c_str()));
    EXPECT_TRUE(VF_LibPart::Create(bench, own, sections, false, false, S("Tree"), VF_String(), false, nullptr,
                                   nullptr, nullptr, true, nullptr, nullptr, nullptr));
    EXPECT_EQ(SimHost::Alerts().size(), asked);
}

TEST_F(VFLibPart, AFailedCreationLeavesNoPartBehind)
{
    const long bench = VF_LibPart::Index("Bench", API_LibTypeObject);
    VF_List<VF_LibPartSection> sections;
    ASSERT_TRUE(VF_LibPart::Sections(bench, sections, nullptr));
    VF_Location loc;
    loc.Set(S((embedded_ / "Half.gsm").c_str()));
    // The third section cannot be added.
    SimHost::InjectCallFailure("ACAPI_LibPart_AddSection", APIERR_MEMFULL, 2);
    // 7 makes sure that the -1 is set by the failed call.
    long index = 7;
    EXPECT_FALSE(VF_LibPart::Create(bench, loc, sections, true, false, VF_String(), VF_String(), true, nullptr,
                                    nullptr, nullptr, true, nullptr, &index, nullptr));
    EXPECT_EQ(index, -1);
    // Two sections had been added when the third failed, so the creation was under way and has to
    // be undone, file included.
    EXPECT_FALSE(fs::exists(embedded_ / "Half.gsm"));

    // A section with neither data nor text stops the creation before anything starts.
    sections.AddData(VF_LibPartSection(), -1);
    EXPECT_FALSE(VF_LibPart::Create(bench, loc, sections, true, false, VF_String(), VF_String(), true, nullptr,
                                    nullptr, nullptr, true, nullptr, &index, nullptr));
    // The one call counted is from the first attempt. The second was stopped while checking the
    // sections and did not reach the host.
    EXPECT_TRUE(SimHost::CallsNamed("ACAPI_LibPart_Create").size() == 1u);
    EXPECT_FALSE(fs::exists(embedded_ / "Half.gsm"));
}

TEST_F(VFLibPart, NamesTooLongForTheRecordAreRefused)
{
    API_LibPart part{};
    VF_String longName = VF_String::RepeatedSequence(S("x"), 300);
    EXPECT_FALSE(VF_LibPart::SetDocuName(part, longName));
    // The name must not be cut to fit: nothing is written to the record, and a shortened name
    // could match a different part.
    EXPECT_EQ(part.docuName[0], 0);
    EXPECT_EQ(VF_LibPart::Index(longName, API_LibTypeObject), -1);
    // Parentheses make this 200 copies of the brace; an id longer than its field is refused and
    // not copied.
    std::string longId(200, '{');
    EXPECT_FALSE(VF_LibPart::LibPart(longId.c_str(), part));
}

}  // namespace
