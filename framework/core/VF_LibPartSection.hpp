// One section of a library part, owned by value: its header, the part's nominal
// sizes, and its data handle and/or its text. Copies are deep: a parameter
// section's data is a parameter handle, copied with its arrays and value lists
// (free a copy taken from it with ACAPI_DisposeAddParHdl). Lists of
// sections are VF_List<VF_LibPartSection>, so the record holds only pointers
// (no member points into the object) and moves as raw bytes.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/api/ApiLibPart.hpp"

class VF_LibPartSection {
public:
    VF_LibPartSection();
    // (type, lines, a, b, sub-ident, version): the text is the lines joined without separators.
    VF_LibPartSection(unsigned int type, VF_List<VF_String>& lines, double const& a, double const& b, short subIdent,
                      short version);
    // (header, data, text, a, b): copies data and text when given.
    VF_LibPartSection(API_LibPartSection const& header, char** data, GS::UniString* text, double const& a,
                      double const& b);
    VF_LibPartSection(VF_LibPartSection const& other);
    VF_LibPartSection& operator=(VF_LibPartSection const& other);
    // A move takes the other's data and text (a part's body may be large) and
    // leaves it empty.
    VF_LibPartSection(VF_LibPartSection&& other) noexcept;
    VF_LibPartSection& operator=(VF_LibPartSection&& other) noexcept;
    ~VF_LibPartSection();

    void ClearData();
    bool Set_BinData(unsigned int type, char** data, double const& a, double const& b, short subIdent, short version);
    // Stores a copy of a handle (nothing when it is null); the section's type,
    // not the flag, says whether it is a parameter handle.
    void CopyData(char** data, bool isParams);
    bool SetText(VF_List<VF_String>& lines);
    // The text; without one, the data bytes decoded with the platform encoding; a
    // null string when there is neither.
    VF_String GetText();
    // A new copy of the data handle the caller owns; null when there is none.
    char** GetDataCopy();

    API_LibPartSection header;
    double a;
    double b;
    GSHandle data;
    GS::UniString* text;
};
