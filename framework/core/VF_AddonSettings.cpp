/*
 * Keeps two lists of key and value texts in memory, the add-on's own and a shared one, and moves
 * them to and from .cfg files in the host's settings folder. Loading reads the file, decodes its
 * bytes and parses records into the list; saving builds the same format from the list and encodes
 * it. The Set, Remove and Clear calls change just the list, so a Save must follow to keep the
 * change. A failed parse marks the list as damaged, which blocks saving until a later load
 * succeeds.
 */
#include "framework/core/VF_AddonSettings.hpp"

#include "framework/core/VF_AddonConfig.hpp"
#include "framework/core/VF_File.hpp"
#include "host/types/Report.hpp"
#include "host/io/FileSystem.hpp"

namespace {

constexpr VF_String::Encoding kPlatform = VF_String::EncPlatform;

// The state of one settings file. While loaded is false, a Get that may load reads the file again.
struct SettingsList {
    VF_List<VF_Setting>* list = nullptr;
    bool loaded = false;
    // The last load failed: the file holds what this list does not, so it
    // must not be saved over.
    bool damaged = false;
};

// Creates the list on first use, so callers can use s.list without a null check, also after
// VF_AddonSettings_Free. A type other than VF_AddonSettings_Own gets the shared list.
SettingsList& Of(VF_AddonSettings_Type type)
{
    static SettingsList own, shared;
    SettingsList& s = type == VF_AddonSettings_Own ? own : shared;
    if (s.list == nullptr)
        s.list = new VF_List<VF_Setting>();
    return s;
}

VF_String Text(char const* bytes, unsigned long long n)
{
    VF_String s("", kPlatform);
    if (n > 0)
        s.Set(bytes, static_cast<unsigned int>(n), kPlatform);
    return s;
}

// Returns the index of the first record with this key, or -1. With duplicate keys in a file, the
// later ones stay in the list but are not found by key.
long Find(VF_List<VF_Setting> const& list, VF_String const& key)
{
    for (long i = 0; i < list.GetCount(); ++i)
        if (list[i].key.GetLength() == key.GetLength() && VF_String::Compare(list[i].key, 0, key, 0, 0) == 0)
            return i;
    return -1;
}

// Decoding changes no positions, so a parse offset is also the byte position in the file on disk.
void ReportDamaged(VF_Location const& location, char const* why, unsigned long long offset)
{
    ACAPI_WriteReport("Settings file \"%s\" not loaded: %s (byte %llu). It is left as it is.", false,
                      location.ToCStr(VF_String::EncUTF8).Get(), why, offset);
}

// Finds the line break at or after `from`: LF, CR LF or a lone CR. Sets the
// break's first byte and the byte after it; false when the data ends first.
bool NextBreak(char const* d, unsigned long long size, unsigned long long from, unsigned long long& breakAt,
               unsigned long long& after)
{
    for (unsigned long long i = from; i < size; ++i) {
        if (d[i] == '\n') {
            breakAt = i;
            after = i + 1;
            return true;
        }
        if (d[i] == '\r') {
            breakAt = i;
            // CR LF counts as one break. In "a\r\nb" the break is at 1 and the next line starts at
            // 3; a lone CR at 1 would make it 2.
            after = i + 1 < size && d[i + 1] == '\n' ? i + 2 : i + 1;
            return true;
        }
    }
    return false;
}

// Parses the plain text of a settings file; on failure `why` and `offset` tell
// where. Records parsed before a failure stay in the list.
bool Parse(char const* d, unsigned long long size, VF_List<VF_Setting>& list, char const*& why,
           unsigned long long& offset)
{
    unsigned long long p = 0;
    while (p < size) {
        // Errors found at the start of a record or in an empty key report this position; the other
        // failures set their own.
        offset = p;
        if (d[p] != '$') {
            why = "a record does not start with \"$\"";
            return false;
        }
        // The key runs to the colon on the same line; a line break or a NUL
        // before it is no key the writer could have written (a NUL would end
        // the key in every C text it passes through).
        unsigned long long colon = p + 1;
        while (colon < size && d[colon] != ':' && d[colon] != '\n' && d[colon] != '\r' && d[colon] != '\0')
            ++colon;
        if (colon >= size || d[colon] != ':') {
            offset = colon;
            why = colon >= size || d[colon] == '\n' || d[colon] == '\r' ? "a key has no \":\" on its line"
                                                                          : "a key holds a NUL byte";
            return false;
        }
        if (colon == p + 1) {
            why = "a key is empty";
            return false;
        }
        if (colon + 1 >= size)
            return true;  // a record with nothing after the colon is dropped
        // The byte after the colon is skipped, whatever it is (the writer puts
        // a space there; other add-ons sharing the file may not), except a
        // line break: skipping that would merge the next record into this
        // value.
        if (d[colon + 1] == '\n' || d[colon + 1] == '\r') {
            offset = colon + 1;
            why = "a key is followed by a line break instead of its value";
            return false;
        }
        // For "$k: v" at position 0 the colon is at 2 and the value starts at 4.
        const unsigned long long valueStart = colon + 2;
        if (valueStart >= size)
            return true;  // a record with nothing after ": " is dropped
        VF_Setting record;
        record.key = Text(d + p + 1, colon - p - 1);
        // chunk marks the first byte not yet added to the value, and scan where the search for the
        // next break starts.
        unsigned long long chunk = valueStart, scan = valueStart;
        for (;;) {
            unsigned long long breakAt = 0, q = 0;
            if (!NextBreak(d, size, scan, breakAt, q))
                return true;  // a last record without its line break is dropped
            if (q < size && d[q] == '#') {
                // A "#" after a break means the value goes on. The break is copied as part of the
                // value and the "#" is skipped: "ab\n#cd\n" first adds "ab\n", then "cd".
                record.value.THIS_Append(d + chunk, static_cast<unsigned int>(q - chunk), kPlatform);
                chunk = scan = q + 1;
                continue;
            }
            // The break before the next "$" or the end of the data closes the record and is not
            // part of the value. When it comes straight after the value's start, the value stays
            // empty but the record is still added.
            if (q >= size || d[q] == '$') {
                if (breakAt > chunk)
                    record.value.THIS_Append(d + chunk, static_cast<unsigned int>(breakAt - chunk), kPlatform);
                list.AddData(record, -1);
                p = q;
                break;
            }
            offset = q;
            why = "a line of a value does not start with \"#\"";
            return false;
        }
    }
    return true;
}

bool AppendText(VF_ByteBuffer& out, VF_String const& s)
{
    if (s.IsEmpty())
        return !out.Failed();
    VF_CString bytes = s.ToCStr(kPlatform);
    if (bytes.Get() == nullptr || bytes.GetLength() == 0)
        return !out.Failed();
    // The CString length includes the closing NUL, which must not get into the file.
    return out.Append(bytes.Get(), bytes.GetLength() - 1);
}

// A value's bytes with "#" after every line break.
bool AppendValue(VF_ByteBuffer& out, VF_String const& value)
{
    if (value.IsEmpty())
        return !out.Failed();
    VF_CString bytes = value.ToCStr(kPlatform);
    char const* d = bytes.Get();
    const unsigned long long n = d != nullptr && bytes.GetLength() > 0 ? bytes.GetLength() - 1 : 0;
    for (unsigned long long i = 0; i < n; ++i) {
        out.Append(d[i]);
        const bool lf = d[i] == '\n';
        // A CR directly before an LF gets no "#", as the LF gets it. A CR at the end of the value
        // does need one: otherwise it would join the record's closing LF as one CR LF break and be
        // lost on reading.
        const bool loneCR = d[i] == '\r' && (i + 1 >= n || d[i + 1] != '\n');
        if (lf || loneCR)
            out.Append('#');
    }
    return !out.Failed();
}

}  // namespace

