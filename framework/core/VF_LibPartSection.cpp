/*
 * Builds, copies, frees and converts one library part section, which owns a host data handle, a
 * text, or both. The section type in the header decides how the data is copied and freed:
 * parameter data goes through the parameter routines, anything else is treated as plain bytes.
 * That makes the header part of the ownership rules, so old data has to be released while the
 * header it was stored under is still in place. Constructors, assignments and setters share the
 * same pair of copy and free helpers, and each copy taken is independent of its source.
 */
#include "framework/core/VF_LibPartSection.hpp"

#include <cstring>

#include "framework/core/VF_Params.hpp"
#include "host/types/ApiParams.hpp"

namespace {

GSHandle CopyHandle(GSHandle src)
{
    // Null gives null, while an empty handle gives a new empty handle, so callers can still tell
    // "no data" from "data of 0 bytes".
    if (src == nullptr)
        return nullptr;
    const GSSize n = BMGetHandleSize(src);
    GSHandle h = BMAllocateHandle(n, ALLCLEAR, 0);
    if (h != nullptr && n > 0)
        BNMoveMemory(*h, *src, static_cast<std::size_t>(n));
    return h;
}

// A parameter section's data is a parameter handle whose records own array and
// value-list handles of their own: a byte copy would share them with a handle
// its owner frees, so such data is copied and freed record by record.
bool HoldsParams(unsigned int type, GSHandle data)
{
    // The size must be a whole number of parameter records. A 'PARD' handle of any other length is
    // copied and freed as plain bytes, because walking it record by record would run past its end.
    return type == 'PARD' && data != nullptr &&
           BMGetHandleSize(data) % static_cast<GSSize>(sizeof(API_AddParType)) == 0;
}

GSHandle CopySectionData(unsigned int type, GSHandle src)
{
    if (!HoldsParams(type, src))
        return CopyHandle(src);
    return reinterpret_cast<GSHandle>(VF_Params(reinterpret_cast<API_AddParType**>(src)).CopyParams());
}

void FreeSectionData(unsigned int type, GSHandle& data)
{
    // The type must be the one the data was stored under. The handle is taken by reference and
    // nulled at the end, so a second call does nothing.
    if (HoldsParams(type, data)) {
        auto** params = reinterpret_cast<API_AddParType**>(data);
        ACAPI_DisposeAddParHdl(&params);
    } else if (data != nullptr) {
        BMKillHandle(data);
    }
    data = nullptr;
}

// The lines joined without separators; an empty text for a null result.
GS::UniString* JoinLines(VF_List<VF_String>& lines)
{
    VF_String all;
    for (long i = 0; i < lines.GetCount(); ++i)
        all += lines[i];
    if (all.IsNull())
        return new GS::UniString();
    return new GS::UniString(all.GetBuffer(), all.GetLength());
}

}  // namespace

VF_LibPartSection::VF_LibPartSection() : header{}, a(0), b(0), data(nullptr), text(nullptr) {}

VF_LibPartSection::VF_LibPartSection(unsigned int type, VF_List<VF_String>& lines, double const& a_, double const& b_,
                                     short subIdent, short version)
    : header{type, subIdent, version}, a(a_), b(b_), data(nullptr), text(nullptr)
{
    // SetText clears first, so data and text must already be null here, as the initialiser list
    // makes them.
    SetText(lines);
}

VF_LibPartSection::VF_LibPartSection(API_LibPartSection const& h, char** d, GS::UniString* t, double const& a_,
                                     double const& b_)
    : header(h), a(a_), b(b_), data(nullptr), text(nullptr)
{
    data = CopySectionData(header.sectType, d);
    if (t != nullptr)
        text = new GS::UniString(*t);
}

VF_LibPartSection::VF_LibPartSection(VF_LibPartSection const& other)
    : header(other.header), a(other.a), b(other.b), data(CopySectionData(other.header.sectType, other.data)),
      text(other.text ? new GS::UniString(*other.text) : nullptr)
{
}

VF_LibPartSection& VF_LibPartSection::operator=(VF_LibPartSection const& other)
{
    // Without this check, self-assignment would free the data and text before copying them.
    if (this == &other)
        return *this;
    // Runs before the header is replaced, since the old type says how the old data is freed.
    ClearData();
    header = other.header;
    a = other.a;
    b = other.b;
    data = CopySectionData(header.sectType, other.data);
    if (other.text != nullptr)
        text = new GS::UniString(*other.text);
    return *this;
}

VF_LibPartSection::VF_LibPartSection(VF_LibPartSection&& other) noexcept
    : header(other.header), a(other.a), b(other.b), data(other.data), text(other.text)
{
    // Both pointers are cleared so that the other section's destructor does not free what this one
    // now owns.
    other.data = nullptr;
    other.text = nullptr;
}

VF_LibPartSection& VF_LibPartSection::operator=(VF_LibPartSection&& other) noexcept
{
    if (this == &other)
        return *this;
    ClearData();
    header = other.header;
    a = other.a;
    b = other.b;
    data = other.data;
    text = other.text;
    other.data = nullptr;
    other.text = nullptr;
    return *this;
}

VF_LibPartSection::~VF_LibPartSection()
{
    ClearData();  // before the header goes: its type says how the data is freed
    header = {};
    a = b = 0;
}

void VF_LibPartSection::ClearData()
{
    FreeSectionData(header.sectType, data);
    delete text;
    text = nullptr;
}

bool VF_LibPartSection::Set_BinData(unsigned int type, char** d, double const& a_, double const& b_, short subIdent,
                                    short version)
{
    // Both the old data and the old text go, so d must not be this section's own handle. A null d
    // or a failed copy returns false with the new header and sizes already set.
    ClearData();
    header = {type, subIdent, version};
    a = a_;
    b = b_;
    data = CopySectionData(type, d);
    return data != nullptr;
}

void VF_LibPartSection::CopyData(char** d, bool /*isParams*/)
{
    if (d == nullptr)
        return;
    // Only the data is replaced. A text already held stays, and GetText still prefers it.
    FreeSectionData(header.sectType, data);
    data = CopySectionData(header.sectType, d);
}

bool VF_LibPartSection::SetText(VF_List<VF_String>& lines)
{
    // Dropping the data keeps old bytes from being written in place of the new text. The lines
    // "ab" and "cd" become "abcd", and no lines at all become an empty text, not a null one.
    ClearData();
    text = JoinLines(lines);
    return true;
}

VF_String VF_LibPartSection::GetText()
{
    if (text != nullptr)
        return VF_String(text->ToUStr(), text->GetLength());
    if (data != nullptr) {
        const GSSize n = BMGetHandleSize(data);
        return VF_String(*data, static_cast<unsigned int>(n), VF_String::EncPlatform);
    }
    return VF_String();
}

char** VF_LibPartSection::GetDataCopy() { return CopySectionData(header.sectType, data); }
