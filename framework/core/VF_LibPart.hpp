// The framework's access to the host's library parts: lookups by name, file
// location, own unique ID or library index; ancestry; parameters and sections;
// creating parts. Static operations only; nothing is kept between calls.
//
// Every record these operations fill holds a host IO::Location the holder owns:
// an operation that does not hand the record back releases it before returning.
#pragma once

#include <functional>

#include "framework/core/VF_LibPartSection.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiElements.hpp"
#include "host/api/ApiLibPart.hpp"

// The framework's general failure code beside the host's own error codes.
constexpr int kVF_GeneralFailure = -7003;
// The root object's unique ID: the ancestry walk stops there.
constexpr const char* kVF_RootObjectUnID = "{F938E33A-329D-4A36-BE3E-85E126820996}-{00000000-0000-0000-0000-000000000000}";

class VF_LibPart {
public:
    // --- lookups ---
    // The host's search result for (name, type): 0 with the record filled (the
    // caller owns its location), a host error, or -7003 for a part whose
    // definition is missing (its location already released). The name is used unchanged.
    static int Search(VF_String const& name, API_LibTypeID type, API_LibPart& part);
    // The name without its extension (the text from its last ".").
    static bool LibPart(VF_String const& name, API_LibTypeID type, API_LibPart& part);
    static bool LibPart(char const* name, API_LibTypeID type, API_LibPart& part);
    // By own unique ID (same main ID, any revision).
    static bool LibPart(char const* unID, API_LibPart& part);
    static bool LibPart(long const& index, API_LibPart& part);
    // By the last name of a location without its extension.
    static bool LibPart(VF_Location const& location, API_LibTypeID type, API_LibPart& part);

    static long Index(VF_String const& name, API_LibTypeID type);
    static long Index(char const* name, API_LibTypeID type);
    static bool Exist(long const& index);
    static bool Exist(VF_Location const& location, API_LibTypeID type);
    static bool OwnUnID(VF_String const& name, API_LibTypeID type, VF_String& unID);
    static VF_String OwnUnID(long index);
    static bool DocuName(long index, VF_String& name);
    static VF_String DocuName(long index);
    static bool Location(long index, VF_Location& location);
    static bool Location(VF_Location const& file, API_LibTypeID type, VF_Location& location);
    // True when the location's last name is "rfs" (the project's embedded library).
    static bool IsEmbedded(VF_Location& location);
    static bool IsType(long const& index, API_Element& element, bool& is);
    static bool IsType(long const& index, API_Elem_Head& head, bool& is);
    // Whether the part `name` descends from unID (its parent, or with parentOnly
    // false any ancestor). False only when a lookup fails.
    static bool IsSuccessor(char* unID, VF_String const& name, bool& is, bool parentOnly);

    // The index among the active libraries, then after loading the framework's
    // folder beside the add-on, then after asking the user for a folder; -1 when none.
    static long IndexFullLib(VF_String const& name, API_LibTypeID type);
    static long IndexFullLibNoCheckLibs(VF_String const& name, API_LibTypeID type);

    // --- parameters and sections ---
    static bool Params(long const& index, API_AddParType*** params, double* a, double* b, long* count);
    static bool Sections(long index, VF_List<VF_LibPartSection>& sections, VF_String* password);
    // The same, with the text beside the bytes only of the section types
    // `withText` accepts: a part copied needs the bytes alone, and the text
    // of a large body would be a second, wider copy of it.
    static bool Sections(long index, VF_List<VF_LibPartSection>& sections, VF_String* password,
                         const std::function<bool(unsigned int)>& withText);
    static bool Section(long index, unsigned int type, VF_LibPartSection& section, int* error, VF_String* password);
    static void SectionRemove(VF_List<VF_LibPartSection>& sections, unsigned int type);
    static void SectionData(VF_LibPartSection& section, VF_List<VF_String>& lines, bool withLineFeeds);
    static bool SectionAdd(VF_LibPartSection& section);
    static bool SectionUpd(long index, VF_LibPartSection& section, API_LibPartDetails* details, VF_String* password);
    static bool SectionUpd_Text(long index, unsigned int type, VF_List<VF_String>& lines, API_LibPartDetails* details,
                                short subIdent, VF_String* password);

    // --- creation ---
    // False (the record unchanged) for a name that does not fit the record.
    static bool SetDocuName(API_LibPart& part, VF_String const& name);
    static bool SetSections(API_LibPart& part, VF_List<VF_LibPartSection>& sections, API_AddParType** params,
                            double* a, double* b, bool defaultDetails, API_LibPartDetails* details,
                            VF_String* password);
    // Creates the part the record describes. A part file that exists already is
    // replaced without asking only in the add-on's own folders (beside the add-on,
    // the project's embedded library); elsewhere the user is asked first. On
    // failure nothing is written and the record's location is released (it must
    // then have been made with new); on success it stays with the caller.
    static bool Create(API_LibPart& part, VF_List<VF_LibPartSection>& sections, API_AddParType** params, double* a,
                       double* b, bool defaultDetails, API_LibPartDetails* details, long* index,
                       VF_String* password);
    static bool Create(long const& parentIndex, VF_Location const& location, VF_List<VF_LibPartSection>& sections,
                       bool placeable, bool templateFlag, VF_String const& docuName, VF_String const& parentUnID,
                       bool setParent, API_AddParType** params, double* a, double* b, bool defaultDetails,
                       API_LibPartDetails* details, long* index, VF_String* password);
    static bool SetPlaceable(VF_String const& name, bool placeable, VF_String* password);
    // (name, placeable, sections, password): re-creates the named object part
    // from the given sections with the placeable flag set or cleared, as
    // SetPlaceable does from the part's own sections.
    static bool Recreate(VF_String const& name, bool placeable, VF_List<VF_LibPartSection>& sections,
                         VF_String* password);

};
