/*
 * Finds, reads, writes, resizes and copies the records of a parameter list that lives in a host
 * memory handle. A name, or the null name for the active record, is turned into an index by
 * GetParIndex; the value methods then check the record's kind and touch its value. Text arrays are
 * one packed block of 16-bit units, strings end to end with a zero after each, so a text of
 * another length needs a new block. Failures show as -1, false, null or a neutral value, with
 * `error` usually telling why. SetHandle comes first, since it sets the count that lookups rely
 * on.
 */
#include "framework/core/VF_Params.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Unit = GS::UniChar;

constexpr long kTextUnits = 256;  // a scalar text field holds 255 units and its terminator
const Unit kNoUnits[1] = {0};

// --- string access --------------------------------------------------------

bool StrIsNull(const VF_String& s) { return s.IsNull(); }
long StrLen(const VF_String& s) { return static_cast<long>(s.GetLength()); }
// The null string is read as an empty terminated text, so the result can be handed to a copy
// without a null check.
const Unit* StrUnits(const VF_String& s) { return s.IsNull() ? kNoUnits : s.GetBuffer(); }

// A string of n units; the empty string (not the null one) for n = 0.
VF_String FromUnits(const Unit* u, long n)
{
    if (n <= 0)
        return VF_String(kNoUnits);
    return VF_String(u, static_cast<unsigned int>(n));
}

VF_String NameOf(const API_AddParType& rec)
{
    // One byte more than the field: a name that fills the field has no terminator of its own, and
    // the added zero ends it.
    char name[sizeof rec.name + 1];
    std::memcpy(name, rec.name, sizeof rec.name);
    name[sizeof rec.name] = 0;
    return VF_String(name, VF_String::EncPlatform);
}

VF_String FromCName(char const* name)
{
    // A null pointer becomes the null string, which GetParIndex takes as the active parameter.
    // That is how the methods with a char name reach the active record.
    return name == nullptr ? VF_String() : VF_String(name, VF_String::EncPlatform);
}

// --- records and handles --------------------------------------------------

GSHandle Raw(API_AddParType** h) { return reinterpret_cast<GSHandle>(h); }

// Both dimensions have to be non-zero. A record marked API_ParArray with a zero dimension is
// therefore no array for the value methods, though OwnsArray still counts its handle as one to
// copy and free.
bool IsArray(const API_AddParType& rec) { return rec.dim1 != 0 && rec.dim2 != 0; }
bool IsText(const API_AddParType& rec) { return rec.typeID == APIParT_CString; }
// The host frees the value handle of every record marked as an array.
bool OwnsArray(const API_AddParType& rec) { return IsArray(rec) || rec.typeMod == API_ParArray; }

// The element count of an array record, as the host computes it (32-bit product).
long Elements(const API_AddParType& rec)
{
    // The product is formed unsigned because a signed overflow would be undefined. It wraps at 32
    // bits and is then read as signed: 65536 x 65536 gives 0, and 50000 x 50000 gives -1794967296.
    return static_cast<long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(rec.dim1) *
                                                       static_cast<std::uint32_t>(rec.dim2)));
}

// Sizes come from the block itself, not from the record's dimensions, and a null handle counts as
// 0 units, so loops bounded by this count never touch a null pointer.
long UnitCount(GSHandle h) { return h == nullptr ? 0 : static_cast<long>(BMGetHandleSize(h)) / 2; }
// The pointer belongs to the block the handle holds at this moment; fetch it again once the handle
// has been resized or replaced.
Unit* Units(GSHandle h) { return h == nullptr ? nullptr : reinterpret_cast<Unit*>(*h); }
long DoubleCount(GSHandle h) { return h == nullptr ? 0 : static_cast<long>(BMGetHandleSize(h)) / 8; }
double* Doubles(GSHandle h) { return h == nullptr ? nullptr : reinterpret_cast<double*>(*h); }

GSHandle NewHandle(long bytes)
{
    // The size is checked before the cast, which would otherwise turn a too large byte count into
    // a small or negative one. Callers treat the null result as lack of memory.
    if (bytes < 0 || bytes > std::numeric_limits<GSSize>::max())
        return nullptr;
    return BMAllocateHandle(static_cast<GSSize>(bytes), ALLCLEAR, 0);
}

GSHandle CopyHandle(GSHandle h)
{
    // The handle must not be null; callers test for that first. The copy belongs to the caller,
    // who stores it in a record or frees it.
    const GSSize size = BMGetHandleSize(h);
    GSHandle copy = BMAllocateHandle(size, ALLCLEAR, 0);
    if (copy != nullptr && size > 0)
        std::memcpy(*copy, *h, static_cast<std::size_t>(size));
    return copy;
}

// Where string number k of a packed text array starts and how many units it
// takes with its terminator. A handle holding fewer strings (or an
// unterminated last one) never makes the walk leave the handle.
void LocateString(const Unit* u, long n, long k, long& start, long& size)
{
    // For the units a b 0 c 0, k = 1 skips "ab" and its zero and gives start 3 and size 2. With k
    // = 2 the walk stops at the end, giving start 5 and size 0, which callers read as a missing
    // string.
    long pos = 0;
    for (long s = 0; s < k && pos < n; ++s) {
        while (pos < n && u[pos] != 0)
            ++pos;
        if (pos < n)
            ++pos;
    }
    long end = pos;
    while (end < n && u[end] != 0)
        ++end;
    start = pos;
    // The last string may lack its terminator; its size then counts just the text units.
    size = end < n ? end - pos + 1 : end - pos;
}

VF_String StringAt(GSHandle h, long k)
{
    const Unit* u = Units(h);
    const long n = UnitCount(h);
    long start = 0, size = 0;
    LocateString(u, n, k, start, size);
    // The size includes the terminator if there is one, so it is taken off only when the last unit
    // really is zero. A string number past the end gives the empty string, not the null one.
    long len = size;
    if (len > 0 && start + len <= n && u[start + len - 1] == 0)
        --len;
    return FromUnits(u == nullptr ? kNoUnits : u + start, len);
}