// Swaps the two halves of each byte, so 0x24 becomes 0x42. A second pass restores the data, which
// is why reading and writing share this function.
void VF_AddonSettings_Scramble(char* bytes, unsigned long long count)
{
    for (unsigned long long i = 0; i < count; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        bytes[i] = static_cast<char>(static_cast<unsigned char>((b << 4) | (b >> 4)));
    }
}

// Adds the file's records to the list. A missing or empty file is a success with no records; a
// failure is reported, and records parsed before it remain in the list.
bool VF_AddonSettings_ReadRecords(VF_Location const& location, VF_List<VF_Setting>& list)
{
    unsigned long long length = 0;
    bool exists = false;
    if (VF_File::DataLength(location, length, &exists) != 0) {
        ReportDamaged(location, "the file cannot be read", 0);
        return false;
    }
    if (!exists || length == 0)
        return true;
    // The size is checked before the buffer is reserved, so an oversized file costs no memory.
    if (length > kMaxSettingsFileSize) {
        ReportDamaged(location, "the file is too large for a settings file", length);
        return false;
    }
    VF_ByteBuffer buffer;
    if (!buffer.Reserve(length + 2)) {
        ReportDamaged(location, "out of memory", 0);
        return false;
    }
    unsigned long count = static_cast<unsigned long>(length);
    if (VF_File::ReadBin(location, buffer.Data(), &count, nullptr, 0) != 0) {
        ReportDamaged(location, "the file cannot be read", 0);
        return false;
    }
    VF_AddonSettings_Scramble(buffer.Data(), count);
    char const* why = "";
    unsigned long long offset = 0;
    if (!Parse(buffer.Data(), count, list, why, offset)) {
        ReportDamaged(location, why, offset);
        return false;
    }
    return true;
}

