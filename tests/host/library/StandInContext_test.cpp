// What a stand-in reads of its part: parameters by name as numbers, texts and
// arrays of either, with the fallbacks for what is missing or of the wrong kind.
#include <gtest/gtest.h>

#include "host/library/ParamRecords.hpp"
#include "host/library/StandIn.hpp"
#include "tests/host/library/LibraryFixture.hpp"

TEST(StandInContext, ParametersByNameAsNumbersTextsAndArrays)
{
    std::vector<HostLibrary::ParamDef> defs;
    std::string error;
    ASSERT_TRUE(HostLibrary::ParseParamSection("ZZYZX length 0 - 2.5 \"\"\n"
                                               "role text 0 - \"cut\" \"\"\n"
                                               "pts real 0 2x2 1 2 3 4 \"\"\n"
                                               "names text 0 1x3 \"a\" \"\" \"terrain\" \"\"\n",
                                               defs, error))
        << error;
    API_AddParType** params = nullptr;
    ASSERT_EQ(HostLibrary::ParamsToHandle(defs, &params), NoError);
    const HostStandIn::Context c(params, 1, 2, 2.5, 7);
    EXPECT_EQ(c.ZZYZX(), 2.5);
    EXPECT_EQ(c.LibIndex(), 7);
    EXPECT_EQ(c.Number("ZZYZX"), 2.5);
    EXPECT_EQ(c.Text("role"), LibFixture::U("cut"));
    EXPECT_EQ(c.Numbers("pts"), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(c.Dim1("pts"), 2);
    EXPECT_EQ(c.Dim2("pts"), 2);
    const std::vector<GS::UniString> names = c.Texts("names");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], LibFixture::U("a"));
    EXPECT_TRUE(names[1].IsEmpty());
    EXPECT_EQ(names[2], LibFixture::U("terrain"));
    // A scalar is an array of one; the wrong kind or a missing name gives nothing.
    EXPECT_EQ(c.Texts("role").size(), 1u);
    EXPECT_TRUE(c.Texts("pts").empty());
    EXPECT_TRUE(c.Numbers("names").empty());
    EXPECT_TRUE(c.Texts("nothing").empty());
    EXPECT_EQ(c.Number("role", -1), -1);
    EXPECT_EQ(c.Number("pts", -1), -1);
    EXPECT_TRUE(c.Text("names").IsEmpty());
    HostParams::Dispose(&params);
}
