/*
 * Checks the mapping between element types and neighbour kinds in both directions.
 * VF_Neig::FromHeader fills a neighbour from an element header and reports whether the type has a
 * kind, and quendra::Neig_To_ElemID must lead from that kind back to the type.
 */
#include "framework/core/VF_Neig.hpp"
#include "framework/core/quendra.hpp"
#include "tests/framework/core/ProjectFixture.hpp"

#include <cstring>

namespace {

// The host answers the reverse table, so the test runs over a host.
class VFNeigTest : public ProjectFixture {};

TEST_F(VFNeigTest, NeigTableMatchesTheHostsReverseTable)
{
    struct Case {
        std::int32_t type, kind, index;
    };
    // Kind 0 marks types without a neighbour kind, such as 27, for which FromHeader must return
    // false.
    const Case cases[] = {{1, 1, 1},     {2, 5, 0},    {4, 10, 0},  {5, 12, 0},   {6, 13, 1},  {24, 50, 1},
                          {29, 55, 1},   {30, 77, 1},  {33, 88, 1}, {35, 84, 1},  {37, 97, 1}, {44, 117, 0},
                          {45, 122, 1},  {27, 0, 0},   {28, 0, 0},  {36, 0, 0},   {46, 0, 0},  {0, 0, 0}};
    for (const Case& c : cases) {
        API_Elem_Head head;
        std::memset(&head, 0, sizeof head);
        head.typeID = static_cast<API_ElemTypeID>(c.type);
        head.guid.time_low = 77;
        API_Neig neig;
        // Filled with junk so that a field FromHeader leaves unwritten shows up, including when it
        // returns false.
        std::memset(&neig, 0xAB, sizeof neig);
        EXPECT_EQ(VF_Neig::FromHeader(neig, head), c.kind != 0) << "type " << c.type;
        EXPECT_EQ(neig.neigID, c.kind) << "type " << c.type;
        EXPECT_EQ(neig.inIndex, c.index) << "type " << c.type;
        EXPECT_EQ(neig.guid.time_low, 77u);
        EXPECT_EQ(neig.holeSel, 0);
    }
    // Every neighbour kind leads back to its type through the host.
    for (std::int32_t type = 1; type <= 45; ++type) {
        API_Elem_Head head;
        std::memset(&head, 0, sizeof head);
        head.typeID = static_cast<API_ElemTypeID>(type);
        API_Neig neig;
        // The neighbour is uninitialised here, so it is read only after success.
        if (VF_Neig::FromHeader(neig, head)) {
            EXPECT_EQ(quendra::Neig_To_ElemID(neig.neigID), type);
        }
    }
    EXPECT_EQ(quendra::Neig_To_ElemID(static_cast<API_NeigID>(9999)), API_ElemType_None);
}

}  // namespace