// Writes each record as "$key: value" and a line feed; key "a" with a value of "x", LF, "y"
// becomes "$a: x\n#y\n". The buffer must be empty on entry, because the encoding at the end covers
// all of its bytes.
bool VF_AddonSettings_BuildFile(VF_List<VF_Setting> const& list, VF_ByteBuffer& out)
{
    for (long i = 0; i < list.GetCount(); ++i) {
        out.Append('$');
        AppendText(out, list[i].key);
        out.Append(": ", 2);
        AppendValue(out, list[i].value);
        out.Append('\n');
    }
    // The results of the single appends are ignored above; this one check catches a failure of any
    // of them.
    if (out.Failed())
        return false;
    VF_AddonSettings_Scramble(out.Data(), out.Size());
    return true;
}

// Builds the path in a local and assigns it at the end, so on an error the caller's location is
// unchanged.
GSErrCode VF_AddonSettings_GetLocation(VF_AddonSettings_Type type, VF_Location& location)
{
    IO::Location folder;
    if (GSErrCode err = IO::fileSystem.GetSpecialLocation(IO::FileSystem::SettingsFolderId, &folder))
        return err;
    VF_Location loc;
    loc.Set(folder);
    loc += "/";
    loc += type == VF_AddonSettings_Own ? sett_ADDON_SETTINGS_FILE_NAME : "KorvaPlugins";
    loc += ".cfg";
    location = loc;
    return NoError;
}

// Reading again empties the list first, so changes not yet saved are lost. With onlyIfNeeded set,
// a list already loaded is left alone.
bool VF_AddonSettings_Load(VF_AddonSettings_Type type, bool onlyIfNeeded)
{
    SettingsList& s = Of(type);
    if (onlyIfNeeded && s.loaded)
        return true;
    s.list->Reset();
    VF_Location location;
    if (VF_AddonSettings_GetLocation(type, location) != NoError)
        return false;
    if (!VF_AddonSettings_ReadRecords(location, *s.list)) {
        s.loaded = false;
        s.damaged = true;
        return false;
    }
    s.loaded = true;
    s.damaged = false;
    return true;
}

// Writes the whole list in place of the file's content, so the list should be loaded before it is
// changed and saved, as LoadSetSave does.
bool VF_AddonSettings_Save(VF_AddonSettings_Type type)
{
    SettingsList& s = Of(type);
    VF_Location location;
    if (VF_AddonSettings_GetLocation(type, location) != NoError)
        return false;
    if (s.damaged) {
        ACAPI_WriteReport("Settings file \"%s\" not saved: it did not load, and saving would lose what it holds.",
                          false, location.ToCStr(VF_String::EncUTF8).Get());
        return false;
    }
    VF_ByteBuffer text;
    if (!VF_AddonSettings_BuildFile(*s.list, text))
        return false;
    // An empty list can leave the buffer without data; the empty literal then stands in for the
    // pointer, with a size of 0.
    return VF_File::WriteBin(location, text.Data() != nullptr ? text.Data() : "", static_cast<long>(text.Size()),
                             true, true) == 0;
}

// Loads the file on first need if load is set; otherwise it searches just what is in memory. When
// the result is false, value is not written.
bool VF_AddonSettings_Get(VF_AddonSettings_Type type, VF_String key, VF_String* value, bool load)
{
    SettingsList& s = Of(type);
    if (!s.loaded && load && !VF_AddonSettings_Load(type, false))
        return false;
    const long i = Find(*s.list, key);
    if (i < 0)
        return false;
    if (value != nullptr)
        *value = (*s.list)[i].value;
    return true;
}

