/*
 * Keeps a list of named, typed values and moves it between a binary file and a host parameter
 * handle. A file is the mark VFPF, an item count, then for each item a type byte, a name and the
 * value that its type calls for. WriteItem and ReadItem must agree on that layout byte for byte,
 * so a change to one needs the same change in the other. Reading goes through one Reader per load,
 * which checks sizes against the bytes left and reports the first failure. The parameter side
 * works through a VF_Params view whose active index is set before each item is moved.
 */
#include "framework/core/VF_Preferences.hpp"

#include "framework/core/VF_AddonConfig.hpp"
#include "framework/core/VF_File.hpp"
#include "framework/core/VF_Params.hpp"
#include "host/types/Report.hpp"
#include "host/io/FileSystem.hpp"

#include <cstring>

namespace {

constexpr VF_String::Encoding kPlatform = VF_String::EncPlatform;

// --- writing ---

bool WriteBytes(VF_File& f, void const* bytes, std::uint32_t n)
{
    // A short write counts as a failure too, so the byte count is compared as well as the error
    // code.
    std::uint32_t written = 0;
    return f.GetHostFile()->WriteBin(static_cast<char const*>(bytes), n, &written) == NoError && written == n;
}

// The high byte goes first by explicit shifts, so the file does not depend on the byte order of
// the machine: 258 is written as 0, 0, 1, 2. Negative integers arrive here cast to unsigned and
// get their sign back in Reader::I32.
bool WriteU32(VF_File& f, std::uint32_t v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    return WriteBytes(f, b, 4);
}

bool WriteDouble(VF_File& f, double d)
{
    // The bits are copied into an integer because shifts do not work on a double; the bytes then
    // leave from the highest (shift 56) to the lowest (shift 0).
    std::uint64_t v;
    std::memcpy(&v, &d, 8);
    unsigned char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<unsigned char>(v >> (56 - 8 * i));
    return WriteBytes(f, b, 8);
}

bool WriteItem(VF_File& f, VF_Preferences::VF_Pref_Elem const& e)
{
    const unsigned char type = static_cast<unsigned char>(e.type);
    if (!WriteBytes(f, &type, 1) || f.WriteString(e.name, kPlatform) != 0)
        return false;
    switch (e.type) {
    case 1: return WriteU32(f, static_cast<std::uint32_t>(e.integer));
    case 2: return WriteDouble(f, e.real);
    case 3: return f.WriteString(e.text, kPlatform) == 0;
    case 4:
    case 5:
    case 6: {
        // Only the two dimensions are stored, not the length of the list. The reader takes exactly
        // dim1 * dim2 values, so the list must hold that many or everything after it is read out
        // of step.
        if (!WriteU32(f, static_cast<std::uint32_t>(e.dim1)) || !WriteU32(f, static_cast<std::uint32_t>(e.dim2)))
            return false;
        bool ok = true;
        if (e.type == 4)
            for (long k = 0; ok && k < e.integers.GetCount(); ++k)
                ok = WriteU32(f, static_cast<std::uint32_t>(e.integers[k]));
        else if (e.type == 5)
            for (long k = 0; ok && k < e.reals.GetCount(); ++k)
                ok = WriteDouble(f, e.reals[k]);
        else
            for (long k = 0; ok && k < e.texts.GetCount(); ++k)
                ok = f.WriteString(e.texts[k], kPlatform) == 0;
        return ok;
    }
    // An item of another type is just its type byte and name; ReadItem likewise expects no value
    // after them.
    default: return true;
    }
}

// --- reading ---

class Reader {
public:
    // Both arguments are kept as references, so the file and the location must outlive the reader.
    Reader(VF_File& file, VF_Location const& location) : f(file), loc(location) {}

