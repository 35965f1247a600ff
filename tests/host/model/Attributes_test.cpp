#include "host/model/Attributes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using HostModel::AttrRec;
using HostModel::Attributes;

AttrRec Layer(const char16_t* name)
{
    AttrRec r;
    r.name = name;
    return r;
}

// A lookup keeps the last table it found at hand: whatever replaces the
// tables afterwards (a copy assigned over them as undo does, a move, a
// reset, a table of another type asked for in between) is answered from the
// tables the attributes hold then, never from those they held before.
TEST(AttributesTest, LookupsAnswerFromTheTablesHeldNow)
{
    Attributes a;
    a.Reset();
    Attributes b = a;
    b.Add(API_AttrType_Layer, Layer(u"Second"));

    ASSERT_NE(a.Get(API_AttrType_Layer, 1), nullptr);
    EXPECT_EQ(a.Get(API_AttrType_Layer, 2), nullptr);
    EXPECT_EQ(a.Get(API_AttrType_Layer, 0), nullptr);

    a = b;
    const AttrRec* second = a.Get(API_AttrType_Layer, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name, u"Second");
    EXPECT_EQ(second, &a.tables[API_AttrType_Layer][1]);  // its own copy, not b's

    ASSERT_NE(a.Get(API_AttrType_Pen, 3), nullptr);
    EXPECT_EQ(a.Get(API_AttrType_Pen, 3), &a.tables[API_AttrType_Pen][2]);
    EXPECT_EQ(a.Get(API_AttrType_Layer, 2), second);

    a.Add(API_AttrType_Layer, Layer(u"Third"));  // the table grows where it is
    ASSERT_NE(a.Get(API_AttrType_Layer, 3), nullptr);
    EXPECT_EQ(a.Get(API_AttrType_Layer, 3)->name, u"Third");

    Attributes c = std::move(a);
    ASSERT_NE(c.Get(API_AttrType_Layer, 3), nullptr);
    EXPECT_EQ(c.Get(API_AttrType_Layer, 3), &c.tables[API_AttrType_Layer][2]);
    EXPECT_EQ(a.Get(API_AttrType_Layer, 3), nullptr);  // moved from: nothing kept at hand

    c.Reset();
    EXPECT_EQ(c.Get(API_AttrType_Layer, 3), nullptr);
    EXPECT_EQ(c.Get(API_AttrType_Layer, 2), nullptr);
    ASSERT_NE(c.Get(API_AttrType_Layer, 1), nullptr);
}

}  // namespace
