/*
 * Checks the marker files that tell whether a program is loaded, and the search for the suite. The
 * file names are built from the host version, and the files live in the settings folder provided
 * by the fixture. Marker contents use the same swapped record form as the settings files. The
 * suite test moves from nothing present, to a marker, to an answering command.
 */
#include "FilesFixture.hpp"
#include "host/script/SimHost.hpp"

#include "framework/core/VF_Comm.hpp"

namespace {

class CommTest : public FilesFixture {};

TEST_F(CommTest, MarkerNamesFollowTheHostVersion)
{
    VF_Location loc;
    ASSERT_TRUE(VF_Comm::AddOnFileLocation(25, loc));
    EXPECT_EQ(U8(loc), Settings("LantovaPlus_30_25.sui"));
    ASSERT_TRUE(VF_Comm::SuiteFileLocation(25, loc));
    EXPECT_EQ(U8(loc), Settings("KorvaSuite_AC25.sui"));
}

TEST_F(CommTest, MarkerWriteReadDelete)
{
    const std::string marker = Settings("LantovaPlus_30_25.sui");
    // The old content is longer than the new record, so a write that failed to truncate would
    // leave a tail and break the exact comparison.
    Put(marker, "an older, longer marker file of many bytes");
    ASSERT_TRUE(VF_Comm::AddOnFileWrite(true));
    EXPECT_EQ(Contents(marker), Swapped("$KorvaSuite Loaded: TRUE\n"));
    EXPECT_TRUE(VF_Comm::AddOnFileRead());
    ASSERT_TRUE(VF_Comm::AddOnFileWrite(false));
    EXPECT_FALSE(VF_Comm::AddOnFileRead());
    Put(marker, Swapped("$Anything: TRUE\n"));
    EXPECT_TRUE(VF_Comm::AddOnFileRead());  // the key does not matter
    Put(marker, Swapped("$a: TRUE\n$b: TRUE\n"));
    EXPECT_FALSE(VF_Comm::AddOnFileRead());  // exactly one record
    Put(marker, Swapped("garbage"));
    EXPECT_FALSE(VF_Comm::AddOnFileRead());
    VF_Comm::AddOnFileDelete();
    EXPECT_FALSE(std::filesystem::exists(marker));

    // For host version 25 the cleanup removes names ending in "_25.sui"; B_24 belongs to another
    // version and stays.
    Put(Settings("A_25.sui"), "");
    Put(Settings("B_24.sui"), "");
    Put(Settings("C_25.SUI"), "");
    Put(Settings("keep.cfg"), "");
    VF_Comm::AddOnsFileDelete();
    EXPECT_FALSE(std::filesystem::exists(Settings("A_25.sui")));
    EXPECT_TRUE(std::filesystem::exists(Settings("B_24.sui")));
    EXPECT_TRUE(std::filesystem::exists(Settings("C_25.SUI")));  // the ending is case-sensitive
    EXPECT_TRUE(std::filesystem::exists(Settings("keep.cfg")));
}

TEST_F(CommTest, SuiteIsFoundByCommandOrByItsMarker)
{
    // Starts as true so that the call itself has to set it to false.
    bool answered = true;
    EXPECT_FALSE(VF_Comm::SuiteIsLoaded(answered));
    EXPECT_FALSE(answered);
    // An empty file is enough, because its presence counts and not its content.
    Put(Settings("KorvaSuite_AC25.sui"), "");
    EXPECT_TRUE(VF_Comm::SuiteIsLoaded(answered));
    EXPECT_FALSE(answered);
    // With the marker gone, the command alone can give true; resetting the hooks limits the record
    // to the next call.
    std::filesystem::remove(Settings("KorvaSuite_AC25.sui"));
    SimHost::SetCompanionPresent(true);
    SimHost::ResetFileHooks();
    EXPECT_TRUE(VF_Comm::SuiteIsLoaded(answered));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(SimHost::FileOpenCloseRecord().empty());  // no file examined

    EXPECT_EQ(VF_Comm::GetMDID(-1).developerID, 0x20202020u);
    EXPECT_EQ(VF_Comm::GetMDID(23).localID, 0x20202020u);
    EXPECT_NE(VF_Comm::GetMDID(-3).localID, VF_Comm::GetMDID(22).localID);
}

}  // namespace
