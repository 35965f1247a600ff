/*
 * Evaluates the script text of a part and turns it into bodies or plan polygons. The text is cut
 * into trimmed, numbered statements, whose arguments go through a recursive descent evaluator that
 * reads names from the given context. For 3D, a builder keeps a stack of transformations; each
 * BINARY fetches the bodies of a section, applies the stack as it then stands and appends the
 * result. The 2D entry checks its whole script, runs the 3D script if a projection is asked for,
 * and draws the upward faces. Parsed sections go into a small process-wide store, which can also
 * be filled ahead of a read.
 */
#include "host/library/Script.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "host/gsroot/Memory.hpp"

namespace HostLibrary {

namespace {

// --- lines and words ---

struct Line {
    // Counts raw lines, blank and comment ones included, so that an error message names the line a
    // text editor would show.
    std::size_t number = 0;  // from 1
    // A view into the text given to Statements, which must outlive it.
    std::string_view text;   // without its comment and its line end
};

// The statements of a script: comments dropped, blank lines skipped.
std::vector<Line> Statements(std::string_view script)
{
    std::vector<Line> out;
    std::size_t number = 0;
    while (!script.empty()) {
        const std::size_t eol = script.find('\n');
        std::string_view line = script.substr(0, eol);
        // On a last line without '\n', find gives npos and substr has already taken the rest.
        // Without this case npos + 1 would wrap to 0 and the same line would be read for ever.
        script = eol == std::string_view::npos ? std::string_view() : script.substr(eol + 1);
        ++number;
        // The cut comes before the trimming, so blanks in front of a comment go too: "MULX 2  !
        // wide" becomes "MULX 2", and a line holding only a comment ends up empty and is skipped.
        // The trimming also removes the '\r' of a CRLF line end.
        const std::size_t bang = line.find('!');
        if (bang != std::string_view::npos)
            line = line.substr(0, bang);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.remove_suffix(1);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
            line.remove_prefix(1);
        if (!line.empty())
            out.push_back({number, line});
    }
    return out;
}

bool SameWord(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter: toupper is undefined for negative values other than EOF, and a plain char
    // may be negative for bytes above 127.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '~'; }
bool NameChar(char c) { return NameStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

// The statement's keyword and the text after it.
void SplitKeyword(std::string_view s, std::string_view& keyword, std::string_view& rest)
{
    // Digits belong to the word, so "MULX2" is one unknown keyword, while "MULX-2" splits into
    // "MULX" and "-2". A line that starts with some other character gives an empty keyword, which
    // callers report as "not a statement".
    std::size_t i = 0;
    while (i < s.size() && NameChar(s[i]))
        ++i;
    keyword = s.substr(0, i);
    rest = s.substr(i);
}

// --- expressions ---

// Recursive descent over one argument list; every value is finite or the
// evaluation fails with a reason.
class Expressions {
public:
    // Keeps a view and a reference, so the text and the context must both outlive the object.
    Expressions(std::string_view text, const HostStandIn::Context& context) : s_(text), context_(context) {}

    // Comma-separated expressions up to the end of the text.
    bool List(std::vector<double>& out, std::string& why)
    {
        // Values are appended as they are read, so after a failure `out` may hold the leading
        // ones. A trailing comma fails: after "1," the loop asks Sum for another value and Primary
        // finds no operand.
        out.clear();
        Skip();
        if (pos_ == s_.size()) {
            why = "an expression is missing";
            return false;
        }
        for (;;) {
            double v = 0;
            if (!Sum(v, 0, why))
                return false;
            out.push_back(v);
            Skip();
            if (pos_ == s_.size())
                return true;
            if (s_[pos_] != ',') {
                why = std::string("unexpected '") + s_[pos_] + "'";
                return false;
            }
            ++pos_;
        }
    }

private:
    void Skip()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r'))
            ++pos_;
    }

    bool Finite(double v, std::string& why)
    {
        if (std::isfinite(v))
            return true;
        why = "a value is not finite";
        return false;
    }

    // Reads one operand from the tighter level, then folds further ones into v from left to right:
    // 10 - 4 - 3 goes through 6 to 3. The depth is passed on unchanged, because a long flat chain
    // loops here and does not recurse.
    bool Sum(double& v, int depth, std::string& why)
    {
        if (!Product(v, depth, why))
            return false;
        for (;;) {
            Skip();
            if (pos_ == s_.size() || (s_[pos_] != '+' && s_[pos_] != '-'))
                return true;
            const char op = s_[pos_++];
            double r = 0;
            if (!Product(r, depth, why))
                return false;
            v = op == '+' ? v + r : v - r;
            if (!Finite(v, why))
                return false;
        }
    }

    bool Product(double& v, int depth, std::string& why)
    {
        if (!Unary(v, depth, why))
            return false;
        for (;;) {
            Skip();
            if (pos_ == s_.size() || (s_[pos_] != '*' && s_[pos_] != '/'))
                return true;
            const char op = s_[pos_++];
            double r = 0;
            if (!Unary(r, depth, why))
                return false;
            // Tested before dividing so that the message names the cause; -0 compares equal to 0
            // and is caught too.
            if (op == '/' && r == 0) {
                why = "division by zero";
                return false;
            }
            v = op == '*' ? v * r : v / r;
            // Checked after each step and not just on the final result: 1 / (1e308 * 10) would
            // otherwise hide the overflow and come out as a plausible 0.
            if (!Finite(v, why))
                return false;
        }
    }

    bool Unary(double& v, int depth, std::string& why)
    {
        // A sign and an opening parenthesis each add one to the depth, and both lead back through
        // here, so this one test bounds the recursion. With the limit at 64, "(" 64 times over
        // still passes and the 65th fails.
        if (depth > kMaxExpressionDepth) {
            why = "an expression nests too deep";
            return false;
        }
        Skip();
        if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) {
            const bool minus = s_[pos_++] == '-';
            // Recurses into Unary and not Product, so the sign binds to its operand alone: -2 * 3
            // is (-2) * 3, and "--2" gives 2.
            if (!Unary(v, depth + 1, why))
                return false;
            v = minus ? -v : v;
            return true;
        }
        return Primary(v, depth, why);
    }

    bool Primary(double& v, int depth, std::string& why)
    {
        Skip();
        if (pos_ == s_.size()) {
            why = "an operand is missing";
            return false;
        }
        const char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            if (!Sum(v, depth + 1, why))
                return false;
            Skip();
            if (pos_ == s_.size() || s_[pos_] != ')') {
                why = "a ')' is missing";
                return false;
            }
            ++pos_;
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.')
            return Number(v, why);
        if (NameStart(c))
            return Name(v, why);
        why = std::string("unexpected '") + c + "'";
        return false;
    }

    // Marks out the token by hand, then requires from_chars to use all of it, so "." and "1e" are
    // refused instead of being read in part. In "2.5.1" the token ends before the second dot,
    // which List then reports as unexpected.
    bool Number(double& v, std::string& why)
    {
        const std::size_t start = pos_;
        auto digits = [&] {
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
                ++pos_;
        };
        digits();
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            digits();
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-'))
                ++pos_;
            digits();
        }
        const std::string_view text = s_.substr(start, pos_ - start);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc::result_out_of_range) {
            why = "'" + std::string(text) + "' is out of range";
            return false;
        }
        if (ec != std::errc() || end != text.data() + text.size()) {
            why = "'" + std::string(text) + "' is not a number";
            return false;
        }
        return Finite(v, why);
    }