// An absent key and a key with an empty value both give an empty text here; the overload returning
// bool tells them apart.
VF_String VF_AddonSettings_Get(VF_AddonSettings_Type type, VF_String key, bool load)
{
    VF_String value("", kPlatform);
    if (!VF_AddonSettings_Get(type, key, &value, load))
        return VF_String("", kPlatform);
    return value;
}

bool VF_AddonSettings_GetLong(VF_AddonSettings_Type type, VF_String key, long* value, bool load)
{
    VF_String text;
    if (!VF_AddonSettings_Get(type, key, &text, load))
        return false;
    // The temporary from ToCStr lives until the end of this statement, so its pointer stays valid
    // during the conversion.
    if (value != nullptr)
        *value = VF_String::ToLong(text.ToCStr(kPlatform).Get());
    return true;
}

// An absent key is converted like an empty text, so a caller that must notice absence needs the
// overload returning bool.
long VF_AddonSettings_GetLong(VF_AddonSettings_Type type, VF_String key, bool load)
{
    return VF_String::ToLong(VF_AddonSettings_Get(type, key, load).ToCStr(kPlatform).Get());
}

bool VF_AddonSettings_GetDouble(VF_AddonSettings_Type type, VF_String key, double* value, bool load)
{
    VF_String text;
    if (!VF_AddonSettings_Get(type, key, &text, load))
        return false;
    if (value != nullptr)
        *value = VF_String::ToDouble(text.ToCStr(kPlatform).Get());
    return true;
}

double VF_AddonSettings_GetDouble(VF_AddonSettings_Type type, VF_String key, bool load)
{
    return VF_String::ToDouble(VF_AddonSettings_Get(type, key, load).ToCStr(kPlatform).Get());
}

// Changes the list in memory without loading it first. The result is true even when the key is
// absent and add is false, so it does not tell whether something was stored.
bool VF_AddonSettings_Set(VF_AddonSettings_Type type, VF_String key, VF_String value, bool add)
{
    VF_List<VF_Setting>& list = *Of(type).list;
    const long i = Find(list, key);
    if (i >= 0) {
        list[i].value = value;
    } else if (add) {
        VF_Setting record;
        record.key = key;
        record.value = value;
        list.AddData(record, -1);
    }
    return true;
}

bool VF_AddonSettings_SetLong(VF_AddonSettings_Type type, VF_String key, long value, bool add)
{
    return VF_AddonSettings_Set(type, key, VF_String::LongToString(value, 0), add);
}

bool VF_AddonSettings_SetDouble(VF_AddonSettings_Type type, VF_String key, double value, bool add)
{
    return VF_AddonSettings_Set(type, key, VF_String::ExactDecimal(value), add);
}

// An already loaded list is not read again, so earlier unsaved changes are written along with this
// one. If loading fails, nothing is set or saved.
bool VF_AddonSettings_LoadSetSave(VF_AddonSettings_Type type, VF_String key, VF_String value, bool add)
{
    if (!VF_AddonSettings_Load(type, true))
        return false;
    VF_AddonSettings_Set(type, key, value, add);
    return VF_AddonSettings_Save(type);
}

// Returns false when the key is not in memory; the file is not loaded for the search.
bool VF_AddonSettings_Remove(VF_AddonSettings_Type type, VF_String key)
{
    VF_List<VF_Setting>& list = *Of(type).list;
    const long i = Find(list, key);
    if (i < 0)
        return false;
    list.DeleteData(i);
    return true;
}

// Leaves the loaded flag as it is, so after a load a Get does not bring the records back, and a
// Save then writes an empty file.
void VF_AddonSettings_Clear(VF_AddonSettings_Type type) { Of(type).list->Reset(); }

long VF_AddonSettings_GetCount(VF_AddonSettings_Type type) { return Of(type).list->GetCount(); }

// Reads by position for walking the list up to GetCount. It does not load the file, so that must
// be done before.
bool VF_AddonSettings_Get(VF_AddonSettings_Type type, long index, VF_String* key, VF_String* value)
{
    VF_List<VF_Setting>& list = *Of(type).list;
    if (index < 0 || index >= list.GetCount())
        return false;
    if (key != nullptr)
        *key = list[index].key;
    if (value != nullptr)
        *value = list[index].value;
    return true;
}

// Resets the flags along with the pointer, so a later call starts with a new list and reads the
// file again.
void VF_AddonSettings_Free()
{
    for (VF_AddonSettings_Type type : {VF_AddonSettings_Shared, VF_AddonSettings_Own}) {
        SettingsList& s = Of(type);
        delete s.list;
        s = SettingsList{};
    }
}