// Number of units that the first k strings of a packed array take.
long PrefixUnits(GSHandle h, long k)
{
    // The start of string k is also the length of what comes before it. If the block holds fewer
    // than k strings, the result is the whole block.
    long start = 0, size = 0;
    LocateString(Units(h), UnitCount(h), k, start, size);
    return start;
}

// A number to an integer toward zero without undefined behaviour for values
// outside the range of long; NaN reads as 0.
long TruncToLong(double v)
{
    if (std::isnan(v))
        return 0;
    // The limit is 2 to the power of 63, one more than the largest 64-bit long. That largest value
    // has no exact double, so the test uses >= on the next number up; casting it would be out of
    // range.
    if (v >= 9.2233720368547758e18)
        return std::numeric_limits<long>::max();
    if (v <= -9.2233720368547758e18)
        return std::numeric_limits<long>::min();
    return static_cast<long>(v);
}

// Scalar texts compare up to their terminators (or the end of the field).
bool ScalarTextsEqual(const API_AddParType& a, const API_AddParType& b)
{
    for (long i = 0; i < kTextUnits; ++i) {
        if (a.value.uStr[i] != b.value.uStr[i])
            return false;
        if (a.value.uStr[i] == 0)
            return true;
    }
    return true;
}

// NaN counts as different even from another NaN, so a number that is NaN on either side is treated
// as changed. 0 and -0 count as equal.
bool NumbersDiffer(double a, double b) { return a < b || a > b || std::isnan(a) || std::isnan(b); }

// A packed text array of the given strings (each with its terminator).
GSHandle PackStrings(const VF_String* texts, long count)
{
    // Sizes are added up first so that one allocation is enough: "ab" and "" need 3 + 1 = 4 units,
    // that is 8 bytes. The result belongs to the caller.
    long units = 0;
    for (long k = 0; k < count; ++k)
        units += StrLen(texts[k]) + 1;
    GSHandle h = NewHandle(units * 2);
    if (h == nullptr)
        return nullptr;
    Unit* out = Units(h);
    for (long k = 0; k < count; ++k) {
        const long len = StrLen(texts[k]);
        if (len > 0)
            std::memcpy(out, StrUnits(texts[k]), static_cast<std::size_t>(len) * 2);
        out[len] = 0;
        out += len + 1;
    }
    return h;
}

// The lines of a long text: pieces of L units, or word-wrapped lines that break
// after the last blank and at CR, LF and CR LF.
void CutLines(const Unit* u, long n, long L, bool wrap, VF_List<VF_String>& lines)
{
    // Without wrapping, the rest after the last full piece is added even when it is empty. Five
    // units with L = 2 give pieces of 2, 2 and 1; four units give 2, 2 and an empty line. An empty
    // text gives one empty line. L must be at least 1, or the loop would not advance.
    if (!wrap) {
        long pos = 0;
        for (; pos + L <= n; pos += L)
            lines.AddData(FromUnits(u + pos, L), -1);
        lines.AddData(FromUnits(u + pos, n - pos), -1);
        return;
    }
    long lineStart = 0;
    long column = 0;
    long lastBlank = -1;  // index in the text of the last blank of the current line
    long i = 0;
    while (i < n) {
        const Unit c = u[i];
        // A line break is dropped from the line it ends, and CR LF is skipped as one break. Text
        // that ends in a break therefore leaves an empty last line.
        if (c == 13 || c == 10) {
            lines.AddData(FromUnits(u + lineStart, i - lineStart), -1);
            i += (c == 13 && i + 1 < n && u[i + 1] == 10) ? 2 : 1;
            lineStart = i;
            column = 0;
            lastBlank = -1;
            continue;
        }
        if (c == 32)
            lastBlank = i;
        ++column;
        if (column >= L) {
            // With L = 4, "ab cd ef" gives "ab ", "cd " and "ef": at the c the line is full, so it
            // ends after the blank and the scan goes back to c. If the next unit is a blank, the
            // word is complete and the line stays full: "a cd ef" gives "a cd" and " ef".
            const bool nextIsBlank = i + 1 < n && u[i + 1] == 32;
            long end = i + 1;
            // A blank at the very start of the line is no break point, as it would leave a line of
            // one blank. Without a usable blank, a word longer than L is cut at L units.
            if (lastBlank > lineStart && !nextIsBlank)
                end = lastBlank + 1;
            lines.AddData(FromUnits(u + lineStart, end - lineStart), -1);
            i = end;
            lineStart = i;
            column = 0;
            lastBlank = -1;
            continue;
        }
        ++i;
    }
    // The rest is added even when empty, so the list has at least one line. SetLongTextParam needs
    // this, because a dimension of 0 would make the record stop being an array.
    lines.AddData(FromUnits(u + lineStart, n - lineStart), -1);
}

}  // namespace

// --- construction ---------------------------------------------------------

VF_Params::VF_Params()
    : handle(nullptr), count(0), active(-1), caseSensitive(false), error(0), clearOnSuccess(true)
{
}

// Lookups are case-sensitive after this constructor, because SetHandle switches that on; the
// default constructor leaves it off.
VF_Params::VF_Params(API_AddParType** h) : VF_Params() { SetHandle(h); }

// The handle is kept, not copied, so writes reach the caller's own records. The count is taken
// from the block size here, and bytes short of a full record are dropped. Call this again if the
// list has been resized elsewhere. The active parameter is forgotten.
void VF_Params::SetHandle(API_AddParType** h)
{
    handle = h;
    count = h == nullptr ? 0 : static_cast<long>(BMGetHandleSize(Raw(h))) / static_cast<long>(sizeof(API_AddParType));
    active = -1;
    caseSensitive = true;
    error = 0;
    clearOnSuccess = true;
}

// --- lookup ---------------------------------------------------------------

