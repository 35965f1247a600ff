/*
 * Turns the text of a library part into a PartFile and back, and does the same for the parameter
 * lines in one kind of section. Reading cuts the text into views on its lines, takes header lines
 * up to the first section mark, then gathers each section's body, undoing base64 or backslash
 * marks, and checks parameter sections before storing them. The views point into the caller's
 * text, which must stay alive during the call; what ends up in the result is copied. Writing runs
 * the other way through a buffer that passes pieces to a sink, and its escapes must stay matched
 * with what the reader undoes.
 */
#include "host/library/PartFile.hpp"

#include <charconv>
#include <cctype>
#include <cmath>
#include <limits>
#include <cstdio>
#include <unordered_set>

namespace HostLibrary {

namespace {

constexpr std::string_view kMagic = "LIBPART 1";
// The trailing space belongs to the mark: a body line of three bare dashes is ordinary text and
// needs no escape.
constexpr std::string_view kSectionMark = "--- ";
// A matrix parameter of a generated part holds a few thousand values; this
// bounds one dimension so that dim1 x dim2 stays far from 32-bit overflow.
constexpr std::int64_t kMaxDim = 1 << 20;
constexpr std::size_t kMaxTextUnits = 255;         // scalar text field holds 256 units with the terminator
constexpr std::size_t kMaxDescriptionUnits = 127;  // description field holds 128 units

struct TypeName {
    std::int32_t type;
    const char* name;
};

// Both lookups scan this table. Type 0 must stay out of it, because ParamTypeFromName answers 0
// for an unknown name, and text must stay 12, because the parser and the writer of parameter lines
// compare with that number directly.
constexpr TypeName kTypeNames[] = {
    {1, "integer"}, {2, "length"},   {3, "angle"}, {4, "real"},     {5, "lightswitch"},
    {6, "colour"},  {7, "intensity"}, {8, "linetype"}, {9, "material"}, {10, "fill"},
    {11, "pen"},    {12, "text"},    {13, "boolean"}, {14, "separator"}, {15, "title"},
};

// Takes off a single CR, so a file with CRLF line ends matches the same fixed strings as one with
// LF; other blanks stay.
std::string_view TrimCR(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Splits at LF; the pieces keep any CR.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // A final LF opens no further piece: "a\nb\n" gives "a" and "b". Empty text gives no lines at
    // all, so a caller must check before using the first.
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    return lines;
}


// Reads a whole string as a decimal or 0x number, first into a long long and then checked against
// the range of Int, so 256 for an 8-bit field is refused instead of wrapping to 0. Hex is a plain
// value, not a bit pattern: 0xFFFF does not fit a signed 16-bit field. Int must not be an unsigned
// 64-bit type, whose maximum would turn into -1 in the range check. The output is untouched on
// failure.
template <typename Int>
bool ParseInt(std::string_view s, Int& out)
{
    long long v = 0;
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // The end pointer must reach the end of the string, or "12abc" would pass as 12.
    if (ec != std::errc() || p != s.data() + s.size() || s.empty())
        return false;
    if (v < (long long)std::numeric_limits<Int>::min() || v > (long long)std::numeric_limits<Int>::max())
        return false;
    out = static_cast<Int>(v);
    return true;
}

bool ParseDouble(std::string_view s, double& out)
{
    if (s.empty())
        return false;
    // from_chars ignores the locale, so the decimal sign is a point on any machine. It also
    // accepts "inf" and "nan", which is why the result must be finite as well.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// Counts the UTF-16 units of a text the host's records can carry: UTF-8 as
// the host's decoder takes it (shortest forms only, no surrogates, nothing
// above U+10FFFF) and no NUL, which would end the text in a record. -1 for
// invalid UTF-8, -2 for a NUL.
long long Utf16Units(std::string_view s)
{
    long long units = 0;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0)
            return -2;
        // The lead byte gives the length. 0x80 to 0xC1 get 0, being continuation bytes or the
        // start of a two-byte form of a plain ASCII character; from 0xF5 on the code would exceed
        // U+10FFFF.
        const std::size_t len = c < 0x80 ? 1 : c < 0xC2 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 0;
        if (len == 0 || i + len > s.size())
            return -1;
        // Shifting the mask by the length leaves the payload bits of the lead byte: 0x1F, 0x0F and
        // 0x07 for two, three and four bytes. For E2 82 AC the code goes 0x2, 0x82, 0x20AC.
        std::uint32_t code = len == 1 ? c : c & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return -1;
            code = (code << 6) | (d & 0x3F);
        }
        // Two-byte forms need no test here, since the lead byte check has already ruled out the
        // overlong ones.
        const bool overlong = (len == 3 && code < 0x800) || (len == 4 && code < 0x10000);
        if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return -1;
        // Four-byte codes lie above U+FFFF and take a surrogate pair in UTF-16, hence two units.
        units += len == 4 ? 2 : 1;
        i += len;
    }
    return units;
}

