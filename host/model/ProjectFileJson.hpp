// The project file's JSON, written and read as a stream: the writer appends
// straight to its text in the layout the file has always had (one-space
// indent, "key": value, shortest round-trip numbers), and the reader checks a
// whole document into a flat tape of 16-byte tokens that point back into the
// text, so a project is built from views without a tree of values beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace HostModel {

// Appends a document to `text`. Containers are opened and closed by the
// caller; Key() names the next value inside an object.
//
// With a sink, `text` is a buffer: once it holds `chunk` bytes, the next value
// first hands it to the sink and starts it afresh, so a large document never
// sits in memory whole (Flush() hands over the rest at the end).
class JsonOut {
public:
    using Sink = void (*)(void* context, std::string_view bytes);

    explicit JsonOut(std::string& text) : m_text(text) {}
    JsonOut(std::string& text, Sink sink, void* context, std::size_t chunk)
        : m_text(text), m_sink(sink), m_context(context), m_chunk(chunk)
    {
    }
    void Flush();

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view key);
    // Text already checked as UTF-8.
    void String(std::string_view s);
    void Int(long long v);
    void UInt(unsigned long long v);
    // A finite number.
    void Number(double v);
    void Bool(bool v);
    // Bytes as a base64 text (standard alphabet, padded).
    void Base64(const void* data, std::size_t n);

private:
    void Separate();

    std::string& m_text;
    Sink m_sink = nullptr;
    void* m_context = nullptr;
    std::size_t m_chunk = 0;
    std::vector<std::uint64_t> m_counts;  // members written in each open container
    bool m_afterKey = false;
};

// A refusal of the text itself: the byte (1-based) and why.
struct JsonSyntaxError {
    std::size_t byte;
    std::string reason;
};

// A checked document. Strings that held escapes are kept decoded beside the
// tape; every other string and number is a view into the text, which must
// outlive the tape.
class JsonTape {
public:
    enum Type : std::uint8_t { Null, False, True, Number, String, Array, Object };

    // Throws JsonSyntaxError on malformed, truncated or too deeply nested
    // text and on strings that are not UTF-8; numbers are only checked for
    // their form here and converted by whoever reads them.
    JsonTape(std::string_view text, int maxDepth);

    struct Token {
        std::uint64_t posType;  // offset into the text (or the decoded list) << 8 | type; bit 7 of type: decoded
        std::uint32_t next;     // the token after this value and everything inside it
        std::uint32_t size;     // string: bytes; array: values; object: members; number: bytes
    };

    Type TypeOf(std::uint32_t i) const { return static_cast<Type>(m_tokens[i].posType & 0x7F); }
    const Token& At(std::uint32_t i) const { return m_tokens[i]; }
    std::string_view Text(std::uint32_t i) const;  // a string's value or a number's characters
    std::uint32_t Root() const { return 0; }

private:
    std::uint32_t Push(Type type, std::size_t pos, std::uint32_t size);
    std::size_t ScanString(std::size_t at);
    std::size_t ScanNumber(std::size_t at);

    std::string_view m_text;
    std::vector<Token> m_tokens;
    std::vector<std::string> m_decoded;
};

// A value of a tape: the reading side of the project file.
class JsonValue {
public:
    JsonValue(const JsonTape& tape, std::uint32_t index) : m_tape(&tape), m_i(index) {}

    JsonTape::Type Type() const { return m_tape->TypeOf(m_i); }
    bool IsObject() const { return Type() == JsonTape::Object; }
    bool IsArray() const { return Type() == JsonTape::Array; }
    bool IsString() const { return Type() == JsonTape::String; }
    bool IsNumber() const { return Type() == JsonTape::Number; }
    bool IsBool() const { return Type() == JsonTape::True || Type() == JsonTape::False; }
    bool IsTrue() const { return Type() == JsonTape::True; }
    // Values of an array, members of an object; 0 for anything else.
    std::size_t Size() const { return IsArray() || IsObject() ? m_tape->At(m_i).size : 0; }
    // A string's value or a number's characters.
    std::string_view Text() const { return m_tape->Text(m_i); }

    // Walks the values of an array or the members of an object in order.
    class Iterator {
    public:
        Iterator(const JsonTape& tape, std::uint32_t i, bool members) : m_tape(&tape), m_i(i), m_members(members) {}
        // The member's name (objects only).
        std::string_view Key() const { return m_tape->Text(m_i); }
        JsonValue Value() const { return JsonValue(*m_tape, m_members ? m_i + 1 : m_i); }
        JsonValue operator*() const { return Value(); }
        Iterator& operator++()
        {
            m_i = m_tape->At(m_members ? m_i + 1 : m_i).next;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return m_i != o.m_i; }

    private:
        const JsonTape* m_tape;
        std::uint32_t m_i;
        bool m_members;
    };
    Iterator begin() const { return Iterator(*m_tape, Size() == 0 ? End() : m_i + 1, IsObject()); }
    Iterator end() const { return Iterator(*m_tape, End(), IsObject()); }

    // The first member of that name; false when there is none or this is not an object.
    bool Find(std::string_view key, JsonValue& out) const;
    bool Contains(std::string_view key) const
    {
        JsonValue v = *this;
        return Find(key, v);
    }
    // The i-th value of an array (walks from the first: for short lists).
    JsonValue At(std::size_t i) const;

private:
    std::uint32_t End() const { return m_tape->At(m_i).next; }

    const JsonTape* m_tape;
    std::uint32_t m_i;
};

}  // namespace HostModel
