// The host's error codes. 0 is success; every failing call answers one of these.
#pragma once

#include <cstdint>

using GSErrCode = std::int32_t;

// Zero has to stay the success value: HOSTAPI_ENTER and HOSTAPI_ENTER_GUID test the code as a
// condition and return early on anything else, and a ShapePrimsProc goes on only while it answers
// 0.
constexpr GSErrCode NoError = 0;

// Every code from here on has its top bit set, so as a signed 32-bit value it is negative:
// 0x81060001 is 2164654081 unsigned, and less 4294967296 that gives -2130313215. Test for failure
// with != NoError, since > 0 misses them all. The cast spells out the change of sign. Widened to
// 64 bits a code is sign-extended and no longer equals its unsigned hex literal.
constexpr GSErrCode APIERR_GENERAL = static_cast<GSErrCode>(0x81060001u);
constexpr GSErrCode APIERR_MEMFULL = static_cast<GSErrCode>(0x81060002u);
// A callback may answer a code from this list too: ACAPI_Element_ShapePrims stops at the first
// non-zero answer and returns it unchanged, so by the number alone its caller can't tell the
// callback's refusal from the host's own.
constexpr GSErrCode APIERR_CANCEL = static_cast<GSErrCode>(0x81060003u);
// The low 16 bits jump from 3 to 101 here and run on without a gap to 114 (0x72). Each value must
// stay unique, because HostErrorName gets only the number and could not tell two names apart.
// ACAPI_Element_ShapePrims answers this one for a null guid as well as for an unknown one.
constexpr GSErrCode APIERR_BADID = static_cast<GSErrCode>(0x81060065u);
constexpr GSErrCode APIERR_BADINDEX = static_cast<GSErrCode>(0x81060066u);
constexpr GSErrCode APIERR_BADNAME = static_cast<GSErrCode>(0x81060067u);
// Covers a null callback in ACAPI_Element_ShapePrims and a handle unknown to the host in
// ACAPI_DisposeAddParHdl; a null handle there is no error.
constexpr GSErrCode APIERR_BADPARS = static_cast<GSErrCode>(0x81060068u);
constexpr GSErrCode APIERR_BADPOLY = static_cast<GSErrCode>(0x81060069u);
// The element exists but belongs to another database, which ACAPI_Element_ShapePrims keeps apart
// from APIERR_BADID.
constexpr GSErrCode APIERR_BADDATABASE = static_cast<GSErrCode>(0x8106006Au);
constexpr GSErrCode APIERR_BADWINDOW = static_cast<GSErrCode>(0x8106006Bu);
constexpr GSErrCode APIERR_BADKEYCODE = static_cast<GSErrCode>(0x8106006Cu);
constexpr GSErrCode APIERR_BADPLATFORMSIGN = static_cast<GSErrCode>(0x8106006Du);
constexpr GSErrCode APIERR_BADPLANE = static_cast<GSErrCode>(0x8106006Eu);
constexpr GSErrCode APIERR_BADUSERID = static_cast<GSErrCode>(0x8106006Fu);
constexpr GSErrCode APIERR_BADVALUE = static_cast<GSErrCode>(0x81060070u);
constexpr GSErrCode APIERR_BADELEMENTTYPE = static_cast<GSErrCode>(0x81060071u);
constexpr GSErrCode APIERR_IRREGULARPOLY = static_cast<GSErrCode>(0x81060072u);
// Low part 201 to 211, in sequence.
constexpr GSErrCode APIERR_NO3D = static_cast<GSErrCode>(0x810600C9u);
constexpr GSErrCode APIERR_NOMORE = static_cast<GSErrCode>(0x810600CAu);
constexpr GSErrCode APIERR_NOPLAN = static_cast<GSErrCode>(0x810600CBu);
constexpr GSErrCode APIERR_NOLIB = static_cast<GSErrCode>(0x810600CCu);
constexpr GSErrCode APIERR_NOLIBSECT = static_cast<GSErrCode>(0x810600CDu);
constexpr GSErrCode APIERR_NOSEL = static_cast<GSErrCode>(0x810600CEu);
constexpr GSErrCode APIERR_NOTEDITABLE = static_cast<GSErrCode>(0x810600CFu);
constexpr GSErrCode APIERR_NOTSUBTYPEOF = static_cast<GSErrCode>(0x810600D0u);
constexpr GSErrCode APIERR_NOTEQUALMAIN = static_cast<GSErrCode>(0x810600D1u);
constexpr GSErrCode APIERR_NOTEQUALREVISION = static_cast<GSErrCode>(0x810600D2u);
constexpr GSErrCode APIERR_NOTEAMWORKPROJECT = static_cast<GSErrCode>(0x810600D3u);
// Resumes at 220 (0xDC) after 211 (0xD3); the numbers between have no name in this list.
constexpr GSErrCode APIERR_NOUSERDATA = static_cast<GSErrCode>(0x810600DCu);
constexpr GSErrCode APIERR_MOREUSER = static_cast<GSErrCode>(0x810600DDu);
constexpr GSErrCode APIERR_LINKEXIST = static_cast<GSErrCode>(0x810600DEu);
constexpr GSErrCode APIERR_LINKNOTEXIST = static_cast<GSErrCode>(0x810600DFu);
constexpr GSErrCode APIERR_WINDEXIST = static_cast<GSErrCode>(0x810600E0u);
constexpr GSErrCode APIERR_WINDNOTEXIST = static_cast<GSErrCode>(0x810600E1u);
constexpr GSErrCode APIERR_UNDOEMPTY = static_cast<GSErrCode>(0x810600E2u);
constexpr GSErrCode APIERR_REFERENCEEXIST = static_cast<GSErrCode>(0x810600E3u);
constexpr GSErrCode APIERR_NAMEALREADYUSED = static_cast<GSErrCode>(0x810600E4u);
// Low part 301 to 309.
constexpr GSErrCode APIERR_ATTREXIST = static_cast<GSErrCode>(0x8106012Du);
// Kept apart from APIERR_BADID, so a caller of ACAPI_Element_ShapePrims can tell an element that
// was deleted from a guid that was never known.
constexpr GSErrCode APIERR_DELETED = static_cast<GSErrCode>(0x8106012Eu);
constexpr GSErrCode APIERR_LOCKEDLAY = static_cast<GSErrCode>(0x8106012Fu);
constexpr GSErrCode APIERR_HIDDENLAY = static_cast<GSErrCode>(0x81060130u);
constexpr GSErrCode APIERR_INVALFLOOR = static_cast<GSErrCode>(0x81060131u);
constexpr GSErrCode APIERR_NOTMINE = static_cast<GSErrCode>(0x81060132u);
constexpr GSErrCode APIERR_NOACCESSRIGHT = static_cast<GSErrCode>(0x81060133u);
constexpr GSErrCode APIERR_BADPROPERTY = static_cast<GSErrCode>(0x81060134u);
constexpr GSErrCode APIERR_BADCLASSIFICATION = static_cast<GSErrCode>(0x81060135u);
// Low part 401 to 405.
constexpr GSErrCode APIERR_MODULNOTINSTALLED = static_cast<GSErrCode>(0x81060191u);
constexpr GSErrCode APIERR_MODULCMDMINE = static_cast<GSErrCode>(0x81060192u);
constexpr GSErrCode APIERR_MODULCMDNOTSUPPORTED = static_cast<GSErrCode>(0x81060193u);
constexpr GSErrCode APIERR_MODULCMDVERSNOTSUPPORTED = static_cast<GSErrCode>(0x81060194u);
constexpr GSErrCode APIERR_NOMODULEDATA = static_cast<GSErrCode>(0x81060195u);
// Low part 501 to 504; the next run starts at 510 (0x1FE).
constexpr GSErrCode APIERR_PAROVERLAP = static_cast<GSErrCode>(0x810601F5u);
constexpr GSErrCode APIERR_PARMISSING = static_cast<GSErrCode>(0x810601F6u);
constexpr GSErrCode APIERR_PAROVERFLOW = static_cast<GSErrCode>(0x810601F7u);
constexpr GSErrCode APIERR_PARIMPLICIT = static_cast<GSErrCode>(0x810601F8u);
constexpr GSErrCode APIERR_RUNOVERLAP = static_cast<GSErrCode>(0x810601FEu);
constexpr GSErrCode APIERR_RUNMISSING = static_cast<GSErrCode>(0x810601FFu);
// The run carries over in hex here, from 0x1FF to 0x200, yet stays consecutive: 511, then 512.
constexpr GSErrCode APIERR_RUNOVERFLOW = static_cast<GSErrCode>(0x81060200u);
constexpr GSErrCode APIERR_RUNIMPLICIT = static_cast<GSErrCode>(0x81060201u);
constexpr GSErrCode APIERR_RUNPROTECTED = static_cast<GSErrCode>(0x81060202u);
// Stands alone at 520, as the next one does at 530.
constexpr GSErrCode APIERR_EOLOVERLAP = static_cast<GSErrCode>(0x81060208u);
constexpr GSErrCode APIERR_TABOVERLAP = static_cast<GSErrCode>(0x81060212u);
// Low part 901 to 909.
constexpr GSErrCode APIERR_NOTINIT = static_cast<GSErrCode>(0x81060385u);
constexpr GSErrCode APIERR_NESTING = static_cast<GSErrCode>(0x81060386u);
constexpr GSErrCode APIERR_NOTSUPPORTED = static_cast<GSErrCode>(0x81060387u);
constexpr GSErrCode APIERR_REFUSEDCMD = static_cast<GSErrCode>(0x81060388u);
constexpr GSErrCode APIERR_REFUSEDPAR = static_cast<GSErrCode>(0x81060389u);
constexpr GSErrCode APIERR_READONLY = static_cast<GSErrCode>(0x8106038Au);
constexpr GSErrCode APIERR_SERVICEFAILED = static_cast<GSErrCode>(0x8106038Bu);
constexpr GSErrCode APIERR_COMMANDFAILED = static_cast<GSErrCode>(0x8106038Cu);
constexpr GSErrCode APIERR_NEEDSUNDOSCOPE = static_cast<GSErrCode>(0x8106038Du);
// Low part 1001 and 1002, the highest in the list.
constexpr GSErrCode APIERR_MISSINGCODE = static_cast<GSErrCode>(0x810603E9u);
constexpr GSErrCode APIERR_MISSINGDEF = static_cast<GSErrCode>(0x810603EAu);

// The symbolic name of a host error code ("APIERR_BADID"), or null when unknown.
const char* HostErrorName(GSErrCode code);