// Why a text cannot go into a field of `maxUnits` UTF-16 units; empty when it can.
std::string TextProblem(std::string_view text, std::size_t maxUnits)
{
    const long long units = Utf16Units(text);
    // The two negative codes are handled before the length. The messages start with a verb because
    // ParseParamLine puts the subject in front, as in "the description is longer than 127
    // characters".
    if (units == -2)
        return "holds a NUL character";
    if (units < 0)
        return "is not valid UTF-8";
    if (units > static_cast<long long>(maxUnits))
        return "is longer than " + std::to_string(maxUnits) + " characters";
    return {};
}

// The counterpart of the quoted branch in Tokenize: an escape added here must be known there. Line
// breaks have to be escaped, since a raw LF would cut the parameter line in two.
std::string Quote(std::string_view s)
{
    std::string out = "\"";
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Other control bytes become two hex digits, so byte 1 is written \x01. Bytes from
            // 0x80 up pass unchanged, which keeps UTF-8 text readable in the file.
            if (c < 0x20 || c == 0x7F) {
                char buf[5];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

// The quoted flag keeps "5" apart from a bare 5, which the parser needs to tell texts from
// numbers, and lets an empty quoted text count as a token.
struct Token {
    bool quoted = false;
    std::string text;
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Cuts a line into bare words and quoted texts, undoing the escapes. Tokens are appended, so the
// caller passes an empty vector; after a failure it may hold the tokens read so far.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error)
{
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    t.text += d;
                    continue;
                }
                // A backslash at the very end leaves the loop with the text still open, so it is
                // reported as unterminated.
                if (i >= line.size())
                    break;
                char e = line[i++];
                switch (e) {
                case '"': t.text += '"'; break;
                case '\\': t.text += '\\'; break;
                case 'n': t.text += '\n'; break;
                case 'r': t.text += '\r'; break;
                case 't': t.text += '\t'; break;
                case 'x': {
                    // Both digits must be present before either is read; a bad first digit makes
                    // the second -1 too, so a single test covers both. \x41 gives 4 * 16 + 1 = 65,
                    // the letter A.
                    int h = i + 1 < line.size() ? HexDigit(line[i]) : -1;
                    int l = h >= 0 ? HexDigit(line[i + 1]) : -1;
                    if (l < 0) {
                        error = "bad \\x escape";
                        return false;
                    }
                    // The byte is taken as it is, even a NUL or a stray UTF-8 byte. ParseParamLine
                    // has each description and text value checked by TextProblem afterwards.
                    t.text += static_cast<char>(h * 16 + l);
                    i += 2;
                    break;
                }
                default: error = "unknown escape"; return false;
                }
            }
            if (!closed) {
                error = "unterminated quoted text";
                return false;
            }
        } else {
            std::size_t start = i;
            // A quote also ends a bare word, so 5"a" gives two tokens without a blank between
            // them. The first character is neither a blank nor a quote here, so the loop moves on
            // by at least one.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"')
                ++i;
            t.text = std::string(line.substr(start, i - start));
        }
        tokens.push_back(std::move(t));
    }
    return true;
}

// Explicit ranges keep the test to ASCII whatever the locale.
bool ValidName(std::string_view name)
{
    if (name.empty() || name.size() > 31)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '~'))
            return false;
    return true;
}