long VF_Params::GetParIndex(VF_String const& name)
{
    if (handle == nullptr || count <= 0) {
        error = kErrEmpty;
        return -1;
    }
    // The null name stands for the active parameter. The index is checked against the count, so -1
    // from an earlier failed lookup ends as kErrIndex.
    if (StrIsNull(name)) {
        if (active >= 0 && active < count)
            return active;
        error = kErrIndex;
        return -1;
    }
    // The first match wins if a name occurs twice. A hit leaves `error` as it was: callers report
    // success themselves once the whole access has worked.
    for (long k = 0; k < count; ++k) {
        const VF_String recName = NameOf(*Rec(k));
        const int cmp = caseSensitive ? VF_String::Compare(name, 0, recName, 0, 0)
                                      : VF_String::CompareIgnoreCase(name, 0, recName, 0, 0);
        if (cmp == 0)
            return k;
    }
    error = kErrNoName;
    return -1;
}

long VF_Params::GetParamIndex(char const* name)
{
    // Success is reported before the search, so that an error code set by the search is the one
    // that remains.
    Succeeded();
    return GetParIndex(FromCName(name));
}

// The result is stored even when it is -1, so a failed lookup leaves no active parameter. A null
// name keeps a valid active one.
long VF_Params::SetActParam(char const* name)
{
    active = GetParIndex(FromCName(name));
    return active;
}

VF_String VF_Params::GetParamName(long index)
{
    if (handle == nullptr || index < 0 || index >= count) {
        error = kErrIndex;
        return VF_String();
    }
    Succeeded();
    return NameOf(*Rec(index));
}

// The return value is the index itself, or -1; the kind comes back through the two flags, which
// are written on success only.
long VF_Params::GetParamType(long index, bool& isArray, bool& isText)
{
    if (handle == nullptr || count <= 0) {
        error = kErrEmpty;
        return -1;
    }
    if (index < 0 || index >= count) {
        error = kErrIndex;
        return -1;
    }
    isArray = IsArray(*Rec(index));
    isText = IsText(*Rec(index));
    Succeeded();
    return index;
}

bool VF_Params::IsArrayParam(VF_String const& name)
{
    const long k = GetParIndex(name);
    if (k < 0)
        return false;
    Succeeded();
    return IsArray(*Rec(k));
}

bool VF_Params::IsTextParam(VF_String const& name)
{
    const long k = GetParIndex(name);
    if (k < 0)
        return false;
    Succeeded();
    return IsText(*Rec(k));
}

long VF_Params::GetArrayParamDim1(VF_String const& name)
{
    long d1 = -1;
    return GetArrayParamDims(name, &d1, nullptr) < 0 ? -1 : d1;
}

long VF_Params::GetArrayParamDim2(VF_String const& name)
{
    long d2 = -1;
    return GetArrayParamDims(name, nullptr, &d2) < 0 ? -1 : d2;
}

long VF_Params::GetArrayParamDims(VF_String const& name, long* dim1, long* dim2)
{
    const long k = GetParIndex(name);
    if (k < 0)
        return -1;
    // The element count is the result, so a 3 x 4 array returns 12. Either pointer may be null
    // when the caller wants just the other dimension.
    const API_AddParType& rec = *Rec(k);
    if (!IsArray(rec)) {
        error = kErrKind;
        return -1;
    }
    if (dim1 != nullptr)
        *dim1 = rec.dim1;
    if (dim2 != nullptr)
        *dim2 = rec.dim2;
    Succeeded();
    return Elements(rec);
}

bool VF_Params::CheckArrayIndexes(long i, long j, API_AddParType* rec, long* flat)
{
    // A negative j means that i is already the flat index; otherwise elements lie row by row. In a
    // 2 x 3 array, i = 1 and j = 2 give 1 * 3 + 2 = 5, the same element as i = 5 with j = -1. On
    // failure *flat is left alone.
    long f = -1;
    if (j < 0) {
        if (i >= 0 && i <= Elements(*rec) - 1)
            f = i;
    } else if (i >= 0 && i < rec->dim1 && j < rec->dim2) {
        f = i * rec->dim2 + j;
    }
    if (f < 0) {
        error = kErrArrayIndex;
        return false;
    }
    if (flat != nullptr)
        *flat = f;
    return true;
}

// The record has to be a scalar and its kind has to match `text`. The index is set even when the
// kind is wrong, so callers go by the returned pointer. It points into the list's own block, and
// writing through it changes the list.
API_AddParType* VF_Params::FindScalar(VF_String const& name, bool text, long& index)
{
    index = GetParIndex(name);
    if (index < 0)
        return nullptr;
    API_AddParType* rec = Rec(index);
    if (IsArray(*rec) || IsText(*rec) != text) {
        error = kErrKind;
        return nullptr;
    }
    return rec;
}

// The counterpart of FindScalar for arrays. It says nothing about the length of the value block,
// which may be shorter than the dimensions; readers and writers check that themselves.
API_AddParType* VF_Params::FindArray(VF_String const& name, bool text, long& index)
{
    index = GetParIndex(name);
    if (index < 0)
        return nullptr;
    API_AddParType* rec = Rec(index);
    if (!IsArray(*rec) || IsText(*rec) != text) {
        error = kErrKind;
        return nullptr;
    }
    return rec;
}

// --- scalars --------------------------------------------------------------

double VF_Params::GetRealParam(char const* name)
{
    long k = -1;
    API_AddParType* rec = FindScalar(FromCName(name), false, k);
    // A failure gives 0, which is also a normal value. Callers that must tell the two apart look
    // at `error`, as GetSetDoubleParam does.
    if (rec == nullptr)
        return 0;
    Succeeded();
    return rec->value.real;
}

long VF_Params::SetRealParam(char const* name, double value)
{
    long k = -1;
    API_AddParType* rec = FindScalar(FromCName(name), false, k);
    if (rec == nullptr)
        return -1;
    rec->value.real = value;
    Succeeded();
    return k;
}

