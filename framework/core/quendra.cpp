#include "framework/core/quendra.hpp"

#include "host/types/Report.hpp"
#include "host/api/Selectors.hpp"

#include <cstdint>

namespace quendra {

namespace {

struct ErrName {
    // Unsigned because the codes have the top bit set: 0x81060001 does not fit a 32-bit int, and
    // the braced table entries would not compile as a narrowing conversion.
    std::uint32_t code;
    const char* name;
};

// The host's error codes by name; the gaps inside each block have none.
constexpr ErrName kErrNames[] = {
    {0x81060001, "APIERR_GENERAL"},
    {0x81060002, "APIERR_MEMFULL"},
    {0x81060003, "APIERR_CANCEL"},
    {0x81060065, "APIERR_BADID"},
    {0x81060066, "APIERR_BADINDEX"},
    {0x81060067, "APIERR_BADNAME"},
    {0x81060068, "APIERR_BADPARS"},
    {0x81060069, "APIERR_BADPOLY"},
    {0x8106006A, "APIERR_BADDATABASE"},
    {0x8106006B, "APIERR_BADWINDOW"},
    {0x8106006C, "APIERR_BADKEYCODE"},
    {0x8106006D, "APIERR_BADPLATFORMSIGN"},
    {0x8106006E, "APIERR_BADPLANE"},
    {0x8106006F, "APIERR_BADUSERID"},
    {0x81060070, "APIERR_BADVALUE"},
    {0x81060071, "APIERR_BADELEMENTTYPE"},
    {0x81060072, "APIERR_IRREGULARPOLY"},
    {0x810600C9, "APIERR_NO3D"},
    {0x810600CA, "APIERR_NOMORE"},
    {0x810600CB, "APIERR_NOPLAN"},
    {0x810600CC, "APIERR_NOLIB"},
    {0x810600CD, "APIERR_NOLIBSECT"},
    {0x810600CE, "APIERR_NOSEL - The selection was empty!"},
    {0x810600CF, "APIERR_NOTEDITABLE"},
    {0x810600D0, "APIERR_NOTSUBTYPEOF"},
    {0x810600D1, "APIERR_NOTEQUALMAIN"},
    {0x810600D2, "APIERR_NOTEQUALREVISION"},
    {0x810600D3, "APIERR_NOTEAMWORKPROJECT"},
    {0x810600DC, "APIERR_NOUSERDATA"},
    {0x810600DD, "APIERR_MOREUSER"},
    {0x810600DE, "APIERR_LINKEXIST"},
    {0x810600DF, "APIERR_LINKNOTEXIST"},
    {0x810600E0, "APIERR_WINDEXIST"},
    {0x810600E1, "APIERR_WINDNOTEXIST"},
    {0x810600E2, "APIERR_UNDOEMPTY"},
    {0x810600E3, "APIERR_REFERENCEEXIST"},
    {0x810600E4, "APIERR_NAMEALREADYUSED"},
    {0x8106012D, "APIERR_ATTREXIST"},
    {0x8106012E, "APIERR_DELETED"},
    {0x8106012F, "APIERR_LOCKEDLAY"},
    {0x81060130, "APIERR_HIDDENLAY"},
    {0x81060131, "APIERR_INVALFLOOR"},
    {0x81060132, "APIERR_NOTMINE"},
    {0x81060133, "APIERR_NOACCESSRIGHT"},
    {0x81060134, "APIERR_BADPROPERTY"},
    {0x81060135, "APIERR_BADCLASSIFICATION"},
    {0x81060191, "APIERR_MODULNOTINSTALLED"},
    {0x81060192, "APIERR_MODULCMDMINE"},
    {0x81060193, "APIERR_MODULCMDNOTSUPPORTED"},
    {0x81060194, "APIERR_MODULCMDVERSNOTSUPPORTED"},
    {0x81060195, "APIERR_NOMODULEDATA"},
    {0x810601F5, "APIERR_PAROVERLAP"},
    {0x810601F6, "APIERR_PARMISSING"},
    {0x810601F7, "APIERR_PAROVERFLOW"},
    {0x810601F8, "APIERR_PARIMPLICIT"},
    {0x810601FE, "APIERR_RUNOVERLAP"},
    {0x810601FF, "APIERR_RUNMISSING"},
    {0x81060200, "APIERR_RUNOVERFLOW"},
    {0x81060201, "APIERR_RUNIMPLICIT"},
    {0x81060202, "APIERR_RUNPROTECTED"},
    {0x81060208, "APIERR_EOLOVERLAP"},
    {0x81060212, "APIERR_TABOVERLAP"},
    {0x81060385, "APIERR_NOTINIT"},
    {0x81060386, "APIERR_NESTING"},
    {0x81060387, "APIERR_NOTSUPPORTED"},
    {0x81060388, "APIERR_REFUSEDCMD"},
    {0x81060389, "APIERR_REFUSEDPAR"},
    {0x8106038A, "APIERR_READONLY"},
    {0x8106038B, "APIERR_SERVICEFAILED"},
    {0x8106038C, "APIERR_COMMANDFAILED"},
    {0x8106038D, "APIERR_NEEDSUNDOSCOPE"},
    {0x810603E9, "APIERR_MISSINGCODE"},
    {0x810603EA, "APIERR_MISSINGDEF"},
};
// Adding or removing a table entry stops the build until this count is changed too.
static_assert(sizeof kErrNames / sizeof kErrNames[0] == 73, "one name per host error code");

}  // namespace

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* ErrToString(int err)
{
    // The host's codes arrive as negative ints; the cast restores the table's form, so -2130313215
    // becomes 0x81060001 and gives "APIERR_GENERAL".
    const auto code = static_cast<std::uint32_t>(err);
    for (const ErrName& e : kErrNames)
        if (e.code == code)
            return e.name;
    // Zero and codes in the gaps, such as 0x81060004, end here; the result is never null and can
    // be printed directly.
    return "???";
}

API_ElemTypeID Neig_To_ElemID(API_NeigID neigID)
{
    API_ElemTypeID type = API_ElemType_None;
    // The host fills in the type through the pointer; on an error whatever it left there is
    // ignored.
    if (ACAPI_Goodies('NTOE', &neigID, &type) != NoError)
        return API_ElemType_None;
    return type;
}

GS::UniString ElemID_To_Name(API_ElemTypeID typeID)
{
    GS::UniString name;
    ACAPI_Goodies('GETN', &typeID, &name);  // a refusal leaves the name empty
    return name;
}

void WriteReport_utf8_Alert(GS::UniString const& text)
{
    // Through "%s", so that a "%" in the text is never taken as a placeholder.
    const std::string utf8 = text.ToCStr(GS::CC_UTF8);
    // A variadic call cannot portably take a std::string, hence c_str(); the local copy keeps the
    // bytes alive during the call.
    ACAPI_WriteReport("%s", true, utf8.c_str());
}

}  // namespace quendra