// Reads "-" as a scalar, with both dimensions 0, or "3x2" as 3 rows of 2. With an x both must be
// at least 1, so a dim1 of 0 means a scalar and nothing else.
bool ParseDims(std::string_view s, std::int32_t& d1, std::int32_t& d2)
{
    if (s == "-") {
        d1 = d2 = 0;
        return true;
    }
    std::size_t x = s.find('x');
    if (x == std::string_view::npos)
        return false;
    std::int64_t a = 0, b = 0;
    if (!ParseInt(s.substr(0, x), a) || !ParseInt(s.substr(x + 1), b))
        return false;
    // The range is checked on the 64-bit values before they are narrowed. Two dimensions at the
    // limit multiply to 2^40, which the 64-bit value count in ParseParamLine holds easily.
    if (a < 1 || b < 1 || a > kMaxDim || b > kMaxDim)
        return false;
    d1 = static_cast<std::int32_t>(a);
    d2 = static_cast<std::int32_t>(b);
    return true;
}

// Reads one line of the form: name, type, flags, dimensions, values, quoted description, for
// example: A length 0 - 1.5 "Width". Values are appended to p, so p must be freshly made; after a
// failure it may be partly filled.
bool ParseParamLine(std::string_view line, ParamDef& p, std::string& error)
{
    std::vector<Token> tokens;
    if (!Tokenize(line, tokens, error))
        return false;
    // Six is the least a line can have: four leading fields, one value and the description. It
    // also keeps the subtraction in the value count below from wrapping.
    if (tokens.size() < 6) {
        error = "too few fields";
        return false;
    }
    for (std::size_t k = 0; k < 4; ++k)
        if (tokens[k].quoted) {
            error = "name, type, flags and dimensions are bare words";
            return false;
        }
    if (!ValidName(tokens[0].text)) {
        error = "bad parameter name";
        return false;
    }
    p.name = tokens[0].text;
    // From here on the parameter has a name: every reason names it.
    auto refuse = [&](const std::string& why) {
        error = "parameter '" + p.name + "': " + why;
        return false;
    };
    p.type = ParamTypeFromName(tokens[1].text);
    if (p.type == 0)
        return refuse("unknown parameter type '" + tokens[1].text + "'");
    if (!ParseInt(tokens[2].text, p.flags))
        return refuse("bad flags");
    if (!ParseDims(tokens[3].text, p.dim1, p.dim2))
        return refuse("bad dimensions");
    // The value count must match the tokens actually present before anything
    // is allocated for them: a declared 1000000x1000000 costs nothing here.
    const std::uint64_t n = p.dim1 == 0 ? 1 : std::uint64_t(p.dim1) * std::uint64_t(p.dim2);
    // Five tokens are not values: the four leading fields and the description. A 2x3 parameter has
    // 11 tokens, and 11 - 5 = 6 matches.
    if (n != tokens.size() - 5)
        return refuse("value count does not match the dimensions");
    const Token& desc = tokens.back();
    if (!desc.quoted)
        return refuse("the description must be quoted");
    if (std::string why = TextProblem(desc.text, kMaxDescriptionUnits); !why.empty())
        return refuse("the description " + why);
    p.description = desc.text;
    const bool isText = p.type == 12;
    // Values run from token 4 to the one before the description, so k - 3 counts them from 1 in
    // the messages.
    for (std::size_t k = 4; k < tokens.size() - 1; ++k) {
        const Token& t = tokens[k];
        if (isText) {
            if (!t.quoted)
                return refuse("text value " + std::to_string(k - 3) + " is not quoted");
            if (std::string why = TextProblem(t.text, kMaxTextUnits); !why.empty())
                return refuse("text value " + std::to_string(k - 3) + " " + why);
            p.texts.push_back(t.text);
        } else {
            double v = 0;
            // Every type but text takes this path, so a separator or title line carries a number
            // too. A quoted number is refused.
            if (t.quoted || !ParseDouble(t.text, v))
                return refuse("bad number '" + t.text + "'");
            p.numbers.push_back(v);
        }
    }
    return true;
}

std::string FormatNumber(double v)
{
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back as exactly the same
    // double, so writing and reading a value does not change it.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc())
        return "0";
    return std::string(buf, p);
}

// Only a single 0 or 1 passes; the output keeps its old value otherwise.
bool ParseBool(std::string_view s, bool& out)
{
    if (s == "0" || s == "1") {
        out = s == "1";
        return true;
    }
    return false;
}

bool ValidGuidText(std::string_view g)
{
    if (g.size() != 36)
        return false;
    for (std::size_t i = 0; i < 36; ++i) {
        // The dashes of the 8-4-4-4-12 form stand at 8, 13, 18 and 23; the other places need a hex
        // digit in either case.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (g[i] != '-')
                return false;
        } else if (HexDigit(g[i]) < 0) {
            return false;
        }
    }
    return true;
}