VF_String VF_Params::GetTextParam(VF_String const& name)
{
    long k = -1;
    API_AddParType* rec = FindScalar(name, true, k);
    if (rec == nullptr)
        return VF_String();
    long len = 0;
    // The scan stops at 255 units, so a field without a terminator is never read past its end.
    while (len < kTextUnits - 1 && rec->value.uStr[len] != 0)
        ++len;
    Succeeded();
    return FromUnits(rec->value.uStr, len);
}

long VF_Params::SetTextParam(VF_String const& name, VF_String const& text)
{
    const long k = GetParIndex(name);
    if (k < 0)
        return -1;
    if (StrIsNull(text)) {
        error = kErrNullText;
        return -1;
    }
    API_AddParType* rec = Rec(k);
    if (IsArray(*rec) || !IsText(*rec)) {
        error = kErrKind;
        return -1;
    }
    // The field holds 255 units and the terminator: a longer text is cut there,
    // never written past the field.
    long len = StrLen(text);
    if (len > kTextUnits - 1)
        len = kTextUnits - 1;
    // The whole field is cleared first: this puts the terminator in place and leaves nothing of a
    // longer old text behind it.
    std::memset(rec->value.uStr, 0, sizeof rec->value.uStr);
    std::memcpy(rec->value.uStr, StrUnits(text), static_cast<std::size_t>(len) * 2);
    Succeeded();
    return k;
}

// The named parameter becomes the active one and stays so afterwards; the calls below reach it
// through a null name. Mode 1 writes, other modes read. `value` changes only after a read without
// error.
bool VF_Params::GetSetDoubleParam(double& value, VF_String const& name, short mode)
{
    active = GetParIndex(name);
    if (active < 0)
        return false;
    Succeeded();
    if (mode == 1)
        return SetRealParam(nullptr, value) != -1;
    // The read returns 0 on failure as well, so `error` decides, which is why success is reported
    // before this call.
    const double v = GetRealParam(nullptr);
    if (error != 0)
        return false;
    value = v;
    return true;
}

template <typename T>
bool VF_Params::GetSetInteger(T& value, VF_String const& name, short mode)
{
    // Integers travel as doubles, because numeric parameters are stored that way. Reading cuts
    // toward zero: 2.9 gives 2 and -2.9 gives -2. On a failed read `value` keeps what it had.
    double v = static_cast<double>(value);
    if (mode == 1)
        return GetSetDoubleParam(v, name, 1);
    if (!GetSetDoubleParam(v, name, mode))
        return false;
    value = static_cast<T>(TruncToLong(v));
    return true;
}

bool VF_Params::GetSetLongParam(long& value, VF_String const& name, short mode) { return GetSetInteger(value, name, mode); }
bool VF_Params::GetSetLongParam(int& value, VF_String const& name, short mode) { return GetSetInteger(value, name, mode); }
bool VF_Params::GetSetShortParam(short& value, VF_String const& name, short mode) { return GetSetInteger(value, name, mode); }
bool VF_Params::GetSetAttributeIndexParam(int& value, VF_String const& name, short mode)
{
    return GetSetInteger(value, name, mode);
}

bool VF_Params::GetSetStringParam(VF_String& value, VF_String const& name, short mode)
{
    active = GetParIndex(name);
    if (active < 0)
        return false;
    Succeeded();
    if (mode == 1)
        return SetTextParam(VF_String(), value) != -1;
    // The same scheme as GetSetDoubleParam: the null name reads the active parameter, and `error`
    // tells a failure from a text that is merely empty.
    VF_String v = GetTextParam(VF_String());
    if (error != 0)
        return false;
    value = v;
    return true;
}

// --- arrays ---------------------------------------------------------------

long VF_Params::SetRealArrayParam(VF_String const& name, long i, long j, double value)
{
    long k = -1, flat = 0;
    API_AddParType* rec = FindArray(name, false, k);
    if (rec == nullptr || !CheckArrayIndexes(i, j, rec, &flat))
        return -1;
    // The dimensions passed the check above, but the block may still be smaller than they say;
    // this test also covers a null handle, whose count is 0.
    if (flat >= DoubleCount(rec->value.array)) {
        error = kErrArrayIndex;  // a handle shorter than its dimensions
        return -1;
    }
    Doubles(rec->value.array)[flat] = value;
    Succeeded();
    return k;
}

long VF_Params::SetRealArrayParam(char const* name, long i, long j, double value)
{
    return SetRealArrayParam(FromCName(name), i, j, value);
}

double VF_Params::GetRealArrayParam(VF_String const& name, long i, long j)
{
    long k = -1, flat = 0;
    API_AddParType* rec = FindArray(name, false, k);
    // As with scalars, a failed read gives 0 and `error` tells it from a stored zero.
    if (rec == nullptr || !CheckArrayIndexes(i, j, rec, &flat))
        return 0;
    if (flat >= DoubleCount(rec->value.array)) {
        error = kErrArrayIndex;
        return 0;
    }
    Succeeded();
    return Doubles(rec->value.array)[flat];
}

VF_String VF_Params::GetTextArrayParam(VF_String const& name, long i, long j)
{
    long k = -1, flat = 0;
    API_AddParType* rec = FindArray(name, true, k);
    if (rec == nullptr || !CheckArrayIndexes(i, j, rec, &flat))
        return VF_String();
    Succeeded();
    // A block that holds fewer strings than its dimensions promise gives the empty text here, not
    // an error.
    return StringAt(rec->value.array, flat);
}

