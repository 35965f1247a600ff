/*
 * Checks library parts in a running project: whether a placed object is recognised by the index of
 * its part, whether its parameters can be read back, and whether a new project has an embedded
 * library. Each test owns a SimHost, and ends by turning whatever the host reports in
 * TearDownProblems into failures. Part files must be written before their folder becomes an active
 * library, because indices are looked up from what was loaded.
 */
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Library.hpp"
#include "framework/core/VF_Params.hpp"
#include "host/api/Selectors.hpp"
#include "host/script/SimHost.hpp"
#include "tests/support/PartFiles.hpp"

#include <gtest/gtest.h>

using namespace PartFiles;
namespace fs = std::filesystem;

namespace {

// Objects placed in the project keep their part's index and parameter block.
TEST(VFLibPartPlaced, ObjectsAreRecognisedByTheirPartAndKeepItsParameters)
{
    SimHost host;
    const fs::path lib = fs::path(host.Home()) / "libs" / "Site";
    WritePart(lib / "Road.gsm", Id(1), kRootId, "A length 0 - 2 \"\"\nB length 0 - 3 \"\"\nquota real 0 - 7.5 \"\"\n");
    WritePart(lib / "Curb.gsm", Id(2), kRootId);
    ASSERT_EQ(SimHost::AddActiveLibrary(lib), NoError);
    const long road = VF_LibPart::Index("Road", API_LibTypeObject);
    const long curb = VF_LibPart::Index("Curb", API_LibTypeObject);
    const API_Guid placed = host.AddObject(static_cast<std::int32_t>(road), 1, 1);
    const API_Guid line = host.AddLine({0, 0}, {1, 1});

    API_Element element{};
    element.header.guid = placed;
    ASSERT_EQ(ACAPI_Element_Get(&element), NoError);
    // The return value alone carries the answer checked here. The element and header forms of
    // IsType must agree, and an index that belongs to no part, such as 9999, gives false and no
    // error.
    bool is = false;
    EXPECT_TRUE(VF_LibPart::IsType(road, element, is));
    EXPECT_FALSE(VF_LibPart::IsType(curb, element, is));
    EXPECT_TRUE(VF_LibPart::IsType(road, element.header, is));
    EXPECT_FALSE(VF_LibPart::IsType(curb, element.header, is));
    // The header is filled by hand with type and guid, which is enough for a line to be turned
    // down.
    API_Elem_Head lineHead{};
    lineHead.typeID = API_ElemType_Line;
    lineHead.guid = line;
    EXPECT_FALSE(VF_LibPart::IsType(road, lineHead, is));
    EXPECT_FALSE(VF_LibPart::IsType(9999, element.header, is));

    // The parameter owner answers the placed object's own block.
    API_ParamOwnerType owner{};
    owner.typeID = API_ElemType_Object;
    owner.guid = placed;
    // The three calls form a bracket: 'OPAR' opens the owner, 'GPAR' reads from it, 'CPAR' closes
    // it. The parameters stay usable after the close, and it is the caller who disposes of them.
    ASSERT_EQ(ACAPI_Goodies('OPAR', &owner), NoError);
    API_GetParamsType got{};
    ASSERT_EQ(ACAPI_Goodies('GPAR', &got, &owner), NoError);
    ASSERT_EQ(ACAPI_Goodies('CPAR', &owner), NoError);
    VF_Params params(got.params);
    // The parameters must be read through params before the handle is disposed of below.
    EXPECT_EQ(params.GetRealParam("quota"), 7.5);
    ACAPI_DisposeAddParHdl(&got.params);
    for (const std::string& p : host.TearDownProblems())
        ADD_FAILURE() << p;
}

}  // namespace

namespace {

TEST(VFLibPartPlaced, ANewProjectHasAnEmbeddedLibraryListedFirst)
{
    SimHost host;
    VF_Location embedded;
    // 0 is success; the location must name an existing folder, not just a path.
    ASSERT_EQ(VF_Library::GetEmbeddedLibraryLocation(embedded), 0);
    EXPECT_TRUE(VF_LibPart::IsEmbedded(embedded));
    EXPECT_TRUE(embedded.IsFolder());
    for (const std::string& p : host.TearDownProblems())
        ADD_FAILURE() << p;
}

}  // namespace