// Splits at the first colon and stores the value of a known key. A repeated key overwrites the
// earlier value. On failure the part may be partly filled, and ParsePartFile gives up at that
// point.
bool ParseHeaderLine(std::string_view line, PartFile& out, std::string& error)
{
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        error = "header line without ':'";
        return false;
    }
    std::string_view key = Trim(line.substr(0, colon));
    std::string_view value = Trim(line.substr(colon + 1));
    std::string a, b;
    if (key == "Own-ID" || key == "Parent-ID") {
        // An empty ID is accepted, because WritePartFile writes the key with nothing behind it
        // when a part has none. The split serves only as a check: the ID is stored as spelled,
        // with its braces and letter case.
        if (!value.empty() && !SplitUniqueId(value, a, b)) {
            error = std::string(key) + " is not a {main}-{revision} unique ID";
            return false;
        }
        (key == "Own-ID" ? out.ownId : out.parentId) = std::string(value);
        return true;
    }
    if (key == "Placeable" || key == "Template") {
        if (!ParseBool(value, key == "Placeable" ? out.placeable : out.templ)) {
            error = std::string(key) + " must be 0 or 1";
            return false;
        }
        return true;
    }
    if (key == "Stored") {
        std::vector<std::string_view> w = Words(value);
        // The word count comes first, as it guards the two accesses after it.
        if (w.size() != 2 || !ParseInt(w[0], out.stored32) || !ParseInt(w[1], out.stored16)) {
            error = "Stored needs a 32-bit and a 16-bit number";
            return false;
        }
        return true;
    }
    // Unknown keys are tolerated so that a newer writer's files still load.
    return true;
}

// Reads a line such as "--- PARD 0 1 noeol": type, sub-ident, version, then options in any order.
// The line must begin with the section mark, which ParsePartFile makes sure of before calling.
bool ParseSectionHeader(std::string_view line, Section& s, bool& base64, bool& noEol, std::string& error)
{
    std::vector<std::string_view> w = Words(line.substr(kSectionMark.size()));
    if (w.size() < 3 || w[0].size() != 4) {
        error = "bad section line";
        return false;
    }
    // Blanks and non-ASCII bytes are refused, so a type always forms one word of the section line.
    // ReadsBackWhole tests the same range; keep the two alike.
    for (char c : w[0])
        if (c < 0x21 || c > 0x7E) {
            error = "bad section type";
            return false;
        }
    // SectionCode takes an array of exactly five characters, so the word is copied into one with a
    // terminator.
    char code[5] = {w[0][0], w[0][1], w[0][2], w[0][3], 0};
    s.type = SectionCode(code);
    if (!ParseInt(w[1], s.subIdent) || !ParseInt(w[2], s.version)) {
        error = "bad section sub-ident or version";
        return false;
    }
    base64 = noEol = false;
    for (std::size_t k = 3; k < w.size(); ++k) {
        if (w[k] == "base64")
            base64 = true;
        else if (w[k] == "noeol")
            noEol = true;
        else {
            error = "unknown section option";
            return false;
        }
    }
    return true;
}

// The inverse of SectionCode: the first character sits in the top byte, so the shifts run 24, 16,
// 8, 0.
std::string TypeText(std::uint32_t type)
{
    std::string t(4, ' ');
    for (int i = 0; i < 4; ++i)
        t[i] = static_cast<char>((type >> (24 - 8 * i)) & 0xFF);
    return t;
}

}  // namespace

std::vector<std::string_view> Words(std::string_view s)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r'))
            ++i;
        std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r')
            ++i;
        // Trailing blanks leave start at the end of the text, and this test keeps them from adding
        // an empty word.
        if (i > start)
            words.push_back(s.substr(start, i - start));
    }
    return words;
}

// This decides only how WritePartFile stores a section. The reader goes by the base64 option on
// the section line, so a text section given in base64 loads as well.
bool IsTextSection(std::uint32_t type)
{
    switch (type) {
    case kSectParams:
    case kSectAncestry:
    case kSect2D:
    case kSect3D:
    case kSectBody:
    case kSectSymbol:
    case SectionCode("1DSC"):
    case SectionCode("PRSC"):
    case SectionCode("UISC"):
    case SectionCode("VLSC"):
    case SectionCode("FWSC"):
    case SectionCode("BWSC"):
    case SectionCode("COMM"):
    case SectionCode("KEYW"):
        return true;
    default:
        return false;
    }
}