bool VF_Params::SetTextArrayParam_FromParam(API_AddParType* rec, long i, long j, VF_String const& text)
{
    if (StrIsNull(text)) {
        error = kErrNullText;
        return false;
    }
    if (!IsArray(*rec) || !IsText(*rec)) {
        error = kErrKind;
        return false;
    }
    long flat = 0;
    if (!CheckArrayIndexes(i, j, rec, &flat))
        return false;
    GSHandle h = rec->value.array;
    const long n = UnitCount(h);
    long start = 0, oldSize = 0;
    LocateString(Units(h), n, flat, start, oldSize);
    const long len = StrLen(text);
    // A text of the same length is written over the old one; its terminator is already in place
    // and the other strings do not move.
    if (len + 1 == oldSize) {
        std::memcpy(Units(h) + start, StrUnits(text), static_cast<std::size_t>(len) * 2);
        Succeeded();
        return true;
    }
    // Strings behind the replaced one have to be carried over. Replacing "ab" with "xyz" in the
    // units a b 0 c 0 has start 0 and old size 3, so 5 - 0 - 3 = 2 units follow, and the new block
    // takes 0 + 3 + 1 + 2 = 6 units.
    const long after = n - start - oldSize;
    GSHandle fresh = NewHandle((start + len + 1 + after) * 2);
    if (fresh == nullptr) {
        error = kErrMemory;
        return false;
    }
    Unit* out = Units(fresh);
    if (start > 0)
        std::memcpy(out, Units(h), static_cast<std::size_t>(start) * 2);
    if (len > 0)
        std::memcpy(out + start, StrUnits(text), static_cast<std::size_t>(len) * 2);
    out[start + len] = 0;
    if (after > 0)
        std::memcpy(out + start + len + 1, Units(h) + start + oldSize, static_cast<std::size_t>(after) * 2);
    // The old block is freed last, since its head and tail were just copied from it. When the
    // allocation fails, the record still has its old block.
    if (h != nullptr)
        BMKillHandle(h);
    rec->value.array = fresh;
    Succeeded();
    return true;
}

long VF_Params::SetTextArrayParam(VF_String const& name, long i, long j, VF_String const& text)
{
    const long k = GetParIndex(name);
    if (k < 0)
        return -1;
    return SetTextArrayParam_FromParam(Rec(k), i, j, text) ? k : -1;
}

long VF_Params::SetTextArrayParam(char const* name, long i, VF_String const& text)
{
    // The -1 makes i a flat index, so this form also reaches the elements of an array with several
    // columns.
    return SetTextArrayParam(FromCName(name), i, -1, text);
}

long VF_Params::SetTextFullArrayParam(VF_String const& name, VF_List<VF_String>& texts)
{
    if (texts.GetCount() <= 0)
        return -1;
    long k = -1;
    API_AddParType* rec = FindArray(name, true, k);
    if (rec == nullptr)
        return -1;
    // The list must hold exactly one text per element, 6 for a 2 x 3 array, because the dimensions
    // are not changed here. SetLongTextParam is the call that adapts them.
    if (texts.GetCount() != Elements(*rec))
        return -1;
    GSHandle fresh = PackStrings(texts.GetData(), texts.GetCount());
    if (fresh == nullptr) {
        error = kErrMemory;
        return -1;
    }
    if (rec->value.array != nullptr)
        BMKillHandle(rec->value.array);
    rec->value.array = fresh;
    Succeeded();
    return k;
}

long VF_Params::SetLongTextParam(VF_String const& name, long lineLength, VF_String const& text, bool wrap)
{
    const long k = GetParIndex(name);
    if (k < 0)
        return -1;
    if (StrIsNull(text)) {
        error = kErrNullText;
        return -1;
    }
    API_AddParType* rec = Rec(k);
    if (!IsArray(*rec) || !IsText(*rec)) {
        error = kErrKind;
        return -1;
    }
    if (lineLength < 1) {
        error = kErrDimension;  // a line of no units would never end
        return -1;
    }
    VF_List<VF_String> lines;
    CutLines(StrUnits(text), StrLen(text), lineLength, wrap, lines);
    // The line count is about to become dim1, a 32-bit field, so a larger count is refused before
    // the record changes.
    if (lines.GetCount() > std::numeric_limits<std::int32_t>::max()) {
        error = kErrDimension;
        return -1;
    }
    GSHandle fresh = PackStrings(lines.GetData(), lines.GetCount());
    if (fresh == nullptr) {
        error = kErrMemory;
        return -1;
    }
    if (rec->value.array != nullptr)
        BMKillHandle(rec->value.array);
    rec->value.array = fresh;
    // Dimensions and block have to change together: the array becomes one column with a line in
    // each row, whatever its shape was.
    rec->dim1 = static_cast<std::int32_t>(lines.GetCount());
    rec->dim2 = 1;
    Succeeded();
    return k;
}

VF_String VF_Params::GetLongTextParam(VF_String const& name, bool lineFeeds)
{
    long k = -1;
    API_AddParType* rec = FindArray(name, true, k);
    if (rec == nullptr)
        return VF_String();
    // The units are kept as they are: narrowing them to bytes would lose every
    // character outside the platform encoding (Japanese, Russian ...).
    const Unit* u = Units(rec->value.array);
    const long n = UnitCount(rec->value.array);
    VF_String out(kNoUnits);
    // Strings are joined in their stored order. The units a b 0 c 0 give "ab", LF, "c", LF with
    // lineFeeds, and "abc" without.
    long runStart = 0;
    for (long i = 0; i < n; ++i) {
        if (u[i] != 0)
            continue;
        if (i > runStart)
            out.THIS_Append(u + runStart, static_cast<unsigned int>(i - runStart));
        if (lineFeeds) {
            const Unit lf = 10;
            out.THIS_Append(&lf, 1);
        }
        runStart = i + 1;
    }
    // A last string without a terminator is still taken, but gets no line feed.
    if (n > runStart)
        out.THIS_Append(u + runStart, static_cast<unsigned int>(n - runStart));
    Succeeded();
    return out;
}

