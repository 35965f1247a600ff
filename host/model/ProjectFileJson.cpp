// The project file's JSON writer and checking reader (see the header).
#include "host/model/ProjectFileJson.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

namespace HostModel {

// ---------------------------------------------------------------------------
// Writer

void JsonOut::Flush()
{
    // Without a sink the text stays in the buffer and keeps growing; with one, each flush hands
    // over what has gathered and empties the buffer, so the sink has to take the pieces in order.
    if (m_sink != nullptr && !m_text.empty()) {
        m_sink(m_context, m_text);
        m_text.clear();
    }
}

// Called before each key and each value, it writes the comma, line break and indentation that
// belong in front. m_counts holds one entry for each open container, the number of items begun in
// it, so its size is also the indentation depth.
void JsonOut::Separate()
{
    // The size is tested only between items, so one long text can carry the buffer well past
    // m_chunk. Flushing has to come before anything is appended, because it empties the buffer.
    if (m_sink != nullptr && m_text.size() >= m_chunk)
        Flush();
    // A value right after its key stays on the key's line and is not counted again: the key has
    // already been counted as the member.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // The outermost value has no container around it, so it gets neither a line break nor an entry
    // to count in.
    if (m_counts.empty())
        return;
    m_text += m_counts.back()++ == 0 ? "\n" : ",\n";
    m_text.append(m_counts.size(), ' ');
}

void JsonOut::BeginObject()
{
    // This must run before the push, so that the new object is counted and indented as an item of
    // its parent and not of itself.
    Separate();
    m_text += '{';
    m_counts.push_back(0);
}

void JsonOut::EndObject()
{
    // The count is taken before the pop and the indentation after it, so the closing brace lines
    // up with the line that opened the object. An object without members stays on one line as {}.
    const std::uint64_t n = m_counts.back();
    m_counts.pop_back();
    if (n != 0) {
        m_text += '\n';
        m_text.append(m_counts.size(), ' ');
    }
    m_text += '}';
}

void JsonOut::BeginArray()
{
    Separate();
    m_text += '[';
    m_counts.push_back(0);
}

void JsonOut::EndArray()
{
    const std::uint64_t n = m_counts.back();
    m_counts.pop_back();
    if (n != 0) {
        m_text += '\n';
        m_text.append(m_counts.size(), ' ');
    }
    m_text += ']';
}

// The key is written as it stands, without escaping, so it must not hold quotes, backslashes or
// control characters. A value has to follow, since m_afterKey suppresses the next separator
// whatever is written.
void JsonOut::Key(std::string_view key)
{
    Separate();
    m_text += '"';
    m_text += key;
    m_text += "\": ";
    m_afterKey = true;
}

// Bytes that need no escape are copied in runs, and a run ends only at a quote, a backslash or a
// control character. Bytes from 0x80 up pass unchanged, so the text must already be UTF-8 for the
// reader below to accept it.
void JsonOut::String(std::string_view s)
{
    Separate();
    m_text += '"';
    std::size_t run = 0;  // start of the bytes copied as they are
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        m_text.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"': m_text += "\\\""; break;
        case '\\': m_text += "\\\\"; break;
        case '\b': m_text += "\\b"; break;
        case '\t': m_text += "\\t"; break;
        case '\n': m_text += "\\n"; break;
        case '\f': m_text += "\\f"; break;
        case '\r': m_text += "\\r"; break;
        default: {
            static const char kHex[] = "0123456789abcdef";
            const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            m_text.append(esc, 6);
        }
        }
    }
    m_text.append(s.data() + run, s.size() - run);
    m_text += '"';
}

void JsonOut::Int(long long v)
{
    Separate();
    // The longest 64-bit value takes 20 characters with its sign, so the conversion can't run out
    // of room.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    m_text.append(buf, r.ptr);
}

void JsonOut::UInt(unsigned long long v)
{
    Separate();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    m_text.append(buf, r.ptr);
}

// The value must be finite, as JSON has no form for NaN or infinity.
void JsonOut::Number(double v)
{
    Separate();
    // The JSON library's shortest round-trip form ("1.0", "1e+20", "-0.0"):
    // the file's bytes stay those of every project saved before.
    char buf[64];
    char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
    m_text.append(buf, end);
}

void JsonOut::Bool(bool v)
{
    Separate();
    m_text += v ? "true" : "false";
}

namespace {
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12 bits: an element's user data are most of a
// large project's file, and a table lookup a pair of characters writes them
// in half the steps of one a character.
struct Base64Pairs {
    char pair[4096][2];
    constexpr Base64Pairs() : pair()
    {
        // The upper six bits of the index choose the first character and the lower six the second:
        // 0x4D6 splits into 19 and 22, giving "TW".
        for (unsigned v = 0; v < 4096; ++v) {
            pair[v][0] = kB64[v >> 6];
            pair[v][1] = kB64[v & 63];
        }
    }
};
constexpr Base64Pairs kBase64Pairs;
}  // namespace