// The pointer refers to an element of the sections vector and becomes invalid when that vector
// grows or is changed. Null when there is no such section.
const Section* PartFile::Find(std::uint32_t type, std::int16_t subIdent) const
{
    for (const Section& s : sections)
        if (s.type == type && s.subIdent == subIdent)
            return &s;
    return nullptr;
}

const Section* PartFile::FindFirst(std::uint32_t type) const
{
    for (const Section& s : sections)
        if (s.type == type)
            return &s;
    return nullptr;
}

const char* ParamTypeName(std::int32_t type)
{
    for (const TypeName& t : kTypeNames)
        if (t.type == type)
            return t.name;
    // Null for an unknown number; WriteParamSection then falls back to "real".
    return nullptr;
}

std::int32_t ParamTypeFromName(std::string_view name)
{
    for (const TypeName& t : kTypeNames)
        if (name == t.name)
            return t.type;
    return 0;
}

bool SplitUniqueId(std::string_view id, std::string& main, std::string& revision)
{
    // {8-4-4-4-12}-{8-4-4-4-12}: 38 + 1 + 38 characters.
    if (id.size() != 77 || id[0] != '{' || id[37] != '}' || id[38] != '-' || id[39] != '{' || id[76] != '}')
        return false;
    // The first GUID fills places 1 to 36 and the second 40 to 75, between the braces checked
    // above.
    std::string_view m = id.substr(1, 36), r = id.substr(40, 36);
    if (!ValidGuidText(m) || !ValidGuidText(r))
        return false;
    main.assign(m);
    revision.assign(r);
    // Upper case makes IDs that differ only in letter case split into equal texts. The cast
    // matters because toupper is undefined for negative values.
    for (char& c : main)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : revision)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return true;
}

namespace {

// Reads the parameter lines; on failure `why` holds the reason and `badLine`
// the line of the section it concerns (from 1).
bool ReadParamLines(std::string_view text, std::vector<ParamDef>& out, std::string& why, std::size_t& badLine)
{
    out.clear();
    // Names seen so far: a section may hold millions of lines, so the
    // duplicate check must not look back over all of them for each one.
    std::unordered_set<std::string> names;
    std::size_t lineNo = 0;
    for (std::string_view line : SplitLines(text)) {
        ++lineNo;
        // Set before any check, so each failure below reports the line it happened on, blank lines
        // included in the count.
        badLine = lineNo;
        if (Trim(line).empty())
            continue;
        if (line[0] == '%') {
            // Object details: "%details <0|1> <0|1>".
            std::vector<std::string_view> w = Words(line);
            bool f1 = false, f2 = false;
            // The two values are checked for their form and not kept.
            if (w.size() != 3 || w[0] != "%details" || !ParseBool(w[1], f1) || !ParseBool(w[2], f2)) {
                why = "unknown directive";
                out.clear();
                return false;
            }
            continue;
        }
        // A new record for each line, since ParseParamLine appends to its value lists.
        ParamDef p;
        if (!ParseParamLine(line, p, why)) {
            out.clear();
            return false;
        }
        // insert answers false when the name is already there. The comparison is by exact bytes,
        // so A and a are two names.
        if (!names.insert(p.name).second) {
            why = "duplicate name '" + p.name + "'";
            out.clear();
            return false;
        }
        out.push_back(std::move(p));
    }
    return true;
}

}  // namespace

// On failure the list is left empty and the error gives the line within the section; on success
// the error text is not touched.
bool ParseParamSection(std::string_view text, std::vector<ParamDef>& out, std::string& error)
{
    std::string why;
    std::size_t line = 0;
    if (ReadParamLines(text, out, why, line))
        return true;
    error = "parameter line " + std::to_string(line) + ": " + why;
    return false;
}

