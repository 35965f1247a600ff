// Element records through the project file the host writes and reads:
// every kind's current record comes back byte for byte with its version and
// sign, the parts' links still name elements of the reopened project, and
// an old-form record stays old until it is rewritten, then stays current.
#include <filesystem>

#include "addon/1_vocabulary/UserData.hpp"
#include "host/gsroot/Guid.hpp"
#include "tests/addon/StoreFixture.hpp"

namespace fs = std::filesystem;

namespace {

VF_String Text(const char* utf8) { return VF_String(utf8, VF_String::EncUTF8); }

std::string GuidString(const API_Guid& g)
{
    // A GUID's text has 36 characters; the last byte holds the closing zero.
    char text[37] = {};
    APIGuid2GSGuid(g).ConvertToString(text);
    return text;
}

// A record's content copied by value, because the host's own record does not outlast the closing
// of the project.
struct Kept {
    API_Guid guid;
    std::vector<char> bytes;
    std::int16_t version;
    std::int16_t sign;
};

class UserDataProjectTest : public StoreFixture {
protected:
    API_Guid Line() { return host.AddLine({0, 0}, {1, 1}); }

    Kept Keep(const API_Guid& guid)
    {
        // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void; a
        // missing record is reported here and then kept as an empty one.
        const HostModel::UserDataRec* rec = Stored(guid);
        EXPECT_NE(rec, nullptr);
        return rec != nullptr ? Kept{guid, rec->Bytes(), rec->Version(), rec->PlatformSign()} : Kept{guid, {}, 0, 0};
    }
    // After this call everything is read from the file, not from memory. GUIDs still find their
    // elements, but record pointers and elements fetched earlier must be fetched again. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void SaveCloseOpen()
    {
        const std::string path = (fs::path(host.Home()) / "records.project").string();
        std::string error;
        ASSERT_TRUE(host.UserSaveProjectAs(path, error)) << error;
        host.UserCloseProject();
        ASSERT_TRUE(host.UserOpenProject(path, error)) << error;
    }
    void ExpectKept(const std::vector<Kept>& kept)
    {
        for (const Kept& k : kept) {
            const HostModel::UserDataRec* rec = Stored(k.guid);
            ASSERT_NE(rec, nullptr) << GuidString(k.guid);
            EXPECT_EQ(rec->Bytes(), k.bytes) << GuidString(k.guid);
            EXPECT_EQ(rec->Version(), k.version);
            EXPECT_EQ(rec->PlatformSign(), k.sign);
        }
    }
};

TEST_F(UserDataProjectTest, EveryKindsRecordSurvivesSavingAndReopening)
{
    std::vector<Kept> kept;
    API_Guid cut{}, fill{}, result{}, terrain{};
    // An ASSERT that fails inside the step ends only the lambda; the test itself goes on to the
    // saving.
    InStep([&] {
        for (std::int32_t k = kFirstEntity; k <= kLastEntity; ++k) {
            API_Element e = Element(Line());
            UserData w;
            w.name = Text("Caf\xC3\xA9");  // stored in the platform encoding
            w.level = 6543217.5;
            w.attachTerrainID = Text("GUID_567");
            w.objectID = Text("OBJ-1");
            ASSERT_TRUE(w.LinkEntity(static_cast<Entities>(k), e.header)) << k;
            kept.push_back(Keep(e.header.guid));
        }
        API_Element c = Element(Line()), f = Element(Line()), r = Element(Line());
        // Any element will do as the terrain here: the parts store only its GUID, and it gets no
        // record of its own, so it is not among those kept.
        API_Element t = Element(host.AddHotspot(5, 5));
        UserData w;
        ASSERT_TRUE(w.LinkEntities(EntRoad, c, f, r, t, Text("ROAD-7"), false));
        cut = c.header.guid;
        fill = f.header.guid;
        result = r.header.guid;
        terrain = t.header.guid;
        for (const API_Guid& g : {cut, fill, result})
            kept.push_back(Keep(g));
    });
    SaveCloseOpen();
    ExpectKept(kept);
    // The links are texts of the parts' identifiers, which the project keeps.
    const std::vector<char> bytes = Stored(result)->Bytes();
    // The links start 50 bytes apart and a GUID takes 36, so a zero follows each text and ends the
    // string within its field.
    EXPECT_EQ(std::string(&bytes[203]), GuidString(result));
    EXPECT_EQ(std::string(&bytes[253]), GuidString(fill));
    EXPECT_EQ(std::string(&bytes[303]), GuidString(cut));
    EXPECT_EQ(std::string(&bytes[353]), GuidString(terrain));
    for (const API_Guid& g : {cut, fill, result, terrain})
        EXPECT_NE(host.Project().Find(g), nullptr);
}

TEST_F(UserDataProjectTest, AnOldRecordIsReadFromTheProjectAndRewrittenAsCurrent)
{
    API_Guid point{}, mesh{};
    InStep([&] {
        API_Element p = Element(host.AddHotspot(0, 0));
        UserData w;
        w.level = 12.5;
        w.name = Text("P7");
        ASSERT_TRUE(w.LinkEntityOld(EntPoint, p));
        point = p.header.guid;
        API_Element t = Element(Line());
        // Written directly in the old form, 54 bytes at version 1. The 25 characters from byte 28
        // fill the field up to byte 52 and leave byte 53 as the closing zero.
        host.SetUserData(t.header.guid, Golden(54, {{0, "5"}, {28, "0A1B2C3D-0000-4000-8000-0"}}), 1);
        mesh = t.header.guid;
    });
    SaveCloseOpen();
    const HostModel::UserDataRec* rec = Stored(point);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Version(), 1);
    EXPECT_EQ(rec->PlatformSign(), 0x6D6D);
    // The old form holds the level at byte 2 and the name at 28; in the current form both start
    // one byte earlier, at 1 and 27.
    EXPECT_EQ(rec->Bytes(), Golden(54, {{0, "1"}, {2, "12.5"}, {28, "P7"}}));

    InStep([&] {
        API_Element p = Element(point);
        UserData r;
        // Reading must come first: it fills r with the old record's values, and LinkEntityNew then
        // writes the current record from r.
        ASSERT_TRUE(r.IsEntityOld(EntPoint, p));
        EXPECT_EQ(r.level, 12.5);
        ASSERT_TRUE(r.LinkEntityNew(EntPoint, p));
        API_Element t = Element(mesh);
        ASSERT_TRUE(r.IsEntityOld(EntTerrain, t));
        ASSERT_TRUE(r.LinkEntityNew(EntTerrain, t));
    });
    SaveCloseOpen();
    // The pointer taken before belongs to the project that was closed, so the record is looked up
    // again.
    rec = Stored(point);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Version(), 2);
    EXPECT_EQ(rec->Bytes(), Golden(750, {{0, "1"}, {1, "12.5"}, {27, "P7"}}));
    // The identifier moves from byte 28 to 53, still cut to its 25 characters. The old record gave
    // none of the three numbers from 653 on, and they come out as "0".
    EXPECT_EQ(StoredBytes(mesh),
              Golden(750, {{0, "5"}, {53, "0A1B2C3D-0000-4000-8000-0"}, {653, "0"}, {673, "0"}, {693, "0"}}));
    UserData r;
    API_Element p = Element(point);
    EXPECT_TRUE(r.IsEntityNew(EntPoint, p));
}

}  // namespace
