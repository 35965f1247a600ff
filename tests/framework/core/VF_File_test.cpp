/*
 * Checks the path text of VF_Location and the reading and writing of VF_File on real files below
 * the fixture's home_ folder. A test lays files down with Put or through VF_File itself, then
 * compares raw bytes, a returned code or a list of locations. File calls answer with a number, 0
 * for success, and the simulated host supplies the failures a healthy disk would not give. Steps
 * within a test build on one another: later ones read, overwrite or delete what earlier ones left.
 */
#include "FilesFixture.hpp"
#include "host/script/SimHost.hpp"

#include "framework/core/VF_File.hpp"
#include "framework/core/VF_Location.hpp"

namespace {

class VF_FileTest : public FilesFixture {
protected:
    VF_Location Loc(const std::string& path) const
    {
        VF_Location l;
        l.Set(S(path.c_str()));
        return l;
    }
};

// Set drops one trailing slash and no more, so "a/b//" keeps its first one. An extension is looked
// for in the last name alone: the dot in "a/b.old/file" belongs to the folder, so "prf" is
// appended, while in "a/file.txt" it replaces "txt".
TEST_F(VF_FileTest, PathRules)
{
    struct Case {
        const char* path;
        const char* op;
        const char* arg;
        const char* expected;
    } const cases[] = {
        {"a/b/", "set", "", "a/b"},
        {"a/b//", "set", "", "a/b/"},
        {"", "set", "", ""},
        {"a/b/c", "lastname", "x", "a/b/x"},
        {"c", "lastname", "x", "x"},
        {"a/b.old/file", "ext", "prf", "a/b.old/file.prf"},
        {"a/file.txt", "ext", "prf", "a/file.prf"},
    };
    for (const Case& c : cases) {
        VF_Location l;
        l.Set(S(c.path));
        if (std::string(c.op) == "lastname")
            l.SetLastName(c.arg);
        else if (std::string(c.op) == "ext")
            l.SetLastNameExtension(S(c.arg));
        EXPECT_EQ(U8(l), c.expected) << c.path << " " << c.op;
    }
    // Setting a last name or an extension on a null location must leave it null and not build a
    // path out of the new piece.
    VF_Location null;
    null.Set(VF_String());
    null.SetLastName("x");
    null.SetLastNameExtension(S("prf"));
    EXPECT_TRUE(null.IsNull());

    VF_Location own;
    // With false the location is the add-on's own file, with true the folder that holds it. The
    // second call replaces the first result and does not extend it.
    own.AddOnLocation(false);
    EXPECT_EQ(U8(own), home_ + "/addons/LantovaPlus.so");
    own.AddOnLocation(true);
    EXPECT_EQ(U8(own), home_ + "/addons");
    EXPECT_EQ(U8(Loc("/x/y").GetPOSIXPath()), "/x/y");
}

TEST_F(VF_FileTest, FoldersAreFoundMadeAndListed)
{
    Put(home_ + "/d/a.txt", "");
    Put(home_ + "/d/a", "");
    Put(home_ + "/d/a.", "");
    Put(home_ + "/d/b.csv", "");
    Put(home_ + "/d/sub/c.TxT", "");
    EXPECT_TRUE(Loc(home_ + "/d").IsFolder());
    EXPECT_FALSE(Loc(home_ + "/d/a.txt").IsFolder());
    EXPECT_FALSE(Loc("d").IsFolder());  // no "/": no folder
    // Making a folder that is already there counts as success, and the check for it opens no file,
    // which the empty record on the next line shows.
    EXPECT_EQ(VF_Location::MakeFolder(S((home_ + "/d").c_str())), NoError);
    EXPECT_EQ(SimHost::FileOpenCloseRecord().size(), 0u);
    EXPECT_EQ(VF_Location::MakeFolder(S((home_ + "/d/new").c_str())), NoError);
    EXPECT_TRUE(std::filesystem::is_directory(home_ + "/d/new"));
    EXPECT_EQ(VF_Location::MakeFolder(S((home_ + "/none/new").c_str())), IO::ErrNotFound);  // one level only

    // The filter compares extensions without regard to case: "TXT" accepts a.txt and, once
    // subfolders are included, c.TxT. The names "a" and "a." have no extension to match.
    VF_List<VF_String> exts;
    exts.AddData(S("TXT"), -1);
    VF_List<VF_Location> found;
    ASSERT_TRUE(Loc(home_ + "/d").GetFilesInFolder(&exts, false, &found));
    ASSERT_EQ(found.GetCount(), 1);
    EXPECT_EQ(U8(found[0]), home_ + "/d/a.txt");
    // The list is reset between searches so that each count can be compared with the result of one
    // call.
    found.Reset();
    ASSERT_TRUE(Loc(home_ + "/d").GetFilesInFolder(&exts, true, &found));
    ASSERT_EQ(found.GetCount(), 2);
    EXPECT_EQ(U8(found[1]), home_ + "/d/sub/c.TxT");
    found.Reset();
    ASSERT_TRUE(Loc(home_ + "/d").GetSubFolders(true, &found));
    ASSERT_EQ(found.GetCount(), 2);
    EXPECT_EQ(U8(found[0]), home_ + "/d/new");
    EXPECT_FALSE(Loc(home_ + "/missing").GetFilesInFolder(nullptr, false, &found));
}

TEST_F(VF_FileTest, StringsRoundTripInTheirByteForm)
{
    const std::string path = home_ + "/s.bin";
    {
        // The writer lives in its own block and is gone before the file is read back; a file still
        // open for writing refuses a second open with code 4.
        VF_File f;
        ASSERT_EQ(f.Open(Loc(path), 4), 0);
        EXPECT_EQ(f.WriteString(S("ab"), VF_String::EncPlatform), 0);
        EXPECT_EQ(f.WriteString(S(""), VF_String::EncPlatform), 0);
        // A null text is written as a bare zero count, so reading it back cannot tell it from a
        // text of no length.
        EXPECT_EQ(f.WriteString(VF_String(), VF_String::EncPlatform), 0);
        // 'A' in UTF-16 is 41 00: the zero byte belongs to the text.
        EXPECT_EQ(f.WriteString(S("A"), VF_String::EncUTF16), 0);
        EXPECT_EQ(f.WriteString(S("A"), VF_String::EncUTF32BE), 0);
    }
    // Each text is a four-byte count, high byte first, followed by that many bytes. The count is
    // in bytes, not characters: "A" takes 2 in UTF-16 and 4 in UTF-32. The 28 bytes are 6 + 4 + 4
    // + 6 + 8.
    EXPECT_EQ(Contents(path), std::string("\0\0\0\2ab\0\0\0\0\0\0\0\0\0\0\0\2A\0\0\0\0\4\0\0\0A", 28));
    VF_File f;
    ASSERT_EQ(f.Open(Loc(path), 0), 0);
    VF_String s = S("keep");
    EXPECT_EQ(f.ReadString(s, VF_String::EncPlatform), 0);
    EXPECT_EQ(U8(s), "ab");
    EXPECT_EQ(f.ReadString(s, VF_String::EncPlatform), 0);  // a zero count leaves the text
    EXPECT_EQ(U8(s), "ab");
    EXPECT_EQ(f.ReadString(s, VF_String::EncPlatform), 0);
    // The file does not record the encoding, so the reads must name the same encodings in the same
    // order as the writes.
    EXPECT_EQ(f.ReadString(s, VF_String::EncUTF16), 0);
    EXPECT_EQ(U8(s), "A");
    EXPECT_EQ(f.ReadString(s, VF_String::EncUTF32BE), 0);
    EXPECT_EQ(U8(s), "A");
    EXPECT_EQ(f.ReadString(s, VF_String::EncPlatform), 6);  // nothing left
    // A VF_File that was not opened answers 1 in both directions.
    VF_File none;
    EXPECT_EQ(none.ReadString(s, VF_String::EncPlatform), 1);
    EXPECT_EQ(none.WriteString(s, VF_String::EncPlatform), 1);
}

TEST_F(VF_FileTest, ReadStringRefusesACountBeyondTheFile)
{
    const std::string path = home_ + "/bad.bin";
    // 0xFFFFFFFF would wrap to a zero-byte buffer plus 4 GB of reading.
    for (const std::string& bytes : {std::string("\xFF\xFF\xFF\xFF" "abc", 7), std::string("\0\0\0\4abc", 7)}) {
        Put(path, bytes);
        VF_File f;
        ASSERT_EQ(f.Open(Loc(path), 0), 0);
        VF_String s = S("keep");
        EXPECT_EQ(f.ReadString(s, VF_String::EncPlatform), 6);
        EXPECT_EQ(U8(s), "keep");
    }
}

TEST_F(VF_FileTest, HostErrorsMapToFileCodes)
{
    const std::string path = home_ + "/e.bin";
    Put(path, "x");
    // Host errors without a code of their own, such as a bad name or a general failure, end up as
    // 6.
    const struct {
        GSErrCode host;
        int code;
    } table[] = {{IO::ErrAccessDenied, 2}, {IO::ErrNotFound, 3}, {IO::ErrAlreadyOpen, 4},
                 {IO::ErrInputOutput, 5}, {IO::ErrBadName, 6}, {APIERR_GENERAL, 6}};
    for (const auto& t : table) {
        SimHost::InjectFileFailure(SimHost::FileOp::Open, path, t.host);
        VF_File f;
        EXPECT_EQ(f.Open(Loc(path), 0), t.code);
    }
    VF_File f;
    EXPECT_EQ(f.Open(Loc(home_ + "/missing"), 0), 3);
    // 5 is not an accepted open mode and gives 6, although the file exists.
    EXPECT_EQ(f.Open(Loc(path), 5), 6);
    VF_File writer, reader;
    ASSERT_EQ(writer.Open(Loc(path), 2), 0);
    EXPECT_EQ(reader.Open(Loc(path), 0), 4);
}

TEST_F(VF_FileTest, WholeFilesAndByteBlocks)
{
    const std::string path = home_ + "/b.bin";
    Put(path, "0123456789");
    EXPECT_EQ(VF_File::WriteBin(Loc(path), "abcd", 4, false, false), 0);
    EXPECT_EQ(Contents(path), "abcd456789");  // the tail stays without truncation
    EXPECT_EQ(VF_File::WriteBin(Loc(path), "xy", 2, true, false), 0);
    EXPECT_EQ(Contents(path), "xy");
    // WriteBin writes into existing files: for a missing one it fails with 6 and creates nothing,
    // even when truncation is asked for.
    EXPECT_EQ(VF_File::WriteBin(Loc(home_ + "/new.bin"), "z", 1, true, false), 6);
    EXPECT_FALSE(std::filesystem::exists(home_ + "/new.bin"));

    char buf[16] = {};
    unsigned long count = 0;
    bool exists = true;
    // A missing file is no error when the caller passes exists: the result is 0 and the flag turns
    // false.
    EXPECT_EQ(VF_File::ReadBin(Loc(home_ + "/none"), buf, &count, &exists, 0), 0);
    EXPECT_FALSE(exists);
    Put(path, "0123456789");
    // count goes in as the number of bytes wanted and comes back as the number read. Three bytes
    // from offset 4 of "0123456789" are "456".
    count = 3;
    EXPECT_EQ(VF_File::ReadBin(Loc(path), buf, &count, &exists, 4), 0);
    EXPECT_TRUE(exists);
    EXPECT_EQ(std::string(buf, count), "456");
    // A count of 0 asks for the whole file, so the buffer must be large enough for it; here 10
    // bytes go into 16.
    count = 0;
    EXPECT_EQ(VF_File::ReadBin(Loc(path), buf, &count, nullptr, 0), 0);
    EXPECT_EQ(count, 10u);
    SimHost::InjectFileFailure(SimHost::FileOp::Read, path, IO::ErrInputOutput);
    count = 4;
    EXPECT_EQ(VF_File::ReadBin(Loc(path), buf, &count, nullptr, 0), 5);
    EXPECT_EQ(count, 4u);  // unchanged on failure

    VF_File f;
    ASSERT_EQ(f.Open(Loc(path), 0), 0);
    VF_String text;
    EXPECT_EQ(f.ReadFullText(text, false, VF_String::EncPlatform), 0);
    EXPECT_EQ(U8(text), "0123456789");
    EXPECT_TRUE(VF_File::Delete(Loc(path)));
    EXPECT_FALSE(VF_File::Delete(Loc(path)));
}

}  // namespace