// With `fresh` the old values are dropped; otherwise elements keep their flat index, not their row
// and column. Going from 2 x 3 to 2 x 4, the old element (1, 0) at flat index 3 becomes (0, 3).
// The record keeps its old block and dimensions when this returns false.
bool VF_Params::ReDimArrayParam_FromParam(API_AddParType* rec, long d1, long d2, bool fresh)
{
    if (d1 < 1 || d2 < 1 || d1 > std::numeric_limits<std::int32_t>::max() ||
        d2 > std::numeric_limits<std::int32_t>::max()) {
        error = kErrDimension;
        return false;
    }
    if (!IsArray(*rec)) {
        error = kErrKind;
        return false;
    }
    const long newCount = d1 * d2;
    const bool text = IsText(*rec);
    // The limit is set on the element count, by the bytes an element takes at least: 2 for an
    // empty text, 8 for a double. The byte count of a fresh array then fits the host's size type.
    if (newCount > (text ? std::numeric_limits<GSSize>::max() / 2 : std::numeric_limits<GSSize>::max() / 8)) {
        error = kErrMemory;
        return false;
    }
    GSHandle h = rec->value.array;
    if (fresh) {
        // Zero-filled: d1 x d2 zero doubles, or as many empty strings.
        GSHandle n = NewHandle(newCount * (text ? 2 : 8));
        if (n == nullptr) {
            error = kErrMemory;
            return false;
        }
        if (h != nullptr)
            BMKillHandle(h);
        rec->value.array = n;
    } else {
        if (rec->dim1 == d1 && rec->dim2 == d2) {
            Succeeded();
            return true;
        }
        long bytes = newCount * 8;
        if (text) {
            const long oldCount = Elements(*rec);
            // Growing adds one unit per new element, the terminator of an empty string: from 2 to
            // 5 texts takes 3 more units, which have to be zero. Shrinking cuts the block behind
            // the last string that stays.
            bytes = newCount >= oldCount ? (UnitCount(h) + (newCount - oldCount)) * 2 : PrefixUnits(h, newCount) * 2;
        }
        if (bytes > std::numeric_limits<GSSize>::max()) {
            error = kErrMemory;  // more than one host handle can hold
            return false;
        }
        GSHandle n = h == nullptr ? NewHandle(bytes) : BMReallocHandle(h, static_cast<GSSize>(bytes), ALLCLEAR, 0);
        if (n == nullptr) {
            error = kErrMemory;
            return false;
        }
        // Resizing may hand back another handle, so the record takes the returned one.
        rec->value.array = n;
    }
    rec->dim1 = static_cast<std::int32_t>(d1);
    rec->dim2 = static_cast<std::int32_t>(d2);
    Succeeded();
    return true;
}

long VF_Params::ReDimArrayParam(VF_String const& name, long d1, long d2, bool fresh)
{
    const long k = GetParIndex(name);
    if (k < 0)
        return -1;
    if (d1 < 1 || d2 < 1) {
        error = kErrDimension;
        return -1;
    }
    return ReDimArrayParam_FromParam(Rec(k), d1, d2, fresh) ? k : -1;
}

// --- matrices -------------------------------------------------------------

bool VF_Params::ReadMatrixDims(VF_String const& name, long& dim1, long& dim2)
{
    long d1 = 0, d2 = 0;
    if (GetArrayParamDims(name, &d1, &d2) < 0)
        return false;
    dim1 = d1;
    dim2 = d2;
    return true;
}

bool VF_Params::WriteMatrixEmpty(VF_String const& name)
{
    const long k = GetParIndex(name);
    if (k < 0)
        return false;
    // An empty matrix cannot be stored with dimensions of 0, since the record would no longer
    // count as an array. It is kept as 1 x 1 instead, and reading it back gives one element.
    if (!ReDimArrayParam_FromParam(Rec(k), 1, 1, true))
        return false;
    return true;  // the fresh 1 x 1 array holds 0 or the empty text
}

template <typename T>
bool VF_Params::GetSetIntMatrix(VF_List<T>& values, long& dim1, long& dim2, char* name, short mode)
{
    if (mode != 0 && mode != 1)
        return false;
    // The parameter is made active here, so the double version below can be called with the null
    // name. Values pass through a list of doubles in both directions.
    if (SetActParam(name) < 0)
        return false;
    VF_List<double> numbers;
    if (mode == 1) {
        for (long k = 0; k < values.GetCount(); ++k)
            numbers.AddData(static_cast<double>(values[k]), -1);
        return GetSetMatrixDoubleParam(numbers, dim1, dim2, VF_String(), 1);
    }
    if (!GetSetMatrixDoubleParam(numbers, dim1, dim2, VF_String(), 0))
        return false;
    // Values are appended to what the list already holds, and none are added if the read failed.
    for (long k = 0; k < numbers.GetCount(); ++k)
        values.AddData(static_cast<T>(TruncToLong(numbers[k])), -1);
    return true;
}

bool VF_Params::GetSetMatrixShortParam(VF_List<short>& values, long& dim1, long& dim2, char* name, short mode)
{
    return GetSetIntMatrix(values, dim1, dim2, name, mode);
}

bool VF_Params::GetSetMatrixShortParam(VF_List<int>& values, long& dim1, long& dim2, char* name, short mode)
{
    if (mode != 0 && mode != 1)
        return false;
    // Writing takes the full int values; the detour through 16 bits below applies to reading.
    if (mode == 1)
        return GetSetIntMatrix(values, dim1, dim2, name, mode);
    // Read as 16-bit values, then widened.
    VF_List<short> shorts;
    if (!GetSetIntMatrix(shorts, dim1, dim2, name, 0))
        return false;
    for (long k = 0; k < shorts.GetCount(); ++k)
        values.AddData(static_cast<int>(shorts[k]), -1);
    return true;
}

bool VF_Params::GetSetMatrixUShortParam(VF_List<unsigned short>& values, long& dim1, long& dim2, char* name,
                                        short mode)
{
    return GetSetIntMatrix(values, dim1, dim2, name, mode);
}

bool VF_Params::GetSetMatrixLongParam(VF_List<long>& values, long& dim1, long& dim2, char* name, short mode)
{
    return GetSetIntMatrix(values, dim1, dim2, name, mode);
}

