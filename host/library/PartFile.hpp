// The host's library-part file: a UTF-8 text with header lines and sections
// (format in library/README.md). Part files come from anywhere on disk, so the
// reader treats them as hostile: every malformed file is refused with a reason,
// never a crash, and nothing is allocated beyond what the bytes can hold.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace HostLibrary {

constexpr std::uint32_t SectionCode(const char (&c)[5])
{
    return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint32_t(std::uint8_t(c[1])) << 16) |
           (std::uint32_t(std::uint8_t(c[2])) << 8) | std::uint32_t(std::uint8_t(c[3]));
}

constexpr std::uint32_t kSectParams = SectionCode("PARD");
constexpr std::uint32_t kSectAncestry = SectionCode("ANCS");
constexpr std::uint32_t kSect2D = SectionCode("2DSC");
constexpr std::uint32_t kSect3D = SectionCode("3DSC");
constexpr std::uint32_t kSectPicture = SectionCode("PICT");
constexpr std::uint32_t kSectGif = SectionCode("GIFF");
constexpr std::uint32_t kSectBody = SectionCode("BODY");
constexpr std::uint32_t kSectSymbol = SectionCode("SYMB");  // the 2D symbol, host-defined (Symbol.hpp)

// Largest part file the reader accepts, checked against the file's size
// before it is read. Hand-made parts are a few kilobytes; the largest the
// host writes itself is a saved 3D view of a terrain, about 35 bytes a vertex
// and 8 a face corner: a terrain of 1 M points makes about 90 MB, one of 4 M
// (the vertices a body section may hold) about 350 MB.
constexpr std::uint64_t kMaxPartFileBytes = 512ull << 20;
constexpr std::size_t kMaxSections = 4096;

struct Section {
    std::uint32_t type = 0;
    std::int16_t subIdent = 0;
    std::int16_t version = 0;
    std::string bytes;  // the section's content: text verbatim, or decoded binary data

    bool operator==(const Section&) const = default;
};

// Text sections are kept as text in the file; every other type is written as base64.
bool IsTextSection(std::uint32_t type);

struct PartFile {
    std::string ownId;     // "{main}-{revision}" or empty
    std::string parentId;  // likewise
    bool placeable = false;
    bool templ = false;
    std::int32_t stored32 = 0;
    std::int16_t stored16 = 0;
    std::vector<Section> sections;  // in file order

    const Section* Find(std::uint32_t type, std::int16_t subIdent) const;
    const Section* FindFirst(std::uint32_t type) const;

    bool operator==(const PartFile&) const = default;
};

bool ParsePartFile(std::string_view text, PartFile& out, std::string& error);
// The words of a line, split at spaces, tabs and carriage returns.
std::vector<std::string_view> Words(std::string_view s);
std::string WritePartFile(const PartFile& part);
// The same text handed to `sink` in pieces of about a megabyte, so that a
// large part goes to its file without a copy of the whole text; stops and
// answers false when the sink does.
bool WritePartFile(const PartFile& part, const std::function<bool(std::string_view)>& sink);
// Whether the part's text reads back as this very part, so that a part
// written can be taken as it stands rather than read again: false for what
// the reader refuses (a malformed unique ID, a section type that is not four
// printable characters, a section twice, too many sections, a parameter
// section that does not parse). The size limit is the writer's to check.
bool ReadsBackWhole(const PartFile& part);

// One parameter line of the 'PARD' section.
struct ParamDef {
    std::string name;         // ASCII letters, digits, '_' and '~', at most 31 bytes
    std::int32_t type = 0;    // API_AddParID
    std::uint8_t flags = 0;   // 0x80 hides
    std::int32_t dim1 = 0;    // both 0 for a scalar
    std::int32_t dim2 = 0;
    std::vector<double> numbers;     // every value of a non-text parameter, row by row
    std::vector<std::string> texts;  // every value of a text parameter (UTF-8), row by row
    std::string description;         // UTF-8
};

bool ParseParamSection(std::string_view text, std::vector<ParamDef>& out, std::string& error);
std::string WriteParamSection(const std::vector<ParamDef>& params);

// Type names used in the parameter lines, and back.
const char* ParamTypeName(std::int32_t type);
std::int32_t ParamTypeFromName(std::string_view name);  // 0 when unknown

// A "{main}-{revision}" unique ID split into its two GUID texts (without braces,
// upper case). False for any other form.
bool SplitUniqueId(std::string_view id, std::string& main, std::string& revision);

std::string Base64Encode(std::string_view bytes);
bool Base64Decode(std::string_view text, std::string& out);

}  // namespace HostLibrary