    bool Bytes(void* out, std::uint32_t n)
    {
        std::uint32_t read = 0;
        if (f.GetHostFile()->ReadBin(static_cast<char*>(out), n, &read) != NoError || read != n)
            return Fail("the file ends inside an item");
        return true;
    }
    bool I32(std::int32_t& v)
    {
        unsigned char b[4];
        if (!Bytes(b, 4))
            return false;
        // The first byte is widened to unsigned before the shift, since a value of 128 or more
        // shifted by 24 does not fit a signed int. The bytes 255, 255, 255, 254 give -2.
        v = static_cast<std::int32_t>((std::uint32_t(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3]);
        return true;
    }
    bool Double(double& d)
    {
        unsigned char b[8];
        if (!Bytes(b, 8))
            return false;
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | b[i];
        std::memcpy(&d, &v, 8);
        return true;
    }
    bool String(VF_String& s)
    {
        if (f.ReadString(s, kPlatform) != 0)
            return Fail("a text is cut short or its length runs past the end of the file");
        return true;
    }
    // Whether `count` values of at least `size` bytes each can still follow.
    bool Fits(long long count, unsigned long long size, char const* what)
    {
        unsigned long long left = 0;
        if (f.BytesLeft(left) != 0)
            return Fail("the file cannot be read");
        // Dividing the remaining bytes avoids a product that could overflow. With 20 bytes left
        // and 8 per value, 20 / 8 is 2, so a count of 3 is refused before any memory is taken for
        // it.
        if (count > 0 && static_cast<unsigned long long>(count) > left / size)
            return Fail(what);
        return true;
    }
    // Returns false in every case so that callers can fail and return in one statement. Only the
    // first reason is reported; later calls on the same reader stay silent.
    bool Fail(char const* why)
    {
        if (!reported)
            ACAPI_WriteReport("Preferences file \"%s\" not loaded: %s (item %ld).", false,
                              loc.ToCStr(VF_String::EncUTF8).Get(), why, item);
        reported = true;
        return false;
    }

    // The number of the item being read, counted from 1 for the report; it stays 0 while the
    // header is read.
    long item = 0;

private:
    VF_File& f;
    VF_Location const& loc;
    bool reported = false;
};

// Reads `m` values into new elements at the end of a list, each set to
// `initial` before its value is read. The list grows once: growing it by one
// element per value would copy it whole each time. A failed read leaves the
// values before it and the element it failed in, as an element-by-element
// append would.
template <class T, class ReadOne>
bool ReadInto(Reader& r, VF_List<T>& list, long long m, T const& initial, ReadOne readOne)
{
    const long before = list.GetCount();
    list.SetSize(before + static_cast<long>(m), true);
    // A list that did not reach the wanted size means the growth failed, and writing to the slots
    // below would run past its end.
    if (list.GetCount() != before + m)
        return r.Fail("out of memory");
    for (long k = 0; k < m; ++k) {
        T& slot = list[before + k];
        slot = initial;
        if (!readOne(slot, k)) {
            // Cuts off the slots that were never reached. With 5 elements before and a failure at
            // k = 2, 8 remain: the old 5, two complete ones and the one that failed.
            list.SetSize(before + k + 1, true);
            return false;
        }
    }
    return true;
}

bool ReadArray(Reader& r, VF_Preferences::VF_Pref_Elem& e)
{
    if (!r.I32(e.dim1) || !r.I32(e.dim2))
        return false;
    // The product is formed in 64 bits, as two 32-bit dimensions such as 100000 by 100000 overflow
    // a 32-bit result. A product of zero or less means that no values follow.
    const long long m = static_cast<long long>(e.dim1) * e.dim2;
    if (m <= 0)
        return true;
    const unsigned long long least = e.type == 5 ? 8 : 4;  // a string is at least its count
    if (!r.Fits(m, least, "an array is larger than the rest of the file"))
        return false;
    if (e.type == 4)
        return ReadInto(r, e.integers, m, 0, [&r](int& v, long) {
            // I32 leaves its argument alone on failure, so a failed read stores 0 in the element.
            std::int32_t read = 0;
            const bool ok = r.I32(read);
            v = read;
            return ok;
        });
    if (e.type == 5)
        return ReadInto(r, e.reals, m, 0.0, [&r](double& v, long) { return r.Double(v); });
    return ReadInto(r, e.texts, m, VF_String("", kPlatform), [&r](VF_String& v, long) { return r.String(v); });
}

bool ReadItem(Reader& r, VF_Preferences::VF_Pref_Elem& e)
{
    signed char type = 0;
    if (!r.Bytes(&type, 1))
        return false;
    e.type = type;
    if (!r.String(e.name))
        return false;
    switch (e.type) {
    case 1: return r.I32(e.integer);
    case 2: return r.Double(e.real);
    case 3: return r.String(e.text);
    case 4:
    case 5:
    case 6: return ReadArray(r, e);
    default: return true;
    }
}

}  // namespace

VF_Preferences::VF_Pref_Elem::VF_Pref_Elem() : type(0), integer(0), real(0.0), dim1(0), dim2(0) {}

VF_Preferences::VF_Pref_Elem::VF_Pref_Elem(VF_Pref_Elem const& o)
    : type(o.type), name(o.name), integer(o.integer), real(o.real), text(o.text), dim1(o.dim1), dim2(o.dim2),
      integers(o.integers), reals(o.reals), texts(o.texts)
{
}

VF_Preferences::VF_Pref_Elem& VF_Preferences::VF_Pref_Elem::operator=(VF_Pref_Elem const& o)
{
    if (this != &o) {
        type = o.type;
        name = o.name;
        integer = o.integer;
        real = o.real;
        text = o.text;
        dim1 = o.dim1;
        dim2 = o.dim2;
        integers = o.integers;
        reals = o.reals;
        texts = o.texts;
    }
    return *this;
}

VF_Location VF_Preferences::GetDefaultPrefLoc()
{
    IO::Location folder;
    VF_Location loc;
    // Without a settings folder the caller gets a location that was never set.
    if (IO::fileSystem.GetSpecialLocation(IO::FileSystem::SettingsFolderId, &folder) != NoError)
        return loc;
    loc.Set(folder);
    loc += "/";
    loc += sett_ADDON_SETTINGS_FILE_NAME;
    loc += ".prf";
    return loc;
}

bool VF_Preferences::SavePreferences(VF_Location const& location)
{
    VF_File f;
    if (f.Open(location, 2) != 0)
        return false;
    if (!WriteBytes(f, "VFPF", 4) || !WriteU32(f, static_cast<std::uint32_t>(items.GetCount())))
        return false;
    for (long i = 0; i < items.GetCount(); ++i)
        if (!WriteItem(f, items[i]))
            return false;
    // Closing is part of the result, because a write error may only show up when the file is
    // closed.
    return f.GetHostFile()->Close() == NoError;
}

bool VF_Preferences::LoadPreferences(VF_Location const& location, bool reset)
{
    VF_File f;
    if (f.Open(location, 0) != 0)
        return false;
    // Done only once the file is open, so a file that cannot be opened leaves the items untouched.
    // Any later refusal finds the list already emptied. Without reset, the loaded items are added
    // after the existing ones.
    if (reset)
        items.Reset();
    Reader r(f, location);
    // Refused before anything is read: every item costs the list far more
    // memory than its few bytes in the file.
    unsigned long long length = 0;
    if (f.BytesLeft(length) != 0)
        return r.Fail("the file cannot be read");
    if (length > kMaxPreferencesFileSize)
        return r.Fail("the file is too large for a preferences file");
    char magic[4];
    if (!r.Bytes(magic, 4))
        return false;
    if (std::memcmp(magic, "VFPF", 4) != 0)
        return r.Fail("it is not a preferences file");
    std::int32_t n = 0;
    if (!r.I32(n))
        return false;
    // A count of zero or less is a valid file without items.
    if (n <= 0)
        return true;
    // Every item holds at least its type byte and its name's count.
    if (!r.Fits(n, 5, "the item count is larger than the file can hold"))
        return false;
    return ReadInto(r, items, n, VF_Pref_Elem(), [&r](VF_Pref_Elem& e, long i) {
        // Set before the item is read so that a failure inside it is reported under its own
        // number.
        r.item = i + 1;
        return ReadItem(r, e);
    });
}

// --- parameters ---
//
// The parameter handle is read and written through a VF_Params view with
// names compared case-sensitively: the first equal name wins. The view's
// active parameter stands for "the parameter at this index" (a null name).

namespace {

void ImportOne(VF_Params& view, long index, VF_Preferences::VF_Pref_Elem& e)
{
    const VF_String current;  // null: the active parameter
    // Must come before the calls that pass a null name, since they act on whichever parameter is
    // active.
    view.active = index;
    e.name = view.GetParamName(index);
    if (view.IsArrayParam(current)) {
        long d1 = 0, d2 = 0;
        view.GetArrayParamDims(current, &d1, &d2);
        e.dim1 = static_cast<std::int32_t>(d1);
        e.dim2 = static_cast<std::int32_t>(d2);
        const long long m = static_cast<long long>(d1) * d2;
        const bool text = view.IsTextParam(current);
        // Numbers are imported as reals, so import yields types 5 and 2 and never the integer
        // types 4 and 1.
        e.type = text ? 6 : 5;
        // Passing -1 as the second index makes k a flat index: a 2 by 3 array is read with k from
        // 0 to 5.
        for (long long k = 0; k < m; ++k) {
            if (text)
                e.texts.AddData(view.GetTextArrayParam(current, static_cast<long>(k), -1), -1);
            else
                e.reals.AddData(view.GetRealArrayParam(current, static_cast<long>(k), -1), -1);
        }
    } else if (view.IsTextParam(current)) {
        e.type = 3;
        e.text = view.GetTextParam(current);
    } else {
        e.type = 2;
        e.real = view.GetRealParam(nullptr);
    }
}

// The result tells whether the parameter's kind suits the item, not whether the view accepted each
// value, as the results of the setters are not looked at. Integers and reals both go to numeric
// parameters.
bool ExportOne(VF_Params& view, long index, VF_Preferences::VF_Pref_Elem const& e)
{
    const VF_String current;  // null: the active parameter
    view.active = index;
    const bool isArray = view.IsArrayParam(current);
    const bool isText = view.IsTextParam(current);
    switch (e.type) {
    case 1:
    case 2:
        if (isArray || isText)
            return false;
        view.SetRealParam(nullptr, e.type == 1 ? static_cast<double>(e.integer) : e.real);
        return true;
    case 3:
        if (isArray || !isText)
            return false;
        // A null text is replaced by a non-null one, because the view has an error code for null
        // texts.
        view.SetTextParam(current, e.text.IsNull() ? VF_String("", kPlatform) : e.text);
        return true;
    case 4:
    case 5:
        if (!isArray || isText)
            return false;
        // The dimensions are set before the values, since the index check works against the
        // array's current size.
        view.ReDimArrayParam(current, e.dim1, e.dim2, true);
        // Values beyond the new size are refused by the view's index check.
        for (long k = 0; k < (e.type == 4 ? e.integers.GetCount() : e.reals.GetCount()); ++k)
            view.SetRealArrayParam(current, k, -1, e.type == 4 ? static_cast<double>(e.integers[k]) : e.reals[k]);
        return true;
    case 6:
        if (!isArray || !isText)
            return false;
        view.ReDimArrayParam(current, e.dim1, e.dim2, true);
        for (long k = 0; k < e.texts.GetCount(); ++k)
            view.SetTextArrayParam(current, k, -1, e.texts[k].IsNull() ? VF_String("", kPlatform) : e.texts[k]);
        return true;
    default: return true;
    }
}

}  // namespace

void VF_Preferences::ImportFromParams(API_AddParType** params, bool reset)
{
    if (reset)
        items.Reset();
    VF_Params view(params);
    view.caseSensitive = true;
    for (long i = 0; i < view.count; ++i) {
        const long before = items.GetCount();
        items.AddData(VF_Pref_Elem(), -1);
        // If the list did not grow, Last() would be an earlier item and the import would overwrite
        // it, so the import ends here.
        if (items.GetCount() != before + 1)
            return;
        ImportOne(view, i, items.Last());
    }
}

bool VF_Preferences::ExportToParams(API_AddParType** params)
{
    VF_Params view(params);
    view.caseSensitive = true;
    for (long i = 0; i < items.GetCount(); ++i) {
        VF_String const& name = items[i].name;
        // A null name would be taken as the active parameter, left over from the previous item, so
        // it is turned into "not found" instead.
        const long index = name.IsNull() ? -1 : view.GetParIndex(name);
        // The first item without a matching parameter ends the export; the items before it have
        // already been written to the handle.
        if (index < 0 || !ExportOne(view, index, items[i]))
            return false;
    }
    return true;
}