template <typename T, typename Read, typename Write>
bool VF_Params::GetSetMatrix(VF_List<T>& values, long& dim1, long& dim2, VF_String const& name, short mode, Read read,
                             Write write)
{
    if (mode != 0 && mode != 1)
        return false;
    // From here the parameter is addressed as the active one, so the reader and writer given by
    // the caller must accept the null name.
    active = GetParIndex(name);
    if (active < 0)
        return false;
    const VF_String act;  // the active parameter from here on
    if (mode == 0) {
        long d1 = 0, d2 = 0;
        if (!ReadMatrixDims(act, d1, d2))
            return false;
        dim1 = d1;
        dim2 = d2;
        for (long i = 0; i < d1; ++i)
            for (long j = 0; j < d2; ++j) {
                // A failed read returns a neutral value, so `error` is tested after each element.
                // Values read before the failure stay in the list, and dim1 and dim2 are already
                // set.
                T v = read(act, i, j);
                if (error != 0)
                    return false;
                values.AddData(v, -1);
            }
        return true;
    }
    // An empty list is handled before the dimensions are checked, so they may be 0 here.
    if (values.GetCount() == 0)
        return WriteMatrixEmpty(act);
    // The missing values of a short list are never read: refuse it before any change.
    if (dim1 < 1 || dim2 < 1 || values.GetCount() < dim1 * dim2) {
        error = dim1 < 1 || dim2 < 1 ? kErrDimension : kErrArrayIndex;
        return false;
    }
    // The array is rebuilt with the wanted shape before the elements go in. A write that fails
    // later leaves the rest as zeros or empty texts; the old values are gone by then.
    if (ReDimArrayParam(act, dim1, dim2, true) < 0)
        return false;
    // The list is read row by row, in the order CheckArrayIndexes uses: with dim2 = 3, element (1,
    // 2) is values[5].
    for (long i = 0; i < dim1; ++i)
        for (long j = 0; j < dim2; ++j)
            if (write(act, i, j, values[i * dim2 + j]) < 0)
                return false;
    return true;
}

bool VF_Params::GetSetMatrixDoubleParam(VF_List<double>& values, long& dim1, long& dim2, VF_String const& name,
                                        short mode)
{
    return GetSetMatrix(
        values, dim1, dim2, name, mode,
        [this](VF_String const& act, long i, long j) { return GetRealArrayParam(act, i, j); },
        [this](VF_String const& act, long i, long j, double v) { return SetRealArrayParam(act, i, j, v); });
}

bool VF_Params::GetSetMatrixStringParam(VF_List<VF_String>& values, long& dim1, long& dim2, VF_String const& name,
                                        short mode)
{
    return GetSetMatrix(
        values, dim1, dim2, name, mode,
        [this](VF_String const& act, long i, long j) { return GetTextArrayParam(act, i, j); },
        [this](VF_String const& act, long i, long j, VF_String const& v) {
            // SetTextArrayParam refuses a null text, which would stop the matrix half written, so
            // it is stored as the empty text.
            return SetTextArrayParam(act, i, j, StrIsNull(v) ? VF_String(kNoUnits) : v);
        });
}

// --- copies ---------------------------------------------------------------

bool VF_Params::CopyParamTo(VF_Params& target, VF_String const& sourceName, VF_String const& targetName, bool sameDims,
                            bool keepTargetDims)
{
    const long ks = GetParIndex(sourceName);
    // A missing target name sets the error in `target`, not in this object.
    const long kt = target.GetParIndex(targetName);
    if (ks < 0 || kt < 0)
        return false;
    API_AddParType& src = *Rec(ks);
    API_AddParType& dst = *target.Rec(kt);
    if (&src == &dst) {
        Succeeded();
        return true;
    }
    // Kinds have to match exactly by typeID, not just number against number. A mismatch returns
    // false and changes nothing.
    if (IsArray(src) != IsArray(dst) || src.typeID != dst.typeID)
        return false;
    if (sameDims && (src.dim1 != dst.dim1 || src.dim2 != dst.dim2))
        return false;
    if (!IsArray(src)) {
        if (IsText(src))
            std::memcpy(dst.value.uStr, src.value.uStr, sizeof dst.value.uStr);
        else
            dst.value.real = src.value.real;
        Succeeded();
        return true;
    }
    GSHandle sh = src.value.array;
    GSHandle dh = dst.value.array;
    if (!keepTargetDims) {
        // The copy is made before the target's block is freed, so a failed allocation leaves the
        // target whole. The target also takes the source's dimensions, keeping them in step with
        // the new block.
        GSHandle copy = sh == nullptr ? NewHandle(0) : CopyHandle(sh);
        if (copy == nullptr) {
            error = kErrMemory;
            return false;
        }
        if (dh != nullptr)
            BMKillHandle(dh);
        dst.value.array = copy;
        dst.dim1 = src.dim1;
        dst.dim2 = src.dim2;
        Succeeded();
        return true;
    }
    // Keeping the target's dimensions copies just the elements both arrays have, by flat index: 6
    // source values into a target of 4 fill those 4, and 4 into 6 leave the last 2 as they were.
    long n = std::min(Elements(src), Elements(dst));
    if (!IsText(src)) {
        // The blocks themselves may be shorter than the dimensions, so their sizes limit the copy
        // as well.
        n = std::min(n, std::min(DoubleCount(sh), DoubleCount(dh)));
        if (n > 0)
            std::memcpy(Doubles(dh), Doubles(sh), static_cast<std::size_t>(n) * 8);
        Succeeded();
        return true;
    }
    // The first n strings of the source, then the target's strings from n on.
    const long head = PrefixUnits(sh, n);
    const long tailStart = PrefixUnits(dh, n);
    const long tail = UnitCount(dh) - tailStart;
    GSHandle fresh = NewHandle((head + tail) * 2);
    if (fresh == nullptr) {
        error = kErrMemory;
        return false;
    }
    if (head > 0)
        std::memcpy(Units(fresh), Units(sh), static_cast<std::size_t>(head) * 2);
    if (tail > 0)
        std::memcpy(Units(fresh) + head, Units(dh) + tailStart, static_cast<std::size_t>(tail) * 2);
    if (dh != nullptr)
        BMKillHandle(dh);
    dst.value.array = fresh;
    Succeeded();
    return true;
}

