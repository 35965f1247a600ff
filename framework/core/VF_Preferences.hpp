// Typed, named values kept in the binary preferences file and copied to and
// from a library part's parameters. File layout (numbers big-endian, strings a
// 32-bit byte count and the bytes in the platform encoding):
//   "VFPF", item count, then per item: type byte, name, value by type
//   (1 int32, 2 double, 3 string, 4/5/6 dim1, dim2 and the int32s, doubles
//   or strings of the array; any other type has no value).
// A damaged or foreign file loads as false with a report line; counts are
// checked against the bytes left before anything is allocated.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiParams.hpp"

#include <cstdint>

// The file mirrors one library part's parameters: a few thousand values, some
// tens of kilobytes. Each item read costs the list about 500 bytes of memory
// however short it is in the file (5 bytes at least), so 1 MB -- far beyond
// any real file -- bounds a load at about 100 MB; a larger file is refused
// unread with a report line.
constexpr unsigned long long kMaxPreferencesFileSize = 1ull << 20;

class VF_Preferences {
public:
    struct VF_Pref_Elem {
        VF_Pref_Elem();
        VF_Pref_Elem(VF_Pref_Elem const& other);
        VF_Pref_Elem& operator=(VF_Pref_Elem const& other);

        std::int32_t type;  // 1 integer, 2 real, 3 text, 4 integer array, 5 real array, 6 text array
        VF_String name;
        std::int32_t integer;
        double real;
        VF_String text;
        std::int32_t dim1, dim2;
        VF_List<int> integers;
        VF_List<double> reals;
        VF_List<VF_String> texts;
    };

    static VF_Location GetDefaultPrefLoc();
    bool SavePreferences(VF_Location const& location);
    bool LoadPreferences(VF_Location const& location, bool reset);
    // One item per parameter: text arrays type 6, other arrays type 5, texts
    // type 3, every other kind type 2 (the host keeps them as reals).
    void ImportFromParams(API_AddParType** params, bool reset);
    // Writes each item into the parameter of the same name (equal case);
    // false at the first item whose parameter is missing or of another kind,
    // the items before it staying written.
    bool ExportToParams(API_AddParType** params);

    VF_List<VF_Pref_Elem> items;
};
