// Library-part files in the host's text format, written by tests of every
// layer: unique IDs, the root every part descends from, binary sections and
// whole part files. Plain file writing, no host calls.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace PartFiles {

// "{<8 hex>-0000-4000-8000-000000000000}-{<revision>}"
inline std::string Id(unsigned main, unsigned revision = 0)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "{%08X-0000-4000-8000-000000000000}-{00000000-0000-0000-0000-%012X}", main, revision);
    return buf;
}

// The root object every part descends from.
inline const std::string kRootId = "{F938E33A-329D-4A36-BE3E-85E126820996}-{00000000-0000-0000-0000-000000000000}";

inline void WriteText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The bytes of a binary section as the part file writes them.
inline std::string Base64(const std::string& bytes)
{
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// A part file with parameters A and B and whatever sections follow.
inline void WritePart(const std::filesystem::path& file, const std::string& ownId, const std::string& parentId,
                      const std::string& pard = "A length 0 - 1 \"\"\nB length 0 - 2 \"\"\n",
                      const std::string& moreSections = "", bool placeable = true)
{
    std::string text = "LIBPART 1\nOwn-ID: " + ownId + "\nParent-ID: " + parentId +
                       "\nPlaceable: " + (placeable ? "1" : "0") + "\nStored: 5 3\n--- PARD 0 0\n" + pard;
    if (!parentId.empty())
        text += "--- ANCS 0 0\n" + parentId + "\n";
    text += moreSections + "--- END\n";
    WriteText(file, text);
}

}  // namespace PartFiles
