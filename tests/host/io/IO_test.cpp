/*
 * Exercises the host's file layer against real files: splitting and joining paths, open modes,
 * folder listing, error codes and injected failures. Tests that need files put them below a home
 * folder made afresh by the fixture, and do so with the standard library, so the layer under test
 * is not used to prepare or verify its own results. A file is released by Close or by the end of
 * its File object's scope, and the teardown expects none to be left open.
 */
#include "host/io/File.hpp"
#include "host/io/FileSystem.hpp"
#include "host/io/Folder.hpp"
#include "host/io/Hooks.hpp"
#include "host/io/IOErrors.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

class IOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks are shared by the whole process. The injection test takes the front of the
        // open/close record for its own first open, so nothing from an earlier test may remain
        // there.
        HostIO::ResetHooks();
        home_ = HostHome::MakeFresh();
    }
    void TearDown() override
    {
        // Runs after the test body's locals are destroyed, so an entry here was released neither
        // by Close nor by a destructor. It is read before the reset, while the hooks are as the
        // test left them.
        EXPECT_TRUE(HostIO::OpenFiles().empty());
        HostIO::ResetHooks();
    }
    std::string Put(const std::string& rel, const std::string& bytes)
    {
        const std::string p = home_ + "/" + rel;
        // An output stream creates no folders and would fail to open without them.
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string Contents(const std::string& p)
    {
        // A file that cannot be opened gives the same empty string as an empty file.
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string home_;
};

TEST_F(IOTest, SpecialFoldersLiveInTheHomeAndOtherIdsFail)
{
    IO::Location loc;
    ASSERT_EQ(IO::fileSystem.GetSpecialLocation(14, &loc), NoError);
    EXPECT_EQ(loc.ToUTF8(), home_ + "/settings");
    EXPECT_TRUE(std::filesystem::is_directory(home_ + "/settings"));
    ASSERT_EQ(IO::fileSystem.GetSpecialLocation(6, &loc), NoError);
    EXPECT_EQ(loc.ToUTF8(), home_ + "/work");
    EXPECT_NE(IO::fileSystem.GetSpecialLocation(7, &loc), NoError);
}

TEST_F(IOTest, LocationSplitsAndJoinsNames)
{
    IO::Location loc("/a/b/c.txt");
    IO::Name last;
    // The location is changed in place: "/a/b/c.txt" gives up "c.txt" and stays "/a/b", which the
    // append below extends.
    ASSERT_EQ(loc.MoveLastLocalName(&last), NoError);
    EXPECT_EQ(last.ToString(), GS::UniString("c.txt"));
    EXPECT_EQ(loc.ToUTF8(), "/a/b");
    ASSERT_EQ(loc.AppendToLocal(IO::Name("d")), NoError);
    EXPECT_EQ(loc.ToUTF8(), "/a/b/d");
    // With a single name below the root, what remains has to be "/" and not an empty path.
    IO::Location root("/f");
    ASSERT_EQ(root.MoveLastLocalName(&last), NoError);
    EXPECT_EQ(root.ToUTF8(), "/");
    EXPECT_NE(root.MoveLastLocalName(&last), NoError);  // "/" has no last name
    GS::UniString text;
    EXPECT_NE(IO::Location().ToPath(&text), NoError);
    IO::CString<256> c;
    EXPECT_EQ(IO::Location("/x/y").ToPath(&c), NoError);
    EXPECT_STREQ(c.Get(), "/x/y");
    EXPECT_NE(IO::Location(std::string(300, 'a').c_str()).ToPath(&c), NoError);  // does not fit
}

TEST_F(IOTest, OpenModesKeepTruncateOrAppend)
{
    const std::string p = Put("f.bin", "0123456789");
    {
        // The block ends the File's life, which closes it before the contents are read and the
        // next mode is tried.
        IO::File f(IO::Location(p.c_str()));
        ASSERT_EQ(f.Open(IO::File::WriteMode), NoError);
        // Writing starts at offset 0 and replaces "0123", so six of the ten bytes remain.
        ASSERT_EQ(f.WriteBin("abcd", 4), NoError);
    }
    EXPECT_EQ(Contents(p), "abcd456789");  // mode 2 keeps the tail
    {
        IO::File f(IO::Location(p.c_str()));
        ASSERT_EQ(f.Open(IO::File::AppendMode), NoError);
        ASSERT_EQ(f.WriteBin("!", 1), NoError);
    }
    EXPECT_EQ(Contents(p), "abcd456789!");
    {
        IO::File f(IO::Location(p.c_str()));
        ASSERT_EQ(f.Open(IO::File::WriteEmptyMode), NoError);
        ASSERT_EQ(f.WriteBin("xy", 2), NoError);
    }
    EXPECT_EQ(Contents(p), "xy");
    IO::File f(IO::Location(p.c_str()));
    ASSERT_EQ(f.Open(IO::File::ReadMode), NoError);
    std::uint64_t len = 0;
    ASSERT_EQ(f.GetDataLength(&len), NoError);
    EXPECT_EQ(len, 2u);
    char buf[8] = {};
    std::uint32_t n = 0;
    // Eight bytes are asked for and two exist; only the count tells the caller that the read was
    // short.
    EXPECT_EQ(f.ReadBin(buf, 8, &n), NoError);  // a short read at the end is no error
    EXPECT_EQ(n, 2u);
    ASSERT_EQ(f.SetDataPosition(1), NoError);
    EXPECT_EQ(f.ReadBin(buf, 1, &n), NoError);
    EXPECT_EQ(buf[0], 'y');
    EXPECT_NE(f.WriteBin("z", 1), NoError);  // read mode does not write
}

TEST_F(IOTest, HostErrorsForMissingFolderAndBusyFiles)
{
    IO::File missing(IO::Location((home_ + "/nope.txt").c_str()));
    EXPECT_EQ(missing.GetStatus(), IO::ErrNotFound);
    EXPECT_EQ(missing.Open(0), IO::ErrNotFound);
    // Create can make a missing file, but not the folder it should stand in.
    IO::File inMissingFolder(IO::Location((home_ + "/no/x.txt").c_str()), IO::File::Create);
    EXPECT_EQ(inMissingFolder.GetStatus(), IO::ErrNotFound);
    std::filesystem::create_directories(home_ + "/dir");
    EXPECT_EQ(IO::File(IO::Location((home_ + "/dir").c_str())).GetStatus(), IO::ErrInputOutput);

    const std::string p = Put("busy.txt", "x");
    IO::File writer(IO::Location(p.c_str()));
    // Two File objects may name one file; the conflict arises only when the second one is opened.
    IO::File other(IO::Location(p.c_str()));
    ASSERT_EQ(writer.Open(IO::File::WriteMode), NoError);
    EXPECT_EQ(other.Open(IO::File::ReadMode), IO::ErrAlreadyOpen);
    writer.Close();
    EXPECT_EQ(other.Open(IO::File::ReadMode), NoError);
    other.Close();

    std::filesystem::permissions(p, std::filesystem::perms::owner_read);
    if (::geteuid() != 0) {  // root ignores permissions
        EXPECT_EQ(IO::File(IO::Location(p.c_str())).Open(IO::File::WriteMode), IO::ErrAccessDenied);
    }
}

TEST_F(IOTest, MissingNameFallsBackToCaseInsensitiveMatch)
{
    const std::string p = Put("data/Survey.txt", "abc");
    {
        // Create is passed on purpose: without the fallback, a file system that tells case apart
        // would get a second file here.
        IO::File f(IO::Location((home_ + "/data/SURVEY.TXT").c_str()), IO::File::Create);
        ASSERT_EQ(f.GetStatus(), NoError);
        ASSERT_EQ(f.Open(IO::File::AppendMode), NoError);
        ASSERT_EQ(f.WriteBin("d", 1), NoError);
    }
    EXPECT_EQ(Contents(p), "abcd");  // no second file was made
    int count = 0;
    for (auto& e : std::filesystem::directory_iterator(home_ + "/data"))
        (void)e, ++count;
    EXPECT_EQ(count, 1);
}

TEST_F(IOTest, FolderEnumeratesInNameOrderAndCreatesAndDeletes)
{
    // Put in reverse order, so the sorted result cannot come from the order of creation.
    Put("f/b.txt", "");
    Put("f/a.txt", "");
    std::filesystem::create_directories(home_ + "/f/Sub");
    IO::Folder folder(IO::Location((home_ + "/f").c_str()));
    ASSERT_EQ(folder.GetStatus(), NoError);
    std::vector<std::string> seen;
    // The lambda captures nothing; the vector reaches it through the user pointer.
    auto cb = [](const IO::Folder&, const IO::Name& n, bool isFolder, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(n.ToString().ToCStr(GS::CC_UTF8) +
                                                                (isFolder ? "/" : ""));
        return true;
    };
    ASSERT_EQ(folder.Enumerate(cb, &seen), NoError);
    EXPECT_EQ(seen, (std::vector<std::string>{"Sub/", "a.txt", "b.txt"}));
    int type = -1;
    ASSERT_EQ(folder.GetType(IO::Name("Sub"), &type), NoError);
    EXPECT_EQ(type, IO::Folder::FolderEntry);
    ASSERT_EQ(folder.GetType(IO::Name("a.txt"), &type), NoError);
    EXPECT_EQ(type, IO::Folder::FileEntry);
    EXPECT_EQ(folder.GetType(IO::Name("zz"), &type), IO::ErrNotFound);
    EXPECT_EQ(folder.CreateFolder(IO::Name("New")), NoError);
    EXPECT_TRUE(std::filesystem::is_directory(home_ + "/f/New"));
    EXPECT_NE(folder.CreateFolder(IO::Name("New")), NoError);
    EXPECT_EQ(folder.Delete(IO::Name("a.txt")), NoError);
    EXPECT_EQ(folder.Delete(IO::Name("a.txt")), IO::ErrNotFound);
    EXPECT_EQ(IO::Folder(IO::Location((home_ + "/none").c_str())).GetStatus(), IO::ErrNotFound);
}

TEST_F(IOTest, InjectedFailuresAndByteLimits)
{
    const std::string p = Put("i.bin", "0123456789");
    HostIO::InjectFailure(HostIO::Op::Open, p, IO::ErrInputOutput);
    IO::File f(IO::Location(p.c_str()));
    EXPECT_EQ(f.Open(0), IO::ErrInputOutput);
    ASSERT_EQ(f.Open(0), NoError);  // only one call failed
    // Without an error code the limit acts as a short read: ten bytes asked for, four delivered,
    // NoError.
    HostIO::InjectByteLimit(HostIO::Op::Read, p, 4);
    char buf[10];
    std::uint32_t n = 0;
    EXPECT_EQ(f.ReadBin(buf, 10, &n), NoError);
    EXPECT_EQ(n, 4u);
    f.Close();
    // With an error code the call fails, yet the count still reports the three bytes that went
    // out.
    HostIO::InjectByteLimit(HostIO::Op::Write, p, 3, IO::ErrInputOutput);
    ASSERT_EQ(f.Open(IO::File::WriteMode), NoError);
    EXPECT_EQ(f.WriteBin("abcdef", 6, &n), IO::ErrInputOutput);
    EXPECT_EQ(n, 3u);
    f.Close();
    EXPECT_EQ(HostIO::OpenCloseRecord().front(), "open 0 " + p);
}

}  // namespace