void JsonOut::Base64(const void* data, std::size_t n)
{
    Separate();
    const auto* p = static_cast<const unsigned char*>(data);
    // Taken after Separate, which may have emptied the buffer. The text is then sized once, with
    // two quotes and four characters for every started group of three bytes: 4 bytes need 2 + 8 =
    // 10.
    const std::size_t start = m_text.size();
    m_text.resize(start + 2 + (n + 2) / 3 * 4);
    char* o = m_text.data() + start;
    *o++ = '"';
    std::size_t i = 0;
    // Six bytes at a time, read as one word (eight read, the first six
    // used): its 48 bits are four pairs of characters, written as one word.
    static_assert(std::endian::native == std::endian::little);
    // The two characters are copied as they lie in memory, so the first one sits in the low byte
    // of the result.
    const auto pair = [](unsigned v) {
        std::uint16_t two;
        std::memcpy(&two, kBase64Pairs.pair[v], 2);
        return std::uint64_t{two};
    };
    // The bound is eight although only six bytes are consumed, because the load reads eight. The
    // last two to seven bytes of longer data are therefore left to the loops below.
    for (; i + 8 <= n; i += 6) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        w = __builtin_bswap64(w) >> 16;  // the six bytes, the first one highest
        const auto at = [w](int shift) { return static_cast<unsigned>(w >> shift) & 0xFFF; };
        // The first pair goes into the lowest 16 bits, which a little-endian store writes first.
        const std::uint64_t chars = pair(at(36)) | pair(at(24)) << 16 | pair(at(12)) << 32 | pair(at(0)) << 48;
        std::memcpy(o, &chars, 8);
        o += 8;
    }
    // Three bytes make 24 bits, or two table lookups: "Man" is 0x4D616E, split into 0x4D6 and
    // 0x16E, giving "TWFu".
    for (; i + 3 <= n; i += 3) {
        const unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        std::memcpy(o, kBase64Pairs.pair[v >> 12], 2);
        std::memcpy(o + 2, kBase64Pairs.pair[v & 0xFFF], 2);
        o += 4;
    }
    // One or two bytes are left. Missing bits count as zero and '=' fills the group up to four
    // characters: the single byte "M" becomes "TQ==".
    if (i < n) {
        const unsigned v = (p[i] << 16) | (i + 1 < n ? p[i + 1] << 8 : 0);
        *o++ = kB64[(v >> 18) & 63];
        *o++ = kB64[(v >> 12) & 63];
        *o++ = i + 1 < n ? kB64[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    *o = '"';
}

// ---------------------------------------------------------------------------
// Reader

namespace {

// A flag in the low byte of a token's posType, above the seven bits of the type. It says that the
// position is an index into m_decoded and not an offset in the document.
constexpr std::uint8_t kDecoded = 0x80;

// Offsets are counted from 0 inside the reader, while the thrown position counts from 1.
[[noreturn]] void Fail(std::size_t at, const char* reason) { throw JsonSyntaxError{at + 1, reason}; }

bool Space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The caller has already refused lone surrogates and joined pairs, so the code point is one that
// UTF-8 can hold.
void PutUtf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The length of the UTF-8 sequence at `at` (shortest form, no surrogates, at
// most U+10FFFF), or 0.
std::size_t Utf8Length(std::string_view t, std::size_t at)
{
    const auto c = static_cast<unsigned char>(t[at]);
    // n is the number of continuation bytes that the lead byte announces. A stray continuation
    // byte or a lead byte of 0xF8 and above gives -1.
    const int n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || at + n >= t.size())
        return 0;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    unsigned cp = c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        const auto d = static_cast<unsigned char>(t[at + k]);
        if ((d & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Refuses forms longer than needed, such as C0 80 for zero, so that each character has just
    // one accepted spelling.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return static_cast<std::size_t>(n) + 1;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

unsigned Hex4(std::string_view t, std::size_t at)
{
    if (at + 4 > t.size())
        Fail(t.size(), "truncated \\u escape");
    unsigned v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const int h = HexValue(t[at + k]);
        if (h < 0)
            Fail(at + k, "bad \\u escape");
        v = (v << 4) | static_cast<unsigned>(h);
    }
    return v;
}

}  // namespace

// Parses the whole document in one pass into a flat list of tokens in document order; an object's
// names and values alternate after its own token. Nesting is kept in a list and not by recursion,
// so deep input can't exhaust the call stack. Any error leaves by exception.
JsonTape::JsonTape(std::string_view text, int maxDepth) : m_text(text)
{
    // Every value after the first and every member name follows one of these
    // characters, so their count bounds the tokens: reserving it once spares
    // the copies (and the doubled peak) of a growing tape.
    std::size_t bound = 1;
    // The same characters inside texts are counted too, which only makes the bound larger. {"a":1}
    // gives 1 + 2 = 3, for the object, the name and the number.
    for (const char c : text)
        bound += c == ',' || c == ':' || c == '[' || c == '{';
    // Token indices are 32 bits wide, so this check keeps the casts of m_tokens.size() below from
    // losing bits.
    if (bound >= std::numeric_limits<std::uint32_t>::max())
        Fail(0, "too many values");
    m_tokens.reserve(bound);

    std::vector<std::uint32_t> open;  // containers not yet closed
    std::size_t at = 0;
    auto skip = [&] {
        while (at < text.size() && Space(text[at]))
            ++at;
    };
    auto expect = [&](char c, const char* reason) {
        skip();
        if (at >= text.size() || text[at] != c)
            Fail(at, reason);
        ++at;
    };
    for (;;) {
        // a value
        skip();
        if (at >= text.size())
            Fail(at, "truncated: a value is missing");
        const char c = text[at];
        if (c == '{' || c == '[') {
            // Tested before the push, so at most maxDepth containers are open at once.
            if (static_cast<int>(open.size()) >= maxDepth)
                Fail(at, "nested too deeply");
            open.push_back(Push(c == '{' ? Object : Array, at, 0));
            ++at;
            skip();
            // The empty container is settled here because the loop after a value expects a comma
            // or a close, and a value is demanded after every comma.
            if (at < text.size() && text[at] == (c == '{' ? '}' : ']')) {
                ++at;
                m_tokens[open.back()].next = static_cast<std::uint32_t>(m_tokens.size());
                open.pop_back();
            } else {
                // An item is counted when it is announced, before it is parsed. The size counts
                // members or elements, not tokens: a name and its value are one.
                ++m_tokens[open.back()].size;
                if (c == '{') {
                    if (at >= text.size() || text[at] != '"')
                        Fail(at, "expected a member name");
                    at = ScanString(at);
                    expect(':', "expected ':'");
                }
                continue;
            }
        } else if (c == '"') {
            at = ScanString(at);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            at = ScanNumber(at);
        } else if (text.substr(at, 4) == "true") {
            Push(True, at, 0);
            at += 4;
        } else if (text.substr(at, 5) == "false") {
            Push(False, at, 0);
            at += 5;
        } else if (text.substr(at, 4) == "null") {
            Push(Null, at, 0);
            at += 4;
        } else {
            Fail(at, "not a value");
        }
        // after a value: close containers or go on to the next value
        for (;;) {
            // One value can end several containers, as in "]]}", so this repeats until a comma
            // asks for another value or the document ends.
            skip();
            if (open.empty()) {
                if (at != text.size())
                    Fail(at, "text after the document");
                return;
            }
            // Looked up again on each round, since closing a container makes its own parent the
            // current one.
            Token& parent = m_tokens[open.back()];
            const bool object = (parent.posType & 0x7F) == Object;
            if (at >= text.size())
                Fail(at, "truncated: a list or object is not closed");
            if (text[at] == ',') {
                ++at;
                // A comma commits to another item. "[1,]" therefore fails at the bracket as not a
                // value, and an object fails for want of a member name.
                ++parent.size;
                if (object) {
                    skip();
                    if (at >= text.size() || text[at] != '"')
                        Fail(at, "expected a member name");
                    at = ScanString(at);
                    expect(':', "expected ':'");
                }
                break;
            }
            if (text[at] != (object ? '}' : ']'))
                Fail(at, object ? "expected ',' or '}'" : "expected ',' or ']'");
            ++at;
            // Points past everything inside the container, so a walk can step over it without
            // visiting its contents.
            parent.next = static_cast<std::uint32_t>(m_tokens.size());
            open.pop_back();
        }
    }
}

std::uint32_t JsonTape::Push(Type type, std::size_t pos, std::uint32_t size)
{
    const auto i = static_cast<std::uint32_t>(m_tokens.size());
    // The position takes the upper 56 bits and the type the low byte. The next index is already
    // right for a scalar; containers get theirs when they close.
    m_tokens.push_back(Token{(static_cast<std::uint64_t>(pos) << 8) | type, i + 1, size});
    return i;
}

// Expects the opening quote at `at`, pushes one token and returns the offset after the closing
// quote. Member names and text values both come through here.
std::size_t JsonTape::ScanString(std::size_t at)
{
    const std::string_view t = m_text;
    const std::size_t begin = at + 1;
    std::size_t i = begin;
    // Plain text (the common case, base64 above all) stays a view.
    for (;;) {
        if (i >= t.size())
            Fail(t.size(), "truncated: a text is not closed");
        const auto c = static_cast<unsigned char>(t[i]);
        if (c == '"') {
            Push(String, begin, static_cast<std::uint32_t>(std::min<std::size_t>(i - begin, UINT32_MAX)));
            if (i - begin > UINT32_MAX)
                Fail(begin, "text too long");
            return i + 1;
        }
        if (c == '\\')
            break;
        if (c < 0x20)
            Fail(i, "a control character in a text");
        if (c < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = Utf8Length(t, i);
        if (n == 0)
            Fail(i, "a text that is not UTF-8");
        i += n;
    }
    // With escapes: decoded beside the tape.
    std::string s(t.substr(begin, i - begin));
    // Goes on from the first backslash, with the checked text before it already copied. The same
    // checks on control characters and UTF-8 apply to the rest.
    for (;;) {
        if (i >= t.size())
            Fail(t.size(), "truncated: a text is not closed");
        const auto c = static_cast<unsigned char>(t[i]);
        if (c == '"')
            break;
        if (c < 0x20)
            Fail(i, "a control character in a text");
        if (c >= 0x80) {
            const std::size_t n = Utf8Length(t, i);
            if (n == 0)
                Fail(i, "a text that is not UTF-8");
            s.append(t.substr(i, n));
            i += n;
            continue;
        }
        if (c != '\\') {
            s += static_cast<char>(c);
            ++i;
            continue;
        }
        if (i + 1 >= t.size())
            Fail(t.size(), "truncated escape");
        const char e = t[i + 1];
        i += 2;
        switch (e) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
            unsigned cp = Hex4(t, i);
            i += 4;
            // i now stands after the four digits, so i - 6 is the backslash that began the escape.
            if (cp >= 0xDC00 && cp <= 0xDFFF)
                Fail(i - 6, "a lone low surrogate");
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (i + 1 >= t.size() || t[i] != '\\' || t[i + 1] != 'u')
                    Fail(i, "a high surrogate without its low half");
                const unsigned lo = Hex4(t, i + 2);
                if (lo < 0xDC00 || lo > 0xDFFF)
                    Fail(i, "a high surrogate without its low half");
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                i += 6;
            }
            PutUtf8(s, cp);
            break;
        }
        default: Fail(i - 1, "bad escape");
        }
    }
    if (s.size() > UINT32_MAX)
        Fail(begin, "text too long");
    // The size is that of the decoded bytes, not of the escaped source. The index has to be read
    // before the text is appended to m_decoded.
    const std::uint32_t index = Push(String, m_decoded.size(), static_cast<std::uint32_t>(s.size()));
    m_tokens[index].posType |= kDecoded;
    m_decoded.push_back(std::move(s));
    return i + 1;
}

// Checks the JSON number grammar and records the span of its characters; no value is computed
// here, so range and precision are left to whoever converts it.
std::size_t JsonTape::ScanNumber(std::size_t at)
{
    const std::string_view t = m_text;
    std::size_t i = at;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i - from;
    };
    if (t[i] == '-')
        ++i;
    // A leading zero stands alone: in "01" the scan stops after the 0, and the 1 is then refused
    // as something that can't follow a value.
    if (i < t.size() && t[i] == '0')
        ++i;
    else if (digits() == 0)
        Fail(i, "a number without digits");
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (digits() == 0)
            Fail(i, "a number without digits after its point");
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (digits() == 0)
            Fail(i, "a number without digits in its exponent");
    }
    if (i - at > 4096)
        Fail(at, "a number too long");
    Push(Number, at, static_cast<std::uint32_t>(i - at));
    return i;
}

std::string_view JsonTape::Text(std::uint32_t i) const
{
    const Token& k = m_tokens[i];
    const std::uint64_t pos = k.posType >> 8;
    // This test comes first because a decoded token's position means nothing in the document text.
    // Tokens that are neither texts nor numbers give an empty view.
    if ((k.posType & kDecoded) != 0)
        return m_decoded[pos];
    if ((k.posType & 0x7F) != String && (k.posType & 0x7F) != Number)
        return {};
    return m_text.substr(pos, k.size);
}

// Searches the members in order, so the first of several equal names wins and the cost grows with
// the object's size. `out` is left as it was when the name is absent.
bool JsonValue::Find(std::string_view key, JsonValue& out) const
{
    if (!IsObject())
        return false;
    for (auto it = begin(); it != end(); ++it)
        if (it.Key() == key) {
            out = it.Value();
            return true;
        }
    return false;
}

// Walks from the first element on each call, so a loop over all elements should use the iterator
// instead. The index isn't checked and must be below the number of elements.
JsonValue JsonValue::At(std::size_t i) const
{
    auto it = begin();
    for (std::size_t k = 0; k < i; ++k)
        ++it;
    return it.Value();
}

}  // namespace HostModel