// The returned list and the handles inside it belong to the caller; the original is not changed. A
// null list gives null without an error code.
API_AddParType** VF_Params::CopyParams()
{
    if (handle == nullptr)
        return nullptr;
    GSHandle copy = CopyHandle(Raw(handle));
    if (copy == nullptr) {
        error = kErrMemory;
        return nullptr;
    }
    auto** out = reinterpret_cast<API_AddParType**>(copy);
    // Each record gets its own array and value-list handles; on a failure
    // everything copied so far goes again.
    for (long k = 0; k < count; ++k) {
        API_AddParType& rec = (*out)[k];
        const API_AddParType& from = *Rec(k);
        // The block copy above also copied the handle values, which still point at the source's
        // arrays. They are cleared before the real copies are made, so that the cleanup below
        // cannot free blocks of the source.
        if (OwnsArray(rec))
            rec.value.array = nullptr;
        rec.valueDescs = nullptr;
        bool ok = true;
        if (OwnsArray(from) && from.value.array != nullptr) {
            rec.value.array = CopyHandle(from.value.array);
            ok = rec.value.array != nullptr;
        }
        if (ok && from.valueDescs != nullptr) {
            rec.valueDescs = CopyHandle(from.valueDescs);
            ok = rec.valueDescs != nullptr;
        }
        if (!ok) {
            // The cleanup stops at record k. Later records still hold handles of the source list,
            // which must stay alive.
            for (long m = 0; m <= k; ++m) {
                API_AddParType& r = (*out)[m];
                if (OwnsArray(r) && r.value.array != nullptr)
                    BMKillHandle(r.value.array);
                if (r.valueDescs != nullptr)
                    BMKillHandle(r.valueDescs);
            }
            BMKillHandle(copy);
            error = kErrMemory;
            return nullptr;
        }
    }
    Succeeded();
    return out;
}

// Carries the changes between `before` and `after` over to `target`, leaving values that did not
// change as the target has them. Records are compared by position but written by name, with case
// ignored. The lists need the same number of records.
bool VF_Params::SetElementParams(API_AddParType** before, API_AddParType** after, API_AddParType** target,
                                 bool wholeArrays)
{
    VF_Params b(before), a(after), t(target);
    b.caseSensitive = a.caseSensitive = t.caseSensitive = false;
    if (b.count != a.count || b.count != t.count)
        return false;
    // The kinds are checked for the whole list before anything is written, so a mismatch returns
    // false with the target untouched.
    for (long k = 0; k < b.count; ++k) {
        const API_AddParType& rb = *b.Rec(k);
        const API_AddParType& ra = *a.Rec(k);
        const API_AddParType& rt = *t.Rec(k);
        if (IsArray(rb) != IsArray(ra) || IsArray(rb) != IsArray(rt) || IsText(rb) != IsText(ra) ||
            IsText(rb) != IsText(rt))
            return false;
    }
    // A failed copy does not stop the loop: the remaining records are still carried over, and the
    // result tells that something failed.
    bool ok = true;
    for (long k = 0; k < b.count; ++k) {
        const API_AddParType& rb = *b.Rec(k);
        const API_AddParType& ra = *a.Rec(k);
        const VF_String name = NameOf(ra);
        if (!IsArray(ra)) {
            bool differ;
            if (IsText(ra))
                differ = !ScalarTextsEqual(rb, ra);
            else
                differ = NumbersDiffer(rb.value.real, ra.value.real);
            if (differ && !a.CopyParamTo(t, name, name, false, false))
                ok = false;
            continue;
        }
        const long nb = Elements(rb);
        // Another number of elements means that they cannot be paired one to one, so the new array
        // is copied whole, with its dimensions.
        if (nb != Elements(ra)) {
            if (!a.CopyParamTo(t, name, name, false, false))
                ok = false;
            continue;
        }
        if (!IsText(ra)) {
            const double* vb = Doubles(rb.value.array);
            const double* va = Doubles(ra.value.array);
            // Element counts come from the dimensions; the block sizes limit them so that neither
            // array is read past its end.
            const long n = std::min(nb, std::min(DoubleCount(rb.value.array), DoubleCount(ra.value.array)));
            for (long e = n - 1; e >= 0; --e) {
                if (!NumbersDiffer(vb[e], va[e]))
                    continue;
                // With before 1, 2, 3 and after 1, 5, 3, a target of 9, 9, 9 becomes 1, 5, 3 when
                // whole arrays are wanted, and 9, 5, 9 otherwise. One difference is enough for a
                // whole copy, hence the break.
                if (wholeArrays) {
                    if (!a.CopyParamTo(t, name, name, false, false))
                        ok = false;
                    break;
                }
                if (t.SetRealArrayParam(name, e, -1, va[e]) < 0)
                    ok = false;
            }
            continue;
        }
        const long nt = Elements(*t.Rec(k));
        for (long e = nb - 1; e >= 0; --e) {
            const VF_String sb = StringAt(rb.value.array, e);
            const VF_String sa = StringAt(ra.value.array, e);
            if (VF_String::Compare(sb, 0, sa, 0, 0) == 0)
                continue;
            // A target with another number of strings has no matching flat positions, so it takes
            // the whole array even when single elements were asked for.
            if (wholeArrays || nt != nb) {
                if (!a.CopyParamTo(t, name, name, false, false))
                    ok = false;
                break;
            }
            if (t.SetTextArrayParam(name, e, -1, sa) < 0)
                ok = false;
        }
    }
    return ok;
}