std::string WriteParamSection(const std::vector<ParamDef>& params)
{
    std::string out;
    for (const ParamDef& p : params) {
        const char* typeName = ParamTypeName(p.type);
        out += p.name;
        out += ' ';
        out += typeName ? typeName : "real";
        out += ' ';
        out += std::to_string(unsigned(p.flags));
        out += ' ';
        out += p.dim1 == 0 ? std::string("-") : std::to_string(p.dim1) + "x" + std::to_string(p.dim2);
        // Which list is written depends on the type alone. Its length must fit the dimensions (one
        // value for a scalar), or ParseParamLine will refuse the line.
        if (p.type == 12)
            for (const std::string& t : p.texts)
                out += ' ' + Quote(t);
        else
            for (double v : p.numbers)
                out += ' ' + FormatNumber(v);
        out += ' ' + Quote(p.description);
        out += '\n';
    }
    return out;
}

// Reads a whole file. The result is reset first, but after a failure it may hold the part read so
// far, so it counts only when the answer is true.
bool ParsePartFile(std::string_view text, PartFile& out, std::string& error)
{
    out = PartFile();
    if (text.size() > kMaxPartFileBytes) {
        error = "file larger than the library-part limit";
        return false;
    }
    std::vector<std::string_view> lines = SplitLines(text);
    if (lines.empty() || TrimCR(lines[0]) != kMagic) {
        error = "not a library-part file (first line is not '" + std::string(kMagic) + "')";
        return false;
    }
    std::size_t i = 1;
    // Here and in the loops below, substr shortens itself on lines smaller than the mark, so short
    // lines need no length test.
    for (; i < lines.size() && lines[i].substr(0, kSectionMark.size()) != kSectionMark; ++i) {
        if (Trim(lines[i]).empty())
            continue;
        if (!ParseHeaderLine(TrimCR(lines[i]), out, error)) {
            error = "line " + std::to_string(i + 1) + ": " + error;
            return false;
        }
    }
    bool ended = false;
    // At the top of each round, line i begins with the section mark: the header loop and the body
    // loop stop only there or at the end of the file.
    while (i < lines.size()) {
        std::string_view head = TrimCR(lines[i]);
        // Tested before the section header is parsed, which would refuse END for having too few
        // words.
        if (Trim(head.substr(kSectionMark.size())) == "END") {
            ended = true;
            ++i;
            break;
        }
        Section s;
        bool base64 = false, noEol = false;
        if (!ParseSectionHeader(head, s, base64, noEol, error)) {
            error = "line " + std::to_string(i + 1) + ": " + error;
            return false;
        }
        const std::size_t headLine = i + 1;
        std::string body;
        // The section's lines are one run of the text: room for all of them
        // at once (a body section is most of a part).
        std::size_t last = i + 1;
        while (last < lines.size() && lines[last].substr(0, kSectionMark.size()) != kSectionMark)
            ++last;
        // The views point into one text, so the distance from the start of the first body line to
        // the end of the last is the room needed, plus one for the final LF. The test avoids
        // touching a body line when there is none.
        if (last > i + 1)
            body.reserve(static_cast<std::size_t>(lines[last - 1].data() + lines[last - 1].size() -
                                                  lines[i + 1].data()) + 1);
        for (++i; i < lines.size() && lines[i].substr(0, kSectionMark.size()) != kSectionMark; ++i) {
            std::string_view content = lines[i];
            if (base64) {
                // The lines are joined without their breaks, because a base64 group may run across
                // two lines.
                body += Trim(content);
                continue;
            }
            // Exactly one backslash comes off, the one WriteTextLines put there; a line that began
            // with a backslash itself was written with two. A CR at the end of the line stays in
            // the content.
            if (!content.empty() && content[0] == '\\')
                content.remove_prefix(1);
            body += content;
            body += '\n';
        }
        if (base64) {
            std::string decoded;
            if (!Base64Decode(body, decoded)) {
                error = "line " + std::to_string(headLine) + ": section " + TypeText(s.type) + " is not valid base64";
                return false;
            }
            s.bytes = std::move(decoded);
        } else {
            // Each body line was given an LF above. The noeol option says the content had none at
            // its end, so "ab" is read as "ab\n" and cut back to "ab".
            if (noEol && !body.empty())
                body.pop_back();
            s.bytes = std::move(body);
        }
        // The type and sub-ident pair must be unique, or Find could reach only the first of two.
        // The section limit below bounds this scan.
        if (out.Find(s.type, s.subIdent)) {
            error = "line " + std::to_string(headLine) + ": section " + TypeText(s.type) + " " +
                    std::to_string(s.subIdent) + " appears twice";
            return false;
        }
        if (out.sections.size() >= kMaxSections) {
            error = "too many sections";
            return false;
        }
        // Parsed only as a check; the section keeps its bytes. A parameter section in a loaded
        // part is therefore one that ParseParamSection accepts.
        if (s.type == kSectParams) {
            std::vector<ParamDef> params;
            std::string why;
            std::size_t line = 0;
            if (!ReadParamLines(s.bytes, params, why, line)) {
                // A text section keeps its lines one for one: line k of the
                // section is line headLine + k of the file.
                error = base64 ? "section PARD (line " + std::to_string(headLine) + "): parameter line " +
                                     std::to_string(line) + ": " + why
                               : "line " + std::to_string(headLine + line) + " (section PARD): " + why;
                return false;
            }
        }
        out.sections.push_back(std::move(s));
    }
    // Without the closing line, a file cut off between two body lines would look complete.
    if (!ended) {
        error = "the file ends without '--- END' (truncated?)";
        return false;
    }
    for (; i < lines.size(); ++i)
        if (!Trim(lines[i]).empty()) {
            error = "line " + std::to_string(i + 1) + ": text after '--- END'";
            return false;
        }
    return true;
}