    bool Name(double& v, std::string& why)
    {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && NameChar(s_[pos_]))
            ++pos_;
        const std::string name(s_.substr(start, pos_ - start));
        // These three names come before the lookup, so they win over a parameter of the part that
        // has the same name. Names further down must also have no dimensions, which keeps arrays
        // out.
        if (SameWord(name, "A"))
            v = context_.A();
        else if (SameWord(name, "B"))
            v = context_.B();
        else if (SameWord(name, "ZZYZX"))
            v = context_.ZZYZX();
        else if (name.size() < 32 && context_.Has(name.c_str()) && context_.Dim1(name.c_str()) == 0 &&
                 context_.Dim2(name.c_str()) == 0)
            v = context_.Number(name.c_str(), std::nan(""));
        else {
            why = "'" + name + "' is not a numeric parameter of the part";
            return false;
        }
        // NaN is the fallback handed to Number above, so it marks a parameter that exists but
        // holds text; Has alone would let one through.
        if (std::isnan(v)) {
            why = "'" + name + "' is not a numeric parameter of the part";
            return false;
        }
        return Finite(v, why);
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    const HostStandIn::Context& context_;
};

// The negated range test also refuses NaN, for which both comparisons are false. It must come
// before the cast, since converting a double that does not fit is undefined; lo and hi therefore
// have to lie within int32.
bool Integer(double v, double lo, double hi, std::int32_t& out)
{
    if (!(v >= lo && v <= hi) || v != std::floor(v))
        return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

// --- the 3D script ---

// x' = scale × x + move, per axis.
struct Affine {
    std::array<double, 3> scale{1, 1, 1};
    std::array<double, 3> move{0, 0, 0};
};

struct Transformation {
    int axis;  // 0 x, 1 y, 2 z
    bool multiply;
    double value;
};

// Folds the stack from the outermost entry inwards. A move is multiplied by the scales before it,
// since those act on its result: "MULX 2", "ADDX 1" gives scale 2 and move 2, while "ADDX 1",
// "MULX 2" gives scale 2 and move 1. An empty stack gives the identity.
Affine Compose(const std::vector<Transformation>& stack)
{
    Affine a;
    for (const Transformation& t : stack) {
        if (t.multiply)
            a.scale[t.axis] *= t.value;
        else
            a.move[t.axis] += a.scale[t.axis] * t.value;
    }
    return a;
}

// A saved terrain's section holds megabytes of text and is drawn again for
// every plan and pick: the last two sections read or saved are kept, found
// by their whole text.
struct KeptSection {
    // Compared first, so the full text comparison runs only when the hashes agree; that comparison
    // is still needed, as different texts can share a hash.
    std::size_t hash;
    std::string text;
    // Shared, so a builder still working with the bodies keeps them alive after the entry is
    // replaced, and const, so no user changes what another one reads.
    std::shared_ptr<const std::vector<ScriptBody>> bodies;
};
std::vector<KeptSection>& KeptSections()
{
    // Entries stand in order of arrival, the oldest in front. A lookup does not move them, so the
    // entry replaced is the oldest one, even if it was used a moment ago.
    static std::vector<KeptSection> kept;
    return kept;
}

std::shared_ptr<const std::vector<ScriptBody>> KeptBodies(const std::string& text, std::size_t hash)
{
    for (const KeptSection& k : KeptSections())
        if (k.hash == hash && k.text == text)
            return k.bodies;
    return nullptr;
}

void Keep(const std::string& text, std::size_t hash, std::shared_ptr<const std::vector<ScriptBody>> bodies)
{
    constexpr std::size_t kKept = 2;
    std::vector<KeptSection>& kept = KeptSections();
    // The copy goes into the room of the text it replaces where that is
    // large enough: tens of megabytes of fresh memory each time a terrain's
    // part is saved cost more than the copy itself.
    std::string copy;
    // With A and B in place, keeping C drops A. The text has to be moved out before erase destroys
    // the entry that owns it.
    if (kept.size() == kKept) {
        copy = std::move(kept.front().text);
        kept.erase(kept.begin());
    }
    // A buffer that is too small is let go before the new one is reserved, so that two large
    // blocks are not held at once.
    if (copy.capacity() < text.size()) {
        copy = std::string();
        copy.reserve(text.size());
        HostMemory::PrepareForWrite(copy.data(), text.size());
    }
    copy.assign(text);
    kept.push_back({hash, std::move(copy), std::move(bodies)});
}

// Whether the section written of `bodies` reads back as exactly them: every
// face has an outline, every contour three corners or more, every corner is
// a vertex of its body, every coordinate is finite, no body is empty, and
// the caps hold.
bool ReadsBackAsIs(const std::vector<ScriptBody>& bodies)
{
    if (bodies.size() > kMaxBodiesPerSection)
        return false;
    std::size_t vertices = 0;
    for (const ScriptBody& b : bodies) {
        vertices += b.vertices.size();
        if (b.vertices.empty() || vertices > kMaxScriptVertices || b.indices.size() > kMaxScriptCorners)
            return false;
        for (const API_Coord3D& v : b.vertices)
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                return false;
        for (const std::uint32_t i : b.indices)
            if (i >= b.vertices.size())
                return false;
        // The ends are running positions in `indices`: {4, 7} means corners 0 to 3 and 4 to 6. The
        // last end must meet the end of `indices`, or corners would belong to no contour. `end <
        // begin` is tested first because the unsigned difference would wrap to a huge number and
        // pass as a long contour.
        std::uint32_t begin = 0;
        for (const std::uint32_t end : b.contourEnds) {
            if (end < begin || end - begin < 3 || end > b.indices.size())
                return false;
            begin = end;
        }
        if (begin != b.indices.size())
            return false;
        // Face ends count contours in the same way: {1, 3} is a face of contour 0 and a face of
        // contours 1 and 2. An end equal to the one before would be a face with no outline.
        std::uint32_t contour = 0;
        for (const std::uint32_t faceEnd : b.faceEnds) {
            if (faceEnd <= contour || faceEnd > b.contourEnds.size())
                return false;
            contour = faceEnd;
        }
        if (contour != b.contourEnds.size())
            return false;
    }
    return true;
}

// `to` = `from`, its fresh memory mapped at once rather than a page fault at
// a time: a terrain's body holds millions of indices.
void CopyPrepared(const std::vector<std::uint32_t>& from, std::vector<std::uint32_t>& to)
{
    // The reserve has to come first, as it provides the memory being prepared. The size stays 0
    // until assign, which then fits without a new allocation.
    to.reserve(from.size());
    HostMemory::PrepareForWrite(to.data(), from.size() * sizeof(std::uint32_t));
    to.assign(from.begin(), from.end());
}

class Builder {
public:
    Builder(const PartFile& part, const HostStandIn::Context& context) : part_(part), context_(context) {}

    // Serves one call per Builder: the stack, the totals and the section table carry over from
    // statement to statement, and the bodies are moved out at the end. `out` is written only when
    // every statement has succeeded.
    bool Run(std::string_view script, std::vector<ScriptBody>& out, std::string& error)
    {
        const std::vector<Line> lines = Statements(script);
        if (lines.size() > kMaxScriptStatements) {
            error = "3D script: more than " + std::to_string(kMaxScriptStatements) + " statements";
            return false;
        }
        for (const Line& line : lines) {
            std::string why;
            if (!Statement(line.text, why)) {
                error = "3D script line " + std::to_string(line.number) + ": " + why;
                return false;
            }
        }
        out = std::move(bodies_);
        return true;
    }

private:
    bool Statement(std::string_view text, std::string& why)
    {
        std::string_view keyword, rest;
        SplitKeyword(text, keyword, rest);
        // The order of the table carries the meaning: the index modulo 3 is the axis, and the
        // first three entries multiply. "ADDY" has index 4, so axis 1 and an addition.
        static const char* const kTransforms[] = {"MULX", "MULY", "MULZ", "ADDX", "ADDY", "ADDZ"};
        for (int k = 0; k < 6; ++k)
            if (SameWord(keyword, kTransforms[k]))
                return Transform(k % 3, k < 3, rest, why);
        if (SameWord(keyword, "DEL"))
            return Delete(rest, why);
        if (SameWord(keyword, "BINARY"))
            return Binary(rest, why);
        why = keyword.empty() ? "not a statement" : "'" + std::string(keyword) + "' is not in the script subset";
        return false;
    }

    bool Values(std::string_view rest, std::size_t count, std::vector<double>& v, std::string& why)
    {
        if (!Expressions(rest, context_).List(v, why))
            return false;
        if (v.size() != count) {
            why = "expected " + std::to_string(count) + (count == 1 ? " value" : " values");
            return false;
        }
        return true;
    }

    bool Transform(int axis, bool multiply, std::string_view rest, std::string& why)
    {
        std::vector<double> v;
        if (!Values(rest, 1, v, why))
            return false;
        // Limits the transformations in place, not those written, so a DEL makes room again.
        if (stack_.size() >= kMaxTransformations) {
            why = "more than " + std::to_string(kMaxTransformations) + " transformations at once";
            return false;
        }
        stack_.push_back({axis, multiply, v[0]});
        return true;
    }

    bool Delete(std::string_view rest, std::string& why)
    {
        // TOP is tested before anything is evaluated, so it acts as the keyword even for a part
        // with a parameter of that name. Only leading blanks need removing, as Statements has
        // trimmed the end of the line.
        std::string_view word = rest;
        while (!word.empty() && (word.front() == ' ' || word.front() == '\t'))
            word.remove_prefix(1);
        if (SameWord(word, "TOP")) {
            stack_.clear();
            return true;
        }
        std::vector<double> v;
        std::int32_t n = 0;
        if (!Values(rest, 1, v, why))
            return false;
        if (!Integer(v[0], 0, static_cast<double>(stack_.size()), n)) {
            why = "DEL takes a whole number of transformations, at most the " + std::to_string(stack_.size()) +
                  " in place";
            return false;
        }
        // Drops the most recent ones: with five in place, DEL 2 leaves the first three, and DEL 0
        // changes nothing. Integer has held n to the stack size, so the subtraction cannot wrap.
        stack_.resize(stack_.size() - static_cast<std::size_t>(n));
        return true;
    }

    bool Binary(std::string_view rest, std::string& why)
    {
        std::vector<double> v;
        std::int32_t mode = 0, sub = 0;
        if (!Values(rest, 2, v, why))
            return false;
        // The bounds for the sub-ident are those of int16, which makes the narrowing cast below
        // exact.
        if (!Integer(v[0], 0, 3, mode) || !Integer(v[1], -32768, 32767, sub)) {
            why = "BINARY takes a mode from 0 to 3 and a sub-ident";
            return false;
        }
        const std::vector<ScriptBody>* section = Section(static_cast<std::int16_t>(sub), why);
        if (section == nullptr)
            return false;
        // Composed anew for each BINARY, so later transformations and DELs leave the bodies
        // already added as they are.
        const Affine a = Compose(stack_);
        // Factors that are not zero can end up here too: enough small ones multiply down to 0, and
        // large ones up to infinity. A move that is not finite shows in the vertex check below.
        for (const double s : a.scale)
            if (s == 0 || !std::isfinite(s)) {
                why = "a transformation scales the body to nothing";
                return false;
            }
        // An odd number of negative scales mirrors the body, while two amount to a half turn.
        // "MULX -1" alone gives -1; together with "MULY -1" the product is 1 and the contours stay
        // as they are.
        const bool mirrored = a.scale[0] * a.scale[1] * a.scale[2] < 0;
        for (const ScriptBody& b : *section) {
            // The totals run over all BINARY statements of the script and are tested before the
            // copy, so a script that repeats a large section stops before memory is taken for the
            // body that goes over.
            vertices_ += b.vertices.size();
            corners_ += b.indices.size();
            if (vertices_ > kMaxScriptVertices || corners_ > kMaxScriptCorners) {
                why = "the bodies exceed " + std::to_string(kMaxScriptVertices) + " vertices or " +
                      std::to_string(kMaxScriptCorners) + " face corners";
                return false;
            }
            // The vertices transformed as they are copied: a terrain's body
            // is millions of them, and a copy then a pass over it touches
            // every one twice.
            ScriptBody t;
            t.vertices.reserve(b.vertices.size());
            HostMemory::PrepareForWrite(t.vertices.data(), b.vertices.size() * sizeof(API_Coord3D));
            bool finite = true;
            for (const API_Coord3D& p : b.vertices) {
                const API_Coord3D& q = t.vertices.emplace_back(API_Coord3D{
                    a.scale[0] * p.x + a.move[0], a.scale[1] * p.y + a.move[1], a.scale[2] * p.z + a.move[2]});
                finite = finite && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
            }
            if (!finite) {
                why = "a transformed vertex is not finite";
                return false;
            }
            CopyPrepared(b.indices, t.indices);
            CopyPrepared(b.contourEnds, t.contourEnds);
            CopyPrepared(b.faceEnds, t.faceEnds);
            if (mirrored) {  // a mirror image turns every contour the other way round
                std::uint32_t begin = 0;
                for (const std::uint32_t end : t.contourEnds) {
                    // The first corner stays and the others are reversed: 0 1 2 3 becomes 0 3 2 1.
                    // Without this the normals of a mirrored body would point inwards, and TopView
                    // would pick the wrong faces.
                    std::reverse(t.indices.begin() + begin + 1, t.indices.begin() + end);
                    begin = end;
                }
            }
            bodies_.push_back(std::move(t));
        }
        return true;
    }

    // Looks in the builder's own table before turning to the part. The table holds a share in each
    // section it has read, so the returned pointer stays valid for the Builder's life even after
    // the process-wide store drops that section. Null means failure, with the reason in `why`.
    const std::vector<ScriptBody>* Section(std::int16_t sub, std::string& why)
    {
        const auto it = sections_.find(sub);
        if (it != sections_.end())
            return it->second.get();
        // Qualified because inside Builder the plain name Section means this member function.
        const HostLibrary::Section* s = part_.Find(kSectBody, sub);
        if (s == nullptr) {
            why = "the part has no BODY section " + std::to_string(sub);
            return nullptr;
        }
        std::shared_ptr<const std::vector<ScriptBody>> bodies = ParsedBodies(s->bytes, why);
        if (!bodies) {
            why = "BODY section " + std::to_string(sub) + ": " + why;
            return nullptr;
        }
        return sections_.emplace(sub, std::move(bodies)).first->second.get();
    }

    static std::shared_ptr<const std::vector<ScriptBody>> ParsedBodies(const std::string& text, std::string& why)
    {
        // Hashed once, for the lookup and for the store. A text that fails to parse is not kept,
        // so the next attempt parses it again and reports its reason afresh.
        const std::size_t hash = std::hash<std::string>{}(text);
        if (auto kept = KeptBodies(text, hash))
            return kept;
        auto bodies = std::make_shared<std::vector<ScriptBody>>();
        if (!ParseBodySection(text, *bodies, why))
            return nullptr;
        Keep(text, hash, bodies);
        return bodies;
    }

    const PartFile& part_;
    const HostStandIn::Context& context_;
    std::vector<Transformation> stack_;
    std::vector<ScriptBody> bodies_;
    std::map<std::int16_t, std::shared_ptr<const std::vector<ScriptBody>>> sections_;
    std::size_t vertices_ = 0, corners_ = 0;
};

// --- the 2D script ---

// The top view of the bodies: each face whose normal points up, its contours
// dropped onto the plan. Faces seen edge-on or from below show nothing.
void TopView(const std::vector<ScriptBody>& bodies, std::vector<HostStandIn::Contours>& faces)
{
    for (const ScriptBody& b : bodies) {
        // Runs on from face to face and restarts at 0 with each body, because the ends count from
        // the start of their body.
        std::uint32_t contour = 0;
        for (const std::uint32_t faceEnd : b.faceEnds) {
            HostStandIn::Contours face;
            // Newell's sum over all contours of the face: each component becomes twice the signed
            // area seen along its axis. The unit square (0,0) (1,0) (1,1) (0,1) gives nz = 2, and
            // a hole wound the other way takes its share off again.
            double nx = 0, ny = 0, nz = 0;
            for (; contour < faceEnd; ++contour) {
                const std::uint32_t begin = contour == 0 ? 0 : b.contourEnds[contour - 1];
                const std::uint32_t end = b.contourEnds[contour];
                std::vector<API_Coord> plan;
                for (std::uint32_t i = begin; i < end; ++i) {
                    const API_Coord3D& p = b.vertices[b.indices[i]];
                    // The last corner is paired with the first, which closes the contour.
                    const API_Coord3D& q = b.vertices[b.indices[i + 1 < end ? i + 1 : begin]];
                    nx += (p.y - q.y) * (p.z + q.z);
                    ny += (p.z - q.z) * (p.x + q.x);
                    nz += (p.x - q.x) * (p.y + q.y);
                    plan.push_back({p.x, p.y});
                }
                face.push_back(std::move(plan));
            }
            // Compared with the length of the normal, so the size of the face does not matter.
            // This drops the tiny nz that rounding leaves on a vertical face, and also a face
            // without area, where 0 > 0 is false.
            if (nz > 1e-9 * std::sqrt(nx * nx + ny * ny + nz * nz))
                faces.push_back(std::move(face));
        }
    }
}

bool Project2(const std::vector<Line>& lines, bool& any, std::string& error)
{
    any = false;
    for (const Line& line : lines) {
        std::string_view keyword, rest;
        SplitKeyword(line.text, keyword, rest);
        std::string why;
        if (!SameWord(keyword, "PROJECT2")) {
            why = keyword.empty() ? "not a statement"
                                  : "'" + std::string(keyword) + "' is not in the 2D script subset";
        } else {
            // Only the top view filled with contours: projection 3, angle 270, method 2.
            const HostStandIn::Context none(nullptr, 0, 0, 0, 0);
            std::vector<double> v;
            // The context has no parameter records, so a part's own parameter names fail here. The
            // arguments may still be calculated: "PROJECT2 3, 3 * 90, 2" is accepted.
            if (Expressions(rest, none).List(v, why)) {
                if (v.size() != 3 || v[0] != 3 || v[1] != 270 || v[2] != 2)
                    why = "only PROJECT2 3, 270, 2 (the top view) is supported";
                else
                    any = true;
            }
        }
        // An empty `why` means the line was accepted. The loop goes on after a projection is
        // found, so an unsupported line further down still fails the script.
        if (!why.empty()) {
            error = "2D script line " + std::to_string(line.number) + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace

bool ScriptBody3D(const PartFile& part, const HostStandIn::Context& context, std::vector<ScriptBody>& bodies,
                  std::string& error)
{
    // Cleared before the first check, and Run fills it only on success, so a failure cannot leave
    // bodies from an earlier call.
    bodies.clear();
    const Section* script = part.FindFirst(kSect3D);
    if (script == nullptr) {
        error = "the part has no 3D script";
        return false;
    }
    Builder builder(part, context);
    return builder.Run(script->bytes, bodies, error);
}

void KeepBodySection(const std::string& text, std::vector<ScriptBody> bodies)
{
    // Declining costs only time, as the section is then parsed when it is drawn. Keeping bodies
    // that differ from their text would make the part look different depending on whether the
    // store still held it.
    if (!ReadsBackAsIs(bodies))
        return;
    // Has to be the same hash that ParsedBodies computes, or its lookup would miss the entry.
    Keep(text, std::hash<std::string>{}(text), std::make_shared<const std::vector<ScriptBody>>(std::move(bodies)));
}

bool ScriptDraw2D(const PartFile& part, const HostStandIn::Context& context, const HostStandIn::FillAttributes& faceFill,
                  HostStandIn::Sink2D& sink, std::string& error)
{
    const Section* script = part.FindFirst(kSect2D);
    if (script == nullptr) {
        error = "the part has no 2D script";
        return false;
    }
    const std::vector<Line> lines = Statements(script->bytes);
    if (lines.size() > kMaxScriptStatements) {
        error = "2D script: more than " + std::to_string(kMaxScriptStatements) + " statements";
        return false;
    }
    bool project = false;
    if (!Project2(lines, project, error))
        return false;
    std::vector<HostStandIn::Contours> faces;
    // Without a PROJECT2 the 3D script is not run: a 2D script of comments alone succeeds and
    // draws nothing. With one, all evaluation ends before the first call to the sink, so a failure
    // leaves no partial drawing.
    if (project) {
        std::vector<ScriptBody> bodies;
        if (!ScriptBody3D(part, context, bodies, error))
            return false;
        TopView(bodies, faces);
    }
    // Drawn once however often the script asks: a second projection lies
    // exactly over the first, and a script of many would cost many times.
    for (const HostStandIn::Contours& face : faces)
        sink.Polygon(face, faceFill);
    return true;
}

}  // namespace HostLibrary
