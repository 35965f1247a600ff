// The record every element of the add-on carries in its host user data: its
// kind (one code character) and its links to the terrain and to the sibling
// parts of its object. Projects keep the record, so its byte layout is a file
// format: the current form is exactly 750 bytes (data version 2), the old form
// 54 bytes (data version 1), both with the platform sign 0x6D6D. Every text
// field is a zero-terminated byte text in the platform encoding, cut to fit
// its field without splitting a character; numbers are stored as text.
#pragma once

#include "addon/1_vocabulary/Entities.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiElements.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

class UserData {
public:
    static constexpr std::int16_t kVersion = 2;
    static constexpr std::int16_t kOldVersion = 1;
    static constexpr std::int16_t kPlatformSign = 0x6D6D;
    static constexpr std::size_t kSize = 750;
    static constexpr std::size_t kOldSize = 54;

    UserData();
    ~UserData();
    UserData(const UserData&) = default;
    UserData& operator=(const UserData&) = default;

    void Reset();

    // --- writers: true when the host accepted the record ---
    bool LinkEntity(Entities kind, API_Elem_Head& head);
    // The record of a three-part band object (road, railway; sidewalk and
    // plateau without the identifier) on its cut, fill and result parts.
    // Storing a record replaces the old one, so the element is never left
    // untagged in between: the delete-first flag is kept for callers only.
    bool LinkEntities(Entities kind, API_Element& cut, API_Element& fill, API_Element& result, API_Element& terrain,
                      VF_String const& id, bool deleteFirst);
    bool LinkEntities(Entities kind, API_Element& cut, API_Element& fill, API_Element& result, API_Element& terrain,
                      bool deleteFirst);
    bool LinkCurbEntities(Entities kind, API_Element& curb, API_Element& terrain, VF_String const& id,
                          bool deleteFirst);
    bool LinkDitchEntities(Entities kind, API_Element& cut, API_Element& result, API_Element& terrain,
                           VF_String const& id, bool deleteFirst);
    // Rewrites a record read from the element in the current form.
    bool LinkEntityNew(Entities kind, API_Element& element);
    // Writes the old 54-byte form.
    bool LinkEntityOld(Entities kind, API_Element& element);
    // Marks the record unlinked (code '0'); no kind recognises it afterwards.
    bool UnlinkEntity(API_Elem_Head& head);
    // Rewrites the record with null links to the parts and the terrain.
    bool DetachEntity(Entities kind, API_Element& element);

    // --- readers ---
    bool IsEntity(Entities kind, API_UserData const& record);
    bool IsEntity(Entities kind, API_Elem_Head const& head, bool planFrom3D);
    // The same, telling an element without a record of the kind from one
    // whose record the host would not give (or whose window it would not
    // tell): a command must not take the latter for "not of the kind".
    enum class EntityRead { Yes, No, Unread };
    EntityRead ReadEntity(Entities kind, API_Elem_Head const& head, bool planFrom3D);
    // Reads the kind's fields without testing the code character: true when
    // the element has user data at all.
    bool FromEntity(Entities kind, API_Elem_Head const& head, bool planFrom3D);
    bool IsEntityNew(Entities kind, API_Element const& element);
    bool IsEntityOld(Entities kind, API_Element const& element);

    // --- identifier texts ---
    VF_String GetTerrainIDID() const;
    VF_String GetTerrainIDTime() const;
    VF_String GetTerrainIDNoSep() const;
    VF_String GetContourLineIDTime() const;
    VF_String GetPaintIDTime() const;

    // --- the byte layouts, apart from the host (tests and the fuzz target use them) ---
    // Whether a record read from the host is of the kind, without reading its
    // fields: what the queries need when they only look for their elements.
    static bool IsKind(Entities kind, API_UserData const& record);
    // A survey point's level alone, read straight from its record: true for
    // exactly the records IsEntity(EntPoint, record) accepts, with the same
    // level, without reading the point's texts.
    static bool ReadPointLevel(API_UserData const& record, double& level);
    // The code character of a kind; 0 for a kind without a record.
    static char CodeChar(Entities kind);
    // Fills a zeroed 750-byte record for the kind from the members.
    void WriteRecord(Entities kind, char* record) const;
    // Fills a zeroed 750-byte survey-point record from texts already in the
    // platform encoding (a file's bytes): the bytes WriteRecord(EntPoint)
    // stores for those texts read into the members. Plain ASCII texts are
    // written as they are, without a string made for them.
    static void WritePointRecord(char* record, double level, std::string_view name, bool composeName,
                                 std::int64_t number, std::string_view comment);
    // Zeroes the bytes WriteRecord(EntPoint) and WritePointRecord write (the
    // code and the point's fields): a record that held a survey point's is
    // then as zeroed for the next one, the rest of it never written.
    static void ClearPointRecord(char* record);
    // Fills a zeroed 54-byte old record for the kind; clears the members the
    // old form cannot carry.
    void WriteOldRecord(Entities kind, char* record);
    // Tests the code character and reads the kind's fields of a current-form
    // record of any length: nothing past `size` is read.
    bool ReadRecord(Entities kind, char const* bytes, std::size_t size);
    // Reads the kind's fields without testing the code character.
    void ReadFromRecord(Entities kind, char const* bytes, std::size_t size);
    // Tests and reads an old-form record of any length.
    bool ReadOldRecord(Entities kind, char const* bytes, std::size_t size);
    // The shortest decimal text that reads back as the same value and fits a
    // field of `fieldSize` bytes with its terminator.
    static void FormatNumber(double value, char* out, std::size_t fieldSize);

    VF_String name;
    std::int64_t number;
    double level;
    bool composeName;
    VF_String comment;
    VF_String terrainID;
    API_Guid terrainGuid;
    std::uint64_t terrainStamp;
    VF_String contourLineID;
    VF_String paintID;
    VF_String resultID;
    VF_String fillID;
    VF_String cutID;
    VF_String attachTerrainID;
    VF_String objectID;
    VF_String railwayID;
    VF_String curbID;
    VF_String ditchID;
    double offsetX;
    double offsetY;
    double terrainLevel;

private:
    bool Store(API_Elem_Head const& head, char const* bytes, std::size_t size, std::int16_t version);
    void ReadFields(Entities kind, char const* bytes, std::size_t size, bool splitName);
};

// The GUID text the record stores (36 characters, empty for a failed conversion).
VF_String GuidText(API_Guid const& guid);
