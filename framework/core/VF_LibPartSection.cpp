#include "framework/core/VF_LibPartSection.hpp"

#include <cstring>

namespace {

GSHandle CopyHandle(GSHandle src)
{
    if (src == nullptr)
        return nullptr;
    const GSSize n = BMGetHandleSize(src);
    GSHandle h = BMAllocateHandle(n, ALLCLEAR, 0);
    if (h != nullptr && n > 0)
        BNMoveMemory(*h, *src, static_cast<std::size_t>(n));
    return h;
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
    SetText(lines);
}

VF_LibPartSection::VF_LibPartSection(API_LibPartSection const& h, char** d, GS::UniString* t, double const& a_,
                                     double const& b_)
    : header(h), a(a_), b(b_), data(nullptr), text(nullptr)
{
    data = CopyHandle(d);
    if (t != nullptr)
        text = new GS::UniString(*t);
}

VF_LibPartSection::VF_LibPartSection(VF_LibPartSection const& other)
    : header(other.header), a(other.a), b(other.b), data(CopyHandle(other.data)),
      text(other.text ? new GS::UniString(*other.text) : nullptr)
{
}

VF_LibPartSection& VF_LibPartSection::operator=(VF_LibPartSection const& other)
{
    if (this == &other)
        return *this;
    ClearData();
    header = other.header;
    a = other.a;
    b = other.b;
    data = CopyHandle(other.data);
    if (other.text != nullptr)
        text = new GS::UniString(*other.text);
    return *this;
}

VF_LibPartSection::~VF_LibPartSection()
{
    header = {};
    a = b = 0;
    ClearData();
}

void VF_LibPartSection::ClearData()
{
    if (data != nullptr)
        BMKillHandle(data);
    data = nullptr;
    delete text;
    text = nullptr;
}

bool VF_LibPartSection::Set_BinData(unsigned int type, char** d, double const& a_, double const& b_, short subIdent,
                                    short version)
{
    header = {type, subIdent, version};
    a = a_;
    b = b_;
    ClearData();
    data = CopyHandle(d);
    return data != nullptr;
}

void VF_LibPartSection::CopyData(char** d, bool /*isParams*/)
{
    if (d == nullptr)
        return;
    if (data != nullptr)
        BMKillHandle(data);
    data = CopyHandle(d);
}

bool VF_LibPartSection::SetText(VF_List<VF_String>& lines)
{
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

char** VF_LibPartSection::GetDataCopy() { return CopyHandle(data); }
