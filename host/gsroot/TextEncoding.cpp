#include "host/gsroot/TextEncoding.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace OS {

namespace {

TextEncoding gApplicationEncoding = TextEncoding::MacRoman;

// One iconv descriptor for the duration of one conversion. Opening one loads
// the encoding's conversion module and closing it unloads the module again, a
// cost far above that of converting a name: descriptors go back to a small
// pool when a conversion ends and are reset when taken again.
class Converter {
public:
    Converter(const char* to, const char* from) : to_(to), from_(from), cd_(Take(to, from)) {}
    ~Converter()
    {
        if (!ok())
            return;
        std::vector<Entry>& pool = Pool();
        if (pool.size() < kPoolSize)
            pool.push_back({to_, from_, cd_});
        else
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    struct Entry {
        const char* to;
        const char* from;
        iconv_t cd;
    };
    static constexpr std::size_t kPoolSize = 16;
    // Closed when the thread ends.
    struct Held : std::vector<Entry> {
        ~Held()
        {
            for (const Entry& e : *this)
                iconv_close(e.cd);
        }
    };
    static std::vector<Entry>& Pool()
    {
        thread_local Held pool;
        return pool;
    }
    // A pooled descriptor of the pair, in its initial state, or a new one.
    static iconv_t Take(const char* to, const char* from)
    {
        std::vector<Entry>& pool = Pool();
        for (std::size_t i = 0; i < pool.size(); ++i) {
            if (std::strcmp(pool[i].to, to) == 0 && std::strcmp(pool[i].from, from) == 0) {
                const iconv_t cd = pool[i].cd;
                pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                return cd;
            }
        }
        return iconv_open(to, from);
    }

    const char* to_;
    const char* from_;
    iconv_t cd_;
};

std::size_t UnitBytes(TextEncoding e)
{
    switch (e) {
    case TextEncoding::UTF16LE:
    case TextEncoding::UTF16BE: return 2;
    case TextEncoding::UTF32LE:
    case TextEncoding::UTF32BE: return 4;
    default: return 1;
    }
}

}  // namespace

const char* IconvName(TextEncoding e)
{
    switch (e) {
    case TextEncoding::UTF7: return "UTF-7";
    case TextEncoding::UTF8: return "UTF-8";
    case TextEncoding::UTF16LE: return "UTF-16LE";
    case TextEncoding::UTF16BE: return "UTF-16BE";
    case TextEncoding::UTF32LE: return "UTF-32LE";
    case TextEncoding::UTF32BE: return "UTF-32BE";
    case TextEncoding::ASCII: return "ASCII";
    case TextEncoding::MacRoman: return "MACINTOSH";
    case TextEncoding::CP1252: return "CP1252";
    case TextEncoding::Latin1: return "ISO-8859-1";
    }
    return "ASCII";
}

bool DecodeText(TextEncoding encoding, const void* bytes, std::size_t length, std::u16string& out)
{
    if (length == 0) {
        out.clear();
        return true;
    }
    if (length % UnitBytes(encoding) != 0)
        return false;
    // Plain ASCII decodes byte for unit in UTF-8: long texts (a library
    // part's body) need no converter.
    const auto* b = static_cast<const unsigned char*>(bytes);
    if (encoding == TextEncoding::UTF8 && std::all_of(b, b + length, [](unsigned char c) { return c < 0x80; })) {
        out.assign(b, b + length);
        return true;
    }
    Converter conv("UTF-16LE", IconvName(encoding));
    if (!conv.ok())
        return false;
    // Every input byte gives at most one UTF-16 unit, except UTF-8/7 which give fewer.
    std::vector<char> buf(length * 2 + 8);
    char* in = static_cast<char*>(const_cast<void*>(bytes));
    std::size_t inLeft = length;
    char* o = buf.data();
    std::size_t oLeft = buf.size();
    if (iconv(conv.get(), &in, &inLeft, &o, &oLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
        return false;
    if (iconv(conv.get(), nullptr, nullptr, &o, &oLeft) == static_cast<std::size_t>(-1))
        return false;
    const std::size_t produced = static_cast<std::size_t>(o - buf.data()) / 2;
    std::u16string text(produced, u'\0');
    std::memcpy(text.data(), buf.data(), produced * 2);
    out.swap(text);
    return true;
}

std::size_t TerminatedLength(TextEncoding encoding, const void* bytes, std::size_t limit)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    const std::size_t unit = UnitBytes(encoding);
    std::size_t i = 0;
    for (; i + unit <= limit; i += unit) {
        bool zero = true;
        for (std::size_t k = 0; k < unit; ++k)
            zero = zero && p[i + k] == 0;
        if (zero)
            return i;
    }
    return i;
}

EncodeResult EncodeText(TextEncoding encoding, const char16_t* units, std::size_t count, char* buffer,
                        std::size_t capacity, int lossByte)
{
    EncodeResult result;
    Converter conv(IconvName(encoding), "UTF-16LE");
    if (!conv.ok())
        return result;
    // Without a buffer the output goes to a scratch area and is only counted.
    char scratch[1024];
    auto output = [&](char*& out, std::size_t& left) {
        out = buffer != nullptr ? buffer + result.bytes : scratch;
        left = buffer != nullptr ? capacity - result.bytes : sizeof scratch;
    };
    // Ends a shift sequence (UTF-7 closes its base64 run); false when it does not fit.
    auto flush = [&]() {
        char* out;
        std::size_t left;
        output(out, left);
        char* const from = out;
        const bool ok = iconv(conv.get(), nullptr, nullptr, &out, &left) != static_cast<std::size_t>(-1);
        result.bytes += static_cast<std::size_t>(out - from);
        return ok;
    };
    std::size_t i = 0;
    while (i < count) {
        // Convert in bulk up to the first character the encoding lacks.
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units + i));
        std::size_t inLeft = (count - i) * 2;
        char* out;
        std::size_t outLeft;
        output(out, outLeft);
        char* const from = out;
        const std::size_t rc = iconv(conv.get(), &in, &inLeft, &out, &outLeft);
        const int error = errno;
        result.bytes += static_cast<std::size_t>(out - from);
        i = count - inLeft / 2;
        if (rc != static_cast<std::size_t>(-1))
            break;
        if (error == E2BIG) {
            if (buffer == nullptr)
                continue;  // the scratch area is drained; go on counting
            flush();       // the next character does not fit: stop before it
            result.unitsConverted = i;
            result.ok = true;
            return result;
        }
        // The character at i has no form in the encoding (or is a lone surrogate).
        if (lossByte < 0) {
            result.unitsConverted = i;
            return result;
        }
        const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
                          units[i + 1] <= 0xDFFF;
        if (!flush() || (buffer != nullptr && result.bytes + 1 > capacity)) {
            result.unitsConverted = i;
            result.ok = true;
            return result;
        }
        if (buffer != nullptr)
            buffer[result.bytes] = static_cast<char>(lossByte);
        result.bytes += 1;
        i += pair ? 2 : 1;
    }
    flush();
    result.unitsConverted = i;
    result.ok = true;
    return result;
}

TextEncoding ApplicationEncoding() { return gApplicationEncoding; }
void SetApplicationEncoding(TextEncoding encoding) { gApplicationEncoding = encoding; }

bool DecodeText(TextEncoding encoding, const std::string& bytes, std::u16string& out)
{
    return DecodeText(encoding, bytes.data(), bytes.size(), out);
}

bool EncodeText(TextEncoding encoding, const std::u16string& text, std::string& out, int lossByte)
{
    // Plain ASCII encodes unit for byte in UTF-8.
    if (encoding == TextEncoding::UTF8 && std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
        out.assign(text.begin(), text.end());
        return true;
    }
    const EncodeResult measure = EncodeText(encoding, text.data(), text.size(), nullptr, 0, lossByte);
    if (!measure.ok || measure.unitsConverted != text.size())
        return false;
    std::string bytes(measure.bytes, '\0');
    const EncodeResult done = EncodeText(encoding, text.data(), text.size(), bytes.data(), bytes.size(), lossByte);
    if (!done.ok)
        return false;
    out.swap(bytes);
    return true;
}

}  // namespace OS