namespace {

// Gathers the text and hands it to the sink a piece at a time.
class PieceWriter {
public:
    static constexpr std::size_t kPiece = 1 << 20;

    // The writer keeps a reference to the sink, so the function must outlive it. The reserved room
    // is never exceeded, so the buffer does not reallocate.
    explicit PieceWriter(const std::function<bool(std::string_view)>& sink) : sink_(sink) { buffer_.reserve(kPiece); }

    void Add(std::string_view text)
    {
        // What is gathered goes out before the new text, which keeps the bytes in order even when
        // a long run skips the buffer.
        if (buffer_.size() + text.size() > kPiece) {
            Flush();
            if (text.size() >= kPiece) {
                // A long run goes as it stands, without a pass through the buffer.
                ok_ = ok_ && sink_(text);
                return;
            }
        }
        buffer_.append(text);
    }
    void Add(char c)
    {
        if (buffer_.size() + 1 > kPiece)
            Flush();
        buffer_ += c;
    }
    // Must be called last: the destructor does not flush, so the final piece would be lost, and
    // only here does the caller learn whether the sink refused.
    bool Finish()
    {
        Flush();
        return ok_;
    }

private:
    void Flush()
    {
        // After one refusal the sink is not called again. The buffer is still emptied, so later
        // additions go nowhere and take no more memory.
        if (ok_ && !buffer_.empty())
            ok_ = sink_(buffer_);
        buffer_.clear();
    }

    const std::function<bool(std::string_view)>& sink_;
    std::string buffer_;
    bool ok_ = true;
};

// A text section's lines, each that the reader would take for a section line
// or an escaped one marked with a leading backslash; long runs of plain lines
// are passed on whole.
void WriteTextLines(std::string_view bytes, PieceWriter& out)
{
    auto needsMark = [&](std::size_t at) {
        return bytes.compare(at, kSectionMark.size(), kSectionMark) == 0 || bytes[at] == '\\';
    };
    // Start of the bytes not yet passed on; it moves only when a line needs a mark.
    std::size_t run = 0;
    for (std::size_t line = 0; line < bytes.size();) {
        if (bytes[line] == '-' || bytes[line] == '\\') {
            if (needsMark(line)) {
                // Sends what precedes the line, then the backslash; the line itself opens the next
                // run. For "a\n--- b\n" the pieces are "a\n", a backslash and "--- b\n".
                out.Add(bytes.substr(run, line - run));
                out.Add('\\');
                run = line;
            }
        }
        const std::size_t lf = bytes.find('\n', line);
        if (lf == std::string_view::npos)
            break;
        line = lf + 1;
    }
    out.Add(bytes.substr(run));
    // The next section line must start on a line of its own. WritePartFile has put noeol on the
    // section line in this case, so the reader drops the added LF.
    if (!bytes.empty() && bytes.back() != '\n')
        out.Add('\n');
}

// Binary data as base64 lines of 76 characters: 57 bytes a line.
void WriteBase64Lines(std::string_view bytes, PieceWriter& out)
{
    // A multiple of three, so 57 / 3 * 4 = 76 characters come without padding. Only the last line
    // may end in '=', which Base64Decode requires of the joined text.
    constexpr std::size_t kLineBytes = 57;
    std::string line;
    for (std::size_t k = 0; k < bytes.size(); k += kLineBytes) {
        line = Base64Encode(bytes.substr(k, kLineBytes));
        line += '\n';
        out.Add(line);
    }
}

}  // namespace

// Writes the part as it stands, without checking it; ReadsBackWhole is the test for that. When the
// answer is false, the sink may already have received some of the text.
bool WritePartFile(const PartFile& part, const std::function<bool(std::string_view)>& sink)
{
    PieceWriter out(sink);
    std::string head(kMagic);
    head += '\n';
    head += "Own-ID: " + part.ownId + "\n";
    head += "Parent-ID: " + part.parentId + "\n";
    head += std::string("Placeable: ") + (part.placeable ? "1" : "0") + "\n";
    head += std::string("Template: ") + (part.templ ? "1" : "0") + "\n";
    head += "Stored: " + std::to_string(part.stored32) + " " + std::to_string(part.stored16) + "\n";
    out.Add(head);
    for (const Section& s : part.sections) {
        std::string line = std::string(kSectionMark) + TypeText(s.type) + " " + std::to_string(s.subIdent) + " " +
                           std::to_string(s.version);
        if (!IsTextSection(s.type)) {
            out.Add(line + " base64\n");
            WriteBase64Lines(s.bytes, out);
            continue;
        }
        // Empty content gets no option: it has no lines, and reads back as empty.
        const bool noEol = !s.bytes.empty() && s.bytes.back() != '\n';
        out.Add(line + (noEol ? " noeol\n" : "\n"));
        WriteTextLines(s.bytes, out);
    }
    out.Add("--- END\n");
    return out.Finish();
}

std::string WritePartFile(const PartFile& part)
{
    std::string text;
    WritePartFile(part, [&](std::string_view piece) {
        text.append(piece);
        return true;
    });
    return text;
}

// Applies the reader's rules to the part itself, without producing the text. A rule added to
// ParsePartFile or its helpers needs its match here.
bool ReadsBackWhole(const PartFile& part)
{
    std::string main, revision;
    if ((!part.ownId.empty() && !SplitUniqueId(part.ownId, main, revision)) ||
        (!part.parentId.empty() && !SplitUniqueId(part.parentId, main, revision)))
        return false;
    if (part.sections.size() > kMaxSections)
        return false;
    std::unordered_set<std::uint64_t> seen;
    for (const Section& s : part.sections) {
        for (int i = 0; i < 4; ++i) {
            const auto c = static_cast<unsigned char>((s.type >> (24 - 8 * i)) & 0xFF);
            if (c < 0x21 || c > 0x7E)
                return false;
        }
        // Type and sub-ident share one key, the type above the low 16 bits. The cast to unsigned
        // 16 bits comes first because a negative sub-ident such as -1 would otherwise set the bits
        // of the type too.
        if (!seen.insert((std::uint64_t(s.type) << 16) | std::uint16_t(s.subIdent)).second)
            return false;
        std::vector<ParamDef> params;
        std::string error;
        if (s.type == kSectParams && !ParseParamSection(s.bytes, params, error))
            return false;
    }
    return true;
}

std::string Base64Encode(std::string_view bytes)
{
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The casts to unsigned bytes keep values from 0x80 up from spreading their sign into the
        // other bits. The single byte "A" (65) gives 16, 16 and two pads: "QQ==".
        std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) v |= std::uint8_t(bytes[i + 2]);
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[v & 63] : '=';
    }
    return out;
}

// Takes strict base64: no blanks or line breaks, and a length divisible by four. Empty text gives
// empty output. After a failure the output may hold the bytes decoded so far.
bool Base64Decode(std::string_view text, std::string& out)
{
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    out.reserve(text.size() / 4 * 3);
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            // Padding may stand only in the last two places of the last group. It still shifts the
            // value, so the real bytes stay at their usual positions.
            if (c == '=' && last && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            int d = val(c);
            // The pad test refuses a character after '=', as in "QQ=A".
            if (d < 0 || pad > 0)
                return false;
            v = (v << 6) | std::uint32_t(d);
        }
        out += static_cast<char>((v >> 16) & 0xFF);
        // Each pad takes one byte off the three: "QQ==" gives one byte, 0x41.
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return true;
}

}  // namespace HostLibrary
